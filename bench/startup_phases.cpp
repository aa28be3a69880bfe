// Where the uninstaller's start-up time goes before its first frame, phase by phase, in the order
// the program's entry runs them: the process up to the entry (Wine's loader, the runtime's static
// start-up), each of the framework's units, reading the installation, GDI+, creating the window from
// its description (pictures decoded, first page's slide started), and showing it up to the end of
// its first round of WM_PAINT. Each run is a fresh process of this program (started with --child, which
// prints one line of figures), since what a process loads once it never loads again; the parent
// prints every run and the medians. The outside view of the same start-up is bench_startup's.
#include "BenchClock.h"
#include "InstallerConfig.h"
#include "MainUnit.h"

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.Threads.h"
#include "Lumo.Controls.h"
#include "Lumo.Startup.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.UXTheme.h"
#include "Tarn.Console.h"
#include "Tarn.GDI.h"
#include "Tarn.Windows.ThemeApi.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int Runs = 7;
constexpr std::array<const char*, 11> PhaseNames{"process to entry", "main thread",  "theme API",    "UX theme",
                                                 "theme manager",    "form classes", "installation", "GDI+ start",
                                                 "window created",   "Show()",       "first paint"};

// 100 ns units of the system clock, which the process's creation time is given in.
std::uint64_t SystemTime100ns()
{
    FILETIME now;
    GetSystemTimePreciseAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

double SinceProcessCreationMs()
{
    FILETIME creation, exit, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &creation, &exit, &kernel, &user);
    const std::uint64_t created = (static_cast<std::uint64_t>(creation.dwHighDateTime) << 32) | creation.dwLowDateTime;
    return static_cast<double>(SystemTime100ns() - created) / 10000.0;
}

using BenchClock::NowMs;

// Serves the paint messages the shown window has pending, and only those: the first page's slide,
// which the window's creation started, waits meanwhile (its steps arrive as posted messages), so
// this is the first frame's painting alone.
void PaintOnce()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE))
        DispatchMessageW(&msg);
}

// The framework's start-up sequence, as Lumo::Startup::TFrameworkUnits runs it, with a time for each
// unit; its shut-down in reverse.
class TTimedFrameworkUnits {
public:
    explicit TTimedFrameworkUnits(const std::function<void(size_t)>& next)
    {
        Cl::Threads::InitializeMainThread();
        next(1);
        Tarn::Windows::ThemeApi::InitializeUnit();
        next(2);
        Lumo::UXTheme::InitializeUnit();
        next(3);
        // Reads the system's app theme and accent colour, and brings up the application object.
        Lumo::ThemeManager::InitializeUnit();
        next(4);
        Lumo::Startup::RegisterFormClasses();
        next(5);
    }
    TTimedFrameworkUnits(const TTimedFrameworkUnits&) = delete;
    TTimedFrameworkUnits& operator=(const TTimedFrameworkUnits&) = delete;
    ~TTimedFrameworkUnits()
    {
        Lumo::ThemeManager::FinalizeUnit();
        Lumo::UXTheme::FinalizeUnit();
        Tarn::Windows::ThemeApi::FinalizeUnit();
        Tarn::GDI::StopGdiPlus();
        Cl::Forms::DoneApplication();
        Cl::Threads::FinalizeMainThread();
    }
};

