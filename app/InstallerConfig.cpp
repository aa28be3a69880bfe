#include "InstallerConfig.h"

#include "InstallerShared.h"

#include "Cl.Files.h"
#include "Cl.Handles.h"
#include "Cl.Registry.h"
#include "Cl.SysUtils.h"
#include "Tarn.Console.h"
#include "Tarn.Files.h"
#include "Tarn.Registry.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <algorithm>
#include <string_view>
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

bool UninstallError = false;
bool UninstallSuccess = false;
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

// ---- the folder guard -----------------------------------------------------------------------------

bool SameText(std::wstring_view a, std::wstring_view b)
{
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

std::vector<std::wstring_view> Segments(std::wstring_view path)
{
    std::vector<std::wstring_view> result;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t at = path.find(L'\\', start);
        const size_t end = at == std::wstring_view::npos ? path.size() : at;
        if (end > start)
            result.push_back(path.substr(start, end - start));
        if (at == std::wstring_view::npos)
            break;
        start = at + 1;
    }
    return result;
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// "C:\..." or "\\server\share...": neither relative to the current folder or drive, nor a device or
// namespace path ("\\?\", "\\.\") whose meaning the rules below cannot judge.
bool IsPlainAbsolute(std::wstring_view path)
{
    if (path.size() >= 3 && IsDriveLetter(path[0]) && path[1] == L':' && path[2] == L'\\')
        return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'?' && path[2] != L'.' &&
           path[2] != L'\\';
}

// A segment of dots and spaces only: Windows reads "..", ". ." and "..." as steps up or in place.
bool IsDotSegment(std::wstring_view segment)
{
    return segment.find(L'.') != std::wstring_view::npos && segment.find_first_not_of(L". ") == std::wstring_view::npos;
}

// The system's full form of Path: separators unified, trailing dots and spaces dropped as the file
// system drops them, no trailing backslash. Empty when the system cannot make one.
std::wstring FullPath(std::wstring path)
{
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.empty())
        return {};
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

// The folder's own path once links, junctions and short names are resolved; empty when the folder
// cannot be opened.
std::wstring FinalPath(const std::wstring& path)
{
    Cl::Handles::TFileHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder)
        return {};
    std::wstring result(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(folder.Get(), result.data(), static_cast<DWORD>(result.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        if (length < result.size()) {
            result.resize(length);
            break;
        }
        result.resize(length + 1);
    }
    if (result.rfind(L"\\\\?\\UNC\\", 0) == 0)
        result = L"\\\\" + result.substr(8);
    else if (result.rfind(L"\\\\?\\", 0) == 0)
        result.erase(0, 4);
    return FullPath(result);
}

bool IsRoot(std::wstring_view full)
{
    if (full.size() >= 2 && IsDriveLetter(full[0]) && full[1] == L':')
        return Segments(full).size() <= 1;
    // \\server\share is the root of a share.
    return full.rfind(L"\\\\", 0) == 0 && Segments(full).size() <= 2;
}

std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

std::wstring ExpandEnvironment(const std::wstring& text)
{
    const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring result(size, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), result.data(), size);
    if (length == 0 || length > size)
        return {};
    result.resize(length - 1);
    return result;
}

// Every string value of a key, expanded; nothing when the key cannot be read.
void AddRegistryFolders(std::vector<std::wstring>& folders, HKEY root, const std::wstring& key)
{
    Cl::Registry::TRegistry registry(KEY_READ);
    registry.SetRootKey(root);
    if (!registry.OpenKeyReadOnly(key))
        return;
    std::vector<std::wstring> names;
    registry.GetValueNames(names);
    for (const std::wstring& name : names) {
        try {
            const Cl::Registry::TRegDataType type = registry.GetDataType(name);
            if (type == Cl::Registry::TRegDataType::rdString || type == Cl::Registry::TRegDataType::rdExpandString)
                folders.push_back(ExpandEnvironment(registry.ReadString(name)));
        } catch (const Cl::SysUtils::Exception&) {
            // An unreadable value names no folder.
        }
    }
}

// The profile folders of every user the machine knows.
void AddProfiles(std::vector<std::wstring>& folders)
{
    const std::wstring list = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, list);
    Cl::Registry::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(list))
        return;
    std::vector<std::wstring> users;
    registry.GetKeyNames(users);
    for (const std::wstring& user : users) {
        Cl::Registry::TRegistry profile(KEY_READ);
        profile.SetRootKey(HKEY_LOCAL_MACHINE);
        if (profile.OpenKeyReadOnly(list + L"\\" + user)) {
            try {
                folders.push_back(ExpandEnvironment(profile.ReadString(L"ProfileImagePath")));
            } catch (const Cl::SysUtils::Exception&) {
            }
        }
    }
}

