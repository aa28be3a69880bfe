// End-to-end scenarios of the wizard window: a real installation in the test prefix, the real
// uninstaller started as a double-click starts it, driven by real input at the places its controls
// are drawn, and read back from the screen: the pages it shows, the progress bar, the exit code, and
// what is gone from the disk and the registry and what stays.
#include "Installation.h"
#include "WizardWindow.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"
#include "ThemeSettings.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

using namespace E2E;
using ScreenCapture::TScreenImage;
using ThemeSettings::TAppTheme;

namespace {

constexpr std::optional<DWORD> Exited(DWORD code)
{
    return code;
}

// What the bar showed while the Uninstall page was up, and the page that came after it.
struct TUninstallRun {
    // Every value the screen showed, in order, each once; and those the bar rested at (unchanged
    // for a quarter of a second). The bar is read once its page has slid in far enough: on a busy
    // machine the first step's glide from 0 may have begun by then.
    std::vector<double> Shown;
    std::vector<double> Resting;
    // The last value seen at all before the page left.
    double Last = -1;
    TPage After = TPage::Unknown;
    // What the screen showed, change by change (milliseconds, page, value), for failure messages.
    std::string Timeline;
};

// Watches the Uninstall page until another page has come to rest or the window has gone.
TUninstallRun WatchUninstall(const TWizard& Wizard, DWORD TimeoutMs = 20000)
{
    TUninstallRun run;
    // A value counts as rested once the screen has shown it this long: the bar glides to a new value
    // in 25 frames of 10 ms and then stays until the next step, 750 ms after the last. (On a busy
    // machine the glide's frames come late and it may take up to the next step: then the bar passes
    // the value without resting there.)
    constexpr ULONGLONG RestMs = 250;
    std::optional<double> shown;
    ULONGLONG shownSince = 0;
    const ULONGLONG begin = GetTickCount64();
    TPage seenPage = TPage::Unknown;
    std::optional<double> seenValue;
    std::optional<double> previous;
    const ULONGLONG until = GetTickCount64() + TimeoutMs;
    while (GetTickCount64() < until && Wizard.WindowOpen()) {
        const TWizardView view = Wizard.View();
        const ULONGLONG now = GetTickCount64();
        if (view.Page != seenPage || view.Progress != seenValue) {
            seenPage = view.Page;
            seenValue = view.Progress;
            char entry[64];
            std::snprintf(entry, sizeof(entry), "\n  %5llu ms %s %.1f", now - begin, PageName(view.Page),
                          view.Progress.value_or(-1));
            run.Timeline.append(entry);
        }
        if (view.Page == TPage::Uninstall && view.Progress) {
            run.Last = *view.Progress;
            // A value counts as shown once two pictures in a row show it: one picture taken while
            // the window was half redrawn may show a bar that never was.
            if (previous && std::abs(*previous - *view.Progress) <= 0.2 &&
                (run.Shown.empty() || std::abs(run.Shown.back() - *view.Progress) > 0.2))
                run.Shown.push_back(*view.Progress);
            previous = view.Progress;
            if (!shown || std::abs(*shown - *view.Progress) > 0.2) {
                shown = view.Progress;
                shownSince = now;
            } else if (now - shownSince >= RestMs &&
                       (run.Resting.empty() || std::abs(run.Resting.back() - *shown) > 0.2)) {
                run.Resting.push_back(*shown);
            }
        } else if (view.Page != TPage::Uninstall && view.Page != TPage::Unknown) {
            run.After = view.Page;
            // Until it rests (the window may close first, with auto-close).
            Wizard.WaitForPage(view.Page);
            return run;
        }
        MessagePump::PumpFor(15);
    }
    return run;
}

std::string Values(const std::vector<double>& values)
{
    std::string text;
    for (double value : values)
        text.append(" ").append(std::to_string(value));
    return text.empty() ? " none" : text;
}

// The steps' values as the bar shows them, Round(i / 3 * 100) of its track, to a pixel or so: the
// bar began below the first of the Expected values, the screen showed each of them in this order,
// the bar never went back nor beyond Limit (the value it heads for when the next page comes), and
// wherever it rested it rested at 0 or one of them.
testing::AssertionResult ShowsTheStepValues(const TUninstallRun& Run, const std::vector<double>& Expected, double Limit)
{
    const auto close = [](double a, double b) { return std::abs(a - b) <= 1.0; };
    size_t found = 0;
    double previous = -1;
    bool forward = true;
    for (double value : Run.Shown) {
        if (found < Expected.size() && close(value, Expected[found]))
            ++found;
        forward = forward && value >= previous - 0.5 && value <= Limit + 1.0;
        previous = value;
    }
    const bool restsRight = std::all_of(Run.Resting.begin(), Run.Resting.end(), [&](double value) {
        return close(value, 0) || close(value, Limit) ||
               std::any_of(Expected.begin(), Expected.end(), [&](double step) { return close(value, step); });
    });
    const bool fromBelow = !Run.Shown.empty() && Run.Shown.front() < Expected.front() + 1.0;
    if (found == Expected.size() && forward && restsRight && fromBelow)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the bar showed" << Values(Run.Shown) << " and rested at"
                                       << Values(Run.Resting) << "; expected" << Values(Expected);
}

class WizardScenario : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WaitForUninstallers(60)) << "an uninstaller of an earlier run still runs";
        ASSERT_TRUE(Lock.Held());
        ASSERT_TRUE(Theme.Held());
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    }
    void TearDown() override { EXPECT_TRUE(WaitForUninstallers(60)); }

    // Starts the window and waits until it shows its first page at rest.
    void Open(TWizard& Wizard, TPage First)
    {
        ASSERT_TRUE(Wizard.Started());
        ASSERT_NE(Wizard.WaitForWindow(), nullptr) << "no window came";
        const TWizardView view = Wizard.WaitForPage(First);
        ASSERT_EQ(view.Page, First) << Shot(Wizard, "unexpected-first-page");
    }

    // Saves what the window shows now; the path for a failure message.
    static std::string Shot(const TWizard& Wizard, const std::string& Name)
    {
        const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
        // Appended piece by piece: GCC 12 misreads a chain of string additions (-Wrestrict).
        std::string name = "E2E-Wizard-";
        name.append(test->name()).append("-").append(Name);
        std::replace(name.begin(), name.end(), '/', '-');
        std::string message = " (screen: ";
        message.append(Cl::SysUtils::Utf8FromWide(
            ScreenCapture::SaveScreenshot(Wizard.Capture(), Cl::SysUtils::WideFromUtf8(name))));
        return message.append(")");
    }

    // Closes the Success or Error page with its "Close" and waits for the exit code.
    static std::optional<DWORD> PressClose(const TWizard& Wizard)
    {
        const TWizardLayout& layout = Wizard.Layout();
        Wizard.ClickUntil(layout.Centre(layout.NextButton()), [&] { return !Wizard.Running(); });
        return Wizard.WaitForExit();
    }

    Cl::Handles::TComScope Com;
    TInstallation Installation;
    ScreenLock::TScreenLock Lock;
    ThemeSettings::TThemeSettings Theme{TAppTheme::Light, WizardAccent};
    const TPlaces Where = Places();
};

