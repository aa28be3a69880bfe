#include "Lumo.Controls.h"

#include "Cl.Graphics.h"
#include "Cl.Math.h"
#include "ControlTestSupport.h"
#include "Lumo.Layouts.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <cstdlib>
#include <memory>

using namespace ControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Lumo::Types::FXFocusFlag;
using Lumo::Types::FXFocusFlags;
using Lumo::Types::FXRedrawFlag;

namespace {

constexpr TColor White = 0xFFFFFF;
// Red sits in the lowest byte, the same order PixelOf and ScreenPixel return, so the constants
// compare directly with what they read.
constexpr TColor Red = 0x0000FF;
constexpr TColor Black = 0x000000;

// One channel is enough, because the pixels judged with it are white blended over black and have
// three equal channels.
int Gray(TColor color)
{
    return Cl::Graphics::RedOf(color);
}

// RECT has no comparison of its own; as an array, two rectangles compare in one EXPECT_EQ and a
// failure prints all four sides.
std::array<int, 4> Box(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

// Blending works in whole bytes, so a result may lie one step beside the computed one.
bool Near(int a, int b, int tolerance = 1)
{
    return std::abs(a - b) <= tolerance;
}

void PostKey(HWND window, WORD key)
{
    PostMessageW(window, WM_KEYDOWN, key, 1);
    PostMessageW(window, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    MessagePump::ServeFor(10);
}

} // namespace

// ---- opacity ---------------------------------------------------------------------------------------

TEST_F(ControlFixture, OpacityOutsideItsRangeIsIgnoredAndInvisibleIsOpacityZero)
{
    auto* control = Make(Form, Bounds(0, 0, 50, 50));
    control->SetOpacity(40);
    // Values outside the range are dropped, not clamped: after 150 and after -1 the opacity is
    // still 40.
    control->SetOpacity(150);
    EXPECT_EQ(control->Opacity(), 40);
    control->SetOpacity(-1);
    EXPECT_EQ(control->Opacity(), 40);
    EXPECT_FALSE(control->Invisible());
    control->SetOpacity(0);
    EXPECT_TRUE(control->Invisible());
    control->SetOpacity(40);
    control->SetInvisible(true);
    EXPECT_EQ(control->Opacity(), 0);
    // Becoming visible again gives full opacity; the 40 set before hiding is not remembered.
    control->SetInvisible(false);
    EXPECT_EQ(control->Opacity(), 100);
}

// Opaque grandparent at 50 %, transparent parent at 50 %, child at 50 %: 12.5 %, byte 32. A child
// at 100 % in an opaque parent at 50 %: byte 128. The byte shows as the grey level of white drawn
// at that opacity over black, in the control's own drawing and on the screen.
TEST_F(ControlFixture, NestedOpacitiesGiveTheBytesTheyDrawWith)
{
    // Byte is the expected grey level. Opacities multiply down the parents: 0.5 * 0.5 * 0.5 * 255
    // is about 31.9, so 32, and 0.5 * 1.0 * 255 is 127.5, so 128.
    struct TCase {
        bool NestInTransparentParent;
        float ChildOpacity;
        int Byte;
    };
    for (const TCase& c : {TCase{true, 50, 32}, TCase{false, 100, 128}}) {
        SCOPED_TRACE(c.Byte);
        auto* grandparent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 200), Black);
        grandparent->SetOpacity(50);
        // The child goes into the innermost container, which is the grandparent itself unless the
        // case puts a transparent parent in between.
        Cl::Controls::TWinControl* host = grandparent;
        if (c.NestInTransparentParent) {
            auto* parent = Make<TProbeContainer>(grandparent, Bounds(10, 10, 150, 150));
            parent->SetTransparent(true);
            parent->SetOpacity(50);
            host = parent;
        }
        auto* child = Make(host, Bounds(20, 20, 60, 60), White);
        child->SetOpacity(c.ChildOpacity);
        // Called in each pass, but the screen lock is taken only in the first; the fixture keeps
        // it until TearDown.
        ShowFormOnScreen();

        EXPECT_FLOAT_EQ(child->EffectiveOpacity(), c.Byte == 32 ? 12.5f : 50.0f);
        TBitmap target(60, 60);
        child->DrawTo(target.Canvas(), Bounds(0, 0, 60, 60));
        EXPECT_TRUE(Near(Gray(PixelOf(&target, 30, 30)), c.Byte)) << Gray(PixelOf(&target, 30, 30));
        // The middle of the 60 by 60 child, the same point that was read from the bitmap, now in
        // screen coordinates.
        const POINT at = OnScreen(child, 30, 30);
        EXPECT_TRUE(Near(Gray(ScreenPixel(at.x, at.y)), c.Byte)) << Gray(ScreenPixel(at.x, at.y));
        delete grandparent;
    }
}

