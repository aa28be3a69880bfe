#pragma once
// GDI+ for the utility library and the framework: its start-up, and high-quality drawing of a bitmap
// scaled into a rectangle with a constant opacity.
//
// GDI+ must be running before anything draws through it: the program's start-up sequence calls
// StartGdiPlus before the first window paints, and StopGdiPlus after the last one is gone.

#include "Cl.Graphics.h"

#include <windows.h>

#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <memory>

// With NOMINMAX the platform's GDI+ headers look for min and max in their own namespace.
namespace Gdiplus {
using std::max;
using std::min;
} // namespace Gdiplus

#include <gdiplus.h>

namespace Tarn::GDI {

// Starts GDI+ for the process (a second call does nothing). Raises EOutOfResources when it fails.
void StartGdiPlus();
// Ends what StartGdiPlus started; every GDI+ object must be gone by then.
void StopGdiPlus();
bool GdiPlusStarted();

// A GDI+ bitmap over the pixels of a 24- or 32-bit bitmap, top row first, without copying them:
// 32-bit pixels count as premultiplied ARGB, 24-bit ones as RGB. It must not outlive the bitmap.
std::unique_ptr<Gdiplus::Bitmap> WrapBitmapPixels(Cl::Graphics::TBitmap* bitmap);

// Draws the whole bitmap scaled into rect through GDI+; a rectangle whose right lies left of its left
// (or bottom above top) mirrors the picture. highQuality picks the high-quality interpolation instead
// of the high-quality bilinear one; tileEdges mirrors the picture past its edges while scaling, so
// that the border pixels are not blended with black. An empty bitmap draws nothing.
void DrawHighQuality(HDC target, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap, std::uint8_t opacity,
                     bool highQuality, bool tileEdges);
// Into the pixels of a bitmap itself, without tile edges: a 32-bit target keeps premultiplied alpha
// (the picture blended over what the pixels hold), which drawing through a device context loses.
void DrawHighQuality(Cl::Graphics::TBitmap* target, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap,
                     std::uint8_t opacity = 255, bool highQuality = false);
// On the canvas's device context, without tile edges.
void DrawHighQuality(Cl::Graphics::TCanvas* canvas, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap,
                     std::uint8_t opacity = 255, bool highQuality = false);

} // namespace Tarn::GDI
