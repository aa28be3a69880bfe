// Pixel tests of the anti-aliased shapes, the high-quality drawing and the plain GDI helpers, on
// bitmaps the code drew.
#include "Lumo.GDI.h"
#include "Lumo.VarHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Cl::Graphics::TPixelFormat;
using namespace Lumo::GDI;
using namespace Lumo::VarHelpers;
using namespace Lumo::Types;

// GDI+ for the whole test executable, started the way the program starts it.
class TGdiPlusEnvironment : public testing::Environment {
public:
    // GoogleTest calls this before the first test and TearDown after the last one, so the drawings
    // below find GDI+ running.
    void SetUp() override { StartGdiPlus(); }
    void TearDown() override { StopGdiPlus(); }
};
// Registration happens while this constant is initialised, before the tests are run. GoogleTest
// takes ownership of the object, so nothing here deletes it.
const testing::Environment* const GdiPlus = testing::AddGlobalTestEnvironment(new TGdiPlusEnvironment);

// The channels are int, not bytes, so that differences between them can be negative without
// wrapping round.
struct TRGB {
    int R, G, B;
    bool operator==(const TRGB&) const = default;
};

// Lets GoogleTest print a colour as three numbers when a comparison fails.
std::ostream& operator<<(std::ostream& out, const TRGB& c)
{
    return out << "(" << c.R << ", " << c.G << ", " << c.B << ")";
}

// A 24-bit bitmap filled with one colour.
std::unique_ptr<TBitmap> Filled(int width, int height, TRGB color)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
    bitmap->Canvas()->Brush()->SetColor(Cl::Graphics::MakeColor(
        static_cast<std::uint8_t>(color.R), static_cast<std::uint8_t>(color.G), static_cast<std::uint8_t>(color.B)));
    // FillRect leaves out the right and bottom edges, so a rectangle up to width and height covers
    // exactly the whole bitmap.
    bitmap->Canvas()->FillRect(RECT{0, 0, width, height});
    return bitmap;
}

TRGB Pixel(TBitmap& bitmap, int x, int y)
{
    // GDI may hold drawing calls back in a batch. They have to be carried out before the bitmap's
    // memory is read directly.
    GdiFlush();
    // The bytes of a pixel lie in the order blue, green, red, with a fourth in 32-bit bitmaps;
    // that is why red is read from p[2].
    const int bytes = bitmap.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    const auto* p = static_cast<const std::uint8_t*>(bitmap.ScanLine(y)) + x * bytes;
    return TRGB{p[2], p[1], p[0]};
}

bool Near(TRGB a, TRGB b, int tolerance)
{
    return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance && std::abs(a.B - b.B) <= tolerance;
}

// What `over` at alpha a (0..1) over `under` gives, channel by channel.
TRGB Blend(TRGB over, TRGB under, double a)
{
    // The 0.5 rounds to the nearest value. Red over Background at 128/255 gives (138, 20, 100).
    auto mix = [a](int o, int u) { return static_cast<int>(o * a + u * (1 - a) + 0.5); };
    return TRGB{mix(over.R, under.R), mix(over.G, under.G), mix(over.B, under.B)};
}

// A pixel that is neither colour must be a blend of the two with one alpha for all channels: the
// mark of premultiplied compositing done right. Returns that alpha (0..1), or -1 when it is none.
double BlendAlpha(TRGB pixel, TRGB over, TRGB under)
{
    // Take the channel where the colours differ most to estimate alpha.
    const int dr = over.R - under.R, dg = over.G - under.G, db = over.B - under.B;
    // The channel with the widest difference gives the smallest rounding error, and its divisor is
    // not zero as long as the two colours differ. For Red over Background that is red with 235, so
    // a red value of 138 gives 118 / 235, about 0.5.
    double a;
    if (std::abs(dr) >= std::abs(dg) && std::abs(dr) >= std::abs(db))
        a = double(pixel.R - under.R) / dr;
    else if (std::abs(dg) >= std::abs(db))
        a = double(pixel.G - under.G) / dg;
    else
        a = double(pixel.B - under.B) / db;
    // The alpha comes from one channel, so it is put back into Blend and the other channels must
    // agree within 2. The slack of 0.01 allows for rounding at both ends.
    if (a < -0.01 || a > 1.01 || !Near(pixel, Blend(over, under, a), 2))
        return -1;
    return a;
}

