/*
 * Exercises the application object's message loop, its exception reporting and the screen's list
 * of forms, on the real Windows queue. The fixture puts a recording function in place of the
 * message box, so an error display becomes an entry in a vector the test can check. Tests that
 * enter the loop go through one helper with a time limit, and something inside the loop, a timer,
 * a worker or the idle handler, has to end it. The global application outlives each test, so
 * handlers that refer to a test's locals must be taken off it before those locals go.
 */
#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Cl.Threads.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Cl::Forms;
using Cl::ExtCtrls::TTimer;
using Cl::SysUtils::EAbort;
using Cl::SysUtils::EConvertError;
using Cl::SysUtils::EListError;
using Cl::Threads::TThread;

namespace {

// One call of the message box function, with its arguments copied so they can be checked after the
// call.
struct TShownBox {
    HWND Owner;
    std::wstring Text;
    std::wstring Caption;
    UINT Flags;
};

class ApplicationTest : public testing::Test {
protected:
    void SetUp() override
    {
        InitApplication();
        Application->SetOnException(nullptr);
        // Answers IDOK at once, so no real box waits for a click. The lambda holds this, which is
        // why TearDown has to remove it.
        TApplication::SetMessageBoxFunction(
            [this](HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags) {
                Shown.push_back({owner, text, caption, flags});
                return IDOK;
            });
    }
    void TearDown() override
    {
        // The handlers capture locals of the finished test by reference; left in place, a later
        // exception would reach dead variables.
        Application->SetOnException(nullptr);
        TApplication::SetMessageBoxFunction(nullptr);
    }

    // Ends Run after a while in case the code under test never does: a hang becomes a failure.
    static void RunWithWatchdog(TTimer& watchdog, bool& fired)
    {
        // Far longer than the tests need, so it fires only on a hang. Run then returns through
        // Terminate, and fired tells the caller that the end was forced.
        watchdog.SetInterval(15000);
        watchdog.SetOnTimer([&](Cl::Classes::TObject*) {
            fired = true;
            Application->Terminate();
        });
        Application->Run();
        watchdog.SetEnabled(false);
    }

    std::vector<TShownBox> Shown;
};

// Throws inside a function of its own. The tests call HandleException from within the catch block
// because it gets only a sender: the exception itself has to be the one being handled.
template <class E> void Raise(const wchar_t* message)
{
    throw E(message);
}

} // namespace

TEST_F(ApplicationTest, ExceptionInTimerHandlerReachesOnExceptionAndTheLoopGoesOn)
{
    struct TReport {
        Cl::Classes::TObject* Sender;
        std::wstring Message;
    };
    std::vector<TReport> reports;
    Application->SetOnException([&](Cl::Classes::TObject* sender, const Cl::SysUtils::Exception& e) {
        reports.push_back({sender, e.Message()});
    });

    TTimer timer(nullptr);
    int ticks = 0;
    timer.SetInterval(10);
    timer.SetOnTimer([&](Cl::Classes::TObject*) {
        ++ticks;
        // Ticks 1 to 3 throw and the fourth ends the loop, so three reports are expected.
        // Disabling the timer first keeps a fifth tick from upsetting the count.
        if (ticks == 4) {
            timer.SetEnabled(false);
            Application->Terminate();
            return;
        }
        throw EConvertError(L"tick " + std::to_wstring(ticks));
    });
    TTimer watchdog(nullptr);
    bool hung = false;
    RunWithWatchdog(watchdog, hung);

    EXPECT_FALSE(hung);
    EXPECT_EQ(ticks, 4);
    ASSERT_EQ(reports.size(), 3u);
    for (size_t i = 0; i < reports.size(); ++i) {
        EXPECT_EQ(reports[i].Sender, &timer);
        EXPECT_EQ(reports[i].Message, L"tick " + std::to_wstring(i + 1));
    }
    EXPECT_TRUE(Shown.empty()) << "OnException replaces the default display";
}

