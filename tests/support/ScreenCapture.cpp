/*
 * Copies parts of the screen into TScreenImage, whose pixels are 0xAARRGGBB values in rows from
 * the top, and then answers questions about colours or writes the picture as PNG. Each capture
 * ends in CaptureScreen; the window variants only work out the screen rectangle. Queries over an
 * area clip it to the picture first, so parts outside count for nothing, whereas Pixel throws for
 * a point outside.
 */
#include "ScreenCapture.h"

#include "MessagePump.h"

#include "Cl.Handles.h"
#include "Cl.PngImage.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace ScreenCapture {

using Cl::Handles::TFileHandle;
using Cl::Handles::TGdiObject;
using Cl::Handles::TMemoryDC;
using Cl::Handles::TSelectObject;
using Cl::Handles::TWindowDC;

namespace {

constexpr std::uint32_t Opaque = 0xFF000000u;

// A pixel has red in the third byte and a COLORREF has it in the lowest, so the channels are
// swapped: 0xFF1AEBFF becomes RGB(26, 235, 255). The top byte is dropped.
COLORREF ColorOf(std::uint32_t pixel)
{
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// On an 8 x 8 picture, {-5, 0, 10, 20} becomes {0, 0, 8, 8}.
RECT Clipped(const RECT& area, int width, int height)
{
    RECT r{std::max<LONG>(area.left, 0), std::max<LONG>(area.top, 0), std::min<LONG>(area.right, width),
           std::min<LONG>(area.bottom, height)};
    // An area wholly outside comes out inverted, such as left 20 and right 10. Closing it up makes
    // the width 0, so sizes computed from it are never negative.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

} // namespace

TScreenImage::TScreenImage(int Width, int Height, std::vector<std::uint32_t> Pixels)
    : FWidth(Width), FHeight(Height), FPixels(std::move(Pixels))
{
    // Negative sizes are refused first, as they would turn into huge numbers in the cast. The
    // member is checked because the parameter has already been moved from.
    if (Width < 0 || Height < 0 || FPixels.size() != static_cast<size_t>(Width) * static_cast<size_t>(Height))
        throw std::invalid_argument("pixel count does not match the size");
}

COLORREF TScreenImage::Pixel(int X, int Y) const
{
    if (X < 0 || Y < 0 || X >= FWidth || Y >= FHeight)
        throw std::out_of_range("pixel (" + std::to_string(X) + ", " + std::to_string(Y) + ") outside " +
                                std::to_string(FWidth) + " x " + std::to_string(FHeight));
    return ColorOf(FPixels[static_cast<size_t>(Y) * FWidth + X]);
}

int TScreenImage::CountColor(COLORREF Color, const RECT& Area, int Tolerance) const
{
    const RECT r = Clipped(Area, FWidth, FHeight);
    int count = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            count += ColorsNear(ColorOf(FPixels[static_cast<size_t>(y) * FWidth + x]), Color, Tolerance);
    return count;
}

int TScreenImage::CountOtherThan(COLORREF Color, const RECT& Area, int Tolerance) const
{
    const RECT r = Clipped(Area, FWidth, FHeight);
    // Counts within the clipped area, so both terms cover the same pixels: 10 x 10 with 30 matches
    // gives 70.
    return (r.right - r.left) * (r.bottom - r.top) - CountColor(Color, r, Tolerance);
}

RECT TScreenImage::InkBounds(COLORREF Background, const RECT& Area, int Tolerance) const
{
    const RECT r = Clipped(Area, FWidth, FHeight);
    // Starts inside out, with left at the right edge and so on, so the first ink pixel sets all
    // four sides.
    RECT ink{r.right, r.bottom, r.left, r.top};
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (!ColorsNear(ColorOf(FPixels[static_cast<size_t>(y) * FWidth + x]), Background, Tolerance)) {
                ink.left = std::min<LONG>(ink.left, x);
                ink.top = std::min<LONG>(ink.top, y);
                // Right and bottom are exclusive: a single ink pixel at (3, 4) gives {3, 4, 4, 5}.
                ink.right = std::max<LONG>(ink.right, x + 1);
                ink.bottom = std::max<LONG>(ink.bottom, y + 1);
            }
    // Still inside out or empty means no ink was found; the answer is then an all-zero rectangle.
    if (ink.right <= ink.left)
        return {};
    return ink;
}

TScreenImage TScreenImage::Crop(const RECT& Area) const
{
    const RECT r = Clipped(Area, FWidth, FHeight);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = r.top; y < r.bottom; ++y) {
        const auto row = FPixels.begin() + static_cast<std::ptrdiff_t>(y) * FWidth;
        // Copies one row's half-open span, so the pixel at the area's left and top becomes (0, 0)
        // of the new picture.
        pixels.insert(pixels.end(), row + r.left, row + r.right);
    }
    return TScreenImage(width, height, std::move(pixels));
}

TScreenImage CaptureScreen(const RECT& ScreenArea)
{
    const int width = std::max<int>(ScreenArea.right - ScreenArea.left, 0);
    const int height = std::max<int>(ScreenArea.bottom - ScreenArea.top, 0);
    // An empty or inverted area yields an empty picture, without asking GDI for a bitmap of no
    // size.
    if (width == 0 || height == 0)
        return {};
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, which lets the whole bitmap be copied below as one block.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    TWindowDC screen(nullptr);
    TGdiObject bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    TMemoryDC memory(CreateCompatibleDC(screen.Get()));
    if (!bitmap || !memory || !bits)
        throw std::runtime_error("cannot make a bitmap for the screen capture");
    {
        TSelectObject select(memory.Get(), bitmap.Get());
        // CAPTUREBLT includes layered windows in the copy.
        if (!BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), ScreenArea.left, ScreenArea.top,
                    SRCCOPY | CAPTUREBLT))
            throw std::runtime_error("BitBlt from the screen failed");
        // GDI may batch its drawing, so it is flushed before the bitmap's memory is read directly.
        GdiFlush();
    }
    const auto* first = static_cast<const std::uint32_t*>(bits);
    // The memory belongs to the bitmap, so the pixels are copied out to outlive it.
    std::vector<std::uint32_t> pixels(first, first + static_cast<size_t>(width) * height);
    // The screen is opaque; what BitBlt leaves in the fourth byte means nothing.
    for (auto& pixel : pixels)
        pixel |= Opaque;
    return TScreenImage(width, height, std::move(pixels));
}

