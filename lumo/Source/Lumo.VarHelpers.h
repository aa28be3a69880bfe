#pragma once
// The canvas and bitmap operations the controls paint with: alpha bitmaps, high-quality bitmap drawing
// with opacity, constant-opacity copies and plain borders.
//
// DrawHighQuality draws through GDI+, which must be running (Tarn::GDI::StartGdiPlus).

#include "Cl.Graphics.h"

#include <windows.h>

#include <cstdint>

namespace Lumo::VarHelpers {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;

// Makes the bitmap a fully transparent 32-bit premultiplied bitmap of the size (negative sizes count
// as 0).
void PrepareAlphaBitmap(TBitmap* bitmap, int width, int height);

// Draws the whole bitmap scaled into rect through GDI+. highQuality picks the high-quality
// interpolation instead of the high-quality bilinear one; tileEdges mirrors the picture past its
// edges while scaling, so that the border pixels are not blended with black.
void DrawHighQuality(HDC target, const TRect& rect, TBitmap* bitmap, std::uint8_t opacity, bool highQuality,
                     bool tileEdges);
void DrawHighQuality(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, std::uint8_t opacity = 255,
                     bool highQuality = false);

// Copies a rectangle of one canvas onto another at a constant opacity.
void CopyRectWithOpacity(TCanvas* dest, const TRect& destRect, TCanvas* source, const TRect& sourceRect,
                         std::uint8_t opacity);

// An outline of the given thickness just inside (0, 0, width of rect, height of rect); the canvas's
// brush fills the inside. Roundness above 0 rounds the corners.
void DrawBorder(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t thickness, int roundness);

} // namespace Lumo::VarHelpers
