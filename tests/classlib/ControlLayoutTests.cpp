// Alignment, anchors, constraints, automatic size, child order and scaling of controls, laid out
// without windows (the layout does not depend on them).
#include "Cl.Controls.h"
#include "Cl.TypInfo.h"
#include "RectBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Cl::Controls;
using Cl::Graphics::Bounds;
using RectBoxes::TBox;

namespace {

// Sets bounds, alignment, anchors, limits, automatic size and scale on controls and compares the
// rectangles that result, then checks child and tab order, properties set by name and cursor
// names. Most parents are local variables, and their children are created with the parent as
// owner, which frees them at the end of the test. Layout runs inside the setters, so tests read
// the result straight after a change with no message pump. Expected boxes are edges (left, top,
// right, bottom), not sizes, which is why a control's bounds are converted before they are
// compared.
TBox Box(const TControl* control)
{
    const TRect r = control->BoundsRect();
    return {r.left, r.top, r.right, r.bottom};
}

// The size a child has before alignment. The side that alignment stretches is overwritten: a top
// child 50 wide becomes as wide as the free area.
struct TChildLayout {
    TAlign Align;
    int Width, Height;
    bool WithMargins;
};

struct TAlignCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within the suite.
    const char* Name;
    int PaddingAll;
    std::vector<TChildLayout> Children;
    // One box per child, in the order of Children.
    std::vector<TBox> Expected;
};

class AlignTest : public testing::TestWithParam<TAlignCase> {};

TEST_P(AlignTest, PlacesChildrenInTheFreeAreaInOrder)
{
    const TAlignCase& c = GetParam();
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    parent.Padding()->SetBounds(c.PaddingAll, c.PaddingAll, c.PaddingAll, c.PaddingAll);
    std::vector<TControl*> children;
    for (const TChildLayout& layout : c.Children) {
        auto* child = new TCustomControl(&parent);
        child->SetBounds(0, 0, layout.Width, layout.Height);
        // Every child gets margins, but they count only where AlignWithMargins is on. The four
        // values differ so that swapped sides would show.
        child->Margins()->SetBounds(2, 4, 6, 8);
        child->SetAlignWithMargins(layout.WithMargins);
        child->SetAlign(layout.Align);
        // Parented last, with its alignment already set, so that children claim space in the order
        // of the list.
        child->SetParent(&parent);
        children.push_back(child);
    }
    // Read only after all children are in place, because each new one can change the boxes of
    // those before it.
    std::vector<TBox> boxes;
    for (TControl* child : children)
        boxes.push_back(Box(child));
    EXPECT_EQ(boxes, c.Expected);
}

// Top and bottom children take the full width first, left and right share the height that remains,
// and the client child gets the rest. With margins, the top child uses 4 + 10 + 8 = 22 of the
// height, so the left child starts at 22 + 4 = 26. That child uses 2 + 30 + 6 = 38 of the width,
// so the client starts at 38 + 2 = 40. With padding 5 as well, the right child ends at 195 - 6 =
// 189.
INSTANTIATE_TEST_SUITE_P(
    Cases, AlignTest,
    testing::Values(
        TAlignCase{"TopBottomLeftRightClient",
                   0,
                   {{TAlign::alTop, 50, 10, false},
                    {TAlign::alBottom, 50, 20, false},
                    {TAlign::alLeft, 30, 5, false},
                    {TAlign::alRight, 40, 5, false},
                    {TAlign::alClient, 1, 1, false}},
                   {{0, 0, 200, 10}, {0, 80, 200, 100}, {0, 10, 30, 80}, {160, 10, 200, 80}, {30, 10, 160, 80}}},
        TAlignCase{"TwoTopsStackInOrder",
                   0,
                   {{TAlign::alTop, 50, 10, false}, {TAlign::alTop, 50, 15, false}},
                   {{0, 0, 200, 10}, {0, 10, 200, 25}}},
        TAlignCase{"MarginsKeepTheirSpace",
                   0,
                   {{TAlign::alTop, 50, 10, true}, {TAlign::alLeft, 30, 5, true}, {TAlign::alClient, 1, 1, true}},
                   // margins 2, 4, 6, 8 (left, top, right, bottom)
                   {{2, 4, 194, 14}, {2, 26, 32, 92}, {40, 26, 194, 92}}},
        TAlignCase{"PaddingShrinksTheArea",
                   5,
                   {{TAlign::alBottom, 50, 10, false}, {TAlign::alClient, 1, 1, false}},
                   {{5, 85, 195, 95}, {5, 5, 195, 85}}},
        TAlignCase{"PaddingAndMargins",
                   5,
                   {{TAlign::alRight, 20, 1, true}, {TAlign::alClient, 1, 1, true}},
                   {{169, 9, 189, 87}, {7, 9, 161, 87}}},
        TAlignCase{"NoneStaysWhereItIs",
                   10,
                   {{TAlign::alNone, 20, 30, true}, {TAlign::alClient, 1, 1, false}},
                   {{0, 0, 20, 30}, {10, 10, 190, 90}}}),
    [](const testing::TestParamInfo<TAlignCase>& info) { return std::string(info.param.Name); });

