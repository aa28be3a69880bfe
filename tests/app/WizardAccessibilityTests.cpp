// The uninstaller's window as a screen-reader user meets it, hosted in this process: a client that
// reads the window through WM_GETOBJECT and IAccessible walks every page, presses "Uninstall" and
// "Close" through their default actions and hears the changes as WinEvents; and the same uninstall
// by keyboard alone, through real key input.
#include "AccessibleClient.h"
#include "WizardHost.h"

#include "Lumo.Checkbox.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Progress.h"
#include "Lumo.TextBox.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace WizardHost;
using namespace AccessibilityTests;
using App::MainUnit::TUninstaller;
using Cl::Controls::TControl;
using Cl::Controls::TWinControl;
namespace Pages = App::MainUnit::Pages;

namespace {

// One object of the tree as the client found it.
struct TSeen {
    std::wstring Name;
    long Role = 0;
    long State = 0;
};

class WizardAccessibility : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FCom.Initialized());
        ResetProcessState();
        Installation.FillAppInfo();
    }
    void TearDown() override { Wizard.reset(); }

    void Open()
    {
        App::StartPage = Pages::Welcome;
        Wizard = std::make_unique<TWizard>();
        ASSERT_TRUE(Wizard->Held()) << "another test holds the screen";
        Wizard->Show();
        ASSERT_TRUE(SyntheticInput::BringToForeground(Window()->Handle()));
        ASSERT_TRUE(Wizard->WaitForPage(Pages::Welcome));
    }
    TUninstaller* Window() const { return Wizard->Window; }
    template <class T> T* Named(const wchar_t* Name) const { return Window()->Control<T>(Name); }
    TComPtr<IAccessible> ObjectOf(TWinControl* Control) const { return ObjectOfWindow(Control->Handle()); }

    // Every object below Root, depth first in the order the client walks them (simple elements
    // included, as their parent reports them).
    static void Walk(IAccessible* Root, std::vector<TSeen>& Seen, int Depth = 0)
    {
        ASSERT_LT(Depth, 20) << "the tree does not end";
        const long count = ChildCountOf(Root);
        for (long id = 1; id <= count; ++id) {
            if (TComPtr<IAccessible> child = ChildObject(Root, id)) {
                Seen.push_back(TSeen{NameOf(child.Get()), RoleOf(child.Get()), StateOf(child.Get())});
                Walk(child.Get(), Seen, Depth + 1);
            } else {
                Seen.push_back(TSeen{NameOf(Root, id), RoleOf(Root, id), StateOf(Root, id)});
            }
        }
    }

    // The texts of the text boxes inside a control, in the order the client meets them.
    static std::vector<std::wstring> TextsIn(IAccessible* Root)
    {
        std::vector<TSeen> seen;
        Walk(Root, seen);
        std::vector<std::wstring> texts;
        for (const TSeen& s : seen)
            if (s.Role == ROLE_SYSTEM_STATICTEXT)
                texts.push_back(s.Name);
        return texts;
    }
    // The same texts as the window's own controls hold them.
    static std::set<std::wstring> TextBoxTexts(TWinControl* Parent)
    {
        std::set<std::wstring> texts;
        for (int i = 0; i < Parent->ControlCount(); ++i) {
            TControl* child = Parent->Controls(i);
            if (auto* text = dynamic_cast<Lumo::TextBox::FXTextBox*>(child))
                texts.insert(text->Text());
            if (auto* windowed = dynamic_cast<TWinControl*>(child)) {
                const std::set<std::wstring> inner = TextBoxTexts(windowed);
                texts.insert(inner.begin(), inner.end());
            }
        }
        return texts;
    }

    TWinControl* FocusedControl() const { return TWinControl::FindControl(GetFocus()); }

    Cl::Handles::TComScope FCom;
    TFramework Framework;
    TScratchInstallation Installation;
    std::unique_ptr<TWizard> Wizard;
};

} // namespace

