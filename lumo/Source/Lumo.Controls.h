#pragma once
// The control base of the framework: every control draws into an off-screen back buffer, swaps it
// to the front and copies the front onto its window, with its opacity and an optional keyboard
// focus line. A transparent control first composes what lies behind it (its parent's finished
// picture and the framework siblings below it) into a background bitmap. Changes spread to
// transparent children and to the transparent siblings above, never further.
//
// Painting happens only in Redraw. The window's own paint message only copies the front buffer.
//
// Overlapping siblings are ordered by their index among their owner's components, not by the
// windows' z-order: a lower index lies below.
//
// A buffer is drawn once per change that can be seen. A control hidden itself or inside a hidden
// framework parent puts its drawing off until it is shown; while an FXDrawingPutOff scope lives
// (the creation of a tree of windows, its scaling, its first layout) every control puts it off,
// and the scope's end draws each such control once, parents before their children and lower
// siblings before higher ones.

#include "Cl.Classes.h"
#include "Cl.Controls.h"
#include "Cl.Graphics.h"
#include "Cl.TypInfo.h"
#include "Lumo.Accessibility.h"
#include "Lumo.Classes.h"
#include "Lumo.Linker.h"
#include "Lumo.Types.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Lumo::PopupMenu {
// Declared in its own unit, which builds on this one.
class FXPopupMenu;
} // namespace Lumo::PopupMenu

