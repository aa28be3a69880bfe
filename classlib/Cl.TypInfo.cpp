/*
 * Reads and writes an object's published properties by name at run time, and keeps a registry of
 * class descriptions looked up by class name. Each accessor by name finds the TPropInfo by walking
 * from the object's class to its ancestors, then calls that entry's Getter or Setter. Writes go
 * through SetPropValue, where ToPropertyKind first turns the supplied variant into the property's
 * own kind, so setters receive the type they expect or an exception is thrown before they run.
 * Text forms are made by PropValueToString. Names of properties, methods, enumeration values and
 * classes are matched without regard to case.
 */
#include "Cl.TypInfo.h"

#include "Cl.Classes.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <map>

namespace Cl::TypInfo {

using SysUtils::EPropertyConvertError;
using SysUtils::EPropertyError;

namespace {

// Compares code units ignoring case, independently of the user's locale, so a name matches the
// same way on every machine. Explicit lengths are passed because a view need not end in a null
// character.
bool SameText(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

// Strips spaces and tabs only, and returns a view into the caller's text, which must outlive the
// result.
std::wstring_view Trimmed(std::wstring_view text)
{
    while (!text.empty() && (text.front() == L' ' || text.front() == L'\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == L' ' || text.back() == L'\t'))
        text.remove_suffix(1);
    return text;
}

// The same property seen as another kind, for converting its value.
TPropInfo AsKind(const TPropInfo& prop, TTypeKind kind)
{
    // Only the name is carried over, for use in error messages. EnumType, ClassType and ValueType
    // stay unset, so the copy suits plain kinds such as tkString and tkFloat, whose conversion
    // needs none of them.
    TPropInfo other;
    other.Name = prop.Name;
    other.Kind = kind;
    return other;
}

// The noreturn attribute matters to ToPropertyKind: several of its cases end in this call with
// neither a break nor a return, and control must not run on into the next case.
[[noreturn]] void ConvertError(const TPropInfo& prop, std::wstring_view detail)
{
    throw EPropertyConvertError(L"Invalid value for property " + prop.Name + L": " + std::wstring(detail));
}

// The throwing form of GetPropInfo. The reference points into the class description's own property
// list, not into the instance, so it stays usable for as long as that description exists.
const TPropInfo& RequireProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo* prop = GetPropInfo(instance, name);
    if (!prop)
        throw EPropertyError(L"Property " + std::wstring(name) + L" does not exist");
    return *prop;
}

// Fifteen significant digits keep short decimals short: 0.1 gives "0.1" and not its full binary
// expansion. Digits beyond the fifteenth are lost, so 1/3 becomes 0.333333333333333.
std::wstring FloatToText(double value)
{
    wchar_t buffer[64];
    std::swprintf(buffer, 64, L"%.15g", value);
    return buffer;
}

// Accepts decimal digits with an optional sign, or hexadecimal after a dollar sign: "$FF" gives
// 255. The whole trimmed text must be consumed, so "12abc" fails, and so does a lone "$", which is
// read as decimal. When the result is false, value may still have been overwritten.
bool ParseInteger(std::wstring_view text, std::int64_t& value)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    // The C conversion functions need a terminating null, which a view does not promise.
    std::wstring copy(text);
    wchar_t* end = nullptr;
    const bool hex = copy.size() > 1 && copy[0] == L'$';
    // The conversion functions set errno on overflow but do not clear it on success, so a value
    // left by an earlier call would look like a failure here.
    errno = 0;
    value = hex ? static_cast<std::int64_t>(std::wcstoull(copy.c_str() + 1, &end, 16))
                : std::wcstoll(copy.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

// As in ParseInteger, empty text and trailing characters are refused: "2.5" succeeds and "2.5x"
// does not.
bool ParseFloat(std::wstring_view text, double& value)
{
    text = Trimmed(text);
    if (text.empty())
        return false;
    std::wstring copy(text);
    wchar_t* end = nullptr;
    value = std::wcstod(copy.c_str(), &end);
    return end && *end == 0;
}

// Writes the elements in ordinal order: bits 0 and 2 of a type whose names start A, B, C give
// "[A,C]", and no bits give "[]". Without a type, the ordinals themselves are written.
std::wstring SetToText(const TEnumInfo* type, std::uint64_t bits)
{
    std::wstring text = L"[";
    for (int i = 0; i < 64; ++i) {
        if (!(bits & (std::uint64_t{1} << i)))
            continue;
        // A length above 1 means an element already follows the opening bracket, so a separator is
        // due.
        if (text.size() > 1)
            text += L',';
        text += type ? GetEnumName(*type, i) : std::to_wstring(i);
    }
    return text + L"]";
}

// The inverse of SetToText for named elements. Either bracket may be absent, spaces around
// elements are ignored and empty elements are skipped, so "[A, C]" and "A,,C" both give bits 0 and
// 2, which is 5. Elements are looked up by name only, and an unknown one throws.
std::uint64_t TextToSet(const TPropInfo& prop, std::wstring_view text)
{
    text = Trimmed(text);
    if (!text.empty() && text.front() == L'[')
        text.remove_prefix(1);
    if (!text.empty() && text.back() == L']')
        text.remove_suffix(1);
    std::uint64_t bits = 0;
    while (!text.empty()) {
        const size_t comma = text.find(L',');
        const std::wstring_view item = Trimmed(text.substr(0, comma));
        // The rest is cut off before the item is examined, so skipping an empty item still moves
        // the loop forward. With no comma left, the rest becomes empty and the loop ends after
        // this item.
        text = comma == std::wstring_view::npos ? std::wstring_view{} : text.substr(comma + 1);
        if (item.empty())
            continue;
        const int ordinal = prop.EnumType ? GetEnumValue(*prop.EnumType, item) : -1;
        // The upper bound keeps the shift below within the 64 bits that hold the set.
        if (ordinal < 0 || ordinal >= 64)
            throw EPropertyConvertError(L"Invalid property element: " + std::wstring(item));
        bits |= std::uint64_t{1} << ordinal;
    }
    return bits;
}

// Any value as a 64-bit number, as the class library's variants convert them.
std::optional<std::int64_t> AsInteger(const TPropValue& value)
{
    // An empty result means the value has no numeric reading: an unset value, an object, a boxed
    // value or text that is not a number.
    if (auto v = std::get_if<std::int32_t>(&value))
        return *v;
    if (auto v = std::get_if<std::int64_t>(&value))
        return *v;
    if (auto v = std::get_if<std::uint64_t>(&value))
        return static_cast<std::int64_t>(*v);
    // True becomes -1, with all bits set. Callers that want 1 have to normalize it, as GetOrdProp
    // does.
    if (auto v = std::get_if<bool>(&value))
        return *v ? -1 : 0;
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4.
    if (auto v = std::get_if<double>(&value))
        return static_cast<std::int64_t>(std::nearbyint(*v)); // halves to even
    if (auto v = std::get_if<std::wstring>(&value)) {
        std::int64_t parsed = 0;
        if (ParseInteger(*v, parsed))
            return parsed;
        // Text with a fraction fails ParseInteger and gets a second chance as a real number,
        // rounded like a double: "2.6" gives 3.
        double real = 0;
        if (ParseFloat(*v, real))
            return static_cast<std::int64_t>(std::nearbyint(real));
    }
    return std::nullopt;
}

// A value converted to the property's own kind, ready for its setter.
TPropValue ToPropertyKind(const TPropInfo& prop, const TPropValue& value)
{
    // Each case returns the variant alternative that belongs to the kind: int32 for integers and
    // enumerations, int64, double, bool, wstring, uint64 for sets, and TObject* for classes.
    // Setters and the std::get calls further down rely on that pairing.
    switch (prop.Kind) {
    case TTypeKind::tkInteger:
    case TTypeKind::tkInt64: {
        const auto number = AsInteger(value);
        if (!number)
            ConvertError(prop, L"not a number");
        if (prop.Kind == TTypeKind::tkInt64)
            return *number;
        // Narrowing is checked rather than wrapped: "$FFFFFFFF" is 4294967295, above INT32_MAX,
        // and so raises ERangeError instead of becoming -1.
        if (*number < INT32_MIN || *number > INT32_MAX)
            throw SysUtils::ERangeError(L"Range check error");
        return static_cast<std::int32_t>(*number);
    }
    case TTypeKind::tkFloat: {
        if (auto v = std::get_if<double>(&value))
            return *v;
        if (auto v = std::get_if<std::wstring>(&value)) {
            double parsed = 0;
            if (!ParseFloat(*v, parsed))
                ConvertError(prop, L"not a number");
            return parsed;
        }
        // Doubles and text were dealt with above, so this handles the integer types and bool,
        // where true gives -1.0.
        const auto number = AsInteger(value);
        if (!number)
            ConvertError(prop, L"not a number");
        return static_cast<double>(*number);
    }
    case TTypeKind::tkEnumeration: {
        // A name is tried first, then a number in text form. The number goes round again as an
        // int64, so "7" meets the same range check as a numeric 7 and fails for a type with three
        // names.
        if (auto v = std::get_if<std::wstring>(&value)) {
            const int ordinal = prop.EnumType ? GetEnumValue(*prop.EnumType, Trimmed(*v)) : -1;
            if (ordinal >= 0)
                return static_cast<std::int32_t>(ordinal);
            std::int64_t number = 0;
            if (!ParseInteger(*v, number))
                throw EPropertyConvertError(L"Invalid property element: " + *v);
            return ToPropertyKind(prop, number);
        }
        const auto number = AsInteger(value);
        if (!number)
            ConvertError(prop, L"not an enumeration value");
        if (prop.EnumType && (*number < 0 || *number >= static_cast<std::int64_t>(prop.EnumType->Names.size())))
            throw SysUtils::ERangeError(L"Range check error");
        return static_cast<std::int32_t>(*number);
    }
    case TTypeKind::tkBoolean: {
        if (auto v = std::get_if<bool>(&value))
            return *v;
        // The two words are tried first. Other text falls through to the numeric reading, so "0"
        // is false, "-1" is true and "maybe" throws.
        if (auto v = std::get_if<std::wstring>(&value)) {
            if (SameText(Trimmed(*v), L"True"))
                return true;
            if (SameText(Trimmed(*v), L"False"))
                return false;
        }
        const auto number = AsInteger(value);
        if (!number)
            ConvertError(prop, L"not a Boolean");
        return *number != 0;
    }
    case TTypeKind::tkString:
        if (auto v = std::get_if<std::wstring>(&value))
            return *v;
        // An unset value counts as empty text, whereas the numeric kinds reject it.
        if (std::holds_alternative<std::monostate>(value))
            return std::wstring();
        // Bool and double must be tested before AsInteger, which would accept both and turn true
        // into "-1" and 2.5 into "2".
        if (auto v = std::get_if<bool>(&value))
            return std::wstring(*v ? L"True" : L"False");
        if (auto v = std::get_if<double>(&value))
            return FloatToText(*v);
        if (const auto number = AsInteger(value))
            return std::to_wstring(*number);
        ConvertError(prop, L"not text");
    case TTypeKind::tkSet:
        if (auto v = std::get_if<std::wstring>(&value))
            return TextToSet(prop, *v);
        // A number is taken as the bit mask itself: 5 means the elements with ordinals 0 and 2.
        // This also passes a uint64 set value through AsInteger and back without changing its
        // bits.
        if (const auto number = AsInteger(value))
            return static_cast<std::uint64_t>(*number);
        ConvertError(prop, L"not a set");
    case TTypeKind::tkClass: {
        // An unset value stands for a null reference, and null skips the class check, so either
        // one clears the property.
        TObject* object = nullptr;
        if (auto v = std::get_if<TObject*>(&value))
            object = *v;
        else if (!std::holds_alternative<std::monostate>(value))
            ConvertError(prop, L"not an object");
        if (object && prop.ClassType && !object->InheritsFrom(*prop.ClassType))
            ConvertError(prop, object->ClassName() + L" is not a " + prop.ClassType->ClassName());
        return object;
    }
    case TTypeKind::tkMethod:
    case TTypeKind::tkRecord:
        if (!std::holds_alternative<std::any>(value))
            ConvertError(prop, L"wrong kind of value");
        // The setter unboxes with any_cast: a value of another type must fail here, as a
        // conversion error, and not as a bad_any_cast out of the setter.
        if (prop.ValueType && std::get<std::any>(value).type() != *prop.ValueType)
            ConvertError(prop, L"wrong kind of value");
        return value;
    case TTypeKind::tkUnknown:
        break;
    }
    ConvertError(prop, L"unknown kind");
}

// The map is built on the first call, so classes can be registered during static initialization
// whatever order the source files are initialized in. It holds bare pointers, so a registered
// description must live as long as lookups can happen.
std::map<std::wstring, const TClassInfo*, std::less<>>& ClassRegistry()
{
    static std::map<std::wstring, const TClassInfo*, std::less<>> registry;
    return registry;
}

// Folds only a to z. Class names that differ in the case of other letters are therefore separate
// keys, unlike property names, which go through SameText.
std::wstring UpperCaseKey(std::wstring_view name)
{
    std::wstring key(name);
    for (wchar_t& c : key)
        if (c >= L'a' && c <= L'z')
            c = static_cast<wchar_t>(c - L'a' + L'A');
    return key;
}

} // namespace

// The position in Names is the ordinal. If two names differ only in case, the first is found; -1
// means there is no match.
int GetEnumValue(const TEnumInfo& info, std::wstring_view name)
{
    for (size_t i = 0; i < info.Names.size(); ++i)
        if (SameText(info.Names[i], name))
            return static_cast<int>(i);
    return -1;
}

// An ordinal outside the list gives empty text rather than an error.
std::wstring GetEnumName(const TEnumInfo& info, int ordinal)
{
    if (ordinal < 0 || ordinal >= static_cast<int>(info.Names.size()))
        return {};
    return info.Names[static_cast<size_t>(ordinal)];
}

// ---- TClassInfo --------------------------------------------------------------------------------

TClassInfo::TClassInfo(std::wstring className, const TClassInfo* parent, std::vector<TPropInfo> properties,
                       TFactory factory, std::vector<TMethodInfo> methods)
    : FClassName(std::move(className)), FParent(parent), FProperties(std::move(properties)),
      FFactory(std::move(factory)), FMethods(std::move(methods))
{
}

// Classes are compared by the address of their description, so there must be exactly one
// description object per class. A class counts as inheriting from itself.
bool TClassInfo::InheritsFrom(const TClassInfo& other) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        if (info == &other)
            return true;
    return false;
}

// The search starts at the class itself, so a property redeclared in a descendant hides the
// ancestor's entry. Properties() follows the same rule.
const TPropInfo* TClassInfo::FindProperty(std::wstring_view name) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        for (const TPropInfo& prop : info->FProperties)
            if (SameText(prop.Name, name))
                return &prop;
    return nullptr;
}

// Lists ancestors' properties before descendants'. A redeclared property keeps its original place
// but takes the descendant's entry: a base with A and B and a descendant with B and C give A, B,
// C, where B is the descendant's.
std::vector<const TPropInfo*> TClassInfo::Properties() const
{
    std::vector<const TClassInfo*> chain;
    for (const TClassInfo* info = this; info; info = info->FParent)
        chain.push_back(info);
    std::vector<const TPropInfo*> result;
    for (auto info = chain.rbegin(); info != chain.rend(); ++info)
        for (const TPropInfo& prop : (*info)->FProperties) {
            auto same = std::find_if(result.begin(), result.end(),
                                     [&](const TPropInfo* known) { return SameText(known->Name, prop.Name); });
            if (same == result.end())
                result.push_back(&prop);
            else
                *same = &prop;
        }
    return result;
}

const TMethodInfo* TClassInfo::FindMethod(std::wstring_view name) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        for (const TMethodInfo& method : info->FMethods)
            if (SameText(method.Name, name))
                return &method;
    return nullptr;
}

// The reverse of FindMethod: it asks each method whether the event is bound to it on root, nearest
// class first, and gives empty text when none is.
std::wstring TClassInfo::MethodName(const TObject& root, const std::any& event) const
{
    for (const TClassInfo* info = this; info; info = info->FParent)
        for (const TMethodInfo& method : info->FMethods)
            if (method.IsBoundTo(root, event))
                return method.Name;
    return {};
}

// A class described without a factory, such as an abstract one, cannot be created by name and
// throws here.
TComponent* TClassInfo::CreateInstance(TComponent* owner) const
{
    if (!FFactory)
        throw SysUtils::EInvalidOperation(L"Cannot create an instance of " + FClassName);
    return FFactory(owner);
}

// ---- access by name ----------------------------------------------------------------------------

const TPropInfo* GetPropInfo(const TObject& instance, std::wstring_view name)
{
    return instance.ClassInfo().FindProperty(name);
}

bool IsPublishedProp(const TObject& instance, std::wstring_view name)
{
    return GetPropInfo(instance, name) != nullptr;
}

TTypeKind PropType(const TObject& instance, std::wstring_view name)
{
    return RequireProp(instance, name).Kind;
}

TPropValue GetPropValue(const TObject& instance, const TPropInfo& prop)
{
    if (!prop.IsReadable())
        throw EPropertyError(L"Property " + prop.Name + L" is write-only");
    return prop.Getter(instance);
}

// The conversion runs before the setter is entered, so a value that cannot be converted throws and
// leaves the instance unchanged.
void SetPropValue(TObject& instance, const TPropInfo& prop, const TPropValue& value)
{
    if (!prop.IsWritable())
        throw EPropertyError(L"Property " + prop.Name + L" is read-only");
    prop.Setter(instance, ToPropertyKind(prop, value));
}

std::wstring PropValueToString(const TPropInfo& prop, const TPropValue& value)
{
    switch (prop.Kind) {
    case TTypeKind::tkEnumeration:
        // Without a list of names the value leaves the switch and is written as a number by the
        // general conversion at the end.
        if (auto v = std::get_if<std::int32_t>(&value); v && prop.EnumType)
            return GetEnumName(*prop.EnumType, *v);
        break;
    case TTypeKind::tkSet:
        if (auto v = std::get_if<std::uint64_t>(&value))
            return SetToText(prop.EnumType, *v);
        break;
    case TTypeKind::tkClass:
        // A component is shown by its Name, which identifies the instance; another object has only
        // its class name to show.
        if (auto v = std::get_if<TObject*>(&value); v && *v) {
            if (auto component = dynamic_cast<const Classes::TComponent*>(*v))
                return component->Name();
            return (*v)->ClassName();
        }
        return L"nil";
    case TTypeKind::tkMethod:
    case TTypeKind::tkRecord:
        return {};
    default:
        break;
    }
    // Converting to tkString either throws or yields a wstring, so std::get cannot fail here.
    return std::get<std::wstring>(ToPropertyKind(AsKind(prop, TTypeKind::tkString), value));
}

TPropValue GetPropValue(const TObject& instance, std::wstring_view name, bool preferStrings)
{
    const TPropInfo& prop = RequireProp(instance, name);
    TPropValue value = GetPropValue(instance, prop);
    // Only kinds whose raw value is less telling than its name become text. Numbers, objects and
    // boxed values keep their own type even when strings are preferred.
    if (preferStrings &&
        (prop.Kind == TTypeKind::tkEnumeration || prop.Kind == TTypeKind::tkBoolean || prop.Kind == TTypeKind::tkSet))
        return PropValueToString(prop, value);
    return value;
}

void SetPropValue(TObject& instance, std::wstring_view name, const TPropValue& value)
{
    SetPropValue(instance, RequireProp(instance, name), value);
}

std::int64_t GetOrdProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo& prop = RequireProp(instance, name);
    const auto number = AsInteger(GetPropValue(instance, prop));
    // The kind is checked as well because AsInteger would accept a text property holding "12" or
    // round a float property.
    if (!number || prop.Kind == TTypeKind::tkString || prop.Kind == TTypeKind::tkFloat)
        ConvertError(prop, L"not an ordinal property");
    // AsInteger reports true as -1, while the ordinal of True is 1.
    return prop.Kind == TTypeKind::tkBoolean ? (*number != 0 ? 1 : 0) : *number;
}