// Differs from Red, Green and White in all three channels, so a mistake in blending a single
// channel shows up.
const TRGB Background{20, 40, 200};
const TRGB Red{255, 0, 0};
const TRGB Green{0, 255, 0};
const TRGB White{255, 255, 255};

// Counts the pixels of a region that are partial blends of the two colours, and fails on any pixel
// that is no blend of them at all.
int PartialBlends(TBitmap& bitmap, RECT region, TRGB over, TRGB under)
{
    int partial = 0;
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x) {
            const TRGB p = Pixel(bitmap, x, y);
            const double a = BlendAlpha(p, over, under);
            // BlendAlpha returns -1 for a pixel that is no blend of the two colours, which fails
            // here with its position and value.
            EXPECT_GE(a, 0) << "pixel " << x << ", " << y << " is " << p;
            // Pixels within 5 percent of either colour count as plain, so rounding is not mistaken
            // for a smooth edge.
            if (a > 0.05 && a < 0.95)
                ++partial;
        }
    return partial;
}

TEST(GDIShapes, RoundRectIsAntiAliasedAndCompositedOverTheBackground)
{
    auto target = Filled(100, 60, Background);
    auto brush = MakeGDIBrush(MakeGDIColor(Cl::Graphics::clRed, 255));
    // The round value of 20 is the diameter of the corners, giving them a radius of 10. No pen is
    // passed, so the brush alone makes the shape.
    GDIRoundRect(target->Canvas(), MakeRoundRect(RECT{10, 10, 90, 50}, 20), brush.get(), nullptr);

    EXPECT_EQ(Pixel(*target, 50, 30), Red) << "interior";
    EXPECT_EQ(Pixel(*target, 12, 30), Red) << "inside the straight left edge";
    // The centre of this pixel is about 13.4 from the centre of the corner's arc, beyond the
    // radius of 10.
    EXPECT_EQ(Pixel(*target, 10, 10), Background) << "cut-off corner";
    EXPECT_EQ(Pixel(*target, 88, 48), Background) << "cut-off corner";
    // The four points next to the sides show that the shape does not spill over its rectangle; the
    // last two are the far corners of the bitmap.
    for (POINT outside : {POINT{9, 30}, POINT{50, 9}, POINT{91, 30}, POINT{50, 51}, POINT{0, 0}, POINT{99, 59}})
        EXPECT_EQ(Pixel(*target, outside.x, outside.y), Background) << outside.x << ", " << outside.y;
    // The arc of the top-left corner (radius 10 around (20, 20)) blends partially.
    EXPECT_GT(PartialBlends(*target, RECT{10, 10, 20, 20}, Red, Background), 4);
}

TEST(GDIShapes, RoundValuesOfZeroAndOfTheHeight)
{
    auto brush = MakeGDIBrush(MakeGDIColor(Cl::Graphics::clRed, 255));
    {
        auto target = Filled(100, 60, Background);
        // With a round value of 0 the corners must be filled, where the same spots would lie near
        // the cut-off with rounding.
        GDIRoundRect(target->Canvas(), MakeRoundRect(RECT{10, 10, 90, 50}, 0), brush.get(), nullptr);
        EXPECT_EQ(Pixel(*target, 11, 11), Red) << "a square corner";
        EXPECT_EQ(Pixel(*target, 88, 48), Red) << "a square corner";
        EXPECT_EQ(Pixel(*target, 50, 30), Red);
    }
    {
        // Round values equal to the height: the short sides are half circles of radius 10.
        auto target = Filled(100, 60, Background);
        GDIRoundRect(target->Canvas(), MakeRoundRect(RECT{10, 10, 90, 30}, 20), brush.get(), nullptr);
        EXPECT_EQ(Pixel(*target, 12, 20), Red) << "the leftmost part of the half circle";
        EXPECT_EQ(Pixel(*target, 86, 20), Red);
        // About 12 from the half circle's centre at (20, 20), so outside its radius of 10,
        // although it lies inside the rectangle.
        EXPECT_EQ(Pixel(*target, 11, 11), Background);
        EXPECT_EQ(Pixel(*target, 12, 27), Background);
        EXPECT_EQ(Pixel(*target, 87, 27), Background);
        EXPECT_EQ(Pixel(*target, 50, 11), Red) << "the straight long side";
    }
}

