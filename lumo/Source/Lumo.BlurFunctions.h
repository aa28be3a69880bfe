#pragma once
// The bitmap blur of the blur material.
//
// The blur works on 24-bit pixel rows; its result is defined by a double-precision weighted sum per
// channel, which the fast path reproduces bit for bit (see GaussianBlurPixels).

#include "Cl.Graphics.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Lumo::BlurFunctions {

// A symmetric Gaussian kernel of single-precision weights for the offsets -Size..Size.
struct FXBlurKernel {
    static constexpr int MaxSize = 50;

    std::uint8_t Size = 1;
    std::array<float, 2 * MaxSize + 1> Weights{};

    float& operator[](int offset) { return Weights[static_cast<std::size_t>(offset + MaxSize)]; }
    float operator[](int offset) const { return Weights[static_cast<std::size_t>(offset + MaxSize)]; }
};

// The kernel for a radius, trimmed to the weights that can still change a byte. A radius of 0 (or not
// a number) has no spread at all and leaves pixels as they are.
FXBlurKernel MakeGaussianKernel(double radius);

// Blurs 24-bit pixels in place: every row, then every column. Row y starts at bits + y * stride
// (stride is negative for bottom-up storage) and holds width blue-green-red triples.
void GaussianBlurPixels(std::uint8_t* bits, int width, int height, std::ptrdiff_t stride, const FXBlurKernel& kernel);

// Blurs a 24-bit bitmap in place; any other pixel format raises EInvalidGraphic "GaussianBlur only
// works for 24-bit bitmaps" and leaves the bitmap as it was.
void GaussianBlur(Cl::Graphics::TBitmap* bitmap, double radius);

// The fast blur: scales the bitmap down by the factor (to at least 4 x 4 pixels), blurs that copy and
// scales it back over the whole bitmap with bilinear interpolation. highQuality scales down through
// GDI+ instead of a plain stretch.
void BlurBitmap(Cl::Graphics::TBitmap* bitmap, double radius, int factor, bool highQuality);

} // namespace Lumo::BlurFunctions