// The Welcome page's description as drawn: where its lines begin, and how many of its pixels are
// drawn at all and how many of them in the text's own colour.
struct TextMeasure {
    std::vector<int> LineTops;
    int Drawn = 0;
    int Solid = 0;
    double SolidShare() const { return Drawn ? static_cast<double>(Solid) / Drawn : 0; }
};

// Light theme: the text colour of the window's text boxes.
constexpr COLORREF TextColor = RGB(0x1A, 0x1B, 0x1B);

// A line of text is a band of rows of ink at least a few pixels high.
TextMeasure MeasureText(const TScreenImage& Shot, const RECT& Text, COLORREF Ground, int LineHeight)
{
    TextMeasure measure;
    int lineTop = -1;
    for (int y = Text.top; y <= Text.bottom; ++y) {
        const bool ink = y < Text.bottom && Shot.CountOtherThan(Ground, RECT{Text.left, y, Text.right, y + 1}, 60) > 0;
        if (ink && lineTop < 0)
            lineTop = y;
        if (!ink && lineTop >= 0) {
            if (y - lineTop >= LineHeight)
                measure.LineTops.push_back(lineTop);
            lineTop = -1;
        }
        if (y == Text.bottom)
            break;
        for (int x = Text.left; x < Text.right; ++x) {
            const COLORREF color = Shot.Pixel(x, y);
            if (!ScreenCapture::ColorsNear(color, Ground, 8)) {
                ++measure.Drawn;
                measure.Solid += ScreenCapture::ColorsNear(color, TextColor, 40);
            }
        }
    }
    return measure;
}

TextMeasure MeasureDescription(const TScreenImage& Shot, const TWizardLayout& Layout, const TWizardView& View)
{
    // Inside the text box, clear of the focus frame along its edges (the box has the keyboard after
    // the slide).
    const RECT pages = Layout.Pages();
    const int inset = Layout.Scaled(8);
    const RECT text{pages.left + inset, pages.top + Layout.Scaled(80), pages.right - inset,
                    View.CheckBox.top - Layout.Scaled(10)};
    return MeasureText(Shot, text, View.Ground, Layout.Scaled(6));
}

