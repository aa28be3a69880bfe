#pragma once
// Anti-aliased shapes through GDI+.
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

} // namespace Lumo::GDI