// ---- siblings: edges, order and the redraw list -------------------------------------------------

// Two siblings that only share an edge neither redraw nor copy each other; overlapping ones do
// (the lower one into the upper one's background).
TEST_F(ControlFixture, SiblingsSharingOnlyAnEdgeStayApart)
{
    struct TCase {
        int SecondLeft;
        bool Overlap;
    };
    for (const TCase& c : {TCase{100, false}, TCase{90, true}}) {
        SCOPED_TRACE(c.SecondLeft);
        auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 100), Black);
        auto* lower = Make(parent, Bounds(0, 0, 100, 100), Red);
        auto* upper = Make(parent, Bounds(c.SecondLeft, 0, 100, 100));
        ShowForm();
        // The upper one paints nothing of its own: its buffer shows what lies behind it.
        EXPECT_EQ(PixelOf(upper->FrontBuffer(), 0, 50), c.Overlap ? Red : Black);

        upper->ResetCounts();
        lower->SetBounds(0, 10, 100, 90);
        // Overlapping, it is redrawn for the old place and again for the new one.
        EXPECT_EQ(upper->Paints, c.Overlap ? 2 : 0);
        delete parent;
    }
}

// A sibling below is drawn into the background with its own framework children over it, each part
// where it lies; what no sibling covers comes from the parent.
TEST_F(ControlFixture, SiblingsBelowAreDrawnWithTheirChildren)
{
    constexpr TColor Green = 0x00FF00;
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 100), Black);
    auto* lower = Make<TProbeContainer>(parent, Bounds(0, 0, 150, 100), Red);
    Make(lower, Bounds(100, 0, 40, 100), Green);
    auto* upper = Make(parent, Bounds(90, 0, 100, 100));
    ShowForm();
    for (auto [x, color] :
         {std::pair{5, Red}, std::pair{20, Green}, std::pair{49, Green}, std::pair{55, Red}, std::pair{80, Black}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(PixelOf(upper->FrontBuffer(), x, 50), color);
    }
}

TEST_F(ControlFixture, OnlyTransparentSiblingsAboveAreRedrawn)
{
    // The two overlap by 50 columns in both passes, so transparency alone decides. An opaque
    // control shows nothing of what lies below it and need not follow the lower one's redraw.
    for (bool transparent : {true, false}) {
        SCOPED_TRACE(transparent);
        auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 100), Black);
        auto* lower = Make(parent, Bounds(0, 0, 100, 100), Red);
        auto* upper = Make(parent, Bounds(50, 0, 100, 100));
        upper->SetTransparent(transparent);
        ShowForm();
        upper->ResetCounts();
        lower->Redraw();
        EXPECT_EQ(upper->Paints, transparent ? 1 : 0);
        delete parent;
    }
}

TEST_F(ControlFixture, ControlsAboveAreThoseWithAHigherComponentIndexThatOverlap)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 100));
    // Covers columns 50 to 149. The next control starts at 100 and overlaps it; the one starting
    // at 150 only shares its edge and must be left out.
    auto* middle = Make(parent, Bounds(50, 0, 100, 100));
    auto* above = Make(parent, Bounds(100, 0, 100, 100));
    auto* touching = Make(parent, Bounds(150, 0, 100, 100));
    // Created before the middle control in the owner's list, so it lies below however it is parented.
    auto* below = Make(parent, Bounds(0, 0, 100, 100));
    // This control was made last and would otherwise count as above. Index 0 puts it first in the
    // form's component list, so it stays out of the result although it overlaps.
    below->SetComponentIndex(0);
    const auto list = middle->GetControlsAbove();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], above);
    (void)touching;
}

TEST_F(ControlFixture, RedrawChildrenSkipsOpaqueAndEmptyChildren)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 100), Black);
    auto* drawn = Make(parent, Bounds(0, 0, 50, 50));
    auto* opaque = Make(parent, Bounds(60, 0, 50, 50));
    opaque->SetTransparent(false);
    // Zero width: there is nothing to draw, whatever its height.
    auto* empty = Make(parent, Bounds(120, 0, 0, 50));
    ShowForm();
    for (auto* child : {drawn, opaque, empty})
        child->ResetCounts();
    parent->RedrawChildren();
    EXPECT_EQ(drawn->Paints, 1);
    EXPECT_EQ(opaque->Paints, 0);
    EXPECT_EQ(empty->Paints, 0);
}

