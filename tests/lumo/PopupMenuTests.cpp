/*
 * Builds popup menus and checks them at three levels: the item tree without a window, open menus
 * driven by sent keys and real input, and the pixels drawn to the buffer and the screen. The
 * fixtures build on each other in that order, sharing one Menu that the form owns. Screen tests
 * hold the screen lock, open the menu and wait until its animation has stopped before they look at
 * it. Animation tests instead install a clock that stops at every sleep, so the test thread and
 * the animation's worker advance in turn.
 */
#include "Lumo.PopupMenu.h"

#include "AnimTestSupport.h"
#include "Cl.Display.h"
#include "ControlTestSupport.h"
#include "Lumo.Animations.h"
#include "Lumo.BlurMaterial.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

using namespace ControlTests;
using Cl::Graphics::TColor;
using Lumo::PopupMenu::FXPopupComponent;
using Lumo::PopupMenu::FXPopupItem;
using Lumo::PopupMenu::FXPopupMenu;
using Lumo::Types::FXAnimateSelection;

namespace {

// The colour key of the menu's layered window: pixels of this colour are not shown, so the cut
// corners hold it in the buffer while the screen shows what lies behind.
constexpr TColor TransparentKey = 0xFF0083;
// The tests' windows keep to the desktop's lower right, away from where other tests show theirs.
// The fixture's form fills the strip along the bottom of the 1280 x 1024 screen, where the other
// screen tests show theirs while they hold the screen, and no centred window reaches.
constexpr SIZE FormSize{640, 300};
// Turns an offset into a screen point, counted from 20 pixels inside the strip's top left corner:
// Near(0, 0) is (660, 744) and Near(50, 50) is (710, 794).
POINT Near(int X, int Y)
{
    return POINT{1280 - FormSize.cx + 20 + X, 1024 - FormSize.cy + 20 + Y};
}

// A clock whose sleeps wait until the test lets them pass, so every step of an animation can be
// looked at before the next one comes.
class TSteppedTimer final : public Lumo::Animation::Main::IAnimationTimer {
public:
    // Installs itself as the animation clock and keeps the one it replaces, so a timer must be
    // created before the popup whose steps it is to hold.
    TSteppedTimer() : FPrevious(Lumo::Animation::Main::SetAnimationTimer(this)) {}
    ~TSteppedTimer() override
    {
        {
            std::lock_guard guard(FLock);
            // Ends the stepping for good: a worker still waiting in Sleep goes on without a
            // permit, also when a failed assertion leaves the test early. Without this it would
            // wait for a Release that no longer comes.
            FFree = true;
        }
        FWake.notify_all();
        Lumo::Animation::Main::SetAnimationTimer(FPrevious);
    }
    // Time stands still except in Sleep, which adds the milliseconds asked for, so the animation's
    // progress does not depend on how fast the machine runs.
    std::uint64_t NowMs() override { return FNow.load(); }
    // Runs on the animation's worker. It counts its entry before it waits, so once Entered()
    // reports sleep n, whatever the worker did before that sleep is done and nothing after it has
    // begun.
    void Sleep(std::uint32_t ms) override
    {
        std::unique_lock guard(FLock);
        ++FWaiting;
        ++FEntered;
        // The predicate is tested under the lock before the first wait, so a Release that came
        // early is not lost, and a spurious wake-up lets nothing pass.
        FWake.wait(guard, [&] { return FFree || FAllowed > 0; });
        // One permit pays for one sleep. Once the timer is freed a sleep may pass with no permit
        // left, and taking one then would make the count negative.
        if (!FFree)
            --FAllowed;
        --FWaiting;
        // The clock moves on only after the sleep was let go, so the time read during a held step
        // is still that of the step.
        FNow += ms;
    }
    // Sleeps begun so far; the one begun last may still wait to be let go.
    int Entered()
    {
        // The worker writes the counter, so the test thread reads it under the same lock.
        std::lock_guard guard(FLock);
        return FEntered;
    }
    // Lets exactly one sleep pass, either the one waiting now or, if none has begun, the next one.
    void Release()
    {
        {
            std::lock_guard guard(FLock);
            ++FAllowed;
        }
        FWake.notify_all();
    }

private:
    Lumo::Animation::Main::IAnimationTimer* FPrevious;
    // Atomic because NowMs reads it without taking the lock that Sleep holds.
    std::atomic<std::uint64_t> FNow{5'000'000};
    std::mutex FLock;
    std::condition_variable FWake;
    int FWaiting = 0;
    int FEntered = 0;
    int FAllowed = 0;
    bool FFree = false;
};

// The menu tree alone: no window is opened.
class PopupMenuModel : public ControlFixture {
protected:
    // The form of the base fixture must exist first, since it becomes the menu's owner.
    void SetUp() override
    {
        ControlFixture::SetUp();
        Menu = new FXPopupMenu(Form);
    }

    // Takes the root menu or an item, so the same call builds submenus. The parent's list creates
    // and owns the item; the pointer returned is only for use while the item stays in a list.
    FXPopupItem* AddItem(FXPopupComponent* Parent, const std::wstring& Text)
    {
        FXPopupItem* item = Parent->Items()->AddNew();
        item->SetText(Text);
        return item;
    }

    // Owned by Form. A test that deletes the menu itself must set this to null, as the freed menu
    // would otherwise still be reachable here.
    FXPopupMenu* Menu = nullptr;
};

// Menus that open on the screen, take the focus and get real input.
class PopupMenuFixture : public PopupMenuModel {
protected:
    void SetUp() override
    {
        // Checked before anything is created or shown, as a form on a screen that another test
        // holds would disturb both.
        ASSERT_TRUE(Lock.Held());
        PopupMenuModel::SetUp();
        // These images are shared between menus, so they are dropped before this test puts its own
        // form on the screen and a menu takes a picture of it.
        Lumo::BlurMaterial::ReleaseSharedImages();
        // Menus open over this form: nothing of another test lies between them and the pointer.
        Form->SetBounds(0, 0, FormSize.cx, FormSize.cy);
        ShowFormOnScreen();
    }
    void TearDown() override
    {
        // Pending messages are served while the menu and the form still exist; the base class
        // takes them down afterwards.
        MessagePump::ServeFor(10);
        PopupMenuModel::TearDown();
    }

