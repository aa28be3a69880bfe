/*
 * Draws scrollable lists of items and handles their selection, by mouse, wheel, keyboard or screen
 * reader. The base keeps parallel arrays of rectangles, selected flags and visible flags, all
 * indexed by item; a descendant fills the rectangles in list coordinates, and the scroll positions
 * are subtracted to get what is shown. Layout has to run before the scroll ranges, and those
 * before the bars are placed. Painting records the items in view, and the mouse is tested against
 * that record. The linear list arranges equal cells in lines, and the strings list adds a text to
 * each.
 */
#include "Lumo.Lists.h"

#include "Cl.Forms.h"
#include "Cl.Math.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Graphics.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Utilities.h"

#include <algorithm>

namespace Lumo::Lists {

using Animation::Component::FXIntAnim;
using Cl::Classes::TComponentStateItem;
using Cl::Controls::TShiftStateItem;
using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::TypInfo::TClassInfoBuilder;
using Scrollbar::FXScrollbar;
using Types::FXTextFlag;
using Types::FXTextFlags;

namespace {

// Rectangles that merely touch do not count: one ending at x = 10 and one starting there share no
// area, so IntersectRect returns 0. An empty rectangle intersects nothing.
bool Intersects(const TRect& A, const TRect& B)
{
    TRect shared;
    return IntersectRect(&shared, &A, &B) != 0;
}

// The glide gets no owner, so the returned pointer alone decides when it is freed. The caller
// still has to attach the step handler, without which the glide would move nothing.
std::unique_ptr<FXIntAnim> MakeScrollAnimation()
{
    auto anim = std::make_unique<FXIntAnim>(nullptr);
    anim->SetKind(Types::FXAnimationKind::ReverseExpo);
    anim->SetDuration(1.0f);
    anim->SetLatencyAdjustments(true);
    anim->SetLatencyCanSkipSteps(true);
    return anim;
}

} // namespace

// ---- FXDrawListScrollBar ------------------------------------------------------------------------------

const TClassInfo& FXDrawListScrollBar::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXDrawListScrollBar>(L"FXDrawListScrollBar", &FXScrollbar::StaticClassInfo())
            .Creatable()
            .Build();
    return info;
}

// ---- FXDrawList -----------------------------------------------------------------------------------------

const TClassInfo& FXDrawList::StaticClassInfo()
{
    using C = FXDrawList;
    // The defaults named here, such as 100 for the scroll extensions and 35 and 75 for the
    // opacities, repeat the values the constructor sets. A changed default belongs in both places.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXDrawList", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Enumeration(L"BackgroundColor", Types::FXBackgroundColorInfo(), &C::BackgroundColor,
                         &C::SetBackgroundColor, FXBackgroundColor::Background)
            .Enumeration(L"BackgroundColorItems", Types::FXBackgroundColorInfo(), &C::BackgroundColorItems,
                         &C::SetBackgroundColorItems, FXBackgroundColor::Content)
            .String(L"NoItemsOutputText", &C::NoItemsOutputText, &C::SetNoItemsOutputText, std::wstring{})
            .Boolean(L"ShowScrollbars", &C::ShowScrollbars, &C::SetShowScrollbars, true)
            .Boolean(L"NoOutOfBoundsDraw", &C::NoOutOfBoundsDraw, &C::SetNoOutOfBoundsDraw)
            .Integer(L"ScrollExtendX", &C::ScrollExtendX, &C::SetScrollExtendX, 100)
            .Integer(L"ScrollExtendY", &C::ScrollExtendY, &C::SetScrollExtendY, 100)
            .Boolean(L"HandleScrolling", &C::HandleScrolling, &C::SetHandleScrolling, true)
            .Boolean(L"ScrollAnimation", &C::ScrollAnimation, &C::SetScrollAnimation, true)
            .Boolean(L"DefaultDraw", &C::DefaultDraw, &C::SetDefaultDraw, true)
            .Boolean(L"MultiSelect", &C::MultiSelect, &C::SetMultiSelect, false)
            .Boolean(L"CanDeselect", &C::CanDeselect, &C::SetCanDeselect, false)
            .Method(L"OnItemClick", &C::OnItemClick, &C::SetOnItemClick)
            .Method(L"OnItemDoubleClick", &C::OnItemDoubleClick, &C::SetOnItemDoubleClick)
            .Method(L"OnItemHover", &C::OnItemHover, &C::SetOnItemHover)
            .Method(L"OnItemSelect", &C::OnItemSelect, &C::SetOnItemSelect)
            .Integer(L"OpacityHover", &C::OpacityHover, &C::SetOpacityHover, 35)
            .Integer(L"OpacitySelected", &C::OpacitySelected, &C::SetOpacitySelected, 75)
            .Method(L"OnMouseWheel", &C::GetOnMouseWheel, &C::SetOnMouseWheel)
            .Method(L"OnMouseWheelUp", &C::GetOnMouseWheelUp, &C::SetOnMouseWheelUp)
            .Method(L"OnMouseWheelDown", &C::GetOnMouseWheelDown, &C::SetOnMouseWheelDown)
            .Class(L"Font", Cl::Graphics::TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .Method(L"OnResize", &C::GetOnResize, &C::SetOnResize)
            .Build();
    return info;
}

