// The blur against a plain, unoptimised computation of the same definition.
#include "Lumo.BlurFunctions.h"

#include "BlurReference.h"
#include "Cl.SysUtils.h"
#include "Lumo.VarHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <vector>

namespace {

using Lumo::BlurFunctions::FXBlurKernel;

using BlurReference::PlainKernel;
using BlurReference::TPlainKernel;

// Top-down rows of width * 3 bytes, no padding.
std::vector<std::uint8_t> PlainBlur(std::vector<std::uint8_t> image, int width, int height, double radius)
{
    // One kernel serves both passes, and the scratch vector is resized for each line: to width * 3
    // bytes for rows, height * 3 for columns.
    const TPlainKernel k = PlainKernel(radius);
    std::vector<std::uint8_t> out;
    // Rows go first and columns second. Each pass truncates its sums to whole bytes, so the column
    // pass works on already truncated values, and swapping the passes could change single bytes
    // that the tests compare exactly.
    for (int y = 0; y < height; ++y)
        BlurReference::PlainBlurLine(image.data() + y * width * 3, width, k, out);
    for (int x = 0; x < width; ++x) {
        // PlainBlurLine needs its pixels next to each other, so each column is gathered into a
        // line of its own, blurred there and written back.
        std::vector<std::uint8_t> column(height * 3);
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c)
                column[y * 3 + c] = image[(y * width + x) * 3 + c];
        BlurReference::PlainBlurLine(column.data(), height, k, out);
        for (int y = 0; y < height; ++y)
            for (int c = 0; c < 3; ++c)
                image[(y * width + x) * 3 + c] = column[y * 3 + c];
    }
    return image;
}

// The same size and seed give the same image each time, because the generator starts afresh from
// the seed. Tests rely on this to rebuild a source image instead of keeping a copy.
std::vector<std::uint8_t> RandomImage(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * height * 3);
    // Blocks of flat colour with noise, so that edges and flat areas both occur.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // The base is 0, 120 or 240 and changes every 7 columns and 5 rows. Adding c
                // shifts the channels against each other: at x = 7, y = 0 they start from 120, 240
                // and 0, so a mix-up of channels shows.
                const int base = ((x / 7 + y / 5 + c) % 3) * 120;
                // The noise adds 0 to 15, so the brightest block reaches exactly 255 and the cast
                // loses nothing.
                image[(y * width + x) * 3 + c] = static_cast<std::uint8_t>(std::min(255u, base + random() % 16));
            }
    return image;
}

TEST(BlurKernel, MatchesTheDefinitionWeightForWeight)
{
    // The radius enters the definition only squared, so -2.0 must give the weights of 2.0.
    for (double radius : {0.1, 0.5, 1.0, 3.0, 8.0, 17.5, 100.0, -2.0}) {
        SCOPED_TRACE(radius);
        TPlainKernel plain = PlainKernel(radius);
        FXBlurKernel kernel = Lumo::BlurFunctions::MakeGaussianKernel(radius);
        // The sizes must agree before the weights are compared, since the loop runs over the plain
        // size and both kernels are normalised again after trimming.
        ASSERT_EQ(kernel.Size, plain.Size);
        for (int j = -plain.Size; j <= plain.Size; ++j)
            EXPECT_EQ(kernel[j], plain.At(j)) << "weight " << j;
    }
}

TEST(BlurKernel, TrimsToTheWeightsThatCanChangeAByte)
{
    // Radius 1: the tail beyond 3 adds up to less than 1/510, so the loop goes on and takes the pair
    // at 3 as well, which crosses the threshold: 2 is left.
    EXPECT_EQ(Lumo::BlurFunctions::MakeGaussianKernel(1.0).Size, 2);
    // At radius 8 the pairs from 50 down to 26 add up to about 0.0014, below 1/510 (0.00196). The
    // pair at 25 crosses it, which leaves 24.
    EXPECT_EQ(Lumo::BlurFunctions::MakeGaussianKernel(8.0).Size, 24);
    // The neighbours' weights are around e^-50 here, so the sum never reaches the threshold and
    // the lower limit of 1 ends the trimming.
    EXPECT_EQ(Lumo::BlurFunctions::MakeGaussianKernel(0.1).Size, 1);
    // The curve is nearly flat: the first pair, at 50, already weighs about 0.018 and ends the
    // trimming after one step.
    EXPECT_EQ(Lumo::BlurFunctions::MakeGaussianKernel(100.0).Size, 49);
}