// How much of a text is solid depends on the face's strokes as much as on the drawing: the same
// text drawn here by GDI straight at the window's size, face and colours is the measure for the
// window's.
TextMeasure MeasureDrawnHere(const TWizardLayout& Layout, COLORREF Ground)
{
    const std::wstring text = L"This application will help you uninstall this program from your computer and "
                              L"automatically remove any leftover files. To continue press uninstall.";
    const RECT pages = Layout.Pages();
    const int width = pages.right - pages.left - Layout.Scaled(10), height = Layout.Scaled(24) * 5;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Cl::Handles::TWindowDC screen(nullptr);
    Cl::Handles::TMemoryDC dc(CreateCompatibleDC(screen.Get()));
    void* bits = nullptr;
    Cl::Handles::TGdiObject bitmap(CreateDIBSection(dc.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    Cl::Handles::TGdiObject font(CreateFontW(Layout.Scaled(24), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                                             DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                             DEFAULT_PITCH, L"Segoe UI"));
    if (!bits)
        return {};
    Cl::Handles::TSelectObject selectBitmap(dc.Get(), bitmap.Get());
    Cl::Handles::TSelectObject selectFont(dc.Get(), font.Get());
    RECT area{0, 0, width, height};
    Cl::Handles::TGdiObject ground(CreateSolidBrush(Ground));
    FillRect(dc.Get(), &area, static_cast<HBRUSH>(ground.Get()));
    SetBkMode(dc.Get(), TRANSPARENT);
    SetTextColor(dc.Get(), TextColor);
    DrawTextW(dc.Get(), text.c_str(), static_cast<int>(text.size()), &area, DT_WORDBREAK | DT_NOPREFIX);
    GdiFlush();
    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    const TScreenImage image(width, height, std::vector<std::uint32_t>(pixels, pixels + width * height));
    return MeasureText(image, image.Bounds(), Ground, Layout.Scaled(6));
}

// The window as a person sees it at 96 and at 144 dpi.
class WizardAtDpi : public WizardScenario, public testing::WithParamInterface<int> {};

} // namespace

TEST_P(WizardAtDpi, WelcomeUninstallSuccessCloseRemovesEverythingAndEndsWithZero)
{
    Installation.Seed(TScope::PerUser);
    Installation.SeedNeighbours();
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    EXPECT_EQ(layout.Dpi(), ScreenDpi::TestDpi());
    EXPECT_EQ(wizard.Caption(), L"Quills Ondaline Uninstaller");
    RECT client{};
    GetClientRect(wizard.Window(), &client);
    EXPECT_EQ(client.right, layout.Client().cx);
    EXPECT_EQ(client.bottom, layout.Client().cy);
    EXPECT_EQ(wizard.TitleBarHeight(), layout.Scaled(22)) << "the title bar is as high as its panel";

    const TWizardView welcome = wizard.View();
    ScreenCapture::SaveScreenshot(wizard.CaptureWithFrame(), L"E2E-Wizard-welcome-" + std::to_wstring(layout.Dpi()));
    // The description's text is laid out and drawn for the window's dpi: its lines 24 pixels apart at
    // 96 dpi and 36 at 144, and crisp: as many of its pixels of the text's own colour as when GDI
    // draws it at that size, where a picture of smaller text stretched to the size would have
    // blurred them into the ground.
    const TextMeasure text = MeasureDescription(wizard.Capture(), layout, welcome);
    ASSERT_GE(text.LineTops.size(), 3u) << Shot(wizard, "description");
    for (size_t i = 1; i < text.LineTops.size(); ++i)
        EXPECT_NEAR(text.LineTops[i] - text.LineTops[i - 1], layout.Scaled(24), 1) << "line " << i;
    const TextMeasure drawnHere = MeasureDrawnHere(layout, welcome.Ground);
    ASSERT_GT(drawnHere.Solid, 0);
    EXPECT_GT(text.SolidShare(), drawnHere.SolidShare() * 0.8)
        << text.Solid << " of " << text.Drawn << " pixels of text solid, drawn here " << drawnHere.Solid << " of "
        << drawnHere.Drawn;
    EXPECT_TRUE(welcome.NextShown);
    EXPECT_TRUE(welcome.CheckBoxShown) << "the data folder exists";
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser)) << "nothing goes before the user asks";

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall)) << Shot(wizard, "no-uninstall-page");
    EXPECT_FALSE(wizard.View().NextShown) << "the Uninstall page has no Next button";
    const TUninstallRun run = WatchUninstall(wizard);
    // The tick that sets 100 also slides the Success page in over the bar, which is covered on its
    // way there.
    EXPECT_TRUE(ShowsTheStepValues(run, {33.3, 66.7}, 100)) << run.Timeline;
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    EXPECT_TRUE(wizard.View().NextShown);

    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(TInstallation::NeighboursIntact());
    EXPECT_TRUE(Exists(Where.VendorFolder)) << "the vendor folder holds another product";
}

