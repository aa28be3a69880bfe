#pragma once
// The end-to-end fixture: a real installation of the application in the test prefix, seeded the way
// its installer leaves it, and the uninstaller run from "cmd" exactly as a user runs it.

#include "../support/Scratch.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace E2E {

// The scratch helpers the unit tests use, shared here (the demo builds this fixture too).
using Scratch::Exists;
using Scratch::KnownFolder;
using Scratch::RemoveTree;
using Scratch::TempFolder; // with a trailing backslash

inline constexpr const wchar_t* AppName = L"Quills Ondaline";
inline constexpr const wchar_t* AppModelID = L"com.quillonsoft.ondaline";
inline constexpr const wchar_t* UninstallKey =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Quills Ondaline";

bool KeyExists(HKEY root, const std::wstring& key);
std::wstring ReadString(HKEY root, const std::wstring& key, const wchar_t* name);
// Creates the file and every missing folder above it, a read-only file of that name replaced.
void WriteFile(const std::wstring& path, const std::string& content = "content");
// Waits up to Seconds for Condition; true when it held.
template <class F> bool WaitFor(double seconds, F condition)
{
    const ULONGLONG end = GetTickCount64() + static_cast<ULONGLONG>(seconds * 1000);
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() > end)
            return false;
        Sleep(100);
    }
}

// Waits up to Seconds until no uninstaller is running any more: neither a copy of it (the relocated
// one goes on after the run that started it has ended) nor the hidden "cmd" that deletes one. A
// scenario that left one behind would have it act on the next scenario's installation.
bool WaitForUninstallers(double seconds);

// Where the installation's parts live.
struct TPlaces {
    std::wstring UserInstallFolder;    // %LOCALAPPDATA%\Programs\Quills Ondaline\ (trailing backslash)
    std::wstring MachineInstallFolder; // %ProgramFiles%\Quills Ondaline\ (trailing backslash)
    std::wstring DataFolder;           // %APPDATA%\Quillon Software\Quills Ondaline
    std::wstring VendorFolder;         // %APPDATA%\Quillon Software
    std::wstring DesktopShortcut;
    std::wstring UserStartMenuShortcut;
    std::wstring CommonStartMenuShortcut;
    std::wstring IdentityKey; // below HKCU or HKLM
    std::wstring IconFile;
    // %TEMP%\uninstaller_temp.exe, where the temporary copy lived before it had a folder of its own.
    std::wstring OldTempCopy;
};
TPlaces Places();

// The folders of their own that temporary copies of the uninstaller run from, in %TEMP%.
std::vector<std::wstring> TempCopyFolders();
// The names of everything directly in Folder (with or without a trailing backslash), sorted.
std::vector<std::wstring> FolderEntries(const std::wstring& Folder);
// Nothing is in Folder that is not among Before (entries FolderEntries gave earlier).
bool NothingAddedTo(const std::wstring& Folder, const std::vector<std::wstring>& Before);

enum class TScope { PerUser, MachineWide };

// One seeded installation; the destructor removes whatever of it (and of the uninstaller's own
// leftovers) is still there, so every scenario starts and ends with a clean prefix.
class TInstallation {
public:
    // Cleans the prefix first; with RemoveAtEnd again when the object goes.
    explicit TInstallation(bool RemoveAtEnd = true);
    TInstallation(const TInstallation&) = delete;
    TInstallation& operator=(const TInstallation&) = delete;
    ~TInstallation();

    // Record, installation folder with nested files, the identity key, its Start-menu shortcut and
    // icon file for the scope; the data folder and the desktop shortcut once per user.
    // InstallLocation overrides the record's "InstallLocation" value.
    void Seed(TScope scope, const std::wstring& InstallLocation = {});
    // Things that belong to other applications or the user, placed right beside the installation.
    void SeedNeighbours();

    // The files seeded into the installation folder of the scope, relative to it.
    static const std::vector<std::wstring>& InstallFiles();
    static const std::vector<std::wstring>& DataFiles();
    static const std::vector<std::wstring>& NeighbourFiles();

    static std::wstring InstallFolder(TScope scope);
    // Both the record and everything the scope's uninstall removes are gone.
    static bool Removed(TScope scope, bool dataToo = true);
    // What of the scope's installation is still there, for failure messages.
    static std::string Leftovers(TScope scope);
    // Every part of the scope is still in place.
    static bool Intact(TScope scope);
    static bool NeighboursIntact();
    static void Clean();

private:
    bool FRemoveAtEnd;
};

// The uninstaller next to this test program.
std::wstring UninstallerPath();

struct TRun {
    DWORD ExitCode = 0;
    std::vector<std::string> Lines;
    bool Finished = false;
};

// Runs "<system folder>\cmd.exe /c <Command>" with its standard output in a pipe, as a shell window
// would run it; collects the lines until cmd has ended. Environment and Folder are the child's (null
// and empty for this process's own).
TRun RunFromCmd(const std::wstring& Command, const wchar_t* Environment = nullptr, const std::wstring& Folder = {});
// Runs Program with Arguments directly (its parent is then this test program, not a shell).
TRun RunDirect(const std::wstring& Program, const std::wstring& Arguments, const wchar_t* Environment = nullptr);

// This process's environment without the named variable, as a block for CreateProcess.
std::wstring EnvironmentWithout(const std::wstring& Name);
std::wstring EnvironmentWith(const std::wstring& Name, const std::wstring& Value);
// This process's environment with each of the variables set to its value.
std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& Variables);

} // namespace E2E
