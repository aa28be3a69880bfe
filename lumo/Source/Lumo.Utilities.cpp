#include "Lumo.Utilities.h"

#include "Cl.Display.h"
#include "Cl.Graphics.h"
#include "Cl.Handles.h"
#include "Cl.Registry.h"
#include "Lumo.Colors.h"
#include "Tarn.Windows.ThemeApi.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <optional>

#include <shellapi.h>

namespace Lumo::Utilities {

using Cl::Registry::TRegistry;

namespace {

constexpr TColor DefaultAccentColor = 0xD77800;
constexpr int AccentBrightening = 50;
constexpr int DefaultWheelScrollLines = 3;
constexpr int PageScrollMarker = -1;
constexpr int ScrollLineHeight = 25;

const wchar_t* const PersonalizeKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize\\";
const wchar_t* const DwmKey = L"Software\\Microsoft\\Windows\\DWM\\";
const wchar_t* const DesktopKey = L"Control Panel\\Desktop";
const wchar_t* const HighContrastKey = L"Control Panel\\Accessibility\\HighContrast";

std::unique_ptr<TRegistry> OpenReadOnly(const wchar_t* key)
{
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_CURRENT_USER);
    if (!registry->OpenKeyReadOnly(key))
        return nullptr;
    return registry;
}

// The value as an integer, or none when it is not there, from one query: another program may remove
// the value at any moment (a theme reset, a settings tool), and a test for it followed by a read
// would then fail on a value that is simply missing. A value of another type still raises the
// registry object's data-type error.
std::optional<int> ReadIntegerIfPresent(TRegistry& Registry, const wchar_t* Name)
{
    DWORD type = REG_NONE;
    std::int32_t value = 0;
    DWORD size = sizeof value;
    const LSTATUS status =
        RegQueryValueExW(Registry.CurrentKey(), Name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    if (status == ERROR_SUCCESS && type == REG_DWORD && size == sizeof value)
        return value;
    return Registry.ReadInteger(Name);
}

RECT ScreenSourceRect(int monitor)
{
    if (monitor == -2)
        return Cl::Display::DesktopRect();
    if (monitor == -1)
        return Cl::Display::PrimaryMonitor().BoundsRect;
    const auto monitors = Cl::Display::Monitors();
    if (monitor < 0 || monitor >= static_cast<int>(monitors.size()))
        throw Cl::SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(monitor) + L")");
    return monitors[monitor].BoundsRect;
}

} // namespace

TShellExecute ShellExecuteHook = [](const std::wstring& Verb, const std::wstring& File, const std::wstring& Parameters,
                                    int ShowCommand) {
    ShellExecuteW(nullptr, Verb.c_str(), File.c_str(), Parameters.empty() ? nullptr : Parameters.c_str(), nullptr,
                  ShowCommand);
};

bool GetAppsUseDarkTheme()
{
    auto registry = OpenReadOnly(PersonalizeKey);
    if (!registry)
        return false;
    const auto light = ReadIntegerIfPresent(*registry, L"AppsUseLightTheme");
    return light && *light != 1;
}

bool GetHighContrast()
{
    HIGHCONTRASTW system{};
    system.cbSize = sizeof(system);
    if (SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(system), &system, 0) &&
        (system.dwFlags & HCF_HIGHCONTRASTON) != 0)
        return true;
    // The system writes the flags as decimal text; a DWORD is taken as well. The poll reads this
    // ten times a second, so nothing here raises: whatever cannot be read means off.
    DWORD flags = 0;
    DWORD type = REG_NONE;
    wchar_t text[16] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(HKEY_CURRENT_USER, HighContrastKey, L"Flags", RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, text,
                     &size) != ERROR_SUCCESS)
        return false;
    if (type == REG_DWORD)
        std::memcpy(&flags, text, sizeof(flags));
    else
        flags = static_cast<DWORD>(wcstoul(text, nullptr, 10));
    return (flags & HCF_HIGHCONTRASTON) != 0;
}

