// The program's entry: the start-up sequence, in its fixed order.
#include "InstallerConfig.h"
#include "MainUnit.h"

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Lumo.Startup.h"
#include "Tarn.Console.h"
#include "Tarn.GDI.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <windows.h>

#include <memory>

namespace {

// The wizard: the main form, whose closing ends the message loop; the exit code is the one the
// finishing routine set when the window closed.
void RunWindow()
{
    // Only the window draws with GDI+; the command-line paths never pay for its start-up.
    Tarn::GDI::StartGdiPlus();
    App::MainUnit::RegisterClasses();
    Cl::Forms::Application->CreateForm(App::MainUnit::Uninstaller);
    // Gone before the units finalise (its pictures and bitmaps are GDI and GDI+ objects), and only
    // once a step still running on its worker has ended.
    const std::unique_ptr<App::MainUnit::TUninstaller> window(App::MainUnit::Uninstaller);
    Cl::Forms::Application->Run();
}

// An error that start-up does not handle itself: reported where the user sees it, then the end.
[[noreturn]] void ReportUnhandled(const std::wstring& message)
{
    try {
        if (Tarn::Console::sysconsole::ConsoleCalled())
            Tarn::Console::sysconsole::QuickOutput(message);
        else
            App::ShowMessageDialog(L"Error", message);
    } catch (const Cl::SysUtils::Exception&) {
        // Nowhere left to report it.
    }
    App::StartSelfDeletion();
    Tarn::Console::EndProcess(1);
}

// The framework's units and, on top of them, the application identity's unit; finalised in reverse
// when the entry returns.
class TUnits {
public:
    TUnits()
    {
        App::HaltWithHaltExitCode();
        Tarn::WindowsRT::AppRegistration::InitializeAppRegistration();
    }
    TUnits(const TUnits&) = delete;
    TUnits& operator=(const TUnits&) = delete;
    ~TUnits() { Tarn::WindowsRT::AppRegistration::FinalizeAppRegistration(); }

private:
    Lumo::Startup::TFrameworkUnits FFramework;
};

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    // Before anything else: from here on, DLLs loaded at run time (the delay-loaded system DLLs
    // among them) come from the system folder only, never from the folder of the executable, which
    // for the relocated copy is the user-writable temporary folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    // The identity's Start-menu shortcut is a shell link object.
    Cl::Handles::TComScope com;
    try {
        TUnits units;
        App::AdoptWaitingCaller();
        App::IsAdmin = Tarn::Console::IsAdministrator();
        App::LoadAppInfo();
        App::RelocateToTemp();
        App::ProcessParameters();
        RunWindow();
        // The window and the step it may have left running are gone: nothing holds the image now.
        App::StartSelfDeletion();
    } catch (const Cl::SysUtils::Exception& error) {
        ReportUnhandled(error.Message());
    } catch (const std::exception& error) {
        // Anything else (memory exhausted, say) must not end in the runtime's abort, whose exit code
        // 3 would read as "restarted elevated".
        ReportUnhandled(Cl::SysUtils::WideFromUtf8(error.what()));
    }
    return App::ExitCode;
}
