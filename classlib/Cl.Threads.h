#pragma once
// Worker threads, the blocking synchronous call into the main thread, and event objects.
//
// Everything that touches a window runs on the main thread. A worker hands such work to it with
// Synchronize, which posts to a hidden message-only window of the main thread and blocks until the
// main thread has run the call. Because the call arrives as a posted window message, every message
// loop of the main thread runs it: the application's own loop, a MessageBox, a dialog, the modal
// size/move loop of DefWindowProc, or a loop someone writes by hand.
//
// Start-up calls InitializeMainThread() once on the thread that owns the windows (TApplication's
// constructor does it) before any worker synchronizes.

#include "Cl.Classes.h"
#include "Cl.Handles.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>

namespace Cl::Threads {

using TThreadProcedure = std::function<void()>;

enum class TThreadPriority { tpIdle, tpLowest, tpLower, tpNormal, tpHigher, tpHighest, tpTimeCritical };

enum class TWaitResult { wrSignaled, wrTimeout, wrAbandoned, wrError, wrIOCompletion };

// Makes the calling thread the main thread and creates its hidden synchronization window. A second
// call on the same thread does nothing; a call from another thread raises EThread.
void InitializeMainThread();
// Destroys the hidden window. Calls pending at that moment are run first, so no worker stays blocked.
void FinalizeMainThread();
// Identifier of the main thread; 0 before InitializeMainThread.
DWORD MainThreadID();

// Runs the calls that workers have handed to the main thread. Call only on the main thread (EThread
// otherwise). Waits up to timeoutMs for a first call when none is pending. Returns whether any ran.
// An exception thrown by a blocking call goes back to its worker; one thrown by a queued call is
// rethrown here after the other pending calls have run.
bool CheckSynchronize(DWORD timeoutMs = 0);

class TThread : public Classes::TObject {
public:
    // The operating-system thread exists from construction on, so ThreadID and Handle are valid at
    // once. C++ cannot run a derived Execute from a base constructor, so a thread created with
    // CreateSuspended false starts in AfterConstruction(), which Create<T>() calls; Start() works
    // for both.
    explicit TThread(bool CreateSuspended);
    // A thread that still runs is asked to terminate and waited for; one never started ends
    // without running Execute. By then the members of a derived class are gone already, so a
    // derived class whose Execute uses members with destructors calls StopAndWait() in its own
    // destructor.
    ~TThread() override;

    template <class T, class... A> static T* Create(A&&... args)
    {
        T* thread = new T(std::forward<A>(args)...);
        thread->AfterConstruction();
        return thread;
    }
    void AfterConstruction();

    // EThread when the thread has already been started.
    void Start();
    // Only sets the flag; Execute decides when to look at it.
    void Terminate();
    bool Terminated() const { return FTerminated.load(); }
    // Blocks until Execute has returned and OnTerminate has run, and gives ReturnValue. On the main
    // thread it keeps running synchronized calls meanwhile, so a worker waiting in Synchronize can
    // finish. EThread for a FreeOnTerminate thread (it may be gone before the wait ends) or when a
    // thread waits for itself.
    std::uint32_t WaitFor();

    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool value) { FFreeOnTerminate = value; }
    bool Started() const { return FStarted.load(); }
    bool Finished() const { return FFinished.load(); }
    TThreadPriority Priority() const;
    void SetPriority(TThreadPriority value);

    // Runs on the main thread after Execute, with the thread as sender.
    const Classes::TNotifyEvent& OnTerminate() const { return FOnTerminate; }
    void SetOnTerminate(Classes::TNotifyEvent value) { FOnTerminate = std::move(value); }

    std::uint32_t ReturnValue() const { return FReturnValue.load(); }
    DWORD ThreadID() const { return FThreadID; }
    HANDLE Handle() const { return FHandle.Get(); }
    // The exception that escaped Execute, kept so the owner can inspect or rethrow it; the thread
    // itself ends normally.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs Method on the main thread and waits until it has returned; rethrows what it threw. On the
    // main thread itself Method runs at once. Thread may be null (for code outside a TThread).
    static void Synchronize(TThread* Thread, const TThreadProcedure& Method);
    void Synchronize(const TThreadProcedure& Method) { Synchronize(this, Method); }
    // Hands Method to the main thread without waiting; on the main thread it runs at once. Queued
    // calls of a thread that is destroyed before they ran are dropped.
    static void Queue(TThread* Thread, TThreadProcedure Method);
    void Queue(TThreadProcedure Method) { Queue(this, std::move(Method)); }
    static void RemoveQueuedEvents(TThread* Thread);

    // The TThread whose Execute runs on the calling thread; null on the main thread and on threads
    // not made by this class.
    static TThread* CurrentThread();
    static bool IsMainThread();
    // A suspended thread that runs Proc and frees itself afterwards.
    static TThread* CreateAnonymousThread(std::function<void()> Proc);
    static void Sleep(DWORD ms);

protected:
    virtual void Execute() = 0;
    // Terminates a running thread and waits for its end; does nothing for a thread that was never
    // started, has ended, or is the calling thread.
    void StopAndWait();
    // Raises OnTerminate on the main thread.
    virtual void DoTerminate();
    void SetReturnValue(std::uint32_t value) { FReturnValue = value; }

private:
    static unsigned __stdcall ThreadProc(void* parameter);
    std::uint32_t Run();

    Handles::TKernelHandle FHandle;
    DWORD FThreadID = 0;
    std::atomic<bool> FCreateSuspended;
    std::atomic<bool> FStarted{false};
    std::atomic<bool> FTerminated{false};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FFreeOnTerminate{false};
    std::atomic<bool> FAbandoned{false}; // destroyed before it was ever started
    std::atomic<std::uint32_t> FReturnValue{0};
    std::exception_ptr FFatalException;
    Classes::TNotifyEvent FOnTerminate;
};

// A kernel event object.
class TEvent : public Classes::TObject {
public:
    explicit TEvent(bool ManualReset = true, bool InitialState = false);
    void SetEvent();
    void ResetEvent();
    TWaitResult WaitFor(DWORD TimeoutMs = INFINITE);
    HANDLE Handle() const { return FHandle.Get(); }

private:
    Handles::TKernelHandle FHandle;
};

} // namespace Cl::Threads
