// The step plans, the start delay, the value curves and the two engines of the animation core, on a
// clock that moves only when the engines sleep.
#include "AnimTestSupport.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Animations.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace Lumo::Animation::Main;
using AnimTest::TFakeTimer;
using Lumo::Animations::TAniDoneProc;
using Lumo::Animations::TAniFunctionKind;
using Lumo::Animations::TAniKind;
using Lumo::Animations::TAniSyncProc;
using Lumo::Animations::TIntAni;
using MessagePump::PumpUntil;

namespace {

std::vector<std::uint32_t> Repeat(std::uint32_t value, std::size_t count)
{
    return std::vector<std::uint32_t>(count, value);
}

// An integer animation that records what it delivers.
struct TRecordedRun {
    // The handlers set below capture this, so a run has to stay where it was built and must not be
    // copied or moved. A test that installs its own handler replaces the recorder in that slot and
    // has to do any recording it still needs.
    FXAsyncIntAnim Anim;
    std::vector<std::int32_t> Values;
    std::vector<std::int32_t> Steps; // the step index each value belongs to
    std::vector<float> Percents;
    int Started = 0;
    int Finished = 0;

    TRecordedRun(std::int32_t from, std::int32_t to, float duration)
    {
        Anim.SetStartValue(from);
        Anim.SetEndValue(to);
        Anim.SetDuration(duration);
        Anim.SetOnValue([this](std::int32_t value) { Values.push_back(value); });
        Anim.SetOnStep([this] {
            Steps.push_back(static_cast<std::int32_t>(std::lround(Anim.Percent() * 10)));
            Percents.push_back(Anim.Percent());
        });
        // Started and Finished are counters rather than flags, so a second start or finish within
        // one run shows up as 2.
        Anim.SetOnStart([this] { ++Started; });
        Anim.SetOnFinish([this] { ++Finished; });
    }
};

} // namespace

// ---- plans, delay and value curves ---------------------------------------------------------------

TEST(AnimStepPlan, FollowsStepsOrHundredStepsPerSecond)
{
    struct TCase {
        std::int32_t Steps;
        float Duration;
        std::int32_t TotalStep;
        std::int32_t SleepStep;
    };
    // With a step count, the pause is the duration divided by it, rounded down: 200 ms / 8 = 25
    // and 100 ms / 7 = 14, with 1 ms as the least, as in 1 ms over 3 steps. Without one, the plan
    // takes 100 steps per second and a 10 ms pause. A plan has at least two steps, one for each
    // end of the curve, so 1 step over 2 s becomes 2 steps of 1000 ms. A zero duration gives 2
    // steps of 1 ms.
    const TCase cases[] = {
        {0, 0.1f, 10, 10},   {0, 0.5f, 50, 10}, {8, 0.2f, 8, 25},    {1, 2.0f, 2, 1000}, {0, 0.0f, 2, 1},
        {0, 0.004f, 2, 10},  {3, 0.001f, 3, 1}, {0, 0.125f, 12, 10}, // 12.5 steps round to the even 12
        {0, 0.135f, 14, 10}, {7, 0.1f, 7, 14},
    };
    for (const auto& c : cases) {
        const FXStepPlan plan = MakeStepPlan(c.Steps, c.Duration);
        EXPECT_EQ(plan.TotalStep, c.TotalStep) << c.Steps << " steps over " << c.Duration;
        EXPECT_EQ(plan.SleepStep, c.SleepStep) << c.Steps << " steps over " << c.Duration;
    }
}

TEST(AnimWaitDelay, SleepsInTheLargestSegmentThatDividesTheDelay)
{
    struct TCase {
        float Delay;
        std::vector<std::uint32_t> Sleeps;
    };
    // The segment is 100, 10 or 1 ms, whichever is the largest that fits the delay a whole number
    // of times. 300 ms is 3 x 100, but 250 ms is not a multiple of 100 and becomes 25 x 10, and
    // 123 ms falls to 1 ms sleeps. A zero delay does not sleep at all.
    const TCase cases[] = {
        {0.3f, Repeat(100, 3)},  {0.05f, Repeat(10, 5)}, {0.25f, Repeat(10, 25)}, {0.123f, Repeat(1, 123)}, {0.0f, {}},
        {1.0f, Repeat(100, 10)},
    };
    for (const auto& c : cases) {
        TFakeTimer timer;
        // True means the delay ran its full length. The predicate is the cancel question, and here
        // it answers no each time.
        EXPECT_TRUE(WaitDelay(c.Delay, [] { return false; }));
        EXPECT_EQ(timer.Sleeps(), c.Sleeps) << "delay " << c.Delay;
    }
}

