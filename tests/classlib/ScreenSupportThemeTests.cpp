// The theme of the test prefix's desktop, set for one test: the values the theme manager reads,
// and every one of them back as it was afterwards.
#include "ThemeSettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

namespace {

using namespace ThemeSettings;

const wchar_t* const PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
const wchar_t* const DwmKey = L"Software\\Microsoft\\Windows\\DWM";

std::optional<DWORD> Stored(const wchar_t* key, const wchar_t* name)
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

TEST(ThemeSettingsTest, SetsThemeAndAccentAndPutsBackWhatWasThere)
{
    // The outer settings stand for the desktop as a test found it; the mutex is the thread's own
    // to take again.
    TThemeSettings before(TAppTheme::Light, RGB(1, 2, 3));
    ASSERT_TRUE(before.Held());
    {
        TThemeSettings dark(TAppTheme::Dark, RGB(200, 100, 50));
        ASSERT_TRUE(dark.Held());
        EXPECT_EQ(Stored(PersonalizeKey, L"AppsUseLightTheme"), 0u);
        EXPECT_EQ(Stored(DwmKey, L"AccentColor"), 0xFF3264C8u);
        EXPECT_EQ(CurrentTheme(), TAppTheme::Dark);
        EXPECT_EQ(CurrentAccent(), RGB(200, 100, 50));
        dark.SetTheme(TAppTheme::Light);
        dark.SetAccent(RGB(0, 120, 215));
        EXPECT_EQ(Stored(PersonalizeKey, L"AppsUseLightTheme"), 1u);
        EXPECT_EQ(CurrentTheme(), TAppTheme::Light);
        EXPECT_EQ(CurrentAccent(), RGB(0, 120, 215));
    }
    EXPECT_EQ(Stored(PersonalizeKey, L"AppsUseLightTheme"), 1u);
    EXPECT_EQ(Stored(DwmKey, L"AccentColor"), 0xFF030201u);
}

TEST(ThemeSettingsTest, RemovesAgainTheValuesThatWereMissing)
{
    TThemeSettings guard(TAppTheme::Light);
    ASSERT_TRUE(guard.Held());
    RegDeleteKeyValueW(HKEY_CURRENT_USER, PersonalizeKey, L"AppsUseLightTheme");
    RegDeleteKeyValueW(HKEY_CURRENT_USER, DwmKey, L"AccentColor");
    EXPECT_EQ(CurrentTheme(), TAppTheme::Light);
    EXPECT_EQ(CurrentAccent(), std::nullopt);
    {
        TThemeSettings dark(TAppTheme::Dark, RGB(9, 9, 9));
        EXPECT_EQ(CurrentTheme(), TAppTheme::Dark);
    }
    EXPECT_EQ(Stored(PersonalizeKey, L"AppsUseLightTheme"), std::nullopt);
    EXPECT_EQ(Stored(DwmKey, L"AccentColor"), std::nullopt);
    {
        // Without an accent, the one there stays as it is.
        TThemeSettings dark(TAppTheme::Dark);
        EXPECT_EQ(CurrentAccent(), std::nullopt);
    }
}

} // namespace
