#include "Lumo.Graphics.h"

#include "Cl.ExtCtrls.h"
#include "Cl.Math.h"
#include "Cl.SysUtils.h"
#include "Lumo.GDI.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace Lumo::Graphics {

// ---- blur ---------------------------------------------------------------------------------------

FXBlurKernel MakeGaussianKernel(double radius)
{
    FXBlurKernel kernel;
    constexpr int maxSize = FXBlurKernel::MaxSize;
    // 0 / 0 at the centre would poison every weight; the limit of a shrinking radius is no spread.
    const bool spread = radius > 0 || radius < 0;
    for (int j = -maxSize; j <= maxSize; ++j) {
        if (spread) {
            const double temp = j / radius;
            kernel[j] = static_cast<float>(std::exp(-temp * temp / 2));
        } else {
            kernel[j] = j == 0 ? 1.0f : 0.0f;
        }
    }
    double sum = 0;
    for (int j = -maxSize; j <= maxSize; ++j)
        sum += kernel[j];
    for (int j = -maxSize; j <= maxSize; ++j)
        kernel[j] = static_cast<float>(kernel[j] / sum);

    // Drop the outer weights while together they could not move a byte by half a step.
    const double delta = 1.0 / (2 * 255.0);
    int size = maxSize;
    double trimmed = 0;
    while (trimmed < delta && size > 1) {
        trimmed += 2.0 * kernel[size];
        --size;
    }
    kernel.Size = static_cast<std::uint8_t>(size);

    sum = 0;
    for (int j = -size; j <= size; ++j)
        sum += kernel[j];
    for (int j = -size; j <= size; ++j)
        kernel[j] = static_cast<float>(kernel[j] / sum);
    // Lifts an all-white area to a sum of at least 255 despite the rounding of the weights.
    kernel[0] = static_cast<float>(kernel[0] + 0.000001);
    return kernel;
}

namespace {

// Every weight is a float, so a weight times a byte is a multiple of the smallest weight's last bit.
// When the largest possible sum (255 times all weights) still fits the 53 bits of a double in those
// units, every product and every partial sum is an exact integer multiple of that unit: the double
// sums come out the same in any order and grouping. Then the blur may pair the two pixels that share
// a weight and add them as integers first. Otherwise it keeps the plain order of the sum.
bool SumsAreExact(const FXBlurKernel& kernel)
{
    const int size = kernel.Size;
    int lowestBit = std::numeric_limits<int>::min();
    for (int k = -size; k <= size; ++k) {
        const float w = kernel[k];
        if (!std::isfinite(w) || w < 0)
            return false;
        if (w == 0)
            continue;
        int exponent = 0;
        std::frexp(w, &exponent);
        // w = m * 2^(exponent - 24) with a 24-bit integer m.
        lowestBit = std::max(lowestBit, 24 - exponent);
    }
    if (lowestBit == std::numeric_limits<int>::min())
        return true;
    if (lowestBit > 60)
        return false;
    double units = 0; // the weights in units of 2^-lowestBit: integers below 2^61, exact in a double
    for (int k = -size; k <= size; ++k)
        units += std::ldexp(static_cast<double>(kernel[k]), lowestBit);
    return units * 255 < 9007199254740992.0; // 2^53
}

bool IsSymmetric(const FXBlurKernel& kernel)
{
    for (int k = 1; k <= kernel.Size; ++k)
        if (kernel[k] != kernel[-k])
            return false;
    return true;
}

inline std::uint8_t ToByte(double sum)
{
    if (sum < 0)
        return 0;
    if (sum >= 255)
        return 255;
    return static_cast<std::uint8_t>(static_cast<int>(sum));
}

// One blur pass along a line of `count` channel values whose neighbours lie `step` values apart.
// `source` points at the line's first value inside a buffer that has size * step values of edge
// padding on both sides (the clamped edge pixels), so the inner loops need no bounds tests.
class TLineBlur {
public:
    TLineBlur(const FXBlurKernel& kernel)
        : FKernel(kernel), FSize(kernel.Size), FPaired(SumsAreExact(kernel) && IsSymmetric(kernel))
    {
    }

