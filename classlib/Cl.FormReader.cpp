#include "Cl.FormReader.h"

#include "Cl.Collections.h"
#include "Cl.Filer.h"
#include "Cl.Graphics.h"
#include "Cl.Streams.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>
#include <map>
#include <vector>

namespace Cl::FormReader {

using Classes::TObject;
using Collections::TCollection;
using Collections::TCollectionItem;
using Filer::SameText;
using Strings::TStrings;
using SysUtils::EReadError;
using TypInfo::TClassInfo;
using TypInfo::TPropInfo;
using TypInfo::TPropValue;
using TypInfo::TTypeKind;

namespace {

// Deeper nesting than any real form has; it keeps hostile input from exhausting the stack.
constexpr int MaxDepth = 64;

// Reports a problem in the description as EReadError with its line. Because it never returns,
// callers can test for an error and carry on without an else, and functions ending in it need no
// return value.
[[noreturn]] void Fail(int line, const std::wstring& what)
{
    throw EReadError(L"Line " + std::to_wstring(line) + L": " + what);
}

// Builds the key under which integer constants are stored and looked up. Only a to z are folded,
// which covers the names the lexer can produce, since its identifiers are plain ASCII.
std::wstring UpperCaseKey(std::wstring_view name)
{
    std::wstring key(name);
    for (wchar_t& c : key)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return key;
}

// Only ASCII letters and the underscore count. An accented letter outside a quoted string
// therefore ends the identifier before it and is then reported as an unexpected character.
bool IsLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_';
}

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

// Returns -1 for anything that is not a hexadecimal digit; the loops over numbers, character codes
// and binary data use that as their end or error test.
int HexValue(wchar_t c)
{
    if (IsDigit(c))
        return c - L'0';
    if (c >= L'A' && c <= L'F')
        return c - L'A' + 10;
    if (c >= L'a' && c <= L'f')
        return c - L'a' + 10;
    return -1;
}

// Visible ASCII characters are shown in quotes, others by their decimal code, so that a control
// character stays readable in a message: a form feed appears as #12.
std::wstring DescribeChar(wchar_t c)
{
    if (c > L' ' && c < 0x7F)
        return std::wstring(L"'") + c + L"'";
    return L"#" + std::to_wstring(static_cast<unsigned>(c));
}

// ---- tokens --------------------------------------------------------------------------------------

enum class TTokenKind { Eof, Identifier, Integer, Float, String, Binary, Symbol };

// One lexical unit. Kind tells which of the other fields are meaningful; a default token is Eof,
// which is what the lexer hands out at the end of the text.
struct TToken {
    TTokenKind Kind = TTokenKind::Eof;
    int Line = 1;
    std::wstring Text; // identifier, string value, or the symbol
    // The integer's absolute value, kept apart from the sign so that both -9223372036854775808 and
    // $FFFFFFFFFFFFFFFF fit. Whether it suits the property is decided later in IntegerOf, where
    // the width is known.
    std::uint64_t Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
    double Float = 0;
    std::vector<std::uint8_t> Bytes;
};

// Supplies the "found" half of the parser's messages. Numbers, strings and binary data are named
// by kind only, which keeps long contents out of the message.
std::wstring DescribeToken(const TToken& token)
{
    switch (token.Kind) {
    case TTokenKind::Eof:
        return L"the end of the description";
    case TTokenKind::Identifier:
        return token.Text;
    case TTokenKind::Integer:
    case TTokenKind::Float:
        return L"a number";
    case TTokenKind::String:
        return L"a string";
    case TTokenKind::Binary:
        return L"binary data";
    case TTokenKind::Symbol:
        return L"'" + token.Text + L"'";
    }
    return {};
}

class TLexer {
public:
    explicit TLexer(std::wstring_view text) : FText(text)
    {
        // A byte order mark at the start is no part of the description and would otherwise be
        // refused as an unexpected character.
        if (!FText.empty() && FText.front() == 0xFEFF)
            FPos = 1;
    }

    TToken Next()
    {
        SkipWhitespace();
        TToken token;
        // Taken after the whitespace is skipped, so it is the line on which the token starts, even
        // when a binary block runs over several lines.
        token.Line = FLine;
        // The default token is Eof. FPos stays at the end, so further calls keep answering Eof and
        // the parser may ask again.
        if (AtEnd())
            return token;
        const wchar_t c = Peek();
        if (IsLetter(c)) {
            token.Kind = TTokenKind::Identifier;
            while (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek())))
                token.Text += FText[FPos++];
        } else if (IsDigit(c) || c == L'$' || (c == L'-' && (IsDigit(PeekAt(1)) || PeekAt(1) == L'$'))) {
            // A minus sign belongs to the number only when a digit or $ follows directly. Any
            // other minus is not in the symbol list below and is reported as unexpected.
            ReadNumber(token);
        } else if (c == L'\'' || c == L'#') {
            token.Kind = TTokenKind::String;
            ReadString(token.Text);
        } else if (c == L'{') {
            token.Kind = TTokenKind::Binary;
            ReadBinary(token.Bytes);
        } else if (std::wstring_view(L"=:.,[]()<>+").find(c) != std::wstring_view::npos) {
            token.Kind = TTokenKind::Symbol;
            token.Text = c;
            ++FPos;
        } else {
            Fail(FLine, L"Unexpected character " + DescribeChar(c));
        }
        return token;
    }