TEST(BlurKernel, ZeroRadiusLeavesPixelsAlone)
{
    // The expected values are written out because the plain kernel cannot supply them: it would
    // divide 0 by 0 at the centre, and the NaN would spread to all weights through the sum.
    FXBlurKernel kernel = Lumo::BlurFunctions::MakeGaussianKernel(0.0);
    EXPECT_EQ(kernel.Size, 1);
    EXPECT_EQ(kernel[1], 0.0f);
    std::vector<std::uint8_t> image = RandomImage(9, 6, 5);
    std::vector<std::uint8_t> blurred = image;
    Lumo::BlurFunctions::GaussianBlurPixels(blurred.data(), 9, 6, 9 * 3, kernel);
    EXPECT_EQ(blurred, image);
}

struct TBlurCase {
    int Width, Height;
    double Radius;
};

// GoogleTest prints the parameter of a failing case with this operator. It has to stay in the
// namespace of TBlurCase to be found.
std::ostream& operator<<(std::ostream& out, const TBlurCase& c)
{
    return out << c.Width << " x " << c.Height << ", radius " << c.Radius;
}

class BlurPixels : public testing::TestWithParam<TBlurCase> {};

TEST_P(BlurPixels, EqualsThePlainComputationByteForByte)
{
    const TBlurCase c = GetParam();
    const std::vector<std::uint8_t> image = RandomImage(c.Width, c.Height, 11);
    const std::vector<std::uint8_t> expected = PlainBlur(image, c.Width, c.Height, c.Radius);
    // The blur works in place, so it gets a copy; the untouched image is needed again for the last
    // check.
    std::vector<std::uint8_t> actual = image;
    Lumo::BlurFunctions::GaussianBlurPixels(actual.data(), c.Width, c.Height, c.Width * 3,
                                            Lumo::BlurFunctions::MakeGaussianKernel(c.Radius));
    ASSERT_EQ(actual.size(), expected.size());
    // Counting the differences keeps a failure to one number instead of a dump of both images,
    // which for 240 x 160 hold 115200 bytes each.
    int differing = 0;
    for (std::size_t i = 0; i < actual.size(); ++i)
        differing += actual[i] != expected[i];
    EXPECT_EQ(differing, 0);
    // At 0.1 and 0.15 the neighbours weigh less than 1e-9 and the centre about 1.000001, so
    // truncation gives every byte back and an unchanged image is correct. From 0.3 on a neighbour
    // weighs about 0.004 or more, enough to change bytes.
    if (c.Radius >= 0.3) {
        EXPECT_NE(actual, image) << "the blur changed nothing";
    }
}

// Small radii take the plain order of summation, the others the paired integer sums; sizes below
// the kernel's width and single rows or columns exercise the clamped edges.
INSTANTIATE_TEST_SUITE_P(Radii, BlurPixels,
                         testing::Values(TBlurCase{40, 30, 0.1}, TBlurCase{40, 30, 0.15}, TBlurCase{40, 30, 0.3},
                                         TBlurCase{40, 30, 0.5}, TBlurCase{40, 30, 1.0}, TBlurCase{40, 30, 3.0},
                                         TBlurCase{64, 48, 8.0}, TBlurCase{30, 20, 17.5}, TBlurCase{12, 9, 8.0},
                                         TBlurCase{1, 25, 3.0}, TBlurCase{25, 1, 3.0}, TBlurCase{3, 3, 60.0},
                                         TBlurCase{240, 160, 8.0}));

