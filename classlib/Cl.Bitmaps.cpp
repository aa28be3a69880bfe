#include "Cl.Bitmaps.h"

#include <algorithm>
#include <cstring>

namespace Cl::Graphics {

using namespace Cl::SysUtils;
using TypInfo::TClassInfo;
using TypInfo::TClassInfoBuilder;

// ---- TBitmap -----------------------------------------------------------------------------------

// The bitmap's own canvas: its context is the bitmap's memory DC with the DIB selected.
class TBitmapCanvas : public TCanvas {
public:
    explicit TBitmapCanvas(TBitmap* bitmap) : FBitmap(bitmap) {}
    void Release() { SetHandle(nullptr); }

    // Drawing changes the bitmap, whoever else listens to the canvas.
    void Changed() override
    {
        TCanvas::Changed();
        FBitmap->Changed();
    }

protected:
    void CreateHandle() override { SetHandle(FBitmap->AcquireDC()); }

private:
    TBitmap* FBitmap;
};

namespace {

std::uint8_t Premultiplied(std::uint8_t channel, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((channel * alpha + 127) / 255);
}

std::uint8_t Unpremultiplied(std::uint8_t channel, std::uint8_t alpha)
{
    if (alpha == 0)
        return 0;
    return static_cast<std::uint8_t>(std::min(255, (channel * 255 + alpha / 2) / alpha));
}

} // namespace

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height, TPixelFormat format)
{
    FPixelFormat = format;
    Recreate(width, height, format, false);
}

TBitmap::~TBitmap()
{
    FCanvas.reset();
    if (FDC && FOldBitmap)
        SelectObject(FDC.Get(), FOldBitmap);
    FDC.Reset();
    FHandle.Reset();
}

const TClassInfo& TBitmap::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TBitmap>(L"TBitmap", &TGraphic::StaticClassInfo()).Build();
    return info;
}

void TBitmap::Recreate(int width, int height, TPixelFormat format, bool keepPixels)
{
    // A bitmap may be 0 wide and 30 high on the way to its final size (Width first, then Height);
    // it simply has no pixels until both are positive.
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (static_cast<std::int64_t>(width) * height > (std::int64_t{1} << 28))
        throw EOutOfResources(L"Out of system resources");
    Handles::TGdiObject created;
    std::uint8_t* bits = nullptr;
    if (width > 0 && height > 0) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height; // positive: bottom-up
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(format == TPixelFormat::pf32bit ? 32 : 24);
        info.bmiHeader.biCompression = BI_RGB;
        void* memory = nullptr;
        created.Reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0));
        if (!created || !memory)
            throw EOutOfResources(L"Out of system resources");
        bits = static_cast<std::uint8_t*>(memory);
    }
    if (keepPixels && FBits && bits) {
        GdiFlush();
        const int oldStride = ScanLineSize();
        const int oldBytes = BitsPerPixel() / 8;
        const int newBytes = format == TPixelFormat::pf32bit ? 4 : 3;
        const int newStride = ((width * newBytes * 8 + 31) / 32) * 4;
        const int rows = std::min(height, FHeight);
        const int columns = std::min(width, FWidth);
        for (int y = 0; y < rows; ++y) {
            const std::uint8_t* from = FBits + static_cast<size_t>(FHeight - 1 - y) * oldStride;
            std::uint8_t* to = bits + static_cast<size_t>(height - 1 - y) * newStride;
            for (int x = 0; x < columns; ++x) {
                std::memcpy(to + x * newBytes, from + x * oldBytes, 3);
                if (newBytes == 4)
                    to[x * 4 + 3] = oldBytes == 4 ? from[x * 4 + 3] : 255;
            }
        }
    }
    if (FDC) {
        HGDIOBJ previous = SelectObject(FDC.Get(), created ? created.Get() : FOldBitmap);
        if (!FOldBitmap)
            FOldBitmap = previous;
    }
    FHandle = std::move(created);
    FBits = bits;
    FWidth = width;
    FHeight = height;
    FPixelFormat = format;
}

HDC TBitmap::AcquireDC()
{
    if (!FDC) {
        FDC.Reset(CreateCompatibleDC(nullptr));
        if (!FDC)
            throw EOutOfResources(L"Out of system resources");
        FOldBitmap = FHandle ? SelectObject(FDC.Get(), FHandle.Get()) : nullptr;
    }
    return FDC.Get();
}

