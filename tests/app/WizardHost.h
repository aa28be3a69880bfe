#pragma once
// The uninstaller's window hosted in a test process: the framework brought up as start-up does, a
// scratch installation of a test application of its own (its own name, uninstall record, folders,
// desktop shortcut and identity, so the prefix's other installations and tests beside this one are
// never touched), the process seam recording instead of ending the process, and the window itself,
// shown on the screen (the window must be visible for its pages and its closing to behave as the
// program's do) while the screen lock is held.
//
// A test program that hosts the window carries its description and pictures as resources:
//     TUNINSTALLER RCDATA "<path to>/resources/Uninstaller.form"
//     COVER_IMAGE RCDATA "<path to>/resources/Cover.png"
//     INSTALLER_LOGO RCDATA "<path to>/resources/Logo.png"
// and links appcore and test_support.

#include "InstallerConfig.h"
#include "MainUnit.h"

#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Lumo.Button.h"
#include "Lumo.Progress.h"
#include "Lumo.Startup.h"
#include "Lumo.ThemeManager.h"
#include "MessagePump.h"
#include "ProcessSeamRecorder.h"
#include "Scratch.h"
#include "ScreenLock.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace WizardHost {

using App::MainUnit::TUninstaller;

// The process-wide state of start-up and the uninstall as a fresh process has it.
inline void ResetProcessState()
{
    App::IsAdmin = true;
    App::AutoDelete = false;
    App::AutoClose = false;
    App::StartPage = 1;
    App::CurrentPage = 0;
    App::StepIndex = 0;
    App::UninstallError = false;
    App::UninstallSuccess = false;
    App::Closing = false;
    App::ExitCode = 0;
    App::SelfDeletionStarted = false;
    App::BlockingProcess = {};
}

// The application object, the theme manager (light theme, default accent), every class a form
// description names and GDI+, for the object's lifetime.
class TFramework {
public:
    TFramework()
    {
        Cl::Forms::InitApplication();
        Lumo::ThemeManager::InitializeUnit();
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
        Lumo::ThemeManager::ThemeManager->SetAccentColor(0xD47800);
        Lumo::Startup::RegisterFormClasses();
        App::MainUnit::RegisterClasses();
        Tarn::GDI::StartGdiPlus();
    }
    TFramework(const TFramework&) = delete;
    TFramework& operator=(const TFramework&) = delete;
    ~TFramework() { Lumo::ThemeManager::FinalizeUnit(); }
};

// A per-user installation of a test application in a scratch folder: the executable and ExtraFiles
// more files in nested folders, a data folder, a desktop shortcut and the uninstall record below
// HKEY_CURRENT_USER. Whatever the uninstall leaves is removed with the object.
class TScratchInstallation {
public:
    explicit TScratchInstallation(int ExtraFiles = 0)
        : Name(L"Quills Ondaline wizard test " + std::to_wstring(GetCurrentProcessId())),
          Install(FRoot.Path() + L"\\Programs\\Quills Ondaline\\"),
          Data(FRoot.Path() + L"\\AppData\\Quillon Software\\Quills Ondaline"),
          Shortcut(Scratch::KnownFolder(FOLDERID_Desktop) + L"\\" + Name + L".lnk"),
          RecordKey(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + Name),
          FRecord(HKEY_CURRENT_USER, RecordKey)
    {
        Scratch::WriteFile(Install + L"Ondaline.exe");
        Scratch::WriteFile(Install + L"resources\\themes\\dark.theme");
        for (int i = 0; i < ExtraFiles; ++i)
            WriteSmallFile(Install + L"content\\" + std::to_wstring(i / 500) + L"\\" + std::to_wstring(i) + L".dat");
        Scratch::WriteFile(Data + L"\\settings\\user.json");
        Scratch::WriteFile(Shortcut, "shortcut");
        FRecord.Create();
        FRecord.SetString(L"InstallLocation", Install);
    }
    TScratchInstallation(const TScratchInstallation&) = delete;
    TScratchInstallation& operator=(const TScratchInstallation&) = delete;
    ~TScratchInstallation() { DeleteFileW(Shortcut.c_str()); }

    // The profile that LoadAppInfo would make of this installation.
    void FillAppInfo() const
    {
        App::AppInfo = App::TAppInfo{};
        App::AppInfo.AppName = Name;
        App::AppInfo.InstallPath = Install;
        App::AppInfo.AppDataPath = Data;
        App::AppInfo.ExeLocation = Install + L"Ondaline.exe";
        App::AppInfo.AppModelID = L"com.quillonsoft.ondaline.wizardtest" + std::to_wstring(GetCurrentProcessId());
        App::AppInfo.AppModelUninstallUnregister = true;
        App::AppInfo.UserInstall = true;
        App::AppInfo.RegistryRecord = RecordKey;
        App::AppInfo.RegistryHIVE = L"HKEY_CURRENT_USER";
        App::AppInfo.RemoveProgramData = true;
    }