TEST(Align, InvisibleChildrenLeaveTheirSpaceAndHidingRealigns)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 100, 100);
    auto* top = new TCustomControl(&parent);
    top->SetHeight(20);
    top->SetAlign(TAlign::alTop);
    top->SetParent(&parent);
    auto* client = new TCustomControl(&parent);
    client->SetAlign(TAlign::alClient);
    client->SetParent(&parent);
    EXPECT_EQ(Box(client), (TBox{0, 20, 100, 100}));
    // Hiding must realign by itself, since nothing else here asks for a new layout. The client
    // then grows by the 20 the top child held.
    top->Hide();
    EXPECT_EQ(Box(client), (TBox{0, 0, 100, 100}));
}

TEST(Align, ParentResizeRealignsAndMovingATopControlAboveAnotherReordersThem)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 100, 100);
    auto* first = new TCustomControl(&parent);
    auto* second = new TCustomControl(&parent);
    for (TCustomControl* c : {first, second}) {
        c->SetHeight(10);
        c->SetAlign(TAlign::alTop);
        c->SetParent(&parent);
    }
    // Only the parent's width changes, yet both children must follow to 150.
    parent.SetWidth(150);
    EXPECT_EQ(Box(first), (TBox{0, 0, 150, 10}));
    EXPECT_EQ(Box(second), (TBox{0, 10, 150, 20}));
    // Puts the second child level with the first, whose top is also 0. The one that was moved goes
    // ahead, and the other is pushed down to 10.
    second->SetTop(0);
    EXPECT_EQ(Box(second), (TBox{0, 0, 150, 10}));
    EXPECT_EQ(Box(first), (TBox{0, 10, 150, 20}));
}

// The calls nest: two disables need two enables. Until the second one the client keeps its 100 x
// 100 although the parent is already 50 x 40, and then the delayed layout runs once for the
// current size.
TEST(Align, DisableAlignDefersToTheLastEnableAlign)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 100, 100);
    auto* client = new TCustomControl(&parent);
    client->SetAlign(TAlign::alClient);
    client->SetParent(&parent);
    parent.DisableAlign();
    parent.DisableAlign();
    parent.SetBounds(0, 0, 50, 40);
    EXPECT_EQ(Box(client), (TBox{0, 0, 100, 100}));
    parent.EnableAlign();
    EXPECT_EQ(Box(client), (TBox{0, 0, 100, 100}));
    parent.EnableAlign();
    EXPECT_EQ(Box(client), (TBox{0, 0, 50, 40}));
}

// A container that lays its children out in a smaller area, as the framework's containers do.
class TInsetContainer : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Counts layout passes. The test asks only for more than none, so the number of passes is free
    // to change.
    int Passes = 0;

protected:
    void AlignControls(TControl* AControl, TRect& Rect) override
    {
        ++Passes;
        // Shrinks the area before the base class places the children in it, since that call takes
        // the rectangle as the free space. From 100 x 80 this leaves (7, 7) to (93, 73).
        InflateRect(&Rect, -7, -7);
        TCustomControl::AlignControls(AControl, Rect);
    }
};

