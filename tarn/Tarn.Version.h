#pragma once
// Unit Tarn.Version: the four-part version number stored in uninstall records.

#include <cstdint>
#include <string>
#include <string_view>

namespace Tarn::Version {

// -1, 0 or 1, as the class library's comparison functions answer.
using TValueRelationship = int;

struct TVersion {
    std::uint32_t Major = 0;
    std::uint32_t Minor = 0;
    std::uint32_t Maintenance = 0;
    std::uint32_t Build = 0;

    static TVersion Empty() { return {}; }
    static TVersion Create(std::uint32_t AMajor, std::uint32_t AMinor, std::uint32_t AMaintenance,
                           std::uint32_t ABuild);
    // Raises the class library's conversion error for a part that is not an integer.
    static TVersion Create(std::wstring_view AString);

    void Clear();
    // Splits at the first separator found among ".", "," and "-" (in this order of preference)
    // and stores the first four parts; a fifth part is still converted, so it must be a number.
    void Parse(std::wstring_view From);

    bool IsEmpty() const;
    TValueRelationship CompareTo(const TVersion& Version) const;
    bool NewerThan(const TVersion& Version) const;
    bool OlderThan(const TVersion& Version) const;

    std::wstring ToString() const;
    std::wstring ToString(wchar_t Separator) const;

    friend bool operator==(const TVersion& A, const TVersion& B) { return A.CompareTo(B) == 0; }
    friend bool operator!=(const TVersion& A, const TVersion& B) { return A.CompareTo(B) != 0; }
};

} // namespace Tarn::Version