    // rows(k) gives the source line at offset k (-size..size) from the one being computed.
    template <class TRowAt> void Blur(std::size_t count, std::vector<double>& sums, TRowAt rows, std::uint8_t* target)
    {
        // A piece of the line at a time, so that its sums stay in the first-level cache while every
        // weight passes over them.
        constexpr std::size_t piece = 384;
        sums.resize(piece);
        double* acc = sums.data();
        for (std::size_t start = 0; start < count; start += piece) {
            const std::size_t n = std::min(piece, count - start);
            if (FPaired) {
                const double w0 = FKernel[0];
                const std::uint8_t* centre = rows(0) + start;
                for (std::size_t i = 0; i < n; ++i)
                    acc[i] = w0 * centre[i];
                for (int k = 1; k <= FSize; ++k) {
                    const double w = FKernel[k];
                    const std::uint8_t* a = rows(-k) + start;
                    const std::uint8_t* b = rows(k) + start;
                    for (std::size_t i = 0; i < n; ++i)
                        acc[i] += w * static_cast<double>(static_cast<int>(a[i]) + static_cast<int>(b[i]));
                }
            } else {
                // The pixel at j - k carries weight k, summed from -size up, exactly as defined.
                std::fill_n(acc, n, 0.0);
                for (int k = -FSize; k <= FSize; ++k) {
                    const double w = FKernel[k];
                    const std::uint8_t* p = rows(-k) + start;
                    for (std::size_t i = 0; i < n; ++i)
                        acc[i] += w * static_cast<double>(p[i]);
                }
            }
            for (std::size_t i = 0; i < n; ++i)
                target[start + i] = ToByte(acc[i]);
        }
    }

private:
    const FXBlurKernel& FKernel;
    int FSize;
    bool FPaired;
};

} // namespace

void GaussianBlurPixels(std::uint8_t* bits, int width, int height, std::ptrdiff_t stride, const FXBlurKernel& kernel)
{
    if (bits == nullptr || width <= 0 || height <= 0)
        return;
    const int size = std::clamp<int>(kernel.Size, 0, FXBlurKernel::MaxSize);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    TLineBlur blur(kernel);
    std::vector<double> sums;

    // Rows: each row is copied between size clamped edge pixels on either side.
    std::vector<std::uint8_t> padded((static_cast<std::size_t>(width) + 2 * size) * 3);
    const std::ptrdiff_t pixel = 3;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bits + y * stride;
        std::uint8_t* middle = padded.data() + static_cast<std::size_t>(size) * 3;
        std::memcpy(middle, row, rowBytes);
        for (int i = 1; i <= size; ++i) {
            std::memcpy(middle - i * pixel, row, 3);
            std::memcpy(middle + rowBytes + (i - 1) * pixel, row + rowBytes - 3, 3);
        }
        blur.Blur(
            rowBytes, sums, [&](int k) { return middle + k * pixel; }, row);
    }

    // Columns: computed a whole row of columns at a time from a copy of the row-blurred pixels, which
    // gives each column the same sums as blurring it on its own, with the rows read in memory order.
    std::vector<std::uint8_t> copy(rowBytes * static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(copy.data() + rowBytes * y, bits + y * stride, rowBytes);
    for (int y = 0; y < height; ++y) {
        auto rowAt = [&](int k) {
            const int source = std::clamp(y + k, 0, height - 1);
            return copy.data() + rowBytes * static_cast<std::size_t>(source);
        };
        blur.Blur(rowBytes, sums, rowAt, bits + y * stride);
    }
}

void GaussianBlur(Cl::Graphics::TBitmap* bitmap, double radius)
{
    if (bitmap->PixelFormat() != Cl::Graphics::TPixelFormat::pf24bit)
        throw Cl::SysUtils::EInvalidGraphic(L"GaussianBlur only works for 24-bit bitmaps");
    if (bitmap->Empty())
        return;
    GdiFlush(); // GDI may still be writing to the pixels
    auto* top = static_cast<std::uint8_t*>(bitmap->ScanLine(0));
    const std::ptrdiff_t stride =
        bitmap->Height() > 1 ? static_cast<std::uint8_t*>(bitmap->ScanLine(1)) - top : bitmap->ScanLineSize();
    GaussianBlurPixels(top, bitmap->Width(), bitmap->Height(), stride, MakeGaussianKernel(radius));
}

