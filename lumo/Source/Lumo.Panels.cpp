/*
 * Paints a themed panel through the standard panel's own painting and draws an optional accent
 * line over it. Colours come from the panel's custom set when that is enabled, otherwise from the
 * theme manager, and are kept in one resolved set that the font, the fill and the accent line
 * share. A theme change resolves that set first, then invalidates the panel and moves on to its
 * children. Framework messages take a similar path down, reaching the children after the panel has
 * handled them.
 */
#include "Lumo.Panels.h"

#include "Lumo.Accessibility.h"
#include "Lumo.Controls.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::Panels {

using Cl::Classes::TComponentStateItem;
using Cl::Controls::TBevelCut;
using Cl::Controls::TBevelKind;
using Cl::TypInfo::TClassInfoBuilder;

// ---- FXPanelBase ----------------------------------------------------------------------------------------

const TClassInfo& FXPanelBase::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPanelBase>(L"FXPanelBase", &Cl::ExtCtrls::TPanel::StaticClassInfo()).Build();
    return info;
}

void FXPanelBase::Redraw()
{
    Invalidate();
}

void FXPanelBase::UpdateTheme(bool UpdateChildren)
{
    Invalidate();
    if (!UpdateChildren || !IsContainer())
        return;
    // Children that don't implement the framework interface fail the cast and are skipped, so
    // ordinary controls can sit on the panel.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(Controls(i)))
            themed->UpdateTheme(UpdateChildren);
}

void FXPanelBase::WndProc(TMessage& Message)
{
    // An accessibility request answered here ends the handling; neither the standard panel nor the
    // children see it.
    if (Accessibility::AnswerGetObject(this, Message))
        return;
    TPanel::WndProc(Message);
    if (Message.Msg >= Controls::FX_MESSAGE_FIRST && Message.Msg <= Controls::FX_MESSAGE_LAST)
        Broadcast(Message);
}

// ---- FXPanel ----------------------------------------------------------------------------------------------

const TClassInfo& FXPanel::StaticClassInfo()
{
    using C = FXPanel;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXPanel", &FXPanelBase::StaticClassInfo())
            .Class(L"CustomColors", FXCompleteColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Enumeration(L"BackgroundColor", Types::FXBackgroundColorInfo(), &C::BackgroundColor,
                         &C::SetBackgroundColor, FXBackgroundColor::Background)
            .Boolean(L"AccentLine", &C::AccentLine, &C::SetAccentLine, false)
            .Integer(L"AccentLineWidth", &C::AccentLineWidth, &C::SetAccentLineWidth)
            .Boolean(L"ShowCaption", &C::ShowCaption, &C::SetShowCaption, false)
            .Boolean(L"ParentColor", &C::ParentColor, &C::SetParentColor, true)
            .Class(L"Canvas", Cl::Graphics::TCanvas::StaticClassInfo(), &C::Canvas, nullptr)
            .Creatable()
            .Build();
    return info;
}

// Both colour sets must exist before the closing UpdateColors call, which dereferences them. Each
// use of the theme manager is guarded, so a panel can be built without one.
FXPanel::FXPanel(TComponent* AOwner) : FXPanelBase(AOwner)
{
    using ThemeManager::ThemeManager;
    SetFullRepaint(false);
    SetParentBackground(false);
    SetParentColor(true);
    SetShowCaption(false);
    if (ThemeManager)
        Font()->SetName(ThemeManager->FormFont());
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FDrawColors = ThemeManager ? std::make_unique<FXCompleteColorSet>(ThemeManager->SystemColorSet.get(),
                                                                      ThemeManager->DarkTheme())
                               : std::make_unique<FXCompleteColorSet>();
    FLineWidth = 8;
    FBackground = FXBackgroundColor::Background;
    SetBevelKind(TBevelKind::bkNone);
    SetBevelOuter(TBevelCut::bvNone);
    UpdateColors();
}

void FXPanel::UpdateColors()
{
    using ThemeManager::ThemeManager;
    // With custom colours off and no theme manager, the resolved set keeps its previous contents,
    // and the font and panel colours are still set from it.
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager && ThemeManager->DarkTheme());
    else if (ThemeManager)
        FDrawColors->Assign(ThemeManager->SystemColor.get());
    Font()->SetColor(FDrawColors->ForeGround());
    SetColor(FBackground == FXBackgroundColor::Background ? FDrawColors->BackGround()
                                                          : FDrawColors->BackGroundInterior());
}

TColor FXPanel::Background()
{
    return FBackground == FXBackgroundColor::Background ? FDrawColors->BackGround() : FDrawColors->BackGroundInterior();
}

void FXPanel::UpdateTheme(bool UpdateChildren)
{
    UpdateColors();
    FXPanelBase::UpdateTheme(UpdateChildren);
}

void FXPanel::SetAccentLine(bool Value)
{
    FAccentLine = Value;
    // While a form is loading only the flag is stored, with no painting.
    if (ComponentState().Contains(TComponentStateItem::csReading))
        return;
    Repaint();
    DrawAccentLine();
}

void FXPanel::SetAccentLineWidth(int Value)
{
    FLineWidth = Value;
    if (!ComponentState().Contains(TComponentStateItem::csReading))
        Repaint();
}

void FXPanel::SetBackgroundColor(FXBackgroundColor Value)
{
    if (FBackground == Value)
        return;
    FBackground = Value;
    Invalidate();
    if (ComponentState().Contains(TComponentStateItem::csReading))
        return;
    // The panel stops following its parent's colour before its own is worked out and set.
    SetParentColor(false);
    UpdateColors();
}

void FXPanel::DrawAccentLine()
{
    if (!FAccentLine || !HandleAllocated())
        return;
    Cl::Graphics::TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(FDrawColors->Accent());
    canvas->Pen()->SetStyle(Cl::Graphics::TPenStyle::psClear);
    // The width is added to the 10 pixel inset, so it is a thickness: width 8 on a panel 100 high
    // fills x 10 to 18 and y 10 to 90.
    canvas->RoundRect(10, 10, FLineWidth + 10, Height() - 10, 8, 8);
}

void FXPanel::Paint()
{
    // The inherited painting goes first, since it would otherwise cover the line.
    FXPanelBase::Paint();
    DrawAccentLine();
}

void FXPanel::Resize()
{
    FXPanelBase::Resize();
    // The line's length depends on the height, so it is drawn again here when a resize doesn't
    // repaint the whole panel.
    if (FAccentLine && !FullRepaint())
        DrawAccentLine();
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXPanel::StaticClassInfo());
}

} // namespace Lumo::Panels