// One start-up, as the program's entry runs it; prints the phases' milliseconds on one line.
int Child()
{
    std::array<double, PhaseNames.size()> phases{};
    phases[0] = SinceProcessCreationMs();
    double mark = NowMs();
    const std::function<void(size_t)> next = [&](size_t phase) {
        const double now = NowMs();
        phases[phase] = now - mark;
        mark = now;
    };
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    Cl::Handles::TComScope com;
    {
        TTimedFrameworkUnits units(next);
        Tarn::WindowsRT::AppRegistration::InitializeAppRegistration();
        App::IsAdmin = Tarn::Console::IsAdministrator();
        App::LoadAppInfo();
        next(6);
        Tarn::GDI::StartGdiPlus();
        next(7);
        App::MainUnit::RegisterClasses();
        Cl::Forms::Application->CreateForm(App::MainUnit::Uninstaller);
        // Destroyed without being closed: closing would run the uninstaller's finishing routine.
        const std::unique_ptr<App::MainUnit::TUninstaller> window(App::MainUnit::Uninstaller);
        next(8);
        // How many control buffers Show() draws: counted through the controls' paint event, which
        // the window does not use.
        int redraws = 0;
        std::vector<Lumo::Controls::FXWindowsControl*> counted;
        for (int i = 0; i < window->ComponentCount(); ++i)
            if (auto* control = dynamic_cast<Lumo::Controls::FXWindowsControl*>(window->Components(i));
                control && !control->OnPaintBuffer()) {
                control->SetOnPaintBuffer([&redraws](Cl::Classes::TObject*) { ++redraws; });
                counted.push_back(control);
            }
        window->Show();
        const int redrawsInShow = redraws;
        for (auto* control : counted)
            control->SetOnPaintBuffer(nullptr);
        next(9);
        PaintOnce();
        next(10);
        int windows = 0;
        EnumChildWindows(
            window->Handle(),
            [](HWND, LPARAM count) -> BOOL {
                ++*reinterpret_cast<int*>(count);
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&windows));
        App::MainUnit::Uninstaller = nullptr;
        for (double phase : phases)
            std::printf("%.2f ", phase);
        std::printf("%d %d\n", windows, redrawsInShow);
        std::fflush(stdout);
        Tarn::WindowsRT::AppRegistration::FinalizeAppRegistration();
    }
    return 0;
}

// Runs this program with --child and reads its one line of figures.
bool RunChild(std::array<double, PhaseNames.size()>& phases, int& windows, int& redraws)
{
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0))
        return false;
    Cl::Handles::TKernelHandle read(readRaw), write(writeRaw);
    SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);
    wchar_t path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring commandLine = L"\"" + std::wstring(path) + L"\" --child";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = write.Get();
    startup.hStdError = write.Get();
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info))
        return false;
    Cl::Handles::TKernelHandle process(info.hProcess), thread(info.hThread);
    write.Reset();
    std::string output;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    WaitForSingleObject(process.Get(), 10000);
    size_t at = 0;
    for (double& phase : phases) {
        char* end = nullptr;
        phase = std::strtod(output.c_str() + at, &end);
        if (end == output.c_str() + at)
            return false;
        at = static_cast<size_t>(end - output.c_str());
    }
    char* end = nullptr;
    windows = static_cast<int>(std::strtol(output.c_str() + at, &end, 10));
    redraws = static_cast<int>(std::strtol(end, nullptr, 10));
    return true;
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main()
{
    if (std::wstring(GetCommandLineW()).find(L"--child") != std::wstring::npos)
        return Child();

    std::printf("The uninstaller's start-up in-process, phase by phase, one fresh process a run (%d runs after a "
                "warm-up run; ms)\n",
                Runs);
    std::array<double, PhaseNames.size()> phases{};
    int windows = 0, redraws = 0;
    if (!RunChild(phases, windows, redraws)) {
        std::printf("summary: start-up phases failed: the child run printed no figures (is the sample installation "
                    "seeded?)\n");
        return 1;
    }
    std::vector<std::vector<double>> all(PhaseNames.size());
    std::vector<double> totals;
    std::printf("%4s", "run");
    for (const char* name : PhaseNames)
        std::printf(" %10.10s", name);
    std::printf(" %10s\n", "total");
    for (int run = 0; run < Runs; ++run) {
        if (!RunChild(phases, windows, redraws)) {
            std::printf("%4d failed\n", run + 1);
            continue;
        }
        double total = 0;
        std::printf("%4d", run + 1);
        for (size_t i = 0; i < phases.size(); ++i) {
            all[i].push_back(phases[i]);
            total += phases[i];
            std::printf(" %10.1f", phases[i]);
        }
        totals.push_back(total);
        std::printf(" %10.1f\n", total);
    }
    if (totals.empty())
        return 1;
    std::printf("%4s", "med");
    std::string summary;
    for (size_t i = 0; i < all.size(); ++i) {
        std::printf(" %10.1f", Median(all[i]));
        char part[64];
        std::snprintf(part, sizeof(part), "%s%s %.0f", i ? ", " : "", PhaseNames[i], Median(all[i]));
        summary += part;
    }
    std::printf(" %10.1f\n", Median(totals));
    std::printf("Show() creates the controls' windows (%d child windows) and draws %d control buffers\n", windows,
                redraws);
    std::printf("summary: start-up phases in-process (medians, ms): %s; total %.0f\n", summary.c_str(), Median(totals));
    return 0;
}
