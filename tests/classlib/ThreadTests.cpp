/*
 * Checks how worker threads, the calls they hand to the main thread, and events work together.
 * Many tests start a worker from a lambda that synchronizes or queues a call, then serve that call
 * in a chosen way: by pumping messages, in WaitFor, in a dialog's loop, in a bare message loop or
 * with a single CheckSynchronize. Where a call has to stay pending, the test waits on the raw
 * thread handle instead, which serves nothing. The test that takes the main thread's set-up down
 * puts it back before it ends, since the other tests depend on it.
 */
#include "Cl.Threads.h"

#include "MessagePump.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

using namespace Cl::Threads;
using Cl::SysUtils::EConvertError;
using Cl::SysUtils::EThread;

namespace {

// A worker whose body is a lambda, and which counts its own destruction.
class TLambdaThread : public TThread {
public:
    TLambdaThread(std::function<void(TLambdaThread&)> body, std::atomic<int>* destroyed = nullptr)
        : TThread(true), FBody(std::move(body)), FDestroyed(destroyed)
    {
    }
    // The wait stands here and not only in the base class because FBody and FDestroyed are gone by
    // the time a base destructor runs. The count goes up after the wait, so a counted destruction
    // also means that the run is over.
    ~TLambdaThread() override
    {
        StopAndWait(); // FBody must outlive the run
        if (FDestroyed)
            ++*FDestroyed;
    }
    using TThread::SetReturnValue;

protected:
    // Gives the body its own thread object, so that it can call Synchronize, Queue and Terminated
    // on it. An exception from the body passes through here to the base class.
    void Execute() override { FBody(*this); }

private:
    std::function<void(TLambdaThread&)> FBody;
    // Null when nobody counts; otherwise it has to outlive the thread object.
    std::atomic<int>* FDestroyed;
};

struct TCall {
    int Thread;
    int Index;
    DWORD RanOn;
};

} // namespace

TEST(Thread, SynchronizeFromSeveralThreadsRunsOnMainThreadInEachThreadsOrder)
{
    constexpr int ThreadCount = 4;
    constexpr int CallsPerThread = 40;
    std::vector<TCall> calls; // touched on the main thread only
    // Plain ints are enough: a slot is written in the synchronized call and read by its worker
    // only after Synchronize has returned. If Synchronize came back early, the worker would find
    // the old number and raise notBlocked.
    std::array<int, ThreadCount> completed{};
    std::atomic<int> notBlocked{0};

    std::vector<std::unique_ptr<TLambdaThread>> threads;
    for (int t = 0; t < ThreadCount; ++t) {
        threads.push_back(std::make_unique<TLambdaThread>([&, t](TLambdaThread& self) {
            for (int i = 0; i < CallsPerThread; ++i) {
                self.Synchronize([&, t, i] {
                    calls.push_back({t, i, GetCurrentThreadId()});
                    completed[t] = i + 1;
                });
                // The call has run by the time Synchronize returns.
                if (completed[t] != i + 1)
                    ++notBlocked;
            }
        }));
    }
    for (auto& thread : threads)
        thread->Start();
    // The workers block in Synchronize until the main thread serves them, so it has to pump here;
    // one unfinished worker keeps the pump going.
    ASSERT_TRUE(MessagePump::PumpUntil([&] {
        for (auto& thread : threads)
            if (!thread->Finished())
                return false;
        return true;
    }));
    for (auto& thread : threads)
        thread->WaitFor();

    EXPECT_EQ(notBlocked.load(), 0);
    // 4 threads with 40 calls each make 160 entries, none lost and none doubled.
    ASSERT_EQ(calls.size(), size_t{ThreadCount * CallsPerThread});
    // Holds the index expected next from each thread. Calls of different threads may mix freely:
    // (0,0), (1,0), (0,1) passes, since thread 0 goes from 0 to 1 while thread 1 keeps its own
    // count. (0,1) before (0,0) fails.
    std::array<int, ThreadCount> next{};
    for (const TCall& call : calls) {
        EXPECT_EQ(call.RanOn, GetCurrentThreadId());
        EXPECT_EQ(call.Index, next[call.Thread]) << "thread " << call.Thread;
        next[call.Thread] = call.Index + 1;
    }
}

