// The framework's controls as a screen reader reads them: every control's object reached through
// its window's WM_GETOBJECT, its name, role, state, value, place and default action, the tree in
// tab order, the announcements of changes, and an object that outlives its control.
#include "AccessibleClient.h"
#include "Cl.FormReader.h"
#include "ControlTestSupport.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Forms.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Progress.h"
#include "Lumo.Startup.h"
#include "Lumo.TextBox.h"
#include "MessagePump.h"
#include "RectBoxes.h"
#include "Tarn.Visual.Image.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

using namespace AccessibilityTests;
using Cl::Controls::TControl;
using Cl::Controls::TWinControl;
using Lumo::Button::FXButton;
using Lumo::Checkbox::FXCheckBox;
using Lumo::Layouts::FXLayout;
using Lumo::Lists::FXLinearStringsList;
using Lumo::Progress::FXProgress;
using Lumo::TextBox::FXTextBox;
using Tarn::Visual::Image::CImage;

namespace {

// A small wizard page: a title, a picture without a window, the option, the progress, a list of
// processes, an icon-only button and the button that goes on.
class AccessibleForm : public testing::Test {
protected:
    // Everything is built in dependency order: application, theme unit, COM check, form, then the
    // controls. Each control gets the form as its owner and, through Place, a parent, so the
    // single delete in TearDown is enough to free them.
    void SetUp() override
    {
        Cl::Forms::InitApplication();
        Lumo::ThemeManager::InitializeUnit();
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
        // A fatal assert leaves only SetUp itself. The test body is then skipped but TearDown
        // still runs, where deleting the null Form does nothing.
        ASSERT_TRUE(FCom.Initialized());

        Form = new Lumo::Forms::FXForm(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetCaption(L"Quills Ondaline Uninstaller");
        // Off the screen: nothing here needs the display, and other tests read it meanwhile.
        Form->SetBounds(-3000, 0, 460, 360);

        Page = Place(new FXLayout(Form), Form, {0, 0, 460, 360});
        Title = Place(new FXTextBox(Form), Page, {10, 10, 300, 30});
        // Off before the text is set, so that the text cannot size the box away from the bounds
        // that Place gave it.
        Title->SetAutoSize(false);
        Title->SetText(L"Welcome to the uninstaller");
        Logo = new CImage(Form);
        // LocationIsTheControlsPlaceOnTheScreen expects the picture at exactly 40 by 40, so it
        // must not size itself.
        Logo->SetAutoSize(false);
        Place(Logo, Page, {320, 10, 40, 40});
        Logo->SetHint(L"Product logo");
        Option = Place(new FXCheckBox(Form), Page, {10, 50, 300, 30});
        Option->SetText(L"Remove leftover program data");
        Option->SetChecked(true);
        Progress = Place(new FXProgress(Form), Page, {10, 90, 300, 20});
        // No gradual movement may stand between a SetValue and the value text that the tests read
        // right after it.
        Progress->SetAnimations(false);
        Progress->SetHint(L"Uninstall progress");
        Progress->SetValue(33);
        List = Place(new FXLinearStringsList(Form), Page, {10, 120, 300, 100});
        List->SetHint(L"Running processes");
        // Emptied first, so that the two names are items 0 and 1, which a client addresses as
        // child ids 1 and 2.
        List->Items()->Clear();
        List->Items()->Add(L"Ondaline.exe");
        List->Items()->Add(L"OndalineHelper.exe");
        Settings = Place(new FXButton(Form), Page, {240, 300, 40, 35});
        Settings->SetShowText(false);
        Settings->SetAccessibleName(L"Settings");
        Next = Place(new FXButton(Form), Page, {300, 300, 140, 35});
        Next->SetText(L"Uninstall");
        // The handler captures the fixture, which outlives the button: TearDown deletes the form
        // before the fixture's members go.
        Next->OnClick = [this](Cl::Classes::TObject*) { ++Clicks; };

        // Creates the window without showing the form. The one test that needs the focus shows it
        // itself.
        Form->HandleNeeded();
        MessagePump::ServeFor(10);
    }

    // The form goes first, while the theme manager its controls were built under still exists.
    // FCom is a member and lives on past this method.
    void TearDown() override
    {
        delete Form;
        Form = nullptr;
        Lumo::ThemeManager::FinalizeUnit();
    }

    // Holds a size and not the far corner, unlike a RECT: {10, 50, 300, 30} covers 10 to 310
    // across and 50 to 80 down, counted from the parent.
    struct TPlace {
        int Left, Top, Width, Height;
    };
    // Sets the bounds before the parent, so the control joins the page already in place. It
    // returns the control with its own type, which lets a field be set in the expression that
    // creates the control. Ownership is not its concern: the owner was given to the constructor.
    template <class T> T* Place(T* Control, TWinControl* Parent, TPlace Bounds)
    {
        Control->SetBounds(Bounds.Left, Bounds.Top, Bounds.Width, Bounds.Height);
        Control->SetParent(Parent);
        return Control;
    }

    // The control's object as a client gets it: through its window, or (without a window)
    // through its parent's object.
    TComPtr<IAccessible> ObjectOf(TControl* Control)
    {
        // The cast gives null for a control without a window, and only then is the way through the
        // parent taken.
        if (auto* windowed = dynamic_cast<TWinControl*>(Control))
            return ObjectOfWindow(windowed->Handle());
        // Climbs until an ancestor has a window. For Logo that is one step, to Page.
        TComPtr<IAccessible> parent = ObjectOf(Control->Parent());
        // Child ids start at 1, because 0 is CHILDID_SELF. An empty parent object ends the loop
        // before its first round.
        for (long id = 1; parent && id <= ChildCountOf(parent.Get()); ++id) {
            TComPtr<IAccessible> child = ChildObject(parent.Get(), id);
            // Compares objects and not names, so two controls with the same name cannot be taken
            // for each other.
            if (child && child.Get() == Lumo::Accessibility::AccessibleObjectOf(Control).Get())
                return child;
        }
        // Empty when the parent has no object or does not list the control.
        return {};
    }

    // Declared first, so it is set up before the other members and destroyed after them. The
    // interface pointers a test holds are locals of its body and are released even before
    // TearDown.
    Cl::Handles::TComScope FCom;
    // The only pointer here that is deleted by hand. The ones below belong to the form and must
    // not be used once it is gone.
    Lumo::Forms::FXForm* Form = nullptr;
    FXLayout* Page = nullptr;
    FXTextBox* Title = nullptr;
    CImage* Logo = nullptr;
    FXCheckBox* Option = nullptr;
    FXProgress* Progress = nullptr;
    FXLinearStringsList* List = nullptr;
    FXButton* Settings = nullptr;
    FXButton* Next = nullptr;
    // Counts the runs of Next's click handler, which shows whether a default action has reached
    // the button yet.
    int Clicks = 0;
};

// Asks for all the bits in Flags, not just one of them: CHECKED | FOCUSABLE is not met by a state
// with FOCUSABLE alone. Flags of 0 are met by any state, which the table rows that demand nothing
// rely on.
bool Has(long State, long Flags)
{
    return (State & Flags) == Flags;
}

} // namespace

// ---- reaching the objects -------------------------------------------------------------------------------

TEST_F(AccessibleForm, EveryWindowAnswersWithTheOneObjectOfItsControl)
{
    // Logo cannot stand in this list because it has no window to send the message to. Settings is
    // of the same class as Next.
    for (TWinControl* control : std::initializer_list<TWinControl*>{Form, Page, Title, Option, Progress, List, Next}) {
        SCOPED_TRACE(control->ComponentIndex());
        // Preset to a failure, so the check below passes only if the call has really stored S_OK.
        HRESULT result = E_FAIL;
        TComPtr<IAccessible> object = ObjectOfWindow(control->Handle(), &result);
        ASSERT_EQ(result, S_OK);
        ASSERT_TRUE(object);
        // Asked again, the window hands out the same object: a client compares them.
        TComPtr<IAccessible> again = ObjectOfWindow(control->Handle());
        // COM promises one fixed pointer per object only for IUnknown. Pointers to other
        // interfaces of the same object may differ, so both sides are queried for IID_IUnknown
        // before they are compared.
        TComPtr<IUnknown> first = object.As<IUnknown>(IID_IUnknown);
        TComPtr<IUnknown> second = again.As<IUnknown>(IID_IUnknown);
        EXPECT_EQ(first.Get(), second.Get());
        TComPtr<IDispatch> dispatch = object.As<IDispatch>(IID_IDispatch);
        ASSERT_TRUE(dispatch);
        // Starts at 99 so that a call which leaves the count untouched fails. The expected 0 says
        // that the object offers no type information.
        UINT typeInfos = 99;
        EXPECT_EQ(dispatch->GetTypeInfoCount(&typeInfos), S_OK);
        EXPECT_EQ(typeInfos, 0u);
    }
    // Other object ids take the window's default way: the system's own objects or nothing.
    const LRESULT other = SendMessageW(Next->Handle(), WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_VSCROLL));
    // An object handed out for WM_GETOBJECT comes back as a positive result. Zero means that there
    // is none and a negative value is an error code, so both are accepted.
    EXPECT_LE(other, 0);
}

