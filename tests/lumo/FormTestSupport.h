#pragma once
// Fixtures for the framework's forms on the screen: the application and the theme manager (held in
// the light theme unless a test sets the desktop's theme), the screen lock, and input scripts that
// go on while the system runs a modal loop of its own (a window being moved, a modal form).

#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Lumo.ThemeManager.h"

#include "InputScript.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>

namespace FormTests {

using InputScript::Step;
using InputScript::TInputScript;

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
