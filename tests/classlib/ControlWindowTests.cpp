// Controls with real windows: made when needed, placed and painted through the system, notified of
// their state changes, and gone with their objects.
#include "ControlFixtures.h"

#include "Cl.ExtCtrls.h"

#include <gtest/gtest.h>

using namespace ControlFixtures;
using Cl::Forms::Application;

namespace {

class ControlWindowTest : public FormTest {};

RECT WindowRectInParent(HWND window)
{
    RECT r;
    GetWindowRect(window, &r);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

TEST_F(ControlWindowTest, WindowsAreMadeWhenNeededAndDieWithTheirObjects)
{
    auto* loose = new TProbe(Form);
    EXPECT_FALSE(loose->HandleAllocated());
    auto* inner = new TProbe(Form);
    inner->SetParent(loose);
    // Without a parent window there is nowhere to put a child window.
    EXPECT_THROW(loose->Handle(), Cl::SysUtils::EInvalidOperation);
    EXPECT_FALSE(inner->HandleAllocated());
    // Parenting on a form with a window makes the windows, the inner one inside the outer.
    loose->SetParent(Form);
    ASSERT_TRUE(loose->HandleAllocated());
    ASSERT_TRUE(inner->HandleAllocated());
    EXPECT_EQ(GetParent(inner->Handle()), loose->Handle());
    EXPECT_EQ(TWinControl::FindControl(inner->Handle()), inner);
    // The system destroying the outer window takes the inner one; both objects know.
    const HWND innerWindow = inner->Handle();
    loose->DestroyHandle();
    EXPECT_FALSE(IsWindow(innerWindow));
    EXPECT_FALSE(inner->HandleAllocated());
    // Asked again, the inner one's window brings its parent's back.
    EXPECT_TRUE(IsWindow(inner->Handle()));
    EXPECT_TRUE(loose->HandleAllocated());
    const HWND outerWindow = loose->Handle();
    delete loose;
    EXPECT_FALSE(IsWindow(outerWindow));
    EXPECT_EQ(inner->Parent(), nullptr);
    EXPECT_FALSE(inner->HandleAllocated());
}

TEST_F(ControlWindowTest, SetBoundsMovesTheWindowAndASystemResizeReachesTheObject)
{
    TProbe* probe = AddProbe(10, 20, 100, 50);
    auto* child = new TProbe(Form);
    child->SetAlign(TAlign::alClient);
    child->SetParent(probe);
    int resizes = 0;
    probe->OnResize = [&](Cl::Classes::TObject*) { ++resizes; };
    probe->SetBounds(15, 25, 120, 60);
    RECT r = WindowRectInParent(probe->Handle());
    EXPECT_EQ(r.left, 15);
    EXPECT_EQ(r.top, 25);
    EXPECT_EQ(r.right, 135);
    EXPECT_EQ(r.bottom, 85);
    EXPECT_EQ(resizes, 1);
    // Sized from outside the class library, as a user or the system would.
    SetWindowPos(probe->Handle(), nullptr, 5, 6, 80, 40, SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_EQ(probe->BoundsRect().left, 5);
    EXPECT_EQ(probe->Width(), 80);
    EXPECT_EQ(probe->Height(), 40);
    EXPECT_EQ(resizes, 2);
    EXPECT_EQ(child->Width(), 80);
    EXPECT_EQ(child->Height(), 40);
}

TEST_F(ControlWindowTest, ChildOrderIsTheWindowsZOrder)
{
    TProbe* a = AddProbe(0, 0, 50, 50);
    TProbe* b = AddProbe(10, 10, 50, 50);
    TProbe* c = AddProbe(20, 20, 50, 50);
    auto zOrder = [&] {
        std::vector<HWND> order;
        for (HWND w = GetWindow(Form->Handle(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            order.push_back(w);
        return order; // topmost first
    };
    EXPECT_EQ(zOrder(), (std::vector<HWND>{c->Handle(), b->Handle(), a->Handle()}));
    a->BringToFront();
    EXPECT_EQ(zOrder(), (std::vector<HWND>{a->Handle(), c->Handle(), b->Handle()}));
    c->SendToBack();
    EXPECT_EQ(zOrder(), (std::vector<HWND>{a->Handle(), b->Handle(), c->Handle()}));
    // Made again, a window goes back to its place in the child order.
    b->DestroyHandle();
    b->HandleNeeded();
    EXPECT_EQ(zOrder(), (std::vector<HWND>{a->Handle(), b->Handle(), c->Handle()}));
}

TEST_F(ControlWindowTest, InvalidatePaintsThroughWmPaintOntoTheScreen)
{
    TProbe* probe = AddProbe(30, 40, 60, 50);
    ASSERT_TRUE(ServeUntil([&] { return probe->PaintCount > 0; }));
    EXPECT_TRUE(ScreenShows(FormLeft + 30 + 5, FormTop + 40 + 5, RGB(200, 30, 40)));
    probe->PaintColor = RGB(10, 120, 230);
    const int before = probe->PaintCount;
    probe->Invalidate();
    EXPECT_EQ(probe->PaintCount, before); // later, by WM_PAINT
    ASSERT_TRUE(ServeUntil([&] { return probe->PaintCount > before; }));
    EXPECT_TRUE(ScreenShows(FormLeft + 30 + 59, FormTop + 40 + 49, RGB(10, 120, 230)));
    // Outside the control the form's own colour.
    EXPECT_TRUE(ScreenShows(FormLeft + 30 + 61, FormTop + 40 + 5, RGB(240, 240, 240)));
    probe->PaintColor = RGB(0, 200, 0);
    probe->Repaint();
    EXPECT_TRUE(ScreenShows(FormLeft + 31, FormTop + 41, RGB(0, 200, 0)));
}

TEST_F(ControlWindowTest, StateChangesNotifyAndReachTheWindow)
{
    TProbe* parent = AddProbe(0, 0, 200, 200);
    auto* child = new TProbe(Form);
    child->SetParent(parent);
    child->SetBounds(10, 10, 50, 50);
    parent->Clear();
    child->Clear();

    child->SetEnabled(false);
    EXPECT_EQ(child->Log, (std::vector<std::wstring>{L"enabled"}));
    EXPECT_FALSE(IsWindowEnabled(child->Handle()));
    child->SetVisible(false);
    EXPECT_FALSE(IsWindowVisible(child->Handle()));
    child->SetVisible(true);
    EXPECT_TRUE(IsWindowVisible(child->Handle()));
    EXPECT_EQ(child->Log, (std::vector<std::wstring>{L"enabled", L"visible", L"visible"}));
    child->Clear();

    // Colour and font flow to children that follow their parent's, and stop at those that do not.
    parent->SetColor(Cl::Graphics::clRed);
    EXPECT_EQ(parent->Log, (std::vector<std::wstring>{L"color"}));
    EXPECT_EQ(child->Color(), Cl::Graphics::clRed);
    EXPECT_TRUE(child->ParentColor());
    EXPECT_EQ(child->Log, (std::vector<std::wstring>{L"color"}));
    parent->Font()->SetName(L"Courier New");
    EXPECT_EQ(child->Font()->Name(), L"Courier New");
    EXPECT_TRUE(child->ParentFont());
    child->SetColor(Cl::Graphics::clBlue);
    parent->SetColor(Cl::Graphics::clLime);
    EXPECT_EQ(child->Color(), Cl::Graphics::clBlue);
    EXPECT_FALSE(child->ParentColor());
    // The background brush follows the colour.
    EXPECT_EQ(child->Brush()->Color(), Cl::Graphics::clBlue);
    // Unchanged values notify nothing.
    child->Clear();
    child->SetEnabled(false);
    child->SetVisible(true);
    EXPECT_TRUE(child->Log.empty());
}

TEST_F(ControlWindowTest, BroadcastReachesChildrenInOrderUntilOneAnswers)
{
    TProbe* parent = AddProbe(0, 0, 200, 200);
    std::vector<TProbe*> children;
    for (int i = 0; i < 3; ++i) {
        children.push_back(new TProbe(Form));
        children.back()->SetParent(parent);
        children.back()->Clear();
    }
    parent->Broadcast(0x600, 0, 0);
    for (TProbe* child : children)
        EXPECT_EQ(child->Log, (std::vector<std::wstring>{L"message 1536"}));
    // The window procedure's own answer stops it.
    struct TAnswering : TProbe {
        using TProbe::TProbe;
        void WndProc(TMessage& m) override
        {
            TProbe::WndProc(m);
            if (m.Msg == 0x601)
                m.Result = 1;
        }
    };
    auto* answering = new TAnswering(Form);
    answering->SetParent(parent);
    answering->SendToBack();
    answering->Clear();
    TMessage message{0x601, 0, 0, 0};
    parent->Broadcast(message);
    EXPECT_EQ(message.Result, 1);
    EXPECT_EQ(children[0]->Log.size(), 1u);
    EXPECT_EQ(parent->Perform(WM_USER + 5, 1, 2), 0);
}

TEST_F(ControlWindowTest, GraphicControlsPaintOnTheirParentsWindow)
{
    struct TSquare : TGraphicControl {
        using TGraphicControl::TGraphicControl;
        int Paints = 0;
        void Paint() override
        {
            ++Paints;
            Canvas()->Brush()->SetColor(Cl::Graphics::MakeColor(250, 200, 0));
            Canvas()->FillRect(Cl::Graphics::Rect(0, 0, Width(), Height()));
        }
    };
    auto* square = new TSquare(Form);
    square->SetBounds(100, 100, 20, 20);
    square->SetParent(Form);
    square->Invalidate();
    ASSERT_TRUE(ServeUntil([&] { return square->Paints > 0; }));
    ServeFor(50);
    EXPECT_TRUE(ScreenShows(FormLeft + 110, FormTop + 110, RGB(250, 200, 0)));
    EXPECT_TRUE(ScreenShows(FormLeft + 121, FormTop + 110, RGB(240, 240, 240)));
}

TEST_F(ControlWindowTest, PanelPaintsBevelsBackgroundAndCaptionOnTheScreen)
{
    auto* panel = new Cl::ExtCtrls::TPanel(Form);
    panel->SetBounds(20, 20, 120, 60);
    panel->SetParentBackground(false);
    panel->SetColor(Cl::Graphics::MakeColor(30, 60, 200));
    panel->SetBevelWidth(2);
    panel->SetBevelInner(TBevelCut::bvLowered);
    panel->SetCaption(L"");
    panel->SetParent(Form);
    auto* client = new TProbe(Form);
    client->SetAlign(TAlign::alClient);
    client->SetParent(panel);
    // Children go inside the border and both bevels.
    EXPECT_EQ(client->BoundsRect().left, 4);
    EXPECT_EQ(client->BoundsRect().bottom, 56);
    delete client;
    ServeFor(100);
    ASSERT_TRUE(ServeUntil([&] { return GetUpdateRect(panel->Handle(), nullptr, FALSE) == FALSE; }));
    const int x = FormLeft + 20, y = FormTop + 20;
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT), shadow = GetSysColor(COLOR_BTNSHADOW);
    EXPECT_TRUE(ScreenShows(x, y + 30, highlight));       // outer raised: light top-left
    EXPECT_TRUE(ScreenShows(x + 1, y + 30, highlight));   // two pixels wide
    EXPECT_TRUE(ScreenShows(x + 119, y + 30, shadow));    // dark bottom-right
    EXPECT_TRUE(ScreenShows(x + 2, y + 30, shadow));      // inner lowered: dark top-left
    EXPECT_TRUE(ScreenShows(x + 117, y + 30, highlight)); // light bottom-right
    EXPECT_TRUE(ScreenShows(x + 60, y + 30, RGB(30, 60, 200)));
    // A caption in the middle, in the font's colour.
    panel->Font()->SetColor(Cl::Graphics::clWhite);
    panel->Font()->SetHeight(-20);
    panel->SetCaption(L"\x2588\x2588\x2588");
    panel->Update();
    auto whiteAcrossTheMiddle = [&] {
        int white = 0;
        for (int dx = -15; dx <= 15; ++dx)
            white += ScreenPixel(x + 60 + dx, y + 30) == RGB(255, 255, 255) ? 1 : 0;
        return white;
    };
    EXPECT_TRUE(ServeUntil([&] { return whiteAcrossTheMiddle() > 5; }, 3000));
    // Left-justified, the middle is free again and the left part is written.
    panel->SetAlignment(TAlignment::taLeftJustify);
    panel->Update();
    EXPECT_TRUE(ScreenShows(x + 100, y + 30, RGB(30, 60, 200)));
}

} // namespace