namespace Lumo::Controls {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Classes::TPersistent;
using Cl::Controls::TControl;
using Cl::Controls::TCustomControl;
using Cl::Controls::TMessage;
using Cl::Controls::TMouseButton;
using Cl::Controls::TShiftState;
using Cl::Controls::TWinControl;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TColor;
using Cl::Graphics::TFont;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Classes::FXPointGeneric;
using Classes::FXSideValues;
using PopupMenu::FXPopupMenu;
using Types::FXControlState;
using Types::FXFocusFlag;
using Types::FXFocusFlags;
using Types::FXPercent;
using Types::FXRedrawFlag;
using Types::FXRedrawFlags;

// ---- a control's size and position as point values -----------------------------------------------

// X and Y are the control's Width and Height; writes go through the control's own setters.
class FXControlSize : public FXPointGeneric {
public:
    explicit FXControlSize(TControl* Control) : FParent(Control) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int GetX() const override;
    int GetY() const override;
    void SetX(int Value) override;
    void SetY(int Value) override;

private:
    TControl* FParent;
};

// X and Y are the control's Left and Top.
class FXControlPosition : public FXPointGeneric {
public:
    explicit FXControlPosition(TControl* Control) : FParent(Control) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int GetX() const override;
    int GetY() const override;
    void SetX(int Value) override;
    void SetY(int Value) override;

private:
    TControl* FParent;
};

// ---- the control base ------------------------------------------------------------------------------

// The class library's custom control under the framework's own name; it adds nothing.
class FXCustomControl : public TCustomControl {
public:
    explicit FXCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

using FXControlOnPaint = TNotifyEvent;

class FXWindowsControl : public FXCustomControl,
                         public Linker::IFXControl,
                         public Linker::IFXComponent,
                         public Accessibility::IFXAccessible {
public:
    explicit FXWindowsControl(TComponent* AOwner);
    ~FXWindowsControl() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void Notification(TComponent* AComponent, Cl::Classes::TOperation Operation) override;

    // ---- the framework's virtual operations, in their slot order --------------------------------
    virtual void PresentBuffer();
    virtual void PaintBuffer();
    virtual void UpdateRects();
    virtual void UpdateColors();
    virtual void Sized();
    virtual void Moved();
    virtual void InnerMarginsUpdated();
    virtual void PaddingUpdated();
    virtual void BoundsUpdated();
    virtual void DrawBackground(TBitmap*& Background, bool ForceNoTransparency);
    virtual void ComponentCreated();
    virtual void UpdateFocusRect();
    virtual void FontUpdate();
    virtual void OpenPopupMenu(int X, int Y);
    virtual void ScaleChanged(float Scaling);
    virtual void HandleKeyDown(bool& CanHandle, WORD Key, TShiftState Shift);
    virtual void HandleKeyUp(bool& CanHandle, WORD Key, TShiftState Shift);
    virtual void FocusChanged(bool Entered);
    virtual TRect GetContentRect();
    virtual void InteractionStateChanged(FXControlState AState);
    virtual void Redraw(bool RedrawAbove);
    virtual void Redraw(FXRedrawFlags Flags);
    virtual void RedrawChildren();
    virtual void RedrawControlsAbove();
    // The colour that the whole picture PaintBuffer would draw now has, when it draws nothing but a
    // colour (setting the control's colour as PaintBuffer would); nothing otherwise, which is the
    // base's answer. Such a picture is kept as the colour alone, without buffers: OnPaintBuffer is
    // still raised, and a handler that asks for Buffer gets a bitmap of that colour to draw on.
    virtual std::optional<TColor> ColorOnlyPicture() { return std::nullopt; }
    bool IsContainer() override;
    TColor Background() override;
    void UpdateTheme(bool UpdateChildren) override;

    // ---- public operations ------------------------------------------------------------------------
    // Redraw(True); also the interface's Redraw.
    void Redraw() override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Inflate(int ALeft, int ATop, int AWidth, int AHeight);
    void CenterInParent();
    // Draws the part Client of the finished picture, with the framework children over it, into
    // ACanvas at Destination, at the control's effective opacity.
    void DrawTo(const TRect& Client, TCanvas* ACanvas, const TRect& Destination);
    void DrawTo(TCanvas* ACanvas, const TRect& Destination);
    TColor GetParentBackgroundColor(TColor Default);
    std::vector<TControl*> GetControlsAbove();
    std::vector<TControl*> GetChildControls();
    std::vector<TComponent*> GetChildComponents();
    void AllocateHandles();
    void Invalidate() override;
    // AbsoluteRect less InnerMarginsFill; the class library's alignment starts from it too.
    TRect GetClientRect() const override;
    using FXCustomControl::ChangeScale;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    TRect GetControlExtents() override;

    // ---- published properties ----------------------------------------------------------------------
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool Value);
    bool Invisible() const { return FOpacity == 0; }
    void SetInvisible(bool Value);
    FXPercent Opacity() const { return FOpacity; }
    void SetOpacity(FXPercent Value);
    TRect AbsoluteRect() const;
    // ClientRect (the class library's) is AbsoluteRect less InnerMarginsFill: see GetClientRect.
    TRect ContentRect();
    FXPopupMenu* PopupMenu() const { return FPopupMenu; }
    // The menu is another component's; the control is told when it goes and then has none.
    void SetPopupMenu(FXPopupMenu* Value);
    FXSideValues* InnerMarginsFill() const { return FInnerMargins.get(); }
    void SetInnerMarginsFill(FXSideValues* Value) { FInnerMargins->Assign(Value); }
    FXSideValues* MarginsFill() const { return FMargins.get(); }
    void SetMarginsFill(FXSideValues* Value) { FMargins->Assign(Value); }
    FXSideValues* PaddingFill() const { return FPadding.get(); }
    void SetPaddingFill(FXSideValues* Value) { FPadding->Assign(Value); }
    FXControlSize* Size() const { return FSize.get(); }
    void SetSize(FXControlSize* Value);
    FXControlPosition* Position() const { return FPosition.get(); }
    void SetPosition(FXControlPosition* Value);

    // Published by descendants that offer them.
    TFont* Font() const { return FTextFont.get(); }
    void SetFont(TFont* Value) { FTextFont->Assign(Value); }
    FXFocusFlags FocusFlags() const { return FFocusFlags; }
    void SetFocusFlags(FXFocusFlags Value) { FFocusFlags = Value; }
    bool HitTest() const { return FHitTest; }
    void SetHitTest(bool Value) { FHitTest = Value; }
    const FXControlOnPaint& OnPaint() const { return FOnPaint; }
    void SetOnPaint(FXControlOnPaint Value) { FOnPaint = std::move(Value); }
    const FXControlOnPaint& OnPaintBuffer() const { return FOnPaintBuffer; }
    void SetOnPaintBuffer(FXControlOnPaint Value) { FOnPaintBuffer = std::move(Value); }
    // What a screen reader calls the control when its caption does not say it (an icon-only
    // button, a picture); published, so a form description can set it.
    const std::wstring& AccessibleName() const { return FAccessibleName; }
    void SetAccessibleName(const std::wstring& Value);

