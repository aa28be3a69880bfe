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
#include <optional>
#include <string>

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

// The process found by the last blocking-process check that found one.
extern Tarn::Windows::TProcess BlockingProcess;

inline constexpr DWORD RelaunchPause = 500;
// How long the relocated copy waits for the uninstaller that started it from the installation folder.
inline constexpr DWORD ParentExitWait = 10000;

// ---- start-up -----------------------------------------------------------------------------------

// Fills AppInfo; ends the process with exit code 10 when the application is not installed.
void LoadAppInfo();
// When running from the installation folder: removes what earlier runs left in the temporary folder,
// copies the executable into a new folder of its own there, starts the copy (working in that folder)
// with auto-delete and ends the process (0). Otherwise returns without effect.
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
void FinishIfAutoClose();
// Sets the exit code, starts the self-deletion when AutoDelete is on, then closes the window when
// it is on the screen (the process ends once its message loop has) or else ends the process.
void FinishUninstaller();

// The parameters for "cmd" that wait three seconds and then delete ExecutablePath and, when given,
// the copy's own folder OwnFolder once it is empty; empty when a path holds a character cmd would
// interpret (or is no absolute path), so that no path can make the command do anything but the
// wait and the deletes.
std::optional<std::wstring> SelfDeletionParameters(const std::wstring& ExecutablePath,
                                                   const std::wstring& OwnFolder = {});

// ---- blocking process ---------------------------------------------------------------------------

// A process of the application's executable runs; when true, BlockingProcess holds it.
bool FindBlockingProcess();
// Ends BlockingProcess by force, without waiting.
void TerminateBlockingProcess();

} // namespace App