// Shapes that differ in one thing each, drawn in turn and again in another order: every drawing
// shows its own shape (the same pixels each time), never one drawn before it with other values.
TEST(GDIShapes, EachRoundRectShowsItsOwnValuesWhenShapesRepeat)
{
    // A PenWidth of 0 stands for no outline; the drawing function then passes no pen at all.
    struct Shape {
        const char* Name;
        RECT Rect;
        int Round;
        Cl::Graphics::TColor Fill;
        float PenWidth;
    };
    // Each further entry differs from the first in a single field: fill, roundness, position or
    // pen width. A drawing that reused the first shape would therefore match it exactly.
    const Shape shapes[] = {
        {"red", RECT{10, 10, 90, 50}, 20, Cl::Graphics::clRed, 0},
        {"green", RECT{10, 10, 90, 50}, 20, Cl::Graphics::clLime, 0},
        {"rounder", RECT{10, 10, 90, 50}, 40, Cl::Graphics::clRed, 0},
        {"moved", RECT{12, 10, 92, 50}, 20, Cl::Graphics::clRed, 0},
        {"outlined", RECT{10, 10, 90, 50}, 20, Cl::Graphics::clRed, 3},
        {"thicker outline", RECT{10, 10, 90, 50}, 20, Cl::Graphics::clRed, 5},
    };
    // Starts from a fresh bitmap with its own brush and pen, so equal pixels on a second run
    // cannot be left over from the first. It returns the pixels row by row.
    auto draw = [](const Shape& shape) {
        auto target = Filled(100, 60, Background);
        auto brush = MakeGDIBrush(MakeGDIColor(shape.Fill, 255));
        auto pen = shape.PenWidth > 0 ? MakeGDIPen(MakeGDIColor(Cl::Graphics::clWhite, 255), shape.PenWidth) : nullptr;
        GDIRoundRect(target->Canvas(), MakeRoundRect(shape.Rect, shape.Round), brush.get(), pen.get());
        std::vector<TRGB> pixels;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 100; ++x)
                pixels.push_back(Pixel(*target, x, y));
        return pixels;
    };
    std::vector<std::vector<TRGB>> first;
    for (const Shape& shape : shapes)
        first.push_back(draw(shape));
    for (size_t i = 1; i < first.size(); ++i)
        EXPECT_NE(first[i], first[0]) << shapes[i].Name << " looks like " << shapes[0].Name;
    // Counts down from the last shape to the first. The test comes before the decrement, so the
    // unsigned index takes the values 5 to 0 and the loop ends properly.
    for (size_t n = std::size(shapes); n-- > 0;)
        EXPECT_EQ(draw(shapes[n]), first[n]) << shapes[n].Name << " drawn again";
}

TEST(GDIShapes, TranslucentRectangleBlendsAtItsAlpha)
{
    auto target = Filled(40, 40, Background);
    GDIRectangle(target->Canvas(), RECT{5, 5, 35, 35}, Cl::Graphics::clRed, 128);
    // Expected is (138, 20, 100), give or take 1 for rounding in the blend.
    EXPECT_TRUE(Near(Pixel(*target, 20, 20), Blend(Red, Background, 128 / 255.0), 1)) << Pixel(*target, 20, 20);
    EXPECT_EQ(Pixel(*target, 4, 20), Background);
    // The right and bottom edges at 35 do not belong to the rectangle; the last filled column is
    // 34.
    EXPECT_EQ(Pixel(*target, 35, 20), Background);
    EXPECT_EQ(Pixel(*target, 20, 35), Background);
}

