#pragma once
// FXIntAnim animates an integer property of another component, named by a property path, on a fresh
// worker thread per run. Every property write and every event happens on the main thread through a
// blocking synchronous call, so handlers never see two of them at once.

#include "Cl.Classes.h"
#include "Cl.Threads.h"
#include "Cl.TypInfo.h"
#include "Lumo.Types.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Animation::Component {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::TypInfo::TClassInfo;
using Types::FXAnimationKind;
using Types::FXTaskStatus;

using TAniStepEvent = std::function<void(TObject* Sender, std::int32_t Step, std::int32_t TotalSteps)>;

// The names of FXAnimationKind as form descriptions write them.
const Cl::TypInfo::TEnumInfo& FXAnimationKindInfo();

class FXAnimationController;

class TAnimationThread : public Cl::Threads::TThread {
public:
    explicit TAnimationThread(FXAnimationController* AAnimation);
    // Ends a run that is still going (held or not) before the object goes away.
    ~TAnimationThread() override;

    // Keeps the worker from delivering anything more until Release; called on the main thread.
    void Hold();
    void Release();
    // Runs Call on the main thread and waits for it; while the worker is held it waits first. Returns
    // false without running Call once the worker has been told to terminate, which is decided on the
    // main thread, so a stopped run never writes or raises anything afterwards.
    bool Deliver(const std::function<void()>& Call);
    // Blocks while the worker is held.
    void WaitWhileHeld();
    // Milliseconds the worker has spent held so far, on the animation clock. The latency
    // compensation leaves this time out: a pause is not a late step.
    std::uint64_t HeldMs() const { return FHeldMs; }

protected:
    void Execute() override;

private:
    FXAnimationController* FAnimation;
    Cl::Threads::TEvent FGoOn{true, true};
    std::atomic<bool> FHeld{false};
    std::uint64_t FHeldMs = 0; // worker only
};

class FXAnimationController : public TComponent {
public:
    explicit FXAnimationController(TComponent* AOwner);
    ~FXAnimationController() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Starts a run on a new worker; does nothing unless Stopped and the target is usable.
    void Start();
    void StartInverse();
    // Ends the run at once, without OnFinish.
    void Stop();
    void Restart();

    float Delay() const { return FDelay.load(); }
    void SetDelay(float value) { FDelay = value; }
    std::int32_t DelayMaxSegment() const { return FDelayMaxSegment; }
    void SetDelayMaxSegment(std::int32_t value);
    float Duration() const { return FDuration.load(); }
    void SetDuration(float value);
    FXAnimationKind Kind() const { return FKind.load(); }
    void SetKind(FXAnimationKind value) { FKind = value; }
    bool Inverse() const { return FInverse.load(); }
    void SetInverse(bool value) { FInverse = value; }
    std::int32_t Steps() const { return FSteps; }
    void SetSteps(std::int32_t value);
    bool LatencyAdjustments() const { return FLatencyAdjust.load(); }
    void SetLatencyAdjustments(bool value) { FLatencyAdjust = value; }
    bool LatencyCanSkipSteps() const { return FLatencyCanSkipSteps.load(); }
    void SetLatencyCanSkipSteps(bool value) { FLatencyCanSkipSteps = value; }
    bool StartFromCurrent() const { return FStartFromCurrent.load(); }
    void SetStartFromCurrent(bool value) { FStartFromCurrent = value; }
    bool Loop() const { return FLoop.load(); }
    void SetLoop(bool value) { FLoop = value; }
    bool LoopInverse() const { return FLoopInverse.load(); }
    void SetLoopInverse(bool value) { FLoopInverse = value; }
    bool LoopDelay() const { return FLoopDelay.load(); }
    void SetLoopDelay(bool value) { FLoopDelay = value; }
    const std::wstring& PropertyName() const { return FPropertyName; }
    void SetPropertyName(const std::wstring& value) { FPropertyName = value; }
    TComponent* Component() const { return FComponent; }
    void SetComponent(TComponent* value) { FComponent = value; }
    float Percent() const;
    const TNotifyEvent& OnStart() const { return FOnStart; }
    void SetOnStart(TNotifyEvent value) { FOnStart = std::move(value); }
    const TNotifyEvent& OnFinish() const { return FOnFinish; }
    void SetOnFinish(TNotifyEvent value) { FOnFinish = std::move(value); }
    const TNotifyEvent& OnLoop() const { return FOnLoop; }
    void SetOnLoop(TNotifyEvent value) { FOnLoop = std::move(value); }
    const TAniStepEvent& OnStep() const { return FOnStep; }
    void SetOnStep(TAniStepEvent value) { FOnStep = std::move(value); }

