#pragma once
// A themed panel on the class library's standard panel: it paints through the panel's own painting
// (not through the framework's buffers) and takes part in the framework's theme updates and
// notifications through the framework interfaces.

#include "Cl.Classes.h"
#include "Cl.ExtCtrls.h"
#include "Lumo.Colors.h"
#include "Lumo.Linker.h"
#include "Lumo.Types.h"

#include <memory>

namespace Lumo::Panels {

using Cl::Classes::TComponent;
using Cl::Controls::TMessage;
using Cl::Graphics::TColor;
using Cl::TypInfo::TClassInfo;
using Colors::FXCompleteColorSet;
using Colors::FXCompleteColorSets;
using Types::FXBackgroundColor;

class FXPanelBase : public Cl::ExtCtrls::TPanel, public Linker::IFXComponent, public Linker::IFXControl {
public:
    explicit FXPanelBase(TComponent* AOwner) : TPanel(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void Redraw() override;
    bool IsContainer() override { return true; }
    void UpdateTheme(bool UpdateChildren) override;
    TColor Background() override { return Color(); }

protected:
    // The framework's own notifications pass through to the children, as in every framework control.
    void WndProc(TMessage& Message) override;
};

class FXPanel : public FXPanelBase {
public:
    explicit FXPanel(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    bool AccentLine() const { return FAccentLine; }
    void SetAccentLine(bool Value);
    int AccentLineWidth() const { return FLineWidth; }
    void SetAccentLineWidth(int Value);
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }

    TColor Background() override;
    void UpdateTheme(bool UpdateChildren) override;
    // The accent line: a vertical pill 10 pixels in from the top, left and bottom edges.
    virtual void DrawAccentLine();

protected:
    void Paint() override;
    void Resize() override;

private:
    void UpdateColors();

    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FAccentLine = false;
    int FLineWidth = 8;
};

// Makes FXPanel known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Panels
