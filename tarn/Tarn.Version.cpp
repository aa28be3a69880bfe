#include "Tarn.Version.h"

#include "Cl.SysUtils.h"

#include <vector>

namespace Tarn::Version {

namespace {

std::vector<std::wstring_view> SplitParts(std::wstring_view text, wchar_t separator)
{
    std::vector<std::wstring_view> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        if (at == std::wstring_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

// Interim: the class library's string-to-integer conversion (optional sign, decimal or "$"/"0x"
// hexadecimal digits, nothing else), until its text helpers arrive.
std::int32_t StrToInt(const std::wstring& text)
{
    auto fail = [&]() -> std::int32_t {
        throw Cl::SysUtils::EConvertError(L"'" + text + L"' is not a valid integer value");
    };
    size_t i = 0;
    while (i < text.size() && text[i] == L' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    int base = 10;
    if (i < text.size() && text[i] == L'$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == L'0' && (text[i + 1] == L'x' || text[i + 1] == L'X')) {
        base = 16;
        i += 2;
    }
    if (i >= text.size())
        return fail();
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        int digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (base == 16 && c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else if (base == 16 && c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else
            return fail();
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL)
            return fail();
    }
    if (base == 10 && value > (negative ? 0x80000000LL : 0x7FFFFFFFLL))
        return fail();
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace

TVersion TVersion::Create(std::uint32_t AMajor, std::uint32_t AMinor, std::uint32_t AMaintenance, std::uint32_t ABuild)
{
    return TVersion{AMajor, AMinor, AMaintenance, ABuild};
}

TVersion TVersion::Create(std::wstring_view AString)
{
    TVersion result;
    result.Parse(AString);
    return result;
}

void TVersion::Clear()
{
    *this = TVersion{};
}

void TVersion::Parse(std::wstring_view From)
{
    Clear();
    if (From.empty())
        return;
    std::vector<std::wstring_view> parts;
    if (From.find(L'.') != std::wstring_view::npos)
        parts = SplitParts(From, L'.');
    else if (From.find(L',') != std::wstring_view::npos)
        parts = SplitParts(From, L',');
    else if (From.find(L'-') != std::wstring_view::npos)
        parts = SplitParts(From, L'-');
    else
        parts = {From};

    std::uint32_t* const fields[] = {&Major, &Minor, &Maintenance, &Build};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::int32_t value = StrToInt(std::wstring(parts[i]));
        if (i == 4)
            break;
        *fields[i] = static_cast<std::uint32_t>(value);
    }
}

bool TVersion::IsEmpty() const
{
    return CompareTo(Empty()) == 0;
}

TValueRelationship TVersion::CompareTo(const TVersion& Version) const
{
    const std::uint32_t mine[] = {Major, Minor, Maintenance, Build};
    const std::uint32_t theirs[] = {Version.Major, Version.Minor, Version.Maintenance, Version.Build};
    for (int i = 0; i < 4; ++i) {
        if (mine[i] != theirs[i])
            return mine[i] < theirs[i] ? -1 : 1;
    }
    return 0;
}

bool TVersion::NewerThan(const TVersion& Version) const
{
    return CompareTo(Version) == 1;
}

bool TVersion::OlderThan(const TVersion& Version) const
{
    return CompareTo(Version) == -1;
}

std::wstring TVersion::ToString() const
{
    return ToString(L'.');
}

std::wstring TVersion::ToString(wchar_t Separator) const
{
    return std::to_wstring(Major) + Separator + std::to_wstring(Minor) + Separator + std::to_wstring(Maintenance) +
           Separator + std::to_wstring(Build);
}

} // namespace Tarn::Version
