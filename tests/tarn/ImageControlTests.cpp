// The image control: where each draw mode puts the picture, mirroring, opacity, the off-screen
// copy, and GIF playback stepped on a clock of the test's own.
#include "Tarn.Visual.Image.h"

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.Imaging.h"
#include "Cl.Streams.h"
#include "Cl.SysUtils.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"
#include "Tarn.GDI.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Cl::Graphics::TPixelFormat;
using Tarn::Graphics::TDrawMode;
using Tarn::Visual::Image::CImage;

namespace {

// One embedded file: its name, first byte and length. The type has to be declared before the
// include below, whose FixtureFiles table is read as entries of it.
struct TFixtureFile {
    const wchar_t* Name;
    const unsigned char* Data;
    std::size_t Size;
};

#include "../fixtures/fixtures.inc"

// Copies the named fixture into a vector of its own. The name must match exactly, folder and case
// included. An unknown name is recorded as a failure, but the caller goes on with an empty vector.
std::vector<std::uint8_t> FixtureBytes(const std::wstring& Name)
{
    for (const TFixtureFile& file : FixtureFiles)
        if (Name == file.Name)
            return {file.Data, file.Data + file.Size};
    ADD_FAILURE() << "no fixture";
    return {};
}

// TColor keeps red in the lowest byte, as COLORREF does, so 0x0000FF is red and 0xFF0000 is blue.
// Gray has 128 in every channel, which the blending tests count on.
constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Yellow = 0x00FFFF, Gray = 0x808080;

// A picture of four coloured quadrants: where each lands tells how the picture was placed.
std::unique_ptr<TBitmap> Quadrants(int Width, int Height)
{
    auto bitmap = std::make_unique<TBitmap>(Width, Height, TPixelFormat::pf24bit);
    Cl::Graphics::TCanvas* canvas = bitmap->Canvas();
    // With an odd size the right and bottom quadrants get the extra pixel. A 200 x 100 picture has
    // red in 0 to 99 by 0 to 49, green to its right, blue below it and yellow diagonally opposite.
    const int w = Width / 2, h = Height / 2;
    const std::pair<RECT, TColor> parts[] = {
        {{0, 0, w, h}, Red}, {{w, 0, Width, h}, Green}, {{0, h, w, Height}, Blue}, {{w, h, Width, Height}, Yellow}};
    for (const auto& [rect, color] : parts) {
        canvas->Brush()->SetColor(color);
        canvas->FillRect(rect);
    }
    // The caller owns the bitmap. Most tests pass get() of the temporary to SetGraphic, so this
    // object is gone as soon as that statement ends.
    return bitmap;
}

TColor PixelOf(TBitmap* Bitmap, int X, int Y)
{
    // GetPixel answers with red in the lowest byte, the order TColor uses, so a cast is enough.
    // Outside the bitmap it gives CLR_INVALID, which equals none of the test colours.
    return static_cast<TColor>(GetPixel(Bitmap->Canvas()->Handle(), X, Y));
}

// The colour the quadrant picture shows at (X, Y) when drawn into Rect (edges exchanged when
// mirrored); nullopt near a quadrant border or a rectangle edge, where scaling blends.
std::optional<TColor> Expected(const RECT& Rect, int X, int Y, TColor Background)
{
    // A mirrored rectangle has left and right, or top and bottom, exchanged. The ordered copies
    // serve the inside and edge tests; the exchanged originals are still needed below to find the
    // quadrant.
    const int left = std::min(Rect.left, Rect.right), right = std::max(Rect.left, Rect.right);
    const int top = std::min(Rect.top, Rect.bottom), bottom = std::max(Rect.top, Rect.bottom);
    const auto close = [](int a, int b) { return std::abs(a - b) <= 2; };
    if (close(X, left) || close(X, right) || close(Y, top) || close(Y, bottom))
        return std::nullopt;
    if (X < left || X >= right || Y < top || Y >= bottom)
        return Background;
    // The pixel's centre as a fraction of the picture. With exchanged edges both numerator and
    // denominator are negative, which mirrors the result by itself: for left 150, right 0 and X 10
    // it is -139.5 / -150 = 0.93, the picture's right half.
    const double u = (X + 0.5 - Rect.left) / (Rect.right - Rect.left);
    const double v = (Y + 0.5 - Rect.top) / (Rect.bottom - Rect.top);
    // Leaves out 4 percent of the size on either side of the middle lines: 6 pixels each way in a
    // picture drawn 150 wide.
    if (std::abs(u - 0.5) < 0.04 || std::abs(v - 0.5) < 0.04)
        return std::nullopt;
    return u < 0.5 ? (v < 0.5 ? Red : Blue) : (v < 0.5 ? Green : Yellow);
}

// Compares every third pixel in both directions with Expected and stops at the first that differs.
// The colours must match exactly, since the blurred zones have been left out already.
testing::AssertionResult DrawnInto(TBitmap* Picture, const RECT& Rect, TColor Background)
{
    int checked = 0;
    for (int y = 0; y < Picture->Height(); y += 3)
        for (int x = 0; x < Picture->Width(); x += 3) {
            const std::optional<TColor> expected = Expected(Rect, x, y, Background);
            if (!expected)
                continue;
            ++checked;
            if (PixelOf(Picture, x, y) != *expected)
                return testing::AssertionFailure()
                       << "at " << x << "," << y << ": " << ScreenCapture::ColorText(PixelOf(Picture, x, y))
                       << " instead of " << ScreenCapture::ColorText(*expected);
        }
    // Guards against a pass in which Expected had nothing to say. A 150 x 100 picture has 50 x 34
    // = 1700 sample points, so 100 is far below what a sensible rectangle leaves.
    if (checked < 100)
        return testing::AssertionFailure() << "only " << checked << " pixels to check";
    return testing::AssertionSuccess();
}

ScreenCapture::TScreenImage ImageOf(TBitmap* Bitmap)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < Bitmap->Height(); ++y)
        for (int x = 0; x < Bitmap->Width(); ++x) {
            const TColor c = PixelOf(Bitmap, x, y);
            // TScreenImage wants 0xAARRGGBB and TColor has red lowest, so red and blue change
            // places: 0x0000FF becomes 0xFFFF0000. Alpha is set to opaque because GetPixel does
            // not report it.
            pixels.push_back(0xFF000000u | (Cl::Graphics::RedOf(c) << 16) | (Cl::Graphics::GreenOf(c) << 8) |
                             Cl::Graphics::BlueOf(c));
        }
    return ScreenCapture::TScreenImage(Bitmap->Width(), Bitmap->Height(), std::move(pixels));
}

