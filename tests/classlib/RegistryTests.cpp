/*
 * Checks TRegistry against the real Windows registry: what is written through it must come back
 * with the right type, size and error text. Each test runs in a fixture that creates and opens a
 * key named after the test, so bare names resolve below that key while it stays open. Opening
 * another key moves that base, and a test gets back with an absolute path, a backslash followed by
 * FKey. Some steps call the Windows API on the open handle, to store types directly or to
 * cross-check what TRegistry reports.
 */
#include "Cl.Registry.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Cl::Registry;
using Cl::SysUtils::ERegistryException;

namespace {

// No leading backslash, because the same text serves RegOpenKeyExW as a subkey path.
const std::wstring TestRoot = L"Software\\UninstallerTests";

// Google Test has a current test only while one is running, SetUp and TearDown included, so this
// must not be called from a static initializer. Test names are unique within the fixture, which
// keeps the keys apart.
std::wstring TestName()
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    return Cl::SysUtils::WideFromUtf8(info->name());
}

// Every test works below its own key, removed again afterwards, in both registry views.
class RegistryTest : public testing::Test {
protected:
    // Cleaning first matters: a run stopped before TearDown can leave names behind that would
    // upset checks for missing or listed ones. If the assertion fails, Google Test skips the test
    // body, so a body can rely on FKey being open.
    void SetUp() override
    {
        FKey = TestRoot + L"\\" + TestName();
        RemoveTestKeys();
        ASSERT_TRUE(FReg.OpenKey(FKey, true));
    }
    void TearDown() override
    {
        FReg.CloseKey();
        RemoveTestKeys();
    }
    // Covers two roots times two views, since a test may switch either. A combination that cannot
    // be opened is passed over silently, be it for a missing key or missing rights. Only the
    // current test's subkey is deleted; TestRoot itself stays.
    void RemoveTestKeys()
    {
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE})
            for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
                Cl::Handles::TRegKey key;
                if (RegOpenKeyExW(root, TestRoot.c_str(), 0, KEY_ALL_ACCESS | view, key.Receive()) == ERROR_SUCCESS)
                    RegDeleteTreeW(key.Get(), TestName().c_str());
            }
    }
    // Turns an expected exception into text that can be compared. An action that does not throw
    // gives "(no error)", which then shows in the failed comparison; an exception of another type
    // passes through and fails the test.
    template <class F> static std::wstring MessageOf(F action)
    {
        try {
            action();
        } catch (const ERegistryException& e) {
            return e.Message();
        }
        return L"(no error)";
    }

    std::wstring FKey;
    TRegistry FReg;
};

