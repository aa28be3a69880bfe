#include "Tarn.Windows.h"

#include "Cl.Files.h"

// The kernel32 forms of the process-status functions: psapi.dll is then not imported at all.
#ifndef PSAPI_VERSION
#define PSAPI_VERSION 2
#endif

#include <windows.h>

#include <psapi.h>
#include <shellapi.h>
#include <tlhelp32.h>
#include <winternl.h>

#include <mutex>
#include <utility>

namespace Tarn::Windows {

using Cl::Handles::TFileHandle;
using Cl::Handles::TKernelHandle;

namespace {

constexpr DWORD ProcessReadAccess = 0x410; // PROCESS_QUERY_INFORMATION | PROCESS_VM_READ

void DefaultTaskkillLauncher(const std::wstring& Program, const std::wstring& Parameters)
{
    ShellExecuteW(nullptr, L"open", Program.c_str(), Parameters.c_str(), nullptr, SW_HIDE);
}

std::mutex LauncherLock;
TTaskkillLauncher& CurrentLauncher()
{
    // Built on first use, so it is ready even for a caller that runs during static initialization.
    static TTaskkillLauncher launcher = DefaultTaskkillLauncher;
    return launcher;
}

void RunTaskkill(int PID, bool Force)
{
    TTaskkillLauncher launcher;
    {
        // The launcher is copied under the lock and called after its release, so a launcher that
        // itself calls SetTaskkillLauncher does not deadlock.
        std::lock_guard guard(LauncherLock);
        launcher = CurrentLauncher();
    }
    const std::wstring program = TaskkillPath();
    // Without a full path nothing is started; a bare program name would be searched for in other
    // folders.
    if (!program.empty())
        launcher(program, TaskkillParameters(PID, Force));
}

// ntdll is mapped into every process, so looking its exports up loads nothing from anywhere.
using TNtQueryInformationProcess = LONG(NTAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);
TNtQueryInformationProcess NtQueryInformationProcessFunction()
{
    static const auto function = reinterpret_cast<TNtQueryInformationProcess>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    return function;
}

// Windows 8.1 and later hand the command line out directly.
bool ReadCommandLineDirect(HANDLE process, std::wstring& command)
{
    constexpr ULONG ProcessCommandLineInformation = 60;
    const auto query = NtQueryInformationProcessFunction();
    if (!query)
        return false;
    ULONG needed = 0;
    // The first call passes no buffer and is expected to fail; it serves to learn the size. Where
    // the request is unknown, needed stays 0 and the caller turns to the other method.
    query(process, ProcessCommandLineInformation, nullptr, 0, &needed);
    if (needed < sizeof(UNICODE_STRING))
        return false;
    std::vector<unsigned char> buffer(needed);
    if (query(process, ProcessCommandLineInformation, buffer.data(), needed, &needed) < 0)
        return false;
    const auto* text = reinterpret_cast<const UNICODE_STRING*>(buffer.data());
    if (!text->Buffer)
        return false;
    // The text lies inside the local buffer and must be copied out. Length counts bytes: 24 bytes
    // are 12 characters.
    command.assign(text->Buffer, text->Length / sizeof(wchar_t));
    return true;
}

// Older systems: follow the process environment block to its parameters. Only possible when both
// processes have the same pointer size.
bool ReadCommandLineFromPeb(HANDLE process, std::wstring& command)
{
    BOOL selfWow64 = FALSE, targetWow64 = FALSE;
    // The structures below are laid out for this process's pointer size, so a 32-bit process
    // cannot read a 64-bit one this way, nor the reverse.
    if (!IsWow64Process(GetCurrentProcess(), &selfWow64) || !IsWow64Process(process, &targetWow64) ||
        selfWow64 != targetWow64)
        return false;
    const auto query = NtQueryInformationProcessFunction();
    if (!query)
        return false;
    PROCESS_BASIC_INFORMATION basic{};
    if (query(process, ProcessBasicInformation, &basic, sizeof(basic), nullptr) < 0 || !basic.PebBaseAddress)
        return false;
    PEB peb{};
    // PebBaseAddress and the pointers found behind it are addresses in the other process, so each
    // step copies memory across and none is dereferenced here.
    if (!ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof(peb), nullptr) || !peb.ProcessParameters)
        return false;
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof(parameters), nullptr))
        return false;
    const UNICODE_STRING& line = parameters.CommandLine;
    if (!line.Buffer || line.Length == 0)
        return false;
    std::wstring text(line.Length / sizeof(wchar_t), L'\0');
    if (!ReadProcessMemory(process, line.Buffer, text.data(), line.Length, nullptr))
        return false;
    // Assigned after the last read succeeds, so a failure leaves the caller's string untouched.
    command = std::move(text);
    return true;
}

