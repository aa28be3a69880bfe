// How closely a half-second animation keeps its schedule on this machine: for each engine, the steps
// delivered out of the plan, how late each step arrived against its planned time, and the run's
// length as a ratio to the planned length.
#include "Cl.Threads.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Animations.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using Clock = std::chrono::steady_clock;
using Lumo::Animation::Main::FXAsyncIntAnim;
using Lumo::Types::FXTaskStatus;

namespace {

constexpr int Runs = 5;

// One delivered step: its index in the plan and when it arrived.
struct TMark {
    // Steps may start at 0 or 1 depending on the engine's callback; Measure takes the number as it
    // stands and multiplies it by the step time.
    int Step;
    Clock::time_point At;
};

struct TResult {
    int Delivered = 0;
    int Planned = 0;
    double MeanLateMs = 0;
    double MaxLateMs = 0;
    double LengthRatio = 0;
};

// Step k is due k * sleepMs after the first step.
TResult Measure(const std::vector<TMark>& marks, int planned, int sleepMs)
{
    // The first delivered step is time zero whatever its index, so lateness is relative to that
    // arrival and not to the call of Start. A first step numbered 1 with 10 ms steps counts as 10
    // ms early, and so does each later one that keeps the pace.
    TResult result;
    result.Planned = planned;
    result.Delivered = static_cast<int>(marks.size());
    // Without marks there is no first arrival to measure from; the result then shows 0 delivered
    // steps and zeros for the times.
    if (marks.empty())
        return result;
    const auto first = marks.front().At;
    double sum = 0;
    for (const auto& mark : marks) {
        const double at = std::chrono::duration<double, std::milli>(mark.At - first).count();
        const double late = at - static_cast<double>(mark.Step) * sleepMs;
        sum += late;
        // The maximum starts at 0, so a run whose steps all came early shows 0 here, while its
        // mean can be negative.
        result.MaxLateMs = std::max(result.MaxLateMs, late);
    }
    result.MeanLateMs = sum / static_cast<double>(marks.size());
    const double length = std::chrono::duration<double, std::milli>(marks.back().At - first).count();
    // Fifty steps have 49 gaps: 49 * 10 = 490 ms planned, so 539 ms from first to last gives
    // 1.100. The plan must have more than one step, or this divides by zero.
    result.LengthRatio = length / (static_cast<double>(planned - 1) * sleepMs);
    return result;
}

// Keeps the main thread serving synchronised calls and window messages while a worker animates.
// The condition is tested before each round, so nothing is pumped once it already holds.
void Pump(const std::function<bool()>& done)
{
    while (!done()) {
        Cl::Threads::CheckSynchronize(5);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
}

TResult AsyncRun(bool latencyAdjust)
{
    FXAsyncIntAnim anim;
    anim.SetDuration(0.5f);
    anim.SetEndValue(500);
    anim.SetLatencyAdjustments(latencyAdjust);
    std::vector<TMark> marks;
    // This callback gets no step number, so it is worked out from the progress; adding 0.5 before
    // the cast rounds to the nearest step instead of cutting off.
    anim.SetOnStep([&] { marks.push_back({static_cast<int>(anim.Percent() * 50 + 0.5f), Clock::now()}); });
    anim.Start();
    // The marks are read as soon as Start returns, with no Pump between: this relies on the steps
    // being delivered inside Start.
    return Measure(marks, 50, 10);
}

TResult ComponentRun(bool latencyAdjust)
{
    Lumo::Animation::Component::FXIntAnim anim(nullptr);
    anim.SetDuration(0.5f);
    anim.SetEndValue(500);
    anim.SetLatencyAdjustments(latencyAdjust);
    std::vector<TMark> marks;
    anim.SetOnStep([&](Cl::Classes::TObject*, std::int32_t step, std::int32_t) {
        marks.push_back({step, Clock::now()});
    });
    anim.Start();
    Pump([&] { return anim.Status() == FXTaskStatus::Stopped; });
    return Measure(marks, 50, 10);
}

TResult IntAniRun()
{
    Lumo::Animations::TIntAni ani;
    ani.SetDuration(500);
    ani.SetStep(50);
    ani.SetDeltaValue(500);
    std::vector<TMark> marks;
    bool done = false;
    ani.SetOnSync([&](std::int32_t) {
        // The step number here is the order of arrival, so a skipped step shows as lateness of the
        // later ones and as a lower count, not as a gap. Calls after the fiftieth are ignored.
        if (marks.size() < 50)
            marks.push_back({static_cast<int>(marks.size()), Clock::now()});
    });
    ani.SetOnDone([&] { done = true; });
    ani.Start();
    Pump([&] { return done; });
    // The callbacks hold references to marks and done, which are destroyed before ani; the worker
    // has to end before this function returns.
    ani.WaitFor();
    return Measure(marks, 50, 10);
}

void Report(const char* name, const std::function<TResult()>& run)
{
    for (int i = 0; i < Runs; ++i) {
        const TResult r = run();
        std::printf("%-34s run %d  steps %2d/%2d  late mean %6.2f ms  max %6.2f ms  length ratio %.3f\n", name, i + 1,
                    r.Delivered, r.Planned, r.MeanLateMs, r.MaxLateMs, r.LengthRatio);
    }
}

} // namespace

int main()
{
    Cl::Threads::InitializeMainThread();
    std::printf("0.5 s runs, 50 steps of 10 ms planned (length ratio: first-to-last step time / 490 ms)\n");
    Report("FXAsyncIntAnim", [] { return AsyncRun(false); });
    Report("FXAsyncIntAnim, latency adjusted", [] { return AsyncRun(true); });
    Report("FXIntAnim (worker)", [] { return ComponentRun(false); });
    Report("FXIntAnim (worker), latency adj.", [] { return ComponentRun(true); });
    Report("TIntAni (worker)", [] { return IntAniRun(); });
    Cl::Threads::FinalizeMainThread();
    return 0;
}
