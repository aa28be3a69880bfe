// Text layout and drawing by flags, measured and drawn with a real GDI font.
#include "Lumo.Graphics.h"

#include "Cl.Math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Lumo::Graphics::DrawTextRect;
using Lumo::Graphics::GetLineHeight;
using Lumo::Graphics::GetTextRect;
using Lumo::Types::FXTextFlag;
using Lumo::Types::FXTextFlags;

// Where the ink lies: the bounding box of the non-white pixels, empty when there are none.
RECT Ink(TBitmap& bitmap, RECT within)
{
    // ScanLine reads the bitmap's memory directly, so drawing that GDI still holds in a batch must
    // be finished first.
    GdiFlush();
    // The box starts inside out, with its left at the right edge and its top at the bottom, so the
    // first inked pixel sets all four sides. Without ink it stays reversed: for 0 to 300 the left
    // is 300 and the right 0, which HasInk reads as empty.
    RECT box{within.right, within.bottom, within.left, within.top};
    // Clamping to the bitmap keeps a rectangle that reaches past its edges from reading outside
    // the pixel memory. The explicit int is needed because RECT holds LONG, and std::max and
    // std::min want both arguments of one type.
    for (int y = std::max<int>(within.top, 0); y < std::min<int>(within.bottom, bitmap.Height()); ++y) {
        const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
        for (int x = std::max<int>(within.left, 0); x < std::min<int>(within.right, bitmap.Width()); ++x)
            if (row[x * 3] != 255 || row[x * 3 + 1] != 255 || row[x * 3 + 2] != 255) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                // The right and bottom edges are exclusive, as usual for a RECT: a single pixel at
                // x = 7 gives left 7 and right 8.
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    }
    return box;
}

bool HasInk(TBitmap& bitmap, RECT within)
{
    const RECT box = Ink(bitmap, within);
    // Testing the width is enough, since the first inked pixel makes the box at least one pixel
    // wide and one high.
    return box.right > box.left;
}

// Gives each test a fresh white bitmap with black text, the ground on which Ink can take every
// pixel that is not white for text.
class TextDraw : public testing::Test {
protected:
    TextDraw() : FBitmap(std::make_unique<TBitmap>(300, 200, Cl::Graphics::TPixelFormat::pf24bit))
    {
        Canvas()->Brush()->SetColor(Cl::Graphics::clWhite);
        Canvas()->FillRect(RECT{0, 0, 300, 200});
        // Must follow the fill, which needs the solid white brush; from here on text is drawn
        // without a filled background.
        Canvas()->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        Canvas()->Font()->SetName(L"DejaVu Sans");
        // A negative height asks for the size of the characters themselves, a positive one for the
        // whole cell with its internal leading.
        Canvas()->Font()->SetHeight(-14);
        Canvas()->Font()->SetColor(Cl::Graphics::clBlack);
    }
    TCanvas* Canvas() { return FBitmap->Canvas(); }
    RECT All() const { return RECT{0, 0, 300, 200}; }

    std::unique_ptr<TBitmap> FBitmap;
};

TEST_F(TextDraw, WrappedCentredTextCentresEveryLineAndTheBlock)
{
    const FXTextFlags flags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center};
    // The carriage return forces the break; the area is 240 wide.
    const std::wstring text = L"Nothing here yet\rWide second line of text";
    const RECT area{20, 10, 260, 190};
    DrawTextRect(Canvas(), area, text, flags, 0);

    const int lineHeight = GetLineHeight(Canvas(), L"Nothing here yet");
    const int total = 2 * lineHeight;
    const int top = area.top + (180 - total) / 2;
    const RECT block = GetTextRect(Canvas(), area, text, flags, 0);
    EXPECT_EQ(block.top, top);
    EXPECT_EQ(block.bottom, top + total);
    // The block takes the area's full width whatever its lines measure; only top and bottom follow
    // from the text.
    EXPECT_EQ(block.left, area.left);
    EXPECT_EQ(block.right, area.right);

    // Nothing outside the block, and each line's ink is centred between the rectangle's sides.
    EXPECT_FALSE(HasInk(*FBitmap, RECT{0, 0, 300, block.top}));
    EXPECT_FALSE(HasInk(*FBitmap, RECT{0, block.bottom, 300, 200}));
    for (int line = 0; line < 2; ++line) {
        // The strip spans the whole bitmap, so ink that strayed past the sides of the area would
        // be caught too.
        const RECT ink = Ink(*FBitmap, RECT{0, top + line * lineHeight, 300, top + (line + 1) * lineHeight});
        // Stops here if the line has no ink, because the reversed box would make the comparison
        // below meaningless.
        ASSERT_GT(ink.right, ink.left) << "line " << line;
        // Three pixels allow for the blank space at the sides of the first and last letters and
        // for rounding.
        EXPECT_NEAR(ink.left - area.left, area.right - ink.right, 3) << "line " << line;
    }
    const RECT first = Ink(*FBitmap, RECT{0, top, 300, top + lineHeight});
    const RECT second = Ink(*FBitmap, RECT{0, top + lineHeight, 300, top + total});
    // Equal starts would mean that the lines were aligned left inside a centred block.
    EXPECT_LT(second.left, first.left) << "the longer line starts further left";
}