FXDrawList::FXDrawList(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    // Tab stops here; without a selection nothing else would show that the keys now go to the list.
    SetAutoFocusLine(true);
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FNoItemsOutputText.clear();
    FBackground = FXBackgroundColor::Background;
    FBackgroundItems = FXBackgroundColor::Content;
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    FKeyboardNavigation = FScrollAnimation = FShowScrollbars = FNoOutOfBoundsDraw = FDefaultDraw = FHandleScrolling =
        true;
    FExtendX = FExtendY = 100;
    FMultiSelect = false;
    FOpacityHover = 35;
    FOpacitySelected = 75;
    // -1 stands for no item in both indices. All code that uses them as an array index has to rule
    // it out first.
    FItemIndex = FItemIndexHover = -1;

    // The bars belong to the list (not to its owner), so they come and go with it.
    FHorzScroll = new FXDrawListScrollBar(this);
    FHorzScroll->SetParent(this);
    FHorzScroll->SetOrientation(FXOrientation::Horizontal);
    FHorzScroll->SetTag(1);
    FVertScroll = new FXDrawListScrollBar(this);
    FVertScroll->SetParent(this);
    FVertScroll->SetOrientation(FXOrientation::Vertical);
    FVertScroll->SetTag(0);
    for (FXDrawListScrollBar* bar : {FHorzScroll, FVertScroll}) {
        bar->SetOnChange([this](TObject*) { StopScrollAnimations(); });
        bar->SetOnChangeValue([this](TObject*) { RedrawIfReady(); });
        // A maximum of 0 means there is nothing to scroll: PlaceScrollbars hides such a bar at run
        // time, and the wheel turns to the horizontal bar when the vertical one has it.
        // UpdateScrollRanges raises it once items reach beyond the control.
        bar->SetMax(0);
    }

    FAnimX = MakeScrollAnimation();
    // The handler asks the member for the glide at each step and does not capture the raw pointer,
    // so that ScrollStep gets null once the destructor has let go of it.
    FAnimX->SetOnStep([this](TObject*, std::int32_t, std::int32_t) { ScrollStep(FAnimX.get(), FHorzScroll); });
    FAnimY = MakeScrollAnimation();
    FAnimY->SetOnStep([this](TObject*, std::int32_t, std::int32_t) { ScrollStep(FAnimY.get(), FVertScroll); });

    SetWidth(350);
    SetHeight(250);
    // Needs the final width and height set just above, because the bars are placed along the right
    // and bottom edges.
    PlaceScrollbars();
}

FXDrawList::~FXDrawList()
{
    // A glide still running would set a bar's position from its worker's next step.
    FAnimX.reset();
    FAnimY.reset();
    FDrawColors.reset();
    FCustomColors.reset();
    delete FHorzScroll;
    // Each pointer is cleared as its bar goes, since GetClientRect and PlaceScrollbars test both
    // for null before they use them.
    FHorzScroll = nullptr;
    delete FVertScroll;
    FVertScroll = nullptr;
}

void FXDrawList::ScrollStep(FXIntAnim* Anim, FXScrollbar* Bar)
{
    // The destructor lets go of a glide before it ends it: a step served meanwhile finds no glide.
    if (IsDestroying() || Parent() == nullptr || !Bar || !Anim)
        return;
    // Reads the value the glide has reached and moves the bar there. Handlers of waiting messages
    // may run in the message loop below, even ones that stop this glide, so neither Anim nor Bar
    // is used after it.
    Bar->SetPosition(Anim->CurrentValue());
    // The glide shows its steps only when the window gets to paint between them.
    if (Cl::Forms::Application)
        Cl::Forms::Application->ProcessMessages();
}

void FXDrawList::StopScrollAnimations()
{
    if (FAnimX)
        FAnimX->Stop();
    if (FAnimY)
        FAnimY->Stop();
}

bool FXDrawList::ScrollAnimationRunning(bool Horizontal) const
{
    const FXIntAnim* anim = Horizontal ? FAnimX.get() : FAnimY.get();
    return anim && anim->Running();
}

void FXDrawList::ResetView()
{
    // The glides stop first; a step still to come would move the bars away from 0 again.
    StopScrollAnimations();
    FHorzScroll->SetPosition(0);
    FVertScroll->SetPosition(0);
}

// ---- items ----------------------------------------------------------------------------------------------

int FXDrawList::GetItemCount() const
{
    return static_cast<int>(FItemRects.size());
}

// Changes the number of items and starts them afresh: the current and hovered item are dropped and
// every item becomes visible again. A negative count is taken as 0, and an unchanged count does
// nothing at all, so hidden items then stay hidden.
void FXDrawList::SetItemCount(int Value)
{
    Value = std::max(Value, 0);
    if (Value == GetItemCount())
        return;
    // Both indices are dropped and reported while the arrays still have their old size. A handler
    // called here therefore sees -1 as the index, together with the old item count.
    if (FItemIndex != -1) {
        FItemIndex = -1;
        std::fill(FItemSelected.begin(), FItemSelected.end(), false);
        if (FOnItemSelect)
            FOnItemSelect(this);
    }
    if (FItemIndexHover != -1) {
        FItemIndexHover = -1;
        if (FOnItemHover)
            FOnItemHover(this);
    }
    const auto n = static_cast<std::size_t>(Value);
    // Rectangles that were there before keep their old values and new ones start empty, until the
    // layout requested at the end computes them.
    FItemRects.resize(n);
    FItemSelected.resize(n, false);
    FItemVisible.assign(n, true);
    LayoutIfReady();
}

TRect FXDrawList::GetItemRect(int Index)
{
    return IsItem(Index) ? FItemRects[static_cast<std::size_t>(Index)] : TRect{};
}

TRect FXDrawList::GetItemDisplayRect(int Index)
{
    TRect r = GetItemRect(Index);
    // Turns list coordinates into those of the window. An item whose top is 400 appears at 250
    // when the vertical bar stands at 150.
    OffsetRect(&r, -static_cast<int>(FHorzScroll->Position()), -static_cast<int>(FVertScroll->Position()));
    return r;
}

bool FXDrawList::GetInBounds(int Index)
{
    // An unknown index yields a rectangle without area, so the answer for it is false without a
    // test of its own.
    return Intersects(GetItemDisplayRect(Index), ClientRect());
}

bool FXDrawList::GetItemSelected(int Index) const
{
    return IsItem(Index) && FItemSelected[static_cast<std::size_t>(Index)];
}

bool FXDrawList::GetItemVisible(int Index) const
{
    return IsItem(Index) && FItemVisible[static_cast<std::size_t>(Index)];
}

std::vector<int> FXDrawList::GetSelectedItems() const
{
    std::vector<int> result;
    for (int i = 0; i < GetItemCount(); ++i)
        if (FItemSelected[static_cast<std::size_t>(i)])
            result.push_back(i);
    return result;
}

int FXDrawList::SelectedItemCount() const
{
    return static_cast<int>(std::count(FItemSelected.begin(), FItemSelected.end(), true));
}

