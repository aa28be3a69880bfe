// The animation component on a component's published integer property: every write and event on
// the main thread, the step plan, stop, restart, pause, loops and destruction of a running run.
#include "AnimTestSupport.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Animation.Utils.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace Lumo::Animation::Component;
using AnimTest::TFakeTimer;
using Cl::Classes::TPersistent;
using Cl::TypInfo::TClassInfoBuilder;
using MessagePump::PumpFor;
using MessagePump::PumpUntil;
using namespace std::chrono_literals;

namespace {

using TLog = std::vector<std::string>;

// A small object with one integer property. TTarget publishes it as Margins, which gives a path
// such as "Margins.Left" an object to step through.
class TInsets : public TPersistent {
public:
    static const TClassInfo& StaticClassInfo()
    {
        // Built once, at the first call, and shared from then on. Passing the base class's info
        // links the two descriptions.
        static const TClassInfo info = TClassInfoBuilder<TInsets>(L"TInsets", &TPersistent::StaticClassInfo())
                                           .Integer(L"Left", &TInsets::Left, &TInsets::SetLeft)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    std::int32_t Left() const { return FLeft; }
    void SetLeft(std::int32_t value) { FLeft = value; }

private:
    std::int32_t FLeft = 0;
};

// A component with the kinds of property an animation may be pointed at. Writes to Left are logged
// with the thread they ran on.
class TTarget : public TComponent {
public:
    explicit TTarget(TComponent* owner) : TComponent(owner) {}
    static const TClassInfo& StaticClassInfo()
    {
        // The four kinds matter to the tests: an animation runs on Left and Big, an integer and a
        // 64-bit integer, and refuses Caption and Margins, a string and an object. Margins has no
        // setter, so its object cannot be replaced.
        static const TClassInfo info = TClassInfoBuilder<TTarget>(L"TTarget", &TComponent::StaticClassInfo())
                                           .Integer(L"Left", &TTarget::Left, &TTarget::SetLeft)
                                           .Integer(L"Big", &TTarget::Big, &TTarget::SetBig)
                                           .String(L"Caption", &TTarget::Caption, &TTarget::SetCaption)
                                           .Class(L"Margins", TInsets::StaticClassInfo(), &TTarget::Margins, nullptr)
                                           .Build();
        return info;
    }
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    std::int32_t Left() const { return FLeft; }
    void SetLeft(std::int32_t value)
    {
        // Stores and logs before OnWrite runs, so a hook that pauses the run from there finds the
        // write already done.
        FLeft = value;
        if (Log)
            Log->push_back("write " + std::to_string(value));
        // The comparison adds 1 for a write on a thread other than the main one and 0 otherwise,
        // so one stray write stays visible to the end of a test.
        OffMainThread += GetCurrentThreadId() != Cl::Threads::MainThreadID();
        if (OnWrite)
            OnWrite(value);
    }
    std::int64_t Big() const { return FBig; }
    void SetBig(std::int64_t value) { FBig = value; }
    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value) { FCaption = value; }
    // The target keeps the ownership, so the pointer is good only as long as the target lives.
    TInsets* Margins() const { return FMargins.get(); }

    // May stay null, as in the property path test, and writes are then not logged.
    TLog* Log = nullptr;
    int OffMainThread = 0;
    std::function<void(std::int32_t)> OnWrite;

private:
    std::int32_t FLeft = 0;
    std::int64_t FBig = 0;
    std::wstring FCaption;
    std::unique_ptr<TInsets> FMargins = std::make_unique<TInsets>();
};

class AnimComponent : public testing::Test {
protected:
    // Target and Anim already exist here through their member initializers. Writes and events go
    // into one shared log, which makes their order as testable as their number.
    AnimComponent()
    {
        Target->Log = &Log;
        Anim->SetComponent(Target);
        Anim->SetPropertyName(L"Left");
        Anim->SetOnStart([this](TObject* sender) {
            EXPECT_EQ(sender, Anim);
            Log.push_back("start");
        });
        // Logs before it calls the test's hook, so the step is on record even when the hook stops,
        // pauses, restarts or throws.
        Anim->SetOnStep([this](TObject*, std::int32_t step, std::int32_t total) {
            Log.push_back("step " + std::to_string(step) + "/" + std::to_string(total));
            Percents.push_back(Anim->Percent());
            if (OnStep)
                OnStep(step);
        });
        Anim->SetOnLoop([this](TObject*) {
            Log.push_back("loop");
            if (OnLoop)
                OnLoop();
        });
        Anim->SetOnFinish([this](TObject*) { Log.push_back("finish"); });
    }

