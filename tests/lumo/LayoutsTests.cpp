#include "Lumo.Layouts.h"

#include "ControlTestSupport.h"
#include "Lumo.Panels.h"
#include "Lumo.TextBox.h"

#include <gtest/gtest.h>

#include <windows.h>

using namespace ControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Lumo::Layouts::FXLayout;
using Lumo::Panels::FXPanel;
using Lumo::Types::FXBackgroundColor;

namespace {

// Colours of the light theme. Background is the plain ground, and Interior is the lighter one that
// the Content setting selects.
constexpr TColor LightBackground = 0xF3F3F3;
constexpr TColor LightInterior = 0xFBFBFB;
constexpr TColor LightForeground = 0x1B1B1A;

// A layout that counts its paints.
class TCountedLayout : public FXLayout {
public:
    // The count is public so a test can take its value after the form is shown and compare later.
    explicit TCountedLayout(Cl::Classes::TComponent* AOwner) : FXLayout(AOwner) {}
    int Paints = 0;

protected:
    void PaintBuffer() override
    {
        // Counts first and then lets the base paint, so the control looks as it would without the
        // counter.
        ++Paints;
        FXLayout::PaintBuffer();
    }
};

// A panel child that records the framework messages it gets.
class TListeningLayout : public FXLayout {
public:
    explicit TListeningLayout(Cl::Classes::TComponent* AOwner) : FXLayout(AOwner) {}
    std::vector<UINT> Messages;

protected:
    void WndProc(Cl::Controls::TMessage& Message) override
    {
        // The recorded range, 1280 to 2303, is wider than the one the panel passes on, 1536 to
        // 2036. A message passed on wrongly just outside that range would therefore be seen too.
        if (Message.Msg >= 0x500 && Message.Msg < 0x900)
            Messages.push_back(Message.Msg);
        FXLayout::WndProc(Message);
    }
};

} // namespace

TEST_F(ControlFixture, NewLayoutIsOpaqueAndTwoHundredFiftyByTwoHundred)
{
    auto* layout = new FXLayout(Form);
    EXPECT_EQ(layout->Width(), 250);
    EXPECT_EQ(layout->Height(), 200);
    EXPECT_FALSE(layout->Transparent());
    EXPECT_FALSE(layout->KeepSolid());
    EXPECT_TRUE(layout->IsContainer());
    EXPECT_EQ(layout->BackgroundColor(), FXBackgroundColor::Background);
}

// Content paints with the interior colour, yet the layout still reports the plain background, which
// is what its children take as lying behind them.
TEST_F(ControlFixture, ContentLayoutPaintsTheInteriorButReportsTheBackground)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 100, 100));
    // The child lies at (60, 60), clear of the pixel (10, 10) that is read from the layout.
    auto* child = Make<Lumo::TextBox::FXTextBox>(layout, Bounds(60, 60, 30, 30));
    child->SetText(L"");
    ShowFormOnScreen();
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), LightBackground);
    layout->SetBackgroundColor(FXBackgroundColor::Content);
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), LightInterior);
    EXPECT_EQ(layout->Background(), LightBackground);
    EXPECT_EQ(child->GetParentBackgroundColor(0), LightBackground);
    // The screen may follow the buffer with a delay, so the pixel is read until it has the
    // expected colour.
    const POINT at = OnScreen(layout, 10, 10);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, LightInterior), LightInterior);
}

namespace {

// A control without a window of its own, drawn by its parent's window in one colour.
class TSolidGraphic : public Cl::Controls::TGraphicControl {
public:
    using TGraphicControl::TGraphicControl;

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(0x2040E0);
        const TRect area{0, 0, Width(), Height()};
        Canvas()->FillRect(area);
    }
};

} // namespace

