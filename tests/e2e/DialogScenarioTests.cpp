// End-to-end scenarios of the uninstaller started without a console: its messages appear in the
// framework's dialog, which a user reads on the screen and closes with its Ok button; the exit code
// follows.
#include "Installation.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using namespace E2E;

namespace {

// The uninstaller started by this program, not by a shell: it has no console to write to.
class TStartedUninstaller {
public:
    explicit TStartedUninstaller(const std::wstring& Switches)
    {
        const std::wstring program = UninstallerPath();
        std::wstring command = L"\"" + program + L"\" " + Switches;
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
    TStartedUninstaller(const TStartedUninstaller&) = delete;
    TStartedUninstaller& operator=(const TStartedUninstaller&) = delete;
    // A scenario that fails half-way leaves no dialog behind.
    ~TStartedUninstaller()
    {
        if (FProcess && WaitForSingleObject(FProcess.Get(), 0) == WAIT_TIMEOUT)
            TerminateProcess(FProcess.Get(), 255);
    }

    bool Started() const { return FProcess.Valid(); }

    // Its visible top-level window with a caption area, once there is one.
    HWND WaitForWindow(DWORD TimeoutMs = 30000) const
    {
        const ULONGLONG until = GetTickCount64() + TimeoutMs;
        while (GetTickCount64() < until) {
            if (HWND window = Window())
                return window;
            if (WaitForSingleObject(FProcess.Get(), 50) == WAIT_OBJECT_0)
                return nullptr;
        }
        return nullptr;
    }

    // The exit code once it has ended; none on time-out.
    std::optional<DWORD> WaitForExit(DWORD TimeoutMs = 30000) const
    {
        if (WaitForSingleObject(FProcess.Get(), TimeoutMs) != WAIT_OBJECT_0)
            return std::nullopt;
        DWORD code = 0;
        GetExitCodeProcess(FProcess.Get(), &code);
        return code;
    }

private:
    struct TSearch {
        DWORD Process;
        HWND Found;
    };

    HWND Window() const
    {
        TSearch search{FId, nullptr};
        EnumWindows(
            [](HWND window, LPARAM context) -> BOOL {
                auto& s = *reinterpret_cast<TSearch*>(context);
                DWORD process = 0;
                GetWindowThreadProcessId(window, &process);
                RECT bounds{};
                GetWindowRect(window, &bounds);
                if (process == s.Process && IsWindowVisible(window) && bounds.right - bounds.left > 200 &&
                    !(GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_TOOLWINDOW)) {
                    s.Found = window;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        return search.Found;
    }

    Cl::Handles::TKernelHandle FProcess;
    DWORD FId = 0;
};

struct TBand {
    int Top;
    int Bottom;
};

// The rows of Area that hold ink on the ground colour at the area's left edge, grouped into bands.
std::vector<TBand> InkBands(const ScreenCapture::TScreenImage& Shot, const RECT& Area)
{
    std::vector<TBand> bands;
    const COLORREF ground = Shot.Pixel(Area.left, Area.top);
    for (int y = Area.top; y < Area.bottom; ++y) {
        const bool ink = Shot.CountOtherThan(ground, RECT{Area.left, y, Area.right, y + 1}, 60) > 0;
        if (!ink)
            continue;
        if (!bands.empty() && bands.back().Bottom == y)
            bands.back().Bottom = y + 1;
        else
            bands.push_back(TBand{y, y + 1});
    }
    return bands;
}

// What the dialog shows above its row of buttons (which stands on a ground of its own, 55 pixels
// high), below its 35-pixel title bar.
std::vector<TBand> TextBands(HWND Dialog, const std::wstring& Screenshot)
{
    ScreenCapture::TScreenImage shot;
    const ULONGLONG until = GetTickCount64() + 5000;
    std::vector<TBand> bands;
    // Until the text has reached the screen and stays the same.
    do {
        Sleep(200);
        shot = ScreenCapture::CaptureClient(Dialog);
        const auto next = InkBands(shot, RECT{2, 36, shot.Width() - 2, shot.Height() - 56});
        if (!next.empty() && next.size() == bands.size())
            break;
        bands = next;
    } while (GetTickCount64() < until);
    ScreenCapture::SaveScreenshot(shot, Screenshot);
    return InkBands(shot, RECT{2, 36, shot.Width() - 2, shot.Height() - 56});
}

// Presses the Ok button, the rightmost of the row, as a user does.
void PressOk(HWND Dialog)
{
    RECT client{};
    GetClientRect(Dialog, &client);
    SyntheticInput::Click(Dialog, POINT{client.right - 10 - 55, client.bottom - 10 - 17});
}

class DialogScenario : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WaitForUninstallers(60)) << "an uninstaller of an earlier run still runs";
        ASSERT_TRUE(FLock.Held());
    }
    void TearDown() override { EXPECT_TRUE(WaitForUninstallers(60)); }

    Cl::Handles::TComScope Com;
    TInstallation Installation;
    ScreenLock::TScreenLock FLock;
};

} // namespace

TEST_F(DialogScenario, HelpWithoutAConsoleShowsTheElevenLinesInADialogWhoseOkEndsWithZero)
{
    Installation.Seed(TScope::PerUser);
    TStartedUninstaller uninstaller(L"-help");
    ASSERT_TRUE(uninstaller.Started());
    const HWND dialog = uninstaller.WaitForWindow();
    ASSERT_NE(dialog, nullptr) << "no dialog came";
    const std::vector<TBand> bands = TextBands(dialog, L"E2E-help-dialog");
    // The title "Help", then the text: its first line, an empty one, eight more and the empty last.
    ASSERT_EQ(bands.size(), 1u + 9u);
    // Lines that begin with a tall letter give the pitch; the row of hyphens sits lower in its line.
    const int line = bands[4].Top - bands[3].Top;
    EXPECT_GT(line, 10);
    EXPECT_NEAR(bands[3].Top - bands[1].Top, 3 * line, 3) << "two lines between the first and -help";
    EXPECT_GT(bands[2].Top - bands[1].Top, line * 3 / 2) << "the second line is empty";
    for (size_t i = 3; i + 1 < bands.size(); ++i)
        EXPECT_NEAR(bands[i + 1].Top - bands[i].Top, line, 3) << i;
    // The empty last line is shown too: below the last band the text box holds one more line.
    RECT client{};
    GetClientRect(dialog, &client);
    EXPECT_GE(client.bottom - 55 - bands.back().Bottom, line);

    PressOk(dialog);
    EXPECT_EQ(uninstaller.WaitForExit(), std::optional<DWORD>(0));
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));
}

TEST_F(DialogScenario, FatalErrorWithoutAConsoleIsShownInADialogAndEndsWithItsCode)
{
    // No installation: start-up ends with "There is no version of this software installed." and 10.
    for (const wchar_t* switches : {L"", L"-help"}) {
        TStartedUninstaller uninstaller(switches);
        ASSERT_TRUE(uninstaller.Started());
        const HWND dialog = uninstaller.WaitForWindow();
        ASSERT_NE(dialog, nullptr) << "no dialog came";
        const std::vector<TBand> bands = TextBands(dialog, L"E2E-fatal-error-dialog");
        // The title "Error" and the message's one line.
        EXPECT_EQ(bands.size(), 2u);
        PressOk(dialog);
        EXPECT_EQ(uninstaller.WaitForExit(), std::optional<DWORD>(10)) << Cl::SysUtils::Utf8FromWide(switches);
    }
}
