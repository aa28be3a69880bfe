// The framework scroll bar: slider sizes and places, the range rules, dragging, the arrows and their
// repeat on the animation clock, the keys, and the track's fade and the slider's widening on hover.
#include "Lumo.Scrollbar.h"

#include "AnimTestSupport.h"
#include "ControlTestSupport.h"
#include "Lumo.Colors.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdint>

using namespace ControlTests;
using namespace std::chrono_literals;
using Lumo::Scrollbar::FXScrollbar;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXOrientation;

namespace {

class ScrollBarFixture : public ControlFixture {
protected:
    FXScrollbar* MakeBar(RECT Bounds = {10, 10, 22, 235})
    {
        auto* bar = Make<FXScrollbar>(Form, Bounds);
        bar->SetOnChange([this](Cl::Classes::TObject*) { ++UserChanges; });
        bar->SetOnChangeValue([this](Cl::Classes::TObject*) { ++ValueChanges; });
        return bar;
    }
    static void Send(FXScrollbar* bar, UINT message, int x, int y, WPARAM keys = 0)
    {
        SendMessageW(bar->Handle(), message, keys, MAKELPARAM(x, y));
    }
    static int SliderTop(FXScrollbar* bar) { return Bar(bar).top; }
    static RECT Bar(FXScrollbar* bar) { return bar->SliderRect; }

    int UserChanges = 0;
    int ValueChanges = 0;
};

// The slider-coloured pixels down the middle of the track (between the arrows, which are drawn in
// the same colour) in the bar's finished picture.
int SliderRunInBuffer(FXScrollbar* bar, int column)
{
    const TColor slider = bar->DrawColors()->ForeGround();
    int run = 0;
    for (int y = bar->Button1.bottom; y < bar->Button2.top; ++y)
        if (ScreenCapture::ColorsNear(PixelOf(bar->FrontBuffer(), column, y), slider, 2))
            ++run;
    return run;
}

} // namespace

// Vertical bar of 12 x 225 with both arrows: the slider track starts 3 + 12 pixels down and has
// 189 pixels; without the arrows it starts at 3 and has 213.
TEST_F(ScrollBarFixture, SliderLengthAndPlaceFollowPageSizeCustomSizeAndPosition)
{
    auto* bar = MakeBar();
    bar->SetAutoMinimise(false);
    ShowForm();
    bar->SetMinimised(false);
    struct TCase {
        int PageSize, Custom;
        std::int64_t Position;
        bool Buttons;
        int Length, Top;
    };
    const TCase cases[] = {
        {1, 0, 0, true, 40, 15},     // the fixed length for a page of 1
        {1, 0, 100, true, 40, 164},  // at the end: 15 + (189 - 40)
        {1, 30, 0, true, 30, 15},    // a custom length wins
        {50, 0, 0, true, 94, 15},    // half the range is half the track
        {5, 0, 50, true, 20, 99},    // never shorter than 20: 15 + Trunc(0.5 * 169)
        {1, 0, 50, false, 40, 89},   // no arrows: 3 + Trunc(0.5 * 173)
        {1000, 0, 0, true, 1890, 15} // a page larger than the range: longer than the bar, never negative
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.PageSize << " custom " << c.Custom << " at " << c.Position);
        bar->SetEnableButtons(c.Buttons);
        bar->SetPageSize(c.PageSize);
        bar->SetCustomScrollbarSize(c.Custom);
        bar->SetPosition(c.Position);
        EXPECT_EQ(bar->ScrollBarHeight(), c.Length);
        EXPECT_EQ(SliderTop(bar), c.Top);
        EXPECT_EQ(Bar(bar).bottom - Bar(bar).top, c.Length);
        if (c.Length < bar->Height()) {
            EXPECT_NEAR(SliderRunInBuffer(bar, 6), c.Length, 1);
        }
    }
}

