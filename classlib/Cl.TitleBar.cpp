/*
 * Replaces a form's system caption with one the program draws in the top rows of the client area.
 * The form's messages pass through TTitleBar::FormMessage, which removes the system caption from
 * the frame, answers hit tests and tracks presses on the caption buttons. The panel paints the bar
 * and answers the mouse over custom buttons; elsewhere on the bar it lets hits fall through to the
 * form. Bar and panel point at each other, so attaching, detaching and destruction must keep both
 * pointers in step. TGlassFrame extends the window frame beneath the bar, and its top margin
 * follows the bar's height.
 */
#include "Cl.TitleBar.h"

#include <dwmapi.h>
#include <windowsx.h>

#include <algorithm>

namespace Cl::TitleBar {

using Graphics::RectHeight;
using Graphics::RectWidth;
using TypInfo::TClassInfoBuilder;

namespace {

// Sizes of the caption at 96 dpi, as the system's own caption of this generation lays it out.
constexpr int CaptionButtonWidth96 = 46;
// Side of the square in which DrawCaptionButton draws a symbol; at 144 dpi it becomes 15 pixels.
constexpr int GlyphSize96 = 10;
// Used twice: as the space left of the icon, and as the left edge of the caption text when there
// is no icon.
constexpr int IconMargin96 = 8;
constexpr int CaptionGap96 = 6;

// Filters the hit codes carried by non-client mouse messages, so that codes such as HTCAPTION or
// HTTOP are never stored as the pressed or hot button.
bool IsCaptionButton(THitTest code)
{
    return code == HTCLOSE || code == HTMAXBUTTON || code == HTMINBUTTON;
}

const TypInfo::TEnumInfo AlignmentInfo{L"TAlignment", {L"taLeftJustify", L"taRightJustify", L"taCenter"}};

} // namespace

// ---- TGlassFrame ------------------------------------------------------------------------------

const TypInfo::TClassInfo& TGlassFrame::StaticClassInfo()
{
    // The function-local static is built on the first call and the same object is returned from
    // then on, so references to it stay valid while the program runs.
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TGlassFrame>(L"TGlassFrame", &TPersistent::StaticClassInfo())
            .Boolean(L"Enabled", &TGlassFrame::Enabled, &TGlassFrame::SetEnabled, false)
            .Integer(L"Left", &TGlassFrame::Left, &TGlassFrame::SetLeft, 0)
            .Integer(L"Top", &TGlassFrame::Top, &TGlassFrame::SetTop, 0)
            .Integer(L"Right", &TGlassFrame::Right, &TGlassFrame::SetRight, 0)
            .Integer(L"Bottom", &TGlassFrame::Bottom, &TGlassFrame::SetBottom, 0)
            .Boolean(L"SheetOfGlass", &TGlassFrame::SheetOfGlass, &TGlassFrame::SetSheetOfGlass, false)
            .Build();
    return info;
}

// A source of another type, or null, fails the cast and goes to the base class. The fields are
// copied directly instead of through the setters, so the window is updated and realigned once
// rather than up to six times. FForm is not copied: the frame stays with its own form.
void TGlassFrame::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TGlassFrame*>(Source);
    if (!other) {
        TPersistent::Assign(Source);
        return;
    }
    FEnabled = other->FEnabled;
    FLeft = other->FLeft;
    FTop = other->FTop;
    FRight = other->FRight;
    FBottom = other->FBottom;
    FSheetOfGlass = other->FSheetOfGlass;
    Change();
}

void TGlassFrame::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Change();
}

void TGlassFrame::SetLeft(int value)
{
    if (value == FLeft)
        return;
    FLeft = value;
    Change();
}

void TGlassFrame::SetTop(int value)
{
    if (value == FTop)
        return;
    FTop = value;
    Change();
}

void TGlassFrame::SetRight(int value)
{
    if (value == FRight)
        return;
    FRight = value;
    Change();
}

void TGlassFrame::SetBottom(int value)
{
    if (value == FBottom)
        return;
    FBottom = value;
    Change();
}

void TGlassFrame::SetSheetOfGlass(bool value)
{
    if (value == FSheetOfGlass)
        return;
    FSheetOfGlass = value;
    Change();
}

// A margin counts only when it is above zero, so Left = -5 with the others 0 does not extend the
// frame. SheetOfGlass extends it whatever the margins are, but nothing does while FEnabled is
// false.
bool TGlassFrame::FrameExtended() const
{
    return FEnabled && (FSheetOfGlass || FLeft > 0 || FTop > 0 || FRight > 0 || FBottom > 0);
}

// Does nothing until the form has a window. Values set before that are kept in the fields, and
// FormWindowCreated calls this again to hand them over.
void TGlassFrame::Apply() const
{
    if (!FForm || !FForm->HandleAllocated())
        return;
    // Zero margins are sent as well when the frame is not extended, because that is what takes
    // back an earlier extension.
    MARGINS margins{0, 0, 0, 0};
    // MARGINS lists left, right, top, bottom, which is not the order of the fields in this class.
    // Margins of -1 ask DWM to extend the frame over the whole client area.
    if (FrameExtended())
        margins = FSheetOfGlass ? MARGINS{-1, -1, -1, -1} : MARGINS{FLeft, FRight, FTop, FBottom};
    // Fails without composition (older systems); the window then keeps its plain frame.
    DwmExtendFrameIntoClientArea(FForm->Handle(), &margins);
}

// Common end of the setters and of Assign. The setters return early on an equal value, so the form
// is not realigned for nothing.
void TGlassFrame::Change()
{
    Apply();
    // Aligned controls keep clear of the glass.
    if (FForm)
        FForm->Realign();
}

// ---- TTitleBar --------------------------------------------------------------------------------

