/*
 * Draws a progress bar as a thin track pill under a thicker fill pill and moves the fill from
 * idle-priority worker threads. Setters change the state, UpdateRects turns it into rectangles and
 * PaintBuffer fills them. One worker glides the fill to a new value, the other keeps a segment
 * running along the track when the amount is unknown. Workers never hold the control itself: they
 * share FState with it, reach the control through FState->Control, and lay out and redraw only
 * inside TThread::Synchronize. Generation counters in that state tell a worker that its run is
 * over.
 */
#include "Lumo.Progress.h"

#include "Cl.Math.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>

namespace Lumo::Progress {

using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Threads::TThread;
using Cl::Threads::TThreadPriority;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

// A glide pauses 25 times for 10 ms, so it takes about a quarter of a second plus the time its
// frames need.
constexpr std::int32_t GlideFrames = 25;
constexpr std::uint32_t FrameSleepMs = 10;
// Upper limit for the window thread's wait on a stopping segment worker. A worker that needs
// longer is left to end by itself, which the shared state allows.
constexpr DWORD SegmentStopWaitMs = 200;

// Track and fill colours of the theme when no custom colours are set: the track contrasts with
// the background, paused is yellow and failed is red.
constexpr TColor DarkTrack = 0xFBFBFB;
constexpr TColor LightTrack = 0x2B2B2B;
constexpr TColor DarkError = 0xA499FF;
// The low byte of a TColor is red: 0x00E1FC has red FC, green E1 and blue 00, which gives the
// yellow.
constexpr TColor DarkPaused = 0x00E1FC;
constexpr TColor LightError = 0x1C2BC4;
constexpr TColor LightPaused = 0x005D9D;

// Fills Rect with rounded ends, using the shorter side for the rounding: 4 for a fill of 100 by 4.
// A rectangle without area, such as the fill at value 0, draws nothing.
void FillPill(Cl::Graphics::TCanvas* Canvas, const TRect& Rect, TColor Color)
{
    if (RectWidth(Rect) <= 0 || RectHeight(Rect) <= 0)
        return;
    const auto brush = Types::MakeGDIBrush(Types::MakeGDIColor(Color, 255));
    GDI::GDIRoundRect(Canvas, Types::MakeRoundRect(Rect, std::min(RectWidth(Rect), RectHeight(Rect))), brush.get(),
                      nullptr);
}

} // namespace

const TClassInfo& FXProgress::StaticClassInfo()
{
    using C = FXProgress;
    // Built on the first call and shared by all bars. The values that close entries such as
    // ProgressActiveLineSize (4) and ProgressLineSize (2) match what the constructor sets, so
    // change both places together.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXProgress", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXCompleteColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Class(L"CustomOtherColors", FXColorSets::StaticClassInfo(), &C::CustomOtherColors,
                   &C::SetCustomOtherColors)
            .Float(L"Value", &C::Value, &C::SetValue, FXPercent{0})
            .Boolean(L"Animations", &C::Animations, &C::SetAnimations, true)
            .Enumeration(L"Orientation", Types::FXOrientationInfo(), &C::Orientation, &C::SetOrientation,
                         FXOrientation::Horizontal)
            .Enumeration(L"ProgressKind", Types::FXProgressKindInfo(), &C::ProgressKind, &C::SetProgressKind,
                         FXProgressKind::Normal)
            .Integer(L"ProgressActiveLineSize", &C::ProgressActiveLineSize, &C::SetProgressActiveLineSize, 4)
            .Integer(L"ProgressLineSize", &C::ProgressLineSize, &C::SetProgressLineSize, 2)
            .Class(L"Font", Cl::Graphics::TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, false)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags, Types::FXFocusFlags{})
            .Creatable()
            .Build();
    return info;
}