TEST_F(TextDraw, SingleLinePlacement)
{
    const RECT area{10, 10, 290, 190};
    DrawTextRect(Canvas(), area, L"Corner", {FXTextFlag::Right, FXTextFlag::Bottom}, 0);
    const RECT ink = Ink(*FBitmap, All());
    // Ink does not quite reach the corner at 290, 190: the last letter has a little blank space
    // beside it, and a word without descenders ends above the bottom of its line.
    EXPECT_GE(ink.right, 285);
    EXPECT_LE(ink.right, 290);
    EXPECT_GE(ink.bottom, 175);
    EXPECT_LE(ink.bottom, 190);
    // Also rules out text that merely stretches across the area to its right edge.
    EXPECT_GT(ink.left, 200);
}

// Every flag against the platform's own text drawing with the formats it stands for: the same text
// drawn both ways must give the same pixels.
TEST_F(TextDraw, FlagsDrawAsTheirPlatformFormats)
{
    // Flags go to DrawTextRect and Formats to the platform; Text is chosen so that the flag has
    // something to act on.
    struct TCase {
        const char* Name;
        FXTextFlags Flags;
        UINT Formats;
        const wchar_t* Text;
    };
    // This path and the sentence below are wider than the 180 pixels of the area, so trimming and
    // clipping take effect.
    const wchar_t* const longPath = L"C:\\Programs\\Some rather long folder\\and a file name.txt";
    const wchar_t* const sentence = L"Somewhat longer words than the rectangle holds";
    // With no flags the format is a single line that draws ampersands as they are. ShowAccelChar
    // is the one flag that takes a format away, DT_NOPREFIX. The flags of the last case add
    // nothing and must draw like no flags at all, ampersand included.
    const TCase cases[] = {
        {"none", {}, DT_SINGLELINE | DT_NOPREFIX, sentence},
        {"centre", {FXTextFlag::Center}, DT_SINGLELINE | DT_NOPREFIX | DT_CENTER, L"Centre"},
        {"right", {FXTextFlag::Right}, DT_SINGLELINE | DT_NOPREFIX | DT_RIGHT, L"Right"},
        {"vertical centre", {FXTextFlag::VerticalCenter}, DT_SINGLELINE | DT_NOPREFIX | DT_VCENTER, L"Middle"},
        {"bottom", {FXTextFlag::Bottom}, DT_SINGLELINE | DT_NOPREFIX | DT_BOTTOM, L"Bottom"},
        {"no clip", {FXTextFlag::NoClip}, DT_SINGLELINE | DT_NOPREFIX | DT_NOCLIP, sentence},
        {"cut off", {FXTextFlag::TrimCutoff}, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS, sentence},
        {"word", {FXTextFlag::TrimWord}, DT_SINGLELINE | DT_NOPREFIX | DT_WORD_ELLIPSIS, sentence},
        {"path", {FXTextFlag::TrimPath}, DT_SINGLELINE | DT_NOPREFIX | DT_PATH_ELLIPSIS, longPath},
        {"accelerators", {FXTextFlag::ShowAccelChar}, DT_SINGLELINE, L"&File"},
        {"unmapped",
         {FXTextFlag::Top, FXTextFlag::Left, FXTextFlag::HotkeyChars, FXTextFlag::TrimDots, FXTextFlag::TrimCharacter},
         DT_SINGLELINE | DT_NOPREFIX,
         L"&File"},
    };
    const RECT area{20, 20, 200, 80};
    auto pixels = [](TBitmap& bitmap) {
        GdiFlush();
        std::vector<std::uint8_t> all;
        for (int y = 0; y < bitmap.Height(); ++y) {
            const auto* row = static_cast<const std::uint8_t*>(bitmap.ScanLine(y));
            // Takes only the pixels of each row, because rows in a bitmap are padded to a multiple
            // of four bytes and the padding means nothing.
            all.insert(all.end(), row, row + bitmap.Width() * 3);
        }
        return all;
    };
    // Both pictures start from the same size, colours and font, so a difference can come only from
    // the way the text is drawn.
    auto blank = [] {
        auto bitmap = std::make_unique<TBitmap>(300, 100, Cl::Graphics::TPixelFormat::pf24bit);
        TCanvas* canvas = bitmap->Canvas();
        canvas->Brush()->SetColor(Cl::Graphics::clWhite);
        canvas->FillRect(RECT{0, 0, 300, 100});
        canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        canvas->Font()->SetName(L"DejaVu Sans");
        canvas->Font()->SetHeight(-14);
        canvas->Font()->SetColor(Cl::Graphics::clBlack);
        return bitmap;
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto drawn = blank();
        DrawTextRect(drawn->Canvas(), area, c.Text, c.Flags, 0);

        auto expected = blank();
        expected->Canvas()->TextOut(0, 0, L""); // selects the font and the clear brush
        std::wstring text = c.Text;
        text.resize(text.size() + 5, L'\0'); // room for an ellipsis written into the text
        // DrawTextExW wants a rectangle it may write to, and the shared area is constant.
        RECT r = area;
        // The length is that of the original text, so the added zero characters are not drawn.
        DrawTextExW(expected->Canvas()->Handle(), text.data(), static_cast<int>(wcslen(c.Text)), &r, c.Formats,
                    nullptr);

        const std::vector<std::uint8_t> result = pixels(*drawn);
        EXPECT_EQ(result, pixels(*expected));
        // Two empty pictures would be equal as well, so this makes sure there was text to compare.
        EXPECT_NE(result, pixels(*blank())) << "nothing drawn";
        // Trimming and clipping show only when the text is too wide. Comparing with the picture
        // without flags proves that it was.
        if (c.Formats & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS | DT_NOCLIP)) {
            auto plain = blank();
            DrawTextRect(plain->Canvas(), area, c.Text, {}, 0);
            EXPECT_NE(result, pixels(*plain)) << "the flag changed nothing";
        }
    }
}

