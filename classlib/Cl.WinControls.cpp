#include "Cl.WinControls.h"

#include <windowsx.h>

#include <algorithm>
#include <set>

namespace Cl::Controls {

using SysUtils::EInvalidOperation;
using TypInfo::TClassInfoBuilder;

namespace {

// True for the CM_ and CN_ numbers, from CM_BASE up to but not including CN_BASE + 0x400. They
// mean something only inside this library, so DefaultHandler keeps them away from DefWindowProcW.
bool IsNotification(UINT msg)
{
    return msg >= CM_BASE && msg < CN_BASE + 0x400;
}

// BeginPaint and EndPaint of one WM_PAINT.
class TPaintScope {
public:
    explicit TPaintScope(HWND window) : FWindow(window), FDC(BeginPaint(window, &FPaint)) {}
    TPaintScope(const TPaintScope&) = delete;
    TPaintScope& operator=(const TPaintScope&) = delete;
    ~TPaintScope() { EndPaint(FWindow, &FPaint); }
    HDC DC() const { return FDC; }

private:
    HWND FWindow;
    PAINTSTRUCT FPaint{};
    // Has to stay declared after FPaint: members are initialised in the order of declaration, and
    // BeginPaint writes into FPaint while FDC is being initialised. The other way round, the {} of
    // FPaint would wipe what BeginPaint filled in and EndPaint would get an empty structure.
    HDC FDC;
};

// SaveDC and RestoreDC around drawing that moves the origin or clips.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;
    // Restores to the remembered level instead of just one step back, so states that the drawing
    // saved and left on the stack are dropped too.
    ~TSavedDC() { RestoreDC(FDC, FSaved); }

private:
    HDC FDC;
    int FSaved;
};

// The window procedures currently running; device contexts taken outside WM_PAINT are given back
// when the outermost one returns.
int WindowProcedureDepth = 0;

} // namespace

// ---- TWinControl ------------------------------------------------------------------------------