TEST(Align, AlignControlsIsTheVirtualADescendantCanShrink)
{
    TInsetContainer parent(nullptr);
    parent.SetBounds(0, 0, 100, 80);
    auto* client = new TCustomControl(&parent);
    client->SetAlign(TAlign::alClient);
    client->SetParent(&parent);
    EXPECT_EQ(Box(client), (TBox{7, 7, 93, 73}));
    EXPECT_GT(parent.Passes, 0);
}

struct TAnchorCase {
    const char* Name;
    // The empty set is a valid case too: the control then follows the parent's centre.
    TAnchors Anchors;
    TBox Expected; // after the parent grows from 200 x 100 to 240 x 120
};

class AnchorTest : public testing::TestWithParam<TAnchorCase> {};

TEST_P(AnchorTest, KeepsTheAnchoredEdgesDistances)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 200, 100);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->SetBounds(20, 10, 50, 30);
    // Set once the child is in its place, so the distances to keep are those within the 200 x 100
    // parent.
    child->SetAnchors(GetParam().Anchors);
    parent.SetBounds(0, 0, 240, 120);
    EXPECT_EQ(Box(child), GetParam().Expected);
    // Back to the old size, back to the old place: the rule is kept, not the last result.
    parent.SetBounds(0, 0, 200, 100);
    // Distances taken anew from each result could drift with repeated resizing, so the way back
    // must give the exact starting box.
    EXPECT_EQ(Box(child), (TBox{20, 10, 70, 40}));
}

using enum TAnchorKind;
// The parent grows by 40 across and 20 down. Anchored right and bottom, the child moves by the
// full (40, 20), and anchored on opposite sides it stretches by it. With no anchors it moves by
// half, from (20, 10) to (40, 20), which keeps its distance from the parent's centre.
INSTANTIATE_TEST_SUITE_P(Cases, AnchorTest,
                         testing::Values(TAnchorCase{"LeftTop", {akLeft, akTop}, {20, 10, 70, 40}},
                                         TAnchorCase{"RightBottom", {akRight, akBottom}, {60, 30, 110, 60}},
                                         TAnchorCase{
                                             "AllFourStretch", {akLeft, akTop, akRight, akBottom}, {20, 10, 110, 60}},
                                         TAnchorCase{"NeitherKeepsTheCentre", {}, {40, 20, 90, 50}},
                                         TAnchorCase{"LeftRightTop", {akLeft, akRight, akTop}, {20, 10, 110, 40}}),
                         [](const testing::TestParamInfo<TAnchorCase>& info) { return std::string(info.param.Name); });

TEST(Constraints, LimitTheSizeByHandAndByAlignment)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 300, 200);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->Constraints()->SetMaxWidth(120);
    child->Constraints()->SetMinHeight(25);
    // Both limits act at once: the width of 500 is cut to 120 and the height of 5 is raised to 25.
    child->SetBounds(0, 0, 500, 5);
    EXPECT_EQ(Box(child), (TBox{0, 0, 120, 25}));
    // Alignment takes the height from the parent but keeps the limited width, so the left edge is
    // 300 - 120 = 180.
    child->SetAlign(TAlign::alRight);
    EXPECT_EQ(Box(child), (TBox{180, 0, 300, 200}));
    // A new limit applies at once.
    child->Constraints()->SetMaxHeight(50);
    // No new bounds are set in between. Setting the limit alone must shrink the aligned child from
    // 200.
    EXPECT_EQ(child->Height(), 50);
}

