#pragma once
// A form's own title bar. With the custom title bar enabled and a panel assigned as its Control,
// the form's client area reaches up into the caption (WM_NCCALCSIZE gives the caption's rows to
// the client, and the desktop window manager's frame is extended over them by the glass frame);
// the panel sits there, draws the caption, the icon and the caption buttons in the title bar's
// colours, and leaves the hit test to the form, which answers HTCAPTION, HTSYSMENU, HTCLOSE,
// HTMINBUTTON and HTMAXBUTTON, so the system moves the window, opens the system menu (by mouse and
// by Alt+Space) and closes it as for a caption of its own. Caption buttons drawn by the panel are
// pressed and released here, like the system's own: the command goes out when the button is let
// go over the button it was pressed on.
//
// The form owns a TTitleBar (CustomTitleBar) and a TGlassFrame (GlassFrame) and hands every window
// message to TTitleBar::FormMessage, which handles it or passes it on to the form.

#include "Cl.Collections.h"
#include "Cl.Controls.h"

#include <windows.h>

#include <functional>
#include <string>

namespace Cl::TitleBar {

using Classes::TNotifyEvent;
using Classes::TObject;
using Classes::TPersistent;
using Controls::TMessage;
using Controls::TWinControl;
using Graphics::TCanvas;
using Graphics::TColor;
using Graphics::TRect;

class TCustomTitleBarPanel;

// The part of the window's frame that the desktop window manager extends into the client area:
// margins from each edge, or the whole window as one sheet.
class TGlassFrame : public TPersistent {
public:
    explicit TGlassFrame(TWinControl* AForm) : FForm(AForm) {}

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int Left() const { return FLeft; }
    void SetLeft(int value);
    int Top() const { return FTop; }
    void SetTop(int value);
    int Right() const { return FRight; }
    void SetRight(int value);
    int Bottom() const { return FBottom; }
    void SetBottom(int value);
    bool SheetOfGlass() const { return FSheetOfGlass; }
    void SetSheetOfGlass(bool value);
    // Enabled with some margin (or a sheet of glass).
    bool FrameExtended() const;
    // Tells the desktop window manager (DwmExtendFrameIntoClientArea); without composition the call
    // changes nothing, and nothing else depends on it.
    void Apply() const;

private:
    void Change();

    TWinControl* FForm;
    bool FEnabled = false;
    int FLeft = 0, FTop = 0, FRight = 0, FBottom = 0;
    bool FSheetOfGlass = false;
};

// Where a point of the title bar lies: the system's own hit-test codes (HTCAPTION, HTSYSMENU,
// HTMINBUTTON, HTMAXBUTTON, HTCLOSE), HTCLIENT over a custom button, HTNOWHERE outside the bar.
using THitTest = LRESULT;

enum class TButtonState { Normal, Hover, Pressed, Inactive };

class TTitleBar : public TPersistent {
public:
    TTitleBar(TWinControl* AForm, TGlassFrame* AGlassFrame);
    ~TTitleBar() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TWinControl* Form() const { return FForm; }

