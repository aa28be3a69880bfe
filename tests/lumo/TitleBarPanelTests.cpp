// The framework's title-bar panel: made for a form without a panel of its own, drawn in the
// theme's colours with caption and icon, closing the form by its close button and moving it by its
// caption through the system's own hit test, at 96 and 144 dpi, light and dark; and what it passes
// on to the controls placed on it.
#include "Lumo.Forms.h"
#include "Lumo.TitlebarPanel.h"

#include "ControlTestSupport.h"
#include "FormTestSupport.h"
#include "ScreenDpi.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

using namespace FormTests;
using Cl::Graphics::TColor;
using Lumo::Forms::FXDialogForm;
using Lumo::ThemeManager::ThemeManager;
using Lumo::TitlebarPanel::FXTitleBarPanel;
using Lumo::Types::FXDarkSetting;
using ScreenCapture::ColorNear;
using ScreenCapture::SaveScreenshot;

namespace {

// A 16 x 16 icon: a green square, so that its pixels are told from any theme colour.
Cl::Handles::TIconHandle GreenIcon()
{
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = 16;
    // A negative height makes the rows run from the top down.
    header.bV5Height = -16;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    // Opaque green in 32-bit pixels. Red and blue are both zero, so the value is the same in
    // either channel order.
    std::fill_n(static_cast<std::uint32_t*>(bits), 16 * 16, 0xFF00FF00u);
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    Cl::Handles::TIconHandle icon(CreateIconIndirect(&info));
    // CreateIconIndirect makes its own copies of both bitmaps, so they can be deleted here while
    // the icon lives on.
    DeleteObject(mask);
    DeleteObject(color);
    return icon;
}

} // namespace

