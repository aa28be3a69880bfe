// Time of the blur on a full-HD 24-bit bitmap against a plain implementation of the same definition,
// run side by side in this process:  tools/bench.sh blur
#include "Lumo.BlurFunctions.h"
#include "Lumo.GDI.h"
#include "Lumo.VarHelpers.h"

#include "../tests/lumo/BlurReference.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TPixelFormat;

// ---- the plain implementation: one output byte at a time, clamping every neighbour ----------------

using BlurReference::PlainBlurLine;
using BlurReference::PlainKernel;
using BlurReference::TPlainKernel;

// Blurs in place in two passes, all rows and then all columns. The second pass reads what the
// first one wrote into the bitmap, so the values between the passes are already rounded to bytes.
void PlainGaussianBlur(TBitmap& bitmap, double radius)
{
    const TPlainKernel k = PlainKernel(radius);
    // GDI may still hold batched drawing for this bitmap; it must be carried out before the pixels
    // are read through ScanLine.
    GdiFlush();
    const int w = bitmap.Width(), h = bitmap.Height();
    std::vector<std::uint8_t> out, column(static_cast<std::size_t>(h) * 3);
    for (int y = 0; y < h; ++y)
        PlainBlurLine(static_cast<std::uint8_t*>(bitmap.ScanLine(y)), w, k, out);
    // PlainBlurLine works on pixels lying side by side, so each column is gathered into a packed
    // line, blurred there and written back. Pixel x starts at byte x * 3 of its row.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y)
            std::copy_n(static_cast<std::uint8_t*>(bitmap.ScanLine(y)) + x * 3, 3, column.begin() + y * 3);
        PlainBlurLine(column.data(), h, k, out);
        for (int y = 0; y < h; ++y)
            std::copy_n(column.begin() + y * 3, 3, static_cast<std::uint8_t*>(bitmap.ScanLine(y)) + x * 3);
    }
}

// The same steps as BlurBitmap without the high-quality flag, with the plain blur.
void PlainBlurBitmap(TBitmap& bitmap, double radius, int factor)
{
    // A 1920 x 1080 picture at factor 10 becomes 192 x 108. The lower bound of 4 keeps a small
    // picture from shrinking to nothing: 30 / 10 = 3 is raised to 4. The radius counts pixels of
    // this copy, so it reaches about factor times as far in the full picture.
    TBitmap small(std::max(bitmap.Width() / factor, 4), std::max(bitmap.Height() / factor, 4), TPixelFormat::pf24bit);
    small.Canvas()->StretchDraw(RECT{0, 0, small.Width(), small.Height()}, &bitmap);
    PlainGaussianBlur(small, radius);
    Lumo::VarHelpers::DrawHighQuality(bitmap.Canvas()->Handle(), RECT{0, 0, bitmap.Width(), bitmap.Height()}, &small,
                                      255, false, true);
}

// ---- measuring ------------------------------------------------------------------------------------

// A photo-like picture: smooth gradients with noise.
std::vector<std::uint8_t> Picture(int width, int height)
{
    // The fixed seed gives the same picture in every run of the program, so timings and results
    // can be compared between runs.
    std::mt19937 random(7);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c) {
                // The gradient stays within 0 to 229 and the noise adds 0 to 25, so the sum is at
                // most 254 and fits a byte. At x = 900, y = 70 the first channel is 100 + 30 =
                // 130; the third is 300 + 10 = 310, which wraps to 80.
                const int base = (x * (c + 1) / 9 + y * (3 - c) / 7) % 230;
                pixels[(static_cast<std::size_t>(y) * width + x) * 3 + c] =
                    static_cast<std::uint8_t>(base + random() % 26);
            }
    return pixels;
}

// The pixels are packed without padding, 1920 * 3 = 5760 bytes a row at full size, and must cover
// the whole bitmap. Asking ScanLine for each row keeps this independent of how the bitmap pads and
// orders its rows.
void Load(TBitmap& bitmap, const std::vector<std::uint8_t>& pixels)
{
    GdiFlush();
    const std::size_t row = static_cast<std::size_t>(bitmap.Width()) * 3;
    for (int y = 0; y < bitmap.Height(); ++y)
        std::copy_n(pixels.begin() + y * row, row, static_cast<std::uint8_t*>(bitmap.ScanLine(y)));
}

// The reverse of Load: only the pixel bytes are taken, row by row from the top, so padding bytes
// cannot make two equal pictures compare as different.
std::vector<std::uint8_t> Save(TBitmap& bitmap)
{
    GdiFlush();
    const std::size_t row = static_cast<std::size_t>(bitmap.Width()) * 3;
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const auto* line = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        pixels.insert(pixels.end(), line, line + row);
    }
    return pixels;
}

