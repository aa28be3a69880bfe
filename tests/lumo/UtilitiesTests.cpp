/*
 * Checks the desktop helpers of Lumo.Utilities against the running system: theme and accent
 * colours, wheel scrolling, shell launches, the Windows version and screen capture. The registry
 * tests write a value, or remove it, and ask the helper straight away, so they also fail if a
 * helper keeps an earlier answer. Shell launches are caught by a hook and recorded, so nothing
 * opens. The capture tests that compare pixels put up a topmost window of a known colour, wait
 * until the screen shows it and only then copy it.
 */
#include "Lumo.Utilities.h"

#include "Cl.Graphics.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "ThemeRegistryTestsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>

#include <windows.h>

#include <optional>
#include <thread>

using namespace Lumo::Utilities;
using Cl::SysUtils::EListError;
using Cl::SysUtils::ERegistryException;
using ThemeTests::DesktopKey;
using ThemeTests::DwmKey;
using ThemeTests::PersonalizeKey;

namespace {

// Adds nothing to the base fixture and gives these tests a suite name of their own. A test that
// touches the theme values must stay on this fixture, or its writes would outlive it and disturb
// tests running in other processes.
class DesktopQueries : public ThemeTests::ThemeRegistryFixture {};

} // namespace

TEST_F(DesktopQueries, AppsUseDarkThemeUnlessTheValueIsOne)
{
    // A missing value counts as light, just as 1 does, while a number other than 1, such as 2,
    // counts as dark.
    const std::pair<std::optional<DWORD>, bool> cases[] = {{0, true}, {1, false}, {2, true}, {std::nullopt, false}};
    for (const auto& [value, dark] : cases) {
        SetLightTheme(value);
        EXPECT_EQ(GetAppsUseDarkTheme(), dark) << (value ? static_cast<int>(*value) : -1);
    }
}

// Another program may remove the values while they are read (a theme reset, a settings tool): a
// value that goes between the test for it and the read counts as missing, never as an error.
TEST_F(DesktopQueries, ValuesRemovedWhileTheyAreReadCountAsMissing)
{
    // Shared by both threads without a lock, so it has to be atomic: the remover reads it while
    // the test thread sets it.
    std::atomic<bool> stop{false};
    std::thread remover([&] {
        while (!stop) {
            // Each round writes both values and deletes them again, so the reading loop meets them
            // present, absent and vanishing halfway through a read.
            SetDword(PersonalizeKey, L"AppsUseLightTheme", 0);
            SetDword(DwmKey, L"AccentColor", 0xFF102030);
            DeleteValue(PersonalizeKey, L"AppsUseLightTheme");
            DeleteValue(DwmKey, L"AccentColor");
        }
    });
    int failures = 0;
    std::wstring message;
    for (int i = 0; i < 3000; ++i) {
        // The exception is caught inside the loop because one that left the test here would
        // destroy a thread that was never joined, which ends the whole process. Counting also lets
        // the remaining rounds run, and the last message is kept for the report.
        try {
            GetAppsUseDarkTheme();
            GetSystemAccentColor(false);
        } catch (const Cl::SysUtils::Exception& E) {
            ++failures;
            message = E.Message();
        }
    }
    stop = true;
    // The join has to come before the test ends: a remover still running would write the values
    // again after TearDown has put the old ones back.
    remover.join();
    EXPECT_EQ(failures, 0) << "last: " << Cl::SysUtils::Utf8FromWide(message);
}

TEST_F(DesktopQueries, ThemeAndAccentOfAnotherTypeRaiseTheDataTypeError)
{
    // Other test processes may read these values too: a wrong type stays only for the one check.
    SetString(PersonalizeKey, L"AppsUseLightTheme", L"0");
    EXPECT_THROW(GetAppsUseDarkTheme(), ERegistryException);
    // Writing the DWORD replaces the string together with its type, so no delete is needed in
    // between.
    SetLightTheme(0);
    EXPECT_TRUE(GetAppsUseDarkTheme());

    SetString(DwmKey, L"AccentColor", L"4282132763");
    EXPECT_THROW(GetSystemAccentColor(false), ERegistryException);
    DeleteValue(DwmKey, L"AccentColor");
    // With the value gone the helper falls back to its default accent, 0xD77800, instead of
    // raising an error.
    EXPECT_EQ(GetSystemAccentColor(false), 0xD77800);
}