TEST(AnimWaitDelay, StopsWithinOneSegmentOfACancel)
{
    TFakeTimer timer;
    int asked = 0;
    // The predicate is asked after each sleep: the first answer is no, the second yes, so exactly
    // two 100 ms segments pass before WaitDelay gives up and returns false. Asking ahead of the
    // sleep would have left one segment.
    EXPECT_FALSE(WaitDelay(0.5f, [&] { return ++asked == 2; }));
    EXPECT_EQ(timer.Sleeps(), Repeat(100, 2));
}

TEST(AnimCalculateValue, CurvesStartAtZeroAndEndWhereTheySay)
{
    // Spring is left out because it stops short of the distance, and Random because it has no
    // fixed end.
    const FXAnimationKind endAtDelta[] = {FXAnimationKind::Linear, FXAnimationKind::Exponential,
                                          FXAnimationKind::ReverseExpo, FXAnimationKind::Sinus,
                                          FXAnimationKind::SinusArc};
    for (double delta : {150.0, -800.0, 1.0}) {
        for (auto kind : endAtDelta) {
            // Steps count from 0, so the last of 10 is step 9 and a curve's progress is step /
            // (total - 1). The comparison is exact on purpose: an integer animation truncates its
            // values, and a result a hair under the distance would lose a whole unit.
            EXPECT_EQ(CalculateAnimationValue(kind, 0, 10, delta), 0.0) << static_cast<int>(kind);
            EXPECT_EQ(CalculateAnimationValue(kind, 9, 10, delta), delta) << static_cast<int>(kind);
        }
        for (auto kind : {FXAnimationKind::Wobbly, FXAnimationKind::Pulse}) {
            EXPECT_EQ(CalculateAnimationValue(kind, 0, 10, delta), 0.0);
            // These two curves swing out and come back, so their end is zero rather than the
            // distance. Their sine need not be exactly zero in floating point, so the value is
            // truncated first, as an integer animation would do.
            EXPECT_EQ(std::trunc(CalculateAnimationValue(kind, 9, 10, delta)), 0.0);
        }
    }
    // A kind outside the enumeration gives zero, which leaves an animation at its start value
    // instead of failing.
    EXPECT_EQ(CalculateAnimationValue(static_cast<FXAnimationKind>(9), 3, 10, 100), 0.0);
}

