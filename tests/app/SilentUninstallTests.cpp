// The silent uninstall in-process: the real steps against a scratch installation of a test
// application of its own (its own name, record, folders and shortcut), the process seam recording
// the console lines and the exit code.
#include "InstallerConfig.h"

#include "ProcessSeamRecorder.h"
#include "Scratch.h"
#include "Tarn.Console.h"

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>

using namespace App;
using Tarn::Console::sysconsole;

namespace {

// Passed to the seam as the parent process, so that the run counts as started from a shell and
// writes its console lines.
const std::wstring Cmd = L"C:\\windows\\system32\\cmd.exe";
using TLines = std::vector<std::wstring>;
// Compared as a whole and in order, the leading empty line included, so an additional or missing
// line fails a test.
const TLines Succeeded = {L"", L"(!) Uninstall type: silent", L"(!) Successfully uninstalled!"};
const TLines Failed = {L"", L"(!) Uninstall type: silent", L"<!> Error: an error occured"};

// Builds a scratch installation before each test and points the global AppInfo at it, so that the
// real uninstall steps work on these files. A test may then change AppInfo or the disk before it
// calls RunSilent.
class SilentUninstall : public testing::Test {
protected:
    SilentUninstall()
        : FRoot(L"Quills Ondaline silent"),
          FName(L"Quills Ondaline silent test " + std::to_wstring(GetCurrentProcessId())),
          FRecord(HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + FName)
    {
    }

    // Also called directly by a test that runs several uninstalls, so it has to rebuild the files
    // and reset the globals after a finished run as well.
    void SetUp() override
    {
        {
            // The console connection is shared by the whole process and may be left over from an
            // earlier test. It is dropped while a seam is active, so that the detaching goes
            // through the recorder.
            TProcessSeamRecorder detach(L"", {});
            if (sysconsole::Connected())
                sysconsole::Disconnect();
        }
        // The installation path ends in a backslash and the data path does not, which is why the
        // names below are appended differently.
        Install = FRoot.Path() + L"\\Programs\\Quills Ondaline\\";
        Data = FRoot.Path() + L"\\AppData\\Quillon Software\\Quills Ondaline";
        Scratch::WriteFile(Install + L"Ondaline.exe");
        Scratch::WriteFile(Install + L"resources\\themes\\dark.theme");
        Scratch::WriteFile(Data + L"\\settings\\user.json");
        FRecord.Create();
        FRecord.SetString(L"InstallLocation", Install);
        // Lies on the real desktop folder and not under FRoot, so removing the scratch folder
        // would not remove it. The process id within FName keeps it apart from other files.
        Shortcut = Scratch::KnownFolder(FOLDERID_Desktop) + L"\\" + FName + L".lnk";
        Scratch::WriteFile(Shortcut, "shortcut");

        // Starts from default values so that no field set by an earlier test remains. The flags
        // further down are globals too and would carry over in the same way.
        AppInfo = TAppInfo{};
        AppInfo.AppName = FName;
        AppInfo.InstallPath = Install;
        AppInfo.AppDataPath = Data;
        AppInfo.ExeLocation = Install + L"Ondaline.exe";
        // Carries the process id so that unregistering it does not concern the identifier of the
        // product itself.
        AppInfo.AppModelID = L"com.quillonsoft.ondaline.test" + std::to_wstring(GetCurrentProcessId());
        AppInfo.AppModelUninstallUnregister = true;
        AppInfo.UserInstall = true;
        AppInfo.RegistryRecord = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + FName;
        AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        AppInfo.RemoveProgramData = true;
        IsAdmin = true;
        AutoDelete = false;
        AutoClose = false;
        UninstallError = false;
        UninstallSuccess = false;
        Closing = false;
    }

    // Clears up when a test failed or left the shortcut in place. After a successful uninstall the
    // file is already gone and the call merely fails, which is ignored.
    void TearDown() override { DeleteFileW(Shortcut.c_str()); }

