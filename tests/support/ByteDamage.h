#pragma once
// Random damage to a byte image, for tests that a reader survives whatever a damaged file or
// stream holds: each seed gives the same damage every run, so a failure names its seed.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ByteDamage {

enum class TDamage {
    FlipBit,        // one bit of a byte
    Erase,          // a piece taken out
    DuplicateHere,  // a piece doubled where it stands
    CopyElsewhere,  // a piece copied to a random place
    Truncate,       // the rest cut off
    MeaningfulByte, // a byte set to one of Plan.Meaningful
};

struct TPlan {
    int MaxDamages;                       // 1 to this many damages in one image
    std::size_t MaxPiece;                 // pieces of 1 to this many bytes
    std::vector<TDamage> Kinds;           // picked from evenly
    std::vector<std::uint8_t> Meaningful; // bytes that mean something in the format
};

std::vector<std::uint8_t> Damaged(const std::vector<std::uint8_t>& Image, unsigned Seed, const TPlan& Plan);

} // namespace ByteDamage
