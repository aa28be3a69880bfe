#include "Lumo.Utilities.h"

#include "Cl.Registry.h"
#include "Lumo.Colors.h"
#include "Tarn.Windows.ThemeApi.h"

#include <windows.h>

#include <shellapi.h>

#include <cerrno>
#include <cwchar>
#include <cwctype>
#include <optional>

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

std::unique_ptr<TRegistry> OpenReadOnly(const wchar_t* key)
{
    auto registry = std::make_unique<TRegistry>();
    registry->SetRootKey(HKEY_CURRENT_USER);
    if (!registry->OpenKeyReadOnly(key))
        return nullptr;
    return registry;
}

// A whole decimal number with an optional sign and nothing else.
std::optional<int> ParseDecimal(const std::wstring& text)
{
    if (text.empty())
        return std::nullopt;
    wchar_t* end = nullptr;
    errno = 0;
    const long value = std::wcstol(text.c_str(), &end, 10);
    if (end != text.c_str() + text.size() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX ||
        std::iswspace(text.front()))
        return std::nullopt;
    return static_cast<int>(value);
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
    return registry && registry->ValueExists(L"AppsUseLightTheme") && registry->ReadInteger(L"AppsUseLightTheme") != 1;
}

TColor GetSystemAccentColor(bool Brighten)
{
    TColor color = DefaultAccentColor;
    if (auto registry = OpenReadOnly(DwmKey); registry && registry->ValueExists(L"AccentColor")) {
        const auto stored = static_cast<std::uint32_t>(registry->ReadInteger(L"AccentColor"));
        color = static_cast<TColor>(stored % 0xFF000000u);
    }
    return Brighten ? Colors::ChangeColorLight(color, AccentBrightening) : color;
}

int GetWheelScrollLines()
{
    int lines = DefaultWheelScrollLines;
    if (auto registry = OpenReadOnly(DesktopKey); registry && registry->ValueExists(L"WheelScrollLines")) {
        try {
            if (auto parsed = ParseDecimal(registry->ReadString(L"WheelScrollLines")))
                lines = *parsed;
        } catch (const Cl::SysUtils::Exception&) {
            // a value that is not text counts as unreadable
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
    return sign * lines * ScrollLineHeight;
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

} // namespace Lumo::Utilities
