#pragma once
// Controls: TControl (position, alignment, mouse), TWinControl (a window of its own, children, focus,
// keyboard), TCustomControl (a window with a canvas painted on WM_PAINT) and TGraphicControl (drawn
// on its parent's window). The windowed two are declared in Cl.WinControls.h, included at the end.
//
// Each control kind has one window class, registered the first time a control of that kind makes its
// window. The one window procedure finds the object stored at WM_NCCREATE and calls its virtual
// WndProc; the translation of system messages into the class library's notifications (CM_*, CN_*,
// MouseDown, Click, KeyDown, ...) happens once, here. A control's window is made when it is first
// needed (Handle(), or its parent's window being made) and dies with the object; a window destroyed
// by the system first (its parent went) clears the link at WM_NCDESTROY.

#include "Cl.Classes.h"
#include "Cl.Graphics.h"
#include "Cl.Handles.h"
#include "Cl.Sets.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Cl::Controls {

using Classes::TComponent;
using Classes::TNotifyEvent;
using Classes::TObject;
using Classes::TPersistent;
using Graphics::RectHeight;
using Graphics::RectWidth;
using Graphics::TBrush;
using Graphics::TCanvas;
using Graphics::TColor;
using Graphics::TFont;
using Graphics::TPoint;
using Graphics::TRect;
using Graphics::TSize;

// ---- messages --------------------------------------------------------------------------------

struct TMessage {
    UINT Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// The class library's own notifications, above the system's and the application's ranges (and far
// from 0x600..0x7F4, which the framework keeps for itself).
constexpr UINT CM_BASE = 0xB000;
constexpr UINT CM_ACTIVATE = CM_BASE + 0;
constexpr UINT CM_DEACTIVATE = CM_BASE + 1;
constexpr UINT CM_DIALOGKEY = CM_BASE + 5;
constexpr UINT CM_DIALOGCHAR = CM_BASE + 6;
constexpr UINT CM_FOCUSCHANGED = CM_BASE + 7;
constexpr UINT CM_PARENTFONTCHANGED = CM_BASE + 8;
constexpr UINT CM_PARENTCOLORCHANGED = CM_BASE + 9;
constexpr UINT CM_VISIBLECHANGED = CM_BASE + 11;
constexpr UINT CM_ENABLEDCHANGED = CM_BASE + 12;
constexpr UINT CM_COLORCHANGED = CM_BASE + 13;
constexpr UINT CM_FONTCHANGED = CM_BASE + 14;
constexpr UINT CM_CURSORCHANGED = CM_BASE + 15;
constexpr UINT CM_TEXTCHANGED = CM_BASE + 18;
constexpr UINT CM_MOUSEENTER = CM_BASE + 19;
constexpr UINT CM_MOUSELEAVE = CM_BASE + 20;
constexpr UINT CM_SHOWHINTCHANGED = CM_BASE + 27;
constexpr UINT CM_PARENTSHOWHINTCHANGED = CM_BASE + 28;
constexpr UINT CM_ENTER = CM_BASE + 43;
constexpr UINT CM_EXIT = CM_BASE + 44;
constexpr UINT CM_WANTSPECIALKEY = CM_BASE + 46;
constexpr UINT CM_RELEASE = CM_BASE + 33;
constexpr UINT CM_SHOWINGCHANGED = CM_BASE + 36;
constexpr UINT CM_CHILDKEY = CM_BASE + 53;
// The system's visual style changed: a form passes WM_THEMECHANGED on to every control on it.
constexpr UINT CM_STYLECHANGED = CM_BASE + 88;

// CM_FOCUSCHANGED tells the form (WParam) that a control (LParam) took the focus, was disabled while
// it had it, or is going away; the form keeps its ActiveControl by it.
constexpr WPARAM FocusEntered = 0;
constexpr WPARAM FocusDisabled = 1;
constexpr WPARAM FocusRemoved = 2;

// Keyboard messages reflected to the focused control before the system handles them: a control
// answers a non-zero Result to keep the key from being dispatched.
constexpr UINT CN_BASE = 0xBC00;
constexpr UINT CN_KEYDOWN = CN_BASE + WM_KEYDOWN;
constexpr UINT CN_KEYUP = CN_BASE + WM_KEYUP;
constexpr UINT CN_CHAR = CN_BASE + WM_CHAR;
constexpr UINT CN_SYSKEYDOWN = CN_BASE + WM_SYSKEYDOWN;
constexpr UINT CN_SYSKEYUP = CN_BASE + WM_SYSKEYUP;
constexpr UINT CN_SYSCHAR = CN_BASE + WM_SYSCHAR;

// ---- enumerations, sets and events ----------------------------------------------------------

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient, alCustom };
enum class TAnchorKind { akLeft, akTop, akRight, akBottom };
using TAnchors = TSet<TAnchorKind>;
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TBorderStyle { bsNone, bsSingle };
enum class TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
enum class TBevelKind { bkNone, bkTile, bkSoft, bkFlat };
enum class TDragKind { dkDrag, dkDock };
enum class TDragMode { dmManual, dmAutomatic };

