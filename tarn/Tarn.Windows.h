#pragma once
// The machine's processes: a snapshot list, and asking one of them to end through the system's
// "taskkill" command.

#include "Cl.Imaging.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Tarn::Windows {

struct TProcess {
    std::wstring Module;   // file name as the snapshot reports it
    std::wstring FileName; // full path of the main module; empty when the process cannot be opened
    std::wstring Command;  // command line; empty when it cannot be read
    int PID = 0;
    int ParentPID = 0;
    int Modules = 0;
    int Threads = 0;
    int Priority = 0;
    int Flags = 0;
    // When the process started (a FILETIME's 100 ns units); 0 when the process cannot be opened. With
    // PID it tells a process apart from a later one that was given the same identifier.
    ULONGLONG CreationTime = 0;

    // Asks the process to end. Returns at once; nothing is waited for and failures are silent.
    void CloseProcess() const;
    // Ends the process by force, with the same manner of return.
    void KillProcess() const;
    // The first icon associated with FileName, or none when FileName is no existing file.
    std::unique_ptr<Cl::Imaging::TIcon> GetIcon() const;
};

using TProcessList = std::vector<TProcess>;

// When the process behind Process started, as TProcess::CreationTime has it; 0 when it cannot be read.
ULONGLONG ProcessCreationTime(HANDLE Process);

// Every process at the moment of the call, in snapshot order. Empty when no snapshot can be taken.
TProcessList GetProcessList();

// The parameters handed to "taskkill" for one process identifier: /PID "n", and " /F" when forced.
std::wstring TaskkillParameters(int PID, bool Force);

// The full path of "taskkill" in the system folder; never looked up through the search path, where a
// file of that name in the current folder would win.
std::wstring TaskkillPath();

// How "taskkill" is started. The default opens it through the shell with a hidden window; tests put a
// recorder in its place to see the command without running it.
using TTaskkillLauncher = std::function<void(const std::wstring& Program, const std::wstring& Parameters)>;
// Installs Launcher (an empty one restores the default) and returns the one it replaces.
TTaskkillLauncher SetTaskkillLauncher(TTaskkillLauncher Launcher);

} // namespace Tarn::Windows