private:
    bool AtEnd() const { return FPos >= FText.size(); }
    // 0 at the end: a number may end the text, and the view has no terminator behind it.
    wchar_t Peek() const { return PeekAt(0); }
    wchar_t PeekAt(size_t offset) const { return FPos + offset < FText.size() ? FText[FPos + offset] : 0; }

    void SkipWhitespace()
    {
        while (!AtEnd()) {
            const wchar_t c = Peek();
            // Each line end counts once: for CR LF the CR is passed over and the LF counts, while
            // a CR on its own counts itself.
            if (c == L'\n' || (c == L'\r' && PeekAt(1) != L'\n'))
                ++FLine;
            else if (c != L' ' && c != L'\t' && c != L'\r')
                return;
            ++FPos;
        }
    }

    // Reads an optional sign followed by $ and hexadecimal digits, or by a decimal integer or
    // real. The sign goes into Negative, and Magnitude or Float is built from the digits after it.
    void ReadNumber(TToken& token)
    {
        token.Kind = TTokenKind::Integer;
        if (Peek() == L'-') {
            token.Negative = true;
            ++FPos;
        }
        if (Peek() == L'$') {
            token.Hex = true;
            ++FPos;
            int digits = 0;
            for (; !AtEnd() && HexValue(Peek()) >= 0; ++FPos, ++digits) {
                // Sixteen hexadecimal digits fill the 64 bits of Magnitude. A seventeenth is
                // refused even when the leading digits are zeros.
                if (digits == 16)
                    Fail(FLine, L"Number too large");
                token.Magnitude = token.Magnitude * 16 + static_cast<unsigned>(HexValue(Peek()));
            }
            if (digits == 0)
                Fail(FLine, L"Invalid hexadecimal number");
        } else {
            const size_t start = FPos;
            bool overflow = false;
            for (; !AtEnd() && IsDigit(Peek()); ++FPos) {
                const unsigned digit = static_cast<unsigned>(Peek() - L'0');
                // Tests before multiplying whether the next digit still fits. With
                // 1844674407370955161 read so far, a 5 fits exactly (UINT64_MAX) and a 6 does not.
                // The overflow is only noted here, because the digits may turn out to be the start
                // of a real number, for which their count does not matter.
                if (token.Magnitude > (UINT64_MAX - digit) / 10)
                    overflow = true;
                token.Magnitude = token.Magnitude * 10 + digit;
            }
            bool real = false;
            // A point is part of the number only with a digit behind it; otherwise it is left for
            // the next token.
            if (Peek() == L'.' && IsDigit(PeekAt(1))) {
                real = true;
                for (++FPos; !AtEnd() && IsDigit(Peek()); ++FPos) {
                }
            }
            if ((Peek() == L'e' || Peek() == L'E') &&
                (IsDigit(PeekAt(1)) || ((PeekAt(1) == L'+' || PeekAt(1) == L'-') && IsDigit(PeekAt(2))))) {
                real = true;
                // Steps over the e, and over the sign when there is one: by 1 in 1e5, by 2 in
                // 1e+5. The loop below then takes the exponent's digits.
                FPos += IsDigit(PeekAt(1)) ? 1 : 2;
                for (; !AtEnd() && IsDigit(Peek()); ++FPos) {
                }
            }
            if (real) {
                // The text starts behind the minus sign, so wcstod sees a positive number and the
                // sign is applied afterwards.
                const std::wstring text(FText.substr(start, FPos - start));
                token.Kind = TTokenKind::Float;
                token.Float = std::wcstod(text.c_str(), nullptr);
                if (!std::isfinite(token.Float))
                    Fail(FLine, L"Number out of range");
                if (token.Negative)
                    token.Float = -token.Float;
            } else if (overflow) {
                Fail(FLine, L"Number too large");
            }
        }
        // Refuses input such as 12abc or 1e, which would otherwise silently become a number
        // followed by an identifier.
        if (!AtEnd() && (IsLetter(Peek()) || IsDigit(Peek())))
            Fail(FLine, L"Invalid number");
    }

    // Quoted parts and #nnn character codes that touch each other form one string.
    void ReadString(std::wstring& value)
    {
        for (;;) {
            if (AtEnd())
                return;
            if (Peek() == L'\'') {
                // A quote inside a string is written twice: at the first of the pair the position
                // moves on to the second, which is then added as an ordinary character, so 'it''s'
                // gives it's. A string cannot run over a line end; longer texts are joined with +
                // by the parser.
                for (++FPos;; ++FPos) {
                    if (AtEnd() || Peek() == L'\n' || Peek() == L'\r')
                        Fail(FLine, L"Unterminated string");
                    if (Peek() == L'\'') {
                        if (PeekAt(1) != L'\'')
                            break;
                        ++FPos;
                    }
                    value += Peek();
                }
                ++FPos;
            } else if (Peek() == L'#') {
                ++FPos;
                const bool hex = !AtEnd() && Peek() == L'$';
                if (hex)
                    ++FPos;
                std::uint32_t code = 0;
                int digits = 0;
                for (; !AtEnd() && (hex ? HexValue(Peek()) >= 0 : IsDigit(Peek())); ++FPos, ++digits) {
                    // The range test after every digit also prevents overflow: the largest value
                    // that can be carried on is 0x10FFFF, and sixteen times that still fits in 32
                    // bits.
                    code = code * (hex ? 16 : 10) + static_cast<std::uint32_t>(hex ? HexValue(Peek()) : Peek() - L'0');
                    if (code > 0x10FFFF)
                        Fail(FLine, L"Invalid character code");
                }
                if (digits == 0)
                    Fail(FLine, L"Invalid character code");
                // Characters beyond 0xFFFF need two UTF-16 units. For #$1F600 the remainder is
                // 0xF600; its upper ten bits give 0xD83D and its lower ten bits 0xDE00.
                if (code >= 0x10000) {
                    code -= 0x10000;
                    value += static_cast<wchar_t>(0xD800 + (code >> 10));
                    value += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
                } else {
                    value += static_cast<wchar_t>(code);
                }
            } else {
                return;
            }
        }
    }

    // Reads hexadecimal digits up to the closing brace, two to a byte. Whitespace may stand
    // anywhere, even between the two digits of a byte, so {4 1} gives the single byte 0x41.
    void ReadBinary(std::vector<std::uint8_t>& bytes)
    {
        // An unclosed block is only noticed at the end of the text, so the message names the line
        // where it was opened.
        const int startLine = FLine;
        ++FPos;
        int high = -1;
        for (;;) {
            if (AtEnd())
                Fail(startLine, L"Binary data not closed with }");
            const wchar_t c = Peek();
            if (c == L'}') {
                ++FPos;
                break;
            }
            if (c == L' ' || c == L'\t' || c == L'\r' || c == L'\n') {
                // Goes through SkipWhitespace rather than just stepping on, so that line ends
                // inside the block are counted.
                SkipWhitespace();
                continue;
            }
            const int digit = HexValue(c);
            if (digit < 0)
                Fail(FLine, L"Invalid character " + DescribeChar(c) + L" in binary data");
            // high holds the first digit of a byte until its partner arrives, and -1 between
            // bytes. If it is still set at the closing brace, the number of digits was odd.
            if (high < 0) {
                high = digit;
            } else {
                bytes.push_back(static_cast<std::uint8_t>(high * 16 + digit));
                high = -1;
            }
            ++FPos;
        }
        if (high >= 0)
            Fail(FLine, L"Binary data has an odd number of digits");
    }

    std::wstring_view FText;
    size_t FPos = 0;
    int FLine = 1;
};

