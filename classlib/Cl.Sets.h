/*
 * Keeps a set of enumeration values as one bit per value in a 64-bit word, so that membership
 * tests and set algebra are single bit operations usable in constant expressions.
 */
#pragma once
// Sets over enumerations, as the framework's flag sets (font styles, redraw flags, text flags...).

#include <cstdint>
#include <initializer_list>
#include <type_traits>

namespace Cl {

template <class E> class TSet {
    static_assert(std::is_enum_v<E>, "TSet holds enumeration values");

public:
    using TBits = std::uint64_t;

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> items)
    {
        for (E item : items)
            FBits |= Bit(item);
    }
    static constexpr TSet FromBits(TBits bits)
    {
        TSet result;
        result.FBits = bits;
        return result;
    }

    constexpr bool Contains(E item) const { return (FBits & Bit(item)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr TBits Bits() const { return FBits; }

    constexpr TSet& Include(E item)
    {
        FBits |= Bit(item);
        return *this;
    }
    constexpr TSet& Exclude(E item)
    {
        FBits &= ~Bit(item);
        return *this;
    }

    // Union, difference and intersection build a new set. With values 0 and 1 (bits 3) minus
    // values 1 and 2 (bits 6), the result is 3 & ~6 = 1, which is value 0 alone.
    constexpr TSet operator+(TSet other) const { return FromBits(FBits | other.FBits); }
    constexpr TSet operator-(TSet other) const { return FromBits(FBits & ~other.FBits); }
    constexpr TSet operator*(TSet other) const { return FromBits(FBits & other.FBits); }
    constexpr TSet& operator+=(TSet other) { return *this = *this + other; }
    constexpr TSet& operator-=(TSet other) { return *this = *this - other; }
    constexpr bool operator==(const TSet&) const = default;

private:
    // An item's numeric value must lie in 0..63, since a shift by 64 or more is undefined.
    static constexpr TBits Bit(E item) { return TBits{1} << static_cast<unsigned>(item); }
    TBits FBits = 0;
};

} // namespace Cl
