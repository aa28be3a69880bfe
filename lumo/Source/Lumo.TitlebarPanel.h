#pragma once
// The title-bar panel a framework form puts in its own title bar when it brings none of its own
// (the dialogs): the class library's panel, which draws caption, icon and caption buttons in the
// colours of the form's title bar, made theme-aware, so that theme updates reach it and the
// framework controls placed on it, and those controls can ask it for the colour behind them.

#include "Cl.TitleBar.h"
#include "Lumo.Colors.h"
#include "Lumo.Linker.h"

#include <memory>

namespace Lumo::TitlebarPanel {

using Cl::Classes::TComponent;
using Cl::Controls::TMessage;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;

class FXTitleBarPanel : public Cl::TitleBar::TCustomTitleBarPanel,
                        public Linker::IFXComponent,
                        public Linker::IFXControl {
public:
    explicit FXTitleBarPanel(TComponent* AOwner);
    ~FXTitleBarPanel() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void UpdateTheme(bool UpdateChildren) override;
    bool IsContainer() override { return true; }
    TColor Background() override { return FDrawColors->BackGround(); }
    void Redraw() override { Invalidate(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }

    void WndProc(TMessage& Message) override;

    // The panel's area, (0, 0, width, height).
    TRect DrawRect{};

private:
    void UpdateColors();
    void UpdateRects();

    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
};

// Makes FXTitleBarPanel known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::TitlebarPanel