const TypInfo::TClassInfo& TWinControl::StaticClassInfo()
{
    // Built on the first call and shared from then on. The call to the base class's function
    // inside makes sure that the base description exists first.
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TWinControl>(L"TWinControl", &TControl::StaticClassInfo())
            .Class(L"Padding", TPadding::StaticClassInfo(), &TWinControl::Padding, &TWinControl::SetPadding)
            .Boolean(L"TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop, false)
            .Integer(L"TabOrder", &TWinControl::TabOrder, &TWinControl::SetTabOrder, -1)
            .Method(L"OnEnter", &TWinControl::GetOnEnter, &TWinControl::SetOnEnter)
            .Method(L"OnExit", &TWinControl::GetOnExit, &TWinControl::SetOnExit)
            .Method(L"OnKeyDown", &TWinControl::GetOnKeyDown, &TWinControl::SetOnKeyDown)
            .Method(L"OnKeyUp", &TWinControl::GetOnKeyUp, &TWinControl::SetOnKeyUp)
            .Method(L"OnKeyPress", &TWinControl::GetOnKeyPress, &TWinControl::SetOnKeyPress)
            .Build();
    return info;
}

TWinControl::TWinControl(TComponent* AOwner)
    : TControl(AOwner), FPadding(std::make_unique<TPadding>(this)), FBrush(std::make_unique<TBrush>())
{
    // The colour is set before the OnChange handlers are attached, so construction does not set
    // off BrushChanged and an Invalidate.
    FBrush->SetColor(Color());
    FPadding->OnChange = [this](TObject* Sender) { PaddingChanged(Sender); };
    FBrush->OnChange = [this](TObject* Sender) { BrushChanged(Sender); };
}

TWinControl::~TWinControl()
{
    // Comes before anything that sends messages: once csDestroying is set, StaticWndProc gives
    // window messages to DefWindowProcW and no longer calls WndProc on an object that is half
    // gone.
    Destroying();
    // The form is told while Parent still links this control to it, since GetParentForm could not
    // find the form afterwards. A form does not report its own end to itself.
    if (TWinControl* form = GetParentForm(this); form && form != this)
        form->Perform(CM_FOCUSCHANGED, FocusRemoved, reinterpret_cast<LPARAM>(this));
    DestroyHandle();
    // Children belong to their owner; a parent that goes first only lets go of them.
    for (TControl* child : FControls)
        child->FParent = nullptr;
    FControls.clear();
    FTabList.clear();
    FMouseControl = nullptr;
    FCaptureControl = nullptr;
    // Last, because RemoveControl changes the parent's lists and may make the parent align its
    // remaining children.
    if (Parent())
        Parent()->RemoveControl(this);
}

TWinControl* TWinControl::FindControl(HWND Window)
{
    // The window procedure identifies our windows. GWLP_USERDATA of any other window may hold
    // anything, so it is read as an object pointer only after this test; a null handle gives
    // nullptr as well.
    if (!Window || GetWindowLongPtrW(Window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TWinControl::StaticWndProc))
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        // lpCreateParams is the last argument of CreateWindowExW, which CreateWindowHandle sets to
        // the object itself.
        auto* control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // Known before CreateWindowExW returns: the messages of creation already reach the object.
        *control->FHandle.Receive() = Window;
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    // The object is not attached yet for messages that come ahead of WM_NCCREATE, such as
    // WM_GETMINMAXINFO, and no longer attached after WM_NCDESTROY.
    if (!control)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    TMessage message{Msg, WParam, LParam, 0};
    ++WindowProcedureDepth;
    if (control->ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
        message.Result = DefWindowProcW(Window, Msg, WParam, LParam);
    else
        Classes::GuardedCall(control, [&] { control->WndProc(message); });
    if (Msg == WM_NCDESTROY) {
        // WM_NCDESTROY is the last message of a window. Cutting the link here means that
        // FindControl and late calls no longer reach the object through this handle.
        SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        control->HandleDestroyed();
    }
    // Calls nest: a SetWindowPos inside one handler sends WM_SIZE straight back here, so the depth
    // goes 1, 2, 1, 0. Freeing at depth 1 would take a device context away from the outer handler
    // that may still be drawing with it.
    if (--WindowProcedureDepth == 0)
        TControlCanvas::FreeDeviceContexts();
    return message.Result;
}

// Runs at the end of WM_NCDESTROY, whether the window went through DestroyWnd or together with its
// parent's window. The handle is released and not reset, because there is no window left to
// destroy.
void TWinControl::HandleDestroyed()
{
    // The system destroyed the window (with its parent, or by itself): the object lives on and makes
    // a new one when asked.
    FHandle.Release();
    // Tracking, capture and hover belonged to the old window. Left set, FTrackingMouse would stop
    // UpdateMouseTracking from asking for WM_MOUSELEAVE on the next window.
    FTrackingMouse = false;
    FCaptureControl = nullptr;
    FMouseControl = nullptr;
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    // Without a window, or for a library notification, Message.Result stays as the caller set it.
    if (HandleAllocated() && !IsNotification(Message.Msg))
        Message.Result = DefWindowProcW(FHandle.Get(), Message.Msg, Message.WParam, Message.LParam);
}

// Passes a mouse message to the child it concerns and returns true, or returns false when this
// control should handle it itself. While this window has the capture and FCaptureControl is set,
// that child gets the message wherever the pointer is; otherwise the position decides.
bool TWinControl::RouteMouseToGraphicChild(TMessage& Message)
{
    TControl* target = nullptr;
    if (FCaptureControl && GetCapture() == FHandle.Get())
        target = FCaptureControl;
    else
        target = ControlAtPos(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    // Enter and leave are worked out on moves only. While a child has the capture it remains the
    // target, so the hover state is left alone until the capture ends.
    if (Message.Msg == WM_MOUSEMOVE && target != FMouseControl && !(FCaptureControl && target == FCaptureControl)) {
        // FMouseControl gets its new value before CM_MOUSELEAVE is sent, so a handler that causes
        // another mouse message sees the new state and the leave is not sent twice.
        if (TControl* old = std::exchange(FMouseControl, target); old && old->FMouseInControl) {
            old->FMouseInControl = false;
            old->Perform(CM_MOUSELEAVE, 0, 0);
        }
        if (target && !target->FMouseInControl) {
            target->FMouseInControl = true;
            target->Perform(CM_MOUSEENTER, 0, 0);
        }
    }
    if (!target)
        return false;
    TMessage moved = Message;
    // The child expects positions relative to its own corner: with Left 40 and Top 10, the point
    // (55, 12) arrives as (15, 2). The change is made in a copy, so the caller's message keeps its
    // coordinates.
    moved.LParam =
        MAKELPARAM(GET_X_LPARAM(Message.LParam) - target->Left(), GET_Y_LPARAM(Message.LParam) - target->Top());
    target->WndProc(moved);
    Message.Result = moved.Result;
    return true;
}

void TWinControl::UpdateMouseTracking(TPoint ClientPos)
{
    (void)ClientPos;
    // TME_LEAVE yields one WM_MOUSELEAVE and then lapses, so it is asked for once per visit and
    // again after the flag is cleared. If the request fails, the flag stays false and the next
    // move tries again.
    if (!FTrackingMouse) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, FHandle.Get(), HOVER_DEFAULT};
        FTrackingMouse = TrackMouseEvent(&track) != FALSE;
    }
    // FMouseInControl speaks for the window as a whole, and stays set while the pointer moves
    // among children that have no window.
    if (!FMouseInControl) {
        FMouseInControl = true;
        Perform(CM_MOUSEENTER, 0, 0);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    // Tracking is brought up to date before routing, so this control gets its own CM_MOUSEENTER
    // ahead of that of the child under the pointer.
    case WM_MOUSEMOVE:
        UpdateMouseTracking(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
        [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
        if (!RouteMouseToGraphicChild(Message))
            TControl::WndProc(Message);
        break;
    case WM_MOUSELEAVE:
        FTrackingMouse = false;
        // Leaves go from the inside out: the hovered child first, then the window itself. Both
        // flags are cleared before the message is sent.
        if (TControl* old = std::exchange(FMouseControl, nullptr); old && old->FMouseInControl) {
            old->FMouseInControl = false;
            old->Perform(CM_MOUSELEAVE, 0, 0);
        }
        if (FMouseInControl) {
            FMouseInControl = false;
            Perform(CM_MOUSELEAVE, 0, 0);
        }
        break;
    case WM_MOUSEWHEEL: {
        // The wheel message carries screen coordinates, unlike the other mouse messages handled
        // here, and is not routed by position to a child.
        const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam)), GET_WHEEL_DELTA_WPARAM(Message.WParam),
                         pos))
            Message.Result = 1;
        else
            DefaultHandler(Message); // the system hands it on to the parent window
        break;
    }
    case WM_CAPTURECHANGED:
        // The system has given the capture to another window or ended it. Keeping the child here
        // would make RouteMouseToGraphicChild favour it again at the next capture.
        FCaptureControl = nullptr;
        DefaultHandler(Message);
        break;
    case WM_NCHITTEST:
        WMNCHitTest(Message);
        break;
    case WM_SIZE:
        WMSize(Message);
        break;
    case WM_MOVE:
        WMMove(Message);
        break;
    case WM_PAINT:
        WMPaint(Message);
        break;
    case WM_ERASEBKGND:
        WMEraseBkgnd(Message);
        break;
    case WM_SETFOCUS:
        WMSetFocus(Message);
        break;
    case WM_KILLFOCUS:
        WMKillFocus(Message);
        break;
    case WM_SETCURSOR:
        WMSetCursor(Message);
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYUP: {
        // The handler gets a copy by reference. Only clearing it has an effect here: if it is
        // changed to another nonzero key, DefaultHandler still sees the original WParam.
        WORD key = static_cast<WORD>(Message.WParam);
        const TShiftState shift = KeyDataToShiftState(Message.LParam);
        if (Message.Msg == WM_KEYDOWN || Message.Msg == WM_SYSKEYDOWN)
            KeyDown(key, shift);
        else
            KeyUp(key, shift);
        // A handler that cleared the key has dealt with it.
        if (key != 0)
            DefaultHandler(Message);
        break;
    }
    case WM_CHAR: {
        auto key = static_cast<wchar_t>(Message.WParam);
        KeyPress(key);
        if (key != 0) {
            // Unlike the key messages above, a changed character does go on: a handler that turns
            // 'a' into 'A' makes the window receive 'A'.
            Message.WParam = key;
            DefaultHandler(Message);
        }
        break;
    }
    case CN_KEYDOWN:
    case CN_SYSKEYDOWN:
        CNKeyDown(Message);
        break;
    case CN_KEYUP:
    case CN_SYSKEYUP:
        CNKeyUp(Message);
        break;
    case CN_CHAR:
    case CN_SYSCHAR:
        CNChar(Message);
        break;
    case CM_DIALOGKEY:
    case CM_DIALOGCHAR:
        // Offered to every control inside (default buttons, accelerators) until one takes it.
        Broadcast(Message);
        break;
    default:
        TControl::WndProc(Message);
        break;
    }
}

