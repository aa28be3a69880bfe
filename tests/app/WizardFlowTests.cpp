// The wizard's page flow in-process, on the screen: the real steps against a scratch installation,
// the real timer and slide, clicks and keys as real input, and the exit code the process would end
// with (the process seam records it instead).
#include "WizardHost.h"

#include "Cl.ExtCtrls.h"
#include "InputScript.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Dialogs.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Progress.h"
#include "Lumo.TextBox.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using namespace WizardHost;
using App::MainUnit::TUninstaller;
namespace Pages = App::MainUnit::Pages;

namespace {

// Drives a real uninstaller window on the screen against a scratch installation. A test sets the
// process-wide App state, calls Open, sends input or calls the window directly, then serves
// messages until a page is in place or the window has hidden. Steps, timer and slides advance
// while messages are served, so a check made without serving first would see the old state.
class WizardFlow : public testing::Test {
protected:
    void SetUp() override
    {
        // App's variables outlive a test, so they are reset before the installation fills in its
        // own details. What a test changes itself, such as AutoClose or RemoveProgramData, has to
        // be set after this and before Open.
        ResetProcessState();
        Installation.FillAppInfo();
    }
    // TearDown runs before the fixture's members are destroyed, so the window goes while the
    // framework and the scratch installation still exist.
    void TearDown() override { Wizard.reset(); }

    // Opens the window on StartPage and waits until that page is in place.
    void Open(std::uint8_t Page = Pages::Welcome)
    {
        // Set before the window is made and shown, because it decides which page the window opens
        // on.
        App::StartPage = Page;
        Wizard = std::make_unique<TWizard>();
        ASSERT_TRUE(Wizard->Held()) << "another test holds the screen";
        Wizard->Show();
        // Real key presses go to the foreground window, so the window must be brought there first.
        // The page may still be sliding in on return: tests that need it in place call WaitForPage
        // next, while the slide tests depend on catching it in motion.
        ASSERT_TRUE(SyntheticInput::BringToForeground(Wizard->Window->Handle()));
    }
    TUninstaller* Window() const { return Wizard->Window; }
    template <class T> T* Named(const wchar_t* Name) const { return Window()->Control<T>(Name); }

    // A real click in the middle of a windowed control.
    void ClickOn(Cl::Controls::TWinControl* Control)
    {
        // The point is relative to the control: one 120 wide and 32 high is clicked at (60, 16).
        // ASSERT_TRUE returns without a value when it fails, so the helpers using it have to
        // return void.
        ASSERT_TRUE(SyntheticInput::Click(Control->Handle(), POINT{Control->Width() / 2, Control->Height() / 2}));
    }

    // A click the window does not answer within a few seconds was lost on the way (other tests share
    // the display and its pointer): it goes again, three times at most.
    void ClickUntil(Cl::Controls::TWinControl* Control, const std::function<bool()>& Answered)
    {
        // Answered is asked before a click is sent, so a late answer to the previous click
        // prevents a needless repeat. Three attempts of 3 seconds give about 9 seconds at worst.
        // Nothing is reported if no answer comes; callers check the outcome themselves.
        for (int attempt = 0; attempt < 3 && !Answered(); ++attempt) {
            ClickOn(Control);
            MessagePump::ServeUntil(Answered, 3000);
        }
    }

    bool RunUntilPage(std::uint8_t Page, DWORD TimeoutMs = 20000) { return Wizard->WaitForPage(Page, TimeoutMs); }
    const std::vector<int>& ProgressValues() const { return Wizard->ProgressValues(); }

    // Exactly one page shows, in place over the whole container: the current one.
    void ExpectOnlyPageShown(std::uint8_t Page)
    {
        // Relies on the page numbers running without gaps from Welcome to Error; a page numbered
        // outside that range would not be checked.
        for (std::uint8_t p = Pages::Welcome; p <= Pages::Error; ++p) {
            SCOPED_TRACE(testing::Message() << "page " << int(p));
            auto* page = Window()->PageControl(p);
            ASSERT_NE(page, nullptr);
            // Compared for the current page and the others alike, so a page left showing fails
            // just as a missing current page does.
            EXPECT_EQ(page->Visible(), p == Page);
            if (p == Page) {
                EXPECT_EQ(page->Align(), Cl::Controls::TAlign::alClient);
                // A page still on its way in would have another Left; 0 means that it has arrived.
                EXPECT_EQ(page->Left(), 0);
            }
        }
    }

    // Where the keyboard focus is, for failure messages.
    std::string FocusName() const
    {
        // GetFocus knows only the windows of the calling thread's input queue, so "nowhere" can
        // also mean that another program has the keyboard.
        const HWND focus = GetFocus();
        auto* active = Window()->ActiveControl();
        return "focus " +
               std::string(focus == Window()->Handle() ? "on the window"
                           : focus                     ? "elsewhere"
                                                       : "nowhere") +
               ", active control " + (active ? Cl::SysUtils::Utf8FromWide(active->Name()) : std::string("none"));
    }