TEST_F(WizardAccessibility, TheClientReadsEveryPageTheNextButtonAndTheOption)
{
    Open();
    TComPtr<IAccessible> window = ObjectOf(Window());
    ASSERT_TRUE(window);
    EXPECT_EQ(NameOf(window.Get()), Installation.Name + L" Uninstaller");

    std::vector<TSeen> all;
    Walk(window.Get(), all);
    auto named = [&](const std::wstring& name) {
        return std::count_if(all.begin(), all.end(), [&](const TSeen& s) { return s.Name == name; });
    };
    EXPECT_EQ(named(L"Welcome to " + Installation.Name + L" uninstaller"), 1);
    EXPECT_EQ(named(L"Remove leftover program data"), 1);
    EXPECT_EQ(named(L"Uninstall"), 1);

    // Every page: its texts reach the client, and only the current page shows.
    for (std::uint8_t p = Pages::Welcome; p <= Pages::Error; ++p) {
        SCOPED_TRACE(testing::Message() << "page " << int(p));
        TWinControl* page = Window()->PageControl(p);
        TComPtr<IAccessible> object = ObjectOf(page);
        ASSERT_TRUE(object);
        EXPECT_EQ(RoleOf(object.Get()), ROLE_SYSTEM_GROUPING);
        const std::vector<std::wstring> read = TextsIn(object.Get());
        EXPECT_FALSE(read.empty());
        EXPECT_EQ(std::set<std::wstring>(read.begin(), read.end()), TextBoxTexts(page));
        EXPECT_EQ((StateOf(object.Get()) & STATE_SYSTEM_INVISIBLE) != 0, p != Pages::Welcome);
    }

    TComPtr<IAccessible> next = ObjectOf(Window()->NextButton());
    ASSERT_TRUE(next);
    EXPECT_EQ(NameOf(next.Get()), L"Uninstall");
    EXPECT_EQ(RoleOf(next.Get()), ROLE_SYSTEM_PUSHBUTTON);
    EXPECT_EQ(StateOf(next.Get()) & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE), 0);
    EXPECT_EQ(DefaultActionOf(next.Get()), L"Press");

    auto* option = Named<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    TComPtr<IAccessible> box = ObjectOf(option);
    ASSERT_TRUE(box);
    EXPECT_EQ(RoleOf(box.Get()), ROLE_SYSTEM_CHECKBUTTON);
    EXPECT_NE(StateOf(box.Get()) & STATE_SYSTEM_CHECKED, 0);
    ASSERT_EQ(box->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !option->Checked(); }));
    EXPECT_EQ(StateOf(box.Get()) & STATE_SYSTEM_CHECKED, 0);
    EXPECT_EQ(DefaultActionOf(box.Get()), L"Check");
    ASSERT_EQ(box->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return option->Checked(); }));

    // The pictures are there as graphics, the logo by the name the description gives it; the
    // progress bar of the hidden Uninstall page is named too.
    const auto graphics =
        std::count_if(all.begin(), all.end(), [](const TSeen& s) { return s.Role == ROLE_SYSTEM_GRAPHIC; });
    EXPECT_GE(graphics, 2);
    const auto is = [&](const std::wstring& name, long role) {
        return std::count_if(all.begin(), all.end(), [&](const TSeen& s) { return s.Name == name && s.Role == role; });
    };
    EXPECT_EQ(is(L"Quills Ondaline", ROLE_SYSTEM_GRAPHIC), 1);
    EXPECT_EQ(is(L"Uninstall progress", ROLE_SYSTEM_PROGRESSBAR), 1);
}

TEST_F(WizardAccessibility, DefaultActionsUninstallAndCloseWhileTheEventsTellEveryStep)
{
    Open();
    auto* progress = Window()->Progress();
    TWinEventRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    // The client reads the progress bar when it is told that its value changed.
    std::vector<std::wstring> heard, names;
    const HWND button = Window()->NextButton()->Handle();
    recorder.OnEvent = [&](const TWinEvent& e) {
        if (e.Object != OBJID_CLIENT)
            return;
        if (e.Event == EVENT_OBJECT_VALUECHANGE && e.Window == progress->Handle())
            heard.push_back(ValueOf(ObjectOfWindow(e.Window).Get()));
        if (e.Event == EVENT_OBJECT_NAMECHANGE && e.Window == button)
            names.push_back(NameOf(ObjectOfWindow(e.Window).Get()));
    };

    TComPtr<IAccessible> next = ObjectOf(Window()->NextButton());
    ASSERT_TRUE(next);
    ASSERT_EQ(next->accDoDefaultAction(Child()), S_OK);
    std::vector<std::wstring> polled;
    TComPtr<IAccessible> bar = ObjectOf(progress);
    ASSERT_TRUE(MessagePump::ServeUntil(
        [&] {
            const std::wstring value = ValueOf(bar.Get());
            if (polled.empty() || polled.back() != value)
                polled.push_back(value);
            return Wizard->Settled(Pages::Success);
        },
        30000));
    EXPECT_EQ(polled, (std::vector<std::wstring>{L"0%", L"33%", L"67%", L"100%"}));
    EXPECT_EQ(heard, (std::vector<std::wstring>{L"33%", L"67%", L"100%"}));
    EXPECT_TRUE(Installation.AllGone());

    // The button is the same object with its new caption.
    EXPECT_EQ(NameOf(next.Get()), L"Close");
    ASSERT_EQ(next->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }));
    EXPECT_TRUE(App::Closing);
    EXPECT_EQ(App::ExitCode, 0);

    // In the order they happened: the button takes the Uninstall page's caption as that page
    // shows, the three values, the button becomes "Close" and the Success page shows. The Welcome
    // page hides when the slide has ended, which the first step may or may not have beaten.
    const HWND uninstallPage = Window()->PageControl(Pages::Uninstall)->Handle();
    const HWND successPage = Window()->PageControl(Pages::Success)->Handle();
    const HWND welcomePage = Window()->PageControl(Pages::Welcome)->Handle();
    std::vector<std::string> story;
    bool welcomeHidAfterTheUninstallPageShowed = false;
    for (const TWinEvent& e : recorder.Events) {
        if (e.Object != OBJID_CLIENT || e.Child != CHILDID_SELF)
            continue;
        if (e.Window == uninstallPage && e.Event == EVENT_OBJECT_SHOW)
            story.push_back("uninstall page shows");
        else if (e.Window == welcomePage && e.Event == EVENT_OBJECT_HIDE)
            welcomeHidAfterTheUninstallPageShowed =
                std::find(story.begin(), story.end(), "uninstall page shows") != story.end();
        else if (e.Window == progress->Handle() && e.Event == EVENT_OBJECT_VALUECHANGE)
            story.push_back("progress");
        else if (e.Window == successPage && e.Event == EVENT_OBJECT_SHOW)
            story.push_back("success page shows");
        else if (e.Window == button && e.Event == EVENT_OBJECT_NAMECHANGE)
            story.push_back("button renamed");
    }
    const std::vector<std::string> expected{"button renamed", "uninstall page shows", "progress",          "progress",
                                            "progress",       "button renamed",       "success page shows"};
    EXPECT_EQ(story, expected);
    EXPECT_TRUE(welcomeHidAfterTheUninstallPageShowed);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names.back(), L"Close");
}

