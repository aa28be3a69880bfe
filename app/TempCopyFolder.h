#pragma once
// The folder of its own that the uninstaller's temporary copy runs from (namespace App).
//
// The copy may run elevated, and the temporary folder is writable by every program of the user: a
// DLL placed there beside the copy could be loaded into it. The copy therefore lives in a new folder
// inside the temporary folder whose name nobody can know before it exists: a fixed prefix and 128
// random bits from the system's cryptographic generator, created by a call that fails when the
// folder is already there.

#include <string>
#include <string_view>

namespace App {

inline constexpr const wchar_t* TempCopyName = L"uninstaller_temp.exe";
// The first uninstaller's own image, moved from the installation folder into the copy's folder while
// it waits for the copy, so that the installation folder can go.
inline constexpr const wchar_t* FirstUninstallerName = L"uninstaller_first.exe";
inline constexpr const wchar_t* TempCopyFolderPrefix = L"uninstaller_temp.";
// Hexadecimal digits after the prefix.
inline constexpr size_t TempCopyFolderRandomDigits = 32;

// Makes a new, empty folder for the copy directly in TempFolder (with or without a trailing
// backslash) and returns its full path, without a trailing backslash. Raises the class library's
// input/output error when no folder can be made.
std::wstring CreateTempCopyFolder(const std::wstring& TempFolder);

// The prefix followed by exactly the random part, in any letter case.
bool IsTempCopyFolderName(std::wstring_view Name);

// The copy's folder when Executable is a temporary copy in a folder of its own; empty for any other
// executable. The folder's place is not checked against this process's temporary folder: a copy
// restarted elevated under another account sees that account's temporary folder.
std::wstring TempCopyFolderOf(const std::wstring& Executable);

// Removes what earlier runs left in TempFolder: the copy of the time before copies had folders of
// their own, and every folder of the copies' name that holds nothing but a copy and the first
// uninstaller's moved image (or nothing at all).
// Anything else, a folder holding anything more, a link or junction of that name among them, stays.
// Best effort: what cannot be deleted (a copy still running) stays for a later run.
void RemoveTempCopyLeftovers(const std::wstring& TempFolder);

} // namespace App
