#pragma once
// The window timer component and the panel.

#include "Cl.Classes.h"
#include "Cl.Controls.h"
#include "Cl.Handles.h"

#include <cstdint>

namespace Cl::ExtCtrls {

using Classes::TComponent;
using Classes::TNotifyEvent;

// Raises OnTimer every Interval milliseconds while Enabled, on the thread that created it (the main
// thread), from whatever message loop runs there. It owns a hidden message-only window that receives
// the system timer's messages. A timer without an OnTimer handler or with Interval 0 does not run.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    std::uint32_t Interval() const { return FInterval; }
    // Setting it restarts the interval.
    void SetInterval(std::uint32_t value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value);

    // The window that receives the timer's messages. It is made when the timer first runs (or
    // here), on the thread that runs it, which is the one that made the timer: a timer that never
    // runs costs no window.
    HWND Handle();

protected:
    // Raises OnTimer.
    virtual void Timer();

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateTimer();
    void AllocateWindow();

    std::uint32_t FInterval = 1000;
    Handles::TWindowHandle FWindowHandle;
    TNotifyEvent FOnTimer;
    bool FEnabled = true;
};

using Controls::TAlignment;
using Controls::TBevelCut;
using Controls::TBevelKind;
using Controls::TBorderStyle;

// A container with the standard panel look: an outer and an inner bevel of BevelWidth each, an
// optional single border, and the caption drawn inside by Alignment, centred vertically.
class TCustomPanel : public Controls::TCustomControl {
public:
    explicit TCustomPanel(TComponent* AOwner);

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TBevelCut BevelInner() const { return FBevelInner; }
    void SetBevelInner(TBevelCut value);
    TBevelCut BevelOuter() const { return FBevelOuter; }
    void SetBevelOuter(TBevelCut value);
    int BevelWidth() const { return FBevelWidth; }
    void SetBevelWidth(int value);
    // Stored only; the panel draws its bevels itself.
    TBevelKind BevelKind() const { return FBevelKind; }
    void SetBevelKind(TBevelKind value) { FBevelKind = value; }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value);
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    // With ParentBackground the panel leaves its background to the parent's colour.
    bool ParentBackground() const { return FParentBackground; }
    void SetParentBackground(bool value);
    // Repaint the whole panel on every resize (true) or only what the resize uncovered.
    bool FullRepaint() const { return FFullRepaint; }
    void SetFullRepaint(bool value) { FFullRepaint = value; }

protected:
    // Children are laid out inside the bevels and the border.
    void AdjustClientRect(Controls::TRect& Rect) override;
    void CreateParams(Controls::TCreateParams& Params) override;
    void Paint() override;
    void CMTextChanged(Controls::TMessage& Message) override;
    void Resize() override;
    // The total width of border and bevels on each side.
    int FrameWidth() const;

private:
    TAlignment FAlignment = TAlignment::taCenter;
    TBevelCut FBevelInner = TBevelCut::bvNone;
    TBevelCut FBevelOuter = TBevelCut::bvRaised;
    int FBevelWidth = 1;
    TBevelKind FBevelKind = TBevelKind::bkNone;
    TBorderStyle FBorderStyle = TBorderStyle::bsNone;
    int FBorderWidth = 0;
    bool FShowCaption = true;
    bool FParentBackground = true;
    bool FFullRepaint = true;
};

class TPanel : public TCustomPanel {
public:
    explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

} // namespace Cl::ExtCtrls