TEST(GDIShapes, CircleFilledAndOutlined)
{
    auto target = Filled(80, 80, Background);
    auto brush = MakeGDIBrush(MakeGDIColor(Cl::Graphics::clLime, 255));
    GDICircle(target->Canvas(), RECT{20, 20, 60, 60}, brush.get(), nullptr);
    EXPECT_EQ(Pixel(*target, 40, 40), Green);
    EXPECT_EQ(Pixel(*target, 40, 22), Green);
    // About 24.7 from the centre at (40, 40), while the circle's radius is 20.
    EXPECT_EQ(Pixel(*target, 22, 22), Background) << "the box's corner lies outside the circle";
    EXPECT_EQ(Pixel(*target, 19, 40), Background);
    EXPECT_EQ(Pixel(*target, 60, 40), Background);
    // Around 45 degrees the edge crosses pixels diagonally: partial coverage.
    EXPECT_GT(PartialBlends(*target, RECT{24, 24, 30, 30}, Green, Background), 1);

    // An outline only: the pen draws the ring, the inside keeps the background; the pen's width
    // around the shape is drawn too, outside the rectangle.
    auto ring = Filled(80, 80, Background);
    // The pen is centred on the outline, so a width of 4 covers radii from 18 to 22. Above the
    // centre that is y from 18 to 22, which the next four checks rely on.
    auto pen = MakeGDIPen(MakeGDIColor(Cl::Graphics::clWhite, 255), 4.0f);
    GDICircle(ring->Canvas(), RECT{20, 20, 60, 60}, nullptr, pen.get());
    EXPECT_EQ(Pixel(*ring, 40, 40), Background);
    EXPECT_EQ(Pixel(*ring, 40, 20), White) << "on the ring";
    EXPECT_NE(Pixel(*ring, 40, 18), Background) << "the outer half of the pen";
    EXPECT_EQ(Pixel(*ring, 40, 15), Background) << "beyond the pen";
}

TEST(GDIShapes, LineCoversItsPathOnly)
{
    auto target = Filled(80, 50, Background);
    auto pen = MakeGDIPen(MakeGDIColor(Cl::Graphics::clWhite, 255), 3.0f);
    // The midpoint of the two ends is (40, 25), the first pixel checked; the next two lie 10 above
    // and below it.
    GDILine(target->Canvas(), MakeLine(POINT{10, 10}, POINT{70, 40}), pen.get());
    EXPECT_EQ(Pixel(*target, 40, 25), White) << "the middle of the line";
    EXPECT_EQ(Pixel(*target, 40, 35), Background);
    EXPECT_EQ(Pixel(*target, 40, 15), Background);
    // This pixel and the next lie past the two ends, so the line must stop where its path does.
    EXPECT_EQ(Pixel(*target, 75, 45), Background);
    EXPECT_EQ(Pixel(*target, 2, 2), Background);
    // The slanted line's edges are smooth.
    EXPECT_GT(PartialBlends(*target, RECT{30, 15, 50, 35}, White, Background), 10);
}

TEST(GDIShapes, NothingWithoutPenOrArea)
{
    auto target = Filled(20, 20, Background);
    GDILine(target->Canvas(), MakeLine(POINT{1, 1}, POINT{18, 18}), nullptr);
    // Left and right are both 5, so the rectangle has a height but no width.
    GDIRectangle(target->Canvas(), RECT{5, 5, 5, 15}, Cl::Graphics::clRed, 255);
    // ASSERT stops at the first wrong pixel, which avoids up to 400 messages for one stray
    // drawing.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(Pixel(*target, x, y), Background) << x << ", " << y;
}

TEST(PrepareAlphaBitmap, TransparentPremultipliedOfTheSize)
{
    // Begins with another size, another format and white pixels, so the function has to change all
    // three to pass.
    TBitmap bitmap(3, 3, TPixelFormat::pf24bit);
    bitmap.Canvas()->Brush()->SetColor(Cl::Graphics::clWhite);
    bitmap.Canvas()->FillRect(RECT{0, 0, 3, 3});
    PrepareAlphaBitmap(&bitmap, 7, 5);
    EXPECT_EQ(bitmap.Width(), 7);
    EXPECT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
    EXPECT_EQ(bitmap.AlphaFormat(), Cl::Graphics::TAlphaFormat::afPremultiplied);
    for (int y = 0; y < 5; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        // A row is 7 pixels of 4 bytes, hence 28. Zero in all of them means transparent and, being
        // premultiplied, without colour.
        EXPECT_TRUE(std::all_of(row, row + 28, [](std::uint8_t b) { return b == 0; })) << "row " << y;
    }
    // A negative width counts as 0, which leaves the bitmap empty, although the height given is
    // valid.
    PrepareAlphaBitmap(&bitmap, -4, 2);
    EXPECT_EQ(bitmap.Width(), 0);
    EXPECT_TRUE(bitmap.Empty());
}

