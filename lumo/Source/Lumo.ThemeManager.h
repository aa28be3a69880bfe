#pragma once
// The framework's single source of theme truth: whether the dark theme is on, the accent colour,
// the fonts and the system palettes every control starts from. It follows the operating system's
// app theme by polling and makes every open form repaint when the theme changes.
//
// The one process-wide object is made by InitializeUnit and freed by FinalizeUnit, which the
// program's start-up and shut-down sequence call in order (never static initialisation):
//   Tarn::Windows::ThemeApi::InitializeUnit, Lumo::UXTheme::InitializeUnit,
//   Lumo::ThemeManager::InitializeUnit, ... and the finalizations in the reverse order.

#include "Cl.Classes.h"
#include "Cl.Graphics.h"
#include "Lumo.Colors.h"
#include "Lumo.Types.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Cl::ExtCtrls {
class TTimer;
}

namespace Lumo::ThemeManager {

using Cl::Classes::TObject;
using Cl::Graphics::TColor;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXThemeType;

// Raised by a framework form after it has taken a theme update.
using FXThemeChange = std::function<void(TObject* Sender, FXThemeType ThemeChange, bool DarkTheme, TColor Accent)>;

// The name of the class library's active visual style; the design-time style is "Mountain_Mist".
// This build has no styles, so the default answers an empty name; tests replace it.
extern std::function<std::wstring()> ActiveStyleName;
bool DesignStyleActive();

// Shows an error that reached the message loop while HandleApplicationExceptions is on: by default
// the manager's error dialog (ShowException). Tests that only raise errors replace it.
extern std::function<void(const Cl::SysUtils::Exception& E)> ExceptionDisplay;
// The exit code the error dialog's Halt ends the process with: the one in force in the program,
// which the program's start-up makes known here.
extern std::function<UINT()> HaltExitCode;

class FXThemeManager : public TObject {
public:
    FXThemeManager();
    ~FXThemeManager() override;

    static const Cl::TypInfo::TClassInfo& StaticClassInfo();
    const Cl::TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool DarkTheme() const { return FDarkTheme; }
    void SetDarkTheme(bool Value);
    FXDarkSetting DarkThemeMode() const { return FDarkThemeMode; }
    void SetDarkThemeMode(FXDarkSetting Value);
    bool HandleApplicationExceptions() const { return FHandleApplicationExceptions; }
    void SetHandleApplicationExceptions(bool Value) { FHandleApplicationExceptions = Value; }
    bool ExceptionDisplayHalt() const { return FExceptionDisplayHalt; }
    void SetExceptionDisplayHalt(bool Value) { FExceptionDisplayHalt = Value; }
    const std::wstring& FormFont() const { return FFormFont; }
    void SetFormFont(const std::wstring& Value) { FFormFont = Value; }
    int FormFontHeight() const { return FFormFontHeight; }
    void SetFormFontHeight(int Value) { FFormFontHeight = Value; }
    int LargeFontHeight() const { return FLargeFontHeight; }
    void SetLargeFontHeight(int Value) { FLargeFontHeight = Value; }
    const std::wstring& IconFont() const { return FIconFont; }
    void SetIconFont(const std::wstring& Value) { FIconFont = Value; }
    // The face a control draws its icon glyphs with: the one it names when that is installed,
    // otherwise IconFont, which has the same code points (a form made on a newer system names a
    // font an older one lacks).
    std::wstring ResolveIconFont(const std::wstring& Name) const;
    // The accent in force: the system's selection colour while high contrast is on.
    TColor AccentColor() const { return FHighContrast ? FHighContrastColors.Highlight : FAccentColor; }
    void SetAccentColor(TColor Value);
    bool AutoAccentColor() const { return FAutoAccentColor; }
    void SetAutoAccentColor(bool Value);
    bool Designing() const { return FDesigning; }
    // The system's high-contrast mode is on: every palette of the manager, and through the colour
    // sets every control's, is made of the system colours of its scheme, whatever the light or dark
    // theme and whatever colours a control has of its own.
    bool HighContrast() const { return FHighContrast; }
    // The scheme's colours while high contrast is on (all 0 otherwise).
    const Colors::FXHighContrastColors& HighContrastColors() const { return FHighContrastColors; }
    // The poll; absent under the design-time style.
    Cl::ExtCtrls::TTimer* RegistryMonitor() const { return FRegistryMonitor.get(); }