    // Opens the menu at P with the pointer there, as a right click would, and waits until it has
    // grown in.
    bool OpenAt(POINT P)
    {
        // The pointer goes first, so that the menu opens under it. Do not use this helper while a
        // stepped timer is installed: the wait below would need the animation to finish, and no
        // one would release its sleeps.
        SetCursorPos(P.x, P.y);
        Menu->Popup(P.x, P.y);
        return Settled(Menu);
    }
    static bool Settled(FXPopupComponent* M)
    {
        // The menu has to be open, have an animation and that animation must have stopped.
        // Animation() is tested for null before it is asked whether it runs. This works for
        // submenus as well as for the root menu.
        return MessagePump::PumpUntil([M] { return M->IsOpen() && M->Animation() && !M->Animation()->Running(); });
    }
    // Usable only once the menu has been opened: Form() is null before the first popup, as the
    // veto test shows.
    static HWND Window(FXPopupComponent* M) { return M->Form()->Handle(); }
    // A key as the system delivers it to the focused menu window.
    static void Key(FXPopupComponent* M, WORD VirtualKey) { SendMessageW(Window(M), WM_KEYDOWN, VirtualKey, 0); }
    // The result is in the rectangle's own coordinates; for an item's Bounds that is the client
    // area of the menu window holding it.
    static POINT CentreOf(const RECT& R) { return POINT{(R.left + R.right) / 2, (R.top + R.bottom) / 2}; }

