// The framework's own draw-mode rectangles (picture placement inside a control's rectangle).
#include "Lumo.Graphics.h"

#include "RectBoxes.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <ostream>
#include <vector>

namespace {

using Lumo::Graphics::GetDrawModeRects;
using Lumo::Graphics::TDrawMode;
using RectBoxes::TBox;

using RectBoxes::Boxes;
using RectBoxes::Grid;

// Boxes hold left, top, right and bottom. Expected is compared as a whole list, so the order of
// tiles counts as well as their positions.
struct TModeCase {
    TDrawMode Mode;
    TBox Rect;
    int Width, Height;
    std::vector<TBox> Expected;
};

// GoogleTest uses this to print the parameter of a failing case. The mode appears as its number
// because a scoped enum cannot be streamed directly.
std::ostream& operator<<(std::ostream& out, const TModeCase& c)
{
    return out << "mode " << static_cast<int>(c.Mode) << ", picture " << c.Width << " x " << c.Height;
}

// The instantiated cases run under the suite name with the prefix AllModesAndProportions, so the
// plain tests below can use the same suite name without clashing.
class DrawModeRects : public testing::TestWithParam<TModeCase> {};

TEST_P(DrawModeRects, PlaceThePicture)
{
    const TModeCase& c = GetParam();
    const RECT r{c.Rect[0], c.Rect[1], c.Rect[2], c.Rect[3]};
    // The margin is 0 throughout the table, which keeps it about placement alone. Margins have
    // their own test below.
    EXPECT_EQ(Boxes(GetDrawModeRects(r, c.Width, c.Height, c.Mode, 0)), c.Expected);
}

// Wide has the proportion 3 : 2, the same as the 60 x 40 and 300 x 200 pictures, so the modes that
// keep proportions fill it exactly with those.
constexpr TBox Wide{0, 0, 150, 100};
constexpr TBox Square{0, 0, 100, 100};

// For 200 x 100 in Wide the factors are 0.75 and 1. Fit takes the smaller, giving 150 x 75, and
// the Fill modes the larger, giving 200 x 100. CenterFill moves left by half of the 50 surplus
// pixels, Center3Fill by a third. Fractions are cut off towards zero: -50 / 3 gives -16, and the
// CenterFit top of 12.5 gives 12. Tiles are added while their start lies inside the rectangle, so
// 60 wide starts at 0, 60 and 120 and ends at 180.
INSTANTIATE_TEST_SUITE_P(
    AllModesAndProportions, DrawModeRects,
    testing::Values(
        // wider than the rectangle
        TModeCase{TDrawMode::Fill, Wide, 200, 100, {{0, 0, 200, 100}}},
        TModeCase{TDrawMode::Fit, Wide, 200, 100, {{0, 0, 150, 75}}},
        TModeCase{TDrawMode::Stretch, Wide, 200, 100, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center, Wide, 200, 100, {{-25, 0, 175, 100}}},
        TModeCase{TDrawMode::CenterFill, Wide, 200, 100, {{-25, 0, 175, 100}}},
        TModeCase{TDrawMode::Center3Fill, Wide, 200, 100, {{-16, 0, 184, 100}}},
        TModeCase{TDrawMode::CenterFit, Wide, 200, 100, {{0, 12, 150, 87}}},
        TModeCase{TDrawMode::Normal, Wide, 200, 100, {{0, 0, 200, 100}}},
        TModeCase{TDrawMode::Tile, Wide, 200, 100, {{0, 0, 200, 100}}},
        // taller
        TModeCase{TDrawMode::Fill, Wide, 50, 100, {{0, 0, 150, 300}}},
        TModeCase{TDrawMode::Fit, Wide, 50, 100, {{0, 0, 50, 100}}},
        TModeCase{TDrawMode::Stretch, Wide, 50, 100, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center, Wide, 50, 100, {{50, 0, 100, 100}}},
        TModeCase{TDrawMode::CenterFill, Wide, 50, 100, {{0, -100, 150, 200}}},
        TModeCase{TDrawMode::Center3Fill, Wide, 50, 100, {{0, -66, 150, 234}}},
        TModeCase{TDrawMode::CenterFit, Wide, 50, 100, {{50, 0, 100, 100}}},
        TModeCase{TDrawMode::Normal, Wide, 50, 100, {{0, 0, 50, 100}}},
        TModeCase{TDrawMode::Tile, Wide, 50, 100, Grid({0, 50, 100}, {0}, 50, 100)},
        // the same proportions, smaller
        TModeCase{TDrawMode::Fill, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Fit, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Stretch, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center, Wide, 60, 40, {{45, 30, 105, 70}}},
        TModeCase{TDrawMode::CenterFill, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center3Fill, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::CenterFit, Wide, 60, 40, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Normal, Wide, 60, 40, {{0, 0, 60, 40}}},
        TModeCase{TDrawMode::Tile, Wide, 60, 40, Grid({0, 60, 120}, {0, 40, 80}, 60, 40)},
        // the same proportions, larger
        TModeCase{TDrawMode::Fill, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Fit, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Stretch, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center, Wide, 300, 200, {{-75, -50, 225, 150}}},
        TModeCase{TDrawMode::CenterFill, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Center3Fill, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::CenterFit, Wide, 300, 200, {{0, 0, 150, 100}}},
        TModeCase{TDrawMode::Normal, Wide, 300, 200, {{0, 0, 300, 200}}},
        TModeCase{TDrawMode::Tile, Wide, 300, 200, {{0, 0, 300, 200}}},
        // centring halves the picture's size, so an odd size loses a pixel
        TModeCase{TDrawMode::Center, Wide, 51, 31, {{50, 35, 100, 65}}},
        // the documented examples in a square
        TModeCase{TDrawMode::CenterFit, Square, 200, 100, {{0, 25, 100, 75}}},
        TModeCase{TDrawMode::Fill, Square, 200, 100, {{0, 0, 200, 100}}},
        TModeCase{TDrawMode::Center, Square, 50, 30, {{25, 35, 75, 65}}},
        TModeCase{TDrawMode::Normal, (TBox{10, 20, 100, 100}), 50, 30, {{10, 20, 60, 50}}},
        // tiles start at the rectangle's corner and are not clipped; an empty rectangle still gets one
        TModeCase{TDrawMode::Tile, (TBox{10, 20, 100, 100}), 40, 50, Grid({10, 50, 90}, {20, 70}, 40, 50)},
        TModeCase{TDrawMode::Tile, (TBox{10, 20, 10, 20}), 40, 50, {{10, 20, 50, 70}}}));

TEST(DrawModeRects, MarginShrinksEveryRectangle)
{
    // The tile grid keeps its pitch of 60 x 40 and each tile is then inset by 5 on all sides: (0,
    // 0, 60, 40) becomes (5, 5, 55, 35) and the next one starts at 65. Neighbours end up 10 pixels
    // apart.
    EXPECT_EQ(Boxes(GetDrawModeRects(RECT{0, 0, 150, 100}, 60, 40, TDrawMode::Tile, 5)),
              (std::vector<TBox>{{5, 5, 55, 35},
                                 {65, 5, 115, 35},
                                 {125, 5, 175, 35},
                                 {5, 45, 55, 75},
                                 {65, 45, 115, 75},
                                 {125, 45, 175, 75},
                                 {5, 85, 55, 115},
                                 {65, 85, 115, 115},
                                 {125, 85, 175, 115}}));
    // A negative margin grows the rectangle instead, here by 3 on each side.
    EXPECT_EQ(Boxes(GetDrawModeRects(RECT{0, 0, 150, 100}, 200, 100, TDrawMode::Stretch, -3)),
              (std::vector<TBox>{{-3, -3, 153, 103}}));
}

TEST(DrawModeRects, AnEmptyPictureHasNoRectangle)
{
    // A picture without width or height has no proportion to keep and gives tiles no step to
    // advance by. The result is an empty list, even for Stretch, which ignores the picture's
    // proportions.
    for (TDrawMode mode : {TDrawMode::Fill, TDrawMode::Stretch, TDrawMode::Tile}) {
        EXPECT_TRUE(GetDrawModeRects(RECT{0, 0, 150, 100}, 0, 40, mode, 0).empty());
        EXPECT_TRUE(GetDrawModeRects(RECT{0, 0, 150, 100}, 60, 0, mode, 0).empty());
    }
}

} // namespace

