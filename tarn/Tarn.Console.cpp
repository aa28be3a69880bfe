#include "Tarn.Console.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Cl.System.h"

#include <psapi.h>
#include <shellapi.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <exception>
#include <memory>
#include <utility>

namespace Tarn::Console {

using Cl::Handles::TFileHandle;
using Cl::Handles::TKernelHandle;

namespace {

// The table is built on first use, so it is ready even for a caller that runs during static
// initialisation.
TProcessSeam& CurrentSeam()
{
    static TProcessSeam seam = DefaultProcessSeam();
    return seam;
}

template <class F> void KeepIfEmpty(F& entry, const F& fallback)
{
    if (!entry)
        entry = fallback;
}

bool ConsoleConnected = false;
// 0: this process.
DWORD CallerProcess = 0;

bool IsUsableHandle(HANDLE handle)
{
    // A standard handle can be null, invalid or no longer refer to anything; an unknown file type
    // sends the caller on to the console instead.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool WriteTo(HANDLE handle, const std::wstring& text)
{
    DWORD mode = 0;
    // GetConsoleMode succeeds only for a real console, which takes UTF-16 directly; redirected
    // output fails here and is converted to bytes below.
    if (GetConsoleMode(handle, &mode)) {
        DWORD written = 0;
        return WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    }
    // A pipe or a file receives the text in the console's code page, as the console would show it.
    UINT codePage = GetConsoleOutputCP();
    // Without an attached console there is no output code page, so the system's OEM one is used.
    if (codePage == 0)
        codePage = GetOEMCP();
    // The first call only measures and the second fills the buffer. The text is never empty here,
    // because WriteConsoleLine has added a line break.
    const int size =
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    // A partial write counts as a failure, as it does for the console above.
    return WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// A copy of Handle that a child process inherits; empty for a handle that is none.
TKernelHandle InheritableCopy(HANDLE handle)
{
    HANDLE copy = nullptr;
    if (!IsUsableHandle(handle) ||
        !DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return TKernelHandle();
    return TKernelHandle(copy);
}

std::wstring CommandLineOf(const TProcessStart& start)
{
    std::wstring line = L"\"" + start.FileName + L"\"";
    if (!start.Parameters.empty())
        line += L" " + start.Parameters;
    return line;
}

std::optional<DWORD> RunInOurPlace(const TProcessStart& start)
{
    // Whatever the caller reads from this process (a console, a file, a pipe) the program reads
    // from too; without any, it finds this process's console, if there is one, by attaching to it.
    const TKernelHandle input = InheritableCopy(GetStdHandle(STD_INPUT_HANDLE));
    const TKernelHandle output = InheritableCopy(GetStdHandle(STD_OUTPUT_HANDLE));
    const TKernelHandle error = InheritableCopy(GetStdHandle(STD_ERROR_HANDLE));
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const bool handsOn = input || output || error;
    if (handsOn) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = input.Get();
        startup.hStdOutput = output.Get();
        startup.hStdError = error.Get();
    }
    std::wstring commandLine = CommandLineOf(start);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(start.FileName.c_str(), commandLine.data(), nullptr, nullptr, handsOn ? TRUE : FALSE, 0,
                        nullptr, start.Directory.empty() ? nullptr : start.Directory.c_str(), &startup, &info))
        return std::nullopt;
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 1;
    if (!GetExitCodeProcess(process.Get(), &code))
        return std::nullopt;
    return code;
}

void StartWithoutWindow(const TProcessStart& start)
{
    std::wstring commandLine = CommandLineOf(start);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    // A console of its own: the console this process may have attached to belongs to its caller,
    // who is to see nothing of this program, nor wait for it.
    if (!CreateProcessW(start.FileName.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                        start.Directory.empty() ? nullptr : start.Directory.c_str(), &startup, &info))
        return;
    const TKernelHandle process(info.hProcess);
    const TKernelHandle thread(info.hThread);
}

// What IsUserAnAdmin answers, asked of the security API itself, so that the shell's DLLs are not
// loaded at start-up for this one question: whether the Administrators group is enabled in the
// caller's token (in the filtered token of a user who could elevate, it is for denying only).
bool TokenHasAdministrators()
{
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    PSID sid = nullptr;
    if (!AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                  0, &sid))
        return false;
    const std::unique_ptr<void, decltype(&FreeSid)> administrators(sid, &FreeSid);
    BOOL member = FALSE;
    return CheckTokenMembership(nullptr, administrators.get(), &member) && member;
}

} // namespace

TProcessSeam DefaultProcessSeam()
{
    TProcessSeam seam;
    seam.EndProcess = [](UINT code) { ::ExitProcess(code); };
    seam.ShellLaunch = [](const TShellLaunch& launch) {
        ShellExecuteW(nullptr, launch.Verb.c_str(), launch.FileName.c_str(), launch.Parameters.c_str(),
                      launch.Directory.c_str(), launch.ShowCommand);
    };
    seam.RunAndWait = [](const TProcessStart& start) { return RunInOurPlace(start); };
    seam.StartDetached = [](const TProcessStart& start) { StartWithoutWindow(start); };
    seam.IsUserAnAdmin = [] { return TokenHasAdministrators(); };
    seam.ParentProcessName = [] { return ReadParentProcessName(); };
    seam.AttachParentConsole = [] { ::AttachConsole(ATTACH_PARENT_PROCESS); };
    seam.FreeConsole = [] { ::FreeConsole(); };
    seam.WriteLine = [](std::wstring_view line) { return WriteConsoleLine(line); };
    seam.Sleep = [](DWORD milliseconds) { ::Sleep(milliseconds); };
    seam.ExecutablePath = [] { return Cl::System::GetModuleName(); };
    seam.Parameters = [] {
        std::vector<std::wstring> params = Cl::System::SplitCommandLine(GetCommandLineW());
        if (!params.empty())
            params.erase(params.begin());
        return params;
    };
    return seam;
}

const TProcessSeam& ProcessSeam()
{
    return CurrentSeam();
}

TProcessSeamScope::TProcessSeamScope(TProcessSeam Seam) : FPrevious(CurrentSeam())
{
    KeepIfEmpty(Seam.EndProcess, FPrevious.EndProcess);
    KeepIfEmpty(Seam.ShellLaunch, FPrevious.ShellLaunch);
    KeepIfEmpty(Seam.RunAndWait, FPrevious.RunAndWait);
    KeepIfEmpty(Seam.StartDetached, FPrevious.StartDetached);
    KeepIfEmpty(Seam.IsUserAnAdmin, FPrevious.IsUserAnAdmin);
    KeepIfEmpty(Seam.ParentProcessName, FPrevious.ParentProcessName);
    KeepIfEmpty(Seam.AttachParentConsole, FPrevious.AttachParentConsole);
    KeepIfEmpty(Seam.FreeConsole, FPrevious.FreeConsole);
    KeepIfEmpty(Seam.WriteLine, FPrevious.WriteLine);
    KeepIfEmpty(Seam.Sleep, FPrevious.Sleep);
    KeepIfEmpty(Seam.ShowMessageDialog, FPrevious.ShowMessageDialog);
    KeepIfEmpty(Seam.ExecutablePath, FPrevious.ExecutablePath);
    KeepIfEmpty(Seam.Parameters, FPrevious.Parameters);
    CurrentSeam() = std::move(Seam);
}

TProcessSeamScope::~TProcessSeamScope()
{
    CurrentSeam() = std::move(FPrevious);
}

// Never returns to the caller, whichever table is in force.
void EndProcess(UINT ExitCode)
{
    ProcessSeam().EndProcess(ExitCode);
    // A replacement that returns would let start-up run on as if the process had ended.
    std::terminate();
}

void Pause(DWORD Milliseconds)
{
    ProcessSeam().Sleep(Milliseconds);
}

// ---- sysconsole -------------------------------------------------------------------------------

std::optional<DWORD> ReadParentProcessId(DWORD ProcessId)
{
    TFileHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot)
        return std::nullopt;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more; more = Process32NextW(snapshot.Get(), &entry)) {
        if (entry.th32ProcessID == ProcessId)
            return entry.th32ParentProcessID;
    }
    return std::nullopt;
}

