#pragma once
// TBitmap: a picture over a DIB section, 24- or 32-bit, with straight or premultiplied alpha. Part of
// the graphics unit: include Cl.Graphics.h, which brings this in.

#include "Cl.Graphics.h"

#include <windows.h>

#include <cstdint>
#include <memory>

namespace Cl::Graphics {

enum class TPixelFormat { pf24bit, pf32bit };
enum class TBitmapHandleType { bmDIB, bmDDB };
// How the fourth byte of a 32-bit pixel counts: not at all, as straight alpha, or as alpha that the
// colour channels are already multiplied with (what AlphaBlend wants).
enum class TAlphaFormat { afIgnored, afDefined, afPremultiplied };

// A bottom-up device-independent bitmap (DIB section): ScanLine(0) is the top row, rows are padded
// to four bytes, pixels are B, G, R(, A). New pixels are zero (black, fully transparent).
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, TPixelFormat format = TPixelFormat::pf24bit);
    ~TBitmap() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // A bitmap copies pixels and formats; any other picture is rendered into this one.
    void Assign(TPersistent* Source) override;

    int Width() const override { return FWidth; }
    int Height() const override { return FHeight; }
    void SetWidth(int value) { SetSize(value, FHeight); }
    void SetHeight(int value) { SetSize(FWidth, value); }
    // Keeps the overlapping top-left part of the old pixels.
    void SetSize(int width, int height);

    TPixelFormat PixelFormat() const { return FPixelFormat; }
    void SetPixelFormat(TPixelFormat value);
    TAlphaFormat AlphaFormat() const { return FAlphaFormat; }
    // Between afDefined and afPremultiplied the pixels are converted.
    void SetAlphaFormat(TAlphaFormat value);
    int BitsPerPixel() const { return FPixelFormat == TPixelFormat::pf32bit ? 32 : 24; }
    int ScanLineSize() const { return ((FWidth * BitsPerPixel() + 31) / 32) * 4; }
    // Row y counted from the top; ERangeError "Scan line index out of range" outside the bitmap.
    // A bitmap 0 pixels wide has its rows, each of no bytes.
    void* ScanLine(int y);
    const void* ScanLine(int y) const;

    TCanvas* Canvas();
    // Always a device-independent bitmap: code that needs direct pixel access may rely on it.
    TBitmapHandleType HandleType() const { return TBitmapHandleType::bmDIB; }
    HBITMAP Handle() const { return static_cast<HBITMAP>(FHandle.Get()); }
    bool HandleAllocated() const { return FHandle.Valid(); }

    // Colour-keyed transparency for bitmaps without alpha; clDefault keys the bottom-left pixel.
    TColor TransparentColor() const;
    void SetTransparentColor(TColor value) { FTransparentColor = value; }

    void Draw(TCanvas* canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) override;
    // Reads .bmp files of every depth the platform knows; uncompressed 32-bit files keep their
    // fourth byte.
    void LoadFromStream(Streams::TStream& stream) override;
    // Writes a .bmp of the current pixel format.
    void SaveToStream(Streams::TStream& stream) override;
    std::unique_ptr<TGraphic> NewInstance() const override { return std::make_unique<TBitmap>(); }
    bool SupportsPartialTransparency() const override { return UsesAlpha(); }
    void AssignToBitmap(TBitmap& dest) override { dest.Assign(this); }

    // Releases the memory device context; the canvas makes a new one when next used.
    void Dormant();

private:
    friend class TBitmapCanvas;
    void Recreate(int width, int height, TPixelFormat format, bool keepPixels);
    HDC AcquireDC();
    bool UsesAlpha() const { return FPixelFormat == TPixelFormat::pf32bit && FAlphaFormat != TAlphaFormat::afIgnored; }
    void Blend(TCanvas* canvas, const TRect& rect, int opacity);

    int FWidth = 0;
    int FHeight = 0;
    TPixelFormat FPixelFormat = TPixelFormat::pf24bit;
    TAlphaFormat FAlphaFormat = TAlphaFormat::afIgnored;
    TColor FTransparentColor = clDefault;
    std::uint8_t* FBits = nullptr;
    Handles::TGdiObject FHandle;
    Handles::TMemoryDC FDC;
    HGDIOBJ FOldBitmap = nullptr;
    std::unique_ptr<TCanvas> FCanvas;
};

} // namespace Cl::Graphics
