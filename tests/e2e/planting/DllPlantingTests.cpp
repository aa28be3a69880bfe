// DLL planting at run time: a DLL named like one of the system DLLs the uninstaller loads on first
// use, placed in the installation folder and in the temporary folder, must never be loaded, neither
// by the uninstaller started from the installation folder nor by the temporary copy that does the
// work.
//
// Wine prefers its own DLLs and takes the override that makes it prefer a DLL file
// (WINEDLLOVERRIDES) only from the environment a Wine process is started with, not from the
// environment a program hands on: every run of this program therefore plants one name, the one
// PLANTED_DLL names, and is started with that name forced native-first (see tests/CMakeLists.txt).
#include "Installation.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Tarn.Windows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>

using namespace E2E;

namespace {

enum class TMode { Silent, Interactive };

std::string NameOf(const testing::TestParamInfo<TMode>& info)
{
    return info.param == TMode::Silent ? "Silent" : "Interactive";
}

std::wstring BesideThisProgram(const std::wstring& name)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const std::wstring self(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1));
    return self.substr(0, self.rfind(L'\\') + 1) + name;
}

// Every mark the planted DLL left: one line per load, naming the DLL and the program it went into.
std::string Marks(const std::wstring& folder)
{
    std::wstring text;
    WIN32_FIND_DATAW data;
    Cl::Handles::TFindHandle find(FindFirstFileW((folder + L"\\*.txt").c_str(), &data));
    if (!find)
        return {};
    do {
        Cl::Handles::TFileHandle file(CreateFileW((folder + L"\\" + data.cFileName).c_str(), GENERIC_READ,
                                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                  nullptr));
        std::wstring content(data.nFileSizeLow / sizeof(wchar_t), L'\0');
        DWORD read = 0;
        if (file && !content.empty())
            ReadFile(file.Get(), content.data(), data.nFileSizeLow, &read, nullptr);
        text += content;
    } while (FindNextFileW(find.Get(), &data));
    return Cl::SysUtils::Utf8FromWide(text);
}

std::vector<Tarn::Windows::TProcess> TempCopies()
{
    std::vector<Tarn::Windows::TProcess> copies;
    for (const Tarn::Windows::TProcess& process : Tarn::Windows::GetProcessList()) {
        if (Cl::SysUtils::AnsiLowerCase(process.Module) == L"uninstaller_temp.exe")
            copies.push_back(process);
    }
    return copies;
}

struct TWindowSearch {
    std::vector<DWORD> Processes;
    std::vector<HWND> Windows;
};

BOOL CALLBACK CollectWindow(HWND window, LPARAM context)
{
    auto& search = *reinterpret_cast<TWindowSearch*>(context);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (IsWindowVisible(window) &&
        std::find(search.Processes.begin(), search.Processes.end(), process) != search.Processes.end())
        search.Windows.push_back(window);
    return TRUE;
}

// The visible top-level windows of the running temporary copies.
std::vector<HWND> CopyWindows()
{
    TWindowSearch search;
    for (const Tarn::Windows::TProcess& copy : TempCopies())
        search.Processes.push_back(static_cast<DWORD>(copy.PID));
    EnumWindows(CollectWindow, reinterpret_cast<LPARAM>(&search));
    return search.Windows;
}

