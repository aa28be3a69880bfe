/*
 * Puts the framework's theming on the class library's title bar panel. A theme update recomputes
 * the panel's colours and rectangle, asks for a repaint and, on request, passes down to the child
 * controls that take part in theming; framework messages are forwarded to the children too.
 */
#include "Lumo.TitlebarPanel.h"

#include "Lumo.Controls.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::TitlebarPanel {

using Cl::TypInfo::TClassInfoBuilder;
using ThemeManager::ThemeManager;

const TClassInfo& FXTitleBarPanel::StaticClassInfo()
{
    using C = FXTitleBarPanel;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXTitleBarPanel", &Cl::TitleBar::TCustomTitleBarPanel::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Creatable()
            .Build();
    return info;
}

FXTitleBarPanel::FXTitleBarPanel(TComponent* AOwner) : TCustomTitleBarPanel(AOwner)
{
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    // Both colour sets must exist before UpdateColors, which reads one and fills the other.
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    UpdateRects();
    UpdateColors();
}

FXTitleBarPanel::~FXTitleBarPanel()
{
    FCustomColors.reset();
    FDrawColors.reset();
}

void FXTitleBarPanel::UpdateColors()
{
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get(), Enabled(), 0x808080);
}

void FXTitleBarPanel::UpdateRects()
{
    DrawRect = TRect{0, 0, Width(), Height()};
}

void FXTitleBarPanel::UpdateTheme(bool UpdateChildren)
{
    UpdateColors();
    UpdateRects();
    Invalidate();
    if (!UpdateChildren)
        return;
    // Children update after the panel, so its own colours are already current when they run.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(Controls(i)))
            themed->UpdateTheme(UpdateChildren);
}

void FXTitleBarPanel::WndProc(TMessage& Message)
{
    TCustomTitleBarPanel::WndProc(Message);
    // Both ends of the range count as framework messages. The base class has handled the message
    // by then, so children receive it after the panel.
    if (Message.Msg >= Controls::FX_MESSAGE_FIRST && Message.Msg <= Controls::FX_MESSAGE_LAST)
        Broadcast(Message);
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXTitleBarPanel::StaticClassInfo());
}

} // namespace Lumo::TitlebarPanel