namespace {

using Cl::Graphics::TBitmap;

// Works on 24-bit bitmaps only, since it steps three bytes a pixel. The match is exact, so a pixel
// mixed with white by interpolation does not count as red.
bool IsRed(TBitmap& bitmap, int x, int y)
{
    // Drawing still waiting in GDI's batch has to reach the bitmap before its memory is read.
    GdiFlush();
    const auto* p = static_cast<const std::uint8_t*>(bitmap.ScanLine(y)) + x * 3;
    return p[0] == 0 && p[1] == 0 && p[2] == 255;
}

// The fixed 24-bit format is what IsRed expects, so both have to change together.
std::unique_ptr<TBitmap> Solid(int width, int height, Cl::Graphics::TColor color)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, Cl::Graphics::TPixelFormat::pf24bit);
    bitmap->Canvas()->Brush()->SetColor(color);
    bitmap->Canvas()->FillRect(RECT{0, 0, width, height});
    return bitmap;
}

TEST(DrawGraphicInRect, DrawsIntoEveryTargetRectangle)
{
    auto picture = Solid(20, 10, Cl::Graphics::clRed);
    {
        // Fitted and centred: (0, 10, 40, 30).
        auto target = Solid(40, 40, Cl::Graphics::clWhite);
        // The 20 x 10 picture doubles to 40 x 20, and the 20 rows left over are split evenly. Rows
        // 10 to 29 are red, with 9 and 30 the first untouched ones.
        Lumo::Graphics::DrawGraphicInRect(target->Canvas(), RECT{0, 0, 40, 40}, picture.get(), TDrawMode::CenterFit, 0);
        EXPECT_TRUE(IsRed(*target, 0, 10));
        EXPECT_TRUE(IsRed(*target, 39, 29));
        EXPECT_FALSE(IsRed(*target, 20, 9));
        EXPECT_FALSE(IsRed(*target, 20, 30));
    }
    {
        // Tiles of 20 x 10 with a margin of 2: each tile is drawn shrunk, leaving 4-pixel gaps.
        auto target = Solid(40, 40, Cl::Graphics::clWhite);
        // The first tile shrinks from (0, 0, 20, 10) to (2, 2, 18, 8), so its last pixel is (17,
        // 7). Columns 18 to 21 and rows 8 to 11 form the gaps. The last tile is (22, 32, 38, 38),
        // which makes (37, 37) its corner pixel.
        Lumo::Graphics::DrawGraphicInRect(target->Canvas(), RECT{0, 0, 40, 40}, picture.get(), TDrawMode::Tile, 2);
        EXPECT_TRUE(IsRed(*target, 2, 2));
        EXPECT_TRUE(IsRed(*target, 17, 7));
        EXPECT_FALSE(IsRed(*target, 18, 7));
        EXPECT_FALSE(IsRed(*target, 21, 7));
        EXPECT_TRUE(IsRed(*target, 22, 7));
        EXPECT_TRUE(IsRed(*target, 37, 37));
        EXPECT_FALSE(IsRed(*target, 10, 9));
        EXPECT_FALSE(IsRed(*target, 10, 11));
    }
    {
        // An empty bitmap and a null picture must both leave the target white without failing.
        TBitmap empty;
        auto target = Solid(10, 10, Cl::Graphics::clWhite);
        Lumo::Graphics::DrawGraphicInRect(target->Canvas(), RECT{0, 0, 10, 10}, &empty, TDrawMode::Stretch, 0);
        Lumo::Graphics::DrawGraphicInRect(target->Canvas(), RECT{0, 0, 10, 10}, nullptr, TDrawMode::Stretch, 0);
        EXPECT_FALSE(IsRed(*target, 5, 5));
        // This overload takes the picture itself in place of its width and height, and an empty
        // one gives no rectangles, just as a zero size does.
        EXPECT_EQ(GetDrawModeRects(RECT{0, 0, 10, 10}, &empty, TDrawMode::Fill, 0).size(), 0u);
    }
}

} // namespace
