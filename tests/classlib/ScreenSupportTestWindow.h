#pragma once
// A plain top-level Win32 window for the tests of the screen support: it paints what the test
// gives it and remembers the input messages it gets, with the client point and the modifier keys
// down at the time.

#include "Cl.Handles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace ScreenSupportTests {

struct TReceived {
    UINT Message = 0;
    WPARAM WParam = 0;
    POINT Point{}; // client coordinates for mouse messages
    bool Shift = false;
    bool Control = false;
};

class TTestWindow {
public:
    using TPainter = std::function<void(HDC, const RECT&)>;

    // A visible, topmost window with the client size given, its client area at ClientOrigin on the
    // screen, painted by Painter (a plain fill of Fill when there is none). A popup by default: a
    // framed window has a least width.
    TTestWindow(POINT ClientOrigin, SIZE ClientSize, COLORREF Fill, TPainter Painter = {}, DWORD Style = WS_POPUP);
    TTestWindow(const TTestWindow&) = delete;
    TTestWindow& operator=(const TTestWindow&) = delete;

    HWND Handle() const { return FWindow.Get(); }
    const std::vector<TReceived>& Received() const { return FReceived; }
    void ClearReceived() { FReceived.clear(); }
    // The first message of that kind received, or null.
    const TReceived* Find(UINT Message) const;
    int Count(UINT Message) const;
    std::wstring Characters() const;

private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT Handle(UINT, WPARAM, LPARAM);

    COLORREF FFill;
    TPainter FPainter;
    std::vector<TReceived> FReceived;
    Cl::Handles::TWindowHandle FWindow;
};

} // namespace ScreenSupportTests