// Playback steps only when the test moves this clock.
class TSteppedGifTimer final : public Cl::Imaging::IGifPlaybackTimer {
public:
    // Takes over GIF playback for as long as the object lives and remembers the timer it replaced.
    // The form and its images are deleted in TearDown, after a clock local to the test is gone, so
    // a test switches playback off before it ends.
    TSteppedGifTimer() : FPrevious(Cl::Imaging::SetGifPlaybackTimer(this)) {}
    ~TSteppedGifTimer() override { Cl::Imaging::SetGifPlaybackTimer(FPrevious); }
    TSteppedGifTimer(const TSteppedGifTimer&) = delete;
    TSteppedGifTimer& operator=(const TSteppedGifTimer&) = delete;

    // The first tick is due one interval after the clock's present time. Ids start at 1, because
    // SetTimer uses 0 to report failure.
    UINT_PTR Start(UINT IntervalMs, TIMERPROC Tick) override
    {
        FTimers.push_back({FNextId, IntervalMs, FNow + IntervalMs, Tick});
        Intervals.push_back(IntervalMs);
        return FNextId++;
    }
    void Stop(UINT_PTR Id) override
    {
        std::erase_if(FTimers, [Id](const TTimer& t) { return t.Id == Id; });
    }
    // Moves the clock on, running every timer that comes due on the way, in time order.
    void Advance(ULONGLONG Ms)
    {
        const ULONGLONG until = FNow + Ms;
        for (;;) {
            // The search is made afresh on every round, because a tick may have started or stopped
            // timers. When two are due at the same time, the one earlier in the list runs first.
            auto due = std::min_element(FTimers.begin(), FTimers.end(),
                                        [](const TTimer& a, const TTimer& b) { return a.Due < b.Due; });
            if (due == FTimers.end() || due->Due > until)
                break;
            // The clock stands at the due time while the tick runs, so a timer started inside it
            // counts from that moment and not from the end of the whole advance.
            FNow = due->Due;
            // Like a window timer, this one repeats until it is stopped, so its next due time is
            // set before the tick has a chance to stop it.
            due->Due += due->Interval;
            // Id and callback are copied out first: the tick may call Start or Stop, which change
            // FTimers and can leave the iterator pointing nowhere.
            const UINT_PTR id = due->Id;
            const TIMERPROC tick = due->Tick;
            tick(nullptr, WM_TIMER, id, 0);
        }
        FNow = until;
    }
    size_t Running() const { return FTimers.size(); }

    // The interval of every Start in order, kept after Stop too, so a test can read the whole
    // history of frame delays.
    std::vector<UINT> Intervals;

private:
    struct TTimer {
        UINT_PTR Id;
        UINT Interval;
        ULONGLONG Due;
        TIMERPROC Tick;
    };
    Cl::Imaging::IGifPlaybackTimer* FPrevious;
    std::vector<TTimer> FTimers;
    ULONGLONG FNow = 0;
    UINT_PTR FNextId = 1;
};

// Gives each test a form of 400 x 300 that stays hidden unless the test shows it. MakeImage puts
// images on it, and Render paints the form into a bitmap and cuts the image out, so most tests
// need neither the screen nor its lock.
class ImageControlFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Cl::Forms::InitApplication();
        Form = new Cl::Forms::TForm(nullptr);
        // Without a border the client area is as large as the form, so the form's Width and Height
        // in Render cover the whole area in which images sit.
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBounds(0, 0, 400, 300);
        Form->SetColor(Gray);
    }
    void TearDown() override
    {
        delete Form;
        Form = nullptr;
    }
    // Bounds as left, top, right and bottom.
    CImage* MakeImage(RECT Bounds)
    {
        // The form is passed as owner and set as parent: most tests leave the image to the form's
        // deletion in TearDown, and Render reaches it through the form's painting. SetBounds wants
        // a size, so {30, 40, 180, 140} becomes 150 x 100 at 30, 40.
        auto* image = new CImage(Form);
        image->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
        image->SetParent(Form);
        return image;
    }
    // What the image paints onto its parent, on a ground of the form's colour, as a picture of the
    // image's size.
    std::unique_ptr<TBitmap> Render(CImage* Image)
    {
        // The ground is laid in gray first, so that whatever the image leaves unpainted can be
        // told from its picture.
        TBitmap whole(Form->Width(), Form->Height());
        whole.Canvas()->Brush()->SetColor(Gray);
        whole.Canvas()->FillRect({0, 0, Form->Width(), Form->Height()});
        // The bitmap's device context travels in WPARAM, so the form and the controls on it paint
        // there and not into a window.
        Form->Perform(WM_PAINT, reinterpret_cast<WPARAM>(whole.Canvas()->Handle()), 0);
        // GDI may still hold drawing calls in its batch. They are carried out here, before the
        // result is read back.
        GdiFlush();
        auto part = std::make_unique<TBitmap>(Image->Width(), Image->Height());
        // Cutting out the image's bounds makes 0, 0 of the result the image's own corner, wherever
        // it sits on the form. Tests can therefore give the expected rectangles in the image's
        // coordinates.
        part->Canvas()->CopyRect({0, 0, Image->Width(), Image->Height()}, whole.Canvas(), Image->BoundsRect());
        return part;
    }

    Cl::Forms::TForm* Form = nullptr;
};

} // namespace

// Later tests lean on these defaults: several never set a draw mode and expect CenterFit, and the
// animation starts at 100 percent speed.
TEST_F(ImageControlFixture, ANewImageFitsItsPictureCentredIn150By100)
{
    auto* image = new CImage(Form);
    EXPECT_EQ(image->Width(), 150);
    EXPECT_EQ(image->Height(), 100);
    EXPECT_EQ(image->DrawMode(), TDrawMode::CenterFit);
    EXPECT_EQ(image->Opacity(), 255);
    EXPECT_TRUE(image->Smooth());
    EXPECT_TRUE(image->Transparent());
    EXPECT_FALSE(image->TransparentGraphic());
    EXPECT_FALSE(image->DrawCache());
    EXPECT_FALSE(image->GifSettings()->Enable());
    EXPECT_EQ(image->GifSettings()->AnimationSpeed(), 100);
    EXPECT_TRUE(image->ControlStyle().Contains(Cl::Controls::TControlStyleItem::csReplicatable));
    EXPECT_TRUE(image->ControlStyle().Contains(Cl::Controls::TControlStyleItem::csPannable));
    delete image;
}