TEST_F(ApplicationTest, WithoutOnExceptionTheDefaultDisplayShowsTheMessage)
{
    Application->SetTitle(L"Uninstall");
    const struct {
        const wchar_t* Message;
        const wchar_t* Shown;
    } cases[] = {
        {L"Disk full", L"Disk full."},
        {L"Done.", L"Done."},
        {L"Access denied (5)", L"Access denied (5)"}, // ')' sorts before '.': no full stop added
        {L"", L""},
    };
    for (const auto& c : cases) {
        try {
            throw EConvertError(c.Message);
        } catch (...) {
            Application->HandleException(nullptr);
        }
    }
    // The empty message counts too: it gets a box, with no full stop added.
    ASSERT_EQ(Shown.size(), std::size(cases));
    for (size_t i = 0; i < Shown.size(); ++i) {
        EXPECT_EQ(Shown[i].Text, cases[i].Shown);
        EXPECT_EQ(Shown[i].Caption, L"Uninstall");
        EXPECT_EQ(Shown[i].Flags, UINT{MB_OK | MB_ICONSTOP});
        EXPECT_EQ(Shown[i].Owner, Application->Handle());
    }
}

TEST_F(ApplicationTest, AbortIsSilentAndForeignExceptionsAreReportedByTheirText)
{
    std::vector<std::wstring> reports;
    Application->SetOnException(
        [&](Cl::Classes::TObject*, const Cl::SysUtils::Exception& e) { reports.push_back(e.Message()); });
    try {
        Raise<EAbort>(L"Operation aborted");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    try {
        throw std::runtime_error("vector too long");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // Two exceptions were handled but one was reported: EAbort leaves no entry, while the
    // std::runtime_error arrives as a library exception carrying its text as a wide string.
    EXPECT_EQ(reports, (std::vector<std::wstring>{L"vector too long"}));

    // A failing handler falls back to the default display instead of escaping the loop.
    Application->SetOnException(
        [](Cl::Classes::TObject*, const Cl::SysUtils::Exception&) { throw EConvertError(L"handler failed"); });
    try {
        Raise<EConvertError>(L"first");
    } catch (...) {
        Application->HandleException(nullptr);
    }
    // The text is that of the handler's own exception, not "first", and it gains the full stop of
    // the default display.
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, L"handler failed.");
}

TEST_F(ApplicationTest, RunServesWorkersAndAQueuedCallThatFailsIsReported)
{
    std::vector<std::wstring> reports;
    Application->SetOnException(
        [&](Cl::Classes::TObject*, const Cl::SysUtils::Exception& e) { reports.push_back(e.Message()); });
    int calls = 0;
    std::unique_ptr<TThread> worker(TThread::CreateAnonymousThread([&] {
        // The order carries the test: ten synchronized increments, then the failing queued call,
        // and Terminate last, so the loop has served the others before it ends.
        for (int i = 0; i < 10; ++i)
            TThread::Synchronize(nullptr, [&] { ++calls; });
        TThread::Queue(nullptr, [] { throw EConvertError(L"queued failure"); });
        TThread::Synchronize(nullptr, [] { Application->Terminate(); });
    }));
    // The unique_ptr owns the thread object and WaitFor still needs it after Run, so it must not
    // free itself.
    worker->SetFreeOnTerminate(false);
    worker->Start();
    TTimer watchdog(nullptr);
    bool hung = false;
    RunWithWatchdog(watchdog, hung);
    worker->WaitFor();

    EXPECT_FALSE(hung);
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(reports, (std::vector<std::wstring>{L"queued failure"}));
}

TEST_F(ApplicationTest, TerminateFromAWorkerEndsTheMainLoop)
{
    std::unique_ptr<TThread> worker(TThread::CreateAnonymousThread([] { Application->Terminate(); }));
    worker->SetFreeOnTerminate(false);
    // The worker starts before Run, so its Terminate may come before the loop is entered or during
    // it; Run has to return in both cases.
    worker->Start();
    TTimer watchdog(nullptr);
    bool hung = false;
    RunWithWatchdog(watchdog, hung);
    worker->WaitFor();
    EXPECT_FALSE(hung);
}

TEST_F(ApplicationTest, OnIdleRunsWhenTheQueueIsEmpty)
{
    int idles = 0;
    Application->SetOnIdle([&](Cl::Classes::TObject* sender, bool& done) {
        EXPECT_EQ(sender, Application);
        if (++idles == 3)
            Application->Terminate();
        done = false; // come back at once instead of waiting for a message
    });
    TTimer watchdog(nullptr);
    bool hung = false;
    RunWithWatchdog(watchdog, hung);
    // TearDown does not reset OnIdle, and this handler refers to the local idles.
    Application->SetOnIdle(nullptr);
    EXPECT_FALSE(hung);
    // A lower bound, since the handler may be called again before the loop ends.
    EXPECT_GE(idles, 3);
}

TEST_F(ApplicationTest, ProcessMessagesHandlesWhatIsWaitingAndSeesTheQuit)
{
    // A fresh object: the global one may have seen a quit already in this process.
    TApplication application(nullptr);
    int handled = 0;
    TTimer timer(nullptr);
    timer.SetInterval(1);
    timer.SetOnTimer([&](Cl::Classes::TObject*) {
        ++handled;
        // One tick only, so handled stays at 1 however long the rest takes.
        timer.SetEnabled(false);
    });
    // Until the timer's message waits in the queue, left there for ProcessMessages.
    const ULONGLONG deadline = GetTickCount64() + MessagePump::HangLimitMs;
    MSG waiting;
    // Looks without removing, in waits of at most 10 ms. If the deadline passes first, the check
    // of handled below fails instead of the test hanging.
    while (!PeekMessageW(&waiting, timer.Handle(), WM_TIMER, WM_TIMER, PM_NOREMOVE) && GetTickCount64() < deadline)
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_TIMER);
    application.ProcessMessages();
    EXPECT_EQ(handled, 1);
    EXPECT_FALSE(application.Terminated());
    application.Terminate();
    application.ProcessMessages();
    EXPECT_TRUE(application.Terminated());
}

