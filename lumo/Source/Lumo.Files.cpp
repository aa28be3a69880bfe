/*
 * Passes path expansion on to the Tarn library, finds user folders through the registry and
 * FXQuickReg, and reads a file's size from its directory entry without opening the file.
 */
#include "Lumo.Files.h"

#include "Cl.Handles.h"
#include "Lumo.Registry.h"

#include <windows.h>

namespace Lumo::Files {

std::wstring ExpandPathVariables(const std::wstring& Path)
{
    return Tarn::Files::ExpandPathVariables(Path);
}

std::wstring ReplaceEnvironmentVariables(const std::wstring& Path)
{
    return Tarn::Files::ReplaceEnvironmentVariables(Path);
}

std::wstring ReplaceShellFolders(const std::wstring& Path)
{
    return Tarn::Files::ReplaceShellFolders(Path);
}

std::wstring GetUserFolder(TUserFolder Folder)
{
    if (Folder == TUserFolder::UserProfile)
        return ExpandPathVariables(L"%USERPROFILE%");
    // The cast relies on both enums numbering the folders alike. A folder with no registry value
    // name yields null, and the result is an empty string.
    const wchar_t* name = Tarn::Files::UserShellFolderValueName(static_cast<Tarn::Files::TUserFolder>(Folder));
    if (!name)
        return {};
    return ExpandPathVariables(Registry::FXQuickReg::GetStringValue(Tarn::Files::UserShellFoldersKey, name));
}

std::int64_t GetFileSize(const std::wstring& FileName)
{
    // A pattern would give the size of whichever file matched first.
    if (FileName.empty() || FileName.find_first_of(L"*?") != std::wstring::npos)
        return -1;
    WIN32_FIND_DATAW entry;
    Cl::Handles::TFindHandle find(
        FindFirstFileExW(FileName.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr, 0));
    if (!find || (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return -1;
    // Widened before the shift, since the high half has only 32 bits: high 1 and low 5 give
    // 4294967301.
    return (static_cast<std::int64_t>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
}

} // namespace Lumo::Files