// A transparent child shows the parent's picture at its own place, also inside a parent with inner
// margins (which move the client area, not the children's coordinates).
TEST_F(ControlFixture, TransparentChildShowsTheParentsPictureAtItsOwnPlace)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 100), Black);
    parent->InnerMarginsFill()->SetAround(10);
    // The parent marks its inner-margin band red and leaves the client area black.
    parent->SetOnPaintBuffer([parent](Cl::Classes::TObject*) {
        Cl::Graphics::TCanvas* canvas = parent->Buffer();
        canvas->Brush()->SetColor(Red);
        canvas->FillRect(Bounds(0, 0, 10, 100));
    });
    auto* child = Make(parent, Bounds(10, 10, 50, 50));
    ShowForm();
    EXPECT_EQ(PixelOf(parent->FrontBuffer(), 5, 50), Red);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 0, 20), Black);
}

// ---- drawing once per change that is seen ---------------------------------------------------------

// Making the windows of a tree draws each control once, the parent before its children, so that a
// transparent child shows its parent's finished picture.
TEST_F(ControlFixture, MakingTheWindowsDrawsEachControlOnceOverItsParentsPicture)
{
    auto* outer = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 200), Red);
    auto* inner = Make<TProbeContainer>(outer, Bounds(10, 10, 200, 150));
    inner->SetTransparent(true);
    auto* leaf = Make(inner, Bounds(10, 10, 50, 50));
    auto* opaqueLeaf = Make(inner, Bounds(100, 10, 50, 50), White);
    opaqueLeaf->SetTransparent(false);
    ShowForm();
    for (auto* control : std::initializer_list<TProbe*>{leaf, opaqueLeaf})
        EXPECT_EQ(control->Paints, 1);
    EXPECT_EQ(outer->Paints, 1);
    EXPECT_EQ(inner->Paints, 1);
    EXPECT_EQ(PixelOf(leaf->FrontBuffer(), 5, 5), Red);
    EXPECT_EQ(PixelOf(opaqueLeaf->FrontBuffer(), 5, 5), White);
}

// Controls in a hidden container draw nothing until it is shown, then once, over what lies behind
// them then; a control that is hidden itself draws when it is shown.
TEST_F(ControlFixture, HiddenControlsDrawWhenTheyAreShown)
{
    auto* page = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 200), Black);
    page->SetVisible(false);
    auto* child = Make(page, Bounds(10, 10, 50, 50));
    auto* grandchild = Make(child, Bounds(5, 5, 20, 20), White);
    auto* hidden = Make(Form, Bounds(0, 220, 50, 50), White);
    hidden->SetVisible(false);
    ShowForm();
    for (auto* control : std::initializer_list<TProbe*>{child, grandchild, hidden})
        EXPECT_EQ(control->Paints, 0);
    EXPECT_EQ(page->Paints, 0);

    // Changed while hidden, the page is drawn as it is when shown.
    page->SetFill(Red);
    page->Redraw();
    EXPECT_EQ(page->Paints, 0);
    page->Show();
    EXPECT_EQ(page->Paints, 1);
    EXPECT_EQ(child->Paints, 1);
    EXPECT_EQ(grandchild->Paints, 1);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 2, 2), Red);
    EXPECT_EQ(PixelOf(grandchild->FrontBuffer(), 2, 2), White);

    hidden->Show();
    EXPECT_EQ(hidden->Paints, 1);
    EXPECT_EQ(PixelOf(hidden->FrontBuffer(), 2, 2), White);
}