enum class TMouseButton { mbLeft, mbRight, mbMiddle };
enum class TShiftStateItem { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };
using TShiftState = TSet<TShiftStateItem>;
// The shift state of a key message's key data (Alt from bit 29) and the keyboard right now.
TShiftState KeyDataToShiftState(LPARAM KeyData);
// The shift state of a mouse message's key flags (MK_*).
TShiftState KeysToShiftState(WPARAM Keys);

enum class TControlStyleItem {
    csAcceptsControls,
    csCaptureMouse,
    csDesignInteractive,
    csClickEvents,
    csFramed,
    csSetCaption,
    csOpaque,
    csDoubleClicks,
    csFixedWidth,
    csFixedHeight,
    csNoDesignVisible,
    csReplicatable,
    csNoStdEvents,
    csDisplayDragImage,
    csReflector,
    csActionClient,
    csMenuEvents,
    csNeedsBorderPaint,
    csParentBackground,
    csPannable,
    csAlignWithMargins,
    csGestures,
    csPaintBlackOpaqueOnGlass,
    csOverrideStylePaint
};
using TControlStyle = TSet<TControlStyleItem>;

enum class TControlStateItem {
    csLButtonDown,
    csClicked,
    csPalette,
    csReadingState,
    csAlignmentNeeded,
    csFocusing,
    csCreating,
    csPaintCopy,
    csCustomPaint,
    csDestroyingHandle,
    csDocking,
    csDesignerHide,
    csPanning,
    csRecreating,
    csAligning,
    csGlassPaint,
    csPrintClient
};
using TControlState = TSet<TControlStateItem>;

// Cursors as the class library numbers them; crDefault leaves the window class's cursor.
using TCursor = int;
constexpr TCursor crDefault = 0;
constexpr TCursor crNone = -1;
constexpr TCursor crArrow = -2;
constexpr TCursor crCross = -3;
constexpr TCursor crIBeam = -4;
constexpr TCursor crSizeNESW = -6;
constexpr TCursor crSizeNS = -7;
constexpr TCursor crSizeNWSE = -8;
constexpr TCursor crSizeWE = -9;
constexpr TCursor crUpArrow = -10;
constexpr TCursor crHourGlass = -11;
constexpr TCursor crDrag = -12;
constexpr TCursor crNoDrop = -13;
constexpr TCursor crHSplit = -14;
constexpr TCursor crVSplit = -15;
constexpr TCursor crMultiDrag = -16;
constexpr TCursor crSQLWait = -17;
constexpr TCursor crNo = -18;
constexpr TCursor crAppStart = -19;
constexpr TCursor crHelp = -20;
constexpr TCursor crHandPoint = -21;
constexpr TCursor crSizeAll = -22;
// The system cursor of a class-library cursor; nullptr for crDefault and crNone.
HCURSOR CursorHandle(TCursor Cursor);

using TMouseEvent = std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
using TMouseWheelEvent =
    std::function<void(TObject* Sender, TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled)>;