// A 200 x 100 picture in a 150 x 100 control, by every draw mode.
TEST_F(ImageControlFixture, EveryDrawModePlacesThePicture)
{
    struct TCase {
        TDrawMode Mode;
        RECT Rect;
    };
    // The width scales by 150 / 200 = 0.75 and the height by 100 / 100 = 1. The fit modes take the
    // smaller factor, giving 150 x 75, which CenterFit moves down by 25 / 2 = 12. The fill modes
    // take the larger, leaving 200 x 100: CenterFill shifts it by -50 / 2 = -25 and Center3Fill by
    // a third, -50 / 3 = -16. Center and Normal do not scale.
    const TCase cases[] = {
        {TDrawMode::Fill, {0, 0, 200, 100}},         {TDrawMode::Fit, {0, 0, 150, 75}},
        {TDrawMode::Stretch, {0, 0, 150, 100}},      {TDrawMode::Center, {-25, 0, 175, 100}},
        {TDrawMode::CenterFill, {-25, 0, 175, 100}}, {TDrawMode::Center3Fill, {-16, 0, 184, 100}},
        {TDrawMode::CenterFit, {0, 12, 150, 87}},    {TDrawMode::Normal, {0, 0, 200, 100}},
    };
    auto* image = MakeImage({0, 0, 150, 100});
    image->Picture()->SetGraphic(Quadrants(200, 100).get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(Tarn::Visual::Image::TDrawModeInfo().Names[static_cast<size_t>(c.Mode)]);
        image->SetDrawMode(c.Mode);
        const std::vector<RECT> rects = image->GetDrawRects();
        ASSERT_EQ(rects.size(), 1u);
        EXPECT_TRUE(EqualRect(&rects[0], &c.Rect));
        EXPECT_TRUE(DrawnInto(Render(image).get(), c.Rect, Gray));
    }
    // The loop leaves the image in the last mode of the table. Normal has to stay the last row for
    // the screenshot to deserve its name.
    const auto picture = Render(image);
    ScreenCapture::SaveScreenshot(ImageOf(picture.get()), L"image-normal");
}

TEST_F(ImageControlFixture, TileRepeatsThePictureWithPartialColumnsAndRows)
{
    auto* image = MakeImage({0, 0, 150, 100});
    image->Picture()->SetGraphic(Quadrants(64, 64).get());
    image->SetDrawMode(TDrawMode::Tile);
    const std::vector<RECT> rects = image->GetDrawRects();
    // 150 / 64 needs three columns and 100 / 64 two rows. The rectangles come row by row and keep
    // their full 64 x 64 size even where they reach past the control.
    ASSERT_EQ(rects.size(), 6u);
    const auto picture = Render(image);
    ScreenCapture::SaveScreenshot(ImageOf(picture.get()), L"image-tile");
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 3; ++column) {
            const RECT expected{64 * column, 64 * row, 64 * column + 64, 64 * row + 64};
            EXPECT_TRUE(EqualRect(&rects[static_cast<size_t>(row * 3 + column)], &expected));
            // The top-left quadrant of every tile that shows it.
            EXPECT_EQ(PixelOf(picture.get(), 64 * column + 10, 64 * row + 10), Red);
        }
    // The partial last column shows the left half of its tiles, the partial last row their top.
    EXPECT_EQ(PixelOf(picture.get(), 148, 40), Blue);
    // The third column starts at 128 and the second row at 64, so 140, 84 is the point 12, 20 of
    // its tile, in the red quadrant.
    EXPECT_EQ(PixelOf(picture.get(), 140, 64 + 20), Red);
    // Here the tile is the second one, which starts at 64: the point 36, 20 lies past the middle
    // at 32, in green.
    EXPECT_EQ(PixelOf(picture.get(), 100, 64 + 20), Green);
}

TEST_F(ImageControlFixture, FlipsMirrorThePicture)
{
    struct TCase {
        const char* Name;
        bool X, Y;
        RECT Rect;
    };
    // A flip is expected as a rectangle with exchanged edges, which Expected reads as a mirrored
    // picture. Picture and control have the same size, so no scaling takes part.
    const TCase cases[] = {
        {"none", false, false, {0, 0, 150, 100}},
        {"horizontal", true, false, {150, 0, 0, 100}},
        {"vertical", false, true, {0, 100, 150, 0}},
        {"both: turned by 180 degrees", true, true, {150, 100, 0, 0}},
    };
    auto* image = MakeImage({0, 0, 150, 100});
    image->Picture()->SetGraphic(Quadrants(150, 100).get());
    image->SetDrawMode(TDrawMode::Stretch);
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        image->SetFlipX(c.X);
        image->SetFlipY(c.Y);
        const auto picture = Render(image);
        EXPECT_TRUE(DrawnInto(picture.get(), c.Rect, Gray));
        if (c.X && c.Y) {
            // Turned by 180 degrees, the pixel at 10, 10 comes from 139, 89 of the picture: right
            // of 75 and below 50, in the yellow quadrant.
            EXPECT_EQ(PixelOf(picture.get(), 10, 10), Yellow);
            ScreenCapture::SaveScreenshot(ImageOf(picture.get()), L"image-flipped-both");
        }
    }
}

