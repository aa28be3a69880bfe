// The process list and termination, against the real processes of the Wine session.
#include "Tarn.Windows.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <optional>

using namespace Tarn::Windows;
using Cl::Handles::TKernelHandle;

namespace {

// A null module handle stands for the program file of the calling process. The returned length
// leaves out the terminator.
std::wstring OwnPath()
{
    wchar_t path[MAX_PATH + 1];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    return std::wstring(path, length);
}

// Returns a copy of the entry, not a pointer into the list, so callers may pass a temporary list
// and keep the result after it is gone.
std::optional<TProcess> FindPID(const TProcessList& list, DWORD pid)
{
    const auto it = std::find_if(list.begin(), list.end(), [&](const TProcess& p) { return p.PID == int(pid); });
    if (it == list.end())
        return std::nullopt;
    return *it;
}

// A process that waits long enough to be killed: the system folder's timeout.exe.
struct TChild {
    // Holding the handle keeps the process object alive after the process has ended, so Windows
    // cannot give its PID to another process in the meantime.
    TKernelHandle Process;
    DWORD PID = 0;
};

// Sleeps ten minutes: longer than any test waits, so a process that ended was ended by the test.
TChild StartSleeper()
{
    // The path is put in quotes because a folder name may contain spaces.
    std::wstring command = L"\"" + TaskkillPath();
    // 12 is the length of "taskkill.exe". Searching from the end replaces the file name, not a
    // folder that happens to have the same name.
    command.replace(command.rfind(L"taskkill.exe"), 12, L"timeout.exe");
    command += L"\" /t 600";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    TChild child;
    // CreateProcessW may write into its command line, so it gets the string's own buffer. When the
    // start fails the child is returned without a handle, which callers have to check.
    if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr, &startup,
                       &info)) {
        // Nothing needs the main thread, and its handle would leak otherwise. The process handle
        // passes to the child.
        CloseHandle(info.hThread);
        child.Process.Reset(info.hProcess);
        child.PID = info.dwProcessId;
    }
    return child;
}

// Puts a recorder in place of the real "taskkill" for one test.
class TRecordedTaskkill {
public:
    TRecordedTaskkill()
    {
        // The launcher captures this object's address, so the recorder must stay where it is while
        // installed, and the destructor has to put the former launcher back before the object is
        // gone.
        FPrevious = SetTaskkillLauncher([this](const std::wstring& program, const std::wstring& parameters) {
            Program = program;
            Parameters = parameters;
            ++Calls;
        });
    }
    ~TRecordedTaskkill() { SetTaskkillLauncher(FPrevious); }
    std::wstring Program;
    std::wstring Parameters;
    int Calls = 0;

private:
    TTaskkillLauncher FPrevious;
};

} // namespace

TEST(ProcessList, ContainsTheCallingProcessWithItsPathAndCommandLine)
{
    const TProcessList list = GetProcessList();
    const auto self = FindPID(list, GetCurrentProcessId());
    ASSERT_TRUE(self.has_value());
    const std::wstring path = OwnPath();
    EXPECT_EQ(self->FileName, path);
    EXPECT_EQ(self->Module, path.substr(path.rfind(L'\\') + 1));
    EXPECT_EQ(self->Command, std::wstring(GetCommandLineW()));
    EXPECT_GT(self->Threads, 0);
}

TEST(ProcessList, ListsAStartedChildWithItsParent)
{
    TChild child = StartSleeper();
    ASSERT_TRUE(child.Process);
    const auto entry = FindPID(GetProcessList(), child.PID);
    // Ended before the checks, so a failing one cannot leave the sleeper running for its ten
    // minutes.
    TerminateProcess(child.Process.Get(), 0);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->Module, L"timeout.exe");
    EXPECT_EQ(entry->ParentPID, int(GetCurrentProcessId()));
    EXPECT_NE(entry->Command.find(L"/t 600"), std::wstring::npos);
}

TEST(ProcessTermination, ParametersAreTheIdentifierInQuotes)
{
    EXPECT_EQ(TaskkillParameters(1234, false), L"/PID \"1234\"");
    EXPECT_EQ(TaskkillParameters(1234, true), L"/PID \"1234\" /F");
    EXPECT_EQ(TaskkillParameters(0, true), L"/PID \"0\" /F");
}

TEST(ProcessTermination, TaskkillComesFromTheSystemFolder)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    const std::wstring path = TaskkillPath();
    EXPECT_EQ(path, std::wstring(folder, length) + L"\\taskkill.exe");
    EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ProcessTermination, CloseAndKillLaunchTaskkillForTheProcess)
{
    // With the recorder in place no program is started, so the invented PID 4321 cannot hit a real
    // process.
    TRecordedTaskkill taskkill;
    TProcess process;
    process.PID = 4321;
    process.CloseProcess();
    EXPECT_EQ(taskkill.Program, TaskkillPath());
    EXPECT_EQ(taskkill.Parameters, L"/PID \"4321\"");
    // KillProcess differs from CloseProcess just by the added /F, which makes taskkill force the
    // end.
    process.KillProcess();
    EXPECT_EQ(taskkill.Parameters, L"/PID \"4321\" /F");
    EXPECT_EQ(taskkill.Calls, 2);
}

TEST(ProcessTermination, KillProcessEndsARealProcess)
{
    TChild child = StartSleeper();
    ASSERT_TRUE(child.Process);
    const auto entry = FindPID(GetProcessList(), child.PID);
    ASSERT_TRUE(entry.has_value());
    // No recorder here: the default launcher starts the real taskkill.
    entry->KillProcess();
    // The call does not wait; the loose bound only catches a kill that never happens.
    const DWORD waited = WaitForSingleObject(child.Process.Get(), 60000);
    // A kill that did not work must not leave the child behind. The wait result was stored first,
    // so this cleanup cannot turn the failure into a pass.
    if (waited != WAIT_OBJECT_0)
        TerminateProcess(child.Process.Get(), 0);
    EXPECT_EQ(waited, WAIT_OBJECT_0);
}

TEST(ProcessIcon, GivesTheIconOfAnExistingFileOnly)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    TProcess process;
    process.FileName = std::wstring(folder, length) + L"\\notepad.exe";
    const auto icon = process.GetIcon();
    ASSERT_TRUE(icon);
    EXPECT_NE(icon->Handle(), nullptr);
    EXPECT_GT(icon->Width(), 0);
    process.FileName = L"C:\\no\\such\\program.exe";
    EXPECT_FALSE(process.GetIcon());
    // An empty file name, as a process with an unknown path would have, gives no icon, just like a
    // missing file.
    process.FileName.clear();
    EXPECT_FALSE(process.GetIcon());
}
