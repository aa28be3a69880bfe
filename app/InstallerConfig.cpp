#include "InstallerConfig.h"

#include "FolderGuard.h"
#include "InstallerShared.h"
#include "TempCopyFolder.h"

#include "Cl.Files.h"
#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.Registry.h"
#include "Cl.SysUtils.h"
#include "Lumo.Dialogs.h"
#include "Lumo.ThemeManager.h"
#include "Tarn.Console.h"
#include "Tarn.Files.h"
#include "Tarn.GDI.h"
#include "Tarn.Registry.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <windows.h>

#include <string_view>
#include <utility>
#include <vector>

namespace App {

using Tarn::Console::sysconsole;

TAppInfo AppInfo;

bool IsAdmin = false;
bool AutoDelete = false;
bool AutoClose = false;
std::uint8_t StartPage = 1;
const wchar_t* const HelpText = L"Avalabile Parameters:\r"
                                L"\r"
                                L"------------------------\r"
                                L"-help -> Shows this information\r"
                                L"-silent -> Installs the program in the background with no GUI\r"
                                L"-start -> Starts the instalation process after opening the program\r"
                                L"-auto-close -> Close the uninstaller after the operation completed\r"
                                L"-keep-app-data -> Set the install path\r"
                                L"-auto-delete -> Auto-delete installer when closed\r"
                                L"-r <filename> -> Load installer report\r";

std::uint8_t CurrentPage = 0;
int StepIndex = 0;
Cl::Forms::TCustomForm* MainWindow = nullptr;

bool RunsForWaitingParent = false;

std::atomic<bool> UninstallError = false;
std::atomic<bool> UninstallSuccess = false;
bool Closing = false;
int ExitCode = 0;
bool SelfDeletionStarted = false;

Tarn::Windows::TProcess BlockingProcess;

namespace {

// A folder that a system function writes into a buffer; empty when it cannot.
template <class F> std::wstring SystemFolder(F get)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = get(buffer, MAX_PATH + 1);
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

enum class TRequestedMode { None, Start, Silent };

} // namespace

// ---- the self-deletion command ------------------------------------------------------------------

namespace {

// Text that cmd takes literally inside quotation marks: it expands % (and ! with delayed expansion)
// even there, a quotation mark ends the quoted text, del takes * and ? as wildcards, and the other
// characters are its command separators and redirections.
bool IsLiteralForCmd(std::wstring_view text)
{
    static constexpr std::wstring_view interpreted = L"\"%^&|<>!*?";
    for (const wchar_t c : text) {
        if (c < L' ' || c == 0x7F || interpreted.find(c) != std::wstring_view::npos)
            return false;
    }
    return true;
}

// cmd refuses a network path as its working folder and works in the Windows folder instead.
bool IsOnADrive(const std::wstring& path)
{
    return IsPlainAbsolute(path) && path[1] == L':';
}

// A minute, one try a second.
constexpr int SelfDeletionTries = 60;

} // namespace

std::optional<TSelfDeletion> SelfDeletionCommand(const std::wstring& ExecutablePath, const std::wstring& SystemFolder)
{
    const std::wstring timeout = SystemFolder + L"\\timeout.exe";
    if (!IsOnADrive(ExecutablePath) || !IsOnADrive(SystemFolder) || !IsLiteralForCmd(timeout))
        return std::nullopt;
    TSelfDeletion deletion;
    std::vector<std::wstring> files;
    // What is there until everything is gone.
    std::wstring pending;
    const std::wstring copyFolder = TempCopyFolderOf(ExecutablePath);
    if (!copyFolder.empty()) {
        // The folder's name (a fixed prefix and random digits) and the files' names are the program's own.
        const std::wstring folder = Cl::SysUtils::ExtractFileName(copyFolder);
        deletion.Directory = Cl::SysUtils::ExtractFilePath(copyFolder);
        files = {folder + L"\\" + TempCopyName, folder + L"\\" + FirstUninstallerName};
        pending = folder;
    } else {
        const std::wstring name = Cl::SysUtils::ExtractFileName(ExecutablePath);
        if (name.empty() || !IsLiteralForCmd(name))
            return std::nullopt;
        deletion.Directory = Cl::SysUtils::ExtractFilePath(ExecutablePath);
        files = {name};
        pending = name;
    }
    std::wstring attempt = L"del /f /q";
    for (const std::wstring& file : files)
        attempt += L" \"" + file + L"\"";
    attempt += L" 2>nul";
    // rd without /s removes the folder only when nothing is left in it.
    if (!copyFolder.empty())
        attempt += L" & rd \"" + pending + L"\" 2>nul";
    attempt += L" & if exist \"" + pending + L"\" \"" + timeout + L"\" /t 1 /nobreak >nul";
    deletion.Parameters =
        L"/q /d /s /c \"for /l %i in (1,1," + std::to_wstring(SelfDeletionTries) + L") do (" + attempt + L")\"";
    return deletion;
}

// ---- start-up -----------------------------------------------------------------------------------

void LoadAppInfo()
{
    const TPreviousInstall prev = FindPreviousInstall(Product::AppName, TInstallSupport::Both);
    if (!prev.Exists)
        FatalError(L"There is no version of this software installed.", 10);
    AppInfo.AppName = Product::AppName;
    AppInfo.InstallPath = prev.InstallPath;
    AppInfo.AppDataPath = Tarn::Files::ExpandPathVariables(Product::AppDataPath);
    AppInfo.ExeLocation = AppInfo.InstallPath + Product::ExeName;
    AppInfo.AppModelID = Product::AppModelID;
    AppInfo.AppModelUninstallUnregister = true;
    AppInfo.UserInstall = prev.UserInstall();
    GetUninstallRecordLocation(AppInfo.RegistryRecord, AppInfo.RegistryHIVE, AppInfo.AppName, AppInfo.UserInstall);
    AppInfo.RemoveProgramData = true;
}

std::optional<DWORD> WaitingParentOf(std::wstring_view Value, std::optional<DWORD> Parent)
{
    if (Value.empty() || Value.size() > 10 || !Parent || *Parent == 0)
        return std::nullopt;
    unsigned long long waiting = 0;
    for (const wchar_t c : Value) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        waiting = waiting * 10 + static_cast<unsigned>(c - L'0');
    }
    // Only the parent that started this copy waits for it; an identifier of any other process, or a
    // parent that has ended and whose identifier went to another, is no caller of this one.
    if (waiting != *Parent)
        return std::nullopt;
    return *Parent;
}

