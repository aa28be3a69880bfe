/*
 * Loads the system theme library at start-up, resolves its dark mode functions by ordinal and
 * switches dark mode on for the application when all of them are found. The function table and the
 * module are shared state of the unit: InitializeUnit fills them, DarkModeApi and AllowAppDarkMode
 * read the table, and FinalizeUnit empties both. Outside that span the table is empty and
 * AllowAppDarkMode does nothing.
 */
#include "Tarn.Windows.ThemeApi.h"

namespace Tarn::Windows::ThemeApi {

namespace {

TDarkModeApi Api;
TThemeModule Module;

template <class F> F As(FARPROC proc)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(proc));
}

} // namespace

TWindowsVersion GetWindowsVersion()
{
    // GetVersionExW answers the version the manifest claims; the kernel's own call does not.
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // The call needs the structure's size filled in beforehand.
    info.dwOSVersionInfoSize = sizeof(info);
    if (HMODULE ntdll = GetModuleHandleW(L"ntdll.dll"))
        if (auto rtlGetVersion = As<TRtlGetVersion>(GetProcAddress(ntdll, "RtlGetVersion")))
            if (rtlGetVersion(&info) == 0)
                return {static_cast<int>(info.dwMajorVersion), static_cast<int>(info.dwMinorVersion),
                        static_cast<int>(info.dwBuildNumber)};
    // All zeros fail DarkModeSupported, so an unknown version skips the opt-in.
    return {};
}

bool DarkModeSupported(const TWindowsVersion& Version)
{
    // Windows 11 also reports 10.0, with higher build numbers, and so passes this test.
    return Version.Major == 10 && Version.Minor == 0 && Version.Build >= DarkModeMinimumBuild;
}

TThemeLibrary SystemThemeLibrary()
{
    return {[] { return LoadLibraryW(L"uxtheme.dll"); }, [](HMODULE module) { FreeLibrary(module); },
            [](HMODULE module, int ordinal) { return GetProcAddress(module, MAKEINTRESOURCEA(ordinal)); }};
}

bool TThemeModule::Load(const TWindowsVersion& Version, const TThemeLibrary& Library)
{
    Release();
    if (!DarkModeSupported(Version))
        return false;
    FModule = Library.Load();
    if (!FModule)
        return false;
    // Stored after a successful load, so the module is later freed by the library that loaded it.
    FFree = Library.Free;
    return true;
}

void TThemeModule::Release()
{
    if (FModule && FFree)
        FFree(FModule);
    FModule = nullptr;
    FFree = nullptr;
}

const TDarkModeApi& DarkModeApi()
{
    return Api;
}

void AllowAppDarkMode(bool Allow)
{
    // InitializeUnit fills at most one of these two pointers, depending on the build.
    if (Api.AllowDarkModeForApp)
        Api.AllowDarkModeForApp(Allow ? static_cast<BOOL>(-1) : FALSE); // true with every bit set
    else if (Api.SetPreferredAppMode)
        Api.SetPreferredAppMode(Allow ? 1 : 0);
}

void InitializeUnit()
{
    InitializeUnit(GetWindowsVersion(), SystemThemeLibrary());
}

void InitializeUnit(const TWindowsVersion& Version, const TThemeLibrary& Library)
{
    // Makes a repeated start-up release the earlier module first.
    FinalizeUnit();
    if (!Module.Load(Version, Library))
        return;
    const HMODULE module = Module.Handle();

    TDarkModeApi api;
    api.RefreshImmersiveColorPolicyState = As<TRefreshImmersiveColorPolicyState>(Library.Resolve(module, 104));
    api.ShouldAppsUseDarkMode = As<TShouldAppsUseDarkMode>(Library.Resolve(module, 132));
    api.AllowDarkModeForWindow = As<TAllowDarkModeForWindow>(Library.Resolve(module, 133));
    const FARPROC ordinal135 = Library.Resolve(module, 135);
    // One export has two signatures: build 17763 gets the BOOL form, build 18362 the int form.
    if (Version.Build < PreferredAppModeBuild)
        api.AllowDarkModeForApp = As<TAllowDarkModeForApp>(ordinal135);
    else
        api.SetPreferredAppMode = As<TSetPreferredAppMode>(ordinal135);
    api.IsDarkModeAllowedForWindow = As<TIsDarkModeAllowedForWindow>(Library.Resolve(module, 137));
    // Must precede AllowAppDarkMode, which reads the shared table and not the local copy.
    Api = api;

    if (api.RefreshImmersiveColorPolicyState && api.ShouldAppsUseDarkMode && api.AllowDarkModeForWindow && ordinal135 &&
        api.IsDarkModeAllowedForWindow) {
        AllowAppDarkMode(true);
        api.RefreshImmersiveColorPolicyState();
    }
}

void FinalizeUnit()
{
    // The pointers lead into the module, so they are cleared before it is unloaded.
    Api = {};
    Module.Release();
}

} // namespace Tarn::Windows::ThemeApi