INSTANTIATE_TEST_SUITE_P(Dpi96, WizardAtDpi, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, WizardAtDpi, testing::Values(144));

TEST_F(WizardScenario, ClearingTheDataBoxKeepsTheDataFolder)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    ASSERT_TRUE(wizard.View().CheckBoxTicked) << "ticked at first" << Shot(wizard, "box");

    const POINT box = layout.Centre(wizard.View().CheckBox);
    ASSERT_TRUE(wizard.ClickUntil(box, [&] {
        SyntheticInput::MoveTo(wizard.Window(), layout.GroundSpot());
        return wizard.WaitForView([](const TWizardView& view) { return !view.CheckBoxTicked; }, 1000).has_value();
    })) << Shot(wizard, "box-still-ticked");
    EXPECT_TRUE(wizard.View().CheckBoxShown);

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
    const TUninstallRun run = WatchUninstall(wizard);
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser, /*dataToo*/ false))
        << "left:" << TInstallation::Leftovers(TScope::PerUser);
    for (const std::wstring& file : TInstallation::DataFiles())
        EXPECT_TRUE(Exists(Where.DataFolder + L"\\" + file)) << Cl::SysUtils::Utf8FromWide(file);
}

TEST_F(WizardScenario, WithoutADataFolderTheBoxIsHiddenAndTheUninstallSucceeds)
{
    Installation.Seed(TScope::PerUser);
    RemoveTree(Where.DataFolder);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    EXPECT_FALSE(wizard.View().CheckBoxShown) << Shot(wizard, "box");

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
    const TUninstallRun run = WatchUninstall(wizard);
    EXPECT_TRUE(ShowsTheStepValues(run, {33.3, 66.7}, 100)) << run.Timeline;
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
}

TEST_F(WizardScenario, ARunningApplicationHoldsTheProcessesPageUntilTerminateAllHasEndedIt)
{
    Installation.Seed(TScope::PerUser);
    TRunningApplication application(TInstallation::InstallFolder(TScope::PerUser));
    ASSERT_TRUE(application.Started());
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Processes)) << Shot(wizard, "no-processes-page");
    TWizardView view = wizard.WaitForPage(TPage::Processes);
    EXPECT_TRUE(view.NextShown);
    // One line in the list: the executable's name.
    const TScreenImage shot = wizard.Capture();
    const RECT names = shot.InkBounds(view.Ground, layout.ProcessList(), 60);
    EXPECT_GT(names.right - names.left, layout.Scaled(40)) << "the list names the program" << Shot(wizard, "list");
    EXPECT_LT(names.bottom - names.top, layout.Scaled(40)) << "one line" << Shot(wizard, "list");

    // "Next" stays while the application runs.
    wizard.Click(layout.Centre(layout.NextButton()));
    EXPECT_FALSE(wizard.WaitForView([](const TWizardView& v) { return v.Page != TPage::Processes; }, 2500))
        << Shot(wizard, "left-processes");
    EXPECT_TRUE(application.Running());
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));

    ASSERT_TRUE(wizard.ClickUntil(layout.Centre(layout.TerminateButton()), [&] { return !application.Running(); }))
        << "\"Terminate All\" did not end the application";
    EXPECT_EQ(wizard.View().Page, TPage::Processes) << "the page stays until Next";

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall)) << Shot(wizard, "no-uninstall-page");
    const TUninstallRun run = WatchUninstall(wizard);
    EXPECT_TRUE(ShowsTheStepValues(run, {33.3, 66.7}, 100)) << run.Timeline;
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
}

TEST_F(WizardScenario, StartWithAutoCloseOpensOnTheUninstallPageAndClosesItselfWithZero)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard(L"-start -auto-close");
    ASSERT_TRUE(wizard.Started());
    ASSERT_NE(wizard.WaitForWindow(), nullptr);
    // The first page the screen shows is the Uninstall page; the Welcome page never comes.
    const auto first = wizard.WaitForView([](const TWizardView& view) { return view.Page != TPage::Unknown; });
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Page, TPage::Uninstall) << Shot(wizard, "first-page");
    const TUninstallRun run = WatchUninstall(wizard);
    EXPECT_TRUE(ShowsTheStepValues(run, {33.3, 66.7}, 100)) << run.Timeline;
    // Nobody clicks: the window closes by itself.
    EXPECT_EQ(wizard.WaitForExit(), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
}