using TMouseWheelUpDownEvent = std::function<void(TObject* Sender, TShiftState Shift, TPoint MousePos, bool& Handled)>;
using TKeyEvent = std::function<void(TObject* Sender, WORD& Key, TShiftState Shift)>;
using TKeyPressEvent = std::function<void(TObject* Sender, wchar_t& Key)>;

class TControl;
class TWinControl;

// ---- margins, padding and size constraints ------------------------------------------------------

// The space a control keeps around itself when its parent aligns it with AlignWithMargins (3 on
// each side by default), or, as TPadding, the space a container keeps inside its client area.
class TMargins : public TPersistent {
public:
    explicit TMargins(TControl* AControl, int ADefault = 3);

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    TControl* Control() const { return FControl; }
    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FRight, FBottom); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FRight, FBottom); }
    int Right() const { return FRight; }
    void SetRight(int value) { SetBounds(FLeft, FTop, value, FBottom); }
    int Bottom() const { return FBottom; }
    void SetBottom(int value) { SetBounds(FLeft, FTop, FRight, value); }
    // One OnChange for all four.
    void SetBounds(int ALeft, int ATop, int ARight, int ABottom);
    // Rect moved inwards by the four sides.
    TRect Shrink(const TRect& Rect) const;

    TNotifyEvent OnChange;

private:
    TControl* FControl;
    int FLeft, FTop, FRight, FBottom;
};

class TPadding : public TMargins {
public:
    explicit TPadding(TControl* AControl) : TMargins(AControl, 0) {}
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Limits of a control's size; 0 means no limit.
class TSizeConstraints : public TPersistent {
public:
    explicit TSizeConstraints(TControl* AControl) : FControl(AControl) {}

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value);
    int MinHeight() const { return FMinHeight; }
    void SetMinHeight(int value);
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int value);
    int MaxHeight() const { return FMaxHeight; }
    void SetMaxHeight(int value);
    // The size made to fit the limits.
    void Apply(int& Width, int& Height) const;

    TNotifyEvent OnChange;

private:
    void Changed();
    TControl* FControl;
    int FMinWidth = 0, FMinHeight = 0, FMaxWidth = 0, FMaxHeight = 0;
};

// A canvas over a control's window (or, for a graphic control, over its part of the parent's
// window). Inside WM_PAINT it draws on the paint context; elsewhere it takes a window context when
// first used and gives it back by FreeHandle (at the end of the message being handled at the latest).
class TControlCanvas : public TCanvas {
public:
    explicit TControlCanvas(TControl* AControl) : FControl(AControl) {}
    ~TControlCanvas() override;
    TControl* Control() const { return FControl; }
    void FreeHandle();
    // Gives back every context taken outside WM_PAINT (the message loop calls it when idle).
    static void FreeDeviceContexts();

protected:
    void CreateHandle() override;

private:
    TControl* FControl;
    HWND FWindow = nullptr;
    HDC FDeviceContext = nullptr;
};

// ---- TControl ---------------------------------------------------------------------------------

class TControl : public TComponent {
public:
    explicit TControl(TComponent* AOwner);
    ~TControl() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // The one entry of every message and notification; the default handling ends in DefaultHandler.
    virtual void WndProc(TMessage& Message);
    virtual void DefaultHandler(TMessage& Message);
    // Sends a message straight to WndProc (no window needed) and returns its Result.
    LRESULT Perform(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);

    // The palette the control draws with, which a display of 256 colours or fewer realises before
    // it draws; none by default.
    virtual HPALETTE GetPalette() { return nullptr; }
    // Realises GetPalette in the parent window's device context (as the background palette unless
    // Foreground); true when there was a palette to realise.
    virtual bool PaletteChanged(bool Foreground);

    TWinControl* Parent() const { return FParent; }
    virtual void SetParent(TWinControl* AParent);
    // A control is always nested in a parent by a description, also while it has none yet: the
    // reader asks before it sets the parent.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