// ---- the description as read ---------------------------------------------------------------------

struct TItemNode;

// A value as written, before it is known which property type it must fit. Kind selects the fields
// in use: Elements for a set, Items for a list, CollectionItems for a collection, Text for a
// string or an identifier. Enumeration names, constants, handlers and component names all arrive
// as Identifier and are told apart in AssignValue.
struct TValue {
    enum class TKind { Integer, Float, String, Identifier, Set, List, Collection, Binary };
    TKind Kind = TKind::Integer;
    int Line = 0;
    std::uint64_t Magnitude = 0;
    bool Negative = false;
    bool Hex = false;
    double Float = 0;
    std::wstring Text;
    std::vector<std::wstring> Elements;
    std::vector<TValue> Items;
    std::vector<TItemNode> CollectionItems;
    std::vector<std::uint8_t> Bytes;
};

struct TPropertyNode {
    int Line = 0;
    // The name split at its points: Font.Name becomes Font and Name. The parser puts at least one
    // part here, which ReadProperty relies on.
    std::vector<std::wstring> Path;
    TValue Value;
};

struct TItemNode {
    int Line = 0;
    std::vector<TPropertyNode> Properties;
};

// One object with its properties and nested objects, both in the order of the text, which is also
// the order in which they are applied.
struct TObjectNode {
    int Line = 0;
    std::wstring Name;
    std::wstring ClassName;
    std::vector<TPropertyNode> Properties;
    std::vector<TObjectNode> Children;
};

// Joins the first count parts with points, so that a message can name just the part of a path that
// failed: Font and Name with a count of 1 give Font.
std::wstring JoinPath(const std::vector<std::wstring>& path, size_t count)
{
    std::wstring text;
    for (size_t i = 0; i < count && i < path.size(); ++i)
        text += (i ? L"." : L"") + path[i];
    return text;
}

// Recursive descent parser with one token of lookahead. FToken is the token not yet consumed, and
// each parsing method leaves it on the first token after its own construct. Only syntax is checked
// here; whether classes and properties exist is decided when the tree is applied.
class TParser {
public:
    explicit TParser(std::wstring_view text) : FLexer(text) {}

    TObjectNode ParseDescription()
    {
        Advance();
        // The text must consist of exactly one outermost object. An empty text ends here with a
        // message that object was expected but the end was found.
        if (!IsKeyword(L"object"))
            Unexpected(L"object");
        TObjectNode root = ParseObject(0);
        if (FToken.Kind != TTokenKind::Eof) {
            if (IsKeyword(L"end"))
                Fail(FToken.Line, L"end without an object");
            Fail(FToken.Line, L"Text after the end of the description");
        }
        return root;
    }

private:
    void Advance() { FToken = FLexer.Next(); }
    bool IsKeyword(std::wstring_view word) const
    {
        // Keywords are ordinary identifiers to the lexer and are recognised by their text, in any
        // case. A property therefore cannot be called end or object where a property may start.
        return FToken.Kind == TTokenKind::Identifier && SameText(FToken.Text, word);
    }
    bool IsSymbol(wchar_t c) const { return FToken.Kind == TTokenKind::Symbol && FToken.Text[0] == c; }

    [[noreturn]] void Unexpected(const std::wstring& expected)
    {
        Fail(FToken.Line, expected + L" expected but " + DescribeToken(FToken) + L" found");
    }

    std::wstring ExpectIdentifier(const std::wstring& what)
    {
        if (FToken.Kind != TTokenKind::Identifier)
            Unexpected(what);
        std::wstring text = FToken.Text;
        Advance();
        return text;
    }

    void ExpectSymbol(wchar_t c)
    {
        if (!IsSymbol(c))
            Unexpected(std::wstring(L"'") + c + L"'");
        Advance();
    }

    // Called for objects and for values, so that the recursion stays bounded. Both share one
    // count: a list or collection inside an object nested ten deep continues from ten.
    static void CheckDepth(int depth, int line)
    {
        if (depth > MaxDepth)
            Fail(line, L"Nested too deeply");
    }

