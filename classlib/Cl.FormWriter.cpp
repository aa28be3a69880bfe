/*
 * Turns a component tree into form description text. WriteComponentText runs one TWriter, whose
 * WriteObject prints an object's line and its properties and then calls itself for the components
 * nested in it. Property values arrive through the base class, Filer::TPropertyWriter, in the
 * overridden methods, which append lines to FOut at the depth held in FIndent.
 */
#include "Cl.FormWriter.h"

#include "Cl.Filer.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Cl::FormWriter {

using TypInfo::TPropInfo;
using TypInfo::TPropValue;
using TypInfo::TTypeKind;

namespace {

// Long strings and binary data are split over lines of about this many characters.
constexpr size_t LineWidth = 64;

std::wstring FloatText(double value, bool single)
{
    char buffer[64];
    // to_chars gives the shortest text that reads back as the same value. The cast matters for
    // single precision: 0.1 stored as a float is written 0.1, while as a double it would come out
    // as 0.10000000149011612. Infinities and NaN have to be kept out by the caller, as WriteSimple
    // does.
    const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                               : std::to_chars(buffer, buffer + sizeof buffer, value);
    std::wstring text(buffer, result.ptr);
    // The reader takes a number without a point or exponent as an integer.
    if (text.find_first_of(L".e") == std::wstring::npos)
        text += L".0";
    return text;
}

std::wstring SetText(const TPropInfo& prop, std::uint64_t bits)
{
    std::wstring text = L"[";
    for (const std::wstring& element : Filer::SetElementNames(prop, bits)) {
        if (text.size() > 1)
            text += L", ";
        text += element;
    }
    return text + L"]";
}

class TWriter : Filer::TPropertyWriter {
public:
    explicit TWriter(const TComponent& root) : TPropertyWriter(root, &root), FRoot(root) {}

    std::wstring Write()
    {
        WriteObject(FRoot, 0);
        return std::move(FOut);
    }

private:
    void Line(int indent, const std::wstring& text)
    {
        FOut.append(static_cast<size_t>(indent) * 2, L' ');
        FOut += text;
        FOut += L"\r\n";
    }

    // A parent counts only when it is written as an object itself: the root or a component the
    // root owns. Any other answer, a component naming itself included, puts the component directly
    // under the root.
    const TComponent* ParentInDescription(const TComponent& component) const
    {
        const TComponent* parent = component.HasParent() ? component.GetParentComponent() : nullptr;
        if (parent && parent != &component && (parent == &FRoot || parent->Owner() == &FRoot))
            return parent;
        return &FRoot;
    }

    // The properties are finished before the nested objects start, so the recursive calls may
    // leave FIndent changed. Each level scans the root's whole component list for components whose
    // parent is this one, which keeps them in list order.
    void WriteObject(const TComponent& component, int indent)
    {
        Line(indent, L"object " + component.Name() + L": " + component.ClassName());
        FIndent = indent + 1;
        WriteProperties(component);
        for (int i = 0; i < FRoot.ComponentCount(); ++i) {
            const TComponent* child = FRoot.Components(i);
            if (child != &component && ParentInDescription(*child) == &component)
                WriteObject(*child, indent + 1);
        }
        Line(indent, L"end");
    }

    // The kind decides which alternative std::get reads, and a mismatch would throw. An
    // enumeration value without a name has no text form, so its property gets no line.
    void WriteSimple(const TPropInfo& prop, const TPropValue& value, const std::wstring& name) override
    {
        std::wstring text;
        switch (prop.Kind) {
        case TTypeKind::tkInteger:
            text = std::to_wstring(std::get<std::int32_t>(value));
            break;
        case TTypeKind::tkInt64:
            text = std::to_wstring(std::get<std::int64_t>(value));
            break;
        case TTypeKind::tkFloat:
            if (!std::isfinite(std::get<double>(value)))
                return;
            text = FloatText(std::get<double>(value), prop.SinglePrecision);
            break;
        case TTypeKind::tkEnumeration:
            text = prop.EnumType ? TypInfo::GetEnumName(*prop.EnumType, std::get<std::int32_t>(value)) : L"";
            if (text.empty())
                return;
            break;
        case TTypeKind::tkBoolean:
            text = std::get<bool>(value) ? L"True" : L"False";
            break;
        case TTypeKind::tkString:
            WriteString(name, std::get<std::wstring>(value));
            return;
        case TTypeKind::tkSet:
            text = SetText(prop, std::get<std::uint64_t>(value));
            break;
        default:
            return;
        }
        Line(FIndent, name + L" = " + text);
    }