    // ---- position and size
    int Left() const { return FLeft; }
    void SetLeft(int value) { SetBounds(value, FTop, FWidth, FHeight); }
    int Top() const { return FTop; }
    void SetTop(int value) { SetBounds(FLeft, value, FWidth, FHeight); }
    int Width() const { return FWidth; }
    void SetWidth(int value) { SetBounds(FLeft, FTop, value, FHeight); }
    int Height() const { return FHeight; }
    void SetHeight(int value) { SetBounds(FLeft, FTop, FWidth, value); }
    // Every change of position or size goes through here (constraints applied, parent realigned).
    virtual void SetBounds(int ALeft, int ATop, int AWidth, int AHeight);
    TRect BoundsRect() const { return Graphics::Bounds(FLeft, FTop, FWidth, FHeight); }
    void SetBoundsRect(const TRect& Rect) { SetBounds(Rect.left, Rect.top, RectWidth(Rect), RectHeight(Rect)); }
    // The area children are laid out in and painted into, in the control's own coordinates.
    virtual TRect GetClientRect() const;
    TRect ClientRect() const { return GetClientRect(); }
    int ClientWidth() const { return RectWidth(GetClientRect()); }
    int ClientHeight() const { return RectHeight(GetClientRect()); }
    virtual void SetClientSize(int AWidth, int AHeight);
    void SetClientWidth(int value) { SetClientSize(value, ClientHeight()); }
    void SetClientHeight(int value) { SetClientSize(ClientWidth(), value); }
    TPoint ClientOrigin() const;
    TPoint ScreenToClient(TPoint Point) const;
    TPoint ClientToScreen(TPoint Point) const;

    TAlign Align() const { return FAlign; }
    void SetAlign(TAlign value);
    TAnchors Anchors() const { return FAnchors; }
    void SetAnchors(TAnchors value);
    TMargins* Margins() const { return FMargins.get(); }
    void SetMargins(TMargins* value) { FMargins->Assign(value); }
    bool AlignWithMargins() const { return FAlignWithMargins; }
    void SetAlignWithMargins(bool value);
    TSizeConstraints* Constraints() const { return FConstraints.get(); }
    void SetConstraints(TSizeConstraints* value) { FConstraints->Assign(value); }
    bool AutoSize() const { return FAutoSize; }
    virtual void SetAutoSize(bool value);

    // Scales position, size, margins, constraints and font by M / D; isDpiChange when the monitor's
    // dpi changed (rather than a designed size being fitted).
    virtual void ChangeScale(int M, int D, bool isDpiChange);
    void ChangeScale(int M, int D) { ChangeScale(M, D, false); }
    // Scales the size (not the position) and everything inside.
    virtual void ScaleBy(int M, int D);

