// Start-up decisions in-process, through the recording process seam: what would be written,
// shown, launched and with which exit code the process would end.
#include "InstallerConfig.h"

#include "Cl.SysUtils.h"
#include "ProcessSeamRecorder.h"
#include "Scratch.h"
#include "Tarn.Console.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace App;
using Cl::SysUtils::Utf8FromWide;
using Tarn::Console::sysconsole;

namespace {

const std::wstring Cmd = L"C:\\windows\\system32\\cmd.exe";
// As the parent process this stands for a start without a shell: messages then go to dialogs, and
// console lines are dropped.
const std::wstring Explorer = L"C:\\windows\\explorer.exe";
// Lies outside the installation folder that SetUp names, so by itself it gives no reason to
// relocate.
const std::wstring Executable = L"C:\\Elsewhere\\uninstaller.exe";

// The exit code the code under test ended the process with; empty when it returned.
std::optional<UINT> ExitOf(const std::function<void()>& code)
{
    // Only TProcessEnded is turned into a result. Any other exception passes through and fails the
    // test.
    try {
        code();
    } catch (const TProcessEnded& ended) {
        return ended.ExitCode;
    }
    return std::nullopt;
}

using TLines = std::vector<std::wstring>;

// Start-up state as a fresh process has it, for a per-user installation whose folders do not exist.
class StartUp : public testing::Test {
protected:
    // Tests with several cases call this again between them, because each run changes the globals
    // and may leave the console connected.
    void SetUp() override
    {
        {
            // The block ends this recorder before the test creates its own, so the detaching is
            // not counted in the test's Frees.
            TProcessSeamRecorder detach(L"", {});
            if (sysconsole::Connected())
                sysconsole::Disconnect();
        }
        AppInfo = TAppInfo{};
        AppInfo.AppName = L"Quills Ondaline start-up test";
        AppInfo.InstallPath = L"C:\\Nowhere\\Quills Ondaline\\";
        AppInfo.AppDataPath = L"C:\\Nowhere\\Data";
        // Built from the path set above, which ends in a backslash, so the order of these
        // assignments matters.
        AppInfo.ExeLocation = AppInfo.InstallPath + L"Ondaline.exe";
        AppInfo.UserInstall = true;
        AppInfo.RegistryRecord = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AppInfo.AppName;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
        IsAdmin = true;
        AutoDelete = false;
        AutoClose = false;
        // Qualified because the Windows headers also declare a function named StartPage, which the
        // using directive would otherwise bring into conflict with this variable.
        App::StartPage = 1;
        UninstallError = false;
        UninstallSuccess = false;
        Closing = false;
        // FinishUninstaller writes this global, so a value from an earlier test has to be cleared.
        ExitCode = 0;
    }
};

} // namespace

TEST_F(StartUp, HelpFromAConsoleWritesElevenLinesAndDetaches)
{
    for (const wchar_t* parent :
         {L"C:\\windows\\system32\\cmd.exe", L"C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"}) {
        // A new recorder for each shell, so that the lines and counters start from zero in both
        // passes.
        TProcessSeamRecorder seam(parent, {L"-help"});
        EXPECT_EQ(ExitOf(ProcessParameters), 0u);
        // The text starts without the empty line that other runs write first, so help is handled
        // before that line. The last entry is an empty line of the text itself and makes up the
        // eleventh.
        const TLines expected = {L"Avalabile Parameters:",
                                 L"",
                                 L"------------------------",
                                 L"-help -> Shows this information",
                                 L"-silent -> Installs the program in the background with no GUI",
                                 L"-start -> Starts the instalation process after opening the program",
                                 L"-auto-close -> Close the uninstaller after the operation completed",
                                 L"-keep-app-data -> Set the install path",
                                 L"-auto-delete -> Auto-delete installer when closed",
                                 L"-r <filename> -> Load installer report",
                                 L""};
        EXPECT_EQ(seam.Lines, expected);
        EXPECT_EQ(seam.Attaches, 1);
        // The console is released before the process ends. This also leaves the second pass with
        // no connection, so it needs no SetUp call.
        EXPECT_EQ(seam.Frees, 1);
        EXPECT_FALSE(sysconsole::Connected());
        EXPECT_TRUE(seam.Messages.empty());
    }
}