namespace {

// Shared by the test, the dialog procedure and the worker. It lives on the test's stack, and the
// worker is held here so that the test can still wait for it after the dialog has gone.
struct TDialogRun {
    std::unique_ptr<TLambdaThread> Worker;
    bool ClosedByWorker = false;
};

INT_PTR CALLBACK ModalProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Still null for messages that come before WM_INITDIALOG, so only that case uses run, after
    // setting it from lParam.
    auto* run = reinterpret_cast<TDialogRun*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        run = reinterpret_cast<TDialogRun*>(lParam);
        // The worker starts once the dialog's own loop is about to run and closes the dialog from
        // a synchronized call: that only happens if the dialog's loop runs such calls.
        run->Worker = std::make_unique<TLambdaThread>([dialog, run](TLambdaThread& self) {
            self.Synchronize([&] {
                run->ClosedByWorker = true;
                // The result tells who closed the dialog: 1 is the worker's call, 2 is the timer.
                // EndDialog only marks the dialog to end; its loop leaves once control is back
                // there.
                EndDialog(dialog, 1);
            });
        });
        run->Worker->Start();
        SetTimer(dialog, 1, 15000, nullptr); // only ends a hang
        return TRUE;
    case WM_TIMER:
        EndDialog(dialog, 2);
        return TRUE;
    default:
        (void)wParam;
        return FALSE;
    }
}

} // namespace

TEST(Thread, SynchronizeRunsInsideAModalDialogLoop)
{
    // An empty dialog template: no menu, default class, no title, no controls.
    alignas(4) std::array<WORD, 32> buffer{};
    // DLGTEMPLATE must start on a DWORD boundary, hence the alignment. The header takes 18 of the
    // 64 bytes, and the zero words after it read as the empty menu, class and title. The item
    // count stays zero too.
    auto* dialogTemplate = reinterpret_cast<DLGTEMPLATE*>(buffer.data());
    dialogTemplate->style = WS_POPUP | WS_CAPTION;
    dialogTemplate->cx = 100;
    dialogTemplate->cy = 50;

    TDialogRun run;
    const INT_PTR result = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), dialogTemplate, nullptr, ModalProc,
                                                   reinterpret_cast<LPARAM>(&run));
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(run.ClosedByWorker);
    ASSERT_TRUE(run.Worker);
    // The dialog can be gone while the worker is still on its way out of Synchronize.
    run.Worker->WaitFor();
}

