/*
 * Turns pointer and key actions into batches of INPUT records and hands each batch to SendInput in
 * one call. Pointer actions convert the client point to the screen, then to absolute units, and
 * put the move first, so the button or wheel event lands at the new position. The result tells
 * that the system took the events, not that a window has handled them.
 */
#include "SyntheticInput.h"

#include "MessagePump.h"

#include <vector>

namespace SyntheticInput {

namespace {

// One call for the whole batch keeps other input from slipping in between its events. SendInput
// returns how many events it inserted, so a partly accepted batch counts as failure.
bool Send(std::vector<INPUT> inputs)
{
    return SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)) == inputs.size();
}

INPUT MouseInput(DWORD flags, LONG dx = 0, LONG dy = 0, DWORD data = 0)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dx = dx;
    input.mi.dy = dy;
    input.mi.mouseData = data;
    input.mi.dwFlags = flags;
    return input;
}

// Absolute input is in 1/65536 of the virtual screen; the middle of the pixel's span maps back to
// the pixel under every rounding the system may use.
LONG Normalised(LONG coordinate, int origin, int extent)
{
    // With origin 0 and extent 1024, pixel 10 gives 21 * 65536 / 2048 = 672, the middle of its
    // span 640 to 704. Subtracting the origin serves monitors left of or above the primary one,
    // whose coordinates are negative. The 64-bit factors matter: the product passes 32 bits from
    // pixel 16384 on.
    return static_cast<LONG>(((2LL * (coordinate - origin) + 1) * 65536) / (2LL * extent));
}

INPUT MoveInput(POINT screen)
{
    return MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_VIRTUALDESK,
                      Normalised(screen.x, GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_CXVIRTUALSCREEN)),
                      Normalised(screen.y, GetSystemMetrics(SM_YVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)));
}

DWORD DownFlag(TButton button)
{
    switch (button) {
    case TButton::Right:
        return MOUSEEVENTF_RIGHTDOWN;
    case TButton::Middle:
        return MOUSEEVENTF_MIDDLEDOWN;
    case TButton::Left:
        break;
    }
    return MOUSEEVENTF_LEFTDOWN;
}

DWORD UpFlag(TButton button)
{
    switch (button) {
    case TButton::Right:
        return MOUSEEVENTF_RIGHTUP;
    case TButton::Middle:
        return MOUSEEVENTF_MIDDLEUP;
    case TButton::Left:
        break;
    }
    return MOUSEEVENTF_LEFTUP;
}

// These keys share scan codes with the numeric keypad or with the left Alt and Ctrl; the extended
// flag tells them apart.
bool Extended(WORD key)
{
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_INSERT:
    case VK_DELETE:
    case VK_RMENU:
    case VK_RCONTROL:
        return true;
    default:
        return false;
    }
}

INPUT KeyInput(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = (up ? KEYEVENTF_KEYUP : 0) | (Extended(key) ? KEYEVENTF_EXTENDEDKEY : 0);
    return input;
}

} // namespace

POINT ScreenPoint(HWND Window, POINT ClientPoint)
{
    ClientToScreen(Window, &ClientPoint);
    return ClientPoint;
}

bool MoveTo(HWND Window, POINT ClientPoint)
{
    return Send({MoveInput(ScreenPoint(Window, ClientPoint))});
}

bool Click(HWND Window, POINT ClientPoint, TButton Button)
{
    return Send(
        {MoveInput(ScreenPoint(Window, ClientPoint)), MouseInput(DownFlag(Button)), MouseInput(UpFlag(Button))});
}

// Both clicks travel in one batch without a move between them, so they fall within the system's
// double-click time and distance.
bool DoubleClick(HWND Window, POINT ClientPoint, TButton Button)
{
    return Send({MoveInput(ScreenPoint(Window, ClientPoint)), MouseInput(DownFlag(Button)), MouseInput(UpFlag(Button)),
                 MouseInput(DownFlag(Button)), MouseInput(UpFlag(Button))});
}

bool ButtonDown(HWND Window, POINT ClientPoint, TButton Button)
{
    return Send({MoveInput(ScreenPoint(Window, ClientPoint)), MouseInput(DownFlag(Button))});
}

bool ButtonUp(HWND Window, POINT ClientPoint, TButton Button)
{
    return Send({MoveInput(ScreenPoint(Window, ClientPoint)), MouseInput(UpFlag(Button))});
}

bool Wheel(HWND Window, POINT ClientPoint, int Delta)
{
    // A negative Delta wraps in the cast, -120 to 0xFFFFFF88, and the system reads it back as
    // signed.
    return Send(
        {MoveInput(ScreenPoint(Window, ClientPoint)), MouseInput(MOUSEEVENTF_WHEEL, 0, 0, static_cast<DWORD>(Delta))});
}

// Modifiers go up in the reverse of the order they went down: {VK_CONTROL, VK_SHIFT} with 'A'
// sends Ctrl, Shift, A down, then A, Shift, Ctrl up.
bool PressKey(WORD VirtualKey, std::initializer_list<WORD> Modifiers)
{
    std::vector<INPUT> inputs;
    for (WORD modifier : Modifiers)
        inputs.push_back(KeyInput(modifier, false));
    inputs.push_back(KeyInput(VirtualKey, false));
    inputs.push_back(KeyInput(VirtualKey, true));
    for (auto modifier = std::rbegin(Modifiers); modifier != std::rend(Modifiers); ++modifier)
        inputs.push_back(KeyInput(*modifier, true));
    return Send(std::move(inputs));
}

bool KeyDown(WORD VirtualKey)
{
    return Send({KeyInput(VirtualKey, false)});
}

bool KeyUp(WORD VirtualKey)
{
    return Send({KeyInput(VirtualKey, true)});
}

// With KEYEVENTF_UNICODE the scan field carries a UTF-16 unit and the virtual key stays 0. A
// character beyond 16 bits goes out as its two surrogates, one after the other.
bool TypeText(const std::wstring& Text)
{
    std::vector<INPUT> inputs;
    for (wchar_t c : Text)
        for (bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = c;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    return Send(std::move(inputs));
}

bool BringToForeground(HWND Window, DWORD TimeoutMs)
{
    SetForegroundWindow(Window);
    SetActiveWindow(Window);
    SetFocus(Window);
    // Success is judged by the foreground window alone; the results of the three calls above are
    // not looked at.
    return MessagePump::PumpUntil([Window] { return GetForegroundWindow() == Window; }, TimeoutMs);
}

} // namespace SyntheticInput
