#pragma once
// Anti-aliased shapes through GDI+, high-quality bitmap drawing with opacity, and the plain GDI
// helpers the controls paint with.
//
// GDI+ must be running before any of these draw (Tarn::GDI::StartGdiPlus, also known here).

#include "Cl.Graphics.h"
#include "Lumo.Types.h"
#include "Tarn.GDI.h" // GDI+ itself

#include <windows.h>

#include <cstdint>

namespace Lumo::GDI {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;

using Tarn::GDI::GdiPlusStarted;
using Tarn::GDI::StartGdiPlus;
using Tarn::GDI::StopGdiPlus;

// Each shape is rendered at its own size (plus the pen's width on every side) into a transparent
// premultiplied bitmap, which is then blended onto the canvas: the canvas's own pixels never go
// through GDI+, so the edges blend over whatever the canvas holds.
void GDIRectangle(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t alpha);
void GDIRoundRect(TCanvas* canvas, const Types::FXRoundRect& roundRect, const Gdiplus::Brush* brush,
                  const Gdiplus::Pen* pen);
void GDICircle(TCanvas* canvas, const TRect& rect, const Gdiplus::Brush* brush, const Gdiplus::Pen* pen);
void GDILine(TCanvas* canvas, const Types::FXLine& line, const Gdiplus::Pen* pen);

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

} // namespace Lumo::GDI
