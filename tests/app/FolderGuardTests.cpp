/*
 * Tests the rule that decides whether a path may be an application's own folder. The first tests
 * put tables of paths to the process-wide CanBeApplicationFolder, building many of them from the
 * known folders of the machine they run on. The later ones construct a TFolderGuard from a
 * TKnownFolderSource whose two callbacks are replaced, which imitates a system that cannot resolve
 * its folders or has registered others. Throughout, a protected folder and the folders above it
 * are refused, while an application's folder below it is accepted.
 */
#include "FolderGuard.h"

#include "Cl.SysUtils.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>

using App::CanBeApplicationFolder;
using Cl::SysUtils::Utf8FromWide;

namespace {

// The kind is a label for the failure message, which tells apart cases whose paths look nearly
// alike.
struct TFolderCase {
    std::string kind;
    std::wstring path;
};

std::wstring Known(REFKNOWNFOLDERID id)
{
    return Scratch::KnownFolder(id);
}

std::wstring WithoutTrailingBackslash(std::wstring path)
{
    while (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring Upper(std::wstring text)
{
    // Converts in place by length, so the string's own buffer serves and its size does not change.
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring Slashes(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

} // namespace

// The paths fall into groups: not fully qualified, with dot segments, roots and device paths,
// known folders, folders above known ones, and other spellings of Documents.
TEST(FolderGuard, RefusesEveryFolderThatCannotBeTheApplicationsOwn)
{
    const std::wstring profile = Known(FOLDERID_Profile);
    const std::wstring documents = Known(FOLDERID_Documents);
    const std::wstring appData = Known(FOLDERID_RoamingAppData);
    const std::wstring users = Known(FOLDERID_UserProfiles);
    // Stripped first so that the two Temp cases below differ in exactly one backslash.
    const std::wstring temp = WithoutTrailingBackslash(Scratch::TempFolder());
    // The variable holds the drive without a backslash, such as C:, which gives the three
    // spellings of the drive root below.
    const std::wstring systemDrive = Scratch::Environment(L"SystemDrive");
    // With an empty profile, a case such as profile + \AppData would become \AppData and be
    // refused for being relative, proving nothing about the folder it is meant to test.
    ASSERT_FALSE(profile.empty());
    ASSERT_FALSE(documents.empty());

    // C:Quills Ondaline has a drive but no backslash after it, so it depends on the current folder
    // of drive C. The cases with a trailing dot or space matter because Windows drops those
    // characters when it opens a path, so they reach Documents itself. The folders above the Start
    // menu are in the table because taking one of them over would take the known folder inside it
    // as well.
    const std::vector<TFolderCase> cases = {
        {"relative", L"Quills Ondaline"},
        {"relative below", L"Quillon Software\\Quills Ondaline"},
        {"relative to the current folder", L".\\Quills Ondaline"},
        {"relative to the drive's current folder", L"C:Quills Ondaline"},
        {"relative to the current drive's root", L"\\Quills Ondaline"},
        {"unexpanded variable", L"%APPDATA%\\Quillon Software\\Quills Ondaline"},
        {"empty", L""},
        {"parent segment", L"C:\\Program Files\\Quills Ondaline\\..\\.."},
        {"parent segment into documents", profile + L"\\AppData\\..\\Documents"},
        {"current segment", L"C:\\Program Files\\.\\Quills Ondaline"},
        {"dotted segment", L"C:\\Program Files\\Quills Ondaline\\..."},
        {"drive root", systemDrive + L"\\"},
        {"drive root without backslash", systemDrive},
        {"drive root with slash", systemDrive + L"/"},
        {"other drive root", L"D:\\"},
        {"share root", L"\\\\server\\share"},
        {"share root with backslash", L"\\\\server\\share\\"},
        {"server", L"\\\\server"},
        {"device path", L"\\\\?\\C:\\Program Files\\Quills Ondaline"},
        {"device namespace", L"\\\\.\\C:\\Program Files\\Quills Ondaline"},
        {"Windows folder", Known(FOLDERID_Windows)},
        {"system folder", Known(FOLDERID_System)},
        {"Program Files", Known(FOLDERID_ProgramFiles)},
        {"Program Files (x86)", Known(FOLDERID_ProgramFilesX86)},
        {"Common Files", Known(FOLDERID_ProgramFilesCommon)},
        {"ProgramData", Known(FOLDERID_ProgramData)},
        {"Users", users},
        {"Public profile", Known(FOLDERID_Public)},
        {"user profile", profile},
        {"profile of a user this machine has never seen", users + L"\\Somebody Else"},
        {"Desktop", Known(FOLDERID_Desktop)},
        {"Documents", documents},
        {"Downloads", Known(FOLDERID_Downloads)},
        {"Music", Known(FOLDERID_Music)},
        {"Pictures", Known(FOLDERID_Pictures)},
        {"Videos", Known(FOLDERID_Videos)},
        {"Favorites", Known(FOLDERID_Favorites)},
        {"AppData", appData},
        {"Local AppData", Known(FOLDERID_LocalAppData)},
        {"Temp", temp},
        {"Temp with backslash", temp + L"\\"},
        {"Start menu", Known(FOLDERID_StartMenu)},
        {"Programs of the Start menu", Known(FOLDERID_Programs)},
        {"Startup", Known(FOLDERID_Startup)},
        {"SendTo", Known(FOLDERID_SendTo)},
        {"Templates", Known(FOLDERID_Templates)},
        {"Recent", Known(FOLDERID_Recent)},
        {"common Start menu", Known(FOLDERID_CommonStartMenu)},
        {"common Programs", Known(FOLDERID_CommonPrograms)},
        {"Public Desktop", Known(FOLDERID_PublicDesktop)},
        {"Public Documents", Known(FOLDERID_PublicDocuments)},
        {"above AppData and Local AppData", profile + L"\\AppData"},
        {"above the Start menu", appData + L"\\Microsoft\\Windows"},
        {"above the Start menu, higher", appData + L"\\Microsoft"},
        {"above the common Start menu", Known(FOLDERID_ProgramData) + L"\\Microsoft"},
        {"Documents in capitals", Upper(documents)},
        {"Documents with slashes", Slashes(documents)},
        {"Documents with a trailing backslash", documents + L"\\"},
        {"Documents with a doubled backslash", profile + L"\\\\Documents"},
        {"Documents with a trailing dot", documents + L"."},
        {"Documents with a trailing space", documents + L" "},
    };
    // EXPECT rather than ASSERT lets the loop go on, so one run reports all the cases that fail.
    // The path is converted because the test's message stream takes narrow text.
    for (const TFolderCase& c : cases)
        EXPECT_FALSE(CanBeApplicationFolder(c.path)) << c.kind << ": " << Utf8FromWide(c.path);
}

// The counterpart to the refusals: a guard that refused everything would pass the test above and
// fail here.
TEST(FolderGuard, AcceptsFoldersAnApplicationOwns)
{
    const std::wstring programFiles = Known(FOLDERID_ProgramFiles);
    const std::vector<TFolderCase> cases = {
        {"machine-wide installation", programFiles + L"\\Quills Ondaline\\"},
        {"machine-wide, nested", programFiles + L"\\Quillon Software\\Quills Ondaline"},
        {"per-user installation", Known(FOLDERID_LocalAppData) + L"\\Programs\\Quills Ondaline\\"},
        {"data folder", Known(FOLDERID_RoamingAppData) + L"\\Quillon Software\\Quills Ondaline"},
        {"data folder's vendor folder", Known(FOLDERID_RoamingAppData) + L"\\Quillon Software"},
        {"below the temporary folder", Scratch::TempFolder() + L"Quills Ondaline"},
        {"directly on a drive", L"D:\\Quills Ondaline"},
        {"with slashes", L"D:/Apps/Quills Ondaline/"},
        {"on a share", L"\\\\server\\share\\Quills Ondaline"},
        {"a name with dots", programFiles + L"\\Quills.Ondaline 2.0"},
    };
    for (const TFolderCase& c : cases)
        EXPECT_TRUE(CanBeApplicationFolder(c.path)) << c.kind << ": " << Utf8FromWide(c.path);
}

// A folder can also be reached by its short 8.3 name. Where the volume keeps such names,
// Documents, at nine letters, has one like DOCUME~1, which matches no known folder as text; the
// guard has to find the long name first.
TEST(FolderGuard, JudgesAnExistingFolderByItsLongName)
{
    const std::wstring documents = Known(FOLDERID_Documents);
    wchar_t shortName[MAX_PATH + 1] = {};
    const DWORD length = GetShortPathNameW(documents.c_str(), shortName, MAX_PATH + 1);
    // Zero means the call failed, for example because the folder does not exist; the buffer would
    // then hold no name to test.
    ASSERT_GT(length, 0u);
    EXPECT_FALSE(CanBeApplicationFolder(shortName)) << Utf8FromWide(shortName);

    // The opposite case: an ordinary folder's short name must be accepted, so refusing short names
    // outright does not pass. The folder has to exist for the system to give its short name.
    Scratch::TFolder folder(L"Quills Ondaline guard");
    EXPECT_TRUE(CanBeApplicationFolder(folder.Path()));
    const DWORD scratchLength = GetShortPathNameW(folder.Path().c_str(), shortName, MAX_PATH + 1);
    ASSERT_GT(scratchLength, 0u);
    EXPECT_TRUE(CanBeApplicationFolder(shortName)) << Utf8FromWide(shortName);
}

// Every known folder the system has registered, as the known-folder manager lists them here.
TEST(FolderGuard, RefusesEveryRegisteredKnownFolder)
{
    const std::vector<std::wstring> registered = App::RegisteredKnownFolders();
    // The enumeration itself must have worked, or the table below would prove nothing.
    const auto listed = [&](const std::wstring& folder) {
        return std::any_of(registered.begin(), registered.end(),
                           [&](const std::wstring& path) { return App::SameText(path, folder); });
    };
    // Two folders expected on any Windows system serve as the sample that shows the list is
    // filled.
    ASSERT_TRUE(listed(Known(FOLDERID_Documents)));
    ASSERT_TRUE(listed(Known(FOLDERID_Windows)));
    for (const std::wstring& folder : registered) {
        EXPECT_FALSE(CanBeApplicationFolder(folder)) << Utf8FromWide(folder);
        // The same folder with a backslash added, so that the refusal does not depend on how the
        // registered path happens to end.
        EXPECT_FALSE(CanBeApplicationFolder(folder + L"\\")) << Utf8FromWide(folder);
    }
    // One level below an application-owned place is the application's own.
    for (const std::wstring& installation : {Known(FOLDERID_ProgramFiles) + L"\\Quills Ondaline",
                                             Known(FOLDERID_LocalAppData) + L"\\Programs\\Quills Ondaline"}) {
        EXPECT_TRUE(CanBeApplicationFolder(installation)) << Utf8FromWide(installation);
        // Two levels below the protected folder is accepted as well, so protection does not spread
        // down into an installation.
        EXPECT_TRUE(CanBeApplicationFolder(installation + L"\\bin")) << Utf8FromWide(installation);
    }
}

namespace {

// A system that resolves no known folder at all, or only those not named in Unresolved, and has
// registered none.
App::TKnownFolderSource FailingKnownFolders(std::vector<const KNOWNFOLDERID*> Unresolved = {})
{
    // An empty Unresolved is the special case in which nothing resolves, not one in which nothing
    // fails. The list holds addresses, so the identifiers must outlive the source; the FOLDERID
    // constants do.
    App::TKnownFolderSource source;
    // The list is captured by value because the callback is called after this function has
    // returned.
    source.FolderPath = [Unresolved](REFKNOWNFOLDERID id) -> std::wstring {
        if (Unresolved.empty())
            return {};
        for (const KNOWNFOLDERID* unresolved : Unresolved) {
            // Compares the identifiers' values, since id may refer to another copy of the same
            // identifier at a different address.
            if (IsEqualGUID(*unresolved, id))
                return {};
        }
        return Known(id);
    };
    // With nothing registered, a refusal in these tests has to come from the guard's own listed
    // folders.
    source.RegisteredFolders = [] { return std::vector<std::wstring>{}; };
    return source;
}

} // namespace

// The folders where per-user installers put their applications, as this system leaves them
// unresolved (SHGetKnownFolderPath answers E_INVALIDARG for both here).
TEST(FolderGuard, ProtectsThePerUserProgramsFolderTheSystemCannotResolve)
{
    const App::TFolderGuard guard(FailingKnownFolders({&FOLDERID_UserProgramFiles, &FOLDERID_UserProgramFilesCommon}));
    const std::wstring programs = Known(FOLDERID_LocalAppData) + L"\\Programs";
    EXPECT_TRUE(App::SameText(guard.ListedFolder(FOLDERID_UserProgramFiles), programs))
        << Utf8FromWide(guard.ListedFolder(FOLDERID_UserProgramFiles));
    EXPECT_TRUE(App::SameText(guard.ListedFolder(FOLDERID_UserProgramFilesCommon), programs + L"\\Common"));
    EXPECT_FALSE(guard.CanBeApplicationFolder(programs));
    EXPECT_FALSE(guard.CanBeApplicationFolder(programs + L"\\"));
    // Common lies below Programs just as an application's folder does. It is refused because it is
    // a listed folder itself, while its neighbour in the next check is accepted.
    EXPECT_FALSE(guard.CanBeApplicationFolder(programs + L"\\Common"));
    EXPECT_TRUE(guard.CanBeApplicationFolder(programs + L"\\Quills Ondaline\\"));
    // The process-wide guard asks the real system, which leaves both unresolved here.
    EXPECT_FALSE(CanBeApplicationFolder(programs));
    EXPECT_FALSE(CanBeApplicationFolder(programs + L"\\Common"));
}

TEST(FolderGuard, DocumentedDefaultsStandInWhenNoKnownFolderResolves)
{
    // Called without a list, so no lookup at all succeeds and the expected paths are built from
    // environment variables instead.
    const App::TFolderGuard guard(FailingKnownFolders());
    const std::wstring profile = Scratch::Environment(L"USERPROFILE");
    const std::wstring windows = Scratch::Environment(L"SystemRoot");
    const std::wstring programData = Scratch::Environment(L"ProgramData");
    const std::wstring programFiles = Scratch::Environment(L"ProgramFiles");
    ASSERT_FALSE(profile.empty());
    ASSERT_FALSE(windows.empty());
    // The cases include folders several levels deep: UserProgramFilesCommon is expected below
    // Programs, that below Local, and that below the profile, although none of these resolves
    // here.
    const struct {
        const KNOWNFOLDERID* id;
        std::wstring folder;
    } cases[] = {
        {&FOLDERID_Profile, profile},
        {&FOLDERID_Documents, profile + L"\\Documents"},
        {&FOLDERID_CameraRoll, profile + L"\\Pictures\\Camera Roll"},
        {&FOLDERID_LocalAppData, profile + L"\\AppData\\Local"},
        {&FOLDERID_UserProgramFiles, profile + L"\\AppData\\Local\\Programs"},
        {&FOLDERID_UserProgramFilesCommon, profile + L"\\AppData\\Local\\Programs\\Common"},
        {&FOLDERID_Programs, profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {&FOLDERID_Startup, profile + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
        {&FOLDERID_CommonStartup, programData + L"\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp"},
        {&FOLDERID_Fonts, windows + L"\\Fonts"},
        {&FOLDERID_ProgramFilesCommon, programFiles + L"\\Common Files"},
    };
    for (const auto& c : cases) {
        const std::wstring standIn = guard.ListedFolder(*c.id);
        EXPECT_TRUE(App::SameText(standIn, c.folder)) << Utf8FromWide(standIn) << " for " << Utf8FromWide(c.folder);
        EXPECT_FALSE(guard.CanBeApplicationFolder(c.folder)) << Utf8FromWide(c.folder);
    }
    // Accepting installations must still work, or losing the lookups would leave no place to
    // install to.
    EXPECT_TRUE(guard.CanBeApplicationFolder(profile + L"\\AppData\\Local\\Programs\\Quills Ondaline"));
    EXPECT_TRUE(guard.CanBeApplicationFolder(programFiles + L"\\Quills Ondaline"));
}

// Known folders the system has registered besides the listed ones are protected too.
TEST(FolderGuard, RefusesAFolderAboveARegisteredOne)
{
    const std::wstring vendor = Known(FOLDERID_ProgramFiles) + L"\\Quillon Shared";
    // Starts from the real source and replaces the registered list alone, so the ordinary known
    // folders resolve as usual.
    App::TKnownFolderSource source = App::SystemKnownFolders();
    // The one registered folder lies inside vendor, which is itself neither listed nor registered.
    source.RegisteredFolders = [vendor] { return std::vector<std::wstring>{vendor + L"\\Fonts"}; };
    const App::TFolderGuard guard(source);
    // Refused because it contains the registered Fonts folder; Other, beside Fonts, contains
    // nothing protected and is accepted.
    EXPECT_FALSE(guard.CanBeApplicationFolder(vendor));
    EXPECT_FALSE(guard.CanBeApplicationFolder(vendor + L"\\Fonts"));
    EXPECT_TRUE(guard.CanBeApplicationFolder(vendor + L"\\Other"));
    // The control: with the system's own registered folders the same path is accepted, so the
    // refusal above came from the registered entry.
    EXPECT_TRUE(App::TFolderGuard().CanBeApplicationFolder(vendor));
}
