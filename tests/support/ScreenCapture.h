#pragma once
// Pixels as a person sees them: rectangles of the screen read with BitBlt from the screen's device
// context (printing a window would miss its children under Wine), examined in tests and saved as
// PNG screenshots into build/screenshots for a person to look at.
//
// Every test that shows a window and reads the screen holds a ScreenLock::TScreenLock meanwhile,
// so no other test's window covers it.

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace ScreenCapture {

// A picture of 32-bit pixels, top row first, each pixel 0xAARRGGBB in memory order B, G, R, A
// (what a top-down 32-bit DIB holds). Colours go in and out as COLORREF (red in the lowest byte).
class TScreenImage {
public:
    TScreenImage() = default;
    TScreenImage(int Width, int Height, std::vector<std::uint32_t> Pixels);

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Empty() const { return FWidth == 0 || FHeight == 0; }
    RECT Bounds() const { return {0, 0, FWidth, FHeight}; }
    const std::vector<std::uint32_t>& Pixels() const { return FPixels; }

    // The colour at (X, Y); std::out_of_range outside the picture.
    COLORREF Pixel(int X, int Y) const;
    // Pixels of Area (cut to the picture) whose colour is within Tolerance of Color in every channel.
    int CountColor(COLORREF Color, const RECT& Area, int Tolerance = 0) const;
    int CountColor(COLORREF Color, int Tolerance = 0) const { return CountColor(Color, Bounds(), Tolerance); }
    // Pixels of Area that are further than Tolerance from Color in some channel: the ink on a ground.
    int CountOtherThan(COLORREF Color, const RECT& Area, int Tolerance = 0) const;
    // The smallest rectangle holding every pixel of Area that differs from Background by more than
    // Tolerance; empty (all zero) when there is none.
    RECT InkBounds(COLORREF Background, const RECT& Area, int Tolerance = 0) const;
    // A copy of Area (cut to the picture).
    TScreenImage Crop(const RECT& Area) const;

    bool operator==(const TScreenImage& Other) const = default;

private:
    int FWidth = 0;
    int FHeight = 0;
    std::vector<std::uint32_t> FPixels;
};

// Reads a rectangle of the screen, in screen coordinates (physical pixels of a dpi-aware process).
TScreenImage CaptureScreen(const RECT& ScreenArea);
// The window's client area as it is on the screen, with whatever covers it.
TScreenImage CaptureClient(HWND Window);
// The whole window, frame included, as it is on the screen.
TScreenImage CaptureWindow(HWND Window);

// Captures Window's client area again and again, pumping the thread's messages between captures,
// until Ready accepts a capture or TimeoutMs has passed; returns the last capture either way. Wine
// puts a painted window on the X screen shortly after WM_PAINT, so a test waits for what it expects
// instead of sleeping.
TScreenImage CaptureClientWhen(HWND Window, const std::function<bool(const TScreenImage&)>& Ready,
                               DWORD TimeoutMs = 5000);

// How GoogleTest shows a picture in a failure: its size, not its bytes.
void PrintTo(const TScreenImage& Image, std::ostream* Stream);

bool ColorsNear(COLORREF A, COLORREF B, int Tolerance);
// For EXPECT_TRUE: says both colours as #RRGGBB when they differ.
testing::AssertionResult ColorNear(COLORREF Actual, COLORREF Expected, int Tolerance = 0);
std::string ColorText(COLORREF Color);

// The folder screenshots go to: "screenshots" beside the test executable (build/screenshots).
std::wstring ScreenshotFolder();
// Saves the picture as <ScreenshotFolder>\<Name>.png (opaque RGB; the screen has no alpha) and
// returns the file's path; an empty string when the file could not be written.
std::wstring SaveScreenshot(const TScreenImage& Image, const std::wstring& Name);
// The picture as PNG bytes; WithAlpha keeps the fourth channel (a control's buffer), else opaque.
std::vector<std::uint8_t> EncodePng(const TScreenImage& Image, bool WithAlpha = false);

} // namespace ScreenCapture
