/*
 * Gives controls with and without a window their shared behaviour: property tables, message
 * dispatch, bounds and anchors, values taken over from the parent, and canvases that borrow a
 * device context. Most setters return early on an equal value, store the new one and then send a
 * CM_ message through Perform to WndProc, which calls the matching handler. Size and position
 * changes meet in SetBounds, which applies the constraints, records the anchor reference and asks
 * the parent to lay out again. A control without a window leans on its parent's window for
 * painting, invalidation and mouse capture, so much of the code first asks whether the control is
 * a TWinControl.
 */
#include "Cl.Controls.h"

#include "Cl.FormReader.h"

#include <windowsx.h>

#include <algorithm>

namespace Cl::Controls {

using SysUtils::EInvalidOperation;
using TypInfo::TClassInfoBuilder;
using TypInfo::TEnumInfo;

namespace {

// The names in these four tables are given without values, so their order is all that can tie them
// to the enumerators.
const TEnumInfo AlignInfo{L"TAlign",
                          {L"alNone", L"alTop", L"alBottom", L"alLeft", L"alRight", L"alClient", L"alCustom"}};
const TEnumInfo AnchorKindInfo{L"TAnchorKind", {L"akLeft", L"akTop", L"akRight", L"akBottom"}};
const TEnumInfo DragKindInfo{L"TDragKind", {L"dkDrag", L"dkDock"}};
const TEnumInfo DragModeInfo{L"TDragMode", {L"dmManual", L"dmAutomatic"}};

// Gives the edges a control is tied to under an alignment: alTop yields left, top and right, so
// the width can follow the parent while the height stays. alNone and alCustom fall to the default
// of left and top. SetAlign compares against this result to tell derived anchors from chosen ones.
constexpr TAnchors AnchorsOfAlign(TAlign align)
{
    using enum TAnchorKind;
    switch (align) {
    case TAlign::alTop:
        return {akLeft, akTop, akRight};
    case TAlign::alBottom:
        return {akLeft, akRight, akBottom};
    case TAlign::alLeft:
        return {akLeft, akTop, akBottom};
    case TAlign::alRight:
        return {akRight, akTop, akBottom};
    case TAlign::alClient:
        return {akLeft, akTop, akRight, akBottom};
    default:
        return {akLeft, akTop};
    }
}

// Holds the canvases that own a device context at the moment. CreateHandle adds a canvas and
// FreeHandle takes it out, so a pointer in the list stays valid. The local static is built on
// first use and so does not depend on initialisation order.
std::vector<TControlCanvas*>& CanvasesWithContext()
{
    static std::vector<TControlCanvas*> list;
    return list;
}

// A null SystemCursor marks an entry with a name but no system cursor to load.
struct TCursorName {
    TCursor Cursor;
    const wchar_t* Name;
    LPCWSTR SystemCursor;
};
// The lookups below scan this table from the top and take the first match. Several entries share a
// system cursor, crDrag and crMultiDrag for example, so a handle cannot be turned back into one
// TCursor.
const TCursorName CursorNames[] = {
    {crDefault, L"crDefault", nullptr},
    {crNone, L"crNone", nullptr},
    {crArrow, L"crArrow", IDC_ARROW},
    {crCross, L"crCross", IDC_CROSS},
    {crIBeam, L"crIBeam", IDC_IBEAM},
    {crSizeNESW, L"crSizeNESW", IDC_SIZENESW},
    {crSizeNS, L"crSizeNS", IDC_SIZENS},
    {crSizeNWSE, L"crSizeNWSE", IDC_SIZENWSE},
    {crSizeWE, L"crSizeWE", IDC_SIZEWE},
    {crUpArrow, L"crUpArrow", IDC_UPARROW},
    {crHourGlass, L"crHourGlass", IDC_WAIT},
    {crDrag, L"crDrag", IDC_ARROW},
    {crNoDrop, L"crNoDrop", IDC_NO},
    {crHSplit, L"crHSplit", IDC_SIZEWE},
    {crVSplit, L"crVSplit", IDC_SIZENS},
    {crMultiDrag, L"crMultiDrag", IDC_ARROW},
    {crSQLWait, L"crSQLWait", IDC_WAIT},
    {crNo, L"crNo", IDC_NO},
    {crAppStart, L"crAppStart", IDC_APPSTARTING},
    {crHelp, L"crHelp", IDC_HELP},
    {crHandPoint, L"crHandPoint", IDC_HAND},
    {crSizeAll, L"crSizeAll", IDC_SIZEALL},
};

} // namespace

// ---- helpers ------------------------------------------------------------------------------------

TShiftState KeyDataToShiftState(LPARAM KeyData)
{
    TShiftState shift;
    // GetKeyState sets the high bit while a key is down, which makes the signed result negative.
    if (GetKeyState(VK_SHIFT) < 0)
        shift.Include(TShiftStateItem::ssShift);
    if (GetKeyState(VK_CONTROL) < 0)
        shift.Include(TShiftStateItem::ssCtrl);
    // Bit 29 of a key message's LParam is the context code, set while Alt is held, so the state
    // comes from the message itself.
    if (KeyData & (LPARAM{1} << 29))
        shift.Include(TShiftStateItem::ssAlt);
    return shift;
}

TShiftState KeysToShiftState(WPARAM Keys)
{
    TShiftState shift;
    if (Keys & MK_SHIFT)
        shift.Include(TShiftStateItem::ssShift);
    if (Keys & MK_CONTROL)
        shift.Include(TShiftStateItem::ssCtrl);
    if (Keys & MK_LBUTTON)
        shift.Include(TShiftStateItem::ssLeft);
    if (Keys & MK_RBUTTON)
        shift.Include(TShiftStateItem::ssRight);
    if (Keys & MK_MBUTTON)
        shift.Include(TShiftStateItem::ssMiddle);
    // The WParam of a mouse message has flags for Shift, Ctrl and the buttons but none for Alt, so
    // the keyboard state has to be asked.
    if (GetKeyState(VK_MENU) < 0)
        shift.Include(TShiftStateItem::ssAlt);
    return shift;
}

// Returns null for crDefault, crNone and an unknown cursor alike, so a caller that must tell them
// apart has to look at the TCursor. The handles are shared system cursors and must not be
// destroyed.
HCURSOR CursorHandle(TCursor Cursor)
{
    for (const TCursorName& entry : CursorNames)
        if (entry.Cursor == Cursor)
            return entry.SystemCursor ? LoadCursorW(nullptr, entry.SystemCursor) : nullptr;
    return nullptr;
}

// Ident is written only on a match; on false it keeps its old content.
bool CursorToIdent(TCursor Cursor, std::wstring& Ident)
{
    for (const TCursorName& entry : CursorNames)
        if (entry.Cursor == Cursor) {
            Ident = entry.Name;
            return true;
        }
    return false;
}

bool IdentToCursor(std::wstring_view Ident, TCursor& Cursor)
{
    // The comparison ignores case, so CRARROW finds crArrow. The table name is null-terminated and
    // passed with -1, while the view need not be terminated and passes its own length.
    for (const TCursorName& entry : CursorNames)
        if (CompareStringOrdinal(entry.Name, -1, Ident.data(), static_cast<int>(Ident.size()), TRUE) == CSTR_EQUAL) {
            Cursor = entry.Cursor;
            return true;
        }
    return false;
}

std::vector<std::pair<std::wstring, TCursor>> CursorIdents()
{
    std::vector<std::pair<std::wstring, TCursor>> idents;
    for (const TCursorName& entry : CursorNames)
        idents.emplace_back(entry.Name, entry.Cursor);
    return idents;
}

// Realizes the control's palette in the parent's window and reports whether there was one to
// realize. Without a palette, or before the parent has a window, nothing happens and the answer is
// false.
bool TControl::PaletteChanged(bool Foreground)
{
    const HPALETTE palette = GetPalette();
    if (!palette || !FParent || !FParent->HandleAllocated())
        return false;
    Handles::TWindowDC dc(FParent->Handle());
    // The last argument of SelectPalette asks for background treatment, hence the negation of
    // Foreground.
    const HPALETTE previous = SelectPalette(dc.Get(), palette, !Foreground);
    RealizePalette(dc.Get());
    // The previous palette goes back in before dc leaves scope, so the context is not given back
    // with the control's palette still selected.
    SelectPalette(dc.Get(), previous, TRUE);
    return true;
}

// Climbs to the topmost control and returns it if it is windowed and has no ParentWindow. A
// control without a parent is its own top, so a form passed in comes back itself. Null in gives
// null out.
TWinControl* GetParentForm(const TControl* Control)
{
    if (!Control)
        return nullptr;
    const TControl* top = Control;
    while (top->Parent())
        top = top->Parent();
    // A tree hosted in a window that is not ours has no form of ours.
    auto* form = dynamic_cast<TWinControl*>(const_cast<TControl*>(top));
    return form && !form->ParentWindow() ? form : nullptr;
}

// Offers a key message to the control that owns the target window, shifted by CN_BASE so it can be
// told from the real message: WM_KEYDOWN arrives as CN_BASE + WM_KEYDOWN. A nonzero answer means
// the control took the key. The first control found decides, and those further out are not asked.
bool IsKeyMessage(const MSG& Msg)
{
    switch (Msg.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_SYSCHAR:
        break;
    default:
        return false;
    }
    // A key for a window that is not ours (an edit of the system inside a control) goes to the
    // nearest control around it.
    for (HWND window = Msg.hwnd; window; window = GetParent(window))
        if (TWinControl* control = TWinControl::FindControl(window))
            return control->Perform(CN_BASE + Msg.message, Msg.wParam, Msg.lParam) != 0;
    return false;
}

// ---- TMargins, TPadding, TSizeConstraints ----------------------------------------------------------

const TypInfo::TClassInfo& TMargins::StaticClassInfo()
{
    static const TypInfo::TClassInfo info = TClassInfoBuilder<TMargins>(L"TMargins", &TPersistent::StaticClassInfo())
                                                .Integer(L"Left", &TMargins::Left, &TMargins::SetLeft, 3)
                                                .Integer(L"Top", &TMargins::Top, &TMargins::SetTop, 3)
                                                .Integer(L"Right", &TMargins::Right, &TMargins::SetRight, 3)
                                                .Integer(L"Bottom", &TMargins::Bottom, &TMargins::SetBottom, 3)
                                                .Build();
    return info;
}

// Lists the same four properties as TMargins, with 0 in place of 3. The accessors are the
// inherited ones.
const TypInfo::TClassInfo& TPadding::StaticClassInfo()
{
    static const TypInfo::TClassInfo info = TClassInfoBuilder<TPadding>(L"TPadding", &TMargins::StaticClassInfo())
                                                .Integer(L"Left", &TMargins::Left, &TMargins::SetLeft, 0)
                                                .Integer(L"Top", &TMargins::Top, &TMargins::SetTop, 0)
                                                .Integer(L"Right", &TMargins::Right, &TMargins::SetRight, 0)
                                                .Integer(L"Bottom", &TMargins::Bottom, &TMargins::SetBottom, 0)
                                                .Build();
    return info;
}

// The fields are set directly rather than through SetBounds, so construction reports no change.
TMargins::TMargins(TControl* AControl, int ADefault)
    : FControl(AControl), FLeft(ADefault), FTop(ADefault), FRight(ADefault), FBottom(ADefault)
{
}

// TPadding passes the cast too, so margins and padding can be assigned to each other. Another
// type, or null, is left to TPersistent.
void TMargins::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TMargins*>(Source)) {
        SetBounds(other->FLeft, other->FTop, other->FRight, other->FBottom);
        return;
    }
    TPersistent::Assign(Source);
}

