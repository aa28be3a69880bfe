#include "WizardWindow.h"

#include "Installation.h"

#include "MessagePump.h"
#include "SyntheticInput.h"

#include "Lumo.Utilities.h"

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
constexpr int TitleBarHeight = 22;
constexpr int CaptionButtonWidth = 46;
constexpr RECT PagesRect96{256, 42, 256 + 458, 42 + 359};
// A page rests with a padding of 5 on every side; its aligned controls stand inside that.
constexpr int PagePadding = 5;

} // namespace

TWizardLayout::TWizardLayout(UINT Dpi) : FDpi(Dpi) {}

int TWizardLayout::Scaled(int Length96) const
{
    return MulDiv(Length96, static_cast<int>(FDpi), USER_DEFAULT_SCREEN_DPI);
}

RECT TWizardLayout::ScaledRect(int Left, int Top, int Width, int Height) const
{
    return RECT{Scaled(Left), Scaled(Top), Scaled(Left + Width), Scaled(Top + Height)};
}

POINT TWizardLayout::Centre(const RECT& Rect) const
{
    return POINT{(Rect.left + Rect.right) / 2, (Rect.top + Rect.bottom) / 2};
}

SIZE TWizardLayout::Client() const
{
    return SIZE{Scaled(ClientWidth), Scaled(ClientHeight)};
}

RECT TWizardLayout::TitleBar() const
{
    return ScaledRect(0, 0, ClientWidth, TitleBarHeight);
}

RECT TWizardLayout::CloseBox() const
{
    return ScaledRect(ClientWidth - CaptionButtonWidth, 0, CaptionButtonWidth, TitleBarHeight);
}

RECT TWizardLayout::Pages() const
{
    return ScaledRect(PagesRect96.left, PagesRect96.top, PagesRect96.right - PagesRect96.left,
                      PagesRect96.bottom - PagesRect96.top);
}

RECT TWizardLayout::NextButton() const
{
    return ScaledRect(574, 406, 140, 35);
}

RECT TWizardLayout::Logo() const
{
    return ScaledRect(PagesRect96.left + PagePadding, PagesRect96.top + PagePadding, 80, 70);
}

RECT TWizardLayout::CheckBox() const
{
    // Below the heading row (70) and the description (top margin 5, 75 high), with a top margin of 25.
    const int top = PagePadding + 70 + 5 + 75 + 25;
    return ScaledRect(PagesRect96.left + PagePadding, PagesRect96.top + top, 458 - 2 * PagePadding, 30);
}

RECT TWizardLayout::CheckBoxGlyph() const
{
    const RECT box = CheckBox();
    return RECT{box.left, box.top, box.left + (box.bottom - box.top), box.bottom};
}

RECT TWizardLayout::ProcessList() const
{
    // Below the heading row (50) and the description (top margin 5, 69 high), with margins 10, above
    // "Terminate All" (which stands 35 high with a bottom margin of 50).
    const int top = PagePadding + 50 + 5 + 69 + 10;
    const int bottom = 359 - PagePadding - 50 - 35 - 10;
    return ScaledRect(PagesRect96.left + PagePadding + 10, PagesRect96.top + top, 458 - 2 * PagePadding - 20,
                      bottom - top);
}

RECT TWizardLayout::TerminateButton() const
{
    // Bottom-aligned, side margins 125, bottom margin 50, 35 high.
    const int bottom = 359 - PagePadding - 50;
    return ScaledRect(PagesRect96.left + PagePadding + 125, PagesRect96.top + bottom - 35, 458 - 2 * PagePadding - 250,
                      35);
}

RECT TWizardLayout::ProgressBar() const
{
    return ScaledRect(PagesRect96.left + 17, PagesRect96.top + 206, 423, 20);
}

RECT TWizardLayout::HeaderIcon() const
{
    return ScaledRect(PagesRect96.left + PagePadding, PagesRect96.top + PagePadding, 45, 50);
}

RECT TWizardLayout::HeaderText() const
{
    return ScaledRect(PagesRect96.left + PagePadding + 45, PagesRect96.top + PagePadding, 458 - 2 * PagePadding - 45,
                      50);
}

POINT TWizardLayout::GroundSpot() const
{
    return POINT{Scaled(245), Scaled(300)};
}

// ---- TWizard ---------------------------------------------------------------------------------------

TWizard::TWizard(const std::wstring& Switches, const std::wstring& Program)
    // The desktop's accent as the framework brightens it for its controls, read from the same
    // registry the uninstaller reads when it starts.
    : FAccent(Lumo::Utilities::GetSystemAccentColor(true))
{
    const std::wstring program = Program.empty() ? UninstallerPath() : Program;
    std::wstring command = L"\"" + program + L"\"" + (Switches.empty() ? L"" : L" " + Switches);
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
    if (Running())
        TerminateProcess(FProcess.Get(), 255);
}

bool TWizard::Running() const
{
    return FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT;
}

