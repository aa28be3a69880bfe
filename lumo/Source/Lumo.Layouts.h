#pragma once
// The framework's buffered container. The window is built from nested layouts: each paints its
// theme background (or shows what lies behind it when transparent and not kept solid) and lays its
// aligned children out inside its padding.

#include "Cl.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <memory>
#include <optional>

namespace Lumo::Layouts {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;
using Types::FXBackgroundColor;
using Types::FXControlState;

class FXCustomLayout : public Controls::FXContainerWindowsControl {
public:
    explicit FXCustomLayout(TComponent* AOwner);
    ~FXCustomLayout() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool KeepSolid() const { return FKeepSolid; }
    void SetKeepSolid(bool Value);
    // The colours in force.
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }

    bool IsContainer() override { return true; }
    // A layout only arranges: Tab and the mouse give the focus to the controls inside it, never to
    // the layout, which would hold it without a line or a key of its own. TabStop stays as streamed.
    bool CanFocus() const override { return false; }
    long GetAccessibleState() override
    {
        return Controls::FXContainerWindowsControl::GetAccessibleState() & ~STATE_SYSTEM_FOCUSABLE;
    }
    // The plain background colour, whichever of the two the layout paints with: children that ask
    // for what lies behind them get the window's colour.
    TColor Background() override { return FDrawColors->BackGround(); }

    // The client rectangle, recomputed by UpdateRects.
    TRect DrawRect{};

protected:
    void PaintBuffer() override;
    std::optional<TColor> ColorOnlyPicture() override;
    void UpdateRects() override;
    void UpdateColors() override;
    // Hover and press never repaint a layout.
    void InteractionStateChanged(FXControlState AState) override;

private:
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FKeepSolid = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
};

class FXLayout : public FXCustomLayout {
public:
    explicit FXLayout(TComponent* AOwner) : FXCustomLayout(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes FXLayout known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Layouts