    void WriteString(const std::wstring& name, const std::wstring& value)
    {
        if (value.size() <= LineWidth) {
            Line(FIndent, name + L" = " + QuotedString(value));
            return;
        }
        // Pieces of 64 characters, with + after each but the last: 130 characters give 64, 64 and
        // 2.
        Line(FIndent, name + L" =");
        for (size_t start = 0; start < value.size(); start += LineWidth) {
            const bool last = start + LineWidth >= value.size();
            Line(FIndent + 1, QuotedString(std::wstring_view(value).substr(start, LineWidth)) + (last ? L"" : L" +"));
        }
    }

    void WriteIdent(const std::wstring& name, const std::wstring& ident) override
    {
        Line(FIndent, name + L" = " + ident);
    }

    // The closing parenthesis sits on the last string's line, so the list must hold at least one
    // string.
    void WriteStrings(const std::wstring& name, const Strings::TStrings& strings) override
    {
        Line(FIndent, name + L" = (");
        for (int i = 0; i < strings.Count(); ++i)
            Line(FIndent + 1, QuotedString(strings.Strings(i)) + (i + 1 == strings.Count() ? L")" : L""));
    }

    void BeginCollection(const std::wstring& name) override { Line(FIndent, name + L" = <"); }
    // With the property at depth 1, item and end stand at depth 2 and the item's properties at
    // depth 3. The last EndItem also closes the collection, which leaves EndCollection nothing to
    // write.
    void BeginItem() override
    {
        Line(FIndent + 1, L"item");
        FIndent += 2;
    }
    void EndItem(bool last) override
    {
        FIndent -= 2;
        Line(FIndent + 1, last ? L"end>" : L"end");
    }
    void EndCollection() override {}

    void WriteBinary(const std::wstring& name, const std::vector<std::uint8_t>& bytes) override
    {
        static const wchar_t digits[] = L"0123456789ABCDEF";
        Line(FIndent, name + L" = {");
        std::wstring row;
        for (size_t i = 0; i < bytes.size(); ++i) {
            row += digits[bytes[i] >> 4];
            row += digits[bytes[i] & 15];
            // A full row of 32 bytes goes out here only when more bytes follow, so the closing
            // brace lands on the last row.
            if (row.size() >= LineWidth && i + 1 < bytes.size()) {
                Line(FIndent + 1, row);
                row.clear();
            }
        }
        Line(FIndent + 1, row + L"}");
    }

    const TComponent& FRoot;
    std::wstring FOut;
    // Where the property being written goes: one deeper than its object's line, two more inside
    // a collection's items.
    int FIndent = 0;
};

} // namespace

std::wstring QuotedString(std::wstring_view Text)
{
    if (Text.empty())
        return L"''";
    std::wstring result;
    bool quoted = false;
    for (const wchar_t c : Text) {
        const bool printable = c >= L' ' && c < 0x7F;
        // A quote opens or closes where printable and other characters meet: it's followed by CR
        // and LF gives 'it''s'#13#10. A surrogate pair becomes two numbers, one for each half.
        if (printable != quoted) {
            result += L'\'';
            quoted = printable;
        }
        if (!printable)
            result += L"#" + std::to_wstring(static_cast<unsigned>(c));
        else if (c == L'\'')
            result += L"''";
        else
            result += c;
    }
    if (quoted)
        result += L'\'';
    return result;
}

std::wstring WriteComponentText(const TComponent& Root)
{
    return TWriter(Root).Write();
}

} // namespace Cl::FormWriter
