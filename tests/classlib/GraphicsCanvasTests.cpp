/*
 * Checks drawing on bitmaps and device contexts by reading the resulting pixels straight from
 * memory. A typical test fills a bitmap, draws through its canvas and then compares single pixels
 * or the box around everything that changed, so the drawing code is not checked by its own reading
 * functions. Exact colours are expected from plain fills and a small tolerance from blending,
 * where rounding may differ. The last part covers fonts, pens and brushes: their sizes, handles,
 * change notifications and access by property name.
 */
#include "Cl.Graphics.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace Cl::Graphics;
using Cl::SysUtils::EInvalidOperation;
using Cl::SysUtils::ERangeError;

namespace {

// The order is that of the bytes in a bitmap row: {0, 0, 255, 255} is opaque red, not blue.
struct TPixel {
    int b, g, r, a;
};

// Reads one pixel from the row memory.
TPixel At(TBitmap& bitmap, int x, int y)
{
    const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
    const int bytes = bitmap.BitsPerPixel() / 8;
    // In a 24-bit bitmap pixel 2 starts at byte 6, in a 32-bit one at byte 8.
    const std::uint8_t* p = row + x * bytes;
    // A 24-bit pixel has no alpha byte and counts as opaque, so both formats can be compared with
    // the same expected values.
    return {p[0], p[1], p[2], bytes == 4 ? p[3] : 255};
}

// Drops the alpha and turns blue, green, red into a TColor, for comparison with the colour
// constants.
TColor ColorAt(TBitmap& bitmap, int x, int y)
{
    const TPixel p = At(bitmap, x, y);
    return MakeColor(static_cast<std::uint8_t>(p.r), static_cast<std::uint8_t>(p.g), static_cast<std::uint8_t>(p.b));
}

// Draws through the canvas, so a clip rectangle limits it. It also leaves the brush solid in the
// given colour, so a test that wants a clear brush has to set it after the call.
void Fill(TBitmap& bitmap, TColor color)
{
    bitmap.Canvas()->Brush()->SetColor(color);
    bitmap.Canvas()->FillRect(Rect(0, 0, bitmap.Width(), bitmap.Height()));
}

// The smallest rectangle holding every pixel that differs from the background.
TRect InkBounds(TBitmap& bitmap, TColor background)
{
    // The box starts inside out, so the first differing pixel sets all four sides. If there is
    // none, right stays -1, which a test uses to show that nothing was drawn.
    TRect box{bitmap.Width(), bitmap.Height(), -1, -1};
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (ColorAt(bitmap, x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // Right and bottom are exclusive: a single pixel at (2, 3) gives the box 2, 3, 3,
                // 4.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

// The default of 1 allows for rounding in a blend; a tolerance of 0 asks for the exact value.
void ExpectNear(TPixel actual, TPixel expected, int tolerance = 1)
{
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.g, expected.g, tolerance);
    EXPECT_NEAR(actual.r, expected.r, tolerance);
    EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// A 32-bit premultiplied bitmap filled with one pixel value.
std::unique_ptr<TBitmap> AlphaBitmap(int w, int h, TPixel premultiplied)
{
    auto result = std::make_unique<TBitmap>(w, h, TPixelFormat::pf32bit);
    TBitmap& bitmap = *result;
    // Set before the pixels are written, because a change of alpha format converts the pixels
    // already there.
    bitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    for (int y = 0; y < h; ++y) {
        // The row address is asked for each time, so the code does not depend on how rows are laid
        // out in memory.
        auto* p = static_cast<std::uint8_t*>(bitmap.ScanLine(y));
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = static_cast<std::uint8_t>(premultiplied.b);
            p[1] = static_cast<std::uint8_t>(premultiplied.g);
            p[2] = static_cast<std::uint8_t>(premultiplied.r);
            p[3] = static_cast<std::uint8_t>(premultiplied.a);
        }
    }
    return result;
}

} // namespace

TEST(GraphicsBitmap, FillRectWritesExactColoursInBothFormats)
{
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        // Seven pixels of 3 bytes make 21, so the 24-bit rows are padded, and a wrong row length
        // would shift the colours.
        TBitmap bitmap(7, 5, format);
        Fill(bitmap, 0x1B1B1A);
        bitmap.Canvas()->Brush()->SetColor(MakeColor(10, 20, 30));
        // Right and bottom are exclusive, so columns 2 and 3 of rows 1 and 2 change: four pixels.
        bitmap.Canvas()->FillRect(Rect(2, 1, 4, 3));
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) {
                const bool inside = x >= 2 && x < 4 && y >= 1 && y < 3;
                EXPECT_EQ(ColorAt(bitmap, x, y), inside ? MakeColor(10, 20, 30) : TColor{0x1B1B1A}) << x << "," << y;
            }
    }
}

