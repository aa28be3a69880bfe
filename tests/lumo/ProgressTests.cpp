#include "Lumo.Progress.h"

#include "AnimTestSupport.h"
#include "Cl.Math.h"
#include "ControlTestSupport.h"
#include "Lumo.Colors.h"
#include "Lumo.Layouts.h"
#include "MessagePump.h"
#include "RectBoxes.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

using namespace ControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Lumo::Layouts::FXLayout;
using Lumo::Progress::FXProgress;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXOrientation;
using Lumo::Types::FXProgressKind;

namespace {

using RectBoxes::SameRect;

// Both greys have equal channels, so they read the same in either byte order.
constexpr TColor LightBackground = 0xF3F3F3;
constexpr TColor DarkBackground = 0x202020;

// A bitmap as the screen-capture helpers take pictures, for saving and counting.
ScreenCapture::TScreenImage ImageOf(TBitmap* Bitmap)
{
    std::vector<std::uint32_t> pixels;
    // Pixels are stored row by row from the top, and each is repacked as opaque with red in bits
    // 16 to 23, green in 8 to 15 and blue lowest.
    pixels.reserve(static_cast<size_t>(Bitmap->Width()) * Bitmap->Height());
    for (int y = 0; y < Bitmap->Height(); ++y)
        for (int x = 0; x < Bitmap->Width(); ++x) {
            const TColor c = PixelOf(Bitmap, x, y);
            pixels.push_back(0xFF000000u | (Cl::Graphics::RedOf(c) << 16) | (Cl::Graphics::GreenOf(c) << 8) |
                             Cl::Graphics::BlueOf(c));
        }
    return ScreenCapture::TScreenImage(Bitmap->Width(), Bitmap->Height(), std::move(pixels));
}

class ProgressFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Page = Make<FXLayout>(Form, Bounds(0, 0, 400, 300));
    }
    void TearDown() override
    {
        // No worker of a test may outlive the test's clock.
        for (FXProgress* bar : Bars)
            bar->SetProgressKind(FXProgressKind::Normal);
        MessagePump::PumpUntil([&] {
            for (FXProgress* bar : Bars)
                if (bar->GlideRunning() || bar->SegmentRunning())
                    return false;
            return true;
        });
        ControlFixture::TearDown();
    }
    FXProgress* MakeBar(RECT bounds = Bounds(10, 10, 200, 20))
    {
        auto* bar = Make<FXProgress>(Page, bounds);
        Bars.push_back(bar);
        return bar;
    }
    void SetTheme(bool Dark)
    {
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Page->UpdateTheme(true);
    }
    // Records the value every painted frame shows.
    void RecordFrames(FXProgress* bar)
    {
        bar->SetOnPaintBuffer([this, bar](Cl::Classes::TObject*) { Frames.push_back(bar->DisplayedValue()); });
    }

    FXLayout* Page = nullptr;
    std::vector<FXProgress*> Bars;
    std::vector<float> Frames;
};

// The expected glide from one value to another: 25 frames, linear, then the target.
std::vector<float> Glide(float From, float To)
{
    // The result has 26 entries. From 80 to 50 the step is -1.2, giving 80, 78.8 and so on to
    // 51.2, and then 50 itself, added exactly rather than computed.
    std::vector<float> values;
    for (int k = 0; k < 25; ++k)
        values.push_back(From + (To - From) * static_cast<float>(k) / 25);
    values.push_back(To);
    return values;
}

testing::AssertionResult SameValues(const std::vector<float>& Actual, const std::vector<float>& Expected)
{
    // The sizes are compared first because the loop uses one index for both lists. The tolerance
    // of 0.001 absorbs float rounding and is far below the smallest step tested, 1.2.
    if (Actual.size() != Expected.size())
        return testing::AssertionFailure() << Actual.size() << " frames instead of " << Expected.size();
    for (size_t i = 0; i < Actual.size(); ++i)
        if (std::fabs(Actual[i] - Expected[i]) > 1e-3f)
            return testing::AssertionFailure()
                   << "frame " << i << " shows " << Actual[i] << " instead of " << Expected[i];
    return testing::AssertionSuccess();
}

} // namespace