TEST(AnimCalculateValue, MatchesTheFormulasInBetween)
{
    struct TCase {
        FXAnimationKind Kind;
        std::int32_t Step;
        std::int32_t TotalStep;
        double Delta;
        double Expected;
    };
    // Expected values worked out with python3 from the formulas.
    const TCase cases[] = {
        {FXAnimationKind::Linear, 3, 10, 150, 50.0},
        {FXAnimationKind::Exponential, 5, 11, 100, 9.04987562112089},
        {FXAnimationKind::Exponential, 5, 11, -100, -9.04987562112089},
        {FXAnimationKind::ReverseExpo, 1, 50, -800, -102.164900468886},
        {FXAnimationKind::Spring, 1, 11, 100, -15.52786404500042},
        {FXAnimationKind::Spring, 2, 11, 100, -20.0},
        {FXAnimationKind::Spring, 3, 11, 100, 29.504546681224753},
        {FXAnimationKind::Spring, 10, 11, 100, 98.29776255984385},
        {FXAnimationKind::Spring, 3, 11, 0, 0.0},
        {FXAnimationKind::Spring, 9, 10, 100, 98.20708917834999}, // short of the end by 120^(1/8.2)
        {FXAnimationKind::Sinus, 1, 4, 90, 45.0},
        {FXAnimationKind::SinusArc, 1, 5, 100, 35.35533905932737},
        {FXAnimationKind::SinusArc, 3, 5, 100, 64.64466094067262},
        {FXAnimationKind::Wobbly, 1, 5, 100, 100.0},
        {FXAnimationKind::Pulse, 2, 5, 100, 100.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CalculateAnimationValue(c.Kind, c.Step, c.TotalStep, c.Delta), c.Expected, 1e-9)
            << static_cast<int>(c.Kind) << " step " << c.Step;
}

TEST(AnimCalculateValue, RandomDrawsWholeStepFractionsOfTheDistance)
{
    // The draw does not depend on the step passed in. With 10 steps over 50 a result is a multiple
    // of 5 from 0 to 45, and the distance itself is excluded. Repeating the draw 200 times gives a
    // value outside that range or off that grid a chance to appear.
    for (int i = 0; i < 200; ++i) {
        const double value = CalculateAnimationValue(FXAnimationKind::Random, 4, 10, 50);
        EXPECT_GE(value, 0.0);
        EXPECT_LT(value, 50.0);
        EXPECT_NEAR(value / 5.0, std::round(value / 5.0), 1e-9);
    }
}

// ---- FXAsyncAnim / FXAsyncIntAnim ----------------------------------------------------------------

TEST(AnimAsync, RunsItsStepPlanOnTheCallingThread)
{
    struct TCase {
        std::int32_t Steps;
        float Duration;
        bool Inverse;
        std::vector<std::int32_t> Values;
        std::vector<std::uint32_t> Sleeps;
    };
    // Ten steps need nine pauses, since nothing is slept after the last value. Offsets are
    // truncated before they are applied: step 1 of 10 is 150 * 1/9 = 16.67, so 16. An inverse run
    // subtracts the truncated offset from the end value, which gives 150 - 16 = 134 and not 133. A
    // request for 1 step runs as 2, with a single pause of 100 / 2 = 50 ms.
    const TCase cases[] = {
        {0, 0.1f, false, {0, 16, 33, 50, 66, 83, 100, 116, 133, 150}, Repeat(10, 9)},
        {0, 0.1f, true, {150, 134, 117, 100, 84, 67, 50, 34, 17, 0}, Repeat(10, 9)},
        {8, 0.2f, false, {0, 21, 42, 64, 85, 107, 128, 150}, Repeat(25, 7)},
        {1, 0.1f, false, {0, 150}, {50}},
        {0, 0.0f, false, {0, 150}, {1}},
    };
    for (const auto& c : cases) {
        TFakeTimer timer;
        TRecordedRun run(0, 150, c.Duration);
        if (c.Steps)
            run.Anim.SetSteps(c.Steps);
        run.Anim.SetInverse(c.Inverse);
        // Start runs the whole animation on this thread and returns when it is over, so the
        // results can be checked right after it without waiting.
        run.Anim.Start();
        EXPECT_EQ(run.Values, c.Values) << c.Steps << " steps over " << c.Duration;
        EXPECT_EQ(timer.Sleeps(), c.Sleeps) << c.Steps << " steps over " << c.Duration;
        EXPECT_EQ(run.Started, 1);
        EXPECT_EQ(run.Finished, 1);
        EXPECT_EQ(run.Anim.Status(), FXTaskStatus::Stopped);
        EXPECT_EQ(run.Anim.CurrentValue(), c.Values.back());
    }
}

TEST(AnimAsync, CurvesThatEndOnTheDistanceEndOnTheEndValue)
{
    for (auto kind : {FXAnimationKind::Linear, FXAnimationKind::Exponential, FXAnimationKind::ReverseExpo,
                      FXAnimationKind::Sinus, FXAnimationKind::SinusArc}) {
        TFakeTimer timer;
        // A start below zero and an end above it show that the curve is applied to the distance of
        // 150 and then added to the start, whatever the sign of the value in between.
        TRecordedRun run(-20, 130, 0.1f);
        run.Anim.SetKind(kind);
        run.Anim.Start();
        ASSERT_EQ(run.Values.size(), 10u);
        EXPECT_EQ(run.Values.front(), -20) << static_cast<int>(kind);
        EXPECT_EQ(run.Values.back(), 130) << static_cast<int>(kind);
    }
}

TEST(AnimAsync, PercentCountsStepsOfTheWholePlanAndIsOneWhenIdle)
{
    TFakeTimer timer;
    TRecordedRun run(0, 150, 0.1f);
    EXPECT_EQ(run.Anim.Percent(), 1.0f);
    run.Anim.Start();
    std::vector<float> expected;
    // Percent is step / total, not step / (total - 1) as in the value curves. The last step of ten
    // therefore reports 0.9, and 1.0 appears once the run is over. The quotient is formed in
    // double and then narrowed, because the vectors are compared for exact equality.
    for (int i = 0; i < 10; ++i)
        expected.push_back(static_cast<float>(i / 10.0));
    EXPECT_EQ(run.Percents, expected);
    EXPECT_EQ(run.Anim.Percent(), 1.0f);
}

TEST(AnimAsync, DelayIsSleptBeforeOnStart)
{
    TFakeTimer timer;
    TRecordedRun run(0, 10, 0.02f);
    run.Anim.SetDelay(0.3f);
    std::vector<std::uint32_t> sleptBeforeStart;
    // The sleep list is copied inside OnStart, so it holds just what was slept up to that moment.
    // A delay slept after OnStart would leave the copy empty. The 20 ms duration gives a plan of
    // two steps, hence the two values.
    run.Anim.SetOnStart([&] { sleptBeforeStart = timer.Sleeps(); });
    run.Anim.Start();
    EXPECT_EQ(sleptBeforeStart, Repeat(100, 3));
    EXPECT_EQ(run.Values, (std::vector<std::int32_t>{0, 10}));
}

TEST(AnimAsync, LatencyShortensPausesAndSkipsStepsButNeverTheLast)
{
    struct TCase {
        const char* Name;
        bool Adjust;
        bool CanSkip;
        std::vector<std::uint32_t> SlowSteps; // steps whose OnStep takes Late ms
        std::uint32_t Late;
        std::vector<std::int32_t> Steps;
        std::vector<std::uint32_t> Sleeps;
    };
    // Lateness first uses up the pause, then whole pauses of 10 ms each skip a step. With 35 ms
    // the pause drops to 0, 25 ms remain, two steps are skipped and step 3 comes next; the last 5
    // ms are dropped, as the following pause is a full 10. With 15 ms just 5 remain, too few for a
    // skip. With 100 ms the jump would pass the end and is held at step 9, so the final value is
    // still delivered. A pause of 0 is still recorded as a sleep.
    const TCase cases[] = {
        {"35 ms once", true, true, {0}, 35, {0, 3, 4, 5, 6, 7, 8, 9}, {0, 10, 10, 10, 10, 10, 10}},
        {"35 ms every step", true, true, {0, 3, 6, 8, 9}, 35, {0, 3, 6, 9}, {0, 0, 0}},
        {"100 ms once", true, true, {0}, 100, {0, 9}, {0}},
        {"15 ms shortens only",
         true,
         true,
         {2},
         15,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
         {10, 10, 0, 10, 10, 10, 10, 10, 10}},
        {"5 ms shortens", true, true, {2}, 5, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {10, 10, 5, 10, 10, 10, 10, 10, 10}},
        {"no skipping", true, false, {0}, 35, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {0, 10, 10, 10, 10, 10, 10, 10, 10}},
        {"not adjusted", false, true, {0}, 35, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, Repeat(10, 9)},
    };
    for (const auto& c : cases) {
        TFakeTimer timer;
        FXAsyncAnim anim;
        anim.SetDuration(0.1f);
        anim.SetLatencyAdjustments(c.Adjust);
        anim.SetLatencyCanSkipSteps(c.CanSkip);
        std::vector<std::int32_t> steps;
        anim.SetOnStep([&] {
            // Percent is a float, so 0.3 * 10 may not be exactly 3, and rounding restores the step
            // index. The factor 10 fits only a plan of ten steps, which is what 0.1 s gives.
            const auto step = static_cast<std::int32_t>(std::lround(anim.Percent() * 10));
            steps.push_back(step);
            // Advance moves the clock without recording a sleep, so the time looks as if it was
            // spent in the handler. Steps that are skipped do not get here, which is why the entry
            // for step 8 has no effect in the second case.
            for (auto slow : c.SlowSteps)
                if (static_cast<std::uint32_t>(step) == slow)
                    timer.Advance(c.Late);
        });
        anim.Start();
        EXPECT_EQ(steps, c.Steps) << c.Name;
        EXPECT_EQ(timer.Sleeps(), c.Sleeps) << c.Name;
    }
}

TEST(AnimAsync, LatencySwitchedOnDuringARunCountsFromTheNextStep)
{
    TFakeTimer timer;
    FXAsyncAnim anim;
    anim.SetDuration(0.1f);
    std::vector<std::int32_t> steps;
    anim.SetOnStep([&] {
        const auto step = static_cast<std::int32_t>(std::lround(anim.Percent() * 10));
        steps.push_back(step);
        if (step == 2)
            anim.SetLatencyAdjustments(true);
    });
    anim.Start();
    // No step had taken a time mark when it was switched on, so nothing counts as late.
    EXPECT_EQ(steps, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(timer.Sleeps(), Repeat(10, 9));
}

TEST(AnimAsync, PausedRunNeitherAdvancesNorDelivers)
{
    TFakeTimer timer;
    TRecordedRun run(0, 90, 0.1f);
    int sleepsWhilePaused = 0;
    std::vector<FXTaskStatus> statusAtValue;
    // This replaces the recorder's own handler, so it has to store the value itself. The pause is
    // requested from inside the third delivery, after the status was read.
    run.Anim.SetOnValue([&](std::int32_t value) {
        run.Values.push_back(value);
        statusAtValue.push_back(run.Anim.Status());
        if (run.Values.size() == 3)
            run.Anim.SetPaused(true);
    });
    // A paused run keeps sleeping inside Start on this same thread, so the sleep hook is the one
    // place from which the test can resume it. Without it Start would not return. Twenty sleeps
    // are more than the nine pauses of the whole plan, so a run that still advanced while paused
    // would be noticed.
    timer.OnSleep = [&](std::uint32_t) {
        if (run.Anim.Paused() && ++sleepsWhilePaused == 20)
            run.Anim.SetPaused(false);
    };
    run.Anim.Start();
    EXPECT_EQ(sleepsWhilePaused, 20);
    // The value after 20 is 30: the time spent paused costs no steps and repeats none.
    EXPECT_EQ(run.Values, (std::vector<std::int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    for (auto status : statusAtValue)
        EXPECT_EQ(status, FXTaskStatus::Running);
    EXPECT_EQ(run.Finished, 1);
}

TEST(AnimAsync, StopCancelsForGood)
{
    TFakeTimer timer;
    TRecordedRun run(0, 90, 0.1f);
    run.Anim.SetOnValue([&](std::int32_t value) {
        run.Values.push_back(value);
        if (value == 30)
            run.Anim.Stop();
    });
    run.Anim.Start();
    EXPECT_EQ(run.Values, (std::vector<std::int32_t>{0, 10, 20, 30}));
    EXPECT_EQ(run.Finished, 0);
    // Status stays where the run left it, so the object never runs again.
    EXPECT_EQ(run.Anim.Status(), FXTaskStatus::Running);
    // Both ways of starting are tried, and the value count of 4 shows that neither delivers
    // anything more.
    run.Anim.Start();
    run.Anim.SetRunning(true);
    EXPECT_EQ(run.Values.size(), 4u);
}

TEST(AnimAsync, StopDuringTheDelaySkipsTheWholeRun)
{
    TFakeTimer timer;
    TRecordedRun run(0, 90, 0.1f);
    run.Anim.SetDelay(0.3f);
    // SetRunning(false) cancels like Stop. It is called during the first 100 ms segment, so the
    // other two are not slept, and neither OnStart nor any value follows.
    timer.OnSleep = [&](std::uint32_t) { run.Anim.SetRunning(false); };
    run.Anim.Start();
    EXPECT_EQ(timer.Sleeps(), Repeat(100, 1));
    EXPECT_EQ(run.Started, 0);
    EXPECT_TRUE(run.Values.empty());
}

TEST(AnimAsync, StartDuringARunDoesNothing)
{
    TFakeTimer timer;
    TRecordedRun run(0, 90, 0.1f);
    // The nested Start has to return at once. If it began a run of its own, each step would start
    // another and the recursion would not end.
    run.Anim.SetOnStep([&] { run.Anim.Start(); });
    run.Anim.Start();
    EXPECT_EQ(run.Values.size(), 10u);
    EXPECT_EQ(run.Started, 1);
}

TEST(AnimAsync, SettersIgnoreValuesOutOfRange)
{
    FXAsyncAnim anim;
    // A valid value is set first, so that ignoring 0 and -3 can be told apart from resetting the
    // count. The duration and the delay segment are checked against their defaults, 2 seconds and
    // 2.
    anim.SetSteps(5);
    anim.SetSteps(0);
    anim.SetSteps(-3);
    EXPECT_EQ(anim.Steps(), 5);
    anim.SetDuration(-1);
    EXPECT_EQ(anim.Duration(), 2.0f);
    anim.SetDelayMaxSegment(-1);
    EXPECT_EQ(anim.DelayMaxSegment(), 2);
    anim.SetPaused(true); // only a run can be paused
    EXPECT_EQ(anim.Status(), FXTaskStatus::Stopped);
}

namespace {

// An animation that counts the objects of its class alive.
struct TCountedAnim : FXAsyncIntAnim {
    // Live is shared by all cases, so each one has to bring it back to zero or the next one fails
    // too. The override on the destructor means the base destructor is virtual, so deleting the
    // object through a base pointer is counted as well.
    TCountedAnim() { ++Live; }
    ~TCountedAnim() override { --Live; }
    static inline int Live = 0;
};

} // namespace

// A self-freeing animation is gone when Start returns, however its run ended; one that is not
// self-freeing stays for its owner.
TEST(AnimAsync, FreeOnFinishReleasesTheObjectHoweverItsRunEnds)
{
    struct TCase {
        const char* Name;
        std::function<void(TCountedAnim*, TFakeTimer&)> Arrange;
    };
    // The cases cover the different ways out of Start: a full run, a cancel in a step, a cancel in
    // the delay, a cancel before any work, and an exception. In the last case the first value, 0,
    // passes and the second, 100 * 1/4 = 25, throws.
    const TCase cases[] = {
        {"completed", [](TCountedAnim*, TFakeTimer&) {}},
        {"stopped in a step", [](TCountedAnim* Anim, TFakeTimer&) { Anim->SetOnStep([Anim] { Anim->Stop(); }); }},
        {"stopped in its delay",
         [](TCountedAnim* Anim, TFakeTimer& Timer) {
             Anim->SetDelay(0.05f);
             Timer.OnSleep = [Anim](std::uint32_t) { Anim->Stop(); };
         }},
        {"stopped before it started", [](TCountedAnim* Anim, TFakeTimer&) { Anim->Stop(); }},
        {"a handler failed", [](TCountedAnim* Anim, TFakeTimer&) {
             Anim->SetOnValue([](std::int32_t Value) {
                 if (Value > 0)
                     throw std::runtime_error("handler failed");
             });
         }}};
    for (const TCase& c : cases) {
        TFakeTimer timer;
        auto* anim = new TCountedAnim;
        anim->SetFreeOnFinish(true);
        anim->SetStartValue(0);
        anim->SetEndValue(100);
        anim->SetDuration(0.05f);
        c.Arrange(anim, timer);
        // The exception of a failing handler leaves through Start, so it is caught here and the
        // release is checked afterwards. From this call on the pointer may no longer be used.
        try {
            anim->Start();
        } catch (const std::runtime_error&) {
        }
        // The delay case leaves a hook that holds the pointer to the released animation, so the
        // hook is removed as soon as the run is over.
        timer.OnSleep = nullptr;
        EXPECT_EQ(TCountedAnim::Live, 0) << c.Name;
    }

    TFakeTimer timer;
    // This one lives on the stack and keeps the default setting. Its run is cancelled just like a
    // case above, yet the object must still be counted after Start, since its scope destroys it.
    TCountedAnim kept;
    kept.SetDuration(0.05f);
    kept.SetOnStep([&kept] { kept.Stop(); });
    kept.Start();
    EXPECT_EQ(TCountedAnim::Live, 1) << "an animation that does not free itself";
}

TEST(AnimAsync, RunsOnTheRealClock)
{
    // No fake timer exists here, so the engine sleeps for real. Latency adjustment may skip steps
    // on a busy machine, so just the first and last values are fixed, and the 10 second limit is
    // far above the 0.1 s duration.
    FXAsyncIntAnim anim;
    anim.SetDuration(0.1f);
    anim.SetEndValue(100);
    anim.SetLatencyAdjustments(true);
    std::vector<std::int32_t> values;
    anim.SetOnValue([&](std::int32_t value) { values.push_back(value); });
    const auto begin = std::chrono::steady_clock::now();
    anim.Start();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(10));
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.front(), 0);
    EXPECT_EQ(values.back(), 100);
}

// ---- TIntAni -------------------------------------------------------------------------------------

namespace {

// The callbacks arrive on the main thread, the same one that reads the record, so its fields need
// no lock. Threads stores the id seen by each call so that a test can verify this.
struct TAniRecord {
    std::vector<std::int32_t> Values;
    std::vector<double> Percents;
    std::vector<DWORD> Threads;
    int Done = 0;
    int ValuesAfterDone = 0;
};

// Wires a thread's callbacks into a record; the thread's own Percent is read while it waits.
void Record(TIntAni& ani, TAniRecord& record)
{
    // Both objects are captured by reference and must outlive the run. That is why the tests let
    // the thread end before their locals go out of scope.
    ani.SetOnSync([&ani, &record](std::int32_t value) {
        record.Values.push_back(value);
        record.Percents.push_back(ani.Percent());
        record.Threads.push_back(GetCurrentThreadId());
        if (record.Done)
            ++record.ValuesAfterDone;
    });
    ani.SetOnDone([&record] {
        ++record.Done;
        record.Threads.push_back(GetCurrentThreadId());
    });
}

} // namespace

TEST(AnimIntAni, DeliversEveryStepThenTheLastAgainThenDoneOnTheMainThread)
{
    TFakeTimer timer;
    TIntAni ani;
    ani.SetDeltaValue(100);
    TAniRecord record;
    Record(ani, record);
    EXPECT_FALSE(ani.Running());
    int notRunning = 0;
    // This replaces the handler set by Record and counts calls in which the thread no longer
    // reports itself as running. OnDone belongs to the run, so Running must still be true inside
    // it.
    ani.SetOnDone([&] {
        ++record.Done;
        notRunning += !ani.Running();
    });
    ani.Start();
    // The thread hands its calls to the main thread, so the test has to pump messages for them to
    // run. Done comes last, which makes it the signal that every value has arrived. WaitFor then
    // lets the thread end before Running and the sleeps are checked.
    ASSERT_TRUE(PumpUntil([&] { return record.Done > 0; }));
    ani.WaitFor();
    std::vector<std::int32_t> expected;
    for (int i = 1; i <= 25; ++i)
        expected.push_back(4 * i);
    // The defaults are 25 steps of 16 ms, so the values rise by 100 / 25 = 4. The end value is
    // sent once more after the loop, which makes 26 calls.
    expected.push_back(100);
    EXPECT_EQ(record.Values, expected);
    EXPECT_EQ(record.Percents.back(), 1.0);
    EXPECT_EQ(record.Done, 1);
    EXPECT_EQ(notRunning, 0);
    EXPECT_EQ(record.ValuesAfterDone, 0);
    for (DWORD thread : record.Threads)
        EXPECT_EQ(thread, GetCurrentThreadId());
    // Each step sleeps before it delivers, so 25 steps take 25 pauses, unlike the other engine
    // with one pause fewer than steps. The start delay is slept even when it is 0.
    auto sleeps = Repeat(16, 25);
    sleeps.insert(sleeps.begin(), 0); // the start delay
    EXPECT_EQ(timer.Sleeps(), sleeps);
    EXPECT_FALSE(ani.Running());
}

TEST(AnimIntAni, StepPauseAndValuesRoundHalfToEven)
{
    struct TCase {
        std::uint32_t Duration;
        std::uint8_t Step;
        std::int32_t Delta;
        std::vector<std::int32_t> Values;
        std::uint32_t Pause;
        std::vector<double> Percents;
    };
    // Progress is the time slept so far over the duration, not the step over the step count, so
    // rounding the pause moves the end. Four pauses of 2 ms reach 8 of 10 ms and stop at 80. Four
    // pauses of 4 ms reach 16 of 14 ms and end at 100 * 16/14 = 114.
    const TCase cases[] = {
        // 0.5 and 1.5 of 2 go to the even neighbours 0 and 2.
        {4, 4, 2, {0, 1, 2, 2, 2}, 1, {0.25, 0.5, 0.75, 1.0, 1.0}},
        {10, 10, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 10}, 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.0}},
        // 2.5 ms per step round down to 2, 3.5 up to 4.
        {10, 4, 100, {20, 40, 60, 80, 80}, 2, {0.2, 0.4, 0.6, 0.8, 0.8}},
        {14, 4, 100, {29, 57, 86, 114, 114}, 4, {4 / 14.0, 8 / 14.0, 12 / 14.0, 16 / 14.0, 16 / 14.0}},
        // Planning with no step or no time would divide by zero: one step, or the end at once.
        {10, 0, 100, {100, 100}, 10, {1.0, 1.0}},
        {0, 2, 100, {100, 100, 100}, 0, {1.0, 1.0, 1.0}},
    };
    for (const auto& c : cases) {
        TFakeTimer timer;
        TIntAni ani;
        ani.SetDuration(c.Duration);
        ani.SetStep(c.Step);
        ani.SetDeltaValue(c.Delta);
        TAniRecord record;
        Record(ani, record);
        ani.Start();
        ASSERT_TRUE(PumpUntil([&] { return record.Done > 0; }));
        ani.WaitFor();
        // The step count is a uint8_t, which a stream would print as a character, so it is
        // converted to int for the message.
        EXPECT_EQ(record.Values, c.Values) << c.Duration << " ms in " << int(c.Step);
        EXPECT_EQ(record.Percents, c.Percents) << c.Duration << " ms in " << int(c.Step);
        // A step count of 0 runs as one step and so has one pause.
        auto sleeps = Repeat(c.Pause, std::max<std::size_t>(c.Step, 1));
        sleeps.insert(sleeps.begin(), 0);
        EXPECT_EQ(timer.Sleeps(), sleeps) << c.Duration << " ms in " << int(c.Step);
    }
}