    // A member, so the screen is held from before SetUp until after TearDown.
    ScreenLock::TScreenLock Lock;
};

// ---- the tree --------------------------------------------------------------------------------------------

TEST_F(PopupMenuModel, ItemsAreOwnedByTheirListAndLeaveItWhenFreed)
{
    FXPopupItem* a = AddItem(Menu, L"Open");
    FXPopupItem* b = AddItem(Menu, L"Save");
    FXPopupItem* c = AddItem(Menu, L"Close");
    EXPECT_EQ(Menu, a->Owner());
    EXPECT_EQ(1, b->MenuIndex());
    EXPECT_EQ(2, Menu->Items()->IndexOf(L"Close"));
    EXPECT_EQ(-1, Menu->Items()->IndexOf(L"Print"));

    // Freeing an item takes it out of the list by itself, so Close moves from index 2 to 1.
    delete b;
    ASSERT_EQ(2, Menu->GetMenuItemCount());
    EXPECT_EQ(1, c->MenuIndex());

    // Without an owner the item is in no list, hence index -1. Add then both appends it, as index
    // 2 behind Open and Close, and makes the menu its owner.
    auto* stray = new FXPopupItem(nullptr);
    EXPECT_EQ(-1, stray->MenuIndex());
    Menu->Items()->Add(stray);
    EXPECT_EQ(Menu, stray->Owner());
    EXPECT_EQ(2, stray->MenuIndex());

    // Removes Open, so Close becomes index 0. Two items are left, and index 5 in the next check is
    // out of range: GetItem throws instead of returning null.
    Menu->Items()->Delete(0, true);
    EXPECT_EQ(0, c->MenuIndex());
    EXPECT_THROW(Menu->Items()->GetItem(5), Cl::SysUtils::EListError);
    Menu->Items()->Clear(true);
    EXPECT_EQ(0, Menu->GetMenuItemCount());
}

// A control's menu belongs to another component: the control never keeps a menu that was freed,
// and a form description names the menu by its component name.
TEST_F(PopupMenuModel, ControlsLetGoOfAFreedMenuAndDescriptionsNameTheirMenu)
{
    auto* control = Make<TProbe>(Form, RECT{20, 20, 220, 120}, TColor{0x404040});
    auto* other = new FXPopupMenu(Form);
    // The control must notice that the menu it refers to is destroyed and clear its reference,
    // because the form owns the menu and the control has no say in when it goes.
    control->SetPopupMenu(other);
    delete other;
    EXPECT_EQ(nullptr, control->PopupMenu());

    Menu->SetName(L"ContextMenu");
    // Sets the menu through the published property, the way code that knows only the property's
    // name does it.
    Cl::TypInfo::SetObjectProp(*control, L"PopupMenu", Menu);
    EXPECT_EQ(Menu, control->PopupMenu());
    const auto* prop = Cl::TypInfo::GetPropInfo(*control, L"PopupMenu");
    ASSERT_NE(nullptr, prop);
    EXPECT_EQ(Cl::TypInfo::TTypeKind::tkClass, prop->Kind);
    // Here the reference is cleared first, so deleting the menu must leave a control that no
    // longer refers to it at null.
    control->SetPopupMenu(nullptr);
    delete Menu;
    Menu = nullptr;
    EXPECT_EQ(nullptr, control->PopupMenu());
}

// Being a separator is not a state of its own but the text "-". Clearing the flag on an ordinary
// item therefore keeps its text, while setting it overwrites the text, and other tests make
// separators by adding an item named "-".
TEST_F(PopupMenuModel, SeparatorIsTheDashText)
{
    FXPopupItem* item = AddItem(Menu, L"Text");
    item->SetIsSeparator(false);
    EXPECT_EQ(L"Text", item->Text());
    item->SetIsSeparator(true);
    EXPECT_EQ(L"-", item->Text());
    EXPECT_TRUE(item->IsSeparator());
}

// Checking a radio item unchecks its radio neighbours up to the nearest other item on each side.
TEST_F(PopupMenuModel, RadioGroupsEndAtTheNearestOtherItem)
{
    // One character per item in all three strings, so they must have the same length; Check is an
    // index into them.
    struct Case {
        const wchar_t* Layout; // R radio, - separator, P plain item
        int Check;
        const wchar_t* CheckedBefore;
        const wchar_t* CheckedAfter;
    };
    // In RR-RR, checking item 1 turns 10010 into 01010: item 0 is cleared, and the separator
    // protects item 3. In RRPRR, checking item 3 clears item 4 but not items 0 and 1 beyond the
    // plain one. In PRP the radio item has no radio neighbours, so both plain items stay checked.
    const Case cases[] = {
        {L"RRR", 0, L"011", L"100"},       {L"RRR", 2, L"100", L"001"}, {L"RR-RR", 1, L"10010", L"01010"},
        {L"RRPRR", 3, L"11011", L"11010"}, {L"PRP", 1, L"101", L"111"},
    };
    for (const Case& c : cases) {
        Menu->Items()->Clear(true);
        const std::wstring layout = c.Layout;
        for (size_t i = 0; i < layout.size(); ++i) {
            FXPopupItem* item = AddItem(Menu, layout[i] == L'-' ? L"-" : L"Item");
            item->SetRadioItem(layout[i] == L'R');
            item->SetChecked(c.CheckedBefore[i] == L'1');
        }
        // Setting the states item by item above already ran the radio rule; put them back by field
        // through a non-radio write, then check the one.
        for (size_t i = 0; i < layout.size(); ++i) {
            FXPopupItem* item = Menu->GetMenuItem(static_cast<int>(i));
            // The order matters: with the radio flag off, the state can be written without
            // touching the neighbours. A start such as 11011 could not be set up otherwise, since
            // checking item 1 as a radio item would uncheck item 0.
            item->SetRadioItem(false);
            item->SetChecked(c.CheckedBefore[i] == L'1');
            item->SetRadioItem(layout[i] == L'R');
        }
        Menu->GetMenuItem(c.Check)->SetChecked(true);
        std::wstring after;
        for (int i = 0; i < Menu->GetMenuItemCount(); ++i)
            after += Menu->GetMenuItem(i)->Checked() ? L'1' : L'0';
        EXPECT_EQ(c.CheckedAfter, after) << "layout " << testing::PrintToString(layout) << " check " << c.Check;
    }
}

// The animation type is set on the root alone. After UpdateTheme it must be found on an item of
// the menu and on an item one level deeper, so settings have to pass down through more than one
// level.
TEST_F(PopupMenuModel, SubmenuItemsTakeTheMenusAnimationAndColours)
{
    Menu->SetAnimationType(FXAnimateSelection::Square);
    FXPopupItem* parent = AddItem(Menu, L"More");
    FXPopupItem* child = AddItem(parent, L"Deeper");
    parent->UpdateTheme(false);
    child->UpdateTheme(false);
    EXPECT_EQ(FXAnimateSelection::Square, parent->AnimationType());
    EXPECT_EQ(FXAnimateSelection::Square, child->AnimationType());
    EXPECT_EQ(Menu->DrawColors(), child->DrawColors());
    EXPECT_EQ(Lumo::ThemeManager::ThemeManager->SystemColor->BackGroundInterior(), Menu->Background());
}

// ---- popping up --------------------------------------------------------------------------------------------

TEST_F(PopupMenuFixture, RightButtonReleaseOnAControlOpensItsMenu)
{
    AddItem(Menu, L"Copy");
    AddItem(Menu, L"Paste");
    auto* control = Make<TProbe>(Form, RECT{20, 20, 220, 120}, TColor{0x404040});
    control->SetPopupMenu(Menu);
    int popups = 0;
    Menu->SetOnPopup([&](Cl::Classes::TObject*) { ++popups; });

    // Goes through the real input queue, so the release has to reach the control and be turned
    // into a popup there; the menu is not called directly.
    ASSERT_TRUE(SyntheticInput::Click(control->Handle(), POINT{30, 40}, SyntheticInput::TButton::Right));
    ASSERT_TRUE(Settled(Menu));
    EXPECT_EQ(1, popups);
    // With room on every side, the menu's top left corner lies exactly on the point clicked.
    const POINT expected = control->ClientToScreen(POINT{30, 40});
    EXPECT_EQ(expected.x, Menu->Form()->Left());
    EXPECT_EQ(expected.y, Menu->Form()->Top());
    EXPECT_TRUE(IsWindowVisible(Window(Menu)));
    // SendMessageW returns after the key was handled, so the menu must already be closed on the
    // next line, with no waiting.
    Key(Menu, VK_ESCAPE);
    EXPECT_FALSE(Menu->IsOpen());

    // The left button opens nothing.
    ASSERT_TRUE(SyntheticInput::Click(control->Handle(), POINT{30, 40}, SyntheticInput::TButton::Left));
    // No event announces that nothing happened, so a wrong popup is given a fixed 300 ms to
    // appear.
    MessagePump::PumpFor(300);
    EXPECT_FALSE(Menu->IsOpen());
    EXPECT_EQ(1, popups);
}

TEST_F(PopupMenuFixture, BeforePopupCanVetoOrMoveThePopup)
{
    AddItem(Menu, L"Item");
    int popups = 0;
    Menu->SetOnPopup([&](Cl::Classes::TObject*) { ++popups; });

    // A veto comes before anything is built: OnPopup is not raised and the menu has no form at
    // all, not merely a hidden one.
    Menu->SetOnBeforePopup([](Cl::Classes::TObject*, bool& CanPopup, Cl::Graphics::TPoint&) { CanPopup = false; });
    Menu->Popup(Near(100, 100).x, Near(100, 100).y);
    MessagePump::ServeFor(10);
    EXPECT_FALSE(Menu->IsOpen());
    EXPECT_EQ(nullptr, Menu->Form());
    EXPECT_EQ(0, popups);

    POINT seen{};
    // The handler gets the requested point by reference: it sees Near(100, 100), which is (760,
    // 844), and the menu opens at the point it writes back, (710, 804).
    Menu->SetOnBeforePopup([&](Cl::Classes::TObject*, bool&, Cl::Graphics::TPoint& Point) {
        seen = Point;
        Point = Near(50, 60);
    });
    ASSERT_TRUE(OpenAt(Near(100, 100)));
    EXPECT_EQ(Near(100, 100).x, seen.x);
    EXPECT_EQ(Near(100, 100).y, seen.y);
    EXPECT_EQ(Near(50, 60).x, Menu->Form()->Left());
    EXPECT_EQ(Near(50, 60).y, Menu->Form()->Top());
    // Still 1, as the vetoed attempt was not counted.
    EXPECT_EQ(1, popups);
}

TEST_F(PopupMenuFixture, WidthFollowsTheWidestItemAndNeverFallsBelow215)
{
    AddItem(Menu, L"A");
    AddItem(Menu, L"B");
    ASSERT_TRUE(OpenAt(Near(0, 0)));
    EXPECT_EQ(215, Menu->Form()->Width());
    // Five pixels of padding above and below and 35 for each item: 80 in all.
    EXPECT_EQ(5 + 35 + 35 + 5, Menu->Form()->Height());
    Key(Menu, VK_ESCAPE);

    Menu->Items()->Clear(true);
    AddItem(Menu, L"Short");
    FXPopupItem* wide = AddItem(Menu, std::wstring(60, L'W'));
    AddItem(Menu, L"End");
    ASSERT_TRUE(OpenAt(Near(0, 0)));
    // A one-pixel bitmap is enough, since its canvas only measures text. It takes the font of the
    // menu's form, so the menu must have been opened first, and it keeps that font for the cases
    // further down.
    Cl::Graphics::TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(Menu->Form()->Font());
    // 20 pixels before and 20 after the text.
    const int expected = 20 + scratch.Canvas()->TextWidth(wide->Text()) + 20;
    EXPECT_EQ(expected, Menu->NormalWidth());
    EXPECT_EQ(expected, Menu->Form()->Width());
    // The short last item is as wide as the widest before it.
    EXPECT_EQ(expected, Menu->GetMenuItem(2)->Bounds().right);
    Key(Menu, VK_ESCAPE);

    // Check marks and icons each take a column of 35 pixels before the text; without check marks an
    // icon anywhere gives every item the icon column, with them only the items that have an icon.
    struct Case {
        // Columns is the number of 35-pixel columns expected before the text of the wide first
        // item: two columns add 70 pixels to its plain width. The Other flags apply to the second
        // item, OwnIcon to the wide one.
        const char* Name;
        bool OtherCheckable;
        bool OtherIcon;
        bool OwnIcon;
        int Columns;
    };
    for (const Case& c : {Case{"check column", true, false, false, 1}, Case{"icon column", false, true, false, 1},
                          Case{"checks and another item's icon", true, true, false, 1},
                          Case{"checks and its own icon", true, false, true, 2}}) {
        Menu->Items()->Clear(true);
        FXPopupItem* item = AddItem(Menu, std::wstring(40, L'W'));
        FXPopupItem* other = AddItem(Menu, L"Other");
        other->SetAutoCheck(c.OtherCheckable);
        // An unused place in the list is null and skipped, so one loop serves the cases with
        // either icon.
        for (FXPopupItem* withIcon : {c.OtherIcon ? other : nullptr, c.OwnIcon ? item : nullptr})
            if (withIcon) {
                withIcon->Image()->SetIconType(Lumo::Classes::FXIconType::SegoeIcon);
                withIcon->Image()->SetSelectSegoe(L"\uE8C8");
            }
        ASSERT_TRUE(OpenAt(Near(0, 0))) << c.Name;
        const int plain = 20 + scratch.Canvas()->TextWidth(item->Text()) + 20;
        EXPECT_EQ(plain + 35 * c.Columns, Menu->NormalWidth()) << c.Name;
        Key(Menu, VK_ESCAPE);
    }
}

// Near the right or bottom edge of the desktop the menu lies left of or above the pointer.
TEST_F(PopupMenuFixture, PlacementKeepsTheMenuOnTheDesktop)
{
    for (int i = 0; i < 4; ++i)
        AddItem(Menu, L"Item " + std::to_wstring(i));
    const RECT desktop = Cl::Display::DesktopRect();
    struct Case {
        const char* Name;
        POINT At;
        bool LeftOfCursor;
        bool AboveCursor;
    };
    // Four items make a menu 150 high. At 20 pixels above the bottom edge it does not fit below,
    // so its top goes to bottom - 170, and its lower edge meets the pointer.
    const Case cases[] = {
        {"middle", {desktop.left + 100, desktop.top + 100}, false, false},
        {"right edge", {desktop.right - 50, desktop.top + 100}, true, false},
        {"bottom edge", {desktop.left + 100, desktop.bottom - 20}, false, true},
        {"bottom right corner", {desktop.right - 5, desktop.bottom - 5}, true, true},
    };
    for (const Case& c : cases) {
        // A linear menu grows to its size while an instant one has it at once; both must end in
        // the same place.
        for (FXAnimateSelection type : {FXAnimateSelection::Linear, FXAnimateSelection::Instant}) {
            Menu->SetAnimationType(type);
            ASSERT_TRUE(OpenAt(c.At)) << c.Name;
            const int width = Menu->NormalWidth();
            const int height = Menu->NormalHeight();
            EXPECT_EQ(c.LeftOfCursor ? c.At.x - width : c.At.x, Menu->Form()->Left()) << c.Name;
            EXPECT_EQ(c.AboveCursor ? c.At.y - height : c.At.y, Menu->Form()->Top()) << c.Name;
            EXPECT_EQ(height, Menu->Form()->Height()) << c.Name;
            EXPECT_LE(Menu->Form()->Left() + Menu->Form()->Width(), desktop.right) << c.Name;
            EXPECT_LE(Menu->Form()->Top() + Menu->Form()->Height(), desktop.bottom) << c.Name;
            Key(Menu, VK_ESCAPE);
        }
    }
    // Left of or above the desktop it is moved onto it.
    ASSERT_TRUE(OpenAt(POINT{desktop.left + 10, desktop.top + 10}));
    Key(Menu, VK_ESCAPE);
    // The point lies outside the desktop, where the pointer cannot follow, so Popup is called
    // without OpenAt. The menu is shifted to the desktop's corner rather than turned to the other
    // side of the point.
    Menu->Popup(desktop.left - 40, desktop.top - 30);
    ASSERT_TRUE(Settled(Menu));
    EXPECT_EQ(desktop.left, Menu->Form()->Left());
    EXPECT_EQ(desktop.top, Menu->Form()->Top());
}

// ---- the opening animation ------------------------------------------------------------------------------------

TEST_F(PopupMenuFixture, LinearGrowInStepsTheHeightOnTheAnimationClock)
{
    for (int i = 0; i < 3; ++i)
        AddItem(Menu, L"Item");
    // A first opening lays the items out, so the second one knows its full height in advance.
    ASSERT_TRUE(OpenAt(Near(0, 0)));
    Key(Menu, VK_ESCAPE);
    const int full = Menu->NormalHeight();
    ASSERT_EQ(5 + 3 * 35 + 5, full);

    struct Case {
        FXAnimateSelection Type;
        bool Upwards;
    };
    for (const Case c : {Case{FXAnimateSelection::Linear, false}, Case{FXAnimateSelection::Linear, true},
                         Case{FXAnimateSelection::Square, false}}) {
        const bool upwards = c.Upwards;
        Menu->SetAnimationType(c.Type);
        // Created anew for each case, before the popup, so its count of sleeps starts at zero and
        // the whole animation runs on it.
        TSteppedTimer timer;
        const RECT desktop = Cl::Display::DesktopRect();
        // Ten pixels above the bottom edge there is no room below, which forces the menu to grow
        // upwards.
        const POINT at = upwards ? POINT{Near(0, 0).x, desktop.bottom - 10} : Near(0, 0);
        SetCursorPos(at.x, at.y);
        // Popup alone, since OpenAt would wait for an animation that this loop has yet to let go.
        Menu->Popup(at.x, at.y);
        Lumo::Animations::TAniFunction curve;
        ASSERT_TRUE(Lumo::Animations::SelectAniFunction(Lumo::Animations::TAniKind::akIn,
                                                        Lumo::Animations::TAniFunctionKind::afkQuadratic, curve));
        // The window starts at an eighth of its height, in whole pixels: 115 / 8 gives 14.
        const int start = full / 8;
        EXPECT_EQ(start, Menu->Form()->Height());
        // The start delay (0 ms) comes first.
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return timer.Entered() == 1; }));
        timer.Release();
        for (int step = 1; step <= 10; ++step) {
            // The worker delivers the step's value, then sleeps on the clock until it is let go.
            ASSERT_TRUE(MessagePump::PumpUntil([&] { return timer.Entered() == step + 1; }));
            // Runs what the worker has queued for the main thread. Without it the form could still
            // have the height of the step before.
            Cl::Threads::CheckSynchronize(0);
            // The curve's value scales the 101 pixels from 14 to 115. Where it is 0.25, 25.25
            // rounds to 25 and the height is 39.
            const int expected =
                start + static_cast<int>(Cl::Math::Round((full - start) * curve(static_cast<float>(step) / 10)));
            EXPECT_EQ(expected, Menu->Form()->Height()) << "step " << step;
            // A square menu widens with its height, from 50 pixels to its full width.
            const int width = c.Type == FXAnimateSelection::Square
                                  ? static_cast<int>(static_cast<double>(expected) / full * (215 - 50)) + 50
                                  : 215;
            EXPECT_EQ(width, Menu->Form()->Width()) << "step " << step;
            // Growing upwards keeps the lower edge at the pointer, so the top rises by as much as
            // the height grows.
            EXPECT_EQ(upwards ? at.y - expected : at.y, Menu->Form()->Top()) << "step " << step;
            // Only now, after size and place were read, may the worker go on to the next step.
            timer.Release();
        }
        // The last release let go the sleep after step 10; the worker then has to finish by
        // itself.
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Menu->Animation()->Running(); }));
        EXPECT_EQ(full, Menu->Form()->Height());
        EXPECT_EQ(upwards ? at.y - full : at.y, Menu->Form()->Top());
        Key(Menu, VK_ESCAPE);
    }
}

