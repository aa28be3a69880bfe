#pragma once
// The theme values under HKEY_CURRENT_USER are shared by every test process of the prefix, and
// CTest runs test cases side by side. Every test that writes or reads them takes this fixture: it
// holds a named mutex for the whole test (so such tests run one at a time across processes),
// remembers the values as they were and puts them back afterwards.

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ThemeTests {

inline const wchar_t* const PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
inline const wchar_t* const DwmKey = L"Software\\Microsoft\\Windows\\DWM";
inline const wchar_t* const DesktopKey = L"Control Panel\\Desktop";

struct TSavedValue {
    const wchar_t* Key = nullptr;
    const wchar_t* Name = nullptr;
    bool Existed = false;
    DWORD Type = 0;
    std::vector<BYTE> Data;
};

class ThemeRegistryFixture : public testing::Test {
protected:
    void SetUp() override
    {
        FMutex = CreateMutexW(nullptr, FALSE, L"Local\\QuillsUninstallerThemeRegistryTests");
        ASSERT_NE(FMutex, nullptr);
        const DWORD wait = WaitForSingleObject(FMutex, 60000);
        ASSERT_TRUE(wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED) << "another test holds the theme values";
        FOwned = true;
        for (auto [key, name] : {std::pair{PersonalizeKey, L"AppsUseLightTheme"}, std::pair{DwmKey, L"AccentColor"},
                                 std::pair{DesktopKey, L"WheelScrollLines"}})
            FSaved.push_back(Save(key, name));
        // Every test starts from a known desktop: light theme, no accent, the default wheel.
        DeleteValue(PersonalizeKey, L"AppsUseLightTheme");
        DeleteValue(DwmKey, L"AccentColor");
        DeleteValue(DesktopKey, L"WheelScrollLines");
    }

    void TearDown() override
    {
        for (const auto& saved : FSaved) {
            if (saved.Existed)
                RegSetKeyValueW(HKEY_CURRENT_USER, saved.Key, saved.Name, saved.Type, saved.Data.data(),
                                static_cast<DWORD>(saved.Data.size()));
            else
                DeleteValue(saved.Key, saved.Name);
        }
        if (FOwned)
            ReleaseMutex(FMutex);
        if (FMutex)
            CloseHandle(FMutex);
    }

    static void SetDword(const wchar_t* key, const wchar_t* name, DWORD value)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_DWORD, &value, sizeof(value)), ERROR_SUCCESS);
    }
    static void SetString(const wchar_t* key, const wchar_t* name, const std::wstring& value)
    {
        ASSERT_EQ(RegSetKeyValueW(HKEY_CURRENT_USER, key, name, REG_SZ, value.c_str(),
                                  static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
    }
    static void DeleteValue(const wchar_t* key, const wchar_t* name)
    {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, name);
    }
    // AppsUseLightTheme as a DWORD, or removed for std::nullopt.
    static void SetLightTheme(std::optional<DWORD> value)
    {
        if (value)
            SetDword(PersonalizeKey, L"AppsUseLightTheme", *value);
        else
            DeleteValue(PersonalizeKey, L"AppsUseLightTheme");
    }

private:
    static TSavedValue Save(const wchar_t* key, const wchar_t* name)
    {
        TSavedValue saved;
        saved.Key = key;
        saved.Name = name;
        DWORD size = 0;
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY, &saved.Type, nullptr, &size) != ERROR_SUCCESS)
            return saved;
        saved.Data.resize(size);
        if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_ANY | RRF_NOEXPAND, &saved.Type, saved.Data.data(),
                         &size) == ERROR_SUCCESS) {
            saved.Data.resize(size);
            saved.Existed = true;
        }
        return saved;
    }

    HANDLE FMutex = nullptr;
    bool FOwned = false;
    std::vector<TSavedValue> FSaved;
};

} // namespace ThemeTests