const TypInfo::TClassInfo& TTitleBar::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TTitleBar>(L"TTitleBar", &TPersistent::StaticClassInfo())
            .Class(L"Control", TCustomTitleBarPanel::StaticClassInfo(), &TTitleBar::Control, &TTitleBar::SetControl)
            .Boolean(L"Enabled", &TTitleBar::Enabled, &TTitleBar::SetEnabled, false)
            .Integer(L"Height", &TTitleBar::Height, &TTitleBar::SetHeight)
            .Boolean(L"SystemHeight", &TTitleBar::SystemHeight, &TTitleBar::SetSystemHeight, true)
            .Boolean(L"SystemButtons", &TTitleBar::SystemButtons, &TTitleBar::SetSystemButtons, true)
            .Boolean(L"SystemColors", &TTitleBar::SystemColors, &TTitleBar::SetSystemColors, true)
            .Boolean(L"ShowCaption", &TTitleBar::ShowCaption, &TTitleBar::SetShowCaption, true)
            .Boolean(L"ShowIcon", &TTitleBar::ShowIcon, &TTitleBar::SetShowIcon, true)
            .Enumeration(L"CaptionAlignment", AlignmentInfo, &TTitleBar::CaptionAlignment,
                         &TTitleBar::SetCaptionAlignment, Controls::TAlignment::taLeftJustify)
            .Integer(L"BackgroundColor", &TTitleBar::BackgroundColor, &TTitleBar::SetBackgroundColor)
            .Integer(L"ForegroundColor", &TTitleBar::ForegroundColor, &TTitleBar::SetForegroundColor)
            .Integer(L"InactiveBackgroundColor", &TTitleBar::InactiveBackgroundColor,
                     &TTitleBar::SetInactiveBackgroundColor)
            .Integer(L"InactiveForegroundColor", &TTitleBar::InactiveForegroundColor,
                     &TTitleBar::SetInactiveForegroundColor)
            .Integer(L"ButtonBackgroundColor", &TTitleBar::ButtonBackgroundColor, &TTitleBar::SetButtonBackgroundColor)
            .Integer(L"ButtonForegroundColor", &TTitleBar::ButtonForegroundColor, &TTitleBar::SetButtonForegroundColor)
            .Integer(L"ButtonHoverBackgroundColor", &TTitleBar::ButtonHoverBackgroundColor,
                     &TTitleBar::SetButtonHoverBackgroundColor)
            .Integer(L"ButtonHoverForegroundColor", &TTitleBar::ButtonHoverForegroundColor,
                     &TTitleBar::SetButtonHoverForegroundColor)
            .Integer(L"ButtonPressedBackgroundColor", &TTitleBar::ButtonPressedBackgroundColor,
                     &TTitleBar::SetButtonPressedBackgroundColor)
            .Integer(L"ButtonPressedForegroundColor", &TTitleBar::ButtonPressedForegroundColor,
                     &TTitleBar::SetButtonPressedForegroundColor)
            .Integer(L"ButtonInactiveBackgroundColor", &TTitleBar::ButtonInactiveBackgroundColor,
                     &TTitleBar::SetButtonInactiveBackgroundColor)
            .Integer(L"ButtonInactiveForegroundColor", &TTitleBar::ButtonInactiveForegroundColor,
                     &TTitleBar::SetButtonInactiveForegroundColor)
            .Build();
    return info;
}

TTitleBar::TTitleBar(TWinControl* AForm, TGlassFrame* AGlassFrame) : FForm(AForm), FGlassFrame(AGlassFrame) {}

// Clears the panel's pointer back to this bar. Otherwise the panel's destructor and its painting
// would use a bar that no longer exists.
TTitleBar::~TTitleBar()
{
    if (FControl)
        FControl->FTitleBar = nullptr;
}

// The flag and the panel's visibility change together inside the callback, so that the client size
// is read before either of them takes effect.
void TTitleBar::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    ChangeKeepingClientSize([&] {
        FEnabled = value;
        if (FControl)
            FControl->SetVisible(value);
    });
}

// Keeps the link one to one: the old panel loses its pointer to this bar, and a panel that belongs
// to another bar is detached there first. That nested call passes null, so it goes no deeper, and
// it must come before FControl->FTitleBar is set, since it clears that same pointer.
void TTitleBar::SetControl(TCustomTitleBarPanel* value)
{
    if (value == FControl)
        return;
    ChangeKeepingClientSize([&] {
        if (FControl)
            FControl->FTitleBar = nullptr;
        if (value && value->FTitleBar)
            value->FTitleBar->SetControl(nullptr);
        FControl = value;
        if (FControl)
            FControl->FTitleBar = this;
    });
}