void TBitmap::Dormant()
{
    if (FCanvas)
        static_cast<TBitmapCanvas*>(FCanvas.get())->Release();
    if (FDC && FOldBitmap)
        SelectObject(FDC.Get(), FOldBitmap);
    FOldBitmap = nullptr;
    FDC.Reset();
}

TCanvas* TBitmap::Canvas()
{
    if (!FCanvas)
        FCanvas = std::make_unique<TBitmapCanvas>(this);
    return FCanvas.get();
}

void TBitmap::SetSize(int width, int height)
{
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == FWidth && height == FHeight)
        return;
    Recreate(width, height, FPixelFormat, true);
    Changed();
}

void TBitmap::SetPixelFormat(TPixelFormat value)
{
    if (value == FPixelFormat)
        return;
    Recreate(FWidth, FHeight, value, true);
    Changed();
}

void TBitmap::SetAlphaFormat(TAlphaFormat value)
{
    if (value == FAlphaFormat)
        return;
    const TAlphaFormat old = std::exchange(FAlphaFormat, value);
    const bool premultiply = old == TAlphaFormat::afDefined && value == TAlphaFormat::afPremultiplied;
    const bool unpremultiply = old == TAlphaFormat::afPremultiplied && value == TAlphaFormat::afDefined;
    if (FPixelFormat == TPixelFormat::pf32bit && FBits && (premultiply || unpremultiply)) {
        GdiFlush();
        for (int y = 0; y < FHeight; ++y) {
            auto* pixel = static_cast<std::uint8_t*>(ScanLine(y));
            for (int x = 0; x < FWidth; ++x, pixel += 4) {
                for (int c = 0; c < 3; ++c)
                    pixel[c] = premultiply ? Premultiplied(pixel[c], pixel[3]) : Unpremultiplied(pixel[c], pixel[3]);
            }
        }
    }
    Changed();
}

void* TBitmap::ScanLine(int y)
{
    return const_cast<void*>(std::as_const(*this).ScanLine(y));
}

const void* TBitmap::ScanLine(int y) const
{
    if (y < 0 || y >= FHeight)
        throw ERangeError(L"Scan line index out of range");
    if (!FBits) {
        // Rows of a bitmap without columns hold no bytes; loops over the rows still work.
        static const std::uint8_t noPixels = 0;
        return &noPixels;
    }
    // GDI may still hold drawing calls in its batch; the caller is about to read or write the bits.
    GdiFlush();
    return FBits + static_cast<size_t>(FHeight - 1 - y) * ScanLineSize();
}

TColor TBitmap::TransparentColor() const
{
    if (FTransparentColor != clDefault || !FBits)
        return FTransparentColor;
    const auto* pixel = static_cast<const std::uint8_t*>(ScanLine(FHeight - 1));
    return MakeColor(pixel[2], pixel[1], pixel[0]);
}

void TBitmap::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    if (!Source) {
        SetSize(0, 0);
        return;
    }
    if (auto* bitmap = dynamic_cast<TBitmap*>(Source)) {
        Recreate(bitmap->FWidth, bitmap->FHeight, bitmap->FPixelFormat, false);
        if (FBits) {
            GdiFlush();
            std::memcpy(FBits, bitmap->FBits, static_cast<size_t>(ScanLineSize()) * FHeight);
        }
        FAlphaFormat = bitmap->FAlphaFormat;
        FTransparent = bitmap->FTransparent;
        FTransparentColor = bitmap->FTransparentColor;
        Changed();
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        graphic->AssignToBitmap(*this);
        Changed();
        return;
    }
    TGraphic::Assign(Source);
}

void TBitmap::Blend(TCanvas* canvas, const TRect& rect, int opacity)
{
    // AlphaBlend neither mirrors nor reads straight alpha: both get a prepared copy.
    const bool flipX = rect.right < rect.left;
    const bool flipY = rect.bottom < rect.top;
    if (flipX || flipY || FAlphaFormat == TAlphaFormat::afDefined) {
        TBitmap copy(FWidth, FHeight, FPixelFormat);
        copy.FAlphaFormat = FAlphaFormat;
        GdiFlush();
        const int bytes = BitsPerPixel() / 8;
        for (int y = 0; y < FHeight; ++y) {
            const auto* from = static_cast<const std::uint8_t*>(ScanLine(flipY ? FHeight - 1 - y : y));
            auto* to = static_cast<std::uint8_t*>(copy.ScanLine(y));
            for (int x = 0; x < FWidth; ++x)
                std::memcpy(to + x * bytes, from + (flipX ? FWidth - 1 - x : x) * bytes, bytes);
        }
        copy.SetAlphaFormat(UsesAlpha() ? TAlphaFormat::afPremultiplied : TAlphaFormat::afIgnored);
        const TRect normal = Rect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                  std::max(rect.left, rect.right), std::max(rect.top, rect.bottom));
        copy.Blend(canvas, normal, opacity);
        return;
    }
    BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(opacity), static_cast<BYTE>(UsesAlpha() ? AC_SRC_ALPHA : 0)};
    AlphaBlend(canvas->Handle(), rect.left, rect.top, RectWidth(rect), RectHeight(rect), AcquireDC(), 0, 0, FWidth,
               FHeight, blend);
}