TEST_F(DesktopQueries, AccentColourFromTheDesktopWindowManager)
{
    // Stored is what goes into the registry, with nullopt meaning no value at all. Brightened is
    // nullopt where only the plain colour is checked.
    struct Case {
        std::optional<DWORD> Stored;
        TColor Plain;
        std::optional<TColor> Brightened;
    };
    // A top byte of 0xFF is dropped from the plain colour. Brightening adds 0x32 to each channel
    // and stops at 0xFF: 0x3C2A1B becomes 0x6E5C4D, and in the default 0xD77800 the 0xD7 would
    // reach 0x109 and so becomes 0xFF, giving 0xFFAA32.
    const Case cases[] = {
        {0xFF3C2A1B, 0x3C2A1B, 0x6E5C4D},
        {0xFF0000E6, 0x0000E6, 0x3232FF},                            // a channel of 230 brightened becomes 255
        {0x80112233, static_cast<TColor>(0x80112233), std::nullopt}, // the top byte below 0xFF stays
        {std::nullopt, 0xD77800, 0xFFAA32},
    };
    for (const auto& c : cases) {
        if (c.Stored)
            SetDword(DwmKey, L"AccentColor", *c.Stored);
        else
            DeleteValue(DwmKey, L"AccentColor");
        EXPECT_EQ(GetSystemAccentColor(false), c.Plain) << std::hex << c.Plain;
        if (c.Brightened) {
            EXPECT_EQ(GetSystemAccentColor(true), *c.Brightened) << std::hex << c.Plain;
        }
    }
}

TEST_F(DesktopQueries, WheelScrollLinesAndAmounts)
{
    // Setting is the registry text, nullopt for none. Lines is the count read from it, and
    // Expected is the scroll amount for Delta and PageSize, negative for a positive delta.
    struct Case {
        std::optional<std::wstring> Setting;
        int Lines;
        int Delta;
        int PageSize;
        int Expected;
    };
    // A line is 25 pixels, so 5 lines give 125. Only the sign of the delta matters: -360 scrolls
    // no further than -120 would. A setting of -1 scrolls by the page size, and text that is not
    // wholly a number falls back to 3 lines, or 75 pixels. 100000000 lines would be 2500000000
    // pixels, beyond INT_MAX, so the result stops at the limit on either side.
    const Case cases[] = {
        {L"5", 5, 120, 400, -125},
        {L"5", 5, -360, 400, 125},
        {L"-1", -1, 120, 400, -400},
        {L"-1", -1, -1, 300, 300},
        {L"0", 0, 120, 400, 0},
        {L"0", 0, -240, 400, 0},
        {L"x", 3, 120, 400, -75},
        {L"5x", 3, 120, 400, -75},
        {L"", 3, -120, 400, 75},
        {std::nullopt, 3, 120, 400, -75},
        {L"5", 5, 0, 400, 0},
        {L"-1", -1, 0, 400, 0},
        // A line count whose pixel amount does not fit an integer scrolls as far as one can.
        {L"100000000", 100000000, 120, 400, INT_MIN},
        {L"100000000", 100000000, -120, 400, INT_MAX},
    };
    for (const auto& c : cases) {
        if (c.Setting)
            SetString(DesktopKey, L"WheelScrollLines", *c.Setting);
        else
            DeleteValue(DesktopKey, L"WheelScrollLines");
        const std::wstring label = c.Setting ? *c.Setting : L"<missing>";
        EXPECT_EQ(GetWheelScrollLines(), c.Lines) << Cl::SysUtils::Utf8FromWide(label);
        EXPECT_EQ(GetScrollAmount(c.Delta, c.PageSize), c.Expected)
            << Cl::SysUtils::Utf8FromWide(label) << " delta " << c.Delta;
    }
}

TEST(DesktopShell, ShellRunOpensThroughTheShell)
{
    struct TCall {
        std::wstring Verb, File, Parameters;
        int Show;
    };
    std::vector<TCall> calls;
    // The hook is shared by the whole process and the lambda refers to the local vector, so the
    // old hook must be back before this test returns.
    const TShellExecute saved = ShellExecuteHook;
    ShellExecuteHook = [&](const std::wstring& verb, const std::wstring& file, const std::wstring& parameters,
                           int show) {
        calls.push_back({verb, file, parameters, show});
    };
    ShellRun(L"https://example.invalid/help", L"");
    ShellRun(L"C:\\tools\\viewer.exe", L"--page 2");
    ShellExecuteHook = saved;

    // Stops the test here on a wrong count, since the lines below index both entries.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].Verb, L"open");
    EXPECT_EQ(calls[0].File, L"https://example.invalid/help");
    EXPECT_EQ(calls[0].Parameters, L"");
    EXPECT_EQ(calls[0].Show, SW_SHOWNORMAL);
    EXPECT_EQ(calls[1].File, L"C:\\tools\\viewer.exe");
    EXPECT_EQ(calls[1].Parameters, L"--page 2");
}

TEST(DesktopVersion, MajorPlusMinorTenths)
{
    // The kernel's own answer, independent of any manifest.
    using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
    OSVERSIONINFOW info{};
    // RtlGetVersion expects the structure's size to be filled in before the call.
    info.dwOSVersionInfoSize = sizeof(info);
    // ntdll is loaded in every Windows process, so its handle can be asked for without loading it.
    // The step through void* avoids compiler warnings about casting between unlike function
    // pointer types.
    auto rtlGetVersion = reinterpret_cast<TRtlGetVersion>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "RtlGetVersion")));
    ASSERT_NE(rtlGetVersion, nullptr);
    ASSERT_EQ(rtlGetVersion(&info), 0);
    // Version 6.1 gives 6 + 1 / 10.0 = 6.1, and 10.0 gives 10. The division is done in double and
    // narrowed to float afterwards, hence the float comparison below.
    const float expected = static_cast<float>(info.dwMajorVersion + info.dwMinorVersion / 10.0);
    EXPECT_FLOAT_EQ(GetWindowsVersionNumber(), expected);
    EXPECT_GE(GetWindowsVersionNumber(), 6.0f);
}

