// The screen library of the tests: what it reads from the screen is what a window painted there,
// and the screenshots it saves hold the same pixels.
#include "ScreenSupportTestWindow.h"

#include "Cl.Handles.h"
#include "Cl.PngImage.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <stdexcept>

namespace {

using namespace ScreenCapture;
using ScreenSupportTests::TTestWindow;

constexpr COLORREF Red = RGB(220, 30, 40);
constexpr COLORREF Blue = RGB(20, 60, 200);
constexpr COLORREF Green = RGB(10, 190, 70);

// Left half red, right half blue, a 10 x 10 green square at (30, 40).
void PaintHalves(HDC dc, const RECT& client)
{
    // FillRect leaves out the right and bottom edges, so the halves meet without overlapping: at a
    // width of 200, red takes columns 0 to 99 and blue 100 to 199.
    const auto fill = [dc](RECT r, COLORREF color) {
        Cl::Handles::TGdiObject brush(CreateSolidBrush(color));
        FillRect(dc, &r, static_cast<HBRUSH>(brush.Get()));
    };
    fill({0, 0, client.right / 2, client.bottom}, Red);
    fill({client.right / 2, 0, client.right, client.bottom}, Blue);
    // Painted last, because it lies on top of what the halves have filled.
    fill({30, 40, 40, 50}, Green);
}

// Pixels go row by row from the top, each as 0xAARRGGBB, unlike a COLORREF, which keeps red in its
// lowest byte.
TScreenImage Picture(int width, int height, std::initializer_list<std::uint32_t> pixels)
{
    return TScreenImage(width, height, std::vector<std::uint32_t>(pixels));
}

TEST(ScreenCaptureTest, ReadsWhatAWindowPaintedOnTheScreen)
{
    // Declared before the window, so the lock is released only after the window object is
    // destroyed.
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    TTestWindow window({120, 110}, {200, 120}, 0, PaintHalves, WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU);
    ASSERT_NE(window.Handle(), nullptr);

    // The condition describes the finished picture: 100 green pixels and 12000 - 100 = 11900 red
    // ones, since the square hides part of the left half.
    const TScreenImage image = CaptureClientWhen(window.Handle(), [](const TScreenImage& shot) {
        return shot.CountColor(Green) == 100 && shot.CountColor(Red) == 100 * 120 - 100;
    });
    SaveScreenshot(image, L"screen-support-capture");
    ASSERT_EQ(image.Width(), 200);
    ASSERT_EQ(image.Height(), 120);
    EXPECT_TRUE(ColorNear(image.Pixel(0, 0), Red));
    // Columns 99 and 100 are the last red and the first blue one, so a shift by one pixel would
    // show.
    EXPECT_TRUE(ColorNear(image.Pixel(99, 119), Red));
    EXPECT_TRUE(ColorNear(image.Pixel(100, 0), Blue));
    EXPECT_TRUE(ColorNear(image.Pixel(199, 119), Blue));
    EXPECT_EQ(image.CountColor(Blue), 100 * 120);
    EXPECT_EQ(image.CountColor(Green), 100);
    // Everything that is not red counts as ink. The area stops at column 100 because the blue half
    // would count too.
    const RECT square = image.InkBounds(Red, {0, 0, 100, 120});
    EXPECT_EQ((std::array<LONG, 4>{square.left, square.top, square.right, square.bottom}),
              (std::array<LONG, 4>{30, 40, 40, 50}));

    // The same spot through a rectangle of the screen, and the frame around the client area.
    POINT origin{0, 0};
    // CaptureScreen takes screen coordinates, so the client area's corner has to be converted
    // first.
    ClientToScreen(window.Handle(), &origin);
    const TScreenImage spot = CaptureScreen({origin.x + 30, origin.y + 40, origin.x + 40, origin.y + 50});
    EXPECT_EQ(spot.CountColor(Green), 100);
    const TScreenImage whole = CaptureWindow(window.Handle());
    SaveScreenshot(whole, L"screen-support-window");
    EXPECT_GT(whole.Width(), 200);
    EXPECT_GT(whole.Height(), 120);
    EXPECT_EQ(whole.CountColor(Green), 100);
}

TEST(ScreenCaptureTest, SeesAWindowThatCoversAnother)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    TTestWindow below({120, 110}, {200, 120}, Red);
    // Lies 50 to the right of and 40 below the first window, and so covers {50, 40, 110, 80} of
    // its client area.
    TTestWindow above({170, 150}, {60, 40}, Blue);
    const TScreenImage image = CaptureClientWhen(below.Handle(), [](const TScreenImage& shot) {
        return shot.CountColor(Blue, {50, 40, 110, 80}) == 60 * 40;
    });
    EXPECT_EQ(image.CountColor(Blue), 60 * 40);
    // 24000 - 2400 = 21600 pixels stay red: the capture holds what the screen shows, not what the
    // lower window painted.
    EXPECT_EQ(image.CountColor(Red), 200 * 120 - 60 * 40);
}

