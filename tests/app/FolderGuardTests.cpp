#include "InstallerConfig.h"

#include "Cl.SysUtils.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>

using App::CanBeApplicationFolder;
using Cl::SysUtils::Utf8FromWide;

namespace {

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
    CharUpperBuffW(text.data(), static_cast<DWORD>(text.size()));
    return text;
}

std::wstring Slashes(std::wstring text)
{
    std::replace(text.begin(), text.end(), L'\\', L'/');
    return text;
}

} // namespace

TEST(FolderGuard, RefusesEveryFolderThatCannotBeTheApplicationsOwn)
{
    const std::wstring profile = Known(FOLDERID_Profile);
    const std::wstring documents = Known(FOLDERID_Documents);
    const std::wstring appData = Known(FOLDERID_RoamingAppData);
    const std::wstring users = Known(FOLDERID_UserProfiles);
    const std::wstring temp = WithoutTrailingBackslash(Scratch::TempFolder());
    const std::wstring systemDrive = Scratch::Environment(L"SystemDrive");
    ASSERT_FALSE(profile.empty());
    ASSERT_FALSE(documents.empty());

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
    for (const TFolderCase& c : cases)
        EXPECT_FALSE(CanBeApplicationFolder(c.path)) << c.kind << ": " << Utf8FromWide(c.path);
}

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

TEST(FolderGuard, JudgesAnExistingFolderByItsLongName)
{
    const std::wstring documents = Known(FOLDERID_Documents);
    wchar_t shortName[MAX_PATH + 1] = {};
    const DWORD length = GetShortPathNameW(documents.c_str(), shortName, MAX_PATH + 1);
    ASSERT_GT(length, 0u);
    EXPECT_FALSE(CanBeApplicationFolder(shortName)) << Utf8FromWide(shortName);

    Scratch::TFolder folder(L"Quills Ondaline guard");
    EXPECT_TRUE(CanBeApplicationFolder(folder.Path()));
    const DWORD scratchLength = GetShortPathNameW(folder.Path().c_str(), shortName, MAX_PATH + 1);
    ASSERT_GT(scratchLength, 0u);
    EXPECT_TRUE(CanBeApplicationFolder(shortName)) << Utf8FromWide(shortName);
}
