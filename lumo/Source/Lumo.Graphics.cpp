/*
 * Works out where pictures and text go on a canvas and draws them there, keeping nothing between
 * calls. Picture drawing asks GetDrawModeRects for target rectangles and stretches the graphic
 * into each. DrawTextRect and GetTextRect share their steps: shrink by the margin, settle whether
 * to wrap, split into lines, place the block of lines vertically; a change to one step affects
 * both. Text sizes come from the canvas's current font, so callers set the font first.
 */
#include "Lumo.Graphics.h"

#include "Cl.ExtCtrls.h"
#include "Cl.Math.h"
#include "Cl.SysUtils.h"
#include "Lumo.StringUtils.h"

#include <algorithm>
#include <cmath>

namespace Lumo::Graphics {

// ---- picture placement --------------------------------------------------------------------------

namespace {

// Divides as double before multiplying, so the ratio is not lost to integer division, then cuts
// off the fraction: size 100 with from 300 and to 200 gives 66. from must not be zero.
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
    // The height the picture gets at full width. A 200x100 picture in a 100x100 rectangle has h =
    // 50: Fit accepts that and gives 100x50, while Fill finds it too low, takes the full height
    // and gives 200x100.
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
    // This also keeps a zero divisor out of Scaled and a zero step out of the Tile loops, which
    // would never end.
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
        // The divisor says how much of the excess is cut off at the left and top. For a picture
        // 200 wide over 100, CenterFill shifts by -50 and shows the middle, Center3Fill by -33 and
        // shows more of the left.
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
        // Tiles keep their full size, so the last column and row may reach past the rectangle: 100
        // wide with tiles of 40 gives columns at 0, 40 and 80, the last ending at 120.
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

namespace {

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    // The search goes on behind the inserted text, so a replacement is not itself replaced. from
    // must not be empty, or the loop would never end.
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
    // The pair has to go first: once single line feeds are replaced, it would count as two breaks.
    ReplaceAll(normal, L"\n\r", L"\r");
    std::replace(normal.begin(), normal.end(), L'\n', L'\r');

    std::vector<std::wstring> words = StringUtils::SplitByDelimiters(normal, L" ");
    // The space counts towards the word's width and is kept in the finished line.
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

    // Starting with one line keeps back() valid and gives empty text a single empty line.
    std::vector<std::wstring> lines(1);
    int used = 0;
    for (const std::wstring& item : items) {
        if (item == L"\r") {
            lines.emplace_back();
            used = 0;
            continue;
        }
        const int itemWidth = measure(item);
        // An exact fit stays on the line: with width 50, items of 30 and 20 share a line and a
        // following 10 opens the next.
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
    // The text is measured unwrapped against the area left after the margin, as both callers
    // shrink it first.
    if (flags.Contains(FXTextFlag::Auto) && canvas->TextWidth(text) > rect.right - rect.left)
        flags.Include(FXTextFlag::WordWrap);
    return flags;
}

TTextFormat Formats(FXTextFlags flags)
{
    const bool wrapped = flags.Contains(FXTextFlag::WordWrap);
    TTextFormat format;
    // Vertical flags are passed on only for a single line; wrapped lines get their vertical place
    // from BlockTop.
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
    // Without this format an ampersand would mark an access key instead of being drawn.
    if (!flags.Contains(FXTextFlag::ShowAccelChar))
        format.Include(TTextFormats::tfNoPrefix);
    return format;
}

// The top of a block of wrapped lines of the given total height.
int BlockTop(const RECT& rect, FXTextFlags flags, int total)
{
    const int height = rect.bottom - rect.top;
    int y = 0;
    // For a rectangle 100 high and a block of 40, VerticalCenter gives 30 and Bottom gives 60.
    // With both flags Bottom mirrors the centred offset, 100 - (30 + 40), which is 30 again. A
    // block taller than the rectangle can get a negative offset and start above it.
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
    // Each line gets the full width, so horizontal alignment works line by line, and y advances by
    // the same heights that make up total.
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
    // BlockTop needs the full area, so its edges are overwritten only from here on.
    area.top = BlockTop(area, flags, plain);
    area.bottom = area.top + tall;
    return area;
}

int GetFontHeightToFit(Cl::Graphics::TCanvas* canvas, const std::wstring& text, int width, int height)
{
    if (text.empty())
        return 0;
    Cl::Graphics::TFont* font = canvas->Font();
    // Negative heights grow downwards: the first loop runs from -11 until the text reaches the
    // width or the height, the second steps back until it fits both. If -11 is already too large,
    // the second loop goes on past -10 to smaller fonts.
    font->SetHeight(-10);
    SIZE extent{};
    do {
        font->SetHeight(font->Height() - 1);
        extent = canvas->TextExtent(text);
    } while (extent.cx < width && extent.cy < height);
    // Steps back at least once and stops at a height of 1, so it ends even if no size fits.
    do {
        font->SetHeight(font->Height() + 1);
        extent = canvas->TextExtent(text);
    } while (!(extent.cx <= width && extent.cy <= height) && font->Height() < 1);
    return font->Height();
}

// ---- timers -------------------------------------------------------------------------------------

void ResetTimer(Cl::ExtCtrls::TTimer* timer)
{
    // The other way round the timer would be left disabled.
    timer->SetEnabled(false);
    timer->SetEnabled(true);
}

} // namespace Lumo::Graphics
