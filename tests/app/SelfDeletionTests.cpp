/*
 * Compares the arguments that SelfDeletionParameters builds for cmd.exe, with which a program can
 * have its own executable deleted after it has ended. The tests look at the returned text alone;
 * no command is run and no file is touched. An accepted path gives a command that waits, deletes
 * the file and, if a folder was passed as well, removes that folder afterwards. A refused path or
 * folder gives an empty optional instead of an escaped command.
 */
#include "InstallerConfig.h"

#include "Cl.SysUtils.h"

#include <gtest/gtest.h>

using App::SelfDeletionParameters;
using Cl::SysUtils::Utf8FromWide;

TEST(SelfDeletion, WaitsThenDeletesTheQuotedPath)
{
    // cmd drops the first and the last quotation mark after /c and keeps the pair around the path.
    // Inside that pair spaces, parentheses, semicolons, commas and equals signs are plain
    // characters, so these paths are accepted unchanged.
    const struct {
        const wchar_t* path;
        const wchar_t* parameters;
    } cases[] = {
        {L"C:\\Users\\Ann\\AppData\\Local\\Temp\\uninstaller_temp.exe",
         L"/c \"timeout /t 3 && del \"C:\\Users\\Ann\\AppData\\Local\\Temp\\uninstaller_temp.exe\"\""},
        {L"C:\\Program Files (x86)\\Quills Ondaline\\uninstaller.exe",
         L"/c \"timeout /t 3 && del \"C:\\Program Files (x86)\\Quills Ondaline\\uninstaller.exe\"\""},
        {L"\\\\server\\share\\tools\\u.exe", L"/c \"timeout /t 3 && del \"\\\\server\\share\\tools\\u.exe\"\""},
        {L"C:\\Users\\Zo\u00EB; O'Brien=1,2\\u.exe",
         L"/c \"timeout /t 3 && del \"C:\\Users\\Zo\u00EB; O'Brien=1,2\\u.exe\"\""},
    };
    for (const auto& c : cases) {
        const std::optional<std::wstring> parameters = SelfDeletionParameters(c.path);
        // Stops the test here on an empty result, because the next line dereferences the optional.
        ASSERT_TRUE(parameters.has_value()) << Utf8FromWide(c.path);
        EXPECT_EQ(*parameters, c.parameters);
    }
}

TEST(SelfDeletion, RemovesTheCopysOwnFolderAfterTheCopy)
{
    const std::wstring folder =
        L"C:\\Users\\Ann\\AppData\\Local\\Temp\\uninstaller_temp.0123456789abcdef0123456789abcdef";
    // The order matters: rd without /s removes an empty folder only, so the copy has to be deleted
    // first, and && runs rd only after del reported success.
    const std::optional<std::wstring> parameters = SelfDeletionParameters(folder + L"\\uninstaller_temp.exe", folder);
    ASSERT_TRUE(parameters.has_value());
    EXPECT_EQ(*parameters,
              L"/c \"timeout /t 3 && del \"" + folder + L"\\uninstaller_temp.exe\" && rd \"" + folder + L"\"\"");
    // The folder passes the same checks as the executable.
    for (const wchar_t* unsafe : {L"C:\\Temp\\%TEMP%", L"C:\\Temp\\a&b", L"Temp\\copy", L"C:\\Temp\\a\"b"})
        EXPECT_FALSE(SelfDeletionParameters(L"C:\\Temp\\u.exe", unsafe).has_value()) << Utf8FromWide(unsafe);
}

TEST(SelfDeletion, RefusesAnyPathCmdWouldInterpret)
{
    // Besides cmd's special characters this covers control characters and paths that depend on the
    // current drive or folder, such as "C:u.exe". The 0x7f literal is split in two because the hex
    // escape would otherwise take the following b as another digit.
    for (const wchar_t* path : {
             L"C:\\Temp\\a\"& calc & \"\\u.exe", // ends the quotation and runs another command
             L"C:\\Temp\\%USERPROFILE%\\u.exe",  // expanded even inside quotation marks
             L"C:\\Temp\\a^b\\u.exe",
             L"C:\\Temp\\a&b\\u.exe",
             L"C:\\Temp\\a|b\\u.exe",
             L"C:\\Temp\\a<b\\u.exe",
             L"C:\\Temp\\a>b\\u.exe",
             L"C:\\Temp\\a!PATH!b\\u.exe", // delayed expansion
             L"C:\\Temp\\*.exe",           // del would take a wildcard
             L"C:\\Temp\\u?.exe",
             L"\\\\?\\C:\\Temp\\u.exe",
             L"C:\\Temp\\a\tb\\u.exe",
             L"C:\\Temp\\a\nb\\u.exe",
             L"C:\\Temp\\a\rb\\u.exe",
             L"C:\\Temp\\a\x7f"
             L"b\\u.exe",
             L"uninstaller.exe", // relative: deletes whatever the current folder holds
             L"\\Temp\\u.exe",
             L"C:u.exe",
             L"",
         }) {
        EXPECT_FALSE(SelfDeletionParameters(path).has_value()) << Utf8FromWide(path);
    }
}