void FXDrawList::SetItemSelected(int Index, bool Value)
{
    if (!IsItem(Index))
        return;
    // Touches the flag alone. The current item stays what it was and no select event is raised, so
    // a caller can mark several items without side effects.
    FItemSelected[static_cast<std::size_t>(Index)] = Value;
    RedrawIfReady();
}

void FXDrawList::SetItemVisible(int Index, bool Value)
{
    if (!IsItem(Index) || FItemVisible[static_cast<std::size_t>(Index)] == Value)
        return;
    FItemVisible[static_cast<std::size_t>(Index)] = Value;
    // A hidden item must not stay selected, hovered or current, or the keyboard and the events
    // would refer to something the user cannot see. No event is raised for this. Showing the item
    // again does not bring its selection back.
    if (!Value) {
        FItemSelected[static_cast<std::size_t>(Index)] = false;
        if (FItemIndexHover == Index)
            FItemIndexHover = -1;
        if (FItemIndex == Index)
            FItemIndex = -1;
    }
    ItemVisibilityChanged();
}

// Shows or hides several items with one layout at the end instead of one for each. With Clear
// everything becomes visible first, so the result does not depend on the earlier state: for five
// items, hiding {1, 3} with Clear leaves 0, 2 and 4. Unknown indices are skipped.
void FXDrawList::SetVisibility(const std::vector<int>& Indices, bool Visible, bool Clear)
{
    if (Clear)
        std::fill(FItemVisible.begin(), FItemVisible.end(), true);
    for (int index : Indices) {
        if (!IsItem(index))
            continue;
        FItemVisible[static_cast<std::size_t>(index)] = Visible;
        if (!Visible) {
            FItemSelected[static_cast<std::size_t>(index)] = false;
            if (FItemIndexHover == index)
                FItemIndexHover = -1;
            if (FItemIndex == index)
                FItemIndex = -1;
        }
    }
    ItemVisibilityChanged();
}

// Does nothing here because this class does not know how the items are arranged. The linear list
// overrides it to close the gaps that hidden items leave.
void FXDrawList::ItemVisibilityChanged() {}

void FXDrawList::ClearHidden()
{
    std::fill(FItemVisible.begin(), FItemVisible.end(), true);
    ItemVisibilityChanged();
}

void FXDrawList::ClearSelection()
{
    // Only the flags are reset. The current index and the repaint are left to the caller.
    std::fill(FItemSelected.begin(), FItemSelected.end(), false);
}

void FXDrawList::SelectAll()
{
    ClearSelection();
    for (int i = 0; i < GetItemCount(); ++i)
        if (FItemVisible[static_cast<std::size_t>(i)])
            FItemSelected[static_cast<std::size_t>(i)] = true;
    // The last index becomes the current one; in an empty list that is -1, the value for no item.
    FItemIndex = GetItemCount() - 1;
    RedrawIfReady();
}

// Makes one item the only selected one, or none with -1. Values out of range and the index already
// current are ignored. OnItemSelect is not raised here: the callers for mouse, keyboard and screen
// reader compare the index before and after and raise it themselves, so setting the index from
// code stays silent.
void FXDrawList::SetItemIndex(int Value)
{
    if (Value == FItemIndex || Value < -1 || Value >= GetItemCount())
        return;
    ClearSelection();
    if (Value != -1)
        FItemSelected[static_cast<std::size_t>(Value)] = true;
    FItemIndex = Value;
    if (Value != -1)
        ScrollIntoView(Value);
    RedrawIfReady();
    if (Value != -1) {
        // Screen readers count child items from 1, as 0 names the list itself, hence the + 1: item
        // 0 is reported as child 1. The focus event follows only when the list has the keyboard
        // focus, since its items share that focus.
        NotifyAccessible(EVENT_OBJECT_SELECTION, Value + 1);
        if (Focused())
            NotifyAccessible(EVENT_OBJECT_FOCUS, Value + 1);
    }
    // Sent for -1 as well, because the list's accessible value is the name of the current item and
    // becomes empty then.
    NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
}

// ---- accessibility -------------------------------------------------------------------------------------------

long FXDrawList::GetAccessibleRole()
{
    return ROLE_SYSTEM_LIST;
}

long FXDrawList::GetAccessibleState()
{
    long state = Controls::FXWindowsControl::GetAccessibleState();
    if (FMultiSelect)
        state |= STATE_SYSTEM_MULTISELECTABLE | STATE_SYSTEM_EXTSELECTABLE;
    return state;
}

std::wstring FXDrawList::GetAccessibleValue()
{
    return IsItem(FItemIndex) ? GetItemAccessibleName(FItemIndex) : std::wstring();
}

int FXDrawList::GetAccessibleItemCount()
{
    return GetItemCount();
}

Accessibility::FXAccessibleItem FXDrawList::GetAccessibleItem(int Index)
{
    Accessibility::FXAccessibleItem item;
    if (!IsItem(Index))
        return item;
    item.Name = GetItemAccessibleName(Index);
    item.Role = ROLE_SYSTEM_LISTITEM;
    item.DefaultAction = L"Select";
    const long list = GetAccessibleState();
    // An item cannot be more available than its list, so a disabled or invisible list passes that
    // state on to its items.
    item.State = STATE_SYSTEM_SELECTABLE | (list & (STATE_SYSTEM_UNAVAILABLE | STATE_SYSTEM_INVISIBLE));
    if (list & STATE_SYSTEM_FOCUSABLE)
        item.State |= STATE_SYSTEM_FOCUSABLE;
    if (GetItemSelected(Index))
        item.State |= STATE_SYSTEM_SELECTED;
    if (Index == FItemIndex && (list & STATE_SYSTEM_FOCUSED))
        item.State |= STATE_SYSTEM_FOCUSED;
    // Two different reasons for not being seen: an item hidden through its flag is invisible,
    // while one that is merely scrolled out of the client area is off screen and can be brought
    // into view.
    if (!GetItemVisible(Index))
        item.State |= STATE_SYSTEM_INVISIBLE;
    else if (!GetInBounds(Index))
        item.State |= STATE_SYSTEM_OFFSCREEN;
    item.Bounds = GetItemDisplayRect(Index);
    return item;
}