TEST(BlurPixels, FollowsTheStrideOfBottomUpRows)
{
    const int width = 10, height = 8, stride = 32; // 30 bytes of pixels, 2 of padding
    const std::vector<std::uint8_t> image = RandomImage(width, height, 3);
    // The filler value makes a write into the padding visible afterwards.
    std::vector<std::uint8_t> storage(stride * height, 0xAB);
    // Row 0 is stored last, as in a bottom-up bitmap.
    for (int y = 0; y < height; ++y)
        std::copy_n(image.begin() + y * width * 3, width * 3, storage.begin() + (height - 1 - y) * stride);
    // The pointer names the top row, which lies last in memory at offset 7 * 32 = 224, and the
    // negative stride leads from there down to offset 0.
    Lumo::BlurFunctions::GaussianBlurPixels(storage.data() + (height - 1) * stride, width, height, -stride,
                                            Lumo::BlurFunctions::MakeGaussianKernel(2.0));
    const std::vector<std::uint8_t> expected = PlainBlur(image, width, height, 2.0);
    for (int y = 0; y < height; ++y) {
        const auto row = storage.begin() + (height - 1 - y) * stride;
        EXPECT_TRUE(std::equal(row, row + width * 3, expected.begin() + y * width * 3)) << "row " << y;
        // Bytes 30 and 31 of each stored row are padding and must still hold the filler.
        EXPECT_EQ(row[width * 3], 0xAB) << "padding of row " << y;
        EXPECT_EQ(row[width * 3 + 1], 0xAB) << "padding of row " << y;
    }
}

TEST(BlurPixels, WhiteStaysWhite)
{
    // Rounded weights can add up to slightly less than 1, and 254.9999 would be truncated to 254.
    // The small lift of the centre weight prevents this; a sum above 255 is capped.
    for (double radius : {0.5, 1.0, 3.0, 8.0, 25.0, 100.0}) {
        std::vector<std::uint8_t> white(50 * 20 * 3, 255);
        Lumo::BlurFunctions::GaussianBlurPixels(white.data(), 50, 20, 50 * 3,
                                                Lumo::BlurFunctions::MakeGaussianKernel(radius));
        EXPECT_TRUE(std::all_of(white.begin(), white.end(), [](std::uint8_t v) { return v == 255; }))
            << "radius " << radius;
    }
}

// ---- on bitmaps ----------------------------------------------------------------------------------

using Cl::Graphics::TBitmap;
using Cl::Graphics::TPixelFormat;

// Pixels of a 24-bit bitmap as top-down rows of width * 3 bytes, without the row padding.
std::vector<std::uint8_t> PixelsOf(TBitmap& bitmap)
{
    // GDI may batch drawing calls, so they are flushed before the bitmap's memory is read
    // directly.
    GdiFlush();
    std::vector<std::uint8_t> pixels;
    // A 32-bit bitmap yields four bytes per pixel, the fourth included; any other format is read
    // as three.
    const int bytes = bitmap.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    for (int y = 0; y < bitmap.Height(); ++y) {
        // Asking for each row by its index makes the result independent of how the rows are stored
        // and padded.
        const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        pixels.insert(pixels.end(), row, row + bitmap.Width() * bytes);
    }
    return pixels;
}

// The counterpart of PixelsOf, with the same layout. The vector must hold at least width * height
// * bytes per pixel, as the copy does not check its length.
void SetPixels(TBitmap& bitmap, const std::vector<std::uint8_t>& pixels)
{
    // Drawing still pending could otherwise land on top of the new pixels.
    GdiFlush();
    const int bytes = bitmap.PixelFormat() == TPixelFormat::pf32bit ? 4 : 3;
    for (int y = 0; y < bitmap.Height(); ++y)
        std::copy_n(pixels.begin() + y * bitmap.Width() * bytes, bitmap.Width() * bytes,
                    static_cast<std::uint8_t*>(bitmap.ScanLine(y)));
}

TEST(GaussianBlur, BlursA24BitBitmapLikeThePlainComputation)
{
    // 13 pixels make rows of 39 bytes padded to 40.
    TBitmap bitmap(13, 11, TPixelFormat::pf24bit);
    // With one byte of padding per row, a blur that stepped by width * 3 would slip by a byte on
    // each row and fail the comparison.
    const std::vector<std::uint8_t> image = RandomImage(13, 11, 21);
    SetPixels(bitmap, image);
    Lumo::BlurFunctions::GaussianBlur(&bitmap, 2.5);
    EXPECT_EQ(PixelsOf(bitmap), PlainBlur(image, 13, 11, 2.5));
}