TEST_F(TextDraw, MarginShrinksTheRectangle)
{
    // The margin moves the text's origin to 25, 25; the ink may start up to three pixels further
    // right because of the blank space before the letter.
    DrawTextRect(Canvas(), RECT{0, 0, 100, 100}, L"Margin", {}, 25);
    const RECT ink = Ink(*FBitmap, All());
    EXPECT_GE(ink.left, 25);
    EXPECT_GE(ink.top, 25);
    EXPECT_LE(ink.left, 28);
    // Empty text gives back the rectangle with the margin taken off every side: 25 to 100 - 25 =
    // 75.
    const RECT r = GetTextRect(Canvas(), RECT{0, 0, 100, 100}, L"", {FXTextFlag::WordWrap}, 25);
    EXPECT_EQ(r.left, 25);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.right, 75);
    EXPECT_EQ(r.bottom, 75);
}

TEST_F(TextDraw, AmpersandIsDrawnUnlessAccelCharsAreShown)
{
    DrawTextRect(Canvas(), RECT{0, 0, 300, 40}, L"&File", {}, 0);
    const RECT plain = Ink(*FBitmap, RECT{0, 0, 300, 40});
    // Drawn lower down on the same bitmap, so the ink of the two texts is measured apart.
    DrawTextRect(Canvas(), RECT{0, 100, 300, 140}, L"&File", {FXTextFlag::ShowAccelChar}, 0);
    const RECT accel = Ink(*FBitmap, RECT{0, 100, 300, 140});
    const int ampersand = Canvas()->TextWidth(L"&");
    // With accelerators shown the ampersand vanishes and only underlines the F, so the first text
    // is wider by about one ampersand.
    EXPECT_NEAR((plain.right - plain.left) - (accel.right - accel.left), ampersand, 3);
}

TEST_F(TextDraw, EmptyTextDrawsNothing)
{
    // Covers both ways of drawing, wrapped here and as a single line below.
    DrawTextRect(Canvas(), All(), L"", {FXTextFlag::WordWrap, FXTextFlag::Center}, 0);
    DrawTextRect(Canvas(), All(), L"", {}, 4);
    EXPECT_FALSE(HasInk(*FBitmap, All()));
}

