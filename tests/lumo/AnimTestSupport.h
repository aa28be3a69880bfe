#pragma once
// Shared by the animation tests: a clock that moves only when an engine sleeps (or a test says so).
// The main thread runs what workers synchronize through MessagePump.

#include "Cl.Threads.h"
#include "Lumo.Animation.Main.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace AnimTest {

// Installed for the lifetime of the object. Every sleep is recorded and advances the clock at once.
class TFakeTimer final : public Lumo::Animation::Main::IAnimationTimer {
public:
    TFakeTimer() : FPrevious(Lumo::Animation::Main::SetAnimationTimer(this)) {}
    ~TFakeTimer() override { Lumo::Animation::Main::SetAnimationTimer(FPrevious); }
    TFakeTimer(const TFakeTimer&) = delete;
    TFakeTimer& operator=(const TFakeTimer&) = delete;

    std::uint64_t NowMs() override
    {
        ++NowCalls;
        return FNow.load();
    }
    void Sleep(std::uint32_t ms) override
    {
        {
            std::lock_guard guard(FLock);
            FSleeps.push_back(ms);
        }
        FNow += ms;
        if (OnSleep)
            OnSleep(ms);
        // Lets the main thread and other workers move on, as a real sleep would.
        ::Sleep(0);
    }

    // Time that passes inside a callback, as a slow handler would spend it.
    void Advance(std::uint32_t ms) { FNow += ms; }
    std::vector<std::uint32_t> Sleeps() const
    {
        std::lock_guard guard(FLock);
        return FSleeps;
    }

    // Runs on the sleeping thread after each sleep; set it before the engine starts.
    std::function<void(std::uint32_t)> OnSleep;
    // How often the clock was read, so a test can wait until an engine has taken a time mark.
    std::atomic<int> NowCalls{0};

private:
    Lumo::Animation::Main::IAnimationTimer* FPrevious;
    std::atomic<std::uint64_t> FNow{1'000'000};
    mutable std::mutex FLock;
    std::vector<std::uint32_t> FSleeps;
};

} // namespace AnimTest