TEST_F(ApplicationTest, TitleAndExeName)
{
    const std::wstring exe = Application->ExeName();
    // Compares only the end of the path, as the folder varies; the test therefore depends on the
    // executable's name.
    EXPECT_EQ(exe.substr(exe.size() - std::wstring(L"\\test_classlib.exe").size()), L"\\test_classlib.exe");
    TApplication fresh(nullptr);
    EXPECT_EQ(fresh.Title(), L"test_classlib");
    fresh.SetTitle(L"Quills");
    wchar_t text[32] = {};
    GetWindowTextW(fresh.Handle(), text, 32);
    EXPECT_EQ(std::wstring(text), L"Quills");
    // The global application was replaced as the handler by the fresh one; put it back.
    Cl::Classes::SetApplicationHandleException(
        [](Cl::Classes::TObject* sender) { Application->HandleException(sender); });
}

TEST(Screen, KeepsTheOpenFormsInOrderAndForgetsFreedOnes)
{
    InitApplication();
    Cl::Classes::TComponent owner(nullptr);
    auto* first = new Cl::Classes::TComponent(&owner);
    auto* second = new Cl::Classes::TComponent(&owner);
    // The screen is global and may already hold forms, so counts and indexes are taken relative to
    // this.
    const int before = Screen->FormCount();
    Screen->AddForm(first);
    Screen->AddForm(second);
    Screen->AddForm(first); // once only
    ASSERT_EQ(Screen->FormCount(), before + 2);
    EXPECT_EQ(Screen->Forms(before), first);
    EXPECT_EQ(Screen->Forms(before + 1), second);
    EXPECT_THROW(Screen->Forms(before + 2), EListError);

    // Deleted without RemoveForm: the screen has to drop the entry itself, and second moves down
    // from index before + 1 to before.
    delete first;
    ASSERT_EQ(Screen->FormCount(), before + 1);
    EXPECT_EQ(Screen->Forms(before), second);
    Screen->RemoveForm(second);
    EXPECT_EQ(Screen->FormCount(), before);
}

TEST(Screen, PixelsPerInchIsTheSystemsLogicalDpi)
{
    InitApplication();
    HDC dc = GetDC(nullptr);
    const int expected = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    EXPECT_EQ(Screen->PixelsPerInch(), expected);
    EXPECT_GE(Screen->PixelsPerInch(), 96);
}
