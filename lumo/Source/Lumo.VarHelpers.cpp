/*
 * Clears, blends and outlines bitmaps and canvases for painting code. The two DrawHighQuality
 * forms end in the same library call, the canvas form without edge tiling. The other functions
 * work on the bitmap or canvas they are given and keep no state between calls.
 */
#include "Lumo.VarHelpers.h"

#include "Tarn.GDI.h"

#include <algorithm>

namespace Lumo::VarHelpers {

void PrepareAlphaBitmap(TBitmap* bitmap, int width, int height)
{
    bitmap->SetPixelFormat(Cl::Graphics::TPixelFormat::pf32bit);
    bitmap->SetSize(std::max(width, 0), std::max(height, 0));
    bitmap->SetAlphaFormat(Cl::Graphics::TAlphaFormat::afPremultiplied);
    // A bitmap with one side 0 keeps the other, but has no pixels to clear.
    if (bitmap->Width() == 0 || bitmap->Height() == 0)
        return;
    // GDI may still hold batched drawing for this bitmap; it has to finish before the pixels are
    // written directly, or it could land on top of the cleared rows.
    GdiFlush();
    for (int y = 0; y < bitmap->Height(); ++y)
        std::fill_n(static_cast<std::uint8_t*>(bitmap->ScanLine(y)), 4 * bitmap->Width(), std::uint8_t{0});
}

// The framework draws bitmaps exactly as the utility library does.
void DrawHighQuality(HDC target, const TRect& rect, TBitmap* bitmap, std::uint8_t opacity, bool highQuality,
                     bool tileEdges)
{
    Tarn::GDI::DrawHighQuality(target, rect, bitmap, opacity, highQuality, tileEdges);
}

void DrawHighQuality(TCanvas* canvas, const TRect& rect, TBitmap* bitmap, std::uint8_t opacity, bool highQuality)
{
    Tarn::GDI::DrawHighQuality(canvas->Handle(), rect, bitmap, opacity, highQuality, false);
}

void CopyRectWithOpacity(TCanvas* dest, const TRect& destRect, TCanvas* source, const TRect& sourceRect,
                         std::uint8_t opacity)
{
    // The zero alpha format makes the blend ignore per-pixel alpha, so opacity alone weighs the
    // source: 0 leaves the target as it was, 255 replaces it.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, opacity, 0};
    AlphaBlend(dest->Handle(), destRect.left, destRect.top, destRect.right - destRect.left,
               destRect.bottom - destRect.top, source->Handle(), sourceRect.left, sourceRect.top,
               sourceRect.right - sourceRect.left, sourceRect.bottom - sourceRect.top, blend);
}

void DrawBorder(TCanvas* canvas, const TRect& rect, TColor color, std::uint8_t thickness, int roundness)
{
    if (thickness == 0)
        return;
    Cl::Graphics::TPen* pen = canvas->Pen();
    pen->SetStyle(Cl::Graphics::TPenStyle::psSolid);
    pen->SetColor(color);
    pen->SetWidth(thickness);
    // The pen is centred on its path, so the path moves inwards. With thickness 4 and width 100, a
    // is 2, b is 1 and right is 99.
    const int a = thickness / 2;
    const int b = thickness % 2 == 0 ? thickness / 2 - 1 : thickness / 2;
    const int right = (rect.right - rect.left) - b;
    const int bottom = (rect.bottom - rect.top) - b;
    if (roundness > 0)
        canvas->RoundRect(a, a, right, bottom, roundness, roundness);
    else
        canvas->Rectangle(a, a, right, bottom);
}

} // namespace Lumo::VarHelpers
