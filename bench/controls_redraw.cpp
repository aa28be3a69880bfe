// What a redraw of the framework's buffered controls costs: a full redraw of a form holding 40
// nested transparent controls, and one control's Redraw as the form grows from 10 to 400 controls,
// once with a fixed few of them overlapping the changed one and once with all of them overlapping.
// A change spreads only to the transparent controls that overlap it, so the first series should stay
// flat and the second grow with the count.
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Lumo.Controls.h"
#include "Lumo.Layouts.h"
#include "Lumo.ThemeManager.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using Clock = std::chrono::steady_clock;
using Lumo::Controls::FXWindowsControl;
using Lumo::Layouts::FXLayout;

namespace {

// A transparent control that paints a small mark over what lies behind it.
class TMarked : public FXWindowsControl {
public:
    explicit TMarked(Cl::Classes::TComponent* AOwner) : FXWindowsControl(AOwner) {}

protected:
    void PaintBuffer() override
    {
        DrawBackground(false);
        Buffer()->Brush()->SetColor(0x3080C0);
        Buffer()->FillRect(Cl::Graphics::Bounds(2, 2, 6, 6));
        FXWindowsControl::PaintBuffer();
    }
};

struct TForm {
    std::unique_ptr<Cl::Forms::TForm> Form;
    FXLayout* Root = nullptr;

    TForm()
    {
        Form = std::make_unique<Cl::Forms::TForm>(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBounds(0, 0, 800, 600);
        Root = new FXLayout(Form.get());
        Root->SetBounds(0, 0, 800, 600);
        Root->SetParent(Form.get());
    }
    void Show()
    {
        Form->Show();
        for (int i = 0; i < 5; ++i)
            Cl::Forms::Application->ProcessMessages();
    }
    TMarked* Add(Cl::Controls::TWinControl* parent, int left, int top, int width, int height)
    {
        auto* control = new TMarked(Form.get());
        control->SetBounds(left, top, width, height);
        control->SetParent(parent);
        return control;
    }
};

// Microseconds per call of f, over enough calls to take about 200 ms.
template <class F> double MicrosecondsPerCall(F&& f)
{
    f();
    int calls = 0;
    const auto start = Clock::now();
    auto elapsed = Clock::duration::zero();
    do {
        f();
        ++calls;
        elapsed = Clock::now() - start;
    } while (elapsed < std::chrono::milliseconds(200) || calls < 5);
    return std::chrono::duration<double, std::micro>(elapsed).count() / calls;
}

double FullRedrawOfNested(int depth)
{
    TForm form;
    Cl::Controls::TWinControl* parent = form.Root;
    int size = 500;
    for (int i = 0; i < depth; ++i) {
        parent = form.Add(parent, 5, 5, size, size);
        size -= 10;
    }
    form.Show();
    return MicrosecondsPerCall([&] { form.Root->Redraw(); });
}

// `count` controls of 60 x 40; `overlapping` of them lie over the changed control, the others in a
// grid beside it.
double OneRedraw(int count, int overlapping)
{
    TForm form;
    TMarked* changed = form.Add(form.Root, 10, 10, 60, 40);
    for (int i = 0; i < overlapping; ++i)
        form.Add(form.Root, 12 + (i % 20), 12 + (i % 15), 60, 40);
    for (int i = overlapping; i < count - 1; ++i)
        form.Add(form.Root, 100 + (i % 20) * 34, 60 + (i / 20) * 26, 30, 22);
    form.Show();
    return MicrosecondsPerCall([&] { changed->Redraw(); });
}

} // namespace

int main()
{
    Cl::Threads::InitializeMainThread();
    Cl::Forms::InitApplication();
    Lumo::ThemeManager::InitializeUnit();
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
    Tarn::GDI::StartGdiPlus();

    std::printf("full redraw, 40 nested transparent controls: %.0f us per call\n", FullRedrawOfNested(40));
    std::printf("full redraw, 10 nested transparent controls: %.0f us per call (for comparison)\n",
                FullRedrawOfNested(10));

    std::printf("\none control's Redraw, us per call\n");
    std::printf("%10s %22s %22s\n", "controls", "4 overlap it", "all overlap it");
    double flatFirst = 0, flatLast = 0, fullFirst = 0, fullLast = 0;
    for (int count : {10, 25, 50, 100, 200, 400}) {
        const double flat = OneRedraw(count, 4);
        const double full = OneRedraw(count, count - 1);
        if (count == 10) {
            flatFirst = flat;
            fullFirst = full;
        }
        flatLast = flat;
        fullLast = full;
        std::printf("%10d %22.0f %22.0f\n", count, flat, full);
    }
    std::printf("\ngrowth from 10 to 400 controls: x%.1f with 4 overlapping, x%.1f with all overlapping\n",
                flatLast / std::max(flatFirst, 1e-9), fullLast / std::max(fullFirst, 1e-9));

    Tarn::GDI::StopGdiPlus();
    Lumo::ThemeManager::FinalizeUnit();
    Cl::Forms::DoneApplication();
    return 0;
}