TEST(AutoSize, FitsTheChildrenWithTheirMarginsAndMovesThemToTheCorner)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 300, 200);
    auto* a = new TCustomControl(&parent);
    a->SetBounds(30, 20, 50, 10);
    a->SetParent(&parent);
    auto* b = new TCustomControl(&parent);
    b->SetBounds(40, 40, 100, 20);
    // Margins only on the right and bottom, so they push out the far edges: 40 + 100 + 5 = 145 and
    // 40 + 20 + 6 = 66.
    b->Margins()->SetBounds(0, 0, 5, 6);
    b->SetAlignWithMargins(true);
    b->SetParent(&parent);
    // Turned on once both children are placed, so a single fit moves them together and keeps the
    // distance between them.
    parent.SetAutoSize(true);
    // Extents (30, 20) - (145, 66): 115 x 46, the children moved by (-30, -20).
    EXPECT_EQ(Box(&parent), (TBox{0, 0, 115, 46}));
    EXPECT_EQ(Box(a), (TBox{0, 0, 50, 10}));
    EXPECT_EQ(Box(b), (TBox{10, 20, 110, 40}));
    // A growing child grows the parent.
    a->SetWidth(200);
    // The first child now reaches 200, past the 110 + 5 = 115 of the second with its margin.
    EXPECT_EQ(parent.Width(), 200);
}

// Extents grown by an inner space, as the framework's containers add their padding.
class TPaddedExtents : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Adds 4 on each side to what the children cover. The automatic size must use this override
    // and not measure the children directly.
    TRect GetControlExtents() override
    {
        TRect r = TCustomControl::GetControlExtents();
        InflateRect(&r, 4, 4);
        return r;
    }
};

// The child covers (4, 4) to (24, 14), so the grown extents are (0, 0) to (28, 18). They already
// begin at the corner, and the child stays where it is.
TEST(AutoSize, GoesThroughGetControlExtents)
{
    TPaddedExtents parent(nullptr);
    parent.SetBounds(0, 0, 300, 200);
    auto* a = new TCustomControl(&parent);
    a->SetBounds(4, 4, 20, 10);
    a->SetParent(&parent);
    parent.SetAutoSize(true);
    EXPECT_EQ(Box(&parent), (TBox{0, 0, 28, 18}));
    EXPECT_EQ(Box(a), (TBox{4, 4, 24, 14}));
}

// The parent's list follows the order of parenting (c, a, b), while the component index follows
// creation under the owner: parent 0, a 1, b 2, c 3.
TEST(ChildOrder, IsKeptApartFromTheComponentIndex)
{
    TCustomControl owner(nullptr);
    auto* parent = new TCustomControl(&owner);
    auto* a = new TCustomControl(&owner);
    auto* b = new TGraphicControl(&owner);
    auto* c = new TCustomControl(&owner);
    c->SetParent(parent);
    a->SetParent(parent);
    b->SetParent(parent);
    ASSERT_EQ(parent->ControlCount(), 3);
    EXPECT_EQ(parent->Controls(0), c);
    // Controls with and without a window share one list here, in the order they were added.
    EXPECT_EQ(parent->Controls(1), a);
    EXPECT_EQ(parent->Controls(2), b);
    EXPECT_EQ(a->ComponentIndex(), 1);
    EXPECT_EQ(c->ComponentIndex(), 3);
    // The front is the end of the list and the back is its start. Moving a child there must leave
    // its component index alone.
    c->BringToFront();
    EXPECT_EQ(parent->Controls(2), c);
    b->SendToBack();
    EXPECT_EQ(parent->Controls(0), b);
    EXPECT_EQ(c->ComponentIndex(), 3);
    EXPECT_EQ(b->ComponentIndex(), 2);
    EXPECT_EQ(a->Parent(), parent);
    EXPECT_TRUE(a->HasParent());
    EXPECT_EQ(a->GetParentComponent(), parent);
    // A freed child leaves the list; a freed parent lets go of its children.
    delete a;
    EXPECT_EQ(parent->ControlCount(), 2);
    // The children belong to the outer owner and not to this parent, so c outlives it and only
    // loses its parent.
    delete parent;
    EXPECT_EQ(c->Parent(), nullptr);
    // A control cannot be its own parent, since the chain of parents would then never end.
    EXPECT_THROW(c->SetParent(c), Cl::SysUtils::EInvalidOperation);
}