TEST_F(AccessibleForm, WhatTheSystemsOwnEntryPointAnswersHereIsRecorded)
{
    // AccessibleObjectFromWindow is what clients call; it sends the same WM_GETOBJECT. Wine 8 may
    // answer it differently from Windows (see the report in the test output): when it answers,
    // it must hand out our object.
    TComPtr<IAccessible> object;
    // The result itself cannot fail the test. It is printed and recorded, and only a success is
    // checked further.
    const HRESULT result =
        AccessibleObjectFromWindow(Next->Handle(), OBJID_CLIENT, IID_IAccessible, object.ReceiveVoid());
    // std::hex stays set on a stream, so std::dec puts it back for whatever is printed next.
    std::cout << "AccessibleObjectFromWindow(OBJID_CLIENT) of a framework button: 0x" << std::hex
              << static_cast<unsigned long>(result) << std::dec << std::endl;
    // Lands in the test report as a signed decimal number: E_FAIL, 0x80004005, would read
    // -2147467259.
    RecordProperty("AccessibleObjectFromWindow", static_cast<int>(result));
    if (SUCCEEDED(result)) {
        ASSERT_TRUE(object);
        EXPECT_EQ(NameOf(object.Get()), L"Uninstall");
    }
    TComPtr<IAccessible> frame;
    const HRESULT standard =
        CreateStdAccessibleObject(Form->Handle(), OBJID_WINDOW, IID_IAccessible, frame.ReceiveVoid());
    std::cout << "CreateStdAccessibleObject(OBJID_WINDOW) of the form: 0x" << std::hex
              << static_cast<unsigned long>(standard) << std::dec << std::endl;
    RecordProperty("CreateStdAccessibleObject", static_cast<int>(standard));
    // The form's object names the standard window object its parent exactly when the system makes one.
    TComPtr<IAccessible> form = ObjectOfWindow(Form->Handle());
    ASSERT_TRUE(form);
    // Compares two yes-or-no answers, so the test holds on either kind of system: a parent where
    // the frame object can be made, none where it cannot.
    EXPECT_EQ(static_cast<bool>(ParentOf(form.Get())), SUCCEEDED(standard));
}