void BlurBitmap(Cl::Graphics::TBitmap* bitmap, double radius, int factor, bool highQuality)
{
    if (bitmap->Empty())
        return;
    factor = std::max(factor, 1);
    Cl::Graphics::TBitmap small(std::max(bitmap->Width() / factor, 4), std::max(bitmap->Height() / factor, 4),
                                Cl::Graphics::TPixelFormat::pf24bit);
    const RECT smallRect{0, 0, small.Width(), small.Height()};
    if (highQuality)
        GDI::DrawHighQuality(small.Canvas()->Handle(), smallRect, bitmap, 255, false, true);
    else
        small.Canvas()->StretchDraw(smallRect, bitmap);
    GaussianBlur(&small, radius);
    GDI::DrawHighQuality(bitmap->Canvas()->Handle(), RECT{0, 0, bitmap->Width(), bitmap->Height()}, &small, 255, false,
                         true);
}

// ---- picture placement --------------------------------------------------------------------------

namespace {

int Scaled(int size, int from, int to)
{
    return static_cast<int>(Cl::Math::Trunc(static_cast<double>(size) / from * to));
}

void MoveRect(RECT& rect, int dx, int dy)
{
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// Fill covers the rectangle, Fit stays inside it; both keep the picture's proportions and the
// rectangle's top-left corner.
RECT Proportional(const RECT& r, int gw, int gh, bool cover)
{
    RECT t = r;
    const int rw = r.right - r.left;
    const int rh = r.bottom - r.top;
    const int h = Scaled(rw, gw, gh);
    if (cover ? rh <= h : h <= rh)
        t.bottom = t.top + h;
    else
        t.right = t.left + Scaled(rh, gh, gw);
    return t;
}

} // namespace

std::vector<RECT> GetDrawModeRects(const RECT& rect, int graphicWidth, int graphicHeight, TDrawMode mode, int margin)
{
    std::vector<RECT> rects;
    if (graphicWidth <= 0 || graphicHeight <= 0)
        return rects;
    const int gw = graphicWidth;
    const int gh = graphicHeight;
    const RECT& r = rect;
    const int rw = r.right - r.left;
    const int rh = r.bottom - r.top;
    RECT t = r;
    switch (mode) {
    case TDrawMode::Fill:
        t = Proportional(r, gw, gh, true);
        break;
    case TDrawMode::Fit:
        t = Proportional(r, gw, gh, false);
        break;
    case TDrawMode::Stretch:
        break;
    case TDrawMode::Center: {
        const int cx = (r.left + r.right) / 2;
        const int cy = (r.top + r.bottom) / 2;
        t = RECT{cx - gw / 2, cy - gh / 2, cx + gw / 2, cy + gh / 2};
        break;
    }
    case TDrawMode::CenterFill:
    case TDrawMode::Center3Fill: {
        t = Proportional(r, gw, gh, true);
        const int parts = mode == TDrawMode::CenterFill ? 2 : 3;
        MoveRect(t, -((t.right - t.left) - rw) / parts, -((t.bottom - t.top) - rh) / parts);
        break;
    }
    case TDrawMode::CenterFit:
        t = Proportional(r, gw, gh, false);
        MoveRect(t, (rw - (t.right - t.left)) / 2, (rh - (t.bottom - t.top)) / 2);
        break;
    case TDrawMode::Normal:
        t = RECT{r.left, r.top, r.left + gw, r.top + gh};
        break;
    case TDrawMode::Tile:
        for (int y = r.top; y < r.bottom; y += gh)
            for (int x = r.left; x < r.right; x += gw)
                rects.push_back(RECT{x, y, x + gw, y + gh});
        if (rects.empty())
            rects.push_back(RECT{r.left, r.top, r.left + gw, r.top + gh});
        break;
    }
    if (mode != TDrawMode::Tile)
        rects.push_back(t);
    if (margin != 0)
        for (RECT& each : rects) {
            each.left += margin;
            each.top += margin;
            each.right -= margin;
            each.bottom -= margin;
        }
    return rects;
}

std::vector<RECT> GetDrawModeRects(const RECT& rect, Cl::Graphics::TGraphic* graphic, TDrawMode mode, int margin)
{
    if (graphic == nullptr || graphic->Empty())
        return {};
    return GetDrawModeRects(rect, graphic->Width(), graphic->Height(), mode, margin);
}

void DrawGraphicInRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, Cl::Graphics::TGraphic* graphic, TDrawMode mode,
                       int margin)
{
    for (const RECT& target : GetDrawModeRects(rect, graphic, mode, margin))
        canvas->StretchDraw(target, graphic);
}

