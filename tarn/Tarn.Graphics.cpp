/*
 * Works out the rectangles in which a picture is drawn. GetDrawModeSettings translates a named
 * mode into a settings record, and GetPlacementRects turns such a record, from there or filled in
 * by hand, into rectangles. The latter works in a fixed order: outer margin, size, tiling,
 * alignment, inner margin, each step building on the one before. Nothing is kept between calls.
 */
#include "Tarn.Graphics.h"

#include "Cl.Math.h"
#include "Cl.SysUtils.h"

namespace Tarn::Graphics {

TDrawModeSettings GetDrawModeSettings(TDrawMode mode)
{
    // Starts from the record's defaults, so each case sets only what differs; modes that do not
    // call centre stay at the top left.
    TDrawModeSettings settings;
    auto centre = [&settings] {
        settings.HorizontalAlign = TPlacementAlign::Divide;
        settings.VerticalAlign = TPlacementAlign::Divide;
    };
    switch (mode) {
    case TDrawMode::Fill:
        settings.SizeMode = TPlacementSize::Cover;
        break;
    case TDrawMode::Fit:
        settings.SizeMode = TPlacementSize::Contain;
        break;
    case TDrawMode::Stretch:
        settings.SizeMode = TPlacementSize::Stretch;
        break;
    case TDrawMode::Center:
        settings.SizeMode = TPlacementSize::Natural;
        centre();
        break;
    case TDrawMode::CenterFill:
        settings.SizeMode = TPlacementSize::Cover;
        centre();
        break;
    case TDrawMode::Center3Fill:
        settings.SizeMode = TPlacementSize::Cover;
        centre();
        // Moves by a third of the free space instead of half. A covering picture 400 high in a
        // space of 100 has -300 free and moves up by 100 rather than 150, showing more of its
        // upper part.
        settings.AlignDivisor = {3, 3};
        break;
    case TDrawMode::CenterFit:
        settings.SizeMode = TPlacementSize::Contain;
        centre();
        break;
    case TDrawMode::Normal:
        settings.SizeMode = TPlacementSize::Natural;
        break;
    case TDrawMode::Tile:
        settings.SizeMode = TPlacementSize::Natural;
        settings.Tile = true;
        settings.TileRoundUp = TTileRoundUp::Column | TTileRoundUp::Row;
        break;
    }
    return settings;
}

namespace {

void Shrink(RECT& rect, int by)
{
    rect.left += by;
    rect.top += by;
    rect.right -= by;
    rect.bottom -= by;
}

void Move(RECT& rect, int dx, int dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

int Count(int space, int cell, bool roundUp)
{
    // The cell includes the gap, so a negative TileGap as large as the tile also ends here.
    if (cell == 0)
        throw Cl::SysUtils::EArgumentException(L"A tile has no size");
    // A space of 250 with cells of 100 gives 2, or 3 when the partial cell is to be added.
    int count = space / cell;
    if (roundUp && space % cell != 0)
        ++count;
    return count;
}

int AlignOffset(std::uint8_t align, int freeSpace, float divisor)
{
    switch (align) {
    case TPlacementAlign::Divide:
        if (divisor == 0)
            throw Cl::SysUtils::EArgumentException(L"The alignment divisor is 0");
        // Free space is negative when the picture is larger than the destination, and the offset
        // then points left or up. Truncation goes towards zero: -5 divided by 2 gives -2.
        return static_cast<int>(Cl::Math::Trunc(freeSpace / static_cast<double>(divisor)));
    case TPlacementAlign::FarEdge:
        return freeSpace;
    default:
        return 0;
    }
}

} // namespace

std::vector<RECT> GetPlacementRects(int width, int height, const RECT& destination, const TDrawModeSettings& settings)
{
    RECT d = destination;
    if (settings.Margin != 0)
        Shrink(d, settings.Margin);
    // Must precede the size calculation, which divides by width and height.
    if (width == 0 || height == 0)
        return {};

    const int dWidth = d.right - d.left;
    const int dHeight = d.bottom - d.top;
    RECT r{d.left, d.top, d.left + width, d.top + height};
    switch (settings.SizeMode) {
    case TPlacementSize::Stretch:
        r = d;
        break;
    case TPlacementSize::Cover:
    case TPlacementSize::Contain: {
        r = d;
        // The height the picture would take at the full destination width. A 400 x 200 picture in
        // 100 x 100 gives 50: Cover finds that too low and takes the full height, making 200 x
        // 100; Contain accepts it, making 100 x 50.
        const double h = height * (dWidth / static_cast<double>(width));
        const bool byHeight = settings.SizeMode == TPlacementSize::Cover ? h < dHeight : h > dHeight;
        if (byHeight)
            r.right = r.left + static_cast<int>(Cl::Math::Trunc(static_cast<double>(width) * dHeight / height));
        else
            r.bottom = r.top + static_cast<int>(Cl::Math::Trunc(h));
        break;
    }
    case TPlacementSize::ScalePicture:
        r.right = r.left + static_cast<int>(Cl::Math::Round(width * static_cast<double>(settings.Scale.X)));
        r.bottom = r.top + static_cast<int>(Cl::Math::Round(height * static_cast<double>(settings.Scale.Y)));
        break;
    // Takes its size from the destination alone, so the picture's proportions are not kept.
    case TPlacementSize::ScaleDestination:
        r.right = r.left + static_cast<int>(Cl::Math::Round(dWidth * static_cast<double>(settings.Scale.X)));
        r.bottom = r.top + static_cast<int>(Cl::Math::Round(dHeight * static_cast<double>(settings.Scale.Y)));
        break;
    default: // natural size
        break;
    }

    std::vector<RECT> rects;
    // The far corner of everything placed, be it one rectangle or a block of tiles; alignment
    // measures the free space from it.
    POINT end{r.right, r.bottom};
    if (!settings.Tile) {
        rects.push_back(r);
    } else {
        // Each cell carries one gap, and the space is widened by one because the last tile needs
        // none after it. Tiles of 100 with a gap of 10 in 320 give 330 / 110 = 3, which fills the
        // space exactly.
        const int cellWidth = (r.right - r.left) + settings.TileGap;
        const int cellHeight = (r.bottom - r.top) + settings.TileGap;
        const int columns =
            Count(dWidth + settings.TileGap, cellWidth, (settings.TileRoundUp & TTileRoundUp::Column) != 0);
        const int rows = Count(dHeight + settings.TileGap, cellHeight, (settings.TileRoundUp & TTileRoundUp::Row) != 0);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                RECT tile = r;
                Move(tile, j * cellWidth, i * cellHeight);
                rects.push_back(tile);
            }
        end = POINT{r.right + (columns - 1) * cellWidth, r.bottom + (rows - 1) * cellHeight};
    }

    if (settings.HorizontalAlign != TPlacementAlign::None || settings.VerticalAlign != TPlacementAlign::None) {
        // One offset serves all rectangles, so a tiled block moves as a whole and keeps its gaps.
        const int dx = AlignOffset(settings.HorizontalAlign, d.right - end.x, settings.AlignDivisor.X);
        const int dy = AlignOffset(settings.VerticalAlign, d.bottom - end.y, settings.AlignDivisor.Y);
        for (RECT& rect : rects)
            Move(rect, dx, dy);
    }
    // Applied last, so it shrinks each rectangle without affecting tile count or alignment: a tile
    // 100 wide with a RectMargin of 5 is drawn 90 wide.
    if (settings.RectMargin != 0)
        for (RECT& rect : rects)
            Shrink(rect, settings.RectMargin);
    return rects;
}

} // namespace Tarn::Graphics