// ---- what each control says -----------------------------------------------------------------------------------

TEST_F(AccessibleForm, NameRoleStateValueAndDefaultActionAreTheControls)
{
    // Done before the table is read, so that Next's row can demand UNAVAILABLE and forbid
    // FOCUSABLE. Settings stays enabled and shows the opposite.
    Next->SetEnabled(false);
    // One expected reading. The bits in Has must be set in full, those in HasNot must all be
    // clear, and a bit in neither is left open. An empty Name, Value or Action is checked too: the
    // helper has to return an empty string.
    struct TCase {
        TControl* Control;
        std::wstring Name;
        long Role;
        long Has;
        long HasNot;
        std::wstring Value;
        std::wstring Action;
    };
    // The rows rest on SetUp's values: the checked box gives "Uncheck" and the progress of 33
    // gives "33%". A change there has to be carried over here.
    const TCase cases[] = {
        {Form, L"Quills Ondaline Uninstaller", ROLE_SYSTEM_CLIENT, 0, STATE_SYSTEM_UNAVAILABLE, L"", L""},
        {Page, L"", ROLE_SYSTEM_GROUPING, 0, STATE_SYSTEM_UNAVAILABLE, L"", L""},
        {Title, L"Welcome to the uninstaller", ROLE_SYSTEM_STATICTEXT, STATE_SYSTEM_READONLY, STATE_SYSTEM_FOCUSABLE,
         L"", L""},
        {Logo, L"Product logo", ROLE_SYSTEM_GRAPHIC, STATE_SYSTEM_READONLY, STATE_SYSTEM_FOCUSABLE, L"", L""},
        {Option, L"Remove leftover program data", ROLE_SYSTEM_CHECKBUTTON,
         STATE_SYSTEM_CHECKED | STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_MIXED | STATE_SYSTEM_UNAVAILABLE, L"", L"Uncheck"},
        {Progress, L"Uninstall progress", ROLE_SYSTEM_PROGRESSBAR, STATE_SYSTEM_READONLY, STATE_SYSTEM_FOCUSABLE,
         L"33%", L""},
        {List, L"Running processes", ROLE_SYSTEM_LIST, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_UNAVAILABLE, L"", L""},
        // Icon-only: the name the form set, not the button's default caption.
        {Settings, L"Settings", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_FOCUSABLE, STATE_SYSTEM_PRESSED, L"", L"Press"},
        {Next, L"Uninstall", ROLE_SYSTEM_PUSHBUTTON, STATE_SYSTEM_UNAVAILABLE, STATE_SYSTEM_FOCUSABLE, L"", L"Press"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.Name));
        // ObjectOf also covers the picture, which has no window and is found among the page's
        // children.
        TComPtr<IAccessible> object = ObjectOf(c.Control);
        ASSERT_TRUE(object);
        EXPECT_EQ(NameOf(object.Get()), c.Name);
        EXPECT_EQ(RoleOf(object.Get()), c.Role);
        const long state = StateOf(object.Get());
        EXPECT_TRUE(Has(state, c.Has)) << std::hex << state;
        // Any shared bit fails the row, so of two forbidden states neither may appear: the
        // checkbox may be neither MIXED nor UNAVAILABLE.
        EXPECT_EQ(state & c.HasNot, 0) << std::hex << state;
        EXPECT_EQ(ValueOf(object.Get()), c.Value);
        EXPECT_EQ(DefaultActionOf(object.Get()), c.Action);
    }
}