    // The current token is "object".
    TObjectNode ParseObject(int depth)
    {
        CheckDepth(depth, FToken.Line);
        TObjectNode node;
        node.Line = FToken.Line;
        Advance();
        node.Name = ExpectIdentifier(L"Component name");
        ExpectSymbol(L':');
        node.ClassName = ExpectIdentifier(L"Class name");
        for (;;) {
            // Names the object left open and the line where it began, since the end of the text
            // says little about where an end was left out.
            if (FToken.Kind == TTokenKind::Eof)
                Fail(FToken.Line, L"end of object " + node.Name + L" (line " + std::to_wstring(node.Line) +
                                      L") expected but the description ends");
            if (IsKeyword(L"end")) {
                Advance();
                return node;
            }
            if (IsKeyword(L"object")) {
                node.Children.push_back(ParseObject(depth + 1));
            } else if (FToken.Kind == TTokenKind::Identifier) {
                // Keeps the tree in line with the way it is applied: ReadBody sets all properties
                // of a component before it creates the nested objects.
                if (!node.Children.empty())
                    Fail(FToken.Line, L"Property " + FToken.Text + L" after a nested object: properties come first");
                node.Properties.push_back(ParseProperty(depth));
            } else {
                Unexpected(L"Property, object or end");
            }
        }
    }

    TPropertyNode ParseProperty(int depth)
    {
        TPropertyNode property;
        property.Line = FToken.Line;
        property.Path.push_back(ExpectIdentifier(L"Property name"));
        while (IsSymbol(L'.')) {
            Advance();
            property.Path.push_back(ExpectIdentifier(L"Property name"));
        }
        ExpectSymbol(L'=');
        property.Value = ParseValue(depth);
        return property;
    }

    // Joins string tokens linked by + into one value, which may run over several lines. Inside a
    // list, 'a' 'b' is two items and 'a' + 'b' is one.
    TValue ParseString()
    {
        TValue value;
        value.Kind = TValue::TKind::String;
        value.Line = FToken.Line;
        value.Text = FToken.Text;
        Advance();
        while (IsSymbol(L'+')) {
            Advance();
            if (FToken.Kind != TTokenKind::String)
                Unexpected(L"String");
            value.Text += FToken.Text;
            Advance();
        }
        return value;
    }

    // Picks the kind of value by its first token. Numbers are copied with sign, magnitude and
    // notation, as the range can only be judged against the property. Sets, lists and collections
    // continue in their own methods with the line already filled in.
    TValue ParseValue(int depth)
    {
        CheckDepth(depth, FToken.Line);
        TValue value;
        value.Line = FToken.Line;
        switch (FToken.Kind) {
        case TTokenKind::Integer:
        case TTokenKind::Float:
            value.Kind = FToken.Kind == TTokenKind::Integer ? TValue::TKind::Integer : TValue::TKind::Float;
            value.Magnitude = FToken.Magnitude;
            value.Negative = FToken.Negative;
            value.Hex = FToken.Hex;
            value.Float = FToken.Float;
            Advance();
            return value;
        case TTokenKind::String:
            return ParseString();
        case TTokenKind::Identifier:
            value.Kind = TValue::TKind::Identifier;
            value.Text = FToken.Text;
            Advance();
            return value;
        case TTokenKind::Binary:
            value.Kind = TValue::TKind::Binary;
            // The bytes can be moved out because the Advance that follows replaces the token
            // anyway.
            value.Bytes = std::move(FToken.Bytes);
            Advance();
            return value;
        case TTokenKind::Symbol:
            if (IsSymbol(L'['))
                return ParseSet(value);
            if (IsSymbol(L'('))
                return ParseList(value, depth);
            if (IsSymbol(L'<'))
                return ParseCollection(value, depth);
            break;
        case TTokenKind::Eof:
            break;
        }
        Unexpected(L"Value");
    }

    // An empty set [] is valid. After a comma another element must follow, so [a,] is an error.
    TValue ParseSet(TValue& value)
    {
        value.Kind = TValue::TKind::Set;
        Advance();
        if (IsSymbol(L']')) {
            Advance();
            return value;
        }
        for (;;) {
            value.Elements.push_back(ExpectIdentifier(L"Set element"));
            if (IsSymbol(L']')) {
                Advance();
                return value;
            }
            ExpectSymbol(L',');
        }
    }

    // List entries are separated by whitespace, not commas. Strings, numbers and identifiers are
    // accepted here; symbols and binary data are refused, so lists do not nest.
    TValue ParseList(TValue& value, int depth)
    {
        value.Kind = TValue::TKind::List;
        Advance();
        while (!IsSymbol(L')')) {
            if (FToken.Kind == TTokenKind::Symbol || FToken.Kind == TTokenKind::Eof ||
                FToken.Kind == TTokenKind::Binary)
                Unexpected(L"')'");
            value.Items.push_back(ParseValue(depth + 1));
        }
        Advance();
        return value;
    }

    // Reads item ... end groups up to the closing bracket. The properties of an item are read one
    // level deeper, so collections nested in items count towards the depth limit.
    TValue ParseCollection(TValue& value, int depth)
    {
        value.Kind = TValue::TKind::Collection;
        Advance();
        while (!IsSymbol(L'>')) {
            if (!IsKeyword(L"item"))
                Unexpected(L"item or '>'");
            TItemNode item;
            item.Line = FToken.Line;
            Advance();
            while (!IsKeyword(L"end")) {
                if (FToken.Kind != TTokenKind::Identifier)
                    Unexpected(L"Property or end");
                item.Properties.push_back(ParseProperty(depth + 1));
            }
            Advance();
            value.CollectionItems.push_back(std::move(item));
        }
        Advance();
        return value;
    }

    TLexer FLexer;
    TToken FToken;
};

// ---- integer identifiers -------------------------------------------------------------------------