void FXDrawList::DoAccessibleItemAction(int Index)
{
    // As the keyboard selects: the item becomes the one selected, and the list says so.
    if (!IsItem(Index) || !GetItemVisible(Index))
        return;
    // SetItemIndex may leave the index as it was, so the event is raised only when the item really
    // changed. Mouse and arrow keys follow the same pattern.
    const int previous = FItemIndex;
    SetItemIndex(Index);
    if (FItemIndex != previous && FOnItemSelect)
        FOnItemSelect(this);
}

int FXDrawList::GetAccessibleFocusedItem()
{
    return IsItem(FItemIndex) ? FItemIndex : -1;
}

// The base class knows no texts, so its items have no name. A descendant with texts must override
// this, or screen readers find nameless items and an empty list value.
std::wstring FXDrawList::GetItemAccessibleName(int Index)
{
    (void)Index;
    return {};
}

void FXDrawList::ScrollIntoView(int Index)
{
    // A running glide has to end first, as its next step would overwrite the position set here.
    StopScrollAnimations();
    const TRect r = GetItemDisplayRect(Index);
    const TRect c = ClientRect();
    if (r.top < c.top)
        FVertScroll->SetPosition(FVertScroll->Position() + (r.top - c.top));
    if (r.left < c.left)
        FHorzScroll->SetPosition(FHorzScroll->Position() + (r.left - c.left));
    // Scrolls by just the part that sticks out: an item whose bottom is at 290 in a client area
    // ending at 250 moves the bar on by 40. An item already fully in view moves nothing.
    if (r.bottom > c.bottom)
        FVertScroll->SetPosition(FVertScroll->Position() + (r.bottom - c.bottom));
    if (r.right > c.right)
        FHorzScroll->SetPosition(FHorzScroll->Position() + (r.right - c.right));
}

// Looks for the next visible item before or after the current one. With item 2 current and item 3
// hidden, the forward search gives 4. Without a current item it starts forward at 0. When nothing
// is found it returns the current index, which may be -1, so callers cannot take the result for a
// valid item.
int FXDrawList::FindVisible(bool Forward) const
{
    const int step = Forward ? 1 : -1;
    for (int i = FItemIndex + step; i >= 0 && i < GetItemCount(); i += step)
        if (FItemVisible[static_cast<std::size_t>(i)])
            return i;
    return FItemIndex;
}

// ---- setters --------------------------------------------------------------------------------------------

void FXDrawList::SetBackgroundColor(FXBackgroundColor Value)
{
    if (Value == FBackground)
        return;
    FBackground = Value;
    RedrawIfReady();
}

void FXDrawList::SetBackgroundColorItems(FXBackgroundColor Value)
{
    if (Value == FBackgroundItems)
        return;
    FBackgroundItems = Value;
    RedrawIfReady();
}

void FXDrawList::SetNoItemsOutputText(const std::wstring& Value)
{
    if (Value == FNoItemsOutputText)
        return;
    FNoItemsOutputText = Value;
    RedrawIfReady();
}

void FXDrawList::SetShowScrollbars(bool Value)
{
    if (Value == FShowScrollbars)
        return;
    FShowScrollbars = Value;
    // The client rectangle gains or loses the room for the bars, so the items have to be laid out
    // again and not just repainted.
    LayoutIfReady();
}

void FXDrawList::SetNoOutOfBoundsDraw(bool Value)
{
    if (Value == FNoOutOfBoundsDraw)
        return;
    FNoOutOfBoundsDraw = Value;
    RedrawIfReady();
}

void FXDrawList::SetScrollExtendX(int Value)
{
    if (Value == FExtendX)
        return;
    FExtendX = Value;
    LayoutIfReady();
}

void FXDrawList::SetScrollExtendY(int Value)
{
    if (Value == FExtendY)
        return;
    FExtendY = Value;
    LayoutIfReady();
}

void FXDrawList::SetDefaultDraw(bool Value)
{
    if (Value == FDefaultDraw)
        return;
    FDefaultDraw = Value;
    RedrawIfReady();
}

void FXDrawList::SetOpacityHover(int Value)
{
    // Limited before the comparison, so that asking for 300 when 255 is already set causes no
    // repaint.
    Value = std::clamp(Value, 0, 255);
    if (Value == FOpacityHover)
        return;
    FOpacityHover = Value;
    RedrawIfReady();
}

void FXDrawList::SetOpacitySelected(int Value)
{
    Value = std::clamp(Value, 0, 255);
    if (Value == FOpacitySelected)
        return;
    FOpacitySelected = Value;
    RedrawIfReady();
}

// ---- rectangles, colours, painting ----------------------------------------------------------------------

TRect FXDrawList::GetClientRect() const
{
    TRect r = FXWindowsControl::GetClientRect();
    // Room for both bars is taken off as long as bars are enabled, even while they are hidden. The
    // items therefore do not move when a bar appears, and the layout does not depend on the scroll
    // ranges that are computed from it.
    if (FShowScrollbars && FHorzScroll && FVertScroll) {
        r.bottom -= FHorzScroll->Height();
        r.right -= FVertScroll->Width();
    }
    return r;
}

TColor FXDrawList::Background()
{
    return FBackground == FXBackgroundColor::Content ? FDrawColors->BackGroundInterior() : FDrawColors->BackGround();
}

void FXDrawList::UpdateColors()
{
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get());
}

void FXDrawList::UpdateRects()
{
    DrawRect = ClientRect();
    // The ranges must come first: PlaceScrollbars decides from each bar's maximum whether it is
    // shown.
    UpdateScrollRanges();
    PlaceScrollbars();
}

// Finds how far the visible items reach and sets each bar to the part beyond the control, plus the
// extension that leaves room after the last item. With items down to 900, a control 250 high and
// an extension of 100, the vertical maximum becomes 650 + 100 = 750.
void FXDrawList::UpdateScrollRanges()
{
    int x = 0;
    int y = 0;
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!FItemVisible[static_cast<std::size_t>(i)])
            continue;
        x = std::max(x, static_cast<int>(FItemRects[static_cast<std::size_t>(i)].right));
        y = std::max(y, static_cast<int>(FItemRects[static_cast<std::size_t>(i)].bottom));
    }
    // Measured against the inherited client rectangle, which is not reduced by the room for the
    // bars.
    const TRect base = FXWindowsControl::GetClientRect();
    x = std::max(x - RectWidth(base), 0);
    y = std::max(y - RectHeight(base), 0);
    if (x > 0 || FHorzScroll->Position() > 0)
        FHorzScroll->SetMax(x + FExtendX);
    if (y > 0 || FVertScroll->Position() > 0)
        FVertScroll->SetMax(y + FExtendY);
}

