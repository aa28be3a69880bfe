#pragma once
// The benchmarks' clock: the performance counter in milliseconds, finer than the tick count's
// 10 to 16 ms steps that a single slide step or paint would vanish in.

#include <windows.h>

namespace BenchClock {

inline double NowMs()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

} // namespace BenchClock
