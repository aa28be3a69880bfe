#pragma once
// PNG pictures, decoded by our own code on zlib's inflate: every colour type and bit depth, Adam7
// interlacing, tRNS transparency, CRC checks. The pixels end up in a 32-bit premultiplied bitmap
// (what the canvas blends); the straight (unmultiplied) RGBA values stay available.

#include "Cl.Graphics.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Cl::PngImage {

using Graphics::TBitmap;
using Graphics::TCanvas;
using Graphics::TRect;

// What the decoder made of a file: straight RGBA, 8 bits per channel, top row first.
struct TPngPixels {
    int Width = 0;
    int Height = 0;
    int BitDepth = 0;
    int ColorType = 0;
    bool Interlaced = false;
    // The file can hold transparency: an alpha channel or a tRNS chunk.
    bool HasAlpha = false;
    std::vector<std::uint8_t> Rgba;
};

// EInvalidGraphic with the reason when the file is not a PNG, is damaged or truncated.
TPngPixels DecodePng(std::span<const std::uint8_t> file);
// A plain RGBA 8-bit PNG of straight pixels.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);

class TPngImage : public Graphics::TGraphic {
public:
    TPngImage();

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // From another PNG, or from a bitmap (a 32-bit one with its alpha).
    void Assign(Classes::TPersistent* Source) override;

    int Width() const override { return FBitmap.Width(); }
    int Height() const override { return FBitmap.Height(); }
    bool SupportsPartialTransparency() const override { return true; }
    void Draw(TCanvas* canvas, const TRect& rect) override;
    void DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity) override;
    void LoadFromStream(Streams::TStream& stream) override;
    void SaveToStream(Streams::TStream& stream) override;
    std::unique_ptr<Graphics::TGraphic> NewInstance() const override { return std::make_unique<TPngImage>(); }
    void AssignToBitmap(TBitmap& dest) override { dest.Assign(&FBitmap); }

    // The 32-bit premultiplied pixels.
    const TBitmap& Bitmap() const { return FBitmap; }
    // Straight 0xAARRGGBB of a pixel (ERangeError outside).
    std::uint32_t Pixel(int x, int y) const;
    const std::vector<std::uint8_t>& StraightRgba() const { return FStraight; }
    bool HasAlpha() const { return FHasAlpha; }
    int BitDepth() const { return FBitDepth; }
    int ColorType() const { return FColorType; }
    bool Interlaced() const { return FInterlaced; }

private:
    void SetPixels(TPngPixels pixels);

    TBitmap FBitmap;
    std::vector<std::uint8_t> FStraight;
    bool FHasAlpha = false;
    int FBitDepth = 0;
    int FColorType = 0;
    bool FInterlaced = false;
};

} // namespace Cl::PngImage