    // Members are destroyed in reverse order of declaration: the window first, then the
    // installation, and the framework last. Keep this order when adding members.
    TFramework Framework;
    TScratchInstallation Installation;
    std::unique_ptr<TWizard> Wizard;
};

// The window's keyboard focus lies on a control of Page (or on the Next button).
bool FocusIsOn(TUninstaller* Window, std::uint8_t Page)
{
    // IsChild accepts controls nested at any depth but not the page itself, so focus resting on
    // the bare page counts as false, as does no focus at all. The Next button is compared
    // separately.
    const HWND focus = GetFocus();
    return focus && (IsChild(Window->PageControl(Page)->Handle(), focus) || focus == Window->NextButton()->Handle());
}

} // namespace

// Takes the plain path, with the option left ticked and no application running, from Welcome
// through all three steps to "Close".
TEST_F(WizardFlow, UninstallFromTheWelcomePageRemovesEverythingAndCloseEndsWithZero)
{
    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    EXPECT_EQ(Window()->Caption(), Installation.Name + L" Uninstaller");
    EXPECT_EQ(Named<Lumo::TextBox::FXTextBox>(L"Program_title")->Text(),
              L"Welcome to " + Installation.Name + L" uninstaller");
    auto* option = Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    EXPECT_TRUE(option->Visible());
    EXPECT_TRUE(option->Checked());
    EXPECT_TRUE(Window()->NextButton()->Visible());
    EXPECT_EQ(Window()->NextButton()->Text(), L"Uninstall");
    ExpectOnlyPageShown(Pages::Welcome);

    ClickOn(Window()->NextButton());
    // Stops at the Uninstall page in between because the button is hidden only while the steps
    // run; by the Success page it is back as "Close".
    ASSERT_TRUE(RunUntilPage(Pages::Uninstall, 15000));
    EXPECT_FALSE(Window()->NextButton()->Visible());
    ASSERT_TRUE(RunUntilPage(Pages::Success));
    // One value at the start and one after each of three steps, rounded to whole percents: 100/3
    // gives 33, 200/3 gives 67, and then 100.
    EXPECT_EQ(ProgressValues(), (std::vector<int>{0, 33, 67, 100}));
    // The index stands at 1 once the first step has run, so after the third step it has moved one
    // past the last step.
    EXPECT_EQ(App::StepIndex, 4);
    EXPECT_TRUE(App::UninstallSuccess);
    EXPECT_FALSE(App::UninstallError);
    // A stopped timer means that no further step can be started from the Success page.
    EXPECT_FALSE(Window()->Tick()->Enabled());
    EXPECT_TRUE(Installation.AllGone());
    EXPECT_EQ(Window()->NextButton()->Text(), L"Close");
    ExpectOnlyPageShown(Pages::Success);
    // The slide ended while the window had the keyboard: the focus went along to the new page.
    EXPECT_TRUE(FocusIsOn(Window(), Pages::Success)) << FocusName();

    ClickOn(Window()->NextButton());
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }));
    EXPECT_TRUE(App::Closing);
    EXPECT_EQ(App::ExitCode, 0);
}

