#pragma once
// The framework's text layout and picture placement.

#include "Cl.Graphics.h"
#include "Lumo.Types.h"
#include "Tarn.Graphics.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Cl::ExtCtrls {
class TTimer;
} // namespace Cl::ExtCtrls

namespace Lumo::Graphics {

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