    bool Running() const { return FStatus.load() == FXTaskStatus::Running; }
    void SetRunning(bool value);
    bool Paused() const { return FStatus.load() == FXTaskStatus::Paused; }
    void SetPaused(bool value);
    FXTaskStatus Status() const { return FStatus.load(); }

protected:
    friend class TAnimationThread;

    // The run loop, on the worker.
    virtual void ExecuteAnimation();
    // Computes and applies the value of the current step, on the worker.
    virtual void DoStepValue() {}

    // The worker whose run calls this.
    static TAnimationThread& CurrentWorker();
    // Ends every worker and waits for it. A descendant that overrides the run calls it from its own
    // destructor, before its fields go away.
    void EndWorkers();

    bool IsComponentBased() const { return ComponentBased.load(); }
    std::int32_t StepValue() const { return FStepValue.load(); }
    std::int32_t TotalStep() const { return FTotalStep.load(); }

    Cl::TypInfo::TTypeKinds ValueKinds;

private:
    bool IsPropertyValid() const;
    void RecreateThread();

    std::atomic<FXAnimationKind> FKind{FXAnimationKind::Linear};
    std::atomic<float> FDelay{0};
    std::int32_t FDelayMaxSegment = 2;
    std::atomic<float> FDuration{2.0f};
    std::atomic<bool> FInverse{false};
    std::int32_t FSteps = 0;
    std::atomic<FXTaskStatus> FStatus{FXTaskStatus::Stopped};
    std::atomic<bool> ComponentBased{false};
    std::atomic<bool> FLatencyAdjust{false};
    std::atomic<bool> FLatencyCanSkipSteps{true};
    std::atomic<bool> FLoop{false};
    std::atomic<bool> FLoopInverse{false};
    std::atomic<bool> FLoopDelay{false};
    std::atomic<bool> FStartFromCurrent{false};
    std::wstring FPropertyName;
    TNotifyEvent FOnStart, FOnFinish, FOnLoop;
    TAniStepEvent FOnStep;
    std::unique_ptr<TAnimationThread> FThread;
    TComponent* FComponent = nullptr;
    std::atomic<std::int32_t> FStepValue{0};
    std::atomic<std::int32_t> FTotalStep{2};
    std::atomic<std::int32_t> FSleepStep{1};
    // Workers told to terminate by a restart that had not ended yet; freed once they have.
    std::vector<std::unique_ptr<TAnimationThread>> FEndingThreads;
};

class FXIntAnim : public FXAnimationController {
public:
    explicit FXIntAnim(TComponent* AOwner);
    ~FXIntAnim() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    std::int32_t StartValue() const { return FStartValue.load(); }
    void SetStartValue(std::int32_t value) { FStartValue = value; }
    std::int32_t EndValue() const { return FEndValue.load(); }
    void SetEndValue(std::int32_t value) { FEndValue = value; }
    std::int32_t CurrentValue() const { return FCurrentValue.load(); }

protected:
    void ExecuteAnimation() override;
    void DoStepValue() override;

private:
    std::atomic<std::int32_t> FStartValue{0};
    std::atomic<std::int32_t> FEndValue{0};
    std::atomic<std::int32_t> FDelta{0};
    std::atomic<std::int32_t> FCurrentValue{0};
};

// Lets form descriptions create the animation components.
void RegisterAnimationComponents();

} // namespace Lumo::Animation::Component