TEST_F(ProgressFixture, ANewBarIsAHorizontalTrackOf200By20)
{
    // Built directly, because MakeBar passes bounds and would hide the size the constructor
    // chooses.
    auto* bar = new FXProgress(Form);
    Bars.push_back(bar);
    EXPECT_EQ(bar->Width(), 200);
    EXPECT_EQ(bar->Height(), 20);
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_TRUE(bar->Animations());
    EXPECT_FALSE(bar->TabStop());
    EXPECT_TRUE(bar->Transparent());
    EXPECT_EQ(bar->ProgressActiveLineSize(), 4);
    EXPECT_EQ(bar->ProgressLineSize(), 2);
    EXPECT_EQ(bar->Orientation(), FXOrientation::Horizontal);
    EXPECT_EQ(bar->ProgressKind(), FXProgressKind::Normal);
}

TEST_F(ProgressFixture, LaysOutTheTrackAndTheFilledPill)
{
    // Filled and Track are left, top, right, bottom within the bar; Active and Line are the
    // thicknesses of the pill and the track.
    struct TCase {
        const char* Name;
        FXOrientation Orientation;
        int Width, Height;
        float Value;
        int Active, Line;
        RECT Filled, Track;
    };
    // The pill's length is the value's share of the room less one, rounded: 25 of 199 percent-wise
    // is 49.75, so 50, and a full bar ends at 199 while the track reaches 200. Across, each line
    // is centred by whole division: in a height of 9 a pill of 4 starts at (9 - 4) / 2 = 2 and a
    // track of 2 at 3.
    const TCase cases[] = {
        {"half of 200", FXOrientation::Horizontal, 200, 20, 50, 4, 2, {0, 8, 100, 12}, {0, 9, 200, 11}},
        {"nothing", FXOrientation::Horizontal, 200, 20, 0, 4, 2, {0, 8, 0, 12}, {0, 9, 200, 11}},
        {"all", FXOrientation::Horizontal, 200, 20, 100, 4, 2, {0, 8, 199, 12}, {0, 9, 200, 11}},
        {"thicker lines", FXOrientation::Horizontal, 200, 20, 25, 6, 4, {0, 7, 50, 13}, {0, 8, 200, 12}},
        {"odd room", FXOrientation::Horizontal, 101, 9, 33, 4, 2, {0, 2, 33, 6}, {0, 3, 101, 5}},
        {"vertical grows down", FXOrientation::Vertical, 20, 200, 50, 4, 2, {8, 0, 12, 100}, {9, 0, 11, 200}},
    };
    auto* bar = MakeBar();
    // Without animation SetValue takes effect at once, so the rectangles can be read straight
    // after it.
    bar->SetAnimations(false);
    ShowForm();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Orientation comes before the bounds because changing it swaps width and height; the
        // other way round, the vertical case would end up 200 by 20.
        bar->SetOrientation(c.Orientation);
        bar->SetBounds(10, 10, c.Width, c.Height);
        bar->SetProgressActiveLineSize(c.Active);
        bar->SetProgressLineSize(c.Line);
        bar->SetValue(c.Value);
        EXPECT_TRUE(SameRect(bar->GetFilledRect(), c.Filled));
        EXPECT_TRUE(SameRect(bar->GetLineRect(), c.Track));
    }
}

// The filled pill and the track as they land in the finished picture, in both themes.
TEST_F(ProgressFixture, DrawsThePillOverTheTrackInBothThemes)
{
    auto* bar = MakeBar();
    bar->SetAnimations(false);
    bar->SetValue(50);
    ShowForm();
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        SetTheme(dark);
        TBitmap* picture = bar->FrontBuffer();
        ScreenCapture::SaveScreenshot(ImageOf(picture), dark ? L"progress-50-dark" : L"progress-50-light");
        const ScreenCapture::TScreenImage image = ImageOf(picture);
        const TColor track = dark ? 0xFBFBFB : 0x2B2B2B;
        const TColor background = dark ? DarkBackground : LightBackground;
        // Through the middle of the pill: the accent up to 100, then the track.
        EXPECT_NEAR(image.CountColor(DefaultAccent, {0, 9, 200, 10}), 100, 3);
        // The pill covers rows 8 to 11 and the track rows 9 and 10. Rows 7 and 12 at x 50, and row
        // 8 at x 150, are the first ones outside, so a line one pixel too thick or shifted fails
        // here.
        EXPECT_EQ(PixelOf(picture, 50, 8), DefaultAccent);
        EXPECT_EQ(PixelOf(picture, 50, 11), DefaultAccent);
        EXPECT_EQ(PixelOf(picture, 150, 9), track);
        EXPECT_EQ(PixelOf(picture, 150, 10), track);
        EXPECT_EQ(PixelOf(picture, 150, 8), background);
        EXPECT_EQ(PixelOf(picture, 50, 7), background);
        EXPECT_EQ(PixelOf(picture, 50, 12), background);
    }
}

