#pragma once
// Waiting for windows the way a test must: by serving the thread's messages until what the test
// waits for has happened, with a time-out that fails the wait, never by sleeping a fixed time.

#include <windows.h>

#include <functional>

namespace MessagePump {

// How long a test waits for what it expects before it fails: ample for a loaded machine, and only
// ever reached when the expected thing does not happen at all.
constexpr DWORD HangLimitMs = 10000;

// Dispatches every message that is waiting for the calling thread now, and returns.
void PumpPending();

// Dispatches the thread's messages (and waits for new ones) until Condition is true, checked
// before the first wait and after every message or time slice; false when TimeoutMs passed first.
// Calls that workers synchronize to the main thread arrive as messages and run here too.
bool PumpUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = HangLimitMs);

// The same through the class library's loop, as a running program serves its messages (the focused
// control gets its keys first, Tab navigates, the hint manager sees the pointer): for tests of forms
// and controls.
bool ServeUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = HangLimitMs);

// Serve the messages for Milliseconds whatever happens: only for checking that something does not
// happen meanwhile, or for letting a span of real time pass that the test is about.
void PumpFor(DWORD Milliseconds);
void ServeFor(DWORD Milliseconds);

// Paints whatever is invalid in Window and its children now and serves the messages waiting; true
// when nothing is left to paint. (A queue that never empties, a control's animation timer say, is
// no reason to wait.)
bool PaintNow(HWND Window);

} // namespace MessagePump
