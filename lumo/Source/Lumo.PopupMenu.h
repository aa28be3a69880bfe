#pragma once
// The framework's context menu: a tree of items that opens as a borderless, always-on-top window
// with a blurred (or, for flat menus, plain) surface. Submenus open as further windows to the right;
// keys and the mouse walk the chain of open windows, and a click on an item checks it, closes the
// chain as configured and raises the events.
//
// A window is made on a menu's first popup and reused afterwards; it grows in with a short
// animation whose steps run on a TIntAni worker, paced by the animation clock.

#include "Cl.Classes.h"
#include "Cl.Forms.h"
#include "Cl.Graphics.h"
#include "Cl.Streams.h"
#include "Lumo.Animations.h"
#include "Lumo.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Linker.h"
#include "Lumo.Types.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Lumo::BlurMaterial {
class FXBlurMaterial;
} // namespace Lumo::BlurMaterial

namespace Lumo::PopupMenu {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Graphics::TColor;
using Cl::Graphics::TPoint;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSet;
using Colors::FXColorSets;
using Types::FXAnimateSelection;

class FXPopupContainer;
class FXPopupComponent;
class FXPopupItem;
class FXPopupMenu;
class FXPopupWindow;

// The handler may veto the popup (CanPopup := false) or move it (Point, in screen coordinates).
using TOnBeforePopup = std::function<void(TObject* Sender, bool& CanPopup, TPoint& Point)>;
using TOnItemClick = std::function<void(TObject* Sender, FXPopupComponent* Item, int Index)>;

// ---- the item list -----------------------------------------------------------------------------------

// The items of a menu or of a submenu item. The items are components of the list's owner, which
// frees them; the list only orders them. An item is in one list at a time.
//
// The list streams itself as the binary value "Item": the 32-bit little-endian item count, then
// each item as a complete component image (see Cl.ComponentStream.h), whose own Items nest the same
// way. Reading the value replaces the items; damaged data leaves the list empty, with no item of
// the damaged data left behind.
class FXPopupItems : public Classes::FXPersistent {
public:
    explicit FXPopupItems(FXPopupContainer* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError outside 0..Count - 1.
    FXPopupItem* GetItem(int Index) const;
    FXPopupItem* operator[](int Index) const { return GetItem(Index); }
    // The first item whose Text equals AText, else -1.
    int IndexOf(const std::wstring& AText) const;
    int IndexOf(const FXPopupItem* Item) const;
    // Appends the item and makes the list's owner the item's owner; an item of another list leaves
    // that list first, and an item already in this one moves to its end.
    void Add(FXPopupItem* Item);
    // A new item owned by the list's owner, appended.
    FXPopupItem* AddNew();
    void Delete(int Index, bool AndFree = true);
    // Removes every entry, last first.
    void Clear(bool AndFree = true);

    void DefineProperties(Cl::Classes::TFiler& Filer) override;

private:
    friend class FXPopupItem;
    // An item being freed leaves the list without being freed again.
    void Forget(const FXPopupItem* Item);
    // The value "Item"; events bind to the handlers of LookupRoot.
    std::vector<std::uint8_t> WriteItems(const TComponent* LookupRoot) const;
    void ReadItems(std::span<const std::uint8_t> Data, TComponent* LookupRoot);

    std::vector<FXPopupItem*> FItems;
    FXPopupContainer* FContainer;
};

// ---- what menus and items have in common ---------------------------------------------------------------

class FXPopupContainer : public Classes::FXComponent {
public:
    explicit FXPopupContainer(TComponent* AOwner);
    ~FXPopupContainer() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXPopupItem* GetMenuItem(int Index) const { return FItems->GetItem(Index); }
    int GetMenuItemCount() const { return FItems->Count(); }

    // The component as an image (signature, then the component with its properties, its items
    // among them), and read back into this object; events bind to the handlers of the owner.
    // LoadFromStream raises EReadError for an image that does not fit.
    void SaveToStream(Cl::Streams::TStream& AStream) const;
    void LoadFromStream(Cl::Streams::TStream& AStream);