void SetOrdProp(TObject& instance, std::wstring_view name, std::int64_t value)
{
    const TPropInfo& prop = RequireProp(instance, name);
    if (prop.Kind == TTypeKind::tkBoolean)
        SetPropValue(instance, prop, value != 0);
    else
        SetPropValue(instance, prop, value);
}

std::wstring GetEnumProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo& prop = RequireProp(instance, name);
    return PropValueToString(prop, GetPropValue(instance, prop));
}

void SetEnumProp(TObject& instance, std::wstring_view name, std::wstring_view valueName)
{
    const TPropInfo& prop = RequireProp(instance, name);
    // SetPropValue would also accept a number in text form. This check comes first so that only a
    // declared name passes for an enumeration; properties of other kinds take the normal
    // conversion.
    if (prop.Kind == TTypeKind::tkEnumeration && prop.EnumType && GetEnumValue(*prop.EnumType, valueName) < 0)
        throw EPropertyConvertError(L"Invalid property element: " + std::wstring(valueName));
    SetPropValue(instance, prop, std::wstring(valueName));
}

std::wstring GetStrProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo& prop = RequireProp(instance, name);
    return PropValueToString(prop, GetPropValue(instance, prop));
}

void SetStrProp(TObject& instance, std::wstring_view name, const std::wstring& value)
{
    SetPropValue(instance, name, value);
}

double GetFloatProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo& prop = RequireProp(instance, name);
    // An integer property is widened and a text property is parsed, so this works for any kind
    // that ToPropertyKind can turn into a double and throws for the rest.
    return std::get<double>(ToPropertyKind(AsKind(prop, TTypeKind::tkFloat), GetPropValue(instance, prop)));
}

void SetFloatProp(TObject& instance, std::wstring_view name, double value)
{
    SetPropValue(instance, name, value);
}

TObject* GetObjectProp(const TObject& instance, std::wstring_view name)
{
    const TPropInfo& prop = RequireProp(instance, name);
    // Checked before the value is unpacked, so a property of another kind gives a conversion error
    // naming it instead of a bad_variant_access.
    if (prop.Kind != TTypeKind::tkClass)
        ConvertError(prop, L"not an object property");
    return std::get<TObject*>(GetPropValue(instance, prop));
}

void SetObjectProp(TObject& instance, std::wstring_view name, TObject* value)
{
    SetPropValue(instance, name, value);
}

// The result is in name order, ignoring case, not in declaration order. Its pointers refer to
// entries owned by the class descriptions.
std::vector<const TPropInfo*> GetPropList(const TClassInfo& info, TTypeKinds kinds)
{
    std::vector<const TPropInfo*> result;
    for (const TPropInfo* prop : info.Properties())
        if (kinds.Contains(prop->Kind))
            result.push_back(prop);
    std::stable_sort(result.begin(), result.end(), [](const TPropInfo* a, const TPropInfo* b) {
        return CompareStringOrdinal(a->Name.c_str(), -1, b->Name.c_str(), -1, TRUE) == CSTR_LESS_THAN;
    });
    return result;
}