std::wstring ReadCommandLine(HANDLE process)
{
    std::wstring command;
    if (!ReadCommandLineDirect(process, command))
        ReadCommandLineFromPeb(process, command);
    return command;
}

} // namespace

// PID 1234 with Force gives /PID "1234" /F.
std::wstring TaskkillParameters(int PID, bool Force)
{
    // The identifier is formatted here from the number: the parameters can carry nothing else.
    std::wstring parameters = L"/PID \"" + std::to_wstring(PID) + L"\"";
    if (Force)
        parameters += L" /F";
    return parameters;
}

std::wstring TaskkillPath()
{
    wchar_t folder[MAX_PATH + 1];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH + 1);
    // When the buffer is too small the call returns the size it needs instead of a length, so a
    // value above MAX_PATH means the folder was not written.
    if (length == 0 || length > MAX_PATH)
        return {};
    std::wstring path(folder, length);
    if (path.back() != L'\\')
        path += L'\\';
    return path + L"taskkill.exe";
}

TTaskkillLauncher SetTaskkillLauncher(TTaskkillLauncher Launcher)
{
    std::lock_guard guard(LauncherLock);
    // An empty launcher restores the default, so RunTaskkill can call what it copied without a
    // check. The previous launcher is returned so that it can be put back later.
    if (!Launcher)
        Launcher = DefaultTaskkillLauncher;
    return std::exchange(CurrentLauncher(), std::move(Launcher));
}

void TProcess::CloseProcess() const
{
    RunTaskkill(PID, false);
}

void TProcess::KillProcess() const
{
    RunTaskkill(PID, true);
}

std::unique_ptr<Cl::Imaging::TIcon> TProcess::GetIcon() const
{
    if (FileName.empty() || !Cl::Files::FileExists(FileName))
        return nullptr;
    // The function may write the path of the file it took the icon from into the buffer.
    std::wstring buffer = FileName;
    // Enlarged because the path written back can be longer than FileName; the added characters are
    // zeros, so the string still ends where it did.
    if (buffer.size() < MAX_PATH)
        buffer.resize(MAX_PATH);
    WORD index = 0;
    HICON handle = ExtractAssociatedIconW(GetModuleHandleW(nullptr), buffer.data(), &index);
    if (!handle)
        return nullptr;
    auto icon = std::make_unique<Cl::Imaging::TIcon>();
    icon->SetHandle(handle);
    return icon;
}

ULONGLONG ProcessCreationTime(HANDLE Process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(Process, &created, &exited, &kernel, &user))
        return 0;
    return (static_cast<ULONGLONG>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

TProcessList GetProcessList()
{
    TProcessList list;
    TFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return list;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        TProcess& process = list.emplace_back();
        process.Module = entry.szExeFile;
        process.PID = static_cast<int>(entry.th32ProcessID);
        process.ParentPID = static_cast<int>(entry.th32ParentProcessID);
        process.Modules = static_cast<int>(entry.th32ModuleID);
        process.Threads = static_cast<int>(entry.cntThreads);
        process.Priority = static_cast<int>(entry.pcPriClassBase);
        process.Flags = static_cast<int>(entry.dwFlags);

        TKernelHandle handle(OpenProcess(ProcessReadAccess, FALSE, entry.th32ProcessID));
        if (!handle)
            continue;
        wchar_t path[MAX_PATH + 1];
        const DWORD length = GetModuleFileNameExW(handle.Get(), nullptr, path, MAX_PATH + 1);
        if (length > 0)
            process.FileName.assign(path, length);
        process.Command = ReadCommandLine(handle.Get());
        process.CreationTime = ProcessCreationTime(handle.Get());
    }
    return list;
}

} // namespace Tarn::Windows
