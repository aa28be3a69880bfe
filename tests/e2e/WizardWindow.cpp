#include "WizardWindow.h"

#include "Installation.h"

#include "MessagePump.h"
#include "SyntheticInput.h"

#include "Lumo.Utilities.h"
#include "Tarn.Windows.h"

#include <algorithm>
#include <cmath>

namespace E2E {

using ScreenCapture::ColorsNear;
using ScreenCapture::TScreenImage;

const char* PageName(TPage Page)
{
    switch (Page) {
    case TPage::Welcome:
        return "Welcome";
    case TPage::Processes:
        return "Processes";
    case TPage::Uninstall:
        return "Uninstall";
    case TPage::Success:
        return "Success";
    case TPage::Error:
        return "Error";
    case TPage::Unknown:
        break;
    }
    return "no page known";
}

// ---- TWizardLayout ---------------------------------------------------------------------------------

namespace {

// The form at 96 dpi.
constexpr int ClientWidth = 734;
constexpr int ClientHeight = 461;
constexpr int TitleBarHeight96 = 22;
constexpr int CaptionButtonWidth = 46;
// The pages fill the container that stands 20 from the title bar, the cover and the Next button's row.
constexpr int PagesLeft = 256;
constexpr int PagesWidth = 458;
constexpr int PagesMargin = 20;
constexpr int PagesBottom = 401;
// A page rests with a padding of 5 on every side; its aligned controls stand inside that.
constexpr int PagePadding = 5;
// How far in from a control's edges its content lies clear of the focus frame a control draws
// along its edges while it has the keyboard focus.
constexpr int FocusFrameInset = 3;

} // namespace

TWizardLayout::TWizardLayout(UINT Dpi, int TitleBarHeight)
    : FDpi(Dpi), FTitleBarHeight(TitleBarHeight >= 0 ? TitleBarHeight : Scaled(TitleBarHeight96))
{
}

int TWizardLayout::Scaled(int Length96) const
{
    return MulDiv(Length96, static_cast<int>(FDpi), USER_DEFAULT_SCREEN_DPI);
}

RECT TWizardLayout::ScaledRect(int Left, int Top, int Width, int Height) const
{
    return RECT{Scaled(Left), Scaled(Top), Scaled(Left + Width), Scaled(Top + Height)};
}

RECT TWizardLayout::OnPage(int Left, int Top, int Width, int Height) const
{
    const RECT pages = Pages();
    return RECT{pages.left + Scaled(Left), pages.top + Scaled(Top), pages.left + Scaled(Left + Width),
                pages.top + Scaled(Top + Height)};
}

POINT TWizardLayout::Centre(const RECT& Rect) const
{
    return POINT{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
}

SIZE TWizardLayout::Client() const
{
    return SIZE{Scaled(ClientWidth), Scaled(ClientHeight)};
}

RECT TWizardLayout::CloseBox() const
{
    return RECT{Scaled(ClientWidth - CaptionButtonWidth), 0, Scaled(ClientWidth), FTitleBarHeight};
}

RECT TWizardLayout::Pages() const
{
    return RECT{Scaled(PagesLeft), FTitleBarHeight + Scaled(PagesMargin), Scaled(PagesLeft + PagesWidth),
                Scaled(PagesBottom)};
}

RECT TWizardLayout::NextButton() const
{
    return ScaledRect(574, 406, 140, 35);
}

RECT TWizardLayout::Logo() const
{
    return OnPage(PagePadding, PagePadding, 80, 70);
}

RECT TWizardLayout::TerminateButton() const
{
    // Bottom-aligned, side margins 125, bottom margin 50, 35 high.
    const RECT pages = Pages();
    const int bottom = pages.bottom - Scaled(PagePadding + 50);
    return RECT{pages.left + Scaled(PagePadding + 125), bottom - Scaled(35), pages.right - Scaled(PagePadding + 125),
                bottom};
}

RECT TWizardLayout::ProcessList() const
{
    // Below the heading row (50) and the description (top margin 5, 69 high), with margins 10, above
    // "Terminate All".
    const RECT list = OnPage(PagePadding + 10, PagePadding + 50 + 5 + 69 + 10, PagesWidth - 2 * PagePadding - 20, 0);
    return RECT{list.left, list.top, list.right, TerminateButton().top - Scaled(10)};
}

RECT TWizardLayout::ProgressBar() const
{
    return OnPage(17, 206, 423, 20);
}

RECT TWizardLayout::HeaderIcon() const
{
    // Inside the icon's control, clear of the focus frame drawn along its edges when it has the
    // keyboard, and of the heading's text, which begins right after it.
    return OnPage(PagePadding + FocusFrameInset, PagePadding + FocusFrameInset, 45 - 2 * FocusFrameInset,
                  50 - 2 * FocusFrameInset);
}

POINT TWizardLayout::GroundSpot() const
{
    return POINT{Scaled(245), Scaled(300)};
}

// ---- TWizard ---------------------------------------------------------------------------------------

TWizard::TWizard(const std::wstring& Switches, const std::wstring& Program, TStart Start)
    // The desktop's accent as the framework brightens it for its controls, read from the same
    // registry the uninstaller reads when it starts.
    : FAccent(Lumo::Utilities::GetSystemAccentColor(true))
{
    const std::wstring uninstaller = Program.empty() ? UninstallerPath() : Program;
    std::wstring command = L"\"" + uninstaller + L"\"" + (Switches.empty() ? L"" : L" " + Switches);
    std::wstring program = uninstaller;
    if (Start == TStart::ThroughCmd) {
        wchar_t system[MAX_PATH + 1] = {};
        program = std::wstring(system, GetSystemDirectoryW(system, MAX_PATH + 1)) + L"\\cmd.exe";
        // cmd /c takes off the outer quotation marks and runs the rest as the user typed it.
        command = L"\"" + program + L"\" /c \"" + command + L"\"";
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &info)) {
        FProcess.Reset(info.hProcess);
        CloseHandle(info.hThread);
        FId = info.dwProcessId;
    }
}

TWizard::~TWizard()
{
    if (!Running())
        return;
    // The window may be a process below the one started (a copy, or the uninstaller below cmd).
    DWORD owner = 0;
    if (FWindow && GetWindowThreadProcessId(FWindow, &owner) && owner != FId) {
        const Cl::Handles::TKernelHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, owner));
        if (process)
            TerminateProcess(process.Get(), 255);
    }
    TerminateProcess(FProcess.Get(), 255);
}

