#pragma once
// Unit Tarn.Console: the console of the command shell that started the program, the command-line
// switches, shell launches, and the seam through which every process-level effect of start-up goes.
//
// The seam (TProcessSeam) is one table of functions whose defaults are the real system calls:
// ending the process, shell launches, the administrator test, the parent process, console
// attachment and writes, the relaunch pause, message dialogs, the running executable's path and the
// command-line parameters. Unit tests replace entries for one scope (TProcessSeamScope) and see what
// would have been launched, written or shown, and with which exit code, without any of it happening.

#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Tarn::Console {

// One ShellExecuteW call as the program makes it.
struct TShellLaunch {
    std::wstring Verb;
    std::wstring FileName;
    std::wstring Parameters;
    std::wstring Directory;
    int ShowCommand = SW_SHOWNORMAL;
};

// One program started directly rather than through the shell: the file, the parameters that follow
// its quoted path on the command line, and the working folder.
struct TProcessStart {
    std::wstring FileName;
    std::wstring Parameters;
    std::wstring Directory;
};

struct TProcessSeam {
    // Ends the process with the exit code. The default never returns; a replacement must not return
    // either (tests throw), because callers go on as if the process had ended.
    std::function<void(UINT ExitCode)> EndProcess;
    std::function<void(const TShellLaunch& Launch)> ShellLaunch;
    // Starts a program that answers this process's caller in its place: it inherits the standard
    // handles (a console, a file or a pipe) and may attach to this process's console. Waits until it
    // has ended and returns its exit code; none when it cannot be started.
    std::function<std::optional<DWORD>(const TProcessStart& Start)> RunAndWait;
    // Starts a console program with a console of its own that has no window, inheriting nothing, and
    // does not wait for it.
    std::function<void(const TProcessStart& Start)> StartDetached;
    std::function<bool()> IsUserAnAdmin;
    // Full path of the parent process's executable, or empty.
    std::function<std::wstring()> ParentProcessName;
    std::function<void()> AttachParentConsole;
    std::function<void()> FreeConsole;
    // Writes one line (the line break is added by the writer); false when it could not be written.
    std::function<bool(std::wstring_view Line)> WriteLine;
    std::function<void(DWORD Milliseconds)> Sleep;
    // A modal message with one OK button. The real one is the framework's dialog, which this unit
    // cannot know: the table of real calls leaves it empty and the program shows that dialog itself.
    std::function<void(const std::wstring& Title, const std::wstring& Text)> ShowMessageDialog;
    // Full path of the running executable.
    std::function<std::wstring()> ExecutablePath;
    // The command-line parameters after the program path, split as the class library splits them.
    std::function<std::vector<std::wstring>()> Parameters;
};

// The table in force. Entries left empty by a replacement fall back to the real calls.
const TProcessSeam& ProcessSeam();
// The table of real system calls.
TProcessSeam DefaultProcessSeam();

// Puts Seam in force for the lifetime of the object (empty entries keep the real call), then puts
// the previous table back.
class TProcessSeamScope {
public:
    explicit TProcessSeamScope(TProcessSeam Seam);
    TProcessSeamScope(const TProcessSeamScope&) = delete;
    TProcessSeamScope& operator=(const TProcessSeamScope&) = delete;
    ~TProcessSeamScope();

private:
    TProcessSeam FPrevious;
};

// Ends the process through the seam; never returns to the caller.
[[noreturn]] void EndProcess(UINT ExitCode);
// The relaunch pause, through the seam.
void Pause(DWORD Milliseconds);

// Console attachment and output. Class methods only; never instantiated.
class sysconsole {
public:
    sysconsole() = delete;

    // The program was started from "cmd.exe" or "powershell.exe". Takes a fresh process snapshot.
    static bool ConsoleCalled();
    static std::wstring GetParentProcessName();
    // Attaches to the parent's console when started from a command shell, or when force is true.
    // False when already attached or when there is no shell to attach to.
    static bool Connect(bool force);
    static void Disconnect();
    // Writes text and a line break to the console; nothing when not started from a command shell.
    // A write that fails raises the class library's input/output error.
    static void QuickOutput(const std::wstring& text);
    static bool Connected();
};

// The parent's identifier from the entry of ProcessId (this process by default) in a process
// snapshot; none when the snapshot cannot be taken or holds no such entry. (The identifier may since
// have been given to another process: whoever opens it checks what it is.)
std::optional<DWORD> ReadParentProcessId(DWORD ProcessId = GetCurrentProcessId());
// The process whose parent is this program's caller. This process, unless it runs in the place of
// a process that waits for it and hands on what it prints (SetCallerOf with that process): the shell
// that started that one is then the caller, as if it had started this process itself.
DWORD CallerOf();
void SetCallerOf(DWORD ProcessId);
// The real parent-process lookup: the snapshot entry of CallerOf, its parent's main module.
std::wstring ReadParentProcessName();
// The real console write: the inherited standard output when there is one (a pipe, a file or the
// console), else the console attached to.
bool WriteConsoleLine(std::wstring_view Line);

// Command-line parameters and switches. Index 1 is the first parameter after the program path.
int ParamCount();
// The parameter at Index, with a leading "/" turned into "-"; empty when out of range.
std::wstring GetParameter(int Index);
// All parameters, re-assembled for a relaunch: those with a space in double quotation marks.
std::wstring GetAllParameters();
// Index of the first parameter that is the switch Name (given in lower case), or -1.
int FindParameter(std::wstring_view Name);
bool HasParameter(std::wstring_view Name);

// Starts a program or opens a file through the shell, verb "runas" when Admin, without waiting.
void ExecuteProgram(const std::wstring& FileName, bool Visible, const std::wstring& Parameters, bool Admin,
                    const std::wstring& Directory);
bool IsAdministrator();
std::wstring BooleanToString(bool Value);
std::vector<std::wstring> SplitText(std::wstring_view Text, wchar_t Separator);

} // namespace Tarn::Console