// A hidden control gets no window until it is shown; shown, it gets it with its visible children's,
// in its place among its siblings' windows (later in the child order is higher), and draws once.
TEST_F(ControlFixture, AHiddenControlGetsItsWindowWhenItIsShown)
{
    auto* below = Make(Form, Bounds(0, 0, 100, 100), White);
    auto* page = Make<TProbeContainer>(Form, Bounds(0, 0, 100, 100), Black);
    page->SetVisible(false);
    auto* child = Make(page, Bounds(10, 10, 50, 50), Red);
    auto* hiddenChild = Make(page, Bounds(60, 10, 20, 20), Red);
    hiddenChild->SetVisible(false);
    auto* above = Make(Form, Bounds(50, 50, 100, 100), White);
    ShowForm();
    EXPECT_TRUE(below->HandleAllocated());
    EXPECT_TRUE(above->HandleAllocated());
    EXPECT_FALSE(page->HandleAllocated());
    EXPECT_FALSE(child->HandleAllocated());

    page->Show();
    ASSERT_TRUE(page->HandleAllocated());
    EXPECT_TRUE(child->HandleAllocated());
    EXPECT_FALSE(hiddenChild->HandleAllocated());
    EXPECT_TRUE(GetWindowLongW(page->Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(GetWindow(above->Handle(), GW_HWNDNEXT), page->Handle());
    EXPECT_EQ(GetWindow(page->Handle(), GW_HWNDNEXT), below->Handle());
    EXPECT_EQ(page->Paints, 1);
    EXPECT_EQ(child->Paints, 1);
    EXPECT_EQ(hiddenChild->Paints, 0);

    // Asked for, the handle of a hidden control is made, hidden; shown later, it draws then.
    EXPECT_NE(hiddenChild->Handle(), nullptr);
    EXPECT_FALSE(GetWindowLongW(hiddenChild->Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(hiddenChild->Paints, 0);
    hiddenChild->Show();
    EXPECT_TRUE(GetWindowLongW(hiddenChild->Handle(), GWL_STYLE) & WS_VISIBLE);
    EXPECT_EQ(hiddenChild->Paints, 1);
    EXPECT_EQ(PixelOf(hiddenChild->FrontBuffer(), 5, 5), Red);
}

// Shown again, an opaque container that did not change while hidden keeps its picture, and so do
// its children; what changed while hidden draws, and so does a transparent control shown again,
// since what lies behind it may have changed. A transparent control above the shown one shows it.
TEST_F(ControlFixture, ShownAgainOnlyWhatChangedOrShowsWhatLiesBehindDraws)
{
    auto* page = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 150), Black);
    auto* child = Make(page, Bounds(10, 10, 50, 50));
    auto* opaqueChild = Make(page, Bounds(100, 10, 50, 50), White);
    opaqueChild->SetTransparent(false);
    auto* above = Make(Form, Bounds(150, 100, 100, 100));
    auto* backdrop = Make<TProbeContainer>(Form, Bounds(250, 0, 100, 100), Black);
    auto* loose = Make(backdrop, Bounds(10, 10, 50, 50));
    ShowForm();
    ASSERT_EQ(PixelOf(child->FrontBuffer(), 2, 2), Black);
    auto resetCounts = [&] {
        for (auto* control : std::initializer_list<TProbe*>{child, opaqueChild, above, loose})
            control->ResetCounts();
        for (auto* control : std::initializer_list<TProbeContainer*>{page, backdrop})
            control->ResetCounts();
    };

    // Unchanged: nothing in the page draws; the control above it does, once.
    page->Hide();
    resetCounts();
    page->Show();
    EXPECT_EQ(page->Paints, 0);
    EXPECT_EQ(child->Paints, 0);
    EXPECT_EQ(opaqueChild->Paints, 0);
    EXPECT_EQ(above->Paints, 1);
    EXPECT_EQ(PixelOf(above->FrontBuffer(), 10, 10), Black);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 2, 2), Black);
    EXPECT_EQ(PixelOf(opaqueChild->FrontBuffer(), 2, 2), White);

    // A child changed while hidden: it alone draws.
    page->Hide();
    opaqueChild->SetFill(Red);
    opaqueChild->Redraw();
    resetCounts();
    page->Show();
    EXPECT_EQ(page->Paints, 0);
    EXPECT_EQ(child->Paints, 0);
    EXPECT_EQ(opaqueChild->Paints, 1);
    EXPECT_EQ(PixelOf(opaqueChild->FrontBuffer(), 2, 2), Red);

    // The page changed while hidden: it and its transparent child draw, over its new picture.
    page->Hide();
    page->SetFill(White);
    page->Redraw();
    resetCounts();
    page->Show();
    EXPECT_EQ(page->Paints, 1);
    EXPECT_EQ(child->Paints, 1);
    EXPECT_EQ(PixelOf(child->FrontBuffer(), 2, 2), White);

    // A transparent control hidden while its parent changed shows the parent as it is now.
    loose->Hide();
    backdrop->SetFill(Red);
    backdrop->Redraw();
    resetCounts();
    loose->Show();
    EXPECT_EQ(loose->Paints, 1);
    EXPECT_EQ(PixelOf(loose->FrontBuffer(), 2, 2), Red);
}

// An opaque control keeps no background bitmap, and moved it keeps its picture; a transparent
// one composes what lies behind it at the new place.
TEST_F(ControlFixture, AMovedOpaqueControlKeepsItsPictureAndHasNoBackgroundBitmap)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 200), Black);
    auto* opaque = Make(parent, Bounds(10, 10, 50, 50), White);
    opaque->SetTransparent(false);
    auto* transparent = Make(parent, Bounds(100, 10, 50, 50));
    ShowForm();
    EXPECT_TRUE(opaque->BackgroundBitmap()->Empty());
    opaque->ResetCounts();
    transparent->ResetCounts();
    opaque->SetBounds(20, 10, 50, 50);
    transparent->SetBounds(110, 10, 50, 50);
    EXPECT_EQ(opaque->BoundsUpdates, 1);
    EXPECT_EQ(opaque->Paints, 0);
    EXPECT_EQ(PixelOf(opaque->FrontBuffer(), 5, 5), White);
    EXPECT_EQ(transparent->Paints, 1);
    // Resized, it draws again.
    opaque->SetBounds(20, 10, 60, 50);
    EXPECT_EQ(opaque->Paints, 1);
    EXPECT_EQ(opaque->FrontBuffer()->Width(), 60);
}