    // Starts the animation from StartValue to EndValue in Steps steps over Steps centiseconds.
    void Plan(std::int32_t from, std::int32_t to, std::int32_t steps)
    {
        // The last step lands on the end value, so the range is split into steps minus one parts.
        // Plan(0, 90, 10) lasts 0.1 s and writes 0, 10, 20 and so on up to 90.
        Anim->SetStartValue(from);
        Anim->SetEndValue(to);
        Anim->SetSteps(steps);
        Anim->SetDuration(steps / 100.0f);
    }

    bool RunToEnd()
    {
        // The main thread has to serve messages while it waits, because writes and events run
        // there. A Start that refuses to run also leaves the status at Stopped and gives true, so
        // callers check the log as well.
        Anim->Start();
        return PumpUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; });
    }

    // Skips the six characters of "write " and reads the rest as a number, sign included. Events
    // in the log are passed over.
    std::vector<std::int32_t> Writes() const
    {
        std::vector<std::int32_t> values;
        for (const auto& entry : Log)
            if (entry.starts_with("write "))
                values.push_back(std::stoi(entry.substr(6)));
        return values;
    }

    // Matches whole entries, so "step 3/10" does not count a "step 3/100".
    int Count(const std::string& entry) const { return static_cast<int>(std::count(Log.begin(), Log.end(), entry)); }

    // Replaces the clock and records each sleep in milliseconds. Members are destroyed in reverse
    // order, so Form, which frees Anim, goes before the hooks, the log and this timer that a run
    // uses.
    TFakeTimer Timer;
    TLog Log;
    std::vector<float> Percents;
    std::function<void(std::int32_t)> OnStep;
    std::function<void()> OnLoop;
    std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
    TTarget* Target = new TTarget(Form.get());
    // Created after the target, so the form frees it first.
    FXIntAnim* Anim = new FXIntAnim(Form.get());
};

} // namespace

TEST_F(AnimComponent, PageSlideRunsFiftyStepsFromTheCurrentLeftToExactlyZero)
{
    Target->SetLeft(800);
    // The write of 800 above was logged too and does not belong to the run.
    Log.clear();
    Anim->SetDuration(0.5f);
    Anim->SetKind(FXAnimationKind::ReverseExpo);
    Anim->SetLatencyAdjustments(true);
    Anim->SetStartFromCurrent(true);
    Anim->SetEndValue(0);
    ASSERT_TRUE(RunToEnd());

    // 800 + Trunc(ReverseExpo) over 50 steps, worked out with python3 from the formula.
    const std::vector<std::int32_t> expected = {800, 698, 609, 531, 464, 404, 353, 308, 268, 234, 204, 178, 155,
                                                135, 118, 103, 90,  78,  68,  59,  52,  45,  39,  34,  30,  26,
                                                23,  20,  17,  15,  13,  11,  10,  8,   7,   6,   5,   5,   4,
                                                3,   3,   2,   2,   2,   1,   1,   1,   1,   1,   0};
    EXPECT_EQ(Writes(), expected);
    EXPECT_EQ(Target->OffMainThread, 0);
    // The start value was read from Left when the run began, and it stays readable afterwards.
    EXPECT_EQ(Anim->StartValue(), 800);
    EXPECT_EQ(Anim->CurrentValue(), 0);
    // 0.5 s over 50 steps is 10 ms each. A sleep lies between two steps and none follows the last,
    // which makes 49.
    EXPECT_EQ(Timer.Sleeps(), std::vector<std::uint32_t>(49, 10));

    // Start, then each step's write before its step event, then the finish.
    ASSERT_EQ(Log.size(), 2u + 2 * 50);
    EXPECT_EQ(Log.front(), "start");
    // Index 0 is the start and each step takes two entries, its write and then its event. Step 0
    // is therefore at 2, step 49 at 100 and the finish at 101.
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(Log[2 + 2 * i], "step " + std::to_string(i) + "/50");
    EXPECT_EQ(Log.back(), "finish");
    EXPECT_EQ(Percents.front(), 0.0f);
    EXPECT_EQ(Percents.back(), 1.0f);
    EXPECT_EQ(Anim->Percent(), 1.0f);
}