TEST_F(PopupMenuFixture, OpacityGrowInFadesTheLayeredWindow)
{
    Menu->SetAnimationType(FXAnimateSelection::Opacity);
    AddItem(Menu, L"Item");
    // As in the linear test, the clock is installed before Popup, and OpenAt is not used because
    // it would wait for the held animation to end.
    TSteppedTimer timer;
    Menu->Popup(Near(0, 0).x, Near(0, 0).y);
    BYTE alpha = 0;
    COLORREF key = 0;
    DWORD flags = 0;
    std::vector<int> seen;
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return timer.Entered() == 1; }));
    timer.Release();
    for (int step = 1; step <= 25; ++step) {
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return timer.Entered() == step + 1; }));
        // Delivers the queued step to the window before its alpha is read.
        Cl::Threads::CheckSynchronize(0);
        ASSERT_TRUE(GetLayeredWindowAttributes(Window(Menu), &key, &alpha, &flags));
        seen.push_back(alpha);
        timer.Release();
    }
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Menu->Animation()->Running(); }));
    ASSERT_TRUE(GetLayeredWindowAttributes(Window(Menu), &key, &alpha, &flags));
    EXPECT_EQ(255, alpha);
    EXPECT_EQ(static_cast<COLORREF>(TransparentKey), key);
    // The alpha must never fall from one step to the next. It starts below 20 and ends at 255, so
    // the menu neither flashes up first nor stays partly transparent.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_LT(seen.front(), 20);
    // This type changes the alpha and not the size: the window ends at its full height.
    EXPECT_EQ(static_cast<int>(Menu->Form()->Height()), Menu->NormalHeight());
}

