// Word wrap and its line-break rules, measured with a real GDI font.
#include "Lumo.Graphics.h"
#include "Lumo.StringUtils.h"

#include "Cl.Handles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Lumo::Graphics::WrapTextLines;
using TLines = std::vector<std::wstring>;

// Measures with a bare device context and hands the wrap a measuring function, so the break rules
// are tested without a canvas.
class TextWrap : public testing::Test {
protected:
    TextWrap()
        : FDC(CreateCompatibleDC(nullptr)),
          FFont(CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"DejaVu Sans")),
          FSelect(FDC.Get(), FFont.Get())
    {
    }

    int Width(const std::wstring& text) const
    {
        SIZE size{};
        GetTextExtentPoint32W(FDC.Get(), text.c_str(), static_cast<int>(text.size()), &size);
        return size.cx;
    }
    TLines Wrap(const std::wstring& text, int width) const
    {
        // The wrap learns widths only through this callback.
        return WrapTextLines(text, width, [this](const std::wstring& item) { return Width(item); });
    }

    // The order of these members matters: the font is selected after both exist, and on
    // destruction it is deselected before it is deleted.
    Cl::Handles::TMemoryDC FDC;
    Cl::Handles::TGdiObject FFont;
    Cl::Handles::TSelectObject FSelect;
};

TEST_F(TextWrap, TheFontMeasuresText)
{
    // If the font measured nothing, the width limits in the other tests would mean little.
    ASSERT_GT(Width(L"Hello"), 20);
    ASSERT_GT(Width(L"Hello world"), Width(L"Hello "));
}

TEST_F(TextWrap, TwoWordsInARoomForOneGiveTwoLinesTheFirstEndingInTheSpace)
{
    // Enough for the first word with its space, not for the second word as well.
    const int room = Width(L"Hello ") + 2;
    ASSERT_LT(room, Width(L"Hello ") + Width(L"world"));
    EXPECT_EQ(Wrap(L"Hello world", room), (TLines{L"Hello ", L"world"}));
}

TEST_F(TextWrap, AWordFitsWhenTheWidthIsExactlyReached)
{
    // The limit is inclusive: a line exactly as wide as the room stays whole, and one pixel less
    // breaks it.
    const int exact = Width(L"Hello ") + Width(L"world");
    EXPECT_EQ(Wrap(L"Hello world", exact), (TLines{L"Hello world"}));
    EXPECT_EQ(Wrap(L"Hello world", exact - 1), (TLines{L"Hello ", L"world"}));
}

TEST_F(TextWrap, LineBreakPairs)
{
    struct TCase {
        const wchar_t* Text;
        TLines Expected;
    };
    const TCase cases[] = {
        {L"ab\n\rcd", {L"ab", L"cd"}},                         // line feed + carriage return: one break
        {L"ab\r\ncd", {L"ab", L"", L"cd"}},                    // carriage return + line feed: two breaks
        {L"ab\ncd", {L"ab", L"cd"}},                           // a lone line feed
        {L"ab\rcd", {L"ab", L"cd"}},                           // a lone carriage return
        {L"one two\rthree four", {L"one two", L"three four"}}, // breaks inside the word "two\rthree"
        {L"end\r", {L"end", L""}},
        {L"\rstart", {L"", L"start"}},
    };
    // At 1000 pixels nothing wraps for lack of room, so every break comes from the characters.
    for (const TCase& c : cases)
        EXPECT_EQ(Wrap(c.Text, 1000), c.Expected) << "text of " << std::wstring(c.Text).size() << " characters";
}

TEST_F(TextWrap, AFirstWordWiderThanTheRectangleComesAfterAnEmptyLine)
{
    const int room = Width(L"Extra") + 1;
    // The wide word does not fit on the still empty first line, so that line is closed empty.
    EXPECT_EQ(Wrap(L"Extraordinarily short", room), (TLines{L"", L"Extraordinarily ", L"short"}));
    // Later wide words just take a line of their own, never broken.
    EXPECT_EQ(Wrap(L"a Extraordinarily b", room), (TLines{L"a ", L"Extraordinarily ", L"b"}));
}

TEST_F(TextWrap, SpacesAreKeptAndTextThatFitsStaysOneLine)
{
    EXPECT_EQ(Wrap(L"a  b", 1000), (TLines{L"a  b"}));
    EXPECT_EQ(Wrap(L"The quick brown fox", 1000), (TLines{L"The quick brown fox"}));
    EXPECT_EQ(Wrap(L"", 1000), (TLines{L""}));
}

TEST_F(TextWrap, ParagraphWrapsGreedily)
{
    const std::wstring text = L"The quick brown fox jumps over the lazy dog";
    // Room for three words and their spaces; no single word is wider, so every line can keep
    // within it.
    const int room = Width(L"The quick brown ") + 1;
    const TLines lines = Wrap(text, room);
    ASSERT_GE(lines.size(), 3u);
    std::wstring joined;
    for (const std::wstring& line : lines) {
        EXPECT_LE(Width(line), room) << "line too wide";
        joined += line;
    }
    // Joining the lines gives the text back, so spaces at the breaks are neither dropped nor
    // doubled.
    EXPECT_EQ(joined, text);
    EXPECT_EQ(lines[0], L"The quick brown ");
}

TEST(SplitByDelimiters, EveryOccurrenceSplits)
{
    using Lumo::StringUtils::SplitByDelimiters;
    // Empty pieces are kept, so three spaces give four pieces.
    EXPECT_EQ(SplitByDelimiters(L"a b  c", L" "), (TLines{L"a", L"b", L"", L"c"}));
    EXPECT_EQ(SplitByDelimiters(L" x ", L" "), (TLines{L"", L"x", L""}));
    EXPECT_EQ(SplitByDelimiters(L"none", L" "), (TLines{L"none"}));
    EXPECT_EQ(SplitByDelimiters(L"", L" "), (TLines{L""}));
    // The delimiter is matched as a whole; splitting at each colon would leave an empty piece in
    // between.
    EXPECT_EQ(SplitByDelimiters(L"a::b", L"::"), (TLines{L"a", L"b"}));
}

} // namespace
