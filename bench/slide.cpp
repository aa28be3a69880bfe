// The page slide as the window runs it: the steps the slide animation delivers of its 50, when its
// last step lands against the planned 500 ms, and what each step costs the window thread to redraw.
//
// The benchmark hosts the window in-process and runs the window thread's message loop itself, so it
// can time every message it dispatches without any hook in the window: a dispatch during which the
// sliding page's Left changed is a step's move (the animation's value written on the window thread,
// with the layout and any drawing the move does at once); the WM_PAINT dispatches that follow it,
// up to the next move, are that step's painting. A step's redraw time is the two added up. The step
// times come from the animation's OnStep event, which the window itself does not use: it is raised
// on the window thread right after each value has been written.
#include "BenchClock.h"
#include "InstallerConfig.h"
#include "MainUnit.h"

#include "Cl.Controls.h"
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Startup.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using Lumo::Animation::Component::FXIntAnim;
using Lumo::Types::FXTaskStatus;

namespace {

constexpr int Slides = 8;
constexpr double PlannedMs = 500;
// After the last step, the paints it caused still arrive; the slide is over once the loop has been
// idle for this long.
constexpr double TailMs = 60;
constexpr double SlideTimeoutMs = 5000;

using BenchClock::NowMs;

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Mean(const std::vector<double>& values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
}

struct TStepMark {
    int Step;
    int Total;
    int Left;
    double AtMs; // from the call that started the slide
};

struct TSlide {
    const char* Page = "";
    std::vector<TStepMark> Steps;
    double FinishedMs = 0; // when the animation reported itself stopped
    // Before the first step: the call that starts the slide (the window's own work), and the window
    // thread's work after it up to the first step (the start value's read, the start event).
    double StartCallMs = 0;
    double WorkBeforeFirstStepMs = 0;
    // Per step that moved the page (the first step writes the start value, and late steps of the
    // curve may repeat a value): the work that moved it, and the WM_PAINT dispatches after it.
    std::vector<double> MoveMs;
    std::vector<double> PaintMs;
    bool TimedOut = false;
};

// The page the animation moves, as the window thread sees it.
int PageLeft(const FXIntAnim& anim)
{
    const auto* page = dynamic_cast<const Cl::Controls::TControl*>(anim.Component());
    return page ? page->Left() : 0;
}

// Runs one slide: `start` begins it (the window's own call), the loop below serves the window
// thread until the slide has ended and its last paints are done.
TSlide RunSlide(FXIntAnim& anim, const std::function<void()>& start)
{
    TSlide slide;
    double origin = 0;
    // Set while the animation stands still; the worker reads the event only during a run.
    anim.SetOnStep([&](Cl::Classes::TObject*, std::int32_t step, std::int32_t total) {
        slide.Steps.push_back({step, total, PageLeft(anim), NowMs() - origin});
    });
    origin = NowMs();
    start();
    slide.StartCallMs = NowMs() - origin;
    double idleSince = 0;
    for (;;) {
        const double now = NowMs();
        if (now - origin > SlideTimeoutMs) {
            slide.TimedOut = true;
            break;
        }
        const bool running = anim.Status() != FXTaskStatus::Stopped;
        if (!running && slide.FinishedMs == 0)
            slide.FinishedMs = now - origin;
        // Runs one piece of the window thread's work and books its time: as a move when the page's
        // Left changed meanwhile, as the last move's painting when it was a WM_PAINT.
        const auto serve = [&](bool paint, const std::function<void()>& work) {
            const int leftBefore = PageLeft(anim);
            const double from = NowMs();
            work();
            const double took = NowMs() - from;
            if (slide.Steps.empty())
                slide.WorkBeforeFirstStepMs += took;
            if (PageLeft(anim) != leftBefore) {
                slide.MoveMs.push_back(took);
                slide.PaintMs.push_back(0);
            } else if (paint && !slide.PaintMs.empty()) {
                slide.PaintMs.back() += took;
            }
        };
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idleSince = 0;
            serve(msg.message == WM_PAINT, [&] {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            });
            continue;
        }
        // A blocking call whose wake-up message was lost still gets its turn, as in the
        // application's own loop.
        bool ran = false;
        serve(false, [&] { ran = Cl::Threads::CheckSynchronize(); });
        if (ran)
            continue;
        if (!running) {
            if (idleSince == 0)
                idleSince = now;
            else if (now - idleSince >= TailMs)
                break;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    anim.SetOnStep(nullptr);
    return slide;
}

void Report(const char* target, const std::vector<TSlide>& slides)
{
    std::printf("Slides of the %s, %d runs (0.5 s ReverseExpo of the page's Left, 50 steps 10 ms apart planned);\n"
                "times from the call that starts the slide; redraw: per step that moved the page (moves)\n",
                target, static_cast<int>(slides.size()));
    std::printf("%4s %-8s %9s %6s %11s %11s %11s %11s %12s %12s %12s\n", "run", "page", "steps", "moves", "Left",
                "first step", "last step", "finished", "redraw mean", "median", "max");
    std::vector<double> delivered, lastStep, span, redrawAll, moveAll, paintAll, startCall, workBefore, firstStep,
        interval;
    int total = 0;
    bool endsAtZero = true;
    for (size_t i = 0; i < slides.size(); ++i) {
        const TSlide& s = slides[i];
        if (s.Steps.empty()) {
            std::printf("%4zu no step delivered%s\n", i + 1, s.TimedOut ? " (timed out)" : "");
            continue;
        }
        std::vector<double> redraw;
        for (size_t k = 0; k < s.MoveMs.size(); ++k) {
            redraw.push_back(s.MoveMs[k] + s.PaintMs[k]);
            moveAll.push_back(s.MoveMs[k]);
            paintAll.push_back(s.PaintMs[k]);
        }
        redrawAll.insert(redrawAll.end(), redraw.begin(), redraw.end());
        total = s.Steps.front().Total;
        delivered.push_back(static_cast<double>(s.Steps.size()));
        lastStep.push_back(s.Steps.back().AtMs);
        span.push_back(s.Steps.back().AtMs - s.Steps.front().AtMs);
        startCall.push_back(s.StartCallMs);
        workBefore.push_back(s.WorkBeforeFirstStepMs);
        firstStep.push_back(s.Steps.front().AtMs);
        for (size_t k = 1; k < s.Steps.size(); ++k)
            interval.push_back((s.Steps[k].AtMs - s.Steps[k - 1].AtMs) / (s.Steps[k].Step - s.Steps[k - 1].Step));
        endsAtZero = endsAtZero && s.Steps.back().Left == 0;
        const double worst = redraw.empty() ? 0.0 : *std::max_element(redraw.begin(), redraw.end());
        std::printf("%4zu %-8s %4zu/%-4d %6zu %5d..%-5d %8.1f ms %8.1f ms %8.1f ms %9.2f ms %9.2f ms %9.2f ms%s\n",
                    i + 1, s.Page, s.Steps.size(), total, s.MoveMs.size(), s.Steps.front().Left, s.Steps.back().Left,
                    s.Steps.front().AtMs, s.Steps.back().AtMs, s.FinishedMs, Mean(redraw), Median(redraw), worst,
                    s.TimedOut ? "  (timed out)" : "");
    }
    if (delivered.empty()) {
        std::printf("summary: page slide failed: no step delivered\n");
        return;
    }
    std::printf("per move over all runs: move %.2f ms, paint %.2f ms (means); first to last step %.1f ms (median, "
                "planned 490 ms); every slide ends at Left 0: %s\n",
                Mean(moveAll), Mean(paintAll), Median(span), endsAtZero ? "yes" : "NO");
    // Where the lateness of the last step comes from: the wait for the first step, and what every
    // step adds to its 10 ms (the step's own value write, with the move, is not taken from its pause).
    std::printf("before the first step (medians): %.1f ms, of which the call that starts the slide %.1f ms and the "
                "window thread's work after it %.1f ms; between steps: %.2f ms on average against 10 ms planned\n",
                Median(firstStep), Median(startCall), Median(workBefore), Mean(interval));
    std::printf("summary: page slide (%s), median of %zu: %.0f of %d steps delivered, last step at %.1f ms "
                "against 500 ms (ratio %.2f)\n",
                target, delivered.size(), Median(delivered), total, Median(lastStep), Median(lastStep) / PlannedMs);
    std::printf("summary: page slide redraw per step that moved the page: mean %.2f ms, median %.2f ms, max %.2f ms "
                "(move %.2f ms + paint %.2f ms on average)\n",
                Mean(redrawAll), Median(redrawAll), *std::max_element(redrawAll.begin(), redrawAll.end()),
                Mean(moveAll), Mean(paintAll));
}

} // namespace

int main()
{
    Lumo::Startup::TFrameworkUnits units;
    // The window as a double-click opens it, on the sample installation that tools/bench.sh seeds
    // (without one, reading the installation ends the program with code 10, as it ends the
    // uninstaller).
    std::printf("(the slide benchmark needs the sample installation tools/bench.sh seeds)\n");
    std::fflush(stdout);
    App::LoadAppInfo();
    Tarn::GDI::StartGdiPlus();
    App::MainUnit::RegisterClasses();
    {
        Cl::Forms::Application->CreateForm(App::MainUnit::Uninstaller);
        // Destroyed without being closed: closing would run the uninstaller's finishing routine.
        const std::unique_ptr<App::MainUnit::TUninstaller> window(App::MainUnit::Uninstaller);
        window->Show();
        auto& panelAnimate = *window->Control<FXIntAnim>(L"PanelAnimate");
        // Its creation slid the first page in; that slide also warms the caches and is not counted.
        const double until = NowMs() + SlideTimeoutMs;
        do {
            Cl::Forms::Application->ProcessMessages();
            Cl::Threads::CheckSynchronize(1);
        } while (window->Sliding() && NowMs() < until);
        // Pages 4 and 1 in turn (Success over Welcome, Welcome over Success): the slide the window
        // runs for every page, and never the Uninstall page, whose timer would start uninstalling.
        std::vector<TSlide> slides;
        for (int i = 0; i < Slides; ++i) {
            const std::uint8_t page = i % 2 == 0 ? App::MainUnit::Pages::Success : App::MainUnit::Pages::Welcome;
            slides.push_back(RunSlide(panelAnimate, [&] { window->ShowPage(page); }));
            slides.back().Page = page == App::MainUnit::Pages::Success ? "Success" : "Welcome";
        }
        Report("uninstaller's window", slides);
        App::MainUnit::Uninstaller = nullptr;
    }
    Tarn::GDI::StopGdiPlus();
    return 0;
}