TEST_F(WizardFlow, ClearingTheOptionKeepsTheDataFolder)
{
    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    // The click is real input and takes effect only as messages are served. The wait below keeps
    // Next from being clicked while the box is still ticked, which would start the uninstall with
    // the old choice.
    ClickOn(Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData"));
    ASSERT_TRUE(MessagePump::ServeUntil(
        [&] { return !Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData")->Checked(); }));
    ClickOn(Window()->NextButton());
    ASSERT_TRUE(RunUntilPage(Pages::Success));
    EXPECT_FALSE(App::AppInfo.RemoveProgramData);
    // The file inside the data folder is checked, not just the folder, so an emptied folder would
    // fail too.
    EXPECT_TRUE(Scratch::Exists(Installation.Data + L"\\settings\\user.json"));
    EXPECT_FALSE(Scratch::Exists(Installation.Install));
    EXPECT_FALSE(Installation.RecordExists());
}

TEST_F(WizardFlow, WithoutADataFolderTheOptionIsHiddenAndTheSwitchesChoiceStays)
{
    // Removed before the window opens, so that the Welcome page finds no data folder to offer.
    Scratch::RemoveTree(Installation.Data);
    // As -keep-app-data leaves it.
    App::AppInfo.RemoveProgramData = false;
    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    EXPECT_FALSE(Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData")->Visible());
    ClickOn(Window()->NextButton());
    ASSERT_TRUE(RunUntilPage(Pages::Success));
    // The flag was cleared before opening; a hidden box that wrote a tick back would turn it on
    // again.
    EXPECT_FALSE(App::AppInfo.RemoveProgramData);
    // Leaving the data alone does not drop a step: the same three steps report the same values.
    EXPECT_EQ(ProgressValues(), (std::vector<int>{0, 33, 67, 100}));
}

TEST_F(WizardFlow, StartWithAutoCloseRunsAtOnceShowsSuccessAndClosesWithZero)
{
    App::AutoClose = true;
    Open(Pages::Uninstall);
    // Waits for App::Closing and not for the Success page, since the window closes by itself with
    // no click. CurrentPage then shows that Success was reached before the close.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return App::Closing; }, 20000));
    EXPECT_EQ(App::CurrentPage, Pages::Success);
    EXPECT_FALSE(Window()->Visible());
    EXPECT_EQ(App::ExitCode, 0);
    EXPECT_TRUE(Installation.AllGone());
}

TEST_F(WizardFlow, ClosingOnTheWelcomePageEndsWithOneAndRemovesNothing)
{
    struct TWay {
        const char* Name;
        std::function<void(TUninstaller*)> Close;
    };
    // The close command is posted, not sent, so the lambda returns at once and the window handles
    // it when ServeUntil runs the message loop. The two key ways arrive as real input and need the
    // window in the foreground.
    const std::vector<TWay> ways{
        {"the close box", [](TUninstaller* w) { PostMessageW(w->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
        {"Escape", [](TUninstaller*) { SyntheticInput::PressKey(VK_ESCAPE); }},
        {"Alt+F4", [](TUninstaller*) { SyntheticInput::PressKey(VK_F4, {VK_MENU}); }},
    };
    for (const TWay& way : ways) {
        SCOPED_TRACE(way.Name);
        // Without a reset, Closing and ExitCode left by the previous way could satisfy the checks
        // of this one.
        ResetProcessState();
        Open();
        ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
        way.Close(Window());
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }, 5000));
        EXPECT_TRUE(App::Closing);
        EXPECT_EQ(App::ExitCode, 1);
        // Also the condition for the next round: the three ways share one scratch installation,
        // which works because none of them removes anything.
        EXPECT_TRUE(Installation.Intact());
        // Released here because assigning a new TWizard in Open would construct it before
        // destroying the old one, and two would then compete for the screen.
        Wizard.reset();
    }
}

TEST_F(WizardFlow, ClosingWhileTheStepsRunStopsWhereTheUninstallStood)
{
    Open(Pages::Uninstall);
    // Step 1 has run (the shortcut is gone); step 2 has not started yet.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return App::StepIndex == 1 && !Window()->StepRunning(); }));
    EXPECT_FALSE(Scratch::Exists(Installation.Shortcut));
    // Called directly, because a real click would arrive later and could find step 2 already
    // started.
    Window()->Close();
    EXPECT_FALSE(Window()->Visible());
    EXPECT_EQ(App::ExitCode, 1);
    // Three more ticks' time: nothing more happens.
    MessagePump::ServeFor(2500);
    // An unchanged index shows that no further step was started, and the files and the record
    // below confirm it.
    EXPECT_EQ(App::StepIndex, 1);
    EXPECT_TRUE(Scratch::Exists(Installation.Install + L"Ondaline.exe"));
    EXPECT_TRUE(Scratch::Exists(Installation.Data));
    EXPECT_TRUE(Installation.RecordExists());
}

TEST_F(WizardFlow, AFailingSecondStepShowsTheErrorPageAt67AndTheRecordIsStillDeleted)
{
    // A record naming the user's documents: the folder guard refuses it, and step 2 fails.
    const std::wstring documents = Scratch::KnownFolder(FOLDERID_Documents);
    // The process id keeps runs going on at the same time from sharing this file.
    const std::wstring keep = documents + L"\\Quills Ondaline wizard guard " + std::to_wstring(GetCurrentProcessId());
    Scratch::WriteFile(keep, "a letter");
    // Replaces the path that SetUp filled in, so it must come before Open starts the steps.
    App::AppInfo.InstallPath = documents + L"\\";
    Open(Pages::Uninstall);
    ASSERT_TRUE(RunUntilPage(Pages::Error));
    // Step 2 fails and the bar stops at 67, two steps of three; 100 is never reported, although
    // step 3 still runs and deletes the record.
    EXPECT_EQ(ProgressValues(), (std::vector<int>{0, 33, 67}));
    EXPECT_TRUE(App::UninstallError);
    EXPECT_FALSE(App::UninstallSuccess);
    EXPECT_TRUE(Scratch::Exists(keep));
    // The failed step stopped where it failed: the data folder stays; step 3 still ran.
    EXPECT_TRUE(Scratch::Exists(Installation.Data));
    EXPECT_FALSE(Installation.RecordExists());
    EXPECT_EQ(Window()->NextButton()->Text(), L"Close");
    ExpectOnlyPageShown(Pages::Error);
    ClickOn(Window()->NextButton());
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }));
    EXPECT_EQ(App::ExitCode, 1);
    // The file lies in the Documents folder, outside the scratch installation, so the test has to
    // delete it itself.
    DeleteFileW(keep.c_str());
}

TEST_F(WizardFlow, NextLeadsByThePagesTable)
{
    struct TRow {
        std::uint8_t From;
        std::uint8_t To;
        bool Closes;
    };
    // No process of the application runs here.
    for (const TRow& row : {TRow{Pages::Welcome, Pages::Uninstall, false},
                            {Pages::Processes, Pages::Uninstall, false},
                            {Pages::Uninstall, Pages::Success, false},
                            {Pages::Success, Pages::Stay, true},
                            {Pages::Error, Pages::Stay, true}}) {
        SCOPED_TRACE(testing::Message() << "from page " << int(row.From));
        ResetProcessState();
        // The window is only asked where Next would lead. No input is sent, so it need not be in
        // the foreground, and no start page has to slide into place.
        App::StartPage = Pages::Stay;
        Wizard = std::make_unique<TWizard>();
        Wizard->Show();
        // NextPage also acts: for Success and Error it returns Stay, sets AutoClose and hides the
        // window. The two checks below read those effects, so they must come after the call.
        EXPECT_EQ(Window()->NextPage(row.From), row.To);
        EXPECT_EQ(App::AutoClose, row.Closes);
        EXPECT_EQ(!Window()->Visible(), row.Closes);
        // The old window has to go before the next row makes its own.
        Wizard.reset();
    }
}

TEST_F(WizardFlow, ARunningApplicationShowsTheProcessesPageUntilItIsTerminated)
{
    // Started before the window opens, so that it is already running when Next looks for processes
    // of the application.
    Cl::Handles::TKernelHandle process = WizardHost::StartStandInApplication(Installation.Install);
    ASSERT_TRUE(process.Valid()) << "the test prefix lacks its timeout stand-in, or it did not start";
    const std::wstring name = Cl::SysUtils::ExtractFileName(App::AppInfo.ExeLocation);

    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    // A repeated click is harmless here, since the condition is asked again first and clicking
    // stops once the page has changed.
    ClickUntil(Window()->NextButton(), [] { return App::CurrentPage != Pages::Welcome; });
    ASSERT_TRUE(RunUntilPage(Pages::Processes, 15000));
    auto* names = Named<Lumo::Lists::FXLinearStringsList>(L"Process_Names");
    ASSERT_EQ(names->Items()->Count(), 1);
    EXPECT_EQ(names->Items()->Strings(0), name);
    EXPECT_EQ(Window()->NextButton()->Text(), L"Next");
    // With the timer off, the steps cannot begin behind the Processes page.
    EXPECT_FALSE(Window()->Tick()->Enabled());
    EXPECT_TRUE(FocusIsOn(Window(), Pages::Processes)) << FocusName();

    // Next stays while it runs.
    ClickOn(Window()->NextButton());
    // Gives a wrong move to another page time to show; checking at once would pass before the
    // click had been handled.
    MessagePump::ServeFor(700);
    EXPECT_TRUE(Wizard->Settled(Pages::Processes));
    EXPECT_EQ(WaitForSingleObject(process.Get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    // Asks the process handle with a zero timeout, so the check never blocks the message loop that
    // has to carry out the termination.
    const auto ended = [&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; };
    ClickUntil(Named<Lumo::Button::FXButton>(L"Navigation_Terminate"), ended);
    ASSERT_TRUE(MessagePump::ServeUntil(ended, 15000)) << "Terminate All did not end it";
    ClickUntil(Window()->NextButton(), [] { return App::CurrentPage != Pages::Processes; });
    ASSERT_TRUE(RunUntilPage(Pages::Uninstall, 15000));
    ASSERT_TRUE(RunUntilPage(Pages::Success));
    EXPECT_TRUE(Installation.AllGone());
    if (WaitForSingleObject(process.Get(), 0) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 0);
}

TEST_F(WizardFlow, AClickOnNextWhileAPageSlidesInDoesNothing)
{
    Open();
    auto* slide = Named<Lumo::Animation::Component::FXIntAnim>(L"PanelAnimate");
    // The Welcome page slides in since the window was made; hold it half-way.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->NextButton()->Enabled() && slide->Running(); }, 5000))
        << "the slide ended before it could be held";
    // Pausing makes the click fall inside the slide for certain; at normal speed the slide could
    // end before the click arrives.
    slide->SetPaused(true);
    ClickOn(Window()->NextButton());
    MessagePump::ServeFor(500);
    EXPECT_EQ(App::CurrentPage, Pages::Welcome);
    EXPECT_FALSE(Window()->Tick()->Enabled());
    slide->SetPaused(false);
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    // Time for a click that had been kept during the slide to take effect late; the page must
    // still be Welcome afterwards.
    MessagePump::ServeFor(300);
    EXPECT_EQ(App::CurrentPage, Pages::Welcome);
    EXPECT_TRUE(Installation.Intact());
}

TEST_F(WizardFlow, AWindowNotOnTheScreenEndsTheProcessWhenItCloses)
{
    App::StartPage = Pages::Stay;
    // Stands in for the end of the process: the exit request arrives as a TProcessEnded exception,
    // which carries the exit code and leaves the test running.
    TProcessSeamRecorder seam(L"", {});
    TUninstaller window(nullptr);
    bool canClose = true;
    try {
        // Called directly on a window that was never shown. The line after it is reached only if
        // the close query returns normally, which counts as a failure.
        window.FormCloseQuery(&window, canClose);
        ADD_FAILURE() << "the process did not end";
    } catch (const TProcessEnded& ended) {
        EXPECT_EQ(ended.ExitCode, 1u);
    }
    // Both values were set before the process end was requested, so they can still be read after
    // the exception.
    EXPECT_TRUE(canClose);
    EXPECT_TRUE(App::Closing);
}

TEST_F(WizardFlow, ASwitchToTheDarkThemeWhileOpenFadesTheWindowToItsColours)
{
    using Lumo::ThemeManager::ThemeManager;
    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    const Cl::Graphics::TColor light = Window()->Color();
    // The fade lets the window's messages run between its steps: a fast timer sees the colours it
    // passes through.
    std::vector<Cl::Graphics::TColor> seen;
    // Declared after the vector its handler writes to, so the timer is destroyed first.
    Cl::ExtCtrls::TTimer sampler(nullptr);
    sampler.SetInterval(5);
    sampler.SetOnTimer([&](Cl::Classes::TObject*) {
        // Only changes are stored, so a colour held over several 5 ms ticks appears once.
        if (seen.empty() || seen.back() != Window()->Color())
            seen.push_back(Window()->Color());
    });
    ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceDark);
    EXPECT_TRUE(ThemeManager->DarkTheme());
    const Cl::Graphics::TColor dark = ThemeManager->SystemColor->BackGround();
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Window()->Color() == dark; }));
    sampler.SetEnabled(false);
    EXPECT_NE(dark, light);
    // One colour that is neither the light nor the dark one is enough to prove a step in between.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](auto c) { return c != light && c != dark; }))
        << "the colour jumped to the new theme";
    // Checks the way back, and leaves the theme manager, which other tests share, on the light
    // theme.
    ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Window()->Color() == light; }));
}