std::map<std::wstring, std::int64_t, std::less<>>& IntegerConsts()
{
    using namespace Graphics;
    // Built on the first call, so constants can be registered from initialisers that run before
    // anything else in this unit has been used.
    static std::map<std::wstring, std::int64_t, std::less<>> consts = [] {
        const std::pair<const wchar_t*, TColor> colors[] = {
            {L"clBlack", clBlack},
            {L"clMaroon", clMaroon},
            {L"clGreen", clGreen},
            {L"clOlive", clOlive},
            {L"clNavy", clNavy},
            {L"clPurple", clPurple},
            {L"clTeal", clTeal},
            {L"clGray", clGray},
            {L"clSilver", clSilver},
            {L"clRed", clRed},
            {L"clLime", clLime},
            {L"clYellow", clYellow},
            {L"clBlue", clBlue},
            {L"clFuchsia", clFuchsia},
            {L"clAqua", clAqua},
            {L"clLtGray", clLtGray},
            {L"clDkGray", clDkGray},
            {L"clWhite", clWhite},
            {L"clMoneyGreen", clMoneyGreen},
            {L"clSkyBlue", clSkyBlue},
            {L"clCream", clCream},
            {L"clMedGray", clMedGray},
            {L"clNone", clNone},
            {L"clDefault", clDefault},
            {L"clScrollBar", clScrollBar},
            {L"clBackground", clBackground},
            {L"clActiveCaption", clActiveCaption},
            {L"clInactiveCaption", clInactiveCaption},
            {L"clMenu", clMenu},
            {L"clWindow", clWindow},
            {L"clWindowFrame", clWindowFrame},
            {L"clMenuText", clMenuText},
            {L"clWindowText", clWindowText},
            {L"clCaptionText", clCaptionText},
            {L"clActiveBorder", clActiveBorder},
            {L"clInactiveBorder", clInactiveBorder},
            {L"clAppWorkSpace", clAppWorkSpace},
            {L"clHighlight", clHighlight},
            {L"clHighlightText", clHighlightText},
            {L"clBtnFace", clBtnFace},
            {L"clBtnShadow", clBtnShadow},
            {L"clGrayText", clGrayText},
            {L"clBtnText", clBtnText},
            {L"clInactiveCaptionText", clInactiveCaptionText},
            {L"clBtnHighlight", clBtnHighlight},
            {L"cl3DDkShadow", cl3DDkShadow},
            {L"cl3DLight", cl3DLight},
            {L"clInfoText", clInfoText},
            {L"clInfoBk", clInfoBk},
            {L"clHotLight", clHotLight},
            {L"clGradientActiveCaption", clGradientActiveCaption},
            {L"clGradientInactiveCaption", clGradientInactiveCaption},
            {L"clMenuHighlight", clMenuHighlight},
            {L"clMenuBar", clMenuBar},
        };
        std::map<std::wstring, std::int64_t, std::less<>> table;
        // Stored under the upper-case key, which makes the lookup independent of case.
        for (const auto& [name, color] : colors)
            table[UpperCaseKey(name)] = color;
        return table;
    }();
    return consts;
}

// ---- reading into components ---------------------------------------------------------------------

class TFormReader {
public:
    explicit TFormReader(TComponent* root) : FRoot(root) {}

    void Read(const TObjectNode& description)
    {
        CheckRootClass(description);
        const std::vector<TComponent*> before = Filer::OwnedComponents(*FRoot);
        FRoot->SetReading(true);
        FRoot->SetLoading(true);
        try {
            FLoaded.push_back({FRoot, description.Line});
            if (FRoot->Name().empty() && !(FRoot->Owner() && FRoot->Owner()->FindComponent(description.Name)))
                Guarded(description.Line, L"", [&] { FRoot->SetName(description.Name); });
            ReadBody(FRoot, description);
            ResolveFixups();
            for (const auto& [component, line] : FLoaded)
                component->SetReading(false);
            for (const auto& [component, line] : FLoaded) {
                Guarded(line, L"Loaded of " + Describe(component) + L": ", [loaded = component] { loaded->Loaded(); });
                component->SetLoading(false);
            }
        } catch (...) {
            FRoot->SetReading(false);
            FRoot->SetLoading(false);
            // Whatever this read added to the root goes again, also what a created component may
            // have created in turn.
            Filer::FreeAddedComponents(*FRoot, before);
            throw;
        }
    }

private:
    // Class library errors out of user code (setters, constructors, Loaded) become read errors
    // with the line; programming errors pass through untouched.
    template <class F> static void Guarded(int line, const std::wstring& prefix, F&& action)
    {
        try {
            action();
        } catch (const EReadError&) {
            // Passed on as it is: it already carries a line, and wrapping it would put a second
            // line and prefix in front.
            throw;
        } catch (const SysUtils::Exception& e) {
            Fail(line, prefix + e.Message());
        }
    }

    static std::wstring Describe(const TComponent* component)
    {
        return component->Name() + L" (" + component->ClassName() + L")";
    }

    // Accepts the root's own class or any ancestor, so a description written for a base form can
    // be read into a descendant. It runs before anything is changed.
    void CheckRootClass(const TObjectNode& description)
    {
        for (const TClassInfo* info = &FRoot->ClassInfo(); info; info = info->ClassParent())
            if (SameText(info->ClassName(), description.ClassName))
                return;
        Fail(description.Line,
             L"The description is of class " + description.ClassName + L", not of " + FRoot->ClassName());
    }

    void ReadBody(TComponent* component, const TObjectNode& node)
    {
        const std::wstring where = Describe(component);
        for (const TPropertyNode& property : node.Properties)
            ReadProperty(*component, where, property);
        for (const TObjectNode& child : node.Children)
            ReadObject(component, child);
    }