    const std::wstring& Text() const { return FText; }
    void SetText(const std::wstring& Value) { FText = Value; }
    const std::wstring& Hint() const { return FHint; }
    void SetHint(const std::wstring& Value) { FHint = Value; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool Value) { FAutoCheck = Value; }
    bool Checked() const { return FChecked; }
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    bool IsDefault() const { return FDefault; }
    void SetIsDefault(bool Value) { FDefault = Value; }
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool Value) { FRadioItem = Value; }
    bool Visible() const { return FVisible; }
    void SetVisible(bool Value) { FVisible = Value; }
    Classes::FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(Classes::FXIconSelect* Value) { FImage->Assign(Value); }
    FXPopupItems* Items() const { return FItems.get(); }
    const std::wstring& ShortCut() const { return FShortCut; }
    void SetShortCut(const std::wstring& Value) { FShortCut = Value; }
    const TNotifyEvent& OnClick() const { return FOnClick; }
    void SetOnClick(TNotifyEvent Value) { FOnClick = std::move(Value); }
    const TNotifyEvent& OnHover() const { return FOnHover; }
    void SetOnHover(TNotifyEvent Value) { FOnHover = std::move(Value); }
    const TNotifyEvent& OnCheck() const { return FOnCheck; }
    void SetOnCheck(TNotifyEvent Value) { FOnCheck = std::move(Value); }
    // Where painting placed the item in its menu's window; empty while it is not shown.
    const TRect& Bounds() const { return FBounds; }

protected:
    friend class FXPopupComponent;

    std::wstring FText;
    std::wstring FHint;
    bool FAutoCheck = false;
    bool FChecked = false;
    bool FEnabled = true;
    bool FDefault = false;
    bool FRadioItem = false;
    bool FVisible = true;
    std::unique_ptr<Classes::FXIconSelect> FImage;
    std::unique_ptr<FXPopupItems> FItems;
    std::wstring FShortCut;
    TNotifyEvent FOnClick;
    TNotifyEvent FOnHover;
    TNotifyEvent FOnCheck;
    TRect FBounds{};
};

// A menu window's owner: the root menu, or an item whose sub-items open as a submenu.
class FXPopupComponent : public FXPopupContainer, public Linker::IFXComponent {
public:
    explicit FXPopupComponent(TComponent* AOwner);
    ~FXPopupComponent() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool IsContainer() const { return true; }
    TColor Background() const { return FDrawColors->BackGround(); }

    // With FreeMem the window is freed (the next popup makes a new one); otherwise it is hidden.
    void CloseMenu(bool FreeMem);
    // This window and every parent's up to the root.
    void CloseWindowsBackwards();
    // The open submenu's window and its own open submenu's, and this one's with CloseSelf.
    void CloseWindowsForward(bool CloseSelf);
    void UpdateTheme(bool UpdateChildren) override;

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    FXColorSet* DrawColors() const { return FDrawColors; }
    bool FlatMenu() const { return FFlatMenu; }
    void SetFlatMenu(bool Value) { FFlatMenu = Value; }
    FXAnimateSelection AnimationType() const { return FAnimType; }
    void SetAnimationType(FXAnimateSelection Value) { FAnimType = Value; }
    bool EnableBorder() const { return FEnableBorder; }
    void SetEnableBorder(bool Value) { FEnableBorder = Value; }
    bool EnableRadius() const { return FEnableRadius; }
    void SetEnableRadius(bool Value) { FEnableRadius = Value; }

    // ---- the open window, for its owner and for tests
    // Null before the first popup.
    Cl::Forms::TForm* Form() const;
    BlurMaterial::FXBlurMaterial* GlassBlur() const { return FGlassBlur; }
    bool IsOpen() const;
    // The highlighted item, -1 for none.
    int HoverOver() const { return FHoverOver; }
    // The laid-out size of the window, before the opening animation shrinks it.
    int NormalWidth() const { return NormalWidth_; }
    int NormalHeight() const { return NormalHeight_; }
    TPoint DropPoint() const { return FDropPoint; }
    // The open submenu's item, or null.
    FXPopupItem* OpenSubmenuItem() const;
    FXPopupComponent* ParentPopup() const { return FParentPopup; }
    FXPopupMenu* ParentMenu() const { return FParentMenu; }
    // The opening animation, null before the first popup; it may be running.
    Animations::TIntAni* Animation() const { return FAnim.get(); }