TEST_F(StartUp, HelpOutsideAConsoleShowsTheTextInADialog)
{
    TProcessSeamRecorder seam(Explorer, {L"/HELP"});
    EXPECT_EQ(ExitOf(ProcessParameters), 0u);
    // Has to hold before the first element is read, since indexing an empty vector is undefined.
    ASSERT_EQ(seam.Messages.size(), 1u);
    EXPECT_EQ(seam.Messages[0], std::wstring(L"Help\n") + HelpText);
    EXPECT_TRUE(seam.Lines.empty());
}

TEST_F(StartUp, OnlyASingleDashOrSlashAndTheNameAskForHelp)
{
    for (const wchar_t* param : {L"/HELP", L"-Help", L"-help", L"/help"}) {
        // The unknown "-x" in front shows that help is found in a later position too and that
        // unknown switches are passed over.
        TProcessSeamRecorder seam(Explorer, {L"-x", param});
        EXPECT_EQ(ExitOf(ProcessParameters), 0u) << Utf8FromWide(param);
        EXPECT_EQ(seam.Messages.size(), 1u) << Utf8FromWide(param);
    }
    // One leading dash or slash belongs to a switch. "--help" has one too many, "help" has none,
    // and a lone "-" or "/" has no name after it, so start-up goes on and writes its usual empty
    // line.
    for (const wchar_t* param : {L"--help", L"help", L"-", L"/"}) {
        TProcessSeamRecorder seam(Cmd, {param});
        EXPECT_EQ(ExitOf(ProcessParameters), std::nullopt) << Utf8FromWide(param);
        EXPECT_EQ(seam.Lines, TLines{L""}) << Utf8FromWide(param);
    }
}

TEST_F(StartUp, WithoutAModeReturnsForTheWindowOnTheWelcomePage)
{
    TProcessSeamRecorder seam(Cmd, {});
    // An empty result means that ProcessParameters returned, so the caller can go on to open the
    // window.
    EXPECT_EQ(ExitOf(ProcessParameters), std::nullopt);
    EXPECT_EQ(seam.Lines, TLines{L""});
    EXPECT_EQ(App::StartPage, 1);
    EXPECT_FALSE(AutoDelete);
    EXPECT_FALSE(AutoClose);
    EXPECT_TRUE(AppInfo.RemoveProgramData);
    EXPECT_TRUE(seam.Launches.empty());
}

TEST_F(StartUp, SwitchesSetTheirFlags)
{
    // Each row lists the switches and the flags expected after them. Program data is removed
    // unless -keep-app-data is given. "-ad" and "-CloseAfterFinish" are second names for two of
    // the switches, and the last row shows that a missing or doubled prefix leaves the defaults.
    const struct {
        std::vector<std::wstring> params;
        bool autoDelete, autoClose, removeData;
    } cases[] = {
        {{L"-ad"}, true, false, true},
        {{L"/AUTO-DELETE"}, true, false, true},
        {{L"-auto-close"}, false, true, true},
        {{L"-CloseAfterFinish"}, false, true, true},
        {{L"-keep-app-data"}, false, false, false},
        {{L"-ad", L"-auto-close", L"/keep-app-data"}, true, true, false},
        {{L"ad", L"--auto-close", L"keep-app-data"}, false, false, true},
    };
    for (const auto& c : cases) {
        // Clears the flags of the previous row; AutoDelete, for example, would otherwise still be
        // true in the rows that expect false.
        SetUp();
        AppInfo.RemoveProgramData = !c.removeData; // the switch sets the field either way
        TProcessSeamRecorder seam(Cmd, c.params);
        EXPECT_EQ(ExitOf(ProcessParameters), std::nullopt);
        EXPECT_EQ(AutoDelete, c.autoDelete) << Utf8FromWide(c.params[0]);
        EXPECT_EQ(AutoClose, c.autoClose) << Utf8FromWide(c.params[0]);
        EXPECT_EQ(AppInfo.RemoveProgramData, c.removeData) << Utf8FromWide(c.params[0]);
    }
}