TEST(TabOrder, OrdersReadWhileChildrenArriveOneByOneApplyOnceLoaded)
{
    TCustomControl parent(nullptr);
    parent.SetReading(true);
    std::vector<TCustomControl*> children;
    // As a description gives them: each child's place among all, before its later siblings exist.
    for (int order : {2, 0, 1}) {
        auto* child = new TCustomControl(&parent);
        child->SetReading(true);
        child->SetParent(&parent);
        // The first child asks for place 2 while it is still alone. Applied at once, that could
        // only become 0, so the wish has to be kept until loading ends.
        child->SetTabOrder(order);
        children.push_back(child);
    }
    parent.SetReading(false);
    // Reading must be off before this call, which puts the children in the places they asked for.
    parent.Loaded();
    EXPECT_EQ(children[0]->TabOrder(), 2);
    EXPECT_EQ(children[1]->TabOrder(), 0);
    EXPECT_EQ(children[2]->TabOrder(), 1);
    // Set in code, a tab order moves the control at once and the others shift.
    children[0]->SetTabOrder(0);
    EXPECT_EQ(children[0]->TabOrder(), 0);
    EXPECT_EQ(children[1]->TabOrder(), 1);
    EXPECT_EQ(children[2]->TabOrder(), 2);
    TCustomControl loose(nullptr);
    // Without a parent there is no order to be in, and -1 says so.
    EXPECT_EQ(loose.TabOrder(), -1);
}

TEST(ChildOrder, SetParentComponentParentsAControl)
{
    TCustomControl parent(nullptr);
    auto* child = new TGraphicControl(&parent);
    // Reaches the same result as SetParent, through the call that takes its parent as a general
    // component.
    child->SetParentComponent(&parent);
    EXPECT_EQ(child->Parent(), &parent);
}

struct TScaleCase {
    // M and D are the numerator and the denominator of the scale, so 3 and 2 enlarge by half.
    int Left, Top, Width, Height, M, D;
    TBox Expected;
};

class ScaleTest : public testing::TestWithParam<TScaleCase> {};

// The edges are scaled and the size follows from them, so controls that touch before scaling still
// touch after it. With 5, 5, 5, 5 at 3/2 the left edge is 7.5, rounded to 8, and the right edge is
// 10 * 3/2 = 15, which leaves a width of 7. Scaling the width by itself would give 8 and end at
// 16.
TEST_P(ScaleTest, ScalesEdgesRoundingHalvesAwayFromZero)
{
    const TScaleCase& c = GetParam();
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 1000, 1000);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->SetBounds(c.Left, c.Top, c.Width, c.Height);
    child->ChangeScale(c.M, c.D, false);
    EXPECT_EQ(Box(child), c.Expected);
}

// The negative case shows the direction of rounding: -5 * 3/2 = -7.5 becomes -8, while the right
// edge, 7.5, becomes 8. At 1/1 nothing may change.
INSTANTIATE_TEST_SUITE_P(Cases, ScaleTest,
                         testing::Values(TScaleCase{5, 5, 5, 5, 3, 2, {8, 8, 15, 15}},
                                         TScaleCase{10, 20, 100, 30, 3, 2, {15, 30, 165, 75}},
                                         TScaleCase{3, 3, 3, 3, 1, 2, {2, 2, 3, 3}},
                                         TScaleCase{-5, 0, 10, 10, 3, 2, {-8, 0, 8, 15}},
                                         TScaleCase{7, 7, 7, 7, 1, 1, {7, 7, 14, 14}}));

TEST(Scale, ChangeScaleReachesChildrenMarginsConstraintsPaddingAndOwnFonts)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(10, 10, 100, 100);
    parent.Padding()->SetBounds(2, 2, 2, 2);
    parent.Font()->SetHeight(-12);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->SetBounds(10, 10, 20, 20);
    child->Margins()->SetBounds(3, 3, 3, 3);
    child->Constraints()->SetMaxWidth(41);
    auto* ownFont = new TCustomControl(&parent);
    ownFont->SetParent(&parent);
    // Changing its own font cuts this control off from the parent's font, so it has to be scaled
    // separately.
    ownFont->Font()->SetHeight(-15);
    parent.ChangeScale(3, 2, true);
    EXPECT_EQ(Box(&parent), (TBox{15, 15, 165, 165}));
    EXPECT_EQ(parent.Padding()->Left(), 3);
    EXPECT_EQ(Box(child), (TBox{15, 15, 45, 45}));
    EXPECT_EQ(child->Margins()->Left(), 5); // 4.5 rounds up
    // 41 * 3/2 = 61.5, which rounds up like the margin.
    EXPECT_EQ(child->Constraints()->MaxWidth(), 62);
    EXPECT_EQ(parent.Font()->Height(), -18);
    // A font of its own is scaled once; a font that follows the parent's takes the parent's.
    EXPECT_EQ(ownFont->Font()->Height(), -23);
    EXPECT_EQ(child->Font()->Height(), -18);
    EXPECT_TRUE(child->ParentFont());
}

