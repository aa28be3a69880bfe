#pragma once
// The framework's text layout, picture placement and blur.
//
// The blur works on 24-bit pixel rows; its result is defined by a double-precision weighted sum per
// channel, which the fast path reproduces bit for bit (see GaussianBlurPixels).

#include "Cl.Graphics.h"
#include "Lumo.Types.h"
#include "Tarn.Graphics.h"

#include <windows.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Cl::ExtCtrls {
class TTimer;
} // namespace Cl::ExtCtrls

namespace Lumo::Graphics {

// ---- blur ---------------------------------------------------------------------------------------

// A symmetric Gaussian kernel of single-precision weights for the offsets -Size..Size.
struct FXBlurKernel {
    static constexpr int MaxSize = 50;

    std::uint8_t Size = 1;
    std::array<float, 2 * MaxSize + 1> Weights{};

    float& operator[](int offset) { return Weights[static_cast<std::size_t>(offset + MaxSize)]; }
    float operator[](int offset) const { return Weights[static_cast<std::size_t>(offset + MaxSize)]; }
};

// The kernel for a radius, trimmed to the weights that can still change a byte. A radius of 0 (or not
// a number) has no spread at all and leaves pixels as they are.
FXBlurKernel MakeGaussianKernel(double radius);

// Blurs 24-bit pixels in place: every row, then every column. Row y starts at bits + y * stride
// (stride is negative for bottom-up storage) and holds width blue-green-red triples.
void GaussianBlurPixels(std::uint8_t* bits, int width, int height, std::ptrdiff_t stride, const FXBlurKernel& kernel);

// Blurs a 24-bit bitmap in place; any other pixel format raises EInvalidGraphic "GaussianBlur only
// works for 24-bit bitmaps" and leaves the bitmap as it was.
void GaussianBlur(Cl::Graphics::TBitmap* bitmap, double radius);

// The fast blur: scales the bitmap down by the factor (to at least 4 x 4 pixels), blurs that copy and
// scales it back over the whole bitmap with bilinear interpolation. highQuality scales down through
// GDI+ instead of a plain stretch.
void BlurBitmap(Cl::Graphics::TBitmap* bitmap, double radius, int factor, bool highQuality);

// ---- picture placement --------------------------------------------------------------------------

using Tarn::Graphics::TDrawMode;

// The rectangles to draw a picture of the given size into (several for Tile, none for an empty
// picture), each shrunk by the margin.
std::vector<RECT> GetDrawModeRects(const RECT& rect, int graphicWidth, int graphicHeight, TDrawMode mode, int margin);
std::vector<RECT> GetDrawModeRects(const RECT& rect, Cl::Graphics::TGraphic* graphic, TDrawMode mode, int margin);

// Draws the graphic stretched into each of its draw-mode rectangles.
void DrawGraphicInRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, Cl::Graphics::TGraphic* graphic, TDrawMode mode,
                       int margin);

// ---- text ---------------------------------------------------------------------------------------

// Splits at every occurrence of the delimiter; consecutive delimiters give empty pieces.
std::vector<std::wstring> SplitByDelimiters(const std::wstring& text, const std::wstring& delimiter);

using FXTextMeasure = std::function<int(const std::wstring&)>;

// The word wrap over any measure of text width: breaks only at spaces and line breaks, never inside a
// word; a word wider than the width gets a line of its own.
std::vector<std::wstring> WrapTextLines(const std::wstring& text, int width, const FXTextMeasure& measure);
// Wrapped to the rectangle's width in the canvas's font.
std::vector<std::wstring> WrapTextLines(Cl::Graphics::TCanvas* canvas, const std::wstring& text, const RECT& rect);

// The text's height in the canvas's font; an empty line counts as high as "|".
int GetLineHeight(Cl::Graphics::TCanvas* canvas, const std::wstring& text);

// Draws text into the rectangle, shrunk by the margin, as the flags say. Wrapped lines are not
// clipped at the rectangle's bottom.
void DrawTextRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, const std::wstring& text, Types::FXTextFlags flags,
                  int margin);
// Where DrawTextRect would put the text.
RECT GetTextRect(Cl::Graphics::TCanvas* canvas, const RECT& rect, const std::wstring& text, Types::FXTextFlags flags,
                 int margin);

// The font height (negative: pixels of character height) at which the text just fits width x height;
// the canvas's font keeps it. 0 for empty text, which leaves the font alone.
int GetFontHeightToFit(Cl::Graphics::TCanvas* canvas, const std::wstring& text, int width, int height);

// ---- timers -------------------------------------------------------------------------------------

// Disables and re-enables a window timer, so that its interval starts again from now; a disabled
// timer comes out enabled.
void ResetTimer(Cl::ExtCtrls::TTimer* timer);

} // namespace Lumo::Graphics