    // Runs start-up's switch processing as a silent run from cmd; the exit code it ended with.
    std::optional<UINT> RunSilent(std::vector<std::wstring> params, TLines& lines)
    {
        // Has to exist before ProcessParameters runs, and its lines are copied out before it is
        // destroyed at the end of this method.
        TProcessSeamRecorder seam(Cmd, std::move(params));
        // Stays empty if ProcessParameters returns normally, so a comparison with 0u also proves
        // that the process would have ended.
        std::optional<UINT> code;
        try {
            ProcessParameters();
        } catch (const TProcessEnded& ended) {
            code = ended.ExitCode;
        }
        lines = seam.Lines;
        return code;
    }

    // Gives the tests access to the private key object: TEST_F bodies belong to derived classes
    // and can't reach FRecord themselves.
    bool RecordExists() const { return FRecord.Exists(); }

    std::wstring Install;
    std::wstring Data;
    std::wstring Shortcut;

private:
    Scratch::TFolder FRoot;
    // Must stay declared before FRecord, whose key path is built from it.
    std::wstring FName;
    Scratch::TKey FRecord;
};

} // namespace

TEST_F(SilentUninstall, RemovesShortcutFoldersAndRecord)
{
    TLines lines;
    EXPECT_EQ(RunSilent({L"-silent"}, lines), 0u);
    EXPECT_EQ(lines, Succeeded);
    EXPECT_FALSE(Scratch::Exists(Install));
    EXPECT_FALSE(Scratch::Exists(Data));
    EXPECT_FALSE(Scratch::Exists(Shortcut));
    EXPECT_FALSE(RecordExists());
    EXPECT_TRUE(UninstallSuccess);
    EXPECT_FALSE(UninstallError);
    // SetUp cleared this flag and no switch for it was passed, so the silent mode turned it on
    // itself.
    EXPECT_TRUE(AutoClose);
}

TEST_F(SilentUninstall, SilentWinsOverStartInEitherOrder)
{
    for (const auto& params : {std::vector<std::wstring>{L"-start", L"-silent"}, {L"/SILENT", L"/start"}}) {
        // The first pass removes the installation, so the second one needs a new one. Its
        // upper-case "/SILENT" also shows that case and the kind of prefix make no difference.
        SetUp();
        TLines lines;
        EXPECT_EQ(RunSilent(params, lines), 0u);
        EXPECT_EQ(lines, Succeeded);
        EXPECT_FALSE(Scratch::Exists(Install));
    }
}

TEST_F(SilentUninstall, KeepAppDataLeavesTheDataFolder)
{
    TLines lines;
    EXPECT_EQ(RunSilent({L"-silent", L"-keep-app-data"}, lines), 0u);
    EXPECT_EQ(lines, Succeeded);
    EXPECT_FALSE(Scratch::Exists(Install));
    // Looks for a file deep inside the folder, since the folder alone could remain after its
    // content was deleted.
    EXPECT_TRUE(Scratch::Exists(Data + L"\\settings\\user.json"));
}

TEST_F(SilentUninstall, MissingFoldersAndShortcutAreNoError)
{
    Scratch::RemoveTree(Data);
    DeleteFileW(Shortcut.c_str());
    // The files stay on disk while the path is empty. An empty path has to mean that there is no
    // folder to delete, not the current folder or a root.
    AppInfo.InstallPath.clear(); // a record without "InstallLocation"
    AppInfo.ExeLocation = L"Ondaline.exe";
    TLines lines;
    EXPECT_EQ(RunSilent({L"-silent"}, lines), 0u);
    EXPECT_EQ(lines, Succeeded);
    EXPECT_TRUE(Scratch::Exists(Install + L"Ondaline.exe")) << "no installation folder was named";
    EXPECT_FALSE(RecordExists());
}