bool TWizard::Running() const
{
    return FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT;
}

HWND TWizard::FindWindow() const
{
    // Started from the installation folder, the uninstaller waits for its copy, whose window it is;
    // started through cmd, the uninstaller is cmd's child. The window is one of any process below
    // the one started.
    struct TSearch {
        std::vector<DWORD> Processes;
        HWND Found;
    } search{{FId}, nullptr};
    const Tarn::Windows::TProcessList processes = Tarn::Windows::GetProcessList();
    for (size_t known = 0; known < search.Processes.size(); ++known) {
        for (const Tarn::Windows::TProcess& process : processes) {
            const auto id = static_cast<DWORD>(process.PID);
            if (static_cast<DWORD>(process.ParentPID) == search.Processes[known] && id != 0 &&
                std::find(search.Processes.begin(), search.Processes.end(), id) == search.Processes.end())
                search.Processes.push_back(id);
        }
    }
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            RECT client{};
            GetClientRect(window, &client);
            const bool ours = std::find(s.Processes.begin(), s.Processes.end(), process) != s.Processes.end();
            if (ours && IsWindowVisible(window) && client.right > 400 &&
                !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
                s.Found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

HWND TWizard::WaitForWindow(DWORD TimeoutMs)
{
    if (!FProcess)
        return nullptr;
    const ULONGLONG until = GetTickCount64() + TimeoutMs;
    while (GetTickCount64() < until) {
        if (HWND window = FindWindow()) {
            FWindow = window;
            const UINT dpi = GetDpiForWindow(window);
            FLayout = TWizardLayout(dpi ? dpi : USER_DEFAULT_SCREEN_DPI, TitleBarHeight());
            return window;
        }
        if (WaitForSingleObject(FProcess.Get(), 50) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
}

int TWizard::TitleBarHeight() const
{
    // The rows down the middle of the window that the window itself calls its caption.
    RECT client{};
    GetClientRect(FWindow, &client);
    int height = 0;
    for (int y = 0; y < client.bottom / 4; ++y) {
        POINT screen{client.right / 2, y};
        ClientToScreen(FWindow, &screen);
        DWORD_PTR hit = HTNOWHERE;
        if (!SendMessageTimeoutW(FWindow, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y), SMTO_ABORTIFHUNG, 2000,
                                 &hit) ||
            hit != HTCAPTION)
            break;
        height = y + 1;
    }
    return height > 0 ? height : -1;
}

bool TWizard::WindowOpen() const
{
    return FWindow && IsWindow(FWindow) && IsWindowVisible(FWindow);
}

std::wstring TWizard::Caption() const
{
    wchar_t text[256] = {};
    // Across processes GetWindowText reads the caption the system keeps; it sends no message.
    const int length = GetWindowTextW(FWindow, text, 256);
    return std::wstring(text, std::max(length, 0));
}

TScreenImage TWizard::Capture() const
{
    return ScreenCapture::CaptureClient(FWindow);
}

TScreenImage TWizard::CaptureWithFrame() const
{
    return ScreenCapture::CaptureWindow(FWindow);
}

namespace {

// Ink: pixels clearly away from the ground in some channel.
constexpr int InkTolerance = 60;

int Ink(const TScreenImage& shot, const RECT& area, COLORREF ground)
{
    return shot.CountOtherThan(ground, area, InkTolerance);
}

// What the progress bar shows: its filled length in percent of its track, and how far right of its
// place it stands (while its page still slides in).
struct TBarReading {
    double Value = 0;
    int Offset = 0;
};

// The bar is a thin track of a colour of its own with a pill of the accent colour over it from the
// left end; both are read along the bar's middle row. While the next page slides in over the bar
// from the right, the value is known as long as the track still shows beyond the filled part.
std::optional<TBarReading> ReadBar(const TScreenImage& shot, const TWizardLayout& layout, COLORREF ground,
                                   COLORREF accent)
{
    const RECT bar = layout.ProgressBar();
    const int middle = (bar.top + bar.bottom) / 2;
    const auto drawn = [&](int x) { return !ColorsNear(shot.Pixel(x, middle), ground, 8); };
    const auto filled = [&](int x) { return ColorsNear(shot.Pixel(x, middle), accent, 24); };
    const int width = bar.right - bar.left;
    // The pill's rounded end: its first pixel is a blend.
    const int margin = layout.Scaled(3);
    int start = bar.left;
    while (start < bar.left + layout.Scaled(40) && !drawn(start))
        ++start;
    int track = start;
    while (track < bar.right && drawn(track))
        ++track;
    if (track - start < layout.Scaled(40))
        return std::nullopt;
    int end = start;
    while (end < start + margin && !filled(end))
        ++end;
    if (filled(end)) {
        while (end < bar.right && filled(end))
            ++end;
    } else {
        end = start;
    }
    const int right = start + width; // where the bar's right end is now
    const bool full = end >= right - margin;
    // Covered right where the filled part ends, or before the end of a full bar: no telling.
    if ((!full && track < end + margin) || (full && track < std::min<LONG>(right, bar.right) - margin))
        return std::nullopt;
    return TBarReading{100.0 * (end - start) / (width - 1), start - bar.left};
}

// Pixels of Area further than Distance from Color in some channel.
int CountFar(const TScreenImage& shot, const RECT& area, COLORREF color, int distance)
{
    return shot.CountOtherThan(color, area, distance);
}

} // namespace

namespace {

// Drawn at all: a control's surface may lie close to the ground (a button's fill in the light theme).
constexpr int DrawnTolerance = 10;

double DrawnShare(const TScreenImage& shot, const RECT& area, COLORREF ground)
{
    const int size = (area.right - area.left) * (area.bottom - area.top);
    return size > 0 ? static_cast<double>(shot.CountOtherThan(ground, area, DrawnTolerance)) / size : 0;
}

// Whether the header icon holds ink near a point given in the icon's own square: U to the right and
// V upwards, -1 to 1 across the ring that Success and Error draw around their sign.
bool InkAt(const TScreenImage& shot, const RECT& ring, double U, double V, COLORREF ground)
{
    const int x =
        static_cast<int>(std::lround((ring.left + ring.right - 1) / 2.0 + U * (ring.right - ring.left) / 2.0));
    const int y =
        static_cast<int>(std::lround((ring.top + ring.bottom - 1) / 2.0 - V * (ring.bottom - ring.top) / 2.0));
    const int reach = std::max<int>(1, (ring.right - ring.left) / 16);
    return shot.CountOtherThan(ground, RECT{x - reach, y - reach, x + reach + 1, y + reach + 1}, InkTolerance) > 0;
}

// The sign inside the heading's icon: a ring with a check mark (Success), a ring with a cross
// (Error), or a window (Processes).
TPage HeaderSign(const TScreenImage& shot, const TWizardLayout& layout, COLORREF ground)
{
    const RECT box = layout.HeaderIcon();
    const RECT ink = shot.InkBounds(ground, box, InkTolerance);
    const int width = ink.right - ink.left;
    const int height = ink.bottom - ink.top;
    if (width < layout.Scaled(8) || height < layout.Scaled(8))
        return TPage::Unknown;
    // The window is wider than high; the ring is round.
    if (std::abs(width - height) > std::max<LONG>(2, width / 8))
        return width > height ? TPage::Processes : TPage::Unknown;
    const bool ring = InkAt(shot, ink, 0, 0.92, ground) && InkAt(shot, ink, 0, -0.92, ground) &&
                      InkAt(shot, ink, 0.92, 0, ground) && InkAt(shot, ink, -0.92, 0, ground);
    if (!ring)
        return TPage::Unknown;
    // A cross inside the ring (Error) has arms towards all four corners; a check mark (Success) has
    // one arm low on the left and one up to the right, none to the upper left or the lower right.
    const bool upperLeft = InkAt(shot, ink, -0.4, 0.4, ground);
    const bool lowerRight = InkAt(shot, ink, 0.4, -0.4, ground);
    const bool lowLeft = InkAt(shot, ink, -0.6, -0.1, ground);
    const bool upperRight = InkAt(shot, ink, 0.45, 0.45, ground);
    if (upperLeft && lowerRight && upperRight && !lowLeft)
        return TPage::Error;
    if (lowLeft && upperRight && !upperLeft && !lowerRight)
        return TPage::Success;
    return TPage::Unknown;
}

// The check box's square on the Welcome page, found below the logo at the page's left edge (the
// description above it wraps to as many lines as the font needs): the one band of ink there whose
// ink is a square, filled (ticked) or an outline (cleared); the text's first letters never are.
struct TCheckBoxGlyph {
    RECT Square;
    bool Filled;
};

std::optional<TCheckBoxGlyph> FindCheckBox(const TScreenImage& shot, const TWizardLayout& layout, COLORREF ground)
{
    const RECT pages = layout.Pages();
    // Clear of the focus frame along the left edge of the check box (and of the description above).
    const RECT strip{pages.left + layout.Scaled(PagePadding + FocusFrameInset), pages.top + layout.Scaled(80),
                     pages.left + layout.Scaled(32), pages.bottom};
    int y = strip.top;
    while (y < strip.bottom) {
        const auto inkRow = [&](int row) { return Ink(shot, RECT{strip.left, row, strip.right, row + 1}, ground) > 0; };
        if (!inkRow(y)) {
            ++y;
            continue;
        }
        int bottom = y;
        while (bottom < strip.bottom && inkRow(bottom))
            ++bottom;
        const RECT ink = shot.InkBounds(ground, RECT{strip.left, y, strip.right, bottom}, InkTolerance);
        const int width = ink.right - ink.left;
        const int height = ink.bottom - ink.top;
        if (std::abs(width - height) <= layout.Scaled(2) && height >= layout.Scaled(10) &&
            height <= layout.Scaled(26)) {
            // The inner half of the square: drawn over for a filled box, the ground inside an outline
            // (the tick mark, drawn in the ground's colour, takes only a thin line of it).
            const RECT inner{ink.left + width / 4, ink.top + height / 4, ink.right - width / 4,
                             ink.bottom - height / 4};
            const double share = DrawnShare(shot, inner, ground);
            if (share > 0.5 || share < 0.2)
                return TCheckBoxGlyph{ink, share > 0.5};
        }
        y = bottom;
    }
    return std::nullopt;
}

} // namespace

TWizardView TWizard::Recognise(const TScreenImage& Shot) const
{
    TWizardView view;
    const TWizardLayout& layout = FLayout;
    const SIZE client = layout.Client();
    if (Shot.Width() != client.cx || Shot.Height() != client.cy)
        return view;
    const POINT spot = layout.GroundSpot();
    view.Ground = Shot.Pixel(spot.x, spot.y);
    const COLORREF ground = view.Ground;

    const RECT next = layout.NextButton();
    view.NextShown = DrawnShare(Shot, next, ground) > 0.05;
    if (view.NextShown) {
        // A disabled button draws its text half way to its face's colour; an enabled one stands out.
        // Only the text counts, not the focus frame along the button's edges.
        const int inset = layout.Scaled(FocusFrameInset + 1);
        const RECT text{next.left + inset, next.top + inset, next.right - inset, next.bottom - inset};
        const COLORREF face = Shot.Pixel((next.left + next.right) / 2, text.top);
        view.NextEnabled = CountFar(Shot, text, face, 130) > layout.Scaled(10) * layout.Scaled(4);
    }
    const std::optional<TBarReading> bar = ReadBar(Shot, layout, ground, FAccent);
    if (bar)
        view.Progress = bar->Value;
    if (const std::optional<TCheckBoxGlyph> box = FindCheckBox(Shot, layout, ground)) {
        view.CheckBoxShown = true;
        view.CheckBoxTicked = box->Filled;
        view.CheckBox = box->Square;
    }

    // Each page by what only it shows where it rests: the logo, "Terminate All", the bar, or the
    // sign in the heading's icon.
    const bool logo = DrawnShare(Shot, layout.Logo(), ground) > 0.4;
    const bool terminate = DrawnShare(Shot, layout.TerminateButton(), ground) > 0.05;
    const TPage sign = HeaderSign(Shot, layout, ground);
    if (logo && !terminate && !view.Progress)
        view.Page = TPage::Welcome;
    else if (view.Progress && !logo && !terminate)
        view.Page = TPage::Uninstall;
    else if (terminate && sign == TPage::Processes && !view.Progress)
        view.Page = TPage::Processes;
    else if ((sign == TPage::Success || sign == TPage::Error) && !terminate && !view.Progress && !logo)
        view.Page = sign;
    // At rest: a slide ends by enabling the Next button again; the Uninstall page, which has none,
    // rests once its bar stands where it belongs.
    view.Settled = view.Page == TPage::Uninstall ? bar->Offset <= 1 : view.Page != TPage::Unknown && view.NextEnabled;
    return view;
}

std::optional<TWizardView> TWizard::WaitForView(const std::function<bool(const TWizardView&)>& Condition,
                                                DWORD TimeoutMs) const
{
    const ULONGLONG until = GetTickCount64() + TimeoutMs;
    for (;;) {
        const TWizardView view = View();
        if (Condition(view))
            return view;
        if (GetTickCount64() > until || !Running())
            return std::nullopt;
        MessagePump::PumpFor(20);
    }
}

TWizardView TWizard::WaitForPage(TPage Page, DWORD TimeoutMs) const
{
    TWizardView last;
    WaitForView(
        [&](const TWizardView& view) {
            last = view;
            return view.Page == Page && view.Settled;
        },
        TimeoutMs);
    return last;
}

bool TWizard::Click(POINT ClientPoint) const
{
    return SyntheticInput::Click(FWindow, ClientPoint);
}

bool TWizard::ClickUntil(POINT ClientPoint, const std::function<bool()>& Done, int Attempts, DWORD EachMs) const
{
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        if (!Running())
            return Done();
        Click(ClientPoint);
        if (MessagePump::PumpUntil(Done, EachMs))
            return true;
    }
    return false;
}

bool TWizard::PressNextUntil(TPage Page, int Attempts) const
{
    return ClickUntil(
        FLayout.Centre(FLayout.NextButton()), [&] { return View().Page == Page; }, Attempts);
}

bool TWizard::Foreground() const
{
    return SyntheticInput::BringToForeground(FWindow);
}

bool TWizard::PressKey(WORD Key, std::initializer_list<WORD> Modifiers) const
{
    return Foreground() && SyntheticInput::PressKey(Key, Modifiers);
}

std::optional<DWORD> TWizard::WaitForExit(DWORD TimeoutMs) const
{
    if (!FProcess || WaitForSingleObject(FProcess.Get(), TimeoutMs) != WAIT_OBJECT_0)
        return std::nullopt;
    DWORD code = 0;
    GetExitCodeProcess(FProcess.Get(), &code);
    return code;
}

// ---- TRunningApplication -----------------------------------------------------------------------------

TRunningApplication::TRunningApplication(const std::wstring& InstallFolder)
{
    // The installation's "Ondaline.exe" is the test prefix's stand-in for timeout.exe: it waits.
    const std::wstring program = InstallFolder + L"Ondaline.exe";
    std::wstring command = L"\"" + program + L"\" /t 300";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
                       InstallFolder.c_str(), &startup, &info)) {
        FProcess.Reset(info.hProcess);
        CloseHandle(info.hThread);
    }
}

TRunningApplication::~TRunningApplication()
{
    if (Running()) {
        TerminateProcess(FProcess.Get(), 1);
        WaitForSingleObject(FProcess.Get(), 5000);
    }
}

bool TRunningApplication::Running() const
{
    return FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT;
}

bool TRunningApplication::WaitForEnd(DWORD TimeoutMs) const
{
    return !FProcess || WaitForSingleObject(FProcess.Get(), TimeoutMs) == WAIT_OBJECT_0;
}

} // namespace E2E
