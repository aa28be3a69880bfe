#pragma once
// Fixtures for the framework's forms on the screen: the application and the theme manager (held in
// the light theme unless a test sets the desktop's theme), the screen lock, and input scripts that
// go on while the system runs a modal loop of its own (a window being moved, a modal form).

#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Lumo.ThemeManager.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>

namespace FormTests {

// Steps run one per tick of a class-library timer; a step that returns false is tried again on
// the next tick.
class TInputScript {
public:
    explicit TInputScript(std::deque<std::function<bool()>> Steps, UINT Interval = 30) : FSteps(std::move(Steps))
    {
        FTimer.SetInterval(Interval);
        FTimer.SetOnTimer([this](Cl::Classes::TObject*) {
            if (!FSteps.empty() && FSteps.front()())
                FSteps.pop_front();
            if (FSteps.empty())
                FTimer.SetEnabled(false);
        });
    }
    bool Done() const { return FSteps.empty(); }

private:
    std::deque<std::function<bool()>> FSteps;
    Cl::ExtCtrls::TTimer FTimer{nullptr};
};

inline std::function<bool()> Step(std::function<void()> Action)
{
    return [Action] {
        Action();
        return true;
    };
}

// Application and theme manager for one test; ForceLight unless the test follows the desktop.
class FormEnvironment {
public:
    explicit FormEnvironment(bool FollowDesktop = false)
    {
        Cl::Forms::InitApplication();
        // The manager reads the desktop's theme while it starts; the theme tests of other processes
        // change those values only while they hold this mutex (a test that holds it already, through
        // ThemeSettings, takes it again).
        HANDLE mutex = CreateMutexW(nullptr, FALSE, L"Local\\QuillsUninstallerThemeRegistryTests");
        const DWORD wait = mutex ? WaitForSingleObject(mutex, 60000) : WAIT_FAILED;
        Lumo::ThemeManager::InitializeUnit();
        if (!FollowDesktop)
            Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
        if (wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED)
            ReleaseMutex(mutex);
        if (mutex)
            CloseHandle(mutex);
    }
    FormEnvironment(const FormEnvironment&) = delete;
    FormEnvironment& operator=(const FormEnvironment&) = delete;
    ~FormEnvironment() { Lumo::ThemeManager::FinalizeUnit(); }
};

// Serves the thread's messages through the application's loop (which also tells the hint manager
// where the pointer is) until Condition holds; false on time-out.
inline bool PumpApplicationUntil(const std::function<bool()>& Condition, DWORD TimeoutMs = 5000)
{
    const ULONGLONG until = GetTickCount64() + TimeoutMs;
    while (!Condition()) {
        if (GetTickCount64() > until)
            return false;
        Cl::Forms::Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

// The colour of one screen pixel, once what was drawn has reached the screen.
inline COLORREF ScreenPixel(POINT At)
{
    GdiFlush();
    MessagePump::PumpPending();
    return ScreenCapture::CaptureScreen(RECT{At.x, At.y, At.x + 1, At.y + 1}).Pixel(0, 0);
}

inline POINT Centre(const RECT& Rect)
{
    return POINT{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
}

} // namespace FormTests