TEST_F(StartUp, StartModeOpensTheUninstallPage)
{
    {
        TProcessSeamRecorder seam(Cmd, {L"-start"}, /*Admin*/ false);
        // Without administrator rights one more line is logged, which the second run below lacks.
        // No restart follows, because SetUp describes a per-user installation.
        IsAdmin = false;
        EXPECT_EQ(ExitOf(ProcessParameters), std::nullopt);
        EXPECT_EQ(seam.Lines, (TLines{L"", L"(!) User Install Type: false", L"(!) Uninstall type: normal"}));
        EXPECT_EQ(App::StartPage, 3);
    }
    // Resets StartPage to 1, so the second run has to set it to 3 again. The block above has
    // already ended the first recorder.
    SetUp();
    {
        TProcessSeamRecorder seam(Cmd, {L"/Start"});
        EXPECT_EQ(ExitOf(ProcessParameters), std::nullopt);
        EXPECT_EQ(seam.Lines, (TLines{L"", L"(!) Uninstall type: normal"}));
        EXPECT_EQ(App::StartPage, 3);
    }
}

TEST_F(StartUp, MachineWideWithoutAdministratorRightsRestartsElevated)
{
    // The new command line is a fixed prefix followed by the original switches, rewritten with a
    // dash. An argument with spaces is quoted, and with no switches the space after the prefix
    // remains.
    const struct {
        std::vector<std::wstring> params;
        const wchar_t* arguments;
    } cases[] = {
        {{}, L"-alluser -force "},
        {{L"-start"}, L"-alluser -force -start"},
        {{L"/silent", L"-r", L"C:\\My Reports\\r.txt"}, L"-alluser -force -silent -r \"C:\\My Reports\\r.txt\""},
    };
    for (const auto& c : cases) {
        SetUp();
        // A restart needs both conditions, a machine-wide installation and missing rights, so both
        // are set here after SetUp chose the opposite.
        AppInfo.UserInstall = false;
        IsAdmin = false;
        TProcessSeamRecorder seam(Cmd, c.params, false, Executable);
        EXPECT_EQ(ExitOf(ProcessParameters), 3u);
        EXPECT_EQ(seam.Lines, (TLines{L"", L"(!) Restarting as administrator"}));
        ASSERT_EQ(seam.Launches.size(), 1u);
        // This verb makes Windows ask for elevation when it starts the program.
        EXPECT_EQ(seam.Launches[0].Verb, L"runas");
        EXPECT_EQ(seam.Launches[0].FileName, Executable);
        EXPECT_EQ(seam.Launches[0].Parameters, c.arguments);
        EXPECT_EQ(seam.Launches[0].Directory, L"");
        EXPECT_EQ(seam.Launches[0].ShowCommand, SW_SHOWNORMAL);
        // The wait after the launch is recorded as one call of 500 milliseconds.
        EXPECT_EQ(seam.Sleeps, std::vector<DWORD>{500});
        // Matters for the row with "/silent": the restart has to come before the uninstall, which
        // the elevated process then carries out.
        EXPECT_FALSE(UninstallSuccess) << "nothing was uninstalled before the restart";
    }
}

TEST_F(StartUp, MachineWideAsAdministratorOrPerUserDoesNotRestart)
{
    for (const bool userInstall : {true, false}) {
        SetUp();
        AppInfo.UserInstall = userInstall;
        // The first pass is a per-user installation without rights, the second a machine-wide one
        // with rights. Either condition alone is enough to avoid the restart.
        IsAdmin = !userInstall;
        TProcessSeamRecorder seam(Cmd, {}, IsAdmin);
        EXPECT_FALSE(RestartAsAdminIfNeeded());
        EXPECT_TRUE(seam.Launches.empty());
    }
}

TEST_F(StartUp, RestartAsAdminWithoutPrefix)
{
    TProcessSeamRecorder seam(L"", {L"-x"}, false, Executable);
    // An empty prefix adds no leading space, so the arguments start with "-force". The lambda is
    // needed because ExitOf takes code without parameters.
    EXPECT_EQ(ExitOf([] { RestartAsAdmin(L""); }), 3u);
    ASSERT_EQ(seam.Launches.size(), 1u);
    EXPECT_EQ(seam.Launches[0].Parameters, L"-force -x");
    EXPECT_EQ(seam.Launches[0].Verb, L"runas");
}

