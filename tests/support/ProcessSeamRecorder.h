#pragma once
// Puts a recording process seam in force for one test: nothing is launched, written, shown or ended;
// everything is remembered for the test to check. Ending the process throws TProcessEnded, so the
// code under test stops exactly where the real process would have ended.

#include "Tarn.Console.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

struct TProcessEnded {
    UINT ExitCode;
};

class TProcessSeamRecorder {
public:
    // Started from a shell named ParentProcess (full path; empty for none), with Parameters after the
    // program path, as an administrator or not.
    TProcessSeamRecorder(std::wstring ParentProcess, std::vector<std::wstring> Parameters, bool Admin = true,
                         std::wstring ExecutablePath = L"C:\\Elsewhere\\uninstaller.exe")
        : FParent(std::move(ParentProcess)), FParameters(std::move(Parameters)), FAdmin(Admin),
          FExecutable(std::move(ExecutablePath)), FScope(MakeSeam())
    {
    }

    std::vector<Tarn::Console::TShellLaunch> Launches;
    // Programs run in this process's place and waited for, and programs started without a window.
    std::vector<Tarn::Console::TProcessStart> Runs;
    std::vector<Tarn::Console::TProcessStart> Detached;
    // What a program run and waited for ends with (none: it could not be started), and what the
    // test looks at while it "runs".
    std::optional<DWORD> RunExitCode = 0;
    std::function<void(const Tarn::Console::TProcessStart&)> WhileRunning;
    std::vector<std::wstring> Lines;
    std::vector<std::wstring> Messages; // title, a line break, text
    std::vector<DWORD> Sleeps;
    int Attaches = 0;
    int Frees = 0;
    bool FailWrites = false;

private:
    Tarn::Console::TProcessSeam MakeSeam()
    {
        Tarn::Console::TProcessSeam seam;
        seam.EndProcess = [](UINT code) { throw TProcessEnded{code}; };
        seam.ShellLaunch = [this](const Tarn::Console::TShellLaunch& launch) { Launches.push_back(launch); };
        seam.RunAndWait = [this](const Tarn::Console::TProcessStart& start) {
            Runs.push_back(start);
            if (WhileRunning)
                WhileRunning(start);
            return RunExitCode;
        };
        seam.StartDetached = [this](const Tarn::Console::TProcessStart& start) { Detached.push_back(start); };
        seam.IsUserAnAdmin = [this] { return FAdmin; };
        seam.ParentProcessName = [this] { return FParent; };
        seam.AttachParentConsole = [this] { ++Attaches; };
        seam.FreeConsole = [this] { ++Frees; };
        seam.WriteLine = [this](std::wstring_view line) {
            if (FailWrites)
                return false;
            Lines.emplace_back(line);
            return true;
        };
        seam.Sleep = [this](DWORD ms) { Sleeps.push_back(ms); };
        seam.ShowMessageDialog = [this](const std::wstring& title, const std::wstring& text) {
            Messages.push_back(title + L"\n" + text);
        };
        seam.ExecutablePath = [this] { return FExecutable; };
        seam.Parameters = [this] { return FParameters; };
        return seam;
    }

    std::wstring FParent;
    std::vector<std::wstring> FParameters;
    bool FAdmin;
    std::wstring FExecutable;
    Tarn::Console::TProcessSeamScope FScope;
};