// Sets all four sides and reports once, so a listener does not lay out again for each side. Equal
// values report nothing.
void TMargins::SetBounds(int ALeft, int ATop, int ARight, int ABottom)
{
    if (ALeft == FLeft && ATop == FTop && ARight == FRight && ABottom == FBottom)
        return;
    FLeft = ALeft;
    FTop = ATop;
    FRight = ARight;
    FBottom = ABottom;
    if (OnChange)
        OnChange(this);
}

// Moves each edge inward: a rectangle from 0,0 to 100,50 with margins of 3 becomes 3,3 to 97,47.
// Nothing is clamped, so a rectangle narrower than its margins comes out with right below left.
TRect TMargins::Shrink(const TRect& Rect) const
{
    return TRect{Rect.left + FLeft, Rect.top + FTop, Rect.right - FRight, Rect.bottom - FBottom};
}

const TypInfo::TClassInfo& TSizeConstraints::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TSizeConstraints>(L"TSizeConstraints", &TPersistent::StaticClassInfo())
            .Integer(L"MaxHeight", &TSizeConstraints::MaxHeight, &TSizeConstraints::SetMaxHeight, 0)
            .Integer(L"MaxWidth", &TSizeConstraints::MaxWidth, &TSizeConstraints::SetMaxWidth, 0)
            .Integer(L"MinHeight", &TSizeConstraints::MinHeight, &TSizeConstraints::SetMinHeight, 0)
            .Integer(L"MinWidth", &TSizeConstraints::MinWidth, &TSizeConstraints::SetMinWidth, 0)
            .Build();
    return info;
}