TEST_F(StartUp, FatalErrorOnTheConsoleOrInADialog)
{
    {
        TProcessSeamRecorder seam(Cmd, {});
        // The second argument becomes the exit code unchanged. On a console the message is written
        // without the "Error" title that the dialog adds.
        EXPECT_EQ(ExitOf([] { FatalError(L"There is no version of this software installed.", 10); }), 10u);
        EXPECT_EQ(seam.Lines, TLines{L"There is no version of this software installed."});
        EXPECT_TRUE(seam.Messages.empty());
    }
    // Drops the console connection that the first case may have left, so that the second one is
    // decided by its Explorer parent.
    SetUp();
    {
        TProcessSeamRecorder seam(Explorer, {});
        EXPECT_EQ(ExitOf([] { FatalError(L"Broken.", 7); }), 7u);
        EXPECT_EQ(seam.Messages, TLines{L"Error\nBroken."});
        EXPECT_TRUE(seam.Lines.empty());
    }
}

TEST_F(StartUp, ConsoleLogWritesOnlyWhenStartedFromAShell)
{
    {
        // The text is dropped and nothing takes its place: unlike FatalError, ConsoleLog has no
        // dialog to fall back on.
        TProcessSeamRecorder seam(Explorer, {});
        ConsoleLog(L"hidden");
        EXPECT_TRUE(seam.Lines.empty());
    }
    TProcessSeamRecorder seam(Cmd, {});
    ConsoleLog(L"shown");
    EXPECT_EQ(seam.Lines, TLines{L"shown"});
}

namespace {

// %TEMP% names a scratch folder of the test for one scope, so relocations leave the prefix's own
// temporary folder alone.
class TTempScope {
public:
    // The old value is read in the initialiser list, before the body overwrites the variable.
    TTempScope() : FFolder(L"Quills Ondaline temp"), FPrevious(Scratch::Environment(L"TEMP"))
    {
        SetEnvironmentVariableW(L"TEMP", FFolder.Path().c_str());
    }
    // A copy would restore the variable a second time, possibly while the first object is still in
    // use.
    TTempScope(const TTempScope&) = delete;
    TTempScope& operator=(const TTempScope&) = delete;
    // The body runs before the members are destroyed, so TEMP has its old value again by the time
    // the scratch folder goes.
    ~TTempScope() { SetEnvironmentVariableW(L"TEMP", FPrevious.c_str()); }
    // Without a trailing backslash.
    const std::wstring& Path() const { return FFolder.Path(); }

private:
    Scratch::TFolder FFolder;
    std::wstring FPrevious;
};

// Returns at most the first 63 bytes and stops at a zero byte, which is enough for the short texts
// written here. A file that can't be opened gives an empty string, so a missing copy fails the
// comparison.
std::string Content(const std::wstring& path)
{
    char content[64] = {};
    DWORD read = 0;
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    // Reads one byte less than the buffer holds, so the zero that ends the string remains even for
    // a longer file.
    ReadFile(file, content, sizeof(content) - 1, &read, nullptr);
    CloseHandle(file);
    return content;
}

} // namespace

TEST_F(StartUp, RelocatesIntoANewFolderOfItsOwnInTheTemporaryFolder)
{
    Scratch::TFolder install(L"Quills Ondaline relocation");
    const std::wstring executable = install.Path() + L"\\uninstaller.exe";
    Scratch::WriteFile(executable, "the uninstaller itself");
    // Has to be in place before the first relocation, so that the copies and the removal of
    // leftovers stay inside the scratch folder.
    const TTempScope temp;
    // A leftover lying directly in the temporary folder, without a folder of its own. The first
    // run has to remove it.
    const std::wstring oldCopy = temp.Path() + L"\\uninstaller_temp.exe";
    Scratch::WriteFile(oldCopy, "a copy of the time before copies had folders");

    // The folders compare without regard to the case of A to Z and to a trailing backslash.
    std::wstring installPath = install.Path();
    // Changes the case in place while the executable path keeps its own, so a comparison that
    // respects case would not see that both name the same folder.
    CharUpperBuffW(installPath.data(), static_cast<DWORD>(installPath.size()));
    AppInfo.InstallPath = installPath;
    std::vector<std::wstring> folders;
    // The second run shows two things the first can't: that the folder name differs each time and
    // that an earlier copy is removed.
    for (int run = 0; run < 2; ++run) {
        TProcessSeamRecorder seam(L"", {L"/silent", L"-r", L"C:\\a b\\r.txt"}, true, executable);
        EXPECT_EQ(ExitOf(RelocateToTemp), 0u);

        ASSERT_EQ(seam.Launches.size(), 1u);
        const std::wstring target = seam.Launches[0].FileName;
        const std::wstring folder = Cl::SysUtils::ExtractFileDir(target);
        EXPECT_EQ(Cl::SysUtils::ExtractFileName(target), L"uninstaller_temp.exe");
        EXPECT_TRUE(App::SameText(Cl::SysUtils::ExtractFileDir(folder), temp.Path())) << Utf8FromWide(target);
        EXPECT_TRUE(IsTempCopyFolderName(Cl::SysUtils::ExtractFileName(folder))) << Utf8FromWide(target);
        EXPECT_EQ(seam.Launches[0].Verb, L"open");
        // The -auto-delete in front makes the copy remove itself when it finishes. The original
        // switches follow, rewritten in the same way as for an elevated restart.
        EXPECT_EQ(seam.Launches[0].Parameters, L"-auto-delete -silent -r \"C:\\a b\\r.txt\"");
        EXPECT_EQ(seam.Launches[0].Directory, folder) << "the copy works in its own folder";
        EXPECT_EQ(seam.Launches[0].ShowCommand, SW_SHOWNORMAL);
        EXPECT_EQ(seam.Sleeps, std::vector<DWORD>{500});
        // Compares the content, since a file of the right name could still be empty or incomplete.
        EXPECT_EQ(Content(target), "the uninstaller itself");
        EXPECT_FALSE(Scratch::Exists(oldCopy)) << "what an earlier run left goes";
        folders.push_back(folder);
    }
    EXPECT_NE(folders[0], folders[1]) << "every run makes a folder of a new name";
    // The launch was only recorded, so no process holds the first copy open and the second run can
    // delete it.
    EXPECT_FALSE(Scratch::Exists(folders[0])) << "the second run removed the first copy's folder, a leftover now";
    EXPECT_TRUE(Scratch::Exists(folders[1] + L"\\uninstaller_temp.exe"));
}