TEST(AnimIntAni, ProgressPastTheEndKeepsACircleCurveAtItsEnd)
{
    struct TCase {
        TAniFunctionKind Family;
        TAniKind Kind;
        std::int32_t Last;
    };
    // 390 ms in 25 steps of 16 ms end on P = 400/390.
    const TCase cases[] = {
        {TAniFunctionKind::afkCircle, TAniKind::akIn, 250},
        {TAniFunctionKind::afkCircle, TAniKind::akInOut, 250},
        {TAniFunctionKind::afkLinear, TAniKind::akIn, 256},
    };
    for (const auto& c : cases) {
        TFakeTimer timer;
        TIntAni ani;
        ani.SetDuration(390);
        ani.SetAniFunctionKind(c.Family);
        ani.SetAniKind(c.Kind);
        ani.SetDeltaValue(250);
        TAniRecord record;
        Record(ani, record);
        ani.Start();
        ASSERT_TRUE(PumpUntil([&] { return record.Done > 0; }));
        ani.WaitFor();
        EXPECT_DOUBLE_EQ(record.Percents.back(), 400.0 / 390.0);
        EXPECT_EQ(record.Values.back(), c.Last) << static_cast<int>(c.Family);
    }
}

TEST(AnimIntAni, StartsAfterItsDelayFromItsStartValue)
{
    TFakeTimer timer;
    TIntAni ani;
    ani.SetDelayStartTime(30);
    ani.SetStartValue(10);
    // The end is set after the start, and the distance becomes -10 - 10 = -20. Halfway the value
    // is 10 - 10 = 0, then -10 at the end, and -10 once more as the repeated last value.
    ani.SetEndValue(-10);
    EXPECT_EQ(ani.DeltaValue(), -20);
    EXPECT_EQ(ani.EndValue(), -10);
    ani.SetStep(2);
    ani.SetDuration(2);
    TAniRecord record;
    Record(ani, record);
    ani.Start();
    ASSERT_TRUE(PumpUntil([&] { return record.Done > 0; }));
    ani.WaitFor();
    EXPECT_EQ(record.Values, (std::vector<std::int32_t>{0, -10, -10}));
    EXPECT_EQ(timer.Sleeps(), (std::vector<std::uint32_t>{30, 1, 1}));
}

