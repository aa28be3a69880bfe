/*
 * These tests check font and monitor queries against the machine they run on, so they need DejaVu
 * Sans installed and at least one monitor. The font tests check the order of the installed list,
 * then use it as the reference for single lookups. The monitor test looks up points, rectangles
 * and a null window and expects to get back the monitors it started from.
 */
#include "Cl.Display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

using namespace Cl::Display;

namespace {

// Edges are inclusive, so a rectangle contains itself: a work area as large as its monitor passes.
bool Contains(const TRect& outer, const TRect& inner)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

} // namespace

TEST(Display, FontNamesAreSortedUniqueAndHoldTheInstalledFaces)
{
    const auto names = InstalledFontNames();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(std::find(names.begin(), names.end(), L"DejaVu Sans"), names.end());
    // Strictly less in a comparison that ignores case proves order and uniqueness at once: "Arial"
    // beside "ARIAL" would compare as 0 and fail.
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(_wcsicmp(names[i - 1].c_str(), names[i].c_str()), 0) << i;
    for (const auto& name : names)
        EXPECT_NE(name.front(), L'@');
}

// Asking for one family gives the answer the whole list gives, for every installed face and in any
// letter case; a list put in for tests is asked instead of the system.
TEST(Display, FontInstalledAgreesWithTheListOfInstalledFaces)
{
    const auto names = InstalledFontNames();
    ASSERT_FALSE(names.empty());
    for (const auto& name : names) {
        EXPECT_TRUE(FontInstalled(name)) << std::string(name.begin(), name.end());
        std::wstring upper = name;
        std::transform(upper.begin(), upper.end(), upper.begin(), ::towupper);
        EXPECT_TRUE(FontInstalled(upper)) << std::string(name.begin(), name.end());
    }
    // L"DejaVu" is only the beginning of an installed name, so it fails if lookup matches
    // prefixes.
    for (const wchar_t* face : {L"No Such Font Family", L"", L"@DejaVu Sans", L"DejaVu"})
        EXPECT_FALSE(FontInstalled(face)) << std::string(face, face + wcslen(face));

    SetInstalledFontNamesFunction([] { return std::vector<std::wstring>{L"Only This One"}; });
    EXPECT_TRUE(FontInstalled(L"only this one"));
    EXPECT_FALSE(FontInstalled(L"DejaVu Sans"));
    // An empty function brings the system's list back; without this, later lookups would still see
    // only the one made-up face.
    SetInstalledFontNamesFunction({});
    EXPECT_TRUE(FontInstalled(L"DejaVu Sans"));
}

TEST(Display, MonitorsCoverTheDesktopWithOnePrimary)
{
    const auto monitors = Monitors();
    ASSERT_FALSE(monitors.empty());
    EXPECT_EQ(std::count_if(monitors.begin(), monitors.end(), [](const TMonitor& m) { return m.Primary; }), 1);
    const TRect desktop = DesktopRect();
    for (const TMonitor& monitor : monitors) {
        EXPECT_GT(monitor.BoundsRect.right, monitor.BoundsRect.left);
        EXPECT_GT(monitor.BoundsRect.bottom, monitor.BoundsRect.top);
        EXPECT_TRUE(Contains(monitor.BoundsRect, monitor.WorkareaRect));
        EXPECT_TRUE(Contains(desktop, monitor.BoundsRect));
        // The centre lies away from edges shared with a neighbouring monitor, so the lookup has
        // one clear answer.
        const POINT centre{(monitor.BoundsRect.left + monitor.BoundsRect.right) / 2,
                           (monitor.BoundsRect.top + monitor.BoundsRect.bottom) / 2};
        EXPECT_EQ(MonitorFromPoint(centre).MonitorNum, monitor.MonitorNum);
        EXPECT_EQ(MonitorFromRect(monitor.WorkareaRect).Handle, monitor.Handle);
    }
    const TMonitor primary = PrimaryMonitor();
    EXPECT_TRUE(primary.Primary);
    EXPECT_EQ(primary.BoundsRect.left, 0);
    EXPECT_EQ(primary.BoundsRect.top, 0);
    EXPECT_TRUE(Contains(primary.BoundsRect, WorkAreaRect()));
    EXPECT_EQ(MonitorFromWindow(nullptr, TMonitorDefaultTo::mdPrimary).Handle, primary.Handle);
    // The point lies far outside the desktop: mdNull turns that into an exception.
    EXPECT_THROW(MonitorFromPoint({-100000, -100000}, TMonitorDefaultTo::mdNull), Cl::SysUtils::EInvalidOperation);
    EXPECT_NE(MonitorFromPoint({-100000, -100000}).Handle, nullptr); // nearest
}

TEST(Display, PixelsPerInchIsTheScreens)
{
    HDC screen = GetDC(nullptr);
    EXPECT_EQ(PixelsPerInch(), GetDeviceCaps(screen, LOGPIXELSY));
    ReleaseDC(nullptr, screen);
}