// Runs a change that may switch the bar on or off, without altering the client size the form had.
// The size has to be read before Change runs, because afterwards the frame is calculated by the
// new state. A form that is being destroyed is not resized.
void TTitleBar::ChangeKeepingClientSize(const std::function<void()>& Change)
{
    const bool wasActive = Active();
    const bool keep = FForm && !FForm->ComponentState().Contains(Classes::TComponentStateItem::csDestroying);
    const int width = keep ? FForm->ClientWidth() : 0;
    const int height = keep ? FForm->ClientHeight() : 0;
    Change();
    if (keep && wasActive != Active()) {
        // The system asks for the frame again; the form keeps the client size it was given.
        if (FForm->HandleAllocated())
            SetWindowPos(FForm->Handle(), nullptr, 0, 0, 0, 0,
                         SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        // The frame change above leaves the outer size alone, so the caption rows move into or out
        // of the client area. With a 31 pixel caption, a client height of 400 would become 431 on
        // activation; this sets it back to 400.
        FForm->SetClientSize(width, height);
    }
    // Runs even when the active state is unchanged, since a newly attached panel still has to be
    // placed.
    UpdateFrame();
}

// Uses the dpi of the form's window, and the system dpi as long as there is no window or the query
// returns 0.
int TTitleBar::Dpi() const
{
    if (FForm && FForm->HandleAllocated())
        if (const UINT dpi = GetDpiForWindow(FForm->Handle()); dpi > 0)
            return static_cast<int>(dpi);
    return static_cast<int>(GetDpiForSystem());
}

// The system height is worked out on each call, so it follows the window's dpi. It includes the
// sizing border and its padding because the bar covers those rows too: with metrics of 23, 4 and 4
// pixels the bar is 31 high.
int TTitleBar::Height() const
{
    if (!FSystemHeight)
        return FHeight;
    const UINT dpi = static_cast<UINT>(Dpi());
    return GetSystemMetricsForDpi(SM_CYCAPTION, dpi) + GetSystemMetricsForDpi(SM_CYFRAME, dpi) +
           GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
}

// Negative heights are clamped to 0. The value is stored even while SystemHeight is on, but
// Height() returns it only once SystemHeight is off.
void TTitleBar::SetHeight(int value)
{
    value = std::max(value, 0);
    if (value == FHeight)
        return;
    FHeight = value;
    UpdateFrame();
}

void TTitleBar::SetSystemHeight(bool value)
{
    if (value == FSystemHeight)
        return;
    FSystemHeight = value;
    UpdateFrame();
}

void TTitleBar::SetSystemButtons(bool value)
{
    if (value == FSystemButtons)
        return;
    FSystemButtons = value;
    Repaint();
}

void TTitleBar::SetSystemColors(bool value)
{
    if (value == FSystemColors)
        return;
    FSystemColors = value;
    Repaint();
}

void TTitleBar::SetShowCaption(bool value)
{
    if (value == FShowCaption)
        return;
    FShowCaption = value;
    Repaint();
}

void TTitleBar::SetShowIcon(bool value)
{
    if (value == FShowIcon)
        return;
    FShowIcon = value;
    Repaint();
}

void TTitleBar::SetCaptionAlignment(Controls::TAlignment value)
{
    if (value == FCaptionAlignment)
        return;
    FCaptionAlignment = value;
    Repaint();
}

// Takes the colour field by reference, so one body can do the compare, store and repaint for
// different colours. An equal value causes no repaint.
void TTitleBar::SetColor(TColor& field, TColor value)
{
    if (value == field)
        return;
    field = value;
    Repaint();
}

// The choice depends on FFormActive, which FormWindowCreated sets first and WM_NCACTIVATE keeps up
// to date.
TColor TTitleBar::CurrentBackgroundColor() const
{
    if (FSystemColors)
        return FFormActive ? Graphics::clActiveCaption : Graphics::clInactiveCaption;
    return FFormActive ? FBackgroundColor : FInactiveBackgroundColor;
}

TColor TTitleBar::CurrentForegroundColor() const
{
    if (FSystemColors)
        return FFormActive ? Graphics::clCaptionText : Graphics::clInactiveCaptionText;
    return FFormActive ? FForegroundColor : FInactiveForegroundColor;
}

// With system colours, Normal and Inactive both fall to the default branch, where
// CurrentBackgroundColor tells an active form from an inactive one. With custom colours each state
// has a field of its own.
TColor TTitleBar::CurrentButtonBackgroundColor(TButtonState State) const
{
    if (FSystemColors) {
        switch (State) {
        case TButtonState::Hover:
            return Graphics::clBtnFace;
        case TButtonState::Pressed:
            return Graphics::clBtnShadow;
        default:
            return CurrentBackgroundColor();
        }
    }
    switch (State) {
    case TButtonState::Hover:
        return FButtonHoverBackgroundColor;
    case TButtonState::Pressed:
        return FButtonPressedBackgroundColor;
    case TButtonState::Inactive:
        return FButtonInactiveBackgroundColor;
    default:
        return FButtonBackgroundColor;
    }
}

TColor TTitleBar::CurrentButtonForegroundColor(TButtonState State) const
{
    if (FSystemColors)
        return State == TButtonState::Hover || State == TButtonState::Pressed ? Graphics::clBtnText
                                                                              : CurrentForegroundColor();
    switch (State) {
    case TButtonState::Hover:
        return FButtonHoverForegroundColor;
    case TButtonState::Pressed:
        return FButtonPressedForegroundColor;
    case TButtonState::Inactive:
        return FButtonInactiveForegroundColor;
    default:
        return FButtonForegroundColor;
    }
}

// A press takes precedence over hovering: while one button is held down, no other button lights
// up, even if FHotButton names it. The held button changes its look as the pointer leaves and
// re-enters it.
TButtonState TTitleBar::ButtonState(THitTest Button) const
{
    if (FPressedButton == Button)
        return FPressedInside ? TButtonState::Pressed : TButtonState::Hover;
    if (FHotButton == Button && FPressedButton == HTNOWHERE)
        return TButtonState::Hover;
    return FFormActive ? TButtonState::Normal : TButtonState::Inactive;
}

// Reads the live window style instead of a stored copy, so buttons appear and vanish with style
// changes. Without WS_SYSMENU there are no buttons at all, whatever the other style bits say.
// Without a window the answer is false.
bool TTitleBar::HasButton(THitTest Button) const
{
    if (!FForm || !FForm->HandleAllocated())
        return false;
    const LONG_PTR style = GetWindowLongPtrW(FForm->Handle(), GWL_STYLE);
    if (!(style & WS_SYSMENU))
        return false;
    switch (Button) {
    case HTCLOSE:
        return true;
    case HTMAXBUTTON:
        return (style & WS_MAXIMIZEBOX) != 0;
    case HTMINBUTTON:
        return (style & WS_MINIMIZEBOX) != 0;
    default:
        return false;
    }
}

int TTitleBar::ButtonWidth() const
{
    return MulDiv(CaptionButtonWidth96, Dpi(), USER_DEFAULT_SCREEN_DPI);
}

// In client coordinates of the form, whose row 0 is the top of the bar while the bar is active.
TRect TTitleBar::BarRect() const
{
    return TRect{0, 0, FForm ? FForm->ClientWidth() : 0, Height()};
}

// Walks from the right edge and leaves no gap for a missing button. In a client area 800 wide at
// 96 dpi, close takes 754 to 800, maximise 708 to 754 and minimise 662 to 708; without a maximise
// box, minimise moves to 708 to 754. A missing button yields an empty rectangle, which callers
// recognise by its zero width.
TRect TTitleBar::ButtonRect(THitTest Button) const
{
    if (!HasButton(Button))
        return TRect{0, 0, 0, 0};
    // From the right edge: close, then maximise, then minimise.
    int right = BarRect().right;
    for (THitTest code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        if (!HasButton(code))
            continue;
        if (code == Button)
            return TRect{right - ButtonWidth(), 0, right, Height()};
        right -= ButtonWidth();
    }
    return TRect{0, 0, 0, 0};
}

// Empty when the icon is switched off or the window has no system menu. At 96 dpi, with a 16 pixel
// icon and a bar 31 high, it is 8, 7, 24, 23: the icon is centred vertically, rounding down.
TRect TTitleBar::IconRect() const
{
    if (!FShowIcon || !FForm || !FForm->HandleAllocated() ||
        !(GetWindowLongPtrW(FForm->Handle(), GWL_STYLE) & WS_SYSMENU))
        return TRect{0, 0, 0, 0};
    const int dpi = Dpi();
    const int size = GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(dpi));
    const int left = MulDiv(IconMargin96, dpi, USER_DEFAULT_SCREEN_DPI);
    const int top = (Height() - size) / 2;
    return TRect{left, top, left + size, top + size};
}

