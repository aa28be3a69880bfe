// The blocking-process check against real processes: a stand-in for the application's executable
// (the test prefix's timeout stand-in under the executable's file name) that waits until ended.
// Each test process names its executable after itself, since the process list is the whole
// prefix's and other tests run beside it.
#include "InstallerConfig.h"

#include "Cl.Handles.h"
#include "Scratch.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace App;

namespace {

class BlockingProcess : public testing::Test {
protected:
    BlockingProcess()
        : Name(L"Ondaline" + std::to_wstring(GetCurrentProcessId()) + L".exe"), FFolder(L"Quills Ondaline blocking")
    {
    }

    void SetUp() override { AppInfo.ExeLocation = FFolder.Path() + L"\\" + Name; }

    void TearDown() override
    {
        for (auto& process : FProcesses) {
            TerminateProcess(process.Get(), 0);
            WaitForSingleObject(process.Get(), 5000);
        }
    }

    // Starts a copy of the waiting program under FileName in the scratch folder.
    HANDLE Start(const std::wstring& FileName)
    {
        wchar_t system[MAX_PATH + 1] = {};
        GetSystemDirectoryW(system, MAX_PATH + 1);
        const std::wstring program = FFolder.Path() + L"\\" + FileName;
        EXPECT_TRUE(CopyFileW((std::wstring(system) + L"\\timeout.exe").c_str(), program.c_str(), FALSE))
            << "the test prefix lacks its timeout stand-in";
        std::wstring command = L"\"" + program + L"\" /t 60";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                            nullptr, &startup, &info)) {
            ADD_FAILURE() << "cannot start the stand-in";
            return nullptr;
        }
        CloseHandle(info.hThread);
        FProcesses.emplace_back(info.hProcess);
        FIds.push_back(static_cast<int>(info.dwProcessId));
        return info.hProcess;
    }

    std::wstring Name;
    std::vector<int> FIds;

private:
    Scratch::TFolder FFolder;
    std::vector<Cl::Handles::TKernelHandle> FProcesses;
};

} // namespace

TEST_F(BlockingProcess, FoundWhileRunningAndGoneOnceTerminated)
{
    const HANDLE process = Start(Name);
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(FindBlockingProcess());
    EXPECT_EQ(App::BlockingProcess.PID, FIds[0]);
    EXPECT_EQ(App::BlockingProcess.Module, Name);

    TerminateBlockingProcess();
    // Termination goes through "taskkill" without waiting; allow it generous time to act.
    EXPECT_EQ(WaitForSingleObject(process, 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(FindBlockingProcess());
    EXPECT_EQ(App::BlockingProcess.PID, FIds[0]) << "a check that finds nothing keeps the last process found";
}

TEST_F(BlockingProcess, TwoCopiesEndOneAtATime)
{
    const HANDLE first = Start(Name);
    ASSERT_NE(first, nullptr);
    const std::wstring second = L"second";
    CreateDirectoryW((AppInfo.ExeLocation.substr(0, AppInfo.ExeLocation.rfind(L'\\')) + L"\\" + second).c_str(),
                     nullptr);
    const HANDLE other = Start(second + L"\\" + Name);
    ASSERT_NE(other, nullptr);

    ASSERT_TRUE(FindBlockingProcess());
    const int found = App::BlockingProcess.PID;
    TerminateBlockingProcess();
    const HANDLE ended = found == FIds[0] ? first : other;
    const HANDLE running = found == FIds[0] ? other : first;
    EXPECT_EQ(WaitForSingleObject(ended, 30000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(running, 0), static_cast<DWORD>(WAIT_TIMEOUT));
    ASSERT_TRUE(FindBlockingProcess()) << "the second copy still blocks";
    EXPECT_NE(App::BlockingProcess.PID, found);
    TerminateBlockingProcess();
    EXPECT_EQ(WaitForSingleObject(running, 30000), WAIT_OBJECT_0);
    EXPECT_FALSE(FindBlockingProcess());
}

TEST_F(BlockingProcess, NameDifferingInCaseDoesNotBlock)
{
    std::wstring lower = Name;
    CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
    ASSERT_NE(Start(lower), nullptr);
    // The file system finds the executable whatever the case; the process list names it in lower case.
    EXPECT_FALSE(FindBlockingProcess());
}

TEST_F(BlockingProcess, WithoutTheInstalledExecutableNothingBlocks)
{
    ASSERT_NE(Start(Name), nullptr);
    AppInfo.ExeLocation = AppInfo.ExeLocation.substr(0, AppInfo.ExeLocation.rfind(L'\\')) + L"\\missing\\" + Name;
    EXPECT_FALSE(FindBlockingProcess());
    AppInfo.ExeLocation = L"";
    EXPECT_FALSE(FindBlockingProcess());
}

// The record of a process that has ended, whose identifier now belongs to another process: only the
// identifier, the image name and the creation time together tell them apart.
TEST_F(BlockingProcess, AStaleRecordIsNoLongerTheProcessFound)
{
    const HANDLE process = Start(Name);
    ASSERT_NE(process, nullptr);
    ASSERT_TRUE(FindBlockingProcess());
    const Tarn::Windows::TProcess found = App::BlockingProcess;
    EXPECT_NE(found.CreationTime, 0u);
    EXPECT_TRUE(IsStillRunning(found));

    Tarn::Windows::TProcess later = found;
    later.CreationTime += 1;
    EXPECT_FALSE(IsStillRunning(later)) << "another process under the same identifier";
    Tarn::Windows::TProcess renamed = found;
    renamed.Module = L"other.exe";
    EXPECT_FALSE(IsStillRunning(renamed));

    TerminateProcess(process, 0);
    WaitForSingleObject(process, 5000);
    EXPECT_FALSE(IsStillRunning(found)) << "ended";
}

TEST_F(BlockingProcess, TerminateAllAfterTheApplicationEndedSparesTheProcessWithItsId)
{
    // Another program lives under the identifier that the application had when it was found.
    const HANDLE other = Start(L"other" + std::to_wstring(GetCurrentProcessId()) + L".exe");
    ASSERT_NE(other, nullptr);
    const auto processes = Tarn::Windows::GetProcessList();
    const auto entry = std::find_if(processes.begin(), processes.end(),
                                    [&](const Tarn::Windows::TProcess& p) { return p.PID == FIds[0]; });
    ASSERT_NE(entry, processes.end());
    App::BlockingProcess = *entry;
    App::BlockingProcess.Module = Name;
    App::BlockingProcess.CreationTime = entry->CreationTime - 10'000'000; // a second earlier

    std::vector<std::wstring> killed;
    const auto previous = Tarn::Windows::SetTaskkillLauncher(
        [&](const std::wstring&, const std::wstring& parameters) { killed.push_back(parameters); });
    TerminateBlockingProcess();
    EXPECT_TRUE(killed.empty()) << "the application runs no more: nothing to end";

    // With the application running again elsewhere, it is found anew and that one is ended.
    const HANDLE application = Start(Name);
    ASSERT_NE(application, nullptr);
    TerminateBlockingProcess();
    Tarn::Windows::SetTaskkillLauncher(previous);
    EXPECT_EQ(killed, std::vector<std::wstring>{Tarn::Windows::TaskkillParameters(FIds[1], true)});
    EXPECT_EQ(App::BlockingProcess.PID, FIds[1]);
    EXPECT_EQ(WaitForSingleObject(other, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the other program lives";
}