TEST(AnimIntAni, UnknownCurveEndsWithoutACall)
{
    TFakeTimer timer;
    TIntAni ani;
    ani.SetAniKind(static_cast<TAniKind>(7));
    TAniRecord record;
    Record(ani, record);
    ani.Start();
    // Neither OnSync nor OnDone is called here, so pumping until Done would wait in vain; waiting
    // for the thread is the way to see its end. Even the start delay is not slept.
    ani.WaitFor();
    EXPECT_TRUE(record.Values.empty());
    EXPECT_EQ(record.Done, 0);
    EXPECT_TRUE(timer.Sleeps().empty());
}

TEST(AnimIntAni, FreeOnFinishThreadFreesItselfAfterDone)
{
    class TCountedAnimAni : public TIntAni {
    public:
        TCountedAnimAni(TAniSyncProc sync, TAniDoneProc done, std::atomic<int>* gone)
            : TIntAni(true, TAniKind::akOut, TAniFunctionKind::afkQuadratic, 5, 20, std::move(sync), std::move(done)),
              FGone(gone)
        {
        }
        ~TCountedAnimAni() override { ++*FGone; }

    private:
        std::atomic<int>* FGone;
    };
    TFakeTimer timer;
    // The counter is atomic because the object may be destroyed on its own thread while the main
    // thread reads it.
    std::atomic<int> gone{0};
    std::vector<std::int32_t> values;
    // -1 tells a Done that was not called apart from one that found the object still alive, which
    // gives 0.
    int goneAtDone = -1;
    auto* ani = new TCountedAnimAni([&](std::int32_t value) { values.push_back(value); },
                                    [&] { goneAtDone = gone.load(); }, &gone);
    ani->SetStep(4);
    ani->SetDuration(4);
    ani->Start();
    ani = nullptr; // from here on the thread owns itself
    // The wait is for the destructor and not for Done, because the object goes after Done and
    // still writes to gone, a local of this test.
    ASSERT_TRUE(PumpUntil([&] { return gone.load() == 1; }));
    // The first value is 20 * (1 - 0.75^2) = 8.75 over the start of 5, so 13.75, which rounds to
    // 14.
    EXPECT_EQ(goneAtDone, 0);
    // Quadratic_Out at 0.25, 0.5, 0.75, 1 over 20 from 5.
    EXPECT_EQ(values, (std::vector<std::int32_t>{14, 20, 24, 25, 25}));
}

