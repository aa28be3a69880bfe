#pragma once
// Real input for tests, through SendInput: the system moves the pointer, finds the window under it
// and routes the keys to the focused window, as it does for a person (Wine under Xvfb included).
// Input is asynchronous: after sending, a test serves its messages until the effect it expects has
// arrived (MessagePump::PumpUntil). Tests that send input hold a ScreenLock::TScreenLock.

#include <windows.h>

#include <initializer_list>
#include <string>

namespace SyntheticInput {

enum class TButton { Left, Right, Middle };

// A client point of Window in screen coordinates.
POINT ScreenPoint(HWND Window, POINT ClientPoint);

// Moves the pointer onto the client point.
bool MoveTo(HWND Window, POINT ClientPoint);
// Moves there, then presses and releases the button.
bool Click(HWND Window, POINT ClientPoint, TButton Button = TButton::Left);
bool DoubleClick(HWND Window, POINT ClientPoint, TButton Button = TButton::Left);
// Moves there and presses (or releases) only, for drags and held buttons.
bool ButtonDown(HWND Window, POINT ClientPoint, TButton Button = TButton::Left);
bool ButtonUp(HWND Window, POINT ClientPoint, TButton Button = TButton::Left);
// Moves there and turns the wheel by Delta (WHEEL_DELTA, 120, is one notch; positive is away from
// the user).
bool Wheel(HWND Window, POINT ClientPoint, int Delta);

// Presses and releases a key (a virtual-key code: VK_TAB, VK_RETURN, VK_SPACE, VK_ESCAPE, 'A' ...)
// while holding the modifiers (VK_SHIFT, VK_CONTROL, VK_MENU), e.g. PressKey(VK_F4, {VK_MENU}).
bool PressKey(WORD VirtualKey, std::initializer_list<WORD> Modifiers = {});
bool KeyDown(WORD VirtualKey);
bool KeyUp(WORD VirtualKey);
// Types the text as characters (WM_CHAR, no key codes).
bool TypeText(const std::wstring& Text);

// Makes Window the foreground window with the keyboard focus and waits (serving messages) until
// the system says so; false on time-out. Keys go to the foreground window only.
bool BringToForeground(HWND Window, DWORD TimeoutMs = 5000);

} // namespace SyntheticInput