// A transparent control at full opacity composes what lies behind it straight into its buffer and
// keeps no background bitmap; a translucent one keeps it and presents its picture over it.
TEST_F(ControlFixture, OnlyATranslucentControlKeepsWhatLiesBehindIt)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 300, 200), Red);
    auto* full = Make(parent, Bounds(10, 10, 50, 50));
    auto* half = Make(parent, Bounds(100, 10, 50, 50), White);
    half->SetOpacity(50);
    ShowForm();
    EXPECT_TRUE(full->BackgroundBitmap()->Empty());
    EXPECT_EQ(PixelOf(full->FrontBuffer(), 5, 5), Red);
    EXPECT_EQ(half->BackgroundBitmap()->Width(), 50);
    EXPECT_EQ(PixelOf(half->BackgroundBitmap(), 5, 5), Red);

    ShowFormOnScreen();
    const POINT at = OnScreen(half, 25, 25);
    const TColor seen = ScreenPixel(at.x, at.y);
    // White at half opacity over red: red stays full, green and blue go half way.
    EXPECT_TRUE(Near(Cl::Graphics::RedOf(seen), 255, 2) && Near(Cl::Graphics::GreenOf(seen), 128, 2) &&
                Near(Cl::Graphics::BlueOf(seen), 128, 2))
        << std::hex << seen;

    // Made translucent later, it keeps what lies behind it from then on.
    full->SetFill(White);
    full->SetOpacity(50);
    EXPECT_EQ(full->BackgroundBitmap()->Width(), 50);
    EXPECT_EQ(PixelOf(full->BackgroundBitmap(), 5, 5), Red);
    const POINT fullAt = OnScreen(full, 25, 25);
    const TColor fullSeen = ScreenPixel(fullAt.x, fullAt.y);
    EXPECT_TRUE(Near(Cl::Graphics::RedOf(fullSeen), 255, 2) && Near(Cl::Graphics::GreenOf(fullSeen), 128, 2))
        << std::hex << fullSeen;
}

// ---- redraw flags and bounds -----------------------------------------------------------------------

TEST_F(ControlFixture, RedrawUsesTheFlagValues27And11AndNeverInvalidates)
{
    auto* control = Make(Form, Bounds(0, 0, 50, 50));
    ShowForm();
    // 27 is 16 + 8 + 2 + 1 and 11 is 8 + 2 + 1, so the argument decides only about the bit worth
    // 16. Redraw without an argument, checked below, gives the same as true.
    for (auto [above, bits] : {std::pair{true, 27u}, std::pair{false, 11u}}) {
        control->ResetCounts();
        control->Redraw(above);
        // The first entry is the call under test; front() on an empty list would be undefined,
        // hence the assertion.
        ASSERT_FALSE(control->Redraws.empty());
        EXPECT_EQ(control->Redraws.front().Bits(), bits);
        EXPECT_EQ(control->Invalidates, 0);
    }
    control->ResetCounts();
    control->Redraw();
    EXPECT_EQ(control->Redraws.front().Bits(), 27u);
}

TEST_F(ControlFixture, RedrawOfAControlThatIsNotReadyDoesNothingUnlessForced)
{
    auto* control = Make(Form, Bounds(0, 0, 50, 50), White);
    control->Redraw();
    EXPECT_EQ(control->Paints, 0);
    // The form's windows were never made, so the plain call above paints nothing. Force passes
    // that check, and the picture still lands in the front buffer.
    control->Redraw(FXRedrawFlags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Force});
    EXPECT_EQ(control->Paints, 1);
    EXPECT_EQ(PixelOf(control->FrontBuffer(), 10, 10), White);
}

