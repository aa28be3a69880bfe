/*
 * Eases an integer over a distance on a worker thread. Execute picks a curve from a table, copies
 * its timing and range, then computes a value per step and has the main thread receive it through
 * Synchronize before sleeping. The callbacks, the curve and the step count live in the object, so
 * they should be set before the thread starts.
 */
#include "Lumo.Animations.h"

#include "Cl.Math.h"
#include "Lumo.AnimColection.h"
#include "Lumo.Animation.Main.h"

#include <algorithm>
#include <array>

namespace Lumo::Animations {

using AnimColection::TIntAniCollection;

namespace {

using TCurve = float (*)(float);

// Rows by family, columns In, Out, InOut.
constexpr std::array<std::array<TCurve, 3>, 10> Curves{{
    {&TIntAniCollection::Linear, &TIntAniCollection::Linear, &TIntAniCollection::Linear},
    {&TIntAniCollection::Quadratic_In, &TIntAniCollection::Quadratic_Out, &TIntAniCollection::Quadratic_InOut},
    {&TIntAniCollection::Cubic_In, &TIntAniCollection::Cubic_Out, &TIntAniCollection::Cubic_InOut},
    {&TIntAniCollection::Quartic_In, &TIntAniCollection::Quartic_Out, &TIntAniCollection::Quartic_InOut},
    {&TIntAniCollection::Quintic_In, &TIntAniCollection::Quintic_Out, &TIntAniCollection::Quintic_InOut},
    {&TIntAniCollection::Back_In, &TIntAniCollection::Back_Out, &TIntAniCollection::Back_InOut},
    {&TIntAniCollection::Bounce_In, &TIntAniCollection::Bounce_Out, &TIntAniCollection::Bounce_InOut},
    {&TIntAniCollection::Expo_In, &TIntAniCollection::Expo_Out, &TIntAniCollection::Expo_InOut},
    {&TIntAniCollection::Sine_In, &TIntAniCollection::Sine_Out, &TIntAniCollection::Sine_InOut},
    {&TIntAniCollection::Circle_In, &TIntAniCollection::Circle_Out, &TIntAniCollection::Circle_InOut},
}};

} // namespace

// The enumeration ordinals index the table directly, so their order must match its rows and
// columns: afkCubic with akOut is row 2, column 1, Cubic_Out. A negative ordinal becomes a huge
// unsigned number and fails the same bound test.
bool SelectAniFunction(TAniKind Kind, TAniFunctionKind FunctionKind, TAniFunction& Function)
{
    const auto column = static_cast<std::size_t>(Kind);
    const auto row = static_cast<std::size_t>(FunctionKind);
    if (row >= Curves.size() || column >= Curves[row].size())
        return false;
    Function = Curves[row][column];
    return true;
}

TIntAni::TIntAni() : TThread(true)
{
    UpdateFunction();
}

TIntAni::TIntAni(bool FreeOnFinish, TAniKind aAniKind, TAniFunctionKind aAniFunctionKind, std::int32_t aStartValue,
                 std::int32_t aDeltaValue, TAniSyncProc aSyncProc, TAniDoneProc aDoneProc)
    : TThread(true), FOnSync(std::move(aSyncProc)), FOnDone(std::move(aDoneProc)), FAniKind(aAniKind),
      FAniFunctionKind(aAniFunctionKind), FStartValue(aStartValue), FDeltaValue(aDeltaValue)
{
    // The thread is still suspended here, so the flag is in place before the run can end.
    SetFreeOnTerminate(FreeOnFinish);
    UpdateFunction();
}

TIntAni::~TIntAni()
{
    // The run uses the callbacks and the curve held here; it must be over before they go.
    StopAndWait();
}

bool TIntAni::UpdateFunction()
{
    return SelectAniFunction(FAniKind, FAniFunctionKind, AniFunction);
}

void TIntAni::DoSync()
{
    if (FOnSync)
        FOnSync(CurrentValue.load());
}

void TIntAni::DoDone()
{
    if (FOnDone)
        FOnDone();
}

void TIntAni::Execute()
{
    // Looked up again because the kind and family can be changed after construction. An invalid
    // pair ends the run without OnSync or OnDone.
    if (!UpdateFunction())
        return;
    // Local copies keep the range and duration constant for the run, even if a setter is called
    // during the delay or between steps.
    const std::uint32_t duration = FDuration;
    const std::int32_t startValue = FStartValue;
    const std::int32_t deltaValue = FDeltaValue;
    Animation::Main::IAnimationTimer& timer = Animation::Main::AnimationTimer();
    timer.Sleep(FDelayStartTime);

    // No steps or no duration would divide by zero: one step, or the whole distance at once.
    const std::uint32_t steps = std::max<std::uint32_t>(FStep, 1);
    // The defaults, 400 ms in 25 steps, give a pause of 16 ms and progress of 0.04 per step.
    const auto pause = static_cast<std::uint32_t>(Cl::Math::Round(static_cast<double>(duration) / steps));
    for (std::uint32_t i = 1; i <= steps; ++i) {
        const double percent = duration == 0 ? 1.0 : static_cast<double>(i * pause) / duration;
        FPercent = percent;
        const float f = AniFunction(static_cast<float>(percent));
        // Computed from the start value at each step, so rounding errors do not add up: start 10,
        // distance 200 and a curve value of 0.25 give 60.
        CurrentValue = static_cast<std::int32_t>(startValue + Cl::Math::Round(static_cast<double>(deltaValue) * f));
        Synchronize([this] { DoSync(); });
        timer.Sleep(pause);
    }
    // Repeats the final value after the last pause, so OnSync is called once more than there are
    // steps: 26 times with the default 25.
    Synchronize([this] { DoSync(); });
    // The last thing the worker does with this object: a FreeOnTerminate thread is freed right after.
    Synchronize([this] { DoDone(); });
}

} // namespace Lumo::Animations