TEST_F(AnimComponent, UnusableTargetMakesStartDoNothing)
{
    // One way to make Start refuse. A missing component alone is no such reason, as the next test
    // shows, but it becomes one when the start value has to be read from it.
    struct TCase {
        const char* Name;
        const wchar_t* Path;
        bool WithComponent;
        bool StartFromCurrent;
    };
    const TCase cases[] = {
        {"no property name", L"", true, false},       {"no component to read from", L"Left", false, true},
        {"broken path", L"Nope.Left", true, false},   {"missing property", L"Width", true, false},
        {"string property", L"Caption", true, false}, {"missing sub-property", L"Margins.Top", true, false},
        {"object property", L"Margins", true, false},
    };
    for (const auto& c : cases) {
        // Path, component and StartFromCurrent are set again in every round, so nothing carries
        // over from the row before.
        Anim->SetPropertyName(c.Path);
        Anim->SetComponent(c.WithComponent ? Target : nullptr);
        Anim->SetStartFromCurrent(c.StartFromCurrent);
        Plan(0, 50, 5);
        Anim->Start();
        EXPECT_EQ(Anim->Status(), FXTaskStatus::Stopped) << c.Name;
        // Gives a worker started by mistake the time to leave a trace in the log or in the sleeps.
        PumpFor(20);
        EXPECT_TRUE(Log.empty()) << c.Name;
        EXPECT_TRUE(Timer.Sleeps().empty()) << c.Name;
    }
}

TEST_F(AnimComponent, WithoutAComponentOnlyCurrentValueMoves)
{
    Anim->SetComponent(nullptr);
    Plan(10, 50, 5);
    std::vector<std::int32_t> seen;
    // CurrentValue already holds the step's value when its event runs: 10 at step 0 and 50 at step
    // 4.
    OnStep = [&](std::int32_t) { seen.push_back(Anim->CurrentValue()); };
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(seen, (std::vector<std::int32_t>{10, 20, 30, 40, 50}));
    EXPECT_TRUE(Writes().empty());
    EXPECT_EQ(Count("finish"), 1);
}

TEST_F(AnimComponent, FollowsAPathThroughAClassTypedPropertyAndWritesInt64Properties)
{
    Anim->SetPropertyName(L"Margins.Left");
    Plan(0, 40, 4);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Target->Margins()->Left(), 40);

    Anim->SetPropertyName(L"Big");
    Plan(-5, 100, 3);
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Target->Big(), 100);
    // The log is not cleared between the two runs, so their finishes add up to 2.
    EXPECT_EQ(Count("finish"), 2);
}

TEST_F(AnimComponent, RestartBeginsAgainOnANewWorkerAndStartWhileRunningDoesNothing)
{
    Plan(0, 90, 10);
    bool restarted = false;
    OnStep = [&](std::int32_t step) {
        // The flag is needed because the new run reaches step 3 as well and would restart for
        // ever.
        if (step == 3 && !restarted) {
            restarted = true;
            Anim->Start(); // already running
            Anim->Restart();
            EXPECT_EQ(Anim->Status(), FXTaskStatus::Running);
        }
    };
    ASSERT_TRUE(RunToEnd());
    // Time for the abandoned worker to write once more, which the exact list below would show.
    PumpFor(20);
    // Four writes come from the first run and ten from the second. The call to Start in between
    // adds neither a write nor a start event, and the run that was cut off sends no finish.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 10, 20, 30, 0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(Count("start"), 2);
    EXPECT_EQ(Count("finish"), 1);
}

