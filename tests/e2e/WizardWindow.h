#pragma once
// The uninstaller's wizard window as a person meets it: the real uninstaller.exe started without a
// console (as a double-click starts it), its window found on the screen, clicked and typed at where
// its controls are drawn, and read back from the screen's pixels: which page it shows, whether the
// page still slides, the check box, the progress bar's filled length.
//
// The window's places are those of its form at 96 dpi in client coordinates (the window's own title
// bar lies inside its client area), scaled by the window's dpi.
//
// Used by the wizard scenarios and by the demo's driver (tools/run.sh), which clicks through the
// pages on a private display.

#include "ScreenCapture.h"

#include "Cl.Handles.h"

#include <windows.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace E2E {

enum class TPage { Unknown, Welcome, Processes, Uninstall, Success, Error };
const char* PageName(TPage Page);
inline void PrintTo(TPage Page, std::ostream* Stream)
{
    *Stream << PageName(Page);
}

// Where the window's parts are, in client coordinates at the window's dpi.
class TWizardLayout {
public:
    // TitleBarHeight: the height the window's own title bar has (its controls stand below it); the
    // form's 22 at Dpi when none is given.
    explicit TWizardLayout(UINT Dpi = USER_DEFAULT_SCREEN_DPI, int TitleBarHeight = -1);

    UINT Dpi() const { return FDpi; }
    // A length of the form at 96 dpi, at this dpi.
    int Scaled(int Length96) const;
    RECT ScaledRect(int Left, int Top, int Width, int Height) const;
    // A rectangle of a page at rest, given at 96 dpi from the page's top left corner.
    RECT OnPage(int Left, int Top, int Width, int Height) const;
    POINT Centre(const RECT& Rect) const;

    SIZE Client() const;
    // The close box at the right end of the window's own title bar.
    RECT CloseBox() const;
    // Where the pages slide in and rest.
    RECT Pages() const;
    RECT NextButton() const;
    // Welcome: the logo.
    RECT Logo() const;
    // Processes: the list of the running programs and "Terminate All".
    RECT ProcessList() const;
    RECT TerminateButton() const;
    // Uninstall: the bar.
    RECT ProgressBar() const;
    // The icon of the heading that Processes, Success and Error share.
    RECT HeaderIcon() const;
    // A spot of the window's own ground between the cover and the pages, never covered.
    POINT GroundSpot() const;

private:
    UINT FDpi;
    int FTitleBarHeight;
};

// What one picture of the client area shows.
struct TWizardView {
    TPage Page = TPage::Unknown;
    // The page stands at its place and the slide that brought it has ended.
    bool Settled = false;
    bool NextShown = false;
    bool NextEnabled = false;
    // Welcome: the check box "Remove leftover program data" (its square, where it is shown).
    bool CheckBoxShown = false;
    bool CheckBoxTicked = false;
    RECT CheckBox{};
    // The bar's filled length in percent of its track; none on pages without the bar.
    std::optional<double> Progress;
    COLORREF Ground = 0;
};

// How long a page takes to slide in.
inline constexpr DWORD SlideMs = 500;

// How the uninstaller is started: by this process, with no shell and so no console (the way
// Explorer starts it), or as "cmd /c" runs it from a batch file or a deployment tool, which waits
// for it and ends with its exit code.
enum class TStart { Direct, ThroughCmd };

// The uninstaller (Program, by default the build's), started by this process with Switches.
class TWizard {
public:
    explicit TWizard(const std::wstring& Switches = {}, const std::wstring& Program = {},
                     TStart Start = TStart::Direct);
    TWizard(const TWizard&) = delete;
    TWizard& operator=(const TWizard&) = delete;
    // A scenario that fails half-way leaves no window behind.
    ~TWizard();

    bool Started() const { return FProcess.Valid(); }
    // The process started: the uninstaller, or the cmd that runs it.
    DWORD ProcessId() const { return FId; }
    bool Running() const;
    // Its window, once it is on the screen; nullptr when none came in time or the process ended.
    HWND WaitForWindow(DWORD TimeoutMs = 30000);
    HWND Window() const { return FWindow; }
    bool WindowOpen() const;
    const TWizardLayout& Layout() const { return FLayout; }
    std::wstring Caption() const;

    ScreenCapture::TScreenImage Capture() const;
    ScreenCapture::TScreenImage CaptureWithFrame() const;
    TWizardView View() const { return Recognise(Capture()); }
    TWizardView Recognise(const ScreenCapture::TScreenImage& Shot) const;

    // Waits until Page is shown at rest (the slide that brought it has ended); the last view either way.
    TWizardView WaitForPage(TPage Page, DWORD TimeoutMs = 15000) const;
    // Waits until the view satisfies Condition.
    std::optional<TWizardView> WaitForView(const std::function<bool(const TWizardView&)>& Condition,
                                           DWORD TimeoutMs = 15000) const;

    // Real input at a client point of the window.
    bool Click(POINT ClientPoint) const;
    // Clicks until Done holds: a click lost under load is sent again, up to Attempts clicks, each
    // given EachMs to take effect. True when Done held.
    bool ClickUntil(POINT ClientPoint, const std::function<bool()>& Done, int Attempts = 3, DWORD EachMs = 4000) const;
    // The Next button (its text depends on the page) until the window shows Page.
    bool PressNextUntil(TPage Page, int Attempts = 3) const;
    bool Foreground() const;
    bool PressKey(WORD Key, std::initializer_list<WORD> Modifiers = {}) const;

    // The exit code once the process started has ended (through cmd: cmd's, which is the
    // uninstaller's); none on time-out.
    std::optional<DWORD> WaitForExit(DWORD TimeoutMs = 30000) const;

    // The height of the window's own title bar: the rows its hit test calls the caption.
    int TitleBarHeight() const;

private:
    HWND FindWindow() const;

    Cl::Handles::TKernelHandle FProcess;
    DWORD FId = 0;
    HWND FWindow = nullptr;
    TWizardLayout FLayout;
    COLORREF FAccent;
};

// "Ondaline.exe" of the installation folder, running (a stand-in that waits); ended with the object.
class TRunningApplication {
public:
    explicit TRunningApplication(const std::wstring& InstallFolder);
    TRunningApplication(const TRunningApplication&) = delete;
    TRunningApplication& operator=(const TRunningApplication&) = delete;
    ~TRunningApplication();

    bool Started() const { return FProcess.Valid(); }
    bool Running() const;
    bool WaitForEnd(DWORD TimeoutMs) const;

private:
    Cl::Handles::TKernelHandle FProcess;
};

// The accent colour the scenarios give the desktop (red in the lowest byte).
inline constexpr COLORREF WizardAccent = RGB(0, 120, 212);

} // namespace E2E