void FXDrawList::PlaceScrollbars()
{
    // While a form is being read the properties are still incomplete, so placing waits.
    if (IsReading() || !FHorzScroll || !FVertScroll)
        return;
    const bool vertVisible = FShowScrollbars && FVertScroll->Max() > 0;
    const bool horzVisible = FShowScrollbars && FHorzScroll->Max() > 0;
    const int vertWidth = FVertScroll->Width();
    const int horzHeight = FHorzScroll->Height();
    TRect vert{Width() - vertWidth, 0, Width(), Height()};
    // The horizontal bar stops short of a visible vertical one, so the two do not overlap in the
    // corner. In a list 350 wide with a vertical bar of 12 it ends at 338.
    TRect horz{0, Height() - horzHeight, Width() - (vertVisible ? vertWidth : 0), Height()};
    if (IsDesigning()) {
        // Out of the way, so it cannot be picked up by mistake.
        if (!vertVisible)
            OffsetRect(&vert, vertWidth, 0);
        if (!horzVisible)
            OffsetRect(&horz, 0, horzHeight);
    }
    FVertScroll->SetBoundsRect(vert);
    FHorzScroll->SetBoundsRect(horz);
    // In the designer both bars stay visible, and a bar without a range has been moved past the
    // edge above.
    FVertScroll->SetVisible(vertVisible || IsDesigning());
    FHorzScroll->SetVisible(horzVisible || IsDesigning());
}

void FXDrawList::Resize()
{
    FXWindowsControl::Resize();
    PlaceScrollbars();
}

TColor FXDrawList::GetItemColor(int Index)
{
    const TColor base = FBackgroundItems == FXBackgroundColor::Background ? FDrawColors->BackGround()
                                                                          : FDrawColors->BackGroundInterior();
    // Selection is tested before hover, so a selected item keeps its colour while the mouse is
    // over it.
    if (GetItemSelected(Index))
        return Colors::ColorBlend(base, FDrawColors->Accent(), FOpacitySelected);
    if (Index == FItemIndexHover)
        return Colors::ColorBlend(base, FDrawColors->Accent(), FOpacityHover);
    return base;
}

// Draws one item in three steps: the first handler, the filled background, then the second
// handler, which can thus paint over the fill. With DefaultDraw off the fill is left out and the
// handlers have the item to themselves.
void FXDrawList::DrawItem(int Index, TRect& ARect, TCanvas* Canvas)
{
    if (FOnBeforeDrawItem)
        FOnBeforeDrawItem(this, Index, ARect, Canvas);
    if (FDefaultDraw) {
        Canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsSolid);
        Canvas->Brush()->SetColor(GetItemColor(Index));
        Canvas->FillRect(ARect);
    }
    if (FOnDrawItem)
        FOnDrawItem(this, Index, ARect, Canvas);
}

void FXDrawList::DrawNoItemsText()
{
    TCanvas* canvas = Buffer();
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FDrawColors->ForeGround());
    // A clear brush lets the text stand on the background already painted instead of in a filled
    // box.
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    Graphics::DrawTextRect(canvas, DrawRect, FNoItemsOutputText,
                           FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, FXTextFlag::Center}, 0);
}

void FXDrawList::PaintBuffer()
{
    SetColor(Background());
    DrawBackground(false);

    // Rebuilt at each painting and read by MouseMove, so the mouse is matched with the items as
    // they were last drawn, and scrolling shows in the hit test after the repaint.
    FVisibleList.clear();
    for (int i = 0; i < GetItemCount(); ++i) {
        if (!FItemVisible[static_cast<std::size_t>(i)])
            continue;
        TRect r = GetItemDisplayRect(i);
        const bool inBounds = GetInBounds(i);
        if (inBounds)
            FVisibleList.push_back(TRectSet{i, r});
        // With NoOutOfBoundsDraw off, items outside the view are drawn too, which means their draw
        // handlers are called as well; hidden items are skipped either way.
        if (inBounds || !FNoOutOfBoundsDraw)
            DrawItem(i, r, Buffer());
    }
    // Shown only for a list without items. One whose items are all hidden still has a count above
    // 0 and stays blank.
    if (GetItemCount() == 0 && !FNoItemsOutputText.empty())
        DrawNoItemsText();
    FXWindowsControl::PaintBuffer();
}

// ---- input ----------------------------------------------------------------------------------------------

void FXDrawList::MouseMove(TShiftState Shift, int X, int Y)
{
    int hovered = -1;
    const TPoint point{X, Y};
    // Takes the first entry under the mouse, so where items overlap the lower index wins. The
    // local position is refreshed on each move over an item and keeps its last value elsewhere.
    for (const TRectSet& entry : FVisibleList) {
        if (PtInRect(&entry.Rectangle, point)) {
            hovered = entry.Index;
            FItemHoverLocalPosition = TPoint{X - entry.Rectangle.left, Y - entry.Rectangle.top};
            break;
        }
    }
    if (hovered != FItemIndexHover) {
        // Stored before the repaint and the event, since both read the new index.
        FItemIndexHover = hovered;
        RedrawIfReady();
        if (FOnItemHover)
            FOnItemHover(this);
    }
    FXWindowsControl::MouseMove(Shift, X, Y);
}