    // ---- state
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    void Show();
    void Hide() { SetVisible(false); }
    // Visible, and every parent up to a top-level window visible (and that window made).
    virtual bool Showing() const;
    bool Enabled() const { return FEnabled; }
    virtual void SetEnabled(bool value);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    bool ParentColor() const { return FParentColor; }
    void SetParentColor(bool value);
    TFont* Font() const { return FFont.get(); }
    void SetFont(TFont* value) { FFont->Assign(value); }
    bool ParentFont() const { return FParentFont; }
    void SetParentFont(bool value);
    TCursor Cursor() const { return FCursor; }
    void SetCursor(TCursor value);
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& value) { FHint = value; }
    bool ShowHint() const { return FShowHint; }
    void SetShowHint(bool value);
    bool ParentShowHint() const { return FParentShowHint; }
    void SetParentShowHint(bool value);
    // The control's caption or text (one value, as in the class library).
    std::wstring Text() const { return GetText(); }
    void SetText(const std::wstring& value);
    std::wstring Caption() const { return GetText(); }
    void SetCaption(const std::wstring& value) { SetText(value); }

    TControlStyle ControlStyle() const { return FControlStyle; }
    void SetControlStyle(TControlStyle value) { FControlStyle = value; }
    TControlState ControlState() const { return FControlState; }
    void SetControlState(TControlState value) { FControlState = value; }

    // Stored and streamed only: nothing drags.
    TDragKind DragKind() const { return FDragKind; }
    void SetDragKind(TDragKind value) { FDragKind = value; }
    TCursor DragCursor() const { return FDragCursor; }
    void SetDragCursor(TCursor value) { FDragCursor = value; }
    TDragMode DragMode() const { return FDragMode; }
    void SetDragMode(TDragMode value) { FDragMode = value; }

    // ---- painting and order
    virtual void Invalidate();
    // Invalidate and paint at once.
    virtual void Repaint();
    // Paints what is invalid now.
    virtual void Update();
    void BringToFront();
    void SendToBack();
    // Mouse capture goes to the window of the control (its parent's for a graphic control).
    bool MouseCapture() const;
    void SetMouseCapture(bool value);
    // The pointer is over the control (between CM_MOUSEENTER and CM_MOUSELEAVE).
    bool MouseInControl() const { return FMouseInControl; }

    void Loaded() override;

    // ---- events
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;
    TMouseEvent OnMouseDown;
    TMouseEvent OnMouseUp;
    TMouseMoveEvent OnMouseMove;
    TMouseWheelEvent OnMouseWheel;
    TMouseWheelUpDownEvent OnMouseWheelUp;
    TMouseWheelUpDownEvent OnMouseWheelDown;
    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;
    TNotifyEvent OnResize;
    // Accessors for the published-property table.
    const TNotifyEvent& GetOnClick() const { return OnClick; }
    void SetOnClick(TNotifyEvent value) { OnClick = std::move(value); }
    const TNotifyEvent& GetOnDblClick() const { return OnDblClick; }
    void SetOnDblClick(TNotifyEvent value) { OnDblClick = std::move(value); }
    const TMouseEvent& GetOnMouseDown() const { return OnMouseDown; }
    void SetOnMouseDown(TMouseEvent value) { OnMouseDown = std::move(value); }
    const TMouseEvent& GetOnMouseUp() const { return OnMouseUp; }
    void SetOnMouseUp(TMouseEvent value) { OnMouseUp = std::move(value); }
    const TMouseMoveEvent& GetOnMouseMove() const { return OnMouseMove; }
    void SetOnMouseMove(TMouseMoveEvent value) { OnMouseMove = std::move(value); }
    const TMouseWheelEvent& GetOnMouseWheel() const { return OnMouseWheel; }
    void SetOnMouseWheel(TMouseWheelEvent value) { OnMouseWheel = std::move(value); }
    const TMouseWheelUpDownEvent& GetOnMouseWheelUp() const { return OnMouseWheelUp; }
    void SetOnMouseWheelUp(TMouseWheelUpDownEvent value) { OnMouseWheelUp = std::move(value); }
    const TMouseWheelUpDownEvent& GetOnMouseWheelDown() const { return OnMouseWheelDown; }
    void SetOnMouseWheelDown(TMouseWheelUpDownEvent value) { OnMouseWheelDown = std::move(value); }
    const TNotifyEvent& GetOnMouseEnter() const { return OnMouseEnter; }
    void SetOnMouseEnter(TNotifyEvent value) { OnMouseEnter = std::move(value); }
    const TNotifyEvent& GetOnMouseLeave() const { return OnMouseLeave; }
    void SetOnMouseLeave(TNotifyEvent value) { OnMouseLeave = std::move(value); }
    const TNotifyEvent& GetOnResize() const { return OnResize; }
    void SetOnResize(TNotifyEvent value) { OnResize = std::move(value); }

