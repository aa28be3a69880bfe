// The uninstall-record lookup against the test prefix's registry.
#include "InstallerConfig.h"
#include "InstallerShared.h"

#include "ProcessSeamRecorder.h"
#include "Scratch.h"

#include <gtest/gtest.h>

using namespace App;

namespace {

// Ends in a backslash so that a record name can be appended directly. The fixture and the
// LoadAppInfo test both build their key paths this way.
const std::wstring Uninstall = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A test application's records under both hives, named after this test process.
class InstallRecord : public testing::Test {
protected:
    // The process id in the name keeps two test processes that run at the same time from sharing a
    // record.
    InstallRecord()
        : Name(L"Quills Ondaline record test " + std::to_wstring(GetCurrentProcessId())),
          User(HKEY_CURRENT_USER, Uninstall + Name), Machine(HKEY_LOCAL_MACHINE, Uninstall + Name)
    {
    }
    // Must stay declared before User and Machine: members are initialised in declaration order,
    // and both keys are built from this name.
    std::wstring Name;
    Scratch::TKey User;
    Scratch::TKey Machine;
};

} // namespace

TEST_F(InstallRecord, PerUserRecordWinsOverMachineWide)
{
    // Both hives get a record with different values, so the path and version read below show which
    // one was used.
    User.Create();
    User.SetString(L"InstallLocation", L"C:\\users\\me\\Programs\\Q\\");
    User.SetString(L"DisplayVersion", L"1.2.3.4");
    Machine.Create();
    Machine.SetString(L"InstallLocation", L"C:\\Program Files\\Q\\");
    const TPreviousInstall found = FindPreviousInstall(Name, TInstallSupport::Both);
    EXPECT_TRUE(found.Exists);
    EXPECT_TRUE(found.UserInstall());
    EXPECT_EQ(found.Kind, TInstallSupport::ThisUser);
    EXPECT_EQ(found.InstallPath, L"C:\\users\\me\\Programs\\Q\\");
    EXPECT_EQ(found.Version.ToString(), L"1.2.3.4");

    // Asked for the machine-wide one only, the per-user record is not looked at.
    const TPreviousInstall machine = FindPreviousInstall(Name, TInstallSupport::AllUser);
    EXPECT_TRUE(machine.Exists);
    EXPECT_EQ(machine.Kind, TInstallSupport::AllUser);
    EXPECT_EQ(machine.InstallPath, L"C:\\Program Files\\Q\\");
    EXPECT_TRUE(machine.Version.IsEmpty());
}

TEST_F(InstallRecord, MachineWideRecordAlone)
{
    Machine.Create();
    Machine.SetString(L"InstallLocation", L"C:\\Program Files\\Q\\");
    // A comma is accepted as a separator and absent parts count as zero, so "2,5" reads as
    // 2.5.0.0.
    Machine.SetString(L"DisplayVersion", L"2,5");
    const TPreviousInstall found = FindPreviousInstall(Name, TInstallSupport::Both);
    EXPECT_TRUE(found.Exists);
    EXPECT_FALSE(found.UserInstall());
    EXPECT_EQ(found.InstallPath, L"C:\\Program Files\\Q\\");
    EXPECT_EQ(found.Version.ToString(), L"2.5.0.0");
    // A search limited to the current user does not fall back to the machine-wide record that does
    // exist.
    EXPECT_FALSE(FindPreviousInstall(Name, TInstallSupport::ThisUser).Exists);
}

TEST_F(InstallRecord, NoRecordEndsTheSearchMachineWide)
{
    // Neither key was created. Kind then names the last place searched, AllUser for Both, so a
    // caller has to test Exists before it relies on Kind.
    const TPreviousInstall found = FindPreviousInstall(Name, TInstallSupport::Both);
    EXPECT_FALSE(found.Exists);
    EXPECT_EQ(found.Kind, TInstallSupport::AllUser);
    EXPECT_EQ(found.InstallPath, L"");
    const TPreviousInstall user = FindPreviousInstall(Name, TInstallSupport::ThisUser);
    EXPECT_FALSE(user.Exists);
    EXPECT_EQ(user.Kind, TInstallSupport::ThisUser);
}

