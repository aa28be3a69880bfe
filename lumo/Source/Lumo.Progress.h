#pragma once
// The framework's progress bar: a thin track with a thicker, pill-shaped filled part. A new value
// glides to its place in 25 frames; the indeterminate kind runs a segment back and forth across
// the track; the paused and error kinds colour the filled part yellow and red.
//
// Both animations run on worker threads that pace themselves through the animation engines' clock
// and hand every frame to the window thread with a blocking synchronous call. What the workers
// write lives in a state object they share with the control, so a worker that outlives its
// control (it frees itself) only ever touches that object; every frame checks that the control is
// still there, on the window thread, where the control is destroyed.

#include "Cl.Classes.h"
#include "Cl.Threads.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace Lumo::Progress {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSet;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;
using Colors::FXCompleteColorSets;
using Types::FXControlState;
using Types::FXOrientation;
using Types::FXPercent;
using Types::FXProgressKind;

class FXProgress;

// The values the two workers and the window thread share; each is written by one side and read by
// the other, so plain atomics do.
struct FXProgressWorkState {
    // Cleared by the control's destructor (on the window thread); synchronized frames test it.
    FXProgress* Control = nullptr;

    std::atomic<FXPercent> Value{0};
    std::atomic<float> ValueAdd{0};
    std::atomic<float> ValueAddMax{0};
    std::atomic<std::int32_t> ProgressPos{0};
    // A value glide is running; cleared on the window thread by its last frame.
    std::atomic<bool> GlideRunning{false};
    // Raised to end the running glide at its next step without any further frame.
    std::atomic<std::uint32_t> GlideGeneration{0};

    std::atomic<std::int32_t> Offset{0};
    std::atomic<std::int32_t> InterSize{0};
    std::atomic<std::int32_t> LengthState{0};
    // The length of the track along the orientation, from the control's last layout.
    std::atomic<std::int32_t> TrackLength{0};
    std::atomic<bool> ThreadActive{false};
    std::atomic<bool> AnimateRunning{false};
    // Raised by every start of a segment worker; a worker ends as soon as the animation is no
    // longer wanted or it sees a generation other than its own.
    std::atomic<std::uint32_t> AnimateGeneration{0};
    // Set whenever a segment worker ends.
    Cl::Threads::TEvent ThreadFinishedEvent{true, false};
};

class FXProgress : public Controls::FXWindowsControl {
public:
    explicit FXProgress(TComponent* AOwner);
    ~FXProgress() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    FXColorSets* CustomOtherColors() const { return FCustomOtherColors.get(); }
    void SetCustomOtherColors(FXColorSets* Value) { FCustomOtherColors->Assign(Value); }
    // A progress bar whose value is the percentage done ("33%"); named by its hint or the form.
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    std::wstring GetAccessibleValue() override;

    FXPercent Value() const { return FState->Value.load(); }
    void SetValue(FXPercent Value);
    bool Animations() const { return FAnimations; }
    void SetAnimations(bool Value) { FAnimations = Value; }
    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    FXProgressKind ProgressKind() const { return FProgressKind; }
    void SetProgressKind(FXProgressKind Value);
    int ProgressActiveLineSize() const { return FProgressActiveLineSize; }
    void SetProgressActiveLineSize(int Value);
    int ProgressLineSize() const { return FProgressLineSize; }
    void SetProgressLineSize(int Value);

    // Clears the value at once (no glide) and stops the indeterminate segment.
    void Reset();

    // The value as drawn now: the value plus what is left of the glide towards it.
    float DisplayedValue() const { return FState->Value.load() + FState->ValueAdd.load(); }
    // The colour the filled part (or the segment) is drawn in.
    TColor FillColor() const;
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    // The layout of the last UpdateRects: the client area, the filled part and the track.
    const TRect& GetDrawRect() const { return DrawRect; }
    const TRect& GetFilledRect() const { return FilledRect; }
    const TRect& GetLineRect() const { return LineRect; }
    // True while a value glide or the segment worker runs.
    bool GlideRunning() const { return FState->GlideRunning.load(); }
    bool SegmentRunning() const { return FState->AnimateRunning.load(); }
    // What the workers share with the bar; it outlives the bar for as long as a worker runs.
    std::shared_ptr<const FXProgressWorkState> WorkState() const { return FState; }

    TColor Background() override { return FDrawColors->BackGround(); }

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;

private:
    void AnimateValue(float Previous);
    void SetAnimationThread(bool Active);
    // Waits up to 200 ms for the segment worker to end, running the window thread's synchronized
    // calls meanwhile so that a worker blocked in a frame can get to its end.
    void WaitForSegmentWorker();

    TRect DrawRect{};
    TRect FilledRect{};
    TRect LineRect{};
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FOtherColors;
    std::unique_ptr<FXColorSets> FCustomOtherColors;
    bool FAnimations = true;
    FXOrientation FOrientation = FXOrientation::Horizontal;
    FXProgressKind FProgressKind = FXProgressKind::Normal;
    int FProgressActiveLineSize = 4;
    int FProgressLineSize = 2;
    std::shared_ptr<FXProgressWorkState> FState;
};

// Makes FXProgress known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Progress
