#pragma once
// The framework's colour model: palettes as small persistent objects (a plural set holds a light
// and a dark variant and an Enabled switch; a singular set holds the one palette a control paints
// with now), and the colour arithmetic the controls share.

#include "Cl.Classes.h"
#include "Cl.Graphics.h"
#include "Lumo.Types.h"

namespace Cl::Forms {
class TCustomForm;
}

namespace Lumo::Colors {

using Cl::Classes::TPersistent;
using Cl::Graphics::TColor;
using Cl::TypInfo::TClassInfo;
using Lumo::Types::FXColorKind;
using Lumo::Types::FXControlState;

// ---- colour arithmetic -------------------------------------------------------------------------

// Adds Amount to each channel of the resolved colour, clamped to 0..255.
TColor ChangeColorLight(TColor Color, int Amount);
// The mean of the three channels of the raw value, truncated.
int GetColorBrightness(TColor Color);
TColor ColorToGrayScale(TColor Color);
// Light text on dark backgrounds, dark text on light ones.
TColor GetTextColorFromBackground(TColor BackGround);
// Amount 0 gives the first colour, 255 the second.
TColor ColorBlend(TColor Color1, TColor Color2, int Amount);

// Colours a title bar (the class library's, with its Set...Color setters) from a background and a
// foreground: buttons lighten or darken away from the background on hover and press, inactive
// text moves away from the foreground.
template <class TTitleBarType> void ApplyTitleBarColorsTo(TTitleBarType* bar, TColor BackGround, TColor ForeGround)
{
    const int b = GetColorBrightness(BackGround) >= 100 ? -30 : 30;
    const int f = GetColorBrightness(ForeGround) >= 100 ? -30 : 30;
    const int h = f / 2;
    bar->SetBackgroundColor(BackGround);
    bar->SetInactiveBackgroundColor(BackGround);
    bar->SetButtonBackgroundColor(BackGround);
    bar->SetButtonInactiveBackgroundColor(BackGround);
    bar->SetButtonHoverBackgroundColor(ChangeColorLight(BackGround, h));
    bar->SetButtonPressedBackgroundColor(ChangeColorLight(BackGround, b));
    bar->SetForegroundColor(ForeGround);
    bar->SetButtonForegroundColor(ForeGround);
    bar->SetButtonHoverForegroundColor(ChangeColorLight(ForeGround, h));
    bar->SetInactiveForegroundColor(ChangeColorLight(ForeGround, f));
    bar->SetButtonInactiveForegroundColor(ChangeColorLight(ForeGround, f));
    bar->SetButtonPressedForegroundColor(ChangeColorLight(ForeGround, f));
}

// The same on a form's custom title bar.
void ApplyTitleBarColors(Cl::Forms::TCustomForm* Form, TColor BackGround, TColor ForeGround);

// ---- high contrast -----------------------------------------------------------------------------

// The system colours of a high-contrast scheme, the ones a framework palette is made of while the
// system's high-contrast mode is on (each named after the system colour it holds).
struct FXHighContrastColors {
    TColor Window = 0;
    TColor WindowText = 0;
    TColor Highlight = 0;
    TColor HighlightText = 0;
    TColor ButtonFace = 0;
    TColor ButtonText = 0;
    TColor GrayText = 0;
    TColor HotLight = 0;
    TColor InfoBackground = 0;
    TColor InfoText = 0;

    bool operator==(const FXHighContrastColors&) const = default;
};

class FXColorStateSet;

// Interaction colours in a high-contrast scheme, the way the system's own controls show them: a
// plain control in the button colours and an emphasized one (an accent button) in the selection
// colours; under the pointer and while pressed a plain control takes the selection colours and an
// emphasized one the inverted button colours.
void LoadHighContrastStates(FXColorStateSet* States, const FXHighContrastColors& Colors, bool Emphasized);

// ---- colour sets -------------------------------------------------------------------------------

class FXPersistentColor : public TPersistent {
public:
    explicit FXPersistentColor(TPersistent* AOwner = nullptr) : Owner(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Copies every published property that both classes have, by name.
    void Assign(TPersistent* Source) override;

    // The control or form that repaints when a notifying setter runs; not owned.
    TPersistent* Owner = nullptr;

    bool Enabled() const { return FEnable; }
    void SetEnabled(bool Value);

protected:
    // Makes the owner repaint, unless it is being read from a form description.
    void NotifyOwner();

    bool FEnable = false;
};

class FXColorSets : public FXPersistentColor {
public:
    FXColorSets() : FXColorSets(false) {}
    explicit FXColorSets(bool FocusControl);
    FXColorSets(TPersistent* AOwner, bool FocusControl);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Accent() const { return FAccent; }
    TColor LightBackGround() const { return FLightBackGround; }
    TColor LightForeGround() const { return FLightForeground; }
    TColor DarkBackGround() const { return FDarkBackGround; }
    TColor DarkForeGround() const { return FDarkForeground; }
    void SetAccent(TColor Value) { SetByIndex(0, Value); }
    void SetLightBackGround(TColor Value) { SetByIndex(1, Value); }
    void SetLightForeGround(TColor Value) { SetByIndex(2, Value); }
    void SetDarkBackGround(TColor Value) { SetByIndex(3, Value); }
    void SetDarkForeGround(TColor Value) { SetByIndex(4, Value); }

