#pragma once
// Fixtures for the framework's controls: the application, a theme manager fixed to the light theme
// and the default accent, a borderless form at the screen's top-left corner, probe controls that
// count what the control base does to them, and pixels read from bitmaps and from the screen.

#include "Cl.Controls.h"
#include "Cl.Forms.h"
#include "Cl.Graphics.h"
#include "Lumo.Controls.h"
#include "Lumo.ThemeManager.h"
#include "MessagePump.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

namespace ControlTests {

using Cl::Graphics::TColor;
using Lumo::Controls::FXContainerWindowsControl;
using Lumo::Controls::FXWindowsControl;
using Lumo::Types::FXRedrawFlags;

constexpr TColor DefaultAccent = 0xD47800;

// The colour of a bitmap's pixel, red in the lowest byte.
inline TColor PixelOf(Cl::Graphics::TBitmap* bitmap, int x, int y)
{
    return static_cast<TColor>(GetPixel(bitmap->Canvas()->Handle(), x, y));
}

// Drawing on a window reaches the screen a little later (the platform may flush window surfaces
// only between messages): let the message loop run for a while.
inline void SettleScreen()
{
    GdiFlush();
    MessagePump::ServeFor(150);
}

// The colour the screen shows at (x, y), copied from the screen's device context once what was
// drawn has settled.
inline TColor ScreenPixel(int x, int y)
{
    SettleScreen();
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 1, 1);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, 1, 1, screen, x, y, SRCCOPY);
    const COLORREF color = GetPixel(memory, 0, 0);
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return static_cast<TColor>(color);
}

// The colour the screen shows at (x, y) once it shows Expected, or, after TimeoutMs, whatever it
// shows then: the platform brings a window's drawing to the screen at a time of its own.
inline TColor ScreenPixelOnceItIs(int x, int y, TColor Expected, DWORD TimeoutMs = MessagePump::HangLimitMs)
{
    TColor seen = 0;
    MessagePump::ServeUntil(
        [&] {
            seen = ScreenPixel(x, y);
            return seen == Expected;
        },
        TimeoutMs);
    return seen;
}

// Where a control's client point lies on the screen.
inline POINT OnScreen(Cl::Controls::TControl* control, int x, int y)
{
    return control->ClientToScreen(POINT{x, y});
}

// A framework control that paints one colour (or, without one, what lies behind it) and counts
// what the control base asks of it.
template <class TBase> class TProbeOf : public TBase {
public:
    explicit TProbeOf(Cl::Classes::TComponent* AOwner, std::optional<TColor> Fill = std::nullopt)
        : TBase(AOwner), FFill(Fill)
    {
    }

    void SetFill(std::optional<TColor> Fill) { FFill = Fill; }
    void SetAutoFocusLine(bool Value) { TBase::SetAutoFocusLine(Value); }

    int Paints = 0;
    int BoundsUpdates = 0;
    int Invalidates = 0;
    int ThemeUpdates = 0;
    std::vector<FXRedrawFlags> Redraws;
    std::vector<UINT> Messages;

    using TBase::Redraw;
    void Redraw(FXRedrawFlags Flags) override
    {
        Redraws.push_back(Flags);
        TBase::Redraw(Flags);
    }
    void Invalidate() override
    {
        ++Invalidates;
        TBase::Invalidate();
    }
    void UpdateTheme(bool UpdateChildren) override
    {
        ++ThemeUpdates;
        TBase::UpdateTheme(UpdateChildren);
    }
    void ResetCounts()
    {
        Paints = BoundsUpdates = Invalidates = ThemeUpdates = 0;
        Redraws.clear();
        Messages.clear();
    }

protected:
    void PaintBuffer() override
    {
        ++Paints;
        TBase::DrawBackground(false);
        if (FFill) {
            Cl::Graphics::TCanvas* canvas = TBase::Buffer();
            canvas->Brush()->SetColor(*FFill);
            canvas->FillRect(canvas->ClipRect());
        }
        TBase::PaintBuffer();
    }
    void BoundsUpdated() override
    {
        ++BoundsUpdates;
        TBase::BoundsUpdated();
    }
    void WndProc(Cl::Controls::TMessage& Message) override
    {
        if (Message.Msg >= 0x500 && Message.Msg < 0x900)
            Messages.push_back(Message.Msg);
        TBase::WndProc(Message);
    }

private:
    std::optional<TColor> FFill;
};

using TProbe = TProbeOf<FXWindowsControl>;
using TProbeContainer = TProbeOf<FXContainerWindowsControl>;

class ControlFixture : public testing::Test {
protected:
    void SetUp() override
    {
        Cl::Forms::InitApplication();
        Lumo::ThemeManager::InitializeUnit();
        auto* manager = Lumo::ThemeManager::ThemeManager;
        // Whatever the desktop says, and whatever other tests write meanwhile: light, default accent.
        manager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
        manager->SetAccentColor(DefaultAccent);
        Form = new Cl::Forms::TForm(nullptr);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        // Off the screen unless a test reads the screen: test processes run side by side on one
        // display, and only one at a time may show what it reads.
        Form->SetBounds(-3000, 0, 400, 300);
        Form->SetColor(Cl::Graphics::clBlack);
    }
    void TearDown() override
    {
        delete Form;
        Form = nullptr;
        Lumo::ThemeManager::FinalizeUnit();
        FScreen.reset();
    }

    // Makes the form's windows, hidden, so every control paints into its buffers: nothing on the
    // shared display moves or takes the activation.
    void ShowForm()
    {
        Form->HandleNeeded();
        MessagePump::ServeFor(10);
    }

    // Shows the form on the screen, in the corner no centred or cascaded window reaches, on top of
    // everything, for as long as the test runs; other tests that read the screen wait meanwhile.
    void ShowFormOnScreen()
    {
        if (!FScreen) {
            FScreen = std::make_unique<ScreenLock::TScreenLock>();
            ASSERT_TRUE(FScreen->Held()) << "another test holds the screen";
        }
        Form->SetBounds(1280 - Form->Width(), 1024 - Form->Height(), Form->Width(), Form->Height());
        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        MessagePump::ServeFor(10);
    }

    // A control of the probe kind, owned by the form and placed in Parent.
    template <class T = TProbe, class... Args> T* Make(Cl::Controls::TWinControl* Parent, RECT Bounds, Args&&... args)
    {
        auto* control = new T(Form, std::forward<Args>(args)...);
        control->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
        control->SetParent(Parent);
        return control;
    }

    Cl::Forms::TForm* Form = nullptr;

private:
    // The screen's turn, shared with every other test process that shows windows.
    std::unique_ptr<ScreenLock::TScreenLock> FScreen;
};

} // namespace ControlTests
