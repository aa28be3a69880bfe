#pragma once
// Unit StepRunner (namespace App): one uninstall step at a time on a worker thread of its own, so
// that the window keeps painting and answering while a step deletes tens of thousands of files.
//
// The window thread starts a step and later asks whether it has ended; nothing else is shared. The
// step's own results (the uninstall flags) are read by the window thread only once Busy() has
// turned false, which orders them after everything the step wrote.

#include <atomic>
#include <exception>
#include <functional>
#include <thread>

namespace App {

class TStepRunner {
public:
    TStepRunner() = default;
    TStepRunner(const TStepRunner&) = delete;
    TStepRunner& operator=(const TStepRunner&) = delete;
    // Lets a running step end first: a step stopped half-way would leave half a folder behind.
    ~TStepRunner();

    // Runs Work on a new worker with COM initialised (the first step removes shell links). Waits
    // for the previous step's worker first, which has ended by then when Busy() was false.
    void Start(std::function<void()> Work);
    // A step has been started and has not ended yet.
    bool Busy() const { return FBusy.load(std::memory_order_acquire); }
    // Waits until the step started last has ended, then raises what escaped from it there, on the
    // caller's thread. Nothing when no step runs.
    void Wait();

private:
    void Join();

    std::thread FWorker;
    std::atomic<bool> FBusy{false};
    std::exception_ptr FFailure;
};

} // namespace App