HWND TWizard::FindWindow() const
{
    struct TSearch {
        DWORD Process;
        HWND Found;
    } search{FId, nullptr};
    EnumWindows(
        [](HWND window, LPARAM context) -> BOOL {
            auto& s = *reinterpret_cast<TSearch*>(context);
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            RECT client{};
            GetClientRect(window, &client);
            if (process == s.Process && IsWindowVisible(window) && client.right > 400 &&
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
            FLayout = TWizardLayout(dpi ? dpi : USER_DEFAULT_SCREEN_DPI);
            return window;
        }
        if (WaitForSingleObject(FProcess.Get(), 50) == WAIT_OBJECT_0)
            return nullptr;
    }
    return nullptr;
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

// The bar's filled length: the run of accent pixels from its left end along its middle row.
std::optional<double> BarValue(const TScreenImage& shot, const TWizardLayout& layout, COLORREF ground, COLORREF accent)
{
    const RECT bar = layout.ProgressBar();
    const int middle = (bar.top + bar.bottom) / 2;
    // The track: a thin line of a colour of its own across the whole bar.
    const RECT row{bar.left + layout.Scaled(6), middle, bar.right - layout.Scaled(6), middle + 1};
    const int width = row.right - row.left;
    if (width <= 0 || shot.CountOtherThan(ground, row, 8) < width * 9 / 10)
        return std::nullopt;
    // The filled part is a pill of the accent colour drawn from the left end; its rounded ends are
    // drawn without smoothing here, so its middle row holds its whole length.
    int filled = 0;
    for (int x = bar.left; x < bar.right; ++x) {
        if (!ColorsNear(shot.Pixel(x, middle), accent, 24))
            break;
        filled = x - bar.left + 1;
    }
    return 100.0 * filled / (bar.right - bar.left - 1);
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

// Whether the header icon's ink holds ink near a point given in the icon's own square: U to the
// right and V upwards, -1 to 1 across the ring that Success and Error draw around their sign.
bool InkAt(const TScreenImage& shot, const RECT& ring, double U, double V, COLORREF ground)
{
    const int x =
        static_cast<int>(std::lround((ring.left + ring.right - 1) / 2.0 + U * (ring.right - ring.left) / 2.0));
    const int y =
        static_cast<int>(std::lround((ring.top + ring.bottom - 1) / 2.0 - V * (ring.bottom - ring.top) / 2.0));
    const int reach = std::max<int>(1, (ring.right - ring.left) / 16);
    return shot.CountOtherThan(ground, RECT{x - reach, y - reach, x + reach + 1, y + reach + 1}, InkTolerance) > 0;
}

// The sign inside the heading's icon: a ring with a check mark (Success), a ring with a slash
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
    // The slash runs through the middle from lower left to upper right; the check mark passes below
    // the middle and begins at the left.
    const bool slash = InkAt(shot, ink, 0, 0, ground) && InkAt(shot, ink, -0.3, -0.3, ground);
    const bool check = InkAt(shot, ink, -0.45, 0, ground) && !InkAt(shot, ink, 0, 0, ground);
    if (slash && !check)
        return TPage::Error;
    if (check && !slash)
        return TPage::Success;
    return TPage::Unknown;
}

// Whether the ink in Area forms a filled square rather than an outline.
bool FilledBox(const TScreenImage& shot, const RECT& area, COLORREF ground)
{
    const RECT ink = shot.InkBounds(ground, area, InkTolerance);
    const int width = ink.right - ink.left;
    const int height = ink.bottom - ink.top;
    if (width < 4 || height < 4)
        return false;
    // The inner half of the square: drawn over for a filled box, the ground inside an outline
    // (the tick mark, drawn in the ground's colour, takes only a thin line of it).
    const RECT inner{ink.left + width / 4, ink.top + height / 4, ink.right - width / 4, ink.bottom - height / 4};
    return DrawnShare(shot, inner, ground) > 0.5;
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

    view.NextShown = DrawnShare(Shot, layout.NextButton(), ground) > 0.05;
    view.Progress = BarValue(Shot, layout, ground, FAccent);
    view.CheckBoxShown = Ink(Shot, layout.CheckBoxGlyph(), ground) > 0;
    // Ticked, the box is a filled square; cleared, only its outline.
    view.CheckBoxTicked = view.CheckBoxShown && FilledBox(Shot, layout.CheckBoxGlyph(), ground);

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
        MessagePump::PumpUntil([] { return false; }, 20);
    }
}

TWizardView TWizard::WaitForPage(TPage Page, DWORD TimeoutMs, DWORD SettleMs) const
{
    TWizardView last;
    ULONGLONG since = 0;
    WaitForView(
        [&](const TWizardView& view) {
            last = view;
            if (view.Page != Page) {
                since = 0;
                return false;
            }
            if (since == 0)
                since = GetTickCount64();
            return GetTickCount64() - since >= SettleMs;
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