// Nothing paints before the window exists or while a description is being read; making the window
// brings the first picture, and the end of reading lets the next change paint.
TEST_F(ControlFixture, PhasesDecideWhetherAControlPaints)
{
    auto* control = Make(Form, Bounds(0, 0, 50, 50), White);
    control->SetOpacity(60);
    EXPECT_EQ(control->Paints, 0);
    ShowForm();
    EXPECT_GE(control->Paints, 1);
    EXPECT_EQ(PixelOf(control->FrontBuffer(), 5, 5), White);

    control->ResetCounts();
    // While reading, setters take their values but paint nothing, and explicit calls to Redraw and
    // Invalidate paint nothing either.
    control->SetReading(true);
    control->SetOpacity(30);
    control->SetBounds(5, 5, 60, 60);
    control->SetTransparent(false);
    control->Redraw();
    control->Invalidate();
    EXPECT_EQ(control->Paints, 0);
    EXPECT_EQ(control->Opacity(), 30);
    control->SetReading(false);
    // The value must differ from the 30 set while reading, so that there is a change to paint. One
    // paint is expected: the changes held back are not replayed one by one, and the buffer already
    // has the new width of 60.
    control->SetOpacity(40);
    EXPECT_EQ(control->Paints, 1);
    EXPECT_EQ(control->FrontBuffer()->Width(), 60);

    // Taken out of its parent it is detached and paints nothing.
    control->ResetCounts();
    // Only the parent is gone; the form still owns the control.
    control->SetParent(nullptr);
    control->Redraw();
    EXPECT_EQ(control->Paints, 0);
}

TEST_F(ControlFixture, SetBoundsWithTheCurrentValuesRedrawsNothing)
{
    auto* control = Make(Form, Bounds(10, 20, 50, 60));
    ShowForm();
    control->ResetCounts();
    control->SetBounds(10, 20, 50, 60);
    EXPECT_EQ(control->BoundsUpdates, 0);
    EXPECT_EQ(control->Paints, 0);
    // A move by one pixel, without a new size, is a bounds change too, and a control that shows
    // its background has to fetch it from the new place.
    control->SetBounds(11, 20, 50, 60);
    EXPECT_EQ(control->BoundsUpdates, 1);
    EXPECT_GE(control->Paints, 1);
}

TEST_F(ControlFixture, BuffersFollowTheControlsSize)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 100), Black);
    auto* control = Make(parent, Bounds(0, 0, 50, 40));
    // Translucent, the control keeps what lies behind it for presenting its buffer.
    control->SetOpacity(50);
    ShowForm();
    control->SetBounds(0, 0, 70, 30);
    EXPECT_EQ(control->FrontBuffer()->Width(), 70);
    EXPECT_EQ(control->FrontBuffer()->Height(), 30);
    EXPECT_EQ(control->BackgroundBitmap()->Width(), 70);
}

TEST_F(ControlFixture, CenterInParentTruncatesTowardsZero)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 100));
    auto* control = Make(parent, Bounds(0, 0, 101, 31));
    // (200 - 101) / 2 is 49.5 and gives 49; (100 - 31) / 2 is 34.5 and gives 34.
    control->CenterInParent();
    EXPECT_EQ(control->Left(), 49);
    EXPECT_EQ(control->Top(), 34);
    auto* orphan = new TProbe(Form);
    orphan->SetBounds(5, 6, 101, 31);
    // Without a parent there is nothing to centre in, and the position stays as it was.
    orphan->CenterInParent();
    EXPECT_EQ(orphan->Left(), 5);
}

TEST_F(ControlFixture, RectanglesComeFromTheSideValues)
{
    auto* control = Make<TProbeContainer>(Form, Bounds(0, 0, 100, 80));
    // Five on each side turns 100 by 80 into the client rectangle (5, 5, 95, 75). The left padding
    // of 3 then moves only the content rectangle's left edge, to 8.
    control->InnerMarginsFill()->SetAround(5);
    control->PaddingFill()->SetLeft(3);
    EXPECT_EQ(Box(control->AbsoluteRect()), Box(Bounds(0, 0, 100, 80)));
    EXPECT_EQ(Box(control->ClientRect()), Box(Cl::Graphics::Rect(5, 5, 95, 75)));
    EXPECT_EQ(Box(control->ContentRect()), Box(Cl::Graphics::Rect(8, 5, 95, 75)));
    // Aligned children are laid out inside the inner margins and the padding.
    auto* child = Make(control, Bounds(0, 0, 10, 10));
    child->SetAlign(Cl::Controls::TAlign::alClient);
    EXPECT_EQ(Box(child->BoundsRect()), Box(Cl::Graphics::Rect(8, 5, 95, 75)));
    // MarginsFill becomes the class library's margins.
    child->MarginsFill()->SetAround(2);
    child->MarginsFill()->SetLeft(1);
    EXPECT_EQ(child->Margins()->Left(), 3);
    EXPECT_EQ(child->Margins()->Top(), 2);
}

// ---- theme and scale -------------------------------------------------------------------------------