void TBitmap::Draw(TCanvas* canvas, const TRect& rect)
{
    if (Empty() || !canvas)
        return;
    if (UsesAlpha()) {
        Blend(canvas, rect, 255);
        return;
    }
    HDC target = canvas->Handle();
    HDC source = AcquireDC();
    if (FTransparent) {
        const bool flipped = rect.right < rect.left || rect.bottom < rect.top;
        if (!flipped) {
            TransparentBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, FWidth,
                           FHeight, static_cast<UINT>(ColorToRGB(TransparentColor())));
            return;
        }
        // TransparentBlt cannot mirror: mirror first, then key.
        TBitmap mirrored(FWidth, FHeight, FPixelFormat);
        mirrored.FTransparent = true;
        mirrored.FTransparentColor = TransparentColor();
        SetStretchBltMode(mirrored.AcquireDC(), COLORONCOLOR);
        StretchBlt(mirrored.AcquireDC(), rect.right < rect.left ? FWidth - 1 : 0,
                   rect.bottom < rect.top ? FHeight - 1 : 0, rect.right < rect.left ? -FWidth : FWidth,
                   rect.bottom < rect.top ? -FHeight : FHeight, source, 0, 0, FWidth, FHeight, SRCCOPY);
        mirrored.Draw(canvas, Rect(std::min(rect.left, rect.right), std::min(rect.top, rect.bottom),
                                   std::max(rect.left, rect.right), std::max(rect.top, rect.bottom)));
        return;
    }
    SetStretchBltMode(target, COLORONCOLOR);
    StretchBlt(target, rect.left, rect.top, RectWidth(rect), RectHeight(rect), source, 0, 0, FWidth, FHeight,
               canvas->CopyMode());
}

void TBitmap::DrawTransparent(TCanvas* canvas, const TRect& rect, std::uint8_t opacity)
{
    if (Empty() || !canvas)
        return;
    if (opacity == 255)
        Draw(canvas, rect);
    else
        Blend(canvas, rect, opacity);
}

