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
#include "Cl.Controls.h"
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Layouts.h"
#include "Lumo.Startup.h"
#include "Lumo.TextBox.h"
#include "Lumo.ThemeManager.h"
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

constexpr int Slides = 7;
constexpr double PlannedMs = 500;
// After the last step, the paints it caused still arrive; the slide is over once the loop has been
// idle for this long.
constexpr double TailMs = 60;
constexpr double SlideTimeoutMs = 5000;

double NowMs()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / frequency;
}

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
    std::vector<TStepMark> Steps;
    double FinishedMs = 0;       // when the animation reported itself stopped
    std::vector<double> MoveMs;  // per step: the dispatch that moved the page
    std::vector<double> PaintMs; // per step: the WM_PAINT dispatches after its move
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
    bool moved = false;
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
        MSG msg;
        if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            idleSince = 0;
            const int leftBefore = PageLeft(anim);
            const double from = NowMs();
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
            const double took = NowMs() - from;
            if (PageLeft(anim) != leftBefore) {
                slide.MoveMs.push_back(took);
                slide.PaintMs.push_back(0);
                moved = true;
            } else if (msg.message == WM_PAINT && moved) {
                slide.PaintMs.back() += took;
            }
            continue;
        }
        // A blocking call whose wake-up message was lost still gets its turn, as in the
        // application's own loop.
        if (Cl::Threads::CheckSynchronize())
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

// Stand-in for the uninstaller's window until it lands: a window of its size with the pages'
// container at its place, two pages of text and the slide animation with the window's settings.
class TStandIn {
public:
    TStandIn()
    {
        Form = std::make_unique<Cl::Forms::TForm>(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsSingle);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetClientWidth(734);
        Form->SetClientHeight(461);
        Container = new Lumo::Layouts::FXLayout(Form.get());
        Container->SetBounds(256, 42, 458, 359);
        Container->SetParent(Form.get());
        for (int i = 0; i < 2; ++i) {
            auto* page = new Lumo::Layouts::FXLayout(Form.get());
            page->SetParent(Container);
            page->SetAlign(Cl::Controls::TAlign::alClient);
            for (int line = 0; line < 4; ++line) {
                auto* text = new Lumo::TextBox::FXTextBox(Form.get());
                text->SetParent(page);
                text->SetBounds(10, 10 + line * 60, 430, 50);
                text->SetText(L"A line of text on the page that slides in from the right");
            }
            Pages.push_back(page);
        }
        Anim = new FXIntAnim(Form.get());
        Anim->SetDuration(0.5f);
        Anim->SetKind(Lumo::Types::FXAnimationKind::ReverseExpo);
        Anim->SetLatencyAdjustments(true);
        Anim->SetStartFromCurrent(true);
        Anim->SetPropertyName(L"Left");
        Anim->SetOnFinish([this](Cl::Classes::TObject*) {
            Pages[Current]->SetAlign(Cl::Controls::TAlign::alClient);
            Pages[1 - Current]->Hide();
        });
        Form->Show();
        Cl::Forms::Application->ProcessMessages();
    }

    // The window's way of sliding a page in: out of alignment, just right of the visible area,
    // shown, then moved to 0.
    void SlideNext()
    {
        Current = 1 - Current;
        auto* page = Pages[Current];
        page->BringToFront();
        page->SetAlign(Cl::Controls::TAlign::alNone);
        page->SetBounds(Container->Width(), 0, Container->Width(), Container->Height());
        page->Show();
        Anim->SetComponent(page);
        Anim->Start();
    }

    std::unique_ptr<Cl::Forms::TForm> Form;
    Lumo::Layouts::FXLayout* Container = nullptr;
    std::vector<Lumo::Layouts::FXLayout*> Pages;
    FXIntAnim* Anim = nullptr;
    int Current = 0;
};

void Report(const char* target, const std::vector<TSlide>& slides)
{
    std::printf("Slides of the %s, %d runs (0.5 s ReverseExpo of the page's Left, 50 steps 10 ms apart planned);\n"
                "times from the call that starts the slide\n",
                target, static_cast<int>(slides.size()));
    std::printf("%4s %9s %11s %11s %11s %11s %12s %12s %12s\n", "run", "steps", "Left", "first step", "last step",
                "finished", "redraw mean", "median", "max");
    std::vector<double> delivered, lastStep, span, redrawAll, moveAll, paintAll;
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
        endsAtZero = endsAtZero && s.Steps.back().Left == 0;
        const double worst = redraw.empty() ? 0.0 : *std::max_element(redraw.begin(), redraw.end());
        std::printf("%4zu %4zu/%-4d %5d..%-5d %8.1f ms %8.1f ms %8.1f ms %9.2f ms %9.2f ms %9.2f ms%s\n", i + 1,
                    s.Steps.size(), total, s.Steps.front().Left, s.Steps.back().Left, s.Steps.front().AtMs,
                    s.Steps.back().AtMs, s.FinishedMs, Mean(redraw), Median(redraw), worst,
                    s.TimedOut ? "  (timed out)" : "");
    }
    if (delivered.empty()) {
        std::printf("summary: page slide failed: no step delivered\n");
        return;
    }
    std::printf("per step over all runs: move %.2f ms, paint %.2f ms (means); first to last step %.1f ms (median, "
                "planned 490 ms); every slide ends at Left 0: %s\n",
                Mean(moveAll), Mean(paintAll), Median(span), endsAtZero ? "yes" : "NO");
    std::printf("summary: page slide (%s), median of %zu: %.0f of %d steps delivered, last step at %.1f ms "
                "against 500 ms (ratio %.2f)\n",
                target, delivered.size(), Median(delivered), total, Median(lastStep), Median(lastStep) / PlannedMs);
    std::printf("summary: page slide redraw per step: mean %.2f ms, median %.2f ms, max %.2f ms "
                "(move %.2f ms + paint %.2f ms on average)\n",
                Mean(redrawAll), Median(redrawAll), *std::max_element(redrawAll.begin(), redrawAll.end()),
                Mean(moveAll), Mean(paintAll));
}

} // namespace

int main()
{
    Lumo::Startup::TFrameworkUnits units;
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
    Tarn::GDI::StartGdiPlus();
    {
        TStandIn window;
        std::vector<TSlide> slides;
        // The first slide warms the caches and is not counted.
        RunSlide(*window.Anim, [&] { window.SlideNext(); });
        for (int i = 0; i < Slides; ++i)
            slides.push_back(RunSlide(*window.Anim, [&] { window.SlideNext(); }));
        Report("stand-in window", slides);
    }
    Tarn::GDI::StopGdiPlus();
    return 0;
}
