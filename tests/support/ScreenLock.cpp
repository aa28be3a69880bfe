#include "ScreenLock.h"

#include "Cl.Handles.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

#include <string>

namespace ScreenLock {

namespace {

std::wstring LockFilePath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, length);
    file.erase(file.find_last_of(L'\\') + 1);
    return file + L"screen.lock";
}

bool TryLock(HANDLE file)
{
    OVERLAPPED range{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != FALSE;
}

bool RunLeavesScreenOut()
{
    wchar_t value[8] = {};
    const DWORD length = GetEnvironmentVariableW(L"TESTS_WITHOUT_SCREEN", value, 8);
    return length == 1 && value[0] == L'1';
}

// GoogleTest records the skip, and the exception ends the test (or its fixture's construction or
// set-up) at once; GoogleTest takes an AssertionException as a result reported already.
[[noreturn]] void SkipTestWithoutScreen()
{
    const char* reason = "needs the screen, which this run leaves out (TESTS_WITHOUT_SCREEN=1)";
    [reason] { GTEST_SKIP() << reason; }();
    throw testing::AssertionException(
        testing::TestPartResult(testing::TestPartResult::kSkip, __FILE__, __LINE__, reason));
}

// The process's hold on the screen: one file lock, counted. Screen tests run on the main thread,
// so the count needs no guard.
struct THold {
    Cl::Handles::TFileHandle File;
    int Count = 0;
};

THold& ProcessHold()
{
    static THold hold;
    return hold;
}

} // namespace

TScreenLock::TScreenLock(DWORD TimeoutMs)
{
    if (RunLeavesScreenOut())
        SkipTestWithoutScreen();
    auto& hold = ProcessHold();
    if (hold.Count > 0) {
        ++hold.Count;
        FHeld = true;
        return;
    }
    if (!hold.File)
        hold.File.Reset(CreateFileW(LockFilePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!hold.File)
        return;
    // A waiting lock would only be woken by its own Wine server; the holder may live in the other
    // prefix's. The lock is tried again while the thread's messages are served.
    FHeld = MessagePump::PumpUntil([&hold] { return TryLock(hold.File.Get()); }, TimeoutMs);
    if (FHeld)
        hold.Count = 1;
}

TScreenLock::~TScreenLock()
{
    if (!FHeld)
        return;
    auto& hold = ProcessHold();
    if (--hold.Count > 0)
        return;
    OVERLAPPED range{};
    UnlockFileEx(hold.File.Get(), 0, 1, 0, &range);
}

} // namespace ScreenLock
