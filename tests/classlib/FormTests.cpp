// Forms: placement, closing with a query, the modal loop, the application's main form and loop,
// the screen's list, and scaling to the monitor's dpi.
#include "ControlFixtures.h"

#include "Cl.Display.h"
#include "Cl.ExtCtrls.h"
#include "Cl.Threads.h"

#include <gtest/gtest.h>

#include <memory>

using namespace ControlFixtures;
using namespace Cl::Forms;
using Cl::ExtCtrls::TTimer;
using Cl::Threads::TThread;

namespace {

// Runs a step from the message loop a little later: a modal loop in a test is ended by the test.
class TLater {
public:
    // The timer is never switched on here: it counts as enabled from the start. Its handler
    // captures this, so the object must stay in scope until the step has run.
    explicit TLater(std::function<void()> step, UINT afterMs = 50)
    {
        FTimer.SetInterval(afterMs);
        FTimer.SetOnTimer([this, step](Cl::Classes::TObject*) {
            // Switched off before the step, since the step may handle messages itself and a
            // repeating timer would then run it again.
            FTimer.SetEnabled(false);
            step();
        });
    }

private:
    TTimer FTimer{nullptr};
};

// The base fixture supplies Form; the sums below take it as 400 by 300 at FormLeft, FormTop.
class FormBehaviourTest : public FormTest {};

TEST_F(FormBehaviourTest, CentresOnTheScreenOnTheMainFormAndOnTheOwnerForm)
{
    RECT work;
    // The work area leaves out the taskbar and may not start at 0, hence work.left and work.top in
    // the sums. With an area of 1920 by 1040 at 0, 0 the form lands at 810, 420.
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    TForm centred(nullptr);
    centred.SetBorderStyle(TFormBorderStyle::bsDialog);
    centred.SetBounds(0, 0, 300, 200);
    centred.SetPosition(TPosition::poScreenCenter);
    centred.Show();
    EXPECT_EQ(centred.Left(), work.left + (work.right - work.left - 300) / 2);
    EXPECT_EQ(centred.Top(), work.top + (work.bottom - work.top - 200) / 2);
    RECT r;
    // Asks the system as well, so the form's own idea of its position cannot drift from the real
    // window.
    GetWindowRect(centred.Handle(), &r);
    EXPECT_EQ(r.left, centred.Left());
    EXPECT_EQ(r.right - r.left, 300);

    // Over its owner form: the centres meet.
    auto* owned = new TForm(Form);
    owned->SetBorderStyle(TFormBorderStyle::bsNone);
    owned->SetBounds(0, 0, 100, 60);
    owned->SetPosition(TPosition::poOwnerFormCenter);
    owned->Show();
    // Half the difference in size is added to the owner's corner: 150 across and 120 down.
    EXPECT_EQ(owned->Left(), FormLeft + (400 - 100) / 2);
    EXPECT_EQ(owned->Top(), FormTop + (300 - 60) / 2);
    // A designed position stays.
    TForm designed(nullptr);
    designed.SetPosition(TPosition::poDesigned);
    designed.SetBounds(33, 44, 120, 90);
    designed.Show();
    GetWindowRect(designed.Handle(), &r);
    EXPECT_EQ(r.left, 33);
    EXPECT_EQ(r.top, 44);
}

TEST_F(FormBehaviourTest, ClientSizeIsTheInsideOfTheBorder)
{
    TForm framed(nullptr);
    framed.SetBorderStyle(TFormBorderStyle::bsSingle);
    // The client size is set before a window exists, so the border has to be worked out from the
    // style alone; the checks after Show compare that with the real window.
    framed.SetClientSize(200, 100);
    // Known before the window exists, and the same after.
    EXPECT_EQ(framed.ClientWidth(), 200);
    EXPECT_GT(framed.Width(), 200);
    framed.Show();
    RECT client;
    GetClientRect(framed.Handle(), &client);
    EXPECT_EQ(client.right, 200);
    EXPECT_EQ(client.bottom, 100);
    EXPECT_NE(GetWindowLongPtrW(framed.Handle(), GWL_STYLE) & WS_CAPTION, 0);
    EXPECT_EQ(GetWindowLongPtrW(framed.Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
    // The style changes while the window is shown. The handle is asked for again in each check,
    // because a window may have to be made anew for a style change.
    framed.SetBorderStyle(TFormBorderStyle::bsSizeable);
    EXPECT_NE(GetWindowLongPtrW(framed.Handle(), GWL_STYLE) & WS_THICKFRAME, 0);
    framed.SetBorderIcons({TBorderIcon::biSystemMenu});
    EXPECT_EQ(GetWindowLongPtrW(framed.Handle(), GWL_STYLE) & WS_MAXIMIZEBOX, 0);
    EXPECT_NE(GetWindowLongPtrW(framed.Handle(), GWL_STYLE) & WS_SYSMENU, 0);
    framed.SetCaption(L"Caption of the window");
    wchar_t text[64] = {};
    GetWindowTextW(framed.Handle(), text, 64);
    EXPECT_STREQ(text, L"Caption of the window");
}

TEST_F(FormBehaviourTest, ShowModalDisablesTheOtherWindowsAndReturnsTheModalResult)
{
    TForm dialog(nullptr);
    dialog.SetBounds(100, 100, 200, 100);
    dialog.SetPosition(TPosition::poDesigned);
    bool formDisabledMeanwhile = false;
    // Has to be set up before ShowModal, which does not return until its loop ends. The step runs
    // inside that loop, the one moment when Form should be disabled and the dialog enabled.
    TLater later([&] {
        formDisabledMeanwhile = !IsWindowEnabled(Form->Handle()) && IsWindowEnabled(dialog.Handle());
        // Setting a result is what ends the loop, and the same value comes back from ShowModal.
        dialog.SetModalResult(mrRetry);
    });
    EXPECT_EQ(dialog.ShowModal(), mrRetry);
    EXPECT_TRUE(formDisabledMeanwhile);
    EXPECT_TRUE(IsWindowEnabled(Form->Handle()));
    EXPECT_FALSE(dialog.Visible());
    EXPECT_FALSE(IsWindowVisible(dialog.Handle()));
    // A visible form cannot become modal.
    dialog.Show();
    EXPECT_THROW(dialog.ShowModal(), Cl::SysUtils::EInvalidOperation);
}

TEST_F(FormBehaviourTest, CloseOfAModalFormAsksTheQueryAndAVetoKeepsItOpen)
{
    TForm dialog(nullptr);
    dialog.SetPosition(TPosition::poDesigned);
    int queries = 0;
    // The counter goes up before it is compared: the first query gives 1 > 1, a veto, and the
    // second 2 > 1, which lets the form close.
    dialog.OnCloseQuery = [&](Cl::Classes::TObject*, bool& canClose) { canClose = ++queries > 1; };
    std::vector<TCloseAction> closes;
    dialog.OnClose = [&](Cl::Classes::TObject*, TCloseAction& action) { closes.push_back(action); };
    bool stillOpenAfterVeto = false;
    // Posted, not sent, so the request arrives through the modal loop like a user's click. The
    // second request waits until 300 ms to leave time for the first to be vetoed.
    TLater first([&] { PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0); }, 30);
    TLater second(
        [&] {
            stillOpenAfterVeto = IsWindowVisible(dialog.Handle()) != FALSE;
            PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
        },
        300);
    EXPECT_EQ(dialog.ShowModal(), mrCancel);
    EXPECT_TRUE(stillOpenAfterVeto);
    EXPECT_EQ(queries, 2);
    // One entry for two requests: a vetoed close never gets as far as OnClose. The action offered
    // by default is to hide.
    EXPECT_EQ(closes, (std::vector<TCloseAction>{TCloseAction::caHide}));
}

TEST_F(FormBehaviourTest, SynchronizedCallsAreServedDuringTheModalLoop)
{
    TForm dialog(nullptr);
    dialog.SetPosition(TPosition::poDesigned);
    bool ranOnMainThread = false;
    // The worker is started from inside the modal loop and waits in Synchronize for the main
    // thread. If the loop did not serve such calls, the result would never be set and ShowModal
    // would not return.
    TLater start([&] {
        TThread* worker = TThread::CreateAnonymousThread([&] {
            TThread::Synchronize(nullptr, [&] {
                ranOnMainThread = TThread::IsMainThread();
                dialog.SetModalResult(mrOk);
            });
        });
        worker->Start();
    });
    EXPECT_EQ(dialog.ShowModal(), mrOk);
    EXPECT_TRUE(ranOnMainThread);
}

TEST_F(FormBehaviourTest, NonModalCloseHidesOrFreesAndAVetoKeepsTheForm)
{
    // Not deleted by the test: the last close, with caFree, frees the form.
    auto* other = new TForm(nullptr);
    other->SetPosition(TPosition::poDesigned);
    other->Show();
    bool veto = true;
    other->OnCloseQuery = [&](Cl::Classes::TObject*, bool& canClose) { canClose = !veto; };
    other->Close();
    EXPECT_TRUE(other->Visible());
    veto = false;
    other->Close();
    EXPECT_FALSE(other->Visible());
    // Freed once the messages being handled are done.
    other->OnClose = [](Cl::Classes::TObject*, TCloseAction& action) { action = TCloseAction::caFree; };
    bool destroyed = false;
    other->OnDestroy = [&](Cl::Classes::TObject*) { destroyed = true; };
    other->Show();
    other->Close();
    // Close must return before the form is destroyed, since the call may come from one of the
    // form's own handlers, which still needs the object.
    EXPECT_FALSE(destroyed);
    ASSERT_TRUE(ServeUntil([&] { return destroyed; }));
}

TEST_F(FormBehaviourTest, TheApplicationLoopEndsWhenTheMainFormCloses)
{
    // The first form made by CreateForm becomes the main form, so one left over from another test
    // would break the checks below.
    ASSERT_EQ(Application->MainForm(), nullptr);
    struct TMain : TForm {
        explicit TMain(Cl::Classes::TComponent* owner) : TForm(owner)
        {
            SetPosition(TPosition::poDesigned);
            // Set in the constructor, yet Created is expected to be 1, so OnCreate has to fire
            // after the constructor has finished.
            OnCreate = [this](Cl::Classes::TObject*) { ++Created; };
            OnShow = [this](Cl::Classes::TObject*) { ++Shown; };
        }
        int Created = 0;
        int Shown = 0;
    };
    TMain* main = nullptr;
    Application->CreateForm(main);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Application->MainForm(), main);
    EXPECT_EQ(main->Owner(), Application);
    EXPECT_EQ(main->Created, 1);
    TForm* second = nullptr;
    Application->CreateForm(second);
    EXPECT_EQ(Application->MainForm(), main);
    // The loop shows the main form; a close request ends the loop.
    bool fired = false;
    // Ends the loop after 15 seconds if the close request does not, so a fault shows as a failed
    // check on fired instead of a test that hangs.
    TTimer watchdog(nullptr);
    watchdog.SetInterval(15000);
    watchdog.SetOnTimer([&](Cl::Classes::TObject*) {
        fired = true;
        Application->Terminate();
    });
    TLater close([&] { PostMessageW(main->Handle(), WM_CLOSE, 0, 0); }, 100);
    Application->Run();
    EXPECT_FALSE(fired);
    EXPECT_EQ(main->Shown, 1);
    // Both are deleted here although the application owns them, so MainForm goes back to null and
    // the precondition at the top holds again.
    delete second;
    delete main;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST_F(FormBehaviourTest, TheScreenKeepsTheFormsList)
{
    // The fixture's form may be in the list already, so the checks count from here. The old count
    // is also the index of the form added next, and is out of range again once that form is
    // deleted.
    const int before = Screen->CustomFormCount();
    auto* extra = new TForm(nullptr);
    EXPECT_EQ(Screen->CustomFormCount(), before + 1);
    EXPECT_EQ(Screen->CustomForms(before), extra);
    extra->Show();
    SetForegroundWindow(extra->Handle());
    // Activation arrives through messages, so the test handles them until the screen has noticed
    // the change.
    ASSERT_TRUE(ServeUntil([&] { return Screen->ActiveForm() == extra; }));
    delete extra;
    EXPECT_EQ(Screen->CustomFormCount(), before);
    EXPECT_NE(Screen->ActiveForm(), extra);
    EXPECT_THROW(Screen->CustomForms(before), Cl::SysUtils::EListError);
}

TEST_F(FormBehaviourTest, ADpiChangeScalesTheInsideAndTakesTheSuggestedRectangle)
{
    TProbe* probe = AddProbe(10, 20, 100, 30);
    auto* client = new TProbe(Form);
    client->SetAlign(TAlign::alBottom);
    client->SetHeight(40);
    client->SetParent(Form);
    Form->Font()->SetHeight(-12);
    const int dpi = Form->PixelsPerInch();
    // Half as much again, for example 96 to 144, so the expected numbers are the old ones times
    // 1.5: 10, 20, 100, 30 become 15, 30, 150, 45.
    const int newDpi = dpi * 3 / 2;
    RECT suggested{FormLeft, FormTop, FormLeft + 600, FormTop + 450};
    // The message carries the new dpi in both halves of wParam and a pointer to the suggested
    // rectangle in lParam. It is sent directly, so no second monitor is needed, and the local
    // rectangle stays valid because SendMessage returns only after handling.
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(Form->PixelsPerInch(), newDpi);
    EXPECT_EQ(Form->BoundsRect().right, FormLeft + 600);
    EXPECT_EQ(Form->ClientHeight(), 450);
    EXPECT_EQ(probe->BoundsRect().left, 15);
    EXPECT_EQ(probe->BoundsRect().top, 30);
    EXPECT_EQ(probe->Width(), 150);
    EXPECT_EQ(probe->Height(), 45);
    EXPECT_EQ(client->Height(), 60);
    // The probe aligned to the bottom has to end at the new client height, so alignment must be
    // worked out again after scaling.
    EXPECT_EQ(client->BoundsRect().bottom, 450);
    EXPECT_EQ(Form->Font()->Height(), -18);
    // The same dpi again changes nothing.
    SendMessageW(Form->Handle(), WM_DPICHANGED, MAKEWPARAM(newDpi, newDpi), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(probe->Width(), 150);
}

TEST_F(FormBehaviourTest, AFormDesignedAtAnotherDpiIsScaledWhenItsWindowIsMade)
{
    TForm designed(nullptr);
    designed.SetBorderStyle(TFormBorderStyle::bsNone);
    designed.SetPosition(TPosition::poDesigned);
    const int dpi = static_cast<int>(GetDpiForSystem());
    // Two thirds of the system's dpi, for example 64 of 96, so scaling up multiplies by 1.5: 200
    // becomes 300, 10 becomes 15 and 40 becomes 60.
    designed.SetPixelsPerInch(dpi * 2 / 3);
    designed.SetBounds(0, 0, 200, 100);
    auto* child = new TProbe(&designed);
    child->SetBounds(10, 10, 40, 20);
    child->SetParent(&designed);
    EXPECT_EQ(child->Width(), 40);
    // Makes the window without showing it. The check before it shows that the child still has its
    // designed size up to this point.
    designed.HandleNeeded();
    EXPECT_EQ(designed.PixelsPerInch(), dpi);
    EXPECT_EQ(designed.ClientWidth(), 300);
    EXPECT_EQ(child->BoundsRect().left, 15);
    EXPECT_EQ(child->Width(), 60);
    // Not scaled when asked not to be.
    TForm fixed(nullptr);
    fixed.SetScaled(false);
    fixed.SetPixelsPerInch(dpi * 2);
    fixed.SetBounds(0, 0, 200, 100);
    fixed.HandleNeeded();
    EXPECT_EQ(fixed.Width(), 200);
}

TEST_F(FormBehaviourTest, ActivationFocusesTheFirstControlInTabOrder)
{
    auto* dialog = new TForm(Form);
    dialog->SetPosition(TPosition::poDesigned);
    dialog->SetBounds(0, 0, 200, 100);
    auto* first = new TProbe(dialog);
    auto* second = new TProbe(dialog);
    first->SetParent(dialog);
    second->SetParent(dialog);
    // Moves the probe created last to the front of the tab order, so focus by creation order would
    // pick the wrong one.
    second->SetTabOrder(0);
    dialog->Show();
    SetForegroundWindow(dialog->Handle());
    ASSERT_TRUE(ServeUntil([&] { return second->Focused(); }));
    EXPECT_EQ(dialog->ActiveControl(), second);
    EXPECT_TRUE(dialog->Active());
}

TEST(FormClasses, AreRegisteredForDescriptions)
{
    // No fixture is used here, so the test sets up the application and registers the classes
    // itself before looking them up by name.
    InitApplication();
    Cl::Forms::RegisterClasses();
    Cl::ExtCtrls::RegisterClasses();
    for (const wchar_t* name : {L"TForm", L"TPanel"}) {
        const Cl::TypInfo::TClassInfo* info = Cl::TypInfo::FindClass(name);
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->IsCreatable());
    }
    // Created without an owner, so the pointer held here has to delete it.
    std::unique_ptr<Cl::Classes::TComponent> form(Cl::TypInfo::FindClass(L"TForm")->CreateInstance(nullptr));
    for (const wchar_t* name :
         {L"BorderStyle", L"BorderIcons", L"Position", L"Caption", L"ClientWidth", L"ClientHeight", L"Color", L"Font",
          L"PixelsPerInch", L"OnCreate", L"OnShow", L"OnCloseQuery", L"OnClose", L"OnResize"})
        EXPECT_TRUE(Cl::TypInfo::IsPublishedProp(*form, name));
    // Properties are set by name, as a description would set them, then read through the typed
    // class to show that the setter reached the real form.
    Cl::TypInfo::SetEnumProp(*form, L"Position", L"poScreenCenter");
    EXPECT_EQ(dynamic_cast<TForm&>(*form).Position(), TPosition::poScreenCenter);
    Cl::TypInfo::SetOrdProp(*form, L"ClientWidth", 321);
    EXPECT_EQ(dynamic_cast<TForm&>(*form).ClientWidth(), 321);
    std::unique_ptr<Cl::Classes::TComponent> panel(Cl::TypInfo::FindClass(L"TPanel")->CreateInstance(nullptr));
    for (const wchar_t* name : {L"Caption", L"ShowCaption", L"BevelInner", L"BevelOuter", L"BevelKind", L"BevelWidth",
                                L"BorderStyle", L"Alignment", L"ParentBackground", L"FullRepaint"})
        EXPECT_TRUE(Cl::TypInfo::IsPublishedProp(*panel, name));
    Cl::TypInfo::SetEnumProp(*panel, L"BevelOuter", L"bvLowered");
    EXPECT_EQ(dynamic_cast<Cl::ExtCtrls::TPanel&>(*panel).BevelOuter(), TBevelCut::bvLowered);
}

} // namespace
