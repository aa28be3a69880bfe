#pragma once
// Windowed controls: TWinControl (a window of its own, children in their order, alignment, focus and
// keyboard) and TCustomControl (a window with a canvas painted on WM_PAINT). Part of the controls
// unit: include Cl.Controls.h, which brings this in.

#include "Cl.Controls.h"

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

namespace Cl::Controls {

// ---- TWinControl ------------------------------------------------------------------------------

// What CreateWnd passes to CreateWindowExW; CreateParams fills it and descendants adjust it.
struct TCreateParams {
    std::wstring Caption;
    DWORD Style = 0;
    DWORD ExStyle = 0;
    int X = 0, Y = 0, Width = 0, Height = 0;
    HWND WndParent = nullptr;
    // The window class of this control kind: its name, class style, cursor and background brush.
    std::wstring WinClassName;
    UINT WindowClassStyle = CS_DBLCLKS;
    HCURSOR WindowClassCursor = nullptr;
    HBRUSH WindowClassBackground = nullptr;
    HICON WindowClassIcon = nullptr;
};

class TWinControl : public TControl {
public:
    explicit TWinControl(TComponent* AOwner);
    ~TWinControl() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void WndProc(TMessage& Message) override;
    void DefaultHandler(TMessage& Message) override;
    // The control of one of our windows, or nullptr.
    static TWinControl* FindControl(HWND Window);

    // ---- the window
    // Makes the window (and its parent's) when there is none yet.
    HWND Handle();
    bool HandleAllocated() const { return FHandle.Valid(); }
    void HandleNeeded() { (void)Handle(); }
    // Destroys the window (children's with it); the next Handle() makes a new one.
    void DestroyHandle();
    // A window for a control without a TWinControl parent (a control hosted in a foreign window).
    HWND ParentWindow() const { return FParentWindow; }
    void SetParentWindow(HWND value);

    // ---- children, in child order (the order they were inserted; BringToFront moves one last)
    int ControlCount() const { return static_cast<int>(FControls.size()); }
    TControl* Controls(int index) const;
    void InsertControl(TControl* AControl);
    void RemoveControl(TControl* AControl);
    bool ContainsControl(const TControl* Control) const;
    // The visible, enabled child under a point of the client area (nullptr if none).
    TControl* ControlAtPos(TPoint Pos, bool AllowDisabled = false, bool AllowWinControls = false) const;
    // Sends Message to every child (stopping at the first that sets a Result).
    void Broadcast(TMessage& Message);
    void Broadcast(UINT Msg, WPARAM WParam = 0, LPARAM LParam = 0);
    void SetChildOrder(TControl* Child, int Order);

    // ---- alignment
    void DisableAlign();
    // Realigns when the last DisableAlign ends and alignment was asked for meanwhile.
    void EnableAlign();
    bool AlignDisabled() const { return FAlignLevel > 0; }
    // Lays all children out again.
    void Realign();
    TPadding* Padding() const { return FPadding.get(); }
    void SetPadding(TPadding* value) { FPadding->Assign(value); }
    // The union of the visible children's bounds (with their margins where they align with them),
    // in client coordinates: what AutoSize fits the control to.
    virtual TRect GetControlExtents();

    // ---- brush of the background (bsClear: the window leaves its background alone)
    TBrush* Brush() const { return FBrush.get(); }

    // ---- focus and tab order
    bool TabStop() const { return FTabStop; }
    void SetTabStop(bool value) { FTabStop = value; }
    // Position among the parent's tab list; -1 without a parent.
    int TabOrder() const;
    void SetTabOrder(int value);
    virtual bool CanFocus() const;
    bool Focused() const;
    virtual void SetFocus();
    // The children (and theirs, depth first) in tab order.
    void GetTabOrderList(std::vector<TWinControl*>& List) const;
    // The next (or previous) control after CurControl that can take the focus, going round once;
    // CheckTabStop skips controls without TabStop, CheckParent keeps to direct children.
    TWinControl* FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop, bool CheckParent) const;
    void SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop);
    void SelectFirst();
    // A key moved the focus by keyboard: a form shows its focus lines from then on; other windows
    // have none of their own.
    virtual void ShowKeyboardCues();

    bool Showing() const override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TRect GetClientRect() const override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void ScaleBy(int M, int D) override;
    void Invalidate() override;
    void Repaint() override;
    void Update() override;
    void SetParent(TWinControl* AParent) override;
    void Loaded() override;

    // ---- events
    TNotifyEvent OnEnter;
    TNotifyEvent OnExit;
    TKeyEvent OnKeyDown;
    TKeyEvent OnKeyUp;
    TKeyPressEvent OnKeyPress;
    const TNotifyEvent& GetOnEnter() const { return OnEnter; }
    void SetOnEnter(TNotifyEvent value) { OnEnter = std::move(value); }
    const TNotifyEvent& GetOnExit() const { return OnExit; }
    void SetOnExit(TNotifyEvent value) { OnExit = std::move(value); }
    const TKeyEvent& GetOnKeyDown() const { return OnKeyDown; }
    void SetOnKeyDown(TKeyEvent value) { OnKeyDown = std::move(value); }
    const TKeyEvent& GetOnKeyUp() const { return OnKeyUp; }
    void SetOnKeyUp(TKeyEvent value) { OnKeyUp = std::move(value); }
    const TKeyPressEvent& GetOnKeyPress() const { return OnKeyPress; }
    void SetOnKeyPress(TKeyPressEvent value) { OnKeyPress = std::move(value); }