TEST_F(StartUp, StaysWhenRunningFromAnotherFolder)
{
    // Relocation needs the very folder of the executable, here C:\Elsewhere. A folder below it
    // doesn't count, nor does "C:\Else\", which a plain prefix comparison would accept, and an
    // empty path matches nothing.
    for (const wchar_t* install : {L"C:\\Elsewhere\\Sub\\", L"C:\\Else\\", L""}) {
        AppInfo.InstallPath = install;
        TProcessSeamRecorder seam(L"", {}, true, Executable);
        EXPECT_EQ(ExitOf(RelocateToTemp), std::nullopt) << Utf8FromWide(install);
        EXPECT_TRUE(seam.Launches.empty());
    }
}

TEST_F(StartUp, FinishingSetsTheExitCodeAndStartsTheSelfDeletion)
{
    // Both folders are asked from Windows instead of being written out, because their location
    // depends on the system.
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    wchar_t windows[MAX_PATH + 1] = {};
    GetWindowsDirectoryW(windows, MAX_PATH + 1);
    const std::wstring path = L"C:\\users\\me\\Temp\\uninstaller_temp.exe";

    for (const bool success : {true, false}) {
        SetUp();
        AutoDelete = true;
        UninstallSuccess = success;
        TProcessSeamRecorder seam(Cmd, {}, true, path);
        EXPECT_EQ(ExitOf(FinishUninstaller), success ? 0u : 1u);
        // Both globals are set before the process ends, and ExitCode has to agree with the code
        // that the process ends with.
        EXPECT_TRUE(Closing);
        EXPECT_EQ(ExitCode, success ? 0 : 1);
        ASSERT_EQ(seam.Launches.size(), 1u);
        EXPECT_EQ(seam.Launches[0].Verb, L"open");
        // cmd.exe is started by its full path, so no search through other folders decides which
        // program runs. Case is ignored because Windows paths may differ in it.
        EXPECT_TRUE(_wcsicmp(seam.Launches[0].FileName.c_str(), (std::wstring(system) + L"\\cmd.exe").c_str()) == 0)
            << Utf8FromWide(seam.Launches[0].FileName);
        EXPECT_EQ(seam.Launches[0].Parameters, L"/c \"timeout /t 3 && del \"" + path + L"\"\"");
        // The command works in the Windows folder and not beside the copy, since a folder that is
        // the current folder of a process can't be removed.
        EXPECT_TRUE(_wcsicmp(seam.Launches[0].Directory.c_str(), windows) == 0)
            << Utf8FromWide(seam.Launches[0].Directory);
        // Hides the console window that would otherwise stay visible during the wait.
        EXPECT_EQ(seam.Launches[0].ShowCommand, SW_HIDE);
    }
}