// A scaled picture composed on a worker before the paint paints exactly what the paint composes
// itself; a change made after it was prepared (size, opacity, mode, picture) is painted as it is
// then. A picture at its own size is composed at the paint.
TEST_F(ImageControlFixture, APicturePreparedBeforeThePaintPaintsTheSamePixels)
{
    const auto pixelsOf = [](TBitmap* bitmap) { return ImageOf(bitmap).Pixels(); };
    // CenterFit enlarges the 200 x 100 picture by 1.5 to fill the control exactly. The scaling
    // matters: at its own size nothing would be prepared.
    auto* image = MakeImage({0, 0, 300, 150});
    image->Picture()->SetGraphic(Quadrants(200, 100).get());
    image->SetFlipX(true);
    const auto composed = pixelsOf(Render(image).get());
    image->PreparePaint();
    ASSERT_TRUE(image->PaintPrepared());
    EXPECT_EQ(pixelsOf(Render(image).get()), composed);
    // The paint uses the prepared picture up, so the next one composes its own unless PreparePaint
    // is called again.
    EXPECT_FALSE(image->PaintPrepared());

    // The changes add up: the opacity stays at 128 through the later rounds, and the new width
    // stays for the last two. After each of them the picture is still scaled, so the next round
    // can prepare again.
    const std::vector<std::function<void()>> changes = {
        [image] { image->SetOpacity(128); },
        [image] { image->SetBounds(0, 0, 240, 150); },
        [image] { image->SetDrawMode(TDrawMode::Stretch); },
        [image] { image->Picture()->SetGraphic(Quadrants(100, 100).get()); },
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(i);
        image->PreparePaint();
        ASSERT_TRUE(image->PaintPrepared());
        changes[i]();
        const auto afterChange = pixelsOf(Render(image).get());
        // The first render after the change met a prepared picture that was out of date; this
        // second one has none and composes afresh. Equal pixels show that the outdated one was not
        // used.
        EXPECT_EQ(afterChange, pixelsOf(Render(image).get()));
        // Shows that the change can be seen at all; without that the comparison above would prove
        // nothing.
        EXPECT_NE(afterChange, composed);
    }

    // Picture and control are now both 100 x 100, so nothing is scaled and PreparePaint leaves the
    // work to the paint.
    image->SetBounds(0, 0, 100, 100);
    image->SetOpacity(255);
    image->PreparePaint();
    EXPECT_FALSE(image->PaintPrepared());
}

TEST_F(ImageControlFixture, OpacityBlendsThePictureOverWhatLiesBelow)
{
    struct TCase {
        int Opacity;
        int Red, Other;
    };
    // Red over gray (128): 255 a + 128 (1 - a) in red, 128 (1 - a) in green and blue.
    const TCase cases[] = {{255, 255, 0}, {128, 192, 64}, {64, 160, 96}, {0, 128, 128}};
    auto* image = MakeImage({0, 0, 40, 40});
    auto red = std::make_unique<TBitmap>(40, 40);
    red->Canvas()->Brush()->SetColor(Red);
    red->Canvas()->FillRect({0, 0, 40, 40});
    image->Picture()->SetGraphic(red.get());
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Opacity);
        image->SetOpacity(c.Opacity);
        const TColor pixel = PixelOf(Render(image).get(), 20, 20);
        // At opacity 64 the share a is 64 / 255 = 0.25, giving 64 + 96 = 160 in red and 96 in the
        // others. The tolerance of 3 takes up rounding in the blend.
        EXPECT_NEAR(Cl::Graphics::RedOf(pixel), c.Red, 3);
        EXPECT_NEAR(Cl::Graphics::GreenOf(pixel), c.Other, 3);
        EXPECT_NEAR(Cl::Graphics::BlueOf(pixel), c.Other, 3);
    }
    // Values above the range are cut to 255, not refused.
    image->SetOpacity(300);
    EXPECT_EQ(image->Opacity(), 255);
}

TEST_F(ImageControlFixture, InflationGrowsEveryDrawRectangle)
{
    auto* image = MakeImage({0, 0, 150, 100});
    image->Picture()->SetGraphic(Quadrants(150, 100).get());
    image->SetDrawMode(TDrawMode::Stretch);
    // A negative value shrinks: each edge moves inwards by 20, so 150 x 100 becomes the rectangle
    // from 20, 20 to 130, 80, with the form's gray around it.
    image->SetInflationValue(-20);
    EXPECT_TRUE(DrawnInto(Render(image).get(), {20, 20, 130, 80}, Gray));
}

// The image sits at 30, 40, but Render returns its own area, so the expected rectangle starts at
// 0, 0. A picture drawn at the form's corner, or shifted twice, would miss it.
TEST_F(ImageControlFixture, AnImageDrawsWhereItSitsOnItsParent)
{
    auto* image = MakeImage({30, 40, 180, 140});
    image->Picture()->SetGraphic(Quadrants(150, 100).get());
    image->SetDrawMode(TDrawMode::Stretch);
    EXPECT_TRUE(DrawnInto(Render(image).get(), {0, 0, 150, 100}, Gray));
}

TEST_F(ImageControlFixture, AnEmptyPictureDrawsNothingButADesignFrame)
{
    auto* image = MakeImage({0, 0, 150, 100});
    // Without a picture there is still one rectangle, the whole control, though nothing is drawn
    // into it at run time.
    const std::vector<RECT> rects = image->GetDrawRects();
    ASSERT_EQ(rects.size(), 1u);
    const RECT whole{0, 0, 150, 100};
    EXPECT_TRUE(EqualRect(&rects[0], &whole));
    auto picture = Render(image);
    EXPECT_EQ(ImageOf(picture.get()).CountOtherThan(Gray, {0, 0, 150, 100}), 0);
    image->SetDesigning(true);
    picture = Render(image);
    const auto designed = ImageOf(picture.get());
    // Only some of the top row's 150 pixels have to differ from the ground, so the frame line may
    // have gaps. The next check starts two pixels in and demands that the inside stays empty.
    EXPECT_GT(designed.CountOtherThan(Gray, {0, 0, 150, 1}), 20);
    EXPECT_EQ(designed.CountOtherThan(Gray, {2, 2, 148, 98}), 0);
}

TEST_F(ImageControlFixture, TheDrawCacheIsMadeFreshEachTimeItIsSwitchedOn)
{
    auto* image = MakeImage({0, 0, 150, 100});
    image->Picture()->SetGraphic(Quadrants(150, 100).get());
    image->SetDrawMode(TDrawMode::Stretch);
    EXPECT_EQ(image->Cached(), nullptr);
    image->SetDrawCache(true);
    ASSERT_NE(image->Cached(), nullptr);
    EXPECT_EQ(image->Cached()->Width(), 150);
    EXPECT_EQ(image->CachedCanvas(), image->Cached()->Canvas());
    // Painting is what fills the copy; switching it on merely makes the bitmap.
    Render(image);
    EXPECT_TRUE(DrawnInto(image->Cached(), {0, 0, 150, 100}, 0));
    image->SetDrawCache(false);
    EXPECT_EQ(image->Cached(), nullptr);
    image->SetDrawCache(true);
    ASSERT_NE(image->Cached(), nullptr);
    // Black, with no paint in between: the picture left in the earlier copy has not been carried
    // over into the new one.
    EXPECT_EQ(PixelOf(image->Cached(), 10, 10), 0u);
    // It follows the control's size.
    image->SetBounds(0, 0, 90, 70);
    EXPECT_EQ(image->Cached()->Width(), 90);
    EXPECT_EQ(image->Cached()->Height(), 70);
}