namespace {

// A visible top-level window filled with one colour, to capture. It holds the screen's turn while
// it is up, so no other test's window covers it.
class TColouredWindow {
public:
    TColouredWindow(const wchar_t* title, COLORREF colour, int x, int y) : FBrush(CreateSolidBrush(colour))
    {
        // A constructor cannot use the ASSERT macros, which return from the function, so failures
        // here are recorded and construction goes on. Tests check Handle() themselves.
        EXPECT_TRUE(FScreenTurn.Held()) << "another test holds the screen";
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = FBrush;
        wc.lpszClassName = L"ThemeCaptureTestWindow";
        RegisterClassW(&wc);
        FWindow = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, title, WS_POPUP | WS_VISIBLE, x, y, 120, 80, nullptr,
                                  nullptr, wc.hInstance, nullptr);
        UpdateWindow(FWindow);
        // Mapped and painted, on the screen, before anyone copies from it.
        const POINT middle{x + 60, y + 40};
        // Polls one pixel in the middle of the 120 by 80 window until the screen itself shows the
        // colour. Without this wait a capture could still copy what lay there before.
        EXPECT_TRUE(MessagePump::PumpUntil([&] {
            return ScreenCapture::CaptureScreen(RECT{middle.x, middle.y, middle.x + 1, middle.y + 1}).Pixel(0, 0) ==
                   colour;
        })) << "the window never reached the screen";
    }
    ~TColouredWindow()
    {
        DestroyWindow(FWindow);
        DeleteObject(FBrush);
    }
    HWND Handle() const { return FWindow; }

private:
    // Declared first, so the turn is taken before the brush and window are made and given up only
    // after the destructor has removed them.
    ScreenLock::TScreenLock FScreenTurn;
    HBRUSH FBrush;
    HWND FWindow = nullptr;
};

} // namespace

TEST(DesktopCapture, WindowWithoutThatTitleGivesAnEmptyBitmap)
{
    std::unique_ptr<TBitmap> bitmap;
    CaptureWindow(bitmap, L"No window has this title 7f3a9c");
    // An unknown title still has to yield a bitmap object, of size 0 by 0, so callers get an empty
    // picture and not a null pointer.
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 0);
    EXPECT_EQ(bitmap->Height(), 0);
    EXPECT_TRUE(bitmap->Empty());
}

TEST(DesktopCapture, WindowIsCopiedAtItsSize)
{
    TColouredWindow window(L"Theme capture target 51c2", RGB(200, 30, 60), 40, 30);
    ASSERT_NE(window.Handle(), nullptr);
    std::unique_ptr<TBitmap> bitmap;
    CaptureWindow(bitmap, L"Theme capture target 51c2");
    ASSERT_NE(bitmap, nullptr);
    // The size is asserted first, so that the pixel read below, at the window's middle, lies
    // inside the bitmap.
    ASSERT_EQ(bitmap->Width(), 120);
    ASSERT_EQ(bitmap->Height(), 80);
    EXPECT_EQ(GetPixel(bitmap->Canvas()->Handle(), 60, 40), RGB(200, 30, 60));
}

TEST(DesktopCapture, ScreenRectangles)
{
    TBitmap bitmap;
    // -2 copies the whole virtual screen, -1 the primary monitor, and numbers from 0 up pick a
    // monitor. An index outside that range, above or below, raises EListError. One bitmap serves
    // every call, so each capture must also resize it.
    CaptureScreen(&bitmap, -2);
    EXPECT_EQ(bitmap.Width(), GetSystemMetrics(SM_CXVIRTUALSCREEN));
    EXPECT_EQ(bitmap.Height(), GetSystemMetrics(SM_CYVIRTUALSCREEN));
    CaptureScreen(&bitmap, -1);
    EXPECT_EQ(bitmap.Width(), GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(bitmap.Height(), GetSystemMetrics(SM_CYSCREEN));
    CaptureScreen(&bitmap, 0);
    EXPECT_GT(bitmap.Width(), 0);
    EXPECT_THROW(CaptureScreen(&bitmap, 99), EListError);
    EXPECT_THROW(CaptureScreen(&bitmap, -3), EListError);
}

TEST(DesktopCapture, ScreenCopyShowsAWindowOnIt)
{
    TColouredWindow window(L"Theme screen capture target 9d04", RGB(20, 160, 90), 300, 200);
    TBitmap bitmap;
    CaptureScreen(&bitmap, -2);
    // The bitmap starts at the virtual screen's corner, which is negative when a monitor lies left
    // of or above the primary one. With a left edge of -1920, screen column 360 is bitmap column
    // 2280.
    const int x = 300 + 60 - GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int y = 200 + 40 - GetSystemMetrics(SM_YVIRTUALSCREEN);
    EXPECT_EQ(GetPixel(bitmap.Canvas()->Handle(), x, y), RGB(20, 160, 90));
}