TEST_F(WizardFlow, APageAskedForWhileAnotherSlidesInFollowsOnceThatOneIsInPlace)
{
    Open();
    auto* slide = Named<Lumo::Animation::Component::FXIntAnim>(L"PanelAnimate");
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return slide->Running(); }, 5000))
        << "the slide ended before it could be held";
    slide->SetPaused(true);
    // Asked for while the Welcome page is held part-way: the request has to be remembered, neither
    // dropped nor shown over the running slide.
    Window()->ShowPage(Pages::Error);
    EXPECT_TRUE(Window()->Sliding());
    EXPECT_FALSE(Window()->PageControl(Pages::Error)->Visible()) << "it waits for the running slide";
    slide->SetPaused(false);
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Error));
    ExpectOnlyPageShown(Pages::Error);
    // A page that had to wait must still get the full width of the container once it is in place.
    EXPECT_EQ(Window()->PageControl(Pages::Error)->Width(),
              Named<Lumo::Layouts::FXLayout>(L"Panels_Container")->Width());
}

// -keep-app-data (the switch clears RemoveProgramData) keeps the data folder whichever page the
// window opens on: the box shows the switch's choice from the start, and the Uninstall page takes it.
TEST_F(WizardFlow, KeepAppDataIsHonouredWhicheverPageComesFirst)
{
    for (const bool throughProcesses : {false, true}) {
        SCOPED_TRACE(throughProcesses ? "through the Processes page" : "straight to the Uninstall page");
        // The previous round's window goes before its files are written again. The first round
        // removes the installation, so the second needs the program and the data file back.
        Wizard.reset();
        Scratch::WriteFile(Installation.Install + L"Ondaline.exe");
        Scratch::WriteFile(Installation.Data + L"\\settings\\user.json");
        ResetProcessState();
        Installation.FillAppInfo();
        // Has to follow FillAppInfo, after which the option is on, as the Welcome test sees by its
        // ticked box.
        App::AppInfo.RemoveProgramData = false;
        App::AutoClose = true;
        Cl::Handles::TKernelHandle application;
        if (throughProcesses) {
            application = StartStandInApplication(Installation.Install);
            ASSERT_TRUE(application.Valid());
        }
        Open(Pages::Uninstall);
        // The box belongs to the Welcome page, which this run never shows, yet it must already
        // carry the switch's choice.
        EXPECT_FALSE(Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData")->Checked());
        if (throughProcesses) {
            ASSERT_TRUE(RunUntilPage(Pages::Processes));
            TerminateProcess(application.Get(), 0);
            // Next stays on the Processes page while the application runs, so its end is awaited
            // before the button is clicked.
            WaitForSingleObject(application.Get(), 5000);
            ClickUntil(Window()->NextButton(), [&] { return App::CurrentPage != Pages::Processes; });
        }
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return App::Closing; }, 20000));
        EXPECT_EQ(App::ExitCode, 0);
        EXPECT_FALSE(App::AppInfo.RemoveProgramData);
        EXPECT_TRUE(Scratch::Exists(Installation.Data + L"\\settings\\user.json"));
        EXPECT_FALSE(Scratch::Exists(Installation.Install));
        EXPECT_FALSE(Installation.RecordExists());
    }
}