protected:
    friend class TWinControl;

    virtual std::wstring GetText() const { return FText; }
    virtual void TextChanged() {}

    virtual void Click();
    virtual void DblClick();
    virtual void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y);
    virtual void MouseMove(TShiftState Shift, int X, int Y);
    // True when a handler took the wheel; otherwise the parent gets it.
    virtual bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos);
    virtual bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos);
    virtual bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos);
    // Raises OnResize.
    virtual void Resize();
    // Asks the parent to lay this control out again (when aligned or anchored).
    void RequestAlign();
    // Size from content for AutoSize; the default keeps the size.
    virtual bool CanAutoSize(int& NewWidth, int& NewHeight);
    virtual void AdjustSize();
    // Remembers the distances to the parent's edges that Anchors keep.
    void UpdateAnchorRules();
    bool Reading() const;
    // Scales margins, constraints and (unless it follows the parent's) the font by M / D.
    void ScaleMetrics(int M, int D);

    // Notifications the framework extends; an override calls these where it wants the default.
    virtual void CMMouseEnter(TMessage& Message);
    virtual void CMMouseLeave(TMessage& Message);
    virtual void CMEnabledChanged(TMessage& Message);
    virtual void CMVisibleChanged(TMessage& Message);
    virtual void CMColorChanged(TMessage& Message);
    virtual void CMFontChanged(TMessage& Message);
    virtual void CMParentColorChanged(TMessage& Message);
    virtual void CMParentFontChanged(TMessage& Message);
    virtual void CMShowHintChanged(TMessage& Message);
    virtual void CMParentShowHintChanged(TMessage& Message);
    virtual void CMTextChanged(TMessage& Message);
    // Mouse messages, in client coordinates of this control.
    virtual void WMMouse(TMessage& Message);

    void IncludeControlState(TControlStateItem item) { FControlState.Include(item); }
    void ExcludeControlState(TControlStateItem item) { FControlState.Exclude(item); }

    std::wstring FText;

private:
    void FontChanged(TObject* Sender);
    void MarginsChanged(TObject* Sender);
    void ConstraintsChanged(TObject* Sender);
    void InvalidateControl(bool wasVisible, bool opaque);

    TWinControl* FParent = nullptr;
    int FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
    TAlign FAlign = TAlign::alNone;
    TAnchors FAnchors{TAnchorKind::akLeft, TAnchorKind::akTop};
    // Distances kept by the anchors: the parent's client size when last placed by hand, and the
    // bounds then.
    TSize FAnchorParentSize{0, 0};
    TRect FAnchorBounds{0, 0, 0, 0};
    bool FAnchorRulesValid = false;
    std::unique_ptr<TMargins> FMargins;
    bool FAlignWithMargins = false;
    std::unique_ptr<TSizeConstraints> FConstraints;
    bool FAutoSize = false;
    bool FVisible = true;
    bool FEnabled = true;
    TColor FColor = Graphics::clWindow;
    bool FParentColor = true;
    std::unique_ptr<TFont> FFont;
    bool FParentFont = true;
    TCursor FCursor = crDefault;
    std::wstring FHint;
    bool FShowHint = false;
    bool FParentShowHint = true;
    TControlStyle FControlStyle;
    TControlState FControlState;
    TDragKind FDragKind = TDragKind::dkDrag;
    TCursor FDragCursor = crDrag;
    TDragMode FDragMode = TDragMode::dmManual;
    bool FMouseInControl = false;
    bool FUpdatingFontFromParent = false;
};

// ---- TGraphicControl ---------------------------------------------------------------------------

// A control without a window of its own, drawn on its parent's window.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    friend class TWinControl;
    virtual void Paint();

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// The form (top-level control) that a control sits on, or nullptr.
TWinControl* GetParentForm(const TControl* Control);

// Gives the focused control its CN_KEYDOWN/CN_KEYUP/CN_CHAR before the message is dispatched; true
// when the control kept the key. Every message loop of the class library calls it.
bool IsKeyMessage(const MSG& Msg);

// The names a form description uses for cursors ("crHandPoint"); false for unknown ones.
bool CursorToIdent(TCursor Cursor, std::wstring& Ident);
bool IdentToCursor(std::wstring_view Ident, TCursor& Cursor);
// Every cursor with its description name, for a reader that registers integer constants.
std::vector<std::pair<std::wstring, TCursor>> CursorIdents();

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

} // namespace Cl::Controls

// The windowed half of the unit.
#include "Cl.WinControls.h"