TEST_F(ProgressFixture, IgnoresValuesOutsideTheRangeAndTheSameValueAgain)
{
    auto* bar = MakeBar();
    bar->SetAnimations(false);
    ShowForm();
    bar->SetValue(40);
    int paints = 0;
    bar->SetOnPaintBuffer([&paints](Cl::Classes::TObject*) { ++paints; });
    // Values out of range are dropped, not clamped: 101 leaves 40 rather than giving 100. The
    // repeated 40 must not cause a paint either.
    for (const float ignored : {101.0f, -1.0f, 40.0f, 100.5f}) {
        SCOPED_TRACE(ignored);
        bar->SetValue(ignored);
        EXPECT_EQ(bar->Value(), 40);
    }
    EXPECT_EQ(paints, 0);
    // The upper limit itself is accepted, and an accepted change costs exactly one paint.
    bar->SetValue(100);
    EXPECT_EQ(bar->Value(), 100);
    EXPECT_EQ(paints, 1);
}

TEST_F(ProgressFixture, GlidesFrom20To80In25Frames)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    bar->SetAnimations(false);
    bar->SetValue(20);
    bar->SetAnimations(true);
    ShowForm();
    RecordFrames(bar);
    bar->SetValue(80);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !bar->GlideRunning(); }));
    // The setter's own frame shows where the glide starts; then 20, 22.4, 24.8 ... 77.6 and 80.
    std::vector<float> expected{20};
    for (float value : Glide(20, 80))
        expected.push_back(value);
    EXPECT_TRUE(SameValues(Frames, expected));
    EXPECT_NEAR(Frames[2], 22.4f, 1e-3f);
    EXPECT_NEAR(Frames[25], 77.6f, 1e-3f);
    // About 10 ms between two frames.
    EXPECT_EQ(timer.Sleeps(), std::vector<std::uint32_t>(25, 10));
    EXPECT_EQ(RectWidth(bar->GetFilledRect()), Cl::Math::Round(0.8 * 199));
}

TEST_F(ProgressFixture, AChangeMidGlideRestartsFromThePreviousTarget)
{
    AnimTest::TFakeTimer timer;
    // The worker waits after its tenth frame until the test has changed the value.
    std::atomic<int> sleeps{0};
    std::atomic<bool> held{false}, released{false};
    timer.OnSleep = [&](std::uint32_t) {
        if (++sleeps == 10) {
            held = true;
            while (!released.load())
                ::Sleep(1);
        }
    };
    auto* bar = MakeBar();
    bar->SetAnimations(false);
    bar->SetValue(20);
    bar->SetAnimations(true);
    ShowForm();
    RecordFrames(bar);
    bar->SetValue(80);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return held.load(); }));
    // The setter's frame and ten frames of the glide towards 80: 20, 20 ... 41.6.
    std::vector<float> expected{20};
    for (int k = 0; k < 10; ++k)
        expected.push_back(20 + 2.4f * static_cast<float>(k));
    EXPECT_TRUE(SameValues(Frames, expected));
    bar->SetValue(50);
    released = true;
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !bar->GlideRunning(); }));
    // After the setter's own frame the glide starts again at 80, not at the 41.6 it showed.
    ASSERT_GE(Frames.size(), 12u);
    const std::vector<float> rest(Frames.begin() + 12, Frames.end());
    EXPECT_TRUE(SameValues(rest, Glide(80, 50)));
    EXPECT_EQ(bar->Value(), 50);
    EXPECT_FLOAT_EQ(bar->DisplayedValue(), 50);
}

TEST_F(ProgressFixture, AStreamedOrUnanimatedValueShowsAtOnce)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    ShowForm();
    bar->SetAnimations(false);
    RecordFrames(bar);
    bar->SetValue(60);
    EXPECT_FALSE(bar->GlideRunning());
    // A single frame, already at 60: there is no extra one showing the old value, and no pause was
    // asked for.
    EXPECT_TRUE(SameValues(Frames, {60}));
    EXPECT_TRUE(timer.Sleeps().empty());
}