TEST(ScreenCaptureTest, SavedScreenshotDecodesToTheCapturedPixels)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    TTestWindow window({120, 110}, {64, 48}, 0, PaintHalves);
    const TScreenImage image =
        CaptureClientWhen(window.Handle(), [](const TScreenImage& shot) { return shot.CountColor(Green) == 100; });
    const std::wstring path = SaveScreenshot(image, L"screen-support-roundtrip");
    ASSERT_EQ(path, ScreenshotFolder() + L"\\screen-support-roundtrip.png");

    Cl::Handles::TFileHandle file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.Valid());
    std::vector<std::uint8_t> bytes(GetFileSize(file.Get(), nullptr));
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr));
    const auto decoded = Cl::PngImage::DecodePng(bytes);
    ASSERT_EQ(decoded.Width, 64);
    ASSERT_EQ(decoded.Height, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            // Four bytes per pixel and 64 pixels per row: pixel (2, 1) starts at (64 + 2) * 4 =
            // 264.
            const std::uint8_t* p = &decoded.Rgba[(static_cast<size_t>(y) * 64 + x) * 4];
            ASSERT_EQ(RGB(p[0], p[1], p[2]), image.Pixel(x, y)) << "at " << x << ", " << y;
            ASSERT_EQ(p[3], 255);
        }
}

TEST(ScreenImageTest, EncodesTheFourthChannelOnlyWhenAsked)
{
    // The second pixel has alpha 0 and still comes back white, so colours are stored as they are
    // and not multiplied by alpha.
    const TScreenImage image = Picture(2, 1, {0x80102030u, 0x00FFFFFFu});
    const auto straight = Cl::PngImage::DecodePng(EncodePng(image, true));
    EXPECT_EQ(straight.Rgba, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0x80, 0xFF, 0xFF, 0xFF, 0x00}));
    // Without the flag the fourth byte is ignored and 255 is written in its place.
    const auto opaque = Cl::PngImage::DecodePng(EncodePng(image));
    EXPECT_EQ(opaque.Rgba, (std::vector<std::uint8_t>{0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(ScreenImageTest, CountsAndBoundsColoursWithinATolerance)
{
    // 4 x 2: white ground, two near-red pixels, one dark.
    const TScreenImage image = Picture(4, 2,
                                       {0xFFFFFFFFu, 0xFFFA0505u, 0xFFFFFFFFu, 0xFFFFFFFFu, //
                                        0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFF00000u, 0xFF101010u});
    struct TCase {
        COLORREF Color;
        // Clipped to the image, so {-5, -5, 50, 50} still finds 5 white pixels; a reversed area
        // such as {3, 1, 1, 0} finds none.
        RECT Area;
        // Largest difference allowed in each channel, limit included: (250, 5, 5) is within 5 of
        // pure red although its differences add up to 15, while (240, 0, 0) needs 15.
        int Tolerance;
        int Count;
    } cases[] = {
        {RGB(255, 0, 0), {0, 0, 4, 2}, 0, 0},     {RGB(255, 0, 0), {0, 0, 4, 2}, 5, 1},
        {RGB(255, 0, 0), {0, 0, 4, 2}, 15, 2},    {RGB(255, 0, 0), {2, 0, 4, 2}, 15, 1},
        {RGB(255, 255, 255), {0, 0, 4, 2}, 0, 5}, {RGB(255, 255, 255), {-5, -5, 50, 50}, 0, 5},
        {RGB(255, 255, 255), {3, 1, 1, 0}, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(image.CountColor(c.Color, c.Area, c.Tolerance), c.Count)
            << ColorText(c.Color) << " in (" << c.Area.left << ", " << c.Area.top << ", " << c.Area.right << ", "
            << c.Area.bottom << ") within " << c.Tolerance;

    EXPECT_EQ(image.CountOtherThan(RGB(255, 255, 255), image.Bounds()), 3);
    // Ink lies at (1, 0), (2, 1) and (3, 1). Right and bottom are exclusive, which gives {1, 0, 4,
    // 2}.
    const RECT ink = image.InkBounds(RGB(255, 255, 255), image.Bounds());
    EXPECT_EQ((std::array<LONG, 4>{ink.left, ink.top, ink.right, ink.bottom}), (std::array<LONG, 4>{1, 0, 4, 2}));
    // Column 0 is white throughout, so the result is an empty rectangle.
    const RECT none = image.InkBounds(RGB(255, 255, 255), {0, 0, 1, 2});
    EXPECT_TRUE(IsRectEmpty(&none));
    EXPECT_EQ(image.Crop({1, 0, 3, 2}), Picture(2, 2, {0xFFFA0505u, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFF00000u}));
    EXPECT_EQ(image.Pixel(3, 1), RGB(16, 16, 16));
    // Unlike the counting calls, Pixel does not clip: columns run from 0 to 3, and 4 throws.
    EXPECT_THROW(image.Pixel(4, 0), std::out_of_range);
    EXPECT_THROW(image.Pixel(0, -1), std::out_of_range);
    EXPECT_THROW(TScreenImage(3, 3, std::vector<std::uint32_t>(8)), std::invalid_argument);
}

TEST(ScreenImageTest, ColourAssertionSaysBothColours)
{
    // Two channels differ by 2 and still pass, so each is judged by itself; 13 against 10 differs
    // by 3 and fails.
    EXPECT_TRUE(ColorNear(RGB(10, 20, 30), RGB(12, 18, 30), 2));
    const testing::AssertionResult result = ColorNear(RGB(10, 20, 30), RGB(13, 20, 30), 2);
    EXPECT_FALSE(result);
    // Colours are printed as red, green and blue in hex, so 10, 20, 30 becomes #0A141E.
    EXPECT_STREQ(result.message(), "colour #0A141E is not within 2 of #0D141E");
}

} // namespace