TEST(Thread, SynchronizeRunsInsideANestedHandWrittenLoop)
{
    std::atomic<bool> ran{false};
    DWORD ranOn = 0;
    TLambdaThread worker([&](TLambdaThread& self) {
        self.Synchronize([&] {
            ranOn = GetCurrentThreadId();
            ran = true;
        });
    });
    worker.Start();
    // A loop that knows nothing of threads: GetMessage/DispatchMessage only.
    const auto deadline = GetTickCount64() + 15000;
    // Without this timer GetMessageW could block for good when no call arrives, and the deadline
    // would never be looked at. A tick each 50 ms brings the loop back to its condition, so a
    // failure ends after about 15 seconds.
    const UINT_PTR wakeUp = SetTimer(nullptr, 0, 50, nullptr);
    MSG msg;
    while (!ran && GetTickCount64() < deadline && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    KillTimer(nullptr, wakeUp);
    EXPECT_TRUE(ran.load());
    EXPECT_EQ(ranOn, GetCurrentThreadId());
    worker.WaitFor();
}

// The call throws on the main thread, while that thread serves it inside WaitFor, and Synchronize
// throws the exception again in the worker with its type and message kept. As the worker catches
// it there, nothing is left for FatalException.
TEST(Thread, ExceptionInSynchronizedCallReachesTheWorker)
{
    std::wstring caught;
    bool rightType = false;
    TLambdaThread worker([&](TLambdaThread& self) {
        try {
            self.Synchronize([] { throw EConvertError(L"'x' is not a valid integer value"); });
        } catch (const EConvertError& e) {
            rightType = true;
            caught = e.Message();
        }
    });
    worker.Start();
    worker.WaitFor();
    EXPECT_TRUE(rightType);
    EXPECT_EQ(caught, L"'x' is not a valid integer value");
    EXPECT_FALSE(worker.FatalException());
}

// The return value set before the throw survives it: WaitFor still gives 7. The exception is kept
// in the thread object and can be thrown again by whoever asks for it. OnTerminate has run by the
// time WaitFor returns, which is why a plain bool will do.
TEST(Thread, ExceptionEscapingExecuteIsKeptAndTheThreadEndsNormally)
{
    bool terminated = false;
    TLambdaThread worker([](TLambdaThread& self) {
        self.SetReturnValue(7);
        throw EConvertError(L"boom");
    });
    worker.SetOnTerminate([&](Cl::Classes::TObject* sender) { terminated = sender == &worker; });
    worker.Start();
    EXPECT_EQ(worker.WaitFor(), 7u);
    EXPECT_TRUE(worker.Finished());
    EXPECT_TRUE(terminated);
    ASSERT_TRUE(worker.FatalException());
    EXPECT_THROW(std::rethrow_exception(worker.FatalException()), EConvertError);
}

TEST(Thread, WaitForOnMainThreadKeepsRunningSynchronizedCalls)
{
    // Changed only inside synchronized calls, so on the main thread, and needs no atomic.
    int calls = 0;
    DWORD terminateRanOn = 0;
    TLambdaThread worker([&](TLambdaThread& self) {
        for (int i = 0; i < 25; ++i)
            self.Synchronize([&] { ++calls; });
        self.SetReturnValue(42);
    });
    worker.SetOnTerminate([&](Cl::Classes::TObject*) { terminateRanOn = GetCurrentThreadId(); });
    worker.Start();
    // No message loop here: WaitFor itself must serve the worker's calls, or this never returns.
    EXPECT_EQ(worker.WaitFor(), 42u);
    EXPECT_EQ(calls, 25);
    EXPECT_EQ(terminateRanOn, GetCurrentThreadId());
}

// The body synchronizes an empty call, so the threads can end only when the main thread serves
// them. OnTerminate notes whether the destruction count is still 0, which shows that the object
// was alive when the event came.
TEST(Thread, FreeOnTerminateThreadsAreDeletedExactlyOnceAfterOnTerminate)
{
    constexpr int Count = 6;
    std::array<std::atomic<int>, Count> destroyed{};
    std::array<int, Count> terminatedWhileAlive{};
    for (int i = 0; i < Count; ++i) {
        auto* thread = new TLambdaThread([](TLambdaThread& self) { self.Synchronize([] {}); }, &destroyed[i]);
        thread->SetFreeOnTerminate(true);
        thread->SetOnTerminate([&, i](Cl::Classes::TObject*) {
            if (destroyed[i].load() == 0)
                ++terminatedWhileAlive[i];
        });
        EXPECT_THROW(thread->WaitFor(), EThread);
        // From here on the object frees itself, so the loop does not touch the pointer again.
        thread->Start();
    }
    auto allGone = [&] {
        for (const auto& count : destroyed)
            if (count.load() == 0)
                return false;
        return true;
    };
    ASSERT_TRUE(MessagePump::PumpUntil(allGone));
    // Anything deleted twice would have counted twice (or crashed) by now.
    MessagePump::PumpFor(100);
    for (int i = 0; i < Count; ++i) {
        EXPECT_EQ(destroyed[i].load(), 1) << i;
        EXPECT_EQ(terminatedWhileAlive[i], 1) << i;
    }
}

TEST(Thread, AnonymousThreadRunsOnAWorkerAndFreesItself)
{
    // Raises the flag when the last shared reference goes. With copying ruled out, no temporary
    // copy can raise it early.
    struct TReleaseFlag {
        explicit TReleaseFlag(std::atomic<bool>* released) : Released(released) {}
        TReleaseFlag(const TReleaseFlag&) = delete;
        ~TReleaseFlag() { *Released = true; }
        std::atomic<bool>* Released;
    };
    std::atomic<bool> released{false};
    std::atomic<DWORD> ranOn{0};
    // Starts as true so that a procedure that never ran fails the check at the end.
    std::atomic<bool> wasMain{true};
    auto flag = std::make_shared<TReleaseFlag>(&released);
    // Copies flag but refers to the other variables, so the life of the procedure object can be
    // seen through released.
    TThread* thread = TThread::CreateAnonymousThread([&, flag] {
        ranOn = GetCurrentThreadId();
        wasMain = TThread::IsMainThread();
    });
    flag.reset(); // the thread's copy of the procedure now holds the only reference
    EXPECT_TRUE(thread->FreeOnTerminate());
    EXPECT_FALSE(thread->Started());
    TThread::Sleep(20);
    EXPECT_EQ(ranOn.load(), 0u) << "created suspended";
    thread->Start();
    // released turns true only when the procedure is destroyed, so this waits for the clean-up as
    // well as for the run.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return released.load(); }));
    EXPECT_NE(ranOn.load(), GetCurrentThreadId());
    EXPECT_FALSE(wasMain.load());
}

TEST(Thread, StartTerminateAndIdentity)
{
    std::atomic<TThread*> current{nullptr};
    std::atomic<DWORD> id{0};
    TLambdaThread worker([&](TLambdaThread& self) {
        current = TThread::CurrentThread();
        id = GetCurrentThreadId();
        // Terminate only sets a flag; the body has to ask for it, and without this check WaitFor
        // below would not return.
        while (!self.Terminated())
            TThread::Sleep(1);
    });
    EXPECT_NE(worker.ThreadID(), 0u);
    EXPECT_NE(worker.Handle(), nullptr);
    EXPECT_THROW(worker.WaitFor(), EThread) << "never started";
    worker.Start();
    EXPECT_THROW(worker.Start(), EThread);
    // current is stored before id, so the pump may stop between the two. That is why id is
    // compared only after WaitFor.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return current.load() != nullptr; }));
    EXPECT_FALSE(worker.Finished());
    worker.Terminate();
    worker.WaitFor();
    EXPECT_TRUE(worker.Finished());
    EXPECT_EQ(current.load(), &worker);
    EXPECT_EQ(id.load(), worker.ThreadID());
    // The main thread has no TThread object of its own, so the answer there is null.
    EXPECT_EQ(TThread::CurrentThread(), nullptr);
    EXPECT_TRUE(TThread::IsMainThread());
}

// The worker may be inside Synchronize when its object is destroyed on the main thread. The
// destructor's wait must therefore go on serving calls, or both threads would wait for each other.
// ended is set only after the loop has seen Terminated, so it also shows that the destructor did
// not come back early.
TEST(Thread, DestroyingARunningThreadTerminatesAndWaits)
{
    std::atomic<bool> ended{false};
    std::atomic<bool> running{false};
    {
        TLambdaThread worker([&](TLambdaThread& self) {
            running = true;
            while (!self.Terminated())
                self.Synchronize([] {});
            ended = true;
        });
        worker.Start();
        ASSERT_TRUE(MessagePump::PumpUntil([&] { return running.load(); }));
    }
    EXPECT_TRUE(ended.load());
}

// Destroying a thread that is still suspended has to end without letting the body run first.
TEST(Thread, ANeverStartedThreadNeverRunsExecute)
{
    std::atomic<bool> ran{false};
    {
        TLambdaThread worker([&](TLambdaThread&) { ran = true; });
    }
    EXPECT_FALSE(ran.load());
}

namespace {
// Asks for an immediate start by passing false. Its run needs FValue, which is set only after the
// base constructor has returned, so a start from within that constructor would be too soon. The
// test therefore makes the object through TThread::Create.
class TAutoStarted : public TThread {
public:
    explicit TAutoStarted(std::atomic<int>* value) : TThread(false), FValue(value) {}

protected:
    void Execute() override { *FValue = 5; }

private:
    std::atomic<int>* FValue;
};
} // namespace

TEST(Thread, ThreadNotCreatedSuspendedStartsAfterConstruction)
{
    std::atomic<int> value{0};
    std::unique_ptr<TAutoStarted> thread(TThread::Create<TAutoStarted>(&value));
    // True as soon as Create returns, whether or not the body has had its turn yet.
    EXPECT_TRUE(thread->Started());
    thread->WaitFor();
    EXPECT_EQ(value.load(), 5);
}

TEST(Thread, PriorityMapsToTheSystemPriority)
{
    const std::pair<TThreadPriority, int> table[] = {
        {TThreadPriority::tpIdle, THREAD_PRIORITY_IDLE},
        {TThreadPriority::tpLowest, THREAD_PRIORITY_LOWEST},
        {TThreadPriority::tpLower, THREAD_PRIORITY_BELOW_NORMAL},
        {TThreadPriority::tpNormal, THREAD_PRIORITY_NORMAL},
        {TThreadPriority::tpHigher, THREAD_PRIORITY_ABOVE_NORMAL},
        {TThreadPriority::tpHighest, THREAD_PRIORITY_HIGHEST},
        {TThreadPriority::tpTimeCritical, THREAD_PRIORITY_TIME_CRITICAL},
    };
    // Never started: the handle is there from construction on, so the priority can be set and read
    // on the suspended thread.
    TLambdaThread worker([](TLambdaThread&) {});
    for (const auto& [priority, system] : table) {
        worker.SetPriority(priority);
        EXPECT_EQ(GetThreadPriority(worker.Handle()), system);
        EXPECT_EQ(worker.Priority(), priority);
    }
}

// Queue does not wait, so the worker can end while its calls are still pending. The first half
// pumps and gets all five in order. The second half destroys the thread object before anything is
// served and expects its call to go with it.
TEST(Thread, QueuedCallsRunLaterInOrderAndAreDroppedWithTheirThread)
{
    std::vector<int> order;
    std::atomic<bool> queued{false};
    TLambdaThread worker([&](TLambdaThread& self) {
        for (int i = 0; i < 5; ++i)
            self.Queue([&, i] { order.push_back(i); });
        queued = true;
    });
    worker.Start();
    // order is both filled and read on the main thread, as queued calls run inside this pump.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return queued.load() && order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    worker.WaitFor();

    // Starts as true and is cleared by the queued call, so it stays true only if that call never
    // runs.
    bool dropped = true;
    {
        TLambdaThread other([&](TLambdaThread& self) { self.Queue([&] { dropped = false; }); });
        other.Start();
        // Wait without pumping so the queued call is still pending when the thread object goes.
        WaitForSingleObject(other.Handle(), 5000);
    }
    // Would run the call if it were still in the queue.
    CheckSynchronize();
    EXPECT_TRUE(dropped);
}

namespace {

// Waits, without running any message loop, until flag is set; then gives the worker a moment
// to reach the queue. A slow worker only makes the test check less, never fail.
void AwaitWithoutPumping(const std::atomic<bool>& flag)
{
    while (!flag.load())
        Sleep(1);
    Sleep(100);
}

} // namespace

TEST(Thread, FreeingAWorkerFromASynchronizedCallLetsTheWorkersWaitingCallRun)
{
    // B is blocked in Synchronize, its call queued behind a call of A's that frees B. Freeing B
    // waits for it, so B's call has to get its turn during that wait instead of after it.
    std::atomic<bool> bWaiting{false};
    bool bRan = false;
    bool bFreed = false;
    // A raw pointer, because the call queued by A deletes it.
    auto* b = new TLambdaThread([&](TLambdaThread& self) {
        bWaiting = true;
        self.Synchronize([&] { bRan = true; });
    });
    TLambdaThread a([&](TLambdaThread& self) {
        self.Queue([&] {
            delete b;
            bFreed = true;
        });
    });
    a.Start();
    // A must have queued its call before B starts, or B's call could come first. Waiting on the
    // handle serves nothing, so A's call stays pending, and the object a lives on to keep it from
    // being dropped.
    WaitForSingleObject(a.Handle(), INFINITE);
    b->Start();
    AwaitWithoutPumping(bWaiting);
    // This one call covers the whole chain: it runs A's call, whose delete waits for B, and B's
    // synchronized call runs within that wait. If it were held back until A's call was over,
    // neither could finish.
    EXPECT_TRUE(CheckSynchronize());
    EXPECT_TRUE(bFreed);
    EXPECT_TRUE(bRan);
    a.WaitFor();
}

// Both calls are pending when CheckSynchronize starts. The first belongs to no thread object and
// deletes victim; the second belongs to victim, so it has to be dropped even though the queue is
// already being worked through. victim itself is never started.
TEST(Thread, AQueuedCallOfAThreadFreedByAnEarlierCallIsDropped)
{
    std::atomic<bool> queued{false};
    bool victimCallRan = false;
    auto* victim = new TLambdaThread([](TLambdaThread&) {});
    TLambdaThread worker([&](TLambdaThread&) {
        TThread::Queue(nullptr, [&] { delete victim; });
        TThread::Queue(victim, [&] { victimCallRan = true; });
        queued = true;
    });
    worker.Start();
    WaitForSingleObject(worker.Handle(), INFINITE);
    ASSERT_TRUE(queued.load());
    CheckSynchronize();
    EXPECT_FALSE(victimCallRan) << "the call belonged to a thread object that no longer exists";
    worker.WaitFor();
}

// Queues one call once it is asked to stop; its destructor leaves the waiting to the base class.
// Its run touches none of its own members once it has started (they are gone while the base class
// waits), and the test frees it only once the run is under way.
class TQueueOnStopThread : public TThread {
public:
    explicit TQueueOnStopThread(bool* ran) : TThread(true), FRan(ran) {}
    std::atomic<bool> Running{false};

protected:
    void Execute() override
    {
        // Copied before Running is set, since the object may be freed from then on. The queued
        // call takes this copy by value and so needs neither the object nor the finished stack
        // frame.
        bool* ran = FRan;
        Running = true;
        while (!Terminated())
            Sleep(1);
        Queue([ran] { *ran = true; });
    }

private:
    bool* FRan;
};

TEST(Thread, ACallQueuedWhileTheThreadIsFreedIsDroppedWithIt)
{
    bool ran = false;
    auto* thread = new TQueueOnStopThread(&ran);
    thread->Start();
    // Freeing it earlier could destroy members that the run has yet to read.
    while (!thread->Running)
        Sleep(1);
    // Freed from a worker, whose wait runs no synchronized calls: the call stays queued.
    TLambdaThread freer([&](TLambdaThread&) { delete thread; });
    freer.Start();
    WaitForSingleObject(freer.Handle(), INFINITE);
    CheckSynchronize();
    EXPECT_FALSE(ran) << "the call belonged to a thread object that no longer exists";
    freer.WaitFor();
}

// On the main thread Synchronize runs the call directly, so nothing is left in the queue and
// CheckSynchronize returns false. From any other thread CheckSynchronize throws EThread.
TEST(Thread, SynchronizeAndCheckSynchronizeOnTheMainThread)
{
    int ran = 0;
    TThread::Synchronize(nullptr, [&] { ++ran; });
    EXPECT_EQ(ran, 1) << "runs at once on the main thread";
    EXPECT_FALSE(CheckSynchronize());

    std::atomic<bool> wrongThread{false};
    TThread* thread = TThread::CreateAnonymousThread([&] {
        try {
            CheckSynchronize();
        } catch (const EThread&) {
            wrongThread = true;
        }
    });
    thread->Start();
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return wrongThread.load(); }));
}

