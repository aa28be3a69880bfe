#include "Cl.WinControls.h"

#include "Cl.Forms.h"

#include <windowsx.h>

#include <algorithm>
#include <climits>
#include <set>

namespace Cl::Controls {

using SysUtils::EInvalidOperation;
using TypInfo::TClassInfoBuilder;

namespace {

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
    HDC FDC;
};

// SaveDC and RestoreDC around drawing that moves the origin or clips.
class TSavedDC {
public:
    explicit TSavedDC(HDC dc) : FDC(dc), FSaved(SaveDC(dc)) {}
    TSavedDC(const TSavedDC&) = delete;
    TSavedDC& operator=(const TSavedDC&) = delete;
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
    FBrush->SetColor(Color());
    FPadding->OnChange = [this](TObject* Sender) { PaddingChanged(Sender); };
    FBrush->OnChange = [this](TObject* Sender) { BrushChanged(Sender); };
}

TWinControl::~TWinControl()
{
    Destroying();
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
    if (Parent())
        Parent()->RemoveControl(this);
}

TWinControl* TWinControl::FindControl(HWND Window)
{
    if (!Window || GetWindowLongPtrW(Window, GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(&TWinControl::StaticWndProc))
        return nullptr;
    return reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
}

LRESULT CALLBACK TWinControl::StaticWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* control = static_cast<TWinControl*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(control));
        // Known before CreateWindowExW returns: the messages of creation already reach the object.
        *control->FHandle.Receive() = Window;
    }
    auto* control = reinterpret_cast<TWinControl*>(GetWindowLongPtrW(Window, GWLP_USERDATA));
    if (!control)
        return DefWindowProcW(Window, Msg, WParam, LParam);
    TMessage message{Msg, WParam, LParam, 0};
    ++WindowProcedureDepth;
    if (control->ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
        message.Result = DefWindowProcW(Window, Msg, WParam, LParam);
    else
        Classes::GuardedCall(control, [&] { control->WndProc(message); });
    if (Msg == WM_NCDESTROY) {
        SetWindowLongPtrW(Window, GWLP_USERDATA, 0);
        control->HandleDestroyed();
    }
    if (--WindowProcedureDepth == 0)
        TControlCanvas::FreeDeviceContexts();
    return message.Result;
}

void TWinControl::HandleDestroyed()
{
    // The system destroyed the window (with its parent, or by itself): the object lives on and makes
    // a new one when asked.
    FHandle.Release();
    FTrackingMouse = false;
    FCaptureControl = nullptr;
    FMouseControl = nullptr;
}

void TWinControl::DefaultHandler(TMessage& Message)
{
    if (HandleAllocated() && !IsNotification(Message.Msg))
        Message.Result = DefWindowProcW(FHandle.Get(), Message.Msg, Message.WParam, Message.LParam);
}

bool TWinControl::RouteMouseToGraphicChild(TMessage& Message)
{
    TControl* target = nullptr;
    if (FCaptureControl && GetCapture() == FHandle.Get())
        target = FCaptureControl;
    else
        target = ControlAtPos(TPoint{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)});
    if (Message.Msg == WM_MOUSEMOVE && target != FMouseControl && !(FCaptureControl && target == FCaptureControl)) {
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
    moved.LParam =
        MAKELPARAM(GET_X_LPARAM(Message.LParam) - target->Left(), GET_Y_LPARAM(Message.LParam) - target->Top());
    target->WndProc(moved);
    Message.Result = moved.Result;
    return true;
}

void TWinControl::UpdateMouseTracking(TPoint ClientPos)
{
    (void)ClientPos;
    if (!FTrackingMouse) {
        TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE, FHandle.Get(), HOVER_DEFAULT};
        FTrackingMouse = TrackMouseEvent(&track) != FALSE;
    }
    if (!FMouseInControl) {
        FMouseInControl = true;
        Perform(CM_MOUSEENTER, 0, 0);
    }
}

void TWinControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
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
        const TPoint pos{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
        if (DoMouseWheel(KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam)), GET_WHEEL_DELTA_WPARAM(Message.WParam),
                         pos))
            Message.Result = 1;
        else
            DefaultHandler(Message); // the system hands it on to the parent window
        break;
    }
    case WM_CAPTURECHANGED:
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
    Params.WndParent = Parent() ? Parent()->Handle() : FParentWindow;
    Params.WinClassName = L"Cl" + ClassName();
    Params.WindowClassStyle = CS_DBLCLKS;
    Params.WindowClassCursor = LoadCursorW(nullptr, IDC_ARROW);
}

void TWinControl::RegisterWindowClass(const TCreateParams& Params)
{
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
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    registered.insert(Params.WinClassName);
}

void TWinControl::CreateWindowHandle(const TCreateParams& Params)
{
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
        if (ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
            throw EInvalidOperation(L"Control '" + Name() + L"' is being destroyed and has no window");
        // The parent's window brings the children's with it.
        if (Parent())
            Parent()->HandleNeeded();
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
    TControl::SetParent(AParent);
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

void TWinControl::RemoveControl(TControl* AControl)
{
    auto found = std::find(FControls.begin(), FControls.end(), AControl);
    if (found == FControls.end())
        return;
    if (auto* windowed = dynamic_cast<TWinControl*>(AControl)) {
        if (TWinControl* form = GetParentForm(this))
            form->Perform(CM_FOCUSCHANGED, FocusRemoved, reinterpret_cast<LPARAM>(windowed));
        FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), windowed), FTabList.end());
    } else {
        AControl->InvalidateControl(AControl->Visible(), false);
    }
    if (FMouseControl == AControl)
        FMouseControl = nullptr;
    if (FCaptureControl == AControl)
        FCaptureControl = nullptr;
    FControls.erase(std::find(FControls.begin(), FControls.end(), AControl));
    AControl->FParent = nullptr;
    if (!ComponentState().Contains(Classes::TComponentStateItem::csDestroying))
        AlignControl(nullptr);
}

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
        if (!control->Visible() || (!AllowDisabled && !control->Enabled()))
            continue;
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
        if (std::find(FControls.begin(), FControls.end(), child) == FControls.end())
            continue;
        child->WndProc(Message);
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
    TMessage message{Msg, 0, 0, 0};
    Broadcast(message);
}

void TWinControl::SetChildOrder(TControl* Child, int Order)
{
    auto found = std::find(FControls.begin(), FControls.end(), Child);
    if (found == FControls.end())
        return;
    FControls.erase(found);
    Order = std::clamp(Order, 0, static_cast<int>(FControls.size()));
    FControls.insert(FControls.begin() + Order, Child);
    if (auto* windowed = dynamic_cast<TWinControl*>(Child); windowed && windowed->HandleAllocated()) {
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
        Child->Invalidate();
    }
}

// ---- alignment --------------------------------------------------------------------------------

void TWinControl::DisableAlign()
{
    ++FAlignLevel;
}

void TWinControl::EnableAlign()
{
    if (FAlignLevel > 0 && --FAlignLevel == 0 && FControlState.Contains(TControlStateItem::csAlignmentNeeded))
        Realign();
}

void TWinControl::Realign()
{
    AlignControl(nullptr);
}

void TWinControl::AdjustClientRect(TRect& Rect)
{
    Rect = FPadding->Shrink(Rect);
}

void TWinControl::AlignControl(TControl* AControl)
{
    // Children asking while this pass places them are placed by it anyway.
    if (FControlState.Contains(TControlStateItem::csAligning))
        return;
    if (FAlignLevel > 0 || Reading() || ComponentState().Contains(Classes::TComponentStateItem::csDestroying)) {
        FControlState.Include(TControlStateItem::csAlignmentNeeded);
        return;
    }
    DoAlignChildren(AControl);
}

void TWinControl::DoAlignChildren(TControl* AControl)
{
    FControlState.Include(TControlStateItem::csAligning);
    FControlState.Exclude(TControlStateItem::csAlignmentNeeded);
    try {
        TRect rect = GetClientRect();
        AdjustClientRect(rect);
        AlignControls(AControl, rect);
    } catch (...) {
        FControlState.Exclude(TControlStateItem::csAligning);
        throw;
    }
    FControlState.Exclude(TControlStateItem::csAligning);
    AdjustSize();
}

