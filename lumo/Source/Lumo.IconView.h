#pragma once
// The framework's icon view: one icon selection (a picture, a bitmap or glyphs of the theme's icon
// font) fitted into a square placed inside the control. Several glyphs are drawn over each other
// in the same square, so one icon can be built from its parts.

#include "Cl.Classes.h"
#include "Lumo.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <memory>

namespace Lumo::IconView {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Classes::FXIconSelect;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;
using Types::FXControlState;
using Types::FXLayout;

class FXIconView : public Controls::FXWindowsControl {
public:
    explicit FXIconView(TComponent* AOwner);
    ~FXIconView() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool UseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    double Scale() const { return FScale; }
    void SetScale(double Value);
    FXLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);

    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    // The square the icon is drawn into, from the last UpdateRects.
    const TRect& GetIconRect() const { return IconRect; }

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
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;

private:
    void ImageChanged();

    TRect DrawRect{};
    TRect IconRect{};
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FUseAccentAsForeground = false;
    double FScale = 1.0;
    std::unique_ptr<FXIconSelect> FImage;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
};

// Makes FXIconView known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::IconView