TEST_F(ImageControlFixture, TheCanvasIsThePicturesBitmap)
{
    auto* image = MakeImage({0, 0, 150, 100});
    // Without a picture it gets a bitmap of its own size.
    Cl::Graphics::TCanvas* canvas = image->Canvas();
    ASSERT_NE(dynamic_cast<TBitmap*>(image->Picture()->Graphic()), nullptr);
    EXPECT_EQ(image->Picture()->Width(), 150);
    // With the draw cache off, CachedCanvas hands out the picture's own canvas.
    EXPECT_EQ(image->CachedCanvas(), canvas);
    // A picture of another kind cannot be drawn on.
    Cl::Streams::TMemoryStream gif(FixtureBytes(L"images/anim.gif"));
    image->Picture()->LoadFromStream(gif);
    // The message is part of what is tested, so the exception is caught by hand. Getting past the
    // call without one is recorded as a failure.
    try {
        image->Canvas();
        ADD_FAILURE() << "no error";
    } catch (const Cl::SysUtils::EInvalidOperation& error) {
        EXPECT_EQ(error.Message(), L"Can only modify an image if it contains a bitmap");
    }
}

TEST_F(ImageControlFixture, AutoSizeAndInflateResizeTheControl)
{
    auto* image = MakeImage({10, 20, 160, 120});
    image->SetAutoSize(true);
    // AutoSize is on already, so the control takes the picture's 64 x 48 as soon as it arrives and
    // keeps its place at 10, 20.
    image->Picture()->SetGraphic(Quadrants(64, 48).get());
    EXPECT_EQ(image->Width(), 64);
    EXPECT_EQ(image->Height(), 48);
    image->SetAutoSize(false);
    // The amounts go top, right, bottom, left. Left becomes 10 - 4 = 6 and top 20 - 1 = 19; the
    // width grows by 4 + 2 to 70 and the height by 1 + 3 to 52.
    image->Inflate(1, 2, 3, 4);
    EXPECT_EQ(image->Left(), 6);
    EXPECT_EQ(image->Top(), 19);
    EXPECT_EQ(image->Width(), 70);
    EXPECT_EQ(image->Height(), 52);
}

// The fixture plays 100 ms of red, 200 ms of red with a green patch, 300 ms of blue, and loops.
TEST_F(ImageControlFixture, AnAnimatedGifAdvancesItsFramesByTheirDelays)
{
    // Made before playback is switched on, so that the very first timer is already one of this
    // clock.
    TSteppedGifTimer clock;
    auto* image = MakeImage({0, 0, 80, 60});
    Cl::Streams::TMemoryStream file(FixtureBytes(L"images/anim.gif"));
    image->Picture()->LoadFromStream(file);
    auto* gif = dynamic_cast<Cl::Imaging::TGIFImage*>(image->Picture()->Graphic());
    ASSERT_NE(gif, nullptr);
    // Loading alone starts no timer; playback waits for Enable.
    EXPECT_EQ(clock.Running(), 0u);
    image->GifSettings()->SetEnable(true);
    EXPECT_TRUE(gif->Animate());
    ASSERT_EQ(clock.Intervals, std::vector<UINT>{100});

    // Two points are enough to tell the three frames apart: the corner is red in the first two and
    // blue in the third, and the patch is green in the second alone.
    const auto shows = [&](TColor Corner, TColor Patch) {
        const auto picture = Render(image);
        return PixelOf(picture.get(), 5, 5) == Corner && PixelOf(picture.get(), 35, 25) == Patch;
    };
    EXPECT_TRUE(shows(Red, Red));
    // One millisecond short of the delay the frame must still stand, and the next millisecond must
    // change it. The second frame is tested at its limit in the same way.
    clock.Advance(99);
    EXPECT_EQ(gif->CurrentFrame(), 0);
    clock.Advance(1);
    EXPECT_EQ(gif->CurrentFrame(), 1);
    EXPECT_TRUE(shows(Red, Green));
    ScreenCapture::SaveScreenshot(ImageOf(Render(image).get()), L"image-gif-frame-1");
    clock.Advance(199);
    EXPECT_EQ(gif->CurrentFrame(), 1);
    clock.Advance(1);
    EXPECT_EQ(gif->CurrentFrame(), 2);
    EXPECT_TRUE(shows(Blue, Blue));
    clock.Advance(300);
    EXPECT_EQ(gif->CurrentFrame(), 0);
    EXPECT_TRUE(shows(Red, Red));
    // Each frame starts a timer with its own delay; the last 100 belongs to the first frame,
    // showing again after the loop.
    EXPECT_EQ(clock.Intervals, (std::vector<UINT>{100, 200, 300, 100}));

    // Twice the speed: the frame showing starts again at half its delay.
    image->GifSettings()->SetAnimationSpeed(200);
    // 100 ms at 200 percent is 100 * 100 / 200 = 50. The second frame's 200 ms turns into 100 by
    // the same rule.
    EXPECT_EQ(clock.Intervals.back(), 50u);
    clock.Advance(50);
    EXPECT_EQ(gif->CurrentFrame(), 1);
    EXPECT_EQ(clock.Intervals.back(), 100u);

    image->GifSettings()->SetEnable(false);
    // The timer is stopped, not left to tick unheeded, so a whole second changes nothing and the
    // frame that was showing stays.
    EXPECT_EQ(clock.Running(), 0u);
    clock.Advance(1000);
    EXPECT_EQ(gif->CurrentFrame(), 1);
}

