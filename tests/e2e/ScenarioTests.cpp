// End-to-end scenarios: a real installation in the test prefix, the real uninstaller started from
// "cmd" as a user starts it, and what the console shows, the exit code, what is gone and what stays.
#include "Installation.h"

#include "Cl.Handles.h"

#include <gtest/gtest.h>

using namespace E2E;

namespace {

using TLines = std::vector<std::string>;
const TLines Succeeded = {"", "(!) Uninstall type: silent", "(!) Successfully uninstalled!"};
const TLines Failed = {"", "(!) Uninstall type: silent", "<!> Error: an error occured"};
const TLines NotInstalled = {"There is no version of this software installed."};
const TLines Help = {"Avalabile Parameters:",
                     "",
                     "------------------------",
                     "-help -> Shows this information",
                     "-silent -> Installs the program in the background with no GUI",
                     "-start -> Starts the instalation process after opening the program",
                     "-auto-close -> Close the uninstaller after the operation completed",
                     "-keep-app-data -> Set the install path",
                     "-auto-delete -> Auto-delete installer when closed",
                     "-r <filename> -> Load installer report",
                     ""};

// A copy of the uninstaller where the uninstall record points: in the installation folder Folder
// (with a trailing backslash).
std::wstring UninstallerInside(const std::wstring& Folder)
{
    const std::wstring inside = Folder + L"uninstaller.exe";
    EXPECT_TRUE(CopyFileW(UninstallerPath().c_str(), inside.c_str(), FALSE));
    return inside;
}

// The lines of a text file as the console's code page wrote them, without their line breaks.
TLines ReadLines(const std::wstring& Path)
{
    TLines lines;
    Cl::Handles::TFileHandle file(
        CreateFileW(Path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return lines;
    std::string content(65536, '\0');
    DWORD read = 0;
    ReadFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &read, nullptr);
    content.resize(read);
    for (size_t start = 0; start < content.size();) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos)
            end = content.size();
        std::string line = content.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

bool FolderIsEmpty(const std::wstring& Folder)
{
    WIN32_FIND_DATAW data;
    Cl::Handles::TFindHandle find(FindFirstFileW((Folder + L"\\*").c_str(), &data));
    if (!find)
        return true;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            return false;
    } while (FindNextFileW(find.Get(), &data));
    return true;
}

// The uninstaller as the user types it: cmd /c T:\uninstaller.exe <switches>.
TRun Uninstall(const std::wstring& switches)
{
    return RunFromCmd(L"\"" + UninstallerPath() + L"\" " + switches);
}

class Scenario : public testing::Test {
protected:
    // Every uninstaller a scenario started has ended before the next scenario seeds its installation.
    void SetUp() override { ASSERT_TRUE(WaitForUninstallers(60)) << "an uninstaller of an earlier run still runs"; }
    void TearDown() override
    {
        EXPECT_TRUE(WaitForUninstallers(60)) << "an uninstaller this scenario started still runs";
    }

    Cl::Handles::TComScope Com;
    TInstallation Installation;
    TPlaces Where = Places();
};

} // namespace

TEST_F(Scenario, SilentPerUserUninstallRemovesEverythingOfTheApplicationOnly)
{
    Installation.Seed(TScope::PerUser);
    Installation.SeedNeighbours();
    ASSERT_TRUE(TInstallation::Intact(TScope::PerUser));

    const TRun run = Uninstall(L"-silent");
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(Exists(Where.VendorFolder)) << "the vendor folder holds another product";
    EXPECT_TRUE(TInstallation::NeighboursIntact());
}

TEST_F(Scenario, SilentMachineWideUninstallRemovesBothRegistrations)
{
    Installation.Seed(TScope::MachineWide);
    // A registration of the identity for the current user as well.
    WriteFile(Where.UserStartMenuShortcut, "link");
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, Where.IdentityKey.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegCloseKey(key);

    const TRun run = Uninstall(L"/SILENT");
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(TInstallation::Removed(TScope::MachineWide))
        << "left:" << TInstallation::Leftovers(TScope::MachineWide);
    EXPECT_FALSE(Exists(Where.UserStartMenuShortcut));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, Where.IdentityKey));
}