TScreenImage CaptureClient(HWND Window)
{
    RECT client{};
    GetClientRect(Window, &client);
    // Treats the rectangle as two points, turning client coordinates into screen ones. As the
    // picture comes from the screen, a window lying on top appears in it.
    MapWindowPoints(Window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    return CaptureScreen(client);
}

TScreenImage CaptureWindow(HWND Window)
{
    RECT bounds{};
    GetWindowRect(Window, &bounds);
    return CaptureScreen(bounds);
}

// Takes a new picture at every check while messages are served, so the window can paint in
// between. The last picture comes back even after a time-out, so the caller still has to test it.
TScreenImage CaptureClientWhen(HWND Window, const std::function<bool(const TScreenImage&)>& Ready, DWORD TimeoutMs)
{
    TScreenImage image;
    MessagePump::PumpUntil(
        [&] {
            image = CaptureClient(Window);
            return Ready(image);
        },
        TimeoutMs);
    return image;
}

void PrintTo(const TScreenImage& Image, std::ostream* Stream)
{
    *Stream << Image.Width() << " x " << Image.Height() << " picture";
}

// Each channel must be within the tolerance by itself; differences are not added up. With
// tolerance 5, a red of 250 is near 255, but 249 is not.
bool ColorsNear(COLORREF A, COLORREF B, int Tolerance)
{
    return std::abs(GetRValue(A) - GetRValue(B)) <= Tolerance && std::abs(GetGValue(A) - GetGValue(B)) <= Tolerance &&
           std::abs(GetBValue(A) - GetBValue(B)) <= Tolerance;
}

std::string ColorText(COLORREF Color)
{
    // Room for '#', six hex digits and the terminator: RGB(26, 235, 255) gives "#1AEBFF".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(Color), GetGValue(Color), GetBValue(Color));
    return text;
}

testing::AssertionResult ColorNear(COLORREF Actual, COLORREF Expected, int Tolerance)
{
    if (ColorsNear(Actual, Expected, Tolerance))
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "colour " << ColorText(Actual) << " is not within " << Tolerance << " of "
                                       << ColorText(Expected);
}

std::wstring ScreenshotFolder()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    // Cuts off the program's name but keeps the backslash, so the folder lies beside the
    // executable.
    folder.erase(folder.find_last_of(L'\\') + 1);
    return folder + L"screenshots";
}

std::vector<std::uint8_t> EncodePng(const TScreenImage& Image, bool WithAlpha)
{
    std::vector<std::uint8_t> rgba;
    rgba.reserve(Image.Pixels().size() * 4);
    for (std::uint32_t pixel : Image.Pixels()) {
        // Reorders each pixel into the bytes red, green, blue, alpha; without WithAlpha the
        // picture is written fully opaque.
        rgba.push_back(static_cast<std::uint8_t>(pixel >> 16));
        rgba.push_back(static_cast<std::uint8_t>(pixel >> 8));
        rgba.push_back(static_cast<std::uint8_t>(pixel));
        rgba.push_back(WithAlpha ? static_cast<std::uint8_t>(pixel >> 24) : 0xFF);
    }
    return Cl::PngImage::EncodePng(Image.Width(), Image.Height(), rgba);
}

std::wstring SaveScreenshot(const TScreenImage& Image, const std::wstring& Name)
{
    const std::wstring folder = ScreenshotFolder();
    // Fails harmlessly when the folder is already there.
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring path = folder + L"\\" + Name + L".png";
    const std::vector<std::uint8_t> png = EncodePng(Image);
    TFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // A short write counts as failure too, and failure is reported as an empty path. An earlier
    // picture of the same name is replaced.
    if (!file || !WriteFile(file.Get(), png.data(), static_cast<DWORD>(png.size()), &written, nullptr) ||
        written != png.size())
        return {};
    return path;
}

} // namespace ScreenCapture
