// Placement of a picture in a destination rectangle by draw mode and by explicit settings.
#include "Tarn.Graphics.h"

#include "Cl.SysUtils.h"

#include "RectBoxes.h"

#include <gtest/gtest.h>

#include <array>
#include <ostream>
#include <vector>

namespace {

using RectBoxes::TBox;
using Tarn::Graphics::GetDrawModeSettings;
using Tarn::Graphics::GetPlacementRects;
using Tarn::Graphics::TDrawMode;
using Tarn::Graphics::TDrawModeSettings;

using RectBoxes::Boxes;
using RectBoxes::Grid;

// One row of the table: a picture size, a mode and the boxes expected for it. The boxes are
// compared as a list, so their order and number count as well as their positions.
struct TModeCase {
    TDrawMode Mode;
    int Width, Height;
    // A box holds left, top, right and bottom edges, not a size: {-25, 0, 175, 100} is 200 wide
    // and hangs over by 25 on both sides. Grid takes column starts, row starts and the tile size;
    // a 60 x 40 tile needs 150 / 60 = 2 rest 30, so 3 columns, and 100 / 40 = 2 rest 20, so 3
    // rows.
    std::vector<TBox> Expected;
};

// The test library finds this operator because it stands in the namespace of TModeCase. Failures
// then name the mode and the picture instead of dumping the bytes of the row.
std::ostream& operator<<(std::ostream& out, const TModeCase& c)
{
    return out << "mode " << static_cast<int>(c.Mode) << ", picture " << c.Width << " x " << c.Height;
}

class PlacementByMode : public testing::TestWithParam<TModeCase> {};

// Fill modes scale by the larger of the two ratios and fit modes by the smaller. For 200 x 100
// these are 0.75 and 1, so Fit gives 150 x 75 and Fill 200 x 100. For 50 x 100 they are 3 and 1,
// so Fill gives 150 x 300.
TEST_P(PlacementByMode, InA150By100Destination)
{
    // Centred modes divide the space left over and cut the fraction towards zero. Center3Fill of
    // 200 x 100 has -50 / 3 = -16.67, which gives -16, not -17. CenterFit has (100 - 75) / 2 =
    // 12.5, which gives 12. The far edges are then the offset plus the size: 51 x 31 centred
    // starts at 49, 34 and ends at 100, 65.
    const TModeCase& c = GetParam();
    EXPECT_EQ(Boxes(GetPlacementRects(c.Width, c.Height, RECT{0, 0, 150, 100}, GetDrawModeSettings(c.Mode))),
              c.Expected);
}

// Pictures wider, taller, of the same proportions but smaller, and larger than the destination;
// an odd-sized one shows that centring keeps the picture's own size.
INSTANTIATE_TEST_SUITE_P(AllModesAndProportions, PlacementByMode,
                         testing::Values(
                             // 200 x 100: wider than the destination
                             TModeCase{TDrawMode::Fill, 200, 100, {{0, 0, 200, 100}}},
                             TModeCase{TDrawMode::Fit, 200, 100, {{0, 0, 150, 75}}},
                             TModeCase{TDrawMode::Stretch, 200, 100, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center, 200, 100, {{-25, 0, 175, 100}}},
                             TModeCase{TDrawMode::CenterFill, 200, 100, {{-25, 0, 175, 100}}},
                             TModeCase{TDrawMode::Center3Fill, 200, 100, {{-16, 0, 184, 100}}},
                             TModeCase{TDrawMode::CenterFit, 200, 100, {{0, 12, 150, 87}}},
                             TModeCase{TDrawMode::Normal, 200, 100, {{0, 0, 200, 100}}},
                             TModeCase{TDrawMode::Tile, 200, 100, {{0, 0, 200, 100}}},
                             // 50 x 100: taller
                             TModeCase{TDrawMode::Fill, 50, 100, {{0, 0, 150, 300}}},
                             TModeCase{TDrawMode::Fit, 50, 100, {{0, 0, 50, 100}}},
                             TModeCase{TDrawMode::Stretch, 50, 100, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center, 50, 100, {{50, 0, 100, 100}}},
                             TModeCase{TDrawMode::CenterFill, 50, 100, {{0, -100, 150, 200}}},
                             TModeCase{TDrawMode::Center3Fill, 50, 100, {{0, -66, 150, 234}}},
                             TModeCase{TDrawMode::CenterFit, 50, 100, {{50, 0, 100, 100}}},
                             TModeCase{TDrawMode::Normal, 50, 100, {{0, 0, 50, 100}}},
                             TModeCase{TDrawMode::Tile, 50, 100, Grid({0, 50, 100}, {0}, 50, 100)},
                             // 60 x 40: the destination's proportions, smaller
                             TModeCase{TDrawMode::Fill, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Fit, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Stretch, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center, 60, 40, {{45, 30, 105, 70}}},
                             TModeCase{TDrawMode::CenterFill, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center3Fill, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::CenterFit, 60, 40, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Normal, 60, 40, {{0, 0, 60, 40}}},
                             TModeCase{TDrawMode::Tile, 60, 40, Grid({0, 60, 120}, {0, 40, 80}, 60, 40)},
                             // 300 x 200: the same proportions, larger
                             TModeCase{TDrawMode::Fill, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Fit, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Stretch, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center, 300, 200, {{-75, -50, 225, 150}}},
                             TModeCase{TDrawMode::CenterFill, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Center3Fill, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::CenterFit, 300, 200, {{0, 0, 150, 100}}},
                             TModeCase{TDrawMode::Normal, 300, 200, {{0, 0, 300, 200}}},
                             TModeCase{TDrawMode::Tile, 300, 200, {{0, 0, 300, 200}}},
                             // odd sizes and a square tile with partial last column and row
                             TModeCase{TDrawMode::Center, 51, 31, {{49, 34, 100, 65}}},
                             TModeCase{TDrawMode::Tile, 64, 64, Grid({0, 64, 128}, {0, 64}, 64, 64)}));

TEST(PlacementSettings, EachModeHasItsSizingAndAlignment)
{
    using namespace Tarn::Graphics;
    // Holds the settings in which the modes differ. Align and Divisor stand once because both axes
    // are expected to have the same value.
    struct TRow {
        TDrawMode Mode;
        std::uint8_t SizeMode, Align;
        float Divisor;
        bool Tile;
    };
    const TRow rows[] = {
        {TDrawMode::Fill, TPlacementSize::Cover, TPlacementAlign::None, 2, false},
        {TDrawMode::Fit, TPlacementSize::Contain, TPlacementAlign::None, 2, false},
        {TDrawMode::Stretch, TPlacementSize::Stretch, TPlacementAlign::None, 2, false},
        {TDrawMode::Center, TPlacementSize::Natural, TPlacementAlign::Divide, 2, false},
        {TDrawMode::CenterFill, TPlacementSize::Cover, TPlacementAlign::Divide, 2, false},
        {TDrawMode::Center3Fill, TPlacementSize::Cover, TPlacementAlign::Divide, 3, false},
        {TDrawMode::CenterFit, TPlacementSize::Contain, TPlacementAlign::Divide, 2, false},
        {TDrawMode::Normal, TPlacementSize::Natural, TPlacementAlign::None, 2, false},
        {TDrawMode::Tile, TPlacementSize::Natural, TPlacementAlign::None, 2, true},
    };
    for (const TRow& row : rows) {
        // The checks below do not print the mode, so the trace adds its number to each failure of
        // this round.
        SCOPED_TRACE(static_cast<int>(row.Mode));
        const TDrawModeSettings s = GetDrawModeSettings(row.Mode);
        EXPECT_EQ(s.SizeMode, row.SizeMode);
        EXPECT_EQ(s.HorizontalAlign, row.Align);
        EXPECT_EQ(s.VerticalAlign, row.Align);
        // Exact comparison of floats works here since 2 and 3 have exact binary values.
        EXPECT_EQ(s.AlignDivisor.X, row.Divisor);
        EXPECT_EQ(s.AlignDivisor.Y, row.Divisor);
        EXPECT_EQ(s.Tile, row.Tile);
        // The rest keeps the defaults.
        EXPECT_EQ(s.Scale.X, 1.0f);
        EXPECT_EQ(s.Scale.Y, 1.0f);
        // 3 rounds up both columns and rows, which is how the Tile mode comes to cover the rest of
        // the destination with partly visible tiles.
        EXPECT_EQ(s.TileRoundUp, 3);
        EXPECT_EQ(s.TileGap, 0);
        EXPECT_EQ(s.Margin, 0);
        EXPECT_EQ(s.RectMargin, 0);
    }
}

// Each block starts from its own settings object, so nothing carries over between blocks. Within a
// block the changes add up, and a later expectation includes the earlier settings.
TEST(PlacementSettings, MarginsGapsScalesAndFarEdges)
{
    using namespace Tarn::Graphics;
    // The offset of 10, 20 has to come back in every result. A calculation that used just the
    // width and height would pass with a rectangle at the origin.
    const RECT d{10, 20, 160, 120}; // 150 x 100, not at the origin
    {
        // The margin shrinks the destination first: 130 x 80 from (20, 30); 60 x 40 contained -> 120 x 80,
        // centred horizontally by Trunc(10 / 2).
        TDrawModeSettings s = GetDrawModeSettings(TDrawMode::CenterFit);
        s.Margin = 10;
        // The smaller ratio decides: 130 / 60 is about 2.17 and 80 / 40 is 2, so the picture
        // doubles. Left is 20 + 5 = 25 and right is 25 + 120 = 145; the height fills the 80
        // exactly, so top stays at 30.
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), (std::vector<TBox>{{25, 30, 145, 110}}));
        // RectMargin shrinks the result afterwards.
        s.RectMargin = 5;
        // The placement is not worked out again: the four edges of the former box move inwards by
        // 5, from 25, 30, 145, 110 to 30, 35, 140, 105.
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), (std::vector<TBox>{{30, 35, 140, 105}}));
    }
    {
        // Far edge: to the right and bottom.
        TDrawModeSettings s;
        s.HorizontalAlign = TPlacementAlign::FarEdge;
        s.VerticalAlign = TPlacementAlign::FarEdge;
        // Default settings keep the picture at its own size, so the box is found back from the far
        // corner: 160 - 60 = 100 and 120 - 40 = 80.
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), (std::vector<TBox>{{100, 80, 160, 120}}));
    }
    {
        // Scaling the picture and the destination; halves round to even.
        TDrawModeSettings s;
        s.SizeMode = TPlacementSize::ScalePicture;
        s.Scale = {0.5f, 1.5f};
        // 61 * 0.5 = 30.5 rounds down to 30, and 41 * 1.5 = 61.5 rounds up to 62, the even
        // neighbour in both cases. Added to the corner 10, 20 this gives 40 and 82.
        EXPECT_EQ(Boxes(GetPlacementRects(61, 41, d, s)), (std::vector<TBox>{{10, 20, 40, 82}}));
        s.SizeMode = TPlacementSize::ScaleDestination;
        s.Scale = {0.5f, 0.125f};
        // The picture's size plays no part now: 150 * 0.5 = 75 and 100 * 0.125 = 12.5, which
        // rounds to 12.
        EXPECT_EQ(Boxes(GetPlacementRects(61, 41, d, s)), (std::vector<TBox>{{10, 20, 85, 32}}));
    }
    {
        // Tiles with gaps: cells of 70 x 50; (150 + 10) div 70 = 2 rem 20 -> 3 columns,
        // (100 + 10) div 50 = 2 rem 10 -> 3 rows, or 2 x 2 without rounding up.
        TDrawModeSettings s = GetDrawModeSettings(TDrawMode::Tile);
        s.TileGap = 10;
        // The gap is added to the destination before dividing because the last tile needs none
        // after it. The third column starts at 150 and runs to 210, past the right edge at 160:
        // tiles are not clipped here.
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), Grid({10, 80, 150}, {20, 70, 120}, 60, 40));
        // With Row alone the rest of 10 still gives a third row, while the rest of 20 beside the
        // columns is dropped.
        s.TileRoundUp = TTileRoundUp::Row;
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), Grid({10, 80}, {20, 70, 120}, 60, 40));
        s.TileRoundUp = 0;
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), Grid({10, 80}, {20, 70}, 60, 40));
        // Tiled and centred: the whole block of tiles moves, by half of what is left beside it.
        s.HorizontalAlign = TPlacementAlign::Divide;
        s.VerticalAlign = TPlacementAlign::Divide;
        // Rounding up is still off from the step before. Two columns and their gap take 130 of
        // 150, so the block moves right by 20 / 2 = 10; two rows take 90 of 100, so it moves down
        // by 5. The distance between tiles stays 70 and 50.
        EXPECT_EQ(Boxes(GetPlacementRects(60, 40, d, s)), Grid({20, 90}, {25, 75}, 60, 40));
    }
}

