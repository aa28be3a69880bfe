// Start-up to the first painted frame, the uninstaller's window against a bare Win32 window, and the
// uninstaller's working set once it has painted. Measured from outside, so the product carries no
// hook of the benchmark:
//
//  - The clock starts just before CreateProcess of the program.
//  - The launcher then looks for the program's window (the largest visible top-level window of the
//    new process) and reads the screen under its client area with BitBlt from the screen's device
//    context, over and over, as fast as it can.
//  - The first painted frame is the first screen read in which probe rectangles of the client show
//    what only the painted window shows there: for the uninstaller everything left of the pages (its
//    part of the title bar and the cover picture) and the rest of the title bar, which stand still
//    from the first frame on while the first page slides in beside them; for the bare window its
//    whole client, filled once in its only WM_PAINT. What the probes must show is taken from a
//    warm-up run of each program, at rest.
//  - "At rest" is the first screen read in which the whole client equals that warm-up run's client
//    at rest: for the uninstaller, once the first page has slid in and every control has painted.
//  - The working set is read with GetProcessMemoryInfo right after the first frame and again at rest.
//  - Then the window gets WM_CLOSE, as a click on its close box would send it (the uninstaller
//    closed on its Welcome page removes nothing and ends with code 1), and the next run waits until
//    the process has ended and its window has left the screen.
//
// The two programs run in turn, A B A B, so a machine that slows down meanwhile slows both; the
// ratio is given as the ratio of the medians and as the median of the pairs' ratios.
//
//   bench_startup [--runs N] [--a PROGRAM --a-probe X,Y,W,H] [--b PROGRAM --b-probe X,Y,W,H] [--save PREFIX]
// A probe is a list of client rectangles at 96 dpi separated by ";", or "client" for the whole client
// area; the defaults are uninstaller.exe with its title bar and the strip left of its pages (cover
// picture included), and bare_window.exe with its client, both beside this program.
// --save writes the clients of the first pair as read at their first frame and at rest, as PNG files
// PREFIX-a-first-frame.png and so on (the reads for the pictures lengthen that pair's rest times).
#include "BenchClock.h"
#include "Cl.Handles.h"
#include "Cl.PngImage.h"
#include "Cl.Streams.h"

#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int DefaultRuns = 9;
// Generous bounds: a run that reaches one has failed, and says so.
constexpr double WindowTimeoutMs = 20000;
constexpr double SettleTimeoutMs = 8000;
// The warm-up run's picture is taken once the client has not changed for this long.
constexpr double QuietMs = 400;

using BenchClock::NowMs;

// A rectangle of the screen, read into a 32-bit top-down DIB section.
class TScreenGrab {
public:
    TScreenGrab(int width, int height)
        : FWidth(width), FHeight(height), FScreen(nullptr), FMemory(CreateCompatibleDC(FScreen.Get())),
          FBitmap(CreateBitmap(FScreen.Get(), width, height, FBits)), FSelected(FMemory.Get(), FBitmap.Get())
    {
    }

    void Read(int screenX, int screenY)
    {
        BitBlt(FMemory.Get(), 0, 0, FWidth, FHeight, FScreen.Get(), screenX, screenY, SRCCOPY);
        GdiFlush();
    }
    std::vector<std::uint32_t> Pixels() const
    {
        return {FBits, FBits + static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight)};
    }
    // Whether the picture read last shows `expected`, allowing a few stray pixels (none are
    // expected; this only keeps a single odd pixel from stalling a run).
    bool Shows(const std::vector<std::uint32_t>& expected) const
    {
        const size_t count = expected.size();
        size_t differing = 0;
        for (size_t i = 0; i < count; ++i)
            if ((FBits[i] & 0xFFFFFF) != (expected[i] & 0xFFFFFF) && ++differing > count / 1000)
                return false;
        return true;
    }

private:
    static HGDIOBJ CreateBitmap(HDC screen, int width, int height, const std::uint32_t*& bits)
    {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        void* pixels = nullptr;
        HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<const std::uint32_t*>(pixels);
        return bitmap;
    }

    int FWidth, FHeight;
    const std::uint32_t* FBits = nullptr;
    Cl::Handles::TWindowDC FScreen;
    Cl::Handles::TMemoryDC FMemory;
    Cl::Handles::TGdiObject FBitmap;
    Cl::Handles::TSelectObject FSelected;
};