// The registry promises no order for enumerated names, so lists are sorted before they are
// compared.
std::vector<std::wstring> Sorted(std::vector<std::wstring> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

// Values are checked first through the matching Read methods, then by stored type and size. The
// second pass is needed because kinds share storage forms: a boolean is stored as an integer, and
// floats, dates and currency as 8 raw bytes.
TEST_F(RegistryTest, TypedValuesRoundTripWithTheirStorageTypes)
{
    // The 0 and the 255 would expose code that stops at a terminator or treats bytes as signed.
    const std::uint8_t bytes[] = {1, 2, 0, 255, 7};
    FReg.WriteString(L"Str", L"Quills \u00e9t\u00e9");
    FReg.WriteExpandString(L"Exp", L"%TEMP%\\x");
    FReg.WriteInteger(L"Int", -123456);
    FReg.WriteInt64(L"I64", -9000000000123LL);
    FReg.WriteBool(L"BoolT", true);
    FReg.WriteBool(L"BoolF", false);
    // 2.75 and 46000.25 have exact binary forms, so they can be compared with plain equality after
    // reading.
    FReg.WriteFloat(L"Flt", 2.75);
    FReg.WriteDateTime(L"When", 46000.25);
    FReg.WriteCurrency(L"Money", TCurrency{-123456789});
    FReg.WriteBinaryData(L"Bin", bytes, sizeof bytes);

    EXPECT_EQ(FReg.ReadString(L"Str"), L"Quills \u00e9t\u00e9");
    EXPECT_EQ(FReg.ReadString(L"Exp"), L"%TEMP%\\x") << "expandable strings are read unexpanded";
    EXPECT_EQ(FReg.ReadInteger(L"Int"), -123456);
    EXPECT_EQ(FReg.ReadInt64(L"I64"), -9000000000123LL);
    EXPECT_TRUE(FReg.ReadBool(L"BoolT"));
    EXPECT_FALSE(FReg.ReadBool(L"BoolF"));
    EXPECT_EQ(FReg.ReadInteger(L"BoolT"), 1);
    EXPECT_EQ(FReg.ReadFloat(L"Flt"), 2.75);
    EXPECT_EQ(FReg.ReadDateTime(L"When"), 46000.25);
    EXPECT_EQ(FReg.ReadCurrency(L"Money"), TCurrency{-123456789});
    EXPECT_EQ(FReg.ReadBinaryData(L"Bin"), std::vector<std::uint8_t>(std::begin(bytes), std::end(bytes)));
    std::uint8_t buffer[8] = {};
    // The result is the number of bytes stored, 5, and not the 8 that the buffer could hold.
    EXPECT_EQ(FReg.ReadBinaryData(L"Bin", buffer, sizeof buffer), 5);
    EXPECT_EQ(buffer[3], 255);

    const struct {
        const wchar_t* name;
        TRegDataType type;
        DWORD systemType;
        // Size in bytes. Strings include their terminator: %TEMP%\x has 8 characters, so (8 + 1) *
        // 2 = 18.
        int size;
    } stored[] = {
        {L"Str", TRegDataType::rdString, REG_SZ, 11 * 2},  {L"Exp", TRegDataType::rdExpandString, REG_EXPAND_SZ, 9 * 2},
        {L"Int", TRegDataType::rdInteger, REG_DWORD, 4},   {L"I64", TRegDataType::rdInt64, REG_QWORD, 8},
        {L"BoolT", TRegDataType::rdInteger, REG_DWORD, 4}, {L"Flt", TRegDataType::rdBinary, REG_BINARY, 8},
        {L"When", TRegDataType::rdBinary, REG_BINARY, 8},  {L"Bin", TRegDataType::rdBinary, REG_BINARY, 5},
        {L"Money", TRegDataType::rdBinary, REG_BINARY, 8},
    };
    for (const auto& s : stored) {
        EXPECT_EQ(FReg.GetDataType(s.name), s.type) << s.name;
        EXPECT_EQ(FReg.GetDataSize(s.name), s.size) << s.name;
        EXPECT_TRUE(FReg.ValueExists(s.name)) << s.name;
        DWORD type = 0;
        // Asks Windows directly, so the storage type is checked without TRegistry's own mapping.
        // With null for data and size, the call reports only the type.
        EXPECT_EQ(RegQueryValueExW(FReg.CurrentKey(), s.name, nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
        EXPECT_EQ(type, s.systemType) << s.name;
    }
    EXPECT_EQ(FReg.GetDataType(L"Missing"), TRegDataType::rdUnknown);
    // A missing value gives -1, because 0 is the size of a value that exists but is empty.
    EXPECT_EQ(FReg.GetDataSize(L"Missing"), -1);
    EXPECT_FALSE(FReg.ValueExists(L"Missing"));
}

// Typed reads do not convert: the string "12" is no integer, and a dword is not widened for a
// 64-bit read. A missing integer or float raises the same error as a wrong type, while missing
// strings and binary data read as empty.
TEST_F(RegistryTest, WrongTypeAndMissingValuesRaiseTheDataTypeError)
{
    FReg.WriteString(L"Str", L"12");
    FReg.WriteInteger(L"Int", 12);
    FReg.WriteInt64(L"I64", 12);
    FReg.WriteFloat(L"Flt", 1.0);
    const std::uint8_t three[3] = {1, 2, 3};
    // Stored as binary, like a float or a currency, but 3 bytes long instead of 8, so it tests the
    // length check apart from the type check.
    FReg.WriteBinaryData(L"Short", three, 3);

    const struct {
        const char* what;
        // Kept as a callable so that the read runs inside MessageOf and not while the table is
        // built.
        std::function<void()> read;
        const wchar_t* expected;
    } cases[] = {
        {"integer from a string", [&] { FReg.ReadInteger(L"Str"); }, L"Invalid data type for 'Str'"},
        {"missing integer", [&] { FReg.ReadInteger(L"Nope"); }, L"Invalid data type for 'Nope'"},
        {"integer from a qword", [&] { FReg.ReadInteger(L"I64"); }, L"Invalid data type for 'I64'"},
        {"qword from a dword", [&] { FReg.ReadInt64(L"Int"); }, L"Invalid data type for 'Int'"},
        {"bool from a string", [&] { FReg.ReadBool(L"Str"); }, L"Invalid data type for 'Str'"},
        {"float from a dword", [&] { FReg.ReadFloat(L"Int"); }, L"Invalid data type for 'Int'"},
        {"float from 3 bytes", [&] { FReg.ReadFloat(L"Short"); }, L"Invalid data type for 'Short'"},
        {"missing float", [&] { FReg.ReadFloat(L"Nope"); }, L"Invalid data type for 'Nope'"},
        {"currency from a dword", [&] { FReg.ReadCurrency(L"Int"); }, L"Invalid data type for 'Int'"},
        {"currency from 3 bytes", [&] { FReg.ReadCurrency(L"Short"); }, L"Invalid data type for 'Short'"},
        {"string from a dword", [&] { FReg.ReadString(L"Int"); }, L"Invalid data type for 'Int'"},
        {"binary from a string", [&] { FReg.ReadBinaryData(L"Str"); }, L"Invalid data type for 'Str'"},
        {"binary into a small buffer",
         [&] {
             // Two bytes cannot hold the stored three; the read raises an error instead of
             // returning a truncated value.
             std::uint8_t two[2];
             FReg.ReadBinaryData(L"Short", two, 2);
         },
         L"Invalid data type for 'Short'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MessageOf(c.read), c.expected) << c.what;

    EXPECT_EQ(FReg.ReadString(L"Nope"), L"") << "a missing string reads as empty";
    EXPECT_TRUE(FReg.ReadBinaryData(L"Nope").empty());
}

TEST_F(RegistryTest, ReadOnlyKeysRefuseWritesAndBadKeysAreNotCreated)
{
    FReg.WriteInteger(L"Int", 5);
    FReg.CreateKey(L"Sub");
    FReg.CloseKey();
    // Full access is set here, yet OpenKeyReadOnly below narrows the mask to KEY_READ while
    // keeping the view flag.
    FReg.SetAccess(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    ASSERT_TRUE(FReg.OpenKeyReadOnly(FKey));
    EXPECT_EQ(FReg.Access(), static_cast<std::uint32_t>(KEY_READ | KEY_WOW64_64KEY));
    EXPECT_EQ(FReg.ReadInteger(L"Int"), 5);
    EXPECT_EQ(MessageOf([&] { FReg.WriteInteger(L"Int", 6); }), L"Failed to set data for 'Int'");
    EXPECT_TRUE(FReg.KeyExists(L"Sub"));
    // The refused write must leave the old value in place.
    EXPECT_EQ(FReg.ReadInteger(L"Int"), 5);

    FReg.CloseKey();
    EXPECT_EQ(MessageOf([&] { FReg.WriteString(L"X", L"y"); }), L"Failed to set data for 'X'")
        << "writing without an open key";

    // Key names are limited to 255 characters.
    const std::wstring tooLong(300, L'k');
    EXPECT_EQ(MessageOf([&] { FReg.CreateKey(tooLong); }), L"Failed to create key " + tooLong);
}

TEST_F(RegistryTest, KeyNamesAreRelativeToTheOpenKeyUnlessTheyStartWithABackslash)
{
    EXPECT_EQ(FReg.CurrentPath(), FKey);
    // Creates the missing parents on the way, and FKey stays the open key, as the relative checks
    // after it show.
    EXPECT_TRUE(FReg.CreateKey(L"A\\B\\C"));
    EXPECT_TRUE(FReg.KeyExists(L"A\\B"));
    EXPECT_TRUE(FReg.KeyExists(L"\\" + FKey + L"\\A\\B\\C"));
    EXPECT_FALSE(FReg.KeyExists(L"\\A\\B")) << "absolute names start at the root key";

    // Relative opens add up, so from here on the order of calls decides what a bare name means.
    ASSERT_TRUE(FReg.OpenKey(L"A", false));
    EXPECT_EQ(FReg.CurrentPath(), FKey + L"\\A");
    ASSERT_TRUE(FReg.OpenKey(L"B", false));
    EXPECT_EQ(FReg.CurrentPath(), FKey + L"\\A\\B");
    EXPECT_TRUE(FReg.HasSubKeys());
    EXPECT_FALSE(FReg.OpenKey(L"Missing", false));
    EXPECT_EQ(FReg.CurrentPath(), FKey + L"\\A\\B") << "a failed open keeps the open key";

    // CurrentPath leaves out the leading backslash even when the key was opened with one.
    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey, false));
    EXPECT_EQ(FReg.CurrentPath(), FKey);

    // A trailing backslash names the same key.
    EXPECT_TRUE(FReg.KeyExists(L"A\\B\\"));
    ASSERT_TRUE(FReg.OpenKey(L"A\\B\\", false));
    EXPECT_TRUE(FReg.KeyExists(L"C"));
    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey + L"\\", false));
    // Works only because FKey was reopened above; from inside B this name would be looked up below
    // B. C goes together with its parent.
    EXPECT_TRUE(FReg.DeleteKey(L"A\\B\\"));
    EXPECT_FALSE(FReg.KeyExists(L"A\\B"));
    EXPECT_TRUE(FReg.KeyExists(L"A"));

    FReg.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_EQ(FReg.CurrentKey(), nullptr) << "changing the root closes the key";
    EXPECT_EQ(FReg.CurrentPath(), L"");
}

TEST_F(RegistryTest, KeyAndValueNamesAreListed)
{
    FReg.CreateKey(L"K1");
    FReg.CreateKey(L"K2\\Deeper");
    FReg.WriteString(L"V1", L"a");
    FReg.WriteInteger(L"V2", 1);
    // An empty name addresses the key's default value, which is listed as an empty string and
    // sorts first.
    FReg.WriteString(L"", L"default");
    // The old entry shows that listing replaces the vector's content instead of appending to it.
    std::vector<std::wstring> names{L"stale"};
    FReg.GetKeyNames(names);
    // Only direct children are listed, so Deeper does not appear.
    EXPECT_EQ(Sorted(names), (std::vector<std::wstring>{L"K1", L"K2"}));
    FReg.GetValueNames(names);
    EXPECT_EQ(Sorted(names), (std::vector<std::wstring>{L"", L"V1", L"V2"}));
    ASSERT_TRUE(FReg.OpenKey(L"K1", false));
    EXPECT_FALSE(FReg.HasSubKeys());
    // The vector still holds three value names here, so the empty result proves that it is cleared
    // for a key without subkeys.
    FReg.GetKeyNames(names);
    EXPECT_TRUE(names.empty());
    FReg.GetValueNames(names);
    EXPECT_TRUE(names.empty());
}

TEST_F(RegistryTest, DeleteKeyRemovesTheWholeSubtree)
{
    FReg.CreateKey(L"Tree\\A\\B\\C");
    FReg.CreateKey(L"Tree\\D");
    ASSERT_TRUE(FReg.OpenKey(L"Tree\\A\\B", false));
    FReg.WriteString(L"V", L"x");
    // Back to FKey, because Tree would otherwise be looked up below Tree\A\B.
    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey, false));

    EXPECT_TRUE(FReg.DeleteKey(L"Tree"));
    EXPECT_FALSE(FReg.KeyExists(L"Tree"));
    EXPECT_FALSE(FReg.DeleteKey(L"Tree")) << "deleting a missing key fails quietly";
    EXPECT_FALSE(FReg.DeleteKey(L"NoParent\\Child"));

    FReg.CreateKey(L"Abs\\Inner");
    EXPECT_TRUE(FReg.DeleteKey(L"\\" + FKey + L"\\Abs"));
    EXPECT_FALSE(FReg.KeyExists(L"Abs"));
    EXPECT_TRUE(FReg.KeyExists(L"\\" + FKey)) << "only the named key goes";
}