    // 0 Accent, 1 LightBackGround, 2 LightForeGround, 3 DarkBackGround, 4 DarkForeGround; another
    // index stores nothing but the owner is still told.
    void SetByIndex(int Index, TColor Value);

    // The colour of the kind for the theme manager's current theme; 0 for a kind this set lacks.
    TColor GetColorOfKind(FXColorKind Kind) const;

private:
    void FillDefaults(bool FocusControl);

    TColor FAccent = 0;
    TColor FLightBackGround = 0;
    TColor FLightForeground = 0;
    TColor FDarkBackGround = 0;
    TColor FDarkForeground = 0;
};

class FXCompleteColorSets : public FXColorSets {
public:
    FXCompleteColorSets();
    explicit FXCompleteColorSets(TPersistent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor LightBackGroundInterior() const { return FLightBackGroundInterior; }
    TColor DarkBackGroundInterior() const { return FDarkBackGroundInterior; }
    void SetLightBackGroundInterior(TColor Value);
    void SetDarkBackGroundInterior(TColor Value);

private:
    TColor FLightBackGroundInterior = 0;
    TColor FDarkBackGroundInterior = 0;
};

// Background and foreground per control state, light and dark (the button's colours).
class FXColorStateSets : public FXPersistentColor {
public:
    explicit FXColorStateSets(TPersistent* AOwner = nullptr) : FXPersistentColor(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }

    // 0..11 in the order LightBackgroundNone .. DarkForeGroundPress.
    TColor GetByIndex(int Index) const;
    void SetByIndex(int Index, TColor Value);

    TColor LightBackgroundNone() const { return FLightBackGroundNone; }
    TColor LightBackgroundHover() const { return FLightBackGroundHover; }
    TColor LightBackgroundPress() const { return FLightBackGroundPress; }
    TColor LightForeGroundNone() const { return FLightForeGroundNone; }
    TColor LightForeGroundHover() const { return FLightForeGroundHover; }
    TColor LightForeGroundPress() const { return FLightForeGroundPress; }
    TColor DarkBackGroundNone() const { return FDarkBackGroundNone; }
    TColor DarkBackGroundHover() const { return FDarkBackGroundHover; }
    TColor DarkBackGroundPress() const { return FDarkBackGroundPress; }
    TColor DarkForeGroundNone() const { return FDarkForeGroundNone; }
    TColor DarkForeGroundHover() const { return FDarkForeGroundHover; }
    TColor DarkForeGroundPress() const { return FDarkForeGroundPress; }

    TColor GetColor(bool DarkTheme, bool Foreground, FXControlState State) const;

private:
    TColor FAccent = 0;
    TColor FLightBackGroundNone = 0;
    TColor FLightBackGroundHover = 0;
    TColor FLightBackGroundPress = 0;
    TColor FLightForeGroundNone = 0;
    TColor FLightForeGroundHover = 0;
    TColor FLightForeGroundPress = 0;
    TColor FDarkBackGroundNone = 0;
    TColor FDarkBackGroundHover = 0;
    TColor FDarkBackGroundPress = 0;
    TColor FDarkForeGroundNone = 0;
    TColor FDarkForeGroundHover = 0;
    TColor FDarkForeGroundPress = 0;
};

// One grey per control state, light and dark.
class FXSingleColorStateSets : public FXPersistentColor {
public:
    FXSingleColorStateSets();
    explicit FXSingleColorStateSets(TPersistent* AOwner) : FXPersistentColor(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Accent() const { return FAccent; }
    void SetAccent(TColor Value) { FAccent = Value; }

    // 0..5 in the order LightNone .. DarkPress.
    TColor GetByIndex(int Index) const;
    void SetByIndex(int Index, TColor Value);

    TColor LightNone() const { return FLightNone; }
    TColor LightHover() const { return FLightHover; }
    TColor LightPress() const { return FLightPress; }
    TColor DarkNone() const { return FDarkNone; }
    TColor DarkHover() const { return FDarkHover; }
    TColor DarkPress() const { return FDarkPress; }

    TColor GetColor(bool DarkTheme, FXControlState State) const;

private:
    TColor FAccent = 0;
    TColor FLightNone = 0;
    TColor FLightHover = 0;
    TColor FLightPress = 0;
    TColor FDarkNone = 0;
    TColor FDarkHover = 0;
    TColor FDarkPress = 0;
};

// ---- resolved palettes: the colours a control paints with now ---------------------------------

class FXColorSet : public FXPersistentColor {
public:
    FXColorSet() = default;
    explicit FXColorSet(TPersistent* AOwner) : FXPersistentColor(AOwner) {}
    FXColorSet(FXColorSets* Colors, bool DarkColor) { LoadFrom(Colors, DarkColor); }
    FXColorSet(TPersistent* AOwner, FXColorSets* Colors, bool DarkColor);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Accent() const { return FAccent; }
    TColor BackGround() const { return FBackGround; }
    TColor ForeGround() const { return FForeGround; }
    void SetAccent(TColor Value) { FAccent = Value; }
    void SetBackGround(TColor Value) { FBackGround = Value; }
    void SetForeGround(TColor Value) { FForeGround = Value; }

