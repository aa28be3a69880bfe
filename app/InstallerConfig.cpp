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
#include "Tarn.Console.h"
#include "Tarn.Files.h"
#include "Tarn.GDI.h"
#include "Tarn.Registry.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <windows.h>

#include <string_view>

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

std::atomic<bool> UninstallError = false;
std::atomic<bool> UninstallSuccess = false;
bool Closing = false;
int ExitCode = 0;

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

// A path the self-deletion command may hold: absolute, and free of every character cmd interprets.
// cmd expands % (and ! with delayed expansion) even inside quotation marks, a quotation mark ends
// the quoted path, and del takes * and ? as wildcards; the other characters are its command
// separators and redirections, harmless inside the quotes only as long as those hold.
bool IsSafeForCmd(const std::wstring& path)
{
    static constexpr std::wstring_view interpreted = L"\"%^&|<>!*?";
    if (!IsPlainAbsolute(path))
        return false;
    for (const wchar_t c : path) {
        if (c < L' ' || c == 0x7F || interpreted.find(c) != std::wstring_view::npos)
            return false;
    }
    return true;
}

} // namespace

std::optional<std::wstring> SelfDeletionParameters(const std::wstring& ExecutablePath, const std::wstring& OwnFolder)
{
    if (!IsSafeForCmd(ExecutablePath) || (!OwnFolder.empty() && !IsSafeForCmd(OwnFolder)))
        return std::nullopt;
    std::wstring command = L"timeout /t 3 && del \"" + ExecutablePath + L"\"";
    // rd without /s removes the folder only when nothing is left in it.
    if (!OwnFolder.empty())
        command += L" && rd \"" + OwnFolder + L"\"";
    return L"/c \"" + command + L"\"";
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
    Tarn::Console::ExecuteProgram(target, true, L"-auto-delete " + Tarn::Console::GetAllParameters(), false,
                                  copyFolder);
    Tarn::Console::Pause(RelaunchPause);
    Tarn::Console::EndProcess(0);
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
    if (AppInfo.InstallPath.empty())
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

void UninstallStep(int Step)
{
    try {
        switch (Step) {
        case 1:
            RemoveShortcutAndIdentity();
            break;
        case 2:
            RemoveFolders();
            break;
        case 3:
            DeleteUninstallRecord();
            if (!UninstallError)
                UninstallSuccess = true;
            break;
        default:
            break;
        }
    } catch (const Cl::SysUtils::Exception&) {
        UninstallError = true;
    }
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
    if (AutoDelete) {
        const std::wstring executable = Tarn::Console::ProcessSeam().ExecutablePath();
        const std::optional<std::wstring> parameters = SelfDeletionParameters(executable, TempCopyFolderOf(executable));
        const std::wstring systemFolder = SystemFolder(GetSystemDirectoryW);
        if (parameters && !systemFolder.empty()) {
            Tarn::Console::ExecuteProgram(systemFolder + L"\\cmd.exe", false, *parameters, false,
                                          Tarn::Files::ExpandPathVariables(L"%SYSTEMROOT%"));
        }
    }
    ExitCode = UninstallSuccess ? 0 : 1;
    // Closing the window ends the message loop, after which the process ends with ExitCode. Until
    // the window is on the screen there is none to close: the process ends here.
    if (MainWindow && MainWindow->Visible()) {
        MainWindow->Close();
        return;
    }
    Tarn::Console::EndProcess(static_cast<UINT>(ExitCode));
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

void TerminateBlockingProcess()
{
    BlockingProcess.KillProcess();
}

} // namespace App
