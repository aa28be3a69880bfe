// What the check box's mark animation costs as drawn: each of its twenty frames is a redraw of the
// control's buffer and the copy onto its window, on a 400 x 40 check box on a shown form. The
// animation clock is stood in, so every tick is due at once and only the drawing is timed.
#include "Cl.Forms.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Checkbox.h"
#include "Lumo.ClockTimer.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;
using Lumo::Types::FXCheckBoxState;

namespace {

// 50 runs of 20 frames give 1000 samples for the mean and the percentiles.
constexpr int Runs = 50;
constexpr int FramesPerRun = 20;

// Time moves only when Advance or Sleep is called, and Sleep returns at once, so no real waiting
// gets into the measured frames.
class TSteppedClock final : public Lumo::Animation::Main::IAnimationTimer {
public:
    std::uint64_t NowMs() override { return FNow; }
    void Sleep(std::uint32_t ms) override { FNow += ms; }
    void Advance(std::uint32_t ms) { FNow += ms; }

private:
    std::uint64_t FNow = 1'000'000;
};

double Percentile(std::vector<double> values, double share)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    return values[index];
}

} // namespace

int main()
{
    Lumo::GDI::StartGdiPlus();
    Cl::Forms::InitApplication();
    Lumo::ThemeManager::InitializeUnit();
    TSteppedClock clock;
    Lumo::Animation::Main::SetAnimationTimer(&clock);

    auto* form = new Cl::Forms::TForm(nullptr);
    form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
    form->SetPosition(Cl::Forms::TPosition::poDesigned);
    form->SetBounds(0, 0, 420, 60);
    auto* box = new Lumo::Checkbox::FXCheckBox(form);
    box->SetBounds(10, 10, 400, 40);
    box->SetText(L"Remove leftover program data");
    box->SetParent(form);
    form->Show();
    // Handles the messages that showing the form has queued before the first frame is timed.
    Cl::Forms::Application->ProcessMessages();

    std::vector<double> frameMs;
    frameMs.reserve(Runs * FramesPerRun);
    int incomplete = 0;
    for (int run = 0; run < Runs; ++run) {
        // The box is still checked from the run before; clearing it first makes the next line a
        // real change that starts the mark again.
        box->SetState(FXCheckBoxState::Unchecked);
        box->SetState(FXCheckBoxState::Checked);
        for (int frame = 0; frame < FramesPerRun; ++frame) {
            clock.Advance(1);
            const auto start = Clock::now();
            // The timers are checked by a direct call instead of through the message loop, so the
            // span holds their work and, with the flush, the drawing it batched.
            Lumo::ClockTimer::FXClockTimer::CheckAllElapsed();
            GdiFlush();
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
        // A run whose frames did not bring the mark to 100 was not a full animation; one such run
        // makes the exit code 1.
        if (box->AnimationStatus() != 100)
            ++incomplete;
        // Messages left by this run are handled here, outside the timed span, and do not burden
        // the next run's frames.
        Cl::Forms::Application->ProcessMessages();
    }

    double total = 0;
    for (double ms : frameMs)
        total += ms;
    const double mean = total / static_cast<double>(frameMs.size());
    std::printf("check mark animation, 400 x 40, %d runs of %d frames (buffer redraw + present)\n", Runs, FramesPerRun);
    std::printf("  time per frame: mean %.3f ms, median %.3f ms, 95th percentile %.3f ms, max %.3f ms\n", mean,
                Percentile(frameMs, 0.5), Percentile(frameMs, 0.95), Percentile(frameMs, 1.0));
    // Derived from the mean alone: 2 ms per frame would print 500.
    std::printf("  frames per second as drawn: %.0f\n", 1000.0 / mean);
    std::printf("  runs that did not end with the whole mark: %d\n", incomplete);

    delete form;
    // The clock is a local of this function and was handed over by address, so it is taken out
    // before it goes away, but only after the form with its animated box is deleted.
    Lumo::Animation::Main::SetAnimationTimer(nullptr);
    Lumo::ThemeManager::FinalizeUnit();
    return incomplete == 0 ? 0 : 1;
}