TEST_F(ControlFixture, UpdateThemeReachesAChildThatIsAlsoOwnedTwice)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 100));
    // Has the parent both as owner and as parent control, whereas the probe made below is owned by
    // the form. The update reaches the first by both relations and counts twice, the second once.
    auto* ownedChild = new TProbe(parent);
    ownedChild->SetParent(parent);
    auto* plainChild = Make(parent, Bounds(0, 0, 10, 10));
    parent->UpdateTheme(true);
    EXPECT_EQ(ownedChild->ThemeUpdates, 2);
    EXPECT_EQ(plainChild->ThemeUpdates, 1);
}

TEST_F(ControlFixture, ScalingByThreeHalvesRoundsFontHeightsHalfToEven)
{
    // Times 3/2, -12 is exactly -18. -15 gives -22.5 and goes to the even -22, where rounding away
    // from zero would give -23; 13 gives 19.5 and goes to 20, where truncating would give 19. The
    // margin of 3 becomes 4.5 and so 4.
    for (auto [height, scaled] : {std::pair{-12, -18}, std::pair{-15, -22}, std::pair{13, 20}}) {
        auto* control = Make(Form, Bounds(0, 0, 40, 40));
        control->Font()->SetHeight(height);
        control->MarginsFill()->SetLeft(3);
        control->ChangeScale(3, 2, false);
        EXPECT_EQ(control->Font()->Height(), scaled);
        EXPECT_EQ(control->MarginsFill()->Left(), 4);
        EXPECT_EQ(control->Margins()->Left(), 4);
        EXPECT_EQ(control->Width(), 60);
        delete control;
    }
}

// ---- messages ---------------------------------------------------------------------------------------

TEST_F(ControlFixture, FrameworkMessagesReachTheChildren)
{
    auto* parent = Make<TProbeContainer>(Form, Bounds(0, 0, 200, 100));
    auto* child = Make(parent, Bounds(0, 0, 10, 10));
    ShowForm();
    // The first two values are the ends of the range that is passed on, the other two their
    // neighbours outside it. The probe records messages from 0x500 to 0x8FF, so it would note all
    // four, and an empty list means that the parent kept the message.
    for (auto [message, passed] :
         {std::pair{0x600u, true}, std::pair{0x7F4u, true}, std::pair{0x5FFu, false}, std::pair{0x7F5u, false}}) {
        SCOPED_TRACE(message);
        child->ResetCounts();
        // SendMessageW returns only after the parent has handled the message, so the child's list
        // is complete without a Pump.
        SendMessageW(parent->Handle(), message, 0, 0);
        EXPECT_EQ(child->Messages.size(), passed ? 1u : 0u);
    }
}

TEST_F(ControlFixture, WithoutHitTestTheMouseGoesToWhatLiesBelow)
{
    auto* control = Make(Form, Bounds(10, 10, 50, 50));
    ShowForm();
    // WM_NCHITTEST carries screen coordinates, not client ones.
    const POINT at = OnScreen(control, 5, 5);
    EXPECT_NE(SendMessageW(control->Handle(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTTRANSPARENT);
    // HTTRANSPARENT makes the system offer the mouse to the windows of the same thread that lie
    // underneath.
    control->SetHitTest(false);
    EXPECT_EQ(SendMessageW(control->Handle(), WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y)), HTTRANSPARENT);
}

// ---- interaction, focus line and keys ------------------------------------------------------------------

class FocusFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        // The two are 50 pixels apart, so neither is drawn into the other's background. First is
        // created first, and Tab is expected to go from it to Second.
        First = Make(Form, Bounds(10, 10, 80, 40), White);
        Second = Make(Form, Bounds(10, 100, 80, 40), White);
        for (auto* control : {First, Second})
            control->SetAutoFocusLine(true);
        ShowFormOnScreen();
    }

    // Other test processes share the display, and a window one of them shows takes the activation
    // (and with it the focus) from this form. A scenario that lost the activation on the way says
    // nothing and runs again.
    template <class F> void WhileActive(F&& scenario)
    {
        for (int attempt = 0; attempt < 5; ++attempt) {
            SetForegroundWindow(Form->Handle());
            MessagePump::ServeFor(10);
            First->SetFocus();
            MessagePump::ServeFor(10);
            if (GetForegroundWindow() != Form->Handle())
                continue;
            const auto checks = scenario();
            if (GetForegroundWindow() == Form->Handle()) {
                checks();
                return;
            }
        }
        FAIL() << "the form never kept the activation";
    }

    // The focus line's top edge in the middle of the control (the 2-pixel pen straddles the first
    // row), as drawn on the control's window, or as the screen shows it.
    static bool ShowsLine(TProbe* control, bool onScreen = false)
    {
        const TColor line = Lumo::ThemeManager::ThemeManager->SystemColor->ForeGround();
        // Reads the window's own device context, which must be released to the same window after
        // the loop.
        HDC dc = GetDC(control->Handle());
        bool found = false;
        for (int y : {0, 1}) {
            const POINT at = OnScreen(control, control->Width() / 2, y);
            // ScreenPixel lets the message loop run before it reads, so this branch is slow and
            // messages are handled in between.
            const TColor pixel =
                onScreen ? ScreenPixel(at.x, at.y) : static_cast<TColor>(GetPixel(dc, control->Width() / 2, y));
            found = found || pixel == line;
        }
        ReleaseDC(control->Handle(), dc);
        return found;
    }

    // A click as the window gets it: the pointer arrives, the left button goes down and up.
    static void Click(TProbe* control)
    {
        // The middle of the 80 by 40 controls. The messages are sent, not posted, so the click is
        // fully handled when the function returns.
        const LPARAM at = MAKELPARAM(40, 20);
        SendMessageW(control->Handle(), WM_MOUSEMOVE, 0, at);
        SendMessageW(control->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(control->Handle(), WM_LBUTTONUP, 0, at);
    }

    TProbe* First = nullptr;
    TProbe* Second = nullptr;
};

