#pragma once
// Steps of input that run one per tick of a class-library timer, so that they go on while the
// system runs a modal loop of its own (a window being moved, a menu being tracked, a modal form).
// A step that returns false is tried again on the next tick.

#include "Cl.ExtCtrls.h"

#include <windows.h>

#include <deque>
#include <functional>

namespace InputScript {

class TInputScript {
public:
    explicit TInputScript(std::deque<std::function<bool()>> Steps, UINT Interval = 30) : FSteps(std::move(Steps))
    {
        FTimer.SetInterval(Interval);
        FTimer.SetOnTimer([this](Cl::Classes::TObject*) {
            if (!FSteps.empty() && FSteps.front()())
                FSteps.pop_front();
            if (FSteps.empty())
                FTimer.SetEnabled(false);
        });
    }
    bool Done() const { return FSteps.empty(); }

private:
    std::deque<std::function<bool()>> FSteps;
    Cl::ExtCtrls::TTimer FTimer{nullptr};
};

// A step that does Action and is done.
inline std::function<bool()> Step(std::function<void()> Action)
{
    return [Action] {
        Action();
        return true;
    };
}

// A step that waits until Done holds. When it has not after TimeoutMs, it runs Rescue once and
// ends: input lost under load (a release the system's own move loop waits for, say) then makes
// the test fail instead of leaving it, and the screen it holds, waiting for ever.
inline std::function<bool()> WaitOrRescue(std::function<bool()> Done, std::function<void()> Rescue,
                                          ULONGLONG TimeoutMs = 3000)
{
    return [Done, Rescue, TimeoutMs, since = ULONGLONG{0}]() mutable {
        if (Done())
            return true;
        if (since == 0)
            since = GetTickCount64();
        if (GetTickCount64() - since < TimeoutMs)
            return false;
        Rescue();
        return true;
    };
}

} // namespace InputScript
