#pragma once
// The gallery: one window that shows the framework's controls as its form description lays them
// out, in the light or the dark theme, so a person can look at the framework and tests can take
// screenshots of it. The window is a framework form with an opaque framework layout as its
// surface; everything on it comes from the description.

#include "Lumo.Forms.h"

#include <string>

namespace Lumo::Button {
class FXButton;
}

namespace Gallery {

using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::TypInfo::TClassInfo;

// The key that switches the theme, whichever control of the window has the keyboard.
constexpr WORD ThemeSwitchKey = VK_F2;

class TGalleryForm : public Lumo::Forms::FXForm {
public:
    // Reads the description (the RCDATA resource TGALLERYFORM); EReadError or EResNotFound when
    // the program has none that fits.
    explicit TGalleryForm(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Light becomes dark and dark becomes light, for every framework window of the program.
    void ToggleTheme();
    // The control the description names so; an Exception when it has none of that name and kind.
    template <class T> T* Control(std::wstring_view Name) const
    {
        if (auto* control = dynamic_cast<T*>(FindComponent(Name)))
            return control;
        throw Cl::SysUtils::Exception(L"The gallery's description has no control " + std::wstring(Name));
    }

    void UpdateTheme(bool UpdateChildren) override;

    // Handlers the description binds.
    void ThemeSwitchClick(TObject* Sender);
    // Opens the gallery's menu below the button that was clicked.
    void MenuButtonClick(TObject* Sender);
    // The menu's theme items: "Light" and "Dark" switch to that theme.
    void MenuThemeClick(TObject* Sender);
    // Every windowed control of the gallery hands its keys here, whichever has the keyboard.
    void GalleryKeyDown(TObject* Sender, WORD& Key, Cl::Controls::TShiftState Shift);

private:
    void ShowThemeState();

    Lumo::Button::FXButton* FThemeSwitch = nullptr;
};

// Makes the description's root class known; part of the gallery's start-up.
void RegisterClasses();

} // namespace Gallery