// The folders no application owns, in their full form.
std::vector<std::wstring> ProtectedFolders()
{
    static const KNOWNFOLDERID* const known[] = {
        &FOLDERID_Windows,
        &FOLDERID_System,
        &FOLDERID_SystemX86,
        &FOLDERID_Fonts,
        &FOLDERID_ProgramFiles,
        &FOLDERID_ProgramFilesX86,
        &FOLDERID_ProgramFilesX64,
        &FOLDERID_ProgramFilesCommon,
        &FOLDERID_ProgramFilesCommonX86,
        &FOLDERID_ProgramFilesCommonX64,
        &FOLDERID_ProgramData,
        &FOLDERID_UserProfiles,
        &FOLDERID_Public,
        &FOLDERID_PublicDesktop,
        &FOLDERID_PublicDocuments,
        &FOLDERID_PublicDownloads,
        &FOLDERID_PublicMusic,
        &FOLDERID_PublicPictures,
        &FOLDERID_PublicVideos,
        &FOLDERID_CommonStartMenu,
        &FOLDERID_CommonPrograms,
        &FOLDERID_CommonStartup,
        &FOLDERID_CommonAdminTools,
        &FOLDERID_CommonTemplates,
        &FOLDERID_Profile,
        &FOLDERID_Desktop,
        &FOLDERID_Documents,
        &FOLDERID_Downloads,
        &FOLDERID_Music,
        &FOLDERID_Pictures,
        &FOLDERID_Videos,
        &FOLDERID_Favorites,
        &FOLDERID_Contacts,
        &FOLDERID_Links,
        &FOLDERID_SavedGames,
        &FOLDERID_SavedSearches,
        &FOLDERID_RoamingAppData,
        &FOLDERID_LocalAppData,
        &FOLDERID_LocalAppDataLow,
        &FOLDERID_StartMenu,
        &FOLDERID_Programs,
        &FOLDERID_Startup,
        &FOLDERID_AdminTools,
        &FOLDERID_SendTo,
        &FOLDERID_Recent,
        &FOLDERID_Templates,
        &FOLDERID_NetHood,
        &FOLDERID_PrintHood,
        &FOLDERID_Cookies,
        &FOLDERID_History,
        &FOLDERID_InternetCache,
        &FOLDERID_UserProgramFiles,
        &FOLDERID_UserProgramFilesCommon,
        &FOLDERID_SkyDrive,
        &FOLDERID_CameraRoll,
        &FOLDERID_Screenshots,
        &FOLDERID_Objects3D,
        &FOLDERID_ResourceDir,
    };
    std::vector<std::wstring> folders;
    for (const KNOWNFOLDERID* id : known)
        folders.push_back(KnownFolder(*id));

    folders.push_back(SystemFolder(GetWindowsDirectoryW));
    folders.push_back(SystemFolder(GetSystemDirectoryW));
    folders.push_back(SystemFolder(GetSystemWow64DirectoryW));
    folders.push_back(SystemFolder([](wchar_t* buffer, UINT size) { return GetTempPathW(size, buffer); }));
    for (const wchar_t* variable : {L"%SystemRoot%",
                                    L"%windir%",
                                    L"%USERPROFILE%",
                                    L"%HOMEDRIVE%%HOMEPATH%",
                                    L"%APPDATA%",
                                    L"%LOCALAPPDATA%",
                                    L"%TEMP%",
                                    L"%TMP%",
                                    L"%ProgramFiles%",
                                    L"%ProgramFiles(x86)%",
                                    L"%ProgramW6432%",
                                    L"%CommonProgramFiles%",
                                    L"%CommonProgramFiles(x86)%",
                                    L"%CommonProgramW6432%",
                                    L"%ProgramData%",
                                    L"%ALLUSERSPROFILE%",
                                    L"%PUBLIC%",
                                    L"%OneDrive%",
                                    L"%OneDriveConsumer%",
                                    L"%OneDriveCommercial%"}) {
        const std::wstring value = ExpandEnvironment(variable);
        // An unset variable stays as it was written.
        if (value.find(L'%') == std::wstring::npos)
            folders.push_back(value);
    }
    const std::wstring explorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    AddRegistryFolders(folders, HKEY_CURRENT_USER, explorer + L"User Shell Folders");
    AddRegistryFolders(folders, HKEY_CURRENT_USER, explorer + L"Shell Folders");
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, explorer + L"User Shell Folders");
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, explorer + L"Shell Folders");
    AddProfiles(folders);

    std::vector<std::wstring> result;
    for (const std::wstring& folder : folders) {
        if (!IsPlainAbsolute(folder))
            continue;
        std::wstring full = FullPath(folder);
        if (!full.empty())
            result.push_back(std::move(full));
    }
    return result;
}