DWORD CallerOf()
{
    return CallerProcess != 0 ? CallerProcess : GetCurrentProcessId();
}

void SetCallerOf(DWORD ProcessId)
{
    CallerProcess = ProcessId;
}

std::wstring ReadParentProcessName()
{
    const std::optional<DWORD> parentId = ReadParentProcessId(CallerOf());
    if (!parentId)
        return {};
    TKernelHandle parent(OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, *parentId));
    if (!parent)
        return {};
    std::wstring path(4096, L'\0');
    const DWORD length = GetModuleFileNameExW(parent.Get(), nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    const size_t zero = path.find(L'\0');
    if (zero != std::wstring::npos)
        path.resize(zero);
    return path;
}

bool WriteConsoleLine(std::wstring_view Line)
{
    std::wstring text(Line);
    text += L"\r\n";
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    if (IsUsableHandle(output))
        return WriteTo(output, text);
    // A program of the window subsystem started from a shell without redirection has no standard
    // output of its own: write into the console it attached to.
    static TFileHandle console;
    if (!console) {
        console.Reset(CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    }
    return console && WriteTo(console.Get(), text);
}

std::wstring sysconsole::GetParentProcessName()
{
    return ProcessSeam().ParentProcessName();
}

// Compares just the file name, in lower case: C:\Windows\System32\CMD.EXE becomes cmd.exe and
// matches. An unknown parent gives an empty name and therefore false.
bool sysconsole::ConsoleCalled()
{
    std::wstring name = Cl::SysUtils::AnsiLowerCase(GetParentProcessName());
    const size_t slash = name.rfind(L'\\');
    if (slash != std::wstring::npos)
        name.erase(0, slash + 1);
    return name == L"cmd.exe" || name == L"powershell.exe";
}

// True means that this call made the connection. False covers both an existing connection and a
// parent that is not one of the known shells; Connected tells the two apart. With force the parent
// is not looked at.
bool sysconsole::Connect(bool force)
{
    if (ConsoleConnected)
        return false;
    if (!force && !ConsoleCalled())
        return false;
    ProcessSeam().AttachParentConsole();
    ConsoleConnected = true;
    return true;
}

void sysconsole::Disconnect()
{
    // With the flag cleared, a later QuickOutput may connect again.
    ConsoleConnected = false;
    ProcessSeam().FreeConsole();
}

// Text is dropped silently when the program was not started from a known shell, but a failed write
// on a connected console raises an error.
void sysconsole::QuickOutput(const std::wstring& text)
{
    if (!ConsoleConnected && !Connect(false))
        return;
    if (!ProcessSeam().WriteLine(text))
        throw Cl::SysUtils::EInOutError(L"I/O error " + std::to_wstring(GetLastError()));
}

bool sysconsole::Connected()
{
    return ConsoleConnected;
}

// ---- parameters -------------------------------------------------------------------------------

int ParamCount()
{
    return static_cast<int>(ProcessSeam().Parameters().size());
}

// Index counts from 1, and anything outside the list gives an empty string. A leading slash is
// turned into a dash, so callers need to test for one switch style only.
std::wstring GetParameter(int Index)
{
    const std::vector<std::wstring> params = ProcessSeam().Parameters();
    if (Index < 1 || Index > static_cast<int>(params.size()))
        return {};
    std::wstring result = params[static_cast<size_t>(Index - 1)];
    if (!result.empty() && result[0] == L'/')
        result[0] = L'-';
    return result;
}

// Rebuilds the line from the normalised parameters, so /Silent and C:\My Files come back as
// -Silent "C:\My Files".
std::wstring GetAllParameters()
{
    std::wstring result;
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i) {
        const std::wstring param = GetParameter(i);
        if (param.find(L' ') != std::wstring::npos)
            result += L'"' + param + L'"';
        else
            result += param;
        if (i != count)
            result += L' ';
    }
    return result;
}