void TWinControl::AlignControls(TControl* AControl, TRect& Rect)
{
    auto takesPart = [](const TControl* control, TAlign align) {
        return control->Align() == align &&
               (control->Visible() || control->ComponentState().Contains(Classes::TComponentStateItem::csDesigning));
    };
    // Controls of one alignment are placed in the order of their current position; the control that
    // asked goes first among equals, so moving one past another reorders them.
    auto position = [](const TControl* control, TAlign align) {
        switch (align) {
        case TAlign::alTop:
            return control->Top();
        case TAlign::alBottom:
            return -(control->Top() + control->Height());
        case TAlign::alLeft:
            return control->Left();
        case TAlign::alRight:
            return -(control->Left() + control->Width());
        default:
            return 0;
        }
    };
    for (TAlign align : {TAlign::alTop, TAlign::alBottom, TAlign::alLeft, TAlign::alRight, TAlign::alClient}) {
        std::vector<TControl*> list;
        for (TControl* control : FControls)
            if (takesPart(control, align))
                list.push_back(control);
        std::stable_sort(list.begin(), list.end(), [&](const TControl* a, const TControl* b) {
            const int pa = position(a, align), pb = position(b, align);
            return pa < pb || (pa == pb && a == AControl && b != AControl);
        });
        for (TControl* control : list) {
            const bool withMargins = control->AlignWithMargins();
            const int ml = withMargins ? control->Margins()->Left() : 0;
            const int mt = withMargins ? control->Margins()->Top() : 0;
            const int mr = withMargins ? control->Margins()->Right() : 0;
            const int mb = withMargins ? control->Margins()->Bottom() : 0;
            const int availableWidth = std::max(RectWidth(Rect) - ml - mr, 0);
            const int availableHeight = std::max(RectHeight(Rect) - mt - mb, 0);
            int width = control->Width(), height = control->Height();
            switch (align) {
            case TAlign::alTop:
            case TAlign::alBottom:
                width = availableWidth;
                break;
            case TAlign::alLeft:
            case TAlign::alRight:
                height = availableHeight;
                break;
            default:
                width = availableWidth;
                height = availableHeight;
                break;
            }
            control->Constraints()->Apply(width, height);
            int left = Rect.left + ml, top = Rect.top + mt;
            if (align == TAlign::alBottom)
                top = Rect.bottom - mb - height;
            if (align == TAlign::alRight)
                left = Rect.right - mr - width;
            control->SetBounds(left, top, width, height);
            // The size the control took (a control may refuse part of it) moves the free area.
            switch (align) {
            case TAlign::alTop:
                Rect.top += control->Height() + mt + mb;
                break;
            case TAlign::alBottom:
                Rect.bottom -= control->Height() + mt + mb;
                break;
            case TAlign::alLeft:
                Rect.left += control->Width() + ml + mr;
                break;
            case TAlign::alRight:
                Rect.right -= control->Width() + ml + mr;
                break;
            default:
                break;
            }
        }
    }
    const TRect client = GetClientRect();
    for (TControl* control : FControls)
        if (control->Align() == TAlign::alNone)
            AlignAnchored(control, client);
}

void TWinControl::AlignAnchored(TControl* Control, const TRect& Client)
{
    const TAnchors anchors = Control->Anchors();
    if (!Control->FAnchorRulesValid || anchors == TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop})
        return;
    const TRect& origin = Control->FAnchorBounds;
    const int dx = RectWidth(Client) - Control->FAnchorParentSize.cx;
    const int dy = RectHeight(Client) - Control->FAnchorParentSize.cy;
    int left = origin.left, width = RectWidth(origin);
    if (anchors.Contains(TAnchorKind::akRight)) {
        if (anchors.Contains(TAnchorKind::akLeft))
            width += dx;
        else
            left += dx;
    } else if (!anchors.Contains(TAnchorKind::akLeft)) {
        left += dx / 2; // neither edge: the centre keeps its place relative to the parent's
    }
    int top = origin.top, height = RectHeight(origin);
    if (anchors.Contains(TAnchorKind::akBottom)) {
        if (anchors.Contains(TAnchorKind::akTop))
            height += dy;
        else
            top += dy;
    } else if (!anchors.Contains(TAnchorKind::akTop)) {
        top += dy / 2;
    }
    Control->SetBounds(left, top, width, height);
}