    bool RecordExists() const { return FRecord.Exists(); }
    bool AllGone() const
    {
        return !Scratch::Exists(Install) && !Scratch::Exists(Data) && !Scratch::Exists(Shortcut) && !RecordExists();
    }
    bool Intact() const
    {
        return Scratch::Exists(Install + L"Ondaline.exe") && Scratch::Exists(Data) && Scratch::Exists(Shortcut) &&
               RecordExists();
    }

private:
    // First, so that it is made before and removed after everything that lies in it.
    Scratch::TFolder FRoot{L"Quills Ondaline wizard"};

public:
    const std::wstring Name;
    const std::wstring Install; // trailing backslash
    const std::wstring Data;
    const std::wstring Shortcut;
    const std::wstring RecordKey;

private:
    // Many files: the folder is made once per 500, not per file.
    static void WriteSmallFile(const std::wstring& path)
    {
        const HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            Scratch::WriteFile(path, "x");
            return;
        }
        DWORD written = 0;
        ::WriteFile(file, "x", 1, &written, nullptr);
        CloseHandle(file);
    }

    Scratch::TKey FRecord;
};

// The window on the screen, created as start-up creates it (after AppInfo and StartPage are set),
// destroyed with the host. Nothing ends the process: the seam records the exit code instead.
class TWizard {
public:
    TWizard() : FSeam(L"", {})
    {
        FScreen = std::make_unique<ScreenLock::TScreenLock>();
        Window = new TUninstaller(nullptr);
        // Every value the progress bar holds after a tick of the window's timer, in order, each
        // once: the values the uninstall went through.
        FProgressValues.push_back(ProgressNow());
        const Cl::Classes::TNotifyEvent tick = Window->Tick()->OnTimer();
        Window->Tick()->SetOnTimer([this, tick](Cl::Classes::TObject* Sender) {
            if (Window->StepRunning())
                ++FBusyTicks;
            tick(Sender);
            if (FProgressValues.back() != ProgressNow())
                FProgressValues.push_back(ProgressNow());
        });
    }
    TWizard(const TWizard&) = delete;
    TWizard& operator=(const TWizard&) = delete;
    ~TWizard()
    {
        delete Window;
        // Let what the window's workers still had queued for the main thread run out.
        Cl::Forms::Application->ProcessMessages();
    }

    bool Held() const { return FScreen->Held(); }

    // Shows the window (activated, as the program shows it) and serves messages until it has
    // painted.
    void Show()
    {
        Window->Show();
        MessagePump::PaintNow(Window->Handle());
        Cl::Forms::Application->ProcessMessages();
    }

    // The page is shown and in place: no slide runs and the Next button takes clicks again.
    bool Settled(std::uint8_t Page) const
    {
        return App::CurrentPage == Page && !Window->Sliding() && Window->NextButton()->Enabled();
    }
    bool WaitForPage(std::uint8_t Page, DWORD TimeoutMs = 10000)
    {
        return MessagePump::ServeUntil([&] { return Settled(Page); }, TimeoutMs);
    }
    const std::vector<int>& ProgressValues() const { return FProgressValues; }
    // Ticks that came while the step of an earlier tick still ran.
    int BusyTicks() const { return FBusyTicks; }

    TUninstaller* Window = nullptr;

private:
    int ProgressNow() const { return static_cast<int>(Window->Progress()->Value()); }

    TProcessSeamRecorder FSeam;
    std::unique_ptr<ScreenLock::TScreenLock> FScreen;
    std::vector<int> FProgressValues;
    int FBusyTicks = 0;
};

// A stand-in for the application's executable running from Folder: the prefix's timeout stand-in
// copied under a name of this test process's own (the process list is the whole prefix's), waiting
// a minute. Points App::AppInfo.ExeLocation at it; an empty handle when it could not start.
inline Cl::Handles::TKernelHandle StartStandInApplication(const std::wstring& Folder)
{
    const std::wstring program = Folder + L"Ondaline" + std::to_wstring(GetCurrentProcessId()) + L".exe";
    wchar_t system[MAX_PATH + 1] = {};
    GetSystemDirectoryW(system, MAX_PATH + 1);
    if (!CopyFileW((std::wstring(system) + L"\\timeout.exe").c_str(), program.c_str(), FALSE))
        return Cl::Handles::TKernelHandle();
    std::wstring command = L"\"" + program + L"\" /t 60";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &info))
        return Cl::Handles::TKernelHandle();
    CloseHandle(info.hThread);
    App::AppInfo.ExeLocation = program;
    return Cl::Handles::TKernelHandle(info.hProcess);
}

} // namespace WizardHost