// ---- the window -------------------------------------------------------------------------------

void TWinControl::CreateParams(TCreateParams& Params)
{
    Params.Caption = FText;
    Params.Style = WS_CHILD | WS_CLIPSIBLINGS;
    // Keeps the painting of this window from drawing over the windows of its children.
    if (ControlStyle().Contains(TControlStyleItem::csAcceptsControls))
        Params.Style |= WS_CLIPCHILDREN;
    if (Visible())
        Params.Style |= WS_VISIBLE;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    Params.X = Left();
    Params.Y = Top();
    Params.Width = Width();
    Params.Height = Height();
    // Handle creates the parent's window if there is none yet. FParentWindow counts only for a
    // control without a Parent.
    Params.WndParent = Parent() ? Parent()->Handle() : FParentWindow;
    // The window class is named after the control class, so controls of one class share one
    // registration in RegisterWindowClass.
    Params.WinClassName = L"Cl" + ClassName();
    // Without this style Windows sends no double-click messages, and the DBLCLK cases in WndProc
    // would never run.
    Params.WindowClassStyle = CS_DBLCLKS;
    Params.WindowClassCursor = LoadCursorW(nullptr, IDC_ARROW);
}

void TWinControl::RegisterWindowClass(const TCreateParams& Params)
{
    // Registration happens once per name for the whole process. The style, cursor, background and
    // icon of the first control with a name therefore apply to all later ones; parameters that
    // differ need a different WinClassName.
    static std::set<std::wstring> registered;
    if (registered.contains(Params.WinClassName))
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.style = Params.WindowClassStyle;
    windowClass.lpfnWndProc = &TWinControl::StaticWndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = Params.WindowClassCursor;
    windowClass.hbrBackground = Params.WindowClassBackground;
    windowClass.hIcon = Params.WindowClassIcon;
    windowClass.lpszClassName = Params.WinClassName.c_str();
    // A class that exists already counts as success. Any other failure raises, and the name is
    // then not recorded, so the next attempt registers again.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    registered.insert(Params.WinClassName);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
    // The returned handle is not used: StaticWndProc has stored it in FHandle during WM_NCCREATE,
    // and CreateWnd checks there for success. The final argument is what lets StaticWndProc find
    // the object.
    CreateWindowExW(Params.ExStyle, Params.WinClassName.c_str(), Params.Caption.c_str(), Params.Style, Params.X,
                    Params.Y, Params.Width, Params.Height, Params.WndParent, nullptr, GetModuleHandleW(nullptr), this);
}

