#include "Lumo.ClockTimer.h"

#include "Lumo.Animation.Main.h"

#include <algorithm>
#include <vector>

namespace Lumo::ClockTimer {

namespace {

// How often the window timer looks at the clock: often enough for the shortest interval a window
// timer can keep (the system's minimum is 10 ms).
constexpr std::uint32_t PollInterval = 10;

std::uint64_t Now()
{
    return Animation::Main::AnimationTimer().NowMs();
}

// The enabled timers of this thread; a window timer only ever ticks on its own thread.
thread_local std::vector<FXClockTimer*> RunningTimers;

void Forget(FXClockTimer* Timer)
{
    std::erase(RunningTimers, Timer);
}

} // namespace

FXClockTimer::FXClockTimer() : FPoll(std::make_unique<Cl::ExtCtrls::TTimer>(nullptr))
{
    FPoll->SetEnabled(false);
    FPoll->SetInterval(PollInterval);
    FPoll->SetOnTimer([this](Cl::Classes::TObject*) { CheckElapsed(); });
}

FXClockTimer::~FXClockTimer()
{
    Forget(this);
}

void FXClockTimer::CheckAllElapsed()
{
    // A tick may stop, start or destroy timers: each one is looked up again before its turn.
    const std::vector<FXClockTimer*> timers = RunningTimers;
    for (FXClockTimer* timer : timers)
        if (std::find(RunningTimers.begin(), RunningTimers.end(), timer) != RunningTimers.end())
            timer->CheckElapsed();
}

void FXClockTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (Value) {
        RunningTimers.push_back(this);
        Restart();
    } else {
        Forget(this);
        FPoll->SetEnabled(false);
    }
}

void FXClockTimer::SetInterval(std::uint32_t Value)
{
    FInterval = Value;
    if (FEnabled)
        Restart();
}

void FXClockTimer::Restart()
{
    FStartedAt = Now();
    FPoll->SetInterval(std::clamp<std::uint32_t>(FInterval, 1, PollInterval));
    // A timer without an interval does not run, as with the class library's timer.
    FPoll->SetEnabled(FInterval > 0);
}

void FXClockTimer::CheckElapsed()
{
    if (!FEnabled || FInterval == 0 || Now() - FStartedAt < FInterval)
        return;
    FStartedAt = Now();
    // The handler may stop or even destroy this timer: nothing here runs after it.
    if (FOnTimer)
        FOnTimer();
}

} // namespace Lumo::ClockTimer