TEST_F(StartUp, FinishingInTheCopysOwnFolderRemovesTheFolderToo)
{
    const TTempScope temp;
    // The part after the dot has 32 hexadecimal digits, a form that is accepted as a copy's
    // folder. The short "0011" in the last row is not.
    const std::wstring folder = temp.Path() + L"\\uninstaller_temp.00112233445566778899aabbccddeeff";
    const std::wstring copy = folder + L"\\uninstaller_temp.exe";
    // Two rows have a folder to remove: the copy in TEMP and the one under C:\Elsewhere, so the
    // place doesn't matter. The other three fail on one detail each: the file name, the folder
    // name or the length of its ending. For them the command stops after del.
    const struct {
        std::wstring executable;
        std::wstring parameters;
    } cases[] = {
        {copy, L"/c \"timeout /t 3 && del \"" + copy + L"\" && rd \"" + folder + L"\"\""},
        // Only a copy directly in a folder of the copies' name has a folder to remove; wherever that
        // folder is, rd removes it only when it is empty.
        {folder + L"\\uninstaller.exe", L"/c \"timeout /t 3 && del \"" + folder + L"\\uninstaller.exe\"\""},
        {temp.Path() + L"\\other\\uninstaller_temp.exe",
         L"/c \"timeout /t 3 && del \"" + temp.Path() + L"\\other\\uninstaller_temp.exe\"\""},
        {L"C:\\Elsewhere\\uninstaller_temp.00112233445566778899aabbccddeeff\\uninstaller_temp.exe",
         L"/c \"timeout /t 3 && del "
         L"\"C:\\Elsewhere\\uninstaller_temp.00112233445566778899aabbccddeeff\\uninstaller_temp.exe\" && rd "
         L"\"C:\\Elsewhere\\uninstaller_temp.00112233445566778899aabbccddeeff\"\""},
        {temp.Path() + L"\\uninstaller_temp.0011\\uninstaller_temp.exe",
         L"/c \"timeout /t 3 && del \"" + temp.Path() + L"\\uninstaller_temp.0011\\uninstaller_temp.exe\"\""},
    };
    for (const auto& c : cases) {
        SetUp();
        AutoDelete = true;
        TProcessSeamRecorder seam(Cmd, {}, true, c.executable);
        // SetUp left UninstallSuccess false, so each row ends with 1. The self-deletion is started
        // all the same.
        EXPECT_EQ(ExitOf(FinishUninstaller), 1u);
        ASSERT_EQ(seam.Launches.size(), 1u);
        EXPECT_EQ(seam.Launches[0].Parameters, c.parameters);
    }
}

TEST_F(StartUp, FinishingWithoutAutoDeleteOrWithAnUnsafePathDeletesNothing)
{
    {
        TProcessSeamRecorder seam(Cmd, {}, true, L"C:\\users\\me\\Temp\\uninstaller_temp.exe");
        // AutoDelete is still false from SetUp, so finishing ends the process with 0 and launches
        // nothing.
        UninstallSuccess = true;
        EXPECT_EQ(ExitOf(FinishUninstaller), 0u);
        EXPECT_TRUE(seam.Launches.empty());
    }
    SetUp();
    {
        AutoDelete = true;
        // The & makes SelfDeletionParameters return nothing. The launch is then left out, yet the
        // process still ends in the normal way and the file stays.
        TProcessSeamRecorder seam(Cmd, {}, true, L"C:\\users\\me\\a&b\\uninstaller_temp.exe");
        EXPECT_EQ(ExitOf(FinishUninstaller), 1u);
        EXPECT_TRUE(seam.Launches.empty());
    }
}

TEST_F(StartUp, FinishIfAutoCloseFinishesOnlyWhenAsked)
{
    TProcessSeamRecorder seam(Cmd, {});
    // Nothing may change while AutoClose is false: the call returns and Closing stays unset, so
    // the window can remain open.
    EXPECT_EQ(ExitOf(FinishIfAutoClose), std::nullopt);
    EXPECT_FALSE(Closing);
    AutoClose = true;
    // The same call now goes through FinishUninstaller's ending. The code is 1 because no
    // uninstall has succeeded in this test.
    EXPECT_EQ(ExitOf(FinishIfAutoClose), 1u);
    EXPECT_TRUE(Closing);
}
