// The framework's registry copy: its narrower hive names and its errors told through the notifier.
#include "Lumo.Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

using namespace Lumo::Registry;

namespace {

// Widens each char by value, which is right for ASCII only; that is enough for test names, as they
// are C++ identifiers.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// Gives each test its own key under HKEY_CURRENT_USER holding one string value, and collects in
// Messages whatever the registry code reports while the test runs.
class FXRegistryFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The running test's name ends the path, so QuickRegAndRegistryMode works in
        // FXRegistry.QuickRegAndRegistryMode and tests don't touch each other's keys.
        Relative = L"Software\\UninstallerTests\\FXRegistry." +
                   Widen(testing::UnitTest::GetInstance()->current_test_info()->name());
        Location = L"HKEY_CURRENT_USER\\" + Relative;
        // Clears what an aborted run may have left. The result is ignored because the key is
        // normally absent.
        RegDeleteTreeW(HKEY_CURRENT_USER, Relative.c_str());
        HKEY key;
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, Relative.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        const wchar_t text[] = L"text";
        // REG_SZ data is counted in bytes with its terminator: four letters and the null make 10
        // bytes.
        RegSetValueExW(key, L"Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof(text));
        RegCloseKey(key);
        // The notifier is shared by the whole process and this one captures the fixture, so
        // TearDown must put the previous one back before the fixture is destroyed.
        FPrevious = SetRegistryErrorNotifier([this](const std::wstring& text) { Messages.push_back(text); });
    }
    void TearDown() override
    {
        SetRegistryErrorNotifier(FPrevious);
        RegDeleteTreeW(HKEY_CURRENT_USER, Relative.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Relative.c_str());
    }

    // The same key twice: Relative for Windows calls, which take the hive separately, and Location
    // with the hive's name in front for the framework.
    std::wstring Relative, Location;
    std::vector<std::wstring> Messages;

private:
    TRegistryErrorNotifier FPrevious;
};

} // namespace

TEST(FXRegistryHives, OnlyTheFiveFullNamesInExactCase)
{
    struct {
        const wchar_t* Name;
        HKEY Hive;
    } known[] = {{L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
                 {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
                 {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
                 {L"HKEY_USERS", HKEY_USERS},
                 {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG}};
    for (const auto& k : known) {
        HKEY hive = nullptr;
        EXPECT_TRUE(FXRegistry::StringToHiveEx(k.Name, hive)) << k.Name;
        EXPECT_EQ(hive, k.Hive);
        EXPECT_EQ(FXRegistry::HiveToString(k.Hive), k.Name);
    }
    // None of these names suggests HKEY_USERS, so getting it back proves that the fallback was
    // returned.
    for (const wchar_t* name : {L"HKLM", L"HKCU", L"HKEY_MACHINE", L"HKEY_PERFORMANCE_DATA", L"hkey_local_machine"})
        EXPECT_EQ(FXRegistry::StringToHive(name, HKEY_USERS), HKEY_USERS) << name;
    EXPECT_EQ(FXRegistry::HiveToString(HKEY_PERFORMANCE_DATA), L"Unknown");

    FXRegistry registry;
    // A location's first segment is not upper-cased here: only the exact name is a hive.
    EXPECT_EQ(registry.ResolveLocation(L"HKEY_LOCAL_MACHINE\\SOFTWARE").Hive, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(registry.ResolveLocation(L"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE").Hive, HKEY_LOCAL_MACHINE);
    // An unrecognised first segment is kept as an ordinary key name under HKEY_CURRENT_USER, and
    // the resolved path gains a closing backslash.
    const auto lower = registry.ResolveLocation(L"hkey_local_machine\\SOFTWARE");
    EXPECT_EQ(lower.Hive, HKEY_CURRENT_USER);
    EXPECT_EQ(lower.Path, L"hkey_local_machine\\SOFTWARE\\");
    EXPECT_EQ(registry.ResolveLocation(L"HKLM\\SOFTWARE").Hive, HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.KeyExists(L"HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft"));
    // This looks for a key called HKLM below HKEY_CURRENT_USER, hence the false.
    EXPECT_FALSE(registry.KeyExists(L"HKLM\\SOFTWARE\\Microsoft"));
}

TEST_F(FXRegistryFixture, ErrorsAreToldNeitherRaisedNorSilent)
{
    FXRegistry registry;
    registry.SetSilenceErrors(false); // makes no difference to the framework's copy
    EXPECT_EQ(registry.GetIntValue(Location, L"Text"), 0);
    EXPECT_EQ(registry.GetFloatValue(Location, L"Text"), 0);
    // Windows limits a key name to 255 characters, so 300 makes the creation fail.
    EXPECT_FALSE(registry.CreateKey(Location + L"\\" + std::wstring(300, L'k')));
    // Value names end at 16383 characters; 20000 forces a failed write.
    EXPECT_NO_THROW(registry.WriteStringValue(Location, std::wstring(20000, L'v'), L"x"));
    registry.ErrorMessage = false; // nor does this
    EXPECT_EQ(registry.GetIntValue(Location, L"Text"), 0);
    // One message per failure, in call order: integer read, float read, key creation, write, and
    // the integer read repeated with ErrorMessage off.
    EXPECT_EQ(Messages, (std::vector<std::wstring>{L"Windows Registry Error: Cannot read from the Windows Registry",
                                                   L"Windows Registry Error: Cannot read from the Windows Registry",
                                                   L"Windows Registry Error: Access Denied",
                                                   L"Windows Registry Error: Access Denied",
                                                   L"Windows Registry Error: Cannot read from the Windows Registry"}));
    // The five failures leave no trace here; the notifier is the only place where this test sees
    // them.
    EXPECT_EQ(registry.LastError, TRegistryError::reNone);
    // A missing value or key is no error at all.
    Messages.clear();
    EXPECT_EQ(registry.GetStringValue(Location, L"Missing"), L"");
    EXPECT_FALSE(registry.KeyExists(Location + L"\\No\\Such"));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(FXRegistryFixture, QuickRegAndRegistryMode)
{
    const std::wstring child = Location + L"\\Child";
    EXPECT_TRUE(FXQuickReg::CreateKey(child));
    EXPECT_TRUE(FXQuickReg::KeyExists(child));
    EXPECT_EQ(FXQuickReg::GetStringValue(Location, L"Text"), L"text");
    EXPECT_TRUE(FXQuickReg::GetValueExists(Location, L"Text"));
    EXPECT_TRUE(FXQuickReg::DeleteValue(Location, L"Text"));
    EXPECT_FALSE(FXQuickReg::GetValueExists(Location, L"Text"));
    // The key is given by its full location, the new name as a last segment only, so Child becomes
    // its sibling Renamed.
    EXPECT_TRUE(FXQuickReg::RenameKey(child, L"Renamed"));
    EXPECT_FALSE(FXQuickReg::KeyExists(child));
    EXPECT_TRUE(FXQuickReg::DeleteKey(Location + L"\\Renamed"));
    EXPECT_FALSE(FXQuickReg::KeyExists(Location + L"\\Renamed"));
    // Asking for the deleted value and the vanished keys above counts as a plain false, not as an
    // error.
    EXPECT_TRUE(Messages.empty());

    FXRegistry registry;
    registry.SetNewRegistryMode(TRegistryMode::Windows32);
    EXPECT_EQ(registry.RegistryMode(), TRegistryMode::Windows32);
}