// ---- keys ---------------------------------------------------------------------------------------------------------

TEST_F(PopupMenuFixture, UpAndDownMoveTheHighlightOverSeparatorsAndStayAtTheEnds)
{
    AddItem(Menu, L"First");
    AddItem(Menu, L"Second");
    AddItem(Menu, L"-");
    AddItem(Menu, L"Third");
    struct Case {
        std::vector<WORD> Keys;
        int Highlight;
    };
    // The indices count the separator, which is number 2: a third Down goes from 1 to 3, and Up
    // from there back to 1. Up with nothing highlighted stays at -1, and neither end wraps round
    // to the other.
    const Case cases[] = {
        {{VK_DOWN}, 0},
        {{VK_UP}, -1},
        {{VK_DOWN, VK_DOWN}, 1},
        {{VK_DOWN, VK_DOWN, VK_DOWN}, 3},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN}, 3},
        {{VK_DOWN, VK_DOWN, VK_DOWN, VK_UP}, 1},
        {{VK_DOWN, VK_UP}, 0},
    };
    for (const Case& c : cases) {
        // Opened anew for each case, so the highlight starts from -1 and not from where the case
        // before left it.
        ASSERT_TRUE(OpenAt(Near(0, 0)));
        for (WORD key : c.Keys)
            Key(Menu, key);
        EXPECT_EQ(c.Highlight, Menu->HoverOver()) << testing::PrintToString(c.Keys);
        Key(Menu, VK_ESCAPE);
        EXPECT_FALSE(Menu->IsOpen());
    }
}