TEST(GraphicsBitmap, SystemColoursAreResolvedWhenDrawing)
{
    TBitmap bitmap(2, 2);
    Fill(bitmap, clWindow);
    // clWindow stands for a system setting and is not a colour value itself, so the bitmap has to
    // hold what it resolves to.
    EXPECT_EQ(ColorAt(bitmap, 1, 1), ColorToRGB(clWindow));
}

TEST(GraphicsBitmap, ScanLineZeroIsTheTopRowAndRowsAreRangeChecked)
{
    TBitmap bitmap(4, 3);
    Fill(bitmap, clBlack);
    bitmap.Canvas()->Brush()->SetColor(clRed);
    // Colours just the top row, which shows whether row 0 is the top one even if the memory runs
    // from the bottom up.
    bitmap.Canvas()->FillRect(Rect(0, 0, 4, 1));
    EXPECT_EQ(ColorAt(bitmap, 0, 0), clRed);
    EXPECT_EQ(ColorAt(bitmap, 0, 2), clBlack);
    // Four pixels of 3 bytes; the default format is 24-bit, and no padding is needed.
    EXPECT_EQ(bitmap.ScanLineSize(), 12);
    TBitmap odd(3, 1);
    EXPECT_EQ(odd.ScanLineSize(), 12); // 9 bytes padded to 4
    EXPECT_THROW(bitmap.ScanLine(3), ERangeError);
    EXPECT_THROW(bitmap.ScanLine(-1), ERangeError);
    TBitmap empty;
    EXPECT_TRUE(empty.Empty());
    // A bitmap without rows rejects row 0 too.
    EXPECT_THROW(empty.ScanLine(0), ERangeError);
}

TEST(GraphicsBitmap, ResizingAndFormatChangesKeepPixels)
{
    TBitmap bitmap(4, 4);
    Fill(bitmap, clBlue);
    bitmap.Canvas()->SetPixels(1, 1, clLime);
    // Wider and lower at once: (1, 1) and (3, 2) lie in both sizes and must keep their colours,
    // while (5, 0) is new.
    bitmap.SetSize(6, 3);
    EXPECT_EQ(ColorAt(bitmap, 1, 1), clLime);
    EXPECT_EQ(ColorAt(bitmap, 3, 2), clBlue);
    EXPECT_EQ(ColorAt(bitmap, 5, 0), clBlack); // new area is zero
    bitmap.SetPixelFormat(TPixelFormat::pf32bit);
    EXPECT_EQ(ColorAt(bitmap, 1, 1), clLime);
    // The source had no alpha, so the conversion has to make its pixels opaque; zero would make
    // them vanish when blended.
    EXPECT_EQ(At(bitmap, 1, 1).a, 255);
    bitmap.SetPixelFormat(TPixelFormat::pf24bit);
    EXPECT_EQ(ColorAt(bitmap, 3, 2), clBlue);
    // The bitmap is empty for want of width, yet it keeps its five rows, and the range check still
    // follows the height.
    bitmap.SetSize(0, 5);
    EXPECT_TRUE(bitmap.Empty());
    EXPECT_EQ(bitmap.Height(), 5);
    EXPECT_EQ(bitmap.ScanLineSize(), 0);
    EXPECT_NO_THROW(bitmap.ScanLine(4)); // a row of no bytes
    EXPECT_THROW(bitmap.ScanLine(5), ERangeError);
}

TEST(GraphicsBitmap, WidthThenHeightMakesTheBitmap)
{
    TBitmap bitmap;
    // One side alone gives no pixels, but the width has to be remembered until the height arrives.
    bitmap.SetWidth(30);
    EXPECT_EQ(bitmap.Width(), 30);
    EXPECT_TRUE(bitmap.Empty());
    bitmap.SetHeight(20);
    EXPECT_FALSE(bitmap.Empty());
    EXPECT_EQ(bitmap.HandleType(), TBitmapHandleType::bmDIB);
    Fill(bitmap, clRed);
    EXPECT_EQ(ColorAt(bitmap, 29, 19), clRed);
}

