#pragma once
// TIntAni: a worker thread that runs an integer from a start value over a distance in a fixed number
// of eased steps and hands every value to the main thread with a blocking synchronous call.

#include "Cl.Threads.h"

#include <atomic>
#include <cstdint>
#include <functional>

namespace Lumo::Animations {

enum class TAniKind { akIn, akOut, akInOut };
enum class TAniFunctionKind {
    afkLinear,
    afkQuadratic,
    afkCubic,
    afkQuartic,
    afkQuintic,
    afkBack,
    afkBounce,
    afkExpo,
    afkSine,
    afkCircle
};

using TAniFunction = std::function<float(float P)>;
using TAniSyncProc = std::function<void(std::int32_t Value)>;
using TAniDoneProc = std::function<void()>;

// The curve of the easing catalogue for a kind and a family; false (Function unchanged) for an
// ordinal outside either enumeration.
bool SelectAniFunction(TAniKind Kind, TAniFunctionKind FunctionKind, TAniFunction& Function);

class TIntAni : public Cl::Threads::TThread {
public:
    // Suspended, with the defaults; start it with Start() once the properties are set.
    TIntAni();
    // With FreeOnFinish the object frees itself when its run ends: never touch it after OnDone.
    TIntAni(bool FreeOnFinish, TAniKind aAniKind, TAniFunctionKind aAniFunctionKind, std::int32_t aStartValue,
            std::int32_t aDeltaValue, TAniSyncProc aSyncProc, TAniDoneProc aDoneProc);
    // The run never looks at Terminated, so destroying a running thread waits for its whole run.
    ~TIntAni() override;

    std::atomic<std::int32_t> CurrentValue{0};

    const TAniSyncProc& OnSync() const { return FOnSync; }
    void SetOnSync(TAniSyncProc value) { FOnSync = std::move(value); }
    const TAniDoneProc& OnDone() const { return FOnDone; }
    void SetOnDone(TAniDoneProc value) { FOnDone = std::move(value); }
    bool Running() const { return Started() && !Finished(); }
    std::uint8_t Step() const { return FStep; }
    void SetStep(std::uint8_t value) { FStep = value; }
    TAniKind AniKind() const { return FAniKind; }
    void SetAniKind(TAniKind value) { FAniKind = value; }
    TAniFunctionKind AniFunctionKind() const { return FAniFunctionKind; }
    void SetAniFunctionKind(TAniFunctionKind value) { FAniFunctionKind = value; }
    std::uint32_t DelayStartTime() const { return FDelayStartTime; }
    void SetDelayStartTime(std::uint32_t value) { FDelayStartTime = value; }
    std::uint32_t Duration() const { return FDuration; }
    void SetDuration(std::uint32_t value) { FDuration = value; }
    std::int32_t StartValue() const { return FStartValue; }
    void SetStartValue(std::int32_t value) { FStartValue = value; }
    std::int32_t EndValue() const
    {
        return static_cast<std::int32_t>(static_cast<std::int64_t>(FStartValue) + FDeltaValue);
    }
    void SetEndValue(std::int32_t value)
    {
        FDeltaValue = static_cast<std::int32_t>(static_cast<std::int64_t>(value) - FStartValue);
    }
    std::int32_t DeltaValue() const { return FDeltaValue; }
    void SetDeltaValue(std::int32_t value) { FDeltaValue = value; }
    double Percent() const { return FPercent.load(); }

protected:
    void Execute() override;

private:
    bool UpdateFunction();
    void DoSync();
    void DoDone();

    std::uint8_t FStep = 25;
    TAniFunction AniFunction;
    TAniSyncProc FOnSync;
    TAniDoneProc FOnDone;
    TAniKind FAniKind = TAniKind::akIn;
    TAniFunctionKind FAniFunctionKind = TAniFunctionKind::afkLinear;
    std::uint32_t FDelayStartTime = 0;
    std::uint32_t FDuration = 400;
    std::int32_t FStartValue = 0;
    std::int32_t FDeltaValue = 0;
    std::atomic<double> FPercent{0};
};

} // namespace Lumo::Animations