TEST_F(AccessibleForm, StatesFollowTheControls)
{
    // Both objects are fetched once and kept through the changes below, so each reading must give
    // the control's state at that moment and not the one it had when the object was fetched.
    TComPtr<IAccessible> option = ObjectOf(Option);
    TComPtr<IAccessible> progress = ObjectOf(Progress);
    ASSERT_TRUE(option && progress);

    Option->SetAllowGrayed(true);
    Option->SetState(Lumo::Types::FXCheckBoxState::Grayed);
    EXPECT_TRUE(Has(StateOf(option.Get()), STATE_SYSTEM_MIXED));
    // The box was checked before it was grayed, and MIXED has to replace CHECKED, not join it.
    EXPECT_EQ(StateOf(option.Get()) & STATE_SYSTEM_CHECKED, 0);
    Option->SetChecked(false);
    EXPECT_EQ(StateOf(option.Get()) & (STATE_SYSTEM_CHECKED | STATE_SYSTEM_MIXED), 0);
    EXPECT_EQ(DefaultActionOf(option.Get()), L"Check");

    // A disabled parent makes its children unavailable too; a hidden one makes them invisible.
    Page->SetEnabled(false);
    EXPECT_TRUE(Has(StateOf(option.Get()), STATE_SYSTEM_UNAVAILABLE));
    Page->SetEnabled(true);
    // Option's own enabled setting was never touched, so its state has to clear by itself as soon
    // as the page is enabled again.
    EXPECT_FALSE(Has(StateOf(option.Get()), STATE_SYSTEM_UNAVAILABLE));
    // SetInvisible and Hide are separate ways to the same state. The first is undone before the
    // second is tried, so each is shown to work alone.
    Option->SetInvisible(true);
    EXPECT_TRUE(Has(StateOf(option.Get()), STATE_SYSTEM_INVISIBLE));
    Option->SetInvisible(false);
    Option->Hide();
    EXPECT_TRUE(Has(StateOf(option.Get()), STATE_SYSTEM_INVISIBLE));

    // The text is rounded and not cut: 66.6 gives 67%, where cutting would give 66%. The other two
    // pairs cover the ends of the range. Naming std::pair in the first entry gives the list its
    // element type.
    for (const auto& [value, text] : {std::pair{0.0f, L"0%"}, {66.6f, L"67%"}, {100.0f, L"100%"}}) {
        Progress->SetValue(value);
        EXPECT_EQ(ValueOf(progress.Get()), text);
    }

    // The caption changes with the button's state text, and the name with it.
    Next->SetStateText(L"Success");
    Next->SetStateEnabled(true);
    EXPECT_EQ(NameOf(ObjectOf(Next).Get()), L"Success");
}

