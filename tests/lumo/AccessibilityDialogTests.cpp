// The framework's message dialog as a screen reader meets it: its start and end are announced,
// its window reads as a dialog with its text and buttons, and a button's default action answers it.
#include "AccessibleClient.h"
#include "FormTestSupport.h"
#include "Lumo.Dialogs.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace AccessibilityTests;
using namespace FormTests;
using Lumo::Dialogs::FXDialogComponentForm;
using Lumo::Dialogs::FXModalDialog;
using Lumo::Dialogs::TMsgDlgBtn;

namespace {

// Drives a modal dialog from inside its own Execute call, through the accessibility interface
// alone. The script is built before Execute and waits until ShownDialog finds the dialog's form
// among the screen's forms; it then copies the window, role and object tree into the test's locals
// and presses "No". That press ends Execute, so those locals and the recorded events are checked
// only afterwards. The recorder has to be hooked before Execute, or the start event would be
// missed.
FXDialogComponentForm* ShownDialog()
{
    // Runs from the highest index down, so the last matching form in the list wins if several are
    // shown.
    for (int i = Cl::Forms::Screen->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<FXDialogComponentForm*>(Cl::Forms::Screen->Forms(i)))
            if (form->Visible() && form->HandleAllocated() && IsWindowVisible(form->Handle()))
                return form;
    return nullptr;
}

// Names and roles of every object below Root, depth first.
void Walk(IAccessible* Root, std::vector<std::pair<std::wstring, long>>& Seen)
{
    // Child ids start at 1, since 0 (CHILDID_SELF) means the object itself. A child for which
    // ChildObject yields nothing is left out of Seen.
    for (long id = 1; id <= ChildCountOf(Root); ++id)
        if (TComPtr<IAccessible> child = ChildObject(Root, id)) {
            Seen.emplace_back(NameOf(child.Get()), RoleOf(child.Get()));
            Walk(child.Get(), Seen);
        }
}

} // namespace

TEST(AccessibleDialog, TheDialogIsAnnouncedReadAndAnsweredThroughItsButtonsObject)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    FormEnvironment environment;
    Cl::Handles::TComScope com;
    // The dialog's window is freed as soon as it has answered.
    TWinEventRecorder recorder(EVENT_SYSTEM_DIALOGSTART, EVENT_SYSTEM_DIALOGEND,
                               TWinEventRecorder::TDelivery::InContext);
    ASSERT_TRUE(recorder.Hooked());

    FXModalDialog dialog;
    dialog.SetTitle(L"Programs still running");
    dialog.SetText(L"Close them and go on?");
    dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    HWND window = nullptr;
    long role = -1;
    std::vector<std::pair<std::wstring, long>> seen;
    // Starts as a failure, so a "No" button that was never found cannot pass the S_OK check below;
    // the role's -1 serves the same end.
    HRESULT pressed = E_FAIL;
    TInputScript script({[&] { return ShownDialog() != nullptr; }, Step([&] {
                             window = ShownDialog()->Handle();
                             TComPtr<IAccessible> object = ObjectOfWindow(window);
                             ASSERT_TRUE(object);
                             role = RoleOf(object.Get());
                             Walk(object.Get(), seen);
                             // Press "No" the way a screen reader does.
                             std::vector<TComPtr<IAccessible>> pending{object};
                             // Depth first with a stack: the children pushed last are looked at
                             // first. The search stops at the first push button named "No", as the
                             // press may take the dialog's objects away.
                             while (!pending.empty()) {
                                 TComPtr<IAccessible> at = pending.back();
                                 pending.pop_back();
                                 if (NameOf(at.Get()) == L"No" && RoleOf(at.Get()) == ROLE_SYSTEM_PUSHBUTTON) {
                                     pressed = at->accDoDefaultAction(Child());
                                     break;
                                 }
                                 for (long id = 1; id <= ChildCountOf(at.Get()); ++id)
                                     if (TComPtr<IAccessible> child = ChildObject(at.Get(), id))
                                         pending.push_back(child);
                             }
                         })});
    EXPECT_EQ(dialog.Execute(), Cl::Forms::mrNo);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(pressed, S_OK);
    EXPECT_EQ(role, ROLE_SYSTEM_DIALOG);
    // Name and role must match in the same entry, so a static text called "Yes" would not count as
    // the button.
    const auto has = [&](const std::wstring& name, long r) {
        return std::find(seen.begin(), seen.end(), std::pair{name, r}) != seen.end();
    };
    EXPECT_TRUE(has(L"Close them and go on?", ROLE_SYSTEM_STATICTEXT));
    EXPECT_TRUE(has(L"Yes", ROLE_SYSTEM_PUSHBUTTON));
    EXPECT_TRUE(has(L"No", ROLE_SYSTEM_PUSHBUTTON));

    // The announcements of a window that is gone are still told.
    MessagePump::ServeUntil([&] { return recorder.Events.size() >= 2; }, 2000);
    const std::vector<TWinEvent> expected{{EVENT_SYSTEM_DIALOGSTART, window, OBJID_WINDOW, CHILDID_SELF},
                                          {EVENT_SYSTEM_DIALOGEND, window, OBJID_WINDOW, CHILDID_SELF}};
    std::vector<TWinEvent> told;
    // Events of other windows are dropped, then the rest must match exactly: one start followed by
    // one end, with no repeats.
    for (const TWinEvent& e : recorder.Events)
        if (e.Window == window)
            told.push_back(e);
    EXPECT_EQ(told, expected) << testing::PrintToString(recorder.Events);
}
