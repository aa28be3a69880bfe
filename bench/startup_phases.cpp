// Where the uninstaller's start-up time goes before its first frame, phase by phase, in the order
// the program's entry runs them: the process up to the entry (Wine's loader, the runtime's static
// start-up), each of the framework's units, reading the installation, GDI+, creating the window from
// its description (pictures decoded, first page's slide started), and showing it up to the end of
// its first round of WM_PAINT. Each run is a fresh process of this program (started with --child, which
// prints one line of figures), since what a process loads once it never loads again; the parent
// prints every run and the medians. The outside view of the same start-up is bench_startup's.
//
// After the first frame each run also reads what the window holds: GDI and USER objects, the bytes
// of the controls' bitmaps (back and front buffer and background of each), the working set, and,
// for the last run, how many buffers each control drew during Show() and what the working set is
// made of (resident pages by the region they belong to: each module's image, mapped files and
// memory, private memory; what the process's working set holds beyond them is Wine's own Unix side,
// which no Windows call shows).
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

#include <psapi.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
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

double Mb(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

// The bytes of the bitmap selected into a device context (a control's buffer canvas).
std::uint64_t SelectedBitmapBytes(HDC dc)
{
    BITMAP bitmap{};
    if (!dc || !GetObjectW(GetCurrentObject(dc, OBJ_BITMAP), sizeof(bitmap), &bitmap) || bitmap.bmWidth <= 1)
        return 0;
    return static_cast<std::uint64_t>(bitmap.bmWidthBytes) * static_cast<std::uint64_t>(bitmap.bmHeight);
}

std::uint64_t BitmapBytes(const Cl::Graphics::TBitmap* bitmap)
{
    if (!bitmap || !bitmap->HandleAllocated())
        return 0;
    return static_cast<std::uint64_t>(bitmap->ScanLineSize()) * static_cast<std::uint64_t>(bitmap->Height());
}

// The resident pages of the process's address space, by what they belong to: a module's image (by
// file name), mapped files and memory, private memory.
std::map<std::string, std::uint64_t> WorkingSetByRegion()
{
    std::map<std::string, std::uint64_t> result;
    SYSTEM_INFO system;
    GetSystemInfo(&system);
    const size_t page = system.dwPageSize;
    auto* address = static_cast<char*>(system.lpMinimumApplicationAddress);
    std::vector<PSAPI_WORKING_SET_EX_INFORMATION> pages;
    MEMORY_BASIC_INFORMATION region;
    while (address < system.lpMaximumApplicationAddress && VirtualQuery(address, &region, sizeof(region))) {
        auto* base = static_cast<char*>(region.BaseAddress);
        address = base + region.RegionSize;
        if (region.State != MEM_COMMIT)
            continue;
        std::string name = region.Type == MEM_IMAGE ? "image " : region.Type == MEM_MAPPED ? "mapped" : "private";
        if (region.Type == MEM_IMAGE) {
            wchar_t path[MAX_PATH];
            const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(region.AllocationBase), path, MAX_PATH);
            const wchar_t* file = path;
            for (DWORD i = 0; i < length; ++i)
                if (path[i] == L'\\')
                    file = path + i + 1;
            for (const wchar_t* c = file; length && *c; ++c)
                name += static_cast<char>(*c < 128 ? *c : '?');
        }
        pages.resize(region.RegionSize / page);
        for (size_t i = 0; i < pages.size(); ++i)
            pages[i].VirtualAddress = base + i * page;
        if (pages.empty() ||
            !QueryWorkingSetEx(GetCurrentProcess(), pages.data(), static_cast<DWORD>(pages.size() * sizeof(pages[0]))))
            continue;
        for (const auto& entry : pages)
            if (entry.VirtualAttributes.Valid)
                result[name] += page;
    }
    return result;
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
    // The working set at the end of each phase: what each one brings into memory.
    std::array<std::uint64_t, PhaseNames.size()> workingSets{};
    const auto workingSet = [] {
        PROCESS_MEMORY_COUNTERS counters{};
        counters.cb = sizeof(counters);
        GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters));
        return static_cast<std::uint64_t>(counters.WorkingSetSize);
    };
    phases[0] = SinceProcessCreationMs();
    workingSets[0] = workingSet();
    double mark = NowMs();
    const std::function<void(size_t)> next = [&](size_t phase) {
        const double now = NowMs();
        phases[phase] = now - mark;
        workingSets[phase] = workingSet();
        mark = NowMs();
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
        std::map<Lumo::Controls::FXWindowsControl*, int> drawnBy;
        std::vector<Lumo::Controls::FXWindowsControl*> counted;
        for (int i = 0; i < window->ComponentCount(); ++i)
            if (auto* control = dynamic_cast<Lumo::Controls::FXWindowsControl*>(window->Components(i));
                control && !control->OnPaintBuffer()) {
                control->SetOnPaintBuffer([&redraws, &drawnBy, control](Cl::Classes::TObject*) {
                    ++redraws;
                    ++drawnBy[control];
                });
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
        // What the window holds once it has painted; the GDI and USER counts first, before the
        // buffers' canvases below make device contexts of their own.
        const DWORD gdiObjects = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
        const DWORD userObjects = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
        PROCESS_MEMORY_COUNTERS_EX memory{};
        memory.cb = sizeof(memory);
        GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof(memory));
        const std::map<std::string, std::uint64_t> regions = WorkingSetByRegion();
        std::uint64_t bitmapBytes = 0;
        std::string perControl;
        for (int i = 0; i < window->ComponentCount(); ++i) {
            auto* control = dynamic_cast<Lumo::Controls::FXWindowsControl*>(window->Components(i));
            if (!control)
                continue;
            // A picture of one colour has no bitmap, and asking for its front buffer would make one.
            const std::uint64_t bytes = (control->PictureIsColor() ? 0 : BitmapBytes(control->FrontBuffer())) +
                                        BitmapBytes(control->BackgroundBitmap()) +
                                        SelectedBitmapBytes(control->Buffer()->Handle());
            bitmapBytes += bytes;
            char line[200];
            std::snprintf(line, sizeof(line), "control %d %llu %s%s %ls %ls\n", drawnBy[control],
                          static_cast<unsigned long long>(bytes), control->Showing() ? "shown" : "hidden",
                          control->PictureIsColor() ? " (one colour)" : "", control->ClassName().c_str(),
                          control->Name().c_str());
            perControl += line;
        }
        App::MainUnit::Uninstaller = nullptr;
        for (double phase : phases)
            std::printf("%.2f ", phase);
        std::printf("%d %d %lu %lu %llu %llu %llu\n", windows, redrawsInShow, gdiObjects, userObjects,
                    static_cast<unsigned long long>(bitmapBytes),
                    static_cast<unsigned long long>(memory.WorkingSetSize),
                    static_cast<unsigned long long>(memory.PrivateUsage));
        std::printf("%s", perControl.c_str());
        for (const auto& [name, bytes] : regions)
            std::printf("region %llu %s\n", static_cast<unsigned long long>(bytes), name.c_str());
        for (size_t phase = 0; phase < workingSets.size(); ++phase)
            std::printf("phasews %zu %llu\n", phase, static_cast<unsigned long long>(workingSets[phase]));
        std::fflush(stdout);
        Tarn::WindowsRT::AppRegistration::FinalizeAppRegistration();
    }
    return 0;
}

