#pragma once
// Virtual lists: the list keeps a rectangle, a selected flag and a visible flag per item and
// leaves the layout to a descendant. It scrolls over the items with two child scroll bars (the
// wheel glides), tracks the hovered and the current item, selects one or many by mouse and keys,
// and paints each item through an overridable hook and events. The linear list lays its items out
// as a wrapping grid of equal cells; the strings list shows the lines of a string list in one.

#include "Cl.Classes.h"
#include "Cl.Strings.h"
#include "Lumo.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Scrollbar.h"
#include "Lumo.Types.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Animation::Component {
class FXIntAnim;
}

namespace Lumo::Lists {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Controls::TMouseButton;
using Cl::Controls::TShiftState;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TColor;
using Cl::Graphics::TPoint;
using Cl::Graphics::TRect;
using Cl::Strings::TStringList;
using Cl::Strings::TStrings;
using Cl::TypInfo::TClassInfo;
using Classes::FXSideValues;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;
using Types::FXBackgroundColor;
using Types::FXContentJustify;
using Types::FXControlState;
using Types::FXOrientation;

// The class of the two scroll bars a draw list makes for itself.
class FXDrawListScrollBar : public Scrollbar::FXScrollbar {
public:
    explicit FXDrawListScrollBar(TComponent* AOwner) : FXScrollbar(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

class FXDrawList;

using FXDrawListOnDraw = std::function<void(TObject* Sender, int AIndex, TRect& ARect, TCanvas* Canvas)>;

class FXDrawList : public Controls::FXWindowsControl {
public:
    struct TRectSet {
        int Index = -1;
        TRect Rectangle{};
    };

    explicit FXDrawList(TComponent* AOwner);
    ~FXDrawList() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ---- virtual operations, after those of the control base -----------------------------------
    virtual TColor GetItemColor(int Index);
    virtual void DrawItem(int Index, TRect& ARect, TCanvas* Canvas);
    virtual void DrawNoItemsText();
    virtual void ItemVisibilityChanged();
    // The item's display rectangle meets ClientRect.
    virtual bool GetInBounds(int Index);
    virtual int GetItemCount() const;
    // The item's content rectangle moved by the scroll positions.
    virtual TRect GetItemDisplayRect(int Index);
    // Content coordinates; an empty rectangle for an index that is not an item.
    virtual TRect GetItemRect(int Index);
    virtual void ClearSelection();
    virtual void ClearHidden();
    virtual void SelectAll();

    // ---- other public operations --------------------------------------------------------------------
    // False for an index that is not an item.
    bool GetItemSelected(int Index) const;
    bool GetItemVisible(int Index) const;
    std::vector<int> GetSelectedItems() const;
    int SelectedItemCount() const;
    void SetItemSelected(int Index, bool Value);
    void SetItemVisible(int Index, bool Value);
    void SetVisibility(const std::vector<int>& Indices, bool Visible, bool Clear);
    void ResetView();
    // The base client rectangle less the horizontal bar's height and the vertical bar's width,
    // whether the bars show or not.
    TRect GetClientRect() const override;
    bool IsContainer() override { return false; }
    TColor Background() override;

    // ---- published and public properties -------------------------------------------------------------
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    FXBackgroundColor BackgroundColorItems() const { return FBackgroundItems; }
    void SetBackgroundColorItems(FXBackgroundColor Value);
    const std::wstring& NoItemsOutputText() const { return FNoItemsOutputText; }
    void SetNoItemsOutputText(const std::wstring& Value);
    bool ShowScrollbars() const { return FShowScrollbars; }
    void SetShowScrollbars(bool Value);
    bool NoOutOfBoundsDraw() const { return FNoOutOfBoundsDraw; }
    void SetNoOutOfBoundsDraw(bool Value);
    int ScrollExtendX() const { return FExtendX; }
    void SetScrollExtendX(int Value);
    int ScrollExtendY() const { return FExtendY; }
    void SetScrollExtendY(int Value);
    bool HandleScrolling() const { return FHandleScrolling; }
    void SetHandleScrolling(bool Value) { FHandleScrolling = Value; }
    bool ScrollAnimation() const { return FScrollAnimation; }
    void SetScrollAnimation(bool Value) { FScrollAnimation = Value; }
    bool DefaultDraw() const { return FDefaultDraw; }
    void SetDefaultDraw(bool Value);
    bool MultiSelect() const { return FMultiSelect; }
    void SetMultiSelect(bool Value) { FMultiSelect = Value; }
    bool CanDeselect() const { return FCanDeselect; }
    void SetCanDeselect(bool Value) { FCanDeselect = Value; }
    bool KeyboardNavigation() const { return FKeyboardNavigation; }
    void SetKeyboardNavigation(bool Value) { FKeyboardNavigation = Value; }
    int OpacityHover() const { return FOpacityHover; }
    void SetOpacityHover(int Value);
    int OpacitySelected() const { return FOpacitySelected; }
    void SetOpacitySelected(int Value);

    const TNotifyEvent& OnItemClick() const { return FOnItemClick; }
    void SetOnItemClick(TNotifyEvent Value) { FOnItemClick = std::move(Value); }
    const TNotifyEvent& OnItemDoubleClick() const { return FOnItemDoubleClick; }
    void SetOnItemDoubleClick(TNotifyEvent Value) { FOnItemDoubleClick = std::move(Value); }
    const TNotifyEvent& OnItemHover() const { return FOnItemHover; }
    void SetOnItemHover(TNotifyEvent Value) { FOnItemHover = std::move(Value); }
    const TNotifyEvent& OnItemSelect() const { return FOnItemSelect; }
    void SetOnItemSelect(TNotifyEvent Value) { FOnItemSelect = std::move(Value); }
    const FXDrawListOnDraw& OnDrawItem() const { return FOnDrawItem; }
    void SetOnDrawItem(FXDrawListOnDraw Value) { FOnDrawItem = std::move(Value); }
    const FXDrawListOnDraw& OnBeforeDrawItem() const { return FOnBeforeDrawItem; }
    void SetOnBeforeDrawItem(FXDrawListOnDraw Value) { FOnBeforeDrawItem = std::move(Value); }

    int ItemIndex() const { return FItemIndex; }
    void SetItemIndex(int Value);
    int ItemIndexHover() const { return FItemIndexHover; }
    TPoint ItemHoverLocalPosition() const { return FItemHoverLocalPosition; }
    int ItemCount() const { return GetItemCount(); }
    void SetItemCount(int Value);

    // A list whose items are simple children; its value is the selected item's name.
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    std::wstring GetAccessibleValue() override;
    int GetAccessibleItemCount() override;
    Accessibility::FXAccessibleItem GetAccessibleItem(int Index) override;
    void DoAccessibleItemAction(int Index) override;
    int GetAccessibleFocusedItem() override;
    // What a screen reader calls an item; the list that draws its own items has no text for them.
    virtual std::wstring GetItemAccessibleName(int Index);

    FXDrawListScrollBar* VertScroll() const { return FVertScroll; }
    FXDrawListScrollBar* HorzScroll() const { return FHorzScroll; }
    // The items drawn in view at the last paint, in index order.
    const std::vector<TRectSet>& VisibleList() const { return FVisibleList; }
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    // True while a wheel glide runs on that axis.
    bool ScrollAnimationRunning(bool Horizontal) const;

    // Client rectangle less the scroll bars, as the last UpdateRects saw it.
    TRect DrawRect{};

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void HandleKeyDown(bool& CanHandle, WORD Key, TShiftState Shift) override;
    void InteractionStateChanged(FXControlState AState) override;
    void Click() override;
    void DblClick() override;
    bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void Resize() override;

    // The three per-item arrays, always of the item count's length; descendants lay out FItemRects.
    std::vector<TRect> FItemRects;
    std::vector<bool> FItemVisible;
    std::vector<bool> FItemSelected;

private:
    bool IsItem(int Index) const { return Index >= 0 && Index < GetItemCount(); }
    void UpdateScrollRanges();
    void PlaceScrollbars();
    void StopScrollAnimations();
    void ScrollIntoView(int Index);
    // From the current item towards the start or the end, the next visible item; the current item
    // when there is none.
    int FindVisible(bool Forward) const;
    void ScrollStep(Animation::Component::FXIntAnim* Anim, Scrollbar::FXScrollbar* Bar);

    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    std::unique_ptr<FXColorSets> FCustomColors;
    bool FNoOutOfBoundsDraw = true;
    std::vector<TRectSet> FVisibleList;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    FXBackgroundColor FBackgroundItems = FXBackgroundColor::Content;
    int FItemIndex = -1;
    int FItemIndexHover = -1;
    bool FMultiSelect = false;
    bool FCanDeselect = false;
    bool FDefaultDraw = true;
    std::wstring FNoItemsOutputText;
    FXDrawListScrollBar* FVertScroll = nullptr;
    FXDrawListScrollBar* FHorzScroll = nullptr;
    bool FShowScrollbars = true;
    bool FHandleScrolling = true;
    bool FScrollAnimation = true;
    int FExtendX = 100;
    int FExtendY = 100;
    std::unique_ptr<Animation::Component::FXIntAnim> FAnimX;
    std::unique_ptr<Animation::Component::FXIntAnim> FAnimY;
    TPoint FItemHoverLocalPosition{};
    int FOpacityHover = 35;
    int FOpacitySelected = 75;
    bool FKeyboardNavigation = true;
    FXDrawListOnDraw FOnDrawItem;
    FXDrawListOnDraw FOnBeforeDrawItem;
    TNotifyEvent FOnItemClick;
    TNotifyEvent FOnItemDoubleClick;
    TNotifyEvent FOnItemHover;
    TNotifyEvent FOnItemSelect;
};

class FXCustomLinearDrawList : public FXDrawList {
public:
    explicit FXCustomLinearDrawList(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    int ItemWidth() const { return FItemWidth; }
    void SetItemWidth(int Value);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int Value);
    // Stored and streamed; the layout always wraps.
    bool Wrap() const { return FWrap; }
    void SetWrap(bool Value);
    int SpacingRow() const { return FSpacingRow; }
    void SetSpacingRow(int Value);
    int SpacingColumn() const { return FSpacingColumn; }
    void SetSpacingColumn(int Value);
    FXContentJustify JustifyContent() const { return FJustifyContent; }
    void SetJustifyContent(FXContentJustify Value);
    bool FullLine() const { return FFullLine; }
    void SetFullLine(bool Value);
    // The cell size the last layout used.
    TPoint ActualSize() const { return FActualSize; }

    void ItemVisibilityChanged() override;

protected:
    void UpdateRects() override;
    void ScaleChanged(float Scaling) override;

private:
    void LayoutItems();
    void SetLayoutValue(int& Field, int Value);

    FXOrientation FOrientation = FXOrientation::Vertical;
    int FItemWidth = 150;
    int FItemHeight = 40;
    bool FWrap = true;
    int FSpacingRow = 8;
    int FSpacingColumn = 8;
    FXContentJustify FJustifyContent = FXContentJustify::Start;
    bool FFullLine = false;
    TPoint FActualSize{};
};

class FXLinearStringsList : public FXCustomLinearDrawList {
public:
    explicit FXLinearStringsList(TComponent* AOwner);
    ~FXLinearStringsList() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TStringList* Items() const { return FStrings.get(); }
    void SetItems(TStrings* Value);
    FXSideValues* ItemMargins() const { return FItemMargins.get(); }
    void SetItemMargins(FXSideValues* Value) { FItemMargins->Assign(Value); }

    void DrawItem(int Index, TRect& ARect, TCanvas* Canvas) override;
    std::wstring GetItemAccessibleName(int Index) override;

private:
    void ItemsChanged();

    std::unique_ptr<TStringList> FStrings;
    std::unique_ptr<FXSideValues> FItemMargins;
};

// Makes the lists and their scroll bars known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Lists
