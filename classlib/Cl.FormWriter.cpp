#include "Cl.FormWriter.h"

#include "Cl.Collections.h"
#include "Cl.Strings.h"
#include "Cl.TypInfo.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace Cl::FormWriter {

using Classes::TObject;
using Classes::TPersistent;
using TypInfo::TPropInfo;
using TypInfo::TPropValue;
using TypInfo::TTypeKind;

namespace {

// Sub-objects of sub-objects this deep are not written: a cycle of references must end somewhere.
constexpr int MaxDepth = 16;
// Long strings and binary data are split over lines of about this many characters.
constexpr size_t LineWidth = 64;

std::wstring FloatText(double value, bool single)
{
    char buffer[64];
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
    for (int i = 0; i < 64; ++i)
        if (bits & (std::uint64_t{1} << i)) {
            if (text.size() > 1)
                text += L", ";
            text += prop.EnumType ? TypInfo::GetEnumName(*prop.EnumType, i) : std::to_wstring(i);
        }
    return text + L"]";
}

// Collects the binary values an object defines.
class TBinaryCollector : public Classes::TFiler {
public:
    explicit TBinaryCollector(const TComponent& root) : FRoot(root) {}
    struct TEntry {
        std::wstring Name;
        TWriteBinary Write;
    };
    void DefineBinaryProperty(const std::wstring& Name, TReadBinary, TWriteBinary WriteData, bool HasData) override
    {
        if (HasData)
            FEntries.push_back({Name, std::move(WriteData)});
    }
    TComponent* LookupRoot() const override { return const_cast<TComponent*>(&FRoot); }
    const std::vector<TEntry>& Entries() const { return FEntries; }

private:
    const TComponent& FRoot;
    std::vector<TEntry> FEntries;
};

class TWriter {
public:
    explicit TWriter(const TComponent& root) : FRoot(root) {}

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

    const TComponent* ParentInDescription(const TComponent& component) const
    {
        const TComponent* parent = component.HasParent() ? component.GetParentComponent() : nullptr;
        if (parent && parent != &component && (parent == &FRoot || parent->Owner() == &FRoot))
            return parent;
        return &FRoot;
    }

    void WriteObject(const TComponent& component, int indent)
    {
        Line(indent, L"object " + component.Name() + L": " + component.ClassName());
        WriteProperties(component, L"", indent + 1, 0);
        for (int i = 0; i < FRoot.ComponentCount(); ++i) {
            const TComponent* child = FRoot.Components(i);
            if (child != &component && ParentInDescription(*child) == &component)
                WriteObject(*child, indent + 1);
        }
        Line(indent, L"end");
    }

    bool IsComponentOfRoot(const TObject* object, std::wstring& name) const
    {
        auto* component = dynamic_cast<const TComponent*>(object);
        if (!component || component->Name().empty() || (component != &FRoot && component->Owner() != &FRoot))
            return false;
        name = component->Name();
        return true;
    }

    void WriteProperties(const TObject& object, const std::wstring& prefix, int indent, int depth)
    {
        const bool isComponent = dynamic_cast<const TComponent*>(&object) != nullptr;
        for (const TPropInfo* prop : object.ClassInfo().Properties()) {
            if (!prop->IsReadable() || (isComponent && prefix.empty() && prop->Name == L"Name"))
                continue;
            const std::wstring name = prefix + prop->Name;
            const TPropValue value = TypInfo::GetPropValue(object, *prop);
            switch (prop->Kind) {
            case TTypeKind::tkClass:
                WriteObjectProperty(std::get<TObject*>(value), *prop, name, indent, depth);
                break;
            case TTypeKind::tkMethod: {
                if (!prop->IsWritable())
                    break;
                const std::wstring handler = FRoot.ClassInfo().MethodName(FRoot, std::get<std::any>(value));
                if (!handler.empty())
                    Line(indent, name + L" = " + handler);
                break;
            }
            case TTypeKind::tkRecord:
            case TTypeKind::tkUnknown:
                break;
            default:
                if (prop->IsWritable() && TypInfo::IsStoredProp(object, *prop))
                    WriteSimple(*prop, value, name, indent);
                break;
            }
        }
        if (auto* persistent = dynamic_cast<const TPersistent*>(&object)) {
            TBinaryCollector collector(FRoot);
            // Defining properties only describes them; the object stays as it is.
            const_cast<TPersistent*>(persistent)->DefineProperties(collector);
            for (const auto& entry : collector.Entries())
                WriteBinary(prefix + entry.Name, entry.Write(), indent);
        }
    }

    void WriteSimple(const TPropInfo& prop, const TPropValue& value, const std::wstring& name, int indent)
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
            WriteString(name, std::get<std::wstring>(value), indent);
            return;
        case TTypeKind::tkSet:
            text = SetText(prop, std::get<std::uint64_t>(value));
            break;
        default:
            return;
        }
        Line(indent, name + L" = " + text);
    }

    void WriteString(const std::wstring& name, const std::wstring& value, int indent)
    {
        if (value.size() <= LineWidth) {
            Line(indent, name + L" = " + QuotedString(value));
            return;
        }
        Line(indent, name + L" =");
        for (size_t start = 0; start < value.size(); start += LineWidth) {
            const bool last = start + LineWidth >= value.size();
            Line(indent + 1, QuotedString(std::wstring_view(value).substr(start, LineWidth)) + (last ? L"" : L" +"));
        }
    }

    void WriteObjectProperty(const TObject* object, const TPropInfo& prop, const std::wstring& name, int indent,
                             int depth)
    {
        if (!object)
            return;
        std::wstring reference;
        if (IsComponentOfRoot(object, reference)) {
            if (prop.IsWritable())
                Line(indent, name + L" = " + reference);
            return;
        }
        if (dynamic_cast<const TComponent*>(object))
            return; // a component of another root: nothing this description can name
        if (auto* strings = dynamic_cast<const Strings::TStrings*>(object)) {
            if (strings->Count() == 0)
                return;
            Line(indent, name + L" = (");
            for (int i = 0; i < strings->Count(); ++i)
                Line(indent + 1, QuotedString(strings->Strings(i)) + (i + 1 == strings->Count() ? L")" : L""));
            return;
        }
        if (auto* collection = dynamic_cast<const Collections::TCollection*>(object)) {
            if (collection->Count() == 0 || depth >= MaxDepth)
                return;
            Line(indent, name + L" = <");
            for (int i = 0; i < collection->Count(); ++i) {
                Line(indent + 1, L"item");
                WriteProperties(*collection->Items(i), L"", indent + 2, depth + 1);
                Line(indent + 1, i + 1 == collection->Count() ? L"end>" : L"end");
            }
            return;
        }
        if (depth < MaxDepth)
            WriteProperties(*object, name + L".", indent, depth + 1);
    }

    void WriteBinary(const std::wstring& name, const std::vector<std::uint8_t>& bytes, int indent)
    {
        static const wchar_t digits[] = L"0123456789ABCDEF";
        Line(indent, name + L" = {");
        std::wstring row;
        for (size_t i = 0; i < bytes.size(); ++i) {
            row += digits[bytes[i] >> 4];
            row += digits[bytes[i] & 15];
            if (row.size() >= LineWidth && i + 1 < bytes.size()) {
                Line(indent + 1, row);
                row.clear();
            }
        }
        Line(indent + 1, row + L"}");
    }

    const TComponent& FRoot;
    std::wstring FOut;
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