// Selects by the hovered index that MouseMove keeps and not by X and Y. Ctrl switches one item,
// Shift adds a range, and both need MultiSelect; anything else makes the hovered item the only
// selected one.
void FXDrawList::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    const int h = FItemIndexHover;
    // A press on empty space matters only when deselecting is allowed. It then passes both
    // multi-select cases, which require an item, and ends in SetItemIndex(-1).
    if (h == -1 && !FCanDeselect)
        return;
    if (Shift.Contains(TShiftStateItem::ssCtrl) && FMultiSelect && h != -1) {
        // The item becomes current even when the press deselects it, so a later Shift press
        // measures its range from here.
        FItemIndex = h;
        FItemSelected[static_cast<std::size_t>(h)] = !FItemSelected[static_cast<std::size_t>(h)];
        RedrawIfReady();
        if (FOnItemSelect)
            FOnItemSelect(this);
        return;
    }
    if (Shift.Contains(TShiftStateItem::ssShift) && FMultiSelect && h != -1 && FItemIndex != -1) {
        if (h == FItemIndex)
            return;
        // The range may run in either direction and is added to what is already selected. With
        // item 2 current, item 4 hidden and a press on 5, items 2, 3 and 5 get selected and 5
        // becomes the start of the next range.
        const int from = std::min(FItemIndex, h);
        const int to = std::max(FItemIndex, h);
        FItemIndex = h;
        for (int i = from; i <= to; ++i)
            if (FItemVisible[static_cast<std::size_t>(i)])
                FItemSelected[static_cast<std::size_t>(i)] = true;
        RedrawIfReady();
        if (FOnItemSelect)
            FOnItemSelect(this);
        return;
    }
    const int previous = FItemIndex;
    SetItemIndex(h);
    if (FItemIndex != previous && FOnItemSelect)
        FOnItemSelect(this);
}

void FXDrawList::Click()
{
    if (FItemIndex != -1 && FOnItemClick)
        FOnItemClick(this);
    FXWindowsControl::Click();
}

void FXDrawList::DblClick()
{
    FXWindowsControl::DblClick();
    // The mouse has to be over the current item, so a double click on empty space does not report
    // the item selected earlier.
    if (FItemIndex != -1 && FItemIndex == FItemIndexHover && FOnItemDoubleClick)
        FOnItemDoubleClick(this);
}

void FXDrawList::InteractionStateChanged(FXControlState AState)
{
    if (AState == FXControlState::None)
        FItemIndexHover = -1;
    FXWindowsControl::InteractionStateChanged(AState);
}

// Turns the wheel into a glide or a direct move of one bar. With Ctrl, in the designer or with
// scrolling switched off, the message goes to the base class. Shift selects the horizontal bar,
// and so does a list without a vertical range.
bool FXDrawList::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    if (IsDesigning() || !FHandleScrolling || Shift.Contains(TShiftStateItem::ssCtrl))
        return FXWindowsControl::DoMouseWheel(Shift, WheelDelta, MousePos);
    const int distance = Utilities::GetScrollAmount(WheelDelta, RectHeight(ClientRect()));
    const bool horizontal = Shift.Contains(TShiftStateItem::ssShift) || FVertScroll->Max() == 0;
    FXScrollbar* bar = horizontal ? FHorzScroll : FVertScroll;
    FXIntAnim* anim = horizontal ? FAnimX.get() : FAnimY.get();
    if (FScrollAnimation) {
        const auto position = static_cast<std::int32_t>(bar->Position());
        // Quick turns add up: a turn of 50 while the bar is at 40 and gliding to 100 aims at 150,
        // not at 90. The sum is formed in 64 bits and limited to the bar's range before it is
        // narrowed, so it cannot overflow.
        const std::int64_t end = anim->Running() ? static_cast<std::int64_t>(anim->EndValue()) + distance
                                                 : static_cast<std::int64_t>(position) + distance;
        anim->SetStartValue(position);
        anim->SetEndValue(static_cast<std::int32_t>(std::max(bar->Min(), std::min(end, bar->Max()))));
        // The old end value and the running state had to be read before this point. The glide then
        // starts again from the bar's present position, unless that is already the target, as at
        // the end of the range.
        anim->Stop();
        if (anim->StartValue() != anim->EndValue())
            anim->Start();
    } else {
        bar->SetPosition(bar->Position() + distance);
    }
    return true;
}

void FXDrawList::HandleKeyDown(bool& CanHandle, WORD Key, TShiftState Shift)
{
    FXWindowsControl::HandleKeyDown(CanHandle, Key, Shift);
    if (!FKeyboardNavigation)
        return;
    switch (Key) {
    case VK_ESCAPE:
        // Escape removes the selection flags but keeps the current index, so the arrow keys go on
        // from the same place.
        if (FCanDeselect) {
            ClearSelection();
            RedrawIfReady();
        }
        return;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        // Right and down move towards higher indices, left and up towards lower ones, whichever
        // way the items are arranged.
        const bool forward = Key == VK_RIGHT || Key == VK_DOWN;
        const int found = FindVisible(forward);
        CanHandle = false;
        if (!Shift.Contains(TShiftStateItem::ssShift) || !FMultiSelect) {
            // Nothing lies before the first item or before no item, so the key ends here.
            if (!forward && (FItemIndex == 0 || FItemIndex == -1))
                return;
            const int previous = FItemIndex;
            SetItemIndex(found);
            if (FItemIndex != previous && FOnItemSelect)
                FOnItemSelect(this);
            return;
        }
        // Happens when no item is current and the search met no visible one; -1 must not reach the
        // arrays below.
        if (found == -1)
            return;
        // Moving onto an item that is already selected takes back a step: with 2, 3 and 4 selected
        // and 4 current, Shift+Up finds 3, deselects 4 and makes 3 current. Moving onto an
        // unselected one extends the selection.
        if (FItemSelected[static_cast<std::size_t>(found)]) {
            if (FItemIndex != -1)
                FItemSelected[static_cast<std::size_t>(FItemIndex)] = false;
        } else {
            FItemSelected[static_cast<std::size_t>(found)] = true;
        }
        FItemIndex = found;
        ScrollIntoView(found);
        RedrawIfReady();
        if (FOnItemSelect)
            FOnItemSelect(this);
        return;
    }
    // Key holds a virtual key code, which for letters is the capital letter, so this matches
    // whether or not capitals are being typed.
    case 'A':
        if (Shift.Contains(TShiftStateItem::ssCtrl) && FMultiSelect)
            SelectAll();
        return;
    default:
        return;
    }
}

// ---- FXCustomLinearDrawList -------------------------------------------------------------------------------

const TClassInfo& FXCustomLinearDrawList::StaticClassInfo()
{
    using C = FXCustomLinearDrawList;
    // ActualSize has no setter because the layout computes it.
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXCustomLinearDrawList", &FXDrawList::StaticClassInfo())
                                       .Record(L"ActualSize", &C::ActualSize, nullptr)
                                       .Build();
    return info;
}