TEST_F(ProgressFixture, KindsAndThemesColourTheFill)
{
    struct TCase {
        const char* Name;
        bool Dark;
        FXProgressKind Kind;
        bool Disabled;
        TColor Fill;
    };
    // Paused and error have their own colour in each theme, the normal fill is the accent in both,
    // and a disabled bar takes the grey of that accent.
    const TCase cases[] = {
        {"light normal", false, FXProgressKind::Normal, false, DefaultAccent},
        {"dark normal", true, FXProgressKind::Normal, false, DefaultAccent},
        {"light paused", false, FXProgressKind::Paused, false, 0x005D9D},
        {"dark paused", true, FXProgressKind::Paused, false, 0x00E1FC},
        {"light error", false, FXProgressKind::Error, false, 0x1C2BC4},
        {"dark error", true, FXProgressKind::Error, false, 0xA499FF},
        {"light disabled", false, FXProgressKind::Normal, true, Lumo::Colors::ColorToGrayScale(DefaultAccent)},
        {"dark disabled", true, FXProgressKind::Normal, true, Lumo::Colors::ColorToGrayScale(DefaultAccent)},
    };
    // At 75 the pill is 149 long, and in a height of 40 it covers rows 18 to 21, so the sample at
    // 80, 20 lies well inside it.
    auto* bar = MakeBar(Bounds(10, 10, 200, 40));
    bar->SetAnimations(false);
    bar->SetValue(75);
    // The form must really be visible, because this test also reads the colour back from the
    // screen.
    ShowFormOnScreen();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        bar->SetEnabled(!c.Disabled);
        bar->SetProgressKind(c.Kind);
        SetTheme(c.Dark);
        EXPECT_EQ(bar->FillColor(), c.Fill);
        EXPECT_EQ(PixelOf(bar->FrontBuffer(), 80, 20), c.Fill);
        ASSERT_TRUE(MessagePump::PaintNow(Form->Handle()));
        // The saved picture is cut out in screen coordinates, while the pixel checks below use the
        // form's client area, where the bar starts at 10, 10.
        const RECT area{bar->ClientToScreen(POINT{0, 0}).x, bar->ClientToScreen(POINT{0, 0}).y,
                        bar->ClientToScreen(POINT{200, 40}).x, bar->ClientToScreen(POINT{200, 40}).y};
        // The condition names the picture wanted, as the screen may show a paint a little late.
        // The colour is still judged afterwards, with some tolerance.
        const ScreenCapture::TScreenImage shot = ScreenCapture::CaptureClientWhen(
            Form->Handle(), [&](const auto& s) { return s.Pixel(10 + 80, 10 + 20) == static_cast<COLORREF>(c.Fill); });
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(10 + 80, 10 + 20), c.Fill));
        // The case name becomes the file name with spaces as hyphens: "light normal" gives
        // progress-light-normal. Widening letter by letter works because the names are plain
        // ASCII.
        std::wstring name = L"progress-";
        for (const char* letter = c.Name; *letter; ++letter)
            name += *letter == ' ' ? L'-' : static_cast<wchar_t>(*letter);
        ScreenCapture::SaveScreenshot(ScreenCapture::CaptureScreen(area), name);
    }
}

TEST_F(ProgressFixture, CustomOtherColorsReplaceThePausedAndErrorLooks)
{
    auto* bar = MakeBar();
    bar->SetAnimations(false);
    bar->SetValue(75);
    // The foreground colour stands in for the paused look and the background colour for the error
    // look; both go to the filled pill, not to what lies behind it.
    bar->CustomOtherColors()->SetLightForeGround(0x00FF00);
    bar->CustomOtherColors()->SetLightBackGround(0xFF0000);
    bar->CustomOtherColors()->SetEnabled(true);
    ShowForm();
    bar->SetProgressKind(FXProgressKind::Paused);
    EXPECT_EQ(PixelOf(bar->FrontBuffer(), 80, 10), 0x00FF00);
    bar->SetProgressKind(FXProgressKind::Error);
    EXPECT_EQ(PixelOf(bar->FrontBuffer(), 80, 10), 0xFF0000);
}

