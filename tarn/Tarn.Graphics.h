#pragma once
// Where a picture goes inside a rectangle: the utility library's placement geometry, shared by the
// image control and anything else that fits, fills, centres or tiles a picture.

#include <windows.h>

#include <cstdint>
#include <vector>

namespace Tarn::Graphics {

enum class TDrawMode { Fill, Fit, Stretch, Center, CenterFill, Center3Fill, CenterFit, Normal, Tile };

// Values of TDrawModeSettings::HorizontalAlign and VerticalAlign.
namespace TPlacementAlign {
constexpr std::uint8_t None = 0;
constexpr std::uint8_t Divide = 1;  // move by the free space divided by AlignDivisor
constexpr std::uint8_t FarEdge = 2; // move to the right or bottom edge
} // namespace TPlacementAlign

// Values of TDrawModeSettings::SizeMode.
namespace TPlacementSize {
constexpr std::uint8_t Natural = 0;
constexpr std::uint8_t Stretch = 1;
constexpr std::uint8_t Cover = 2;
constexpr std::uint8_t Contain = 3;
constexpr std::uint8_t ScalePicture = 4;
constexpr std::uint8_t ScaleDestination = 5;
} // namespace TPlacementSize

// Bits of TDrawModeSettings::TileRoundUp.
namespace TTileRoundUp {
constexpr std::uint8_t Column = 1; // add a partial column
constexpr std::uint8_t Row = 2;    // add a partial row
} // namespace TTileRoundUp

struct TPlacementFactor {
    float X;
    float Y;
};

struct TDrawModeSettings {
    std::uint8_t HorizontalAlign = TPlacementAlign::None;
    std::uint8_t VerticalAlign = TPlacementAlign::None;
    TPlacementFactor AlignDivisor{2, 2};
    TPlacementFactor Scale{1, 1};
    std::uint8_t SizeMode = TPlacementSize::Natural;
    bool Tile = false;
    std::uint8_t TileRoundUp = TTileRoundUp::Column | TTileRoundUp::Row;
    std::int32_t TileGap = 0;
    std::int32_t Margin = 0;
    std::int32_t RectMargin = 0;
};

TDrawModeSettings GetDrawModeSettings(TDrawMode mode);

// The rectangles to draw a width x height picture into (several when tiling; none for an empty
// picture). Raises EArgumentException when the settings make the geometry undefined (a tile cell or an
// alignment divisor of 0).
std::vector<RECT> GetPlacementRects(int width, int height, const RECT& destination, const TDrawModeSettings& settings);

} // namespace Tarn::Graphics