void AdoptWaitingCaller()
{
    wchar_t value[16] = {};
    const DWORD length = GetEnvironmentVariableW(WaitingParentVariable, value, 16);
    if (length == 0)
        return;
    SetEnvironmentVariableW(WaitingParentVariable, nullptr);
    if (length >= 16)
        return;
    if (const std::optional<DWORD> waiting = WaitingParentOf(value, Tarn::Console::ReadParentProcessId())) {
        RunsForWaitingParent = true;
        Tarn::Console::SetCallerOf(*waiting);
    }
}

namespace {

// A process whose current folder lies in the installation folder keeps that folder from being removed.
void LeaveFolder(const std::wstring& folder)
{
    const std::wstring current = Cl::SysUtils::IncludeTrailingPathDelimiter(
        SystemFolder([](wchar_t* buffer, UINT size) { return static_cast<UINT>(GetCurrentDirectoryW(size, buffer)); }));
    const std::wstring systemFolder = SystemFolder(GetSystemDirectoryW);
    if (!systemFolder.empty() && current.size() >= folder.size() && SameText(current.substr(0, folder.size()), folder))
        SetCurrentDirectoryW(systemFolder.c_str());
}

} // namespace

void RelocateToTemp()
{
    const std::wstring executable = Tarn::Console::ProcessSeam().ExecutablePath();
    const std::wstring ownFolder =
        Cl::SysUtils::LowerCase(Cl::SysUtils::IncludeTrailingPathDelimiter(Cl::SysUtils::ExtractFilePath(executable)));
    const std::wstring installFolder =
        Cl::SysUtils::LowerCase(Cl::SysUtils::IncludeTrailingPathDelimiter(AppInfo.InstallPath));
    if (ownFolder != installFolder)
        return;
    const std::wstring tempFolder = Tarn::Files::ExpandPathVariables(L"%TEMP%\\");
    RemoveTempCopyLeftovers(tempFolder);
    // A folder of its own, which nothing else can be placed into beforehand; it is also the copy's
    // working folder, so that nothing in the temporary folder itself lies on any search path of it.
    const std::wstring copyFolder = CreateTempCopyFolder(tempFolder);
    const std::wstring target = copyFolder + L"\\" + TempCopyName;
    Cl::Files::TFile::Copy(executable, target);
    const std::wstring parameters = L"-auto-delete " + Tarn::Console::GetAllParameters();

    // A running image can be renamed, but only within its volume and where the user may write:
    // from an installation folder on another volume than the temporary folder, or from a machine-wide
    // one without administrator rights, it cannot leave, and waiting here would keep the folder from
    // being removed. The copy then goes on alone, once this process has ended, and its caller learns
    // nothing of the outcome. Only a copy that restarts elevated before any step (a machine-wide
    // installation in a process without administrator rights) is waited for all the same: it ends
    // with 3 at once, which its caller is to get.
    const std::wstring moved = copyFolder + L"\\" + FirstUninstallerName;
    const bool imageMoved = MoveFileExW(executable.c_str(), moved.c_str(), 0) != FALSE;
    if (!imageMoved && (AppInfo.UserInstall || IsAdmin)) {
        Tarn::Console::ExecuteProgram(target, true, parameters, false, copyFolder);
        Tarn::Console::Pause(RelaunchPause);
        Tarn::Console::EndProcess(0);
    }
    LeaveFolder(installFolder);
    // The copy attaches to this process's console to write its lines into the caller's.
    sysconsole::Connect(false);
    SetEnvironmentVariableW(WaitingParentVariable, std::to_wstring(GetCurrentProcessId()).c_str());
    const std::optional<DWORD> exitCode = Tarn::Console::ProcessSeam().RunAndWait({target, parameters, copyFolder});
    SetEnvironmentVariableW(WaitingParentVariable, nullptr);
    // The uninstaller stays where the record and the user find it unless the uninstall succeeded
    // and took the record (the help, say, ends with 0 too); the copy's self-deletion waits for this
    // process, so the image is free to go back.
    if (imageMoved && (exitCode != 0u || UninstallRecordExists()))
        MoveFileExW(moved.c_str(), executable.c_str(), 0);
    if (!exitCode)
        throw Cl::SysUtils::EInOutError(L"The uninstaller cannot start its copy \"" + target + L"\".");
    Tarn::Console::EndProcess(*exitCode);
}

