// The window's step runner: a step runs off the calling thread, with COM ready for its shell links,
// is seen as running until it has ended, and what escapes from it reaches the caller.
#include "StepRunner.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

using App::TStepRunner;

TEST(StepRunner, AStepRunsOnAWorkerWithComAndIsBusyUntilItHasEnded)
{
    Cl::Handles::TKernelHandle release(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    std::atomic<DWORD> thread{0};
    std::atomic<HRESULT> com{E_FAIL};
    TStepRunner runner;
    EXPECT_FALSE(runner.Busy());
    runner.Start([&] {
        thread = GetCurrentThreadId();
        // Already initialised on this thread: the call only counts up (and is undone at once).
        com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (SUCCEEDED(com.load()))
            CoUninitialize();
        WaitForSingleObject(release.Get(), 10000);
    });
    EXPECT_TRUE(runner.Busy());
    Sleep(100);
    EXPECT_TRUE(runner.Busy()) << "the step has not ended yet";
    SetEvent(release.Get());
    runner.Wait();
    EXPECT_FALSE(runner.Busy());
    EXPECT_NE(thread.load(), GetCurrentThreadId());
    EXPECT_EQ(com.load(), S_FALSE);
}

TEST(StepRunner, WhatEscapesFromAStepIsRaisedByWaitOnceAndTheNextStepRuns)
{
    TStepRunner runner;
    runner.Start([] { throw Cl::SysUtils::EInOutError(L"disk gone"); });
    EXPECT_THROW(runner.Wait(), Cl::SysUtils::EInOutError);
    EXPECT_NO_THROW(runner.Wait());
    std::atomic<bool> ran{false};
    runner.Start([&] { ran = true; });
    runner.Wait();
    EXPECT_TRUE(ran.load());
}

TEST(StepRunner, ItsEndWaitsForTheRunningStep)
{
    std::atomic<bool> ended{false};
    {
        TStepRunner runner;
        runner.Start([&] {
            Sleep(200);
            ended = true;
        });
    }
    EXPECT_TRUE(ended.load());
}