// A layout that redraws itself presents its picture at once; a picture control lying on it (the
// window's logo on its header row) must come back on top, not stay covered.
TEST_F(ControlFixture, GraphicControlsOnALayoutStayVisibleWhenItRedraws)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 200, 100));
    auto* picture = new TSolidGraphic(Form);
    picture->SetBounds(20, 20, 40, 40);
    picture->SetParent(layout);
    ShowFormOnScreen();
    const POINT at = OnScreen(layout, 40, 40);
    ASSERT_EQ(ScreenPixelOnceItIs(at.x, at.y, 0x2040E0), 0x2040E0);
    layout->Redraw();
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, 0x2040E0), 0x2040E0);
    layout->UpdateTheme(true);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, 0x2040E0), 0x2040E0);
}

TEST_F(ControlFixture, DisabledLayoutGreysOnlyItsForeground)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 100, 100));
    ShowForm();
    EXPECT_EQ(layout->DrawColors()->ForeGround(), LightForeground);
    // Disabling changes the foreground in the layout's colour set to grey. Both grounds stay, so
    // the painted area looks the same as before.
    layout->SetEnabled(false);
    EXPECT_EQ(layout->DrawColors()->ForeGround(), 0x808080);
    EXPECT_EQ(layout->DrawColors()->BackGround(), LightBackground);
    EXPECT_EQ(layout->DrawColors()->BackGroundInterior(), LightInterior);
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), LightBackground);
}

TEST_F(ControlFixture, CustomColorsReplaceTheThemeForTheCurrentTheme)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 100, 100));
    ShowForm();
    // While the custom colours are off, setting them has no effect on the picture. The light and
    // dark values differ, so the last check also shows that the one for the current theme is
    // taken.
    layout->CustomColors()->SetLightBackGround(0x123456);
    layout->CustomColors()->SetDarkBackGround(0x654321);
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), LightBackground);
    // Switching them on makes the owner take them at once.
    layout->CustomColors()->SetEnabled(true);
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), 0x123456);
}

// Transparent without KeepSolid the layout shows its parent's picture; KeepSolid makes it paint its
// own colour although it is still transparent.
TEST_F(ControlFixture, KeepSolidMakesATransparentLayoutOpaque)
{
    // The parent's strong colour makes it plain whose pixel is in the layout's buffer.
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 200), 0x0000FF);
    auto* layout = Make<FXLayout>(parent, Bounds(20, 20, 100, 100));
    layout->SetTransparent(true);
    ShowFormOnScreen();
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), 0x0000FF);
    layout->SetKeepSolid(true);
    // KeepSolid overrules transparency when painting but does not reset it, so both properties
    // stay true together.
    EXPECT_TRUE(layout->Transparent());
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 10, 10), LightBackground);
    const POINT at = OnScreen(layout, 10, 10);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, LightBackground), LightBackground);
}

// An opaque layout's picture is its colour alone: it keeps no bitmap for it, and whatever shows it
// (the screen, a transparent child, a transparent control above it, FrontBuffer) shows the colour.
TEST_F(ControlFixture, AnOpaqueLayoutKeepsItsPictureAsItsColour)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 200, 100));
    auto* child = Make(layout, Bounds(10, 10, 50, 50));
    auto* above = Make(Form, Bounds(150, 50, 100, 100));
    ShowFormOnScreen();
    EXPECT_TRUE(layout->PictureIsColor());
    EXPECT_TRUE(layout->BackgroundBitmap()->Empty());
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 25, 25), LightBackground);
    // The part of the control above that lies over the layout, and the part beside it.
    EXPECT_EQ(PixelOf(above->FrontBuffer(), 25, 25), LightBackground);
    EXPECT_NE(PixelOf(above->FrontBuffer(), 75, 25), LightBackground);
    const POINT at = OnScreen(layout, 100, 80);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, LightBackground), LightBackground);

    // A change of colour reaches the screen and the child.
    layout->SetBackgroundColor(FXBackgroundColor::Content);
    EXPECT_TRUE(layout->PictureIsColor());
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 25, 25), LightInterior);
    EXPECT_EQ(ScreenPixelOnceItIs(at.x, at.y, LightInterior), LightInterior);

    // Asked for, the front buffer is a bitmap of the picture, of the layout's size.
    TBitmap* front = layout->FrontBuffer();
    EXPECT_FALSE(layout->PictureIsColor());
    EXPECT_EQ(front->Width(), 200);
    EXPECT_EQ(front->Height(), 100);
    EXPECT_EQ(PixelOf(front, 199, 99), LightInterior);
}