TEST_F(PopupMenuFixture, RealKeysReachTheOpenMenu)
{
    AddItem(Menu, L"First");
    FXPopupItem* second = AddItem(Menu, L"Second");
    int clicks = 0;
    second->SetOnClick([&](Cl::Classes::TObject*) { ++clicks; });
    ASSERT_TRUE(OpenAt(Near(20, 20)));
    // Real keys go to the window that has the focus, not to a handle, so the menu must be in front
    // before they are pressed.
    ASSERT_TRUE(SyntheticInput::BringToForeground(Window(Menu)));
    SyntheticInput::PressKey(VK_DOWN);
    SyntheticInput::PressKey(VK_DOWN);
    // Injected keys arrive through the message queue, so the highlight is waited for; Return
    // pressed too early would act on another item.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return Menu->HoverOver() == 1; }));
    SyntheticInput::PressKey(VK_RETURN);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return clicks == 1; }));
    EXPECT_FALSE(Menu->IsOpen());
}

TEST_F(PopupMenuFixture, RightOpensASubmenuAndLeftClosesIt)
{
    AddItem(Menu, L"Plain");
    FXPopupItem* more = AddItem(Menu, L"More");
    AddItem(more, L"Inner 1");
    AddItem(more, L"Inner 2");
    ASSERT_TRUE(OpenAt(Near(0, 0)));
    Key(Menu, VK_DOWN);
    // Right on an item without children opens nothing, which the next line can check at once
    // because the key was sent.
    Key(Menu, VK_RIGHT);
    EXPECT_FALSE(more->IsOpen());
    Key(Menu, VK_DOWN);
    Key(Menu, VK_RIGHT);
    ASSERT_TRUE(Settled(more));
    EXPECT_EQ(more, Menu->OpenSubmenuItem());
    EXPECT_EQ(Menu, more->ParentPopup());
    // The submenu overlaps its parent by 10 pixels and starts level with its item, here 40 pixels
    // down: 5 of padding and one item of 35.
    EXPECT_EQ(Menu->Form()->Left() + Menu->Form()->Width() - 10, more->Form()->Left());
    EXPECT_EQ(Menu->Form()->Top() + more->Bounds().top, more->Form()->Top());
    // Left on the root menu does nothing; on the submenu it closes only the submenu.
    Key(more, VK_LEFT);
    EXPECT_FALSE(more->IsOpen());
    EXPECT_TRUE(Menu->IsOpen());
    // The keys are the parent menu's again.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return GetForegroundWindow() == Window(Menu); }));
    Key(Menu, VK_LEFT);
    EXPECT_TRUE(Menu->IsOpen());
}

// ---- the mouse
// -------------------------------------------------------------------------------------------------------

TEST_F(PopupMenuFixture, ClickOnAnItemRaisesItsEventsAndClosesTheMenu)
{
    AddItem(Menu, L"Open");
    FXPopupItem* save = AddItem(Menu, L"Save");
    AddItem(Menu, L"Close");
    std::vector<std::wstring> events;
    save->SetOnHover([&](Cl::Classes::TObject*) { events.push_back(L"hover"); });
    save->SetOnClick([&](Cl::Classes::TObject* Sender) {
        EXPECT_EQ(save, Sender);
        events.push_back(L"click");
    });
    Menu->SetOnItemClick([&](Cl::Classes::TObject* Sender, FXPopupComponent* Item, int Index) {
        EXPECT_EQ(Menu, Sender);
        EXPECT_EQ(save, Item);
        events.push_back(L"item " + std::to_wstring(Index));
    });
    ASSERT_TRUE(OpenAt(Near(50, 50)));
    const POINT target = CentreOf(save->Bounds());
    // The pointer is moved before the click, so that hovering is seen as a step of its own.
    ASSERT_TRUE(SyntheticInput::MoveTo(Window(Menu), target));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return Menu->HoverOver() == 1; }));
    ASSERT_TRUE(SyntheticInput::Click(Window(Menu), target));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Menu->IsOpen(); }));
    // The order is part of the check: the menu's OnItemClick comes before the item's own OnClick,
    // and hover is raised once although the click aims at the same place again.
    EXPECT_EQ((std::vector<std::wstring>{L"hover", L"item 1", L"click"}), events);
}

TEST_F(PopupMenuFixture, HoverOpensASubmenuAndAClickInItClosesTheWholeChain)
{
    AddItem(Menu, L"Plain");
    FXPopupItem* more = AddItem(Menu, L"More");
    AddItem(more, L"Inner 1");
    FXPopupItem* inner = AddItem(more, L"Inner 2");
    FXPopupComponent* clicked = nullptr;
    // Set on the root menu only, yet it must report a click made in the submenu, with the inner
    // item as Item.
    Menu->SetOnItemClick([&](Cl::Classes::TObject*, FXPopupComponent* Item, int) { clicked = Item; });
    ASSERT_TRUE(OpenAt(Near(50, 50)));

    ASSERT_TRUE(SyntheticInput::MoveTo(Window(Menu), CentreOf(more->Bounds())));
    ASSERT_TRUE(Settled(more));
    EXPECT_EQ(1, Menu->HoverOver());
    // Moving to the plain item closes the submenu again; back on "More" it opens again.
    ASSERT_TRUE(SyntheticInput::MoveTo(Window(Menu), CentreOf(Menu->GetMenuItem(0)->Bounds())));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !more->IsOpen(); }));
    ASSERT_TRUE(SyntheticInput::MoveTo(Window(Menu), CentreOf(more->Bounds())));
    ASSERT_TRUE(Settled(more));

    // The inner item's bounds belong to the submenu's window, so both the move and the click are
    // given that window.
    const POINT target = CentreOf(inner->Bounds());
    ASSERT_TRUE(SyntheticInput::MoveTo(Window(more), target));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return more->HoverOver() == 1; }));
    ASSERT_TRUE(SyntheticInput::Click(Window(more), target));
    // Both levels are checked, because a click that closed just the submenu would leave the root
    // menu standing.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Menu->IsOpen() && !more->IsOpen(); }));
    EXPECT_EQ(inner, clicked);
}

