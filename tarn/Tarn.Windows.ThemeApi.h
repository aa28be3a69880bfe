#pragma once
// Opting the process in to the operating system's dark mode for the parts of a window the system
// draws itself (native menus, scroll bars). The theme library exports the functions only by
// ordinal and only from Windows 10 build 17763 on.
//
// InitializeUnit and FinalizeUnit run in the program's start-up and shut-down sequence, before
// the framework's own opt-in (Lumo.UXTheme).

#include <windows.h>

#include <cstdint>
#include <functional>

namespace Tarn::Windows::ThemeApi {

struct TWindowsVersion {
    int Major = 0;
    int Minor = 0;
    int Build = 0;
};

// The real version of the running system, whatever the executable's manifest declares.
TWindowsVersion GetWindowsVersion();

// The first build with the ordinal exports, and the first where ordinal 135 takes an app mode.
constexpr int DarkModeMinimumBuild = 17763;
constexpr int PreferredAppModeBuild = 18362;

// Whether the opt-in applies to this version at all.
bool DarkModeSupported(const TWindowsVersion& Version);

// Where the opt-in finds its functions; tests give stand-ins for the system's module.
struct TThemeLibrary {
    std::function<HMODULE()> Load;
    std::function<void(HMODULE)> Free;
    std::function<FARPROC(HMODULE, int Ordinal)> Resolve;
};
TThemeLibrary SystemThemeLibrary();

// The theme library as a unit holds it from its start-up to its shut-down. Both opt-ins load it
// under the same version test and release it the same way.
class TThemeModule {
public:
    TThemeModule() = default;
    TThemeModule(const TThemeModule&) = delete;
    TThemeModule& operator=(const TThemeModule&) = delete;
    ~TThemeModule() { Release(); }

    // Loads the library when the version has the ordinal exports; false when the version is too
    // old or the library does not load. A module held from before is released first.
    bool Load(const TWindowsVersion& Version, const TThemeLibrary& Library);
    void Release();
    HMODULE Handle() const { return FModule; }

private:
    HMODULE FModule = nullptr;
    std::function<void(HMODULE)> FFree;
};

// The ordinal exports of the theme library.
using TRefreshImmersiveColorPolicyState = void(WINAPI*)();
using TShouldAppsUseDarkMode = BOOL(WINAPI*)();
using TAllowDarkModeForWindow = BOOL(WINAPI*)(HWND, BOOL);
using TAllowDarkModeForApp = BOOL(WINAPI*)(BOOL);
using TSetPreferredAppMode = int(WINAPI*)(int);
using TIsDarkModeAllowedForWindow = BOOL(WINAPI*)(HWND);

struct TDarkModeApi {
    TRefreshImmersiveColorPolicyState RefreshImmersiveColorPolicyState = nullptr; // 104
    TShouldAppsUseDarkMode ShouldAppsUseDarkMode = nullptr;                       // 132
    TAllowDarkModeForWindow AllowDarkModeForWindow = nullptr;                     // 133
    TAllowDarkModeForApp AllowDarkModeForApp = nullptr;                           // 135 before 18362
    TSetPreferredAppMode SetPreferredAppMode = nullptr;                           // 135 from 18362
    TIsDarkModeAllowedForWindow IsDarkModeAllowedForWindow = nullptr;             // 137
};

// The functions the start-up opt-in resolved; all empty when it was skipped.
const TDarkModeApi& DarkModeApi();

// Allows (or forbids) dark mode for the whole application through ordinal 135, in whichever of
// its two meanings this build has; nothing when it was not resolved.
void AllowAppDarkMode(bool Allow);

void InitializeUnit();
// The same start-up with a given version and library, for tests.
void InitializeUnit(const TWindowsVersion& Version, const TThemeLibrary& Library);
void FinalizeUnit();

} // namespace Tarn::Windows::ThemeApi