// Copies the fields directly and reports once at the end, so listeners see the finished set of
// limits and not a mixture of old and new.
void TSizeConstraints::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TSizeConstraints*>(Source)) {
        FMinWidth = other->FMinWidth;
        FMinHeight = other->FMinHeight;
        FMaxWidth = other->FMaxWidth;
        FMaxHeight = other->FMaxHeight;
        Changed();
        return;
    }
    TPersistent::Assign(Source);
}

// A maximum below the minimum lifts the maximum, and a minimum above the maximum lowers it, so the
// two never contradict each other.
void TSizeConstraints::SetMinWidth(int value)
{
    if (value == FMinWidth)
        return;
    // Negative values become 0, which means no limit.
    FMinWidth = std::max(value, 0);
    // With a maximum of 100, a new minimum of 150 lifts the maximum to 150. A maximum of 0 is no
    // limit and must stay 0, hence the first test.
    if (FMaxWidth > 0 && FMaxWidth < FMinWidth)
        FMaxWidth = FMinWidth;
    Changed();
}

void TSizeConstraints::SetMinHeight(int value)
{
    if (value == FMinHeight)
        return;
    FMinHeight = std::max(value, 0);
    if (FMaxHeight > 0 && FMaxHeight < FMinHeight)
        FMaxHeight = FMinHeight;
    Changed();
}

void TSizeConstraints::SetMaxWidth(int value)
{
    if (value == FMaxWidth)
        return;
    FMaxWidth = std::max(value, 0);
    // With a minimum of 150, a new maximum of 80 pulls the minimum down to 80. Setting the maximum
    // to 0 removes the upper limit and leaves the minimum alone.
    if (FMaxWidth > 0 && FMinWidth > FMaxWidth)
        FMinWidth = FMaxWidth;
    Changed();
}

void TSizeConstraints::SetMaxHeight(int value)
{
    if (value == FMaxHeight)
        return;
    FMaxHeight = std::max(value, 0);
    if (FMaxHeight > 0 && FMinHeight > FMaxHeight)
        FMinHeight = FMaxHeight;
    Changed();
}

// Clamps both sizes in place. With a maximum of 300, a width of 500 becomes 300. A maximum must be
// above 0 to count, whereas a minimum of 0 needs no such test, because it touches only negative
// sizes and lifts them to 0.
void TSizeConstraints::Apply(int& Width, int& Height) const
{
    if (FMaxWidth > 0 && Width > FMaxWidth)
        Width = FMaxWidth;
    if (Width < FMinWidth)
        Width = FMinWidth;
    if (FMaxHeight > 0 && Height > FMaxHeight)
        Height = FMaxHeight;
    if (Height < FMinHeight)
        Height = FMinHeight;
}

void TSizeConstraints::Changed()
{
    if (OnChange)
        OnChange(this);
}

// ---- TControlCanvas ---------------------------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    // Gives the context back and takes this canvas out of the shared list, which would otherwise
    // keep a dangling pointer.
    FreeHandle();
}

// Obtains a context from the control's own window, or from the parent's window for a control
// without one. With no window to draw in, or when Windows grants no context, the canvas stays
// without a handle and is not listed.
void TControlCanvas::CreateHandle()
{
    auto* windowed = dynamic_cast<TWinControl*>(FControl);
    TWinControl* host = windowed ? windowed : FControl->Parent();
    if (!host)
        return;
    FWindow = host->Handle();
    // The context comes from the system cache, so FreeHandle has to return it with ReleaseDC.
    // Child windows are clipped out only for a windowed control.
    FDeviceContext = GetDCEx(FWindow, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS | (windowed ? DCX_CLIPCHILDREN : 0));
    if (!FDeviceContext)
        return;
    if (!windowed) {
        // A graphic control draws in its own coordinates, inside its own bounds.
        SetViewportOrgEx(FDeviceContext, FControl->Left(), FControl->Top(), nullptr);
        // The clip rectangle is in logical coordinates, so the origin must be moved first. A
        // control at 40,30 sized 100 by 20 is then confined to 40..140 and 30..50 of the parent's
        // window.
        IntersectClipRect(FDeviceContext, 0, 0, FControl->Width(), FControl->Height());
    }
    CanvasesWithContext().push_back(this);
    SetHandle(FDeviceContext);
}