// Room left for the text between the icon and the leftmost button, custom buttons included. With
// an icon ending at 24 and a minimise button starting at 662 at 96 dpi, the text runs from 30 to
// 656.
TRect TTitleBar::CaptionRect() const
{
    const int gap = MulDiv(CaptionGap96, Dpi(), USER_DEFAULT_SCREEN_DPI);
    const TRect icon = IconRect();
    int left = RectWidth(icon) > 0 ? icon.right + gap : MulDiv(IconMargin96, Dpi(), USER_DEFAULT_SCREEN_DPI);
    int right = BarRect().right;
    for (THitTest code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
        if (const TRect button = ButtonRect(code); RectWidth(button) > 0)
            right = std::min(right, static_cast<int>(button.left));
    if (FControl)
        for (int i = 0; i < FControl->CustomButtons()->Count(); ++i)
            if (const TRect button = FControl->CustomButtonRect(i); RectWidth(button) > 0)
                right = std::min(right, static_cast<int>(button.left));
    // In a very narrow window the right edge would fall left of the left one; the maximum makes
    // the width 0 instead, and Paint then skips the text.
    return TRect{left, 0, std::max(left, right - gap), Height()};
}

// The order of the tests decides overlaps. Custom buttons come first and count as client area,
// then the caption buttons and the icon; these win over the sizing strip at the top edge. What
// remains is HTCAPTION, by which the system drags the window. HTNOWHERE means the point is outside
// the bar.
THitTest TTitleBar::HitTest(POINT ClientPoint) const
{
    const TRect bar = BarRect();
    if (!PtInRect(&bar, ClientPoint))
        return HTNOWHERE;
    if (FControl && FControl->CustomButtonAt(ClientPoint) >= 0)
        return HTCLIENT;
    for (THitTest code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
        if (const TRect button = ButtonRect(code); PtInRect(&button, ClientPoint))
            return code;
    // The system menu opens from the icon and the space left of it.
    if (const TRect icon = IconRect(); RectWidth(icon) > 0 && ClientPoint.x < icon.right)
        return HTSYSMENU;
    if (FForm && FForm->HandleAllocated()) {
        const HWND window = FForm->Handle();
        // A sizeable window keeps its top edge for sizing, as the system's caption does.
        if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_THICKFRAME) && !IsZoomed(window)) {
            const UINT dpi = static_cast<UINT>(Dpi());
            const int edge = GetSystemMetricsForDpi(SM_CYFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
            // With an edge of 8 in a bar 800 wide, rows 0 to 7 size the window: x below 8 gives
            // the top left corner, x from 792 the top right one, and anything between the plain
            // top edge.
            if (ClientPoint.y < edge)
                return ClientPoint.x < edge ? HTTOPLEFT : ClientPoint.x >= bar.right - edge ? HTTOPRIGHT : HTTOP;
        }
    }
    return HTCAPTION;
}

// Agrees with the WM_NCCALCSIZE handling in FormMessage: while the bar is active, no frame is left
// above the client area. The sides and the bottom keep their values.
void TTitleBar::AdjustFrame(RECT& Frame) const
{
    if (Active())
        Frame.top = 0;
}

// Scales the stored height by M/D, for example 30 to 45 when going from 96 to 144. It is scaled
// even while SystemHeight is on, so the value fits if that is switched off later. The other sizes
// need no scaling here, as they are derived from Dpi() at each use. A zero divisor is ignored.
void TTitleBar::ChangeScale(int M, int D)
{
    if (M == D || D == 0)
        return;
    FHeight = MulDiv(FHeight, M, D);
    UpdateFrame();
}

// Brings a new window in line with state that was set before it existed. The activity flag is read
// here because WM_NCACTIVATE reports only later changes.
void TTitleBar::FormWindowCreated()
{
    if (FForm && FForm->HandleAllocated())
        FFormActive = GetActiveWindow() == FForm->Handle();
    if (FGlassFrame && Active()) {
        FGlassFrame->SetEnabled(true);
        FGlassFrame->SetTop(Height());
    }
    // Called in addition to the setters above, which do nothing when the values are unchanged, as
    // after the window has been created anew. It also serves a glass frame used without an active
    // bar.
    if (FGlassFrame)
        FGlassFrame->Apply();
    PlaceControl();
}

// Overwrites the glass frame's Top and Enabled in both directions: an inactive bar sets them to 0
// and false. Call it after anything that affects the height or the active state.
void TTitleBar::UpdateFrame()
{
    if (FGlassFrame) {
        // The bar is the glass at the top: the system draws its own buttons there when asked.
        FGlassFrame->SetTop(Active() ? Height() : 0);
        FGlassFrame->SetEnabled(Active());
    }
    PlaceControl();
}

// The bounds are in the form's client coordinates, so a panel with a different parent is left
// where it is.
void TTitleBar::PlaceControl()
{
    if (!FControl || !FEnabled || !FForm || FControl->Parent() != FForm)
        return;
    FControl->SetBounds(0, 0, FForm->ClientWidth(), Height());
    FControl->Invalidate();
}

void TTitleBar::Repaint() const
{
    if (FControl)
        FControl->Invalidate();
}

// Wraps the form's own handling, passed in as Inherited. A branch that returns early has either
// called Inherited itself or dealt with the message completely; the rest break out and reach the
// single call further down. A new branch must keep to this, or the message is handled twice or not
// at all.
void TTitleBar::FormMessage(TMessage& Message, const std::function<void()>& Inherited)
{
    if (!Active() || !FForm->HandleAllocated()) {
        Inherited();
        return;
    }
    const HWND window = FForm->Handle();
    switch (Message.Msg) {
    case WM_NCCALCSIZE: {
        // The system's frame on the sides and at the bottom; the caption rows go to the client. The
        // first calculation, while the window is made, passes a plain rectangle.
        RECT* rect = Message.WParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(Message.LParam)->rgrc[0]
                                    : reinterpret_cast<RECT*>(Message.LParam);
        // Inherited overwrites the same rectangle, turning window bounds into client bounds, so
        // the top must be saved first. If the window starts at 100 and the system's frame moves
        // the top to 131, it is put back to 100 while the other three sides stay as calculated.
        const LONG top = rect->top;
        Inherited();
        rect->top = top;
        // A maximised window reaches beyond the monitor by its frame.
        if (IsZoomed(window)) {
            // With a frame of 4 and padding of 4, a maximised window whose top lies at -8 gets a
            // client area that starts at 0.
            const UINT dpi = static_cast<UINT>(Dpi());
            rect->top += GetSystemMetricsForDpi(SM_CYFRAME, dpi) + GetSystemMetricsForDpi(SM_CXPADDEDBORDER, dpi);
        }
        return;
    }
    case WM_NCHITTEST: {
        // DWM must be asked first when it draws the buttons itself, since it knows where they are
        // and highlights them. If it recognises the point, its answer is final.
        if (FSystemButtons) {
            LRESULT result = 0;
            if (DwmDefWindowProc(window, Message.Msg, Message.WParam, Message.LParam, &result)) {
                Message.Result = result;
                return;
            }
        }
        Inherited();
        // Only points the form takes for client area are examined further; the side and bottom
        // borders keep their sizing codes. Below the bar HitTest gives HTNOWHERE and the result
        // remains HTCLIENT.
        if (Message.Result == HTCLIENT) {
            // The message carries screen coordinates. These macros keep the sign, which matters on
            // monitors left of or above the primary one.
            POINT point{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            ScreenToClient(window, &point);
            if (const THitTest code = HitTest(point); code != HTNOWHERE)
                Message.Result = code;
        }
        return;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        // Own buttons must not reach the default handling, which would run its own press tracking.
        // The capture then brings the following moves and the release here as client messages,
        // even when the pointer is outside the window. A double click counts as another press.
        if (IsCaptionButton(static_cast<THitTest>(Message.WParam)) && !FSystemButtons) {
            FPressedButton = static_cast<THitTest>(Message.WParam);
            FPressedInside = true;
            SetCapture(window);
            Repaint();
            Message.Result = 0;
            return;
        }
        break;
    case WM_MOUSEMOVE:
        if (FPressedButton != HTNOWHERE) {
            // WM_MOUSEMOVE already carries client coordinates, so no conversion is needed, unlike
            // in the hit test above.
            const POINT point{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
            const TRect button = ButtonRect(FPressedButton);
            if (const bool inside = PtInRect(&button, point) != FALSE; inside != FPressedInside) {
                FPressedInside = inside;
                FHotButton = inside ? FPressedButton : HTNOWHERE;
                Repaint();
            }
            return;
        }
        break;
    case WM_LBUTTONUP:
        if (FPressedButton != HTNOWHERE) {
            // The press is cleared before ReleaseCapture, because that call sends
            // WM_CAPTURECHANGED to this window at once. The branch for that message then finds no
            // press to cancel. The inside flag is copied beforehand for the same reason.
            const THitTest button = std::exchange(FPressedButton, HTNOWHERE);
            const bool inside = FPressedInside;
            FPressedInside = false;
            FHotButton = inside ? button : HTNOWHERE;
            ReleaseCapture();
            Repaint();
            if (inside) {
                WPARAM command = SC_CLOSE;
                if (button == HTMINBUTTON)
                    command = SC_MINIMIZE;
                else if (button == HTMAXBUTTON)
                    command = IsZoomed(window) ? SC_RESTORE : SC_MAXIMIZE;
                // Posted rather than sent, so closing or resizing the window starts only after
                // this handler has returned.
                PostMessageW(window, WM_SYSCOMMAND, command, 0);
            }
            return;
        }
        break;
    case WM_CAPTURECHANGED:
        // Another window has taken the capture, so the release will not arrive here. The press is
        // dropped without a command.
        if (FPressedButton != HTNOWHERE && reinterpret_cast<HWND>(Message.LParam) != window) {
            FPressedButton = HTNOWHERE;
            FPressedInside = false;
            Repaint();
        }
        break;
    case WM_NCMOUSEMOVE: {
        const THitTest hot =
            IsCaptionButton(static_cast<THitTest>(Message.WParam)) ? static_cast<THitTest>(Message.WParam) : HTNOWHERE;
        // A leave request is good for one notification only. The flag avoids asking again on each
        // move, and WM_NCMOUSELEAVE clears it so that the next move asks anew.
        if (!FTrackingLeave) {
            TRACKMOUSEEVENT track{sizeof(track), TME_LEAVE | TME_NONCLIENT, window, HOVER_DEFAULT};
            FTrackingLeave = TrackMouseEvent(&track) != FALSE;
        }
        if (hot != FHotButton) {
            FHotButton = hot;
            Repaint();
        }
        break;
    }
    case WM_NCMOUSELEAVE:
        FTrackingLeave = false;
        if (FHotButton != HTNOWHERE) {
            FHotButton = HTNOWHERE;
            Repaint();
        }
        break;
    case WM_NCACTIVATE:
        // Stored before Inherited runs, so that painting triggered by the activation already picks
        // the new colours.
        FFormActive = Message.WParam != 0;
        Repaint();
        break;
    default:
        break;
    }
    Inherited();
    // These wait until Inherited has run, because placing and painting read the window's new size,
    // text, icon or style.
    switch (Message.Msg) {
    case WM_SIZE:
        PlaceControl();
        break;
    case WM_SETTEXT:
    case WM_SETICON:
    case WM_STYLECHANGED:
        Repaint();
        break;
    default:
        break;
    }
}

// ---- custom buttons ---------------------------------------------------------------------------

const TypInfo::TClassInfo& TTitleBarButton::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TTitleBarButton>(L"TTitleBarButton", &Collections::TCollectionItem::StaticClassInfo())
            .String(L"Caption", &TTitleBarButton::Caption, &TTitleBarButton::SetCaption, std::wstring())
            .Integer(L"Width", &TTitleBarButton::Width, &TTitleBarButton::SetWidth, 0)
            .Boolean(L"Enabled", &TTitleBarButton::Enabled, &TTitleBarButton::SetEnabled, true)
            .Boolean(L"Visible", &TTitleBarButton::Visible, &TTitleBarButton::SetVisible, true)
            .String(L"Hint", &TTitleBarButton::Hint, &TTitleBarButton::SetHint, std::wstring())
            .Method(L"OnClick", &TTitleBarButton::GetOnClick, &TTitleBarButton::SetOnClick)
            .Build();
    return info;
}

TTitleBarButton::TTitleBarButton(Collections::TCollection* Collection) : TCollectionItem(Collection) {}

// Copies the fields past the setters so that one change notice covers all of them. The click
// handler is copied too, so both buttons then call the same one.
void TTitleBarButton::Assign(TPersistent* Source)
{
    auto* other = dynamic_cast<TTitleBarButton*>(Source);
    if (!other) {
        TCollectionItem::Assign(Source);
        return;
    }
    FCaption = other->FCaption;
    FWidth = other->FWidth;
    FEnabled = other->FEnabled;
    FVisible = other->FVisible;
    FHint = other->FHint;
    OnClick = other->OnClick;
    Changed(false);
}

void TTitleBarButton::SetCaption(const std::wstring& value)
{
    if (value == FCaption)
        return;
    FCaption = value;
    Changed(false);
}

void TTitleBarButton::SetWidth(int value)
{
    if (value == FWidth)
        return;
    FWidth = value;
    // Width and visibility shift the buttons further left, so the notice is for all items; caption
    // and enabled state concern this button alone.
    Changed(true);
}

void TTitleBarButton::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Changed(false);
}

void TTitleBarButton::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    FVisible = value;
    Changed(true);
}

const TypInfo::TClassInfo& TTitleBarButtons::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TTitleBarButtons>(L"TTitleBarButtons", &Collections::TCollection::StaticClassInfo()).Build();
    return info;
}