FXCustomLinearDrawList::FXCustomLinearDrawList(TComponent* AOwner) : FXDrawList(AOwner)
{
    // The fields are set directly, as the setters would each ask for a layout.
    FItemWidth = 150;
    FItemHeight = 40;
    FWrap = true;
    FSpacingRow = FSpacingColumn = 8;
}

// Shared by the setters for sizes and gaps: Field refers to the member to change, and a layout is
// requested only when the value differs.
void FXCustomLinearDrawList::SetLayoutValue(int& Field, int Value)
{
    if (Value == Field)
        return;
    Field = Value;
    LayoutIfReady();
}

void FXCustomLinearDrawList::SetItemWidth(int Value)
{
    // Zero and negative sizes are ignored and the old size stays, since a cell without extent
    // could not be arranged.
    if (Value <= 0)
        return;
    SetLayoutValue(FItemWidth, Value);
}

void FXCustomLinearDrawList::SetItemHeight(int Value)
{
    if (Value <= 0)
        return;
    VertScroll()->SetSmallChange(Value);
    SetLayoutValue(FItemHeight, Value);
}

void FXCustomLinearDrawList::SetSpacingRow(int Value)
{
    SetLayoutValue(FSpacingRow, Value);
}

void FXCustomLinearDrawList::SetSpacingColumn(int Value)
{
    SetLayoutValue(FSpacingColumn, Value);
}

void FXCustomLinearDrawList::SetOrientation(FXOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    LayoutIfReady();
}

void FXCustomLinearDrawList::SetWrap(bool Value)
{
    if (Value == FWrap)
        return;
    FWrap = Value;
    LayoutIfReady();
}

void FXCustomLinearDrawList::SetJustifyContent(FXContentJustify Value)
{
    if (Value == FJustifyContent)
        return;
    FJustifyContent = Value;
    LayoutIfReady();
}

void FXCustomLinearDrawList::SetFullLine(bool Value)
{
    if (Value == FFullLine)
        return;
    FFullLine = Value;
    LayoutIfReady();
}

void FXCustomLinearDrawList::ItemVisibilityChanged()
{
    // Hidden items take up no cell, so the items after them move up or back.
    LayoutIfReady();
}

void FXCustomLinearDrawList::ScaleChanged(float Scaling)
{
    // Scales the cell size and gaps together so their proportions hold: at 1.25 a height of 40
    // becomes 50 and a gap of 8 becomes 10. Writing the fields directly avoids a layout after each
    // one.
    const auto scaled = [Scaling](int value) {
        return static_cast<int>(Cl::Math::Round(static_cast<double>(value) * static_cast<double>(Scaling)));
    };
    FItemWidth = scaled(FItemWidth);
    FItemHeight = scaled(FItemHeight);
    FSpacingRow = scaled(FSpacingRow);
    FSpacingColumn = scaled(FSpacingColumn);
}

void FXCustomLinearDrawList::UpdateRects()
{
    // Reset on each pass because LayoutItems adds the stretch to it; otherwise it would grow with
    // every layout.
    FActualSize = TPoint{FItemWidth, FItemHeight};
    LayoutItems();
    HorzScroll()->SetSmallChange(FItemWidth + FSpacingRow);
    VertScroll()->SetSmallChange(FItemHeight + FSpacingColumn);
    // Has to come after LayoutItems, as the inherited method derives the scroll ranges from the
    // item rectangles.
    FXDrawList::UpdateRects();
}

// Places the visible items in lines of equal cells. Vertical lists fill each line from left to
// right and stack the lines downwards; horizontal ones fill columns from top to bottom and go on
// to the right. Along a line, size is the cell, g the gap, o the offset of the first cell, x an
// addition to each gap and z an addition to each cell.
void FXCustomLinearDrawList::LayoutItems()
{
    if (FItemWidth <= 0 || FItemHeight <= 0)
        return;
    const TRect c = ClientRect();
    const bool vertical = FOrientation == FXOrientation::Vertical;
    // A control narrower than its scroll bar has no room at all, not a negative one.
    const int span = std::max(vertical ? RectWidth(c) : RectHeight(c), 0);
    int size = vertical ? FItemWidth : FItemHeight;
    int g = vertical ? FSpacingColumn : FSpacingRow;
    // One cell takes the whole line, which gives n = 1 and a rest of 0, so every way of justifying
    // comes out the same.
    if (FFullLine) {
        size = span;
        g = 0;
    }
    // A full line in a control without room has cells of no size: one per line, not a division by zero.
    const int n = size + g > 0 ? std::max((span + g) / (size + g), 1) : 1;
    // What a full line leaves over: 500 - (158 * 3 - 8) = 34. It is negative when a single cell is
    // wider than the span. The cases below share it out, and the whole-number divisions may leave
    // a few pixels unused.
    const int rest = span - std::max(0, (size + g) * n - g);

    int o = 0;
    int x = 0;
    int z = 0;
    switch (FJustifyContent) {
    case FXContentJustify::Start:
        break;
    // With a rest of 34 the line starts at 17.
    case FXContentJustify::Center:
        o = rest / 2;
        break;
    // The rest goes between the cells only: 34 over two gaps adds 17 to each. A single cell has no
    // gap, and the test avoids dividing by zero.
    case FXContentJustify::SpaceBetween:
        if (n > 1)
            x = rest / (n - 1);
        break;
    // Outer margins are about half as wide as the added gaps: 34 / 5 = 6 on each side, then (34 -
    // 12) / 2 = 11 for each of the two gaps.
    case FXContentJustify::SpaceAround:
        if (n > 1) {
            o = rest / (2 * n - 1);
            x = (rest - 2 * o) / (n - 1);
        }
        break;
    // Margins and added gaps are equal: three cells have four such places, so each gets 34 / 4 =
    // 8.
    case FXContentJustify::SpaceEvenly:
        o = x = rest / (n + 1);
        break;
    case FXContentJustify::Ending:
        o = rest;
        break;
    // The cells take the rest themselves: 34 / 3 = 11 makes each 161 wide. A negative rest shrinks
    // a single cell to the span.
    case FXContentJustify::Stretch:
        z = rest / n;
        break;
    }
    // Only the direction along the line is stretched, so only that side of the reported size
    // changes.
    if (z != 0) {
        if (vertical)
            FActualSize.x += z;
        else
            FActualSize.y += z;
    }

    if (vertical) {
        int left = c.left + o;
        int top = c.top;
        for (int i = 0; i < GetItemCount(); ++i) {
            // A hidden item keeps its old rectangle and does not advance the position, so the next
            // visible one takes its place.
            if (!FItemVisible[static_cast<std::size_t>(i)])
                continue;
            FItemRects[static_cast<std::size_t>(i)] = TRect{left, top, left + size + z, top + FItemHeight};
            left += size + z + g + x;
            if (left + size + z > c.right) {
                left = c.left + o;
                top += FItemHeight + FSpacingRow;
            }
        }
    } else {
        // The same walk with the axes exchanged. Cells 40 high with gaps of 8 in a height of 200
        // start at 0, 48, 96 and 144; the fifth would end at 232 and opens a new column.
        int left = c.left;
        int top = c.top + o;
        for (int i = 0; i < GetItemCount(); ++i) {
            if (!FItemVisible[static_cast<std::size_t>(i)])
                continue;
            FItemRects[static_cast<std::size_t>(i)] = TRect{left, top, left + FItemWidth, top + size + z};
            top += size + z + g + x;
            if (top + size + z > c.bottom) {
                top = c.top + o;
                left += FItemWidth + FSpacingColumn;
            }
        }
    }
}

