// Tooltips: the hint of a control shows after the hint pause in the window class of the theme,
// light or dark, with its border and text colours, sized to the text plus margins and border.
#include "Lumo.Forms.h"
#include "Lumo.ToolTip.h"

#include "ControlTestSupport.h"
#include "FormTestSupport.h"
#include "ScreenDpi.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <string>

using namespace FormTests;
using Cl::Graphics::TColor;
using Lumo::ThemeManager::ThemeManager;
using Lumo::ToolTip::FXCustomTooltip;
using Lumo::Types::FXDarkSetting;
using ScreenCapture::ColorNear;

namespace {

// Name labels the case in test output and Dark picks the forced theme. Back and Border are
// compared with the hint's properties and with screen pixels, Text with pixels only.
struct THintCase {
    const char* Name;
    bool Dark;
    COLORREF Back, Border, Text;
};

// GoogleTest finds this overload by argument-dependent lookup, so a failing case is printed by its
// name instead of as raw bytes.
void PrintTo(const THintCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

} // namespace

class PopupHintTest : public testing::TestWithParam<THintCase> {};

TEST_P(PopupHintTest, HintAppearsAfterThePauseInTheThemesColours)
{
    const THintCase& c = GetParam();
    // Declared first and so destroyed last: the screen stays held until the form and the
    // environment are gone.
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    FormEnvironment environment;
    ThemeManager->SetDarkThemeMode(c.Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);

    Lumo::Forms::FXForm form(nullptr);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(300, 260, 520, 360);
    auto* target = new ControlTests::TProbe(&form, TColor{0x3080C0});
    target->SetParent(&form);
    target->SetBounds(40, 120, 200, 60);
    target->SetHint(L"Removes the data folder as well");
    target->SetShowHint(true);
    form.Show();
    MessagePump::PaintNow(form.Handle());
    ASSERT_EQ(&Cl::Forms::Application->HintWindowClass(), c.Dark ? &Lumo::ToolTip::FXDarkTooltip::StaticClassInfo()
                                                                 : &Lumo::ToolTip::FXLightTooltip::StaticClassInfo());

    // The middle of the 200 by 60 control.
    ASSERT_TRUE(SyntheticInput::MoveTo(target->Handle(), POINT{100, 30}));
    const ULONGLONG rested = GetTickCount64();
    FXCustomTooltip* hint = nullptr;
    ASSERT_TRUE(MessagePump::ServeUntil([&] {
        // The cast gives null while no hint is active or the active one is of another class, so
        // the test for null must come before Handle().
        hint = dynamic_cast<FXCustomTooltip*>(Cl::Forms::Application->Hints()->ActiveHintWindow());
        return hint && IsWindowVisible(hint->Handle());
    }));
    // The clock is read after the move has returned, when the pause may already be running, so 60
    // ms are allowed: with a pause of 500, a measured 440 passes.
    EXPECT_GE(GetTickCount64() - rested + 60, static_cast<ULONGLONG>(Cl::Forms::Application->HintPause()));
    EXPECT_EQ(&hint->ClassInfo(), &Cl::Forms::Application->HintWindowClass());
    EXPECT_EQ(hint->BackColor, static_cast<TColor>(c.Back));
    EXPECT_EQ(hint->BorderColor, static_cast<TColor>(c.Border));

    RECT window;
    GetWindowRect(hint->Handle(), &window);
    ScreenCapture::TScreenImage image;
    // The result is not checked here; if the ground never appears, the last capture goes on to the
    // checks below and fails there.
    MessagePump::PumpUntil([&] {
        image = ScreenCapture::CaptureScreen(window);
        return ScreenCapture::ColorsNear(image.Pixel(image.Width() / 2, 3), c.Back, 2);
    });
    ScreenCapture::SaveScreenshot(image, std::wstring(L"PopupHint-") + (c.Dark ? L"dark" : L"light"));
    // The ground, the border along the middle of the left edge, and the text's ink.
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() / 2, 3), c.Back, 2));
    EXPECT_TRUE(ColorNear(image.Pixel(0, image.Height() / 2), c.Border, 2));
    // The inset is border plus margin, 2 + 7 across and 2 + 5 down. The wide tolerance of 40
    // admits smoothed glyph edges.
    EXPECT_GT(image.CountColor(c.Text, RECT{9, 7, image.Width() - 9, image.Height() - 7}, 40), 20);
    EXPECT_EQ(image.CountOtherThan(c.Back, RECT{2, 6, 8, image.Height() - 6}, 2), 0) << "text inside its margin";

    // The window is the text's measure plus 7 and 5 of margin and 2 of border on each side.
    Cl::Graphics::TCanvas* canvas = hint->Canvas();
    canvas->SetFont(hint->Font());
    // 300 is the wrapping width; DT_CALCRECT draws nothing and writes the measured size back into
    // the rectangle.
    RECT text{0, 0, 300, 0};
    const std::wstring hintText = target->Hint();
    DrawTextW(canvas->Handle(), hintText.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
    const Cl::Graphics::TRect calculated = hint->CalcHintRect(300, hintText, nullptr);
    // 18 is 2 * (7 + 2) across, and 14 below is 2 * (5 + 2) down.
    EXPECT_EQ(calculated.right - calculated.left, text.right - text.left + 18);
    EXPECT_EQ(calculated.bottom - calculated.top, text.bottom - text.top + 14);

    // Leaving the control takes the hint down.
    SyntheticInput::MoveTo(form.Handle(), POINT{400, 40});
    // The pointer's new place, x = 400, lies right of the control, which ends at x = 240.
    EXPECT_TRUE(
        MessagePump::ServeUntil([&] { return Cl::Forms::Application->Hints()->ActiveHintWindow() == nullptr; }));
}

INSTANTIATE_TEST_SUITE_P(Themes, PopupHintTest,
                         testing::Values(THintCase{"light", false, 0xF3F3F3, 0xFBFBFB, 0x202020},
                                         THintCase{"dark", true, 0x202020, 0x2B2B2B, 0xF3F3F3}));