TEST_F(RegistryTest, MoveKeyCopiesValuesAndSubkeysThenDeletesTheOldKey)
{
    const std::uint8_t blob[] = {9, 8, 7};
    // Creating the deepest key also creates Old and Sub, so the next open can pass false.
    ASSERT_TRUE(FReg.OpenKey(L"Old\\Sub\\Leaf", true));
    FReg.WriteString(L"Deep", L"leaf value");
    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey + L"\\Old", false));
    FReg.WriteString(L"S", L"text");
    FReg.WriteExpandString(L"E", L"%PATH%");
    FReg.WriteInteger(L"I", 42);
    // This number needs more than 32 bits, so a copy squeezed through a dword would lose it.
    FReg.WriteInt64(L"Q", 1LL << 40);
    FReg.WriteBinaryData(L"B", blob, sizeof blob);
    // A multi-string ends with an extra zero. The literal's own terminator supplies it: 9
    // characters, 18 bytes, all counted by sizeof.
    const wchar_t multi[] = L"one\0two\0";
    ASSERT_EQ(
        RegSetValueExW(FReg.CurrentKey(), L"M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi),
        ERROR_SUCCESS);
    // An empty value of type REG_NONE is an edge case for copying: both its type and its size of 0
    // must survive.
    ASSERT_EQ(RegSetValueExW(FReg.CurrentKey(), L"N", 0, REG_NONE, nullptr, 0), ERROR_SUCCESS);
    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey, false));

    EXPECT_TRUE(FReg.MoveKey(L"Old", L"New", true));
    EXPECT_FALSE(FReg.KeyExists(L"Old"));
    ASSERT_TRUE(FReg.OpenKey(L"New", false));
    EXPECT_EQ(FReg.ReadString(L"S"), L"text");
    EXPECT_EQ(FReg.GetDataType(L"E"), TRegDataType::rdExpandString);
    EXPECT_EQ(FReg.ReadInteger(L"I"), 42);
    EXPECT_EQ(FReg.ReadInt64(L"Q"), 1LL << 40);
    EXPECT_EQ(FReg.ReadBinaryData(L"B"), std::vector<std::uint8_t>(std::begin(blob), std::end(blob)));
    const TRegRawValue m = FReg.ReadRawData(L"M");
    EXPECT_EQ(m.Type, static_cast<std::uint32_t>(REG_MULTI_SZ));
    EXPECT_EQ(m.Data.size(), sizeof multi);
    EXPECT_EQ(FReg.ReadRawData(L"N").Type, static_cast<std::uint32_t>(REG_NONE));
    EXPECT_EQ(FReg.GetDataSize(L"N"), 0);
    ASSERT_TRUE(FReg.OpenKey(L"Sub\\Leaf", false));
    EXPECT_EQ(FReg.ReadString(L"Deep"), L"leaf value");

    ASSERT_TRUE(FReg.OpenKey(L"\\" + FKey, false));
    EXPECT_TRUE(FReg.MoveKey(L"New", L"Copy", false));
    EXPECT_TRUE(FReg.KeyExists(L"New")) << "without deletion the source stays";
    EXPECT_TRUE(FReg.KeyExists(L"Copy\\Sub\\Leaf"));
    // With the delete flag set, this also checks that a refused move does not delete its source.
    EXPECT_FALSE(FReg.MoveKey(L"New", L"Copy", true)) << "an existing target is not overwritten";
    EXPECT_TRUE(FReg.KeyExists(L"New"));
    // Registry names ignore case, so new\Inside lies inside New. Without a caseless check the copy
    // would land in the very tree that is to be deleted.
    EXPECT_FALSE(FReg.MoveKey(L"New", L"new\\Inside", true)) << "a key cannot move into itself";
    EXPECT_FALSE(FReg.KeyExists(L"New\\Inside"));
    EXPECT_TRUE(FReg.KeyExists(L"New\\Sub\\Leaf"));
    EXPECT_FALSE(FReg.MoveKey(L"Missing", L"Other", true));
    EXPECT_FALSE(FReg.KeyExists(L"Other"));
}

