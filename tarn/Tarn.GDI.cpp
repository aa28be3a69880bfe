/*
 * Runs GDI+ for the process and draws scaled bitmaps through it. One token records whether GDI+ is
 * running, and drawing relies on it being started. The canvas overload of DrawHighQuality forwards
 * to the device-context one; that one and the bitmap overload meet in DrawScaled, which reads the
 * picture through a view made by WrapBitmapPixels.
 */
#include "Tarn.GDI.h"

#include "Cl.SysUtils.h"

namespace Tarn::GDI {

namespace {

// Zero means not running. Starts are not counted: one StopGdiPlus ends GDI+ however often
// StartGdiPlus was called.
ULONG_PTR GdiPlusToken = 0;

} // namespace

void StartGdiPlus()
{
    if (GdiPlusToken != 0)
        return;
    Gdiplus::GdiplusStartupInput input;
    if (Gdiplus::GdiplusStartup(&GdiPlusToken, &input, nullptr) != Gdiplus::Ok) {
        // Back to zero, so that GdiPlusStarted answers false and a later call can try again.
        GdiPlusToken = 0;
        throw Cl::SysUtils::EOutOfResources(L"GDI+ could not be started");
    }
}

void StopGdiPlus()
{
    if (GdiPlusToken == 0)
        return;
    Gdiplus::GdiplusShutdown(GdiPlusToken);
    GdiPlusToken = 0;
}

bool GdiPlusStarted()
{
    return GdiPlusToken != 0;
}

std::unique_ptr<Gdiplus::Bitmap> WrapBitmapPixels(Cl::Graphics::TBitmap* bitmap)
{
    // Every format but pf32bit is read as 24-bit RGB, so other depths must be converted
    // beforehand. Rows of 24-bit pixels are padded to four bytes (5 pixels fill 15 bytes but
    // occupy 16), whereas 32-bit rows are exactly 4 bytes per pixel.
    const bool alpha = bitmap->PixelFormat() == Cl::Graphics::TPixelFormat::pf32bit;
    // Bottom-up storage puts the top row last, hence the negative stride.
    const int stride = alpha ? 4 * bitmap->Width() : bitmap->ScanLineSize();
    GdiFlush(); // GDI may still be writing to these pixels
    return std::make_unique<Gdiplus::Bitmap>(bitmap->Width(), bitmap->Height(), -stride,
                                             alpha ? PixelFormat32bppPARGB : PixelFormat24bppRGB,
                                             static_cast<BYTE*>(bitmap->ScanLine(0)));
}

namespace {

void DrawScaled(Gdiplus::Graphics& graphics, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap,
                std::uint8_t opacity, bool highQuality, bool tileEdges)
{
    graphics.SetSmoothingMode(Gdiplus::SmoothingModeDefault);
    // Samples at pixel centres; otherwise the enlarged picture would sit shifted towards the top
    // left.
    graphics.SetPixelOffsetMode(Gdiplus::PixelOffsetModeHalf);
    graphics.SetInterpolationMode(highQuality ? Gdiplus::InterpolationModeHighQuality
                                              : Gdiplus::InterpolationModeHighQualityBilinear);
    std::unique_ptr<Gdiplus::Bitmap> source = WrapBitmapPixels(bitmap);
    const Gdiplus::Rect destination(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (opacity != 255 || tileEdges) {
        // The identity except for alpha, which is multiplied by opacity / 255: with opacity 128,
        // an alpha of 200 becomes about 100.
        Gdiplus::ColorMatrix matrix = {{{1, 0, 0, 0, 0},
                                        {0, 1, 0, 0, 0},
                                        {0, 0, 1, 0, 0},
                                        {0, 0, 0, static_cast<Gdiplus::REAL>(opacity / 255.0), 0},
                                        {0, 0, 0, 0, 1}}};
        Gdiplus::ImageAttributes attributes;
        attributes.SetColorMatrix(&matrix);
        if (tileEdges)
            attributes.SetWrapMode(Gdiplus::WrapModeTileFlipXY, Gdiplus::Color(0xFF000000));
        graphics.DrawImage(source.get(), destination, 0, 0, bitmap->Width(), bitmap->Height(), Gdiplus::UnitPixel,
                           &attributes);
    } else {
        graphics.DrawImage(source.get(), destination, 0, 0, bitmap->Width(), bitmap->Height(), Gdiplus::UnitPixel);
    }
}

} // namespace

void DrawHighQuality(HDC target, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap, std::uint8_t opacity,
                     bool highQuality, bool tileEdges)
{
    if (bitmap == nullptr || bitmap->Empty())
        return;
    Gdiplus::Graphics graphics(target);
    DrawScaled(graphics, rect, bitmap, opacity, highQuality, tileEdges);
}

void DrawHighQuality(Cl::Graphics::TBitmap* target, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap,
                     std::uint8_t opacity, bool highQuality)
{
    if (bitmap == nullptr || bitmap->Empty() || target == nullptr || target->Empty())
        return;
    std::unique_ptr<Gdiplus::Bitmap> pixels = WrapBitmapPixels(target);
    {
        // The inner block ends the Graphics object, and with it any pending drawing, before the
        // view of the target's pixels is released.
        Gdiplus::Graphics graphics(pixels.get());
        DrawScaled(graphics, rect, bitmap, opacity, highQuality, false);
    }
}

void DrawHighQuality(Cl::Graphics::TCanvas* canvas, const Cl::Graphics::TRect& rect, Cl::Graphics::TBitmap* bitmap,
                     std::uint8_t opacity, bool highQuality)
{
    // The canvas must not be null, as its handle is taken before any check; a null or empty bitmap
    // is caught in the overload called.
    DrawHighQuality(canvas->Handle(), rect, bitmap, opacity, highQuality, false);
}

} // namespace Tarn::GDI