// ---- FXLinearStringsList ------------------------------------------------------------------------------------

const TClassInfo& FXLinearStringsList::StaticClassInfo()
{
    using C = FXLinearStringsList;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXLinearStringsList", &FXCustomLinearDrawList::StaticClassInfo())
            .Class(L"Items", TStringList::StaticClassInfo(), &C::Items, &C::SetItems)
            .Class(L"ItemMargins", FXSideValues::StaticClassInfo(), &C::ItemMargins, &C::SetItemMargins)
            .Method(L"OnDrawItem", &C::OnDrawItem, &C::SetOnDrawItem)
            .Method(L"OnBeforeDrawItem", &C::OnBeforeDrawItem, &C::SetOnBeforeDrawItem)
            .Enumeration(L"Orientation", Types::FXOrientationInfo(), &C::Orientation, &C::SetOrientation,
                         FXOrientation::Vertical)
            .Enumeration(L"JustifyContent", Types::FXContentJustifyInfo(), &C::JustifyContent, &C::SetJustifyContent,
                         FXContentJustify::Start)
            .Integer(L"ItemWidth", &C::ItemWidth, &C::SetItemWidth)
            .Integer(L"ItemHeight", &C::ItemHeight, &C::SetItemHeight, 40)
            .Boolean(L"FullLine", &C::FullLine, &C::SetFullLine, true)
            .Boolean(L"Wrap", &C::Wrap, &C::SetWrap)
            .Integer(L"SpacingRow", &C::SpacingRow, &C::SetSpacingRow)
            .Integer(L"SpacingColumn", &C::SpacingColumn, &C::SetSpacingColumn)
            .Creatable()
            .Build();
    return info;
}

FXLinearStringsList::FXLinearStringsList(TComponent* AOwner) : FXCustomLinearDrawList(AOwner)
{
    SetFullLine(true);
    SetItemHeight(40);
    FStrings = std::make_unique<TStringList>();
    // Edits made directly on the string list reach the control through this handler, not only
    // those made by SetItems.
    FStrings->SetOnChange([this](TObject*) { ItemsChanged(); });
    FItemMargins = std::make_unique<FXSideValues>(this);
    // The margins inset the text within its cell and leave the cells alone, so a repaint is
    // enough.
    FItemMargins->SetOnChange([this](TObject*) { RedrawIfReady(); });
}

FXLinearStringsList::~FXLinearStringsList()
{
    FStrings.reset();
    FItemMargins.reset();
}

void FXLinearStringsList::SetItems(TStrings* Value)
{
    // FStrings is filled and not replaced, so the change handler set in the constructor stays
    // attached.
    FStrings->Assign(Value);
    ItemsChanged();
}

void FXLinearStringsList::ItemsChanged()
{
    const int count = FStrings->Count();
    // The items a screen reader walks are others now.
    NotifyAccessible(EVENT_OBJECT_REORDER);
    if (count != ItemCount()) {
        // Drops the current item, shows hidden ones again and requests a layout, so no separate
        // repaint is needed.
        SetItemCount(count);
        return;
    }
    // A line replaced by another leaves the count as it was, yet the list must show the new text.
    RedrawIfReady();
}

std::wstring FXLinearStringsList::GetItemAccessibleName(int Index)
{
    // Tested against the strings and not the item count: while ItemsChanged announces the new
    // order, the strings have already changed and the item count has not.
    return Index >= 0 && Index < FStrings->Count() ? FStrings->Strings(Index) : std::wstring();
}

void FXLinearStringsList::DrawItem(int Index, TRect& ARect, TCanvas* Canvas)
{
    // The inherited drawing comes first, so the text lies on top of the background and of anything
    // the handlers painted, and it appears even with DefaultDraw off.
    FXCustomLinearDrawList::DrawItem(Index, ARect, Canvas);
    if (Index < 0 || Index >= FStrings->Count())
        return;
    Canvas->Font()->Assign(Font());
    Canvas->Font()->SetColor(DrawColors()->ForeGround());
    Canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    // Uses the rectangle as the inherited drawing left it, since ARect is passed on by reference.
    const TRect text = FItemMargins->RectangleInflate(ARect);
    Graphics::DrawTextRect(Canvas, text, FStrings->Strings(Index),
                           FXTextFlags{FXTextFlag::VerticalCenter, FXTextFlag::Left}, 0);
}

void RegisterClasses()
{
    // The two classes registered are the ones described as creatable. FXDrawList and
    // FXCustomLinearDrawList only serve as bases.
    Cl::TypInfo::RegisterClass(FXDrawListScrollBar::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXLinearStringsList::StaticClassInfo());
}

} // namespace Lumo::Lists
