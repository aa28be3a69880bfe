/*
 * Runs a timer on a message-only window and paints a panel with its own bevels, border and
 * caption. The timer setters end in UpdateTimer, which stops the system timer and starts it again
 * only when interval, enabled flag and handler allow it. WM_TIMER then reaches WndProc, which
 * finds the object through the window's user data and calls Timer. The panel setters store a
 * value, then realign the children, invalidate the window or both, as the change needs.
 * AdjustClientRect and Paint must agree on the frame's width, since one places the children and
 * the other draws around them.
 */
#include "Cl.ExtCtrls.h"

#include <windows.h>

namespace Cl::ExtCtrls {

using TypInfo::TClassInfoBuilder;

namespace {
constexpr wchar_t TimerWindowClass[] = L"ClTimerWindow";
// Each timer has a window of its own, so the same id serves them all without clashing.
constexpr UINT_PTR TimerId = 1;
} // namespace

const Classes::TClassInfo& TTimer::StaticClassInfo()
{
    // Built once, on the first call. The values true and 1000 match the initialisers of FEnabled
    // and FInterval in the class; change them together.
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TTimer>(L"TTimer", &TComponent::StaticClassInfo())
            .Boolean(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
            .Integer(L"Interval", &TTimer::Interval, &TTimer::SetInterval, std::uint32_t{1000})
            .Method(L"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer)
            .Creatable()
            .Build();
    return info;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

// Makes the window on first need and returns at once when it already exists, so UpdateTimer and
// Handle can both call it freely.
void TTimer::AllocateWindow()
{
    if (FWindowHandle)
        return;
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TTimer::WndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TimerWindowClass;
    // The window class is shared by all timers of the process: the second timer to get here finds
    // it registered, which is no error.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    FWindowHandle.Reset(CreateWindowExW(0, TimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    if (!FWindowHandle)
        SysUtils::RaiseLastOSError();
    // Ties the window to this object. Messages sent while CreateWindowExW runs come before this,
    // so WndProc must cope with empty user data.
    SetWindowLongPtrW(FWindowHandle.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

// Stops the system timer and unties the window before the members are destroyed. KillTimer does
// not take back a WM_TIMER already posted; with the user data at 0, WndProc drops such a message
// instead of calling a dead object.
TTimer::~TTimer()
{
    FEnabled = false;
    if (!FWindowHandle)
        return;
    KillTimer(FWindowHandle.Get(), TimerId);
    SetWindowLongPtrW(FWindowHandle.Get(), GWLP_USERDATA, 0);
}

// One static procedure serves every timer window; the user data tells which object is meant. A
// tick for a window without an object is swallowed, and everything but the timer's own message
// goes to the default procedure.
LRESULT CALLBACK TTimer::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == TimerId) {
        if (auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            Classes::GuardedCall(timer, [timer] { timer->Timer(); });
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Always stops first and then starts if it may, so any call begins a full new interval. With
// Interval 0, Enabled false or no handler it only stops, and no window is made for it. When
// SetTimer fails, the exception leaves the setter's new value stored.
void TTimer::UpdateTimer()
{
    if (FWindowHandle)
        KillTimer(FWindowHandle.Get(), TimerId);
    if (FInterval != 0 && FEnabled && FOnTimer) {
        AllocateWindow();
        if (!SetTimer(FWindowHandle.Get(), TimerId, FInterval, nullptr))
            throw SysUtils::EOutOfResources(L"Not enough timers available");
    }
}

HWND TTimer::Handle()
{
    AllocateWindow();
    return FWindowHandle.Get();
}

// An unchanged value returns early and so does not restart an interval that is under way.
void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

// Handlers are not compared, so assigning one, even the same again, restarts the interval;
// assigning an empty one stops the timer.
void TTimer::SetOnTimer(TNotifyEvent value)
{
    FOnTimer = std::move(value);
    UpdateTimer();
}

// Both conditions are tested again here because a WM_TIMER posted before the timer was stopped can
// still arrive.
void TTimer::Timer()
{
    // A copy, so that a handler may replace the handler or free the timer.
    if (FEnabled && FOnTimer) {
        const TNotifyEvent handler = FOnTimer;
        handler(this);
    }
}

// ---- TCustomPanel ----------------------------------------------------------------------------

namespace {

// These lists hold names without values, so each name's position has to match the ordinal of its
// enumerator.
const TypInfo::TEnumInfo AlignmentInfo{L"TAlignment", {L"taLeftJustify", L"taRightJustify", L"taCenter"}};
const TypInfo::TEnumInfo BevelCutInfo{L"TBevelCut", {L"bvNone", L"bvLowered", L"bvRaised", L"bvSpace"}};
const TypInfo::TEnumInfo BevelKindInfo{L"TBevelKind", {L"bkNone", L"bkTile", L"bkSoft", L"bkFlat"}};
const TypInfo::TEnumInfo BorderStyleInfo{L"TBorderStyle", {L"bsNone", L"bsSingle"}};

// A frame Width pixels wide just inside Rect: top and left in TopColor, bottom and right in
// BottomColor; Rect comes back inside it.
void Frame3D(Graphics::TCanvas& canvas, Graphics::TRect& rect, Graphics::TColor topColor, Graphics::TColor bottomColor,
             int width)
{
    // Draws one ring per pass and shrinks the rectangle by a pixel on each side, stopping early
    // when no area is left. From (0, 0, 185, 41) a width of 2 gives (2, 2, 183, 39); a width of 0
    // draws nothing.
    for (int i = 0; i < width && rect.right > rect.left && rect.bottom > rect.top; ++i) {
        canvas.Brush()->SetColor(topColor);
        canvas.FillRect(Graphics::Rect(rect.left, rect.top, rect.right, rect.top + 1));
        canvas.FillRect(Graphics::Rect(rect.left, rect.top, rect.left + 1, rect.bottom));
        // Bottom and right come second, so the top right and bottom left corner pixels end up in
        // bottomColor.
        canvas.Brush()->SetColor(bottomColor);
        canvas.FillRect(Graphics::Rect(rect.left, rect.bottom - 1, rect.right, rect.bottom));
        canvas.FillRect(Graphics::Rect(rect.right - 1, rect.top, rect.right, rect.bottom));
        InflateRect(&rect, -1, -1);
    }
}

} // namespace

const Classes::TClassInfo& TCustomPanel::StaticClassInfo()
{
    // The default values repeat the field initialisers of the class, so both places must change
    // together. The class is not marked Creatable; TPanel is.
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TCustomPanel>(L"TCustomPanel", &Controls::TCustomControl::StaticClassInfo())
            .String(L"Caption", &TCustomPanel::Caption, &TCustomPanel::SetCaption)
            .Boolean(L"ShowCaption", &TCustomPanel::ShowCaption, &TCustomPanel::SetShowCaption, true)
            .Enumeration(L"Alignment", AlignmentInfo, &TCustomPanel::Alignment, &TCustomPanel::SetAlignment,
                         TAlignment::taCenter)
            .Enumeration(L"BevelInner", BevelCutInfo, &TCustomPanel::BevelInner, &TCustomPanel::SetBevelInner,
                         TBevelCut::bvNone)
            .Enumeration(L"BevelOuter", BevelCutInfo, &TCustomPanel::BevelOuter, &TCustomPanel::SetBevelOuter,
                         TBevelCut::bvRaised)
            .Enumeration(L"BevelKind", BevelKindInfo, &TCustomPanel::BevelKind, &TCustomPanel::SetBevelKind,
                         TBevelKind::bkNone)
            .Integer(L"BevelWidth", &TCustomPanel::BevelWidth, &TCustomPanel::SetBevelWidth, 1)
            .Enumeration(L"BorderStyle", BorderStyleInfo, &TCustomPanel::BorderStyle, &TCustomPanel::SetBorderStyle,
                         TBorderStyle::bsNone)
            .Integer(L"BorderWidth", &TCustomPanel::BorderWidth, &TCustomPanel::SetBorderWidth, 0)
            .Boolean(L"ParentBackground", &TCustomPanel::ParentBackground, &TCustomPanel::SetParentBackground, true)
            .Boolean(L"FullRepaint", &TCustomPanel::FullRepaint, &TCustomPanel::SetFullRepaint, true)
            .Build();
    return info;
}

const Classes::TClassInfo& TPanel::StaticClassInfo()
{
    // Adds no properties of its own; those of the panel come through the parent class info.
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TPanel>(L"TPanel", &TCustomPanel::StaticClassInfo()).Creatable().Build();
    return info;
}

TCustomPanel::TCustomPanel(TComponent* AOwner) : Controls::TCustomControl(AOwner)
{
    using enum Controls::TControlStyleItem;
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csOpaque, csDoubleClicks,
                     csReplicatable, csPannable, csGestures});
    SetBounds(0, 0, 185, 41);
    SetColor(Graphics::clBtnFace);
}

// Any cut other than bvNone takes up room, bvSpace included. BorderWidth 3 with both bevels at
// BevelWidth 2 gives 3 + 2 + 2 = 7; the initial values give 0 + 1 + 0 = 1.
int TCustomPanel::FrameWidth() const
{
    return FBorderWidth + (FBevelOuter != TBevelCut::bvNone ? FBevelWidth : 0) +
           (FBevelInner != TBevelCut::bvNone ? FBevelWidth : 0);
}

void TCustomPanel::AdjustClientRect(Controls::TRect& Rect)
{
    Controls::TCustomControl::AdjustClientRect(Rect);
    const int frame = FrameWidth();
    InflateRect(&Rect, -frame, -frame);
}

// The style bit only counts when the window is created, which is why SetBorderStyle has to make
// the window anew.
void TCustomPanel::CreateParams(Controls::TCreateParams& Params)
{
    Controls::TCustomControl::CreateParams(Params);
    if (FBorderStyle == TBorderStyle::bsSingle)
        Params.Style |= WS_BORDER;
}

// Works from the outside in: outer bevel, border, inner bevel, background, caption. Each Frame3D
// call shrinks rect, so the fill and the caption get what remains after FrameWidth pixels on each
// side.
void TCustomPanel::Paint()
{
    Graphics::TCanvas& canvas = *Canvas();
    Graphics::TRect rect = GetClientRect();
    auto bevel = [&](TBevelCut cut) {
        switch (cut) {
        case TBevelCut::bvLowered:
            Frame3D(canvas, rect, Graphics::clBtnShadow, Graphics::clBtnHighlight, FBevelWidth);
            break;
        case TBevelCut::bvRaised:
            Frame3D(canvas, rect, Graphics::clBtnHighlight, Graphics::clBtnShadow, FBevelWidth);
            break;
        case TBevelCut::bvSpace:
            // A space bevel is a ring in the panel's own colour: invisible against it, but still
            // using up its width.
            Frame3D(canvas, rect, Color(), Color(), FBevelWidth);
            break;
        case TBevelCut::bvNone:
            break;
        }
    };
    bevel(FBevelOuter);
    Frame3D(canvas, rect, Color(), Color(), FBorderWidth);
    bevel(FBevelInner);
    // Without a parent the panel falls back on its own colour. The choice affects the inner area
    // only; the border ring above keeps the panel's colour.
    const bool parentPaints = FParentBackground && Parent();
    canvas.Brush()->SetColor(parentPaints ? Parent()->Color() : Color());
    canvas.FillRect(rect);
    const std::wstring caption = Caption();
    if (FShowCaption && !caption.empty()) {
        canvas.Font()->Assign(Font());
        // A clear brush keeps the text from painting a box over the background just filled.
        canvas.Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
        using enum Graphics::TTextFormats;
        Graphics::TTextFormat format{tfExpandTabs, tfSingleLine, tfVerticalCenter};
        format.Include(FAlignment == TAlignment::taCenter         ? tfCenter
                       : FAlignment == TAlignment::taRightJustify ? tfRight
                                                                  : tfLeft);
        canvas.TextRect(rect, caption, format);
    }
}

// The caption is part of the painted picture, so a new text needs a repaint.
void TCustomPanel::CMTextChanged(Controls::TMessage& Message)
{
    Controls::TCustomControl::CMTextChanged(Message);
    Invalidate();
}

void TCustomPanel::Resize()
{
    // Bevels on the right and bottom move with the edges.
    if (FFullRepaint)
        Invalidate();
    Controls::TCustomControl::Resize();
}

void TCustomPanel::SetAlignment(TAlignment value)
{
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

// A bevel that appears or vanishes changes FrameWidth, so the children are laid out again before
// the repaint. SetBevelOuter does the same.
void TCustomPanel::SetBevelInner(TBevelCut value)
{
    if (value == FBevelInner)
        return;
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelOuter(TBevelCut value)
{
    if (value == FBevelOuter)
        return;
    FBevelOuter = value;
    Realign();
    Invalidate();
}

// Values below 1 are ignored without an error; a bevel is removed by setting its cut to bvNone.
void TCustomPanel::SetBevelWidth(int value)
{
    if (value < 1 || value == FBevelWidth)
        return;
    FBevelWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    // The border belongs to the window's frame, which is set when it is made.
    if (HandleAllocated()) {
        // Without a window nothing needs remaking: CreateParams reads the new style when the
        // window is first created.
        DestroyHandle();
        HandleNeeded();
    }
    Realign();
}

// Unlike the bevel width, 0 is accepted here and means no border; negative values are ignored.
void TCustomPanel::SetBorderWidth(int value)
{
    if (value < 0 || value == FBorderWidth)
        return;
    FBorderWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetShowCaption(bool value)
{
    if (value == FShowCaption)
        return;
    FShowCaption = value;
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool value)
{
    if (value == FParentBackground)
        return;
    FParentBackground = value;
    Invalidate();
}

// Only the two classes marked Creatable are registered.
void RegisterClasses()
{
    TypInfo::RegisterClass(TTimer::StaticClassInfo());
    TypInfo::RegisterClass(TPanel::StaticClassInfo());
}

} // namespace Cl::ExtCtrls