TEST_F(AccessibleForm, ListItemsAreSimpleChildrenWithTheSelectionAsTheListsValue)
{
    TComPtr<IAccessible> list = ObjectOf(List);
    ASSERT_TRUE(list);
    // The two items first, then the list's own scroll bars.
    ASSERT_EQ(ChildCountOf(list.Get()), 2 + List->ControlCount());
    // Ids count from 1 while ItemIndex counts from 0, so id 2 is ItemIndex 1. This offset runs
    // through the whole test.
    for (LONG id : {1, 2}) {
        EXPECT_FALSE(ChildObject(list.Get(), id)); // a simple element has no object of its own
        EXPECT_EQ(RoleOf(list.Get(), id), ROLE_SYSTEM_LISTITEM);
        EXPECT_TRUE(Has(StateOf(list.Get(), id), STATE_SYSTEM_SELECTABLE));
        EXPECT_EQ(StateOf(list.Get(), id) & STATE_SYSTEM_SELECTED, 0);
    }
    EXPECT_EQ(NameOf(list.Get(), 1), L"Ondaline.exe");
    EXPECT_EQ(NameOf(list.Get(), 2), L"OndalineHelper.exe");
    TComPtr<IAccessible> bar = ChildObject(list.Get(), 3);
    ASSERT_TRUE(bar);
    EXPECT_EQ(RoleOf(bar.Get()), ROLE_SYSTEM_SCROLLBAR);
    // Far beyond the last child, so the call has to refuse the id and not answer for the list
    // itself.
    VARIANT bad = Child(99);
    BSTR name = nullptr;
    EXPECT_EQ(list->get_accName(bad, &name), E_INVALIDARG);

    // Selecting runs on the window thread's loop, as a click does.
    ASSERT_EQ(list->accSelect(SELFLAG_TAKESELECTION, Child(2)), S_OK);
    // S_OK says only that the request was accepted. The list still has no selection until messages
    // are served.
    EXPECT_EQ(List->ItemIndex(), -1);
    // PumpUntil serves messages until the condition holds and returns false if it gives up, which
    // the assert turns into a failure.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return List->ItemIndex() == 1; }));
    EXPECT_EQ(ValueOf(list.Get()), L"OndalineHelper.exe");
    EXPECT_TRUE(Has(StateOf(list.Get(), 2), STATE_SYSTEM_SELECTED));
    VARIANT selection;
    VariantInit(&selection);
    // A single selected item comes back as its number, VT_I4 with the child id 2 and not the index
    // 1. A number in a VARIANT needs no release.
    ASSERT_EQ(list->get_accSelection(&selection), S_OK);
    EXPECT_EQ(selection.vt, VT_I4);
    EXPECT_EQ(selection.lVal, 2);

    // Item 1 is not the selected one at this point, so its action shows as ItemIndex going from 1
    // to 0.
    EXPECT_EQ(DefaultActionOf(list.Get(), 1), L"Select");
    ASSERT_EQ(list->accDoDefaultAction(Child(1)), S_OK);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return List->ItemIndex() == 0; }));
    EXPECT_EQ(ValueOf(list.Get()), L"Ondaline.exe");

    // The items lie inside the list, one below the other.
    const RECT whole = LocationOf(list.Get());
    const RECT first = LocationOf(list.Get(), 1);
    const RECT second = LocationOf(list.Get(), 2);
    // Compares edges and no exact numbers, which leaves row height and borders free to change. The
    // last check is needed because rectangles without height could pass the others.
    EXPECT_GE(first.left, whole.left);
    EXPECT_GE(first.top, whole.top);
    EXPECT_LE(first.right, whole.right);
    EXPECT_GE(second.top, first.bottom);
    EXPECT_GT(first.bottom - first.top, 0);
}

TEST_F(AccessibleForm, LocationIsTheControlsPlaceOnTheScreen)
{
    for (TWinControl* control : std::initializer_list<TWinControl*>{Page, Option, Progress, Next}) {
        RECT window{};
        GetWindowRect(control->Handle(), &window);
        EXPECT_TRUE(RectBoxes::SameRect(LocationOf(ObjectOf(control).Get()), window));
    }
    // The picture has no window: its place is its bounds on its parent's window.
    POINT origin{0, 0};
    // The picture's bounds are relative to the page, so the page's corner is turned into screen
    // coordinates first. With origin.x at -3000 the picture runs from -2680 to -2640.
    ClientToScreen(Page->Handle(), &origin);
    EXPECT_TRUE(RectBoxes::SameRect(LocationOf(ObjectOf(Logo).Get()),
                                    RECT{origin.x + 320, origin.y + 10, origin.x + 360, origin.y + 50}));
    // What lies under a point of the page is found there.
    TComPtr<IAccessible> page = ObjectOf(Page);
    VARIANT hit;
    VariantInit(&hit);
    // The point lies 10 pixels inside the picture's left and top edges. The picture has no window
    // there, so the page must search its children itself.
    ASSERT_EQ(page->accHitTest(origin.x + 330, origin.y + 20, &hit), S_OK);
    ASSERT_EQ(hit.vt, VT_DISPATCH);
    // Takes over the reference that the VARIANT carries and releases it at the end. Clearing the
    // VARIANT as well would release it twice.
    TComPtr<IDispatch> dispatch;
    *dispatch.Receive() = hit.pdispVal;
    EXPECT_EQ(NameOf(dispatch.As<IAccessible>(IID_IAccessible).Get()), L"Product logo");
    // Only marks the VARIANT as empty and releases nothing, which is right because dispatch now
    // holds the reference.
    VariantInit(&hit);
    // Five pixels outside the corner: S_FALSE says that nothing was found, which is not an error.
    EXPECT_EQ(page->accHitTest(origin.x - 5, origin.y - 5, &hit), S_FALSE);
}