// There are two kinds of bad input: a picture without width or height is nothing to draw and gives
// an empty list, while settings that lead to a division by zero raise an exception.
TEST(PlacementSettings, EmptyPictureAndUndefinedGeometry)
{
    using namespace Tarn::Graphics;
    // These modes cover enlarging, fitting with centring, and counting tiles. They all relate the
    // destination to the picture's size, where a zero would otherwise end up as a divisor.
    for (TDrawMode mode : {TDrawMode::Fill, TDrawMode::CenterFit, TDrawMode::Tile}) {
        EXPECT_TRUE(GetPlacementRects(0, 40, RECT{0, 0, 150, 100}, GetDrawModeSettings(mode)).empty());
        EXPECT_TRUE(GetPlacementRects(60, 0, RECT{0, 0, 150, 100}, GetDrawModeSettings(mode)).empty());
    }
    // A tiled picture scaled to nothing would divide by a cell of 0.
    TDrawModeSettings s = GetDrawModeSettings(TDrawMode::Tile);
    s.SizeMode = TPlacementSize::ScalePicture;
    // The picture's width becomes 60 * 0 = 0 and the gap is 0 too, so the cell has no width. The
    // height stays usable, which shows that one bad axis is enough.
    s.Scale = {0.0f, 1.0f};
    EXPECT_THROW(GetPlacementRects(60, 40, RECT{0, 0, 150, 100}, s), Cl::SysUtils::EArgumentException);
    // Taking fresh settings drops the zero scale, so the next exception can come from the divisor
    // alone.
    s = GetDrawModeSettings(TDrawMode::Center);
    // The divisor matters because Center aligns by dividing the space left over. The vertical one
    // is left valid.
    s.AlignDivisor = {0.0f, 2.0f};
    EXPECT_THROW(GetPlacementRects(60, 40, RECT{0, 0, 150, 100}, s), Cl::SysUtils::EArgumentException);
}

} // namespace