void ProcessParameters()
{
    using Tarn::Console::HasParameter;
    const bool fromConsole = sysconsole::ConsoleCalled();
    TRequestedMode mode = TRequestedMode::None;

    if (HasParameter(L"help")) {
        if (fromConsole) {
            for (const std::wstring& line : Tarn::Console::SplitText(HelpText, L'\r'))
                sysconsole::QuickOutput(line);
            sysconsole::Disconnect();
        } else {
            ShowMessageDialog(L"Help", HelpText);
        }
        // A copy in a folder the program made for it leaves nothing there, whatever it was asked.
        if (!TempCopyFolderOf(Tarn::Console::ProcessSeam().ExecutablePath()).empty()) {
            AutoDelete = true;
            StartSelfDeletion();
        }
        Tarn::Console::EndProcess(0);
    }

    ConsoleLog(L"");
    AutoDelete = HasParameter(L"auto-delete") || HasParameter(L"ad");
    if (HasParameter(L"auto-close") || HasParameter(L"closeafterfinish"))
        AutoClose = true;
    if (HasParameter(L"start"))
        mode = TRequestedMode::Start;
    if (HasParameter(L"silent"))
        mode = TRequestedMode::Silent;
    AppInfo.RemoveProgramData = !HasParameter(L"keep-app-data");

    RestartAsAdminIfNeeded();

    if (mode == TRequestedMode::None)
        return;
    if (AppInfo.UserInstall && !IsAdmin)
        ConsoleLog(L"(!) User Install Type: " + Tarn::Console::BooleanToString(IsAdmin));
    if (mode == TRequestedMode::Start) {
        ConsoleLog(L"(!) Uninstall type: normal");
        StartPage = 3;
        return;
    }
    ConsoleLog(L"(!) Uninstall type: silent");
    for (int step = 1; step <= 3; ++step)
        UninstallStep(step);
    ConsoleLog(UninstallSuccess ? L"(!) Successfully uninstalled!" : L"<!> Error: an error occured");
    AutoClose = true;
    FinishIfAutoClose();
}

bool RestartAsAdminIfNeeded()
{
    if (!AppInfo.UserInstall && !IsAdmin) {
        ConsoleLog(L"(!) Restarting as administrator");
        RestartAsAdmin(L"-alluser");
    }
    return false;
}

void RestartAsAdmin(std::wstring Prefix)
{
    if (!Prefix.empty())
        Prefix += L' ';
    const std::wstring arguments = Prefix + L"-force " + Tarn::Console::GetAllParameters();
    Tarn::Console::ExecuteProgram(Tarn::Console::ProcessSeam().ExecutablePath(), true, arguments, true, L"");
    Tarn::Console::Pause(RelaunchPause);
    Tarn::Console::EndProcess(3);
}

