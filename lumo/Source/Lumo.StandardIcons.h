#pragma once
// The framework's standard message symbols, drawn by the control itself: a coloured disc with a
// check mark, a cross, a question mark, an "i", an exclamation mark or a star.

#include "Cl.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <memory>

namespace Lumo::StandardIcons {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSet;
using Colors::FXColorSets;
using Types::FXControlState;
using Types::FXStandardIconType;

class FXStandardIcon : public Controls::FXWindowsControl {
public:
    explicit FXStandardIcon(TComponent* AOwner);
    ~FXStandardIcon() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXStandardIconType SelectedIcon() const { return FIcon; }
    void SetSelectedIcon(FXStandardIconType Value);
    int PenWidth() const { return FPenWidth; }
    void SetPenWidth(int Value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool Value);
    bool UseAccentColor() const { return FUseAccentColor; }
    void SetUseAccentColor(bool Value);

    const FXColorSet* DrawColors() const { return FDrawColors.get(); }
    // The colour of the disc, or nothing to draw (clNone) for SelectedIcon None without the accent.
    TColor DiscColor() const;
    // The width of the symbol's strokes.
    int StrokeWidth();

    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    TColor Background() override { return FDrawColors->BackGround(); }
    // A picture: named by its hint or by the name a form gives it.
    long GetAccessibleRole() override { return ROLE_SYSTEM_GRAPHIC; }
    long GetAccessibleState() override
    {
        return Controls::FXWindowsControl::GetAccessibleState() | STATE_SYSTEM_READONLY;
    }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    // Hover and press never repaint a standard icon.
    void InteractionStateChanged(FXControlState AState) override;

private:
    void DrawSymbol();

    TRect DrawRect{};
    TRect MainRect{};
    FXStandardIconType FIcon = FXStandardIconType::Checkmark;
    int FPenWidth = 10;
    std::unique_ptr<FXColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FProportional = true;
    bool FUseAccentColor = false;
};

// Makes FXStandardIcon known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::StandardIcons