// Undoes CreateHandle and does nothing when no context is held, so repeated calls are harmless.
void TControlCanvas::FreeHandle()
{
    if (!FDeviceContext)
        return;
    // The canvas lets go of the context before it is released, so it never refers to one already
    // returned.
    SetHandle(nullptr);
    ReleaseDC(FWindow, FDeviceContext);
    FDeviceContext = nullptr;
    FWindow = nullptr;
    auto& list = CanvasesWithContext();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Takes back the contexts of all listed canvases. FreeHandle removes its canvas from this same
// list, which is what ends the loop and why it takes the last entry each time instead of
// iterating.
void TControlCanvas::FreeDeviceContexts()
{
    auto& list = CanvasesWithContext();
    while (!list.empty())
        list.back()->FreeHandle();
}

// ---- TControl ---------------------------------------------------------------------------------

const TypInfo::TClassInfo& TControl::StaticClassInfo()
{
    // Values are read and written through the ordinary accessors, so loading a property has the
    // same side effects as setting it in code. That is why several setters ask Reading() before
    // acting on other properties.
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TControl>(L"TControl", &TComponent::StaticClassInfo())
            .Integer(L"Left", &TControl::Left, &TControl::SetLeft)
            .Integer(L"Top", &TControl::Top, &TControl::SetTop)
            .Integer(L"Width", &TControl::Width, &TControl::SetWidth)
            .Integer(L"Height", &TControl::Height, &TControl::SetHeight)
            .Enumeration(L"Align", AlignInfo, &TControl::Align, &TControl::SetAlign, TAlign::alNone)
            .SetOf(L"Anchors", AnchorKindInfo, &TControl::Anchors, &TControl::SetAnchors,
                   TAnchors{TAnchorKind::akLeft, TAnchorKind::akTop})
            .Class(L"Margins", TMargins::StaticClassInfo(), &TControl::Margins, &TControl::SetMargins)
            .Boolean(L"AlignWithMargins", &TControl::AlignWithMargins, &TControl::SetAlignWithMargins, false)
            .Class(L"Constraints", TSizeConstraints::StaticClassInfo(), &TControl::Constraints,
                   &TControl::SetConstraints)
            .Boolean(L"AutoSize", &TControl::AutoSize, &TControl::SetAutoSize, false)
            .Boolean(L"Visible", &TControl::Visible, &TControl::SetVisible, true)
            .Boolean(L"Enabled", &TControl::Enabled, &TControl::SetEnabled, true)
            .Integer(L"Color", &TControl::Color, &TControl::SetColor)
            .Boolean(L"ParentColor", &TControl::ParentColor, &TControl::SetParentColor)
            .Class(L"Font", TFont::StaticClassInfo(), &TControl::Font, &TControl::SetFont)
            .Boolean(L"ParentFont", &TControl::ParentFont, &TControl::SetParentFont, true)
            .Integer(L"Cursor", &TControl::Cursor, &TControl::SetCursor, crDefault)
            .String(L"Hint", &TControl::Hint, &TControl::SetHint, std::wstring())
            .Boolean(L"ShowHint", &TControl::ShowHint, &TControl::SetShowHint)
            .Boolean(L"ParentShowHint", &TControl::ParentShowHint, &TControl::SetParentShowHint, true)
            .Enumeration(L"DragKind", DragKindInfo, &TControl::DragKind, &TControl::SetDragKind, TDragKind::dkDrag)
            .Integer(L"DragCursor", &TControl::DragCursor, &TControl::SetDragCursor, crDrag)
            .Enumeration(L"DragMode", DragModeInfo, &TControl::DragMode, &TControl::SetDragMode, TDragMode::dmManual)
            .Method(L"OnClick", &TControl::GetOnClick, &TControl::SetOnClick)
            .Method(L"OnDblClick", &TControl::GetOnDblClick, &TControl::SetOnDblClick)
            .Method(L"OnMouseDown", &TControl::GetOnMouseDown, &TControl::SetOnMouseDown)
            .Method(L"OnMouseUp", &TControl::GetOnMouseUp, &TControl::SetOnMouseUp)
            .Method(L"OnMouseMove", &TControl::GetOnMouseMove, &TControl::SetOnMouseMove)
            .Method(L"OnMouseWheel", &TControl::GetOnMouseWheel, &TControl::SetOnMouseWheel)
            .Method(L"OnMouseWheelUp", &TControl::GetOnMouseWheelUp, &TControl::SetOnMouseWheelUp)
            .Method(L"OnMouseWheelDown", &TControl::GetOnMouseWheelDown, &TControl::SetOnMouseWheelDown)
            .Method(L"OnMouseEnter", &TControl::GetOnMouseEnter, &TControl::SetOnMouseEnter)
            .Method(L"OnMouseLeave", &TControl::GetOnMouseLeave, &TControl::SetOnMouseLeave)
            .Method(L"OnResize", &TControl::GetOnResize, &TControl::SetOnResize)
            .Build();
    return info;
}

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FMargins(std::make_unique<TMargins>(this)),
      FConstraints(std::make_unique<TSizeConstraints>(this)), FFont(std::make_unique<TFont>())
{
    using enum TControlStyleItem;
    // The default style: capture the mouse while a button is down, produce clicks and accept
    // double clicks. WMMouse tests these flags on each message.
    FControlStyle = {csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csGestures};
    // The callbacks capture this. The three objects are owned by the control and are wired only
    // after they have been built.
    FMargins->OnChange = [this](TObject* Sender) { MarginsChanged(Sender); };
    FConstraints->OnChange = [this](TObject* Sender) { ConstraintsChanged(Sender); };
    FFont->OnChange = [this](TObject* Sender) { FontChanged(Sender); };
}

TControl::~TControl()
{
    Destroying();
    // Derived parts are already gone here, so virtual calls reach TControl's versions and a cast
    // to TWinControl fails.
    if (FParent)
        FParent->RemoveControl(this);
}

// True from reading through loading. Properties then arrive one after another, so setters hold
// back effects that depend on values still to come.
bool TControl::Reading() const
{
    const auto state = ComponentState();
    return state.Contains(Classes::TComponentStateItem::csReading) ||
           state.Contains(Classes::TComponentStateItem::csLoading);
}

// Runs a message through WndProc at once, without the Windows queue, so it works for controls that
// have no window. The result is 0 unless a handler sets it.
LRESULT TControl::Perform(UINT Msg, WPARAM WParam, LPARAM LParam)
{
    TMessage message{Msg, WParam, LParam, 0};
    WndProc(message);
    return message.Result;
}

// Routes messages to their handlers. Whatever has no case goes to DefaultHandler, CM_CURSORCHANGED
// among them, and at this level that does nothing.
void TControl::WndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE:
        WMMouse(Message);
        break;
    case CM_MOUSEENTER:
        CMMouseEnter(Message);
        break;
    case CM_MOUSELEAVE:
        CMMouseLeave(Message);
        break;
    case CM_ENABLEDCHANGED:
        CMEnabledChanged(Message);
        break;
    case CM_VISIBLECHANGED:
        CMVisibleChanged(Message);
        break;
    case CM_COLORCHANGED:
        CMColorChanged(Message);
        break;
    case CM_FONTCHANGED:
        CMFontChanged(Message);
        break;
    case CM_PARENTCOLORCHANGED:
        CMParentColorChanged(Message);
        break;
    case CM_PARENTFONTCHANGED:
        CMParentFontChanged(Message);
        break;
    case CM_SHOWHINTCHANGED:
        CMShowHintChanged(Message);
        break;
    case CM_PARENTSHOWHINTCHANGED:
        CMParentShowHintChanged(Message);
        break;
    case CM_TEXTCHANGED:
        CMTextChanged(Message);
        break;
    default:
        DefaultHandler(Message);
        break;
    }
}