TEST_F(ScrollBarFixture, RangeRulesKeepMinAndClampThePosition)
{
    struct TCase {
        const char* Name;
        bool MaxFirst;
        std::int64_t SetMin, SetMax, SetPosition;
        std::int64_t Min, Max, Position;
        double Percentage;
    };
    const TCase cases[] = {
        {"plain", false, 0, 100, 25, 0, 100, 25, 0.25},
        {"position above max", false, 0, 100, 250, 0, 100, 100, 1.0},
        {"position below min", false, 10, 100, -5, 10, 100, 10, 0.0},
        {"min above max raises max", true, 150, 100, 0, 150, 150, 150, 0.0},
        {"empty range", false, 5, 5, 5, 5, 5, 5, 0.0},
        {"max below min is stored, min stays", false, 50, 20, 0, 50, 20, 50, 0.0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* bar = MakeBar();
        if (c.MaxFirst) {
            bar->SetMax(c.SetMax);
            bar->SetMin(c.SetMin);
        } else {
            bar->SetMin(c.SetMin);
            bar->SetMax(c.SetMax);
        }
        bar->SetPosition(c.SetPosition);
        EXPECT_EQ(bar->Min(), c.Min);
        EXPECT_EQ(bar->Max(), c.Max);
        EXPECT_EQ(bar->Position(), c.Position);
        EXPECT_DOUBLE_EQ(bar->GetPercentage(), c.Percentage);
        delete bar;
    }
    auto* bar = MakeBar();
    // Below Min, value and range are raised together.
    bar->SetMin(20);
    EXPECT_DOUBLE_EQ(bar->GetPercentageCustom(10), 0.0);
    EXPECT_DOUBLE_EQ(bar->GetPercentageCustom(60), 0.5);
    // Only values above 0 are taken; the custom length must stay below the bar's height.
    bar->SetPageSize(0);
    bar->SetSmallChange(-3);
    bar->SetCustomScrollbarSize(225);
    EXPECT_EQ(bar->PageSize(), 1);
    EXPECT_EQ(bar->SmallChange(), 1);
    EXPECT_EQ(bar->CustomScrollbarSize(), 0);
    // A program's change is a value change, not a user change.
    ValueChanges = UserChanges = 0;
    bar->SetPosition(30);
    EXPECT_EQ(ValueChanges, 1);
    EXPECT_EQ(UserChanges, 0);
}

TEST_F(ScrollBarFixture, OrientationExchangesWidthAndHeight)
{
    auto* bar = MakeBar();
    bar->SetOrientation(FXOrientation::Horizontal);
    EXPECT_EQ(bar->Width(), 225);
    EXPECT_EQ(bar->Height(), 12);
    ShowForm();
    // The arrows sit at the left and right ends; the slider runs along the bar.
    EXPECT_EQ(bar->Button1.left, 0);
    EXPECT_EQ(bar->Button2.left, 213);
    EXPECT_EQ(bar->SliderRect.left, 15);
    EXPECT_EQ(bar->SliderRect.right - bar->SliderRect.left, 40);
}

// The slider follows the pointer from the press on; a bar without arrows cannot be dragged.
TEST_F(ScrollBarFixture, DraggingTheSliderMovesThePositionAlongTheBar)
{
    auto* bar = MakeBar();
    ShowForm();
    struct TCase {
        int Y;
        std::int64_t Position;
    };
    Send(bar, WM_MOUSEMOVE, 6, 100);
    Send(bar, WM_LBUTTONDOWN, 6, 100, MK_LBUTTON);
    EXPECT_TRUE(bar->PressInitiated());
    EXPECT_EQ(bar->Position(), 0) << "the press alone moves nothing";
    // Position = Round((y - 20) / (225 - 40) * 100), held in 0..100.
    for (const TCase& c : {TCase{112, 50}, TCase{205, 100}, TCase{300, 100}, TCase{20, 0}, TCase{-40, 0}}) {
        Send(bar, WM_MOUSEMOVE, 6, c.Y, MK_LBUTTON);
        EXPECT_EQ(bar->Position(), c.Position) << "at " << c.Y;
    }
    EXPECT_GE(UserChanges, 5);
    Send(bar, WM_LBUTTONUP, 6, 20);
    EXPECT_FALSE(bar->PressInitiated());
    Send(bar, WM_MOUSEMOVE, 6, 150);
    EXPECT_EQ(bar->Position(), 0);

    bar->SetEnableButtons(false);
    Send(bar, WM_LBUTTONDOWN, 6, 100, MK_LBUTTON);
    Send(bar, WM_MOUSEMOVE, 6, 150, MK_LBUTTON);
    Send(bar, WM_LBUTTONUP, 6, 150);
    EXPECT_EQ(bar->Position(), 0);
}

// A slider that is as long as its bar or longer has nowhere to travel: dragging holds it at Min
// instead of dividing by zero.
TEST_F(ScrollBarFixture, DraggingASliderWithNowhereToGoStaysAtMin)
{
    auto* bar = MakeBar();
    ShowForm();
    bar->SetPageSize(1000);
    bar->SetPosition(40);
    Send(bar, WM_LBUTTONDOWN, 6, 100, MK_LBUTTON);
    Send(bar, WM_MOUSEMOVE, 6, 150, MK_LBUTTON);
    Send(bar, WM_LBUTTONUP, 6, 150);
    EXPECT_EQ(bar->Position(), 0);

    // A bar of no size at all lays out, paints and drags the same way.
    auto* empty = MakeBar({30, 10, 30, 10});
    empty->SetPosition(60);
    empty->Redraw();
    Send(empty, WM_LBUTTONDOWN, 0, 0, MK_LBUTTON);
    Send(empty, WM_MOUSEMOVE, 3, 3, MK_LBUTTON);
    Send(empty, WM_LBUTTONUP, 3, 3);
    EXPECT_EQ(empty->Position(), 0);
}

// One step per press, then after 500 ms one every 50 ms while held, on the animation clock.
TEST_F(ScrollBarFixture, ArrowsStepAndRepeatWhileHeld)
{
    AnimTest::TFakeTimer clock;
    auto* bar = MakeBar();
    bar->SetAutoMinimise(false);
    bar->SetSmallChange(5);
    ShowForm();
    bar->SetPosition(50);
    UserChanges = 0;

    Send(bar, WM_MOUSEMOVE, 6, 220);
    Send(bar, WM_LBUTTONDOWN, 6, 220, MK_LBUTTON);
    EXPECT_EQ(bar->Position(), 55);
    EXPECT_EQ(UserChanges, 1);
    clock.Advance(499);
    MessagePump::PumpFor(60);
    EXPECT_EQ(bar->Position(), 55);
    clock.Advance(1);
    EXPECT_TRUE(MessagePump::PumpUntil([bar] { return bar->Position() == 60; }));
    clock.Advance(49);
    MessagePump::PumpFor(60);
    EXPECT_EQ(bar->Position(), 60);
    clock.Advance(1);
    EXPECT_TRUE(MessagePump::PumpUntil([bar] { return bar->Position() == 65; }));
    Send(bar, WM_LBUTTONUP, 6, 220);
    clock.Advance(500);
    MessagePump::PumpFor(60);
    EXPECT_EQ(bar->Position(), 65);

    // The first arrow steps back.
    Send(bar, WM_MOUSEMOVE, 6, 5);
    Send(bar, WM_LBUTTONDOWN, 6, 5, MK_LBUTTON);
    Send(bar, WM_LBUTTONUP, 6, 5);
    EXPECT_EQ(bar->Position(), 60);
}

TEST_F(ScrollBarFixture, PlusAndMinusKeysStepThePosition)
{
    auto* bar = MakeBar();
    bar->SetSmallChange(7);
    ShowForm();
    SendMessageW(bar->Handle(), WM_CHAR, L'+', 0);
    SendMessageW(bar->Handle(), WM_CHAR, L'+', 0);
    EXPECT_EQ(bar->Position(), 14);
    SendMessageW(bar->Handle(), WM_CHAR, L'-', 0);
    EXPECT_EQ(bar->Position(), 7);
    EXPECT_EQ(UserChanges, 3);
}

// At rest the slider is half as thick and hugs the right edge (or the left one) over an invisible
// track; hovered, the track fades in to the interior colour and the slider takes its full width.
// Light and dark theme, in the buffer and on the screen.
TEST_F(ScrollBarFixture, HoverFadesTheTrackInAndWidensTheSlider)
{
    AnimTest::TFakeTimer clock;
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    auto* manager = Lumo::ThemeManager::ThemeManager;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        manager->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        auto* bar = MakeBar();
        ShowFormOnScreen();
        // At rest means the pointer is elsewhere, wherever it was left.
        ASSERT_TRUE(SyntheticInput::MoveTo(Form->Handle(), POINT{300, 150}));
        ASSERT_TRUE(MessagePump::PumpUntil([bar] { return bar->Minimised() && bar->TrackOpacity() == 0; }));
        bar->UpdateTheme(true);
        const TColor background = manager->SystemColor->BackGround();
        const TColor interior = manager->SystemColor->BackGroundInterior();
        const TColor slider = Lumo::Colors::ChangeColorLight(interior, dark ? 75 : -75);
        EXPECT_EQ(bar->DrawColors()->ForeGround(), slider);
        const int middle = (bar->SliderRect.top + bar->SliderRect.bottom) / 2;

        EXPECT_TRUE(bar->Minimised());
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 4, middle), background, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 7, middle), slider, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 6, 5), background, 2));
        const auto atRest = ScreenCapture::CaptureClientWhen(bar->Handle(), [&](const ScreenCapture::TScreenImage& i) {
            return ScreenCapture::ColorsNear(i.Pixel(7, middle), slider, 2);
        });
        ScreenCapture::SaveScreenshot(atRest, dark ? L"ScrollBar-rest-dark" : L"ScrollBar-rest-light");
        EXPECT_TRUE(ScreenCapture::ColorNear(atRest.Pixel(4, middle), background, 2));

        // The pointer itself goes there: a posted move alone would be followed by the system's leave.
        ASSERT_TRUE(SyntheticInput::MoveTo(bar->Handle(), POINT{6, 100}));
        ASSERT_TRUE(MessagePump::PumpUntil([bar] { return !bar->Minimised(); }));
        ASSERT_TRUE(MessagePump::PumpUntil([bar] { return bar->TrackOpacity() == 255; }));
        MessagePump::PumpFor(30);
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 4, middle), slider, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 6, 5), interior, 2)) << "the track";
        const auto hovered = ScreenCapture::CaptureClientWhen(bar->Handle(), [&](const ScreenCapture::TScreenImage& i) {
            return ScreenCapture::ColorsNear(i.Pixel(4, middle), slider, 2);
        });
        ScreenCapture::SaveScreenshot(hovered, dark ? L"ScrollBar-hover-dark" : L"ScrollBar-hover-light");
        EXPECT_TRUE(ScreenCapture::ColorNear(hovered.Pixel(6, 5), interior, 2));
        // The arrows show only while the bar is wide.
        EXPECT_GT(hovered.CountColor(slider, RECT{0, 0, 12, 12}, 2), 4);

        // Leaving fades the track out again.
        ASSERT_TRUE(SyntheticInput::MoveTo(Form->Handle(), POINT{300, 150}));
        ASSERT_TRUE(MessagePump::PumpUntil([bar] { return bar->Minimised(); }));
        ASSERT_TRUE(MessagePump::PumpUntil([bar] { return bar->TrackOpacity() == 0; }));

        bar->SetPreferLeftSide(true);
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 4, middle), slider, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 7, middle), background, 2));
        delete bar;
    }
}

TEST_F(ScrollBarFixture, DisabledBarLightensItsBackground)
{
    auto* bar = MakeBar();
    ShowForm();
    bar->SetEnabled(false);
    const TColor background = Lumo::ThemeManager::ThemeManager->SystemColor->BackGround();
    EXPECT_EQ(bar->DrawColors()->BackGround(), Lumo::Colors::ChangeColorLight(background, 20));
    EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(bar->FrontBuffer(), 1, 100),
                                         Lumo::Colors::ChangeColorLight(background, 20), 2));
}

TEST_F(ScrollBarFixture, ScalingScalesTheCustomSliderLength)
{
    auto* bar = MakeBar();
    bar->SetCustomScrollbarSize(30);
    bar->ChangeScale(3, 2, false);
    EXPECT_EQ(bar->CustomScrollbarSize(), 45);
}
