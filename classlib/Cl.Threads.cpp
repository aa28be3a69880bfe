#include "Cl.Threads.h"

#include <windows.h>

#include <process.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace Cl::Threads {

using SysUtils::EThread;

namespace {

constexpr UINT WM_CL_SYNCHRONIZE = WM_APP + 0x100;
constexpr wchar_t SyncWindowClass[] = L"ClThreadSyncWindow";

// One call handed to the main thread. A blocking call is owned by the waiting worker's stack frame
// as well as by the queue, hence shared ownership.
struct TSyncRecord {
    TThread* Thread = nullptr;
    TThreadProcedure Method;
    bool Blocking = true;
    bool Done = false;
    std::exception_ptr Error;
};

struct TSyncState {
    std::mutex Lock;
    std::condition_variable Finished; // a blocking call has run
    std::deque<std::shared_ptr<TSyncRecord>> Pending;
    std::atomic<DWORD> MainThread{0};
    std::atomic<HWND> Window{nullptr};
    // Set whenever a call is queued, so that WaitFor on the main thread can wake for it.
    Handles::TKernelHandle Signal{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
};

TSyncState& State()
{
    static TSyncState state;
    return state;
}

thread_local TThread* CurrentThreadObject = nullptr;

LRESULT CALLBACK SyncWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CL_SYNCHRONIZE) {
        // Only a queued call can throw here; a blocking call's error went back to its worker.
        Classes::GuardedCall(nullptr, [] { CheckSynchronize(); });
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void Enqueue(const std::shared_ptr<TSyncRecord>& record)
{
    TSyncState& state = State();
    HWND window = nullptr;
    {
        std::lock_guard guard(state.Lock);
        window = state.Window.load();
        if (!window)
            throw EThread(L"Synchronize needs the main thread's message window");
        state.Pending.push_back(record);
    }
    SetEvent(state.Signal.Get());
    // When the post fails (the queue is full) the call is still pending and the next loop or
    // WaitFor that looks at the queue runs it.
    PostMessageW(window, WM_CL_SYNCHRONIZE, 0, 0);
}

int ToWindowsPriority(TThreadPriority priority)
{
    switch (priority) {
    case TThreadPriority::tpIdle:
        return THREAD_PRIORITY_IDLE;
    case TThreadPriority::tpLowest:
        return THREAD_PRIORITY_LOWEST;
    case TThreadPriority::tpLower:
        return THREAD_PRIORITY_BELOW_NORMAL;
    case TThreadPriority::tpNormal:
        return THREAD_PRIORITY_NORMAL;
    case TThreadPriority::tpHigher:
        return THREAD_PRIORITY_ABOVE_NORMAL;
    case TThreadPriority::tpHighest:
        return THREAD_PRIORITY_HIGHEST;
    case TThreadPriority::tpTimeCritical:
        return THREAD_PRIORITY_TIME_CRITICAL;
    }
    return THREAD_PRIORITY_NORMAL;
}

class TAnonymousThread : public TThread {
public:
    explicit TAnonymousThread(std::function<void()> proc) : TThread(true), FProc(std::move(proc))
    {
        SetFreeOnTerminate(true);
    }
    ~TAnonymousThread() override { StopAndWait(); }

protected:
    void Execute() override { FProc(); }

private:
    std::function<void()> FProc;
};

} // namespace

// ---- the main thread -------------------------------------------------------------------------

void InitializeMainThread()
{
    TSyncState& state = State();
    const DWORD self = GetCurrentThreadId();
    if (state.Window.load()) {
        if (state.MainThread.load() != self)
            throw EThread(L"The main thread is already another thread");
        return;
    }
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = SyncWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = SyncWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    HWND window = CreateWindowExW(0, SyncWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), nullptr);
    if (!window)
        SysUtils::RaiseLastOSError();
    state.MainThread = self;
    state.Window = window;
}

void FinalizeMainThread()
{
    TSyncState& state = State();
    if (!state.Window.load() || state.MainThread.load() != GetCurrentThreadId())
        return;
    // Workers already waiting get their calls run; later ones get EThread instead of blocking forever.
    CheckSynchronize();
    HWND window = nullptr;
    {
        std::lock_guard guard(state.Lock);
        window = state.Window.exchange(nullptr);
    }
    CheckSynchronize();
    DestroyWindow(window);
}

DWORD MainThreadID()
{
    return State().MainThread.load();
}