TEST_F(Scenario, PerUserRecordWinsAndTheMachineWideInstallationStays)
{
    Installation.Seed(TScope::MachineWide);
    Installation.Seed(TScope::PerUser);

    const TRun run = Uninstall(L"-silent");
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, UninstallKey));
    EXPECT_TRUE(Exists(TInstallation::InstallFolder(TScope::MachineWide) + L"Ondaline.exe"));
    EXPECT_TRUE(Exists(Where.CommonStartMenuShortcut)) << "only the current user's registration goes";
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, Where.IdentityKey));
}

TEST_F(Scenario, KeepAppDataLeavesTheDataFolder)
{
    Installation.Seed(TScope::PerUser);
    const TRun run = Uninstall(L"-silent -keep-app-data");
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser, /*dataToo*/ false))
        << "left:" << TInstallation::Leftovers(TScope::PerUser);
    for (const std::wstring& file : TInstallation::DataFiles())
        EXPECT_TRUE(Exists(Where.DataFolder + L"\\" + file));
}

TEST_F(Scenario, WithoutAnInstallationHelpAndSilentEndWithTen)
{
    for (const wchar_t* switches : {L"-silent", L"-help", L""}) {
        const TRun run = Uninstall(switches);
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.Lines, NotInstalled) << "switches: " << testing::PrintToString(switches);
        EXPECT_EQ(run.ExitCode, 10u);
    }
}

TEST_F(Scenario, HelpWritesElevenLinesAndRemovesNothing)
{
    Installation.Seed(TScope::PerUser);
    for (const wchar_t* switches : {L"-help", L"/HELP", L"-Help", L"-silent -help"}) {
        const TRun run = Uninstall(switches);
        EXPECT_EQ(run.Lines, Help) << testing::PrintToString(switches);
        EXPECT_EQ(run.ExitCode, 0u);
    }
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));
}

TEST_F(Scenario, ALockedFileStaysWithItsFolderAndTheUninstallSucceeds)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring locked = TInstallation::InstallFolder(TScope::PerUser) + L"resources\\ui\\main.dat";
    Cl::Handles::TFileHandle file(CreateFileW(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(file.Valid());

    const TRun run = Uninstall(L"-silent");
    file.Reset();
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(Exists(locked));
    EXPECT_FALSE(Exists(TInstallation::InstallFolder(TScope::PerUser) + L"Ondaline.exe"));
    EXPECT_FALSE(Exists(TInstallation::InstallFolder(TScope::PerUser) + L"resources\\lang"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallKey));
    EXPECT_FALSE(Exists(Where.DataFolder));
}

// Started where the uninstall record points (as Settings, package managers and deployment tools
// start it), the uninstaller continues from a copy in the temporary folder, waits for it, and gives
// its caller what a run from anywhere else gives: the lines, the exit code, and an uninstall that has
// ended by the time the caller goes on.
TEST_F(Scenario, FromTheInstallationFolderTheCallerGetsTheWholeUninstall)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring inside = UninstallerInside(TInstallation::InstallFolder(TScope::PerUser));
    const std::vector<std::wstring> temp = FolderEntries(TempFolder());

    const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -silent\"");
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_EQ(run.Lines, Succeeded) << "the copy writes into the caller's console";
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser))
        << "gone, the first uninstaller's folder included, when the caller goes on; left:"
        << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(WaitFor(70, [&] { return NothingAddedTo(TempFolder(), temp); }))
        << "the copy deletes itself, the first uninstaller's image and their folder";
    EXPECT_TRUE(TempCopyFolders().empty());
    EXPECT_FALSE(Exists(Where.OldTempCopy));
}

TEST_F(Scenario, FromTheInstallationFolderRedirectedTheLinesGoIntoTheFile)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring inside = UninstallerInside(TInstallation::InstallFolder(TScope::PerUser));
    const std::wstring output = KnownFolder(FOLDERID_Profile) + L"\\Quills Ondaline out.txt";
    DeleteFileW(output.c_str());
    const std::vector<std::wstring> temp = FolderEntries(TempFolder());

    const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -silent > \"" + output + L"\"\"");
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(run.Lines.empty()) << "everything went into the file";
    EXPECT_EQ(ReadLines(output), Succeeded);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(WaitFor(70, [&] { return NothingAddedTo(TempFolder(), temp); }));
    DeleteFileW(output.c_str());
}

