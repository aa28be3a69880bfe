#pragma once
// A timer that measures its interval on the animation engines' clock (AnimationTimer()), so that
// what a control times (a held button's repeat, a flash that ends, a check mark being drawn) moves
// exactly as far as that clock does. A window timer of the calling thread looks at the clock; it
// raises OnTimer at most once per look, as a window timer would, and never catches up on ticks a
// busy thread missed.

#include "Cl.ExtCtrls.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace Lumo::ClockTimer {

class FXClockTimer {
public:
    // Disabled, with the class library timer's interval of 1000 ms.
    FXClockTimer();
    ~FXClockTimer();
    FXClockTimer(const FXClockTimer&) = delete;
    FXClockTimer& operator=(const FXClockTimer&) = delete;

    bool Enabled() const { return FEnabled; }
    // Enabling starts the interval from now.
    void SetEnabled(bool Value);
    std::uint32_t Interval() const { return FInterval; }
    // Starts the interval again from now, as the class library's timer does.
    void SetInterval(std::uint32_t Value);
    void SetOnTimer(std::function<void()> Value) { FOnTimer = std::move(Value); }

    // Raises OnTimer when the interval has passed on the clock since the last start or tick.
    void CheckElapsed();
    // CheckElapsed on every enabled timer of the calling thread, now: whoever steps a stand-in
    // clock sees the ticks that are due at once instead of waiting for the next look.
    static void CheckAllElapsed();

private:
    void Restart();

    std::unique_ptr<Cl::ExtCtrls::TTimer> FPoll;
    std::function<void()> FOnTimer;
    std::uint32_t FInterval = 1000;
    bool FEnabled = false;
    std::uint64_t FStartedAt = 0;
};

} // namespace Lumo::ClockTimer