    void LoadFrom(const FXColorSets* Colors, bool DarkColor);
    // The interior only on an FXCompleteColorSet, 0 otherwise.
    TColor GetColorOfKind(FXColorKind Kind) const;

private:
    TColor FAccent = 0xD47800;
    TColor FBackGround = 0;
    TColor FForeGround = 0;
};

class FXCompleteColorSet : public FXColorSet {
public:
    FXCompleteColorSet() = default;
    explicit FXCompleteColorSet(TPersistent* AOwner) : FXColorSet(AOwner) {}
    FXCompleteColorSet(FXCompleteColorSets* Colors, bool DarkColor) { LoadFrom(Colors, DarkColor); }

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor BackGroundInterior() const { return FBackGroundInterior; }
    void SetBackGroundInterior(TColor Value) { FBackGroundInterior = Value; }

    using FXColorSet::LoadFrom;
    void LoadFrom(const FXCompleteColorSets* Colors, bool DarkColor);

private:
    TColor FBackGroundInterior = 0;
};

// The four colours of From in To, nothing else of the set: a control's own copy of the palette in
// force.
void CopyPalette(const FXCompleteColorSet* From, FXCompleteColorSet* To);

class FXColorStateSet : public FXPersistentColor {
public:
    FXColorStateSet() = default;
    explicit FXColorStateSet(TPersistent* AOwner) : FXPersistentColor(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // A resolved palette stores its switch without asking the owner to repaint.
    void SetEnabled(bool Value) { FEnable = Value; }
    TColor Accent() const { return FAccent; }
    TColor BackgroundNone() const { return FBackgroundNone; }
    TColor BackgroundHover() const { return FBackgroundHover; }
    TColor BackgroundPress() const { return FBackgroundPress; }
    TColor ForeGroundNone() const { return FForeGroundNone; }
    TColor ForeGroundHover() const { return FForeGroundHover; }
    TColor ForeGroundPress() const { return FForeGroundPress; }
    void SetAccent(TColor Value) { FAccent = Value; }
    void SetBackgroundNone(TColor Value) { FBackgroundNone = Value; }
    void SetBackgroundHover(TColor Value) { FBackgroundHover = Value; }
    void SetBackgroundPress(TColor Value) { FBackgroundPress = Value; }
    void SetForeGroundNone(TColor Value) { FForeGroundNone = Value; }
    void SetForeGroundHover(TColor Value) { FForeGroundHover = Value; }
    void SetForeGroundPress(TColor Value) { FForeGroundPress = Value; }

    void LoadFrom(const FXColorStateSets* AFrom, bool DarkColor);
    TColor GetColor(bool Foreground, FXControlState State) const;

private:
    TColor FAccent = 0;
    TColor FBackgroundNone = 0;
    TColor FBackgroundHover = 0;
    TColor FBackgroundPress = 0;
    TColor FForeGroundNone = 0;
    TColor FForeGroundHover = 0;
    TColor FForeGroundPress = 0;
};

class FXSingleColorStateSet : public FXPersistentColor {
public:
    FXSingleColorStateSet() = default;
    explicit FXSingleColorStateSet(TPersistent* AOwner) : FXPersistentColor(AOwner) {}
    FXSingleColorStateSet(TColor ANone, TColor AHover, TColor APress) { LoadColors(ANone, AHover, APress); }
    FXSingleColorStateSet(const FXSingleColorStateSets* Colors, bool DarkTheme) { LoadColors(Colors, DarkTheme); }

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // A resolved palette stores its switch without asking the owner to repaint.
    void SetEnabled(bool Value) { FEnable = Value; }
    TColor Accent() const { return FAccent; }
    TColor None() const { return FNone; }
    TColor Hover() const { return FHover; }
    TColor Press() const { return FPress; }
    void SetAccent(TColor Value) { FAccent = Value; }
    void SetNone(TColor Value) { FNone = Value; }
    void SetHover(TColor Value) { FHover = Value; }
    void SetPress(TColor Value) { FPress = Value; }

    TColor GetColor(FXControlState AState) const;
    void LoadColors(TColor ANone, TColor AHover, TColor APress);
    void LoadColors(const FXSingleColorStateSets* Colors, bool DarkTheme);
    void CopyFrom(const FXSingleColorStateSet* FromSet);

private:
    TColor FAccent = 0;
    TColor FNone = 0;
    TColor FHover = 0;
    TColor FPress = 0;
};

} // namespace Lumo::Colors