// ---- the tree ---------------------------------------------------------------------------------------------

TEST_F(AccessibleForm, NavigationWalksTheChildrenInTabOrderAndBackToTheParent)
{
    TComPtr<IAccessible> page = ObjectOf(Page);
    ASSERT_TRUE(page);
    // The order in which SetUp places the controls, since it sets no tab order. The picture has
    // its place among them although it cannot take the focus.
    const std::vector<std::wstring> order{L"Welcome to the uninstaller",
                                          L"Product logo",
                                          L"Remove leftover program data",
                                          L"Uninstall progress",
                                          L"Running processes",
                                          L"Settings",
                                          L"Uninstall"};
    EXPECT_EQ(ChildCountOf(page.Get()), static_cast<long>(order.size()));

    std::vector<std::wstring> forward;
    // Follows NEXT until no object comes back. This works for the page because each of its
    // children has an object, while a list's items come back as numbers and would end the loop at
    // once.
    TEndPoint at = Navigate(page.Get(), NAVDIR_FIRSTCHILD);
    while (at.Object) {
        forward.push_back(NameOf(at.Object.Get()));
        TComPtr<IAccessible> parent = ParentOf(at.Object.Get());
        EXPECT_EQ(parent.Get(), page.Get());
        at = Navigate(at.Object.Get(), NAVDIR_NEXT);
    }
    EXPECT_EQ(forward, order);
    EXPECT_EQ(at.Result, S_FALSE); // past the last sibling

    std::vector<std::wstring> backward;
    at = Navigate(page.Get(), NAVDIR_LASTCHILD);
    while (at.Object) {
        // Inserting at the front turns the backward walk round, so both walks are compared with
        // the same list.
        backward.insert(backward.begin(), NameOf(at.Object.Get()));
        at = Navigate(at.Object.Get(), NAVDIR_PREVIOUS);
    }
    EXPECT_EQ(backward, order);

    // A list's items are walked as numbers of the list's object.
    TComPtr<IAccessible> list = ObjectOf(List);
    TEndPoint item = Navigate(list.Get(), NAVDIR_FIRSTCHILD);
    EXPECT_EQ(item.Id, 1);
    // The last argument is the item to start from: the one after 1 is 2, again as a number of the
    // list's object.
    item = Navigate(list.Get(), NAVDIR_NEXT, 1);
    EXPECT_EQ(item.Id, 2);
    // An item has no children, so the question itself is invalid and does not just come back
    // empty.
    EXPECT_EQ(Navigate(list.Get(), NAVDIR_FIRSTCHILD, 1).Result, E_INVALIDARG);

    // Tab order decides, not the order the controls were made in.
    Next->SetTabOrder(0);
    // Next was placed last and is now found first, through a page object fetched before the
    // change. The order is therefore not fixed when the object is handed out.
    EXPECT_EQ(NameOf(Navigate(page.Get(), NAVDIR_FIRSTCHILD).Object.Get()), L"Uninstall");

    // Up from the page: the form, named by its caption.
    TComPtr<IAccessible> form = ParentOf(page.Get());
    ASSERT_TRUE(form);
    EXPECT_EQ(NameOf(form.Get()), L"Quills Ondaline Uninstaller");
    EXPECT_EQ(form.Get(), ObjectOf(Form).Get());
}

// ---- doing ------------------------------------------------------------------------------------------------------