    // The custom title bar is in use: enabled and with a panel to draw it.
    bool Active() const { return FEnabled && FControl; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    TCustomTitleBarPanel* Control() const { return FControl; }
    void SetControl(TCustomTitleBarPanel* value);

    // The bar's height in pixels: the system caption's at the form's dpi while SystemHeight, else
    // the height given (scaled with the form).
    int Height() const;
    void SetHeight(int value);
    bool SystemHeight() const { return FSystemHeight; }
    void SetSystemHeight(bool value);
    // The desktop window manager draws the caption buttons (the panel leaves their place clear).
    bool SystemButtons() const { return FSystemButtons; }
    void SetSystemButtons(bool value);
    // The system's caption colours instead of the colours below.
    bool SystemColors() const { return FSystemColors; }
    void SetSystemColors(bool value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    bool ShowIcon() const { return FShowIcon; }
    void SetShowIcon(bool value);
    Controls::TAlignment CaptionAlignment() const { return FCaptionAlignment; }
    void SetCaptionAlignment(Controls::TAlignment value);

    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value) { SetColor(FBackgroundColor, value); }
    TColor ForegroundColor() const { return FForegroundColor; }
    void SetForegroundColor(TColor value) { SetColor(FForegroundColor, value); }
    TColor InactiveBackgroundColor() const { return FInactiveBackgroundColor; }
    void SetInactiveBackgroundColor(TColor value) { SetColor(FInactiveBackgroundColor, value); }
    TColor InactiveForegroundColor() const { return FInactiveForegroundColor; }
    void SetInactiveForegroundColor(TColor value) { SetColor(FInactiveForegroundColor, value); }
    TColor ButtonBackgroundColor() const { return FButtonBackgroundColor; }
    void SetButtonBackgroundColor(TColor value) { SetColor(FButtonBackgroundColor, value); }
    TColor ButtonForegroundColor() const { return FButtonForegroundColor; }
    void SetButtonForegroundColor(TColor value) { SetColor(FButtonForegroundColor, value); }
    TColor ButtonHoverBackgroundColor() const { return FButtonHoverBackgroundColor; }
    void SetButtonHoverBackgroundColor(TColor value) { SetColor(FButtonHoverBackgroundColor, value); }
    TColor ButtonHoverForegroundColor() const { return FButtonHoverForegroundColor; }
    void SetButtonHoverForegroundColor(TColor value) { SetColor(FButtonHoverForegroundColor, value); }
    TColor ButtonPressedBackgroundColor() const { return FButtonPressedBackgroundColor; }
    void SetButtonPressedBackgroundColor(TColor value) { SetColor(FButtonPressedBackgroundColor, value); }
    TColor ButtonPressedForegroundColor() const { return FButtonPressedForegroundColor; }
    void SetButtonPressedForegroundColor(TColor value) { SetColor(FButtonPressedForegroundColor, value); }
    TColor ButtonInactiveBackgroundColor() const { return FButtonInactiveBackgroundColor; }
    void SetButtonInactiveBackgroundColor(TColor value) { SetColor(FButtonInactiveBackgroundColor, value); }
    TColor ButtonInactiveForegroundColor() const { return FButtonInactiveForegroundColor; }
    void SetButtonInactiveForegroundColor(TColor value) { SetColor(FButtonInactiveForegroundColor, value); }

    // The colours in force (SystemColors resolved, the form active or not).
    TColor CurrentBackgroundColor() const;
    TColor CurrentForegroundColor() const;
    TColor CurrentButtonBackgroundColor(TButtonState State) const;
    TColor CurrentButtonForegroundColor(TButtonState State) const;
    // The state a caption button (HTCLOSE, HTMINBUTTON, HTMAXBUTTON) is drawn in now.
    TButtonState ButtonState(THitTest Button) const;
    bool FormActive() const { return FFormActive; }

    // ---- geometry, in the form's client coordinates (the bar's top left corner is 0, 0)
    TRect BarRect() const;
    // Empty when the form's window style has no such button.
    TRect ButtonRect(THitTest Button) const;
    TRect IconRect() const;
    // Between the icon and the buttons.
    TRect CaptionRect() const;
    THitTest HitTest(POINT ClientPoint) const;

    // ---- what the form calls
    // Handles a message of the form's window, calling Inherited (the form's own handling) where the
    // message needs it.
    void FormMessage(TMessage& Message, const std::function<void()>& Inherited);
    // The frame of a window with this title bar, from the frame the border style gives (as
    // AdjustWindowRectEx makes it): without a caption of the system's while the bar is active.
    void AdjustFrame(RECT& Frame) const;
    // The form's scale changed by M / D.
    void ChangeScale(int M, int D);
    // After the form's window was made: frame, glass and the panel's place.
    void FormWindowCreated();

private:
    friend class TCustomTitleBarPanel;
    void SetColor(TColor& field, TColor value);
    // Runs a change that may turn the bar on or off, keeping the form's client size.
    void ChangeKeepingClientSize(const std::function<void()>& Change);
    // The glass and the panel follow the properties.
    void UpdateFrame();
    void PlaceControl();
    void Repaint() const;
    void ControlDestroyed() { FControl = nullptr; }
    int Dpi() const;
    int ButtonWidth() const;
    // Which buttons the form's window style asks for.
    bool HasButton(THitTest Button) const;

    TWinControl* FForm;
    TGlassFrame* FGlassFrame;
    bool FEnabled = false;
    TCustomTitleBarPanel* FControl = nullptr;
    int FHeight = 30;
    bool FSystemHeight = true;
    bool FSystemButtons = true;
    bool FSystemColors = true;
    bool FShowCaption = true;
    bool FShowIcon = true;
    Controls::TAlignment FCaptionAlignment = Controls::TAlignment::taLeftJustify;
    TColor FBackgroundColor = 0xFFFFFF;
    TColor FForegroundColor = 0x000000;
    TColor FInactiveBackgroundColor = 0xFFFFFF;
    TColor FInactiveForegroundColor = 0x999999;
    TColor FButtonBackgroundColor = 0xFFFFFF;
    TColor FButtonForegroundColor = 0x000000;
    TColor FButtonHoverBackgroundColor = 0xE5E5E5;
    TColor FButtonHoverForegroundColor = 0x000000;
    TColor FButtonPressedBackgroundColor = 0xCCCCCC;
    TColor FButtonPressedForegroundColor = 0x000000;
    TColor FButtonInactiveBackgroundColor = 0xFFFFFF;
    TColor FButtonInactiveForegroundColor = 0x999999;
    // The form's window is the active one (by WM_NCACTIVATE).
    bool FFormActive = false;
    // The caption button under the pointer, the one held down, and whether the pointer is still on it.
    THitTest FHotButton = HTNOWHERE;
    THitTest FPressedButton = HTNOWHERE;
    bool FPressedInside = false;
    bool FTrackingLeave = false;
};

// A button of the panel's own, left of the caption buttons: a glyph or short text and a click.
class TTitleBarButton : public Collections::TCollectionItem {
public:
    explicit TTitleBarButton(Collections::TCollection* Collection);

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void Assign(TPersistent* Source) override;

