#pragma once
// File and folder functions: tests, copy, delete, rename, folder creation and the recursive
// folder delete the uninstall relies on.
//
// Absolute paths of any length work: they are handed to the system in their \\?\ form where a
// plain path would hit the 260-character limit.

#include <windows.h> // CopyFile and DeleteFile are macros there

#include <string>

namespace Cl::Files {

// True for an existing file, false for a folder or nothing.
bool FileExists(const std::wstring& FileName);
// True for an existing folder.
bool DirectoryExists(const std::wstring& Directory);
// Creates Dir with every missing parent; true when it exists afterwards.
// EInOutError "Unable to create directory" for an empty name.
bool ForceDirectories(const std::wstring& Dir);
// Copies Source to Dest; fails (false) when Dest exists: never overwrites.
bool CopyFile(const std::wstring& Source, const std::wstring& Dest);
bool DeleteFile(const std::wstring& FileName);
// Renames or moves within a volume; fails when NewName exists.
bool RenameFile(const std::wstring& OldName, const std::wstring& NewName);

// The same operations, raising EInOutError with the system's reason instead of answering false.
// Delete of a file that is not there has nothing to do and raises nothing.
class TFile {
public:
    static bool Exists(const std::wstring& Path) { return FileExists(Path); }
    static void Copy(const std::wstring& SourceFileName, const std::wstring& DestFileName);
    static void Delete(const std::wstring& Path);
};

class TDirectory {
public:
    static bool Exists(const std::wstring& Path) { return DirectoryExists(Path); }
    static void CreateDirectory(const std::wstring& Path);

    // Deletes the folder Path; with Recursive everything below it first, deepest entries first.
    // Every file and folder gets its attributes reset to normal before it is deleted, so read-only
    // entries go too. An entry that cannot be deleted (a file in use) stays without any error and
    // the walk goes on; the folder itself then stays as well, as does a folder that is not empty
    // when Recursive is false.
    // A junction or symbolic link inside the folder is removed as a link: what it points to is
    // never entered and stays untouched. (Path itself is the folder to empty, link or not.)
    // Errors only for an unusable Path:
    //   EArgumentException           empty, invalid characters (" * ? < > | or control
    //                                characters), a colon anywhere but after a drive letter
    //   EDirectoryNotFoundException  nothing at Path (also on a drive that does not exist)
    //   EInOutError                  Path names a file, or the system cannot look at it
    // Returns true when the folder is gone.
    static bool Delete(const std::wstring& Path, bool Recursive = true);
};

// For tests: called with each entry the recursive delete lists (its full path and its find data,
// which the hook may change) before the delete looks at it. It lets a test present an entry as
// Windows reports a junction or symbolic link, which the test platform may be unable to create.
// Returns the hook it replaces; none is set by default.
using TDeleteEntryHook = void (*)(const std::wstring& Path, WIN32_FIND_DATAW& Data);
TDeleteEntryHook SetDeleteEntryHook(TDeleteEntryHook Hook);

// The path in the form that escapes the length limit: \\?\C:\... or \\?\UNC\server\share\... for
// absolute paths (resolved first, as the \\?\ form takes no "." or ".." and no forward slashes);
// relative paths are made absolute against the current folder.
std::wstring ExtendedLengthPath(const std::wstring& Path);

} // namespace Cl::Files
