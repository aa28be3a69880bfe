/*
 * Keeps the calling thread's messages flowing while a test waits. Both waits loop alike: serve the
 * queue, test the condition, compare with the deadline, then sleep until input or a short slice
 * ends. One dispatches directly, the other through the library's Application. The condition comes
 * before the deadline, so a time-out of 0 still gets one full pass.
 */
#include "MessagePump.h"

#include "Cl.Forms.h"

#include <algorithm>

namespace MessagePump {

namespace {

// Also the longest time between two checks of a condition that no message announces (a pixel
// reaching the screen, another process's doing).
constexpr DWORD TimeSlice = 10;

} // namespace

void PumpPending()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool PumpUntil(const std::function<bool()>& Condition, DWORD TimeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + TimeoutMs;
    for (;;) {
        PumpPending();
        if (Condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        // Never sleeps past the deadline: 4 ms left waits 4, 300 left waits 10.
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, TimeSlice));
        // MWMO_INPUTAVAILABLE also wakes for input that was seen earlier but is still queued.
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

bool PaintNow(HWND Window)
{
    // Nothing is invalidated here, so only areas already waiting for paint are drawn.
    RedrawWindow(Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
    return !GetUpdateRect(Window, nullptr, FALSE);
}

bool ServeUntil(const std::function<bool()>& Condition, DWORD TimeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + TimeoutMs;
    for (;;) {
        Cl::Forms::Application->ProcessMessages();
        if (Condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        MsgWaitForMultipleObjectsEx(0, nullptr, 5, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

} // namespace MessagePump