void TControl::DefaultHandler(TMessage& Message)
{
    (void)Message;
}

// Turns raw mouse messages into events. A left double click yields MouseDown, Click, MouseUp, then
// DblClick, MouseDown, Click, MouseUp, since the second press also arms a click.
void TControl::WMMouse(TMessage& Message)
{
    // The coordinates are signed: while the mouse is captured it can be left of or above the
    // control, and an unsigned reading would turn -5 into 65531.
    const int x = GET_X_LPARAM(Message.LParam);
    const int y = GET_Y_LPARAM(Message.LParam);
    TShiftState shift = KeysToShiftState(Message.WParam);
    const bool doubleClicks = FControlStyle.Contains(TControlStyleItem::csDoubleClicks);
    auto buttonDown = [&](TMouseButton button, bool isDouble) {
        // A control that does not want double clicks sees the second press as an ordinary one.
        if (isDouble && !doubleClicks)
            isDouble = false;
        if (FControlStyle.Contains(TControlStyleItem::csCaptureMouse))
            SetMouseCapture(true);
        // Remembers that a left press started on this control. Without csClickEvents the flag is
        // not set here, and the release then produces no Click.
        if (button == TMouseButton::mbLeft && FControlStyle.Contains(TControlStyleItem::csClickEvents))
            FControlState.Include(TControlStateItem::csClicked);
        if (isDouble) {
            shift.Include(TShiftStateItem::ssDouble);
            if (button == TMouseButton::mbLeft)
                DblClick();
        }
        MouseDown(button, shift, x, y);
    };
    auto buttonUp = [&](TMouseButton button) {
        // The WParam of a release lists the buttons still down. If left and right are held and
        // right is let go, MK_LBUTTON remains and the capture is kept until the last button is up.
        if (FControlStyle.Contains(TControlStyleItem::csCaptureMouse) &&
            !(Message.WParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
            SetMouseCapture(false);
        if (button == TMouseButton::mbLeft && FControlState.Contains(TControlStateItem::csClicked)) {
            // Cleared before Click runs, so a handler that processes further messages does not
            // find an armed click.
            FControlState.Exclude(TControlStateItem::csClicked);
            // The click counts only if the release is inside the control. Right and bottom edges
            // are exclusive: at a width of 75, x = 74 clicks and x = 75 does not.
            if (x >= 0 && y >= 0 && x < FWidth && y < FHeight)
                Click();
        }
        MouseUp(button, shift, x, y);
    };
    switch (Message.Msg) {
    case WM_LBUTTONDOWN:
        buttonDown(TMouseButton::mbLeft, false);
        break;
    case WM_LBUTTONDBLCLK:
        buttonDown(TMouseButton::mbLeft, true);
        break;
    case WM_RBUTTONDOWN:
        buttonDown(TMouseButton::mbRight, false);
        break;
    case WM_RBUTTONDBLCLK:
        buttonDown(TMouseButton::mbRight, true);
        break;
    case WM_MBUTTONDOWN:
        buttonDown(TMouseButton::mbMiddle, false);
        break;
    case WM_MBUTTONDBLCLK:
        buttonDown(TMouseButton::mbMiddle, true);
        break;
    case WM_LBUTTONUP:
        buttonUp(TMouseButton::mbLeft);
        break;
    case WM_RBUTTONUP:
        buttonUp(TMouseButton::mbRight);
        break;
    case WM_MBUTTONUP:
        buttonUp(TMouseButton::mbMiddle);
        break;
    case WM_MOUSEMOVE:
        MouseMove(shift, x, y);
        break;
    default:
        break;
    }
    // Default handling comes after the events, for each mouse message.
    DefaultHandler(Message);
}

void TControl::Click()
{
    if (OnClick)
        OnClick(this);
}

void TControl::DblClick()
{
    if (OnDblClick)
        OnDblClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseDown)
        OnMouseDown(this, Button, Shift, X, Y);
}

void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    if (OnMouseUp)
        OnMouseUp(this, Button, Shift, X, Y);
}

void TControl::MouseMove(TShiftState Shift, int X, int Y)
{
    if (OnMouseMove)
        OnMouseMove(this, Shift, X, Y);
}

// OnMouseWheel gets the first chance; if it leaves the message unhandled, the direction decides
// between the up and down events. A delta of -120 goes down, while 0 counts as up. The result
// tells the caller whether some handler took it.
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheel)
        OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
    if (!handled)
        handled = WheelDelta < 0 ? DoMouseWheelDown(Shift, MousePos) : DoMouseWheelUp(Shift, MousePos);
    return handled;
}