TEST_F(RegistryTest, GetDataAsStringConvertsEveryType)
{
    // Each byte becomes two upper-case hex digits, so 0x0A keeps its leading zero.
    const std::uint8_t blob[] = {0x0A, 0xFF, 0x00};
    FReg.WriteString(L"S", L"text");
    FReg.WriteExpandString(L"E", L"%X%");
    FReg.WriteInteger(L"I", -5);
    FReg.WriteInt64(L"Q", 1234567890123LL);
    FReg.WriteBinaryData(L"B", blob, sizeof blob);
    FReg.WriteString(L"Empty", L"");
    const wchar_t multi[] = L"one\0two\0";
    RegSetValueExW(FReg.CurrentKey(), L"M", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(multi), sizeof multi);

    const struct {
        const wchar_t* name;
        const wchar_t* plain;
        // The prefix tells an empty string, "String:", from a missing value, which gives empty
        // text in both forms.
        const wchar_t* prefixed;
    } cases[] = {
        {L"S", L"text", L"String:text"},     {L"E", L"%X%", L"ExpandString:%X%"},
        {L"I", L"-5", L"Integer:-5"},        {L"Q", L"1234567890123", L"Int64:1234567890123"},
        {L"B", L"0AFF00", L"Binary:0AFF00"}, {L"M", L"one\r\ntwo", L"MultiString:one\r\ntwo"},
        {L"Empty", L"", L"String:"},         {L"Missing", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FReg.GetDataAsString(c.name), c.plain);
        EXPECT_EQ(FReg.GetDataAsString(c.name, true), c.prefixed);
    }
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue)
{
    FReg.WriteString(L"A", L"1");
    FReg.WriteString(L"B", L"2");
    EXPECT_TRUE(FReg.DeleteValue(L"A"));
    // Deleting a value that is already gone returns false and does not throw.
    EXPECT_FALSE(FReg.DeleteValue(L"A"));
    EXPECT_FALSE(FReg.ValueExists(L"A"));
    EXPECT_TRUE(FReg.ValueExists(L"B"));
}

