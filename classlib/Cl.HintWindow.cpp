/*
 * Decides when the hint for the control under the pointer appears, and draws the window that shows
 * it. MouseMessage looks up that control, remembers it in FHintControl and starts the pause timer;
 * PauseElapsed checks the pointer once more and ShowHintWindow then measures, places and shows the
 * text. The hide timer, a click or a key takes the window down but leaves FHintControl set, so the
 * same control stays quiet until the pointer has been elsewhere. CancelHint also forgets the
 * control. A free notification clears FHintControl when the control is destroyed.
 */
#include "Cl.HintWindow.h"

#include "Cl.Display.h"

#include <algorithm>

namespace Cl::HintWindow {

using Graphics::RectHeight;
using Graphics::RectWidth;
using Graphics::TCanvas;
using TypInfo::TClassInfoBuilder;

namespace {

// The text's distance from the window's edges.
constexpr int TextMarginX = 2;
constexpr int TextMarginY = 2;

} // namespace

// ---- THintWindow ------------------------------------------------------------------------------

const TypInfo::TClassInfo& THintWindow::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<THintWindow>(L"THintWindow", &Controls::TCustomControl::StaticClassInfo())
            .Creatable()
            .Build();
    return info;
}

THintWindow::THintWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetColor(Graphics::clInfoBk);
    SetParentFont(false);
    // The system's font for status and tooltip text.
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    // When the query fails, the font keeps the face and height it had; the text colour below is
    // set either way.
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        Font()->SetName(metrics.lfStatusFont.lfFaceName);
        Font()->SetHeight(metrics.lfStatusFont.lfHeight);
    }
    Font()->SetColor(Graphics::clInfoText);
}

void THintWindow::CreateParams(Controls::TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Replaces the base class's style instead of adding to it: the window is a top-level popup, so
    // a control's clipping or scroll styles must not remain.
    Params.Style = WS_POPUP | WS_BORDER;
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    Params.WindowClassStyle |= CS_SAVEBITS | CS_DROPSHADOW;
}

bool THintWindow::Showing() const
{
    // HandleAllocated comes first, so that asking does not reach for a handle while there is no
    // window.
    return HandleAllocated() && IsWindowVisible(const_cast<THintWindow*>(this)->Handle());
}

void THintWindow::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCHITTEST:
        // The pointer goes through to the control below, whose hint this is.
        Message.Result = HTTRANSPARENT;
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    // The base class does not see this message, so NCPaint alone draws the border. The device
    // context must cover the whole window, which BeginPaint's would not, and has to be released
    // again.
    case WM_NCPAINT: {
        const HWND window = Handle();
        const HDC dc = GetWindowDC(window);
        NCPaint(dc);
        ReleaseDC(window, dc);
        Message.Result = 0;
        return;
    }
    default:
        TCustomControl::WndProc(Message);
        return;
    }
}

void THintWindow::NCPaint(HDC DC)
{
    RECT window;
    GetWindowRect(Handle(), &window);
    // The origin of a window's device context is the window's own corner, so screen coordinates
    // are moved to zero: a window from (300, 200) to (420, 222) gives the frame (0, 0, 120, 22).
    const RECT frame{0, 0, RectWidth(window), RectHeight(window)};
    // The brush belongs to the system and must not be deleted.
    FrameRect(DC, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
}

void THintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = GetClientRect();
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(client);
    canvas->Font()->Assign(Font());
    canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
    // The bottom edge has no margin taken off because CalcHintRect adds none for the border there.
    // Text of 100 by 15 gives a window of 106 by 19, a client area of 104 by 17, and here exactly
    // 100 by 15 again.
    TRect text{client.left + TextMarginX, client.top + TextMarginY, client.right - TextMarginX, client.bottom};
    using enum Graphics::TTextFormats;
    canvas->TextRect(text, Caption(), {tfLeft, tfWordBreak, tfNoPrefix});
    canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsSolid);
}

TRect THintWindow::CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData)
{
    (void)AData;
    TCanvas* canvas = Canvas();
    // Measuring needs the same font and the same wrapping flags as Paint, or the text would wrap
    // differently once drawn.
    canvas->Font()->Assign(Font());
    TRect rect{0, 0, MaxWidth, 0};
    using enum Graphics::TTextFormats;
    canvas->TextRect(rect, AHint, {tfCalcRect, tfLeft, tfWordBreak, tfNoPrefix});
    // The margins and the border on each side.
    rect.right += 2 * TextMarginX + 2;
    rect.bottom += 2 * TextMarginY;
    return rect;
}

