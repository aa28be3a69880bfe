#include "Cl.Display.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <algorithm>

namespace Cl::Display {

namespace {

// The data argument must be the address of the vector that SystemFontNames passes; the cast has no
// way to check it.
int CALLBACK CollectFont(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM data)
{
    auto* names = reinterpret_cast<std::vector<std::wstring>*>(data);
    if (font->lfFaceName[0] != L'@')
        names->emplace_back(font->lfFaceName);
    // Non-zero continues the enumeration; 0 would end it after the first font.
    return 1;
}

BOOL CALLBACK CollectMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    reinterpret_cast<std::vector<HMONITOR>*>(data)->push_back(monitor);
    return TRUE;
}

// If the query fails, for instance because the monitor has just gone, handle and number are still
// set but both rectangles stay empty and Primary is false.
TMonitor Describe(HMONITOR handle, int number)
{
    TMonitor result;
    result.Handle = handle;
    result.MonitorNum = number;
    MONITORINFOEXW info{};
    // The size tells Windows that this is the extended structure, the one with room for szDevice.
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(handle, &info)) {
        result.BoundsRect = info.rcMonitor;
        result.WorkareaRect = info.rcWork;
        result.Primary = (info.dwFlags & MONITORINFOF_PRIMARY) != 0;
        result.DeviceName = info.szDevice;
    }
    return result;
}

TMonitor Find(HMONITOR handle)
{
    if (!handle)
        throw SysUtils::EInvalidOperation(L"No monitor");
    const std::vector<TMonitor> all = Monitors();
    for (const TMonitor& monitor : all)
        if (monitor.Handle == handle)
            return monitor;
    // The display set can change between the lookup and the enumeration; -1 marks a monitor that
    // has no index in the list.
    return Describe(handle, -1);
}

DWORD Flags(TMonitorDefaultTo defaultTo)
{
    switch (defaultTo) {
    case TMonitorDefaultTo::mdNull:
        return MONITOR_DEFAULTTONULL;
    case TMonitorDefaultTo::mdPrimary:
        return MONITOR_DEFAULTTOPRIMARY;
    default:
        return MONITOR_DEFAULTTONEAREST;
    }
}

} // namespace

int PixelsPerInch()
{
    return Graphics::ScreenPixelsPerInch();
}

namespace {

TFontListFunction& FontListFunction()
{
    static TFontListFunction function;
    return function;
}

std::vector<std::wstring> SystemFontNames()
{
    std::vector<std::wstring> names;
    Handles::TWindowDC screen(nullptr);
    LOGFONTW query{};
    // With this character set and an empty face name, every family is listed, once per character
    // set it supports, hence the duplicates removed below.
    query.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(screen.Get(), &query, CollectFont, reinterpret_cast<LPARAM>(&names), 0);
    const auto less = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_LESS_THAN;
    };
    const auto same = [](const std::wstring& a, const std::wstring& b) {
        return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                    TRUE) == CSTR_EQUAL;
    };
    // unique drops only neighbours, so the sort must use the same case-blind comparison.
    std::sort(names.begin(), names.end(), less);
    names.erase(std::unique(names.begin(), names.end(), same), names.end());
    return names;
}

} // namespace

std::vector<std::wstring> InstalledFontNames()
{
    // A replacement's list is returned as it comes, neither sorted nor stripped of duplicates.
    const auto& function = FontListFunction();
    return function ? function() : SystemFontNames();
}

void SetInstalledFontNamesFunction(TFontListFunction function)
{
    FontListFunction() = std::move(function);
}

bool FontInstalled(const std::wstring& face)
{
    const auto same = [&face](const std::wstring& name) {
        return CompareStringOrdinal(name.c_str(), static_cast<int>(name.size()), face.c_str(),
                                    static_cast<int>(face.size()), TRUE) == CSTR_EQUAL;
    };
    std::vector<std::wstring> names;
    if (const auto& function = FontListFunction()) {
        names = function();
    } else {
        // A face name longer than the query holds, or a vertical variant, is no family the list holds.
        if (face.empty() || face.size() >= LF_FACESIZE || face[0] == L'@')
            return false;
        Handles::TWindowDC screen(nullptr);
        LOGFONTW query{};
        query.lfCharSet = DEFAULT_CHARSET;
        face.copy(query.lfFaceName, face.size());
        EnumFontFamiliesExW(screen.Get(), &query, CollectFont, reinterpret_cast<LPARAM>(&names), 0);
    }
    return std::any_of(names.begin(), names.end(), same);
}

std::vector<TMonitor> Monitors()
{
    std::vector<HMONITOR> handles;
    EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&handles));
    std::vector<TMonitor> result;
    for (size_t i = 0; i < handles.size(); ++i)
        result.push_back(Describe(handles[i], static_cast<int>(i)));
    return result;
}

TMonitor PrimaryMonitor()
{
    return Find(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
}

TMonitor MonitorFromPoint(TPoint point, TMonitorDefaultTo defaultTo)
{
    return Find(::MonitorFromPoint(point, Flags(defaultTo)));
}

TMonitor MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo)
{
    return Find(::MonitorFromRect(&rect, Flags(defaultTo)));
}

TMonitor MonitorFromWindow(HWND window, TMonitorDefaultTo defaultTo)
{
    return Find(::MonitorFromWindow(window, Flags(defaultTo)));
}

TRect DesktopRect()
{
    // The origin can be negative: a 1920 pixel wide monitor to the left of the primary one gives
    // left = -1920.
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN), top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    return Graphics::Bounds(left, top, GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN));
}

TRect WorkAreaRect()
{
    TRect area{};
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0))
        area = PrimaryMonitor().WorkareaRect;
    return area;
}

} // namespace Cl::Display
