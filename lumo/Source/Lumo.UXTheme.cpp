/*
 * Keeps one loaded theme module for the unit and calls a single entry point in it at start-up. The
 * parameterless form supplies the running system's version and library; a failed load, an active
 * design style or a missing entry point ends the work quietly.
 */
#include "Lumo.UXTheme.h"

#include "Lumo.ThemeManager.h"

namespace Lumo::UXTheme {

using Tarn::Windows::ThemeApi::GetWindowsVersion;
using Tarn::Windows::ThemeApi::PreferredAppModeBuild;
using Tarn::Windows::ThemeApi::SystemThemeLibrary;
using Tarn::Windows::ThemeApi::TAllowDarkModeForApp;
using Tarn::Windows::ThemeApi::TSetPreferredAppMode;
using Tarn::Windows::ThemeApi::TThemeLibrary;
using Tarn::Windows::ThemeApi::TThemeModule;
using Tarn::Windows::ThemeApi::TWindowsVersion;

namespace {

TThemeModule Module;

} // namespace

void InitializeUnit()
{
    UXTheme::InitializeUnit(GetWindowsVersion(), SystemThemeLibrary());
}

void InitializeUnit(const TWindowsVersion& Version, const TThemeLibrary& Library)
{
    // Releasing first lets a repeated call start without the earlier module.
    FinalizeUnit();
    if (!Module.Load(Version, Library))
        return;
    if (ThemeManager::DesignStyleActive())
        return;
    const FARPROC ordinal135 = Library.Resolve(Module.Handle(), 135);
    if (!ordinal135)
        return;
    // The build picks the signature, since one ordinal serves both function types.
    if (Version.Build >= PreferredAppModeBuild)
        reinterpret_cast<TSetPreferredAppMode>(reinterpret_cast<void*>(ordinal135))(1);
    else
        reinterpret_cast<TAllowDarkModeForApp>(reinterpret_cast<void*>(ordinal135))(static_cast<BOOL>(-1));
}

void FinalizeUnit()
{
    Module.Release();
}

} // namespace Lumo::UXTheme
