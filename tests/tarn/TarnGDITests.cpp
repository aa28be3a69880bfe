// The utility library's high-quality bitmap drawing, on bitmaps it drew.
#include "Tarn.GDI.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TPixelFormat;

// GoogleTest calls SetUp once before the first test and TearDown once after the last, so GDI+ is
// running whenever a test below draws.
class TGdiPlusEnvironment : public testing::Environment {
public:
    void SetUp() override { Tarn::GDI::StartGdiPlus(); }
    void TearDown() override { Tarn::GDI::StopGdiPlus(); }
};
// Registration happens while globals are initialised, before the tests run. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const testing::Environment* const GdiPlus = testing::AddGlobalTestEnvironment(new TGdiPlusEnvironment);

using TRGB = std::array<int, 3>;

// Rows of a 24-bit bitmap hold blue, green, red, so the bytes are read backwards to give red
// first. Pixel x = 2 starts at byte 6. The offset is right only for pf24bit, and x and y must lie
// inside the bitmap.
TRGB Pixel(TBitmap& bitmap, int x, int y)
{
    // GDI may batch drawing calls, so pending ones must finish before the pixel memory is read
    // directly.
    GdiFlush();
    const auto* p = static_cast<const std::uint8_t*>(bitmap.ScanLine(y)) + x * 3;
    return TRGB{p[2], p[1], p[0]};
}

void SetPixel(TBitmap& bitmap, int x, int y, TRGB color)
{
    GdiFlush();
    auto* p = static_cast<std::uint8_t*>(bitmap.ScanLine(y)) + x * 3;
    p[0] = static_cast<std::uint8_t>(color[2]);
    p[1] = static_cast<std::uint8_t>(color[1]);
    p[2] = static_cast<std::uint8_t>(color[0]);
}

std::unique_ptr<TBitmap> Filled(int width, int height, TRGB color)
{
    auto bitmap = std::make_unique<TBitmap>(width, height, TPixelFormat::pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            SetPixel(*bitmap, x, y, color);
    return bitmap;
}

const TRGB Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Gray{128, 128, 128};

// A 10 x 10 picture of four 5 x 5 quadrants, drawn into a 20 x 20 target through rect: the colours
// at the quadrants' centres tell where each part of the picture went.
std::vector<TRGB> Quadrants(RECT rect)
{
    // Every pixel is overwritten below, so the red fill only provides the bitmap.
    auto picture = Filled(10, 10, Red);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            SetPixel(*picture, x, y, y < 5 ? (x < 5 ? Red : Green) : (x < 5 ? Blue : White));
    // Doubling the size makes each quadrant 10 x 10, with seams between pixels 9 and 10. The
    // samples at 5 and 14 lie well away from them, where smoothing does not blend neighbouring
    // colours.
    auto target = Filled(20, 20, Gray);
    Tarn::GDI::DrawHighQuality(target->Canvas(), rect, picture.get(), 255, true);
    return {Pixel(*target, 5, 5), Pixel(*target, 14, 5), Pixel(*target, 5, 14), Pixel(*target, 14, 14)};
}

TEST(TarnDrawHighQuality, ExchangedEdgesMirrorThePicture)
{
    EXPECT_EQ(Quadrants(RECT{0, 0, 20, 20}), (std::vector<TRGB>{Red, Green, Blue, White}));
    // With left = 20 and right = 0, the picture's first column lands at the target's right edge,
    // so the sample at (5, 5) shows the green top right quadrant.
    EXPECT_EQ(Quadrants(RECT{20, 0, 0, 20}), (std::vector<TRGB>{Green, Red, White, Blue})) << "left and right";
    EXPECT_EQ(Quadrants(RECT{0, 20, 20, 0}), (std::vector<TRGB>{Blue, White, Red, Green})) << "top and bottom";
    EXPECT_EQ(Quadrants(RECT{20, 20, 0, 0}), (std::vector<TRGB>{White, Blue, Green, Red})) << "both: turned over";
}

TEST(TarnDrawHighQuality, PaddedRowsAtTheirOwnSizeArrivePixelForPixel)
{
    // 5 pixels make rows of 15 bytes, stored padded to 16.
    TBitmap picture(5, 3, TPixelFormat::pf24bit);
    // Red depends on x alone and green on y alone, so no two pixels are equal and a shifted or
    // skewed row shows up. The values stay within a byte: the last pixel, x = 4 and y = 2, is 200,
    // 200, 115.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            SetPixel(picture, x, y, TRGB{x * 50, y * 100, 255 - x * 20 - y * 30});
    auto target = Filled(9, 7, Gray);
    // The rectangle is 5 wide and 3 high, the picture's own size, so nothing is scaled. Right and
    // bottom are exclusive: column 7 and row 6 must stay gray, as checked below.
    Tarn::GDI::DrawHighQuality(target->Canvas(), RECT{2, 3, 7, 6}, &picture, 255, false);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Pixel(*target, x + 2, y + 3), Pixel(picture, x, y)) << x << ", " << y;
    EXPECT_EQ(Pixel(*target, 1, 3), Gray);
    EXPECT_EQ(Pixel(*target, 7, 3), Gray);
    EXPECT_EQ(Pixel(*target, 2, 2), Gray);
    EXPECT_EQ(Pixel(*target, 2, 6), Gray);
}

TEST(TarnDrawHighQuality, OpacityScalesTheBlend)
{
    auto picture = Filled(3, 3, White);
    // White over black makes the result equal the opacity itself: 64 gives 255 * 64 / 255 = 64.
    // The tolerance of 2 leaves room for rounding.
    for (int opacity : {0, 64, 191, 255}) {
        auto target = Filled(12, 12, TRGB{0, 0, 0});
        Tarn::GDI::DrawHighQuality(target->Canvas()->Handle(), RECT{0, 0, 12, 12}, picture.get(),
                                   static_cast<std::uint8_t>(opacity), false, false);
        const TRGB centre = Pixel(*target, 6, 6);
        EXPECT_NEAR(centre[0], opacity, 2) << "opacity " << opacity;
        EXPECT_NEAR(centre[2], opacity, 2) << "opacity " << opacity;
    }
}

} // namespace