// The panel owns this collection, and FPanel is a plain pointer back to it.
TTitleBarButtons::TTitleBarButtons(TCustomTitleBarPanel* APanel) : TOwnedCollection(APanel), FPanel(APanel) {}

// The item is ignored: the panel is repainted as a whole, since one button's width can move the
// others and shorten the caption text.
void TTitleBarButtons::Update(Collections::TCollectionItem* Item)
{
    (void)Item;
    FPanel->Invalidate();
}

// ---- TCustomTitleBarPanel ----------------------------------------------------------------------

const TypInfo::TClassInfo& TCustomTitleBarPanel::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TCustomTitleBarPanel>(L"TCustomTitleBarPanel", &Controls::TCustomControl::StaticClassInfo())
            .Class(L"CustomButtons", TTitleBarButtons::StaticClassInfo(), &TCustomTitleBarPanel::CustomButtons,
                   &TCustomTitleBarPanel::SetCustomButtons)
            .Method(L"OnPaint", &TCustomTitleBarPanel::GetOnPaint, &TCustomTitleBarPanel::SetOnPaint)
            .Build();
    return info;
}

const TypInfo::TClassInfo& TTitleBarPanel::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TTitleBarPanel>(L"TTitleBarPanel", &TCustomTitleBarPanel::StaticClassInfo())
            .Creatable()
            .Build();
    return info;
}

