// The framework's controls by keyboard alone, with real key input: Tab and Shift+Tab walk the
// focusable controls in tab order past the layouts that only arrange them, each arrival is
// announced to screen readers, Space and Enter act, and the focus line shows where the keyboard put
// the focus and goes when the mouse takes over.
#include "AccessibleClient.h"
#include "ControlTestSupport.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Forms.h"
#include "Lumo.IconView.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.TextBox.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace AccessibilityTests;
using Cl::Controls::TWinControl;
using Lumo::Button::FXButton;
using Lumo::Checkbox::FXCheckBox;
using Lumo::Layouts::FXLayout;
using Lumo::Lists::FXLinearStringsList;
using Lumo::TextBox::FXTextBox;

namespace {

class AccessibleKeyboard : public testing::Test {
protected:
    void SetUp() override
    {
        FScreen = std::make_unique<ScreenLock::TScreenLock>();
        ASSERT_TRUE(FScreen->Held()) << "another test holds the screen";
        Cl::Forms::InitApplication();
        Lumo::ThemeManager::InitializeUnit();
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);

        Form = new Lumo::Forms::FXForm(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->Constraints()->SetMinWidth(0);
        Form->Constraints()->SetMinHeight(0);
        // The corner no centred or cascaded window reaches.
        Form->SetBounds(1280 - 460, 1024 - 360, 460, 360);

        // Pages inside a container, as the wizard nests them: the keyboard never stops on either.
        Container = Named(L"Container", new FXLayout(Form), Form, 0, 0, 460, 360);
        Page = Named(L"Page", new FXLayout(Form), Container, 0, 0, 460, 300);
        Title = Named(L"Title", new FXTextBox(Form), Page, 10, 10, 300, 30);
        Title->SetAutoSize(false);
        Title->SetText(L"Welcome");
        Option = Named(L"Option", new FXCheckBox(Form), Page, 10, 50, 300, 30);
        Option->SetText(L"Remove leftover program data");
        Option->SetAnimationEnabled(false);
        List = Named(L"List", new FXLinearStringsList(Form), Page, 10, 90, 300, 120);
        List->Items()->Add(L"Ondaline.exe");
        Buttons = Named(L"Buttons", new FXLayout(Form), Container, 0, 300, 460, 60);
        Back = Named(L"Back", new FXButton(Form), Buttons, 150, 10, 140, 35);
        Back->SetText(L"Back");
        Back->SetAnimation(false);
        Next = Named(L"Next", new FXButton(Form), Buttons, 300, 10, 140, 35);
        Next->SetText(L"Uninstall");
        Next->SetAnimation(false);
        Next->OnClick = [this](Cl::Classes::TObject*) { ++Clicks; };

        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        MessagePump::ServeFor(10);
        ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    }

    void TearDown() override
    {
        delete Form;
        Form = nullptr;
        Lumo::ThemeManager::FinalizeUnit();
        FScreen.reset();
    }

    template <class T>
    T* Named(const wchar_t* Name, T* Control, TWinControl* Parent, int Left, int Top, int Width, int Height)
    {
        Control->SetName(Name);
        Control->SetBounds(Left, Top, Width, Height);
        Control->SetParent(Parent);
        return Control;
    }

    TWinControl* FocusedControl() const { return TWinControl::FindControl(GetFocus()); }
    static std::wstring NameOf(const TWinControl* Control) { return Control ? Control->Name() : L"(none)"; }
    static std::vector<std::wstring> NamesOf(const std::vector<TWinControl*>& Controls)
    {
        std::vector<std::wstring> names;
        for (const TWinControl* control : Controls)
            names.push_back(NameOf(control));
        return names;
    }

    // Presses the key and serves messages until the focus has left From.
    TWinControl* PressAndFollow(WORD Key, std::initializer_list<WORD> Modifiers = {})
    {
        TWinControl* from = FocusedControl();
        EXPECT_TRUE(SyntheticInput::PressKey(Key, Modifiers));
        MessagePump::ServeUntil([&] { return FocusedControl() != from; }, 3000);
        MessagePump::ServeFor(10);
        return FocusedControl();
    }

    // Pixels of the focus line's colour in a band just inside the control's edges, on the screen.
    int FocusLinePixels(TWinControl* Control, const std::wstring& Shot = L"")
    {
        RECT r{};
        GetWindowRect(Control->Handle(), &r);
        const COLORREF line = Lumo::ThemeManager::ThemeManager->SystemColor->ForeGround();
        ControlTests::SettleScreen();
        const ScreenCapture::TScreenImage image = ScreenCapture::CaptureScreen(r);
        if (!Shot.empty())
            ScreenCapture::SaveScreenshot(image, L"AccessibilityFocusLine-" + Control->Name() + L"-" + Shot);
        const int w = image.Width(), h = image.Height();
        int count = 0;
        for (const RECT& band :
             {RECT{0, 0, w, 4}, RECT{0, h - 5, w, h}, RECT{0, 4, 4, h - 5}, RECT{w - 5, 4, w, h - 5}})
            count += image.CountColor(line, band, 40);
        return count;
    }

    std::unique_ptr<ScreenLock::TScreenLock> FScreen;
    Lumo::Forms::FXForm* Form = nullptr;
    FXLayout* Container = nullptr;
    FXLayout* Page = nullptr;
    FXTextBox* Title = nullptr;
    FXCheckBox* Option = nullptr;
    FXLinearStringsList* List = nullptr;
    FXLayout* Buttons = nullptr;
    FXButton* Back = nullptr;
    FXButton* Next = nullptr;
    int Clicks = 0;
};

} // namespace

