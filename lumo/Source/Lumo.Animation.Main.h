#pragma once
// The value curves of the asynchronous animations, the start delay, the step plan and the
// step-by-step loop that runs on the thread calling Start.
//
// Every engine of the framework paces itself through AnimationTimer(): the real clock and Sleep by
// default, a stand-in where a test wants to see every pause without waiting for it.

#include "Cl.Classes.h"
#include "Lumo.Types.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace Lumo::Animation::Main {

using Types::FXAnimationKind;
using Types::FXTaskStatus;

// The clock and the sleep of every animation engine. Implementations are called from any thread.
class IAnimationTimer {
public:
    virtual ~IAnimationTimer() = default;
    // Monotonic milliseconds.
    virtual std::uint64_t NowMs() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
};

IAnimationTimer& AnimationTimer();
// Installs Timer for every engine (nullptr restores the real clock) and returns the previous one.
// Engines read it at each use, so swap it only while no animation runs.
IAnimationTimer* SetAnimationTimer(IAnimationTimer* Timer);

// The number of steps of a run and the pause between two of them.
struct FXStepPlan {
    std::int32_t TotalStep = 2;
    std::int32_t SleepStep = 1;
};
// Steps > 0 spreads that many steps (at least 2) over the duration; otherwise the plan runs at 100
// steps per second.
FXStepPlan MakeStepPlan(std::int32_t Steps, float Duration);

// Sleeps Delay seconds in segments of 100, 10 or 1 ms (the largest that divides the delay), asking
// Cancelled after every segment. Returns false when it stopped early.
bool WaitDelay(float Delay, const std::function<bool()>& Cancelled);

// The pause after step StepValue of a run; with latency adjustment it is shortened by the time since
// Then and, with CanSkip, StepValue moves over the steps the delay made pointless, never past the
// second-to-last one so that the last step is always delivered. Call only for a step that is not
// the last.
std::uint32_t StepPause(std::int32_t& StepValue, std::int32_t TotalStep, std::int32_t SleepStep, bool LatencyAdjust,
                        bool CanSkip, std::uint64_t Then);

// The value, relative to the start, of step Step of TotalStep over the signed distance Delta.
double CalculateAnimationValue(FXAnimationKind Kind, std::int32_t Step, std::int32_t TotalStep, double Delta);

using TProc = std::function<void()>;

class FXAsyncAnim : public Cl::Classes::TObject {
public:
    FXAsyncAnim() = default;
    ~FXAsyncAnim() override = default;

    // Runs the whole animation on the calling thread; does nothing unless Status is Stopped. A
    // FreeOnFinish object is gone when Start returns, whether its run completed, was stopped or
    // ended in an exception.
    void Start();
    // Cancels for good: the loop ends at its next test without OnFinish and the object never runs
    // again.
    void Stop();

    bool FreeOnFinish() const { return FFreeOnFinish; }
    void SetFreeOnFinish(bool value) { FFreeOnFinish = value; }
    FXAnimationKind Kind() const { return FKind; }
    void SetKind(FXAnimationKind value) { FKind = value; }
    float Delay() const { return FDelay; }
    void SetDelay(float value) { FDelay = value; }
    std::int32_t DelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(std::int32_t value);
    float Duration() const { return FDuration; }
    void SetDuration(float value);
    bool Inverse() const { return FInverse; }
    void SetInverse(bool value) { FInverse = value; }
    std::int32_t Steps() const { return FSteps; }
    void SetSteps(std::int32_t value);
    bool LatencyAdjustments() const { return FLatencyAdjust; }
    void SetLatencyAdjustments(bool value) { FLatencyAdjust = value; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps; }
    void SetLatencyCanSkipSteps(bool value) { FLatencyCanSkipSteps = value; }
    float Percent() const;
    bool Running() const { return FStatus.load() == FXTaskStatus::Running; }
    void SetRunning(bool value);
    bool Paused() const { return FStatus.load() == FXTaskStatus::Paused; }
    void SetPaused(bool value);
    FXTaskStatus Status() const { return FStatus.load(); }
    const TProc& OnStart() const { return FOnStart; }
    void SetOnStart(TProc value) { FOnStart = std::move(value); }
    const TProc& OnFinish() const { return FOnFinish; }
    void SetOnFinish(TProc value) { FOnFinish = std::move(value); }
    const TProc& OnStep() const { return FOnStep; }
    void SetOnStep(TProc value) { FOnStep = std::move(value); }

protected:
    // The run loop.
    virtual void ExecuteAnimation();
    // Computes and delivers the value of the current step.
    virtual void DoStepValue() {}

    bool Canceled() const { return FCanceled.load(); }
    std::int32_t StepValue() const { return FStepValue.load(); }
    std::int32_t TotalStep() const { return FTotalStep; }

private:
    bool FFreeOnFinish = false;
    FXAnimationKind FKind = FXAnimationKind::Linear;
    float FDelay = 0;
    std::int32_t FDelayMaxSegment = 2;
    float FDuration = 2.0f;
    bool FInverse = false;
    std::int32_t FSteps = 0;
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<bool> FCanceled{false};
    bool FLatencyAdjust = false;
    bool FLatencyCanSkipSteps = true;
    TProc FOnStart, FOnStep, FOnFinish;
    std::atomic<std::int32_t> FStepValue{0};
    std::int32_t FTotalStep = 0;
    std::int32_t FSleepStep = 0;
};

class FXAsyncIntAnim : public FXAsyncAnim {
public:
    using TValueCall = std::function<void(std::int32_t Value)>;

    std::int32_t StartValue() const { return FStartValue; }
    void SetStartValue(std::int32_t value) { FStartValue = value; }
    std::int32_t EndValue() const { return FEndValue; }
    void SetEndValue(std::int32_t value) { FEndValue = value; }
    std::int32_t CurrentValue() const { return FCurrentValue.load(); }
    const TValueCall& OnValue() const { return FOnValue; }
    void SetOnValue(TValueCall value) { FOnValue = std::move(value); }

protected:
    void ExecuteAnimation() override;
    void DoStepValue() override;

private:
    std::int32_t FStartValue = 0;
    std::int32_t FEndValue = 0;
    std::int32_t FDelta = 0;
    std::atomic<std::int32_t> FCurrentValue{0};
    TValueCall FOnValue;
};

} // namespace Lumo::Animation::Main
