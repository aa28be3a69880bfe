#include "Lumo.ClockTimer.h"

#include "Lumo.Animation.Main.h"

#include <algorithm>

namespace Lumo::ClockTimer {

namespace {

// How often the window timer looks at the clock: often enough for the shortest interval a window
// timer can keep (the system's minimum is 10 ms).
constexpr std::uint32_t PollInterval = 10;

std::uint64_t Now()
{
    return Animation::Main::AnimationTimer().NowMs();
}

} // namespace

FXClockTimer::FXClockTimer() : FPoll(std::make_unique<Cl::ExtCtrls::TTimer>(nullptr))
{
    FPoll->SetEnabled(false);
    FPoll->SetInterval(PollInterval);
    FPoll->SetOnTimer([this](Cl::Classes::TObject*) { CheckElapsed(); });
}

FXClockTimer::~FXClockTimer() = default;

void FXClockTimer::SetEnabled(bool Value)
{
    if (Value == FEnabled)
        return;
    FEnabled = Value;
    if (Value)
        Restart();
    else
        FPoll->SetEnabled(false);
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