TEST_F(ImageControlFixture, ImagesOnTheScreen)
{
    // Every screen test takes its turn through one lock, in the display's bottom-right corner, which
    // no centred or cascaded window reaches.
    const ScreenLock::TScreenLock turn(60000);
    ASSERT_TRUE(turn.Held()) << "another test holds the screen";
    // Hides the form on every way out, a failed ASSERT included. It is declared after the lock and
    // so destroyed before it: the window is off the screen when the next test may take its turn.
    struct THide {
        Cl::Forms::TForm* Form;
        ~THide() { Form->Hide(); }
    } hide{Form};
    // The numbers take the display to be 1280 x 1024, which puts the form's corner at 880, 724.
    Form->SetBounds(1280 - 400, 1024 - 300, 400, 300);
    auto* fit = MakeImage({10, 10, 160, 110});
    fit->Picture()->SetGraphic(Quadrants(200, 100).get());
    auto* flipped = MakeImage({170, 10, 320, 110});
    flipped->Picture()->SetGraphic(Quadrants(150, 100).get());
    flipped->SetDrawMode(TDrawMode::Stretch);
    flipped->SetFlipX(true);
    flipped->SetFlipY(true);
    auto* faint = MakeImage({10, 120, 160, 220});
    faint->Picture()->SetGraphic(Quadrants(150, 100).get());
    faint->SetDrawMode(TDrawMode::Stretch);
    faint->SetOpacity(128);
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const TColor ground = dark ? 0x202020 : 0xF3F3F3;
        Form->SetColor(ground);
        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        // In the second round the window is showing already, so the repaint on the new ground is
        // asked for explicitly.
        Form->Invalidate();
        ASSERT_TRUE(MessagePump::PaintNow(Form->Handle()));
        // The point 20, 30 lies 10 right of and 20 below the first image's corner. Its picture
        // starts at 12, so this is in the red quadrant, and red there tells that the paint has
        // reached the screen.
        const auto shot = ScreenCapture::CaptureClientWhen(
            Form->Handle(), [&](const auto& s) { return s.Pixel(20, 30) == static_cast<COLORREF>(Red); });
        ScreenCapture::SaveScreenshot(shot, dark ? L"image-screen-dark" : L"image-screen-light");
        // CenterFit: the picture fills 150 x 75 from y 12; the ground above and below.
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(20, 30), Red));
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(150, 90), Yellow));
        // Four pixels below the image's top edge and above the 12 at which the picture starts, so
        // the form's colour shows through.
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(80, 14), ground));
        // Turned by 180 degrees: yellow at the top left.
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(180, 20), Yellow));
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(310, 100), Red));
        // Half opacity over the ground.
        const COLORREF half = shot.Pixel(20, 130);
        // For the light ground, 0xF3 or 243, red comes to 249 and green to 121; for the dark one,
        // 32, to 143 and 16. Opacity 128 is slightly more than half, which the tolerance of 4
        // allows for.
        EXPECT_NEAR(GetRValue(half), (255 + GetRValue(ground)) / 2, 4);
        EXPECT_NEAR(GetGValue(half), GetGValue(ground) / 2, 4);
    }
}

// An opaque picture that covers the whole control lets the parent skip painting beneath it.
TEST_F(ImageControlFixture, OnlyACoveringOpaquePictureMakesTheControlOpaque)
{
    struct TCase {
        const char* Name;
        TDrawMode Mode;
        bool TransparentGraphic;
        bool Opaque;
    };
    // The picture is 200 x 100 in a control of 150 x 100. CenterFit leaves bars above and below
    // where the parent shows, and a transparent picture may let it show anywhere, so the parent
    // has to paint beneath in both cases.
    const TCase cases[] = {
        {"stretched", TDrawMode::Stretch, false, true},
        {"covering", TDrawMode::CenterFill, false, true},
        {"fitted with bars", TDrawMode::CenterFit, false, false},
        {"stretched but transparent", TDrawMode::Stretch, true, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* image = MakeImage({0, 0, 150, 100});
        image->SetDrawMode(c.Mode);
        // Set before there is a picture, so the setting has to be passed on to the one that
        // arrives next, as checked below.
        image->SetTransparentGraphic(c.TransparentGraphic);
        image->Picture()->SetGraphic(Quadrants(200, 100).get());
        EXPECT_EQ(image->ControlStyle().Contains(Cl::Controls::TControlStyleItem::csOpaque), c.Opaque);
        EXPECT_EQ(image->Picture()->Graphic()->Transparent(), c.TransparentGraphic);
        // Taking the picture away must take the opaque style with it: the control then paints
        // nothing, and the parent's ground has to appear.
        image->Picture()->SetGraphic(nullptr);
        EXPECT_FALSE(image->ControlStyle().Contains(Cl::Controls::TControlStyleItem::csOpaque));
        delete image;
    }
}

TEST_F(ImageControlFixture, GifSettingsAreCopiedByNameAndApplied)
{
    TSteppedGifTimer clock;
    Tarn::Visual::Image::CImageGif settings(nullptr);
    settings.SetEnable(true);
    settings.SetAnimationSpeed(400);
    auto* image = MakeImage({0, 0, 80, 60});
    Cl::Streams::TMemoryStream file(FixtureBytes(L"images/anim.gif"));
    image->Picture()->LoadFromStream(file);
    // The settings object belongs to no image. Assigning it has to carry its values into the
    // image's own settings and start the GIF that is loaded already, with no further call.
    image->SetGifSettings(&settings);
    EXPECT_TRUE(image->GifSettings()->Enable());
    EXPECT_EQ(image->GifSettings()->AnimationSpeed(), 400);
    auto* gif = static_cast<Cl::Imaging::TGIFImage*>(image->Picture()->Graphic());
    EXPECT_TRUE(gif->Animate());
    EXPECT_EQ(gif->AnimationSpeed(), 400);
    EXPECT_EQ(gif->AnimateLoop(), Cl::Imaging::TGIFAnimationLoop::glContinously);
    // A quarter of the first frame's 100 ms.
    EXPECT_EQ(clock.Intervals, std::vector<UINT>{25});
    // Also stops the clock's timer while the clock still exists; the image lives on until
    // TearDown.
    image->GifSettings()->SetEnable(false);
    EXPECT_FALSE(gif->Animate());
}

// ---- pictures that decode in steps, palettes, the visual style, glass ------------------------------------

namespace {

using Cl::Graphics::TProgressStage;

// A picture as another library's decoders make them: it decodes in steps, telling how far it has
// come, and carries a palette (this library's own pictures decode at once and need none).
class TSteppedPicture : public Cl::Graphics::TGraphic {
public:
    explicit TSteppedPicture(bool WithPalette = true)
    {
        if (!WithPalette)
            return;
        // LOGPALETTE ends in an array of a single entry. More supplies the room for the other 15
        // directly behind it, which CreatePalette reads as one run of 16.
        struct {
            LOGPALETTE Header;
            PALETTEENTRY More[15];
        } palette{};
        palette.Header.palVersion = 0x300;
        palette.Header.palNumEntries = 16;
        for (int i = 0; i < 16; ++i) {
            // Entry 0 is in the header and entries 1 to 15 are in More, shifted by one. The
            // colours run from 0, 255 in red and green to 240, 15.
            PALETTEENTRY& entry = i == 0 ? palette.Header.palPalEntry[0] : palette.More[i - 1];
            entry = PALETTEENTRY{static_cast<BYTE>(i * 16), static_cast<BYTE>(255 - i * 16), 0, 0};
        }
        FPalette = Cl::Handles::TGdiObject(CreatePalette(&palette.Header));
    }

    int Width() const override { return 40; }
    int Height() const override { return 30; }
    void Draw(Cl::Graphics::TCanvas* canvas, const Cl::Graphics::TRect& rect) override
    {
        ++Draws;
        // The hook runs inside the paint and before the filling, so a test can look at, or change,
        // the picture's state in the middle of a draw.
        if (OnDraw)
            OnDraw();
        canvas->Brush()->SetColor(Green);
        canvas->FillRect(rect);
    }
    void LoadFromStream(Cl::Streams::TStream&) override {}
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TSteppedPicture>(); }
    HPALETTE Palette() const override { return static_cast<HPALETTE>(FPalette.Get()); }
    void SetTransparent(bool value) override
    {
        // Records just the real changes. The comparison comes before the inherited call, after
        // which Transparent() would already give the new value.
        if (value != Transparent())
            TransparencyChanges.push_back(value);
        TGraphic::SetTransparent(value);
    }

    // One more part decoded.
    void Step(TProgressStage Stage, std::uint8_t Percent, bool RedrawNow)
    {
        // Reports the upper half of the 40 x 30 picture as the part that changed; the progress
        // test recognises it by its bottom edge of 15.
        Progress(Stage, Percent, RedrawNow, {0, 0, 40, 15}, L"Decoding");
    }
    // A palette of its own arrived, as in a picture whose next frame brings one.
    void NewPalette()
    {
        // The flag goes up before the notification, so that whoever hears of the change finds it
        // set.
        SetPaletteModified(true);
        Changed();
    }
    // Other pixels, as after a step of decoding.
    void NewPixels() { Changed(); }

    int Draws = 0;
    std::function<void()> OnDraw;
    std::vector<bool> TransparencyChanges;

private:
    Cl::Handles::TGdiObject FPalette;
};

// An image whose paints a test can count, and that a test can put on glass.
class TTestImage : public CImage {
public:
    using CImage::CImage;
    void Paint() override
    {
        ++Paints;
        CImage::Paint();
    }
    void SetOnGlass(bool Value)
    {
        // Sets the control state itself, so the glass path can be tested without a window that has
        // glass.
        if (Value)
            IncludeControlState(Cl::Controls::TControlStateItem::csGlassPaint);
        else
            ExcludeControlState(Cl::Controls::TControlStateItem::csGlassPaint);
    }
    int Paints = 0;
};

// A form that notes the system's requests to realise its palette and what it answered.
class TPaletteForm : public Cl::Forms::TForm {
public:
    using TForm::TForm;
    void WndProc(Cl::Controls::TMessage& Message) override
    {
        // The inherited handler runs first, because it fills in the Result that is recorded below.
        TForm::WndProc(Message);
        if (Message.Msg == WM_QUERYNEWPALETTE)
            Answers.push_back(Message.Result);
    }
    std::vector<LRESULT> Answers;
};

} // namespace