TEST(GraphicsBitmap, AlphaFormatChangesPremultiplyAndBack)
{
    TBitmap bitmap(1, 1, TPixelFormat::pf32bit);
    bitmap.SetAlphaFormat(TAlphaFormat::afDefined);
    auto* p = static_cast<std::uint8_t*>(bitmap.ScanLine(0));
    p[0] = 200, p[1] = 100, p[2] = 255, p[3] = 128;
    bitmap.SetAlphaFormat(TAlphaFormat::afPremultiplied);
    // Each colour is multiplied by 128/255: 200 gives 100.4, 100 gives 50.2 and 255 gives 128.
    // Alpha itself stays.
    ExpectNear(At(bitmap, 0, 0), {100, 50, 128, 128}, 0);
    bitmap.SetAlphaFormat(TAlphaFormat::afDefined);
    // Going back divides by the alpha: 100 * 255 / 128 is 199.2, not 200, because the first step
    // rounded. Hence the tolerance of 1.
    ExpectNear(At(bitmap, 0, 0), {200, 100, 255, 128}, 1);
}

TEST(GraphicsCanvas, PixelsReadAndWrite)
{
    TBitmap bitmap(3, 3);
    bitmap.Canvas()->SetPixels(2, 1, MakeColor(1, 2, 3));
    // The write is checked twice, through the canvas and in the memory of the bitmap.
    EXPECT_EQ(bitmap.Canvas()->Pixels(2, 1), MakeColor(1, 2, 3));
    EXPECT_EQ(ColorAt(bitmap, 2, 1), MakeColor(1, 2, 3));
}

