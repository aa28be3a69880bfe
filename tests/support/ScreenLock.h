#pragma once
// The screen, the pointer and the keyboard focus are one for every test process on the display,
// the 96 dpi and the 144 dpi prefix alike, and CTest runs tests side by side. A test that shows a
// window to read its pixels or to send it real input holds this lock from before it shows the
// window until it has closed it: then no other test's window covers it, moves the pointer or takes
// the focus meanwhile.
//
// The lock is a byte range of a file beside the test executable: Wine keeps such locks as POSIX
// locks, so they hold across Wine servers, and they end with the process that held them. Within
// one process the lock nests: a fixture and the test inside it may both ask for it, and the
// process keeps the screen until the outermost holder lets go.
//
// Asking for the lock is what marks a test as one that needs the screen: in a run that leaves the
// screen out (TESTS_WITHOUT_SCREEN=1, as tools/test-clang.sh runs the tests) the test is skipped
// there and then, before it shows anything.

#include <windows.h>

namespace ScreenLock {

class TScreenLock {
public:
    // Waits up to TimeoutMs for the lock; Held() tells whether it came (in a run that leaves the
    // screen out it skips the running test instead). The default leaves room for a queue of
    // window tests ahead (the end-to-end scenarios hold the screen for many seconds each) and ends
    // well inside a test's own time limit.
    explicit TScreenLock(DWORD TimeoutMs = 240000);
    TScreenLock(const TScreenLock&) = delete;
    TScreenLock& operator=(const TScreenLock&) = delete;
    ~TScreenLock();

    bool Held() const { return FHeld; }

private:
    bool FHeld = false;
};

} // namespace ScreenLock
