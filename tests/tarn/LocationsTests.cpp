// Environment references, file-name cleaning and icon locations.
#include "Scratch.h"
#include "Tarn.Files.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Tarn::Files;

namespace {

// GetSystemDirectoryW returns the number of characters copied without the terminator, so the
// string takes exactly that length from the buffer. The path has no trailing backslash, which is
// why callers add one before the file name.
std::wstring SystemFolder()
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    return std::wstring(folder, length);
}

// Variables of this process only; each test case runs in its own process.
class EnvironmentFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // Nothing sets these values back afterwards. A case that needs another value has to set it
        // itself.
        SetEnvironmentVariableW(L"TARN_A", L"alpha");
        SetEnvironmentVariableW(L"TARN_B", L"beta");
        // A null value deletes the variable, so the name is unknown even when the environment the
        // tests were started from defines it. The rows that expect the reference to stay in the
        // text depend on this.
        SetEnvironmentVariableW(L"TARN_UNSET", nullptr);
        // A name made of the text between two references: "%TARN_A%_%TARN_B%" has the candidate
        // "%_%" between them.
        SetEnvironmentVariableW(L"_", L"underscore");
    }
};

} // namespace

// Names match without regard to case, and a reference to an unknown variable stays as written,
// percent signs included. In the last row %TARN_UNSET% has no value, so "%_%" is still in the text
// and becomes "underscore". That uses up the percent sign in front of TARN_B, and "beta" can no
// longer appear.
TEST_F(EnvironmentFixture, ReplacesReferencesAsTheSystemSpellsThem)
{
    struct {
        const wchar_t* Path;
        // An owned string, because the TEMP row is joined at run time. A pointer into that
        // temporary would dangle once the table is built.
        std::wstring Expected;
    } cases[] = {
        {L"%TEMP%\\", Scratch::Environment(L"TEMP") + L"\\"},
        {L"%tarn_a%", L"alpha"},
        {L"C:\\%TARN_A%\\%TARN_B%\\x", L"C:\\alpha\\beta\\x"},
        {L"%TARN_UNSET%\\x", L"%TARN_UNSET%\\x"},
        {L"%TARN_A%%TARN_UNSET%", L"alpha%TARN_UNSET%"},
        {L"no references", L"no references"},
        {L"100%", L"100%"},
        {L"%TARN_A", L"%TARN_A"},
        {L"%%", L"%%"},
        {L"", L""},
        // The same reference twice: each occurrence is its own candidate.
        {L"%TARN_A%\\%TARN_A%", L"alpha\\alpha"},
        // The text between two references is a candidate as well; here such a variable exists, but
        // its reference is gone from the result by the time it is tried.
        {L"%TARN_A%_%TARN_B%", L"alpha_beta"},
        // ... and here it is still there, so the in-between name is replaced.
        {L"%TARN_UNSET%_%TARN_B%", L"%TARN_UNSETunderscoreTARN_B%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceEnvironmentVariables(c.Path), c.Expected) << c.Path;
}

// One forbidden character becomes one underscore, so the length stays the same: the 15 characters
// of "a/b\c|d<e>f"g*h" give 15 again. Spaces and dots are kept.
TEST(FileNames, ValidateFileNameReplacesEveryForbiddenCharacter)
{
    struct {
        // A string object with a length, not a pointer: the row with the embedded null has five
        // characters, and a pointer would end it after "nul".
        std::wstring Name;
        std::wstring Expected;
    } cases[] = {
        {L"Quills: Ondaline?", L"Quills_ Ondaline_"},
        {L"a/b\\c|d<e>f\"g*h", L"a_b_c_d_e_f_g_h"},
        {std::wstring(L"nul\0l", 5), L"nul_l"},
        {L"Plain name.lnk", L"Plain name.lnk"},
        {L"", L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ValidateFileName(c.Name), c.Expected) << c.Name;
}

// The text after the last comma is an index when it reads as a whole number that fits an int;
// blanks around it are ignored. Otherwise the whole text is the path and the index is 0. So
// "a,b.exe,1" splits at the second comma, while 99999999999 is above 2147483647 and stays part of
// the path.
TEST(IconLocations, SplitIconLocationTable)
{
    struct {
        const wchar_t* Location;
        const wchar_t* Path;
        int Index;
    } cases[] = {
        {L"C:\\Apps\\app.exe,2", L"C:\\Apps\\app.exe", 2},
        {L"C:\\Apps\\app.exe, 3 ", L"C:\\Apps\\app.exe", 3},
        {L"C:\\Apps\\app.exe,-101", L"C:\\Apps\\app.exe", -101},
        {L"C:\\Apps\\app.exe", L"C:\\Apps\\app.exe", 0},
        {L"C:\\Apps\\app.exe,icon", L"C:\\Apps\\app.exe,icon", 0},
        {L"C:\\Apps\\app.exe,", L"C:\\Apps\\app.exe,", 0},
        {L"C:\\Apps\\a,b.exe,1", L"C:\\Apps\\a,b.exe", 1},
        // A comma in a folder name is not the index separator.
        {L"C:\\Apps,4\\app.exe", L"C:\\Apps,4\\app.exe", 0},
        {L"app.ico,7", L"app.ico", 7},
        {L"C:\\x.exe,99999999999", L"C:\\x.exe,99999999999", 0},
        {L"", L"", 0},
    };
    for (const auto& c : cases) {
        // Neither start value is expected by a row, so a call that left its outputs untouched
        // would fail, even for the empty location.
        std::wstring path = L"previous";
        int index = -1;
        SplitIconLocation(c.Location, path, index);
        EXPECT_EQ(path, c.Path) << c.Location;
        EXPECT_EQ(index, c.Index) << c.Location;
    }
}

// A file name may itself end in a comma and a number. The same text is parsed twice, with the file
// present and then without it, so the existence of the file is all that differs between the two
// results.
TEST(IconLocations, ParseIconLocationTakesAnExistingFileWhole)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its result with a backslash, so the name follows directly. The process id
    // keeps test processes running at the same time from sharing the file.
    const std::wstring file = std::wstring(temp) + L"tarn icon " + std::to_wstring(GetCurrentProcessId()) + L",5";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    // The handle was opened without sharing. While it is open, other opens and the deletion below
    // would fail.
    CloseHandle(handle);
    std::wstring path;
    int index = -1;
    ParseIconLocation(file, path, index);
    // Deleted before the checks because the second call needs the file to be gone.
    DeleteFileW(file.c_str());
    EXPECT_EQ(path, file);
    EXPECT_EQ(index, 0);

    ParseIconLocation(file, path, index); // gone now: split as usual
    // The last two characters are the comma and the 5, so what remains is the path in front of the
    // separator.
    EXPECT_EQ(path, file.substr(0, file.size() - 2));
    EXPECT_EQ(index, 5);
}

TEST(IconLocations, GetFileIconLoadsFromExistingFilesOnly)
{
    // Relies on the system folder holding a notepad.exe that carries an icon.
    const std::wstring notepad = SystemFolder() + L"\\notepad.exe";
    Cl::Imaging::TIcon icon;
    EXPECT_TRUE(GetFileIcon(notepad, icon));
    EXPECT_NE(icon.Handle(), nullptr);
    Cl::Imaging::TIcon indexed;
    EXPECT_TRUE(GetFileIcon(notepad + L",-3", indexed)); // a negative index counts as the first icon
    EXPECT_NE(indexed.Handle(), nullptr);
    // Starts without a handle, and a failed load has to leave it that way besides returning false.
    Cl::Imaging::TIcon none;
    EXPECT_FALSE(GetFileIcon(SystemFolder() + L"\\no such file.exe,1", none));
    EXPECT_EQ(none.Handle(), nullptr);
}

namespace {

// Reads the expected folder straight from the registry, apart from the code under test. A value
// that is missing, too long for the buffer or of another type gives an empty string, so callers
// check for that before comparing.
std::wstring ShellFolder(HKEY hive, const wchar_t* name)
{
    wchar_t value[MAX_PATH * 2];
    // RegGetValueW takes the size in bytes, not characters: 520 characters of two bytes are 1040.
    DWORD size = sizeof(value);
    const auto path = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
    if (RegGetValueW(hive, path, name, RRF_RT_REG_SZ, nullptr, value, &size) != ERROR_SUCCESS)
        return {};
    // RegGetValueW makes sure that a string it returns ends in a null, so the buffer can be read
    // as plain text.
    return value;
}

} // namespace

// The folder name after "shell:" matches without regard to case, and more than one marker in a
// text is replaced. User names come from the current user's key, "common" names from the
// machine's. An unknown name leaves the marker and the rest as they were.
TEST(ShellFolders, ReplacesUserAndMachineFolderNames)
{
    const std::wstring desktop = ShellFolder(HKEY_CURRENT_USER, L"Desktop");
    const std::wstring startMenu = ShellFolder(HKEY_CURRENT_USER, L"Start Menu");
    const std::wstring commonDesktop = ShellFolder(HKEY_LOCAL_MACHINE, L"Common Desktop");
    // With an empty folder the expected texts would shrink to pieces such as "\app.lnk" and the
    // failures would mislead, so the case stops here.
    ASSERT_FALSE(desktop.empty());
    ASSERT_FALSE(startMenu.empty());
    ASSERT_FALSE(commonDesktop.empty());
    struct {
        const wchar_t* Path;
        std::wstring Expected;
    } cases[] = {
        {L"shell:Desktop\\app.lnk", desktop + L"\\app.lnk"},
        {L"shell:desktop", desktop},
        {L"shell:START MENU\\Programs\\", startMenu + L"\\Programs\\"},
        {L"shell:common desktop\\x", commonDesktop + L"\\x"},
        {L"shell:Desktop|shell:Desktop", desktop + L"|" + desktop},
        // Only the lower-case marker is recognised.
        {L"SHELL:Desktop", L"SHELL:Desktop"},
        {L"shell:No Such Folder\\x", L"shell:No Such Folder\\x"},
        {L"C:\\plain", L"C:\\plain"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReplaceShellFolders(c.Path), c.Expected) << c.Path;
}

// Both kinds of replacement work on one text: "shell:desktop\%TARN_A%.lnk" gets the desktop path
// in front and "alpha" in the file name. An unknown variable still keeps its reference after a
// known one in the same path was replaced.
TEST_F(EnvironmentFixture, ExpandPathVariablesReplacesShellFoldersThenVariables)
{
    const std::wstring desktop = ShellFolder(HKEY_CURRENT_USER, L"Desktop");
    EXPECT_EQ(ExpandPathVariables(L"shell:desktop\\%TARN_A%.lnk"), desktop + L"\\alpha.lnk");
    EXPECT_EQ(ExpandPathVariables(L"%TEMP%\\%TARN_UNSET%"), Scratch::Environment(L"TEMP") + L"\\%TARN_UNSET%");
}

namespace {

// Asks for the status alone: with null pointers for type, data and size nothing is copied. The
// flags accept a value of any type and leave references in it unexpanded.
bool UserShellFolderValueExists(const wchar_t* name)
{
    return RegGetValueW(HKEY_CURRENT_USER,
                        L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders", name,
                        RRF_RT_ANY | RRF_NOEXPAND, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

} // namespace

TEST(UserFolders, EachNumberGivesTheSystemsFolder)
{
    struct {
        TUserFolder Folder;
        // A reference is enough here, since the FOLDERID constants outlive the table.
        const KNOWNFOLDERID& Id;
    } cases[] = {
        {TUserFolder::UserProfile, FOLDERID_Profile},
        {TUserFolder::AppData, FOLDERID_RoamingAppData},
        {TUserFolder::LocalAppData, FOLDERID_LocalAppData},
        {TUserFolder::Documents, FOLDERID_Documents},
        {TUserFolder::Pictures, FOLDERID_Pictures},
        {TUserFolder::Desktop, FOLDERID_Desktop},
        {TUserFolder::Music, FOLDERID_Music},
        {TUserFolder::NetHood, FOLDERID_NetHood},
        {TUserFolder::Recent, FOLDERID_Recent},
        {TUserFolder::StartMenu, FOLDERID_StartMenu},
        {TUserFolder::Startup, FOLDERID_Startup},
        {TUserFolder::Downloads, FOLDERID_Downloads},
        {TUserFolder::Programs, FOLDERID_Programs},
    };
    for (const auto& c : cases) {
        const std::wstring expected = Scratch::KnownFolder(c.Id);
        // Without this, an empty expected path would equal the empty result for an unknown folder,
        // and the comparison would prove nothing.
        ASSERT_FALSE(expected.empty()) << int(c.Folder);
        EXPECT_EQ(GetUserFolder(c.Folder), expected) << int(c.Folder);
        // The folder comes without a closing backslash, so code that appends a file name has to
        // add one.
        EXPECT_NE(GetUserFolder(c.Folder).back(), L'\\');
    }
}

TEST(UserFolders, VideosReadsTheMyVideoValue)
{
    // Windows names the value "My Video"; this Wine writes "My Videos" instead, so here the folder is
    // unknown and reads as empty.
    if (UserShellFolderValueExists(L"My Video"))
        EXPECT_EQ(GetUserFolder(TUserFolder::Videos), Scratch::KnownFolder(FOLDERID_Videos));
    else
        EXPECT_EQ(GetUserFolder(TUserFolder::Videos), L"");
    // A number outside the enumeration gives an empty path, not an exception.
    EXPECT_EQ(GetUserFolder(static_cast<TUserFolder>(99)), L"");
}