TEST_F(AnimComponent, StartInverseFlipsTheDirectionEachTime)
{
    Plan(10, 50, 5);
    // Inverse is false at first, so this call turns it on and runs from 50 down to 10. The second
    // call turns it off again.
    Anim->StartInverse();
    ASSERT_TRUE(PumpUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; }));
    EXPECT_TRUE(Anim->Inverse());
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{50, 40, 30, 20, 10}));

    Log.clear();
    Anim->StartInverse();
    ASSERT_TRUE(PumpUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; }));
    EXPECT_FALSE(Anim->Inverse());
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{10, 20, 30, 40, 50}));
}

TEST_F(AnimComponent, LoopInverseRunsBackAndForthUntilStopped)
{
    Plan(0, 100, 3);
    Anim->SetLoop(true);
    Anim->SetLoopInverse(true);
    Anim->SetLoopDelay(true);
    // Appears in the list of sleeps as two waits of 100 ms, not as one of 200.
    Anim->SetDelay(0.2f);
    int loops = 0;
    std::vector<float> loopPercents;
    OnLoop = [&] {
        loopPercents.push_back(Anim->Percent());
        // Stops from inside the third loop event, since a looping run would not end by itself.
        if (++loops == 3)
            Anim->Stop();
    };
    Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return loops == 3; }));
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Stopped);
    PumpFor(20);
    // Three passes of three steps. Each pass begins where the last one ended, so the turning
    // points 100 and 0 are written twice in a row.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 50, 100, 100, 50, 0, 0, 50, 100}));
    EXPECT_EQ(Count("start"), 1);
    EXPECT_EQ(Count("loop"), 3);
    EXPECT_EQ(Count("finish"), 0);
    // Between two passes the run is complete.
    EXPECT_EQ(loopPercents, std::vector<float>(3, 1.0f));
    // The start delay before the run and again before every repetition. 0.03 s is a hair under 30 ms
    // in single precision, so each of the 3 steps gets Trunc(9.99...) = 9 ms.
    const std::vector<std::uint32_t> sleeps = {100, 100, 9, 9, 100, 100, 9, 9, 100, 100, 9, 9, 100, 100};
    // Four delays of two sleeps and three passes with two sleeps between their steps make the 14
    // entries.
    EXPECT_EQ(Timer.Sleeps(), sleeps);
}

TEST_F(AnimComponent, PausedRunIsHeldUntilReleased)
{
    Plan(0, 90, 10);
    OnStep = [&](std::int32_t step) {
        if (step == 3)
            Anim->SetPaused(true);
    };
    Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return Count("step 3/10") == 1; }));
    PumpFor(100);
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Paused);
    EXPECT_TRUE(Anim->Paused());
    // Steps 0 to 3 have written 0, 10, 20 and 30, and nothing was added in the 100 ms of waiting.
    EXPECT_EQ(Writes().size(), 4u);
    EXPECT_EQ(Log.back(), "step 3/10");

    Anim->SetPaused(false);
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Running);
    ASSERT_TRUE(PumpUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; }));
    // The complete list without a gap or a repeat: the run goes on with step 4 and does not begin
    // again.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    EXPECT_EQ(Count("finish"), 1);
}

