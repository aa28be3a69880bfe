#pragma once
// Windows on the screen for control and form tests: a borderless form at a known place, a control
// that records what reaches it, the message pump, and pixels read from the screen.

#include "Cl.Controls.h"
#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "MessagePump.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ControlFixtures {

using namespace Cl::Controls;
using Cl::Forms::TForm;
using MessagePump::ServeFor;
using MessagePump::ServeUntil;

// The colour of a pixel of the screen, read with BitBlt of the screen's device context.
COLORREF ScreenPixel(int x, int y);
// Whether the pixel shows the colour, once the display has caught up with the painting.
bool ScreenShows(int x, int y, COLORREF color);

// A window control that logs what its handlers see and paints itself in PaintColor.
class TProbe : public TCustomControl {
public:
    explicit TProbe(Cl::Classes::TComponent* AOwner) : TCustomControl(AOwner) { SetTabStop(true); }

    std::vector<std::wstring> Log;
    int PaintCount = 0;
    COLORREF PaintColor = RGB(200, 30, 40);
    bool KeepTab = false;
    void Clear() { Log.clear(); }

    using TCustomControl::AlignControls;

protected:
    void Paint() override;
    void CMMouseEnter(TMessage& Message) override;
    void CMMouseLeave(TMessage& Message) override;
    void CMEnabledChanged(TMessage& Message) override;
    void CMVisibleChanged(TMessage& Message) override;
    void CMColorChanged(TMessage& Message) override;
    void CMFontChanged(TMessage& Message) override;
    void CNKeyDown(TMessage& Message) override;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void DoEnter() override;
    void DoExit() override;
    void WndProc(TMessage& Message) override;
};

// A borderless form at (left, top) of the given client size, designed at the screen's dpi, shown.
class FormTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // A probe on Form at the given bounds.
    TProbe* AddProbe(int left, int top, int width, int height, const std::wstring& name = L"");

    // The bottom-right corner of the 1280 x 1024 test display, which no centred or cascaded window
    // reaches, on top of everything. The screen and the pointer are shared by every test process of a
    // run, so every suite's screen tests take turns through one named mutex.
    static constexpr int FormLeft = 1280 - 400;
    static constexpr int FormTop = 1024 - 300;
    TForm* Form = nullptr;

private:
    // The screen's turn, shared with every other test process that shows windows.
    std::unique_ptr<ScreenLock::TScreenLock> FScreenTurn;
};

} // namespace ControlFixtures
