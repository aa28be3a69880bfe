// Layered forms: the alpha value and the transparent colour reach the window (read back with
// GetLayeredWindowAttributes) and show on the screen over a window of a known colour.
#include "Cl.Forms.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "ScreenSupportTestWindow.h"

#include <gtest/gtest.h>

#include <iostream>

using Cl::Forms::TForm;
using ScreenCapture::ColorNear;

namespace {

constexpr COLORREF Ground = RGB(0, 0, 255);
constexpr COLORREF FormColor = RGB(255, 0, 0);
constexpr POINT Origin{200, 640};
constexpr SIZE Size{120, 80};

struct TLayered {
    bool Layered = false;
    BYTE Alpha = 0;
    COLORREF Key = 0;
    DWORD Flags = 0;
};

TLayered ReadBack(HWND window)
{
    TLayered result;
    result.Layered = (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
    if (result.Layered)
        GetLayeredWindowAttributes(window, &result.Key, &result.Alpha, &result.Flags);
    return result;
}

class LayeredFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FLock.Held());
        Cl::Forms::InitApplication();
        FGround = std::make_unique<ScreenSupportTests::TTestWindow>(POINT{Origin.x - 20, Origin.y - 20},
                                                                    SIZE{Size.cx + 40, Size.cy + 40}, Ground);
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetBounds(Origin.x, Origin.y, Size.cx, Size.cy);
        Form->SetColor(FormColor);
    }
    void Show()
    {
        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        MessagePump::PaintNow(Form->Handle());
    }
    // The colour in the middle of the form once the screen has it, or what it has after a while.
    COLORREF ScreenColorWhen(COLORREF expected, int tolerance)
    {
        const RECT middle{Origin.x + Size.cx / 2, Origin.y + Size.cy / 2, Origin.x + Size.cx / 2 + 1,
                          Origin.y + Size.cy / 2 + 1};
        COLORREF seen = 0;
        MessagePump::PumpUntil(
            [&] {
                seen = ScreenCapture::CaptureScreen(middle).Pixel(0, 0);
                return ScreenCapture::ColorsNear(seen, expected, tolerance);
            },
            3000);
        return seen;
    }

    ScreenLock::TScreenLock FLock;
    std::unique_ptr<ScreenSupportTests::TTestWindow> FGround;
    std::unique_ptr<TForm> Form;
};

TEST_F(LayeredFormTest, AHalfTransparentFormShowsTheGroundThrough)
{
    Form->SetAlphaBlend(true);
    Form->SetAlphaBlendValue(128);
    Show();
    const TLayered layered = ReadBack(Form->Handle());
    EXPECT_TRUE(layered.Layered);
    EXPECT_EQ(layered.Alpha, 128);
    EXPECT_EQ(layered.Flags, static_cast<DWORD>(LWA_ALPHA));

    // Half the form's red over the blue ground. A display that composes no layered windows (Wine's
    // X11 driver on an X server without a compositing manager sets the opacity as a window property
    // only) shows the form opaque; anything else is wrong.
    const COLORREF half = RGB(128, 0, 127);
    const COLORREF seen = ScreenColorWhen(half, 3);
    if (ScreenCapture::ColorsNear(seen, FormColor, 0)) {
        RecordProperty("LayeredAlphaOnScreen", "not composed by this display");
        std::cout << "[ NOTE     ] the display shows layered windows opaque: alpha read back only\n";
    } else {
        EXPECT_TRUE(ColorNear(seen, half, 3));
    }
    ScreenCapture::SaveScreenshot(ScreenCapture::CaptureScreen(RECT{Origin.x - 20, Origin.y - 20,
                                                                    Origin.x + Size.cx + 20, Origin.y + Size.cy + 20}),
                                  L"LayeredForm-alpha128");

    // Opaque again at 255, and no longer layered without alpha blending.
    Form->SetAlphaBlendValue(255);
    EXPECT_EQ(ReadBack(Form->Handle()).Alpha, 255);
    EXPECT_TRUE(ColorNear(ScreenColorWhen(FormColor, 0), FormColor));
    Form->SetAlphaBlendValue(64);
    Form->SetAlphaBlend(false);
    EXPECT_FALSE(ReadBack(Form->Handle()).Layered);
    EXPECT_TRUE(ColorNear(ScreenColorWhen(FormColor, 0), FormColor));
    // The value is kept for the next time.
    Form->SetAlphaBlend(true);
    EXPECT_EQ(ReadBack(Form->Handle()).Alpha, 64);
}

TEST_F(LayeredFormTest, TheTransparentColourLeavesItsPixelsOut)
{
    Form->SetTransparentColorValue(FormColor);
    Form->SetTransparentColor(true);
    Show();
    const TLayered layered = ReadBack(Form->Handle());
    EXPECT_TRUE(layered.Layered);
    EXPECT_EQ(layered.Flags, static_cast<DWORD>(LWA_COLORKEY));
    EXPECT_EQ(layered.Key, FormColor);
    EXPECT_TRUE(ColorNear(ScreenColorWhen(Ground, 0), Ground));

    // Both at once: the key colour stays out, and the alpha value is there too.
    Form->SetAlphaBlend(true);
    Form->SetAlphaBlendValue(200);
    const TLayered both = ReadBack(Form->Handle());
    EXPECT_EQ(both.Flags, static_cast<DWORD>(LWA_COLORKEY | LWA_ALPHA));
    EXPECT_EQ(both.Alpha, 200);
    EXPECT_TRUE(ColorNear(ScreenColorWhen(Ground, 0), Ground));

    Form->SetTransparentColor(false);
    Form->SetAlphaBlend(false);
    EXPECT_FALSE(ReadBack(Form->Handle()).Layered);
    EXPECT_TRUE(ColorNear(ScreenColorWhen(FormColor, 0), FormColor));
}

} // namespace