// The paint event is raised for a colour picture as for any other; a handler that draws on the
// buffer gets the colour to draw on, and what it draws is the picture.
TEST_F(ControlFixture, APaintHandlerThatDrawsMakesTheLayoutsPictureABitmap)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 200, 100));
    auto* child = Make(layout, Bounds(0, 0, 50, 50));
    int draws = 0;
    layout->SetOnPaintBuffer([&](Cl::Classes::TObject*) { ++draws; });
    ShowForm();
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(layout->PictureIsColor());

    layout->SetOnPaintBuffer([&](Cl::Classes::TObject*) {
        ++draws;
        Cl::Graphics::TCanvas* canvas = layout->Buffer();
        canvas->Brush()->SetColor(0x0000FF);
        canvas->FillRect(Bounds(0, 0, 20, 20));
    });
    layout->Redraw();
    EXPECT_EQ(draws, 2);
    EXPECT_FALSE(layout->PictureIsColor());
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 5, 5), 0x0000FF);
    EXPECT_EQ(PixelOf(layout->FrontBuffer(), 100, 50), LightBackground);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 5, 5), 0x0000FF);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 30, 30), LightBackground);
}

// Only a layout's own class paints nothing but its colour: a derived class, a transparent layout
// and a translucent one draw their buffers.
TEST_F(ControlFixture, OnlyAnOpaqueLayoutShownWholeIsAColourPicture)
{
    auto* counted = Make<TCountedLayout>(Form, Bounds(0, 0, 100, 100));
    auto* transparent = Make<FXLayout>(Form, Bounds(100, 0, 100, 100));
    transparent->SetTransparent(true);
    auto* translucent = Make<FXLayout>(Form, Bounds(200, 0, 100, 100));
    translucent->SetOpacity(50);
    ShowForm();
    EXPECT_EQ(counted->Paints, 1);
    for (FXLayout* layout : {static_cast<FXLayout*>(counted), transparent, translucent}) {
        SCOPED_TRACE(layout->Left());
        EXPECT_FALSE(layout->PictureIsColor());
    }
    translucent->SetOpacity(100);
    EXPECT_TRUE(translucent->PictureIsColor());
}

// Moved, a colour picture stays as it is; resized, it is drawn again at its new size.
TEST_F(ControlFixture, AMovedLayoutKeepsItsColourPicture)
{
    auto* layout = Make<FXLayout>(Form, Bounds(0, 0, 200, 100));
    int draws = 0;
    layout->SetOnPaintBuffer([&](Cl::Classes::TObject*) { ++draws; });
    ShowForm();
    draws = 0;
    layout->SetBounds(30, 0, 200, 100);
    EXPECT_EQ(draws, 0);
    layout->SetBounds(30, 0, 150, 100);
    EXPECT_EQ(draws, 1);
    EXPECT_TRUE(layout->PictureIsColor());
    EXPECT_EQ(layout->FrontBuffer()->Width(), 150);
}

