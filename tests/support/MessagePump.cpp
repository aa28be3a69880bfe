#include "MessagePump.h"

#include "Cl.Forms.h"

#include <algorithm>

namespace MessagePump {

namespace {

// Also the longest time between two checks of a condition that no message announces (a pixel
// reaching the screen, another process's doing).
constexpr DWORD TimeSlice = 10;

// Runs Serve, then checks Condition, until it holds or TimeoutMs has passed, waiting for the next
// message (or time slice) in between.
bool Loop(void (*Serve)(), const std::function<bool()>& Condition, DWORD TimeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + TimeoutMs;
    for (;;) {
        Serve();
        if (Condition())
            return true;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline)
            return false;
        const DWORD wait = static_cast<DWORD>(std::min<ULONGLONG>(deadline - now, TimeSlice));
        MsgWaitForMultipleObjectsEx(0, nullptr, wait, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
}

void ServeThroughApplication()
{
    Cl::Forms::Application->ProcessMessages();
}

bool Never()
{
    return false;
}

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
    return Loop(PumpPending, Condition, TimeoutMs);
}

bool ServeUntil(const std::function<bool()>& Condition, DWORD TimeoutMs)
{
    return Loop(ServeThroughApplication, Condition, TimeoutMs);
}

void PumpFor(DWORD Milliseconds)
{
    Loop(PumpPending, Never, Milliseconds);
}

void ServeFor(DWORD Milliseconds)
{
    Loop(ServeThroughApplication, Never, Milliseconds);
}

bool PaintNow(HWND Window)
{
    // Nothing is invalidated here, so only areas already waiting for paint are drawn.
    RedrawWindow(Window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    PumpPending();
    return !GetUpdateRect(Window, nullptr, FALSE);
}

} // namespace MessagePump