TEST_F(AnimComponent, TimeHeldInAPauseIsNotTakenForLatency)
{
    Plan(0, 90, 10);
    Anim->SetLatencyAdjustments(true);
    // The number of clock reads at the moment of the pause, with 0 for not paused yet. It is what
    // tells the test that the worker has really reached its hold.
    int marks = 0;
    // Paused between a step's write and its step event: the worker has taken its latency mark.
    Target->OnWrite = [&](std::int32_t value) {
        // 30 is the write of step 3, whose event has not run yet.
        if (value == 30) {
            marks = Timer.NowCalls.load();
            Anim->SetPaused(true);
        }
    };
    Anim->Start();
    // The latency mark and the start of the hold.
    ASSERT_TRUE(PumpUntil([&] { return marks > 0 && Timer.NowCalls.load() >= marks + 2; }));
    PumpFor(20);
    EXPECT_EQ(Count("step 3/10"), 0);
    // Fifty times the length of the whole 0.1 s run. Taken for latency, it would leave no time for
    // the remaining steps.
    Timer.Advance(5000); // five seconds paused
    Anim->SetPaused(false);
    ASSERT_TRUE(PumpUntil([this] { return Anim->Status() == FXTaskStatus::Stopped; }));
    // The run goes on where it was held instead of skipping to its end.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // No wait was shortened to make up for the hold either.
    EXPECT_EQ(Timer.Sleeps(), std::vector<std::uint32_t>(9, 10));
    EXPECT_EQ(Count("finish"), 1);
}

TEST_F(AnimComponent, LatencySwitchedOnDuringARunCountsFromTheNextStep)
{
    Plan(0, 90, 10);
    OnStep = [&](std::int32_t step) {
        if (step == 2)
            Anim->SetLatencyAdjustments(true);
    };
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90}));
    // Measuring from a wrong moment would shorten a sleep or skip a step. Nine full sleeps and ten
    // writes show neither.
    EXPECT_EQ(Timer.Sleeps(), std::vector<std::uint32_t>(9, 10));
}

TEST_F(AnimComponent, StopEndsTheRunAtOnceWithoutFinish)
{
    Plan(0, 90, 10);
    OnStep = [&](std::int32_t step) {
        if (step == 4) {
            Anim->Stop();
            // The status changes within the call itself, before control has gone back to the
            // worker.
            EXPECT_EQ(Anim->Status(), FXTaskStatus::Stopped);
        }
    };
    Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return Count("step 4/10") == 1; }));
    // Time for a further write, which a worker that had missed the stop would make.
    PumpFor(50);
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 10, 20, 30, 40}));
    EXPECT_EQ(Count("finish"), 0);

    // A stopped controller runs again from the start.
    OnStep = nullptr;
    Log.clear();
    // The hook was removed first, or it would stop this run at step 4 again.
    ASSERT_TRUE(RunToEnd());
    EXPECT_EQ(Writes().size(), 10u);
    EXPECT_EQ(Count("finish"), 1);
}

TEST_F(AnimComponent, StopReleasesAPausedRun)
{
    Plan(0, 90, 10);
    OnStep = [&](std::int32_t step) {
        if (step == 2)
            Anim->SetPaused(true);
    };
    Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return Count("step 2/10") == 1; }));
    Anim->Stop();
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Stopped);
    PumpFor(50);
    // Steps 0 to 2 only: the worker let out of its hold ends without going on to step 3.
    EXPECT_EQ(Writes().size(), 3u);
    EXPECT_EQ(Count("finish"), 0);
}

TEST_F(AnimComponent, ErrorInAHandlerEndsTheWorkerSilently)
{
    Plan(0, 90, 10);
    OnStep = [&](std::int32_t step) {
        if (step == 2)
            throw Cl::SysUtils::Exception(L"handler failed");
    };
    // The handler throws while messages are served here, yet the exception must not come out of
    // PumpUntil.
    Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return Count("step 2/10") == 1; }));
    PumpFor(50);
    EXPECT_EQ(Writes().size(), 3u);
    EXPECT_EQ(Count("finish"), 0);
    // The error ends the worker but does not change the status, so waiting for Stopped after a
    // failing handler would not succeed.
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Running);
}