bool TControl::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelDown)
        OnMouseWheelDown(this, Shift, MousePos, handled);
    return handled;
}

bool TControl::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    bool handled = false;
    if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, MousePos, handled);
    return handled;
}

void TControl::CMMouseEnter(TMessage& Message)
{
    (void)Message;
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& Message)
{
    (void)Message;
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TControl::CMEnabledChanged(TMessage& Message)
{
    (void)Message;
    Invalidate();
}

void TControl::CMVisibleChanged(TMessage& Message)
{
    (void)Message;
    // Passes true because a control being hidden already has FVisible false, and its area would
    // otherwise not be repainted.
    InvalidateControl(true, false);
}

void TControl::CMColorChanged(TMessage& Message)
{
    (void)Message;
    Invalidate();
}

void TControl::CMFontChanged(TMessage& Message)
{
    (void)Message;
    Invalidate();
}

void TControl::CMParentColorChanged(TMessage& Message)
{
    if (!FParentColor)
        return;
    // A nonzero WParam means the sender put the colour in LParam; otherwise it is read from the
    // parent, or left as it is when there is none.
    const TColor color = Message.WParam ? static_cast<TColor>(Message.LParam) : (FParent ? FParent->Color() : FColor);
    SetColor(color);
    // SetColor treats each call as an explicit choice and clears the flag, so it is put back here.
    // Without this the control would follow its parent only once.
    FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage& Message)
{
    if (!FParentFont)
        return;
    // As with the colour, a nonzero WParam means that LParam carries the value, here a pointer to
    // the parent's font.
    if (Message.WParam)
        FFont->Assign(reinterpret_cast<TFont*>(Message.LParam));
    else if (FParent)
        FFont->Assign(FParent->Font());
    // A change of the font runs FontChanged, which clears the flag, so following the parent is
    // switched on again.
    FParentFont = true;
}

void TControl::CMShowHintChanged(TMessage& Message)
{
    (void)Message;
}

void TControl::CMParentShowHintChanged(TMessage& Message)
{
    (void)Message;
    if (FParentShowHint && FParent) {
        SetShowHint(FParent->ShowHint());
        // SetShowHint clears this flag on every call, even with an equal value.
        FParentShowHint = true;
    }
}

void TControl::CMTextChanged(TMessage& Message)
{
    (void)Message;
    TextChanged();
}

TComponent* TControl::GetParentComponent() const
{
    return FParent;
}

void TControl::SetParentComponent(TComponent* Value)
{
    // A component that is not a windowed control cannot be a parent and is ignored, leaving the
    // present parent in place.
    if (auto* parent = dynamic_cast<TWinControl*>(Value))
        SetParent(parent);
}

// Leaves the old parent before joining the new one; null only detaches. FParent is not written
// here, because RemoveControl and InsertControl handle both sides of the link.
void TControl::SetParent(TWinControl* AParent)
{
    if (AParent == FParent)
        return;
    if (AParent == this)
        throw EInvalidOperation(L"A control cannot have itself as its parent");
    if (FParent)
        FParent->RemoveControl(this);
    if (AParent)
        AParent->InsertControl(this);
}

void TControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Limits are applied before the comparison, so a request cut back to the current size counts
    // as no change.
    FConstraints->Apply(AWidth, AHeight);
    AWidth = std::max(AWidth, 0);
    AHeight = std::max(AHeight, 0);
    if (ALeft == FLeft && ATop == FTop && AWidth == FWidth && AHeight == FHeight)
        return;
    const bool sizeChanged = AWidth != FWidth || AHeight != FHeight;
    auto* windowed = dynamic_cast<TWinControl*>(this);
    // A control without a window is painted on its parent, so both the area it leaves and the area
    // it takes up must be invalidated, one before and one after the fields change.
    if (!windowed)
        InvalidateControl(FVisible, false);
    FLeft = ALeft;
    FTop = ATop;
    FWidth = AWidth;
    FHeight = AHeight;
    if (windowed)
        windowed->BoundsChanged(sizeChanged);
    else
        InvalidateControl(FVisible, false);
    // Bounds set while the parent is aligning are a result of its layout. Recording them would
    // replace the reference that anchoring works from.
    if (!(FParent && FParent->FControlState.Contains(TControlStateItem::csAligning)))
        UpdateAnchorRules();
    if (sizeChanged)
        Resize();
    // Moved by hand past an equal, it goes first among them.
    if (FParent)
        FParent->AlignControl(this);
}

TRect TControl::GetClientRect() const
{
    return TRect{0, 0, FWidth, FHeight};
}

void TControl::SetClientSize(int AWidth, int AHeight)
{
    const TRect client = GetClientRect();
    // Keeps the difference between outer and client size: with an outer width of 200 and a client
    // width of 184, asking for 300 sets 316. Here that difference is 0 unless GetClientRect is
    // replaced.
    SetBounds(FLeft, FTop, FWidth - RectWidth(client) + AWidth, FHeight - RectHeight(client) + AHeight);
}

// Adds up offsets through the parents until a control with a real window can ask Windows. A child
// at 10,20 in a parent whose client area starts at 300,200 yields 310,220. A topmost control
// without a window answers with its own Left and Top.
TPoint TControl::ClientOrigin() const
{
    if (auto* windowed = dynamic_cast<const TWinControl*>(this); windowed && windowed->HandleAllocated()) {
        POINT origin{0, 0};
        ::ClientToScreen(windowed->FHandle.Get(), &origin);
        return origin;
    }
    if (!FParent)
        return TPoint{FLeft, FTop};
    const TPoint parentOrigin = FParent->ClientOrigin();
    return TPoint{parentOrigin.x + FLeft, parentOrigin.y + FTop};
}

TPoint TControl::ScreenToClient(TPoint Point) const
{
    const TPoint origin = ClientOrigin();
    return TPoint{Point.x - origin.x, Point.y - origin.y};
}

TPoint TControl::ClientToScreen(TPoint Point) const
{
    const TPoint origin = ClientOrigin();
    return TPoint{Point.x + origin.x, Point.y + origin.y};
}