TEST_F(SilentUninstall, ARecordNamingAUserFolderDeletesNothingThereAndFails)
{
    // This is the real Documents folder of the account running the test. The guard file shows
    // whether the uninstall deleted anything in it.
    const std::wstring documents = Scratch::KnownFolder(FOLDERID_Documents);
    const std::wstring keep =
        documents + L"\\Quills Ondaline guard " + std::to_wstring(GetCurrentProcessId()) + L".txt";
    Scratch::WriteFile(keep, "a letter");
    AppInfo.InstallPath = documents + L"\\";
    TLines lines;
    // One failed step decides the result: the exit code is 1 although the later removal of the
    // record works.
    EXPECT_EQ(RunSilent({L"-silent"}, lines), 1u);
    EXPECT_EQ(lines, Failed);
    EXPECT_TRUE(Scratch::Exists(keep));
    // The failed step stops where it failed: the data folder stays as well; the last step still runs.
    EXPECT_TRUE(Scratch::Exists(Data));
    EXPECT_FALSE(RecordExists());
    EXPECT_TRUE(UninstallError);
    EXPECT_FALSE(UninstallSuccess);
    // The guard file lies outside the scratch folder, so the test has to remove it itself.
    DeleteFileW(keep.c_str());
}

TEST_F(SilentUninstall, ADataFolderThatCannotBeTheApplicationsOwnIsLeftAlone)
{
    const std::wstring desktop = Scratch::KnownFolder(FOLDERID_Desktop);
    const std::wstring keep =
        desktop + L"\\Quills Ondaline data guard " + std::to_wstring(GetCurrentProcessId()) + L".txt";
    Scratch::WriteFile(keep, "a note");
    // Names the desktop itself as the data folder, while the installation path remains valid.
    AppInfo.AppDataPath = desktop;
    TLines lines;
    EXPECT_EQ(RunSilent({L"-silent"}, lines), 1u);
    EXPECT_EQ(lines, Failed);
    EXPECT_TRUE(Scratch::Exists(keep));
    // The installation folder is handled before the data folder, so it is already gone when the
    // data folder is refused.
    EXPECT_FALSE(Scratch::Exists(Install)) << "the installation folder itself is the application's own";
    DeleteFileW(keep.c_str());
}

TEST_F(SilentUninstall, ALockedFileStaysWithItsFolderAndTheUninstallSucceeds)
{
    const std::wstring locked = Install + L"resources\\themes\\dark.theme";
    // A share mode of 0 keeps others from opening or deleting the file while this handle is open,
    // so the uninstall can't remove it.
    const HANDLE file = CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    TLines lines;
    // A file that can't be deleted is passed over and is not an error. The other files and the
    // data folder still go, and the exit code stays 0.
    EXPECT_EQ(RunSilent({L"-silent"}, lines), 0u);
    // Closed before the fixture is destroyed, because the open handle would also block the removal
    // of the scratch folder.
    CloseHandle(file);
    EXPECT_EQ(lines, Succeeded);
    EXPECT_TRUE(Scratch::Exists(locked));
    EXPECT_FALSE(Scratch::Exists(Install + L"Ondaline.exe"));
    EXPECT_FALSE(Scratch::Exists(Data));
}

TEST_F(SilentUninstall, StepsOutsideOneToThreeDoNothing)
{
    // Values just outside the range on both sides. They must neither delete anything nor set one
    // of the result flags.
    for (const int step : {0, 4, -1})
        UninstallStep(step);
    EXPECT_TRUE(Scratch::Exists(Install + L"Ondaline.exe"));
    EXPECT_TRUE(RecordExists());
    EXPECT_FALSE(UninstallError);
    EXPECT_FALSE(UninstallSuccess);
}

// Whatever a step throws, the standard library's errors among them, fails the uninstall; the other
// steps still run.
TEST_F(SilentUninstall, AStepThrowingAnyErrorFailsTheUninstall)
{
    const TStepWork real = SetStepWork({});
    for (int failing = 1; failing <= 3; ++failing) {
        SetUp();
        SetStepWork([&](int Step) {
            if (Step != failing) {
                real(Step);
                return;
            }
            if (Step == 1)
                throw std::runtime_error("no shell");
            if (Step == 2)
                throw std::bad_alloc();
            throw 42;
        });
        TLines lines;
        const std::optional<UINT> code = RunSilent({L"-silent"}, lines);
        SetStepWork({});
        EXPECT_EQ(code, 1u) << "step " << failing;
        EXPECT_EQ(lines, Failed) << "step " << failing;
        EXPECT_TRUE(UninstallError);
        EXPECT_FALSE(UninstallSuccess);
        EXPECT_EQ(RecordExists(), failing == 3) << "step " << failing;
    }
}