struct TResult {
    double Milliseconds; // the fastest of the runs: the least disturbed by the machine
    // The picture after the first run, which Report compares byte by byte.
    std::vector<std::uint8_t> Pixels;
};

TResult Measure(const std::vector<std::uint8_t>& picture, int width, int height, int runs,
                const std::function<void(TBitmap&)>& blur)
{
    // The huge start value is replaced by the first run's time; with no runs it would remain, with
    // no pixels to compare.
    TResult result{1e300, {}};
    for (int run = 0; run < runs; ++run) {
        // The blur overwrites its input, so each run gets a new bitmap with the original picture.
        // Creating and loading it stays outside the timed span.
        TBitmap bitmap(width, height, TPixelFormat::pf24bit);
        Load(bitmap, picture);
        const auto start = std::chrono::steady_clock::now();
        blur(bitmap);
        // Drawing that GDI has only batched is finished inside the timed span; otherwise its cost
        // would be missing from the result.
        GdiFlush();
        const auto stop = std::chrono::steady_clock::now();
        result.Milliseconds =
            std::min(result.Milliseconds, std::chrono::duration<double, std::milli>(stop - start).count());
        if (run == 0)
            result.Pixels = Save(bitmap);
    }
    return result;
}

bool Report(const char* name, const TResult& fast, const TResult& plain)
{
    // The comparison is exact: a single byte that is off by one counts as different and, through
    // main, makes the exit code 1.
    const bool same = fast.Pixels == plain.Pixels;
    std::printf("%-36s %9.2f ms per call   plain %9.2f ms   %6.2fx faster   results %s\n", name, fast.Milliseconds,
                plain.Milliseconds, plain.Milliseconds / fast.Milliseconds, same ? "identical" : "DIFFER");
    return same;
}

} // namespace

int main()
{
    Lumo::GDI::StartGdiPlus();
    constexpr int width = 1920, height = 1080;
    const std::vector<std::uint8_t> picture = Picture(width, height);

    const TResult fast =
        Measure(picture, width, height, 5, [](TBitmap& b) { Lumo::BlurFunctions::GaussianBlur(&b, 8); });
    const TResult plain = Measure(picture, width, height, 2, [](TBitmap& b) { PlainGaussianBlur(b, 8); });
    bool ok = Report("GaussianBlur 1920x1080 radius 8", fast, plain);

    const TResult fastSmall =
        Measure(picture, width, height, 20, [](TBitmap& b) { Lumo::BlurFunctions::BlurBitmap(&b, 8, 10, false); });
    const TResult plainSmall = Measure(picture, width, height, 10, [](TBitmap& b) { PlainBlurBitmap(b, 8, 10); });
    // Report stands to the left of the && so that it runs and prints its line even when the first
    // comparison has already failed.
    ok = Report("BlurBitmap 1920x1080 radius 8 factor 10", fastSmall, plainSmall) && ok;

    // Where BlurBitmap's time goes: the two scalings are the platform's, the blur of the copy is ours.
    {
        TBitmap source(width, height, TPixelFormat::pf24bit);
        Load(source, picture);
        TBitmap small(width / 10, height / 10, TPixelFormat::pf24bit);
        // Each step is repeated by itself and its fastest time kept, so the three figures need not
        // add up exactly to the time of the whole call above.
        auto time = [](const std::function<void()>& step) {
            double best = 1e300;
            for (int run = 0; run < 10; ++run) {
                const auto start = std::chrono::steady_clock::now();
                step();
                GdiFlush();
                best = std::min(
                    best, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            }
            return best;
        };
        const double down = time([&] {
            small.Canvas()->StretchDraw(RECT{0, 0, small.Width(), small.Height()}, &source);
        });
        // Only the first repetition blurs the freshly scaled copy; the later ones blur their own
        // output again.
        const double blur = time([&] { Lumo::BlurFunctions::GaussianBlur(&small, 8); });
        // This draws over source, which the scaling down reads, so it has to be the last of the
        // three.
        const double up = time([&] {
            Lumo::VarHelpers::DrawHighQuality(source.Canvas()->Handle(), RECT{0, 0, width, height}, &small, 255, false,
                                              true);
        });
        std::printf("  of which: scaling down %.2f ms, blurring the 192x108 copy %.2f ms, scaling back %.2f ms\n", down,
                    blur, up);
    }

    // The bitmaps of the breakdown live in the block above and are gone by now, before GDI+ is
    // shut down.
    Lumo::GDI::StopGdiPlus();
    return ok ? 0 : 1;
}