TEST_F(WizardAccessibility, TheProcessesListNamesTheRunningApplication)
{
    Cl::Handles::TKernelHandle process = WizardHost::StartStandInApplication(Installation.Install);
    ASSERT_TRUE(process.Valid()) << "the test prefix lacks its timeout stand-in, or it did not start";
    const std::wstring name = Cl::SysUtils::ExtractFileName(App::AppInfo.ExeLocation);

    Open();
    TComPtr<IAccessible> next = ObjectOf(Window()->NextButton());
    ASSERT_EQ(next->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return Wizard->Settled(Pages::Processes); }, 15000));
    EXPECT_EQ(NameOf(next.Get()), L"Next");

    TComPtr<IAccessible> list = ObjectOf(Named<Lumo::Lists::FXLinearStringsList>(L"Process_Names"));
    ASSERT_TRUE(list);
    EXPECT_EQ(RoleOf(list.Get()), ROLE_SYSTEM_LIST);
    ASSERT_GE(ChildCountOf(list.Get()), 1);
    EXPECT_EQ(RoleOf(list.Get(), 1), ROLE_SYSTEM_LISTITEM);
    EXPECT_EQ(NameOf(list.Get(), 1), name);
    EXPECT_EQ(RoleOf(list.Get(), 2) == ROLE_SYSTEM_LISTITEM, false); // one line only

    // "Terminate" through its default action ends it.
    TComPtr<IAccessible> terminate = ObjectOf(Named<Lumo::Button::FXButton>(L"Navigation_Terminate"));
    ASSERT_TRUE(terminate);
    EXPECT_EQ(RoleOf(terminate.Get()), ROLE_SYSTEM_PUSHBUTTON);
    ASSERT_EQ(terminate->accDoDefaultAction(Child()), S_OK);
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0; }, 15000));
    if (WaitForSingleObject(process.Get(), 0) != WAIT_OBJECT_0)
        TerminateProcess(process.Get(), 0);
}

TEST_F(WizardAccessibility, TheWholeUninstallByKeyboardAlone)
{
    Open();
    auto* next = Window()->NextButton();
    // Tab until the keyboard reaches "Uninstall", as a person would; the page's controls first.
    std::vector<TWinControl*> reached;
    for (int presses = 0; presses < 12 && FocusedControl() != next; ++presses) {
        TWinControl* from = FocusedControl();
        ASSERT_TRUE(SyntheticInput::PressKey(VK_TAB));
        MessagePump::ServeUntil([&] { return FocusedControl() != from; }, 3000);
        reached.push_back(FocusedControl());
    }
    ASSERT_EQ(FocusedControl(), next) << "Tab never reached the Next button";
    // Only controls that can be used were stopped at: no layout holds the focus unseen.
    for (TWinControl* control : reached)
        EXPECT_EQ(dynamic_cast<Lumo::Layouts::FXLayout*>(control), nullptr) << control->Name();

    ASSERT_TRUE(SyntheticInput::PressKey(VK_RETURN));
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return Wizard->Settled(Pages::Success); }, 30000));
    EXPECT_TRUE(Installation.AllGone());
    EXPECT_EQ(next->Text(), L"Close");

    // After the slide the focus is in the new page or on the button; Tab reaches "Close".
    for (int presses = 0; presses < 12 && FocusedControl() != next; ++presses) {
        TWinControl* from = FocusedControl();
        ASSERT_TRUE(SyntheticInput::PressKey(VK_TAB));
        MessagePump::ServeUntil([&] { return FocusedControl() != from; }, 3000);
    }
    ASSERT_EQ(FocusedControl(), next);
    ASSERT_TRUE(SyntheticInput::PressKey(VK_SPACE));
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !Window()->Visible(); }));
    EXPECT_EQ(App::ExitCode, 0);
}