// Name must be given in lower case and without its dash, since only the parameter is lowered:
// /Silent is found as silent. The result is the 1-based position of the first match, or -1.
int FindParameter(std::wstring_view Name)
{
    const int count = ParamCount();
    for (int i = 1; i <= count; ++i) {
        const std::wstring param = GetParameter(i);
        // Plain values and a lone dash are not switches.
        if (param.size() <= 1 || param[0] != L'-')
            continue;
        if (Cl::SysUtils::LowerCase(std::wstring_view(param).substr(1)) == Name)
            return i;
    }
    return -1;
}

bool HasParameter(std::wstring_view Name)
{
    return FindParameter(Name) != -1;
}

// ---- shell ------------------------------------------------------------------------------------

void ExecuteProgram(const std::wstring& FileName, bool Visible, const std::wstring& Parameters, bool Admin,
                    const std::wstring& Directory)
{
    TShellLaunch launch;
    // The runas verb makes Windows ask for elevation.
    launch.Verb = Admin ? L"runas" : L"open";
    launch.FileName = FileName;
    launch.Parameters = Parameters;
    launch.Directory = Directory;
    launch.ShowCommand = Visible ? SW_SHOWNORMAL : SW_HIDE;
    ProcessSeam().ShellLaunch(launch);
}

bool IsAdministrator()
{
    return ProcessSeam().IsUserAnAdmin();
}

std::wstring BooleanToString(bool Value)
{
    return Value ? L"true" : L"false";
}

// Empty pieces are kept: a;;b; split at the semicolon gives a, an empty string, b and another
// empty string. Empty text gives no pieces at all, while a lone separator gives two empty ones.
std::vector<std::wstring> SplitText(std::wstring_view Text, wchar_t Separator)
{
    std::vector<std::wstring> result;
    if (Text.empty())
        return result;
    for (;;) {
        const size_t at = Text.find(Separator);
        if (at == std::wstring_view::npos) {
            result.emplace_back(Text);
            return result;
        }
        result.emplace_back(Text.substr(0, at));
        // Skipping the separator too makes each round shorter, so the loop ends at the last piece.
        Text.remove_prefix(at + 1);
    }
}

} // namespace Tarn::Console