void TControl::SetAlign(TAlign value)
{
    if (value == FAlign)
        return;
    // The old alignment is needed after FAlign is overwritten. Going from alTop to alLeft turns
    // the anchors left, top, right into left, top, bottom, but only if they still match alTop.
    // While reading they are left alone, because the description may set them itself.
    const TAlign old = FAlign;
    FAlign = value;
    // The anchors follow the alignment unless somebody chose them.
    if (!Reading() && FAnchors == AnchorsOfAlign(old))
        FAnchors = AnchorsOfAlign(value);
    if (FParent)
        FParent->AlignControl(nullptr);
}

void TControl::SetAnchors(TAnchors value)
{
    if (value == FAnchors)
        return;
    FAnchors = value;
    // Records the present bounds as the new reference, so the changed anchors count from the
    // current layout.
    UpdateAnchorRules();
}

void TControl::SetAlignWithMargins(bool value)
{
    if (value == FAlignWithMargins)
        return;
    FAlignWithMargins = value;
    RequestAlign();
}

void TControl::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    FAutoSize = value;
    // Switching on fits the size at once; switching off keeps the size reached.
    if (value)
        AdjustSize();
}

// The base control has no preferred size and says so with false. An override changes the two sizes
// and returns true to have AdjustSize apply them.
bool TControl::CanAutoSize(int& NewWidth, int& NewHeight)
{
    (void)NewWidth;
    (void)NewHeight;
    return false;
}

void TControl::AdjustSize()
{
    if (!FAutoSize || Reading())
        return;
    // The current size is the starting value, so an override may change just one dimension.
    int width = FWidth, height = FHeight;
    if (CanAutoSize(width, height))
        SetBounds(FLeft, FTop, width, height);
}

// Stores the parent's client size together with the control's bounds. From a parent 400 wide and a
// right edge at 380, the distance of 20 to the right side can be worked out after the parent has
// changed size. Without a parent the record is marked invalid.
void TControl::UpdateAnchorRules()
{
    if (!FParent) {
        FAnchorRulesValid = false;
        return;
    }
    const TRect client = FParent->GetClientRect();
    FAnchorParentSize = TSize{RectWidth(client), RectHeight(client)};
    FAnchorBounds = BoundsRect();
    FAnchorRulesValid = true;
}

void TControl::RequestAlign()
{
    if (FParent)
        FParent->AlignControl(nullptr);
}

void TControl::Resize()
{
    if (OnResize)
        OnResize(this);
}

// Scales margins, limits and an own font, but not the bounds, which ChangeScale and ScaleBy each
// handle in their own way. MulDiv rounds to the nearest integer: a margin of 3 scaled by 144/96
// becomes 5.
void TControl::ScaleMetrics(int M, int D)
{
    FMargins->SetBounds(MulDiv(FMargins->Left(), M, D), MulDiv(FMargins->Top(), M, D), MulDiv(FMargins->Right(), M, D),
                        MulDiv(FMargins->Bottom(), M, D));
    // The limits take effect with the scaled bounds that follow. Applied one by one to the bounds not
    // yet scaled, a raised minimum would first grow the control, and the scaling would then grow it
    // once more.
    auto onChange = std::move(FConstraints->OnChange);
    // A moved-from function object has an unspecified state, so it is emptied explicitly to make
    // sure that Changed finds nothing to call.
    FConstraints->OnChange = nullptr;
    FConstraints->SetMaxWidth(MulDiv(FConstraints->MaxWidth(), M, D));
    FConstraints->SetMaxHeight(MulDiv(FConstraints->MaxHeight(), M, D));
    FConstraints->SetMinWidth(MulDiv(FConstraints->MinWidth(), M, D));
    FConstraints->SetMinHeight(MulDiv(FConstraints->MinHeight(), M, D));
    FConstraints->OnChange = std::move(onChange);
    // A font that follows the parent's arrives scaled from there.
    if (!FParentFont) {
        FFont->SetHeight(MulDiv(FFont->Height(), M, D));
        FParentFont = false;
    }
}

void TControl::ChangeScale(int M, int D, bool isDpiChange)
{
    (void)isDpiChange;
    // An equal ratio changes nothing, and a zero divisor has no meaningful result.
    if (M == D || D == 0)
        return;
    ScaleMetrics(M, D);
    // Edges are scaled, not sizes, so that neighbours that touched still touch.
    const int left = MulDiv(FLeft, M, D);
    const int top = MulDiv(FTop, M, D);
    // The width is the scaled right edge minus the scaled left. At 3/2, left 5 and width 5 become
    // left 8 and width 7, ending at 15, where a neighbour that began at 10 now begins. Scaling the
    // width alone would give 8 and overlap it.
    const int width =
        FControlStyle.Contains(TControlStyleItem::csFixedWidth) ? FWidth : MulDiv(FLeft + FWidth, M, D) - left;
    const int height =
        FControlStyle.Contains(TControlStyleItem::csFixedHeight) ? FHeight : MulDiv(FTop + FHeight, M, D) - top;
    SetBounds(left, top, width, height);
}

// Scales the size but keeps the position. Unlike ChangeScale it does not look at the fixed width
// and height styles.
void TControl::ScaleBy(int M, int D)
{
    if (M == D || D == 0)
        return;
    ScaleMetrics(M, D);
    SetBounds(FLeft, FTop, MulDiv(FWidth, M, D), MulDiv(FHeight, M, D));
}

void TControl::SetVisible(bool value)
{
    if (value == FVisible)
        return;
    // Stored before the message goes out, so the handlers see the new state.
    FVisible = value;
    Perform(CM_VISIBLECHANGED, value ? 1 : 0, 0);
    RequestAlign();
}

void TControl::Show()
{
    SetVisible(true);
}

// Visible alone is not enough: every parent above must be showing too. Without a parent the answer
// here is false.
bool TControl::Showing() const
{
    return FVisible && FParent && FParent->Showing();
}