void FatalError(const std::wstring& Message, int Code)
{
    if (sysconsole::ConsoleCalled())
        sysconsole::QuickOutput(Message);
    else
        ShowMessageDialog(L"Error", Message);
    Tarn::Console::EndProcess(static_cast<UINT>(Code));
}

void ShowMessageDialog(const std::wstring& Title, const std::wstring& Text)
{
    if (const auto& replaced = Tarn::Console::ProcessSeam().ShowMessageDialog) {
        replaced(Title, Text);
        return;
    }
    // Start-up may show it before the window, which is what otherwise starts GDI+.
    Tarn::GDI::StartGdiPlus();
    Lumo::Dialogs::FXModalDialog dialog;
    dialog.SetTitle(Title);
    dialog.SetText(Text);
    dialog.SetButtons({Lumo::Dialogs::TMsgDlgBtn::mbOK});
    // Over the window once it is on the screen, which the dialog then dims and centres on.
    if (MainWindow && MainWindow->Visible())
        dialog.SetParent(MainWindow);
    dialog.Execute();
}

void ConsoleLog(const std::wstring& Text)
{
    if (sysconsole::ConsoleCalled())
        sysconsole::QuickOutput(Text);
}

// ---- uninstall ----------------------------------------------------------------------------------

namespace {

void RemoveShortcutAndIdentity()
{
    const std::wstring shortcut =
        Cl::SysUtils::IncludeTrailingPathDelimiter(Tarn::Files::GetUserFolder(Tarn::Files::TUserFolder::Desktop)) +
        AppInfo.AppName + L".lnk";
    if (Cl::Files::FileExists(shortcut))
        Cl::Files::TFile::Delete(shortcut);
    if (AppInfo.HasAppModelID() && AppInfo.AppModelUninstallUnregister) {
        Tarn::WindowsRT::AppRegistration::TAppRegistration registration;
        registration.SetAppUserModelID(AppInfo.AppModelID);
        registration.SetAppName(AppInfo.AppName);
        if (AppInfo.UserInstall)
            registration.UnRegisterApp(false);
        else
            registration.UnRegisterAll();
    }
}

void DeleteApplicationFolder(const std::wstring& folder)
{
    if (!Cl::Files::DirectoryExists(folder))
        return;
    if (!CanBeApplicationFolder(folder))
        throw Cl::SysUtils::EInOutError(L"\"" + folder +
                                        L"\" cannot be the application's own folder; it is left as it is.");
    Cl::Files::TDirectory::Delete(folder, true);
}

// The copy that the uninstaller made of itself when started from the installation folder runs
// while the first uninstaller is still in its relaunch pause, and a running executable cannot be
// deleted: waits (for a few seconds at most) until a parent process started from the installation
// folder has ended, so that its file and the folder can go too.
void WaitForParentInInstallFolder()
{
    // One that waits for this copy has moved its image out of the folder already.
    if (AppInfo.InstallPath.empty() || RunsForWaitingParent)
        return;
    const std::optional<DWORD> parentId = Tarn::Console::ReadParentProcessId();
    if (!parentId || *parentId == 0)
        return;
    Cl::Handles::TKernelHandle parent(OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, *parentId));
    if (!parent)
        return;
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(parent.Get(), 0, image.data(), &length))
        return;
    image.resize(length);
    // The identifier may have been reused since: only a program from the installation folder counts.
    if (Cl::SysUtils::LowerCase(Cl::SysUtils::ExtractFilePath(image)) !=
        Cl::SysUtils::LowerCase(Cl::SysUtils::IncludeTrailingPathDelimiter(AppInfo.InstallPath)))
        return;
    WaitForSingleObject(parent.Get(), ParentExitWait);
}

void RemoveFolders()
{
    if (Cl::Files::DirectoryExists(AppInfo.InstallPath))
        WaitForParentInInstallFolder();
    DeleteApplicationFolder(AppInfo.InstallPath);
    if (AppInfo.RemoveProgramData)
        DeleteApplicationFolder(AppInfo.AppDataPath);
}

} // namespace

namespace {

void RunStep(int Step)
{
    switch (Step) {
    case 1:
        RemoveShortcutAndIdentity();
        break;
    case 2:
        RemoveFolders();
        break;
    case 3:
        DeleteUninstallRecord();
        break;
    default:
        break;
    }
}

TStepWork& StepWork()
{
    static TStepWork work = RunStep;
    return work;
}

} // namespace

TStepWork SetStepWork(TStepWork Work)
{
    return std::exchange(StepWork(), Work ? std::move(Work) : TStepWork(RunStep));
}