TRect TWinControl::GetControlExtents()
{
    TRect extents{0, 0, 0, 0};
    bool any = false;
    for (TControl* control : FControls) {
        if (!control->Visible())
            continue;
        TRect bounds = control->BoundsRect();
        if (control->AlignWithMargins())
            bounds = TRect{bounds.left - control->Margins()->Left(), bounds.top - control->Margins()->Top(),
                           bounds.right + control->Margins()->Right(), bounds.bottom + control->Margins()->Bottom()};
        if (!any)
            extents = bounds;
        else
            UnionRect(&extents, &extents, &bounds);
        any = true;
    }
    return extents;
}

bool TWinControl::CanAutoSize(int& NewWidth, int& NewHeight)
{
    if (std::none_of(FControls.begin(), FControls.end(), [](const TControl* c) { return c->Visible(); }))
        return false;
    const TRect extents = GetControlExtents();
    const TRect client = GetClientRect();
    // Children placed by hand move with the extents' corner to the client area's corner.
    const int dx = client.left - extents.left, dy = client.top - extents.top;
    if (dx != 0 || dy != 0) {
        DisableAlign();
        for (TControl* control : FControls)
            if (control->Align() == TAlign::alNone)
                control->SetBounds(control->Left() + dx, control->Top() + dy, control->Width(), control->Height());
        FControlState.Exclude(TControlStateItem::csAlignmentNeeded);
        --FAlignLevel;
    }
    NewWidth = RectWidth(extents) + (Width() - RectWidth(client));
    NewHeight = RectHeight(extents) + (Height() - RectHeight(client));
    return true;
}

void TWinControl::AdjustSize()
{
    if (FInAutoSize)
        return;
    FInAutoSize = true;
    try {
        TControl::AdjustSize();
    } catch (...) {
        FInAutoSize = false;
        throw;
    }
    FInAutoSize = false;
}

void TWinControl::PaddingChanged(TObject* Sender)
{
    (void)Sender;
    Realign();
}

void TWinControl::BrushChanged(TObject* Sender)
{
    (void)Sender;
    Invalidate();
}

