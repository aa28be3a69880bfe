// The program's entry: the start-up sequence, in its fixed order.
#include "InstallerConfig.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Tarn.Console.h"

#include <windows.h>

namespace {

// Interim: the wizard window is not part of this build yet. An interactive start explains how to
// uninstall from the command line and then ends as a window closed before uninstalling would.
void RunWindow()
{
    App::ShowMessageDialog(App::AppInfo.AppName, L"The uninstaller window is not available in this version.\r\n"
                                                 L"To remove " +
                                                     App::AppInfo.AppName +
                                                     L", run the uninstaller with the parameter -silent.");
    App::FinishUninstaller();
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
    Tarn::Console::EndProcess(1);
}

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
        App::IsAdmin = Tarn::Console::IsAdministrator();
        App::LoadAppInfo();
        App::RelocateToTemp();
        App::ProcessParameters();
        RunWindow();
    } catch (const Cl::SysUtils::Exception& error) {
        ReportUnhandled(error.Message());
    }
    return App::ExitCode;
}