TEST(GaussianBlur, WhiteBitmapStaysWhite)
{
    TBitmap bitmap(40, 30, TPixelFormat::pf24bit);
    SetPixels(bitmap, std::vector<std::uint8_t>(40 * 30 * 3, 255));
    Lumo::BlurFunctions::GaussianBlur(&bitmap, 8);
    const std::vector<std::uint8_t> pixels = PixelsOf(bitmap);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 255; }));
}

TEST(GaussianBlur, RefusesOther32BitBitmapsAndLeavesThemAlone)
{
    TBitmap bitmap(6, 5, TPixelFormat::pf32bit);
    std::vector<std::uint8_t> image(6 * 5 * 4);
    // As 37 is odd, i * 37 modulo 256 does not repeat within these 120 bytes, so a changed or
    // moved byte shows.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37);
    SetPixels(bitmap, image);
    try {
        Lumo::BlurFunctions::GaussianBlur(&bitmap, 3);
        FAIL() << "no error";
    } catch (const Cl::SysUtils::Exception& error) {
        EXPECT_EQ(error.Message(), L"GaussianBlur only works for 24-bit bitmaps");
    }
    // The refusal has to come before anything is written, the fourth byte of each pixel included.
    EXPECT_EQ(PixelsOf(bitmap), image);
}

TEST(BlurBitmap, BlursAReducedCopyAndScalesItBack)
{
    // A 30 x 20 bitmap with factor 10 is blurred as a 4 x 4 copy (3 x 2 raised to the minimum of 4).
    auto make = [] {
        // The fixed seed makes every call return the same picture: one to blur, one to build the
        // expectation from, one as the unblurred original.
        auto bitmap = std::make_unique<TBitmap>(30, 20, TPixelFormat::pf24bit);
        SetPixels(*bitmap, RandomImage(30, 20, 8));
        return bitmap;
    };
    auto blurred = make();
    Lumo::BlurFunctions::BlurBitmap(blurred.get(), 3, 10, false);

    auto expected = make();
    TBitmap small(4, 4, TPixelFormat::pf24bit);
    // With the last argument false the reduction is a plain StretchDraw; the test below passes
    // true and expects DrawHighQuality instead. Scaling back uses DrawHighQuality in both.
    small.Canvas()->StretchDraw(RECT{0, 0, 4, 4}, expected.get());
    Lumo::BlurFunctions::GaussianBlur(&small, 3);
    Lumo::VarHelpers::DrawHighQuality(expected->Canvas()->Handle(), RECT{0, 0, 30, 20}, &small, 255, false, true);

    EXPECT_EQ(PixelsOf(*blurred), PixelsOf(*expected));
    // Guards against a blur that does nothing.
    EXPECT_NE(PixelsOf(*blurred), PixelsOf(*make()));
}

TEST(BlurBitmap, FactorBelowOneBlursAtFullSize)
{
    auto blurred = std::make_unique<TBitmap>(12, 10, TPixelFormat::pf24bit);
    SetPixels(*blurred, RandomImage(12, 10, 4));
    auto expected = std::make_unique<TBitmap>(12, 10, TPixelFormat::pf24bit);
    SetPixels(*expected, RandomImage(12, 10, 4));

    Lumo::BlurFunctions::BlurBitmap(blurred.get(), 2, 0, true);
    TBitmap copy(12, 10, TPixelFormat::pf24bit);
    // The copy has the full 12 x 10 size, yet it is still drawn there and back with
    // DrawHighQuality, so the expectation repeats both steps rather than blurring the bitmap
    // directly.
    Lumo::VarHelpers::DrawHighQuality(copy.Canvas()->Handle(), RECT{0, 0, 12, 10}, expected.get(), 255, false, true);
    Lumo::BlurFunctions::GaussianBlur(&copy, 2);
    Lumo::VarHelpers::DrawHighQuality(expected->Canvas()->Handle(), RECT{0, 0, 12, 10}, &copy, 255, false, true);
    EXPECT_EQ(PixelsOf(*blurred), PixelsOf(*expected));
}

} // namespace