namespace {

// How a person closes the window before uninstalling.
enum class TCloseWay { CloseBox, Escape, AltF4 };

const char* WayName(TCloseWay Way)
{
    switch (Way) {
    case TCloseWay::CloseBox:
        return "CloseBox";
    case TCloseWay::Escape:
        return "Escape";
    case TCloseWay::AltF4:
        break;
    }
    return "AltF4";
}

void PrintTo(TCloseWay Way, std::ostream* Stream)
{
    *Stream << WayName(Way);
}

class WizardClosedOnWelcome : public WizardScenario, public testing::WithParamInterface<TCloseWay> {};

} // namespace

TEST_P(WizardClosedOnWelcome, EndsWithOneAndRemovesNothing)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    if (GetParam() == TCloseWay::CloseBox) {
        const POINT close = layout.Centre(layout.CloseBox());
        POINT screen = SyntheticInput::ScreenPoint(wizard.Window(), close);
        EXPECT_EQ(SendMessageW(wizard.Window(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)), HTCLOSE)
            << "the close box is where the title bar draws it";
        wizard.ClickUntil(close, [&] { return !wizard.Running(); });
    } else {
        for (int attempt = 0; attempt < 3 && wizard.Running(); ++attempt) {
            if (GetParam() == TCloseWay::Escape)
                wizard.PressKey(VK_ESCAPE);
            else
                wizard.PressKey(VK_F4, {VK_MENU});
            MessagePump::PumpUntil([&] { return !wizard.Running(); }, 4000);
        }
    }
    EXPECT_EQ(wizard.WaitForExit(), Exited(1));
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
}

INSTANTIATE_TEST_SUITE_P(Way, WizardClosedOnWelcome,
                         testing::Values(TCloseWay::CloseBox, TCloseWay::Escape, TCloseWay::AltF4),
                         [](const testing::TestParamInfo<TCloseWay>& info) { return WayName(info.param); });

TEST_F(WizardScenario, ClosingWhileTheStepsRunEndsWithOneAndStopsWhereItStood)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
    // Step 1 has run once the desktop shortcut is gone; step 3, the record, comes 1.5 s later.
    ASSERT_TRUE(WaitFor(10, [&] { return !Exists(Where.DesktopShortcut); }));
    wizard.ClickUntil(layout.Centre(layout.CloseBox()), [&] { return !wizard.Running(); });
    EXPECT_EQ(wizard.WaitForExit(), Exited(1));

    const std::string left = TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, UninstallKey)) << "step 3 never ran";
    EXPECT_FALSE(Exists(Where.DesktopShortcut));
    Sleep(2000); // longer than two more steps would take
    EXPECT_EQ(TInstallation::Leftovers(TScope::PerUser), left) << "nothing goes on after the window has closed";
}

TEST_F(WizardScenario, AFailingStep2ShowsTheErrorPageWithTheBarAt67AndTheRecordStillGoes)
{
    // A record whose folder is the user's documents: the folder guard refuses it, step 2 fails.
    const std::wstring documents = KnownFolder(FOLDERID_Documents);
    Installation.Seed(TScope::PerUser, documents + L"\\");
    const std::wstring letter = documents + L"\\letter to the bank.txt";
    WriteFile(letter, "Dear Sir or Madam");
    TWizard wizard;
    Open(wizard, TPage::Welcome);

    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
    const TUninstallRun run = WatchUninstall(wizard);
    // The tick that sets 67 finds the failure and slides the Error page in over the bar at once: the
    // bar is covered on its way to 67 and never heads further.
    EXPECT_TRUE(ShowsTheStepValues(run, {33.3}, 66.7)) << run.Timeline;
    EXPECT_LT(run.Last, 67.5) << "the bar stops at 67";
    ASSERT_EQ(run.After, TPage::Error) << Shot(wizard, "after-uninstall");
    EXPECT_TRUE(wizard.View().NextShown);
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, UninstallKey)) << "step 3 runs after the failed step";
    EXPECT_FALSE(Exists(Where.DesktopShortcut));
    EXPECT_TRUE(Exists(letter));
    for (const std::wstring& file : TInstallation::DataFiles())
        EXPECT_TRUE(Exists(Where.DataFolder + L"\\" + file)) << "the failed step ended before the data folder";

    EXPECT_EQ(PressClose(wizard), Exited(1));
    DeleteFileW(letter.c_str());
}