TEST(CopyRectWithOpacity, HalfOpacityBlendsOnlyTheDestinationRectangle)
{
    auto source = Filled(20, 20, Red);
    auto dest = Filled(30, 30, Background);
    // Both rectangles are 10 by 10, so nothing is scaled and the opacity is the one thing that
    // changes the pixels.
    CopyRectWithOpacity(dest->Canvas(), RECT{5, 5, 15, 15}, source->Canvas(), RECT{0, 0, 10, 10}, 128);
    EXPECT_TRUE(Near(Pixel(*dest, 10, 10), Blend(Red, Background, 128 / 255.0), 1)) << Pixel(*dest, 10, 10);
    EXPECT_TRUE(Near(Pixel(*dest, 5, 5), Blend(Red, Background, 128 / 255.0), 1));
    EXPECT_EQ(Pixel(*dest, 4, 10), Background);
    EXPECT_EQ(Pixel(*dest, 15, 10), Background);
    EXPECT_EQ(Pixel(*dest, 10, 15), Background);
}

TEST(DrawHighQuality, ScalesWithOpacity)
{
    auto picture = Filled(4, 4, Red);
    // Both quality settings go through the same checks, as a picture of one colour must look the
    // same under either.
    for (bool highQuality : {false, true}) {
        SCOPED_TRACE(highQuality);
        auto full = Filled(40, 40, Background);
        DrawHighQuality(full->Canvas(), RECT{10, 10, 30, 30}, picture.get(), 255, highQuality);
        EXPECT_EQ(Pixel(*full, 20, 20), Red);
        EXPECT_EQ(Pixel(*full, 5, 20), Background);
        EXPECT_EQ(Pixel(*full, 20, 35), Background);

        auto half = Filled(40, 40, Background);
        DrawHighQuality(half->Canvas(), RECT{10, 10, 30, 30}, picture.get(), 128, highQuality);
        // The tolerance is 2 here, where the opaque drawing above must match exactly.
        EXPECT_TRUE(Near(Pixel(*half, 20, 20), Blend(Red, Background, 128 / 255.0), 2)) << Pixel(*half, 20, 20);
        EXPECT_EQ(Pixel(*half, 5, 20), Background);
    }
}

TEST(DrawHighQuality, PremultipliedSourceBlendsByItsAlpha)
{
    TBitmap picture;
    // Clears the bitmap to zero, so green and blue can stay as they are and just red and alpha are
    // written below.
    PrepareAlphaBitmap(&picture, 4, 4);
    for (int y = 0; y < 4; ++y) {
        auto* row = static_cast<std::uint8_t*>(picture.ScanLine(y));
        for (int x = 0; x < 4; ++x) {
            row[x * 4 + 2] = 128; // red 255 at alpha 128, premultiplied
            row[x * 4 + 3] = 128;
        }
    }
    auto target = Filled(20, 20, Background);
    // The opacity passed is the full 255, so the blend comes from the alpha of the picture's own
    // pixels.
    DrawHighQuality(target->Canvas(), RECT{0, 0, 20, 20}, &picture, 255, false);
    EXPECT_TRUE(Near(Pixel(*target, 10, 10), Blend(Red, Background, 128 / 255.0), 2)) << Pixel(*target, 10, 10);
}

TEST(DrawHighQuality, TiledEdgesKeepTheBorderColourWhenScalingUp)
{
    auto picture = Filled(4, 4, White);
    auto target = Filled(40, 40, TRGB{0, 0, 0});
    // White scaled up over black: if the scaling mixed in anything from beyond the picture's edge,
    // the border pixels would come out darker than white.
    DrawHighQuality(target->Canvas()->Handle(), RECT{0, 0, 40, 40}, picture.get(), 255, false, true);
    // The four corners and a point on the top edge are where that would show; the centre is there
    // for comparison.
    for (POINT p : {POINT{0, 0}, POINT{39, 0}, POINT{0, 39}, POINT{39, 39}, POINT{20, 0}, POINT{20, 20}})
        EXPECT_EQ(Pixel(*target, p.x, p.y), White) << p.x << ", " << p.y;
}