std::vector<const TPropInfo*> GetPropList(const TClassInfo& info)
{
    TTypeKinds all;
    // Counts on tkRecord being the last enumerator: a kind declared after it would be left out
    // here and in CopyPropertiesByName.
    for (int kind = 0; kind <= static_cast<int>(TTypeKind::tkRecord); ++kind)
        all.Include(static_cast<TTypeKind>(kind));
    return GetPropList(info, all);
}

void CopyPropertiesByName(const TObject& Source, TObject& Dest, TMissingProperty Missing)
{
    TTypeKinds kinds;
    for (int kind = 0; kind <= static_cast<int>(TTypeKind::tkRecord); ++kind)
        if (static_cast<TTypeKind>(kind) != TTypeKind::tkMethod)
            kinds.Include(static_cast<TTypeKind>(kind));
    for (const TPropInfo* prop : GetPropList(Source.ClassInfo(), kinds)) {
        // With any setting other than Skip, a property the destination lacks reaches SetPropValue
        // and throws. Properties earlier in name order have been copied by then and stay changed.
        if (Missing == TMissingProperty::Skip && !IsPublishedProp(Dest, prop->Name))
            continue;
        // Asking for strings makes enumerations and sets cross by name, so the two classes may use
        // different enumeration types whose equal names have different ordinals.
        SetPropValue(Dest, prop->Name, GetPropValue(Source, prop->Name, true));
    }
}

