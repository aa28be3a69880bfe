#include "Lumo.BlurFunctions.h"

#include "Cl.SysUtils.h"
#include "Lumo.VarHelpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace Lumo::BlurFunctions {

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
        VarHelpers::DrawHighQuality(small.Canvas()->Handle(), smallRect, bitmap, 255, false, true);
    else
        small.Canvas()->StretchDraw(smallRect, bitmap);
    GaussianBlur(&small, radius);
    VarHelpers::DrawHighQuality(bitmap->Canvas()->Handle(), RECT{0, 0, bitmap->Width(), bitmap->Height()}, &small, 255,
                                false, true);
}

} // namespace Lumo::BlurFunctions