// The 300 by 30 bounds only serve until PlaceControl stretches the panel over the form's width.
TCustomTitleBarPanel::TCustomTitleBarPanel(Classes::TComponent* AOwner)
    : TCustomControl(AOwner), FCustomButtons(std::make_unique<TTitleBarButtons>(this))
{
    using enum Controls::TControlStyleItem;
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csOpaque, csDoubleClicks});
    SetBounds(0, 0, 300, 30);
}

// Counterpart of the bar's destructor: whichever of the two goes first tells the other, so neither
// keeps a dangling pointer.
TCustomTitleBarPanel::~TCustomTitleBarPanel()
{
    if (FTitleBar)
        FTitleBar->ControlDestroyed();
}

// Custom buttons start where the leftmost caption button ends. If that is at 662 at 96 dpi, a
// first button with Width 0 gets the standard 46 pixels, 616 to 662, and a second with Width 30
// gets 586 to 616. Hidden buttons take no room and return an empty rectangle, as does an index out
// of range or a panel without a bar.
TRect TCustomTitleBarPanel::CustomButtonRect(int Index) const
{
    if (!FTitleBar || Index < 0 || Index >= FCustomButtons->Count())
        return TRect{0, 0, 0, 0};
    // Right to left from the caption buttons, in collection order.
    int right = ClientWidth();
    for (THitTest code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON})
        if (const TRect button = FTitleBar->ButtonRect(code); RectWidth(button) > 0)
            right = std::min(right, static_cast<int>(button.left));
    const int dpi = FTitleBar->Dpi();
    for (int i = 0; i < FCustomButtons->Count(); ++i) {
        const TTitleBarButton* button = FCustomButtons->Items(i);
        if (!button->Visible())
            continue;
        const int width =
            button->Width() > 0 ? MulDiv(button->Width(), dpi, USER_DEFAULT_SCREEN_DPI) : FTitleBar->ButtonWidth();
        if (i == Index)
            return TRect{right - width, 0, right, ClientHeight()};
        right -= width;
    }
    return TRect{0, 0, 0, 0};
}