// What one child run printed.
struct TRun {
    std::array<double, PhaseNames.size()> Phases{};
    int Windows = 0;
    int Redraws = 0;
    double GdiObjects = 0;
    double UserObjects = 0;
    double BitmapBytes = 0;
    double WorkingSet = 0;
    double Private = 0;
    // The per-control and per-region lines.
    std::string Details;
};

// Runs this program with --child and reads its figures.
bool RunChild(TRun& run)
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
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(read.Get(), buffer, sizeof(buffer), &got, nullptr) && got > 0)
        output.append(buffer, got);
    WaitForSingleObject(process.Get(), 10000);
    const char* at = output.c_str();
    char* end = nullptr;
    const auto number = [&](double& value) {
        value = std::strtod(at, &end);
        const bool read = end != at;
        at = end;
        return read;
    };
    for (double& phase : run.Phases)
        if (!number(phase))
            return false;
    double windows = 0, redraws = 0;
    if (!number(windows) || !number(redraws) || !number(run.GdiObjects) || !number(run.UserObjects) ||
        !number(run.BitmapBytes) || !number(run.WorkingSet) || !number(run.Private))
        return false;
    run.Windows = static_cast<int>(windows);
    run.Redraws = static_cast<int>(redraws);
    const char* details = std::strchr(at, '\n');
    run.Details = details ? details + 1 : "";
    return true;
}