// Runs against a real form on the real screen. The parameter is the dpi and whether the theme is
// dark; here the dpi goes just into the screenshot's name, while the theme is forced through the
// manager.
class TitleBarPanelTest : public testing::TestWithParam<std::tuple<int, bool>> {
protected:
    void SetUp() override
    {
        // Both conditions are checked before a window appears: the wrong scale would spoil the
        // measurements, and without the lock another test's window could cover the form.
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
        ASSERT_TRUE(FLock.Held());
        // Forced before the form is made, so the result does not depend on the desktop's own theme
        // and the form comes up in its final colours.
        ThemeManager->SetDarkThemeMode(Dark() ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Form = std::make_unique<FXDialogForm>(nullptr);
        Form->SetCaption(L"Remove leftovers");
        Form->SetIcon(FIcon.Get());
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBounds(260, 200, 420, 260);
        Form->Show();
        MessagePump::PaintNow(Form->Handle());
    }
    bool Dark() const { return std::get<1>(GetParam()); }
    std::wstring Name(const wchar_t* What) const
    {
        return std::wstring(What) + L"-" + std::to_wstring(std::get<0>(GetParam())) + (Dark() ? L"-dark" : L"-light");
    }
    Cl::TitleBar::TTitleBar* Bar() const { return Form->CustomTitleBar(); }
    // The bar as it is on the screen, once its background shows the form's colour.
    ScreenCapture::TScreenImage CaptureBar() const
    {
        // The bar's rectangle is in client coordinates and is shifted by the client origin for the
        // capture.
        const RECT bar = Bar()->BarRect();
        const POINT origin = Form->ClientToScreen(POINT{0, 0});
        const RECT caption = Bar()->CaptionRect();
        ScreenCapture::TScreenImage image;
        // The screen may lag behind the paint, so the capture is repeated until a pixel two in
        // from the caption's right end, clear of the text, has the form's colour. On a timeout the
        // last image is returned, and the caller's own check of that pixel reports it.
        MessagePump::PumpUntil([&] {
            image = ScreenCapture::CaptureScreen(
                RECT{origin.x + bar.left, origin.y + bar.top, origin.x + bar.right, origin.y + bar.bottom});
            return ScreenCapture::ColorsNear(image.Pixel(caption.right - 2, image.Height() / 2), Form->Color(), 4);
        });
        return image;
    }

    // Members are destroyed in reverse: the form first, then its icon, the environment and finally
    // the screen lock, so the window is gone before another test may use the screen.
    ScreenLock::TScreenLock FLock;
    FormEnvironment FEnvironment;
    Cl::Handles::TIconHandle FIcon = GreenIcon();
    std::unique_ptr<FXDialogForm> Form;
};

TEST_P(TitleBarPanelTest, DrawsCaptionAndIconInTheThemesColours)
{
    auto* panel = dynamic_cast<FXTitleBarPanel*>(Form->TitleBarControl());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(Bar()->Active());
    EXPECT_EQ(Bar()->Control(), panel);
    EXPECT_FALSE(Bar()->SystemColors());
    // Read from the set that names both themes outright, so the expected colours do not depend on
    // the manager having resolved the right one.
    const TColor back =
        Dark() ? ThemeManager->SystemColorSet->DarkBackGround() : ThemeManager->SystemColorSet->LightBackGround();
    const TColor fore =
        Dark() ? ThemeManager->SystemColorSet->DarkForeGround() : ThemeManager->SystemColorSet->LightForeGround();
    EXPECT_EQ(Form->Color(), back);
    EXPECT_EQ(Bar()->BackgroundColor(), back);
    EXPECT_EQ(Bar()->ForegroundColor(), fore);
    EXPECT_EQ(panel->Background(), ThemeManager->SystemColor->BackGround());
    EXPECT_EQ(panel->Height(), Bar()->Height());

    const auto image = CaptureBar();
    SaveScreenshot(image, Name(L"TitleBarPanel"));
    EXPECT_TRUE(ColorNear(image.Pixel(Bar()->CaptionRect().right - 2, image.Height() / 2), back, 4));
    // The caption's letters in the foreground colour, the green icon, and the close button's cross.
    EXPECT_GT(image.CountColor(fore, Bar()->CaptionRect(), 60), 20);
    // More than half of 256 pixels must be green, which leaves room for the icon's edges and
    // scaling. The cross is thin, so a few pixels that differ from the background are enough for
    // it.
    EXPECT_GT(image.CountColor(RGB(0, 255, 0), Bar()->IconRect(), 8), 16 * 16 / 2);
    EXPECT_GT(image.CountOtherThan(back, Bar()->ButtonRect(HTCLOSE), 30), 8);
}

TEST_P(TitleBarPanelTest, CloseButtonClosesTheFormThroughTheHitTest)
{
    const RECT close = Bar()->ButtonRect(HTCLOSE);
    ASSERT_FALSE(IsRectEmpty(&close));
    const POINT centre = Centre(close);
    // WM_NCHITTEST takes screen coordinates packed into lParam, while the button's rectangle is in
    // client coordinates.
    EXPECT_EQ(SendMessageW(Form->Handle(), WM_NCHITTEST, 0,
                           MAKELPARAM(Form->ClientToScreen(centre).x, Form->ClientToScreen(centre).y)),
              HTCLOSE);
    ASSERT_TRUE(SyntheticInput::Click(Form->Handle(), centre));
    // Closing shows as the form becoming invisible, and may need further messages after the click.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return !Form->Visible(); }));
}

TEST_P(TitleBarPanelTest, DraggingTheCaptionMovesTheWindow)
{
    RECT before;
    GetWindowRect(Form->Handle(), &before);
    const RECT caption = Bar()->CaptionRect();
    // Near the right end of the caption, away from the icon and the text at its other end.
    const POINT start = Form->ClientToScreen(POINT{caption.right - 20, (caption.top + caption.bottom) / 2});
    const int dx = ScreenDpi::Scaled(60), dy = ScreenDpi::Scaled(40);
    // Points are given relative to the desktop because the form moves during the drag; a point
    // relative to the form would move along with it.
    const HWND desktop = GetDesktopWindow();
    // Pressing on the caption starts the system's own move loop, which keeps control until the
    // button is released. The remaining input therefore comes from a script that goes on running
    // meanwhile.
    TInputScript script({
        Step([&] { SyntheticInput::ButtonDown(desktop, start); }),
        Step([&] {
            SyntheticInput::MoveTo(desktop, POINT{start.x + dx / 3, start.y + dy / 3});
        }),
        Step([&] {
            SyntheticInput::MoveTo(desktop, POINT{start.x + dx * 2 / 3, start.y + dy * 2 / 3});
        }),
        Step([&] {
            SyntheticInput::MoveTo(desktop, POINT{start.x + dx, start.y + dy});
        }),
        Step([&] {
            SyntheticInput::ButtonUp(desktop, POINT{start.x + dx, start.y + dy});
        }),
        // The system's move loop ends only with the release.
        InputScript::WaitOrRescue(
            [&] {
                // Compares the real window rectangle, so the step is done once the system has
                // moved the window the full distance.
                RECT now{};
                GetWindowRect(Form->Handle(), &now);
                return now.left == before.left + dx && now.top == before.top + dy;
            },
            [&] {
                // If the window does not arrive, releasing the button and pressing Escape ends the
                // move loop; otherwise the test would hang in it.
                SyntheticInput::ButtonUp(desktop, POINT{start.x + dx, start.y + dy});
                SyntheticInput::PressKey(VK_ESCAPE);
            }),
    });
    RECT after{};
    // Waits for the script as well as the position, so no step is still to run when its captured
    // locals go out of scope.
    EXPECT_TRUE(MessagePump::PumpUntil([&] {
        GetWindowRect(Form->Handle(), &after);
        return script.Done() && after.left == before.left + dx && after.top == before.top + dy;
    }));
    EXPECT_EQ(after.left - before.left, dx);
    EXPECT_EQ(after.top - before.top, dy);
    // The form's stored position has to follow a move made by the system and not by SetBounds.
    EXPECT_EQ(Form->Left(), after.left);
}

// Light and dark run at each scale, and the suite's prefix lets a test filter pick the scale that
// the process runs at.
INSTANTIATE_TEST_SUITE_P(Dpi96, TitleBarPanelTest, testing::Combine(testing::Values(96), testing::Values(false, true)));
INSTANTIATE_TEST_SUITE_P(Dpi144, TitleBarPanelTest,
                         testing::Combine(testing::Values(144), testing::Values(false, true)));

// ---- off the screen ----------------------------------------------------------------------------------------

TEST(TitleBarPanel, DisabledPanelIsGreyWhateverItsCustomColoursSay)
{
    // Made before the panel, whose theme updates read the manager.
    FormEnvironment environment;
    FXTitleBarPanel panel(nullptr);
    panel.CustomColors()->SetLightBackGround(0x0000FF);
    panel.CustomColors()->SetLightForeGround(0x00FF00);
    // The custom pair counts once it is enabled and UpdateTheme has run; DrawColors then returns
    // exactly these values.
    panel.CustomColors()->SetEnabled(true);
    panel.UpdateTheme(false);
    EXPECT_EQ(panel.DrawColors()->BackGround(), TColor{0x0000FF});
    EXPECT_EQ(panel.DrawColors()->ForeGround(), TColor{0x00FF00});

    panel.SetEnabled(false);
    // The enabled state is taken up at the next theme update, just as the colours are. Custom
    // colours stay switched on here, yet the theme's background and a fixed grey replace them.
    panel.UpdateTheme(false);
    EXPECT_EQ(panel.Background(), ThemeManager->SystemColor->BackGround());
    EXPECT_EQ(panel.DrawColors()->ForeGround(), TColor{0x808080});
    EXPECT_TRUE(panel.IsContainer());
}

TEST(TitleBarPanel, PassesOnlyTheFrameworksMessagesAndThemesChildrenOnlyWhenAsked)
{
    FormEnvironment environment;
    Cl::Forms::TForm host(nullptr);
    // Far to the left, so nothing shows on the screen.
    host.SetBounds(-3000, 0, 300, 200);
    auto* panel = new FXTitleBarPanel(&host);
    panel->SetParent(&host);
    auto* probe = new ControlTests::TProbe(&host);
    probe->SetParent(panel);
    host.HandleNeeded();
    // Creating the windows sends messages of its own, and these must not be counted.
    probe->ResetCounts();

    // The two ends of the passed range and their outer neighbours: 0x600 and 0x7F4 reach the
    // child, 0x5FF and 0x7F5 do not.
    for (UINT message : {0x5FFu, 0x600u, 0x7F4u, 0x7F5u})
        panel->Perform(message, 0, 0);
    EXPECT_EQ(probe->Messages, (std::vector<UINT>{0x600, 0x7F4}));

    panel->UpdateTheme(false);
    EXPECT_EQ(probe->ThemeUpdates, 0);
    panel->UpdateTheme(true);
    EXPECT_EQ(probe->ThemeUpdates, 1);
    EXPECT_EQ(panel->DrawRect.right, panel->Width());
}
