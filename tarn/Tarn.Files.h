#pragma once
// Paths as the user and the registry write them: "shell:" folder names and %VARIABLE% references
// expanded, the user's known folders by number, file names made safe, icon locations split.

#include "Cl.Imaging.h"

#include <string>

namespace Tarn::Files {

// The folders GetUserFolder knows, numbered as callers store them.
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

// ReplaceShellFolders, then ReplaceEnvironmentVariables.
std::wstring ExpandPathVariables(const std::wstring& Path);

// Replaces %NAME% references by the environment's values, ignoring letter case. A reference to an
// unset or empty variable stays in the text as it is.
std::wstring ReplaceEnvironmentVariables(const std::wstring& Path);

// Replaces "shell:<name>" (lower-case "shell:", any case of the name) by the folder of that name in the
// machine's and then the user's "Shell Folders" lists. Unknown names stay as they are.
std::wstring ReplaceShellFolders(const std::wstring& Path);

// The folder's path, expanded, without a trailing backslash; empty when the system names none.
std::wstring GetUserFolder(TUserFolder Folder);
// Where GetUserFolder reads a folder: the value name under UserShellFoldersKey, or null for
// UserProfile (which is "%USERPROFILE%") and for numbers outside the enumeration.
const wchar_t* UserShellFolderValueName(TUserFolder Folder);
inline constexpr const wchar_t* UserShellFoldersKey =
    L"HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";

// Name with every character that a file name cannot hold replaced by "_".
std::wstring ValidateFileName(const std::wstring& Name);

// Splits "path,index" into the path and the icon index. Without a comma in the file-name part, or
// when the text after it is no integer, the whole text is the path and the index is 0.
void SplitIconLocation(const std::wstring& Location, std::wstring& Path, int& Index);
// As SplitIconLocation, except that a location naming an existing file is taken whole, comma and all.
void ParseIconLocation(const std::wstring& Location, std::wstring& Path, int& Index);
// Loads the icon a location names into Icon. False, with Icon untouched, when the location names no
// existing file.
bool GetFileIcon(const std::wstring& Location, Cl::Imaging::TIcon& Icon);

} // namespace Tarn::Files
