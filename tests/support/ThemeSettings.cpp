/*
 * Overrides two registry values of the current user for the life of a TThemeSettings and restores
 * them at its end. The constructor takes a named mutex, saves both values and only then writes new
 * ones; the destructor restores first and releases the mutex last, so the next holder saves the
 * original values and not this test's. If the mutex does not come, nothing is saved, written or
 * restored by either.
 */
#include "ThemeSettings.h"

namespace ThemeSettings {

namespace {

const wchar_t* const PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t* const DwmKey = L"Software\\Microsoft\\Windows\\DWM";
const wchar_t* const LightThemeValue = L"AppsUseLightTheme";
const wchar_t* const AccentValue = L"AccentColor";
// Shared with the framework's theme tests (tests/lumo/ThemeRegistryTestsFixture.h).
const wchar_t* const MutexName = L"Local\\QuillsUninstallerThemeRegistryTests";
constexpr DWORD MutexTimeout = 60000;

void SetDword(const wchar_t* key, const wchar_t* name, DWORD value)
{
    RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value));
}

std::optional<DWORD> ReadDword(const wchar_t* key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

TThemeSettings::TThemeSettings(TAppTheme Theme, std::optional<COLORREF> Accent)
    : FMutex(CreateMutexW(nullptr, FALSE, MutexName))
{
    if (!FMutex)
        return;
    const DWORD wait = WaitForSingleObject(FMutex, MutexTimeout);
    // An abandoned mutex, whose owning thread ended without releasing it, still passes to the
    // waiter, so it counts as held. A mutex belongs to the thread that waited for it: destroy the
    // object on that same thread.
    FHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!FHeld)
        return;
    FSaved.push_back(Save(PersonalizeKey, LightThemeValue));
    FSaved.push_back(Save(DwmKey, AccentValue));
    SetTheme(Theme);
    if (Accent)
        SetAccent(*Accent);
}

TThemeSettings::~TThemeSettings()
{
    if (FHeld) {
        for (const auto& saved : FSaved) {
            if (saved.Existed)
                RegSetKeyValueW(HKEY_CURRENT_USER, saved.Key, saved.Name, saved.Type, saved.Data.data(),
                                static_cast<DWORD>(saved.Data.size()));
            else
                RegDeleteKeyValueW(HKEY_CURRENT_USER, saved.Key, saved.Name);
        }
        ReleaseMutex(FMutex);
    }
    if (FMutex)
        CloseHandle(FMutex);
}

void TThemeSettings::SetTheme(TAppTheme Theme) const
{
    SetDword(PersonalizeKey, LightThemeValue, Theme == TAppTheme::Light ? 1 : 0);
}

// RGB(0x11, 0x22, 0x33) is the COLORREF 0x00332211 and is stored as 0xFF332211.
void TThemeSettings::SetAccent(COLORREF Accent) const
{
    // The system stores the accent opaque, alpha in the top byte.
    SetDword(DwmKey, AccentValue, 0xFF000000u | (Accent & 0xFFFFFFu));
}

// Asks for the size first, then for the data. Existed stays false if either read fails, and the
// destructor then deletes the value. Key and Name are kept as pointers, so they must outlive the
// object, as the constants above do.
TThemeSettings::TSavedValue TThemeSettings::Save(const wchar_t* Key, const wchar_t* Name)
{
    TSavedValue saved;
    saved.Key = Key;
    saved.Name = Name;
    DWORD size = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, Key, Name, RRF_RT_ANY, &saved.Type, nullptr, &size) != ERROR_SUCCESS)
        return saved;
    saved.Data.resize(size);
    // RRF_NOEXPAND keeps %NAME% parts of an expandable string unexpanded, so they are put back as
    // they were.
    if (RegGetValueW(HKEY_CURRENT_USER, Key, Name, RRF_RT_ANY | RRF_NOEXPAND, &saved.Type, saved.Data.data(), &size) ==
        ERROR_SUCCESS) {
        saved.Data.resize(size);
        saved.Existed = true;
    }
    return saved;
}

TAppTheme CurrentTheme()
{
    const auto light = ReadDword(PersonalizeKey, LightThemeValue);
    // A missing value, or one that is not a DWORD, reads as light; a stored number other than 1
    // reads as dark.
    return light && *light != 1 ? TAppTheme::Dark : TAppTheme::Light;
}

std::optional<COLORREF> CurrentAccent()
{
    const auto stored = ReadDword(DwmKey, AccentValue);
    if (!stored)
        return std::nullopt;
    return static_cast<COLORREF>(*stored & 0xFFFFFFu);
}

} // namespace ThemeSettings
