#include "Cl.Math.h"

#include <windows.h>

#include <atomic>
#include <cmath>

namespace Cl::Math {

namespace {

// One generator for the process, as the class library keeps one seed. Atomic so that worker
// threads drawing numbers never tear the state.
std::atomic<std::uint32_t> RandSeed{0};

std::uint32_t NextSeed()
{
    std::uint32_t current = RandSeed.load(std::memory_order_relaxed);
    std::uint32_t next;
    do {
        next = current * 0x08088405u + 1u;
    } while (!RandSeed.compare_exchange_weak(current, next, std::memory_order_relaxed));
    return next;
}

} // namespace

std::int64_t Round(double value)
{
    // Halves go to the even neighbour, independent of the FPU's current rounding mode.
    const double floor = std::floor(value);
    const double diff = value - floor;
    double result = floor;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(floor, 2.0) != 0.0))
        result = floor + 1.0;
    return static_cast<std::int64_t>(result);
}

int RoundInt(double value)
{
    return static_cast<int>(Round(value));
}

std::int64_t Trunc(double value)
{
    return static_cast<std::int64_t>(std::trunc(value));
}
std::int64_t Ceil(double value)
{
    return static_cast<std::int64_t>(std::ceil(value));
}
std::int64_t Floor(double value)
{
    return static_cast<std::int64_t>(std::floor(value));
}

std::int32_t Random(std::int32_t range)
{
    if (range <= 0)
        return 0;
    return static_cast<std::int32_t>((static_cast<std::uint64_t>(NextSeed()) * static_cast<std::uint32_t>(range)) >>
                                     32);
}

double Random()
{
    return static_cast<double>(NextSeed()) / 4294967296.0;
}

void Randomize()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    RandSeed.store(static_cast<std::uint32_t>(counter.QuadPart ^ (counter.QuadPart >> 32)), std::memory_order_relaxed);
}

void SetRandSeed(std::uint32_t seed)
{
    RandSeed.store(seed, std::memory_order_relaxed);
}

} // namespace Cl::Math