class DllPlanting : public testing::TestWithParam<TMode> {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(Dll.empty()) << "PLANTED_DLL names no DLL to plant";
        ASSERT_NE(Cl::SysUtils::AnsiLowerCase(Scratch::Environment(L"WINEDLLOVERRIDES")).find(Dll + L"=n,b"),
                  std::wstring::npos)
            << "the planted DLL is not forced native-first, so Wine would never load it";
        ASSERT_TRUE(WaitForUninstallers(60)) << "an uninstaller of an earlier run still runs";
        RemoveTree(MarksFolder);
        CreateDirectoryW(MarksFolder.c_str(), nullptr);
    }
    void TearDown() override
    {
        // Whatever the run left open is ended here, so no scenario waits on a window.
        if (!WaitForUninstallers(20)) {
            for (const Tarn::Windows::TProcess& copy : TempCopies())
                copy.KillProcess();
        }
        EXPECT_TRUE(WaitForUninstallers(30)) << "an uninstaller this scenario started still runs";
        for (const std::wstring& planted : Planted)
            DeleteFileW(planted.c_str());
        RemoveTree(MarksFolder);
    }

    void Plant(const std::wstring& folder)
    {
        const std::wstring planted = folder + Dll + L".dll";
        ASSERT_TRUE(CopyFileW(BesideThisProgram(L"planted_dll.dll").c_str(), planted.c_str(), FALSE))
            << Cl::SysUtils::Utf8FromWide(planted);
        Planted.push_back(planted);
    }

    const std::wstring Dll = Cl::SysUtils::AnsiLowerCase(Scratch::Environment(L"PLANTED_DLL"));
    Cl::Handles::TComScope Com;
    TInstallation Installation;
    const std::wstring MarksFolder = TempFolder() + L"Quills Ondaline planted marks";
    std::vector<std::wstring> Planted;
};

} // namespace

TEST_P(DllPlanting, APlantedDllIsNeverLoaded)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring folder = TInstallation::InstallFolder(TScope::PerUser);
    const std::wstring inside = folder + L"uninstaller.exe";
    ASSERT_TRUE(CopyFileW(UninstallerPath().c_str(), inside.c_str(), FALSE));
    Plant(folder);
    Plant(TempFolder());
    // The planted DLL itself must work: loaded on purpose, it leaves its mark.
    {
        const std::wstring probe = MarksFolder + L"\\probe";
        CreateDirectoryW(probe.c_str(), nullptr);
        SetEnvironmentVariableW(L"PLANTED_DLL_MARKS", probe.c_str());
        Cl::Handles::TModuleHandle loaded(LoadLibraryW(BesideThisProgram(L"planted_dll.dll").c_str()));
        SetEnvironmentVariableW(L"PLANTED_DLL_MARKS", nullptr);
        ASSERT_TRUE(loaded.Valid());
        ASSERT_NE(Marks(probe), "") << "the planted DLL leaves no mark";
        loaded.Reset();
        RemoveTree(probe);
    }
    const std::wstring environment = EnvironmentWith(L"PLANTED_DLL_MARKS", MarksFolder);

    if (GetParam() == TMode::Silent) {
        const TRun run = RunFromCmd(L"\"\"" + inside + L"\" -silent\"", environment.c_str());
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 0u);
        EXPECT_TRUE(WaitFor(30, [] { return TInstallation::Removed(TScope::PerUser); }))
            << "the copy did the work; left:" << TInstallation::Leftovers(TScope::PerUser);
    } else {
        // Without switches the copy opens its window; it is closed as a user closes it, once shown.
        // The first uninstaller waits for it meanwhile, and so does its caller.
        std::future<TRun> caller =
            std::async(std::launch::async, [&] { return RunFromCmd(L"\"\"" + inside + L"\"\"", environment.c_str()); });
        std::vector<HWND> windows;
        EXPECT_TRUE(WaitFor(30, [&] {
            windows = CopyWindows();
            return !windows.empty();
        })) << "the copy shows no window";
        // Whatever the window loads while it is drawn has been loaded by now.
        Sleep(1500);
        for (const HWND window : windows)
            PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_TRUE(WaitFor(20, [] { return TempCopies().empty(); })) << "the copy did not end with its window";
        const TRun run = caller.get();
        ASSERT_TRUE(run.Finished);
        EXPECT_EQ(run.ExitCode, 1u) << "closed before uninstalling: the copy's exit code reaches the caller";
        EXPECT_TRUE(TInstallation::Intact(TScope::PerUser)) << "closed before uninstalling, nothing is removed";
    }
    EXPECT_TRUE(WaitForUninstallers(30));
    EXPECT_EQ(Marks(MarksFolder), "") << "a planted " << Cl::SysUtils::Utf8FromWide(Dll) << ".dll was loaded";
}

INSTANTIATE_TEST_SUITE_P(Run, DllPlanting, testing::Values(TMode::Silent, TMode::Interactive), NameOf);