TEST_F(AnimComponent, StepPlanAndSetterLimits)
{
    Plan(0, 100, 1);
    ASSERT_TRUE(RunToEnd());
    // A single step still writes both ends, the start value and the end value.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 100}));

    Log.clear();
    Anim->SetSteps(-1);
    // The negative number is ignored and the earlier 1 stays. The duration and the longest delay
    // segment treat -1 in the same way below.
    EXPECT_EQ(Anim->Steps(), 1);
    Anim->SetSteps(0); // back to the automatic plan
    Anim->SetDuration(0.05f);
    Anim->SetDuration(-1);
    EXPECT_EQ(Anim->Duration(), 0.05f);
    ASSERT_TRUE(RunToEnd());
    // Without a fixed number the duration decides, with one step for each 10 ms: 0.05 s gives five
    // steps, 25 apart.
    EXPECT_EQ(Writes(), (std::vector<std::int32_t>{0, 25, 50, 75, 100}));

    Anim->SetDelayMaxSegment(-1);
    EXPECT_EQ(Anim->DelayMaxSegment(), 2);
    Anim->SetPaused(true); // not running: ignored
    EXPECT_EQ(Anim->Status(), FXTaskStatus::Stopped);
}

TEST_F(AnimComponent, PublishedPropertiesStreamAndCreate)
{
    namespace TI = Cl::TypInfo;
    std::vector<std::wstring> names;
    // OwnProperties gives what the controller itself publishes. EndValue, StartValue and
    // CurrentValue are missing from the list although they are found through Anim further down.
    // The comparison fixes the order as well as the names.
    for (const auto& prop : FXAnimationController::StaticClassInfo().OwnProperties())
        names.push_back(prop.Name);
    const std::vector<std::wstring> expected = {L"Delay",
                                                L"DelayMaxSegment",
                                                L"Duration",
                                                L"Kind",
                                                L"Inverse",
                                                L"Steps",
                                                L"LatencyAdjustments",
                                                L"LatencyCanSkipSteps",
                                                L"StartFromCurrent",
                                                L"Loop",
                                                L"LoopInverse",
                                                L"LoopDelay",
                                                L"PropertyName",
                                                L"Component",
                                                L"Percent",
                                                L"OnStart",
                                                L"OnFinish",
                                                L"OnLoop",
                                                L"OnStep"};
    EXPECT_EQ(names, expected);

    TI::SetEnumProp(*Anim, L"Kind", L"ReverseExpo");
    EXPECT_EQ(Anim->Kind(), FXAnimationKind::ReverseExpo);
    EXPECT_EQ(TI::GetEnumProp(*Anim, L"Kind"), L"ReverseExpo");
    // Tells whether streaming would write the property. Kind has just been changed and is stored,
    // LatencyCanSkipSteps has not been touched and is not. EndValue is stored although nothing has
    // set it here.
    EXPECT_TRUE(TI::IsStoredProp(*Anim, *TI::GetPropInfo(*Anim, L"Kind")));
    EXPECT_FALSE(TI::IsStoredProp(*Anim, *TI::GetPropInfo(*Anim, L"LatencyCanSkipSteps")));
    EXPECT_TRUE(TI::IsStoredProp(*Anim, *TI::GetPropInfo(*Anim, L"EndValue")));
    EXPECT_FALSE(TI::IsStoredProp(*Anim, *TI::GetPropInfo(*Anim, L"StartValue")));
    EXPECT_FALSE(TI::GetPropInfo(*Anim, L"Percent")->IsWritable());
    EXPECT_FALSE(TI::GetPropInfo(*Anim, L"CurrentValue")->IsWritable());
    TI::SetObjectProp(*Anim, L"Component", nullptr);
    EXPECT_EQ(Anim->Component(), nullptr);

    // Registers the class by its name, which the lookup on the next line depends on.
    RegisterAnimationComponents();
    const TI::TClassInfo* info = TI::FindClass(L"FXIntAnim");
    ASSERT_NE(info, nullptr);
    // The form becomes the owner, so the new animation is freed together with the fixture's own.
    auto* created = dynamic_cast<FXIntAnim*>(info->CreateInstance(Form.get()));
    ASSERT_NE(created, nullptr);
    created->SetComponent(Target);
    created->SetPropertyName(L"Big");
    created->SetEndValue(7);
    created->SetSteps(2);
    created->Start();
    ASSERT_TRUE(PumpUntil([&] { return created->Status() == FXTaskStatus::Stopped; }));
    EXPECT_EQ(Target->Big(), 7);
}

