// TWinRegistry and TQuickReg against the prefix's real registry. Every case works below a key of its
// own, HKCU\Software\UninstallerTests\<case name>, made fresh and removed afterwards.
#include "Tarn.Registry.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

using namespace Tarn::Registry;
using Cl::Registry::TRegDataType;

namespace {

// Widens char by char, which is right for ASCII text alone. That is enough for the suite and case
// names passed here, which are C++ identifiers.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// Keeps two spellings of the case's own key: Relative for raw calls below HKEY_CURRENT_USER, and
// Location with the hive name in front for the code under test.
class RegistryFixture : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Relative = L"Software\\UninstallerTests\\" + Widen(info->test_suite_name()) + L"." + Widen(info->name());
        Location = L"HKEY_CURRENT_USER\\" + Relative;
        // Clears what an interrupted earlier run may have left. The key is normally missing, so
        // the result is ignored.
        RegDeleteTreeW(HKEY_CURRENT_USER, Relative.c_str());
        HKEY key;
        // A fatal failure in SetUp keeps the test body from running, so no case works without its
        // key. The call also makes the missing parents.
        ASSERT_EQ(
            RegCreateKeyExW(HKEY_CURRENT_USER, Relative.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
        RegCloseKey(key);
    }
    void TearDown() override
    {
        // Both results are ignored: it does not matter whether the first call already took the key
        // itself or whether the case had deleted it.
        RegDeleteTreeW(HKEY_CURRENT_USER, Relative.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, Relative.c_str());
    }

    // Raw access, independent of the code under test.
    void Put(const std::wstring& sub, const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key;
        // The raw call creates missing parents as well, so "Child\Deep\Deeper" can be set up in
        // one step, unlike with TWinRegistry::CreateKey. The assertion leaves just this helper,
        // not the calling test.
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, Path(sub).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
        RegCloseKey(key);
    }
    void PutString(const std::wstring& sub, const wchar_t* name, const std::wstring& value)
    {
        // The size is in bytes and includes the terminator: "text" takes (4 + 1) * 2 = 10.
        Put(sub, name, REG_SZ, value.c_str(), DWORD((value.size() + 1) * sizeof(wchar_t)));
    }
    void PutDword(const std::wstring& sub, const wchar_t* name, DWORD value) { Put(sub, name, REG_DWORD, &value, 4); }
    bool RawKeyExists(const std::wstring& sub)
    {
        HKEY key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, Path(sub).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // Type and size of a stored value; type REG_NONE with size 0 when it is missing.
    std::pair<DWORD, DWORD> RawType(const std::wstring& sub, const wchar_t* name)
    {
        DWORD type = REG_NONE, size = 0;
        // Without a data buffer the call reports just type and size. RRF_NOEXPAND leaves
        // expandable strings as stored.
        if (RegGetValueW(HKEY_CURRENT_USER, Path(sub).c_str(), name, RRF_RT_ANY | RRF_NOEXPAND, &type, nullptr,
                         &size) != ERROR_SUCCESS)
            return {REG_NONE, 0};
        return {type, size};
    }
    // An empty name means the case's own key. Tests also pass this form to CopyKey and MoveKey,
    // whose destination is a path without a hive.
    std::wstring Path(const std::wstring& sub) const { return sub.empty() ? Relative : Relative + L"\\" + sub; }
    // The same key with its hive name, as the source locations of TWinRegistry and TQuickReg
    // expect it.
    std::wstring At(const std::wstring& sub) const { return sub.empty() ? Location : Location + L"\\" + sub; }

    std::wstring Relative;
    std::wstring Location;
};

} // namespace

// ---- hive names and key locations -------------------------------------------------------------

TEST(RegistryHives, EveryNameOfTheTableInExactCase)
{
    struct {
        const wchar_t* Name;
        HKEY Hive;
    } cases[] = {
        {L"HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {L"HKCR", HKEY_CLASSES_ROOT},
        {L"HKEY_CLASSES", HKEY_CLASSES_ROOT},
        {L"HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {L"HKCU", HKEY_CURRENT_USER},
        {L"HKEY_USER", HKEY_CURRENT_USER},
        {L"HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKLM", HKEY_LOCAL_MACHINE},
        {L"HKEY_MACHINE", HKEY_LOCAL_MACHINE},
        {L"HKEY_USERS", HKEY_USERS},
        {L"HKU", HKEY_USERS},
        {L"HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
        {L"HKCC", HKEY_CURRENT_CONFIG},
        {L"HKEY_CONFIG", HKEY_CURRENT_CONFIG},
        {L"HKEY_PERFORMANCE_DATA", HKEY_PERFORMANCE_DATA},
        {L"HKPD", HKEY_PERFORMANCE_DATA},
        {L"HKEY_DYN_DATA", HKEY_DYN_DATA},
        {L"HKEY_DD", HKEY_DYN_DATA},
    };
    for (const auto& c : cases) {
        HKEY hive = nullptr;
        EXPECT_TRUE(TWinRegistry::StringToHiveEx(c.Name, hive)) << c.Name;
        EXPECT_EQ(hive, c.Hive) << c.Name;
        // Null is no hive, so it cannot be mistaken for a match when the name is not found.
        EXPECT_EQ(TWinRegistry::StringToHive(c.Name, nullptr), c.Hive) << c.Name;
    }
    // The names fail for different reasons: wrong case, a cut-off name, empty text, a closing
    // backslash, and a word that is no hive.
    for (const wchar_t* name : {L"hklm", L"Hkey_Local_Machine", L"HKEY_DYN", L"", L"HKLM\\", L"Computer"}) {
        // The output starts with a real hive and must still hold it after a failed lookup. The
        // default passed below is a different hive, so the two results cannot be confused.
        HKEY hive = HKEY_USERS;
        EXPECT_FALSE(TWinRegistry::StringToHiveEx(name, hive)) << name;
        EXPECT_EQ(hive, HKEY_USERS) << name;
        EXPECT_EQ(TWinRegistry::StringToHive(name, HKEY_CURRENT_CONFIG), HKEY_CURRENT_CONFIG) << name;
    }
}

// Several names lead to one hive, but the way back gives one long form: HKCR and HKEY_CLASSES both
// come back as HKEY_CLASSES_ROOT.
TEST(RegistryHives, HiveToStringGivesTheFullName)
{
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_CLASSES_ROOT), L"HKEY_CLASSES_ROOT");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_CURRENT_USER), L"HKEY_CURRENT_USER");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_LOCAL_MACHINE), L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_USERS), L"HKEY_USERS");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_CURRENT_CONFIG), L"HKEY_CURRENT_CONFIG");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_PERFORMANCE_DATA), L"HKEY_PERFORMANCE_DATA");
    EXPECT_EQ(TWinRegistry::HiveToString(HKEY_DYN_DATA), L"HKEY_DYN_DATA");
    // The value after HKEY_DYN_DATA, which the table does not know. Like a null handle it gives
    // "Unknown" and no exception.
    EXPECT_EQ(TWinRegistry::HiveToString(reinterpret_cast<HKEY>(ULONG_PTR(0x80000007))), L"Unknown");
    EXPECT_EQ(TWinRegistry::HiveToString(nullptr), L"Unknown");
}

