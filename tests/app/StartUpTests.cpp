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
    void SetUp() override
    {
        {
            TProcessSeamRecorder detach(L"", {});
            if (sysconsole::Connected())
                sysconsole::Disconnect();
        }
        AppInfo = TAppInfo{};
        AppInfo.AppName = L"Quills Ondaline start-up test";
        AppInfo.InstallPath = L"C:\\Nowhere\\Quills Ondaline\\";
        AppInfo.AppDataPath = L"C:\\Nowhere\\Data";
        AppInfo.ExeLocation = AppInfo.InstallPath + L"Ondaline.exe";
        AppInfo.UserInstall = true;
        AppInfo.RegistryRecord = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + AppInfo.AppName;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
        IsAdmin = true;
        AutoDelete = false;
        AutoClose = false;
        App::StartPage = 1;
        UninstallError = false;
        UninstallSuccess = false;
        Closing = false;
        ExitCode = 0;
        SelfDeletionStarted = false;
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

// Help ends the process before the switches are read; a temporary copy in a folder of its own removes
// itself all the same, and only such a copy.
TEST_F(StartUp, HelpFromATemporaryCopyLeavesNothingBehind)
{
    const std::wstring folder = L"C:\\users\\me\\Temp\\uninstaller_temp.00112233445566778899aabbccddeeff";
    for (const std::wstring& executable :
         {folder + L"\\uninstaller_temp.exe", std::wstring(L"C:\\Tools\\uninstaller.exe")}) {
        SetUp();
        TProcessSeamRecorder seam(Cmd, {L"-auto-delete", L"-help"}, true, executable);
        EXPECT_EQ(ExitOf(ProcessParameters), 0u);
        EXPECT_EQ(seam.Lines.size(), 11u);
        const bool copy = executable.find(L"uninstaller_temp.0011") != std::wstring::npos;
        ASSERT_EQ(seam.Detached.size(), copy ? 1u : 0u) << Utf8FromWide(executable);
        if (copy) {
            EXPECT_EQ(seam.Detached[0].Directory, L"C:\\users\\me\\Temp\\");
        }
    }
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
    const TTempScope temp;
    const std::wstring oldCopy = temp.Path() + L"\\uninstaller_temp.exe";
    Scratch::WriteFile(oldCopy, "a copy of the time before copies had folders");

    // The folders compare without regard to the case of A to Z and to a trailing backslash.
    std::wstring installPath = install.Path();
    CharUpperBuffW(installPath.data(), static_cast<DWORD>(installPath.size()));
    AppInfo.InstallPath = installPath;
    // A record of this process's own, which no test beside this one touches.
    AppInfo.RegistryRecord += L" " + std::to_wstring(GetCurrentProcessId());
    const struct {
        std::optional<DWORD> copyExit; // none: the copy cannot be started
        bool recordLeft;               // the uninstall record is still there when the copy has ended
        std::optional<UINT> exit;      // none: start-up reports an error
        bool imageBack;
    } cases[] = {
        {0, false, 0u, false}, {0, true, 0u, true}, // the help, say
        {1, false, 1u, true},  {3, true, 3u, true}, {std::nullopt, true, std::nullopt, true},
    };
    std::vector<std::wstring> folders;
    for (const auto& c : cases) {
        Scratch::WriteFile(executable, "the uninstaller itself");
        Scratch::TKey record(HKEY_CURRENT_USER, AppInfo.RegistryRecord);
        if (c.recordLeft)
            record.Create();
        {
            TProcessSeamRecorder detach(L"", {});
            if (sysconsole::Connected())
                sysconsole::Disconnect();
        }
        TProcessSeamRecorder seam(Cmd, {L"/silent", L"-r", L"C:\\a b\\r.txt"}, true, executable);
        seam.RunExitCode = c.copyExit;
        bool checkedWhileRunning = false;
        seam.WhileRunning = [&](const Tarn::Console::TProcessStart& start) {
            const std::wstring folder = Cl::SysUtils::ExtractFileDir(start.FileName);
            EXPECT_FALSE(Scratch::Exists(executable)) << "the image has left the installation folder";
            EXPECT_EQ(Content(folder + L"\\uninstaller_first.exe"), "the uninstaller itself");
            EXPECT_EQ(Content(start.FileName), "the uninstaller itself");
            EXPECT_EQ(Scratch::Environment(WaitingParentVariable), std::to_wstring(GetCurrentProcessId()));
            EXPECT_EQ(seam.Attaches, 1) << "attached to the caller's console for the copy to find";
            checkedWhileRunning = true;
        };
        std::optional<UINT> exit;
        try {
            exit = ExitOf(RelocateToTemp);
        } catch (const Cl::SysUtils::EInOutError&) {
            exit = std::nullopt;
        }
        EXPECT_EQ(exit, c.exit);
        EXPECT_TRUE(checkedWhileRunning);
        ASSERT_EQ(seam.Runs.size(), 1u);
        EXPECT_TRUE(seam.Launches.empty());
        EXPECT_TRUE(seam.Sleeps.empty()) << "it waits for the copy, not for a fixed time";
        const std::wstring target = seam.Runs[0].FileName;
        const std::wstring folder = Cl::SysUtils::ExtractFileDir(target);
        EXPECT_EQ(Cl::SysUtils::ExtractFileName(target), L"uninstaller_temp.exe");
        EXPECT_TRUE(App::SameText(Cl::SysUtils::ExtractFileDir(folder), temp.Path())) << Utf8FromWide(target);
        EXPECT_TRUE(IsTempCopyFolderName(Cl::SysUtils::ExtractFileName(folder))) << Utf8FromWide(target);
        EXPECT_EQ(seam.Runs[0].Parameters, L"-auto-delete -silent -r \"C:\\a b\\r.txt\"");
        EXPECT_EQ(seam.Runs[0].Directory, folder) << "the copy works in its own folder";
        EXPECT_EQ(Scratch::Environment(WaitingParentVariable), L"") << "nothing else takes it for its own";
        EXPECT_EQ(Scratch::Exists(executable), c.imageBack)
            << "only a successful uninstall keeps the uninstaller from its folder";
        EXPECT_EQ(Scratch::Exists(folder + L"\\uninstaller_first.exe"), !c.imageBack);
        EXPECT_FALSE(Scratch::Exists(oldCopy)) << "what an earlier run left goes";
        folders.push_back(folder);
    }
    for (size_t i = 0; i + 1 < folders.size(); ++i) {
        EXPECT_NE(folders[i], folders[i + 1]) << "every run makes a folder of a new name";
        EXPECT_FALSE(Scratch::Exists(folders[i])) << "the next run removed this one, a leftover by then";
    }
}

// Where the image cannot be moved (an installation folder on another volume than the temporary
// folder, or a machine-wide one without administrator rights; here a handle that shares no
// deletion), the copy goes on alone, as it did before; only a copy that restarts elevated before
// any step is waited for, and its 3 reaches the caller.
TEST_F(StartUp, AnImageThatCannotMoveStartsTheCopyAndEndsUnlessTheCopyRestartsElevated)
{
    Scratch::TFolder install(L"Quills Ondaline relocation pinned");
    const std::wstring executable = install.Path() + L"\\uninstaller.exe";
    Scratch::WriteFile(executable, "the uninstaller itself");
    const TTempScope temp;
    const HANDLE pin =
        CreateFileW(executable.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(pin, INVALID_HANDLE_VALUE);
    const struct {
        bool userInstall;
        bool admin;
        bool waits;
    } cases[] = {{true, false, false}, {true, true, false}, {false, true, false}, {false, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.userInstall ? "per-user" : "machine-wide") << ", "
                                        << (c.admin ? "administrator" : "no administrator"));
        SetUp();
        AppInfo.InstallPath = install.Path();
        AppInfo.UserInstall = c.userInstall;
        IsAdmin = c.admin;
        TProcessSeamRecorder seam(Cmd, {L"-silent"}, c.admin, executable);
        seam.RunExitCode = 3;
        EXPECT_EQ(ExitOf(RelocateToTemp), c.waits ? 3u : 0u);
        if (c.waits) {
            EXPECT_TRUE(seam.Launches.empty());
            ASSERT_EQ(seam.Runs.size(), 1u);
            EXPECT_EQ(Cl::SysUtils::ExtractFileName(seam.Runs[0].FileName), L"uninstaller_temp.exe");
            EXPECT_EQ(seam.Runs[0].Parameters, L"-auto-delete -silent");
            EXPECT_TRUE(seam.Sleeps.empty());
            continue;
        }
        EXPECT_TRUE(seam.Runs.empty());
        ASSERT_EQ(seam.Launches.size(), 1u);
        EXPECT_EQ(Cl::SysUtils::ExtractFileName(seam.Launches[0].FileName), L"uninstaller_temp.exe");
        EXPECT_EQ(seam.Launches[0].Verb, L"open");
        EXPECT_EQ(seam.Launches[0].Parameters, L"-auto-delete -silent");
        EXPECT_EQ(seam.Launches[0].Directory, Cl::SysUtils::ExtractFileDir(seam.Launches[0].FileName));
        EXPECT_EQ(seam.Launches[0].ShowCommand, SW_SHOWNORMAL);
        EXPECT_EQ(seam.Sleeps, std::vector<DWORD>{500});
    }
    CloseHandle(pin);
    EXPECT_TRUE(Scratch::Exists(executable)) << "the image never left";
}

// The relocated copy answers the caller of the uninstaller that waits for it, and only of that one.
TEST_F(StartUp, TheCopyAdoptsOnlyTheParentThatWaitsForIt)
{
    const struct {
        const wchar_t* value;
        std::optional<DWORD> parent;
        std::optional<DWORD> waiting;
    } cases[] = {
        {L"4242", 4242, 4242},          {L"4242", 4243, std::nullopt},        {L"4242", std::nullopt, std::nullopt},
        {L"0", 0, std::nullopt},        {L"42x", 42, std::nullopt},           {L"", 0, std::nullopt},
        {L"-4242", 4242, std::nullopt}, {L"99999999999", 4242, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(WaitingParentOf(c.value, c.parent), c.waiting) << Utf8FromWide(c.value);

    // Nothing started afterwards finds the variable, whatever it held.
    SetEnvironmentVariableW(WaitingParentVariable, L"1");
    AdoptWaitingCaller();
    EXPECT_EQ(Scratch::Environment(WaitingParentVariable), L"");
    EXPECT_FALSE(RunsForWaitingParent) << "not this process's parent";
}

// Answering for another process, the console lines go to that one's caller: its parent.
TEST_F(StartUp, TheCallerOfTheProcessSpokenForIsItsParent)
{
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    const std::wstring program = std::wstring(system) + L"\\timeout.exe";
    std::wstring command = L"\"" + program + L"\" /t 30";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    ASSERT_TRUE(CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                               nullptr, &startup, &info));
    CloseHandle(info.hThread);
    Tarn::Console::SetCallerOf(info.dwProcessId);
    EXPECT_EQ(Tarn::Console::CallerOf(), info.dwProcessId);
    const std::wstring caller = Tarn::Console::ReadParentProcessName();
    Tarn::Console::SetCallerOf(0);
    TerminateProcess(info.hProcess, 0);
    CloseHandle(info.hProcess);
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    EXPECT_TRUE(App::SameText(caller, self)) << Utf8FromWide(caller);
    EXPECT_EQ(Tarn::Console::CallerOf(), GetCurrentProcessId());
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
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    const std::wstring folder = L"C:\\users\\me\\Temp\\uninstaller_temp.00112233445566778899aabbccddeeff";
    const std::wstring path = folder + L"\\uninstaller_temp.exe";

    for (const bool success : {true, false}) {
        SetUp();
        AutoDelete = true;
        UninstallSuccess = success;
        TProcessSeamRecorder seam(Cmd, {}, true, path);
        EXPECT_EQ(ExitOf(FinishUninstaller), success ? 0u : 1u);
        EXPECT_TRUE(Closing);
        EXPECT_EQ(ExitCode, success ? 0 : 1);
        EXPECT_TRUE(seam.Launches.empty());
        ASSERT_EQ(seam.Detached.size(), 1u);
        EXPECT_TRUE(_wcsicmp(seam.Detached[0].FileName.c_str(), (std::wstring(system) + L"\\cmd.exe").c_str()) == 0)
            << Utf8FromWide(seam.Detached[0].FileName);
        const std::optional<TSelfDeletion> expected = SelfDeletionCommand(path, system);
        ASSERT_TRUE(expected.has_value());
        EXPECT_EQ(seam.Detached[0].Parameters, expected->Parameters);
        EXPECT_EQ(seam.Detached[0].Directory, L"C:\\users\\me\\Temp\\");
    }
}

TEST_F(StartUp, TheSelfDeletionStartsOnceAndOnlyWithAutoDelete)
{
    {
        TProcessSeamRecorder seam(Cmd, {}, true, L"C:\\users\\me\\Temp\\uninstaller.exe");
        UninstallSuccess = true;
        EXPECT_EQ(ExitOf(FinishUninstaller), 0u);
        StartSelfDeletion();
        EXPECT_TRUE(seam.Detached.empty());
    }
    SetUp();
    {
        AutoDelete = true;
        TProcessSeamRecorder seam(Cmd, {}, true, L"C:\\users\\me\\a&b %x% !y!\\uninstaller.exe");
        EXPECT_EQ(ExitOf(FinishUninstaller), 1u);
        StartSelfDeletion();
        EXPECT_EQ(HaltExitCode(), 1u);
        ASSERT_EQ(seam.Detached.size(), 1u) << "a folder of any name, started once";
        EXPECT_EQ(seam.Detached[0].Directory, L"C:\\users\\me\\a&b %x% !y!\\");
    }
}

TEST_F(StartUp, HaltEndsSuccessfullyOnlyAfterASuccessfulUninstall)
{
    for (const bool success : {false, true}) {
        SetUp();
        UninstallSuccess = success;
        TProcessSeamRecorder seam(Cmd, {});
        EXPECT_EQ(HaltExitCode(), success ? 0u : 1u);
        EXPECT_TRUE(seam.Detached.empty()) << "nothing to delete without auto-delete";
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