    // ---- what the window reports
    void ExecuteItem(int Index);
    void OpenSubmenu(int Index);

protected:
    friend class FXPopupWindow;
    friend class FXPopupMenu;

    // Opens (making it on the first call) the window at the screen point P.
    void ShowPopupWindow(TPoint P);
    void FitOnScreen();
    void StartAnimation();
    void PaintMenu(TObject* Sender);
    void WindowMouseMove(int X, int Y);
    void WindowMouseDown();
    void WindowMouseEnter();
    void WindowMouseUp();
    void WindowKeyDown(WORD Key);
    void WindowActivated();
    void ReturnFocusToParent();
    void WindowDeactivated();
    // The item's index in Items of the next item (Direction 1) or previous one (-1) from the
    // highlight that is not a separator; the highlight itself when there is none.
    int NeighbourItem(int Direction) const;
    // Whether this menu's window or a window of the chain below it has the keyboard focus.
    bool ChainFocused() const;
    // Tells screen readers which item the keys or the pointer highlight now.
    void HighlightChanged();

    std::unique_ptr<Animations::TIntAni> FAnim;
    FXAnimateSelection FAnimType = FXAnimateSelection::Linear;
    FXPopupComponent* FParentPopup = nullptr;
    FXPopupMenu* FParentMenu = nullptr;
    std::int32_t NormalHeight_ = 0;
    std::int32_t NormalWidth_ = 0;
    TPoint FDropPoint{};
    FXPopupWindow* FForm = nullptr;
    BlurMaterial::FXBlurMaterial* FGlassBlur = nullptr;
    std::unique_ptr<FXColorSets> FCustomColors;
    FXColorSet* FDrawColors = nullptr;
    int FHoverOver = -1;
    bool FItemPressed = false;
    bool FFlatMenu = false;
    bool FEnableRadius = true;
    bool FEnableBorder = true;

private:
    std::unique_ptr<FXColorSet> FOwnDrawColors;
};

// ---- an entry of a menu ----------------------------------------------------------------------------------

class FXPopupItem : public FXPopupComponent {
public:
    explicit FXPopupItem(TComponent* AOwner);
    ~FXPopupItem() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Position in the owner's item list; -1 when the owner is no container or does not list it.
    int MenuIndex() const;
    // An item whose text is "-".
    bool IsSeparator() const { return FText == L"-"; }
    // True makes the item a separator; false changes nothing.
    void SetIsSeparator(bool Value);
    // Checking a radio item unchecks its radio neighbours up to the nearest other item each way.
    void SetChecked(bool Value);
};

// ---- the menu ----------------------------------------------------------------------------------------------

class FXPopupMenu : public FXPopupComponent {
public:
    explicit FXPopupMenu(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void Popup(int X, int Y);
    void PopupAtCursor();
    // OnBeforePopup may veto or move it; OnPopup follows once the window is open.
    void PopupAtPoint(TPoint Point);

    const TNotifyEvent& OnPopup() const { return FOnPopup; }
    void SetOnPopup(TNotifyEvent Value) { FOnPopup = std::move(Value); }
    const TOnBeforePopup& OnBeforePopup() const { return FOnBeforePopup; }
    void SetOnBeforePopup(TOnBeforePopup Value) { FOnBeforePopup = std::move(Value); }
    bool CloseOnCheck() const { return FCloseOnCheck; }
    void SetCloseOnCheck(bool Value) { FCloseOnCheck = Value; }
    bool CloseOnExecute() const { return FCloseOnExecute; }
    void SetCloseOnExecute(bool Value) { FCloseOnExecute = Value; }
    bool CloseOnNoExecuteClick() const { return FCloseOnNoExecuteClick; }
    void SetCloseOnNoExecuteClick(bool Value) { FCloseOnNoExecuteClick = Value; }
    const TOnItemClick& OnItemClick() const { return FOnItemClick; }
    void SetOnItemClick(TOnItemClick Value) { FOnItemClick = std::move(Value); }

private:
    TNotifyEvent FOnPopup;
    TOnBeforePopup FOnBeforePopup;
    bool FCloseOnCheck = false;
    bool FCloseOnExecute = true;
    bool FCloseOnNoExecuteClick = true;
    TOnItemClick FOnItemClick;
};

// Makes the menu classes known to form descriptions.
void RegisterClasses();

} // namespace Lumo::PopupMenu