namespace {

// Clicks Point again and again early in a slide: from the moment the screen shows the Next button
// drawn disabled (the slide has begun) for the first part of the slide's half second, well before
// its end, when the button is enabled again. The number of clicks.
int ClickEarlyInTheSlide(const TWizard& Wizard, POINT Point)
{
    if (!Wizard.WaitForView([](const TWizardView& view) { return view.NextShown && !view.NextEnabled; }, 10000))
        return 0;
    int clicks = 0;
    const ULONGLONG began = GetTickCount64();
    while (GetTickCount64() - began < SlideMs * 3 / 10) {
        Wizard.Click(Point);
        ++clicks;
        MessagePump::PumpFor(30);
    }
    return clicks;
}

} // namespace

TEST_F(WizardScenario, ClicksOnTheNextButtonWhileAPageSlidesInDoNothing)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    ASSERT_TRUE(wizard.Started());
    ASSERT_NE(wizard.WaitForWindow(), nullptr);
    const TWizardLayout& layout = wizard.Layout();
    const POINT next = layout.Centre(layout.NextButton());

    // The Welcome page slides in as the window opens: "Uninstall" is clicked meanwhile.
    EXPECT_GT(ClickEarlyInTheSlide(wizard, next), 0) << "the button was on the screen, disabled, during the slide";
    ASSERT_EQ(wizard.WaitForPage(TPage::Welcome).Page, TPage::Welcome);
    EXPECT_FALSE(wizard.WaitForView([](const TWizardView& v) { return v.Page != TPage::Welcome; }, 1500))
        << Shot(wizard, "left-welcome");
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));

    // The same for "Close" while the Success page slides in over the Uninstall page.
    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
    EXPECT_GT(ClickEarlyInTheSlide(wizard, next), 0) << "\"Close\" was on the screen, disabled, during the slide";
    EXPECT_EQ(wizard.WaitForPage(TPage::Success).Page, TPage::Success);
    EXPECT_TRUE(wizard.Running()) << "\"Close\" closed the window while the page still slid in";
    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser)) << "left:" << TInstallation::Leftovers(TScope::PerUser);
}

namespace {

int Brightness(COLORREF color)
{
    return (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
}

// The colour of one screen pixel, read again and again as fast as the screen allows, until Done
// holds for a colour or TimeoutMs has passed: every colour seen, in order, each once.
std::vector<COLORREF> WatchPixel(POINT Screen, const std::function<bool(COLORREF)>& Done, DWORD TimeoutMs)
{
    std::vector<COLORREF> seen;
    Cl::Handles::TWindowDC screen(nullptr);
    const ULONGLONG until = GetTickCount64() + TimeoutMs;
    while (GetTickCount64() < until) {
        const COLORREF color = GetPixel(screen.Get(), Screen.x, Screen.y);
        if (seen.empty() || seen.back() != color)
            seen.push_back(color);
        if (Done(color))
            break;
    }
    return seen;
}

} // namespace

TEST_F(WizardScenario, TheDarkThemeDrawsTheWindowDarkWithLightText)
{
    Theme.SetTheme(TAppTheme::Dark);
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    const TWizardView view = wizard.View();
    EXPECT_LT(Brightness(view.Ground), 64) << ScreenCapture::ColorText(view.Ground);
    // The description's text is lighter than the ground it stands on.
    const TScreenImage shot = wizard.Capture();
    const RECT text = layout.OnPage(5, 80, 448, 75);
    int lighter = 0, darker = 0;
    for (int y = text.top; y < text.bottom; ++y)
        for (int x = text.left; x < text.right; ++x) {
            const int b = Brightness(shot.Pixel(x, y));
            lighter += b > Brightness(view.Ground) + 60;
            darker += b < Brightness(view.Ground) - 20;
        }
    EXPECT_GT(lighter, 200) << Shot(wizard, "dark");
    EXPECT_EQ(darker, 0);
    EXPECT_TRUE(view.CheckBoxTicked);
    wizard.PressKey(VK_F4, {VK_MENU});
    EXPECT_EQ(wizard.WaitForExit(), Exited(1));
}

TEST_F(WizardScenario, ASwitchOfTheThemeWhileOpenFadesTheWindowToIt)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    const TWizardLayout& layout = wizard.Layout();
    const COLORREF light = wizard.View().Ground;
    ASSERT_GT(Brightness(light), 160) << ScreenCapture::ColorText(light);

    // The theme manager polls the setting; the window then fades from the old ground to the new.
    const POINT spot = SyntheticInput::ScreenPoint(wizard.Window(), layout.GroundSpot());
    Theme.SetTheme(TAppTheme::Dark);
    const std::vector<COLORREF> seen = WatchPixel(
        spot, [](COLORREF color) { return Brightness(color) < 64; }, 5000);
    ASSERT_FALSE(seen.empty());
    EXPECT_LT(Brightness(seen.back()), 64) << "the window turned dark";
    const auto between = std::count_if(seen.begin(), seen.end(), [&](COLORREF color) {
        return Brightness(color) < Brightness(light) - 8 && Brightness(color) > Brightness(seen.back()) + 8;
    });
    std::string colours;
    for (COLORREF color : seen)
        colours.append(" ").append(ScreenCapture::ColorText(color));
    EXPECT_GT(between, 0) << "no colour between the light and the dark ground: the change did not fade; seen:"
                          << colours;