void TWinControl::BoundsChanged(bool sizeChanged)
{
    if (HandleAllocated())
        SetWindowPos(FHandle.Get(), nullptr, Left(), Top(), Width(), Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    if (sizeChanged)
        AlignControl(nullptr);
}

void TWinControl::UpdateBounds()
{
    if (!HandleAllocated() || IsIconic(FHandle.Get()))
        return;
    RECT rect;
    GetWindowRect(FHandle.Get(), &rect);
    if (GetWindowLongPtrW(FHandle.Get(), GWL_STYLE) & WS_CHILD)
        MapWindowPoints(HWND_DESKTOP, GetParent(FHandle.Get()), reinterpret_cast<POINT*>(&rect), 2);
    if (rect.left == Left() && rect.top == Top() && RectWidth(rect) == Width() && RectHeight(rect) == Height())
        return;
    const bool sizeChanged = RectWidth(rect) != Width() || RectHeight(rect) != Height();
    FLeft = rect.left;
    FTop = rect.top;
    FWidth = RectWidth(rect);
    FHeight = RectHeight(rect);
    if (sizeChanged)
        AlignControl(nullptr);
    if (!(Parent() && Parent()->FControlState.Contains(TControlStateItem::csAligning)))
        UpdateAnchorRules();
    if (sizeChanged)
        Resize();
    // Moved by hand past an equal, it goes first among them.
    if (FParent)
        FParent->AlignControl(this);
}

void TWinControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

TRect TWinControl::GetClientRect() const
{
    if (HandleAllocated()) {
        RECT rect;
        ::GetClientRect(FHandle.Get(), &rect);
        return rect;
    }
    return TControl::GetClientRect();
}

void TWinControl::ScaleControls(int M, int D, bool isDpiChange)
{
    for (TControl* child : std::vector<TControl*>(FControls))
        child->ChangeScale(M, D, isDpiChange);
}

void TWinControl::ChangeScale(int M, int D, bool isDpiChange)
{
    if (M == D || D == 0)
        return;
    DisableAlign();
    try {
        FPadding->SetBounds(MulDiv(FPadding->Left(), M, D), MulDiv(FPadding->Top(), M, D),
                            MulDiv(FPadding->Right(), M, D), MulDiv(FPadding->Bottom(), M, D));
        TControl::ChangeScale(M, D, isDpiChange);
        ScaleControls(M, D, isDpiChange);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::ScaleBy(int M, int D)
{
    if (M == D || D == 0)
        return;
    DisableAlign();
    try {
        FPadding->SetBounds(MulDiv(FPadding->Left(), M, D), MulDiv(FPadding->Top(), M, D),
                            MulDiv(FPadding->Right(), M, D), MulDiv(FPadding->Bottom(), M, D));
        TControl::ScaleBy(M, D);
        ScaleControls(M, D, false);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TWinControl::Loaded()
{
    TControl::Loaded();
    FixupTabList();
    Realign();
}

// ---- painting ---------------------------------------------------------------------------------

void TWinControl::Invalidate()
{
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
    if (HandleAllocated())
        UpdateWindow(FHandle.Get());
}

void TWinControl::WMPaint(TMessage& Message)
{
    if (Message.WParam) {
        PaintWindow(reinterpret_cast<HDC>(Message.WParam));
        PaintControls(reinterpret_cast<HDC>(Message.WParam));
        return;
    }
    TPaintScope paint(FHandle.Get());
    PaintWindow(paint.DC());
    PaintControls(paint.DC());
}

void TWinControl::PaintWindow(HDC DC)
{
    (void)DC;
}

void TWinControl::PaintControls(HDC DC)
{
    for (TControl* child : FControls) {
        auto* graphic = dynamic_cast<TGraphicControl*>(child);
        if (!graphic || !graphic->Visible())
            continue;
        const TRect bounds = graphic->BoundsRect();
        if (!RectVisible(DC, &bounds))
            continue;
        TSavedDC saved(DC);
        OffsetViewportOrgEx(DC, bounds.left, bounds.top, nullptr);
        IntersectClipRect(DC, 0, 0, RectWidth(bounds), RectHeight(bounds));
        graphic->FCanvas->FreeHandle();
        graphic->FCanvas->SetHandle(DC);
        try {
            graphic->Paint();
        } catch (...) {
            graphic->FCanvas->SetHandle(nullptr);
            throw;
        }
        graphic->FCanvas->SetHandle(nullptr);
    }
}

void TWinControl::WMEraseBkgnd(TMessage& Message)
{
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
    if (reinterpret_cast<HWND>(Message.WParam) == FHandle.Get() && LOWORD(Message.LParam) == HTCLIENT) {
        POINT pos;
        GetCursorPos(&pos);
        ::ScreenToClient(FHandle.Get(), &pos);
        TCursor cursor = Cursor();
        if (TControl* child = ControlAtPos(pos); child && child->Cursor() != crDefault)
            cursor = child->Cursor();
        if (cursor != crDefault) {
            ::SetCursor(CursorHandle(cursor));
            Message.Result = TRUE;
            return;
        }
    }
    DefaultHandler(Message);
}

// ---- notifications ----------------------------------------------------------------------------

void TWinControl::CMEnabledChanged(TMessage& Message)
{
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

// ---- focus and keyboard -----------------------------------------------------------------------

bool TWinControl::Focused() const
{
    return HandleAllocated() && GetFocus() == FHandle.Get();
}

bool TWinControl::CanFocus() const
{
    for (const TControl* control = this; control; control = control->Parent())
        if (!control->Visible() || !control->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& Message)
{
    DefaultHandler(Message);
    if (TWinControl* form = GetParentForm(this); form && form != this)
        form->Perform(CM_FOCUSCHANGED, FocusEntered, reinterpret_cast<LPARAM>(this));
    DoEnter();
}

void TWinControl::WMKillFocus(TMessage& Message)
{
    DefaultHandler(Message);
    DoExit();
}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(wchar_t& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::CNKeyDown(TMessage& Message)
{
    // Dialog navigation: Tab and the arrows move the focus unless the control asks for them.
    Message.Result = 1;
    if (!ComponentState().Contains(Classes::TComponentStateItem::csDesigning)) {
        switch (Message.WParam) {
        case VK_TAB:
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (auto* form = dynamic_cast<Forms::TCustomForm*>(GetParentForm(this)))
                form->ShowKeyboardCues();
            break;
        default:
            break;
        }
        if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0)
            return;
        LRESULT mask = 0;
        switch (Message.WParam) {
        case VK_TAB:
            mask = DLGC_WANTTAB;
            break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            mask = DLGC_WANTARROWS;
            break;
        case VK_RETURN:
        case VK_EXECUTE:
        case VK_ESCAPE:
        case VK_CANCEL:
            mask = DLGC_WANTALLKEYS;
            break;
        default:
            break;
        }
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0)
            if (TWinControl* form = GetParentForm(this);
                form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
                return;
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message)
{
    Message.Result = 0;
}

void TWinControl::CNChar(TMessage& Message)
{
    Message.Result = 0;
    if (Perform(CM_WANTSPECIALKEY, Message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0)
        if (TWinControl* form = GetParentForm(this);
            form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
            Message.Result = 1;
}

// ---- tab order --------------------------------------------------------------------------------

void TWinControl::InsertIntoTabList(TWinControl* Control)
{
    FTabList.push_back(Control);
    if (Control->FTabOrderWanted >= 0 && !Reading())
        Control->SetTabOrder(Control->FTabOrderWanted);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->FTabList;
    auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    FTabOrderWanted = value;
    if (!Parent())
        return;
    auto& list = Parent()->FTabList;
    auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end())
        return;
    list.erase(found);
    if (value < 0 || value >= static_cast<int>(list.size()))
        list.push_back(this);
    else
        list.insert(list.begin() + value, this);
}

void TWinControl::FixupTabList()
{
    // While a description is read, siblings arrive one by one with the tab orders they will have
    // among all of them; sort once they are all there.
    std::stable_sort(FTabList.begin(), FTabList.end(), [](const TWinControl* a, const TWinControl* b) {
        const int ka = a->FTabOrderWanted < 0 ? INT_MAX : a->FTabOrderWanted;
        const int kb = b->FTabOrderWanted < 0 ? INT_MAX : b->FTabOrderWanted;
        return ka < kb;
    });
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    for (TWinControl* control : FTabList) {
        List.push_back(control);
        control->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), CurControl);
    int start = found == list.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    do {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[static_cast<size_t>(i)];
        if (candidate != CurControl && candidate->CanFocus() && (!CheckTabStop || candidate->TabStop()) &&
            (!CheckParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        next->SetFocus();
}

void TWinControl::SelectFirst()
{
    if (TWinControl* first = FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

bool TWinControl::Showing() const
{
    if (!Visible())
        return false;
    if (Parent())
        return Parent()->Showing();
    return HandleAllocated() && IsWindowVisible(FHandle.Get());
}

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
    FCanvas->FreeHandle();
    DestroyHandle();
}

void TCustomControl::PaintWindow(HDC DC)
{
    FCanvas->FreeHandle();
    FCanvas->SetHandle(DC);
    try {
        Paint();
    } catch (...) {
        FCanvas->SetHandle(nullptr);
        throw;
    }
    FCanvas->SetHandle(nullptr);
}

void TCustomControl::Paint() {}

} // namespace Cl::Controls
