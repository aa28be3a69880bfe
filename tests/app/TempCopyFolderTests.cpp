/*
 * Checks the uninstaller's temporary copy folders over their whole life: which names count as one,
 * how a new one is made, and which leftovers are removed. The name test is the gate between the
 * parts, since creation must give names that it accepts. Removal is tried on lookalikes that must
 * survive. Each test that touches the disk works below its own scratch folder.
 */
#include "TempCopyFolder.h"

#include "Cl.SysUtils.h"
#include "FolderGuard.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace App;
using Cl::SysUtils::Utf8FromWide;

namespace {

// 32 hexadecimal digits in both cases, so each test that uses it also shows that upper and lower
// case are accepted.
const std::wstring Random = L"0123456789abcdef0123456789ABCDEF";

} // namespace

TEST(TempCopyFolder, NamesArePrefixAndRandomPartOnly)
{
    EXPECT_TRUE(IsTempCopyFolderName(L"uninstaller_temp." + Random));
    EXPECT_TRUE(IsTempCopyFolderName(L"UNINSTALLER_TEMP." + Random));
    // Each name misses the pattern in one way: 31 digits, 33 digits, a "g" among 32 characters, a
    // dash for the dot, no random part, or no prefix.
    for (const std::wstring& name :
         std::vector<std::wstring>{L"uninstaller_temp." + Random.substr(1), L"uninstaller_temp." + Random + L"0",
                                   L"uninstaller_temp." + Random.substr(1) + L"g", L"uninstaller_temp-" + Random,
                                   L"uninstaller_temp.exe", L"uninstaller_temp.", Random}) {
        EXPECT_FALSE(IsTempCopyFolderName(name)) << Utf8FromWide(name);
    }
}

TEST(TempCopyFolder, EveryFolderIsNewAndEmpty)
{
    Scratch::TFolder temp(L"Quills Ondaline copy folders");
    std::set<std::wstring> names;
    for (int i = 0; i < 20; ++i) {
        const std::wstring folder = CreateTempCopyFolder(temp.Path() + L"\\");
        EXPECT_TRUE(SameText(Cl::SysUtils::ExtractFileDir(folder), temp.Path())) << Utf8FromWide(folder);
        EXPECT_TRUE(IsTempCopyFolderName(Cl::SysUtils::ExtractFileName(folder))) << Utf8FromWide(folder);
        EXPECT_TRUE(Scratch::Exists(folder));
        EXPECT_EQ(TempCopyFolderOf(folder + L"\\uninstaller_temp.exe"), folder);
        // A repeated name would be swallowed by the set, so 20 entries after 20 rounds prove that
        // no two folders were the same.
        names.insert(folder);
    }
    EXPECT_EQ(names.size(), 20u);
    // The parent must exist already: it is not created on the way, and the failure reaches the
    // caller as an exception.
    EXPECT_THROW(CreateTempCopyFolder(temp.Path() + L"\\missing"), Cl::SysUtils::EInOutError);
}

TEST(TempCopyFolder, RemovesOnlyWhatEarlierRunsLeft)
{
    Scratch::TFolder temp(L"Quills Ondaline leftovers");
    const std::wstring root = temp.Path() + L"\\";
    const std::wstring copyOnly = root + L"uninstaller_temp." + Random;
    const std::wstring emptyOne = root + L"uninstaller_temp.ffffffffffffffffffffffffffffffff";
    Scratch::WriteFile(root + L"uninstaller_temp.exe", "old copy");
    Scratch::WriteFile(copyOnly + L"\\uninstaller_temp.exe", "copy");
    // A plain DeleteFileW fails on a read-only file, so this copy goes only if removal copes with
    // the attribute.
    SetFileAttributesW((copyOnly + L"\\uninstaller_temp.exe").c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryW(emptyOne.c_str(), nullptr);

    // Near misses: a second file beside the copy, a copy one level down, a folder bearing the
    // copy's name, and names outside the pattern.
    const std::wstring kept[] = {
        root + L"uninstaller_temp.00000000000000000000000000000000\\uninstaller_temp.exe",
        root + L"uninstaller_temp.00000000000000000000000000000000\\notes.txt",
        root + L"uninstaller_temp.11111111111111111111111111111111\\sub\\uninstaller_temp.exe",
        root + L"uninstaller_temp.22222222222222222222222222222222\\uninstaller_temp.exe\\inside.txt",
        root + L"uninstaller_temp.3333333333333333333333333333333\\uninstaller_temp.exe",
        root + L"uninstaller_temp.mine\\uninstaller_temp.exe",
        root + L"Somebody's tools\\uninstaller_temp.exe",
        root + L"uninstaller_temp.exe.txt",
    };
    for (const std::wstring& file : kept)
        Scratch::WriteFile(file, "keep");

    RemoveTempCopyLeftovers(root);

    EXPECT_FALSE(Scratch::Exists(root + L"uninstaller_temp.exe"));
    EXPECT_FALSE(Scratch::Exists(copyOnly));
    EXPECT_FALSE(Scratch::Exists(emptyOne));
    for (const std::wstring& file : kept)
        EXPECT_TRUE(Scratch::Exists(file)) << Utf8FromWide(file);
}

TEST(TempCopyFolder, ARunningCopyStaysWithItsFolder)
{
    Scratch::TFolder temp(L"Quills Ondaline running copy");
    const std::wstring folder = temp.Path() + L"\\uninstaller_temp." + Random;
    const std::wstring copy = folder + L"\\uninstaller_temp.exe";
    Scratch::WriteFile(copy, "copy");
    // Held open without delete sharing, as a running executable is.
    const HANDLE held = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    RemoveTempCopyLeftovers(temp.Path());
    EXPECT_TRUE(Scratch::Exists(copy));
    CloseHandle(held);
    // With the handle closed, the same call now succeeds: a copy skipped once is picked up by a
    // later run.
    RemoveTempCopyLeftovers(temp.Path());
    EXPECT_FALSE(Scratch::Exists(folder));
}
