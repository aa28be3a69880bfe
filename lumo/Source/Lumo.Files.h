#pragma once
// The framework's path helpers: the utility library's expansion and user folders, the folders read
// through the framework's registry access, and a file-size query.

#include "Tarn.Files.h"

#include <cstdint>
#include <string>

namespace Lumo::Files {

// The same numbered folders as the utility library's; a type of its own, so that a call by an
// unqualified name finds one function only.
enum class TUserFolder {
    UserProfile = 0,
    AppData = 1,
    LocalAppData = 2,
    Documents = 3,
    Pictures = 4,
    Desktop = 5,
    Music = 6,
    Videos = 7,
    NetHood = 8,
    Recent = 9,
    StartMenu = 10,
    Startup = 11,
    Downloads = 12,
    Programs = 13
};

std::wstring ExpandPathVariables(const std::wstring& Path);
std::wstring ReplaceEnvironmentVariables(const std::wstring& Path);
std::wstring ReplaceShellFolders(const std::wstring& Path);
// As the utility library's GetUserFolder, read through FXQuickReg.
std::wstring GetUserFolder(TUserFolder Folder);
// The size the file's directory entry gives, or -1 when no such file is found.
std::int64_t GetFileSize(const std::wstring& FileName);

} // namespace Lumo::Files
