#pragma once
// Waiting for windows the way a test must: by serving the thread's messages until what the test
// waits for has happened, with a time-out that fails the wait, never by sleeping a fixed time.

#include <windows.h>

#include <functional>

namespace MessagePump {

// Dispatches every message that is waiting for the calling thread now, and returns.
void PumpPending();

// Dispatches the thread's messages (and waits for new ones) until Condition is true, checked
// before the first wait and after every message or time slice; false when TimeoutMs passed first.
bool PumpUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = 5000);

// The same through the class library's loop, as a running program serves its messages (the focused
// control gets its keys first, Tab navigates): for tests of forms and controls.
bool ServeUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = 5000);

// Paints whatever is invalid in Window and its children now and serves the messages waiting; true
// when nothing is left to paint. (A queue that never empties, a control's animation timer say, is
// no reason to wait.)
bool PaintNow(HWND Window);

} // namespace MessagePump
