/*
 * Creates a native window whose procedure records input messages in arrival order, for tests to
 * query afterwards. The constructor creates it under the default procedure, then attaches the
 * object and switches to WindowProc, which passes messages on to the object's handler. From there
 * input is recorded and mostly still given to the system's default handling, while painting,
 * erasing and closing are answered here. Records grow only as messages are dispatched, so a test
 * has to pump between sending input and looking at them.
 */
#include "ScreenSupportTestWindow.h"

#include "MessagePump.h"

#include <windowsx.h>

namespace ScreenSupportTests {

namespace {

const wchar_t* const ClassName = L"ScreenSupportTestWindow";

// The static local runs the registration on the first call only; later windows reuse the class. A
// failed registration shows up as a failed window creation.
void RegisterOnce()
{
    static const bool registered = [] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof(wc);
        // Without this style Windows sends a second plain press and no WM_LBUTTONDBLCLK.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.lpszClassName = ClassName;
        return RegisterClassExW(&wc) != 0;
    }();
    (void)registered;
}

// The wheel is left out because the handler lists it by itself; its lParam holds screen
// coordinates, unlike those of the button and move messages.
bool IsMouseMessage(UINT message)
{
    return message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && message != WM_MOUSEWHEEL;
}

} // namespace

TTestWindow::TTestWindow(POINT ClientOrigin, SIZE ClientSize, COLORREF Fill, TPainter Painter, DWORD Style)
    : FFill(Fill), FPainter(std::move(Painter))
{
    RegisterOnce();
    const DWORD style = Style;
    RECT frame{ClientOrigin.x, ClientOrigin.y, ClientOrigin.x + ClientSize.cx, ClientOrigin.y + ClientSize.cy};
    AdjustWindowRectExForDpi(&frame, style, FALSE, WS_EX_TOPMOST, GetDpiForSystem());
    FWindow.Reset(CreateWindowExW(WS_EX_TOPMOST, ClassName, L"Screen support test", style, frame.left, frame.top,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  GetModuleHandleW(nullptr), nullptr));
    // The object then exists with a null Handle(), which a test can check.
    if (!FWindow)
        return;
    // The object pointer goes in before the procedure that reads it. The window keeps this
    // address, so the object must stay where it is; its copying is deleted.
    SetWindowLongPtrW(FWindow.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    SetWindowLongPtrW(FWindow.Get(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TTestWindow::WindowProc));
    // The frame's size is the window manager's business: the client area is put where it was asked.
    RECT client{};
    GetClientRect(FWindow.Get(), &client);
    POINT origin{0, 0};
    ClientToScreen(FWindow.Get(), &origin);
    RECT bounds{};
    GetWindowRect(FWindow.Get(), &bounds);
    // Shifts and resizes by the difference between asked and got. If the client was to start at x
    // = 200 but starts at 203, the window moves 3 to the left; a client 2 too narrow makes the
    // window 2 wider.
    SetWindowPos(FWindow.Get(), nullptr, bounds.left + ClientOrigin.x - origin.x,
                 bounds.top + ClientOrigin.y - origin.y, bounds.right - bounds.left + ClientSize.cx - client.right,
                 bounds.bottom - bounds.top + ClientSize.cy - client.bottom, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(FWindow.Get(), SW_SHOW);
    MessagePump::PaintNow(FWindow.Get());
}

// The pointer leads into the list of records, so it is good only until another message is recorded
// or the list is cleared.
const TReceived* TTestWindow::Find(UINT Message) const
{
    for (const auto& received : FReceived)
        if (received.Message == Message)
            return &received;
    return nullptr;
}

int TTestWindow::Count(UINT Message) const
{
    int count = 0;
    for (const auto& received : FReceived)
        count += received.Message == Message;
    return count;
}

std::wstring TTestWindow::Characters() const
{
    std::wstring text;
    for (const auto& received : FReceived)
        if (received.Message == WM_CHAR)
            text += static_cast<wchar_t>(received.WParam);
    return text;
}

// The pointer is read before WM_NCDESTROY clears it, so that last message still reaches the
// object, and anything later falls back to the default procedure.
LRESULT CALLBACK TTestWindow::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TTestWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY)
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return self ? self->Handle(message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

LRESULT TTestWindow::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HWND window = FWindow.Get() ? FWindow.Get() : nullptr;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paint;
        const HDC dc = BeginPaint(window, &paint);
        RECT client{};
        GetClientRect(window, &client);
        if (FPainter) {
            FPainter(dc, client);
        } else {
            Cl::Handles::TGdiObject brush(CreateSolidBrush(FFill));
            FillRect(dc, &client, static_cast<HBRUSH>(brush.Get()));
        }
        EndPaint(window, &paint);
        return 0;
    }
    // Claims the erasing as done, because WM_PAINT covers the client itself; a painter has to fill
    // its own background.
    case WM_ERASEBKGND:
        return 1;
    case WM_CLOSE:
        // Alt+F4 is to be seen, not obeyed: the test closes the window itself.
        FReceived.push_back({message, wParam, {}, false, false});
        return 0;
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
    case WM_MOUSEWHEEL:
        // GetKeyState gives the keys as of the message being handled, so the modifiers fit the
        // message even if it is handled late. For key messages the point is just the bits of
        // lParam and has no meaning.
        FReceived.push_back({message,
                             wParam,
                             {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                             GetKeyState(VK_SHIFT) < 0,
                             GetKeyState(VK_CONTROL) < 0});
        // Goes on to the default procedure, which is what turns Alt+F4 into WM_CLOSE.
        break;
    default:
        if (IsMouseMessage(message))
            FReceived.push_back({message,
                                 wParam,
                                 {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)},
                                 GetKeyState(VK_SHIFT) < 0,
                                 GetKeyState(VK_CONTROL) < 0});
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace ScreenSupportTests