void THintWindow::ActivateHint(TRect Rect, const std::wstring& AHint)
{
    SetCaption(AHint);
    // Kept on the monitor the hint is for.
    const TRect work = Display::MonitorFromRect(Rect).WorkareaRect;
    // Taken before the rectangle is moved, since changing left or top alone would change what
    // these return.
    const int width = RectWidth(Rect), height = RectHeight(Rect);
    // The left edge is applied last, so a hint wider than the work area keeps its beginning
    // visible. With a work area from 0 to 1920, a hint 200 wide at 1800 moves to 1720.
    Rect.left = std::max(std::min(static_cast<int>(Rect.left), static_cast<int>(work.right) - width),
                         static_cast<int>(work.left));
    Rect.top = std::max(std::min(static_cast<int>(Rect.top), static_cast<int>(work.bottom) - height),
                        static_cast<int>(work.top));
    SetBounds(Rect.left, Rect.top, width, height);
    SetWindowPos(Handle(), HWND_TOPMOST, Rect.left, Rect.top, width, height, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // The text may have changed while size and place stayed the same, which by itself would cause
    // no repaint.
    Invalidate();
}

void THintWindow::ReleaseHandle()
{
    if (HandleAllocated())
        ShowWindow(Handle(), SW_HIDE);
    DestroyHandle();
}

std::wstring GetShortHint(const std::wstring& Hint)
{
    // "Save|Saves the file" gives "Save". A hint that begins with the bar gives an empty text, and
    // MouseMessage then shows no window.
    const size_t bar = Hint.find(L'|');
    return bar == std::wstring::npos ? Hint : Hint.substr(0, bar);
}

std::wstring GetLongHint(const std::wstring& Hint)
{
    // Only the first bar divides: "a|b|c" gives "b|c".
    const size_t bar = Hint.find(L'|');
    return bar == std::wstring::npos ? Hint : Hint.substr(bar + 1);
}

// ---- THintManager -----------------------------------------------------------------------------

const TypInfo::TClassInfo& THintManager::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<THintManager>(L"THintManager", &TComponent::StaticClassInfo()).Build();
    return info;
}

THintManager::THintManager(TComponent* AOwner)
    : TComponent(AOwner), FHintWindowClass(&THintWindow::StaticClassInfo()),
      FPauseTimer(std::make_unique<ExtCtrls::TTimer>(nullptr)), FHideTimer(std::make_unique<ExtCtrls::TTimer>(nullptr))
{
    // The timers have no owner component; the unique pointers hold them. Their handlers capture
    // this, so they must not outlive the manager.
    FPauseTimer->SetEnabled(false);
    FPauseTimer->SetOnTimer([this](Classes::TObject*) { PauseElapsed(); });
    FHideTimer->SetEnabled(false);
    FHideTimer->SetOnTimer([this](Classes::TObject*) { HideHintWindow(); });
}

THintManager::~THintManager()
{
    Destroying();
    // The timers go first so that no tick reaches a half-destroyed manager. From here on nothing
    // may call HideHintWindow or CancelHint, which use them.
    FPauseTimer.reset();
    FHideTimer.reset();
    SetHintControl(nullptr);
    FHintWindow.reset();
}

void THintManager::SetShowHint(bool value)
{
    FShowHint = value;
    if (!value)
        CancelHint();
}

void THintManager::SetHintWindowClass(const TypInfo::TClassInfo& value)
{
    // Only the address of the class information is kept, so it must live as long as the manager. A
    // window of the former class is replaced when the next hint shows.
    if (!value.InheritsFrom(THintWindow::StaticClassInfo()) || !value.IsCreatable())
        throw SysUtils::EInvalidOperation(L"Class " + value.ClassName() + L" is not a hint window that can be created");
    FHintWindowClass = &value;
}

THintWindow* THintManager::ActiveHintWindow() const
{
    return FHintWindow && FHintWindow->Showing() ? FHintWindow.get() : nullptr;
}

TControl* THintManager::ControlAtPointer()
{
    POINT point;
    if (!GetCursorPos(&point))
        return nullptr;
    Controls::TWinControl* windowed = Controls::TWinControl::FindControl(WindowFromPoint(point));
    if (!windowed)
        return nullptr;
    // A graphic control has no window of its own, so the system finds only its parent; the parent
    // is then asked for the child at that point, in client coordinates.
    POINT client = point;
    ScreenToClient(windowed->Handle(), &client);
    if (TControl* graphic = windowed->ControlAtPos(client, true, false))
        return graphic;
    return windowed;
}

bool THintManager::ShowsHint(const TControl* Control)
{
    // A control that follows its parent asks the parent now, whatever it was told when it joined.
    const TControl* c = Control;
    while (c->ParentShowHint() && c->Parent())
        c = c->Parent();
    return c->ShowHint();
}