TEST_F(TextDraw, AutoWrapsOnlyTextWiderThanTheRectangle)
{
    const RECT area{0, 0, 120, 200};
    const FXTextFlags flags{FXTextFlag::Auto};
    const RECT shortText = GetTextRect(Canvas(), area, L"Short", flags, 0);
    // Text that fits is not measured as a block, so the bottom stays at 200 instead of ending
    // below the line.
    EXPECT_EQ(shortText.bottom, 200) << "one line: the rectangle itself";
    const RECT longText = GetTextRect(Canvas(), area, L"A good deal longer than the rectangle is wide", flags, 0);
    EXPECT_EQ(longText.top, 0);
    // A wrapped block is a whole number of lines high, so the division gives their count.
    const int lines = (longText.bottom - longText.top) / GetLineHeight(Canvas(), L"A");
    EXPECT_GE(lines, 3);
    DrawTextRect(Canvas(), area, L"A good deal longer than the rectangle is wide", flags, 0);
    EXPECT_LE(Ink(*FBitmap, All()).right, 120) << "wrapped inside the width";
}

TEST_F(TextDraw, WrappedBlockAtTheBottomAndLinesBeyondIt)
{
    const int h = GetLineHeight(Canvas(), L"one");
    const FXTextFlags bottom{FXTextFlag::WordWrap, FXTextFlag::Bottom};
    const RECT r = GetTextRect(Canvas(), RECT{0, 0, 200, 150}, L"one\rtwo", bottom, 0);
    EXPECT_EQ(r.bottom, 150);
    // The block grows upwards from the bottom edge: two lines end at 150 and start at 150 - 2 * h.
    EXPECT_EQ(r.top, 150 - 2 * h);

    // Lines are not clipped at the rectangle's bottom: the third line is drawn below it.
    DrawTextRect(Canvas(), RECT{0, 0, 200, h}, L"one\rtwo\rthree", {FXTextFlag::WordWrap}, 0);
    // The rectangle holds one line, from 0 to h; the third runs from 2 * h to 3 * h.
    EXPECT_TRUE(HasInk(*FBitmap, RECT{0, 2 * h, 300, 3 * h}));
}

TEST_F(TextDraw, TextRectOfCentredLinesPlacesByPlainHeightsAndSpansLineHeights)
{
    // An empty line has no plain text height but is drawn as high as "|".
    ASSERT_EQ(Canvas()->TextHeight(L""), 0);
    const int h = GetLineHeight(Canvas(), L"one");
    const RECT r = GetTextRect(Canvas(), RECT{0, 0, 200, 150}, L"one\r\rthree",
                               {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter}, 0);
    // Placing adds up the plain heights h + 0 + h, while the block spans three line heights. With
    // h = 16 the top is 75 - 16 = 59 and the bottom 59 + 48 = 107, so the block sits lower than
    // the true middle.
    EXPECT_EQ(r.top, static_cast<int>(Cl::Math::Round(75 - 2 * h / 2.0)));
    EXPECT_EQ(r.bottom, r.top + 3 * h);
}

TEST_F(TextDraw, EmptyLinesAreAsHighAsABar)
{
    EXPECT_EQ(GetLineHeight(Canvas(), L""), Canvas()->TextHeight(L"|"));
    // Guards against both sides of the comparison above being zero.
    EXPECT_GT(GetLineHeight(Canvas(), L""), 10);
    EXPECT_EQ(GetLineHeight(Canvas(), L"Text"), Canvas()->TextHeight(L"Text"));
}

TEST_F(TextDraw, FontHeightToFit)
{
    struct TBox {
        const wchar_t* Text;
        int Width, Height;
    };
    for (const TBox box : {TBox{L"Hello", 100, 40}, TBox{L"Hello", 400, 30}, TBox{L"W", 20, 200}}) {
        SCOPED_TRACE(testing::Message() << box.Width << " x " << box.Height);
        const int height = Lumo::Graphics::GetFontHeightToFit(Canvas(), box.Text, box.Width, box.Height);
        // The height found is also left set in the canvas font, which is why the extent can be
        // measured straight away.
        EXPECT_EQ(Canvas()->Font()->Height(), height);
        EXPECT_LT(height, 0);
        const SIZE fits = Canvas()->TextExtent(box.Text);
        EXPECT_LE(fits.cx, box.Width);
        EXPECT_LE(fits.cy, box.Height);
        // One pixel larger no longer fits with room to spare.
        Canvas()->Font()->SetHeight(height - 1);
        // Heights are negative, so one less is one pixel larger: -21 after -20. That size has to
        // reach the width or the height of the box; touching either is enough.
        const SIZE larger = Canvas()->TextExtent(box.Text);
        EXPECT_FALSE(larger.cx < box.Width && larger.cy < box.Height);
    }
    // A known height is set first, to show that empty text gives 0 and leaves the font alone.
    Canvas()->Font()->SetHeight(-17);
    EXPECT_EQ(Lumo::Graphics::GetFontHeightToFit(Canvas(), L"", 100, 40), 0);
    EXPECT_EQ(Canvas()->Font()->Height(), -17);
}

} // namespace
