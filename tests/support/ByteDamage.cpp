#include "ByteDamage.h"

#include <algorithm>
#include <random>

namespace ByteDamage {

std::vector<std::uint8_t> Damaged(const std::vector<std::uint8_t>& Image, unsigned Seed, const TPlan& Plan)
{
    std::mt19937 random(Seed);
    auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(random); };
    std::vector<std::uint8_t> bytes = Image;
    const int damages = 1 + static_cast<int>(pick(static_cast<std::size_t>(Plan.MaxDamages)));
    for (int m = 0; m < damages && !bytes.empty(); ++m) {
        const std::size_t at = pick(bytes.size());
        const std::size_t length = std::min<std::size_t>(1 + pick(Plan.MaxPiece), bytes.size() - at);
        const auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at);
        switch (Plan.Kinds[pick(Plan.Kinds.size())]) {
        case TDamage::FlipBit:
            bytes[at] = static_cast<std::uint8_t>(bytes[at] ^ (1u << pick(8)));
            break;
        case TDamage::Erase:
            bytes.erase(from, from + static_cast<std::ptrdiff_t>(length));
            break;
        case TDamage::DuplicateHere: {
            const std::vector<std::uint8_t> piece(from, from + static_cast<std::ptrdiff_t>(length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(at), piece.begin(), piece.end());
            break;
        }
        case TDamage::CopyElsewhere: {
            const std::vector<std::uint8_t> piece(from, from + static_cast<std::ptrdiff_t>(length));
            bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(pick(bytes.size())), piece.begin(), piece.end());
            break;
        }
        case TDamage::Truncate:
            bytes.resize(at);
            break;
        case TDamage::MeaningfulByte:
            bytes[at] = Plan.Meaningful[pick(Plan.Meaningful.size())];
            break;
        }
    }
    return bytes;
}

} // namespace ByteDamage