Colors::FXHighContrastColors GetHighContrastColors()
{
    Colors::FXHighContrastColors colors;
    colors.Window = GetSysColor(COLOR_WINDOW);
    colors.WindowText = GetSysColor(COLOR_WINDOWTEXT);
    colors.Highlight = GetSysColor(COLOR_HIGHLIGHT);
    colors.HighlightText = GetSysColor(COLOR_HIGHLIGHTTEXT);
    colors.ButtonFace = GetSysColor(COLOR_BTNFACE);
    colors.ButtonText = GetSysColor(COLOR_BTNTEXT);
    colors.GrayText = GetSysColor(COLOR_GRAYTEXT);
    colors.HotLight = GetSysColor(COLOR_HOTLIGHT);
    colors.InfoBackground = GetSysColor(COLOR_INFOBK);
    colors.InfoText = GetSysColor(COLOR_INFOTEXT);
    return colors;
}

TColor GetSystemAccentColor(bool Brighten)
{
    TColor color = DefaultAccentColor;
    if (auto registry = OpenReadOnly(DwmKey)) {
        if (const auto stored = ReadIntegerIfPresent(*registry, L"AccentColor"))
            color = static_cast<TColor>(static_cast<std::uint32_t>(*stored) % 0xFF000000u);
    }
    return Brighten ? Colors::ChangeColorLight(color, AccentBrightening) : color;
}

int GetWheelScrollLines()
{
    int lines = DefaultWheelScrollLines;
    if (auto registry = OpenReadOnly(DesktopKey); registry && registry->ValueExists(L"WheelScrollLines")) {
        try {
            lines = Cl::SysUtils::StrToInt(registry->ReadString(L"WheelScrollLines"));
        } catch (const Cl::SysUtils::EConvertError&) {
            // not a number: the default stands
        }
    }
    return lines;
}

int GetScrollAmount(int Delta, int PageSize)
{
    if (Delta == 0)
        return 0;
    const int sign = -(Delta > 0 ? 1 : -1);
    const int lines = GetWheelScrollLines();
    if (lines == PageScrollMarker)
        return sign * PageSize;
    // A huge stored line count must not overflow into a scroll the other way: the amount is worked
    // out wide and held at the integer's limits.
    const long long amount = static_cast<long long>(sign) * lines * ScrollLineHeight;
    return static_cast<int>(std::clamp<long long>(amount, INT_MIN, INT_MAX));
}

void ShellRun(const std::wstring& Path, const std::wstring& Parameters)
{
    if (ShellExecuteHook)
        ShellExecuteHook(L"open", Path, Parameters, SW_SHOWNORMAL);
}

float GetWindowsVersionNumber()
{
    const auto version = Tarn::Windows::ThemeApi::GetWindowsVersion();
    return static_cast<float>(version.Major + version.Minor / 10.0);
}

void CaptureScreen(TBitmap* Bitmap, int Monitor)
{
    const RECT source = ScreenSourceRect(Monitor);
    Bitmap->SetSize(source.right - source.left, source.bottom - source.top);
    Cl::Handles::TWindowDC screen(nullptr);
    Cl::Graphics::TCanvas canvas;
    canvas.SetHandle(screen.Get());
    Bitmap->Canvas()->CopyRect(Bitmap->Canvas()->ClipRect(), &canvas, source);
    canvas.SetHandle(nullptr);
}

void CaptureWindow(std::unique_ptr<TBitmap>& Bitmap, const std::wstring& WindowTitle)
{
    Bitmap = std::make_unique<TBitmap>();
    // Without such a window there is nothing to capture: the caller gets an empty bitmap rather
    // than a copy of whatever the whole screen shows.
    HWND window = FindWindowW(nullptr, WindowTitle.c_str());
    RECT bounds{};
    if (!window || !GetWindowRect(window, &bounds))
        return;
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    Bitmap->SetSize(width, height);
    if (width <= 0 || height <= 0)
        return;
    Cl::Handles::TWindowDC source(window);
    BitBlt(Bitmap->Canvas()->Handle(), 0, 0, width, height, source.Get(), 0, 0, SRCCOPY);
}

} // namespace Lumo::Utilities
