/*
 * Creates, recognises and clears away the randomly named folders that hold the uninstaller's
 * temporary copy. Creation and recognition share one name format, so a folder made by
 * CreateTempCopyFolder passes IsTempCopyFolderName, which both TempCopyFolderOf and the clean-up
 * rely on. The clean-up narrows its candidates step by step: a wildcard search, then the exact
 * name, then the folder's contents, and only then deletion by fixed file names. Creation reports
 * failure by raising an error, while the clean-up ignores failed deletions.
 */
#include "TempCopyFolder.h"

#include "FolderGuard.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <windows.h>

#include <bcrypt.h>

#include <vector>

namespace App {

namespace {

// A name that is never reused: the system's cryptographic generator, not a seeded one.
std::wstring RandomDigits()
{
    // Each byte gives two digits, so 32 digits take 16 bytes. The digit count must stay even: an
    // odd one would make names one digit short, which IsTempCopyFolderName rejects.
    unsigned char bytes[TempCopyFolderRandomDigits / 2] = {};
    if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, sizeof(bytes), BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
        throw Cl::SysUtils::EInOutError(L"The system cannot make a name for the uninstaller's temporary folder.");
    static constexpr wchar_t digits[] = L"0123456789abcdef";
    std::wstring text;
    for (const unsigned char byte : bytes) {
        text += digits[byte >> 4];
        text += digits[byte & 0xF];
    }
    return text;
}

bool IsHexDigit(wchar_t c)
{
    return (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsLink(DWORD attributes)
{
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

std::wstring WithoutTrailingBackslash(std::wstring folder)
{
    // Stops at three characters so that a drive root such as "C:\" keeps its backslash; "C:\Temp\"
    // becomes "C:\Temp".
    while (folder.size() > 3 && folder.back() == L'\\')
        folder.pop_back();
    return folder;
}

// The entries of Folder apart from "." and ".."; nothing when it cannot be read.
std::vector<WIN32_FIND_DATAW> Entries(const std::wstring& pattern)
{
    std::vector<WIN32_FIND_DATAW> entries;
    WIN32_FIND_DATAW data;
    Cl::Handles::TFindHandle find(FindFirstFileW(pattern.c_str(), &data));
    if (!find)
        return entries;
    // FindFirstFileW has already filled in the first entry, so it is handled before the next one
    // is asked for.
    do {
        const std::wstring_view name = data.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(data);
    } while (FindNextFileW(find.Get(), &data));
    return entries;
}

bool IsOwnFileName(const wchar_t* name)
{
    return SameText(name, TempCopyName) || SameText(name, FirstUninstallerName);
}

// A leftover folder holds nothing but plain files of the names the uninstaller gives them.
bool HoldsOnlyACopy(const std::wstring& folder)
{
    for (const WIN32_FIND_DATAW& entry : Entries(folder + L"\\*")) {
        if (!IsOwnFileName(entry.cFileName) || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
            IsLink(entry.dwFileAttributes))
            return false;
    }
    // An empty or unreadable folder also ends up here. That costs nothing, because the caller
    // deletes two fixed names only and RemoveDirectoryW refuses a folder that still holds
    // something.
    return true;
}

void DeleteCopy(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || IsLink(attributes))
        return;
    // DeleteFileW fails on a read-only file, so the attribute goes first.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0)
        SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
    DeleteFileW(path.c_str());
}

} // namespace

bool IsTempCopyFolderName(std::wstring_view Name)
{
    const std::wstring_view prefix = TempCopyFolderPrefix;
    // The length is compared first, so the rest after the 17-character prefix is exactly 32
    // characters.
    if (Name.size() != prefix.size() + TempCopyFolderRandomDigits || !SameText(Name.substr(0, prefix.size()), prefix))
        return false;
    for (const wchar_t c : Name.substr(prefix.size())) {
        if (!IsHexDigit(c))
            return false;
    }
    return true;
}

std::wstring CreateTempCopyFolder(const std::wstring& TempFolder)
{
    const std::wstring temp = WithoutTrailingBackslash(TempFolder);
    // A clash of 128 random bits means something else is at work; a few tries tell that apart.
    for (int attempt = 0; attempt < 8; ++attempt) {
        const std::wstring folder = temp + L"\\" + TempCopyFolderPrefix + RandomDigits();
        if (CreateDirectoryW(folder.c_str(), nullptr))
            return folder;
        // Only a name clash is worth another try; a missing or write-protected temporary folder
        // would fail the same way each time.
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    throw Cl::SysUtils::EInOutError(L"Cannot create a folder for the uninstaller's temporary copy in \"" + temp +
                                    L"\".");
}

std::wstring TempCopyFolderOf(const std::wstring& Executable)
{
    const std::wstring executable = FullPath(Executable);
    const std::wstring folder = Cl::SysUtils::ExcludeTrailingPathDelimiter(Cl::SysUtils::ExtractFilePath(executable));
    return SameText(Cl::SysUtils::ExtractFileName(executable), TempCopyName) &&
                   IsTempCopyFolderName(Cl::SysUtils::ExtractFileName(folder))
               ? folder
               : std::wstring();
}

void RemoveTempCopyLeftovers(const std::wstring& TempFolder)
{
    const std::wstring temp = WithoutTrailingBackslash(TempFolder);
    if (!IsPlainAbsolute(temp))
        return;
    DeleteCopy(temp + L"\\" + TempCopyName);
    // The pattern also finds plain files such as "uninstaller_temp.exe", hence the checks for a
    // directory and for the exact name.
    for (const WIN32_FIND_DATAW& entry : Entries(temp + L"\\" + TempCopyFolderPrefix + L"*")) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 || IsLink(entry.dwFileAttributes) ||
            !IsTempCopyFolderName(entry.cFileName))
            continue;
        const std::wstring folder = temp + L"\\" + entry.cFileName;
        if (!HoldsOnlyACopy(folder))
            continue;
        DeleteCopy(folder + L"\\" + TempCopyName);
        DeleteCopy(folder + L"\\" + FirstUninstallerName);
        // Removes the folder only when it is empty now.
        RemoveDirectoryW(folder.c_str());
    }
}

} // namespace App