TEST_F(FocusFixture, TabShowsTheFocusLineAndAClickRemovesIt)
{
    WhileActive([this] {
        // Taken before the key is posted; otherwise a line that had been there all along would
        // pass as the effect of Tab.
        const bool before = ShowsLine(Second);
        PostKey(First->Handle(), VK_TAB);
        const bool moved = Second->Focused();
        const bool shown = ShowsLine(Second);
        const bool left = ShowsLine(First);
        const bool onScreen = ShowsLine(Second, true);
        Click(Second);
        const bool kept = Second->Focused();
        const bool removed = !ShowsLine(Second);
        // Captures by copy, because the checks run after the scenario has returned and its locals
        // are gone.
        return [=] {
            EXPECT_FALSE(before);
            EXPECT_TRUE(moved);
            EXPECT_TRUE(shown);
            EXPECT_FALSE(left);
            EXPECT_TRUE(onScreen);
            EXPECT_TRUE(kept);
            EXPECT_TRUE(removed);
        };
    });
}

TEST_F(FocusFixture, ClickingAnUnfocusedControlFocusesItWithoutTheLine)
{
    WhileActive([this] {
        Click(Second);
        const bool focused = Second->Focused();
        // The button is up again but the pointer has not left, so Hover is expected, not Press.
        const auto state = Second->InteractionState();
        const bool line = ShowsLine(Second);
        return [=] {
            EXPECT_TRUE(focused);
            EXPECT_EQ(state, Lumo::Types::FXControlState::Hover);
            EXPECT_FALSE(line);
        };
    });
}

TEST_F(FocusFixture, CatchTabKeepsTheFocus)
{
    // CatchLeft shows that catching a different key does not hold Tab back, and the empty set is
    // the plain case.
    for (auto [flags, stays] :
         {std::pair{FXFocusFlags{FXFocusFlag::CatchTab}, true}, std::pair{FXFocusFlags{FXFocusFlag::CatchLeft}, false},
          std::pair{FXFocusFlags{}, false}}) {
        SCOPED_TRACE(flags.Bits());
        First->SetFocusFlags(flags);
        // Copies the structured binding into a variable of its own, which the inner lambda can
        // then capture by value.
        WhileActive([this, stays = stays] {
            PostKey(First->Handle(), VK_TAB);
            const bool kept = First->Focused();
            return [=] { EXPECT_EQ(kept, stays); };
        });
    }
}

TEST_F(FocusFixture, InteractionStateFollowsThePointerAndTheButton)
{
    // The messages go straight to the window's handle and do not depend on the activation, so no
    // WhileActive is needed.
    const LPARAM at = MAKELPARAM(20, 20);
    SendMessageW(First->Handle(), WM_MOUSEMOVE, 0, at);
    EXPECT_EQ(First->InteractionState(), Lumo::Types::FXControlState::Hover);
    SendMessageW(First->Handle(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    EXPECT_EQ(First->InteractionState(), Lumo::Types::FXControlState::Press);
    SendMessageW(First->Handle(), WM_LBUTTONUP, 0, at);
    EXPECT_EQ(First->InteractionState(), Lumo::Types::FXControlState::Hover);
    // A right click opens nothing without a menu.
    SendMessageW(First->Handle(), WM_RBUTTONDOWN, MK_RBUTTON, at);
    SendMessageW(First->Handle(), WM_RBUTTONUP, 0, at);
    // No message says that the pointer left; disabling alone must clear the state.
    First->SetEnabled(false);
    EXPECT_EQ(First->InteractionState(), Lumo::Types::FXControlState::None);
}