FXProgress::FXProgress(TComponent* AOwner) : FXWindowsControl(AOwner), FState(std::make_shared<FXProgressWorkState>())
{
    // Workers find the control through this pointer, and the destructor clears it. They must test
    // it inside a synchronized frame, since the control can go away between two frames.
    FState->Control = this;
    SetAutoFocusLine(true);
    SetBufferedComponent(true);
    SetTabStop(false);
    FAnimations = true;
    FProgressActiveLineSize = 4;
    FProgressLineSize = 2;
    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FCustomOtherColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    FOtherColors = std::make_unique<FXColorSet>();
    SetHeight(20);
    SetWidth(200);
}

FXProgress::~FXProgress()
{
    // From here on no worker's frame reaches the control; the workers keep their shared state.
    FState->Control = nullptr;
    FState->ProgressPos = GlideFrames;
    // Makes a glide that is still running fail its generation test as well. It is not waited for,
    // because it touches only the shared state from now on.
    ++FState->GlideGeneration;
    if (FState->ThreadActive.load()) {
        FState->ThreadActive = false;
        WaitForSegmentWorker();
    }
    FCustomColors.reset();
    FCustomOtherColors.reset();
    FDrawColors.reset();
    FOtherColors.reset();
}

// ---- setters ------------------------------------------------------------------------------------------

void FXProgress::SetValue(FXPercent Value)
{
    // A value outside 0 to 100 is ignored, not clamped: setting 120 on a bar at 70 leaves it at
    // 70.
    const FXPercent previous = FState->Value.load();
    if (Value == previous || Value < 0 || Value > 100)
        return;
    // Must be stored before AnimateValue runs, which computes the distance from the old value to
    // the stored one.
    FState->Value = Value;
    if (FAnimations && !IsReading())
        AnimateValue(previous);
    LayoutIfReady();
    NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
}

long FXProgress::GetAccessibleRole()
{
    return ROLE_SYSTEM_PROGRESSBAR;
}

long FXProgress::GetAccessibleState()
{
    return Controls::FXWindowsControl::GetAccessibleState() | STATE_SYSTEM_READONLY;
}

std::wstring FXProgress::GetAccessibleValue()
{
    // A bar that only shows that something runs has no amount to tell.
    if (FProgressKind == FXProgressKind::Intermediate)
        return {};
    return Accessibility::PercentText(Value());
}

void FXProgress::SetProgressKind(FXProgressKind Value)
{
    if (Value == FProgressKind)
        return;
    // Only the Intermediate kind has a segment worker, so a change to another kind stops it, and
    // may wait for that, before the new kind is laid out.
    SetAnimationThread(Value == FXProgressKind::Intermediate);
    FProgressKind = Value;
    LayoutIfReady();
}

void FXProgress::SetOrientation(FXOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // Swaps width and height, so a bar of 200 by 20 becomes 20 by 200. Before the control is ready
    // the size stays as it was set.
    if (IsReady())
        SetBounds(Left(), Top(), Height(), Width());
}

void FXProgress::SetProgressActiveLineSize(int Value)
{
    if (Value == FProgressActiveLineSize)
        return;
    FProgressActiveLineSize = Value;
    LayoutIfReady();
}

void FXProgress::SetProgressLineSize(int Value)
{
    if (Value == FProgressLineSize)
        return;
    FProgressLineSize = Value;
    LayoutIfReady();
}

void FXProgress::Reset()
{
    // The segment worker is stopped first; it writes Offset and InterSize from its own thread and
    // could otherwise overwrite the zeros below.
    SetAnimationThread(false);
    // A glide still running ends at its next step without another frame.
    ++FState->GlideGeneration;
    FState->Value = 0;
    FState->ValueAdd = 0;
    FState->Offset = 0;
    FState->InterSize = 0;
    UpdateRects();
    Redraw();
}

// ---- colours, layout and painting ------------------------------------------------------------------------