// A record whose "InstallLocation" names the user's profile, with the uninstaller in it: the copy
// refuses the folder, and the caller learns it.
TEST_F(Scenario, FromTheInstallationFolderAFailureReachesTheCallerAndTheUninstallerStays)
{
    const std::wstring profile = KnownFolder(FOLDERID_Profile);
    Installation.Seed(TScope::PerUser, profile + L"\\");
    const std::wstring inside = UninstallerInside(profile + L"\\");
    const std::wstring letter = profile + L"\\notes.txt";
    WriteFile(letter, "the user's own");
    const std::vector<std::wstring> profileBefore = FolderEntries(profile);
    const std::vector<std::wstring> temp = FolderEntries(TempFolder());

    const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -silent\"");
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_EQ(run.Lines, Failed);
    EXPECT_TRUE(Exists(letter));
    EXPECT_TRUE(Exists(profile + L"\\AppData\\Roaming")) << "the profile is intact";
    EXPECT_EQ(FolderEntries(profile), profileBefore) << "the profile is intact";
    EXPECT_TRUE(Exists(inside)) << "a failed uninstall leaves the uninstaller where it was";
    EXPECT_TRUE(WaitFor(70, [&] { return NothingAddedTo(TempFolder(), temp); })) << "nothing of the copy stays";
    DeleteFileW(letter.c_str());
    DeleteFileW(inside.c_str());
}

// Help ends with 0 as a successful uninstall does; the uninstaller goes back where the record
// points all the same, and the copy leaves nothing behind.
TEST_F(Scenario, FromTheInstallationFolderHelpReachesTheCallerAndTheUninstallerStays)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring inside = UninstallerInside(TInstallation::InstallFolder(TScope::PerUser));
    const std::vector<std::wstring> temp = FolderEntries(TempFolder());

    const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -help\"");
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_EQ(run.Lines, Help);
    EXPECT_TRUE(Exists(inside)) << "the uninstaller is back in the installation folder";
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));
    EXPECT_TRUE(WaitFor(70, [&] { return NothingAddedTo(TempFolder(), temp); })) << "the copy stays";
}

// The temporary folder's name holds characters cmd would interpret (legal in user names): nothing of
// the copy stays there all the same.
TEST_F(Scenario, FromTheInstallationFolderACopyInATemporaryFolderOfAnyNameRemovesItself)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring inside = UninstallerInside(TInstallation::InstallFolder(TScope::PerUser));
    const std::wstring temp = TempFolder() + L"Quills Ondaline !&^% temp";
    RemoveTree(temp);
    CreateDirectoryW(temp.c_str(), nullptr);
    const std::wstring environment = EnvironmentWith({{L"TEMP", temp}, {L"TMP", temp}});

    const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -silent\"", environment.c_str());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(WaitFor(70, [&] { return FolderIsEmpty(temp); }))
        << "the copy's folder is left in the temporary folder";
    EXPECT_TRUE(Exists(temp));
    RemoveTree(temp);
}

TEST_F(Scenario, AutoDeleteRemovesTheUninstallerAfterItHasEnded)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring folder = TempFolder() + L"Quills Ondaline tools";
    const std::wstring copy = folder + L"\\uninstaller.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(UninstallerPath().c_str(), copy.c_str(), FALSE));

    const TRun run = RunFromCmd(L"\"\"" + copy + L"\" -silent -ad\"");
    EXPECT_EQ(run.Lines, Succeeded);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(WaitFor(30, [&] { return !Exists(copy); }));
    RemoveTree(folder);
}

