#include "GalleryForm.h"

#include "Cl.FormReader.h"
#include "Cl.Streams.h"
#include "Lumo.Button.h"
#include "Lumo.Colors.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Types.h"

namespace Gallery {

using Cl::TypInfo::TClassInfoBuilder;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXDarkSetting;

TGalleryForm::TGalleryForm(TComponent* AOwner) : TForm(AOwner)
{
    if (!Cl::FormReader::InitInheritedComponent(this))
        throw Cl::Streams::EResNotFound(L"The gallery's form description is missing");
    FThemeSwitch = Control<Lumo::Button::FXButton>(L"Theme_Switch");
    const Cl::Controls::TKeyEvent keyDown = [this](TObject* Sender, WORD& Key, Cl::Controls::TShiftState Shift) {
        GalleryKeyDown(Sender, Key, Shift);
    };
    SetOnKeyDown(keyDown);
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<Cl::Controls::TWinControl*>(Components(i)))
            control->SetOnKeyDown(keyDown);
    UpdateTheme(true);
}

const TClassInfo& TGalleryForm::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TGalleryForm>(L"TGalleryForm", &TForm::StaticClassInfo())
                                       .Handler(L"ThemeSwitchClick", &TGalleryForm::ThemeSwitchClick)
                                       .Build();
    return info;
}

void TGalleryForm::ToggleTheme()
{
    ThemeManager->SetDarkThemeMode(ThemeManager->DarkTheme() ? FXDarkSetting::ForceLight : FXDarkSetting::ForceDark);
}

void TGalleryForm::UpdateTheme(bool UpdateChildren)
{
    // The class library's form paints what the framework surface leaves uncovered: its edges
    // while it is being sized.
    SetColor(ThemeManager->SystemColor->BackGround());
    if (UpdateChildren)
        for (int i = 0; i < ControlCount(); ++i)
            if (auto* themed = dynamic_cast<Lumo::Linker::IFXComponent*>(Controls(i)))
                themed->UpdateTheme(true);
    // A framework layout presents its new picture straight onto its window, over the pictures
    // without a window of their own that lie on it: they paint again afterwards.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* graphic = dynamic_cast<Cl::Controls::TGraphicControl*>(Components(i)))
            graphic->Invalidate();
    ShowThemeState();
}

void TGalleryForm::ThemeSwitchClick(TObject*)
{
    ToggleTheme();
}

void TGalleryForm::GalleryKeyDown(TObject*, WORD& Key, Cl::Controls::TShiftState Shift)
{
    if (Key == ThemeSwitchKey && Shift.Empty()) {
        ToggleTheme();
        Key = 0;
    }
}

void TGalleryForm::ShowThemeState()
{
    FThemeSwitch->SetText(ThemeManager->DarkTheme() ? L"Switch to the light theme" : L"Switch to the dark theme");
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(TGalleryForm::StaticClassInfo());
}

} // namespace Gallery