void TControl::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor value)
{
    // Setting the colour the control already has is still an explicit choice, so it stops
    // following the parent, but no message is sent.
    if (value == FColor) {
        FParentColor = false;
        return;
    }
    FColor = value;
    FParentColor = false;
    Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
    if (value == FParentColor)
        return;
    FParentColor = value;
    // The message carries no colour, so the handler fetches the parent's. While reading only the
    // flag is stored. Switching off keeps the current colour.
    if (value && FParent && !Reading())
        Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

// A change to the font counts as the control's own choice. Code that copies the parent's font has
// to set FParentFont again afterwards.
void TControl::FontChanged(TObject* Sender)
{
    (void)Sender;
    FParentFont = false;
    Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
    if (value == FParentFont)
        return;
    FParentFont = value;
    if (value && FParent && !Reading())
        Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor value)
{
    if (value == FCursor)
        return;
    FCursor = value;
    Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
    // Cleared before the comparison, so that choosing the value already in effect also ends
    // following the parent.
    FParentShowHint = false;
    if (value == FShowHint)
        return;
    FShowHint = value;
    Perform(CM_SHOWHINTCHANGED, 0, 0);
}

void TControl::SetParentShowHint(bool value)
{
    if (value == FParentShowHint)
        return;
    FParentShowHint = value;
    if (value && FParent && !Reading())
        Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::SetText(const std::wstring& value)
{
    if (value == GetText())
        return;
    FText = value;
    Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::MarginsChanged(TObject* Sender)
{
    (void)Sender;
    // Margins play no part in the layout while AlignWithMargins is off, so no new alignment is
    // needed.
    if (FAlignWithMargins)
        RequestAlign();
}

void TControl::ConstraintsChanged(TObject* Sender)
{
    (void)Sender;
    // Passing the current bounds is not idle: SetBounds applies the new limits to them first, and
    // returns early if they already fit.
    SetBounds(FLeft, FTop, FWidth, FHeight);
}

// Invalidates the control's area in the parent's window, in the parent's client coordinates.
// wasVisible lets a caller cover a control that has just been hidden.
void TControl::InvalidateControl(bool wasVisible, bool opaque)
{
    if (!wasVisible && !FVisible)
        return;
    if (!FParent || !FParent->HandleAllocated())
        return;
    const TRect rect = BoundsRect();
    // An opaque control covers its whole area itself, so the background need not be erased, which
    // avoids flicker.
    InvalidateRect(FParent->FHandle.Get(), &rect, !opaque);
}

void TControl::Invalidate()
{
    InvalidateControl(FVisible, FControlStyle.Contains(TControlStyleItem::csOpaque));
}

void TControl::Repaint()
{
    if (!FVisible || !FParent || !FParent->HandleAllocated())
        return;
    const TRect rect = BoundsRect();
    // RDW_UPDATENOW paints before the call returns, whereas Invalidate only marks the area for a
    // later paint.
    RedrawWindow(FParent->FHandle.Get(), &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void TControl::Update()
{
    if (FParent)
        FParent->Update();
}

void TControl::BringToFront()
{
    // The last place in the parent's child order is the front and place 0 is the back, as
    // SendToBack shows.
    if (FParent)
        FParent->SetChildOrder(this, FParent->ControlCount() - 1);
}

void TControl::SendToBack()
{
    if (FParent)
        FParent->SetChildOrder(this, 0);
}

// Windows gives the capture to windows only. For a control without one, the parent's window must
// hold it and FCaptureControl must name this control; either alone is not enough.
bool TControl::MouseCapture() const
{
    if (auto* windowed = dynamic_cast<const TWinControl*>(this))
        return windowed->HandleAllocated() && GetCapture() == windowed->FHandle.Get();
    return FParent && FParent->FCaptureControl == this && FParent->HandleAllocated() &&
           GetCapture() == FParent->FHandle.Get();
}

void TControl::SetMouseCapture(bool value)
{
    if (value == MouseCapture())
        return;
    auto* windowed = dynamic_cast<TWinControl*>(this);
    if (value) {
        if (windowed) {
            SetCapture(windowed->Handle());
        } else if (FParent) {
            // Notes which child the capture is for, since the parent's window is the one that
            // receives the mouse messages. Without a window or a parent the request has no effect.
            FParent->FCaptureControl = this;
            SetCapture(FParent->Handle());
        }
        return;
    }
    // Cleared before ReleaseCapture, which notifies the window straight away; by then the parent
    // no longer names this control.
    if (FParent && FParent->FCaptureControl == this)
        FParent->FCaptureControl = nullptr;
    ReleaseCapture();
}

void TControl::Loaded()
{
    TComponent::Loaded();
    // Bounds, anchors and the parent's size may have arrived in any order, so the anchor reference
    // is taken again from the loaded values, except during the parent's own alignment.
    if (!(FParent && FParent->FControlState.Contains(TControlStateItem::csAligning)))
        UpdateAnchorRules();
}

// ---- TGraphicControl --------------------------------------------------------------------------

const TypInfo::TClassInfo& TGraphicControl::StaticClassInfo()
{
    static const TypInfo::TClassInfo info =
        TClassInfoBuilder<TGraphicControl>(L"TGraphicControl", &TControl::StaticClassInfo()).Creatable().Build();
    return info;
}

// The canvas is tied to this control and asks it for its parent and bounds when it creates a
// context.
TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

// Draws nothing; derived controls supply the content.
void TGraphicControl::Paint() {}

// ---- registration ------------------------------------------------------------------------------

void RegisterClasses()
{
    // Only these two classes are registered here; TControl serves as a base and is left out. The
    // loop below adds the cursor names, which the form reader can then turn into their numbers.
    TypInfo::RegisterClass(TGraphicControl::StaticClassInfo());
    TypInfo::RegisterClass(TCustomControl::StaticClassInfo());
    // Descriptions name cursors as the class library does (Cursor = crHandPoint).
    for (const auto& [name, cursor] : CursorIdents())
        FormReader::RegisterIntegerConst(name, cursor);
}

} // namespace Cl::Controls