// A step that fails with an error of the standard library (not the class library's own) fails the
// uninstall all the same.
TEST_F(WizardFlow, AStepThrowingAStandardErrorShowsTheErrorPageAndEndsWithOne)
{
    // SetStepWork returns the work that was in force. It is kept so that the replacement can pass
    // the other steps on to it.
    const App::TStepWork real = App::SetStepWork({});
    // The real work is captured by value, so the replacement stays valid wherever and whenever a
    // step calls it.
    App::SetStepWork([real](int Step) {
        if (Step == 1)
            throw std::runtime_error("the shell is gone");
        real(Step);
    });
    Open(Pages::Uninstall);
    // The result is kept in a variable so that the step work is put back before an assertion can
    // leave the test; a replacement left in place would fail the tests that follow.
    const bool errorPage = RunUntilPage(Pages::Error);
    App::SetStepWork({});
    ASSERT_TRUE(errorPage);
    EXPECT_TRUE(App::UninstallError);
    EXPECT_FALSE(App::UninstallSuccess);
    ClickOn(Window()->NextButton());
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }));
    EXPECT_EQ(App::ExitCode, 1);
}

// Enter presses the Next button as a dialog's default button, wherever the focus is, except on
// another button, which takes Enter itself.
TEST_F(WizardFlow, EnterPressesNextUnlessTheFocusIsOnAnotherButton)
{
    Cl::Handles::TKernelHandle application = StartStandInApplication(Installation.Install);
    ASSERT_TRUE(application.Valid());
    // Enter on Control: a key lost on the way (other tests share the display) goes again, three
    // times at most, while the window has not answered it.
    auto enterOn = [&](Cl::Controls::TWinControl* Control, const std::function<bool()>& Answered, DWORD EachMs) {
        for (int attempt = 0; attempt < 3 && !Answered(); ++attempt) {
            // Foreground and active control are set anew for every attempt, as another program may
            // have taken the keyboard since the last one.
            SyntheticInput::BringToForeground(Window()->Handle());
            Window()->SetActiveControl(Control);
            MessagePump::ServeFor(100);
            SyntheticInput::PressKey(VK_RETURN);
            MessagePump::ServeUntil(Answered, EachMs);
        }
        // Asked once more at the end, so an answer to the third key press still counts.
        return Answered();
    };
    Open();
    ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    auto* option = Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    ASSERT_TRUE(enterOn(
        option, [] { return App::CurrentPage != Pages::Welcome; }, 4000))
        << "Enter on the check box";
    ASSERT_TRUE(RunUntilPage(Pages::Processes, 15000));
    EXPECT_TRUE(option->Checked()) << "Enter presses Next; it does not tick the box";

    auto* terminate = Named<Lumo::Button::FXButton>(L"Navigation_Terminate");
    EXPECT_TRUE(enterOn(
        terminate, [&] { return WaitForSingleObject(application.Get(), 0) == WAIT_OBJECT_0; }, 10000))
        << "Enter on \"Terminate All\" presses that button";
    // Enter on "Terminate All" must reach that button alone; had it pressed Next as well, the page
    // would have changed.
    EXPECT_EQ(App::CurrentPage, Pages::Processes);

    ASSERT_TRUE(enterOn(
        Named<Lumo::TextBox::FXTextBox>(L"FXTextBox10"), [] { return App::CurrentPage != Pages::Processes; }, 4000))
        << "Enter on the Processes page's text";
    ASSERT_TRUE(RunUntilPage(Pages::Success, 20000));
    EXPECT_TRUE(FocusIsOn(Window(), Pages::Success)) << FocusName();
    // Takes whichever control the slide left active, so Enter is tried from where a user would
    // really be.
    auto* text = dynamic_cast<Cl::Controls::TWinControl*>(Window()->ActiveControl());
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(enterOn(
        text, [&] { return !Window()->Visible(); }, 4000))
        << "Enter on the Success page closes";
    EXPECT_EQ(App::ExitCode, 0);
    EXPECT_TRUE(Installation.AllGone());
}

