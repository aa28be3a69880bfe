#pragma once
// Unit InstallerConfig (namespace App): the application profile, the start-up decisions taken
// before any window exists (relocation, switches, help, elevation, silent mode), the three uninstall
// steps, the finishing routine with the self-deletion, and the blocking-process check.
//
// Every process-level effect (ending the process, shell launches, console lines, message boxes,
// the relaunch pause) goes through the seam of unit Tarn.Console, so tests can run all of this
// in-process.

#include "FolderGuard.h"
#include "Tarn.Windows.h"
#include "TempCopyFolder.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Cl::Forms {
class TCustomForm;
}

namespace App {

struct TAppInfo {
    std::wstring AppName;
    std::wstring InstallPath;
    std::wstring AppDataPath;
    std::wstring ExeLocation;
    std::wstring AppModelID;
    bool AppModelUninstallUnregister = false;
    bool UserInstall = false;
    std::wstring RegistryRecord;
    std::wstring RegistryHIVE;
    bool RemoveProgramData = false;

    bool HasAppModelID() const { return !AppModelID.empty(); }
};

// The product constants: what a build for another product changes.
namespace Product {
inline constexpr const wchar_t* AppName = L"Quills Ondaline";
inline constexpr const wchar_t* AppDataPath = L"%APPDATA%\\Quillon Software\\Quills Ondaline";
inline constexpr const wchar_t* ExeName = L"Ondaline.exe";
inline constexpr const wchar_t* AppModelID = L"com.quillonsoft.ondaline";
} // namespace Product

extern TAppInfo AppInfo;

// Process-wide state of start-up.
extern bool IsAdmin;
extern bool AutoDelete;
extern bool AutoClose;
extern std::uint8_t StartPage;
extern const wchar_t* const HelpText;

// Process-wide state of the window: the page shown (0 until the first) and the last step the
// window's timer started (0 until the first).
extern std::uint8_t CurrentPage;
extern int StepIndex;

// The wizard's window while it exists; the window registers itself here. Start-up shows its
// dialogs over it and the finishing routine closes it, knowing it only as a form.
extern Cl::Forms::TCustomForm* MainWindow;

// Process-wide state of the uninstall. The window runs its steps on a worker thread, which sets the
// two flags of the steps; the window thread reads them.
extern std::atomic<bool> UninstallError;
extern std::atomic<bool> UninstallSuccess;
extern bool Closing;
// The exit code the process ends with once the window has closed.
extern int ExitCode;
// The self-deletion has been started (it is started once).
extern bool SelfDeletionStarted;

// The process found by the last blocking-process check that found one.
extern Tarn::Windows::TProcess BlockingProcess;

inline constexpr DWORD RelaunchPause = 500;
// How long the relocated copy waits for an uninstaller that started it from the installation folder
// and then ends without waiting for it (one that could not move its image out of that folder).
inline constexpr DWORD ParentExitWait = 10000;
// Tells the relocated copy which process waits for it: the first uninstaller's process identifier.
inline constexpr const wchar_t* WaitingParentVariable = L"UNINSTALLER_WAITING_PARENT";
// The relocated copy runs in the place of the first uninstaller, which waits for it and ends with its
// exit code: the copy answers that one's caller.
extern bool RunsForWaitingParent;

// ---- start-up -----------------------------------------------------------------------------------

// In a copy started by an uninstaller that waits for it (WaitingParentVariable naming this process's
// parent): sets RunsForWaitingParent, and the console lines go to the caller of that uninstaller.
// Removes the variable from the environment either way, so that nothing this process starts takes
// it for its own.
void AdoptWaitingCaller();
// The waiting uninstaller that Value (the variable's text) names, when it is Parent, this process's
// parent; none otherwise.
std::optional<DWORD> WaitingParentOf(std::wstring_view Value, std::optional<DWORD> Parent);
// Fills AppInfo; ends the process with exit code 10 when the application is not installed.
void LoadAppInfo();
// When running from the installation folder: removes what earlier runs left in the temporary folder,
// copies the executable into a new folder of its own there, moves its own image beside the copy (out
// of the installation folder, which the copy then removes), starts the copy (working in that folder)
// with auto-delete, the standard handles and the console, waits for it and ends the process with the
// copy's exit code; anything but a successful uninstall (one that took the record) gets the image
// back where it was. Where the image cannot be moved, it only starts the copy and ends (0), unless
// the copy is one that restarts elevated before any step, which it waits for all the same.
// Otherwise returns without effect.
void RelocateToTemp();
// Acts on the switches; returns only when the window is to be created.
void ProcessParameters();
bool RestartAsAdminIfNeeded();
[[noreturn]] void RestartAsAdmin(std::wstring Prefix);
[[noreturn]] void FatalError(const std::wstring& Message, int Code);
// All callers want the OK button only and ignore the answer.
void ShowMessageDialog(const std::wstring& Title, const std::wstring& Text);
void ConsoleLog(const std::wstring& Text);

// ---- uninstall ----------------------------------------------------------------------------------

// Runs step 1 (shortcut and identity), 2 (folders) or 3 (uninstall record); other numbers do nothing.
// A failing step sets UninstallError and returns normally.
void UninstallStep(int Step);
void DeleteUninstallRecord();
// The uninstall record AppInfo names is there.
bool UninstallRecordExists();
// The work of the steps by number, run by UninstallStep inside its error handling. Tests put work
// that fails in its place; an empty one puts the real steps back. Returns the one it replaces.
using TStepWork = std::function<void(int Step)>;
TStepWork SetStepWork(TStepWork Work);
void FinishIfAutoClose();
// Sets the exit code, then closes the window when it is on the screen (the process ends once its
// message loop has, and the program then starts the self-deletion) or else starts the self-deletion
// and ends the process.
void FinishUninstaller();
// When AutoDelete is on, and only once: starts the hidden command that deletes the executable (for
// a temporary copy: the copy, the first uninstaller's image and their folder) once they can be.
void StartSelfDeletion();
// The exit code of a halt from the error dialog: 0 only after a successful uninstall. Starts the
// self-deletion, as the finishing routine would have.
UINT HaltExitCode();
// Makes the error dialog's Halt end the process with HaltExitCode; start-up does it once, before
// anything can fail.
void HaltWithHaltExitCode();

// The command of the self-deletion: cmd's parameters and the folder it runs in.
struct TSelfDeletion {
    std::wstring Directory;
    std::wstring Parameters;
};
// Tries once a second, for a minute at most, to delete what the self-deletion of ExecutablePath
// removes, until it is gone: a process that still runs (the window's last step, the first
// uninstaller) keeps its image. The command names everything relative to the folder it runs in, so
// no character of the temporary folder's path reaches cmd's parser; the names it holds are those
// the program made itself. Waits with SystemFolder's timeout.exe. None for a path that is not
// absolute on a drive, or an executable whose own file name cmd would interpret.
std::optional<TSelfDeletion> SelfDeletionCommand(const std::wstring& ExecutablePath, const std::wstring& SystemFolder);

// ---- blocking process ---------------------------------------------------------------------------

// A process of the application's executable runs; when true, BlockingProcess holds it.
bool FindBlockingProcess();
// Found is still the process it was when it was found: the same identifier, image name and
// creation time (an identifier is given to a new process once the old one has ended).
bool IsStillRunning(const Tarn::Windows::TProcess& Found);
// Ends BlockingProcess by force, without waiting, when it is still the process found; otherwise
// looks for the application again and ends the process it finds.
void TerminateBlockingProcess();

} // namespace App