void TWinControl::CreateWnd()
{
    TCreateParams params;
    CreateParams(params);
    if ((params.Style & WS_CHILD) && !params.WndParent)
        throw EInvalidOperation(L"Control '" + Name() + L"' has no parent window");
    RegisterWindowClass(params);
    IncludeControlState(TControlStateItem::csCreating);
    CreateWindowHandle(params);
    ExcludeControlState(TControlStateItem::csCreating);
    if (!HandleAllocated())
        SysUtils::RaiseLastOSError();
    // Later in the child order is higher on the screen: below the next sibling that has a window.
    if (Parent()) {
        HWND above = HWND_TOP;
        const auto& siblings = Parent()->FControls;
        auto self = std::find(siblings.begin(), siblings.end(), this);
        for (auto next = self == siblings.end() ? self : self + 1; next != siblings.end(); ++next)
            if (auto* sibling = dynamic_cast<TWinControl*>(*next); sibling && sibling->HandleAllocated()) {
                above = sibling->FHandle.Get();
                break;
            }
        SetWindowPos(FHandle.Get(), above, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
    // A hidden child gets its window when it is shown (or its handle is asked for): a window that
    // nobody sees costs its making and its drawing for nothing.
    for (TControl* child : FControls)
        if (auto* windowed = dynamic_cast<TWinControl*>(child);
            windowed && !windowed->HandleAllocated() && windowed->Visible())
            windowed->CreateWnd();
}

void TWinControl::DestroyWnd()
{
    FHandle.Reset();
}

HWND TWinControl::Handle()
{
    if (!HandleAllocated()) {
        // A window made now would send messages to an object on its way out, so a late request is
        // refused with an exception.
        if (ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
            throw EInvalidOperation(L"Control '" + Name() + L"' is being destroyed and has no window");
        // The parent's window brings the children's with it.
        if (Parent())
            Parent()->HandleNeeded();
        // Still missing if the parent had its window before this call, because then the parent's
        // CreateWnd, which creates the children, did not run.
        if (!HandleAllocated())
            CreateWnd();
    }
    return FHandle.Get();
}

void TWinControl::DestroyHandle()
{
    if (!HandleAllocated())
        return;
    IncludeControlState(TControlStateItem::csDestroyingHandle);
    DestroyWnd();
    ExcludeControlState(TControlStateItem::csDestroyingHandle);
}

void TWinControl::SetParentWindow(HWND value)
{
    if (value == FParentWindow)
        return;
    // The new window is not made here. The next call of Handle creates it, and CreateParams then
    // picks up the new FParentWindow.
    DestroyHandle();
    FParentWindow = value;
}

void TWinControl::SetParent(TWinControl* AParent)
{
    if (AParent == Parent())
        return;
    // A child window cannot outlive its parent window: it is made again under the new one.
    if (Parent())
        DestroyHandle();
    // Runs after the old window is gone. InsertControl creates the new one at once if the new
    // parent already has a window; otherwise it comes with the parent's.
    TControl::SetParent(AParent);
}

// Follows the parents upwards through their Visible properties and asks the system only about the
// topmost control. A child without a window of its own can therefore count as showing, while a top
// control without one does not.
bool TWinControl::Showing() const
{
    if (!Visible())
        return false;
    if (Parent())
        return Parent()->Showing();
    return HandleAllocated() && IsWindowVisible(FHandle.Get());
}

// ---- children ---------------------------------------------------------------------------------

TControl* TWinControl::Controls(int index) const
{
    if (index < 0 || index >= ControlCount())
        throw SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return FControls[static_cast<size_t>(index)];
}

void TWinControl::InsertControl(TControl* AControl)
{
    if (!AControl || AControl->FParent == this)
        return;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl); windowed && windowed->ContainsControl(this))
        throw EInvalidOperation(L"A control cannot be the parent of one of its own parents");
    FControls.push_back(AControl);
    AControl->FParent = this;
    auto* windowed = dynamic_cast<TWinControl*>(AControl);
    if (windowed)
        InsertIntoTabList(windowed);
    AControl->Perform(CM_PARENTCOLORCHANGED, 0, 0);
    AControl->Perform(CM_PARENTFONTCHANGED, 0, 0);
    AControl->Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
    if (windowed && HandleAllocated() && windowed->Visible())
        windowed->CreateWnd();
    if (!FControlState.Contains(TControlStateItem::csAligning))
        AControl->UpdateAnchorRules();
    AControl->Invalidate();
    // A newcomer takes its place after its equals, so controls aligned alike stack in the order they
    // were inserted.
    AlignControl(nullptr);
}

// Takes a child out of both lists and clears the pointers to it, but does not destroy its window;
// TWinControl::SetParent does that beforehand. A control that is not a child here is ignored.
void TWinControl::RemoveControl(TControl* AControl)
{
    auto found = std::find(FControls.begin(), FControls.end(), AControl);
    if (found == FControls.end())
        return;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl)) {
        // Sent while the child is still linked, so the form can place it within its tree and let
        // go of a reference to it.
        if (TWinControl* form = GetParentForm(this))
            form->Perform(CM_FOCUSCHANGED, FocusRemoved, reinterpret_cast<LPARAM>(windowed));
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), windowed), FTabList.end());
    } else {
        // A child without a window shows on its parent's surface, so the area it leaves must be
        // invalidated while FParent is still set.
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    if (FCaptureControl == AControl)
        FCaptureControl = nullptr;
    // Searched again instead of using found: the form's handler and the invalidation ran in
    // between, and a change to the vector would have made the iterator invalid.
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    AControl->FParent = nullptr;
    if (!ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
        AlignControl(nullptr);
}

// Walks up from Control, so the control counts as containing itself at any depth, and a null
// Control gives false.
bool TWinControl::ContainsControl(const TControl* Control) const
{
    for (const TControl* c = Control; c; c = c->Parent())
        if (c == this)
            return true;
    return false;
}

TControl* TWinControl::ControlAtPos(TPoint Pos, bool AllowDisabled, bool AllowWinControls) const
{
    // The topmost first: the last in the child order.
    for (auto it = FControls.rbegin(); it != FControls.rend(); ++it) {
        TControl* control = *it;
        if (!AllowWinControls && dynamic_cast<TWinControl*>(control))
            continue;
        // A skipped control is transparent to the search, which goes on with what lies beneath it.
        if (!control->Visible() || (!AllowDisabled && !control->Enabled()))
            continue;
        // Pos is in the client coordinates of this control. PtInRect leaves out the right and
        // bottom edges: Left 10 with Width 20 covers x from 10 to 29.
        const TRect bounds = control->BoundsRect();
        if (PtInRect(&bounds, Pos))
            return control;
    }
    return nullptr;
}

void TWinControl::Broadcast(TMessage& Message)
{
    // A copy: a child's handler may add or remove children.
    const std::vector<TControl*> children = FControls;
    for (TControl* child : children) {
        // The pointer is only compared here, not followed. A child destroyed by an earlier handler
        // has taken itself out of FControls, so it is skipped before anything touches it.
        if (std::find(FControls.begin(), FControls.end(), child) == FControls.end())
            continue;
        child->WndProc(Message);
        // A nonzero result means taken, and the remaining children do not see the message. Callers
        // therefore have to start with Result at 0.
        if (Message.Result != 0)
            return;
    }
}

void TWinControl::Broadcast(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    Broadcast(message);
}

void TWinControl::NotifyControls(UINT Msg)
{
    // Goes through Broadcast, so a child that answers with a nonzero result ends the notification
    // for the siblings after it.
    TMessage message{Msg, 0, 0, 0};
    Broadcast(message);
}

void TWinControl::SetChildOrder(TControl* Child, int Order)
{
    auto found = std::find(FControls.begin(), FControls.end(), Child);
    if (found == FControls.end())
        return;
    FControls.erase(found);
    // Clamped after the child is taken out, so the largest order means the top. With A, B and C,
    // giving A order 5 leaves two entries, clamps to 2 and yields B, C, A.
    Order = std::clamp(Order, 0, static_cast<int>(FControls.size()));
    FControls.insert(FControls.begin() + Order, Child);
    if (auto* windowed = dynamic_cast<TWinControl*>(Child); windowed && windowed->HandleAllocated()) {
        // Stays HWND_TOP when none of the siblings further up has a window. Siblings without a
        // window are passed over, as they have no place in the system's stacking.
        HWND after = HWND_TOP;
        if (Order == 0)
            after = HWND_BOTTOM;
        else
            for (size_t i = static_cast<size_t>(Order) + 1; i < FControls.size(); ++i)
                if (auto* next = dynamic_cast<TWinControl*>(FControls[i]); next && next->HandleAllocated()) {
                    after = next->FHandle.Get(); // just below the next one up
                    break;
                }
        SetWindowPos(windowed->FHandle.Get(), after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        // Without a window the order takes effect only in PaintControls, so a repaint is enough.
        Child->Invalidate();
    }
}

// ---- painting ---------------------------------------------------------------------------------

void TWinControl::Invalidate()
{
    // The last argument asks for the background to be erased. Opaque controls go without it, which
    // avoids a flash of the brush before they paint.
    if (HandleAllocated())
        InvalidateRect(FHandle.Get(), nullptr, !ControlStyle().Contains(TControlStyleItem::csOpaque));
}

void TWinControl::Repaint()
{
    Invalidate();
    Update();
}

void TWinControl::Update()
{
    // Sends WM_PAINT at once if part of the window is invalid, without waiting for the message
    // queue.
    if (HandleAllocated())
        UpdateWindow(FHandle.Get());
}

void TWinControl::WMPaint(TMessage& Message)
{
    // A device context in WParam comes from a caller that wants the control drawn there.
    // BeginPaint is left out then, so the window's own invalid area stays pending.
    if (Message.WParam) {
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        PaintControls(reinterpret_cast<HDC>(Message.WParam));
        return;
    }
    // Ends the painting even if a Paint handler throws. Without EndPaint the window would not be
    // painted properly again.
    TPaintScope paint(FHandle.Get());
    PaintWindow(paint.DC());
    // After the control itself, so the children appear on top of it.
    PaintControls(paint.DC());
}

void TWinControl::PaintWindow(HDC DC)
{
    (void)DC;
}

void TWinControl::PaintControls(HDC DC)
{
    for (TControl* child : FControls) {
        // Only graphic children are drawn here; windowed ones get a WM_PAINT of their own.
        // FControls runs from bottom to top, so later children cover earlier ones.
        auto* graphic = dynamic_cast<TGraphicControl*>(child);
        if (!graphic || !graphic->Visible())
            continue;
        const TRect bounds = graphic->BoundsRect();
        if (!RectVisible(DC, &bounds))
            continue;
        TSavedDC saved(DC);
        // Puts the child's own corner at (0, 0). The clip below is given in these moved
        // coordinates, so the two lines cannot change places. TSavedDC undoes both before the next
        // child.
        OffsetViewportOrgEx(DC, bounds.left, bounds.top, nullptr);
        IntersectClipRect(DC, 0, 0, RectWidth(bounds), RectHeight(bounds));
        // Gives back a device context that the canvas may have taken for itself outside painting,
        // before it is lent the one of this paint.
        graphic->FCanvas->FreeHandle();
        graphic->FCanvas->SetHandle(DC);
        try {
            graphic->Paint();
        } catch (...) {
            // The device context is on loan and ends with the paint, so the canvas must not keep
            // it, not even after an exception.
            graphic->FCanvas->SetHandle(nullptr);
            throw;
        }
        graphic->FCanvas->SetHandle(nullptr);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message)
{
    // Reports the background as dealt with in every case, so Windows does not mark it as still to
    // be erased.
    Message.Result = 1;
    // Opaque controls paint every pixel themselves; a clear brush leaves what is there.
    if (ControlStyle().Contains(TControlStyleItem::csOpaque) || FBrush->Style() == Graphics::TBrushStyle::bsClear)
        return;
    RECT rect;
    ::GetClientRect(FHandle.Get(), &rect);
    FillRect(reinterpret_cast<HDC>(Message.WParam), &rect, FBrush->Handle());
}

void TWinControl::WMNCHitTest(TMessage& Message)
{
    DefaultHandler(Message);
}

void TWinControl::WMSize(TMessage& Message)
{
    DefaultHandler(Message);
    UpdateBounds();
}

void TWinControl::WMMove(TMessage& Message)
{
    DefaultHandler(Message);
    UpdateBounds();
}

void TWinControl::WMSetCursor(TMessage& Message)
{
    // Windows offers this message to parent windows as well, so WParam may name a child window.
    // Outside the client area the default handling supplies the sizing cursors of the border.
    if (reinterpret_cast<HWND>(Message.WParam) == FHandle.Get() && LOWORD(Message.LParam) == HTCLIENT) {
        POINT pos;
        GetCursorPos(&pos);
        ::ScreenToClient(FHandle.Get(), &pos);
        TCursor cursor = Cursor();
        // A child's cursor wins over that of this control. If both are crDefault, the message goes
        // on to DefaultHandler, which uses the cursor of the window class.
        if (TControl* child = ControlAtPos(pos); child && child->Cursor() != crDefault)
            cursor = child->Cursor();
        if (cursor != crDefault) {
            ::SetCursor(CursorHandle(cursor));
            // TRUE tells Windows that the cursor is set; otherwise later handling could replace
            // it.
            Message.Result = TRUE;
            return;
        }
    }
    DefaultHandler(Message);
}

// ---- notifications ----------------------------------------------------------------------------

void TWinControl::CMEnabledChanged(TMessage& Message)
{
    // Tells the form before EnableWindow runs, while this control still has the focus, so the form
    // can find another place for it.
    if (!Enabled() && Focused())
        if (TWinControl* form = GetParentForm(this))
            form->Perform(CM_FOCUSCHANGED, FocusDisabled, reinterpret_cast<LPARAM>(this));
    if (HandleAllocated())
        EnableWindow(FHandle.Get(), Enabled());
    TControl::CMEnabledChanged(Message);
}

void TWinControl::CMVisibleChanged(TMessage& Message)
{
    (void)Message;
    if (HandleAllocated())
        ShowWindow(FHandle.Get(), Visible() ? SW_SHOWNOACTIVATE : SW_HIDE);
    else if (Visible() && Parent() && Parent()->HandleAllocated())
        // Hidden until now, it had no window: it is made, visible, with its visible children's.
        CreateWnd();
}

void TWinControl::CMColorChanged(TMessage& Message)
{
    // The brush follows the colour, but a clear brush stays clear.
    if (FBrush->Style() != Graphics::TBrushStyle::bsClear)
        FBrush->SetColor(Color());
    TControl::CMColorChanged(Message);
    // Sent after this control has its new colour, because the children read it from their parent.
    // InsertControl sends the same message to a newcomer.
    NotifyControls(CM_PARENTCOLORCHANGED);
}

void TWinControl::CMFontChanged(TMessage& Message)
{
    TControl::CMFontChanged(Message);
    NotifyControls(CM_PARENTFONTCHANGED);
}

void TWinControl::CMShowHintChanged(TMessage& Message)
{
    TControl::CMShowHintChanged(Message);
    NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TWinControl::CMTextChanged(TMessage& Message)
{
    if (HandleAllocated())
        SetWindowTextW(FHandle.Get(), FText.c_str());
    TControl::CMTextChanged(Message);
}

void TWinControl::TextChanged() {}

// ---- TCustomControl ---------------------------------------------------------------------------

const TypInfo::TClassInfo& TCustomControl::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TCustomControl>(L"TCustomControl", &TWinControl::StaticClassInfo()).Creatable().Build();
    return info;
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl()
{
    // The window goes before the canvas that paints it; nothing reaches the handlers meanwhile.
    Destroying();
    // Gives back a device context the canvas may hold while its window still exists. Leaving the
    // window to the base destructor would be too late, as FCanvas is gone by then.
    FCanvas->FreeHandle();
    DestroyHandle();
}

void TCustomControl::PaintWindow(HDC DC)
{
    // Any device context of the canvas's own goes first; the one for this paint is then lent to it
    // for the length of Paint.
    FCanvas->FreeHandle();
    FCanvas->SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        // The caller ends the paint right after this, so the canvas has to drop the handle before
        // the exception travels on.
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}

void TCustomControl::Paint() {}

} // namespace Cl::Controls
