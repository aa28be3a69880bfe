/*
 * Checks command line splitting, the parameter functions built on the same rules, and environment
 * access. SplitCommandLine is first held to fixed lines and then serves as the reference for
 * ParamCount and ParamStr on this process's real command line. The environment test changes the
 * process's own environment and ends by removing its variable.
 */
#include "Cl.System.h"

#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

using namespace Cl::System;

namespace {

using TParams = std::vector<std::wstring>;

} // namespace

// Quotes only switch separators off and on and are dropped, so a"b c"d gives ab cd. A backslash
// escapes nothing, unlike in CommandLineToArgvW: \"x\" gives \x\. An empty pair of quotes still
// makes an empty parameter.
TEST(System, SplitCommandLineFollowsTheClassLibraryRules)
{
    const struct {
        // One literal is split after \x01 because a d right behind it would be read as another hex
        // digit.
        const wchar_t* line;
        TParams params;
    } cases[] = {
        {L"prog a b", {L"prog", L"a", L"b"}},
        {L"prog   a\tb\r\nc\x01"
         L"d",
         {L"prog", L"a", L"b", L"c", L"d"}},
        {L"  prog  ", {L"prog"}},
        {L"\"C:\\Program Files\\Ondaline\\uninstaller.exe\" -silent",
         {L"C:\\Program Files\\Ondaline\\uninstaller.exe", L"-silent"}},
        {L"prog a\"b c\"d", {L"prog", L"ab cd"}},
        {L"prog pre\"mid\"post x", {L"prog", L"premidpost", L"x"}},
        {L"prog \"C:\\dir\\\" next", {L"prog", L"C:\\dir\\", L"next"}},
        {L"prog C:\\dir\\", {L"prog", L"C:\\dir\\"}},
        {L"prog \\\"x\\\"", {L"prog", L"\\x\\"}},
        {L"prog \\\\\"a b\"", {L"prog", L"\\\\a b"}},
        {L"prog \"\" b", {L"prog", L"", L"b"}},
        {L"prog \"\" \"\"", {L"prog", L"", L""}},
        {L"prog \"\"\"\"", {L"prog", L""}},
        {L"prog \"\"a", {L"prog", L"a"}},
        {L"prog \"a\"\"b\"", {L"prog", L"ab"}},
        {L"prog \"unbalanced rest  of\tline", {L"prog", L"unbalanced rest  of\tline"}},
        {L"prog -a\"", {L"prog", L"-a"}},
        {L"prog /HELP -keep-app-data", {L"prog", L"/HELP", L"-keep-app-data"}},
        {L"prog \u00e9t\u00e9 \u4e2d", {L"prog", L"\u00e9t\u00e9", L"\u4e2d"}},
        {L"", {}},
        {L" \t ", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitCommandLine(c.line), c.params) << Cl::SysUtils::Utf8FromWide(c.line);
}

TEST(System, ParamStrSplitsThisProcessesCommandLine)
{
    const TParams all = SplitCommandLine(GetCommandLineW());
    ASSERT_FALSE(all.empty());
    // Asserted, since the loop below uses ParamCount as the bound for indexing all.
    ASSERT_EQ(ParamCount(), static_cast<int>(all.size()) - 1);
    for (int i = 1; i <= ParamCount(); ++i)
        EXPECT_EQ(ParamStr(i), all[static_cast<size_t>(i)]);
    EXPECT_EQ(ParamStr(ParamCount() + 1), L"");
    EXPECT_EQ(ParamStr(-1), L"");

    // ParamStr(0) is the module's full path, not the command line's first word.
    const std::wstring self = ParamStr(0);
    EXPECT_EQ(self, GetModuleName());
    ASSERT_GT(self.size(), 3u);
    EXPECT_EQ(self.substr(1, 2), L":\\");
    EXPECT_NE(self.find(L"test_classlib.exe"), std::wstring::npos);
    // A failed lookup returns INVALID_FILE_ATTRIBUTES, which has every bit set, so this also fails
    // when the file does not exist.
    EXPECT_EQ(GetFileAttributesW(self.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(System, EnvironmentVariablesAreSetReadAndRemoved)
{
    const std::wstring name = L"UNINSTALLER_TEST_VARIABLE";
    EXPECT_EQ(GetEnvironmentVariable(name), L"");
    ASSERT_TRUE(SetEnvironmentVariable(name, L"value \u00e9"));
    EXPECT_EQ(GetEnvironmentVariable(name), L"value \u00e9");
    EXPECT_EQ(GetEnvironmentVariable(L"uninstaller_test_variable"), L"value \u00e9") << "names ignore case";

    const std::wstring longValue(5000, L'v');
    ASSERT_TRUE(SetEnvironmentVariable(name, longValue));
    EXPECT_EQ(GetEnvironmentVariable(name), longValue);

    ASSERT_TRUE(SetEnvironmentVariable(name, L""));
    EXPECT_EQ(GetEnvironmentVariable(name), L"");
    // An existing but empty variable would return 1 here, for the terminator; the wrapper's empty
    // string cannot tell the two apart.
    EXPECT_EQ(GetEnvironmentVariableW(name.c_str(), nullptr, 0), 0u) << "the variable is gone";
}