TColor FXProgress::FillColor() const
{
    // FOtherColors serves as a store for two fill colours: its foreground is the paused colour and
    // its background the failed one, as UpdateColors fills them.
    switch (FProgressKind) {
    case FXProgressKind::Paused:
        return FOtherColors->ForeGround();
    case FXProgressKind::Error:
        return FOtherColors->BackGround();
    case FXProgressKind::Normal:
    case FXProgressKind::Intermediate:
        break;
    }
    return FDrawColors->Accent();
}

void FXProgress::UpdateColors()
{
    using ThemeManager::ThemeManager;
    if (!ThemeManager)
        return;
    FDrawColors->Assign(ThemeManager->SystemColor.get());
    // A disabled bar keeps the system colours with a grey accent; the custom sets and the track
    // colour below are not applied to it.
    if (!Enabled()) {
        FDrawColors->SetAccent(Colors::ColorToGrayScale(FDrawColors->Accent()));
        return;
    }
    const bool dark = ThemeManager->DarkTheme();
    if (FCustomColors->Enabled()) {
        FDrawColors->LoadFrom(FCustomColors.get(), dark);
    } else {
        FDrawColors->LoadFrom(ThemeManager->SystemColorSet.get(), dark);
        // Replaces the track colour of the system set. High contrast takes precedence over dark
        // and light and uses the user's grey text colour. Custom colours skip this and bring their
        // own track.
        FDrawColors->SetBackGroundInterior(ThemeManager->HighContrast() ? ThemeManager->HighContrastColors().GrayText
                                           : dark                       ? DarkTrack
                                                                        : LightTrack);
    }
    if (FCustomOtherColors->Enabled()) {
        FOtherColors->LoadFrom(FCustomOtherColors.get(), dark);
    } else {
        FOtherColors->SetBackGround(dark ? DarkError : LightError);
        FOtherColors->SetForeGround(dark ? DarkPaused : LightPaused);
    }
}

// Computes the track and fill rectangles from the client area, the displayed value and, for the
// Intermediate kind, the segment's offset and size. Both workers call it through Synchronize, so
// it runs on the window thread.
void FXProgress::UpdateRects()
{
    using Cl::Math::Round;
    DrawRect = ClientRect();
    FilledRect = ClientRect();
    LineRect = DrawRect;
    const float value = DisplayedValue();
    const bool horizontal = FOrientation == FXOrientation::Horizontal;
    if (horizontal) {
        FilledRect.bottom = FilledRect.top + FProgressActiveLineSize;
        // Centres the fill across the bar: at height 20 and line size 4 it moves down (20 - 4) / 2
        // = 8 and covers rows 8 to 11. The track of 2 moves down 9 and lies in the middle of it.
        OffsetRect(&FilledRect, 0, (RectHeight(DrawRect) - FProgressActiveLineSize) / 2);
        const int length = RectWidth(DrawRect) - 1;
        // With a width of 200 the length is 199, so a value of 25 gives 49.75, rounded to 50
        // pixels.
        FilledRect.right = FilledRect.left + static_cast<int>(Round(value / 100.0 * length));
        LineRect.bottom = LineRect.top + FProgressLineSize;
        OffsetRect(&LineRect, 0, (RectHeight(DrawRect) - FProgressLineSize) / 2);
        // Passes the track's length to the segment worker, which reads this number instead of the
        // control's rectangles and so follows a resize at its next step.
        FState->TrackLength = RectWidth(DrawRect);
    } else {
        FilledRect.right = FilledRect.left + FProgressActiveLineSize;
        OffsetRect(&FilledRect, (RectWidth(DrawRect) - FProgressActiveLineSize) / 2, 0);
        const int length = RectHeight(DrawRect) - 1;
        FilledRect.bottom = FilledRect.top + static_cast<int>(Round(value / 100.0 * length));
        LineRect.right = LineRect.left + FProgressLineSize;
        OffsetRect(&LineRect, (RectWidth(DrawRect) - FProgressLineSize) / 2, 0);
        FState->TrackLength = RectHeight(DrawRect);
    }
    // The segment replaces the extent along the bar computed from the value and keeps the centring
    // across it. The offset is negative while the segment enters, so part of it then lies before
    // the start of the track.
    if (FProgressKind == FXProgressKind::Intermediate) {
        const int offset = FState->Offset.load();
        const int size = FState->InterSize.load();
        if (horizontal) {
            FilledRect.left = DrawRect.left + offset;
            FilledRect.right = FilledRect.left + size;
        } else {
            FilledRect.top = DrawRect.top + offset;
            FilledRect.bottom = FilledRect.top + size;
        }
    }
}