    // And back: the page stays the same page, drawn in the other theme.
    EXPECT_EQ(wizard.WaitForPage(TPage::Welcome).Page, TPage::Welcome) << Shot(wizard, "dark");
    Theme.SetTheme(TAppTheme::Light);
    EXPECT_TRUE(WatchPixel(
                    spot, [&](COLORREF color) { return ScreenCapture::ColorsNear(color, light, 2); }, 5000)
                    .size() > 1);
    EXPECT_EQ(wizard.WaitForPage(TPage::Welcome).Page, TPage::Welcome) << Shot(wizard, "light-again");
    wizard.PressKey(VK_F4, {VK_MENU});
    EXPECT_EQ(wizard.WaitForExit(), Exited(1));
    EXPECT_TRUE(TInstallation::Intact(TScope::PerUser));
}

namespace {

// The documentation's pictures of every page, in the light and the dark theme, taken from the
// screen (tools/docs-screenshots.sh copies build/screenshots/Docs-wizard-*.png into docs/).
class WizardScreenshots : public WizardScenario, public testing::WithParamInterface<bool> {
protected:
    TAppTheme ShotTheme() const { return GetParam() ? TAppTheme::Dark : TAppTheme::Light; }
    std::wstring ThemeName() const { return GetParam() ? L"dark" : L"light"; }

    // Saves the whole window, frame and all, once Page has come to rest.
    void SavePage(const TWizard& Wizard, TPage Page, const std::wstring& Name)
    {
        ASSERT_EQ(Wizard.WaitForPage(Page).Page, Page) << Shot(Wizard, "not-" + std::string(PageName(Page)));
        const std::wstring path =
            ScreenCapture::SaveScreenshot(Wizard.CaptureWithFrame(), L"Docs-wizard-" + Name + L"-" + ThemeName());
        EXPECT_FALSE(path.empty());
    }
};

} // namespace

TEST_P(WizardScreenshots, EveryPage)
{
    Theme.SetTheme(ShotTheme());
    {
        Installation.Seed(TScope::PerUser);
        TRunningApplication application(TInstallation::InstallFolder(TScope::PerUser));
        TWizard wizard;
        Open(wizard, TPage::Welcome);
        const TWizardLayout& layout = wizard.Layout();
        // The pointer away from the buttons, so none is drawn hovered.
        SyntheticInput::MoveTo(wizard.Window(), layout.GroundSpot());
        SavePage(wizard, TPage::Welcome, L"welcome");
        ASSERT_TRUE(wizard.PressNextUntil(TPage::Processes));
        SyntheticInput::MoveTo(wizard.Window(), layout.GroundSpot());
        SavePage(wizard, TPage::Processes, L"processes");
        ASSERT_TRUE(wizard.ClickUntil(layout.Centre(layout.TerminateButton()), [&] { return !application.Running(); }));
        ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall));
        SyntheticInput::MoveTo(wizard.Window(), layout.GroundSpot());
        // On its way: at the first step's value, a third along.
        ASSERT_TRUE(wizard.WaitForView([](const TWizardView& view) {
            return view.Page == TPage::Uninstall && view.Progress && std::abs(*view.Progress - 33.3) < 1;
        })) << Shot(wizard, "bar");
        ScreenCapture::SaveScreenshot(wizard.CaptureWithFrame(), L"Docs-wizard-uninstall-" + ThemeName());
        SavePage(wizard, TPage::Success, L"success");
        EXPECT_EQ(PressClose(wizard), Exited(0));
    }
    {
        const std::wstring documents = KnownFolder(FOLDERID_Documents);
        Installation.Seed(TScope::PerUser, documents + L"\\");
        TWizard wizard(L"-start");
        ASSERT_TRUE(wizard.Started());
        ASSERT_NE(wizard.WaitForWindow(), nullptr);
        SyntheticInput::MoveTo(wizard.Window(), wizard.Layout().GroundSpot());
        SavePage(wizard, TPage::Error, L"error");
        EXPECT_EQ(PressClose(wizard), Exited(1));
    }
}