// The segment: a third of the track moving 1/30 of it per frame, then from just before the start
// a longer one moving 1/20; the track line is not drawn and the control cuts what sticks out.
TEST_F(ProgressFixture, TheIndeterminateSegmentRunsBothPassesAndIsClipped)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    ShowForm();
    std::vector<RECT> segments;
    bar->SetOnPaintBuffer([&](Cl::Classes::TObject*) {
        if (bar->ProgressKind() == FXProgressKind::Intermediate)
            segments.push_back(bar->GetFilledRect());
    });
    bar->SetProgressKind(FXProgressKind::Intermediate);
    EXPECT_TRUE(bar->SegmentRunning());
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return segments.size() >= 40; }));
    bar->SetProgressKind(FXProgressKind::Normal);
    EXPECT_FALSE(bar->SegmentRunning());

    // The setter's own frame shows no segment yet.
    EXPECT_TRUE(SameRect(segments[0], {0, 8, 0, 12}));
    // Short pass: offsets 6, 12, ... 198 (200 div 30 per frame), Ceil(200 / 3) = 67 long.
    for (int i = 0; i < 33; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(SameRect(segments[static_cast<size_t>(i + 1)], {6 * (i + 1), 8, 6 * (i + 1) + 67, 12}));
    }
    // Long pass: Ceil(200 / 2.2) = 91 long, entering from -91, 200 div 20 = 10 per frame.
    for (int i = 33; i < 39; ++i) {
        SCOPED_TRACE(i);
        const int left = -91 + 10 * (i - 33);
        EXPECT_TRUE(SameRect(segments[static_cast<size_t>(i + 1)], {left, 8, left + 91, 12}));
    }
}

TEST_F(ProgressFixture, TheSegmentIsDrawnWithoutTheTrackAndCutAtTheEdge)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    ShowForm();
    // Takes the first frame whose segment sticks out of the left end by a good part of its length,
    // its rectangle and its picture together, as it is painted: the worker goes on moving the
    // segment, and more frames may be painted before the loop below looks again.
    std::atomic<bool> hold{false};
    RECT segment{};
    TBitmap copy;
    bar->SetOnPaintBuffer([&](Cl::Classes::TObject*) {
        const RECT filled = bar->GetFilledRect();
        if (hold.load() || filled.left >= 0 || filled.right <= 20)
            return;
        segment = filled;
        copy.SetPixelFormat(bar->FrontBuffer()->PixelFormat());
        copy.SetSize(bar->Width(), bar->Height());
        const RECT whole{0, 0, bar->Width(), bar->Height()};
        copy.Canvas()->CopyRect(whole, bar->Buffer(), whole);
        hold = true;
    });
    bar->SetProgressKind(FXProgressKind::Intermediate);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return hold.load(); }));
    bar->SetOnPaintBuffer(nullptr);
    bar->SetProgressKind(FXProgressKind::Normal);
    ASSERT_LT(segment.left, 0);
    ScreenCapture::SaveScreenshot(ImageOf(&copy), L"progress-indeterminate-light");
    const ScreenCapture::TScreenImage image = ImageOf(&copy);
    EXPECT_EQ(image.CountColor(0x2B2B2B), 0);
    const RECT ink = image.InkBounds(LightBackground, image.Bounds());
    EXPECT_EQ(ink.left, 0);
    EXPECT_NEAR(ink.right, segment.right, 1);
    EXPECT_EQ(PixelOf(&copy, 2, 10), DefaultAccent);
}

TEST_F(ProgressFixture, VerticalOrientationSwapsTheSize)
{
    auto* bar = MakeBar();
    ShowForm();
    bar->SetOrientation(FXOrientation::Vertical);
    EXPECT_EQ(bar->Width(), 20);
    EXPECT_EQ(bar->Height(), 200);
    // Setting the same orientation again must not swap a second time, or the width would be back
    // at 200.
    bar->SetOrientation(FXOrientation::Vertical);
    EXPECT_EQ(bar->Width(), 20);
    bar->SetOrientation(FXOrientation::Horizontal);
    EXPECT_EQ(bar->Width(), 200);
    EXPECT_EQ(bar->Height(), 20);
}

TEST_F(ProgressFixture, ResetClearsAtOnceAndStopsTheSegment)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    ShowForm();
    bar->SetAnimations(false);
    bar->SetValue(70);
    bar->SetAnimations(true);
    bar->SetProgressKind(FXProgressKind::Intermediate);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return timer.Sleeps().size() >= 3; }));
    bar->Reset();
    EXPECT_FALSE(bar->SegmentRunning());
    EXPECT_EQ(bar->Value(), 0);
    EXPECT_EQ(bar->DisplayedValue(), 0);
    EXPECT_EQ(RectWidth(bar->GetFilledRect()), 0);

    // A glide that runs when Reset comes ends without another frame: the worker waits in a pause
    // until Reset has come.
    std::atomic<bool> holding{true}, held{false};
    timer.OnSleep = [&](std::uint32_t) {
        if (!holding.load())
            return;
        held = true;
        while (holding.load())
            ::Sleep(1);
    };
    bar->SetProgressKind(FXProgressKind::Normal);
    bar->SetValue(90);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return held.load(); }));
    EXPECT_TRUE(bar->GlideRunning());
    bar->Reset();
    RecordFrames(bar);
    holding = false;
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !bar->GlideRunning(); }));
    EXPECT_TRUE(Frames.empty());
    EXPECT_EQ(bar->DisplayedValue(), 0);
}

