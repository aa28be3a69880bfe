// Real input on controls: the pointer entering and leaving, presses, clicks, double clicks and
// capture; keys, dialog navigation in tab order, and the focus.
#include "ControlFixtures.h"

#include <gtest/gtest.h>

using namespace ControlFixtures;

namespace {

// Takes screen coordinates, hence FormLeft and FormTop in the callers. The wait serves messages,
// because the move reaches a control only when this thread takes it from its queue.
void MoveTo(int x, int y)
{
    SetCursorPos(x, y);
    ServeFor(30);
}

// Acts where the pointer already is, since no movement is sent with it; call MoveTo first.
void Button(DWORD flags)
{
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
    ServeFor(30);
}

// Injects the event without serving messages, so that Press can send a whole chord before it
// starts to pump.
void Key(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// Shift goes down first and comes up last, so it is held for the whole stroke of the key. Messages
// are served once, after the last event.
void Press(WORD key, bool withShift = false)
{
    if (withShift)
        Key(VK_SHIFT, false);
    Key(key, false);
    Key(key, true);
    if (withShift)
        Key(VK_SHIFT, true);
    ServeFor(60);
}

class ControlInputTest : public FormTest {
protected:
    void SetUp() override
    {
        FormTest::SetUp();
        // Injected keys go to the foreground window, so a test may not start until the form is
        // that window.
        SetForegroundWindow(Form->Handle());
        ASSERT_TRUE(ServeUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
        // Parks the pointer 5 pixels inside the form's bottom-right corner, clear of the controls
        // the tests add, so that the first move onto a control is a real entry.
        MoveTo(FormLeft + 395, FormTop + 295);
    }
};

TEST_F(ControlInputTest, ThePointerEnteringAndLeavingNotifiesOnce)
{
    TProbe* probe = AddProbe(50, 50, 100, 80);
    probe->Clear();
    int enters = 0, leaves = 0;
    probe->OnMouseEnter = [&](Cl::Classes::TObject*) { ++enters; };
    probe->OnMouseLeave = [&](Cl::Classes::TObject*) { ++leaves; };
    MoveTo(FormLeft + 60, FormTop + 60);
    ASSERT_TRUE(ServeUntil([&] { return enters == 1; }));
    EXPECT_TRUE(probe->MouseInControl());
    MoveTo(FormLeft + 80, FormTop + 70);
    MoveTo(FormLeft + 90, FormTop + 75);
    EXPECT_EQ(enters, 1);
    MoveTo(FormLeft + 300, FormTop + 250);
    ASSERT_TRUE(ServeUntil([&] { return leaves == 1; }));
    EXPECT_FALSE(probe->MouseInControl());
    EXPECT_EQ(probe->Log, (std::vector<std::wstring>{L"enter", L"leave"}));
}

TEST_F(ControlInputTest, PressAndReleaseInsideClickAndMoveOutsideWhileCapturedDoesNot)
{
    TProbe* probe = AddProbe(50, 50, 100, 80);
    std::vector<std::wstring> events;
    // Positions are relative to the probe: the form's point 60,70 less the probe's corner 50,50
    // gives 10,20. The left button is written as 0 and the right as 1.
    probe->OnMouseDown = [&](Cl::Classes::TObject*, TMouseButton b, TShiftState s, int x, int y) {
        events.push_back(L"down " + std::to_wstring(static_cast<int>(b)) + L" " + std::to_wstring(x) + L"," +
                         std::to_wstring(y) + (s.Contains(TShiftStateItem::ssDouble) ? L" double" : L""));
    };
    probe->OnMouseUp = [&](Cl::Classes::TObject*, TMouseButton, TShiftState, int x, int y) {
        events.push_back(L"up " + std::to_wstring(x) + L"," + std::to_wstring(y));
    };
    probe->OnClick = [&](Cl::Classes::TObject*) { events.push_back(L"click"); };
    probe->OnDblClick = [&](Cl::Classes::TObject*) { events.push_back(L"dblclick"); };
    int outsideMoves = 0;
    probe->OnMouseMove = [&](Cl::Classes::TObject*, TShiftState, int x, int) {
        // The probe is 100 wide, so an x above 100 is outside it and can arrive only through the
        // mouse capture.
        if (x > 100)
            ++outsideMoves;
    };

    MoveTo(FormLeft + 60, FormTop + 70);
    Button(MOUSEEVENTF_LEFTDOWN);
    EXPECT_TRUE(probe->MouseCapture());
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_FALSE(probe->MouseCapture());
    ASSERT_TRUE(ServeUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events, (std::vector<std::wstring>{L"down 0 10,20", L"click", L"up 10,20"}));

    // Pressed inside (far enough from the last click to start afresh), released outside: the control
    // keeps the pointer meanwhile, no click.
    events.clear();
    MoveTo(FormLeft + 140, FormTop + 70);
    Button(MOUSEEVENTF_LEFTDOWN);
    MoveTo(FormLeft + 250, FormTop + 70);
    EXPECT_GT(outsideMoves, 0);
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(ServeUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events, (std::vector<std::wstring>{L"down 0 90,20", L"up 200,20"}));

    // Two presses in one go at one place: a double click.
    events.clear();
    MoveTo(FormLeft + 60, FormTop + 70);
    INPUT presses[4] = {};
    for (int i = 0; i < 4; ++i) {
        presses[i].type = INPUT_MOUSE;
        presses[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    }
    // Sent in one call, the four events have no other input between them and no message wait that
    // could outlast the double-click time.
    SendInput(4, presses, sizeof(INPUT));
    // Three events come from the first press and release, then four from the second, where the
    // double click is raised ahead of its own press.
    ASSERT_TRUE(ServeUntil([&] { return events.size() >= 7; }));
    EXPECT_EQ(events, (std::vector<std::wstring>{L"down 0 10,20", L"click", L"up 10,20", L"dblclick",
                                                 L"down 0 10,20 double", L"click", L"up 10,20"}));

    // The right button presses and releases but does not click.
    events.clear();
    Button(MOUSEEVENTF_RIGHTDOWN);
    Button(MOUSEEVENTF_RIGHTUP);
    ASSERT_TRUE(ServeUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[0].substr(0, 6), L"down 1");
}

TEST_F(ControlInputTest, GraphicControlsGetTheMouseThroughTheirParent)
{
    struct TMark : TGraphicControl {
        using TGraphicControl::TGraphicControl;
    };
    auto* mark = new TMark(Form);
    mark->SetBounds(200, 100, 40, 30);
    mark->SetParent(Form);
    int clicks = 0, enters = 0, leaves = 0;
    mark->OnClick = [&](Cl::Classes::TObject*) { ++clicks; };
    mark->OnMouseEnter = [&](Cl::Classes::TObject*) { ++enters; };
    mark->OnMouseLeave = [&](Cl::Classes::TObject*) { ++leaves; };
    // The mark has no window and the pointer stays over the form's window throughout, so entering
    // and leaving must be worked out from the mark's bounds, not from a change of window.
    MoveTo(FormLeft + 210, FormTop + 110);
    ASSERT_TRUE(ServeUntil([&] { return enters == 1; }));
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(ServeUntil([&] { return clicks == 1; }));
    MoveTo(FormLeft + 300, FormTop + 200);
    ASSERT_TRUE(ServeUntil([&] { return leaves == 1; }));
}

TEST_F(ControlInputTest, TheWheelReachesTheFocusedControlAndTheCursorShowsOverIt)
{
    TProbe* probe = AddProbe(50, 50, 100, 80);
    probe->SetCursor(crHandPoint);
    std::vector<int> deltas;
    int downs = 0;
    // Leaves the handled flag alone, so the wheel goes on to the handler for the downward
    // direction.
    probe->OnMouseWheel = [&](Cl::Classes::TObject*, TShiftState, int delta, TPoint, bool&) {
        deltas.push_back(delta);
    };
    probe->OnMouseWheelDown = [&](Cl::Classes::TObject*, TShiftState, TPoint, bool& handled) {
        ++downs;
        handled = true;
    };
    probe->SetFocus();
    // With the pointer over the probe as well as the focus in it, the wheel arrives here whichever
    // of the two the system routes it by.
    MoveTo(FormLeft + 70, FormTop + 70);
    ASSERT_TRUE(ServeUntil([&] { return GetCursor() == LoadCursorW(nullptr, IDC_HAND); }));
    INPUT wheel{};
    wheel.type = INPUT_MOUSE;
    wheel.mi.dwFlags = MOUSEEVENTF_WHEEL;
    // One notch towards the user is -120; the cast keeps its bits in the unsigned field and the
    // handler sees the sign again.
    wheel.mi.mouseData = static_cast<DWORD>(-WHEEL_DELTA);
    SendInput(1, &wheel, sizeof(wheel));
    ASSERT_TRUE(ServeUntil([&] { return downs == 1; }));
    EXPECT_EQ(deltas, (std::vector<int>{-WHEEL_DELTA}));
    // Elsewhere on the form, the form's own cursor.
    MoveTo(FormLeft + 300, FormTop + 250);
    ASSERT_TRUE(ServeUntil([&] { return GetCursor() == LoadCursorW(nullptr, IDC_ARROW); }));
}

class NavigationTest : public ControlInputTest {
protected:
    void SetUp() override
    {
        ControlInputTest::SetUp();
        // Tab order differs from creation order; three of them cannot take the focus by Tab.
        for (const wchar_t* name : {L"A", L"B", L"Disabled", L"C", L"Hidden", L"NoStop", L"D"})
            Probes.push_back(AddProbe(10 + 50 * static_cast<int>(Probes.size()), 10, 40, 40, name));
        // Indexes follow the creation order: 2 is Disabled, 4 is Hidden, 5 is NoStop and 3 is C.
        // Moving C to 0 shifts A and B to 1 and 2.
        Probes[2]->SetEnabled(false);
        Probes[4]->SetVisible(false);
        Probes[5]->SetTabStop(false);
        Probes[3]->SetTabOrder(0); // C first
    }
    // Asks the system for the focus window, not the form for its active control, so it shows where
    // keys really go; "(none)" means that no control was found for that window.
    std::wstring FocusedName()
    {
        Cl::Controls::TWinControl* focused = TWinControl::FindControl(GetFocus());
        return focused ? focused->Name() : L"(none)";
    }
    std::vector<TProbe*> Probes;
};

TEST_F(NavigationTest, TabAndShiftTabGoRoundInTabOrderSkippingWhatCannotTakeIt)
{
    EXPECT_EQ(Probes[3]->TabOrder(), 0);
    EXPECT_EQ(Probes[0]->TabOrder(), 1);
    Probes[3]->SetFocus();
    ASSERT_EQ(FocusedName(), L"C");
    std::vector<std::wstring> forward;
    // Four steps are a full round from C: after B come three that Tab cannot reach, then D, then
    // the wrap to C.
    for (int i = 0; i < 4; ++i) {
        Press(VK_TAB);
        forward.push_back(FocusedName());
    }
    EXPECT_EQ(forward, (std::vector<std::wstring>{L"A", L"B", L"D", L"C"}));
    std::vector<std::wstring> backward;
    for (int i = 0; i < 2; ++i) {
        Press(VK_TAB, true);
        backward.push_back(FocusedName());
    }
    EXPECT_EQ(backward, (std::vector<std::wstring>{L"D", L"B"}));
    EXPECT_EQ(Form->ActiveControl(), Probes[1]);
}

TEST_F(NavigationTest, ArrowsMoveAmongSiblingsInTabOrderIncludingThoseWithoutTabStop)
{
    // Tab order: C, A, B, Disabled, Hidden, NoStop, D.
    Probes[1]->SetFocus();
    // Disabled and Hidden are passed over, but NoStop is not: the missing tab stop counts for Tab
    // alone. Right and Down go forward, Left and Up back.
    Press(VK_RIGHT);
    EXPECT_EQ(FocusedName(), L"NoStop");
    Press(VK_DOWN);
    EXPECT_EQ(FocusedName(), L"D");
    Press(VK_LEFT);
    EXPECT_EQ(FocusedName(), L"NoStop");
    Press(VK_UP);
    EXPECT_EQ(FocusedName(), L"B");
}

TEST_F(NavigationTest, AControlThatKeepsTabSeesItBeforeNavigationAndKeepsTheFocus)
{
    TProbe* a = Probes[0];
    a->KeepTab = true;
    a->SetFocus();
    a->Clear();
    Press(VK_TAB);
    EXPECT_EQ(FocusedName(), L"A");
    // The notification first, then the key itself reaches the control's key handling.
    ASSERT_GE(a->Log.size(), 2u);
    EXPECT_EQ(a->Log[0], L"cnkeydown 9");
    EXPECT_EQ(a->Log[1], L"keydown 9");
    // Without keeping it, the notification leads to navigation and the key is not dispatched.
    a->KeepTab = false;
    a->Clear();
    Press(VK_TAB);
    EXPECT_EQ(FocusedName(), L"B");
    EXPECT_EQ(a->Log, (std::vector<std::wstring>{L"cnkeydown 9", L"doexit"}));
}

TEST_F(NavigationTest, CharactersAndDialogKeysAreOfferedToTheControlsOfTheForm)
{
    // A control with an accelerator: it takes 'k' from whichever control has the focus.
    struct TAccelerator : TProbe {
        using TProbe::TProbe;
        std::vector<WPARAM> Offered;
        void WndProc(TMessage& m) override
        {
            // Records both kinds of offer and answers them here without the base; a result of 1
            // claims the key, an untouched result lets it go on.
            if (m.Msg == CM_DIALOGCHAR || m.Msg == CM_DIALOGKEY) {
                Offered.push_back(m.WParam);
                if (m.WParam == L'k' || m.WParam == VK_ESCAPE)
                    m.Result = 1;
                return;
            }
            TProbe::WndProc(m);
        }
    };
    auto* accelerator = new TAccelerator(Form);
    // Nested in B while A has the focus, so an offer has to travel down through the form's
    // controls to get here.
    accelerator->SetParent(Probes[1]);
    std::wstring typed;
    Probes[0]->OnKeyPress = [&](Cl::Classes::TObject*, wchar_t& c) { typed += c; };
    Probes[0]->SetFocus();
    Press('K');
    Press('J');
    Press(VK_ESCAPE);
    // Keys arrive when the system delivers them, which under load may be after Press has returned.
    ServeUntil([&] { return accelerator->Offered.size() >= 3; });
    // Without Shift the letters arrive in lower case. The claimed 'k' and Escape produce no key
    // press in A; the refused 'j' does.
    EXPECT_EQ(typed, L"j");
    EXPECT_EQ(accelerator->Offered, (std::vector<WPARAM>{L'k', L'j', VK_ESCAPE}));
}

TEST_F(NavigationTest, FocusMovesWithEnterAndExitAndOnlyToControlsThatCanTakeIt)
{
    TProbe* a = Probes[0];
    TProbe* b = Probes[1];
    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    a->Clear();
    b->Clear();
    b->SetFocus();
    EXPECT_FALSE(a->Focused());
    EXPECT_TRUE(b->Focused());
    EXPECT_EQ(a->Log, (std::vector<std::wstring>{L"doexit"}));
    EXPECT_EQ(b->Log, (std::vector<std::wstring>{L"doenter"}));
    EXPECT_FALSE(Probes[2]->CanFocus());
    EXPECT_FALSE(Probes[4]->CanFocus());
    EXPECT_TRUE(Probes[5]->CanFocus());
    // Refused with an exception, and the focus stays in b, as the keys sent at the end rely on.
    EXPECT_THROW(Probes[2]->SetFocus(), Cl::SysUtils::EInvalidOperation);
    // A control inside a hidden parent cannot take it either.
    auto* inner = new TProbe(Form);
    inner->SetParent(Probes[4]);
    EXPECT_FALSE(inner->CanFocus());
    // Keys of the focused control reach its handlers.
    std::vector<WORD> keys;
    std::wstring typed;
    b->OnKeyDown = [&](Cl::Classes::TObject*, WORD& key, TShiftState) { keys.push_back(key); };
    b->OnKeyPress = [&](Cl::Classes::TObject*, wchar_t& c) { typed += c; };
    Press('Q');
    // The key event carries the virtual key, 'Q' whatever the case; the character comes out as 'q'
    // because Shift is up.
    EXPECT_EQ(keys, (std::vector<WORD>{'Q'}));
    EXPECT_EQ(typed, L"q");
}

} // namespace