bool IsStoredProp(const TObject& instance, const TPropInfo& prop)
{
    // A property with no default to compare, or one that cannot be read, is reported as stored.
    if (!prop.Default || !prop.IsReadable())
        return true;
    const TPropValue value = GetPropValue(instance, prop);
    // Boxed records and events have no defaults to compare with.
    if (std::holds_alternative<std::any>(value) || std::holds_alternative<std::any>(*prop.Default))
        return true;
    return !std::visit(
        [](const auto& a, const auto& b) {
            using A = std::decay_t<decltype(a)>;
            using B = std::decay_t<decltype(b)>;
            // Values count as equal only if both hold the same alternative: an int32 0 against an
            // int64 0 is a difference, and the property is reported as stored. The std::any
            // exclusion is needed for compilation, as that type has no equality operator.
            if constexpr (std::is_same_v<A, B> && !std::is_same_v<A, std::any>)
                return a == b;
            else
                return false;
        },
        value, *prop.Default);
}

void RegisterClass(const TClassInfo& info)
{
    // Registering a second class under the same name replaces the first without an error.
    ClassRegistry()[UpperCaseKey(info.ClassName())] = &info;
}

// Returns nullptr for a name that was not registered, leaving the caller to decide whether that is
// an error.
const TClassInfo* FindClass(std::wstring_view className)
{
    const auto& registry = ClassRegistry();
    const auto found = registry.find(UpperCaseKey(className));
    return found == registry.end() ? nullptr : found->second;
}

} // namespace Cl::TypInfo
