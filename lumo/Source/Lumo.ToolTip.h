#pragma once
// The framework's tooltips: flat, borderless hint windows with a thin rounded border in the theme's
// tooltip colours. The framework form picks the light or the dark class as the application's hint
// window class on every theme update; the hints themselves are shown by the hint machinery below,
// for any control with ShowHint and a Hint, after the pointer has rested on it for HintPause.
//
// Interim: the class library has no hint window class and no application-wide hint machinery yet
// (THintWindow, Application.HintWindowClass, HintPause, HintHidePause). Until it has, this unit
// supplies both: FXCustomTooltip stands on a plain custom control shown as a top-most popup, and
// the hint class, the pauses and the pointer watch live here.

#include "Cl.Controls.h"

#include <cstdint>
#include <string>

namespace Lumo::ToolTip {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;

// Horizontal and vertical space between the border and the text.
constexpr int TextMarginX = 7;
constexpr int TextMarginY = 5;

class FXCustomTooltip : public Cl::Controls::TCustomControl {
public:
    explicit FXCustomTooltip(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool ShowShadow = true;
    std::uint8_t BorderThickness = 2;
    TColor BorderColor = 0;
    TColor BackColor = 0;

    // The window's size for the hint text, at most MaxWidth wide, at (0, 0).
    virtual TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData);
    // Shows the hint text at Rect (screen coordinates), above every window, without activating.
    void ActivateHint(const TRect& Rect, const std::wstring& AHint);
    void ReleaseHandle();

protected:
    void CreateParams(Cl::Controls::TCreateParams& Params) override;
    void Paint() override;
    void WndProc(Cl::Controls::TMessage& Message) override;
    // No non-client drawing.
    virtual void NCPaint(HDC DC) { (void)DC; }
};

class FXLightTooltip : public FXCustomTooltip {
public:
    explicit FXLightTooltip(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ApplyColor();
};

class FXDarkTooltip : public FXCustomTooltip {
public:
    explicit FXDarkTooltip(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ApplyColor();
};

// ---- the application's hints (interim, see above) ------------------------------------------------

// The class made for every hint from now on; a hint up now keeps its window. Starts the pointer
// watch on first use.
void SetHintWindowClass(const TClassInfo& Class);
const TClassInfo* HintWindowClass();
// Milliseconds the pointer rests on a control before its hint shows, and the hint stays up.
extern int HintPause;
extern int HintHidePause;
// The hint window up now, or nullptr.
FXCustomTooltip* CurrentHintWindow();
// Takes the hint down and ends the pointer watch; part of the shut-down sequence.
void FinalizeUnit();

void RegisterClasses();

} // namespace Lumo::ToolTip