void FXProgress::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    Cl::Graphics::TCanvas* canvas = Buffer();
    // The track goes first because the fill is painted over it. An Intermediate bar shows the
    // moving segment alone.
    if (FProgressKind != FXProgressKind::Intermediate)
        FillPill(canvas, LineRect, FDrawColors->BackGroundInterior());
    FillPill(canvas, FilledRect, FillColor());
    FXWindowsControl::PaintBuffer();
}

void FXProgress::ScaleChanged(float Scaling)
{
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXProgress::InteractionStateChanged(FXControlState AState)
{
    FXWindowsControl::InteractionStateChanged(AState);
    Redraw();
}

// ---- the value glide --------------------------------------------------------------------------------------

void FXProgress::AnimateValue(float Previous)
{
    const std::shared_ptr<FXProgressWorkState> state = FState;
    // A glide that still runs sees the new value after its next pause and starts again from the
    // target it was heading for.
    if (state->GlideRunning.load())
        return;
    state->ValueAdd = Previous - state->Value.load();
    state->ValueAddMax = state->ValueAdd.load();
    state->ProgressPos = 0;
    // Set here and cleared inside a synchronized frame, both on the window thread. A new value
    // therefore either finds the glide running and is picked up by it, or starts a worker of its
    // own.
    state->GlideRunning = true;
    // Taken before the worker starts, so a Reset that comes before its first frame already ends
    // it.
    const std::uint32_t generation = state->GlideGeneration.load();
    const float target = state->Value.load();

    TThread* worker = TThread::CreateAnonymousThread([state, generation, target] {
        float position = target;
        const auto current = [&] { return state->GlideGeneration.load() == generation; };
        // Every step decides and writes on the window thread, inside its synchronized frame:
        // Reset and new values come from that thread, so a step that found its glide current
        // cannot write after a Reset, whatever the order in which they come.
        for (bool first = true;; first = false) {
            bool ended = false;
            // Synchronize returns only after the frame has run, which is why the lambda may
            // capture the worker's locals by reference and set ended.
            TThread::Synchronize(nullptr, [&] {
                FXProgress* control = state->Control;
                if (!control || !current()) {
                    state->GlideRunning = false;
                    ended = true;
                    return;
                }
                // The value changed during the pause: start again from the target the glide was
                // heading for.
                if (!first && position != state->Value.load()) {
                    const float from = position;
                    position = state->Value.load();
                    state->ValueAdd = from - position;
                    state->ValueAddMax = state->ValueAdd.load();
                    state->ProgressPos = 0;
                }
                if (state->ProgressPos.load() < GlideFrames) {
                    // Linear decay: with ValueAddMax -50 and ProgressPos 5 this is 20 / 25 * -50 =
                    // -40. Position 0 gives the full distance, and position 25 takes the other
                    // branch, which draws a last frame with exactly 0.
                    state->ValueAdd = static_cast<float>(GlideFrames - state->ProgressPos.load()) / GlideFrames *
                                      state->ValueAddMax.load();
                } else {
                    state->ValueAdd = 0;
                    state->GlideRunning = false;
                    ended = true;
                }
                control->UpdateRects();
                control->Redraw();
            });
            if (ended)
                return;
            ++state->ProgressPos;
            Animation::Main::AnimationTimer().Sleep(FrameSleepMs);
        }
    });
    worker->SetPriority(TThreadPriority::tpIdle);
    worker->Start();
}

// ---- the indeterminate segment ------------------------------------------------------------------------------

void FXProgress::SetAnimationThread(bool Active)
{
    const std::shared_ptr<FXProgressWorkState> state = FState;
    if (Active == state->ThreadActive.load())
        return;
    state->ThreadActive = Active;
    if (!Active) {
        WaitForSegmentWorker();
        return;
    }
    state->Offset = 0;
    // At design time a still bar of full length stands in for the movement. No worker is started.
    if (IsDesigning()) {
        state->InterSize = RectWidth(DrawRect);
        state->Offset = 0;
        return;
    }
    // A worker that has not yet seen an earlier stop sees a generation other than its own and ends.
    const std::uint32_t generation = ++state->AnimateGeneration;
    // Clears the signal of an earlier worker, which would otherwise end the next wait before the
    // new worker has finished.
    state->ThreadFinishedEvent.ResetEvent();
    state->AnimateRunning = true;
    TThread* worker = TThread::CreateAnonymousThread([state, generation] {
        const auto current = [&] {
            return state->ThreadActive.load() && state->AnimateGeneration.load() == generation;
        };
        while (current()) {
            const std::int32_t maximum = state->TrackLength.load();
            const bool shortPass = state->LengthState.load() == 0;
            // Passes alternate between a short, slow segment and a long, faster one. On a track of
            // 200 the steps are 200 / 30 = 6 and 200 / 20 = 10 pixels.
            state->Offset += maximum / (shortPass ? 30 : 20);
            bool switched = false;
            if (state->Offset.load() >= maximum) {
                state->LengthState = shortPass ? 1 : 0;
                switched = true;
            }
            const bool nowShort = state->LengthState.load() == 0;
            // Read again because the pass may just have changed. On a track of 200 the short
            // segment is 67 long and the long one 91, both rounded up.
            state->InterSize = static_cast<std::int32_t>(Cl::Math::Ceil(maximum / (nowShort ? 3.0 : 2.2)));
            if (switched)
                state->Offset = -state->InterSize.load();
            TThread::Synchronize(nullptr, [&] {
                // Tested again on the window thread, since the control may have gone or the run
                // been stopped while the frame was waiting its turn.
                if (FXProgress* control = state->Control; control && current()) {
                    control->UpdateRects();
                    control->Redraw();
                }
            });
            if (!current())
                break;
            Animation::Main::AnimationTimer().Sleep(FrameSleepMs);
        }
        // A worker that ends late must not clear the flag for a newer one, which has raised the
        // generation.
        if (state->AnimateGeneration.load() == generation)
            state->AnimateRunning = false;
        state->ThreadFinishedEvent.SetEvent();
    });
    worker->SetPriority(TThreadPriority::tpIdle);
    worker->Start();
}

// Waits until the segment worker has ended or 200 ms have passed. The caller must have cleared
// ThreadActive first, or the worker would go on running.
void FXProgress::WaitForSegmentWorker()
{
    if (!FState->AnimateRunning.load())
        return;
    const ULONGLONG deadline = GetTickCount64() + SegmentStopWaitMs;
    while (FState->ThreadFinishedEvent.WaitFor(1) != Cl::Threads::TWaitResult::wrSignaled) {
        if (GetTickCount64() >= deadline)
            return;
        // The worker may be blocked in Synchronize until the main thread runs its frame. Without
        // this call both would wait for each other until the deadline.
        if (TThread::IsMainThread())
            Cl::Threads::CheckSynchronize(0);
    }
}

void RegisterClasses()
{
    // Registers the class so that it can be found by its name, FXProgress, and created from there.
    Cl::TypInfo::RegisterClass(FXProgress::StaticClassInfo());
}

} // namespace Lumo::Progress