TEST(Thread, AfterFinalizingTheMainThreadSynchronizeFailsInsteadOfHanging)
{
    FinalizeMainThread();
    bool refused = false;
    TLambdaThread worker([&](TLambdaThread& self) {
        try {
            self.Synchronize([] {});
        } catch (const EThread&) {
            refused = true;
        }
    });
    worker.Start();
    worker.WaitFor();
    // Comes before the checks, because the second worker and later tests need a main thread that
    // takes calls.
    InitializeMainThread();
    EXPECT_TRUE(refused);
    EXPECT_EQ(MainThreadID(), GetCurrentThreadId());

    TLambdaThread again([](TLambdaThread& self) { self.Synchronize([] {}); });
    again.Start();
    again.WaitFor();
    // A refused Synchronize would throw out of the body and be kept here, so an empty
    // FatalException means that the call went through.
    EXPECT_FALSE(again.FatalException()) << "synchronizing works again after a new start-up";
}

TEST(Event, WaitResults)
{
    // The first argument chooses manual reset and the second the initial state: (true, false)
    // starts unset and stays set once signaled, (false, true) starts set and is used up by one
    // wait.
    TEvent manual(true, false);
    EXPECT_EQ(manual.WaitFor(30), TWaitResult::wrTimeout);
    TThread* setter = TThread::CreateAnonymousThread([&] {
        TThread::Sleep(20);
        manual.SetEvent();
    });
    setter->Start();
    // Waits without pumping, which is fine as the setter needs nothing from the main thread before
    // it sets the event.
    EXPECT_EQ(manual.WaitFor(10000), TWaitResult::wrSignaled);
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrSignaled) << "a manual-reset event stays set";
    manual.ResetEvent();
    EXPECT_EQ(manual.WaitFor(0), TWaitResult::wrTimeout);

    TEvent automatic(false, true);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrSignaled);
    EXPECT_EQ(automatic.WaitFor(0), TWaitResult::wrTimeout) << "an auto-reset event resets on a wait";
}