TEST(AnimIntAni, DestroyingARunningThreadWaitsForItsRun)
{
    TFakeTimer timer;
    auto ani = std::make_unique<TIntAni>();
    ani->SetDeltaValue(100);
    TAniRecord record;
    Record(*ani, record);
    ani->Start();
    ASSERT_TRUE(PumpUntil([&] { return record.Values.size() >= 3; }));
    // At this point the run is still under way. The destructor waits for it, and the remaining
    // calls still have to run on this thread, so the wait must serve them or the two threads would
    // block each other. All 26 values and the Done arrive before reset returns.
    ani.reset();
    EXPECT_EQ(record.Values.size(), 26u);
    EXPECT_EQ(record.Done, 1);
}

TEST(AnimIntAni, RunsOnTheRealClock)
{
    TIntAni ani;
    ani.SetDuration(100);
    ani.SetStep(10);
    ani.SetDeltaValue(50);
    TAniRecord record;
    Record(ani, record);
    ani.Start();
    ASSERT_TRUE(PumpUntil([&] { return record.Done > 0; }));
    ani.WaitFor();
    // This engine does not skip steps when it is late, so even on the real clock the count is
    // exact: 10 steps and the repeated last value.
    EXPECT_EQ(record.Values.size(), 11u);
    EXPECT_EQ(record.Values.back(), 50);
}
