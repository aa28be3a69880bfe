#pragma once
// What the screen offers: installed fonts, monitors with their work areas, the desktop rectangle
// and the pixels per inch. The screen object of the forms unit answers through these.

#include "Cl.Graphics.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Cl::Display {

using Graphics::TPoint;
using Graphics::TRect;

// Logical pixels per inch of the screen (96 at 100 % scaling).
int PixelsPerInch();

// Face names of the installed font families, sorted case-insensitively, each once; the vertical
// ("@") variants are left out.
std::vector<std::wstring> InstalledFontNames();
// Where InstalledFontNames takes its list from: tests stand in a system with or without a given
// font. An empty function puts the system's own list back.
using TFontListFunction = std::function<std::vector<std::wstring>()>;
void SetInstalledFontNamesFunction(TFontListFunction function);
// Whether InstalledFontNames holds the face (letter case aside), asking the system for that family
// alone rather than for the list of all.
bool FontInstalled(const std::wstring& face);

struct TMonitor {
    HMONITOR Handle = nullptr;
    int MonitorNum = 0;
    TRect BoundsRect{};
    TRect WorkareaRect{};
    bool Primary = false;
    std::wstring DeviceName;
};

// In the system's enumeration order; MonitorNum is the index.
std::vector<TMonitor> Monitors();
TMonitor PrimaryMonitor();

enum class TMonitorDefaultTo { mdNearest, mdNull, mdPrimary };
// EInvalidOperation "No monitor" when mdNull finds none.
TMonitor MonitorFromPoint(TPoint point, TMonitorDefaultTo defaultTo = TMonitorDefaultTo::mdNearest);
TMonitor MonitorFromRect(const TRect& rect, TMonitorDefaultTo defaultTo = TMonitorDefaultTo::mdNearest);
TMonitor MonitorFromWindow(HWND window, TMonitorDefaultTo defaultTo = TMonitorDefaultTo::mdNearest);

// The virtual desktop: the union of every monitor.
TRect DesktopRect();
// The primary monitor's area without task bars.
TRect WorkAreaRect();

} // namespace Cl::Display