TEST(DrawHighQuality, AnEmptyBitmapDrawsNothing)
{
    // Made without a size, so there is no pixel to draw; the call must return and leave the target
    // alone.
    TBitmap empty;
    auto target = Filled(10, 10, Background);
    DrawHighQuality(target->Canvas(), RECT{0, 0, 10, 10}, &empty, 255, false);
    EXPECT_EQ(Pixel(*target, 5, 5), Background);
}

// The pixels in Drawn must be exactly red and those in Untouched exactly white, so the outline is
// checked from outside and inside.
struct TBorderCase {
    int Thickness;
    RECT Rect;
    int Roundness;
    std::vector<POINT> Drawn, Untouched;
};

TEST(DrawBorder, OutlineCoordinatesStartAtTheCanvasOrigin)
{
    const TBorderCase cases[] = {
        // thickness 1: from (0, 0) to (10, 10), so the outline covers 0..9
        {1, {0, 0, 10, 10}, 0, {{0, 0}, {9, 0}, {0, 9}, {9, 9}, {5, 0}}, {{10, 10}, {10, 5}, {5, 5}, {1, 1}}},
        // thickness 2: from (1, 1) to (10, 10); the pen straddles that outline, covering 0..9
        {2, {0, 0, 10, 10}, 0, {{0, 0}, {1, 1}, {8, 8}, {9, 9}, {0, 5}}, {{10, 10}, {10, 5}, {5, 5}, {2, 2}}},
        // thickness 3: from (1, 1) to (9, 9), again covering 0..9
        {3, {0, 0, 10, 10}, 0, {{1, 1}, {2, 2}, {8, 8}, {0, 5}, {9, 5}}, {{10, 10}, {10, 5}, {5, 5}, {3, 3}}},
        // the rectangle's position is ignored: only its size counts
        {1, {5, 5, 15, 15}, 0, {{0, 0}, {9, 9}}, {{14, 14}, {10, 10}}},
        // round corners leave the very corner pixel alone
        {1, {0, 0, 20, 20}, 8, {{10, 0}, {0, 10}, {19, 10}}, {{0, 0}, {19, 19}}},
        // no thickness, no border
        {0, {0, 0, 10, 10}, 0, {}, {{0, 0}, {9, 9}}},
    };
    for (const TBorderCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "thickness " << c.Thickness << " roundness " << c.Roundness);
        auto target = Filled(24, 24, White);
        // The rectangle is filled with the canvas's current brush, as the next test shows. A clear
        // brush keeps the inside white, which the points such as (5, 5) need.
        target->Canvas()->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        DrawBorder(target->Canvas(), c.Rect, Cl::Graphics::clRed, static_cast<std::uint8_t>(c.Thickness), c.Roundness);
        for (POINT p : c.Drawn)
            EXPECT_EQ(Pixel(*target, p.x, p.y), Red) << p.x << ", " << p.y;
        // For the 10 by 10 cases with a border, (10, 10) lies just beyond the outline, so a border
        // one pixel too large is caught here.
        for (POINT p : c.Untouched)
            EXPECT_EQ(Pixel(*target, p.x, p.y), White) << p.x << ", " << p.y;
    }
}

TEST(DrawBorder, TheCurrentBrushFillsTheInside)
{
    auto target = Filled(20, 20, White);
    // The outline keeps its own colour while the brush set here fills what lies within it; (15,
    // 15) is outside the border and must stay white.
    target->Canvas()->Brush()->SetColor(Cl::Graphics::clLime);
    DrawBorder(target->Canvas(), RECT{0, 0, 10, 10}, Cl::Graphics::clRed, 1, 0);
    EXPECT_EQ(Pixel(*target, 5, 5), Green);
    EXPECT_EQ(Pixel(*target, 0, 0), Red);
    EXPECT_EQ(Pixel(*target, 15, 15), White);
}

} // namespace