std::wstring THintManager::HintOf(const TControl* Control)
{
    // The text may come from a parent even where ShowsHint was answered by the control itself; the
    // two walks are independent.
    for (const TControl* c = Control; c; c = c->Parent())
        if (!c->Hint().empty())
            return c->Hint();
    return {};
}

void THintManager::SetHintControl(TControl* Control)
{
    if (Control == FHintControl)
        return;
    if (FHintControl)
        FHintControl->RemoveFreeNotification(this);
    FHintControl = Control;
    if (FHintControl)
        FHintControl->FreeNotification(this);
}

void THintManager::Notification(TComponent* AComponent, Classes::TOperation Operation)
{
    if (Operation == Classes::TOperation::opRemove && AComponent == FHintControl) {
        // The control is being destroyed, so the pointer is simply dropped, without the
        // RemoveFreeNotification call that SetHintControl would make on it.
        FHintControl = nullptr;
        FPauseTimer->SetEnabled(false);
        HideHintWindow();
    }
    TComponent::Notification(AComponent, Operation);
}

void THintManager::MouseMessage(const MSG& Msg)
{
    switch (Msg.message) {
    case WM_MOUSEMOVE:
    case WM_NCMOUSEMOVE:
    case WM_MOUSELEAVE:
    case WM_NCMOUSELEAVE:
        break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // The control keeps its place: its hint comes back only after the pointer was elsewhere.
        FPauseTimer->SetEnabled(false);
        HideHintWindow();
        return;
    default:
        return;
    }
    TControl* control = FShowHint ? ControlAtPointer() : nullptr;
    // Movement inside one control does not restart its pause, and does not bring back a hint that
    // has timed out or was clicked away.
    if (control == FHintControl)
        return;
    // Has to be asked before CancelHint takes the window down.
    const bool hintWasUp = ActiveHintWindow() != nullptr;
    CancelHint();
    if (!control || !ShowsHint(control) || GetShortHint(HintOf(control)).empty())
        return;
    SetHintControl(control);
    // From one hint straight to the next control's: the short pause.
    const int pause = hintWasUp ? FHintShortPause : FHintPause;
    // The setters allow 0, which becomes one millisecond here.
    FPauseTimer->SetInterval(static_cast<std::uint32_t>(std::max(pause, 1)));
    FPauseTimer->SetEnabled(true);
}

void THintManager::CancelHint()
{
    FPauseTimer->SetEnabled(false);
    HideHintWindow();
    SetHintControl(nullptr);
}

void THintManager::PauseElapsed()
{
    FPauseTimer->SetEnabled(false);
    // The pointer may have moved on without a message reaching this thread, so its place is
    // checked again.
    if (!FHintControl || ControlAtPointer() != FHintControl) {
        CancelHint();
        return;
    }
    ShowHintWindow();
}

void THintManager::ShowHintWindow()
{
    // Each class has one information object, so comparing addresses is enough. A window of the
    // right class is used again for later hints.
    if (!FHintWindow || &FHintWindow->ClassInfo() != FHintWindowClass) {
        FHintWindow.reset();
        FHintWindow.reset(dynamic_cast<THintWindow*>(FHintWindowClass->CreateInstance(nullptr)));
        if (!FHintWindow)
            return;
    }
    const std::wstring text = GetShortHint(HintOf(FHintControl));
    POINT cursor;
    GetCursorPos(&cursor);
    const TRect work = Display::MonitorFromRect(TRect{cursor.x, cursor.y, cursor.x + 1, cursor.y + 1}).WorkareaRect;
    TRect rect = FHintWindow->CalcHintRect(RectWidth(work), text, nullptr);
    // Below the pointer's arrow.
    const int below = MulDiv(GetSystemMetrics(SM_CYCURSOR), 2, 3);
    // With a cursor 32 high the distance is 21, so a pointer at y = 100 puts the hint's top at
    // 121.
    OffsetRect(&rect, cursor.x, cursor.y + below);
    FHintWindow->ActivateHint(rect, text);
    FHideTimer->SetInterval(static_cast<std::uint32_t>(std::max(FHintHidePause, 1)));
    FHideTimer->SetEnabled(true);
}

void THintManager::HideHintWindow()
{
    // Also makes the hide timer fire only once, as this method is its handler.
    FHideTimer->SetEnabled(false);
    if (FHintWindow && FHintWindow->Showing())
        FHintWindow->ReleaseHandle();
}

void RegisterClasses()
{
    TypInfo::RegisterClass(THintWindow::StaticClassInfo());
}

} // namespace Cl::HintWindow