// Hidden buttons cannot be hit, as their rectangles are empty. PtInRect leaves out the right and
// bottom edges, so a point on the border of two neighbours belongs to just one of them.
int TCustomTitleBarPanel::CustomButtonAt(POINT Point) const
{
    for (int i = 0; i < FCustomButtons->Count(); ++i)
        if (const TRect rect = CustomButtonRect(i); PtInRect(&rect, Point))
            return i;
    return -1;
}

void TCustomTitleBarPanel::WMNCHitTest(TMessage& Message)
{
    POINT point{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)};
    if (HandleAllocated())
        ::ScreenToClient(Handle(), &point);
    // HTTRANSPARENT makes the system repeat the hit test on the form beneath, where FormMessage
    // turns the point into a caption code. Points over a custom button stay with the panel, which
    // is how its mouse methods get to see them.
    if (FTitleBar && FTitleBar->Active() && CustomButtonAt(point) < 0) {
        // The form answers for the caption: its hit test moves, sizes and closes the window.
        Message.Result = HTTRANSPARENT;
        return;
    }
    TCustomControl::WMNCHitTest(Message);
}

// Remembers the index of an enabled button as a press; the click itself is decided in MouseUp.
void TCustomTitleBarPanel::MouseDown(Controls::TMouseButton Button, Controls::TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != Controls::TMouseButton::mbLeft)
        return;
    const int index = CustomButtonAt(POINT{X, Y});
    if (index >= 0 && FCustomButtons->Items(index)->Enabled()) {
        FPressedCustomButton = index;
        Invalidate();
    }
}

void TCustomTitleBarPanel::MouseUp(Controls::TMouseButton Button, Controls::TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != Controls::TMouseButton::mbLeft || FPressedCustomButton < 0)
        return;
    // The press is reset before the click handler runs, so code called from it sees no button held
    // down. A click requires the release over the same button; releasing elsewhere cancels it.
    const int pressed = std::exchange(FPressedCustomButton, -1);
    Invalidate();
    if (CustomButtonAt(POINT{X, Y}) == pressed && pressed < FCustomButtons->Count())
        if (TTitleBarButton* button = FCustomButtons->Items(pressed); button->OnClick)
            button->OnClick(button);
}

void TCustomTitleBarPanel::MouseMove(Controls::TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    // Repaints only when the pointer crosses from one button to another or to none, which is -1,
    // and not on each move.
    if (const int hot = CustomButtonAt(POINT{X, Y}); hot != FHotCustomButton) {
        FHotCustomButton = hot;
        Invalidate();
    }
}

// Over the rest of the bar the panel is transparent to the mouse and gets no further moves, so the
// highlight has to be removed here.
void TCustomTitleBarPanel::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
    if (FHotCustomButton >= 0) {
        FHotCustomButton = -1;
        Invalidate();
    }
}