    // ---- what assistive technology reads (IFXAccessible); the control units describe themselves
    // by overriding these and AccessibleCaption.
    std::wstring GetAccessibleName() override;
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    std::wstring GetAccessibleValue() override;
    std::wstring GetAccessibleDefaultAction() override;
    void DoAccessibleDefaultAction() override;
    int GetAccessibleItemCount() override;
    Accessibility::FXAccessibleItem GetAccessibleItem(int Index) override;
    void DoAccessibleItemAction(int Index) override;
    int GetAccessibleFocusedItem() override;

    // ---- public, not published ---------------------------------------------------------------------
    FXControlState InteractionState() const { return FInteraction; }
    void SetInteractionState(FXControlState Value) { SetInteractionState(Value, false, true); }
    // The canvas of the back buffer, which PaintBuffer draws into.
    TCanvas* Buffer();
    // The finished picture and what lies behind it, for transparent children and for tests. A
    // picture of one colour is kept as that colour alone and made a bitmap only when asked for here.
    TBitmap* FrontBuffer() const;
    // The last picture drawn is the control's colour alone, kept as no bitmap (see ColorOnlyPicture).
    bool PictureIsColor() const { return FPictureIsColor; }
    TBitmap* BackgroundBitmap() const { return FBackground.get(); }
    // The control's opacity times that of its framework parents, as PresentBuffer and DrawTo use it.
    FXPercent EffectiveOpacity();

protected:
    bool IsReading() const;
    bool IsDesigning() const;
    // The form shows focus lines (the user has moved the focus with the keyboard there).
    bool KeyboardCuesShown() const;
    bool IsDestroying() const;
    bool IsCreating() const { return !FCreated; }
    bool IsReady() const;
    bool IsDetached() const;
    void RedrawIfReady();
    void LayoutIfReady();
    void RecolorIfReady();
    void SetInteractionState(FXControlState AState, bool Force, bool RememberPrevious);
    // What every control's PaintBuffer starts with: the background composed into FBackground, then
    // drawn onto the back buffer. At full opacity it is composed into the back buffer itself and
    // no FBackground is kept; an opaque control's is its colour alone.
    void DrawBackground(bool ForceNoTransparency);
    void SetAutoFocusLine(bool Value) { FAutoFocusLine = Value; }
    void SetBufferedComponent(bool Value) { FBufferedComponent = Value; }
    bool DoubleClickInProgress() const { return FDoubleClickInProgress; }
    // The caption a screen reader reads as the name; the class library's text in the base.
    virtual std::wstring AccessibleCaption();
    // Tells WinEvent clients that the control (or its simple element ChildId) changed.
    void NotifyAccessible(DWORD Event, LONG ChildId = CHILDID_SELF);

    // ---- the class library's operations this control takes over ----------------------------------
    void WndProc(TMessage& Message) override;
    void AlignControls(TControl* AControl, TRect& Rect) override;
    void CreateWnd() override;
    void Paint() override;
    void DblClick() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void DoEnter() override;
    void DoExit() override;
    void WMNCHitTest(TMessage& Message) override;
    void WMSize(TMessage& Message) override;
    void WMMove(TMessage& Message) override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CMTextChanged(TMessage& Message) override;
    void CNKeyDown(TMessage& Message) override;
    void CNKeyUp(TMessage& Message) override;

private:
    friend class FXDrawingPutOff;
    // Whether drawing now would be drawing what nobody sees, or drawing twice.
    bool DrawingPutOff() const;
    void PutOffDrawing();
    // Draws the controls in this one's tree whose drawing was put off, in drawing order.
    void DrawPutOffDescendants();
    static void DrawPutOffControls();
    void SwapBuffers() { BufferSecondary = !BufferSecondary; }
    // Whether the control's picture is still what it would draw now: opaque, drawn at its size,
    // nothing put off since.
    bool PictureStillCurrent();
    // Redraw's RedrawBuffer step for a picture of one colour.
    void DrawColorPicture(TColor Color);
    // Makes the colour picture the front buffer's bitmap, for whatever needs its pixels.
    void MakeColorPictureBitmap();
    // Fills Destination of a canvas with the colour picture's part Client, as copying it would.
    void FillFromColorPicture(TCanvas* ACanvas, const TRect& Destination, const TRect& Client) const;
    TBitmap* BackBuffer() const { return BufferSecondary ? FBuffer2.get() : FBuffer1.get(); }
    TBitmap* Front() const { return BufferSecondary ? FBuffer1.get() : FBuffer2.get(); }
    void ResizeBuffer();
    void RunRedrawList(std::vector<TControl*> Controls);
    void MarginsChanged();
    void InnerMarginsChanged();
    void PaddingChanged();
    void InvalidateGraphicChildren();
    std::uint8_t OpacityByte() { return Types::PercentToByte(EffectiveOpacity()); }

