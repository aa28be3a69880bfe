#pragma once
// Small, stateless contacts with the Windows desktop: the app theme and accent colour, the wheel
// scroll setting, the version number, the shell, and captures of the screen or a window.

#include "Cl.Graphics.h"
#include "Lumo.Colors.h"

#include <functional>
#include <memory>
#include <string>

namespace Cl::Graphics {
class TBitmap;
}
namespace Lumo::Utilities {
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;

// True when the operating system tells applications to use the dark theme. A stored value of
// another type than DWORD raises the registry's data-type error.
bool GetAppsUseDarkTheme();
// The accent colour, lightened by 50 per channel with Brighten.
TColor GetSystemAccentColor(bool Brighten);
// True when the system's high-contrast mode is on: the system says so (SPI_GETHIGHCONTRAST), or
// the user's accessibility settings do (HKCU\Control Panel\Accessibility\HighContrast, "Flags"
// with HCF_HIGHCONTRASTON). Windows keeps the two in step; Wine 8 answers the system query with the
// mode always off and refuses to set it, and there the settings are all there is.
bool GetHighContrast();
// The system colours of the scheme in force (GetSysColor), the ones a high-contrast palette is made of.
Colors::FXHighContrastColors GetHighContrastColors();
// Lines per wheel notch; -1 scrolls a page.
int GetWheelScrollLines();
// Pixels to scroll for a wheel delta; negative for a forward (positive) delta.
int GetScrollAmount(int Delta, int PageSize);
// Opens a file or address with the shell's "open" verb.
void ShellRun(const std::wstring& Path, const std::wstring& Parameters);
// Major + Minor / 10: 10.0 on Windows 10 and 11.
float GetWindowsVersionNumber();
// Monitor -2 is the whole virtual desktop, -1 the primary monitor, else an index of the monitor list.
void CaptureScreen(TBitmap* Bitmap, int Monitor);
// A new bitmap owned by the caller; empty (0 x 0) when no top-level window has the title.
void CaptureWindow(std::unique_ptr<TBitmap>& Bitmap, const std::wstring& WindowTitle);

// The shell call ShellRun makes; tests replace it so that nothing is opened.
using TShellExecute = std::function<void(const std::wstring& Verb, const std::wstring& File,
                                         const std::wstring& Parameters, int ShowCommand)>;
extern TShellExecute ShellExecuteHook;

} // namespace Lumo::Utilities