TEST(GraphicsCanvas, ShapesUsePenAndBrush)
{
    TBitmap bitmap(20, 20);
    Fill(bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Pen()->SetColor(clRed);
    canvas->Brush()->SetColor(clBlue);
    // Covers columns 2 to 11, so the outline on the right is at 11 and column 12 stays white.
    canvas->Rectangle(2, 2, 12, 12);
    EXPECT_EQ(ColorAt(bitmap, 2, 2), clRed);    // outline
    EXPECT_EQ(ColorAt(bitmap, 11, 6), clRed);   // right edge is inside the rectangle
    EXPECT_EQ(ColorAt(bitmap, 6, 6), clBlue);   // fill
    EXPECT_EQ(ColorAt(bitmap, 12, 6), clWhite); // right edge exclusive
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->Pen()->SetColor(clLime);
    canvas->Rectangle(14, 14, 19, 19);
    EXPECT_EQ(ColorAt(bitmap, 14, 16), clLime);
    EXPECT_EQ(ColorAt(bitmap, 16, 16), clWhite); // clear brush leaves the inside
    canvas->MoveTo(0, 19);
    canvas->LineTo(10, 19);
    EXPECT_EQ(ColorAt(bitmap, 5, 19), clLime);
    // The pen position moves to the end point given, although GDI does not draw that last pixel.
    EXPECT_EQ(canvas->PenPos().x, 10);
    const std::array<TPoint, 3> triangle{{{14, 0}, {19, 0}, {19, 5}}};
    canvas->Brush()->SetColor(clRed); // also makes the clear brush solid again
    EXPECT_EQ(canvas->Brush()->Style(), TBrushStyle::bsSolid);
    canvas->Polygon(triangle);
    // The slanted edge runs from (14, 0) to (19, 5); at column 18 it is at row 4, so row 1 lies
    // inside the triangle.
    EXPECT_EQ(ColorAt(bitmap, 18, 1), clRed);
}

TEST(GraphicsCanvas, ChangedFontAndBrushAreSelectedAgain)
{
    TBitmap bitmap(200, 100);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(L"DejaVu Sans");
    canvas->Font()->SetHeight(-10);
    const TSize small = canvas->TextExtent(L"Wide text");
    // The canvas has already used the font at the old height and must notice that it changed.
    // Three times the height is checked as more than twice the extent, since glyph sizes are
    // rounded to pixels.
    canvas->Font()->SetHeight(-30);
    const TSize large = canvas->TextExtent(L"Wide text");
    EXPECT_GT(large.cx, small.cx * 2);
    EXPECT_GT(large.cy, small.cy * 2);
    canvas->Font()->SetStyle({TFontStyle::fsBold});
    EXPECT_GT(canvas->TextWidth(L"Wide text"), large.cx);

    // The same for the brush: the second fill must not use the one selected for the first.
    Fill(bitmap, clRed);
    EXPECT_EQ(ColorAt(bitmap, 5, 5), clRed);
    Fill(bitmap, clBlue);
    EXPECT_EQ(ColorAt(bitmap, 5, 5), clBlue);
}

TEST(GraphicsCanvas, TextOutDrawsInsideItsExtentInTheFontColour)
{
    TBitmap bitmap(120, 60);
    Fill(bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(L"DejaVu Sans");
    canvas->Font()->SetHeight(-20);
    canvas->Font()->SetColor(clRed);
    // Comes after Fill, which makes the brush solid. With a clear brush only the glyphs change
    // pixels, so the ink box measures the letters and not their background.
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->TextOut(10, 15, L"Hxg");
    const TSize extent = canvas->TextExtent(L"Hxg");
    const TRect ink = InkBounds(bitmap, clWhite);
    ASSERT_LT(ink.left, ink.right) << "nothing was drawn";
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 15);
    EXPECT_LE(ink.right, 10 + extent.cx);
    EXPECT_LE(ink.bottom, 15 + extent.cy);
    // Smoothed edges mix red with white, so one pixel of pure red is enough to prove the colour.
    bool red = false;
    for (int y = ink.top; y < ink.bottom; ++y)
        for (int x = ink.left; x < ink.right; ++x)
            red = red || ColorAt(bitmap, x, y) == clRed;
    EXPECT_TRUE(red);
}

TEST(GraphicsCanvas, OpaqueTextFillsItsCellWithTheBrush)
{
    TBitmap bitmap(100, 40);
    Fill(bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Brush()->SetColor(clYellow);
    canvas->TextOut(0, 0, L"ab");
    // The brush is solid here, so the corner of the text cell is filled even where no glyph
    // reaches. The pixel just past the text width has to stay white.
    EXPECT_EQ(ColorAt(bitmap, 0, 0), clYellow);
    EXPECT_EQ(ColorAt(bitmap, canvas->TextWidth(L"ab") + 1, 0), clWhite);
}

TEST(GraphicsCanvas, TextRectPlacesMeasuresAndShortens)
{
    TBitmap bitmap(200, 80);
    Fill(bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->Font()->SetName(L"DejaVu Sans");
    canvas->Font()->SetHeight(-16);
    canvas->Font()->SetColor(clBlack);
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);

    TRect box = Rect(20, 10, 180, 70);
    canvas->TextRect(box, L"Centre",
                     {TTextFormats::tfCenter, TTextFormats::tfVerticalCenter, TTextFormats::tfSingleLine});
    const TRect ink = InkBounds(bitmap, clWhite);
    ASSERT_LT(ink.left, ink.right);
    // The box runs from 20 to 180 and from 10 to 70, so its middle is (100, 40). The tolerance
    // allows for the shape of the letters, above all vertically.
    EXPECT_NEAR((ink.left + ink.right) / 2, 100, 4);
    EXPECT_NEAR((ink.top + ink.bottom) / 2, 40, 6);

    Fill(bitmap, clWhite);
    // The width of 60 is the limit for wrapping; the bottom starts at 0 and is filled in by the
    // measurement.
    TRect measured = Rect(0, 0, 60, 0);
    canvas->TextRect(measured, L"one two three four five", {TTextFormats::tfWordBreak, TTextFormats::tfCalcRect});
    EXPECT_GT(measured.bottom, canvas->TextHeight(L"one") * 2); // wrapped onto several lines
    EXPECT_EQ(InkBounds(bitmap, clWhite).right, -1);            // measuring draws nothing

    std::wstring text = L"A rather long caption for a small box";
    TRect small = Rect(0, 0, 70, 20);
    canvas->TextRect(small, text,
                     {TTextFormats::tfEndEllipsis, TTextFormats::tfModifyString, TTextFormats::tfSingleLine});
    // The full caption has 37 characters. With tfModifyString the shortened text is written back
    // into the variable, ellipsis included.
    EXPECT_LT(text.size(), 37u);
    EXPECT_NE(text.find(L"..."), std::wstring::npos);

    const UINT flags =
        TextFormatFlags({TTextFormats::tfWordBreak, TTextFormats::tfNoPrefix, TTextFormats::tfNoClip,
                         TTextFormats::tfRight, TTextFormats::tfBottom, TTextFormats::tfPathEllipsis,
                         TTextFormats::tfWordEllipsis, TTextFormats::tfExpandTabs, TTextFormats::tfHidePrefix});
    // The equality is exact, so a flag that is missing and a flag that was not asked for both
    // fail.
    EXPECT_EQ(flags, UINT{DT_WORDBREAK | DT_NOPREFIX | DT_NOCLIP | DT_RIGHT | DT_BOTTOM | DT_PATH_ELLIPSIS |
                          DT_WORD_ELLIPSIS | DT_EXPANDTABS | DT_HIDEPREFIX});
}

TEST(GraphicsCanvas, ClipRectLimitsDrawingUntilReset)
{
    TBitmap bitmap(10, 10);
    Fill(bitmap, clWhite);
    TCanvas* canvas = bitmap.Canvas();
    canvas->SetClipRect(Rect(2, 3, 5, 7));
    const TRect clip = canvas->ClipRect();
    EXPECT_EQ(clip.left, 2);
    EXPECT_EQ(clip.top, 3);
    EXPECT_EQ(clip.right, 5);
    EXPECT_EQ(clip.bottom, 7);
    // Asks for the whole bitmap, so the red box measured next is the clip rectangle itself.
    Fill(bitmap, clRed);
    const TRect ink = InkBounds(bitmap, clWhite);
    EXPECT_EQ(ink.left, 2);
    EXPECT_EQ(ink.top, 3);
    EXPECT_EQ(ink.right, 5);
    EXPECT_EQ(ink.bottom, 7);
    canvas->ResetClipRect();
    Fill(bitmap, clRed);
    EXPECT_EQ(ColorAt(bitmap, 0, 0), clRed);

    // The rectangle is in logical coordinates, also when the origin has moved (as when a parent
    // paints a child through its own context).
    Fill(bitmap, clWhite);
    // From here logical (0, 0) is device (4, 4), so the clip of 3 by 3 covers device pixels 4 to
    // 6.
    SetViewportOrgEx(canvas->Handle(), 4, 4, nullptr);
    canvas->SetClipRect(Rect(0, 0, 3, 3));
    EXPECT_EQ(canvas->ClipRect().right, 3);
    canvas->Brush()->SetColor(clBlue);
    // In device pixels this is 0 to 10, the whole bitmap, so only the clip can hold the blue back.
    canvas->FillRect(Rect(-4, -4, 6, 6));
    SetViewportOrgEx(canvas->Handle(), 0, 0, nullptr);
    canvas->ResetClipRect();
    const TRect moved = InkBounds(bitmap, clWhite);
    EXPECT_EQ(moved.left, 4);
    EXPECT_EQ(moved.top, 4);
    EXPECT_EQ(moved.right, 7);
    EXPECT_EQ(moved.bottom, 7);
}

TEST(GraphicsCanvas, CopyRectCopiesAndScales)
{
    TBitmap source(4, 4);
    Fill(source, clBlue);
    source.Canvas()->Brush()->SetColor(clRed);
    source.Canvas()->FillRect(Rect(2, 2, 4, 4));
    TBitmap dest(10, 10);
    Fill(dest, clWhite);
    // Equal sizes: the red corner of the source lands on pixels 1 and 2, and (3, 3) is already
    // outside.
    dest.Canvas()->CopyRect(Rect(1, 1, 3, 3), source.Canvas(), Rect(2, 2, 4, 4));
    EXPECT_EQ(ColorAt(dest, 1, 1), clRed);
    EXPECT_EQ(ColorAt(dest, 2, 2), clRed);
    EXPECT_EQ(ColorAt(dest, 3, 3), clWhite);
    // Twice the size: source column 1 covers 2 and 3, and column 2 covers 4 and 5. So the change
    // from blue to red falls between 3 and 4.
    dest.Canvas()->CopyRect(Rect(0, 0, 8, 8), source.Canvas(), Rect(0, 0, 4, 4));
    EXPECT_EQ(ColorAt(dest, 3, 3), clBlue);
    EXPECT_EQ(ColorAt(dest, 4, 4), clRed);
    EXPECT_EQ(ColorAt(dest, 7, 7), clRed);
    EXPECT_EQ(ColorAt(dest, 9, 9), clWhite);
}

TEST(GraphicsCanvas, StretchDrawScalesAndMirrors)
{
    // Four quadrants: red top-left, lime top-right, blue bottom-left, yellow bottom-right.
    for (TPixelFormat format : {TPixelFormat::pf24bit, TPixelFormat::pf32bit}) {
        TBitmap quad(2, 2, format);
        quad.Canvas()->SetPixels(0, 0, clRed);
        quad.Canvas()->SetPixels(1, 0, clLime);
        quad.Canvas()->SetPixels(0, 1, clBlue);
        quad.Canvas()->SetPixels(1, 1, clYellow);
        if (format == TPixelFormat::pf32bit) {
            // The alpha bytes have to be opaque before the format is changed, since pixels with
            // alpha 0 would not show when blended.
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 2; ++x)
                    static_cast<std::uint8_t*>(quad.ScanLine(y))[x * 4 + 3] = 255;
            quad.SetAlphaFormat(TAlphaFormat::afPremultiplied); // the per-pixel alpha path
        }
        TBitmap dest(10, 10);
        // Each source pixel covers 5 by 5; the samples at 1 and 8 keep away from the seams in the
        // middle.
        dest.Canvas()->StretchDraw(Rect(0, 0, 10, 10), &quad);
        EXPECT_EQ(ColorAt(dest, 1, 1), clRed);
        EXPECT_EQ(ColorAt(dest, 8, 1), clLime);
        EXPECT_EQ(ColorAt(dest, 1, 8), clBlue);
        EXPECT_EQ(ColorAt(dest, 8, 8), clYellow);
        // Right and left exchanged: drawn mirrored.
        dest.Canvas()->StretchDraw(Rect(10, 0, 0, 10), &quad);
        EXPECT_EQ(ColorAt(dest, 1, 1), clLime);
        EXPECT_EQ(ColorAt(dest, 8, 8), clBlue);
        // Both exchanged: turned by 180 degrees.
        dest.Canvas()->StretchDraw(Rect(10, 10, 0, 0), &quad);
        EXPECT_EQ(ColorAt(dest, 1, 1), clYellow);
        EXPECT_EQ(ColorAt(dest, 8, 1), clBlue);
    }
}

TEST(GraphicsCanvas, DrawWithOpacityBlendsAConstantAlpha)
{
    TBitmap background(4, 4);
    Fill(background, clRed);
    TBitmap blue(2, 2);
    Fill(blue, clBlue);
    background.Canvas()->Draw(1, 1, &blue, 128);
    // Blue contributes 255 * 128 / 255 = 128, and 127 is left of the red below it.
    ExpectNear(At(background, 1, 1), {128, 0, 127, 255});
    ExpectNear(At(background, 0, 0), {0, 0, 255, 255}, 0);
    background.Canvas()->Draw(1, 1, &blue); // opaque
    ExpectNear(At(background, 2, 2), {255, 0, 0, 255}, 0);
}

TEST(GraphicsCanvas, DrawBlendsPremultipliedPerPixelAlpha)
{
    // A half-transparent white: premultiplied 128 with alpha 128.
    auto half = AlphaBitmap(2, 2, {128, 128, 128, 128});
    // At full opacity the result is the source plus the target times 1 - 128/255. On red, the red
    // channel is 128 + 127 = 255, and blue and green come to 128. On white each channel reaches
    // 255.
    const struct {
        TColor background;
        int opacity;
        TPixel expected;
    } cases[] = {
        {clBlack, 255, {128, 128, 128, 255}},
        {clWhite, 255, {255, 255, 255, 255}},
        {clRed, 255, {128, 128, 255, 255}},
        // opacity 128 halves the source and its alpha: 64 + dst * (1 - 64/255)
        {clBlack, 128, {64, 64, 64, 255}},
        {clRed, 128, {64, 64, 255, 255}},
    };
    for (const auto& c : cases) {
        TBitmap target(3, 3);
        Fill(target, c.background);
        target.Canvas()->Draw(0, 0, half.get(), static_cast<std::uint8_t>(c.opacity));
        ExpectNear(At(target, 1, 1), c.expected);
        ExpectNear(At(target, 2, 2), At(target, 2, 2)); // outside stays
        // The source is 2 by 2 and the target 3 by 3, so this corner must not change.
        EXPECT_EQ(ColorAt(target, 2, 2), c.background);
    }
    // Fully transparent pixels leave the target alone; onto a transparent 32-bit target the
    // premultiplied source lands unchanged.
    auto clear = AlphaBitmap(1, 1, {0, 0, 0, 0});
    TBitmap target(1, 1);
    Fill(target, clLime);
    target.Canvas()->Draw(0, 0, clear.get());
    EXPECT_EQ(ColorAt(target, 0, 0), clLime);
    auto layerPtr = AlphaBitmap(2, 2, {0, 0, 0, 0});
    TBitmap& layer = *layerPtr;
    layer.Canvas()->Draw(0, 0, half.get());
    // The layer has to keep alpha 128; if it became opaque, it could not be blended onto something
    // else later.
    ExpectNear(At(layer, 0, 0), {128, 128, 128, 128});
}

TEST(GraphicsCanvas, StraightAlphaBitmapsArePremultipliedForDrawing)
{
    TBitmap straight(1, 1, TPixelFormat::pf32bit);
    straight.SetAlphaFormat(TAlphaFormat::afDefined);
    auto* p = static_cast<std::uint8_t*>(straight.ScanLine(0));
    p[0] = 255, p[1] = 255, p[2] = 255, p[3] = 128; // straight half white
    TBitmap target(1, 1);
    // The target is new and therefore black, so the result is the source's own share: 255 * 128 /
    // 255 = 128. Without premultiplying, the white would arrive at full strength.
    target.Canvas()->Draw(0, 0, &straight);
    ExpectNear(At(target, 0, 0), {128, 128, 128, 255});
    EXPECT_EQ(At(straight, 0, 0).b, 255); // the source keeps its own form
}

TEST(GraphicsCanvas, TransparentBitmapsKeyOutTheirBottomLeftColour)
{
    TBitmap sprite(3, 3);
    Fill(sprite, clFuchsia);
    // Just the centre is changed, so the bottom left pixel keeps the colour that is to be keyed
    // out.
    sprite.Canvas()->SetPixels(1, 1, clBlue);
    sprite.SetTransparent(true);
    EXPECT_EQ(sprite.TransparentColor(), clFuchsia);
    TBitmap target(3, 3);
    Fill(target, clLime);
    target.Canvas()->Draw(0, 0, &sprite);
    EXPECT_EQ(ColorAt(target, 0, 0), clLime);
    EXPECT_EQ(ColorAt(target, 1, 1), clBlue);
}

TEST(GraphicsCanvas, DrawingRaisesChangeNotifications)
{
    TBitmap bitmap(4, 4);
    int changing = 0, changed = 0, bitmapChanged = 0;
    bitmap.Canvas()->OnChanging = [&](Cl::Classes::TObject*) { ++changing; };
    bitmap.Canvas()->OnChange = [&](Cl::Classes::TObject*) { ++changed; };
    bitmap.OnChange = [&](Cl::Classes::TObject*) { ++bitmapChanged; };
    bitmap.Canvas()->FillRect(Rect(0, 0, 2, 2));
    bitmap.Canvas()->TextOut(0, 0, L"x");
    // Each drawing call reports once before and once after, and the canvas passes the change on to
    // its bitmap.
    EXPECT_EQ(changing, 2);
    EXPECT_EQ(changed, 2);
    EXPECT_EQ(bitmapChanged, 2);
    bitmap.Canvas()->TextExtent(L"measuring is not drawing");
    EXPECT_EQ(changed, 2);
}

TEST(GraphicsCanvas, CanvasOverAnyDeviceContext)
{
    TCanvas canvas;
    EXPECT_FALSE(canvas.HandleAllocated());
    // Without a device context drawing has to fail loudly, not draw nothing.
    EXPECT_THROW(canvas.FillRect(Rect(0, 0, 1, 1)), EInvalidOperation);
    TBitmap bitmap(4, 4);
    Fill(bitmap, clWhite);
    // The canvas borrows the bitmap's context but uses its own brush, so two canvases now select
    // objects into the same context.
    canvas.SetHandle(bitmap.Canvas()->Handle());
    canvas.Brush()->SetColor(clNavy);
    canvas.FillRect(Rect(0, 0, 2, 2));
    // Lets go of the context in time: bitmap is declared later and so is destroyed before canvas.
    canvas.SetHandle(nullptr);
    // The borrowed use may have changed what is selected, so the bitmap's canvas has to select its
    // own objects again.
    bitmap.Canvas()->Refresh();
    EXPECT_EQ(ColorAt(bitmap, 1, 1), clNavy);
    EXPECT_EQ(ColorAt(bitmap, 3, 3), clWhite);
}

TEST(GraphicsFont, SizeAndHeightFollowThePixelsPerInch)
{
    // The height is the size times the pixels per inch divided by 72, rounded and negated: 8 * 96
    // / 72 = 10.67 gives -11. The way back, 11 * 72 / 96 = 8.25, rounds to 8 again.
    const struct {
        int ppi, size, height;
    } cases[] = {{96, 9, -12}, {96, 8, -11}, {96, 12, -16}, {120, 9, -15}, {144, 10, -20}, {96, 24, -32}};
    for (const auto& c : cases) {
        TFont font;
        font.SetPixelsPerInch(c.ppi);
        font.SetSize(c.size);
        EXPECT_EQ(font.Height(), c.height) << c.ppi << " " << c.size;
        font.SetHeight(c.height);
        EXPECT_EQ(font.Size(), c.size);
    }
    TFont font;
    font.SetPixelsPerInch(96);
    font.SetHeight(-13); // 9.75 points
    EXPECT_EQ(font.Size(), 10);
    font.SetHeight(24); // a cell height gives a negative size
    // 24 * 72 / 96 is 18; the opposite sign keeps a cell height apart from a character height.
    EXPECT_EQ(font.Size(), -18);
}

TEST(GraphicsFont, ChangesNotifyOnceAndAssignCopiesEverything)
{
    TFont font;
    int changes = 0;
    font.OnChange = [&](Cl::Classes::TObject*) { ++changes; };
    font.SetName(L"DejaVu Sans");
    font.SetName(L"DejaVu Sans"); // unchanged: silent
    font.SetStyle({TFontStyle::fsBold, TFontStyle::fsItalic});
    font.SetColor(0x1B1B1A);
    font.SetHeight(-24);
    // Five setters ran, but the repeated name changed nothing, so four notifications remain.
    EXPECT_EQ(changes, 4);
    const HFONT first = font.Handle();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(font.Handle(), first); // made once
    LOGFONTW log{};
    // Asks GDI what the handle really holds, rather than the font object what it believes.
    GetObjectW(first, sizeof log, &log);
    EXPECT_EQ(log.lfHeight, -24);
    EXPECT_EQ(log.lfWeight, FW_BOLD);
    EXPECT_TRUE(log.lfItalic);
    EXPECT_STREQ(log.lfFaceName, L"DejaVu Sans");

    TFont copy;
    int copyChanges = 0;
    copy.OnChange = [&](Cl::Classes::TObject*) { ++copyChanges; };
    copy.Assign(&font);
    // Several properties change in one Assign, yet listeners hear of it once.
    EXPECT_EQ(copyChanges, 1);
    EXPECT_EQ(copy.Name(), L"DejaVu Sans");
    EXPECT_EQ(copy.Height(), -24);
    EXPECT_EQ(copy.Color(), 0x1B1B1A);
    EXPECT_TRUE(copy.Style() == font.Style());

    TFont retina;
    retina.SetPixelsPerInch(192);
    retina.Assign(&font); // keeps the point size
    EXPECT_EQ(retina.Size(), font.Size());
    // The target has twice the pixels per inch, so the same point size needs twice the height: 24
    // becomes 48.
    EXPECT_EQ(retina.Height(), -48);
}

TEST(GraphicsFont, PublishedPropertiesReachTheFields)
{
    TFont font;
    Cl::TypInfo::SetStrProp(font, L"Name", L"DejaVu Serif");
    Cl::TypInfo::SetOrdProp(font, L"Height", -18);
    // The set is given as text, the way property access by name takes it; an element not listed
    // has to be absent afterwards.
    Cl::TypInfo::SetPropValue(font, L"Style", std::wstring(L"[fsBold,fsUnderline]"));
    EXPECT_EQ(font.Name(), L"DejaVu Serif");
    EXPECT_EQ(font.Height(), -18);
    EXPECT_TRUE(font.Style().Contains(TFontStyle::fsUnderline));
    EXPECT_FALSE(font.Style().Contains(TFontStyle::fsItalic));
    TPen pen;
    Cl::TypInfo::SetEnumProp(pen, L"Style", L"psClear");
    EXPECT_EQ(pen.Style(), TPenStyle::psClear);
}

TEST(GraphicsPenBrush, AssignAndNotify)
{
    TPen pen;
    int changes = 0;
    pen.OnChange = [&](Cl::Classes::TObject*) { ++changes; };
    pen.SetWidth(3);
    pen.SetColor(clRed);
    pen.SetStyle(TPenStyle::psDash);
    EXPECT_EQ(changes, 3);
    TPen other;
    other.Assign(&pen);
    EXPECT_EQ(other.Width(), 3);
    EXPECT_EQ(other.Color(), clRed);
    EXPECT_EQ(other.Style(), TPenStyle::psDash);

    TBrush brush;
    brush.SetStyle(TBrushStyle::bsClear);
    TBrush copy;
    copy.Assign(&brush);
    EXPECT_EQ(copy.Style(), TBrushStyle::bsClear);
    // A clear brush uses the stock object of Windows that paints nothing.
    EXPECT_EQ(copy.Handle(), GetStockObject(NULL_BRUSH));
    // A pen cannot be assigned to a brush; the mismatch has to throw instead of being ignored.
    EXPECT_THROW(copy.Assign(&pen), Cl::SysUtils::Exception);
}