TEST_F(PopupMenuFixture, ClickingTheDesktopClosesTheChain)
{
    AddItem(Menu, L"Item");
    ASSERT_TRUE(OpenAt(Near(50, 50)));
    ASSERT_TRUE(SyntheticInput::BringToForeground(Window(Menu)));
    // The menu opens 70 pixels right of and below the strip's corner, so (10, 10) on the form is
    // clear of it.
    ASSERT_TRUE(SyntheticInput::Click(Form->Handle(), POINT{10, 10}));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Menu->IsOpen(); }));
}

// Which clicks close the menu: the flag for the case, OnClick winning over AutoCheck.
TEST_F(PopupMenuFixture, CheckItemsToggleAndCloseByTheMenusFlags)
{
    // The first seven flags after Name set up the item and the menu; the last three fields are
    // what the click must lead to.
    struct Case {
        const char* Name;
        bool AutoCheck;
        bool Radio;
        bool WasChecked;
        bool HasOnClick;
        bool CloseOnCheck;
        bool CloseOnExecute;
        bool CloseOnNoExecuteClick;
        bool CheckedAfter;
        int OnCheckCalls;
        bool Closes;
    };
    // An item with OnClick closes by CloseOnExecute, one with only AutoCheck by CloseOnCheck, and
    // one with neither by CloseOnNoExecuteClick. The rows set the flags against each other, so
    // obeying the wrong one shows. A radio item that is already checked stays so and raises no
    // OnCheck.
    const Case cases[] = {
        {"auto check toggles on", true, false, false, false, false, true, true, true, 1, false},
        {"auto check toggles off", true, false, true, false, false, true, true, false, 1, false},
        {"auto check with close on check", true, false, false, false, true, true, true, true, 1, true},
        {"radio stays checked", true, true, true, false, false, true, true, true, 0, false},
        {"radio gets checked", true, true, false, false, false, true, true, true, 1, false},
        {"on click wins over auto check", true, false, false, true, false, true, true, true, 1, true},
        {"on click without close on execute", false, false, false, true, true, false, true, false, 0, false},
        {"plain click", false, false, false, false, false, true, true, false, 0, true},
        {"plain click kept open", false, false, false, false, false, true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        Menu->Items()->Clear(true);
        FXPopupItem* item = AddItem(Menu, L"Option");
        item->SetAutoCheck(c.AutoCheck);
        item->SetRadioItem(c.Radio);
        item->SetChecked(c.WasChecked);
        int onCheck = 0;
        // Attached after SetChecked, so that setting up the starting state is not counted as a
        // call.
        item->SetOnCheck([&](Cl::Classes::TObject*) { ++onCheck; });
        if (c.HasOnClick)
            item->SetOnClick([](Cl::Classes::TObject*) {});
        Menu->SetCloseOnCheck(c.CloseOnCheck);
        Menu->SetCloseOnExecute(c.CloseOnExecute);
        Menu->SetCloseOnNoExecuteClick(c.CloseOnNoExecuteClick);
        ASSERT_TRUE(OpenAt(Near(50, 50))) << c.Name;
        const POINT target = CentreOf(item->Bounds());
        ASSERT_TRUE(SyntheticInput::MoveTo(Window(Menu), target));
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return Menu->HoverOver() == 0; })) << c.Name;
        ASSERT_TRUE(SyntheticInput::Click(Window(Menu), target));
        // A menu meant to close may take up to 5 seconds, and one meant to stay gets 400 ms to
        // close wrongly. The result is left to the comparison below.
        MessagePump::PumpUntil([&] { return !Menu->IsOpen(); }, c.Closes ? 5000 : 400);
        EXPECT_EQ(c.Closes, !Menu->IsOpen()) << c.Name;
        EXPECT_EQ(c.CheckedAfter, item->Checked()) << c.Name;
        EXPECT_EQ(c.OnCheckCalls, onCheck) << c.Name;
        // Takes down the menus that rightly stayed open, before the next case clears their items.
        Menu->CloseMenu(false);
    }
}

// ---- pixels
// -----------------------------------------------------------------------------------------------------------

class PopupMenuPixels : public PopupMenuFixture, public testing::WithParamInterface<bool> {};

