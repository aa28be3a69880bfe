#include "StepRunner.h"

#include "Cl.Handles.h"

#include <windows.h>

#include <utility>

namespace App {

TStepRunner::~TStepRunner()
{
    Join();
}

void TStepRunner::Start(std::function<void()> Work)
{
    Wait();
    FBusy.store(true, std::memory_order_release);
    FWorker = std::thread([this, work = std::move(Work)] {
        // The window thread paints and answers first; the step takes what time is left over.
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
        try {
            Cl::Handles::TComScope com;
            work();
        } catch (...) {
            // A failure the step does not turn into a flag belongs to the window thread, which
            // reports it as it reports every other error.
            FFailure = std::current_exception();
        }
        FBusy.store(false, std::memory_order_release);
    });
}

void TStepRunner::Wait()
{
    Join();
    if (FFailure)
        std::rethrow_exception(std::exchange(FFailure, nullptr));
}

void TStepRunner::Join()
{
    if (FWorker.joinable())
        FWorker.join();
}

} // namespace App
