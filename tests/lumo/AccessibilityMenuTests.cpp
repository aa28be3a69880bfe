// The framework's popup menu as a screen reader reads it: a menu popup whose items are simple
// children with their checked, disabled and submenu states, the highlight announced as the focus,
// opening and closing announced, and items executed through their default action.
#include "AccessibleClient.h"
#include "ControlTestSupport.h"
#include "Lumo.BlurMaterial.h"
#include "Lumo.PopupMenu.h"
#include "MessagePump.h"

#include <gtest/gtest.h>

using namespace AccessibilityTests;
using Lumo::PopupMenu::FXPopupItem;
using Lumo::PopupMenu::FXPopupMenu;

namespace {

// Builds a five-row popup menu over a form on the screen, opens it at a fixed point and compares
// each row's accessible answers with a table. Rows are addressed by child id, which follows the
// order in which SetUp adds them, so a change there needs the same change in the table and in the
// ids used below it. A key press and a default action then take the menu to its close, and the
// recorded events are checked as one sequence.
class AccessibleMenu : public ControlTests::ControlFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FLock.Held());
        ASSERT_TRUE(FCom.Initialized());
        ControlFixture::SetUp();
        Lumo::BlurMaterial::ReleaseSharedImages();
        Form->SetBounds(0, 0, 500, 400);
        ShowFormOnScreen();
        Menu = new FXPopupMenu(Form);
        Menu->SetText(L"Actions");
        Add(L"Open")->SetOnClick([this](Cl::Classes::TObject*) { ++Clicks; });
        // The text "-" makes a separator: it still takes a child id (2), but reads with an empty
        // name.
        Add(L"-");
        Add(L"Unavailable")->SetEnabled(false);
        FXPopupItem* checked = Add(L"Keep data");
        checked->SetAutoCheck(true);
        checked->SetChecked(true);
        // The nested item is what gives this row its submenu state and its "Open" action; it does
        // not count among the menu's own five children.
        FXPopupItem* more = Add(L"More");
        more->Items()->AddNew()->SetText(L"Inside");
    }
    void TearDown() override
    {
        MessagePump::ServeFor(10);
        ControlFixture::TearDown();
    }

    FXPopupItem* Add(const std::wstring& Text)
    {
        FXPopupItem* item = Menu->Items()->AddNew();
        item->SetText(Text);
        return item;
    }
    bool Open()
    {
        SetCursorPos(40, 40);
        Menu->Popup(40, 40);
        // Animation is tested for null before it is asked, and the menu counts as open only once
        // the animation has stopped, so rows are measured at rest.
        return MessagePump::PumpUntil(
            [this] { return Menu->IsOpen() && Menu->Animation() && !Menu->Animation()->Running(); });
    }

    // Members are built before SetUp and destroyed after TearDown in reverse order, so the screen
    // lock outlasts the COM scope.
    ScreenLock::TScreenLock FLock;
    Cl::Handles::TComScope FCom;
    FXPopupMenu* Menu = nullptr;
    int Clicks = 0;
};

} // namespace

TEST_F(AccessibleMenu, TheOpenMenuIsAPopupOfItemsThatTheClientCanExecute)
{
    TWinEventRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());
    ASSERT_TRUE(Open());
    const HWND surface = Menu->GlassBlur()->Handle();

    // The menu's window and the surface that draws it answer with the same object.
    TComPtr<IAccessible> menu = ObjectOfWindow(Menu->Form()->Handle());
    ASSERT_TRUE(menu);
    // Compares the interface pointers, so two separate objects with equal answers would fail.
    EXPECT_EQ(menu.Get(), ObjectOfWindow(surface).Get());
    EXPECT_EQ(RoleOf(menu.Get()), ROLE_SYSTEM_MENUPOPUP);
    EXPECT_EQ(NameOf(menu.Get()), L"Actions");
    ASSERT_EQ(ChildCountOf(menu.Get()), 5);

    struct TItem {
        std::wstring Name;
        long Role;
        long Has;
        long HasNot;
        std::wstring Action;
    };
    const TItem items[] = {
        {L"Open", ROLE_SYSTEM_MENUITEM, 0, STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_CHECKED, L"Execute"},
        {L"", ROLE_SYSTEM_SEPARATOR, 0, 0, L""},
        {L"Unavailable", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_UNAVAILABLE, 0, L""},
        {L"Keep data", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_CHECKED, STATE_SYSTEM_UNAVAILABLE, L"Execute"},
        {L"More", ROLE_SYSTEM_MENUITEM, STATE_SYSTEM_HASPOPUP, STATE_SYSTEM_UNAVAILABLE, L"Open"},
    };
    RECT previous{};
    for (LONG id = 1; id <= 5; ++id) {
        // Ids count from 1 and the table from 0: id 3 reads items[2], "Unavailable".
        const TItem& item = items[id - 1];
        SCOPED_TRACE(testing::PrintToString(item.Name));
        EXPECT_EQ(NameOf(menu.Get(), id), item.Name);
        EXPECT_EQ(RoleOf(menu.Get(), id), item.Role);
        // All bits in Has must be set and none of those in HasNot; a mask of 0 demands nothing, as
        // for the separator.
        EXPECT_EQ(StateOf(menu.Get(), id) & item.Has, item.Has);
        EXPECT_EQ(StateOf(menu.Get(), id) & item.HasNot, 0);
        EXPECT_EQ(DefaultActionOf(menu.Get(), id), item.Action);
        // The separator's place is not measured, so previous keeps the row before it: id 3 is
        // compared with the bottom of id 1.
        if (item.Role == ROLE_SYSTEM_SEPARATOR)
            continue;
        const RECT place = LocationOf(menu.Get(), id);
        EXPECT_GE(place.top, previous.bottom); // one below the other
        EXPECT_GT(place.bottom, place.top);
        previous = place;
    }

    // The keys move the highlight; the client hears it as the focus on that item.
    SendMessageW(Menu->Form()->Handle(), WM_KEYDOWN, VK_DOWN, 0);
    // SendMessageW returns only after the key is handled, so the state can be read at once. The
    // first Down lands on id 1.
    EXPECT_NE(StateOf(menu.Get(), 1) & STATE_SYSTEM_FOCUSED, 0);
    // The refused action must leave the menu open, as the next line executes another item of it.
    ASSERT_EQ(menu->accDoDefaultAction(Child(3)), DISP_E_MEMBERNOTFOUND); // unavailable
    ASSERT_EQ(menu->accDoDefaultAction(Child(1)), S_OK);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return Clicks == 1; }));
    EXPECT_FALSE(Menu->IsOpen());
    MessagePump::ServeFor(10);

    std::vector<TWinEvent> told;
    for (const TWinEvent& e : recorder.Events)
        if (e.Window == surface && e.Object == OBJID_CLIENT &&
            (e.Event == EVENT_SYSTEM_MENUPOPUPSTART || e.Event == EVENT_SYSTEM_MENUPOPUPEND ||
             e.Event == EVENT_OBJECT_FOCUS))
            told.push_back(e);
    // The whole list must match, so a second focus event, or one for the unavailable item, would
    // fail the test.
    const std::vector<TWinEvent> expected{
        {EVENT_SYSTEM_MENUPOPUPSTART, surface, OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_FOCUS, surface, OBJID_CLIENT, 1},
        {EVENT_SYSTEM_MENUPOPUPEND, surface, OBJID_CLIENT, CHILDID_SELF},
    };
    EXPECT_EQ(told, expected);
}