// A record whose "InstallLocation" names the user's documents: nothing there is touched.
TEST_F(Scenario, ARecordNamingTheDocumentsFolderDeletesNoDocument)
{
    const std::wstring documents = KnownFolder(FOLDERID_Documents);
    Installation.Seed(TScope::PerUser, documents + L"\\");
    Installation.SeedNeighbours();
    const std::wstring letter = documents + L"\\letter to the bank.txt";
    WriteFile(letter, "Dear Sir or Madam");

    const TRun run = Uninstall(L"-silent");
    EXPECT_EQ(run.Lines, Failed);
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_TRUE(Exists(letter));
    EXPECT_TRUE(TInstallation::NeighboursIntact());
    // The failed step ends where it failed, so the data folder stays too; the other steps still run.
    for (const std::wstring& file : TInstallation::DataFiles())
        EXPECT_TRUE(Exists(Where.DataFolder + L"\\" + file));
    EXPECT_FALSE(Exists(Where.DesktopShortcut));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallKey));
    DeleteFileW(letter.c_str());
}

// A record whose "InstallLocation" names the per-user Programs folder, where per-user installers put
// every application: the other applications inside it are not touched.
TEST_F(Scenario, ARecordNamingThePerUserProgramsFolderDeletesNoOtherApplication)
{
    const std::wstring programs = KnownFolder(FOLDERID_LocalAppData) + L"\\Programs";
    Installation.Seed(TScope::PerUser, programs + L"\\");
    Installation.SeedNeighbours();
    const std::wstring other = programs + L"\\Quillon Sketch\\bin\\sketch.exe";
    WriteFile(other, "another application");

    const TRun run = Uninstall(L"-silent");
    EXPECT_EQ(run.Lines, Failed);
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_TRUE(Exists(other));
    EXPECT_TRUE(TInstallation::NeighboursIntact()) << "the Beta's folder lies in the Programs folder too";
    EXPECT_TRUE(Exists(TInstallation::InstallFolder(TScope::PerUser) + L"Ondaline.exe"));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallKey));
    RemoveTree(programs + L"\\Quillon Sketch");
}

// Without %APPDATA% the data folder's name stays relative; a folder of that name below the current
// folder is not the application's and is not deleted.
TEST_F(Scenario, AnUnsetAppDataLeavesTheRelativeDataFolderAlone)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring current = TempFolder() + L"Quills Ondaline current";
    const std::wstring relative = current + L"\\%APPDATA%\\Quillon Software\\Quills Ondaline\\keep.txt";
    WriteFile(relative, "not the application's");
    const std::wstring environment = EnvironmentWithout(L"APPDATA");

    const TRun run = RunFromCmd(L"\"" + UninstallerPath() + L"\" -silent", environment.c_str(), current);
    EXPECT_EQ(run.Lines, Failed);
    EXPECT_EQ(run.ExitCode, 1u);
    EXPECT_TRUE(Exists(relative));
    EXPECT_FALSE(Exists(TInstallation::InstallFolder(TScope::PerUser)));
    RemoveTree(current);
}

// The self-deletion command goes through cmd, which expands %...% even inside quotation marks: a
// path holding a variable's name must neither delete another file nor keep the uninstaller from
// deleting itself. The path never reaches cmd's parser.
TEST_F(Scenario, APathCmdWouldExpandIsSelfDeletedAndNothingElse)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring folder = TempFolder() + L"Quills Ondaline %QO_PROBE%";
    const std::wstring copy = folder + L"\\uninstaller.exe";
    const std::wstring victimFolder = TempFolder() + L"Quills Ondaline victim";
    const std::wstring victim = victimFolder + L"\\uninstaller.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileW(UninstallerPath().c_str(), copy.c_str(), FALSE));
    WriteFile(victim, "somebody else's file");
    const std::wstring environment = EnvironmentWith(L"QO_PROBE", L"victim");

    // Started directly: a shell in between would expand the variable in the command already.
    const TRun run = RunDirect(copy, L"-silent -ad", environment.c_str());
    ASSERT_TRUE(run.Finished);
    EXPECT_EQ(run.ExitCode, 0u);
    EXPECT_TRUE(run.Lines.empty()) << "started by no shell, it writes nothing to the output it inherited";
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(WaitFor(30, [&] { return !Exists(copy); }));
    EXPECT_TRUE(Exists(victim));
    EXPECT_TRUE(Exists(folder)) << "a folder the program did not make stays";
    RemoveTree(folder);
    RemoveTree(victimFolder);
}