// ---- "Halt" in the error dialog ------------------------------------------------------------------

namespace {

// The framework dialog of this thread on the screen now: the error dialog or its confirmation.
Lumo::Dialogs::FXDialogComponentForm* ShownDialog()
{
    // Searches from the end of the form list, so with both dialogs visible the later one is
    // returned. Callers tell them apart by looking for the button they need.
    for (int i = Cl::Forms::Screen->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<Lumo::Dialogs::FXDialogComponentForm*>(Cl::Forms::Screen->Forms(i)))
            if (form->Visible() && form->HandleAllocated() && IsWindowVisible(form->Handle()))
                return form;
    return nullptr;
}

// Looks only at components the form owns directly and compares the whole caption. Returns null if
// none matches, so the script waits for a button before clicking it.
Lumo::Button::FXButton* ButtonNamed(Lumo::Dialogs::FXDialogComponentForm* Form, const std::wstring& Text)
{
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<Lumo::Button::FXButton*>(Form->Components(i)))
            if (button->Text() == Text)
                return button;
    return nullptr;
}

// Raises an error from a class-library timer handler once, as a fault in an event handler would:
// the loop hands it to the framework's error dialog.
class TFailingTimer {
public:
    TFailingTimer()
    {
        FTimer.SetInterval(50);
        FTimer.SetOnTimer([this](Cl::Classes::TObject*) {
            // Switched off before throwing: the error dialog serves messages too, and a timer
            // still running would raise another error every 50 ms.
            FTimer.SetEnabled(false);
            throw Cl::SysUtils::Exception(L"An error nobody handled");
        });
        FTimer.SetEnabled(true);
    }

private:
    Cl::ExtCtrls::TTimer FTimer{nullptr};
};