TEST_P(PopupMenuPixels, FlatMenuDrawsItsItemsCornersAndBorder)
{
    const bool dark = GetParam();
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(dark ? Lumo::Types::FXDarkSetting::ForceDark
                                                            : Lumo::Types::FXDarkSetting::ForceLight);
    Menu->SetFlatMenu(true);
    // Called after the theme and the flat style are set, so the menu draws with both.
    Menu->UpdateTheme(false);
    FXPopupItem* check = AddItem(Menu, L"Checked");
    check->SetAutoCheck(true);
    check->SetChecked(true);
    AddItem(Menu, L"-");
    FXPopupItem* more = AddItem(Menu, L"More");
    AddItem(more, L"Inner");
    FXPopupItem* shortcut = AddItem(Menu, L"Save");
    shortcut->SetShortCut(L"Ctrl+S");
    ASSERT_TRUE(OpenAt(Near(0, 0)));
    // Highlights the first item, so that one row with the highlight can be compared with one
    // without.
    Key(Menu, VK_DOWN);
    MessagePump::ServeFor(10);

    // The buffer is what the menu has drawn, before the system puts it on the screen; here colours
    // can be compared exactly.
    Cl::Graphics::TBitmap* buffer = Menu->GlassBlur()->FrontBuffer();
    const int W = buffer->Width();
    const int H = buffer->Height();
    const TColor ground = dark ? 0x000000 : 0xFFFFFF;
    EXPECT_EQ(TransparentKey, PixelOf(buffer, 0, 0));
    EXPECT_EQ(TransparentKey, PixelOf(buffer, W - 1, H - 1));
    EXPECT_EQ(DefaultAccent, PixelOf(buffer, W / 2, 0));
    EXPECT_EQ(DefaultAccent, PixelOf(buffer, W / 2, H - 1));
    EXPECT_EQ(ground, PixelOf(buffer, W / 2, 3));
    // The highlight of the first item, between its text and the window's edge.
    const TColor highlight = PixelOf(buffer, W - 15, 5 + 17);
    EXPECT_NE(ground, highlight);
    // The middle of the item "More", row 58: 5 of padding, an item of 35, the separator's single
    // row and half an item. It must have no highlight.
    EXPECT_EQ(ground, PixelOf(buffer, W - 15, 5 + 35 + 1 + 17));
    // The separator line under it.
    EXPECT_NE(ground, PixelOf(buffer, W / 2, 5 + 35));
    // Check mark, text, submenu arrow and shortcut all leave ink.
    const auto inkIn = [&](RECT area) {
        int ink = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                ink += PixelOf(buffer, x, y) != ground && PixelOf(buffer, x, y) != highlight;
        return ink;
    };
    // The rows follow the layout: the first item takes 5 to 40, "More" 41 to 76 and "Save" 76 to
    // 111. The first item's text starts at 55, behind the 20-pixel margin and the 35-pixel check
    // column.
    EXPECT_GT(inkIn(RECT{20, 5, 40, 40}), 5) << "check mark";
    EXPECT_GT(inkIn(RECT{55, 5, 120, 40}), 5) << "text";
    EXPECT_GT(inkIn(RECT{W - 45, 41, W - 20, 76}), 3) << "submenu arrow";
    EXPECT_GT(inkIn(RECT{W - 90, 76, W - 20, 111}), 5) << "shortcut";

    // On the screen the cut corners show what lies behind the menu: the black form.
    const auto shot = ScreenCapture::CaptureClientWhen(Window(Menu), [&](const ScreenCapture::TScreenImage& image) {
        return image.Width() == W && image.Pixel(W / 2, 3) == static_cast<COLORREF>(ground);
    });
    ScreenCapture::SaveScreenshot(shot, dark ? L"popupmenu-flat-dark" : L"popupmenu-flat-light");
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(W / 2, 3), ground));
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(0, 0), 0x000000));
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(W / 2, 0), DefaultAccent));
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(W - 15, 5 + 17), highlight));
}

TEST_P(PopupMenuPixels, BlurredMenuShowsTheTintedScreenBehindIt)
{
    const bool dark = GetParam();
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(dark ? Lumo::Types::FXDarkSetting::ForceDark
                                                            : Lumo::Types::FXDarkSetting::ForceLight);
    Menu->UpdateTheme(false);
    AddItem(Menu, L"Item");
    Form->SetColor(0x808080);
    // The screen must show the grey before the menu captures it.
    ASSERT_FALSE(ScreenCapture::CaptureClientWhen(Form->Handle(), [](const ScreenCapture::TScreenImage& image) {
                     return image.Pixel(100, 100) == RGB(128, 128, 128);
                 }).Empty());
    // Far enough inside the form that the blur brings in nothing from around it.
    ASSERT_TRUE(OpenAt(Near(200, 100)));
    Cl::Graphics::TBitmap* buffer = Menu->GlassBlur()->FrontBuffer();
    // Shows that the menu did take a blurred picture of the screen and did not just fill its
    // ground.
    ASSERT_NE(nullptr, Lumo::BlurMaterial::BlurredScreenBitmap());
    // Grey 128 under a white tint of 200 or a black tint of 75.
    const int expected = dark ? 128 * (255 - 75) / 255 : 128 + (255 - 128) * 200 / 255;
    const TColor grey = static_cast<TColor>(RGB(expected, expected, expected));
    // In the margin right of the text and halfway down, away from both the border and the letters.
    const POINT probe{buffer->Width() - 15, buffer->Height() / 2};
    EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(buffer, probe.x, probe.y), grey, 3));
    const auto shot = ScreenCapture::CaptureClientWhen(Window(Menu), [&](const ScreenCapture::TScreenImage& image) {
        // Waits for the tinted grey itself, within the tolerance of the check below, as the window
        // can be on the screen before its contents are.
        return image.Width() == buffer->Width() && ScreenCapture::ColorsNear(image.Pixel(probe.x, probe.y), grey, 3);
    });
    ScreenCapture::SaveScreenshot(shot, dark ? L"popupmenu-blur-dark" : L"popupmenu-blur-light");
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(probe.x, probe.y), grey, 3));
}

// The names replace the default index, so a failing run ends in Dark or Light.
INSTANTIATE_TEST_SUITE_P(Themes, PopupMenuPixels, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

} // namespace

namespace {

// Needs no fixture or window: it asks the class registry by name, as reading a form description
// has to.
TEST(PopupMenuRegistration, FormDescriptionsCreateMenusItemsAndMaterials)
{
    Lumo::PopupMenu::RegisterClasses();
    Lumo::BlurMaterial::RegisterClasses();
    for (const wchar_t* name : {L"FXPopupMenu", L"FXPopupItem", L"FXBlurMaterial"}) {
        const Cl::TypInfo::TClassInfo* info = Cl::TypInfo::FindClass(name);
        ASSERT_NE(nullptr, info) << testing::PrintToString(std::wstring(name));
        // Being registered is not enough: the reader has to be able to make an object from the
        // class information alone.
        EXPECT_TRUE(info->IsCreatable());
    }
    // Checked only for being registered; whether it can be created is left open here, unlike for
    // the three classes above.
    EXPECT_NE(nullptr, Cl::TypInfo::FindClass(L"FXPopupContainer"));
}

} // namespace