    // Creates one nested component, places it and reads its contents. The owner is the root at
    // every depth, which lets FindComponent on the root reach it and lets a failed read remove it;
    // the nesting in the text decides only the parent.
    void ReadObject(TComponent* enclosing, const TObjectNode& node)
    {
        const TClassInfo* info = TypInfo::FindClass(node.ClassName);
        if (!info)
            Fail(node.Line, L"Class " + node.ClassName + L" not found");
        if (!info->IsCreatable())
            Fail(node.Line, L"Class " + node.ClassName + L" cannot be created from a description");
        TComponent* component = nullptr;
        Guarded(node.Line, L"Cannot create " + node.Name + L": ", [&] { component = info->CreateInstance(FRoot); });
        // A component with another owner would be neither found by name nor removed after a
        // failure, so it is deleted at once.
        if (!component || component->Owner() != FRoot) {
            delete component;
            Fail(node.Line, L"Class " + node.ClassName + L" did not create a component of the form");
        }
        FLoaded.push_back({component, node.Line});
        // Set before the name, the parent and the properties, so that setters can tell that values
        // are coming from a description.
        component->SetReading(true);
        component->SetLoading(true);
        Guarded(node.Line, L"", [&] { component->SetName(node.Name); });
        // The parent is set before the properties are read, so their setters already find the
        // component in place. Components without a parent skip this step, even when nested in the
        // text.
        if (component->HasParent())
            Guarded(node.Line, L"Cannot nest " + node.Name + L" in " + enclosing->Name() + L": ",
                    [&] { component->SetParentComponent(enclosing); });
        ReadBody(component, node);
    }

    void ReadProperty(TObject& instance, const std::wstring& where, const TPropertyNode& property,
                      const std::vector<const TObject*>& holders = {})
    {
        const std::wstring path = JoinPath(property.Path, property.Path.size());
        TObject* target = &instance;
        for (size_t i = 0; i + 1 < property.Path.size(); ++i) {
            const TPropInfo* prop = target->ClassInfo().FindProperty(property.Path[i]);
            if (!prop)
                Fail(property.Line, L"Property " + path + L" does not exist in " + where);
            const std::wstring head = JoinPath(property.Path, i + 1);
            if (prop->Kind != TTypeKind::tkClass || !prop->IsReadable())
                Fail(property.Line, L"Property " + head + L" of " + where + L" has no sub-properties");
            TObject* next = nullptr;
            Guarded(property.Line, L"", [&] { next = std::get<TObject*>(TypInfo::GetPropValue(*target, *prop)); });
            if (!next)
                Fail(property.Line, L"Property " + head + L" of " + where + L" is nil");
            target = next;
        }
        const std::wstring& last = property.Path.back();
        const std::wstring fullName = path + L" of " + where;
        if (const TPropInfo* prop = target->ClassInfo().FindProperty(last)) {
            AssignValue(*target, *prop, property.Value, fullName, property.Line, holders);
            return;
        }
        if (const auto readData = Filer::FindBinaryProperty(*target, last, FRoot)) {
            if (property.Value.Kind != TValue::TKind::Binary)
                WrongType(property.Line, fullName, L"binary data");
            // The data may hold components of its own (a menu's items), whose read errors
            // belong to this line as well.
            const std::wstring prefix = L"Invalid value for property " + fullName + L": ";
            try {
                readData(property.Value.Bytes);
            } catch (const SysUtils::Exception& e) {
                Fail(property.Line, prefix + e.Message());
            }
            return;
        }
        if (auto* strings = dynamic_cast<TStrings*>(target); strings && SameText(last, L"Strings")) {
            AssignStrings(*strings, property.Value, fullName, property.Line);
            return;
        }
        Fail(property.Line, L"Property " + path + L" does not exist in " + where);
    }

    [[noreturn]] static void WrongType(int line, const std::wstring& fullName, const std::wstring& expected)
    {
        Fail(line, L"Invalid value for property " + fullName + L": " + expected + L" expected");
    }