void UninstallStep(int Step)
{
    try {
        StepWork()(Step);
        if (Step == 3 && !UninstallError)
            UninstallSuccess = true;
    } catch (...) {
        // Whatever a step throws (the class library's errors, the standard library's, anything) is a
        // failed step: the uninstall must not report success past it.
        UninstallError = true;
    }
}

bool UninstallRecordExists()
{
    Cl::Registry::TRegistry registry(KEY_READ | KEY_WOW64_64KEY);
    registry.SetRootKey(Tarn::Registry::TWinRegistry::StringToHive(AppInfo.RegistryHIVE, HKEY_CURRENT_USER));
    return registry.KeyExists(AppInfo.RegistryRecord);
}

void DeleteUninstallRecord()
{
    Cl::Registry::TRegistry registry(KEY_ALL_ACCESS | KEY_WOW64_64KEY);
    registry.SetRootKey(Tarn::Registry::TWinRegistry::StringToHive(AppInfo.RegistryHIVE, HKEY_CURRENT_USER));
    if (registry.KeyExists(AppInfo.RegistryRecord))
        registry.DeleteKey(AppInfo.RegistryRecord);
}

void FinishIfAutoClose()
{
    if (AutoClose)
        FinishUninstaller();
}

void FinishUninstaller()
{
    Closing = true;
    ExitCode = UninstallSuccess ? 0 : 1;
    // Closing the window ends the message loop, after which the process starts the self-deletion
    // and ends with ExitCode: a step still running then has ended. Until the window is on the
    // screen there is none to close: the process ends here.
    if (MainWindow && MainWindow->Visible()) {
        MainWindow->Close();
        return;
    }
    StartSelfDeletion();
    Tarn::Console::EndProcess(static_cast<UINT>(ExitCode));
}

void StartSelfDeletion()
{
    if (!AutoDelete || SelfDeletionStarted)
        return;
    SelfDeletionStarted = true;
    const std::wstring systemFolder = SystemFolder(GetSystemDirectoryW);
    const std::optional<TSelfDeletion> deletion =
        SelfDeletionCommand(Tarn::Console::ProcessSeam().ExecutablePath(), systemFolder);
    if (deletion)
        Tarn::Console::ProcessSeam().StartDetached(
            {systemFolder + L"\\cmd.exe", deletion->Parameters, deletion->Directory});
}

UINT HaltExitCode()
{
    StartSelfDeletion();
    return UninstallSuccess ? 0 : 1;
}

void HaltWithHaltExitCode()
{
    // The error dialog's Halt ends the process at once: successful only after a whole uninstall.
    Lumo::ThemeManager::HaltExitCode = [] { return HaltExitCode(); };
}

// ---- blocking process ---------------------------------------------------------------------------

bool FindBlockingProcess()
{
    if (!Cl::Files::FileExists(AppInfo.ExeLocation))
        return false;
    const std::wstring name = Cl::SysUtils::ExtractFileName(AppInfo.ExeLocation);
    if (name.empty())
        return false;
    for (const Tarn::Windows::TProcess& process : Tarn::Windows::GetProcessList()) {
        if (process.Module == name) {
            BlockingProcess = process;
            return true;
        }
    }
    return false;
}

namespace {

// The process Found, opened, when it is still the one found; an empty handle otherwise. While the
// handle is open, the identifier cannot go to another process.
Cl::Handles::TKernelHandle OpenIfStillRunning(const Tarn::Windows::TProcess& Found)
{
    if (Found.PID == 0 || Found.CreationTime == 0)
        return {};
    Cl::Handles::TKernelHandle process(
        OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, static_cast<DWORD>(Found.PID)));
    if (!process || WaitForSingleObject(process.Get(), 0) != WAIT_TIMEOUT)
        return {};
    std::wstring image(32768, L'\0');
    DWORD length = static_cast<DWORD>(image.size());
    if (!QueryFullProcessImageNameW(process.Get(), 0, image.data(), &length))
        return {};
    image.resize(length);
    if (!SameText(Cl::SysUtils::ExtractFileName(image), Found.Module) ||
        Tarn::Windows::ProcessCreationTime(process.Get()) != Found.CreationTime)
        return {};
    return process;
}

} // namespace

bool IsStillRunning(const Tarn::Windows::TProcess& Found)
{
    return static_cast<bool>(OpenIfStillRunning(Found));
}

void TerminateBlockingProcess()
{
    Cl::Handles::TKernelHandle process = OpenIfStillRunning(BlockingProcess);
    if (!process) {
        if (!FindBlockingProcess())
            return;
        process = OpenIfStillRunning(BlockingProcess);
        if (!process)
            return;
    }
    BlockingProcess.KillProcess();
}

} // namespace App