bool CheckSynchronize(DWORD timeoutMs)
{
    TSyncState& state = State();
    if (GetCurrentThreadId() != state.MainThread.load())
        throw EThread(L"CheckSynchronize called from a thread that is not the main thread");
    if (timeoutMs > 0) {
        bool pending = false;
        {
            std::lock_guard guard(state.Lock);
            pending = !state.Pending.empty();
        }
        if (!pending)
            WaitForSingleObject(state.Signal.Get(), timeoutMs);
    }
    // Calls leave the queue one at a time, not as a batch. A call that runs a message loop or
    // waits for a thread (WaitFor) then lets the calls behind it run, in order; were they held in a
    // batch of this frame, a worker blocked in one of them could never finish and the wait would
    // never end. And a queued call of a thread that an earlier call frees is still in the queue for
    // RemoveQueuedEvents to drop. Only as many calls as were waiting on entry run here, so workers
    // that keep queueing cannot hold the main thread in this loop.
    size_t budget = 0;
    {
        std::lock_guard guard(state.Lock);
        budget = state.Pending.size();
    }
    bool ran = false;
    std::exception_ptr queuedError;
    for (; budget > 0; --budget) {
        std::shared_ptr<TSyncRecord> record;
        {
            std::lock_guard guard(state.Lock);
            if (state.Pending.empty())
                break;
            record = std::move(state.Pending.front());
            state.Pending.pop_front();
        }
        ran = true;
        std::exception_ptr error;
        try {
            record->Method();
        } catch (...) {
            error = std::current_exception();
        }
        if (record->Blocking) {
            {
                std::lock_guard guard(state.Lock);
                record->Error = error;
                record->Done = true;
            }
            state.Finished.notify_all();
        } else if (error && !queuedError) {
            queuedError = error;
        }
    }
    if (queuedError)
        std::rethrow_exception(queuedError);
    return ran;
}

// ---- TThread ---------------------------------------------------------------------------------

TThread::TThread(bool CreateSuspended) : FCreateSuspended(CreateSuspended)
{
    unsigned id = 0;
    FHandle.Reset(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, &TThread::ThreadProc, this, CREATE_SUSPENDED, &id)));
    if (!FHandle)
        throw EThread(L"Thread creation error: " + SysUtils::SysErrorMessage(GetLastError()));
    FThreadID = id;
}

TThread::~TThread()
{
    if (GetCurrentThreadId() == FThreadID) {
        RemoveQueuedEvents(this);
        return; // FreeOnTerminate: the thread frees itself at the very end of its run
    }
    if (!FStarted.exchange(true)) {
        // Never started: let the system thread run to its end without touching Execute.
        FAbandoned = true;
        ResumeThread(FHandle.Get());
        WaitForSingleObject(FHandle.Get(), INFINITE);
    } else {
        StopAndWait();
    }
    // Only now has the run ended: a call it queued while it was being waited for must not
    // outlive the object either.
    RemoveQueuedEvents(this);
}

void TThread::StopAndWait()
{
    if (!FStarted.load() || GetCurrentThreadId() == FThreadID)
        return;
    if (WaitForSingleObject(FHandle.Get(), 0) == WAIT_OBJECT_0)
        return;
    Terminate();
    FFreeOnTerminate = false;
    WaitFor();
}

void TThread::AfterConstruction()
{
    if (!FCreateSuspended.load() && !FStarted.load())
        Start();
}

void TThread::Start()
{
    if (FStarted.exchange(true))
        throw EThread(L"Cannot call Start on a running or finished thread");
    ResumeThread(FHandle.Get());
}

void TThread::Terminate()
{
    FTerminated = true;
}

std::uint32_t TThread::WaitFor()
{
    if (FFreeOnTerminate.load())
        throw EThread(L"Cannot wait for a thread that frees itself");
    if (GetCurrentThreadId() == FThreadID)
        throw EThread(L"A thread cannot wait for itself");
    if (!FStarted.load())
        throw EThread(L"Cannot wait for a thread that was never started");
    const HANDLE thread = FHandle.Get();
    if (GetCurrentThreadId() == MainThreadID()) {
        const HANDLE handles[2] = {thread, State().Signal.Get()};
        for (;;) {
            // Sent messages are delivered during the wait too, so a worker that sends to one of our
            // windows does not hang either.
            const DWORD result = MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_SENDMESSAGE);
            if (result == WAIT_OBJECT_0)
                break;
            if (result == WAIT_OBJECT_0 + 1) {
                CheckSynchronize();
            } else if (result == WAIT_OBJECT_0 + 2) {
                MSG msg;
                PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
            } else {
                SysUtils::RaiseLastOSError();
            }
        }
        // A call queued just before the thread ended may still wait for its turn.
        CheckSynchronize();
    } else {
        WaitForSingleObject(thread, INFINITE);
    }
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    return code;
}

