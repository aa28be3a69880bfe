/*
 * Paints container windows in one of two theme background colours and registers the class that
 * forms can create. UpdateColors fills FDrawColors, and both PaintBuffer and ColorOnlyPicture pick
 * their colour from it by the same rule, so a change to one belongs in the other. The property
 * setters store a new value and ask for a repaint, which then reads it.
 */
#include "Lumo.Layouts.h"

#include "Lumo.ThemeManager.h"

#include <typeinfo>

namespace Lumo::Layouts {

using Cl::TypInfo::TClassInfoBuilder;

const TClassInfo& FXCustomLayout::StaticClassInfo()
{
    using C = FXCustomLayout;
    // Built on the first call and kept for the life of the program: FXLayout's description holds
    // on to its address as the parent, so it must not be a temporary.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCustomLayout", &Controls::FXContainerWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Enumeration(L"BackgroundColor", Types::FXBackgroundColorInfo(), &C::BackgroundColor,
                         &C::SetBackgroundColor, FXBackgroundColor::Background)
            .Boolean(L"KeepSolid", &C::KeepSolid, &C::SetKeepSolid, false)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, false)
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags, Types::FXFocusFlags{})
            .Build();
    return info;
}

FXCustomLayout::FXCustomLayout(TComponent* AOwner) : FXContainerWindowsControl(AOwner)
{
    FKeepSolid = false;
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    FBackground = FXBackgroundColor::Background;
    SetHeight(200);
    SetWidth(250);
}

FXCustomLayout::~FXCustomLayout()
{
    FCustomColors.reset();
    FDrawColors.reset();
}

void FXCustomLayout::SetBackgroundColor(FXBackgroundColor Value)
{
    if (FBackground == Value)
        return;
    FBackground = Value;
    Redraw();
}

void FXCustomLayout::SetKeepSolid(bool Value)
{
    if (FKeepSolid == Value)
        return;
    FKeepSolid = Value;
    Redraw();
}

void FXCustomLayout::UpdateColors()
{
    // Disabled content greys out; the layout keeps its backgrounds.
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get(), Enabled(), Cl::Graphics::clGray);
}

void FXCustomLayout::UpdateRects()
{
    DrawRect = ClientRect();
}

std::optional<TColor> FXCustomLayout::ColorOnlyPicture()
{
    // Where nothing shows through, the layout's picture is its background colour alone; a class
    // derived from the layout may paint more than that.
    if (typeid(*this) != typeid(FXLayout) || (Transparent() && !FKeepSolid && Parent()))
        return std::nullopt;
    // The choice is stored in the control's Color as well as returned, just as PaintBuffer would
    // leave it, so both ways of showing the layout end with the same state.
    SetColor(FBackground == FXBackgroundColor::Background ? FDrawColors->BackGround()
                                                          : FDrawColors->BackGroundInterior());
    return Color();
}

void FXCustomLayout::PaintBuffer()
{
    SetColor(FBackground == FXBackgroundColor::Background ? FDrawColors->BackGround()
                                                          : FDrawColors->BackGroundInterior());
    DrawBackground(FKeepSolid);
    // Fills the whole clip rectangle with the plain colour over whatever DrawBackground left
    // there. It has to come before the inherited painting, which would otherwise be covered.
    if (FKeepSolid) {
        Buffer()->Brush()->SetColor(Color());
        Buffer()->FillRect(Buffer()->ClipRect());
    }
    FXContainerWindowsControl::PaintBuffer();
}

void FXCustomLayout::InteractionStateChanged(FXControlState AState)
{
    (void)AState;
}

const TClassInfo& FXLayout::StaticClassInfo()
{
    using C = FXLayout;
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXLayout", &FXCustomLayout::StaticClassInfo())
                                       .Boolean(L"AutoSize", &C::AutoSize, &C::SetAutoSize, false)
                                       .Creatable()
                                       .Build();
    return info;
}

void RegisterClasses()
{
    // FXCustomLayout is left out: it is a base without Creatable() in its description.
    Cl::TypInfo::RegisterClass(FXLayout::StaticClassInfo());
}

} // namespace Lumo::Layouts