TEST_F(InstallRecord, ADamagedVersionReadsAsEmptyAndAMissingLocationAsEmpty)
{
    User.Create();
    // The third part is no number, so the whole version is dropped instead of being read as
    // 1.2.0.0. The record still counts as existing.
    User.SetString(L"DisplayVersion", L"1.2.beta");
    const TPreviousInstall found = FindPreviousInstall(Name, TInstallSupport::Both);
    EXPECT_TRUE(found.Exists);
    EXPECT_TRUE(found.Version.IsEmpty());
    EXPECT_EQ(found.InstallPath, L"");
}

TEST(InstallRecordLocation, KeyAndHiveFollowTheInstallationKind)
{
    // Both results come back through the first two parameters. The hive is a text name here, not
    // an HKEY handle, and the last argument selects per-user when true.
    std::wstring key, hive;
    GetUninstallRecordLocation(key, hive, L"Quills Ondaline", true);
    EXPECT_EQ(key, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quills Ondaline");
    EXPECT_EQ(hive, L"HKEY_CURRENT_USER");
    GetUninstallRecordLocation(key, hive, L"Quills Ondaline", false);
    EXPECT_EQ(hive, L"HKEY_LOCAL_MACHINE");
}

// The product's own record: the only test of this suite that touches it.
TEST(LoadAppInfo, FillsTheProfileOrEndsWithTen)
{
    // Neither key is created before the first call, which is expected to find no installation.
    Scratch::TKey user(HKEY_CURRENT_USER, Uninstall + L"Quills Ondaline");
    Scratch::TKey machine(HKEY_LOCAL_MACHINE, Uninstall + L"Quills Ondaline");
    {
        // With Explorer as the parent the error goes to a message box, recorded as title, line
        // feed and text. The seam reports the end of the process as a TProcessEnded exception, so
        // the test can go on.
        TProcessSeamRecorder seam(L"C:\\windows\\explorer.exe", {});
        try {
            LoadAppInfo();
            // Reached when no exception was thrown. Without this line a normal return would skip
            // the catch block and pass unnoticed.
            ADD_FAILURE() << "LoadAppInfo returned without an installation";
        } catch (const TProcessEnded& ended) {
            EXPECT_EQ(ended.ExitCode, 10u);
        }
        EXPECT_EQ(seam.Messages, std::vector<std::wstring>{L"Error\nThere is no version of this software installed."});
    }

    user.Create();
    user.SetString(L"InstallLocation", L"C:\\Apps\\Quills"); // no trailing backslash
    user.SetString(L"DisplayVersion", L"not a version");
    LoadAppInfo();
    EXPECT_EQ(AppInfo.AppName, L"Quills Ondaline");
    EXPECT_EQ(AppInfo.InstallPath, L"C:\\Apps\\Quills");
    // The file name is appended to the location as it stands: "C:\Apps\Quills" and "Ondaline.exe"
    // give "C:\Apps\QuillsOndaline.exe".
    EXPECT_EQ(AppInfo.ExeLocation, L"C:\\Apps\\QuillsOndaline.exe");
    EXPECT_EQ(AppInfo.AppDataPath, Scratch::Environment(L"APPDATA") + L"\\Quillon Software\\Quills Ondaline");
    EXPECT_EQ(AppInfo.AppModelID, L"com.quillonsoft.ondaline");
    EXPECT_TRUE(AppInfo.HasAppModelID());
    EXPECT_TRUE(AppInfo.AppModelUninstallUnregister);
    EXPECT_TRUE(AppInfo.UserInstall);
    EXPECT_EQ(AppInfo.RegistryRecord, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quills Ondaline");
    EXPECT_EQ(AppInfo.RegistryHIVE, L"HKEY_CURRENT_USER");
    EXPECT_TRUE(AppInfo.RemoveProgramData);

    // The per-user record wins when both exist, so it has to go before the machine-wide one can be
    // read.
    user.Delete();
    machine.Create();
    machine.SetString(L"InstallLocation", L"C:\\Program Files\\Quills Ondaline\\");
    LoadAppInfo();
    EXPECT_FALSE(AppInfo.UserInstall);
    EXPECT_EQ(AppInfo.RegistryHIVE, L"HKEY_LOCAL_MACHINE");
    EXPECT_EQ(AppInfo.ExeLocation, L"C:\\Program Files\\Quills Ondaline\\Ondaline.exe");
}