// Paints from back to front: background, the OnPaint handler, icon, text, custom buttons, caption
// buttons. Whatever OnPaint draws can therefore be covered by the later parts. Without a bar only
// the panel's own colour is filled in.
void TCustomTitleBarPanel::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect client = GetClientRect();
    if (!FTitleBar) {
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(client);
        return;
    }
    canvas->Brush()->SetColor(FTitleBar->CurrentBackgroundColor());
    canvas->FillRect(client);

    TRect caption = FTitleBar->CaptionRect();
    if (OnPaint)
        OnPaint(this, canvas, caption);

    if (const TRect icon = FTitleBar->IconRect(); RectWidth(icon) > 0) {
        const HWND form = FTitleBar->Form()->Handle();
        // Takes the first icon found: the one set on the window, the class's small icon, its large
        // one, and finally the stock application icon. None of these handles belongs to the panel,
        // so none is destroyed here.
        auto iconHandle = reinterpret_cast<HICON>(SendMessageW(form, WM_GETICON, ICON_SMALL2, 0));
        if (!iconHandle)
            iconHandle = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICONSM));
        if (!iconHandle)
            iconHandle = reinterpret_cast<HICON>(GetClassLongPtrW(form, GCLP_HICON));
        if (!iconHandle)
            iconHandle = LoadIconW(nullptr, IDI_APPLICATION);
        DrawIconEx(canvas->Handle(), icon.left, icon.top, iconHandle, RectWidth(icon), RectHeight(icon), 0, nullptr,
                   DI_NORMAL);
    }

    if (FTitleBar->ShowCaption() && RectWidth(caption) > 0) {
        const HWND form = FTitleBar->Form()->Handle();
        // One extra character makes room for the terminating null that GetWindowTextW writes. The
        // resize then cuts the string to the count really copied: for a title of 4 characters the
        // buffer holds 5 and ends up at 4.
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(form)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(form, text.data(), static_cast<int>(text.size()))));
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(FTitleBar->CurrentForegroundColor());
        // A clear brush leaves the background and the OnPaint drawing visible behind the letters.
        // It is set back to solid afterwards, because the fills that follow depend on it.
        canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
        using enum Graphics::TTextFormats;
        // Without tfNoPrefix an ampersand in the title would be taken as a shortcut mark and
        // vanish.
        Graphics::TTextFormat format{tfSingleLine, tfVerticalCenter, tfEndEllipsis, tfNoPrefix};
        switch (FTitleBar->CaptionAlignment()) {
        case Controls::TAlignment::taCenter:
            format.Include(tfCenter);
            break;
        case Controls::TAlignment::taRightJustify:
            format.Include(tfRight);
            break;
        default:
            format.Include(tfLeft);
            break;
        }
        canvas->TextRect(caption, text, format);
        canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsSolid);
    }

    for (int i = 0; i < FCustomButtons->Count(); ++i)
        if (const TRect rect = CustomButtonRect(i); RectWidth(rect) > 0)
            DrawCustomButton(i, rect);

    for (THitTest code : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
        const TRect rect = FTitleBar->ButtonRect(code);
        if (RectWidth(rect) == 0)
            continue;
        if (FTitleBar->SystemButtons()) {
            // The system draws these on the glass, which shows where the window paints black.
            canvas->Brush()->SetColor(Graphics::clBlack);
            canvas->FillRect(rect);
            continue;
        }
        DrawCaptionButton(code, rect);
    }
}

// Draws a button the system does not draw, centring the symbol in it: in a 46 by 31 button a
// symbol of 10 starts 18 pixels from the left and 10 from the top.
void TCustomTitleBarPanel::DrawCaptionButton(THitTest Button, const TRect& Rect)
{
    TCanvas* canvas = Canvas();
    const TButtonState state = FTitleBar->ButtonState(Button);
    canvas->Brush()->SetColor(FTitleBar->CurrentButtonBackgroundColor(state));
    canvas->FillRect(Rect);

    const int dpi = FTitleBar->Dpi();
    const int size = MulDiv(GlyphSize96, dpi, USER_DEFAULT_SCREEN_DPI);
    const int left = Rect.left + (RectWidth(Rect) - size) / 2;
    const int top = Rect.top + (RectHeight(Rect) - size) / 2;
    canvas->Pen()->SetColor(FTitleBar->CurrentButtonForegroundColor(state));
    // Whole multiples of 96 dpi set the line width: 1 at 144 dpi, 2 at 192, and never less than 1.
    canvas->Pen()->SetWidth(std::max(1, dpi / USER_DEFAULT_SCREEN_DPI));
    switch (Button) {
    case HTCLOSE:
        canvas->MoveTo(left, top);
        canvas->LineTo(left + size, top + size);
        // LineTo leaves out its end point. Starting at size - 1 and aiming for -1 makes this
        // diagonal cover the same columns as the first one, 0 to 9 for a size of 10.
        canvas->MoveTo(left + size - 1, top);
        canvas->LineTo(left - 1, top + size);
        break;
    case HTMAXBUTTON:
        // Rectangle fills its inside with the current brush; the clear style leaves just the
        // outline.
        canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
        if (IsZoomed(FTitleBar->Form()->Handle())) {
            // Restore: a second box behind the first.
            const int step = std::max(2, size / 5);
            // Traces only those edges of the rear box that the front one does not hide. With a
            // size of 10 the step is 2, so the front box is 8 by 8 and sits 2 pixels lower.
            canvas->MoveTo(left + step, top + step);
            canvas->LineTo(left + step, top);
            canvas->LineTo(left + size, top);
            canvas->LineTo(left + size, top + size - step);
            canvas->LineTo(left + size - step, top + size - step);
            canvas->Rectangle(left, top + step, left + size - step, top + size);
        } else {
            canvas->Rectangle(left, top, left + size, top + size);
        }
        canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsSolid);
        break;
    case HTMINBUTTON:
        canvas->MoveTo(left, top + size / 2);
        canvas->LineTo(left + size, top + size / 2);
        break;
    default:
        break;
    }
}

// The first match decides the look: disabled, then pressed, then hovered, and only then whether
// the form is active. A disabled button shares the colours of an inactive form and never lights
// up.
void TCustomTitleBarPanel::DrawCustomButton(int Index, const TRect& Rect)
{
    TCanvas* canvas = Canvas();
    const TTitleBarButton* button = FCustomButtons->Items(Index);
    TButtonState state = FTitleBar->FormActive() ? TButtonState::Normal : TButtonState::Inactive;
    if (!button->Enabled())
        state = TButtonState::Inactive;
    else if (Index == FPressedCustomButton)
        state = TButtonState::Pressed;
    else if (Index == FHotCustomButton)
        state = TButtonState::Hover;
    canvas->Brush()->SetColor(FTitleBar->CurrentButtonBackgroundColor(state));
    canvas->FillRect(Rect);
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FTitleBar->CurrentButtonForegroundColor(state));
    canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsClear);
    using enum Graphics::TTextFormats;
    TRect rect = Rect;
    canvas->TextRect(rect, button->Caption(), {tfSingleLine, tfVerticalCenter, tfCenter, tfNoPrefix});
    canvas->Brush()->SetStyle(Graphics::TBrushStyle::bsSolid);
}

// Registers just the concrete panel, the one class here whose info is marked Creatable. Its
// buttons are reached through the CustomButtons property that it inherits.
void RegisterClasses()
{
    TypInfo::RegisterClass(TTitleBarPanel::StaticClassInfo());
}

} // namespace Cl::TitleBar
