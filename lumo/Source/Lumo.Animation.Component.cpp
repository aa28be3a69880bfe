/*
 * Steps a value through time on a worker thread and hands everything visible to the main thread.
 * Start checks the target, fixes the step plan and launches a worker; the worker's run loop
 * computes a value per step, delivers the write and the events, and sleeps in between. Control
 * flows back through the worker's hold and terminate requests, which Deliver tests again on the
 * main thread, and through atomic fields that the loop reads as it goes. Workers must be ended
 * before the most derived part of a controller is destroyed, because the loop makes virtual calls
 * into it.
 */
#include "Lumo.Animation.Component.h"

#include "Cl.Math.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Animation.Utils.h"

#include <algorithm>

namespace Lumo::Animation::Component {

using Cl::Threads::TThread;
using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TPropValue;
using Cl::TypInfo::TTypeKind;
using Main::AnimationTimer;

namespace {

// Accepts the two integer forms a property value can hold here and narrows the wide one, since the
// animation keeps its values in 32 bits. Any other kind throws instead of being converted.
std::int32_t ToInt32(const TPropValue& value)
{
    if (const auto* v = std::get_if<std::int32_t>(&value))
        return *v;
    if (const auto* v = std::get_if<std::int64_t>(&value))
        return static_cast<std::int32_t>(*v);
    throw Cl::SysUtils::EPropertyConvertError(L"The animated property does not hold an integer");
}

} // namespace

const Cl::TypInfo::TEnumInfo& FXAnimationKindInfo()
{
    static const Cl::TypInfo::TEnumInfo info{
        L"FXAnimationKind",
        {L"Linear", L"Exponential", L"ReverseExpo", L"Random", L"Spring", L"Sinus", L"SinusArc", L"Wobbly", L"Pulse"}};
    return info;
}

// ---- TAnimationThread ----------------------------------------------------------------------------

TAnimationThread::TAnimationThread(FXAnimationController* AAnimation) : TThread(true), FAnimation(AAnimation) {}

TAnimationThread::~TAnimationThread()
{
    // The run uses this object's hold signal, so it has to be over before the fields go; a held
    // run is let go so that it can see the terminate request.
    Terminate();
    // Has to follow Terminate: a worker woken first could find no request and deliver another
    // step.
    Release();
    StopAndWait();
}

void TAnimationThread::Hold()
{
    // The flag decides whether the worker is held; the event only lets it sleep meanwhile. A
    // worker that sees the flag before the event is reset just goes round its waiting loop once
    // more.
    FHeld = true;
    FGoOn.ResetEvent();
}

void TAnimationThread::Release()
{
    // Cleared before the signal, so the woken worker finds itself free.
    FHeld = false;
    FGoOn.SetEvent();
}

void TAnimationThread::WaitWhileHeld()
{
    if (!FHeld.load() || Terminated())
        return;
    Main::IAnimationTimer& timer = AnimationTimer();
    const std::uint64_t from = timer.NowMs();
    // The terminate request does not signal this event, so whoever terminates a held worker must
    // also call Release, as Stop and the destructor do.
    while (FHeld.load() && !Terminated())
        FGoOn.WaitFor(INFINITE);
    const std::uint64_t to = timer.NowMs();
    // The clock values are unsigned; without the test, a reading that went backwards would wrap to
    // a huge held time.
    FHeldMs += to > from ? to - from : 0;
}

bool TAnimationThread::Deliver(const std::function<void()>& Call)
{
    for (;;) {
        WaitWhileHeld();
        if (Terminated())
            return false;
        // Stays false if a pause or stop arrived between the wait above and the main thread's
        // turn. The loop then waits out the pause and tries again, or sees the request and gives
        // up, so a paused call is postponed and not lost.
        bool ran = false;
        // Stop and Paused run on the main thread too, so the tests in here cannot be overtaken.
        Synchronize([&] {
            if (Terminated() || FHeld.load())
                return;
            ran = true;
            Call();
        });
        if (ran)
            return true;
    }
}

void TAnimationThread::Execute()
{
    FAnimation->ExecuteAnimation();
}

// ---- FXAnimationController -----------------------------------------------------------------------

FXAnimationController::FXAnimationController(TComponent* AOwner) : TComponent(AOwner) {}

FXAnimationController::~FXAnimationController()
{
    // Finds nothing left to do when a descendant's destructor has already called it.
    EndWorkers();
}

const TClassInfo& FXAnimationController::StaticClassInfo()
{
    using C = FXAnimationController;
    // Where a default is given it repeats the field's initial value, such as 2 for
    // DelayMaxSegment, so the two must change together. A null setter makes the property
    // read-only.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXAnimationController", &TComponent::StaticClassInfo())
            .Float(L"Delay", &C::Delay, &C::SetDelay, 0.0f)
            .Integer(L"DelayMaxSegment", &C::DelayMaxSegment, &C::SetDelayMaxSegment, 2)
            .Float(L"Duration", &C::Duration, &C::SetDuration)
            .Enumeration(L"Kind", FXAnimationKindInfo(), &C::Kind, &C::SetKind)
            .Boolean(L"Inverse", &C::Inverse, &C::SetInverse, false)
            .Integer(L"Steps", &C::Steps, &C::SetSteps, 0)
            .Boolean(L"LatencyAdjustments", &C::LatencyAdjustments, &C::SetLatencyAdjustments, false)
            .Boolean(L"LatencyCanSkipSteps", &C::LatencyCanSkipSteps, &C::SetLatencyCanSkipSteps, true)
            .Boolean(L"StartFromCurrent", &C::StartFromCurrent, &C::SetStartFromCurrent, false)
            .Boolean(L"Loop", &C::Loop, &C::SetLoop, false)
            .Boolean(L"LoopInverse", &C::LoopInverse, &C::SetLoopInverse, false)
            .Boolean(L"LoopDelay", &C::LoopDelay, &C::SetLoopDelay, false)
            .String(L"PropertyName", &C::PropertyName, &C::SetPropertyName, std::wstring())
            .Class(L"Component", TComponent::StaticClassInfo(), &C::Component, &C::SetComponent)
            .Float(L"Percent", &C::Percent, nullptr)
            .Method(L"OnStart", &C::OnStart, &C::SetOnStart)
            .Method(L"OnFinish", &C::OnFinish, &C::SetOnFinish)
            .Method(L"OnLoop", &C::OnLoop, &C::SetOnLoop)
            .Method(L"OnStep", &C::OnStep, &C::SetOnStep)
            .Build();
    return info;
}

void FXAnimationController::SetDelayMaxSegment(std::int32_t value)
{
    if (value >= 0)
        FDelayMaxSegment = value;
}

void FXAnimationController::SetDuration(float value)
{
    // A negative value is ignored and the old one stays; so is NaN, which fails the comparison.
    // Start reads the duration once for its plan, so a change during a run counts from the next
    // run.
    if (value >= 0)
        FDuration = value;
}

void FXAnimationController::SetSteps(std::int32_t value)
{
    if (value >= 0)
        FSteps = value;
}

float FXAnimationController::Percent() const
{
    // While running, the last step counts as complete: with 11 steps, numbered 0 to 10, step 5
    // gives 5 / 10 = 0.5. Every other status, Paused included, reads as 1.
    if (!Running())
        return 1;
    // Between the passes of a loop (its delay and OnLoop) the step count stands one past the last
    // step; the run is then complete, not beyond complete.
    return static_cast<float>(std::min(static_cast<double>(FStepValue.load()) / (FTotalStep.load() - 1), 1.0));
}

void FXAnimationController::SetRunning(bool value)
{
    if (value == Running())
        return;
    if (value)
        Start();
    else
        Stop();
}

void FXAnimationController::SetPaused(bool value)
{
    const FXTaskStatus status = FStatus.load();
    // Without a run there is nothing to hold, and clearing the pause must not turn Stopped into
    // Running.
    if (status != FXTaskStatus::Running && status != FXTaskStatus::Paused)
        return;
    if (value != Paused() && FThread) {
        if (value)
            FThread->Hold();
        else
            FThread->Release();
    }
    FStatus = value ? FXTaskStatus::Paused : FXTaskStatus::Running;
}

bool FXAnimationController::IsPropertyValid() const
{
    if (FPropertyName.empty() || !FComponent)
        return false;
    try {
        // The lookup works on a copy, so the stored path stays as it was set.
        std::wstring name = FPropertyName;
        TObject* owner = Utils::GetPropertyOwner(FComponent, name);
        const Cl::TypInfo::TPropInfo* prop = Cl::TypInfo::GetPropInfo(*owner, name);
        return prop && ValueKinds.Contains(prop->Kind);
    } catch (const Cl::SysUtils::Exception&) {
        // A path that cannot be resolved makes Start do nothing instead of throwing at its caller.
        return false;
    }
}

void FXAnimationController::RecreateThread()
{
    std::erase_if(FEndingThreads, [](const auto& thread) { return thread->Finished(); });
    // An unfinished worker is set aside, not destroyed, because destroying it waits for it. A
    // restart from an event handler runs while the old worker is itself waiting for that handler,
    // so neither would ever go on.
    if (FThread && !FThread->Finished())
        FEndingThreads.push_back(std::move(FThread));
    FThread = std::make_unique<TAnimationThread>(this);
}

void FXAnimationController::Start()
{
    if (FStatus.load() != FXTaskStatus::Stopped)
        return;
    // Decided once per run: without a component the run writes no property and only keeps its
    // current value and raises events.
    ComponentBased = FComponent != nullptr;
    // There is no property to read a starting value from.
    if (!ComponentBased && FStartFromCurrent)
        return;
    if (ComponentBased && !IsPropertyValid())
        return;
    FStepValue = 0;
    // The plan must be stored before the worker starts, since the run copies it at its beginning.
    const Main::FXStepPlan plan = Main::MakeStepPlan(FSteps, FDuration);
    FTotalStep = plan.TotalStep;
    FSleepStep = plan.SleepStep;
    RecreateThread();
    FStatus = FXTaskStatus::Running;
    FThread->Start();
}

void FXAnimationController::StartInverse()
{
    // Tested here as well as in Start, so a call during a run does not flip that run's direction.
    // The flip is lasting: a later plain Start keeps the new direction.
    if (FStatus.load() != FXTaskStatus::Stopped)
        return;
    FInverse = !FInverse;
    Start();
}

void FXAnimationController::Stop()
{
    const FXTaskStatus status = FStatus.load();
    if (status != FXTaskStatus::Running && status != FXTaskStatus::Paused)
        return;
    if (FThread) {
        FThread->Terminate();
        FThread->Release();
    }
    // Set without waiting for the worker, which may still be winding down; Start can follow at
    // once because each run has its own worker.
    FStatus = FXTaskStatus::Stopped;
}

void FXAnimationController::Restart()
{
    const FXTaskStatus status = FStatus.load();
    if (status != FXTaskStatus::Running && status != FXTaskStatus::Paused)
        return;
    Stop();
    Start();
}

TAnimationThread& FXAnimationController::CurrentWorker()
{
    // Asks the running thread and not FThread, which after a restart already belongs to the newer
    // run.
    auto* worker = dynamic_cast<TAnimationThread*>(TThread::CurrentThread());
    if (!worker)
        throw Cl::SysUtils::EThread(L"An animation runs only on its own worker thread");
    return *worker;
}

void FXAnimationController::EndWorkers()
{
    // Destroying a worker ends its run and waits for it (see ~TAnimationThread).
    FEndingThreads.clear();
    FThread.reset();
}

void FXAnimationController::ExecuteAnimation()
{
    TAnimationThread& worker = CurrentWorker();
    const auto terminated = [&worker] { return worker.Terminated(); };
    Main::IAnimationTimer& timer = AnimationTimer();
    // This run's plan; a restart may already be planning the next one.
    const std::int32_t totalStep = FTotalStep.load();
    const std::int32_t sleepStep = FSleepStep.load();

    if (!Main::WaitDelay(FDelay, terminated) || terminated())
        return;
    // The first test spares a trip to the main thread when there is no handler; the second, on the
    // main thread, catches a handler removed in the meantime.
    if (FOnStart && !worker.Deliver([this] {
            if (FOnStart)
                FOnStart(this);
        }))
        return;

    for (;;) {
        FStepValue = 0;
        std::uint64_t then = 0;
        while (FStepValue.load() < totalStep) {
            worker.WaitWhileHeld();
            if (terminated())
                return;
            // Read once per step: switched on meanwhile, it takes effect from the next step instead
            // of measuring from a mark that was never taken.
            const bool adjust = FLatencyAdjust;
            DoStepValue();
            // Taken after the value is applied and before OnStep, so time spent in the handler
            // counts as latency.
            if (adjust)
                then = timer.NowMs();
            // With the mark at 1000 ms and a pause of 400 ms during the event, the mark moves to
            // 1400; at 1450 the step is 50 ms on, not 450.
            const std::uint64_t heldBefore = worker.HeldMs();
            if (FOnStep && !worker.Deliver([this] {
                    if (FOnStep)
                        FOnStep(this, FStepValue.load(), FTotalStep.load());
                }))
                return;
            // A pause that caught the step event is not latency: without this, resuming would
            // skip the steps that the pause lasted.
            then += worker.HeldMs() - heldBefore;
            if (terminated())
                return;
            std::int32_t step = FStepValue.load();
            // No pause follows the last step, so a pass of 11 steps sleeps at most ten times.
            if (step < totalStep - 1 && sleepStep > 0) {
                const std::uint32_t pause =
                    Main::StepPause(step, totalStep, sleepStep, adjust, FLatencyCanSkipSteps, then);
                timer.Sleep(pause);
                if (terminated())
                    return;
            }
            FStepValue = step + 1;
        }
        if (terminated())
            return;
        // Read at the end of each pass: switching Loop off lets the current pass finish and then
        // ends the run with OnFinish.
        if (!FLoop) {
            // Set on the main thread, where Start and Stop run, so a finishing run cannot stop the
            // run that a restart has just begun.
            worker.Deliver([this] {
                // Comes before the event so that an OnFinish handler can call Start, which refuses
                // any status but Stopped.
                FStatus = FXTaskStatus::Stopped;
                if (FOnFinish)
                    FOnFinish(this);
            });
            return;
        }
        if (FLoopDelay && (!Main::WaitDelay(FDelay, terminated) || terminated()))
            return;
        // Delivered even without an OnLoop handler, because the direction has to flip between
        // passes. It flips first, so the handler sees the direction of the coming pass.
        if (!worker.Deliver([this] {
                if (FLoopInverse)
                    FInverse = !FInverse;
                if (FOnLoop)
                    FOnLoop(this);
            }))
            return;
    }
}

// ---- FXIntAnim -----------------------------------------------------------------------------------

FXIntAnim::FXIntAnim(TComponent* AOwner) : FXAnimationController(AOwner)
{
    // The kinds IsPropertyValid accepts; they have to match what ToInt32 can read.
    ValueKinds = Cl::TypInfo::TTypeKinds{TTypeKind::tkInteger, TTypeKind::tkInt64};
}

FXIntAnim::~FXIntAnim()
{
    // The run calls into this class; it must be over before this part of the object goes.
    EndWorkers();
}

const TClassInfo& FXIntAnim::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<FXIntAnim>(L"FXIntAnim", &FXAnimationController::StaticClassInfo())
                                       .Integer(L"StartValue", &FXIntAnim::StartValue, &FXIntAnim::SetStartValue, 0)
                                       .Integer(L"EndValue", &FXIntAnim::EndValue, &FXIntAnim::SetEndValue)
                                       .Integer(L"CurrentValue", &FXIntAnim::CurrentValue, nullptr)
                                       .Creatable()
                                       .Build();
    return info;
}