    FXPopupMenu* FPopupMenu = nullptr;
    bool FBufferedComponent = true;
    TRect FFocusRect{};
    bool FAutoFocusLine = false;
    bool FHasEnteredTab = false;
    FXControlState FInteraction = FXControlState::None;
    FXControlState FPreviousInteraction = FXControlState::None;
    bool FCreated = false;
    FXPercent FOpacity = 100;
    std::unique_ptr<TBitmap> FBackground;
    FXControlOnPaint FOnPaint;
    FXControlOnPaint FOnPaintBuffer;
    std::unique_ptr<TFont> FTextFont;
    FXFocusFlags FFocusFlags;
    bool FHitTest = true;
    bool FTransparent = true;
    bool FDoubleClickInProgress = false;
    std::unique_ptr<FXSideValues> FInnerMargins;
    std::unique_ptr<FXSideValues> FMargins;
    std::unique_ptr<FXSideValues> FPadding;
    std::unique_ptr<FXControlSize> FSize;
    std::unique_ptr<FXControlPosition> FPosition;
    std::unique_ptr<TBitmap> FBuffer1;
    std::unique_ptr<TBitmap> FBuffer2;
    bool BufferSecondary = false;
    std::wstring FAccessibleName;
    // PresentBuffer runs inside the window's paint cycle, which draws the graphic children after it.
    bool FPresentingInPaint = false;
    // The buffers do not show the control's state: a redraw was put off.
    bool FDrawingPutOff = false;
    // The last background drawn was the control's colour alone, kept as no bitmap.
    bool FBackgroundIsColor = false;
    // The last background drawn went straight into the buffer, kept as no bitmap of its own.
    bool FBackgroundInBuffer = false;
    // The last picture drawn is FPictureColor over FPictureSize, with no bitmap behind it.
    bool FPictureIsColor = false;
    TColor FPictureColor = 0;
    SIZE FPictureSize{};
    // A colour picture is being drawn: a Buffer asked for meanwhile makes it a bitmap.
    bool FDrawingColorPicture = false;
};

// Puts every control's drawing off while it lives; the last one to end draws them (see the head of
// this unit). Scopes nest.
class FXDrawingPutOff {
public:
    FXDrawingPutOff();
    ~FXDrawingPutOff();
    FXDrawingPutOff(const FXDrawingPutOff&) = delete;
    FXDrawingPutOff& operator=(const FXDrawingPutOff&) = delete;
};

// A control that holds others: it accepts child controls and is opaque from the start.
class FXContainerWindowsControl : public FXWindowsControl {
public:
    explicit FXContainerWindowsControl(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    using FXWindowsControl::Redraw;
    void Redraw(bool RedrawAbove) override;
};

// Orders controls by their index among their owner's components, ascending.
void SortControlsByIndex(std::vector<TControl*>& Controls);

// Rectangles that only share an edge do not overlap.
bool OverlapsStrictly(const TRect& A, const TRect& B);

// The first message number of the framework's own notifications and the last; everything between
// reaching a control is passed on to its children.
constexpr UINT FX_MESSAGE_FIRST = 0x600;
constexpr UINT FX_MESSAGE_LAST = 0x7F4;

} // namespace Lumo::Controls