TEST_F(ImageControlFixture, APictureThatDecodesInStepsIsDrawnAsItComesWithIncrementalDisplay)
{
    // The form is never shown here, but the image has to draw onto it at once, so its window is
    // made in advance.
    Form->HandleNeeded();
    auto* image = new TTestImage(Form);
    image->SetBounds(10, 10, 150, 100);
    image->SetParent(Form);
    image->Picture()->AdoptGraphic(std::make_unique<TSteppedPicture>(false));
    auto* picture = static_cast<TSteppedPicture*>(image->Picture()->Graphic());
    std::vector<std::string> events;
    image->SetOnProgress([&](Cl::Classes::TObject* Sender, TProgressStage Stage, std::uint8_t Percent, bool RedrawNow,
                             const Cl::Graphics::TRect& R, const std::wstring& Msg) {
        EXPECT_EQ(Sender, picture);
        EXPECT_EQ(R.bottom, 15);
        EXPECT_EQ(Msg, L"Decoding");
        events.push_back("progress " + std::to_string(static_cast<int>(Stage)) + " " + std::to_string(Percent) +
                         (RedrawNow ? " redraw" : ""));
    });
    // Starts the count after the setting-up, so that only paints caused by the steps below are in
    // it.
    image->Paints = 0;
    picture->Step(TProgressStage::psRunning, 50, true);
    EXPECT_EQ(image->Paints, 0) << "without IncrementalDisplay only the event";
    image->SetIncrementalDisplay(true);
    // TTestImage counts a paint before the picture is drawn, so the hook already sees the number
    // of the paint it is part of. Writing into the same list as the progress event shows which of
    // the two came first.
    const auto painted = [&] { events.push_back("painted " + std::to_string(image->Paints)); };
    picture->OnDraw = painted;
    // RedrawNow is false here, so this step brings the event without a paint, even with
    // IncrementalDisplay on.
    picture->Step(TProgressStage::psStarting, 0, false);
    picture->Step(TProgressStage::psRunning, 60, true);
    picture->Step(TProgressStage::psEnding, 100, true);
    // Drawn at once before the event, each time the picture asks for it.
    EXPECT_EQ(events, (std::vector<std::string>{"progress 1 50 redraw", "progress 0 0", "painted 1",
                                                "progress 1 60 redraw", "painted 2", "progress 2 100 redraw"}));
    // The event is published for descriptions.
    EXPECT_NE(Cl::TypInfo::GetPropInfo(*image, L"OnProgress"), nullptr);
}