// Tells the child process which case to play: "after" means after a finished uninstall, another
// non-empty value means before it, and without it the child test skips itself.
constexpr const wchar_t* HaltWhenVariable = L"WIZARD_HALT_WHEN";
constexpr const char* HaltMarker = "[ CHILD    ] confirming Halt";

} // namespace

// The child's part of the test below, in a process of its own, which the halt ends: the window
// shows Welcome (before any uninstall) or Success (after a whole one), an error reaches the message
// loop, and the error dialog's "Halt" is pressed and confirmed. Coming back at all is a failure.
TEST(WizardHaltChild, DISABLED_HaltsFromTheErrorDialog)
{
    const std::wstring when = Scratch::Environment(HaltWhenVariable);
    if (when.empty())
        GTEST_SKIP() << "run by HaltInTheErrorDialogEndsWithOneUnlessTheUninstallSucceeded";
    const bool after = when == L"after";
    // As start-up wires it.
    App::HaltWithHaltExitCode();
    ResetProcessState();
    TFramework framework;
    // Held by pointer so that the script can remove it just before the halt; ending the process
    // does not run the destructors of this function's locals.
    auto installation = std::make_unique<TScratchInstallation>();
    installation->FillAppInfo();
    App::StartPage = after ? Pages::Uninstall : Pages::Welcome;
    TWizard wizard;
    if (!wizard.Held())
        std::exit(8);
    wizard.Show();
    // Exit code 8 means that the starting situation was not reached. It differs from the 0 and 1
    // that a halt gives, so the parent cannot mistake it for a result.
    if (!wizard.WaitForPage(after ? Pages::Success : Pages::Welcome, 30000) || App::UninstallSuccess != after)
        std::exit(8);

    Lumo::Dialogs::FXDialogComponentForm* form = nullptr;
    // Conditions and actions alternate: wait for "Halt", click it, wait for "Yes", then clean up
    // and click it. Each condition stores the dialog it found in form, which the action after it
    // uses.
    InputScript::TInputScript script({[&] {
                                          form = ShownDialog();
                                          return form && ButtonNamed(form, L"Halt");
                                      },
                                      InputScript::Step([&] { ButtonNamed(form, L"Halt")->Click(); }),
                                      [&] {
                                          form = ShownDialog();
                                          return form && ButtonNamed(form, L"Yes");
                                      },
                                      InputScript::Step([&] {
                                          // Nothing of the scratch installation may outlive the halt.
                                          installation.reset();
                                          std::printf("%s\n", HaltMarker);
                                          // Output to a file is buffered, so it is flushed before
                                          // the click that ends the process; otherwise the marker
                                          // could be lost.
                                          std::fflush(stdout);
                                          ButtonNamed(form, L"Yes")->Click();
                                      })});
    TFailingTimer failing;
    MessagePump::ServeUntil([&] { return script.Done() && !ShownDialog(); }, 30000);
    // Reached only if the halt did not end the process; 9 matches neither expected exit code.
    std::exit(9);
}