void FXIntAnim::ExecuteAnimation()
{
    // Runs before the base loop waits its delay, so the start value is the one the property has
    // when the run begins, and it replaces StartValue.
    if (StartFromCurrent()) {
        TAnimationThread& worker = CurrentWorker();
        if (!worker.Deliver([this] { FStartValue = ToInt32(Utils::GetPropertyValue(Component(), PropertyName())); }))
            return;
    }
    // Subtracted in 64 bits because a 32-bit difference could overflow, which is undefined. The
    // distance then stays fixed for all passes of the run.
    FDelta = static_cast<std::int32_t>(static_cast<std::int64_t>(FEndValue.load()) - FStartValue.load());
    FXAnimationController::ExecuteAnimation();
}

void FXIntAnim::DoStepValue()
{
    const bool inverse = Inverse();
    const std::int32_t base = inverse ? FEndValue.load() : FStartValue.load();
    // An inverse run starts at EndValue and goes back. Truncation is towards zero, so values lean
    // to the end the run started from: from 0 to 10, an offset of 3.3 gives 3 forwards and 10 - 3
    // = 7 inverse. Negating as a double keeps the lowest 32-bit value from overflowing.
    const double delta = inverse ? -static_cast<double>(FDelta.load()) : static_cast<double>(FDelta.load());
    const std::int32_t value = static_cast<std::int32_t>(
        base + Cl::Math::Trunc(Main::CalculateAnimationValue(Kind(), StepValue(), TotalStep(), delta)));
    FCurrentValue = value;
    // The result can be ignored: if the run was stopped, nothing is written and the loop notices
    // the request itself.
    if (IsComponentBased())
        CurrentWorker().Deliver(
            [this, value] { Utils::SetPropertyValue(Component(), PropertyName(), TPropValue(std::int32_t{value})); });
}

void RegisterAnimationComponents()
{
    // Only the concrete class is registered; the base is not marked creatable.
    Cl::TypInfo::RegisterClass(FXIntAnim::StaticClassInfo());
}

} // namespace Lumo::Animation::Component
