/*
 * Connects the gallery window's controls to the theme and keeps its switch and menu showing the
 * current one. The switch, the menu's theme items and the key all end in SetDarkThemeMode and
 * leave the captions and check marks alone. Those are derived from DarkTheme() in ShowThemeState,
 * which UpdateTheme runs after the base class's own update. RegisterClasses runs before the form
 * is created.
 */
#include "GalleryForm.h"

#include "Lumo.Button.h"
#include "Lumo.Colors.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Types.h"

namespace Gallery {

using Cl::TypInfo::TClassInfoBuilder;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXDarkSetting;

TGalleryForm::TGalleryForm(TComponent* AOwner) : FXForm(AOwner, Lumo::Forms::FXFormInit::ByDerived)
{
    FinishCreate(true);
    // Looked up only after FinishCreate, and throws if the button is missing, so FThemeSwitch is
    // set from here on.
    FThemeSwitch = Control<Lumo::Button::FXButton>(L"Theme_Switch");
    const Cl::Controls::TKeyEvent keyDown = [this](TObject* Sender, WORD& Key, Cl::Controls::TShiftState Shift) {
        GalleryKeyDown(Sender, Key, Shift);
    };
    SetOnKeyDown(keyDown);
    // Covers the components that exist now; one added later needs its own SetOnKeyDown. Components
    // that are not windowed controls fail the cast and are skipped.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* control = dynamic_cast<Cl::Controls::TWinControl*>(Components(i)))
            control->SetOnKeyDown(keyDown);
    // Needed again because ShowThemeState returned early while FThemeSwitch was still null.
    UpdateTheme(true);
}

const TClassInfo& TGalleryForm::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TGalleryForm>(L"TGalleryForm", &FXForm::StaticClassInfo())
                                       .Handler(L"ThemeSwitchClick", &TGalleryForm::ThemeSwitchClick)
                                       .Handler(L"MenuButtonClick", &TGalleryForm::MenuButtonClick)
                                       .Handler(L"MenuThemeClick", &TGalleryForm::MenuThemeClick)
                                       .Build();
    return info;
}

void TGalleryForm::ToggleTheme()
{
    ThemeManager->SetDarkThemeMode(ThemeManager->DarkTheme() ? FXDarkSetting::ForceLight : FXDarkSetting::ForceDark);
}

void TGalleryForm::UpdateTheme(bool UpdateChildren)
{
    FXForm::UpdateTheme(UpdateChildren);
    ShowThemeState();
}

void TGalleryForm::ThemeSwitchClick(TObject*)
{
    ToggleTheme();
}

void TGalleryForm::MenuButtonClick(TObject* Sender)
{
    auto* button = dynamic_cast<Cl::Controls::TWinControl*>(Sender);
    auto* menu = dynamic_cast<Lumo::PopupMenu::FXPopupMenu*>(FindComponent(L"Gallery_Menu"));
    if (!button || !menu)
        return;
    // The button's lower left corner: with its client origin at screen (200, 100) and a height of
    // 30, the menu opens at (200, 130).
    const POINT below = button->ClientToScreen(POINT{0, button->Height()});
    menu->Popup(below.x, below.y);
}

void TGalleryForm::MenuThemeClick(TObject* Sender)
{
    auto* item = dynamic_cast<Lumo::PopupMenu::FXPopupItem*>(Sender);
    if (!item)
        return;
    // Matched by caption, as in ShowThemeState, so renaming an item means changing both; other
    // captions do nothing.
    if (item->Text() == L"Dark")
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    else if (item->Text() == L"Light")
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
}

void TGalleryForm::GalleryKeyDown(TObject*, WORD& Key, Cl::Controls::TShiftState Shift)
{
    // Shift.Empty() lets combinations such as Shift+F2 through untouched.
    if (Key == ThemeSwitchKey && Shift.Empty()) {
        ToggleTheme();
        Key = 0;
    }
}

void TGalleryForm::ShowThemeState()
{
    // The form takes its first theme while it reads its description, before the switch is known.
    if (!FThemeSwitch)
        return;
    FThemeSwitch->SetText(ThemeManager->DarkTheme() ? L"Switch to the light theme" : L"Switch to the dark theme");
    // The menu's radio pair shows the theme, however it was switched.
    if (auto* menu = dynamic_cast<Lumo::PopupMenu::FXPopupMenu*>(FindComponent(L"Gallery_Menu"))) {
        const int theme = menu->Items()->IndexOf(L"Theme");
        if (theme < 0)
            return;
        Lumo::PopupMenu::FXPopupItems* items = menu->GetMenuItem(theme)->Items();
        const int current = items->IndexOf(ThemeManager->DarkTheme() ? L"Dark" : L"Light");
        if (current >= 0)
            items->GetItem(current)->SetChecked(true);
    }
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(TGalleryForm::StaticClassInfo());
}

} // namespace Gallery