// The last run's buffers drawn per control during Show() (those that drew any, most first, and a
// count of those that drew none), its controls' bitmap bytes, and what its working set is made of.
void PrintDetails(const TRun& run)
{
    struct TControlLine {
        int Draws;
        double Bytes;
        std::string Text;
    };
    std::vector<TControlLine> controls;
    std::vector<std::pair<double, std::string>> regions;
    std::array<double, PhaseNames.size()> phaseSets{};
    size_t at = 0;
    while (at < run.Details.size()) {
        size_t end = run.Details.find('\n', at);
        if (end == std::string::npos)
            end = run.Details.size();
        const std::string line = run.Details.substr(at, end - at);
        at = end + 1;
        char* rest = nullptr;
        if (line.rfind("control ", 0) == 0) {
            const int draws = static_cast<int>(std::strtol(line.c_str() + 8, &rest, 10));
            const double bytes = std::strtod(rest, &rest);
            controls.push_back({draws, bytes, rest + 1});
        } else if (line.rfind("region ", 0) == 0) {
            const double bytes = std::strtod(line.c_str() + 7, &rest);
            regions.emplace_back(bytes, rest + 1);
        } else if (line.rfind("phasews ", 0) == 0) {
            const size_t phase = std::strtoul(line.c_str() + 8, &rest, 10);
            if (phase < phaseSets.size())
                phaseSets[phase] = std::strtod(rest, &rest);
        }
    }
    std::stable_sort(controls.begin(), controls.end(),
                     [](const TControlLine& a, const TControlLine& b) { return a.Draws > b.Draws; });
    std::printf("Buffers drawn during Show() per control, and the bytes of its bitmaps after the first frame "
                "(last run):\n");
    int idle = 0;
    double idleBytes = 0;
    for (const TControlLine& control : controls) {
        if (control.Draws == 0) {
            ++idle;
            idleBytes += control.Bytes;
            continue;
        }
        std::printf("  %4d  %8.0f KB  %s\n", control.Draws, control.Bytes / 1024, control.Text.c_str());
    }
    std::printf("  %d controls drew none (%.0f KB of bitmaps)\n", idle, idleBytes / 1024);
    std::sort(regions.begin(), regions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    double visible = 0;
    for (const auto& region : regions)
        visible += region.first;
    std::printf("Working set after the first frame (last run): %.1f MB, of which the Windows side's resident "
                "pages:\n",
                Mb(run.WorkingSet));
    double small = 0;
    for (const auto& [bytes, name] : regions) {
        if (bytes < 128 * 1024) {
            small += bytes;
            continue;
        }
        std::printf("  %6.1f MB  %s\n", Mb(bytes), name.c_str());
    }
    std::printf("  %6.1f MB  the rest (parts under 128 KB each)\n", Mb(small));
    std::printf("  %6.1f MB  Wine's Unix side (the working set less the pages above)\n",
                Mb(std::max(run.WorkingSet - visible, 0.0)));
    std::printf("Working set at the end of each phase, and what the phase added (last run; MB):\n");
    for (size_t phase = 0; phase < phaseSets.size(); ++phase)
        std::printf("  %6.1f  %+6.1f  %s\n", Mb(phaseSets[phase]),
                    Mb(phase ? phaseSets[phase] - phaseSets[phase - 1] : phaseSets[phase]), PhaseNames[phase]);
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
    TRun run;
    if (!RunChild(run)) {
        std::printf("summary: start-up phases failed: the child run printed no figures (is the sample installation "
                    "seeded?)\n");
        return 1;
    }
    std::vector<std::vector<double>> all(PhaseNames.size());
    std::vector<double> totals, gdi, user, bitmaps, workingSets, privates;
    std::printf("%4s", "run");
    for (const char* name : PhaseNames)
        std::printf(" %10.10s", name);
    std::printf(" %10s\n", "total");
    TRun last;
    for (int i = 0; i < Runs; ++i) {
        if (!RunChild(run)) {
            std::printf("%4d failed\n", i + 1);
            continue;
        }
        double total = 0;
        std::printf("%4d", i + 1);
        for (size_t p = 0; p < run.Phases.size(); ++p) {
            all[p].push_back(run.Phases[p]);
            total += run.Phases[p];
            std::printf(" %10.1f", run.Phases[p]);
        }
        totals.push_back(total);
        gdi.push_back(run.GdiObjects);
        user.push_back(run.UserObjects);
        bitmaps.push_back(run.BitmapBytes);
        workingSets.push_back(run.WorkingSet);
        privates.push_back(run.Private);
        std::printf(" %10.1f\n", total);
        last = run;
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
    std::printf("Show() creates the controls' windows (%d child windows) and draws %d control buffers\n", last.Windows,
                last.Redraws);
    std::printf("After the first frame (medians): %.0f GDI objects, %.0f USER objects, the controls' bitmaps %.1f MB, "
                "working set %.1f MB, private bytes %.1f MB\n",
                Median(gdi), Median(user), Mb(Median(bitmaps)), Mb(Median(workingSets)), Mb(Median(privates)));
    PrintDetails(last);
    std::printf("summary: start-up phases in-process (medians, ms): %s; total %.0f\n", summary.c_str(), Median(totals));
    std::printf("summary: phases: Show() draws %d control buffers; after the first frame %.0f GDI objects, bitmaps "
                "%.1f MB, working set %.1f MB (in-process host)\n",
                last.Redraws, Median(gdi), Mb(Median(bitmaps)), Mb(Median(workingSets)));
    return 0;
}
