// The screen lock: while one process holds it, no other process gets it; it comes free when the
// holder lets go. Inside a process it nests, so a fixture and its test can both ask for it.
#include "ScreenLock.h"

#include "Cl.Handles.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using ScreenLock::TScreenLock;

constexpr int ChildGotTheLock = 3;
constexpr int ChildWasKeptOut = 4;

// Runs this test program again with only one of the child cases below; its exit code says what it
// got.
DWORD RunChild(const wchar_t* ChildCase)
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(path) +
                           L"\" --gtest_also_run_disabled_tests --gtest_filter=ScreenLockChild.DISABLED_" + ChildCase;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                        &info))
        return 0;
    const Cl::Handles::TKernelHandle process(info.hProcess);
    const Cl::Handles::TKernelHandle thread(info.hThread);
    if (WaitForSingleObject(process.Get(), 120000) != WAIT_OBJECT_0)
        return 0;
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    return code;
}

TEST(ScreenLockTest, OneProcessAtATimeAndNestedInside)
{
    auto outer = std::make_unique<TScreenLock>();
    ASSERT_TRUE(outer->Held());
    {
        TScreenLock inner(100);
        EXPECT_TRUE(inner.Held()) << "the process already holds the screen";
    }
    // The inner holder going must not let the screen go while the outer one still holds it.
    EXPECT_EQ(RunChild(L"TriesTheLockBriefly"), static_cast<DWORD>(ChildWasKeptOut));
    outer.reset();
    // Other test processes may take their turn first; the child waits for its own.
    EXPECT_EQ(RunChild(L"WaitsForTheLock"), static_cast<DWORD>(ChildGotTheLock));
}

TEST(ScreenLockChild, DISABLED_TriesTheLockBriefly)
{
    const TScreenLock lock(200);
    std::exit(lock.Held() ? ChildGotTheLock : ChildWasKeptOut);
}

TEST(ScreenLockChild, DISABLED_WaitsForTheLock)
{
    const TScreenLock lock(90000);
    std::exit(lock.Held() ? ChildGotTheLock : ChildWasKeptOut);
}

} // namespace