TEST(AnimPropertyPath, WalksClassTypedPropertiesToTheOwnerOfTheLastName)
{
    TTarget target(nullptr);
    std::wstring path = L"Margins.Left";
    // Shortens the path in place to the last name and returns the object that has it. With a
    // single name that is the object passed in, and the path stays as it was.
    EXPECT_EQ(Lumo::Animation::Utils::GetPropertyOwner(&target, path), target.Margins());
    EXPECT_EQ(path, L"Left");
    path = L"Left";
    EXPECT_EQ(Lumo::Animation::Utils::GetPropertyOwner(&target, path), &target);

    // The explicit type selects the 32-bit alternative of the value. Reading it back with std::get
    // would throw if another one came out.
    Lumo::Animation::Utils::SetPropertyValue(&target, L"Margins.Left", std::int32_t{12});
    EXPECT_EQ(target.Margins()->Left(), 12);
    EXPECT_EQ(std::get<std::int32_t>(Lumo::Animation::Utils::GetPropertyValue(&target, L"Margins.Left")), 12);
    EXPECT_EQ(Lumo::Animation::Utils::GetPropertyKind(&target, L"Big"), Cl::TypInfo::TTypeKind::tkInt64);
    EXPECT_EQ(Lumo::Animation::Utils::GetPropertyKind(&target, L"Margins"), Cl::TypInfo::TTypeKind::tkClass);
    // The walk throws at the first unknown name. Starting an animation on such a path does nothing
    // instead, as the table of unusable targets checks.
    EXPECT_THROW(Lumo::Animation::Utils::GetPropertyKind(&target, L"Nope.Left"), Cl::SysUtils::EPropertyError);
}

// ---- on the real clock ---------------------------------------------------------------------------

namespace {

// The fixture's setup without the fake timer, so sleeps take real time. The number of steps is not
// set and follows from the duration, and no event handlers are attached.
struct TRealRun {
    std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
    TTarget* Target = new TTarget(Form.get());
    FXIntAnim* Anim = new FXIntAnim(Form.get());
    TLog Log;

    explicit TRealRun(float duration)
    {
        Target->Log = &Log;
        Anim->SetComponent(Target);
        Anim->SetPropertyName(L"Left");
        Anim->SetEndValue(1000);
        Anim->SetDuration(duration);
    }
};

} // namespace

TEST(AnimComponentRealTime, RunsOnAWorkerAndWritesOnTheMainThread)
{
    TRealRun run(0.2f);
    run.Anim->Start();
    ASSERT_TRUE(PumpUntil([&] { return run.Anim->Status() == FXTaskStatus::Stopped; }));
    // 0.2 s gives 20 steps of 10 ms. Only the writes reach this log, so there is one entry for
    // each step.
    EXPECT_EQ(run.Log.size(), 20u);
    EXPECT_EQ(run.Target->Left(), 1000);
    EXPECT_EQ(run.Target->OffMainThread, 0);
}

TEST(AnimComponentRealTime, DestroyingARunningOrPausedControllerEndsItsWorker)
{
    for (bool paused : {false, true}) {
        // A looping run of 20 s cannot end by itself during the test, so its end must come from
        // the destructor.
        TRealRun run(20.0f);
        run.Anim->SetLoop(true);
        run.Anim->Start();
        // Waits for five writes, so the worker is in the middle of its run when it is paused or
        // destroyed.
        ASSERT_TRUE(PumpUntil([&] { return run.Log.size() >= 5; }));
        if (paused)
            run.Anim->SetPaused(true);
        const auto begin = std::chrono::steady_clock::now();
        delete run.Anim;
        // The limit is half the length of one pass, so a destructor that waited for the pass to
        // finish would fail.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, 10s);
        const std::size_t writes = run.Log.size();
        PumpFor(50);
        // No write may follow the destructor, not even one that was already queued for the main
        // thread.
        EXPECT_EQ(run.Log.size(), writes);
    }
}
