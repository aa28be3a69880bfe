#pragma once
// The folder guard (namespace App): whether a folder can be the application's own and may be
// deleted with everything below it. The installation folder comes from a registry value anyone can
// edit; a damaged record must never make the uninstaller wipe documents, a profile, another
// application's folder or a drive.
//
// A folder is refused when it is no plain absolute path, holds "." or ".." segments, is a drive or
// share root, lies directly in the folder of the profiles, or is (or lies above) one of the system's
// folders: the known folders listed here (where the system cannot resolve one, its documented
// default location stands in), every known folder the system has registered, the folders of the
// environment and of the shell's registry keys, and every profile the machine knows.

#include <windows.h>

#include <shtypes.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace App {

// Where the guard learns the known folders. The defaults ask the system; tests replace them to see
// what the guard does when the system does not answer.
struct TKnownFolderSource {
    // The folder's path for the current user, never creating it; empty when the system has none.
    std::function<std::wstring(REFKNOWNFOLDERID Id)> FolderPath;
    // The path of every known folder the system has registered, for those that have one.
    std::function<std::vector<std::wstring>()> RegisteredFolders;
};

TKnownFolderSource SystemKnownFolders();
// The known-folder manager's folders, each with its path for the current user (never created).
std::vector<std::wstring> RegisteredKnownFolders();

class TFolderGuard {
public:
    explicit TFolderGuard(TKnownFolderSource Source = SystemKnownFolders());

    bool CanBeApplicationFolder(const std::wstring& Folder) const;
    // A listed known folder in its full form: the system's answer, or its documented default
    // location when the system has none; empty when neither can be made.
    std::wstring ListedFolder(REFKNOWNFOLDERID Id) const;

private:
    struct TProtected {
        std::vector<std::wstring> Folders;
        // Every folder directly in these is somebody's profile.
        std::vector<std::wstring> ProfileRoots;
    };
    // Gathered on first use, once for the guard's life: the system's folders do not move while the
    // uninstaller runs.
    const TProtected& Protected() const;
    std::wstring DefaultLocation(REFKNOWNFOLDERID Id) const;

    TKnownFolderSource FSource;
    mutable std::optional<TProtected> FProtected;
};

// The guard of this run (the known folders are enumerated once per run).
bool CanBeApplicationFolder(const std::wstring& Folder);

// The path rules the guard judges by, shared with the self-deletion and the copy's own folder.
// "C:\..." or "\\server\share...": neither relative to the current folder or drive, nor a device or
// namespace path ("\\?\", "\\.\") whose meaning these rules cannot judge.
bool IsPlainAbsolute(std::wstring_view Path);
// The system's full form of Path: separators unified, trailing dots and spaces dropped as the file
// system drops them, no trailing backslash. Empty when the system cannot make one.
std::wstring FullPath(std::wstring Path);
// Equal without regard to case, as the file system compares names.
bool SameText(std::wstring_view A, std::wstring_view B);

} // namespace App