// The "Computer\" prefix goes first, then the first segment is looked up as a hive, here without
// regard to case, unlike StringToHive. If it is none, the whole text is a path below the default
// hive. The path gets one closing backslash: "hkey_user\x\y" gives HKEY_CURRENT_USER and "x\y\". A
// bare hive name leaves an empty path, while empty text gives a single backslash.
TEST(RegistryLocations, ResolveToHiveAndPath)
{
    struct {
        const wchar_t* Location;
        HKEY Hive;
        const wchar_t* Path;
    } cases[] = {
        {L"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE", HKEY_LOCAL_MACHINE, L"SOFTWARE\\"},
        {L"hklm\\SOFTWARE", HKEY_LOCAL_MACHINE, L"SOFTWARE\\"},
        {L"HKLM\\SOFTWARE\\", HKEY_LOCAL_MACHINE, L"SOFTWARE\\"},
        {L"SOFTWARE", HKEY_CURRENT_USER, L"SOFTWARE\\"},
        {L"Hkey_Users\\.Default", HKEY_USERS, L".Default\\"},
        {L"hkey_user\\x\\y", HKEY_CURRENT_USER, L"x\\y\\"},
        {L"HKCR", HKEY_CLASSES_ROOT, L""},
        // Only the exact "Computer\" prefix is removed.
        {L"computer\\HKLM\\x", HKEY_CURRENT_USER, L"computer\\HKLM\\x\\"},
        {L"Computer\\SOFTWARE", HKEY_CURRENT_USER, L"SOFTWARE\\"},
        {L"", HKEY_CURRENT_USER, L"\\"},
    };
    // One object serves all rows, so resolving a location that names its hive must not change the
    // default used by later rows: "" comes last and still gives HKEY_CURRENT_USER.
    TWinRegistry registry;
    for (const auto& c : cases) {
        const auto resolved = registry.ResolveLocation(c.Location);
        EXPECT_EQ(resolved.Hive, c.Hive) << c.Location;
        EXPECT_EQ(resolved.Path, c.Path) << c.Location;
    }
}

