#pragma once
// Shared by the button and check box tests: a control fixture whose animation clock moves only when
// a test (or an animation's own pause) moves it, the theme switched per case, and a control's
// finished picture as an image to look into and to save as a screenshot.

#include "AnimTestSupport.h"
#include "ControlTestSupport.h"
#include "Lumo.ClockTimer.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FlatControlTests {

using ControlTests::ControlFixture;
using ScreenCapture::TScreenImage;

using MessagePump::ServeUntil;

// A control's finished picture (its front buffer), pixel by pixel.
inline TScreenImage PictureOf(Lumo::Controls::FXWindowsControl* Control)
{
    Cl::Graphics::TBitmap* bitmap = Control->FrontBuffer();
    const int width = bitmap->Width();
    const int height = bitmap->Height();
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height);
    HDC dc = bitmap->Canvas()->Handle();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            pixels[static_cast<size_t>(y) * width + x] =
                0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
        }
    return TScreenImage(width, height, std::move(pixels));
}

// Several pictures side by side, for one screenshot of a row of states.
inline TScreenImage SideBySide(const std::vector<TScreenImage>& Images)
{
    int width = 0;
    int height = 0;
    for (const TScreenImage& image : Images) {
        width += image.Width() + 4;
        height = std::max(height, image.Height());
    }
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF808080u);
    int left = 0;
    for (const TScreenImage& image : Images) {
        for (int y = 0; y < image.Height(); ++y)
            for (int x = 0; x < image.Width(); ++x)
                pixels[static_cast<size_t>(y) * width + left + x] =
                    image.Pixels()[static_cast<size_t>(y) * image.Width() + x];
        left += image.Width() + 4;
    }
    return TScreenImage(width, height, std::move(pixels));
}

// A mouse message posted to a control, with the real pointer put where the message says, so that
// the system's own tracking agrees with it. Only for tests that hold the screen.
inline void PostPointer(HWND Window, UINT Message, WPARAM Keys, POINT At)
{
    POINT onScreen = At;
    ClientToScreen(Window, &onScreen);
    SetCursorPos(onScreen.x, onScreen.y);
    PostMessageW(Window, Message, Keys, MAKELPARAM(At.x, At.y));
}

// The pointer is one for every test on the display, and a pointer resting on a control hovers it:
// each test holds the screen for itself (and, once it shows its form, the control tests' corner)
// and starts with the pointer far from its form.
class FlatControlFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Screen.Held());
        ControlFixture::SetUp();
        Clock = std::make_unique<AnimTest::TFakeTimer>();
    }
    void TearDown() override
    {
        // The next test in the corner finds no pointer resting on its form.
        ParkPointerOffTheForm();
        // Animations still on their way finish on the stand-in clock before it goes.
        MessagePump::ServeFor(10);
        ControlFixture::TearDown();
        MessagePump::ServeFor(10);
        Clock.reset();
    }

    // The control tests' ShowFormOnScreen, which also waits for their corner of the screen; then a
    // pointer that an earlier test left over the form moves away, to the screen's other corner.
    void ShowFormOnScreen()
    {
        ControlFixture::ShowFormOnScreen();
        ParkPointerOffTheForm();
    }

    void ParkPointerOffTheForm()
    {
        if (Form == nullptr || !Form->HandleAllocated() || !IsWindowVisible(Form->Handle()))
            return;
        POINT pointer{};
        GetCursorPos(&pointer);
        RECT form{};
        GetWindowRect(Form->Handle(), &form);
        if (PtInRect(&form, pointer)) {
            SetCursorPos(0, GetSystemMetrics(SM_CYSCREEN) - 1);
            MessagePump::ServeFor(10);
        }
    }

    void UseTheme(bool Dark)
    {
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Dark ? Lumo::Types::FXDarkSetting::ForceDark
                                                                : Lumo::Types::FXDarkSetting::ForceLight);
    }

    // Moves the stand-in clock and lets every timer that is due tick.
    void Advance(std::uint32_t Ms)
    {
        Clock->Advance(Ms);
        Lumo::ClockTimer::FXClockTimer::CheckAllElapsed();
    }

    ScreenLock::TScreenLock Screen;
    std::unique_ptr<AnimTest::TFakeTimer> Clock;
};

inline std::wstring ThemeName(bool Dark)
{
    return Dark ? L"dark" : L"light";
}

} // namespace FlatControlTests