protected:
    friend class TControl;

    virtual void CreateParams(TCreateParams& Params);
    // Makes the window, then the windows of the children.
    virtual void CreateWnd();
    virtual void CreateWindowHandle(const TCreateParams& Params);
    virtual void DestroyWnd();

    // Lays the children out in Rect (the client rectangle less the padding). AControl is the child
    // whose change asked for it, or nullptr.
    virtual void AlignControls(TControl* AControl, TRect& Rect);
    // The client rectangle that alignment starts from, less the padding.
    virtual void AdjustClientRect(TRect& Rect);
    // Runs the alignment pass unless alignment is disabled.
    void AlignControl(TControl* AControl);
    bool CanAutoSize(int& NewWidth, int& NewHeight) override;
    void AdjustSize() override;

    virtual void PaintWindow(HDC DC);
    // Draws the graphic children into DC (the window's paint context).
    void PaintControls(HDC DC);

    virtual void DoEnter();
    virtual void DoExit();
    virtual void KeyDown(WORD& Key, TShiftState Shift);
    virtual void KeyUp(WORD& Key, TShiftState Shift);
    virtual void KeyPress(wchar_t& Key);

    virtual void WMNCHitTest(TMessage& Message);
    virtual void WMSize(TMessage& Message);
    virtual void WMMove(TMessage& Message);
    virtual void WMPaint(TMessage& Message);
    virtual void WMEraseBkgnd(TMessage& Message);
    virtual void WMSetFocus(TMessage& Message);
    virtual void WMKillFocus(TMessage& Message);
    virtual void WMSetCursor(TMessage& Message);
    virtual void CNKeyDown(TMessage& Message);
    virtual void CNKeyUp(TMessage& Message);
    virtual void CNChar(TMessage& Message);
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    // Children that take their hint setting from this control follow it.
    void CMShowHintChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void TextChanged() override;

    // The size and place the window has now (after the system moved or sized it) into the fields.
    void UpdateBounds();
    // Scales every child by M / D.
    void ScaleControls(int M, int D, bool isDpiChange);
    // Tells every child (CM_PARENTCOLORCHANGED, CM_PARENTFONTCHANGED, ...).
    void NotifyControls(UINT Msg);

private:
    static LRESULT CALLBACK StaticWndProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam);
    void RegisterWindowClass(const TCreateParams& Params);
    void UpdateMouseTracking(TPoint ClientPos);
    void PaddingChanged(TObject* Sender);
    void BrushChanged(TObject* Sender);
    void DoAlignChildren(TControl* AControl);
    void AlignAnchored(TControl* Control, const TRect& Client);
    void InsertIntoTabList(TWinControl* Control);
    void FixupTabList();
    // After TControl::SetBounds stored new bounds: moves the window, lays the children out again.
    void BoundsChanged(bool sizeChanged);
    void HandleDestroyed();
    bool RouteMouseToGraphicChild(TMessage& Message);

    Handles::TWindowHandle FHandle;
    HWND FParentWindow = nullptr;
    std::vector<TControl*> FControls;
    std::vector<TWinControl*> FTabList;
    int FTabOrderWanted = -1; // as set, kept until the parent's list is fixed after reading
    int FAlignLevel = 0;
    bool FInAutoSize = false;
    bool FTrackingMouse = false;
    TControl* FMouseControl = nullptr; // the graphic child under the pointer
    TControl* FCaptureControl = nullptr;
    std::unique_ptr<TPadding> FPadding;
    std::unique_ptr<TBrush> FBrush;
    bool FTabStop = false;
};

// ---- TCustomControl -----------------------------------------------------------------------------

// A window with a canvas: Paint draws on it during WM_PAINT.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TCanvas* Canvas() const { return FCanvas.get(); }

protected:
    virtual void Paint();
    void PaintWindow(HDC DC) override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

} // namespace Cl::Controls