    // Fits a parsed integer to a property of 32 bits, or 64 when wide is set, and fails when it is
    // out of range.
    static std::int64_t IntegerOf(const TValue& value, bool wide, const std::wstring& fullName, int line)
    {
        // Hexadecimal notation gives the bit pattern, not the amount: $FFFFFFFF becomes -1 in a
        // 32-bit property. One with more than 32 bits set falls through to the range check and is
        // refused.
        if (value.Hex && !value.Negative && !wide && value.Magnitude <= 0xFFFFFFFFu)
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(value.Magnitude));
        if (value.Hex && !value.Negative && wide)
            return static_cast<std::int64_t>(value.Magnitude);
        // The negative side reaches one further than the positive: for 32 bits up to 2147483648
        // after a minus sign, and 2147483647 without one.
        const std::uint64_t limit =
            value.Negative ? (std::uint64_t{1} << (wide ? 63 : 31)) : (std::uint64_t{1} << (wide ? 63 : 31)) - 1;
        if (value.Magnitude > limit)
            Fail(line, L"Number out of range for property " + fullName);
        // Negating the unsigned value avoids overflow at the lowest number: 2 to the power of 63
        // has no positive signed counterpart.
        return value.Negative ? static_cast<std::int64_t>(0 - value.Magnitude)
                              : static_cast<std::int64_t>(value.Magnitude);
    }

    static void Set(TObject& target, const TPropInfo& prop, const TPropValue& value, const std::wstring& fullName,
                    int line)
    {
        if (!prop.IsWritable())
            Fail(line, L"Property " + fullName + L" is read-only");
        Guarded(line, L"Invalid value for property " + fullName + L": ",
                [&] { TypInfo::SetPropValue(target, prop, value); });
    }

    void AssignValue(TObject& target, const TPropInfo& prop, const TValue& value, const std::wstring& fullName,
                     int line, const std::vector<const TObject*>& holders)
    {
        using K = TValue::TKind;
        switch (prop.Kind) {
        case TTypeKind::tkInteger:
        case TTypeKind::tkInt64: {
            const bool wide = prop.Kind == TTypeKind::tkInt64;
            std::int64_t number = 0;
            if (value.Kind == K::Integer) {
                number = IntegerOf(value, wide, fullName, line);
            } else if (value.Kind == K::Identifier && IdentToInt(value.Text)) {
                number = *IdentToInt(value.Text);
                if (!wide && (number < INT32_MIN || number > INT32_MAX))
                    Fail(line, L"Number out of range for property " + fullName);
            } else {
                WrongType(line, fullName, L"An integer");
            }
            if (wide)
                Set(target, prop, number, fullName, line);
            else
                Set(target, prop, static_cast<std::int32_t>(number), fullName, line);
            return;
        }
        case TTypeKind::tkFloat:
            if (value.Kind == K::Float)
                Set(target, prop, value.Float, fullName, line);
            else if (value.Kind == K::Integer)
                Set(target, prop,
                    value.Negative ? -static_cast<double>(value.Magnitude) : static_cast<double>(value.Magnitude),
                    fullName, line);
            else
                WrongType(line, fullName, L"A number");
            return;
        case TTypeKind::tkEnumeration: {
            if (value.Kind != K::Identifier)
                WrongType(line, fullName, L"An identifier");
            const int ordinal = prop.EnumType ? TypInfo::GetEnumValue(*prop.EnumType, value.Text) : -1;
            if (ordinal < 0)
                Fail(line, L"Invalid value " + value.Text + L" for property " + fullName);
            Set(target, prop, static_cast<std::int32_t>(ordinal), fullName, line);
            return;
        }
        case TTypeKind::tkBoolean:
            if (value.Kind == K::Identifier && (SameText(value.Text, L"True") || SameText(value.Text, L"False")))
                Set(target, prop, SameText(value.Text, L"True"), fullName, line);
            else
                WrongType(line, fullName, L"True or False");
            return;
        case TTypeKind::tkString:
            if (value.Kind != K::String)
                WrongType(line, fullName, L"A string");
            Set(target, prop, value.Text, fullName, line);
            return;
        case TTypeKind::tkSet: {
            if (value.Kind != K::Set)
                WrongType(line, fullName, L"A set");
            const std::uint64_t bits = Filer::SetBits(prop, value.Elements, [&](const std::wstring& element) {
                Fail(line, L"Invalid set element " + element + L" for property " + fullName);
            });
            Set(target, prop, bits, fullName, line);
            return;
        }
        case TTypeKind::tkClass:
            AssignObject(target, prop, value, fullName, line, holders);
            return;
        case TTypeKind::tkMethod: {
            if (value.Kind != K::Identifier)
                WrongType(line, fullName, L"A handler name");
            // Events start unassigned: nil has nothing to do.
            if (SameText(value.Text, L"nil"))
                return;
            const TypInfo::TMethodInfo* method = FRoot->ClassInfo().FindMethod(value.Text);
            if (!method)
                Fail(line, L"Handler " + value.Text + L" not found in " + FRoot->ClassName());
            if (prop.ValueType && *method->EventType != *prop.ValueType)
                Fail(line, L"Handler " + value.Text + L" does not fit the event " + fullName);
            std::any bound;
            Guarded(line, L"", [&] { bound = method->Bind(*FRoot); });
            Set(target, prop, bound, fullName, line);
            return;
        }
        case TTypeKind::tkRecord:
        case TTypeKind::tkUnknown:
            break;
        }
        Fail(line, L"Property " + fullName + L" cannot be read from a description");
    }

    TObject* SubObject(TObject& target, const TPropInfo& prop, const std::wstring& fullName, int line)
    {
        if (!prop.IsReadable())
            Fail(line, L"Property " + fullName + L" is write-only");
        TObject* object = nullptr;
        Guarded(line, L"", [&] { object = std::get<TObject*>(TypInfo::GetPropValue(target, prop)); });
        return object;
    }

    void AssignObject(TObject& target, const TPropInfo& prop, const TValue& value, const std::wstring& fullName,
                      int line, const std::vector<const TObject*>& holders)
    {
        using K = TValue::TKind;
        FFixups.Forget(target, prop);
        if (value.Kind == K::Identifier) {
            if (SameText(value.Text, L"nil")) {
                // nil clears a reference; an object the component keeps of its own (a font, a
                // picture) is never nil, and its setter need not cope with one.
                if (prop.IsReadable()) {
                    TObject* current = SubObject(target, prop, fullName, line);
                    if (current && !dynamic_cast<TComponent*>(current))
                        Fail(line, L"Property " + fullName + L" is an object of its own and cannot be nil");
                }
                Set(target, prop, static_cast<TObject*>(nullptr), fullName, line);
            } else
                FFixups.Add({&target, &prop, value.Text, fullName, holders, line});
            return;
        }
        if (value.Kind == K::List) {
            auto* strings = dynamic_cast<TStrings*>(SubObject(target, prop, fullName, line));
            if (!strings)
                WrongType(line, fullName, L"A component name");
            AssignStrings(*strings, value, fullName, line);
            return;
        }
        if (value.Kind == K::Collection) {
            auto* collection = dynamic_cast<TCollection*>(SubObject(target, prop, fullName, line));
            if (!collection)
                WrongType(line, fullName, L"A component name");
            ReadCollection(*collection, value, fullName, line, holders);
            return;
        }
        WrongType(line, fullName, L"A component name");
    }

    static void AssignStrings(TStrings& strings, const TValue& value, const std::wstring& fullName, int line)
    {
        if (value.Kind != TValue::TKind::List)
            WrongType(line, fullName, L"A list of strings");
        for (const TValue& item : value.Items)
            if (item.Kind != TValue::TKind::String)
                WrongType(item.Line, fullName, L"A list of strings");
        std::vector<std::wstring> lines;
        for (const TValue& item : value.Items)
            lines.push_back(item.Text);
        Guarded(line, L"Invalid value for property " + fullName + L": ",
                [&] { Filer::ReplaceStrings(strings, lines); });
    }

    void ReadCollection(TCollection& collection, const TValue& value, const std::wstring& fullName, int line,
                        const std::vector<const TObject*>& holders)
    {
        FFixups.ForgetItemsOf(collection);
        collection.BeginUpdate();
        try {
            Guarded(line, L"Invalid value for property " + fullName + L": ", [&] { collection.Clear(); });
            for (size_t i = 0; i < value.CollectionItems.size(); ++i) {
                const TItemNode& node = value.CollectionItems[i];
                TCollectionItem* item = nullptr;
                Guarded(node.Line, L"Cannot add an item to " + fullName + L": ", [&] { item = collection.Add(); });
                std::vector<const TObject*> itemHolders = holders;
                itemHolders.push_back(item);
                const std::wstring where = L"item " + std::to_wstring(i) + L" of " + fullName;
                for (const TPropertyNode& property : node.Properties)
                    ReadProperty(*item, where, property, itemHolders);
            }
        } catch (...) {
            collection.EndUpdate();
            throw;
        }
        Guarded(line, L"Invalid value for property " + fullName + L": ", [&] { collection.EndUpdate(); });
    }

    void ResolveFixups()
    {
        for (const Filer::TFixup& fixup : FFixups.Fixups()) {
            TComponent* found = SameText(fixup.Target, FRoot->Name()) ? FRoot : FRoot->FindComponent(fixup.Target);
            if (!found)
                Fail(fixup.Line, L"Component " + fixup.Target + L" not found for property " + fixup.Where);
            Set(*fixup.Instance, *fixup.Prop, static_cast<TObject*>(found), fixup.Where, fixup.Line);
        }
        FFixups.Clear();
    }

    TComponent* FRoot;
    std::vector<std::pair<TComponent*, int>> FLoaded;
    Filer::TFixupList FFixups;
};