TEST_F(AccessibleKeyboard, TabWalksTheFocusableControlsInTabOrderAndAnnouncesEachArrival)
{
    List->SetItemIndex(0);
    Option->SetFocus();
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return FocusedControl() == Option; }));

    TWinEventRecorder recorder(EVENT_OBJECT_FOCUS, EVENT_OBJECT_FOCUS);
    ASSERT_TRUE(recorder.Hooked());
    const std::vector<TWinControl*> forward{List, Back, Next, Option};
    std::vector<TWinControl*> seen;
    for (size_t i = 0; i < forward.size(); ++i)
        seen.push_back(PressAndFollow(VK_TAB));
    EXPECT_EQ(NamesOf(seen), NamesOf(forward));

    seen.clear();
    const std::vector<TWinControl*> backward{Next, Back, List, Option};
    for (size_t i = 0; i < backward.size(); ++i)
        seen.push_back(PressAndFollow(VK_TAB, {VK_SHIFT}));
    EXPECT_EQ(NamesOf(seen), NamesOf(backward));

    // Every arrival reached the screen reader as the focus on that control's object, in order (the
    // system announces a window's focus; a repeat of the same window would be one arrival).
    std::vector<HWND> announced;
    for (const TWinEvent& e : recorder.Events)
        if (e.Object == OBJID_CLIENT && e.Child == CHILDID_SELF && (announced.empty() || announced.back() != e.Window))
            announced.push_back(e.Window);
    std::vector<HWND> expected;
    for (TWinControl* control : forward)
        expected.push_back(control->Handle());
    for (TWinControl* control : backward)
        expected.push_back(control->Handle());
    EXPECT_EQ(announced, expected);
    // Arriving on the list, the focus is on its selected item too: the list tells which.
    const TWinEvent item{EVENT_OBJECT_FOCUS, List->Handle(), OBJID_CLIENT, 1};
    EXPECT_EQ(std::count(recorder.Events.begin(), recorder.Events.end(), item), 2);
    // A client that follows the event finds the focused object there.
    TComPtr<IAccessible> option = ObjectOfWindow(Option->Handle());
    ASSERT_TRUE(option);
    EXPECT_NE(StateOf(option.Get()) & STATE_SYSTEM_FOCUSED, 0);
}

TEST_F(AccessibleKeyboard, SpaceTogglesTheCheckBoxAndEnterAndSpacePressTheButton)
{
    Option->SetFocus();
    MessagePump::ServeFor(10);
    ASSERT_TRUE(SyntheticInput::PressKey(VK_SPACE));
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Option->Checked(); }));
    ASSERT_TRUE(SyntheticInput::PressKey(VK_SPACE));
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return !Option->Checked(); }));

    ASSERT_EQ(NameOf(PressAndFollow(VK_TAB)), L"List");
    ASSERT_EQ(NameOf(PressAndFollow(VK_TAB)), L"Back");
    ASSERT_EQ(NameOf(PressAndFollow(VK_TAB)), L"Next");
    ASSERT_TRUE(SyntheticInput::PressKey(VK_RETURN));
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Clicks == 1; }));
    ASSERT_TRUE(SyntheticInput::PressKey(VK_SPACE));
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Clicks == 2; }));
}

TEST_F(AccessibleKeyboard, TheFocusLineShowsWhereTheKeyboardPutTheFocusAndGoesWithTheMouse)
{
    Back->SetFocus();
    MessagePump::ServeFor(10);
    // Focused by the program before any key was pressed in the form: no line anywhere yet.
    const int programFocused = FocusLinePixels(Back);
    const int before = FocusLinePixels(Next);
    for (TWinControl* control : std::initializer_list<TWinControl*>{Next, Option, List}) {
        SCOPED_TRACE(control->ComponentIndex());
        TWinControl* reached = nullptr;
        for (int presses = 0; presses < 6 && reached != control; ++presses)
            reached = PressAndFollow(VK_TAB);
        ASSERT_EQ(NameOf(reached), NameOf(control));
        const int line = FocusLinePixels(control, L"tabbed");
        // Round corners, the platform's one-pixel pen and a list's scroll-bar margin leave gaps: a
        // line that goes round shows along more than a third of the edges.
        RECT r{};
        GetWindowRect(control->Handle(), &r);
        const int perimeter = 2 * ((r.right - r.left) + (r.bottom - r.top));
        EXPECT_GT(line, perimeter / 3);
        if (control == Next) {
            EXPECT_LT(before, line / 4);
            EXPECT_LT(programFocused, line / 4);
        }
    }
    // A press of the mouse on the focused list takes the line away.
    const int withLine = FocusLinePixels(List);
    ASSERT_TRUE(SyntheticInput::Click(List->Handle(), POINT{150, 100}));
    MessagePump::ServeFor(10);
    EXPECT_LT(FocusLinePixels(List), withLine / 4);
}

TEST_F(AccessibleKeyboard, AnIconViewReachedByTabShowsTheFocusLine)
{
    // Icon views are tab stops; without a line the keyboard's focus would vanish on them.
    auto* icon = Named(L"Icon", new Lumo::IconView::FXIconView(Form), Page, 330, 10, 60, 60);
    Back->SetFocus();
    MessagePump::ServeFor(10);
    const int before = FocusLinePixels(icon);
    TWinControl* reached = nullptr;
    for (int presses = 0; presses < 8 && reached != icon; ++presses)
        reached = PressAndFollow(VK_TAB);
    ASSERT_EQ(NameOf(reached), L"Icon");
    const int line = FocusLinePixels(icon, L"tabbed");
    EXPECT_GT(line, 2 * (60 + 60) / 3);
    EXPECT_LT(before, line / 4);
}