TEST(RegistryLocations, DefaultAndManualHive)
{
    TWinRegistry registry;
    // The default counts only for locations that name no hive: "HKCU\SOFTWARE" still goes to the
    // current user.
    registry.SetDefaultHive(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(registry.ResolveLocation(L"SOFTWARE").Hive, HKEY_LOCAL_MACHINE);
    EXPECT_EQ(registry.ResolveLocation(L"HKCU\\SOFTWARE").Hive, HKEY_CURRENT_USER);
    EXPECT_TRUE(registry.AutomaticHive());

    // Setting a hive by hand also switches off the search for hive names. "HKLM" then becomes an
    // ordinary first segment of the path below HKEY_USERS.
    registry.SetManualHive(HKEY_USERS);
    EXPECT_FALSE(registry.AutomaticHive());
    EXPECT_EQ(registry.DefaultHive(), HKEY_USERS);
    const auto resolved = registry.ResolveLocation(L"HKLM\\SOFTWARE");
    EXPECT_EQ(resolved.Hive, HKEY_USERS);
    EXPECT_EQ(resolved.Path, L"HKLM\\SOFTWARE\\");
}

// Prefix, short and long hive names, case and a closing backslash may vary, and a location without
// a hive falls back to the current user. These keys are expected on any prefix the tests run in.
TEST(RegistryLocations, FormsOfOneKeyAgainstTheRealRegistry)
{
    TWinRegistry registry;
    for (const wchar_t* location : {L"Computer\\HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft", L"hklm\\SOFTWARE\\Microsoft",
                                    L"HKEY_MACHINE\\Software\\Microsoft\\", L"HKCU\\Software", L"Software\\Microsoft",
                                    L"HKEY_CLASSES_ROOT\\CLSID", L"HKU\\.Default"})
        EXPECT_TRUE(registry.KeyExists(location)) << location;
    EXPECT_FALSE(registry.KeyExists(L"HKLM\\SOFTWARE\\No Such Key Here"));
    // The same text that was found above is now looked for as
    // HKEY_CURRENT_USER\HKLM\SOFTWARE\Microsoft, which does not exist.
    registry.SetManualHive(HKEY_CURRENT_USER);
    EXPECT_FALSE(registry.KeyExists(L"HKLM\\SOFTWARE\\Microsoft"));
}

// ---- keys ---------------------------------------------------------------------------------------

TEST_F(RegistryFixture, CreateAndDeleteKeys)
{
    TWinRegistry registry;
    EXPECT_TRUE(registry.CreateKey(At(L"Child")));
    EXPECT_TRUE(RawKeyExists(L"Child"));
    EXPECT_TRUE(registry.KeyExists(At(L"Child")));
    EXPECT_TRUE(registry.KeyExists(L"Computer\\" + At(L"Child") + L"\\"));
    // Only the last segment is created: a missing parent makes the creation fail.
    EXPECT_FALSE(registry.CreateKey(At(L"Missing\\Child")));
    // A failed creation must not leave half of the path behind.
    EXPECT_FALSE(RawKeyExists(L"Missing"));

    // Gives the key two levels of subkeys, so the deletion below has to take a whole tree, which
    // the plain RegDeleteKeyW would refuse.
    PutString(L"Child\\Deep\\Deeper", L"v", L"x");
    EXPECT_TRUE(registry.DeleteKey(At(L"Child")));
    EXPECT_FALSE(RawKeyExists(L"Child"));
    EXPECT_FALSE(registry.KeyExists(At(L"Child")));
    // Deleting what is already gone reports false, so the result tells whether a key was removed.
    EXPECT_FALSE(registry.DeleteKey(At(L"Child")));
}

// The last segment, Kept, does exist one level higher. If a missing parent were passed over, the
// calls could reach that key and delete it.
TEST_F(RegistryFixture, MissingParentMeansMissingKeyAndNothingDeleted)
{
    PutString(L"Kept", L"v", L"x");
    TWinRegistry registry;
    EXPECT_FALSE(registry.KeyExists(At(L"NoParent\\Kept")));
    EXPECT_FALSE(registry.DeleteKey(At(L"NoParent\\Kept")));
    EXPECT_TRUE(RawKeyExists(L"Kept"));
}

TEST_F(RegistryFixture, KeyAndValueNames)
{
    PutString(L"", L"First", L"1");
    PutDword(L"", L"Second", 2);
    PutString(L"A", L"v", L"");
    PutString(L"B", L"v", L"");
    TWinRegistry registry;
    auto values = registry.GetValueNames(Location);
    auto keys = registry.GetKeyNames(Location);
    // The registry promises no order when listing names, so both lists are sorted before they are
    // compared.
    std::sort(values.begin(), values.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(values, (std::vector<std::wstring>{L"First", L"Second"}));
    EXPECT_EQ(keys, (std::vector<std::wstring>{L"A", L"B"}));
    // A key that cannot be opened gives an empty list, the same as a key without entries.
    // KeyExists is needed to tell the two apart.
    EXPECT_TRUE(registry.GetValueNames(At(L"Missing")).empty());
    EXPECT_TRUE(registry.GetKeyNames(At(L"Missing")).empty());
}

TEST_F(RegistryFixture, CloneKeyTakesTheFirstFreeNumber)
{
    PutString(L"A", L"Name", L"original");
    PutString(L"A\\Sub", L"Inner", L"deep");
    PutString(L"A(2)", L"Name", L"older copy");
    TWinRegistry registry;
    // Numbers start at 2 and a taken one is skipped: A(2) is there, so the copy becomes A(3). The
    // result is the bare name of the new key, not its location.
    EXPECT_EQ(registry.CloneKey(At(L"A")), L"A(3)");
    EXPECT_EQ(registry.GetStringValue(At(L"A(3)"), L"Name"), L"original");
    EXPECT_EQ(registry.GetStringValue(At(L"A(3)\\Sub"), L"Inner"), L"deep");
    EXPECT_EQ(registry.GetStringValue(At(L"A(2)"), L"Name"), L"older copy");
    EXPECT_TRUE(RawKeyExists(L"A"));
    // The copy made above now counts as taken. Cloning again starts from A, so the name is A(4)
    // and not A(3)(2).
    EXPECT_EQ(registry.CloneKey(At(L"A")), L"A(4)");
    // No key, no copy: no name either, and no empty sibling made.
    EXPECT_EQ(registry.CloneKey(At(L"Missing")), L"");
    EXPECT_FALSE(RawKeyExists(L"Missing(2)"));
}

TEST_F(RegistryFixture, RenameKeyKeepsValuesAndSubkeys)
{
    PutString(L"Old", L"Name", L"value");
    PutDword(L"Old\\Sub", L"Number", 7);
    TWinRegistry registry;
    // The new name is a single name that stays below the same parent, not a location.
    EXPECT_TRUE(registry.RenameKey(At(L"Old"), L"New"));
    EXPECT_FALSE(RawKeyExists(L"Old"));
    EXPECT_EQ(registry.GetStringValue(At(L"New"), L"Name"), L"value");
    EXPECT_EQ(registry.GetIntValue(At(L"New\\Sub"), L"Number"), 7);
    // There is nothing to rename, and the result says so.
    EXPECT_FALSE(registry.RenameKey(At(L"Gone"), L"Other"));
    EXPECT_TRUE(TQuickReg::RenameKey(At(L"New"), L"Newer"));
    EXPECT_TRUE(RawKeyExists(L"Newer\\Sub"));
    // Key names ignore case, so the target is found to exist, but it is the key itself. This has
    // to succeed without the copying and deleting that would lose the key.
    EXPECT_TRUE(registry.RenameKey(At(L"Newer"), L"NEWER")); // its own name
    EXPECT_TRUE(RawKeyExists(L"Newer\\Sub"));
}

// A rename must not merge two keys. The refusal leaves both with their values, and the static
// shortcut gives the same answer.
TEST_F(RegistryFixture, RenameKeyOntoAnExistingSiblingFails)
{
    PutString(L"Old", L"Name", L"old");
    PutString(L"Taken", L"Name", L"taken");
    TWinRegistry registry;
    EXPECT_FALSE(registry.RenameKey(At(L"Old"), L"Taken"));
    EXPECT_EQ(registry.GetStringValue(At(L"Old"), L"Name"), L"old");
    EXPECT_EQ(registry.GetStringValue(At(L"Taken"), L"Name"), L"taken");
    EXPECT_FALSE(TQuickReg::RenameKey(At(L"Old"), L"Taken"));
}

TEST_F(RegistryFixture, MoveAndCopyKeyToAPathOfTheSameHive)
{
    const BYTE bytes[] = {1, 2, 3};
    PutString(L"Source", L"Text", L"t");
    // A binary value beside the text shows that copying keeps type and size and does not go
    // through strings.
    Put(L"Source", L"Bytes", REG_BINARY, bytes, 3);
    PutDword(L"Source\\Sub\\Deeper", L"Number", 42);
    TWinRegistry registry;

    // The source is a full location but the destination a path below the source's hive, hence At
    // for one and Path for the other.
    EXPECT_TRUE(registry.CopyKey(At(L"Source"), Path(L"Copy")));
    EXPECT_TRUE(RawKeyExists(L"Source"));
    EXPECT_EQ(registry.GetStringValue(At(L"Copy"), L"Text"), L"t");
    EXPECT_EQ(RawType(L"Copy", L"Bytes"), std::make_pair(DWORD(REG_BINARY), DWORD(3)));
    EXPECT_EQ(registry.GetIntValue(At(L"Copy\\Sub\\Deeper"), L"Number"), 42);

    // The new location is relative to the hive, created with its missing parents.
    EXPECT_TRUE(registry.MoveKey(At(L"Source"), Path(L"Moved\\Here"), true));
    EXPECT_FALSE(RawKeyExists(L"Source"));
    EXPECT_EQ(registry.GetIntValue(At(L"Moved\\Here\\Sub\\Deeper"), L"Number"), 42);

    // A missing source still leaves the destination created.
    EXPECT_TRUE(registry.MoveKey(At(L"Nothing"), Path(L"Empty"), false));
    EXPECT_TRUE(RawKeyExists(L"Empty"));
}

TEST_F(RegistryFixture, MoveKeyRefusesADestinationInsideTheKey)
{
    PutString(L"Source\\Sub", L"Kept", L"yes");
    TWinRegistry registry;
    // Copying a key into its own subtree and then deleting the source would take the copy along
    // with it. The refusal comes before anything is created, as the last checks show.
    EXPECT_FALSE(registry.MoveKey(At(L"Source"), Path(L"Source\\Inside"), true));
    // The same key in another case is still the same key: moving it onto itself and deleting the
    // source would lose it.
    EXPECT_FALSE(registry.MoveKey(At(L"Source"), Path(L"source"), true));
    // A leading backslash must not hide that the destination lies inside the source.
    EXPECT_FALSE(registry.MoveKey(At(L"Source"), L"\\" + Path(L"Source\\Inside"), true));
    EXPECT_EQ(registry.GetStringValue(At(L"Source\\Sub"), L"Kept"), L"yes");
    EXPECT_FALSE(RawKeyExists(L"Source\\Inside"));
    // A sibling whose name merely begins with the key's name is another key.
    EXPECT_TRUE(registry.CopyKey(At(L"Source"), Path(L"Source2")));
    EXPECT_TRUE(RawKeyExists(L"Source2\\Sub"));
}

// ---- values ---------------------------------------------------------------------------------------

TEST_F(RegistryFixture, TypedWritesStoreTheSystemTypes)
{
    TWinRegistry registry;
    registry.WriteStringValue(Location, L"S", L"text");
    // The registry stores 32 bits without a sign. Reading the value back as int restores -5.
    registry.WriteIntValue(Location, L"I", -5);
    registry.WriteBooleanValue(Location, L"B", true);
    // This and the following fractions have exact binary values, so the reads further down can be
    // compared for equality.
    registry.WriteFloatValue(Location, L"F", 2.5);
    registry.WriteDateTimeValue(Location, L"DT", 45000.75);
    registry.WriteDate(Location, L"D", 45000.0);
    registry.WriteTime(Location, L"T", 0.25);
    registry.WriteCurrency(Location, L"C", Currency{123456});

    // Sizes are in bytes: "text" with its terminator is 5 * 2 = 10, integers and booleans take 4.
    // Floats, the three date and time forms and currency are stored as 8 raw bytes, so the type
    // alone does not tell them apart.
    struct {
        const wchar_t* Name;
        DWORD Type;
        DWORD Size;
    } stored[] = {{L"S", REG_SZ, 10},     {L"I", REG_DWORD, 4},  {L"B", REG_DWORD, 4},  {L"F", REG_BINARY, 8},
                  {L"DT", REG_BINARY, 8}, {L"D", REG_BINARY, 8}, {L"T", REG_BINARY, 8}, {L"C", REG_BINARY, 8}};
    for (const auto& s : stored)
        EXPECT_EQ(RawType(L"", s.Name), std::make_pair(s.Type, s.Size)) << s.Name;

    EXPECT_EQ(registry.GetStringValue(Location, L"S"), L"text");
    EXPECT_EQ(registry.GetIntValue(Location, L"I"), -5);
    EXPECT_TRUE(registry.GetBooleanValue(Location, L"B"));
    EXPECT_EQ(registry.GetFloatValue(Location, L"F"), 2.5);
    EXPECT_EQ(registry.GetDateTimeValue(Location, L"DT"), 45000.75);
    EXPECT_EQ(registry.GetDateValue(Location, L"D"), 45000.0);
    EXPECT_EQ(registry.GetTimeValue(Location, L"T"), 0.25);
    EXPECT_EQ(registry.GetCurrencyValue(Location, L"C"), Currency{123456});

    // Writing again replaces the value. Read as an integer it shows the number that stands for
    // false.
    registry.WriteBooleanValue(Location, L"B", false);
    EXPECT_EQ(registry.GetIntValue(Location, L"B"), 0);
}

TEST_F(RegistryFixture, WriteValueForwardsByType)
{
    TWinRegistry registry;
    registry.WriteValue(Location, L"S", std::wstring(L"s"));
    // A character pointer converts to bool more readily than to std::wstring. Without an overload
    // of its own this call would store a REG_DWORD, and the type check below would notice.
    registry.WriteValue(Location, L"W", L"w");
    registry.WriteValue(Location, L"I", 3);
    registry.WriteValue(Location, L"B", true);
    registry.WriteValue(Location, L"F", 1.5);
    EXPECT_EQ(RawType(L"", L"S").first, DWORD(REG_SZ));
    EXPECT_EQ(RawType(L"", L"W").first, DWORD(REG_SZ));
    EXPECT_EQ(RawType(L"", L"I").first, DWORD(REG_DWORD));
    EXPECT_EQ(registry.GetIntValue(Location, L"B"), 1);
    EXPECT_EQ(RawType(L"", L"F"), std::make_pair(DWORD(REG_BINARY), DWORD(8)));
}

TEST_F(RegistryFixture, WritesNeverCreateTheKey)
{
    TWinRegistry registry;
    // Errors are raised from here on, so the normal return of the two writes shows that a key that
    // cannot be opened does not count as an error.
    registry.SetSilenceErrors(false);
    registry.WriteStringValue(At(L"Missing"), L"S", L"x"); // returns normally, writes nothing
    registry.WriteIntValue(At(L"Missing"), L"I", 1);
    EXPECT_FALSE(RawKeyExists(L"Missing"));
    // The shortcuts do the same but return whether the value was written, so here the caller can
    // tell.
    EXPECT_FALSE(TQuickReg::WriteValue(At(L"Missing"), L"S", L"x"));
    EXPECT_FALSE(TQuickReg::WriteValue(At(L"Missing"), L"I", 1));
    EXPECT_FALSE(RawKeyExists(L"Missing"));
}

TEST_F(RegistryFixture, ValueTypesAndTexts)
{
    const BYTE bytes[] = {0xAB, 0x01};
    // Two strings with a null after each. The literal adds one more null, which ends the list, and
    // sizeof counts it: 9 characters, 18 bytes.
    const wchar_t multi[] = L"one\0two\0";
    // Above the range of 32 bits, so reading it through the integer path could not give the right
    // text.
    const ULONGLONG big = 5000000000ULL;
    PutString(L"", L"Str", L"plain");
    // 14 bytes are the six characters of %TEMP% and the terminator.
    Put(L"", L"Exp", REG_EXPAND_SZ, L"%TEMP%", 14);
    PutDword(L"", L"Int", 1234);
    Put(L"", L"Bin", REG_BINARY, bytes, 2);
    Put(L"", L"Multi", REG_MULTI_SZ, multi, sizeof(multi));
    Put(L"", L"Big", REG_QWORD, &big, 8);
    TWinRegistry registry;
    struct {
        const wchar_t* Name;
        TRegDataType Type;
        // Strings and 32-bit integers give text and an expandable string keeps its reference.
        // Binary, multi-string and 64-bit values give empty text, the same as a missing value, so
        // GetValueType is needed to tell them apart.
        const wchar_t* AsString;
    } cases[] = {
        {L"Str", TRegDataType::rdString, L"plain"},   {L"Exp", TRegDataType::rdExpandString, L"%TEMP%"},
        {L"Int", TRegDataType::rdInteger, L"1234"},   {L"Bin", TRegDataType::rdBinary, L""},
        {L"Multi", TRegDataType::rdMultiString, L""}, {L"Big", TRegDataType::rdInt64, L""},
        {L"Missing", TRegDataType::rdUnknown, L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(registry.GetValueType(Location, c.Name), c.Type) << c.Name;
        EXPECT_EQ(registry.GetValueAsString(Location, c.Name), c.AsString) << c.Name;
    }
    // The class library's conversion of any value to text.
    EXPECT_EQ(registry.GetValueAsStringEx(Location, L"Int"), L"1234");
    EXPECT_EQ(registry.GetValueAsStringEx(Location, L"Str"), L"plain");
    // The Ex form does convert the 64-bit value, which GetValueAsString leaves empty.
    EXPECT_EQ(registry.GetValueAsStringEx(Location, L"Big"), L"5000000000");
    EXPECT_EQ(registry.GetValueAsStringEx(Location, L"Missing"), L"");
    EXPECT_EQ(registry.GetValueType(At(L"NoKey"), L"Str"), TRegDataType::rdUnknown);
}

TEST_F(RegistryFixture, ValueExistsAndDelete)
{
    PutString(L"", L"Here", L"x");
    TWinRegistry registry;
    EXPECT_TRUE(registry.GetValueExists(Location, L"Here"));
    EXPECT_FALSE(registry.GetValueExists(Location, L"Absent"));
    // A key that cannot be opened means that the value does not exist; no exception is raised, and
    // the same holds for the deletion below.
    EXPECT_FALSE(registry.GetValueExists(At(L"NoKey"), L"Here"));
    EXPECT_TRUE(registry.DeleteValue(Location, L"Here"));
    EXPECT_FALSE(registry.GetValueExists(Location, L"Here"));
    // The second deletion finds nothing and reports false.
    EXPECT_FALSE(registry.DeleteValue(Location, L"Here"));
    EXPECT_FALSE(registry.DeleteValue(At(L"NoKey"), L"Here"));
}

// Every reader on a value it cannot read: the failure value while errors are silenced, the class
// library's registry error once they are not.
TEST_F(RegistryFixture, FailedReadsGiveTheirFailureValueOrRaise)
{
    const BYTE bytes[] = {1, 2, 3, 4};
    PutString(L"", L"Text", L"not a number");
    PutDword(L"", L"Number", 9);
    Put(L"", L"Bin", REG_BINARY, bytes, 4);
    // Errors are silenced by default, so no setting is needed here. Each failure value is also a
    // possible stored value: a 0 does not tell whether the read failed.
    TWinRegistry silent;
    EXPECT_EQ(silent.GetIntValue(Location, L"Text"), 0);
    EXPECT_EQ(silent.GetIntValue(Location, L"Missing"), 0);
    EXPECT_FALSE(silent.GetBooleanValue(Location, L"Text"));
    // The stored 9 is not converted: an integer value is no float, and 0 comes back. Likewise the
    // text reader does not turn the number into "9".
    EXPECT_EQ(silent.GetFloatValue(Location, L"Number"), 0);
    EXPECT_EQ(silent.GetFloatValue(Location, L"Bin"), 0); // four bytes are no double
    EXPECT_EQ(silent.GetDateTimeValue(Location, L"Text"), 0);
    EXPECT_EQ(silent.GetDateValue(Location, L"Missing"), 0);
    EXPECT_EQ(silent.GetTimeValue(Location, L"Number"), 0);
    EXPECT_EQ(silent.GetCurrencyValue(Location, L"Bin"), Currency{});
    EXPECT_EQ(silent.GetStringValue(Location, L"Number"), L"");
    EXPECT_EQ(silent.GetStringValue(Location, L"Missing"), L""); // no error even when raised
    // The empty text for a binary value is a silenced failure, as the matching line for the other
    // object shows by raising.
    EXPECT_EQ(silent.GetValueAsString(Location, L"Bin"), L"");

    // The same reads again on an object that raises. The differences from the first group are the
    // missing string, which gives empty text in both, and the unopenable key, which was not tried
    // there.
    TWinRegistry loud;
    loud.SetSilenceErrors(false);
    using Cl::SysUtils::ERegistryException;
    EXPECT_THROW(loud.GetIntValue(Location, L"Text"), ERegistryException);
    EXPECT_THROW(loud.GetIntValue(Location, L"Missing"), ERegistryException);
    EXPECT_THROW(loud.GetBooleanValue(Location, L"Text"), ERegistryException);
    EXPECT_THROW(loud.GetFloatValue(Location, L"Number"), ERegistryException);
    EXPECT_THROW(loud.GetFloatValue(Location, L"Bin"), ERegistryException);
    EXPECT_THROW(loud.GetDateTimeValue(Location, L"Text"), ERegistryException);
    EXPECT_THROW(loud.GetDateValue(Location, L"Missing"), ERegistryException);
    EXPECT_THROW(loud.GetTimeValue(Location, L"Number"), ERegistryException);
    EXPECT_THROW(loud.GetCurrencyValue(Location, L"Bin"), ERegistryException);
    EXPECT_THROW(loud.GetStringValue(Location, L"Number"), ERegistryException);
    EXPECT_EQ(loud.GetStringValue(Location, L"Missing"), L"");
    EXPECT_THROW(loud.GetValueAsString(Location, L"Bin"), ERegistryException);
    // An unopenable key is no error: just the failure value.
    EXPECT_EQ(loud.GetIntValue(At(L"NoKey"), L"Number"), 0);
    EXPECT_FALSE(loud.KeyExists(At(L"NoKey\\Deeper")));
    // The object stays usable after a raised error.
    EXPECT_EQ(loud.GetIntValue(Location, L"Number"), 9);
}

// Key names longer than the registry allows make the creation and the write fail inside the class
// library: swallowed while silenced, raised otherwise.
TEST_F(RegistryFixture, FailedCreationAndWriteGiveTheirFailureValueOrRaise)
{
    // A key name may have 255 characters and a value name 16383, so 300 and 20000 are past the
    // limits and the system itself refuses them.
    const std::wstring tooLong(300, L'k');
    const std::wstring hugeName(20000, L'v');
    PutString(L"Source", L"Value", L"v");
    TWinRegistry silent;
    EXPECT_FALSE(silent.CreateKey(At(tooLong)));
    // The copy cannot make its destination, so writing the first value fails.
    EXPECT_FALSE(silent.MoveKey(At(L"Source"), Path(tooLong), true));
    EXPECT_TRUE(RawKeyExists(L"Source"));
    EXPECT_NO_THROW(silent.WriteStringValue(Location, hugeName, L"x"));
    // The write returned normally, so this lookup is the sole sign that nothing was stored.
    EXPECT_FALSE(silent.GetValueExists(Location, hugeName));

    TWinRegistry loud;
    loud.SetSilenceErrors(false);
    EXPECT_THROW(loud.CreateKey(At(tooLong)), Cl::SysUtils::ERegistryException);
    EXPECT_THROW(loud.WriteStringValue(Location, hugeName, L"x"), Cl::SysUtils::ERegistryException);
    EXPECT_THROW(loud.WriteIntValue(Location, hugeName, 1), Cl::SysUtils::ERegistryException);
    // The exception leaves MoveKey before the source is deleted; the next check confirms it.
    EXPECT_THROW(loud.MoveKey(At(L"Source"), Path(tooLong), true), Cl::SysUtils::ERegistryException);
    EXPECT_TRUE(RawKeyExists(L"Source"));
    // An exception in the middle of a call must not spoil the object for the next creation.
    EXPECT_TRUE(loud.CreateKey(At(L"Fine")));
}

// ---- views --------------------------------------------------------------------------------------

TEST(RegistryViews, ModeAddsTheViewFlag)
{
    // Works below HKEY_LOCAL_MACHINE without the fixture, because SOFTWARE there has separate
    // 32-bit and 64-bit views while the current user's Software key is shared. The case therefore
    // removes its key itself.
    const std::wstring name = L"RegistryViews.ModeAddsTheViewFlag";
    const std::wstring key = L"SOFTWARE\\UninstallerTests\\" + name;
    // Where a 64-bit system keeps the 32-bit view of the key. Opening this path without a view
    // flag shows whether the flag took effect.
    const std::wstring redirected = L"SOFTWARE\\Wow6432Node\\UninstallerTests\\" + name;
    TWinRegistry registry;
    // Has to come first: the mode is unknown until WinModeLoaded determines it, and from then on
    // it stays loaded. The expected Windows64 ties this case to a 64-bit system.
    EXPECT_EQ(registry.RegistryMode(), TRegistryMode::Unloaded);
    EXPECT_TRUE(registry.WinModeLoaded());
    EXPECT_EQ(registry.RegistryMode(), TRegistryMode::Windows64);
    // Resetting does not go back to Unloaded: the mode read next is the system's own again.
    registry.ResetRegistryMode();
    EXPECT_EQ(registry.RegistryMode(), TRegistryMode::Windows64);

    registry.SetRegistryMode(TRegistryMode::Windows32);
    // Made one level at a time because CreateKey does not create parents. Both calls go to the
    // 32-bit view set just before.
    ASSERT_TRUE(registry.CreateKey(L"HKLM\\SOFTWARE\\UninstallerTests"));
    ASSERT_TRUE(registry.CreateKey(L"HKLM\\" + key));
    registry.WriteStringValue(L"HKLM\\" + key, L"View", L"32");
    HKEY raw;
    const bool in32 = RegOpenKeyExW(HKEY_LOCAL_MACHINE, redirected.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS;
    if (in32)
        RegCloseKey(raw);
    registry.SetRegistryMode(TRegistryMode::Windows64);
    // The same location now refers to the 64-bit view, where this key was not written. The answer
    // is stored and checked after the cleanup.
    const bool visibleIn64 = registry.GetValueExists(L"HKLM\\" + key, L"View");
    // Back to the 32-bit view, since the read and the deletion would otherwise miss the key and
    // leave it behind.
    registry.SetRegistryMode(TRegistryMode::Windows32);
    EXPECT_EQ(registry.GetStringValue(L"HKLM\\" + key, L"View"), L"32");
    registry.DeleteKey(L"HKLM\\" + key);
    EXPECT_TRUE(in32);
    EXPECT_FALSE(visibleIn64);
}

// ---- TQuickReg ----------------------------------------------------------------------------------

TEST_F(RegistryFixture, QuickRegShortcuts)
{
    // The shortcuts are static and need no registry object. The key comes first because the writes
    // below do not create it.
    EXPECT_TRUE(TQuickReg::CreateKey(At(L"Q")));
    EXPECT_TRUE(TQuickReg::KeyExists(At(L"Q")));
    EXPECT_TRUE(TQuickReg::WriteValue(At(L"Q"), L"S", L"text"));
    EXPECT_TRUE(TQuickReg::WriteValue(At(L"Q"), L"S2", std::wstring(L"more")));
    EXPECT_TRUE(TQuickReg::WriteValue(At(L"Q"), L"I", 12));
    EXPECT_TRUE(TQuickReg::WriteValue(At(L"Q"), L"B", true));
    // The result reports that the write worked, not the value written, so storing false also
    // returns true.
    EXPECT_TRUE(TQuickReg::WriteValue(At(L"Q"), L"Off", false));
    EXPECT_EQ(TQuickReg::GetStringValue(At(L"Q"), L"S"), L"text");
    EXPECT_EQ(TQuickReg::GetIntValue(At(L"Q"), L"I"), 12);
    // A boolean is stored as a four-byte number, the same form that TWinRegistry writes.
    EXPECT_EQ(RawType(L"Q", L"B"), std::make_pair(DWORD(REG_DWORD), DWORD(4)));
    EXPECT_TRUE(TQuickReg::GetBoolValue(At(L"Q"), L"B"));
    EXPECT_FALSE(TQuickReg::GetBoolValue(At(L"Q"), L"Off"));
    EXPECT_FALSE(TQuickReg::GetBoolValue(At(L"Q"), L"S")); // unreadable: silenced to false
    EXPECT_TRUE(TQuickReg::ValueExists(At(L"Q"), L"S"));
    // The value goes before its key, so that both deletions have something to remove.
    EXPECT_TRUE(TQuickReg::DeleteValue(At(L"Q"), L"S"));
    EXPECT_FALSE(TQuickReg::ValueExists(At(L"Q"), L"S"));
    EXPECT_TRUE(TQuickReg::DeleteKey(At(L"Q")));
    EXPECT_FALSE(TQuickReg::KeyExists(At(L"Q")));
}