TEST_F(ControlFixture, HoveringAndPressingNeverRepaintALayout)
{
    auto* layout = Make<TCountedLayout>(Form, Bounds(0, 0, 100, 100));
    ShowForm();
    // Showing the form may already have painted the layout, so the count is compared with its
    // value at this point and not with zero.
    const int before = layout->Paints;
    const LPARAM at = MAKELPARAM(30, 30);
    // Sent messages are handled before the call returns, so the state can be read at once. The two
    // state checks show that the layout did notice the mouse, without which an unchanged count
    // would mean nothing.
    SendMessageW(layout->Handle(), WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(layout->InteractionState(), Lumo::Types::FXControlState::Hover);
    SendMessageW(layout->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(layout->InteractionState(), Lumo::Types::FXControlState::Press);
    SendMessageW(layout->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(layout->Paints, before);
}

// ---- the panel ------------------------------------------------------------------------------------

TEST_F(ControlFixture, NewPanelHasAnAccentLineOfEightAndNoCaption)
{
    auto* panel = new FXPanel(Form);
    // The width of the accent line is set from the start although the line itself is off, so
    // switching it on is enough to see it.
    EXPECT_EQ(panel->AccentLineWidth(), 8);
    EXPECT_FALSE(panel->ShowCaption());
    EXPECT_FALSE(panel->AccentLine());
    EXPECT_TRUE(panel->IsContainer());
    EXPECT_EQ(panel->Color(), LightBackground);
    EXPECT_EQ(panel->Font()->Color(), LightForeground);
}

TEST_F(ControlFixture, PanelDrawsItsAccentLineAsAPillAtTheLeft)
{
    auto* panel = new FXPanel(Form);
    panel->SetBounds(0, 0, 120, 100);
    panel->SetParent(Form);
    panel->SetAccentLine(true);
    ShowFormOnScreen();
    // The colour is taken from the panel and checked against the default, so that the pixel
    // comparisons below rest on a known value.
    const TColor accent = panel->DrawColors()->Accent();
    EXPECT_EQ(accent, DefaultAccent);
    struct TCase {
        int X, Y;
        bool Line;
    };
    // The panel is 120 x 100. One point lies on the line and four around it: left of it at x 5,
    // right of it at x 40, above its top at y 5 and below its end at y 95. So the line touches
    // neither the edge nor the corners.
    for (const TCase& c :
         {TCase{14, 50, true}, TCase{5, 50, false}, TCase{14, 5, false}, TCase{14, 95, false}, TCase{40, 50, false}}) {
        SCOPED_TRACE(testing::Message() << c.X << "," << c.Y);
        const POINT at = OnScreen(panel, c.X, c.Y);
        EXPECT_EQ(ScreenPixel(at.x, at.y) == accent, c.Line);
    }
}

TEST_F(ControlFixture, PanelContentBackgroundIsItsInteriorColour)
{
    auto* panel = new FXPanel(Form);
    panel->SetBackgroundColor(FXBackgroundColor::Content);
    // Unlike a layout, which goes on reporting the plain background, a panel with the Content
    // setting reports the interior colour, and its Color follows.
    EXPECT_EQ(panel->Background(), LightInterior);
    EXPECT_EQ(panel->Color(), LightInterior);
    EXPECT_FALSE(panel->ParentColor());
}

TEST_F(ControlFixture, PanelPassesFrameworkMessagesToItsChildren)
{
    auto* panel = new FXPanel(Form);
    panel->SetBounds(0, 0, 120, 100);
    panel->SetParent(Form);
    auto* child = Make<TListeningLayout>(panel, Bounds(0, 0, 20, 20));
    ShowForm();
    // The pairs test both ends of the range: 1536 and 2036 are passed on, while 1535 and 2037 are
    // not.
    for (auto [message, passed] :
         {std::pair{1536u, true}, std::pair{2036u, true}, std::pair{1535u, false}, std::pair{2037u, false}}) {
        SCOPED_TRACE(message);
        // Emptied for each case, because showing the form or an earlier case may have left
        // messages in the list.
        child->Messages.clear();
        SendMessageW(panel->Handle(), message, 0, 0);
        EXPECT_EQ(child->Messages.size(), passed ? 1u : 0u);
    }
}

TEST_F(ControlFixture, PanelThemeUpdateReachesItsFrameworkChildren)
{
    auto* panel = new FXPanel(Form);
    panel->SetParent(Form);
    auto* child = Make<TProbe>(panel, Bounds(0, 0, 20, 20));
    // True takes the update down to the children and false keeps it to the panel, so the child's
    // count stays at 1 after the second call.
    panel->UpdateTheme(true);
    EXPECT_EQ(child->ThemeUpdates, 1);
    panel->UpdateTheme(false);
    EXPECT_EQ(child->ThemeUpdates, 1);
}