// Whether the uninstall had succeeded when the error came, and the exit code a halt then gives.
class WizardHalt : public testing::TestWithParam<std::pair<const wchar_t*, DWORD>> {};

// Starts this same test program again with only the child test selected, collects its output in a
// file, and judges the halt by exit code and output together.
TEST_P(WizardHalt, HaltInTheErrorDialogEndsWithOneUnlessTheUninstallSucceeded)
{
    wchar_t self[MAX_PATH + 1] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH + 1);
    const Scratch::TFolder scratch(L"Quills Ondaline halt");
    const auto& [when, exitCode] = GetParam();
    {
        const std::wstring output = scratch.Path() + L"\\" + when + L".txt";
        // The handle must be inheritable, and CreateProcessW must be told to pass handles on, for
        // the child to write to this file.
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        Cl::Handles::TFileHandle file(CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
        ASSERT_TRUE(file.Valid());
        // CreateProcessW may write into the command line, so it gets a modifiable string. The
        // quotes keep a path with spaces in one piece, and the child test is disabled by name,
        // hence the extra switch.
        std::wstring command =
            L"\"" + std::wstring(self) + L"\" --gtest_also_run_disabled_tests --gtest_filter=WizardHaltChild.*";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = file.Get();
        startup.hStdError = file.Get();
        PROCESS_INFORMATION info{};
        // The child copies the environment when it is created, so the variable is needed only
        // around that call and is cleared at once for the rest of this process.
        SetEnvironmentVariableW(HaltWhenVariable, when);
        const BOOL started =
            CreateProcessW(self, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info);
        SetEnvironmentVariableW(HaltWhenVariable, nullptr);
        ASSERT_TRUE(started);
        // Closes this process's copy of the handle; the child keeps the one it inherited.
        file.Reset();
        const Cl::Handles::TKernelHandle process(info.hProcess), thread(info.hThread);
        // The child waits for the screen like every window test, up to four minutes.
        const bool ended = WaitForSingleObject(process.Get(), 300000) == WAIT_OBJECT_0;
        // A child that hangs is ended before the assertion fails, so that its window does not keep
        // the screen from other tests.
        if (!ended)
            TerminateProcess(process.Get(), 255);
        ASSERT_TRUE(ended) << "the child still shows its dialog";
        DWORD code = 255;
        GetExitCodeProcess(process.Get(), &code);
        std::string printed;
        {
            Cl::Handles::TFileHandle read(
                CreateFileW(output.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
            ASSERT_TRUE(read.Valid());
            // Room for 64 KB, then cut to the number of bytes read; a failed read leaves length at
            // 0 and the text empty.
            printed.resize(65536);
            DWORD length = 0;
            ReadFile(read.Get(), printed.data(), static_cast<DWORD>(printed.size()), &length, nullptr);
            printed.resize(length);
        }
        EXPECT_EQ(code, exitCode) << printed;
        // The exit code alone is not enough: a child that skipped its test would also end with 0,
        // the code expected for "after". The marker proves that the script got as far as
        // confirming the halt.
        EXPECT_NE(printed.find(HaltMarker), std::string::npos) << "the halt was confirmed:\n" << printed;
        // The test framework prints this line when a test body has returned without failure, which
        // a real halt never allows.
        EXPECT_EQ(printed.find("[       OK ]"), std::string::npos) << "the test body came back:\n" << printed;
        EXPECT_EQ(printed.find("[  FAILED  ]"), std::string::npos) << printed;
    }
}

// An error before any uninstall must halt with 1, one after a successful uninstall with 0. The
// exit codes differ, so they serve to choose a unique test name for each case.
INSTANTIATE_TEST_SUITE_P(Uninstall, WizardHalt,
                         testing::Values(std::pair{L"before", DWORD{1}}, std::pair{L"after", DWORD{0}}),
                         [](const auto& info) { return info.param.second == 1 ? "Before" : "AfterSuccess"; });
