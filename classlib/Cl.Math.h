#pragma once
// Rounding and random numbers with the class library's rules: Round sends halves to the even
// neighbour, Trunc cuts toward zero, Ceil goes up.

#include <cstdint>

namespace Cl::Math {

std::int64_t Round(double value);
std::int64_t Trunc(double value);
std::int64_t Ceil(double value);
std::int64_t Floor(double value);
// Round, as an int: for pixel counts and positions.
int RoundInt(double value);

// A uniform integer in [0, range); 0 when range <= 0.
std::int32_t Random(std::int32_t range);
// A uniform real in [0, 1).
double Random();
// Seeds the generator from the clock; without it every run draws the same numbers.
void Randomize();
void SetRandSeed(std::uint32_t seed);

} // namespace Cl::Math