// Displays of 256 colours or fewer realise a picture's palette before they draw it. On the 32-bit
// desktops of today the realisation changes nothing, but the image still asks the active form for
// it when a picture brings a palette: by a posted request, or at once while it paints.
TEST_F(ImageControlFixture, ANewPaletteIsRealisedByTheActiveForm)
{
    const ScreenLock::TScreenLock turn(60000);
    ASSERT_TRUE(turn.Held()) << "another test holds the screen";
    auto* form = new TPaletteForm(nullptr);
    // Declared after the lock, so the form is gone before the screen is given up, also when an
    // ASSERT leaves early.
    const std::unique_ptr<TPaletteForm> owned(form);
    form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
    form->SetPosition(Cl::Forms::TPosition::poDesigned);
    form->SetBounds(1280 - 300, 1024 - 200, 300, 200);
    auto* image = new TTestImage(form);
    image->SetBounds(10, 10, 150, 100);
    image->SetParent(form);

    // Not yet active: nobody is asked, and the palette stays new.
    image->Picture()->AdoptGraphic(std::make_unique<TSteppedPicture>());
    auto* picture = static_cast<TSteppedPicture*>(image->Picture()->Graphic());
    picture->NewPalette();
    MessagePump::PumpPending();
    EXPECT_TRUE(form->Answers.empty());
    EXPECT_TRUE(picture->PaletteModified());

    form->Show();
    SetWindowPos(form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The request goes to the active form, so the window has to be in the foreground, and the form
    // has to know it, before a palette can be expected to be realised.
    ASSERT_TRUE(SyntheticInput::BringToForeground(form->Handle()));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return form->Active(); }));
    MessagePump::PaintNow(form->Handle());
    // Activation can bring palette requests of its own from the system; those answers are dropped
    // so that the ones counted below come from the picture.
    form->Answers.clear();
    // Outside a paint the request is posted; the form realises the image's palette.
    picture->NewPalette();
    // The flag falls as soon as the request is posted, while the answer comes only when the
    // messages are served.
    EXPECT_FALSE(picture->PaletteModified());
    EXPECT_TRUE(form->Answers.empty());
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !form->Answers.empty(); }));
    EXPECT_EQ(form->Answers, std::vector<LRESULT>{TRUE});
    EXPECT_EQ(image->GetPalette(), picture->Palette());

    // A palette that arrives while the image paints is realised before the paint goes on.
    form->Answers.clear();
    // A new palette also reports a change of the picture, which can lead to another paint and back
    // into this hook. The flag lets it act a single time.
    bool once = true;
    std::vector<LRESULT> duringPaint;
    picture->OnDraw = [&] {
        if (!once)
            return;
        once = false;
        picture->NewPalette();
        // Copied while the draw is still running: an answer present here means the form was asked
        // directly and not by a posted message.
        duringPaint = form->Answers;
    };
    picture->NewPixels();
    MessagePump::PaintNow(form->Handle());
    EXPECT_FALSE(once) << "the picture was not drawn";
    EXPECT_EQ(duringPaint, std::vector<LRESULT>{TRUE});

    // A picture without a palette has nothing to realise: only the flag goes.
    image->Picture()->AdoptGraphic(std::make_unique<TSteppedPicture>(false));
    auto* plain = static_cast<TSteppedPicture*>(image->Picture()->Graphic());
    form->Answers.clear();
    plain->NewPalette();
    MessagePump::PumpPending();
    EXPECT_FALSE(plain->PaletteModified());
    EXPECT_TRUE(form->Answers.empty());
    // And a form whose controls have no palette answers that it realised none.
    EXPECT_EQ(SendMessageW(form->Handle(), WM_QUERYNEWPALETTE, 0, 0), FALSE);
    form->Hide();
}

TEST_F(ImageControlFixture, AStyleChangeMakesATransparentPicturesTransparencyAgain)
{
    Form->HandleNeeded();
    struct TCase {
        const char* Name;
        bool ImageTransparent;
        bool PictureTransparent;
        std::vector<bool> Changes;
    };
    // A transparent picture in a transparent image is switched off and on again, which makes it
    // work its transparency out anew. If either of the two is opaque there is nothing to renew and
    // no change is recorded.
    const TCase cases[] = {
        {"transparent picture", true, true, {false, true}},
        {"opaque picture", true, false, {}},
        {"opaque image", false, true, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto* image = MakeImage({0, 0, 150, 100});
        image->SetTransparentGraphic(c.PictureTransparent);
        image->Picture()->AdoptGraphic(std::make_unique<TSteppedPicture>(false));
        image->SetTransparent(c.ImageTransparent);
        auto* picture = static_cast<TSteppedPicture*>(image->Picture()->Graphic());
        // Setting up may already have switched the transparency, so the list is emptied to hold
        // just what the message causes.
        picture->TransparencyChanges.clear();
        // The form passes the system's change of visual style on to its controls.
        SendMessageW(Form->Handle(), WM_THEMECHANGED, 0, 0);
        EXPECT_EQ(picture->TransparencyChanges, c.Changes);
        EXPECT_EQ(picture->Transparent(), c.PictureTransparent);
        delete image;
    }
}

// On glass a picture without an alpha channel of its own is drawn opaque, whatever the image's
// opacity; one with alpha keeps the opacity.
TEST_F(ImageControlFixture, OnGlassAPictureWithoutAlphaIsDrawnOpaque)
{
    auto* image = new TTestImage(Form);
    image->SetBounds(0, 0, 150, 100);
    image->SetParent(Form);
    image->SetDrawMode(TDrawMode::Stretch);
    image->SetOpacity(128);
    image->Picture()->SetGraphic(Quadrants(150, 100).get());
    const RECT whole{0, 0, 150, 100};
    // Red over gray at half opacity: (255 + 128) / 2 = 191 in red and 128 / 2 = 64 in green, each
    // with a tolerance of 4.
    const auto halfRed = [](TColor c) {
        return std::abs(static_cast<int>(Cl::Graphics::RedOf(c)) - (255 + 0x80) / 2) <= 4 &&
               std::abs(static_cast<int>(Cl::Graphics::GreenOf(c)) - 0x80 / 2) <= 4;
    };
    EXPECT_TRUE(halfRed(PixelOf(Render(image).get(), 20, 20))) << "off glass at half opacity";
    image->SetOnGlass(true);
    // The opacity is still 128, yet the colours must be the picture's own, unblended.
    EXPECT_TRUE(DrawnInto(Render(image).get(), whole, Gray)) << "on glass opaque";

    auto alpha = Quadrants(150, 100);
    alpha->SetPixelFormat(TPixelFormat::pf32bit);
    alpha->SetAlphaFormat(Cl::Graphics::TAlphaFormat::afDefined);
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 150; ++x) {
            auto* row = static_cast<std::uint8_t*>(alpha->ScanLine(y));
            // The fourth byte of each pixel is its alpha. At 0xFF everywhere the colours are the
            // same with or without premultiplying, so any blending seen below comes from the
            // image's opacity.
            row[x * 4 + 3] = 0xFF;
        }
    // Makes sure the bitmap really counts as one with alpha; otherwise the last check would test
    // the same case as before.
    ASSERT_TRUE(alpha->SupportsPartialTransparency());
    image->Picture()->SetGraphic(alpha.get());
    EXPECT_TRUE(halfRed(PixelOf(Render(image).get(), 20, 20))) << "a picture with alpha keeps the opacity on glass";
}