// A control at its minimum size keeps being at its (scaled) minimum: the limits must not grow it
// before its own bounds are scaled.
TEST(Scale, AControlAtItsMinimumSizeIsScaledOnce)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(0, 0, 1000, 1000);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->Constraints()->SetMinWidth(640);
    child->Constraints()->SetMinHeight(420);
    child->SetBounds(0, 0, 640, 420);
    // If the new minimum of 960 widened the control first, scaling its bounds afterwards would
    // give 1440.
    child->ChangeScale(3, 2, true);
    EXPECT_EQ(Box(child), (TBox{0, 0, 960, 630}));
    EXPECT_EQ(child->Constraints()->MinWidth(), 960);
    // The way down has the opposite trap: the old minimum of 960 must not hold the control at that
    // width while it shrinks to 640.
    child->ScaleBy(2, 3);
    EXPECT_EQ(Box(child), (TBox{0, 0, 640, 420}));
    // The scaled limits still hold afterwards.
    child->SetBounds(0, 0, 100, 100);
    EXPECT_EQ(Box(child), (TBox{0, 0, 640, 420}));
}

// Only the control that is scaled keeps its corner. Its child's position inside it doubles along
// with the size, from (10, 10) to (20, 20).
TEST(Scale, ScaleByKeepsThePosition)
{
    TCustomControl parent(nullptr);
    parent.SetBounds(10, 20, 100, 50);
    auto* child = new TCustomControl(&parent);
    child->SetParent(&parent);
    child->SetBounds(10, 10, 20, 20);
    parent.ScaleBy(2, 1);
    EXPECT_EQ(Box(&parent), (TBox{10, 20, 210, 120}));
    EXPECT_EQ(Box(child), (TBox{20, 20, 60, 60}));
}