TEST_F(AccessibleForm, DefaultActionsRunFromTheMessageLoopAsAClickWould)
{
    TComPtr<IAccessible> next = ObjectOf(Next);
    TComPtr<IAccessible> option = ObjectOf(Option);
    ASSERT_TRUE(next && option);

    ASSERT_EQ(next->accDoDefaultAction(Child()), S_OK);
    EXPECT_EQ(Clicks, 0); // not inside the client's call
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return Clicks == 1; }));

    // The box starts out checked, so the first action unchecks it and the second checks it again.
    // Each change is awaited before the next request, because what the action does depends on the
    // state reached.
    ASSERT_EQ(option->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !Option->Checked(); }));
    EXPECT_EQ(DefaultActionOf(option.Get()), L"Check");
    ASSERT_EQ(option->accDoDefaultAction(Child()), S_OK);
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return Option->Checked(); }));

    // What a person cannot press, a screen reader cannot either.
    Next->SetEnabled(false);
    // The button has an action but is disabled, which gives E_FAIL. The progress bar below has no
    // action at all and answers DISP_E_MEMBERNOTFOUND.
    EXPECT_EQ(next->accDoDefaultAction(Child()), E_FAIL);
    // That nothing happens can only be shown by waiting: a click queued by mistake would be served
    // here and raise Clicks above 1.
    MessagePump::PumpFor(100);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(ObjectOf(Progress)->accDoDefaultAction(Child()), DISP_E_MEMBERNOTFOUND);

    // Taking the focus is immediate.
    Form->Show();
    // SetUp never shows the form, so it is shown and its messages are served before the focus is
    // asked for.
    MessagePump::ServeFor(10);
    ASSERT_EQ(option->accSelect(SELFLAG_TAKEFOCUS, Child()), S_OK);
    EXPECT_TRUE(Option->Focused());
    EXPECT_TRUE(Has(StateOf(option.Get()), STATE_SYSTEM_FOCUSED));
    VARIANT focus;
    VariantInit(&focus);
    // Asked of the page, the focus comes back as the object of the child that has it, in a VARIANT
    // whose reference the pointer below takes over.
    ASSERT_EQ(ObjectOf(Page)->get_accFocus(&focus), S_OK);
    ASSERT_EQ(focus.vt, VT_DISPATCH);
    TComPtr<IDispatch> focused;
    *focused.Receive() = focus.pdispVal;
    EXPECT_EQ(NameOf(focused.As<IAccessible>(IID_IAccessible).Get()), L"Remove leftover program data");
}

TEST_F(AccessibleForm, AnObjectWhoseControlIsGoneAnswersDisconnected)
{
    auto* doomed = Place(new FXButton(Form), Page, {10, 250, 100, 35});
    doomed->SetText(L"Doomed");
    int doomedClicks = 0;
    doomed->OnClick = [&](Cl::Classes::TObject*) { ++doomedClicks; };
    auto* picture = Place(new CImage(Form), Page, {120, 250, 20, 20});
    picture->SetHint(L"Doomed picture");

    TComPtr<IAccessible> button = ObjectOf(doomed);
    TComPtr<IAccessible> graphic = ObjectOf(picture);
    ASSERT_TRUE(button && graphic);
    EXPECT_EQ(NameOf(graphic.Get()), L"Doomed picture");
    // Asked for, then the control goes before the loop runs the action.
    ASSERT_EQ(button->accDoDefaultAction(Child()), S_OK);
    // The form still owns both controls here and is itself deleted in TearDown, so a control has
    // to leave its owner when it is destroyed.
    delete doomed;
    delete picture;
    MessagePump::PumpFor(100);
    // The queued press has to be dropped once its button is gone. The two interface pointers keep
    // only the objects alive, not the controls.
    EXPECT_EQ(doomedClicks, 0);

    // One object belonged to a control with a window, the other to a control without one, and both
    // must answer alike.
    for (IAccessible* object : {button.Get(), graphic.Get()}) {
        BSTR name = nullptr;
        EXPECT_EQ(object->get_accName(Child(), &name), RPC_E_DISCONNECTED);
        // Still null after the failure, so a client has no string to free.
        EXPECT_EQ(name, nullptr);
        VARIANT role;
        VariantInit(&role);
        EXPECT_EQ(object->get_accRole(Child(), &role), RPC_E_DISCONNECTED);
        long count = 0;
        EXPECT_EQ(object->get_accChildCount(&count), RPC_E_DISCONNECTED);
        long x, y, w, h;
        EXPECT_EQ(object->accLocation(&x, &y, &w, &h, Child()), RPC_E_DISCONNECTED);
        EXPECT_EQ(object->accDoDefaultAction(Child()), RPC_E_DISCONNECTED);
        IDispatch* parent = nullptr;
        EXPECT_EQ(object->get_accParent(&parent), RPC_E_DISCONNECTED);
        VARIANT end;
        VariantInit(&end);
        EXPECT_EQ(object->accNavigate(NAVDIR_NEXT, Child(), &end), RPC_E_DISCONNECTED);
    }
    // The page no longer lists them.
    EXPECT_EQ(ChildCountOf(ObjectOf(Page).Get()), 7);
}

// ---- announcements ---------------------------------------------------------------------------------------------

