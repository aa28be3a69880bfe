// What the progress bar's value glide costs as drawn on a 400 x 40 bar: every frame is a buffer
// redraw plus the copy onto the window. Three figures: one frame drawn directly (the drawing cost),
// a whole 20 -> 80 glide with the engines' pauses taken out (drawing plus the worker's hand-over to
// the window thread), and the same glide on the real clock (what a person sees: 25 frames paced
// about 10 ms apart).
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Layouts.h"
#include "Lumo.Progress.h"
#include "Lumo.ThemeManager.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>

using Clock = std::chrono::steady_clock;
using Lumo::Progress::FXProgress;

namespace {

// The engines' pauses taken out: every sleep returns at once.
class TNoPauses final : public Lumo::Animation::Main::IAnimationTimer {
public:
    std::uint64_t NowMs() override { return GetTickCount64(); }
    void Sleep(std::uint32_t) override { ::Sleep(0); }
};

struct TBench {
    std::unique_ptr<Cl::Forms::TForm> Form;
    FXProgress* Bar = nullptr;
    int Frames = 0;

    TBench()
    {
        Form = std::make_unique<Cl::Forms::TForm>(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBounds(0, 0, 440, 80);
        auto* page = new Lumo::Layouts::FXLayout(Form.get());
        page->SetBounds(0, 0, 440, 80);
        page->SetParent(Form.get());
        Bar = new FXProgress(Form.get());
        Bar->SetBounds(20, 20, 400, 40);
        Bar->SetParent(page);
        Bar->SetOnPaintBuffer([this](Cl::Classes::TObject*) { ++Frames; });
        Form->Show();
        for (int i = 0; i < 5; ++i)
            Cl::Forms::Application->ProcessMessages();
    }

    // Milliseconds for one glide from 20 to 80, with the frames it painted.
    double Glide()
    {
        Bar->SetAnimations(false);
        Bar->SetValue(20);
        Bar->SetAnimations(true);
        Frames = 0;
        const auto start = Clock::now();
        Bar->SetValue(80);
        while (Bar->GlideRunning()) {
            Cl::Threads::CheckSynchronize(1);
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
};

void Report(const char* name, double totalMs, int frames)
{
    std::printf("%-44s %4d frames in %7.1f ms: %7.1f frames/s, %6.3f ms per frame\n", name, frames, totalMs,
                frames * 1000.0 / totalMs, totalMs / frames);
}

} // namespace

int main()
{
    Cl::Threads::InitializeMainThread();
    Cl::Forms::InitApplication();
    Lumo::ThemeManager::InitializeUnit();
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
    Tarn::GDI::StartGdiPlus();
    {
        TBench bench;

        // One frame as the glide draws it: layout, buffer redraw and present.
        bench.Bar->SetAnimations(false);
        bench.Frames = 0;
        const int frames = 500;
        const auto start = Clock::now();
        for (int i = 0; i < frames; ++i)
            bench.Bar->SetValue(20 + static_cast<float>(i % 25) * 2.4f + (i % 2 ? 0.1f : 0));
        Report("one frame drawn directly (400 x 40)",
               std::chrono::duration<double, std::milli>(Clock::now() - start).count(), bench.Frames);

        {
            TNoPauses noPauses;
            Lumo::Animation::Main::IAnimationTimer* previous = Lumo::Animation::Main::SetAnimationTimer(&noPauses);
            double total = 0;
            int painted = 0;
            for (int run = 0; run < 20; ++run) {
                total += bench.Glide();
                painted += bench.Frames;
            }
            Report("glide 20 -> 80 without pauses (x20)", total, painted);
            Lumo::Animation::Main::SetAnimationTimer(previous);
        }

        double total = 0;
        int painted = 0;
        for (int run = 0; run < 5; ++run) {
            total += bench.Glide();
            painted += bench.Frames;
        }
        Report("glide 20 -> 80 on the real clock (x5)", total, painted);
    }
    Tarn::GDI::StopGdiPlus();
    Lumo::ThemeManager::FinalizeUnit();
    Cl::Forms::DoneApplication();
    return 0;
}