// ---- text ---------------------------------------------------------------------------------------

std::vector<std::wstring> SplitByDelimiters(const std::wstring& text, const std::wstring& delimiter)
{
    std::vector<std::wstring> pieces;
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::wstring::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

namespace {

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    std::size_t at = 0;
    while ((at = text.find(from, at)) != std::wstring::npos) {
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

} // namespace

std::vector<std::wstring> WrapTextLines(const std::wstring& text, int width, const FXTextMeasure& measure)
{
    std::wstring normal = text;
    ReplaceAll(normal, L"\n\r", L"\r");
    std::replace(normal.begin(), normal.end(), L'\n', L'\r');

    std::vector<std::wstring> words = SplitByDelimiters(normal, L" ");
    for (std::size_t i = 0; i + 1 < words.size(); ++i)
        words[i] += L' ';

    // Line breaks become items of their own between the pieces of the word around them. Empty pieces
    // carry no text and are left out: they could only open a spurious empty line after a word that
    // is wider than the rectangle.
    std::vector<std::wstring> items;
    for (const std::wstring& word : words) {
        std::size_t start = 0;
        for (;;) {
            const std::size_t cr = word.find(L'\r', start);
            const std::wstring piece = word.substr(start, cr == std::wstring::npos ? std::wstring::npos : cr - start);
            if (!piece.empty())
                items.push_back(piece);
            if (cr == std::wstring::npos)
                break;
            items.emplace_back(L"\r");
            start = cr + 1;
        }
    }

    std::vector<std::wstring> lines(1);
    int used = 0;
    for (const std::wstring& item : items) {
        if (item == L"\r") {
            lines.emplace_back();
            used = 0;
            continue;
        }
        const int itemWidth = measure(item);
        if (width < used + itemWidth) {
            lines.emplace_back();
            used = 0;
        }
        lines.back() += item;
        used += itemWidth;
    }
    return lines;
}

std::vector<std::wstring> WrapTextLines(Cl::Graphics::TCanvas* canvas, const std::wstring& text, const RECT& rect)
{
    return WrapTextLines(text, rect.right - rect.left,
                         [canvas](const std::wstring& item) { return canvas->TextWidth(item); });
}

int GetLineHeight(Cl::Graphics::TCanvas* canvas, const std::wstring& text)
{
    const int height = canvas->TextHeight(text);
    return height != 0 ? height : canvas->TextHeight(L"|");
}

namespace {

using Cl::Graphics::TTextFormat;
using Cl::Graphics::TTextFormats;
using Types::FXTextFlag;
using Types::FXTextFlags;

RECT Shrunk(const RECT& rect, int margin)
{
    return RECT{rect.left + margin, rect.top + margin, rect.right - margin, rect.bottom - margin};
}

// Auto wraps only text that does not fit on one line.
FXTextFlags EffectiveFlags(Cl::Graphics::TCanvas* canvas, const RECT& rect, const std::wstring& text, FXTextFlags flags)
{
    if (flags.Contains(FXTextFlag::Auto) && canvas->TextWidth(text) > rect.right - rect.left)
        flags.Include(FXTextFlag::WordWrap);
    return flags;
}

TTextFormat Formats(FXTextFlags flags)
{
    const bool wrapped = flags.Contains(FXTextFlag::WordWrap);
    TTextFormat format;
    if (!wrapped) {
        format.Include(TTextFormats::tfSingleLine);
        if (flags.Contains(FXTextFlag::VerticalCenter))
            format.Include(TTextFormats::tfVerticalCenter);
        if (flags.Contains(FXTextFlag::Bottom))
            format.Include(TTextFormats::tfBottom);
    } else if (flags.Contains(FXTextFlag::Left)) {
        format.Include(TTextFormats::tfLeft);
    }
    if (flags.Contains(FXTextFlag::Center))
        format.Include(TTextFormats::tfCenter);
    if (flags.Contains(FXTextFlag::Right))
        format.Include(TTextFormats::tfRight);
    if (flags.Contains(FXTextFlag::NoClip))
        format.Include(TTextFormats::tfNoClip);
    if (flags.Contains(FXTextFlag::TrimPath))
        format.Include(TTextFormats::tfPathEllipsis);
    if (flags.Contains(FXTextFlag::TrimCutoff))
        format.Include(TTextFormats::tfEndEllipsis);
    if (flags.Contains(FXTextFlag::TrimWord))
        format.Include(TTextFormats::tfWordEllipsis);
    if (!flags.Contains(FXTextFlag::ShowAccelChar))
        format.Include(TTextFormats::tfNoPrefix);
    return format;
}

// The top of a block of wrapped lines of the given total height.
int BlockTop(const RECT& rect, FXTextFlags flags, int total)
{
    const int height = rect.bottom - rect.top;
    int y = 0;
    if (flags.Contains(FXTextFlag::VerticalCenter))
        y = static_cast<int>(Cl::Math::Round(height / 2.0 - total / 2.0));
    if (flags.Contains(FXTextFlag::Bottom))
        y = height - (y + total);
    return y + rect.top;
}

} // namespace

void DrawTextRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, const std::wstring& text, FXTextFlags flags,
                  int margin)
{
    const RECT area = margin != 0 ? Shrunk(rect, margin) : rect;
    if (text.empty())
        return;
    flags = EffectiveFlags(canvas, area, text, flags);
    const TTextFormat format = Formats(flags);
    if (!flags.Contains(FXTextFlag::WordWrap)) {
        RECT target = area;
        canvas->TextRect(target, text, format);
        return;
    }
    const std::vector<std::wstring> lines = WrapTextLines(canvas, text, area);
    int total = 0;
    if (flags.Contains(FXTextFlag::VerticalCenter) || flags.Contains(FXTextFlag::Bottom))
        for (const std::wstring& line : lines)
            total += GetLineHeight(canvas, line);
    int y = BlockTop(area, flags, total);
    for (const std::wstring& line : lines) {
        const int h = GetLineHeight(canvas, line);
        RECT target{area.left, y, area.right, y + h};
        canvas->TextRect(target, line, format);
        y += h;
    }
}

RECT GetTextRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, const std::wstring& text, FXTextFlags flags,
                 int margin)
{
    RECT area = margin != 0 ? Shrunk(rect, margin) : rect;
    if (text.empty())
        return area;
    flags = EffectiveFlags(canvas, area, text, flags);
    if (!flags.Contains(FXTextFlag::WordWrap))
        return area;
    const std::vector<std::wstring> lines = WrapTextLines(canvas, text, area);
    // The block is placed by the lines' plain text heights but is as tall as their line heights,
    // which differ only for empty lines.
    int plain = 0;
    int tall = 0;
    for (const std::wstring& line : lines) {
        plain += canvas->TextHeight(line);
        tall += GetLineHeight(canvas, line);
    }
    area.top = BlockTop(area, flags, plain);
    area.bottom = area.top + tall;
    return area;
}

int GetFontHeightToFit(Cl::Graphics::TCanvas* canvas, const std::wstring& text, int width, int height)
{
    if (text.empty())
        return 0;
    Cl::Graphics::TFont* font = canvas->Font();
    font->SetHeight(-10);
    SIZE extent{};
    do {
        font->SetHeight(font->Height() - 1);
        extent = canvas->TextExtent(text);
    } while (extent.cx < width && extent.cy < height);
    do {
        font->SetHeight(font->Height() + 1);
        extent = canvas->TextExtent(text);
    } while (!(extent.cx <= width && extent.cy <= height) && font->Height() < 1);
    return font->Height();
}

// ---- timers -------------------------------------------------------------------------------------

void ResetTimer(Cl::ExtCtrls::TTimer* timer)
{
    timer->SetEnabled(false);
    timer->SetEnabled(true);
}

} // namespace Lumo::Graphics