TEST_F(AccessibleForm, ChangesAreAnnouncedInTheOrderTheyHappen)
{
    // Starts after SetUp has built the page and served its messages, so the recording begins with
    // the changes below.
    TWinEventRecorder recorder;
    ASSERT_TRUE(recorder.Hooked());

    // Ten calls follow and nine events are expected: seven calls make one each, SetItemIndex makes
    // two, and the two marked below make none.
    Next->SetText(L"Close");
    Option->SetChecked(false);
    Progress->SetValue(67);
    Next->SetEnabled(false);
    Option->Hide();
    Option->Show();
    List->SetItemIndex(1);
    Logo->SetHint(L"Another hint"); // the class library's hint: no event of its own
    Settings->SetAccessibleName(L"Preferences");
    Title->SetText(L"Welcome to the uninstaller"); // unchanged: no event
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return !recorder.Events.empty(); }));
    // Goes on after the first event so that late or surplus ones are recorded as well. Stopping at
    // the ninth would hide a tenth.
    MessagePump::PumpFor(200);

    // The order of the entries counts. The selection event carries child id 2 for ItemIndex 1,
    // while all the others concern the control itself.
    const std::vector<TWinEvent> expected{
        {EVENT_OBJECT_NAMECHANGE, Next->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_STATECHANGE, Option->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_VALUECHANGE, Progress->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_STATECHANGE, Next->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_HIDE, Option->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_SHOW, Option->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_SELECTION, List->Handle(), OBJID_CLIENT, 2},
        {EVENT_OBJECT_VALUECHANGE, List->Handle(), OBJID_CLIENT, CHILDID_SELF},
        {EVENT_OBJECT_NAMECHANGE, Settings->Handle(), OBJID_CLIENT, CHILDID_SELF},
    };
    // Title and Page are watched although neither may announce anything, so a stray event from
    // them breaks the comparison.
    const std::vector<HWND> windows{Next->Handle(),     Option->Handle(), Progress->Handle(), List->Handle(),
                                    Settings->Handle(), Title->Handle(),  Page->Handle()};
    // Compares only these kinds of event from these windows, so others, such as a change of
    // location, do not disturb the result.
    EXPECT_EQ(recorder.About(windows, {EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_VALUECHANGE,
                                       EVENT_OBJECT_SHOW, EVENT_OBJECT_HIDE, EVENT_OBJECT_SELECTION}),
              expected);

    // What the event names is what a client then reads.
    EXPECT_EQ(NameOf(ObjectOfWindow(Next->Handle()).Get()), L"Close");
    EXPECT_EQ(ValueOf(ObjectOfWindow(Progress->Handle()).Get()), L"67%");
}

// ---- names a description gives ------------------------------------------------------------------------------

TEST_F(AccessibleForm, ADescriptionNamesIconOnlyButtonsAndPictures)
{
    // Comes before the text is read, because the reader has to turn class names such as FXButton
    // and CImage into objects.
    Lumo::Startup::RegisterFormClasses();
    auto* host = new Lumo::Forms::FXForm(nullptr);
    // Frees this second form with everything read into it, also when an assert ends the test
    // early.
    std::unique_ptr<Lumo::Forms::FXForm> owner(host);
    host->SetBounds(-3000, 0, 300, 200);
    Cl::FormReader::ReadComponentText(L"object Described: FXForm\n"
                                      L"  object Gear: FXButton\n"
                                      L"    ShowText = False\n"
                                      L"    Hint = 'Opens the settings'\n"
                                      L"    AccessibleName = 'Settings'\n"
                                      L"  end\n"
                                      L"  object Help: FXButton\n"
                                      L"    ShowText = False\n"
                                      L"    Hint = 'Help'\n"
                                      L"  end\n"
                                      L"  object Brand: CImage\n"
                                      L"    Left = 100\n"
                                      L"    Width = 40\n"
                                      L"    Height = 40\n"
                                      L"    AccessibleName = 'Quills Ondaline'\n"
                                      L"  end\n"
                                      L"end\n",
                                      host);
    host->HandleNeeded();
    // A component of another class gives null in the cast, which the assert below catches for all
    // three.
    auto* gear = dynamic_cast<FXButton*>(host->FindComponent(L"Gear"));
    auto* help = dynamic_cast<FXButton*>(host->FindComponent(L"Help"));
    auto* brand = dynamic_cast<CImage*>(host->FindComponent(L"Brand"));
    ASSERT_TRUE(gear && help && brand);
    EXPECT_EQ(gear->AccessibleName(), L"Settings");
    TComPtr<IAccessible> object = ObjectOfWindow(gear->Handle());
    EXPECT_EQ(NameOf(object.Get()), L"Settings");
    // The hint then says more, as the description.
    BSTR description = nullptr;
    object->get_accDescription(Child(), &description);
    EXPECT_EQ(Text(description), L"Opens the settings");
    // Without a name of its own an icon-only button is called by its hint.
    EXPECT_EQ(NameOf(ObjectOfWindow(help->Handle()).Get()), L"Help");
    // The picture has no window to ask, so its object is taken straight from the framework.
    EXPECT_EQ(NameOf(Lumo::Accessibility::AccessibleObjectOf(brand).Get()), L"Quills Ondaline");
}