// Workers free themselves and may outlive their bar: what they do afterwards touches only what
// they share with it, and they still come to their end.
TEST_F(ProgressFixture, ABarDestroyedWhileItsWorkersRunLeavesThemHarmless)
{
    AnimTest::TFakeTimer timer;
    // Every worker waits in its pause until the bars are gone.
    std::atomic<int> waiting{0};
    std::atomic<bool> released{false};
    timer.OnSleep = [&](std::uint32_t) {
        ++waiting;
        while (!released.load())
            ::Sleep(1);
    };
    auto* gliding = MakeBar();
    auto* running = MakeBar(Bounds(10, 40, 200, 20));
    ShowForm();
    gliding->SetValue(90);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return waiting.load() == 1; }));
    running->SetProgressKind(FXProgressKind::Intermediate);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return waiting.load() == 2; }));
    const auto glide = gliding->WorkState();
    const auto segment = running->WorkState();
    EXPECT_TRUE(glide->GlideRunning.load());
    EXPECT_TRUE(segment->AnimateRunning.load());
    Bars.clear();
    delete gliding;
    delete running;
    EXPECT_EQ(glide->Control, nullptr);
    EXPECT_EQ(segment->Control, nullptr);
    released = true;
    // Both end by themselves; their last frames find no bar to draw.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return !glide->GlideRunning.load() && !segment->AnimateRunning.load(); }));
}

// Reset may come at any point of a glide, its last step included: while the worker pauses between
// two frames, or from inside a frame (a handler of the paint). Every frame's step is decided on the
// window thread, so Reset comes either before a step, which then draws nothing, or after it. The
// bar then shows 0 with nothing left of the glide, or, when a value comes after the Reset while
// the old worker still runs, that value.
TEST_F(ProgressFixture, ResetAtAnyStepOfAGlideLeavesTheValueItWasGiven)
{
    AnimTest::TFakeTimer timer;
    auto* bar = MakeBar();
    ShowForm();
    struct TCase {
        int Step;         // the pause (1 to 25) or the glide's frame (0 to 25) at which Reset comes
        bool InsideFrame; // from the paint of that frame instead of during that pause
        float After;      // the value given after the Reset, or -1 for none
    };
    const TCase cases[] = {
        {1, false, -1}, {12, false, -1}, {24, false, -1}, {25, false, -1}, {25, false, 35},
        {0, true, -1},  {24, true, -1},  {25, true, -1},  {24, true, 35},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.Step << (c.InsideFrame ? " inside the frame" : " in the pause")
                                        << " then " << c.After);
        bar->SetOnPaintBuffer(nullptr);
        bar->SetAnimations(false);
        bar->SetValue(10);
        bar->SetAnimations(true);

        std::atomic<int> sleeps{0};
        std::atomic<bool> held{false}, released{false};
        timer.OnSleep = [&](std::uint32_t) {
            if (!c.InsideFrame && ++sleeps == c.Step) {
                held = true;
                while (!released.load())
                    ::Sleep(1);
            }
        };
        int frames = 0;
        bool resetDone = false;
        if (c.InsideFrame)
            bar->SetOnPaintBuffer([&](Cl::Classes::TObject*) {
                // The setter's own frame comes first; the glide's frames follow.
                if (resetDone || frames++ != c.Step + 1)
                    return;
                resetDone = true;
                bar->Reset();
                if (c.After >= 0)
                    bar->SetValue(c.After);
            });
        bar->SetValue(60);
        if (!c.InsideFrame) {
            ASSERT_TRUE(MessagePump::PumpUntil([&] { return held.load(); }));
            bar->Reset();
            if (c.After >= 0)
                bar->SetValue(c.After);
            released = true;
        }
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return !bar->GlideRunning(); }));
        EXPECT_TRUE(resetDone || !c.InsideFrame);
        EXPECT_EQ(bar->WorkState()->ValueAdd.load(), 0.0f);
        EXPECT_EQ(bar->DisplayedValue(), c.After >= 0 ? c.After : 0.0f);
        EXPECT_EQ(RectWidth(bar->GetFilledRect()), c.After >= 0 ? Cl::Math::Round(c.After / 100 * 199) : 0);
    }
    bar->SetOnPaintBuffer(nullptr);
    timer.OnSleep = nullptr;
}