void TBitmap::LoadFromStream(Streams::TStream& stream)
{
    const std::vector<std::uint8_t> file = stream.ReadRemaining();
    const auto invalid = [] { return EInvalidGraphic(L"Bitmap image is not valid"); };
    if (file.size() < sizeof(BITMAPFILEHEADER) + sizeof(BITMAPCOREHEADER) || file[0] != 'B' || file[1] != 'M')
        throw invalid();
    BITMAPFILEHEADER header;
    std::memcpy(&header, file.data(), sizeof header);
    const std::uint8_t* info = file.data() + sizeof(BITMAPFILEHEADER);
    const size_t infoAvailable = file.size() - sizeof(BITMAPFILEHEADER);
    DWORD infoSize;
    std::memcpy(&infoSize, info, sizeof infoSize);
    if (infoSize > infoAvailable || header.bfOffBits > file.size() || header.bfOffBits < sizeof(header) + infoSize)
        throw invalid();
    // The platform's own DIB reader handles every variant; the old core header is widened first.
    std::vector<std::uint8_t> packed(info, file.data() + header.bfOffBits);
    if (infoSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core;
        std::memcpy(&core, info, sizeof core);
        BITMAPINFOHEADER wide{};
        wide.biSize = sizeof wide;
        wide.biWidth = core.bcWidth;
        wide.biHeight = core.bcHeight;
        wide.biPlanes = 1;
        wide.biBitCount = core.bcBitCount;
        wide.biCompression = BI_RGB;
        std::vector<std::uint8_t> widened(reinterpret_cast<std::uint8_t*>(&wide),
                                          reinterpret_cast<std::uint8_t*>(&wide) + sizeof wide);
        for (size_t i = sizeof core; i + 3 <= packed.size(); i += 3) {
            widened.insert(widened.end(), packed.begin() + static_cast<std::ptrdiff_t>(i),
                           packed.begin() + static_cast<std::ptrdiff_t>(i + 3));
            widened.push_back(0);
        }
        packed = std::move(widened);
    } else if (infoSize < sizeof(BITMAPINFOHEADER)) {
        throw invalid();
    }
    BITMAPINFOHEADER bih;
    std::memcpy(&bih, packed.data(), sizeof bih);
    const std::int64_t width = bih.biWidth;
    const std::int64_t height = bih.biHeight < 0 ? -static_cast<std::int64_t>(bih.biHeight) : bih.biHeight;
    if (width <= 0 || height <= 0 || width > 32768 || height > 32768 || bih.biPlanes != 1)
        throw invalid();
    // The platform's reader takes the colour table and the masks from behind the header: they
    // must be there, or it would read past our buffer.
    const std::uint32_t declaredSize = infoSize == sizeof(BITMAPCOREHEADER) ? sizeof(BITMAPINFOHEADER) : infoSize;
    const std::uint64_t maxColors = bih.biBitCount <= 8 ? (std::uint64_t{1} << bih.biBitCount) : 256;
    const std::uint64_t colors =
        bih.biClrUsed ? bih.biClrUsed : (bih.biBitCount <= 8 ? std::uint64_t{1} << bih.biBitCount : 0);
    const std::uint64_t masks = declaredSize == sizeof(BITMAPINFOHEADER) && bih.biCompression == BI_BITFIELDS ? 12 : 0;
    if (colors > maxColors || declaredSize + masks + colors * 4 > packed.size())
        throw invalid();
    const std::uint8_t* bits = file.data() + header.bfOffBits;
    const size_t bitsAvailable = file.size() - header.bfOffBits;
    const bool compressed = bih.biCompression == BI_RLE8 || bih.biCompression == BI_RLE4;
    const size_t stride = static_cast<size_t>((width * bih.biBitCount + 31) / 32) * 4;
    const size_t needed = compressed ? bih.biSizeImage : stride * static_cast<size_t>(height);
    if (needed == 0 || needed > bitsAvailable)
        throw invalid();

    const bool plain32 = bih.biBitCount == 32 && (bih.biCompression == BI_RGB || bih.biCompression == BI_BITFIELDS);
    TBitmap loaded(static_cast<int>(width), static_cast<int>(height),
                   plain32 ? TPixelFormat::pf32bit : TPixelFormat::pf24bit);
    if (plain32 && bih.biCompression == BI_RGB) {
        // Keep the fourth byte: it is the alpha channel of 32-bit pictures.
        for (int y = 0; y < height; ++y) {
            const int fileRow = bih.biHeight < 0 ? y : static_cast<int>(height) - 1 - y;
            std::memcpy(loaded.ScanLine(y), bits + stride * static_cast<size_t>(fileRow), stride);
        }
    } else {
        const int rows = static_cast<int>(height);
        if (!SetDIBitsToDevice(loaded.AcquireDC(), 0, 0, static_cast<DWORD>(width), static_cast<DWORD>(height), 0, 0, 0,
                               static_cast<UINT>(rows), bits, reinterpret_cast<BITMAPINFO*>(packed.data()),
                               DIB_RGB_COLORS))
            throw invalid();
        GdiFlush();
    }
    Assign(&loaded);
}

void TBitmap::SaveToStream(Streams::TStream& stream)
{
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = FWidth;
    info.biHeight = FHeight;
    info.biPlanes = 1;
    info.biBitCount = static_cast<WORD>(BitsPerPixel());
    info.biCompression = BI_RGB;
    const DWORD imageSize = static_cast<DWORD>(ScanLineSize()) * static_cast<DWORD>(FHeight);
    info.biSizeImage = imageSize;
    BITMAPFILEHEADER header{};
    header.bfType = 0x4D42;
    header.bfOffBits = sizeof header + sizeof info;
    header.bfSize = header.bfOffBits + imageSize;
    stream.WriteBuffer(&header, sizeof header);
    stream.WriteBuffer(&info, sizeof info);
    if (FBits) {
        GdiFlush();
        stream.WriteBuffer(FBits, imageSize);
    }
}

} // namespace Cl::Graphics
