// The framework's path helpers against the utility library's and the file system.
#include "Lumo.Files.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace Lumo::Files;

// Compares the framework's path helpers with two references. Folder lookup and path expansion must
// return the same strings as the utility library for the same input, and file sizes must agree
// with a real file written to a temporary folder.
TEST(FXFiles, UserFoldersAndExpansionMatchTheUtilityLibrary)
{
    for (int n = 0; n <= 13; ++n) {
        const auto folder = static_cast<TUserFolder>(n);
        EXPECT_EQ(GetUserFolder(folder), Tarn::Files::GetUserFolder(static_cast<Tarn::Files::TUserFolder>(n))) << n;
    }
    EXPECT_FALSE(GetUserFolder(TUserFolder::Desktop).empty());
    // 40 lies outside the 0 to 13 compared above; such a value yields an empty string.
    EXPECT_EQ(GetUserFolder(static_cast<TUserFolder>(40)), L"");
    EXPECT_EQ(ExpandPathVariables(L"shell:desktop\\%TEMP%"),
              Tarn::Files::ExpandPathVariables(L"shell:desktop\\%TEMP%"));
    EXPECT_EQ(ReplaceEnvironmentVariables(L"%TEMP%"), Tarn::Files::ReplaceEnvironmentVariables(L"%TEMP%"));
    EXPECT_EQ(ReplaceShellFolders(L"shell:desktop"), Tarn::Files::ReplaceShellFolders(L"shell:desktop"));
}

TEST(FXFiles, FileSizeFromTheDirectoryEntry)
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"fxfiles-" + std::to_wstring(GetCurrentProcessId());
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring file = folder + L"\\data.bin";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    const char bytes[1234] = {};
    DWORD written = 0;
    WriteFile(handle, bytes, sizeof(bytes), &written, nullptr);
    CloseHandle(handle);

    EXPECT_EQ(GetFileSize(file), 1234);
    // A directory search would resolve this pattern to data.bin, so -1 shows that wildcards are
    // refused rather than answered with the first match.
    EXPECT_EQ(GetFileSize(folder + L"\\*.bin"), -1);
    EXPECT_EQ(GetFileSize(folder), -1);
    EXPECT_EQ(GetFileSize(folder + L"\\missing.bin"), -1);
    EXPECT_EQ(GetFileSize(L""), -1);
    // The file goes first, because RemoveDirectoryW removes only an empty folder.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(folder.c_str());
}