TEST(PublishedProperties, AreSetByNameWithSubObjectsAndEvents)
{
    namespace TI = Cl::TypInfo;
    // FindClass looks classes up by name, so they must be registered first.
    Cl::Controls::RegisterClasses();
    const TI::TClassInfo* info = TI::FindClass(L"TCustomControl");
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(info->IsCreatable());
    // Created without an owner, so the test has to hold and free the instance itself.
    std::unique_ptr<Cl::Classes::TComponent> made(info->CreateInstance(nullptr));
    auto& control = dynamic_cast<TCustomControl&>(*made);
    TI::SetEnumProp(control, L"Align", L"alClient");
    EXPECT_EQ(control.Align(), TAlign::alClient);
    // A set is given as text, with its members in brackets and separated by commas.
    TI::SetPropValue(control, L"Anchors", TI::TPropValue(std::wstring(L"[akLeft,akBottom]")));
    EXPECT_EQ(control.Anchors(), (TAnchors{akLeft, akBottom}));
    TI::SetOrdProp(control, L"Width", 77);
    EXPECT_EQ(control.Width(), 77);
    TI::SetOrdProp(control, L"TabOrder", 3);
    TI::SetEnumProp(control, L"DragMode", L"dmAutomatic");
    EXPECT_EQ(control.DragMode(), TDragMode::dmAutomatic);
    EXPECT_EQ(TI::GetOrdProp(control, L"DragCursor"), crDrag);
    // This is the control's own font object and not a copy, so a change made through it shows in
    // the control.
    auto* font = dynamic_cast<Cl::Graphics::TFont*>(TI::GetObjectProp(control, L"Font"));
    ASSERT_EQ(font, control.Font());
    TI::SetStrProp(*font, L"Name", L"Courier New");
    EXPECT_EQ(control.Font()->Name(), L"Courier New");
    // Naming a font by hand ends following the parent's font, just as setting it in code does.
    EXPECT_FALSE(control.ParentFont());
    auto* margins = TI::GetObjectProp(control, L"Margins");
    TI::SetOrdProp(*margins, L"Left", 9);
    EXPECT_EQ(control.Margins()->Left(), 9);
    // Only Left was changed, so Top still has its default and need not be written out.
    EXPECT_FALSE(TI::IsStoredProp(*margins, *TI::GetPropInfo(*margins, L"Top"))); // default 3
    auto* padding = TI::GetObjectProp(control, L"Padding");
    EXPECT_FALSE(TI::IsStoredProp(*padding, *TI::GetPropInfo(*padding, L"Top"))); // default 0
    TI::SetOrdProp(*TI::GetObjectProp(control, L"Constraints"), L"MaxHeight", 40);
    EXPECT_EQ(control.Constraints()->MaxHeight(), 40);
    EXPECT_EQ(TI::PropType(control, L"OnClick"), TI::TTypeKind::tkMethod);
    int clicks = 0;
    // std::any returns a value only as the exact type it holds, so the lambda is turned into a
    // TNotifyEvent before it is wrapped.
    TI::SetPropValue(control, *TI::GetPropInfo(control, L"OnClick"),
                     TI::TPropValue(std::any(Cl::Classes::TNotifyEvent([&](Cl::Classes::TObject*) { ++clicks; }))));
    ASSERT_TRUE(control.OnClick);
    // Calls the handler directly, which proves that the function set by name is the one stored in
    // the event.
    control.OnClick(&control);
    EXPECT_EQ(clicks, 1);
    // These names need only be published, and their values are not touched. A failure prints the
    // name, narrowed one character at a time, which loses nothing because the names are plain
    // ASCII.
    for (const wchar_t* name : {L"Left",
                                L"Top",
                                L"Visible",
                                L"Enabled",
                                L"Color",
                                L"ParentColor",
                                L"ParentFont",
                                L"Hint",
                                L"ShowHint",
                                L"ParentShowHint",
                                L"Tag",
                                L"TabStop",
                                L"AlignWithMargins",
                                L"Cursor",
                                L"DragKind",
                                L"AutoSize",
                                L"OnMouseEnter",
                                L"OnMouseLeave",
                                L"OnKeyDown",
                                L"OnEnter",
                                L"OnExit",
                                L"OnResize",
                                L"OnMouseWheel"})
        EXPECT_TRUE(TI::IsPublishedProp(control, name)) << std::string(name, name + wcslen(name));
}

TEST(Cursors, HaveTheirDescriptionNames)
{
    // Starts with another cursor, so the comparison below proves that the lookup wrote its result.
    TCursor cursor = crDefault;
    ASSERT_TRUE(IdentToCursor(L"crHandPoint", cursor));
    EXPECT_EQ(cursor, crHandPoint);
    std::wstring name;
    ASSERT_TRUE(CursorToIdent(crDrag, name));
    EXPECT_EQ(name, L"crDrag");
    // An unknown name is reported by the return value and does not throw.
    EXPECT_FALSE(IdentToCursor(L"crNoSuchCursor", cursor));
    const auto idents = CursorIdents();
    EXPECT_NE(std::find(idents.begin(), idents.end(), std::pair<std::wstring, TCursor>{L"crHandPoint", crHandPoint}),
              idents.end());
    // Fixes the size of the whole table, so adding or removing a named cursor means changing this
    // number as well.
    EXPECT_EQ(idents.size(), 22u);
    EXPECT_EQ(CursorHandle(crHandPoint), LoadCursorW(nullptr, IDC_HAND));
    // The default cursor stands for no particular shape, so it has no handle and callers must
    // expect null.
    EXPECT_EQ(CursorHandle(crDefault), nullptr);
}

} // namespace
