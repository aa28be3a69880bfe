#include "Lumo.Animation.Main.h"

#include "Cl.Math.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

namespace Lumo::Animation::Main {

namespace {

constexpr double Pi = 3.141592653589793;

class TSystemTimer final : public IAnimationTimer {
public:
    std::uint64_t NowMs() override
    {
        using namespace std::chrono;
        // The steady clock does not follow changes to the system time, so the difference of two
        // readings stays usable as elapsed time.
        return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    // The leading :: selects the Windows function; without it the method would call itself.
    void Sleep(std::uint32_t ms) override { ::Sleep(ms); }
};

TSystemTimer SystemTimer;
std::atomic<IAnimationTimer*> CurrentTimer{&SystemTimer};

double Sign(double value)
{
    return value > 0 ? 1.0 : (value < 0 ? -1.0 : 0.0);
}

// Pulls back during the first fifth of the run, then climbs towards Delta. With Delta 100 and 11
// steps, g is 2, o is 20 and k is 120: step 0 gives 0, step 1 about -15.5, and step 2 gives -20,
// where the second formula takes over.
double SpringValue(std::int32_t Step, std::int32_t TotalStep, double Delta)
{
    const double s = Sign(Delta);
    const double g = (TotalStep - 1) / 5.0;
    const double o = Delta / 5.0;
    const double k = s * (o + Delta);
    if (Step < g)
        return -o + s * std::pow(std::abs(o), 1.0 - Step / g);
    return -o + s * k - s * std::pow(k, 1.0 - (Step - g) / (TotalStep - g));
}

} // namespace

IAnimationTimer& AnimationTimer()
{
    return *CurrentTimer.load();
}

IAnimationTimer* SetAnimationTimer(IAnimationTimer* Timer)
{
    // Replacing null with the system timer keeps CurrentTimer non-null, which AnimationTimer
    // relies on when it dereferences. The installed timer is not owned here and must outlive its
    // use.
    return CurrentTimer.exchange(Timer ? Timer : &SystemTimer);
}

FXStepPlan MakeStepPlan(std::int32_t Steps, float Duration)
{
    FXStepPlan plan;
    if (Steps > 0) {
        // At least two steps, because CalculateAnimationValue divides by TotalStep - 1.
        plan.TotalStep = std::max(Steps, 2);
        // 20 steps over 2 s pause 100 ms. The floor of 1 ms means that 3000 steps over 2 s take
        // about 3 s.
        plan.SleepStep = static_cast<std::int32_t>(
            std::max<std::int64_t>(Cl::Math::Trunc(static_cast<double>(Duration) * 1000.0 / plan.TotalStep), 1));
    } else if (Duration == 0) {
        plan.TotalStep = 2;
        plan.SleepStep = 1;
    } else {
        // A duration of 2 s becomes 200 steps of 10 ms.
        plan.TotalStep = static_cast<std::int32_t>(
            std::max<std::int64_t>(Cl::Math::Round(static_cast<double>(Duration) * 100.0), 2));
        plan.SleepStep = 10;
    }
    return plan;
}

bool WaitDelay(float Delay, const std::function<bool()>& Cancelled)
{
    const std::int64_t total = Cl::Math::Round(static_cast<double>(Delay) * 1000.0);
    if (total <= 0)
        return true;
    // 300 ms is slept as 3 segments of 100, 250 ms as 25 of 10, and 1234 ms in single
    // milliseconds. Exponent 0 gives 1, which divides any total, so the segments add up exactly.
    std::int64_t segment = 1;
    for (int exponent = 2; exponent >= 0; --exponent) {
        const auto candidate = Cl::Math::Trunc(std::pow(10.0, exponent));
        if (total % candidate == 0) {
            segment = candidate;
            break;
        }
    }
    IAnimationTimer& timer = AnimationTimer();
    for (std::int64_t i = 0, count = total / segment; i < count; ++i) {
        timer.Sleep(static_cast<std::uint32_t>(segment));
        if (Cancelled && Cancelled())
            return false;
    }
    return true;
}

std::uint32_t StepPause(std::int32_t& StepValue, std::int32_t TotalStep, std::int32_t SleepStep, bool LatencyAdjust,
                        bool CanSkip, std::uint64_t Then)
{
    if (!LatencyAdjust)
        return static_cast<std::uint32_t>(SleepStep);
    const std::uint64_t now = AnimationTimer().NowMs();
    const std::int64_t elapsed = now > Then ? static_cast<std::int64_t>(now - Then) : 0;
    const std::int64_t pause = std::max<std::int64_t>(SleepStep - elapsed, 0);
    // With a 10 ms step, 35 ms elapsed at step 4 gives 4 + 3 - 1 = 6; the caller's own increment
    // then continues at 7. The cap at TotalStep - 2 leaves room for that increment to land on the
    // last step.
    if (CanSkip && elapsed >= 2 * static_cast<std::int64_t>(SleepStep)) {
        const std::int64_t next = StepValue + elapsed / SleepStep - 1;
        StepValue = next >= TotalStep - 1 ? TotalStep - 2 : static_cast<std::int32_t>(next);
    }
    return static_cast<std::uint32_t>(pause);
}

double CalculateAnimationValue(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalStep, double Delta)
{
    // Progress runs from 0 at the first step to exactly 1 at the last.
    const double p = static_cast<double>(Step) / (TotalStep - 1);
    const double s = Sign(Delta);
    switch (Kind) {
    case FXAnimationKind::Linear:
        return p * Delta;
    case FXAnimationKind::Exponential:
        // For Delta 99 the halfway value is 100^0.5 - 1 = 9, a slow start; ReverseExpo mirrors it
        // and gives 90. Working on the magnitude and restoring the sign keeps pow away from
        // negative bases.
        return s * (std::pow(std::abs(Delta) + 1.0, p) - 1.0);
    case FXAnimationKind::ReverseExpo:
        return Delta - s * (std::pow(std::abs(Delta) + 1.0, 1.0 - p) - 1.0);
    case FXAnimationKind::Random:
        return static_cast<double>(Cl::Math::Random(TotalStep)) / TotalStep * Delta;
    case FXAnimationKind::Spring:
        return SpringValue(Step, TotalStep, Delta);
    case FXAnimationKind::Sinus:
        return std::sin(p * Pi / 2.0) * Delta;
    case FXAnimationKind::SinusArc:
        if (p <= 0.5)
            return std::sin(p * Pi) / 2.0 * Delta;
        // The sine of 2 pi is not 0 in double precision; the arc would end a hair short of Delta,
        // and an integer run truncated one short of its end value.
        if (p == 1.0)
            return Delta;
        return (std::sin((p + 1.0) * Pi) / 2.0 + 1.0) * Delta;
    case FXAnimationKind::Wobbly:
        // A full sine wave: it swings to Delta, then to -Delta, and ends near the start value.
        // Pulse below is the half wave, peaking at Delta midway.
        return std::sin(p * 6.283185307179586) * Delta;
    case FXAnimationKind::Pulse:
        return std::sin(p * Pi) * Delta;
    }
    return 0;
}

// ---- FXAsyncAnim ---------------------------------------------------------------------------------

void FXAsyncAnim::SetDelayMaxSegment(std::int32_t value)
{
    if (value >= 0)
        FDelayMaxSegment = value;
}

void FXAsyncAnim::SetDuration(float value)
{
    if (value >= 0)
        FDuration = value;
}

void FXAsyncAnim::SetSteps(std::int32_t value)
{
    if (value > 0)
        FSteps = value;
}

float FXAsyncAnim::Percent() const
{
    // Also keeps the division away from an object that was never started, whose FTotalStep is
    // still 0.
    if (!Running())
        return 1;
    return static_cast<float>(static_cast<double>(FStepValue.load()) / FTotalStep);
}

void FXAsyncAnim::SetRunning(bool value)
{
    if (value == Running())
        return;
    // Start runs the animation to its end, so setting true blocks the caller for the whole run.
    if (value)
        Start();
    else
        Stop();
}

void FXAsyncAnim::SetPaused(bool value)
{
    const FXTaskStatus status = FStatus.load();
    // A stopped object has no loop to hold or resume, so its status must not be changed here.
    if (status != FXTaskStatus::Running && status != FXTaskStatus::Paused)
        return;
    FStatus = value ? FXTaskStatus::Paused : FXTaskStatus::Running;
}

void FXAsyncAnim::Start()
{
    if (FStatus.load() != FXTaskStatus::Stopped)
        return;
    FStepValue = 0;
    const FXStepPlan plan = MakeStepPlan(FSteps, FDuration);
    FTotalStep = plan.TotalStep;
    FSleepStep = plan.SleepStep;
    FStatus = FXTaskStatus::Running;
    if (!FFreeOnFinish) {
        ExecuteAnimation();
        return;
    }
    // A self-freeing run goes with its object however it ends: finished, stopped or failed.
    const std::unique_ptr<FXAsyncAnim> self(this);
    ExecuteAnimation();
}

void FXAsyncAnim::Stop()
{
    // The flag is not cleared again, and a cancelled run leaves the status as it is instead of
    // returning it to Stopped.
    FCanceled = true;
}

void FXAsyncAnim::ExecuteAnimation()
{
    if (!WaitDelay(FDelay, [this] { return Canceled(); }) || Canceled())
        return;
    if (FOnStart)
        FOnStart();
    IAnimationTimer& timer = AnimationTimer();
    FStepValue = 0;
    std::uint64_t then = 0;
    while (FStepValue.load() < FTotalStep) {
        if (Canceled())
            return;
        if (FStatus.load() == FXTaskStatus::Paused) {
            // Held: nothing advances until the status or the cancel flag changes.
            timer.Sleep(1);
            continue;
        }
        // Read once per step: switched on by a handler, it takes effect from the next step instead
        // of measuring from a mark that was never taken.
        const bool adjust = FLatencyAdjust;
        DoStepValue();
        if (adjust)
            then = timer.NowMs();
        if (FOnStep)
            FOnStep();
        if (Canceled())
            return;
        std::int32_t step = FStepValue.load();
        if (step < FTotalStep - 1 && FSleepStep > 0) {
            const std::uint32_t pause = StepPause(step, FTotalStep, FSleepStep, adjust, FLatencyCanSkipSteps, then);
            FStepValue = step;
            timer.Sleep(pause);
        }
        FStepValue = step + 1;
    }
    if (Canceled())
        return;
    FStatus = FXTaskStatus::Stopped;
    if (FOnFinish)
        FOnFinish();
}

// ---- FXAsyncIntAnim ------------------------------------------------------------------------------

void FXAsyncIntAnim::ExecuteAnimation()
{
    // The distance is fixed before the delay starts; subtracting in 64 bits keeps the difference
    // from overflowing.
    FDelta = static_cast<std::int32_t>(static_cast<std::int64_t>(FEndValue) - FStartValue);
    FXAsyncAnim::ExecuteAnimation();
}

void FXAsyncIntAnim::DoStepValue()
{
    const bool inverse = Inverse();
    // Inverse runs the same curve from the end value backwards: from 10 to 30 it starts at 30 and
    // adds a distance of -20.
    const std::int32_t base = inverse ? FEndValue : FStartValue;
    const double d = inverse ? -static_cast<double>(FDelta) : static_cast<double>(FDelta);
    FCurrentValue =
        static_cast<std::int32_t>(base + Cl::Math::Trunc(CalculateAnimationValue(Kind(), StepValue(), TotalStep(), d)));
    if (FOnValue)
        FOnValue(FCurrentValue.load());
}

} // namespace Lumo::Animation::Main
