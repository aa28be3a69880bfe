// Restarting a window timer's interval.
#include "Lumo.Graphics.h"

#include "Cl.ExtCtrls.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>

namespace {

using Cl::ExtCtrls::TTimer;

struct TTicks {
    int Count = 0;
    ULONGLONG First = 0;
    Cl::Classes::TNotifyEvent Handler()
    {
        return [this](Cl::Classes::TObject*) {
            if (Count++ == 0)
                First = GetTickCount64();
        };
    }
};

TEST(ResetTimer, ADueTimerWaitsAWholeIntervalAgain)
{
    // Both timers are overdue when the messages are next looked at; only the reset one waits.
    constexpr DWORD interval = 300;
    TTimer reset(nullptr), untouched(nullptr);
    TTicks resetTicks, untouchedTicks;
    reset.SetInterval(interval);
    untouched.SetInterval(interval);
    reset.SetOnTimer(resetTicks.Handler());
    untouched.SetOnTimer(untouchedTicks.Handler());
    Sleep(interval + interval / 2);

    const ULONGLONG resetAt = GetTickCount64();
    Lumo::Graphics::ResetTimer(&reset);
    EXPECT_TRUE(reset.Enabled());
    EXPECT_EQ(reset.Interval(), interval);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return resetTicks.Count > 0; })) << "the reset timer never fired";

    EXPECT_GE(untouchedTicks.Count, 1) << "the timer left alone fired first, as it was due";
    EXPECT_LE(untouchedTicks.First, resetTicks.First);
    // Half the interval leaves room for the system timer's granularity; firing at once would be 0.
    EXPECT_GE(resetTicks.First - resetAt, interval / 2);
}

TEST(ResetTimer, ADisabledTimerIsStarted)
{
    TTimer timer(nullptr);
    TTicks ticks;
    timer.SetInterval(20);
    timer.SetOnTimer(ticks.Handler());
    timer.SetEnabled(false);

    Lumo::Graphics::ResetTimer(&timer);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return ticks.Count > 0; })) << "the timer never fired";
}

} // namespace