TThreadPriority TThread::Priority() const
{
    switch (GetThreadPriority(FHandle.Get())) {
    case THREAD_PRIORITY_IDLE:
        return TThreadPriority::tpIdle;
    case THREAD_PRIORITY_LOWEST:
        return TThreadPriority::tpLowest;
    case THREAD_PRIORITY_BELOW_NORMAL:
        return TThreadPriority::tpLower;
    case THREAD_PRIORITY_ABOVE_NORMAL:
        return TThreadPriority::tpHigher;
    case THREAD_PRIORITY_HIGHEST:
        return TThreadPriority::tpHighest;
    case THREAD_PRIORITY_TIME_CRITICAL:
        return TThreadPriority::tpTimeCritical;
    default:
        return TThreadPriority::tpNormal;
    }
}

void TThread::SetPriority(TThreadPriority value)
{
    if (!SetThreadPriority(FHandle.Get(), ToWindowsPriority(value)))
        SysUtils::RaiseLastOSError();
}

void TThread::DoTerminate()
{
    if (FOnTerminate)
        Synchronize([this] { FOnTerminate(this); });
}

unsigned __stdcall TThread::ThreadProc(void* parameter)
{
    auto* thread = static_cast<TThread*>(parameter);
    if (thread->FAbandoned.load())
        return 0;
    return thread->Run(); // the object may be gone by now
}

std::uint32_t TThread::Run()
{
    CurrentThreadObject = this;
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    FFinished = true;
    try {
        DoTerminate();
    } catch (...) {
        if (!FFatalException)
            FFatalException = std::current_exception();
    }
    CurrentThreadObject = nullptr;
    const std::uint32_t code = FReturnValue.load();
    if (FFreeOnTerminate.load())
        delete this;
    return code;
}

void TThread::Synchronize(TThread* Thread, const TThreadProcedure& Method)
{
    if (!Method)
        return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto record = std::make_shared<TSyncRecord>();
    record->Thread = Thread;
    record->Method = Method;
    Enqueue(record);
    TSyncState& state = State();
    std::unique_lock lock(state.Lock);
    state.Finished.wait(lock, [&] { return record->Done; });
    if (record->Error)
        std::rethrow_exception(record->Error);
}

void TThread::Queue(TThread* Thread, TThreadProcedure Method)
{
    if (!Method)
        return;
    if (IsMainThread()) {
        Method();
        return;
    }
    auto record = std::make_shared<TSyncRecord>();
    record->Thread = Thread;
    record->Method = std::move(Method);
    record->Blocking = false;
    Enqueue(record);
}

void TThread::RemoveQueuedEvents(TThread* Thread)
{
    if (!Thread)
        return;
    TSyncState& state = State();
    std::lock_guard guard(state.Lock);
    auto& pending = state.Pending;
    pending.erase(std::remove_if(pending.begin(), pending.end(),
                                 [&](const auto& record) { return !record->Blocking && record->Thread == Thread; }),
                  pending.end());
}

TThread* TThread::CurrentThread()
{
    return CurrentThreadObject;
}

bool TThread::IsMainThread()
{
    const DWORD main = MainThreadID();
    return main != 0 && GetCurrentThreadId() == main;
}

TThread* TThread::CreateAnonymousThread(std::function<void()> Proc)
{
    return new TAnonymousThread(std::move(Proc));
}

void TThread::Sleep(DWORD ms)
{
    ::Sleep(ms);
}

// ---- TEvent ----------------------------------------------------------------------------------

TEvent::TEvent(bool ManualReset, bool InitialState)
    : FHandle(CreateEventW(nullptr, ManualReset ? TRUE : FALSE, InitialState ? TRUE : FALSE, nullptr))
{
    if (!FHandle)
        SysUtils::RaiseLastOSError();
}

void TEvent::SetEvent()
{
    ::SetEvent(FHandle.Get());
}

void TEvent::ResetEvent()
{
    ::ResetEvent(FHandle.Get());
}

TWaitResult TEvent::WaitFor(DWORD TimeoutMs)
{
    switch (WaitForSingleObject(FHandle.Get(), TimeoutMs)) {
    case WAIT_OBJECT_0:
        return TWaitResult::wrSignaled;
    case WAIT_TIMEOUT:
        return TWaitResult::wrTimeout;
    case WAIT_ABANDONED:
        return TWaitResult::wrAbandoned;
    case WAIT_IO_COMPLETION:
        return TWaitResult::wrIOCompletion;
    default:
        return TWaitResult::wrError;
    }
}

} // namespace Cl::Threads
