/*
 * Turns version text into four unsigned numbers, orders two versions and writes one back as text.
 * Parse fills the fields from the pieces SplitParts cuts, and the equality, emptiness, newer and
 * older tests all rest on CompareTo, so the ordering rule lives in one place.
 */
#include "Tarn.Version.h"

#include "Cl.SysUtils.h"

#include <vector>

namespace Tarn::Version {

namespace {

// Empty pieces are kept: "1..2" gives "1", "" and "2". The pieces are views into text, so its
// characters must outlive them.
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
    // Clearing first leaves parts missing from the text at 0, so "2.5" becomes 2.5.0.0.
    Clear();
    if (From.empty())
        return;
    // Only one kind of separator is used per text: "1.2-3" is cut at the dot, and the piece "2-3"
    // then fails to convert.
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
        // Conversion comes before the index test, so a fifth piece can still raise, while a sixth
        // is never looked at.
        const std::int32_t value = Cl::SysUtils::StrToInt(parts[i]);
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
