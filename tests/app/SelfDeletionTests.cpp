// The self-deletion command: what it names, where it runs, and (run for real through the system's
// cmd) that it waits for a file that cannot be deleted yet and then removes it and its folder.
#include "InstallerConfig.h"
#include "TempCopyFolder.h"

#include "Cl.SysUtils.h"
#include "Scratch.h"
#include "Tarn.Console.h"

#include <gtest/gtest.h>

using App::SelfDeletionCommand;
using App::TSelfDeletion;
using Cl::SysUtils::Utf8FromWide;

namespace {

const std::wstring System = L"C:\\windows\\system32";
const std::wstring Hex = L"uninstaller_temp.0123456789abcdef0123456789abcdef";

std::wstring Attempts(const std::wstring& attempt)
{
    return L"/q /d /s /c \"for /l %i in (1,1,60) do (" + attempt + L")\"";
}

std::wstring SystemFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = GetSystemDirectoryW(buffer, MAX_PATH + 1);
    return std::wstring(buffer, length);
}

} // namespace

TEST(SelfDeletion, ATemporaryCopyIsNamedOnlyByTheNamesTheProgramMade)
{
    // Temporary folders whose names cmd would read as variables, separators, escapes and wildcards:
    // the command runs in them and never holds their path.
    for (const wchar_t* temp : {L"C:\\Users\\Ann\\AppData\\Local\\Temp", L"C:\\Users\\A!n&n ^%TEMP%\\Temp",
                                L"C:\\Users\\Zo\u00EB; O'Brien=1,2\\Temp"}) {
        const std::wstring folder = std::wstring(temp) + L"\\" + Hex;
        const std::optional<TSelfDeletion> deletion = SelfDeletionCommand(folder + L"\\uninstaller_temp.exe", System);
        ASSERT_TRUE(deletion.has_value()) << Utf8FromWide(temp);
        EXPECT_EQ(deletion->Directory, std::wstring(temp) + L"\\");
        EXPECT_EQ(deletion->Parameters,
                  Attempts(L"del /f /q \"" + Hex + L"\\uninstaller_temp.exe\" \"" + Hex +
                           L"\\uninstaller_first.exe\" 2>nul & rd \"" + Hex + L"\" 2>nul & if exist \"" + Hex +
                           L"\" \"C:\\windows\\system32\\timeout.exe\" /t 1 /nobreak >nul"));
    }
}

TEST(SelfDeletion, AnyOtherExecutableIsNamedByItsFileNameInItsFolder)
{
    const struct {
        const wchar_t* path;
        const wchar_t* directory;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Quills Ondaline\\uninstaller.exe", L"C:\\Program Files (x86)\\Quills Ondaline\\",
         L"uninstaller.exe"},
        {L"C:\\Temp\\%USERPROFILE%\\a&b\\u.exe", L"C:\\Temp\\%USERPROFILE%\\a&b\\", L"u.exe"},
        // A copy's name outside a folder of the copies' name removes no folder.
        {L"C:\\Temp\\uninstaller_temp.0011\\uninstaller_temp.exe", L"C:\\Temp\\uninstaller_temp.0011\\",
         L"uninstaller_temp.exe"},
        {L"C:\\Temp\\u.exe", L"C:\\Temp\\", L"u.exe"},
    };
    for (const auto& c : cases) {
        const std::optional<TSelfDeletion> deletion = SelfDeletionCommand(c.path, System);
        ASSERT_TRUE(deletion.has_value()) << Utf8FromWide(c.path);
        EXPECT_EQ(deletion->Directory, c.directory);
        const std::wstring name = c.name;
        EXPECT_EQ(deletion->Parameters, Attempts(L"del /f /q \"" + name + L"\" 2>nul & if exist \"" + name +
                                                 L"\" \"C:\\windows\\system32\\timeout.exe\" /t 1 /nobreak >nul"));
    }
}

TEST(SelfDeletion, RefusesWhatCmdWouldInterpretOrCannotRunIn)
{
    for (const wchar_t* path : {
             L"C:\\Temp\\a\"& calc & \".exe", // ends the quotation and runs another command
             L"C:\\Temp\\%USERPROFILE%.exe",  // expanded even inside quotation marks
             L"C:\\Temp\\a^b.exe",
             L"C:\\Temp\\a&b.exe",
             L"C:\\Temp\\a!PATH!b.exe", // delayed expansion
             L"C:\\Temp\\*.exe",        // del would take a wildcard
             L"C:\\Temp\\u?.exe",
             L"C:\\Temp\\a\tb.exe",
             L"\\\\server\\share\\tools\\u.exe", // cmd works in the Windows folder instead
             L"\\\\?\\C:\\Temp\\u.exe",
             L"uninstaller.exe", // relative: whatever the current folder holds
             L"\\Temp\\u.exe",
             L"C:u.exe",
             L"",
         }) {
        EXPECT_FALSE(SelfDeletionCommand(path, System).has_value()) << Utf8FromWide(path);
    }
    EXPECT_FALSE(SelfDeletionCommand(L"C:\\Temp\\u.exe", L"C:\\win%x%\\system32").has_value());
    EXPECT_FALSE(SelfDeletionCommand(L"C:\\Temp\\u.exe", L"").has_value());
}

// The command itself, run by the system's cmd in a temporary folder whose name holds every
// character cmd interprets that a folder may hold: while a file is held open it stays, and once it
// is let go the command deletes both files and the folder.
TEST(SelfDeletion, TheCommandWaitsForTheFileAndThenRemovesTheFolder)
{
    Scratch::TFolder temp(L"Quills Ondaline !&^% self-deletion");
    const std::wstring folder = temp.Path() + L"\\" + Hex;
    const std::wstring copy = folder + L"\\uninstaller_temp.exe";
    const std::wstring first = folder + L"\\uninstaller_first.exe";
    Scratch::WriteFile(copy, "copy");
    Scratch::WriteFile(first, "first");
    // Held the way a running image is held: no sharing of its deletion.
    HANDLE held = CreateFileW(first.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    const std::optional<TSelfDeletion> deletion = SelfDeletionCommand(copy, SystemFolder());
    ASSERT_TRUE(deletion.has_value());
    Tarn::Console::DefaultProcessSeam().StartDetached(
        {SystemFolder() + L"\\cmd.exe", deletion->Parameters, deletion->Directory});
    auto waitFor = [](double seconds, auto condition) {
        for (const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000); GetTickCount64() < end;
             Sleep(100)) {
            if (condition())
                return true;
        }
        return condition();
    };
    EXPECT_TRUE(waitFor(20, [&] { return !Scratch::Exists(copy); })) << "the free file goes at once";
    Sleep(2500);
    EXPECT_TRUE(Scratch::Exists(first)) << "a file still in use stays";
    EXPECT_TRUE(Scratch::Exists(folder));
    CloseHandle(held);
    EXPECT_TRUE(waitFor(20, [&] { return !Scratch::Exists(folder); })) << "then it goes, and its folder with it";
    EXPECT_TRUE(Scratch::Exists(temp.Path())) << "the temporary folder itself stays";
}