// Folder is Protected itself or lies above it.
bool IsSameOrAbove(std::wstring_view folder, std::wstring_view protectedFolder)
{
    if (protectedFolder.size() < folder.size())
        return false;
    if (protectedFolder.size() == folder.size())
        return SameText(folder, protectedFolder);
    return protectedFolder[folder.size()] == L'\\' && SameText(folder, protectedFolder.substr(0, folder.size()));
}

std::wstring ParentOf(std::wstring_view full)
{
    const size_t slash = full.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(full.substr(0, slash));
}

bool IsOwnableFolder(const std::wstring& full, const std::vector<std::wstring>& protectedFolders,
                     const std::vector<std::wstring>& profileRoots)
{
    if (full.empty() || IsRoot(full))
        return false;
    for (const std::wstring& folder : protectedFolders) {
        if (IsSameOrAbove(full, folder))
            return false;
    }
    // Every folder directly in the Users folder is somebody's profile, known to this machine or not.
    const std::wstring parent = ParentOf(full);
    for (const std::wstring& root : profileRoots) {
        if (SameText(parent, root))
            return false;
    }
    return true;
}

} // namespace

bool CanBeApplicationFolder(const std::wstring& Folder)
{
    std::wstring path = Folder;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (!IsPlainAbsolute(path))
        return false;
    for (std::wstring_view segment : Segments(path)) {
        if (IsDotSegment(segment))
            return false;
    }
    const std::wstring full = FullPath(path);
    if (full.empty())
        return false;

    const std::vector<std::wstring> protectedFolders = ProtectedFolders();
    std::vector<std::wstring> profileRoots;
    for (const std::wstring& root :
         {KnownFolder(FOLDERID_UserProfiles), ParentOf(FullPath(KnownFolder(FOLDERID_Profile)))}) {
        if (IsPlainAbsolute(root))
            profileRoots.push_back(FullPath(root));
    }
    if (!IsOwnableFolder(full, protectedFolders, profileRoots))
        return false;
    // A link or junction is judged by where it leads, a short name by its long form.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring final = FinalPath(full);
    return !final.empty() && IsOwnableFolder(final, protectedFolders, profileRoots);
}

// ---- the self-deletion command ------------------------------------------------------------------

std::optional<std::wstring> SelfDeletionParameters(const std::wstring& ExecutablePath)
{
    // cmd expands % (and ! with delayed expansion) even inside quotation marks, a quotation mark
    // ends the quoted path, and del takes * and ? as wildcards; the other characters are its
    // command separators and redirections, harmless inside the quotes only as long as those hold.
    static constexpr std::wstring_view interpreted = L"\"%^&|<>!*?";
    if (!IsPlainAbsolute(ExecutablePath))
        return std::nullopt;
    for (const wchar_t c : ExecutablePath) {
        if (c < L' ' || c == 0x7F || interpreted.find(c) != std::wstring_view::npos)
            return std::nullopt;
    }
    return L"/c \"timeout /t 3 && del \"" + ExecutablePath + L"\"\"";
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
    const std::wstring target = tempFolder + TempCopyName;
    if (Cl::Files::FileExists(target))
        Cl::Files::TFile::Delete(target);
    Cl::Files::TFile::Copy(executable, target);
    Tarn::Console::ExecuteProgram(target, true, L"-auto-delete " + Tarn::Console::GetAllParameters(), false,
                                  tempFolder);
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
    // Interim: a plain system message box until the framework's themed dialog exists.
    Tarn::Console::ProcessSeam().ShowMessageBox(Title, Text);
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
        const std::optional<std::wstring> parameters = SelfDeletionParameters(executable);
        const std::wstring systemFolder = SystemFolder(GetSystemDirectoryW);
        if (parameters && !systemFolder.empty()) {
            Tarn::Console::ExecuteProgram(systemFolder + L"\\cmd.exe", false, *parameters, false,
                                          Tarn::Files::ExpandPathVariables(L"%SYSTEMROOT%"));
        }
    }
    ExitCode = UninstallSuccess ? 0 : 1;
    // Until the window exists there is none to close: the process ends here.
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
