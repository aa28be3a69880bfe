// The blocking-process check against real processes: a stand-in for the application's executable
// (the test prefix's timeout stand-in under the executable's file name) that waits until ended.
// Each test process names its executable after itself, since the process list is the whole
// prefix's and other tests run beside it.
#include "InstallerConfig.h"

#include "Cl.Handles.h"
#include "Scratch.h"

#include <gtest/gtest.h>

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