// Turns the raw bytes into text. UTF-16 little-endian is recognised by its byte order mark;
// anything else must be valid UTF-8, with or without a mark. name is used only in the message.
std::wstring DecodeDescription(std::span<const std::uint8_t> bytes, const std::wstring& name)
{
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE) {
        std::wstring text((bytes.size() - 2) / 2, L'\0');
        std::memcpy(text.data(), bytes.data() + 2, text.size() * sizeof(wchar_t));
        return text;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        bytes = bytes.subspan(3);
    // The conversion below reports a length of 0 as failure, so empty input would be called
    // invalid UTF-8. Returned as empty text, it gets the parser's message instead.
    if (bytes.empty())
        return {};
    const char* data = reinterpret_cast<const char*>(bytes.data());
    const int size = static_cast<int>(bytes.size());
    // The first call only measures, the second fills the string. MB_ERR_INVALID_CHARS makes
    // malformed bytes an error instead of replacing them silently.
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, size, nullptr, 0);
    if (length <= 0)
        throw EReadError(L"The description " + name + L" is not UTF-8 text");
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, data, size, text.data(), length);
    return text;
}

} // namespace

void ReadComponentText(std::wstring_view Text, TComponent* Root)
{
    if (!Root)
        throw EReadError(L"No component to read the description into");
    // Parsed in full before the reader starts. The tree owns its strings, so it does not depend on
    // the parser, which is gone after this statement.
    const TObjectNode description = TParser(Text).ParseDescription();
    TFormReader(Root).Read(description);
}

void ReadComponentRes(HINSTANCE Instance, const std::wstring& ResName, TComponent* Root)
{
    Streams::TResourceStream stream(Instance, ResName, RT_RCDATA);
    const std::vector<std::uint8_t> bytes = stream.ReadRemaining();
    ReadComponentText(DecodeDescription(bytes, ResName), Root);
}

void ReadComponentRes(const std::wstring& ResName, TComponent* Root)
{
    ReadComponentRes(GetModuleHandleW(nullptr), ResName, Root);
}

// Looks for a resource named after the instance's class, then after each ancestor, and reads the
// first one found. With resources for both a form and its base, only the form's own is read.
// Returns false, changing nothing, when no class in the chain has one.
bool InitInheritedComponent(TComponent* Instance)
{
    const HINSTANCE module = GetModuleHandleW(nullptr);
    for (const TClassInfo* info = &Instance->ClassInfo(); info; info = info->ClassParent())
        if (FindResourceW(module, info->ClassName().c_str(), RT_RCDATA)) {
            ReadComponentRes(module, info->ClassName(), Instance);
            return true;
        }
    return false;
}

// Makes a name usable as a value for integer properties. Registering a name again, in any case,
// replaces its value.
void RegisterIntegerConst(std::wstring_view Name, std::int64_t Value)
{
    IntegerConsts()[UpperCaseKey(Name)] = Value;
}

// Answers nullopt for an unknown name, which AssignValue turns into its message that an integer is
// expected.
std::optional<std::int64_t> IdentToInt(std::wstring_view Name)
{
    const auto& consts = IntegerConsts();
    const auto found = consts.find(UpperCaseKey(Name));
    if (found == consts.end())
        return std::nullopt;
    return found->second;
}

} // namespace Cl::FormReader