INSTANTIATE_TEST_SUITE_P(Theme, WizardScreenshots, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

// Started from the installation folder by "cmd /c" (as a batch file or a tool that waits for a
// double-click uninstall starts it), the uninstaller waits for its copy's window, and the caller
// gets the window's exit code once the uninstall is over.
TEST_F(WizardScenario, FromTheInstallationFolderTheCallerGetsTheWindowsExitCode)
{
    Installation.Seed(TScope::PerUser);
    const std::wstring inside = TInstallation::InstallFolder(TScope::PerUser) + L"uninstaller.exe";
    ASSERT_TRUE(CopyFileW(UninstallerPath().c_str(), inside.c_str(), FALSE));
    const std::vector<std::wstring> temp = FolderEntries(TempFolder());
    TWizard wizard(L"", inside, TStart::ThroughCmd);
    Open(wizard, TPage::Welcome);
    ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall)) << Shot(wizard, "no-uninstall-page");
    const TUninstallRun run = WatchUninstall(wizard);
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    EXPECT_TRUE(wizard.Running()) << "the caller still waits";
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser))
        << "the folder goes while the first uninstaller waits; left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_EQ(PressClose(wizard), Exited(0));
    EXPECT_TRUE(WaitFor(70, [&] { return NothingAddedTo(TempFolder(), temp); }));
}

TEST_F(WizardScenario, StartWithAutoCloseAndKeepAppDataKeepsTheDataFolder)
{
    for (const bool throughProcesses : {false, true}) {
        SCOPED_TRACE(throughProcesses ? "through the Processes page" : "straight to the Uninstall page");
        Installation.Seed(TScope::PerUser);
        std::optional<TRunningApplication> application;
        if (throughProcesses) {
            application.emplace(TInstallation::InstallFolder(TScope::PerUser));
            ASSERT_TRUE(application->Started());
        }
        TWizard wizard(L"-start -auto-close -keep-app-data");
        ASSERT_TRUE(wizard.Started());
        ASSERT_NE(wizard.WaitForWindow(), nullptr);
        if (throughProcesses) {
            ASSERT_EQ(wizard.WaitForPage(TPage::Processes).Page, TPage::Processes) << Shot(wizard, "first-page");
            const TWizardLayout& layout = wizard.Layout();
            ASSERT_TRUE(
                wizard.ClickUntil(layout.Centre(layout.TerminateButton()), [&] { return !application->Running(); }));
            ASSERT_TRUE(wizard.PressNextUntil(TPage::Uninstall)) << Shot(wizard, "no-uninstall-page");
        }
        EXPECT_EQ(wizard.WaitForExit(), Exited(0));
        EXPECT_TRUE(TInstallation::Removed(TScope::PerUser, /*dataToo*/ false))
            << "left:" << TInstallation::Leftovers(TScope::PerUser);
        for (const std::wstring& file : TInstallation::DataFiles())
            EXPECT_TRUE(Exists(Where.DataFolder + L"\\" + file)) << Cl::SysUtils::Utf8FromWide(file);
        ASSERT_TRUE(WaitForUninstallers(60));
        TInstallation::Clean();
    }
}

// By keyboard: the check box cleared with the space bar, then Enter alone on every page.
TEST_F(WizardScenario, TheWholeUninstallByKeyboardWithEnterOnEveryPage)
{
    Installation.Seed(TScope::PerUser);
    TWizard wizard;
    Open(wizard, TPage::Welcome);
    for (int attempt = 0; attempt < 3 && wizard.View().CheckBoxTicked; ++attempt) {
        // From the description, the first control of the page, Tab reaches the box.
        wizard.PressKey(VK_TAB);
        MessagePump::PumpUntil([] { return false; }, 300);
        wizard.PressKey(VK_SPACE);
        wizard.WaitForView([](const TWizardView& view) { return !view.CheckBoxTicked; }, 2000);
    }
    ASSERT_FALSE(wizard.View().CheckBoxTicked) << Shot(wizard, "box-still-ticked");
    for (int attempt = 0; attempt < 3 && wizard.View().Page == TPage::Welcome; ++attempt) {
        wizard.PressKey(VK_RETURN);
        wizard.WaitForView([](const TWizardView& view) { return view.Page != TPage::Welcome; }, 4000);
    }
    const TUninstallRun run = WatchUninstall(wizard);
    ASSERT_EQ(run.After, TPage::Success) << Shot(wizard, "after-uninstall");
    for (int attempt = 0; attempt < 3 && wizard.Running(); ++attempt) {
        wizard.PressKey(VK_RETURN);
        MessagePump::PumpUntil([&] { return !wizard.Running(); }, 4000);
    }
    EXPECT_EQ(wizard.WaitForExit(), Exited(0));
    EXPECT_TRUE(TInstallation::Removed(TScope::PerUser, /*dataToo*/ false))
        << "left:" << TInstallation::Leftovers(TScope::PerUser);
    EXPECT_TRUE(Exists(Where.DataFolder)) << "the box was cleared by keyboard";
}