    void LoadColorSet(Colors::FXColorSet* Value);
    void LoadColorSet(Colors::FXCompleteColorSet* Value);
    void LoadColorSet(Colors::FXColorSets* Value);
    void LoadColorSet(Colors::FXCompleteColorSets* Value);
    TColor GetThemePrimaryColor() const;

    void LoadFontSettings();
    void UpdateColors();
    void UpdateSettings();
    // Refreshes at most once a second, for the storm of colorization messages a desktop sends.
    void MeasuredUpdateSettings();
    void UpdateThemeInformation();
    // Reads the system's high-contrast mode and scheme; a change of either refreshes the settings.
    // The poll runs it on every tick, in every DarkThemeMode.
    void UpdateHighContrastInformation();
    // Every open form that takes part in theming repaints in the current theme.
    void NotifyUpdate();
    // The error dialog: Close goes on, Copy puts the message on the clipboard, Halt (after a
    // confirmation) ends the process at once. A dialog that cannot be shown is reported through
    // the class library's own error display.
    void ShowException(const Cl::SysUtils::Exception& E);

private:
    void StartRegistryMonitor();
    void StopRegistryMonitor();
    void InstallExceptionHandler();
    void RemoveExceptionHandler();
    // Fills the palettes from the high-contrast scheme, keeping the framework's own for later, or
    // puts the framework's own back once high contrast is off.
    void ApplyHighContrastPalettes();

    std::unique_ptr<Cl::ExtCtrls::TTimer> FRegistryMonitor;
    bool FDarkTheme = false;
    FXDarkSetting FDarkThemeMode = FXDarkSetting::Auto;
    std::wstring FFormFont;
    std::wstring FIconFont;
    int FFormFontHeight = 0;
    int FLargeFontHeight = 0;
    TColor FAccentColor = 0;
    bool FAutoAccentColor = false;
    bool FLegacyFontColor = false;
    bool FHandleApplicationExceptions = false;
    bool FExceptionDisplayHalt = false;

public:
    double LastUpdate = 0; // days, as the class library's date and time

private:
    bool FDesigning = false;

public:
    std::unique_ptr<Colors::FXCompleteColorSets> SystemColorSet;
    std::unique_ptr<Colors::FXCompleteColorSet> SystemColor;
    std::unique_ptr<Colors::FXSingleColorStateSets> SystemGrayControl;
    std::unique_ptr<Colors::FXSingleColorStateSet> SystemAccentInteractStates;
    std::unique_ptr<Colors::FXCompleteColorSets> FSystemToolTip;

private:
    bool FExceptionHandlerInstalled = false;
    bool FHighContrast = false;
    Colors::FXHighContrastColors FHighContrastColors;
    // The framework's own palettes while high contrast has replaced them.
    std::unique_ptr<Colors::FXCompleteColorSets> FSavedColorSet;
    std::unique_ptr<Colors::FXSingleColorStateSets> FSavedGrayControl;
    std::unique_ptr<Colors::FXCompleteColorSets> FSavedToolTip;
};

// The process-wide manager; null before InitializeUnit and after FinalizeUnit.
extern FXThemeManager* ThemeManager;

void InitializeUnit();
void FinalizeUnit();

// The colours a control draws with, by the rule most controls share: the theme's system palette,
// the designer's colours (Custom) in its place while they are on. A control that greys out when
// disabled gives DisabledText: disabled, it keeps the system palette with its text in that colour.
// False, and Draw unchanged, while there is no manager.
bool LoadControlColors(Colors::FXColorSet* Draw, const Colors::FXColorSets* Custom, bool Enabled = true,
                       std::optional<TColor> DisabledText = std::nullopt);

} // namespace Lumo::ThemeManager