    const std::wstring& Caption() const { return FCaption; }
    void SetCaption(const std::wstring& value);
    // At 96 dpi; 0 takes the width of the caption buttons.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    bool Visible() const { return FVisible; }
    void SetVisible(bool value);
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& value) { FHint = value; }

    TNotifyEvent OnClick;
    const TNotifyEvent& GetOnClick() const { return OnClick; }
    void SetOnClick(TNotifyEvent value) { OnClick = std::move(value); }

private:
    std::wstring FCaption;
    int FWidth = 0;
    bool FEnabled = true;
    bool FVisible = true;
    std::wstring FHint;
};

class TTitleBarButtons : public Collections::TOwnedCollection<TTitleBarButton> {
public:
    explicit TTitleBarButtons(TCustomTitleBarPanel* APanel);
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

protected:
    void Update(Collections::TCollectionItem* Item) override;

private:
    TCustomTitleBarPanel* FPanel;
};

// Raised after the bar's background is drawn; Rect is where the caption goes, and the handler may
// draw there and make it smaller.
using TTitleBarPaintEvent = std::function<void(TObject* Sender, TCanvas* Canvas, TRect& Rect)>;

// The control that draws a form's custom title bar. Placed on the form and assigned as the title
// bar's Control, it covers the bar; over anything but its custom buttons it is transparent to the
// pointer, so the form's hit test decides.
class TCustomTitleBarPanel : public Controls::TCustomControl {
public:
    explicit TCustomTitleBarPanel(Classes::TComponent* AOwner);
    ~TCustomTitleBarPanel() override;

    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // The title bar that uses this panel, or nullptr.
    TTitleBar* TitleBar() const { return FTitleBar; }
    TTitleBarButtons* CustomButtons() const { return FCustomButtons.get(); }
    void SetCustomButtons(TTitleBarButtons* value) { FCustomButtons->Assign(value); }
    // In the panel's coordinates; empty for an invisible button.
    TRect CustomButtonRect(int Index) const;
    // -1 when the point is on none.
    int CustomButtonAt(POINT Point) const;

    TTitleBarPaintEvent OnPaint;
    const TTitleBarPaintEvent& GetOnPaint() const { return OnPaint; }
    void SetOnPaint(TTitleBarPaintEvent value) { OnPaint = std::move(value); }

protected:
    void Paint() override;
    void WMNCHitTest(TMessage& Message) override;
    void MouseDown(Controls::TMouseButton Button, Controls::TShiftState Shift, int X, int Y) override;
    void MouseUp(Controls::TMouseButton Button, Controls::TShiftState Shift, int X, int Y) override;
    void MouseMove(Controls::TShiftState Shift, int X, int Y) override;
    void CMMouseLeave(TMessage& Message) override;

    virtual void DrawCaptionButton(THitTest Button, const TRect& Rect);
    virtual void DrawCustomButton(int Index, const TRect& Rect);

private:
    friend class TTitleBar;
    TTitleBar* FTitleBar = nullptr;
    std::unique_ptr<TTitleBarButtons> FCustomButtons;
    int FHotCustomButton = -1;
    int FPressedCustomButton = -1;
};

// The panel class that form descriptions name.
class TTitleBarPanel : public TCustomTitleBarPanel {
public:
    explicit TTitleBarPanel(Classes::TComponent* AOwner) : TCustomTitleBarPanel(AOwner) {}
    static const TypInfo::TClassInfo& StaticClassInfo();
    const TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

} // namespace Cl::TitleBar