struct TProgram {
    std::wstring Label;
    std::wstring Path;
    // Client rectangles at 96 dpi; none for the whole client.
    std::vector<RECT> Probe;
    // From the warm-up run, at rest: what each probe rectangle shows.
    std::vector<std::vector<std::uint32_t>> ProbePictures;
    std::vector<std::uint32_t> ClientPicture;
    SIZE ClientSize{};
};

struct TRun {
    bool Ok = false;
    std::wstring Failure;
    double WindowMs = 0;
    double FirstFrameMs = 0;
    double RestMs = 0;
    double PollMs = 0; // the longest gap between two screen reads before the first frame
    SIZE_T FirstFrameWorkingSet = 0;
    SIZE_T RestWorkingSet = 0;
    SIZE_T PeakWorkingSet = 0;
    DWORD ExitCode = 0;
};

// The largest visible top-level window of the process.
HWND FindMainWindow(DWORD processId)
{
    struct TSearch {
        DWORD ProcessId;
        HWND Found = nullptr;
        long Area = 0;
    } search{processId};
    EnumWindows(
        [](HWND window, LPARAM parameter) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(parameter);
            DWORD owner = 0;
            GetWindowThreadProcessId(window, &owner);
            if (owner != s.ProcessId || !IsWindowVisible(window))
                return TRUE;
            RECT r;
            GetWindowRect(window, &r);
            const long area = static_cast<long>(r.right - r.left) * (r.bottom - r.top);
            if (area > s.Area) {
                s.Area = area;
                s.Found = window;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// The probe rectangles in physical client pixels.
std::vector<RECT> ProbeRects(const TProgram& program, HWND window, SIZE client)
{
    if (program.Probe.empty())
        return {RECT{0, 0, client.cx, client.cy}};
    const int dpi = static_cast<int>(GetDpiForWindow(window));
    const auto scale = [dpi](LONG v) { return static_cast<LONG>(MulDiv(v, dpi, 96)); };
    std::vector<RECT> rects;
    for (const RECT& probe : program.Probe)
        rects.push_back({scale(probe.left), scale(probe.top), std::min(scale(probe.right), client.cx),
                         std::min(scale(probe.bottom), client.cy)});
    return rects;
}

POINT ClientOrigin(HWND window)
{
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return origin;
}

SIZE ClientSize(HWND window)
{
    RECT r{};
    GetClientRect(window, &r);
    return {r.right, r.bottom};
}

void ReadWorkingSet(HANDLE process, SIZE_T& workingSet, SIZE_T& peak)
{
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof(counters);
    if (GetProcessMemoryInfo(process, &counters, sizeof(counters))) {
        workingSet = counters.WorkingSetSize;
        peak = std::max(peak, counters.PeakWorkingSetSize);
    }
}

// The client as read, for a person to look at: how the first frame and the rest were seen.
void SavePicture(const std::vector<std::uint32_t>& bgra, SIZE size, const std::wstring& fileName)
{
    std::vector<std::uint8_t> rgba(bgra.size() * 4);
    for (size_t i = 0; i < bgra.size(); ++i) {
        rgba[i * 4] = static_cast<std::uint8_t>(bgra[i] >> 16);
        rgba[i * 4 + 1] = static_cast<std::uint8_t>(bgra[i] >> 8);
        rgba[i * 4 + 2] = static_cast<std::uint8_t>(bgra[i]);
        rgba[i * 4 + 3] = 0xFF;
    }
    const std::vector<std::uint8_t> png = Cl::PngImage::EncodePng(size.cx, size.cy, rgba);
    Cl::Streams::TFileStream file(fileName, Cl::Streams::fmCreate);
    file.WriteBuffer(png.data(), png.size());
}

// Starts the program, waits for its window and, in a warm-up run, takes the pictures the timed runs
// look for; in a timed run, times its first frame and its rest.
TRun RunOnce(TProgram& program, bool warmUp, const std::wstring& savePrefix = {})
{
    TRun run;
    std::wstring commandLine = L"\"" + program.Path + L"\"";
    std::wstring folder = program.Path.substr(0, program.Path.find_last_of(L"\\/") + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    const double start = NowMs();
    if (!CreateProcessW(program.Path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info)) {
        run.Failure = L"cannot start " + program.Path;
        return run;
    }
    Cl::Handles::TKernelHandle process(info.hProcess);
    Cl::Handles::TKernelHandle thread(info.hThread);

    const auto ended = [&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; };
    HWND window = nullptr;
    while (!(window = FindMainWindow(info.dwProcessId))) {
        if (ended() || NowMs() - start > WindowTimeoutMs) {
            run.Failure = ended() ? L"the program ended without showing a window" : L"no window in time";
            TerminateProcess(process.Get(), 1);
            return run;
        }
        Sleep(0);
    }
    run.WindowMs = NowMs() - start;
    SIZE client = ClientSize(window);

    if (warmUp) {
        // The client at rest: unchanged for QuietMs.
        TScreenGrab grab(client.cx, client.cy);
        std::vector<std::uint32_t> last;
        double quietSince = NowMs();
        while (NowMs() - quietSince < QuietMs) {
            if (NowMs() - start > WindowTimeoutMs) {
                run.Failure = L"the window never came to rest";
                break;
            }
            const POINT origin = ClientOrigin(window);
            grab.Read(origin.x, origin.y);
            // A change as small as the one a timed run forgives (a caret, say) is no change.
            if (last.empty() || !grab.Shows(last)) {
                last = grab.Pixels();
                quietSince = NowMs();
            }
            Sleep(20);
        }
        program.ClientSize = client;
        program.ClientPicture = last;
        program.ProbePictures.clear();
        for (const RECT& probe : ProbeRects(program, window, client)) {
            std::vector<std::uint32_t>& picture = program.ProbePictures.emplace_back();
            for (LONG y = probe.top; y < probe.bottom; ++y)
                for (LONG x = probe.left; x < probe.right; ++x)
                    picture.push_back(last[static_cast<size_t>(y) * client.cx + x]);
        }
        run.Ok = run.Failure.empty();
    } else if (client.cx != program.ClientSize.cx || client.cy != program.ClientSize.cy) {
        run.Failure = L"the window's client size differs from the warm-up run's";
    } else {
        const std::vector<RECT> probes = ProbeRects(program, window, client);
        std::vector<std::unique_ptr<TScreenGrab>> probeGrabs;
        for (const RECT& probe : probes)
            probeGrabs.push_back(std::make_unique<TScreenGrab>(probe.right - probe.left, probe.bottom - probe.top));
        const auto probesShow = [&](POINT origin) {
            for (size_t i = 0; i < probes.size(); ++i) {
                probeGrabs[i]->Read(origin.x + probes[i].left, origin.y + probes[i].top);
                if (!probeGrabs[i]->Shows(program.ProbePictures[i]))
                    return false;
            }
            return true;
        };
        double previousRead = NowMs();
        for (;;) {
            const POINT origin = ClientOrigin(window);
            const double readAt = NowMs();
            const bool shows = probesShow(origin);
            run.PollMs = std::max(run.PollMs, readAt - previousRead);
            previousRead = readAt;
            if (shows) {
                // Timed at the start of the read that shows it: the frame arrived after the read
                // before, at most the longest gap between reads earlier (the output gives it).
                run.FirstFrameMs = readAt - start;
                break;
            }
            if (ended() || readAt - start > WindowTimeoutMs) {
                run.Failure = L"the first frame never showed";
                break;
            }
        }
        if (run.Failure.empty()) {
            ReadWorkingSet(process.Get(), run.FirstFrameWorkingSet, run.PeakWorkingSet);
            TScreenGrab clientGrab(client.cx, client.cy);
            if (!savePrefix.empty()) {
                const POINT origin = ClientOrigin(window);
                clientGrab.Read(origin.x, origin.y);
                SavePicture(clientGrab.Pixels(), client, savePrefix + L"-first-frame.png");
            }
            for (;;) {
                const POINT origin = ClientOrigin(window);
                const double readAt = NowMs();
                clientGrab.Read(origin.x, origin.y);
                if (clientGrab.Shows(program.ClientPicture)) {
                    run.RestMs = readAt - start;
                    if (!savePrefix.empty())
                        SavePicture(clientGrab.Pixels(), client, savePrefix + L"-at-rest.png");
                    break;
                }
                if (ended() || readAt - start > run.FirstFrameMs + SettleTimeoutMs) {
                    run.Failure = L"the window never showed its picture at rest";
                    break;
                }
            }
            ReadWorkingSet(process.Get(), run.RestWorkingSet, run.PeakWorkingSet);
            run.Ok = run.Failure.empty();
        }
    }

    // Closed as by its close box; a program that does not end in time is ended.
    PostMessageW(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.Get(), 10000) != WAIT_OBJECT_0) {
        TerminateProcess(process.Get(), 1);
        WaitForSingleObject(process.Get(), 5000);
        if (run.Failure.empty())
            run.Failure = L"the window did not close";
        run.Ok = false;
    }
    GetExitCodeProcess(process.Get(), &run.ExitCode);
    // The next run must not find this run's picture still on the screen.
    Sleep(100);
    return run;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

std::string Narrow(const std::wstring& text)
{
    std::string result;
    for (wchar_t c : text)
        result += c < 0x80 ? static_cast<char>(c) : '?';
    return result;
}

std::wstring ProgramFolder()
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring self(path, length);
    return self.substr(0, self.find_last_of(L"\\/") + 1);
}

// "X,Y,W,H" rectangles separated by ";", or "client".
std::vector<RECT> ParseProbe(const std::wstring& text)
{
    std::vector<RECT> rects;
    if (text == L"client")
        return rects;
    size_t from = 0;
    while (from <= text.size()) {
        const size_t end = std::min(text.find(L';', from), text.size());
        int x = 0, y = 0, w = 0, h = 0;
        if (std::swscanf(text.substr(from, end - from).c_str(), L"%d,%d,%d,%d", &x, &y, &w, &h) != 4 || w <= 0 ||
            h <= 0) {
            std::fprintf(stderr, "bench_startup: a probe is X,Y,W,H[;X,Y,W,H...] or client\n");
            std::exit(2);
        }
        rects.push_back({x, y, x + w, y + h});
        from = end + 1;
    }
    return rects;
}

long long FileSize(const std::wstring& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
        return -1;
    return (static_cast<long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

double Mb(SIZE_T bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    // Physical pixels for every window, whatever its own awareness.
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    // The pointer in the screen's corner, off both windows: no control shows a hover state in one run
    // that it did not show in the warm-up run.
    SetCursorPos(0, 0);
    const std::wstring folder = ProgramFolder();
    int runs = DefaultRuns;
    std::wstring savePrefix;
    // The uninstaller: everything left of the pages (title bar, cover picture) and the rest of the title
    // bar; the pages slide in, and the Next button is disabled while they do.
    const std::wstring uninstallerProbe = L"0,0,256,461;256,0,478,22";
    TProgram a{L"uninstaller", folder + L"uninstaller.exe", ParseProbe(uninstallerProbe), {}, {}, {}};
    TProgram b{L"bare window", folder + L"bare_window.exe", {}, {}, {}, {}};
    std::wstring probeA = uninstallerProbe, probeB = L"client";
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::wstring option = argv[i];
        if (option == L"--runs")
            runs = std::max(1, _wtoi(argv[i + 1]));
        else if (option == L"--a")
            a.Path = argv[i + 1], a.Label = a.Path.substr(a.Path.find_last_of(L"\\/") + 1);
        else if (option == L"--a-probe")
            a.Probe = ParseProbe(probeA = argv[i + 1]);
        else if (option == L"--b")
            b.Path = argv[i + 1], b.Label = b.Path.substr(b.Path.find_last_of(L"\\/") + 1);
        else if (option == L"--b-probe")
            b.Probe = ParseProbe(probeB = argv[i + 1]);
        else if (option == L"--save")
            savePrefix = argv[i + 1];
    }

    std::printf("Start-up to the first painted frame: A = %s, B = %s, %d runs each, A B A B after one warm-up "
                "run each.\n",
                Narrow(a.Label).c_str(), Narrow(b.Label).c_str(), runs);
    std::printf("First frame: from just before CreateProcess to the first BitBlt of the screen that shows the\n"
                "window's probe rectangles (client pixels at 96 dpi; A: %s, B: %s) as a warm-up run\n"
                "showed them at rest. At rest: the first read that shows the whole client as the warm-up run at rest.\n"
                "Working set: GetProcessMemoryInfo of the program right after its first frame. Then WM_CLOSE.\n",
                Narrow(probeA).c_str(), Narrow(probeB).c_str());

    for (TProgram* program : {&a, &b}) {
        const TRun warm = RunOnce(*program, true);
        if (!warm.Ok) {
            std::printf("%s: warm-up run failed: %s\n", Narrow(program->Label).c_str(), Narrow(warm.Failure).c_str());
            std::printf("summary: start-up benchmark failed: %s %s\n", Narrow(program->Label).c_str(),
                        Narrow(warm.Failure).c_str());
            return 1;
        }
    }

    std::vector<double> firstA, firstB, restA, restB, ratios;
    std::vector<double> workingSetA, restWorkingSetA, workingSetB;
    SIZE_T peakA = 0;
    double worstPoll = 0;
    int failures = 0;
    std::printf("      A: %-43s B: %-24s\n", Narrow(a.Label).c_str(), Narrow(b.Label).c_str());
    std::printf("%4s %10s %12s %10s %11s %5s %12s %11s %7s\n", "pair", "window", "first frame", "at rest", "work. set",
                "exit", "first frame", "work. set", "A/B");
    for (int i = 0; i < runs; ++i) {
        const bool save = i == 0 && !savePrefix.empty();
        const TRun ra = RunOnce(a, false, save ? savePrefix + L"-a" : L"");
        const TRun rb = RunOnce(b, false, save ? savePrefix + L"-b" : L"");
        if (!ra.Ok || !rb.Ok) {
            ++failures;
            std::printf("%4d  failed: %s\n", i + 1,
                        Narrow(!ra.Ok ? a.Label + L": " + ra.Failure : b.Label + L": " + rb.Failure).c_str());
            continue;
        }
        firstA.push_back(ra.FirstFrameMs);
        firstB.push_back(rb.FirstFrameMs);
        restA.push_back(ra.RestMs);
        restB.push_back(rb.RestMs);
        ratios.push_back(ra.FirstFrameMs / rb.FirstFrameMs);
        workingSetA.push_back(Mb(ra.FirstFrameWorkingSet));
        restWorkingSetA.push_back(Mb(ra.RestWorkingSet));
        workingSetB.push_back(Mb(rb.FirstFrameWorkingSet));
        peakA = std::max(peakA, ra.PeakWorkingSet);
        worstPoll = std::max({worstPoll, ra.PollMs, rb.PollMs});
        std::printf("%4d %7.1f ms %9.1f ms %7.1f ms %8.1f MB %5lu %9.1f ms %8.1f MB %7.2f\n", i + 1, ra.WindowMs,
                    ra.FirstFrameMs, ra.RestMs, Mb(ra.FirstFrameWorkingSet), ra.ExitCode, rb.FirstFrameMs,
                    Mb(rb.FirstFrameWorkingSet), ra.FirstFrameMs / rb.FirstFrameMs);
    }
    if (firstA.empty()) {
        std::printf("summary: start-up benchmark failed: no run succeeded\n");
        return 1;
    }
    const double medianA = Median(firstA), medianB = Median(firstB);
    std::printf("medians: A first frame %.1f ms, at rest %.1f ms; B first frame %.1f ms, at rest %.1f ms\n", medianA,
                Median(restA), medianB, Median(restB));
    std::printf("ratio A/B of the first frames: %.2f (medians), %.2f (median of the pairs, min %.2f, max %.2f)\n",
                medianA / medianB, Median(ratios), *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()));
    std::printf("longest gap between two screen reads before a first frame: %.1f ms\n", worstPoll);
    if (failures)
        std::printf("%d of %d pairs failed and are left out\n", failures, runs);

    std::printf("summary: start-up to first painted frame, median of %zu: %s %.1f ms, %s %.1f ms\n", firstA.size(),
                Narrow(a.Label).c_str(), medianA, Narrow(b.Label).c_str(), medianB);
    std::printf("summary: start-up ratio %s / %s: %.2f (ratio of medians; median of pair ratios %.2f)\n",
                Narrow(a.Label).c_str(), Narrow(b.Label).c_str(), medianA / medianB, Median(ratios));
    std::printf("summary: %s at rest (first page slid in), median: %.1f ms\n", Narrow(a.Label).c_str(), Median(restA));
    std::printf("summary: working set after the first frame, median: %s %.1f MB (at rest %.1f MB, peak %.1f MB), "
                "%s %.1f MB\n",
                Narrow(a.Label).c_str(), Median(workingSetA), Median(restWorkingSetA), Mb(peakA),
                Narrow(b.Label).c_str(), Median(workingSetB));
    std::printf("summary: executable size: %s %lld bytes, %s %lld bytes\n", Narrow(a.Label).c_str(), FileSize(a.Path),
                Narrow(b.Label).c_str(), FileSize(b.Path));
    return failures ? 1 : 0;
}