// Relies on 64-bit Windows keeping two views of Software under HKEY_LOCAL_MACHINE, where creating
// keys normally takes administrator rights. The same path holds 32 in one view and 64 in the
// other, so a mixed-up view shows in the number read.
TEST_F(RegistryTest, TheViewFlagSelectsTheRegistryViewOfEveryOperation)
{
    const std::wstring key = FKey + L"\\Viewed";
    TRegistry reg32(KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    reg32.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(reg32.OpenKey(key, true));
    reg32.WriteInteger(L"Bits", 32);
    reg32.CloseKey();

    TRegistry reg64(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    reg64.SetRootKey(HKEY_LOCAL_MACHINE);
    EXPECT_FALSE(reg64.KeyExists(key)) << "the 32-bit view's key is not in the 64-bit view";
    // The 64-bit view shows the 32-bit keys below Wow6432Node, so this finds the same key by its
    // other path.
    EXPECT_TRUE(reg64.KeyExists(L"Software\\Wow6432Node\\UninstallerTests\\" + TestName() + L"\\Viewed"));
    EXPECT_TRUE(reg32.KeyExists(key));

    ASSERT_TRUE(reg64.OpenKey(key, true));
    reg64.WriteInteger(L"Bits", 64);
    reg64.CloseKey();
    ASSERT_TRUE(reg32.OpenKeyReadOnly(key));
    EXPECT_EQ(reg32.ReadInteger(L"Bits"), 32);
    reg32.CloseKey();

    // Restores full rights for the delete, after OpenKeyReadOnly narrowed the access mask.
    reg32.SetAccess(KEY_ALL_ACCESS | KEY_WOW64_32KEY);
    EXPECT_TRUE(reg32.DeleteKey(key));
    EXPECT_FALSE(reg32.KeyExists(key));
    EXPECT_TRUE(reg64.KeyExists(key)) << "deleting in one view leaves the other";
    ASSERT_TRUE(reg64.OpenKeyReadOnly(key));
    EXPECT_EQ(reg64.ReadInteger(L"Bits"), 64);
}
