/*
 * Draws and runs a popup menu whose submenus are popups of the same kind, each with its own
 * layered window and a surface that paints the items. A popup call reaches ShowPopupWindow, which
 * lays the items out through PaintMenu, fits the window on the screen, animates and shows it.
 * Mouse and key messages come back through the window and surface to move FHoverOver, execute an
 * item or open its submenu. The open windows form a chain, upwards by FParentPopup and downwards
 * by OpenSubmenuItem, and closing or focus checks walk it. Layout has to run before anything reads
 * NormalWidth_, NormalHeight_ or an item's bounds.
 */
#include "Lumo.PopupMenu.h"

#include "Cl.ComponentStream.h"
#include "Cl.Display.h"
#include "Cl.Math.h"
#include "Cl.SysUtils.h"
#include "Lumo.ArrayHelpers.h"
#include "Lumo.BlurMaterial.h"
#include "Lumo.GDI.h"
#include "Lumo.Graphics.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>

namespace Lumo::PopupMenu {

using Cl::Forms::TForm;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TFontStyle;
using Cl::TypInfo::TClassInfoBuilder;
using ThemeManager::ThemeManager;
using Types::FXTextFlag;
using Types::FXTextFlags;

namespace {

// Pixels of this colour are see-through: the window's rounded corners are cut away with it.
constexpr TColor TransparentKey = 0xFF0083;
constexpr int MinimumWidth = 215;
constexpr int ItemHeight = 35;
constexpr wchar_t GlyphRadio[] = L"\uE915";
constexpr wchar_t GlyphCheck[] = L"\uE73E";
constexpr wchar_t GlyphSubmenu[] = L"\uE76C";

// Asks, after a deactivation has settled, whether the keyboard focus left the menu chain.
constexpr UINT WM_FX_POPUP_FOCUSCHECK = WM_APP + 0x3A1;

bool HasSubItems(const FXPopupContainer* Item)
{
    return Item->GetMenuItemCount() > 0;
}

// An item with sub items never counts as checkable, even if its check flags are set. A plain item
// counts as soon as it could show a mark, so the check column is reserved before anything is
// ticked.
bool IsCheckable(const FXPopupContainer* Item)
{
    return !HasSubItems(Item) && (Item->AutoCheck() || Item->Checked() || Item->RadioItem());
}

// HandleAllocated is asked before Handle, so only a form that already has a window is compared. A
// null window, as GetFocus returns when another application has the focus, belongs to no form.
bool WindowBelongsTo(HWND Window, TForm* Form)
{
    return Form && Form->HandleAllocated() && Window && (Window == Form->Handle() || IsChild(Form->Handle(), Window));
}

} // namespace

// ---- the menu's window -------------------------------------------------------------------------------------

// A borderless, always-on-top, layered window: its alpha carries the opacity animation and its
// colour key the rounded corners.
class FXPopupWindow : public TForm {
public:
    FXPopupWindow(FXPopupComponent* Menu) : TForm(Menu), FMenu(Menu) {}

    std::uint8_t Alpha() const { return FAlpha; }
    // The value is stored even while there is no window handle; CreateWnd then applies it, so an
    // alpha set early is not lost.
    void SetAlpha(std::uint8_t Value)
    {
        FAlpha = Value;
        ApplyLayer();
    }

protected:
    void CreateParams(Cl::Controls::TCreateParams& Params) override
    {
        TForm::CreateParams(Params);
        Params.Style = WS_POPUP | WS_CLIPCHILDREN;
        // A tool window keeps the menu off the task bar.
        Params.ExStyle =
            (Params.ExStyle | WS_EX_LAYERED | WS_EX_TOPMOST | WS_EX_TOOLWINDOW) & ~static_cast<DWORD>(WS_EX_APPWINDOW);
    }

    // Windows does not show a layered window until its attributes are set, and a recreated handle
    // starts without them. The stored alpha and colour key are therefore applied again on each
    // creation.
    void CreateWnd() override
    {
        TForm::CreateWnd();
        ApplyLayer();
    }

    void WndProc(Cl::Controls::TMessage& Message) override
    {
        switch (Message.Msg) {
        // Each key press ends here and is not passed to the base form, so the form's own key
        // handling does not see it.
        case WM_KEYDOWN:
            FMenu->WindowKeyDown(static_cast<WORD>(Message.WParam));
            Message.Result = 0;
            return;
        case WM_ACTIVATE:
            TForm::WndProc(Message);
            // The focus has not reached its new window yet while WM_ACTIVATE is being handled.
            // Posting the check delays it until this message is done, when GetFocus gives the
            // final answer; asking right here could close a menu whose submenu is just taking
            // over.
            if (LOWORD(Message.WParam) == WA_INACTIVE)
                PostMessageW(Handle(), WM_FX_POPUP_FOCUSCHECK, 0, 0);
            else
                FMenu->WindowActivated();
            return;
        case WM_FX_POPUP_FOCUSCHECK:
            FMenu->WindowDeactivated();
            Message.Result = 0;
            return;
        case WM_GETOBJECT:
            // The window's client is the surface that draws the items.
            if (FMenu->GlassBlur() && Accessibility::AnswerGetObject(FMenu->GlassBlur(), Message))
                return;
            TForm::WndProc(Message);
            return;
        // MA_ACTIVATE activates the window and keeps the mouse message, so the click that brings a
        // menu to the front also reaches the item under it.
        case WM_MOUSEACTIVATE:
            Message.Result = MA_ACTIVATE;
            return;
        default:
            TForm::WndProc(Message);
        }
    }

private:
    void ApplyLayer()
    {
        if (HandleAllocated())
            SetLayeredWindowAttributes(Handle(), TransparentKey, FAlpha, LWA_COLORKEY | LWA_ALPHA);
    }

    FXPopupComponent* FMenu;
    std::uint8_t FAlpha = 255;
};

// The material under the menu never takes the keyboard focus: keys belong to the window. It draws
// the items, so it is what a screen reader reads as the menu: a popup whose items are simple
// children, the highlighted one focused.
class FXMenuSurface : public BlurMaterial::FXBlurMaterial {
public:
    FXMenuSurface(TComponent* AOwner, FXPopupComponent* Menu) : FXBlurMaterial(AOwner), FMenu(Menu) {}
    bool CanFocus() const override { return false; }

    std::wstring GetAccessibleName() override { return FMenu->Text(); }
    long GetAccessibleRole() override { return ROLE_SYSTEM_MENUPOPUP; }
    // The focusable flag is removed to agree with CanFocus: a screen reader finds focus on the
    // items, not on the surface.
    long GetAccessibleState() override
    {
        return BlurMaterial::FXBlurMaterial::GetAccessibleState() & ~STATE_SYSTEM_FOCUSABLE;
    }
    int GetAccessibleItemCount() override { return FMenu->GetMenuItemCount(); }
    // Index counts from 0, and one outside the list gives an empty entry instead of the exception
    // GetMenuItem would lead to. Bounds are those of the last PaintMenu, so hidden items and
    // separators report an empty rectangle.
    Accessibility::FXAccessibleItem GetAccessibleItem(int Index) override
    {
        Accessibility::FXAccessibleItem entry;
        if (Index < 0 || Index >= FMenu->GetMenuItemCount())
            return entry;
        const FXPopupItem* item = FMenu->GetMenuItem(Index);
        entry.Bounds = item->Bounds();
        if (item->IsSeparator()) {
            entry.Role = ROLE_SYSTEM_SEPARATOR;
            return entry;
        }
        entry.Name = item->Text();
        entry.Role = ROLE_SYSTEM_MENUITEM;
        entry.State = STATE_SYSTEM_FOCUSABLE;
        if (!item->Enabled())
            entry.State |= STATE_SYSTEM_UNAVAILABLE;
        if (!item->Visible())
            entry.State |= STATE_SYSTEM_INVISIBLE;
        if (item->Checked())
            entry.State |= STATE_SYSTEM_CHECKED;
        if (HasSubItems(item))
            entry.State |= STATE_SYSTEM_HASPOPUP;
        // No item has real keyboard focus. The highlight stands in for it, so this flag,
        // GetAccessibleFocusedItem and the event sent by HighlightChanged all have to follow
        // FHoverOver.
        if (Index == FMenu->HoverOver())
            entry.State |= STATE_SYSTEM_FOCUSED | STATE_SYSTEM_HOTTRACKED;
        if (item->Enabled())
            entry.DefaultAction = HasSubItems(item) ? L"Open" : L"Execute";
        return entry;
    }
    // Does what the default action names: "Open" for an item with sub items, "Execute" for the
    // others. The index is checked again because the list can have changed since the caller read
    // it.
    void DoAccessibleItemAction(int Index) override
    {
        if (Index < 0 || Index >= FMenu->GetMenuItemCount() || !FMenu->GetMenuItem(Index)->Enabled())
            return;
        if (HasSubItems(FMenu->GetMenuItem(Index)))
            FMenu->OpenSubmenu(Index);
        else
            FMenu->ExecuteItem(Index);
    }
    int GetAccessibleFocusedItem() override { return FMenu->HoverOver(); }

private:
    FXPopupComponent* FMenu;
};

// ---- FXPopupItems ------------------------------------------------------------------------------------------

const TClassInfo& FXPopupItems::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPopupItems>(L"FXPopupItems", &Classes::FXPersistent::StaticClassInfo()).Build();
    return info;
}

FXPopupItems::FXPopupItems(FXPopupContainer* AOwner) : Classes::FXPersistent(AOwner), FContainer(AOwner) {}

FXPopupItem* FXPopupItems::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw Cl::SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return FItems[static_cast<size_t>(Index)];
}

// Compares the whole text exactly, including case, and answers the first match; of two items with
// the same text the second is never found this way. Without a match the answer is -1.
int FXPopupItems::IndexOf(const std::wstring& AText) const
{
    for (int i = 0; i < Count(); ++i)
        if (FItems[static_cast<size_t>(i)]->Text() == AText)
            return i;
    return -1;
}

int FXPopupItems::IndexOf(const FXPopupItem* Item) const
{
    const auto found = std::find(FItems.begin(), FItems.end(), Item);
    return found == FItems.end() ? -1 : static_cast<int>(found - FItems.begin());
}

// Moves an item into this list and makes the container its owner. The old list forgets it first,
// so an item already in this list is not doubled but moves to the end: adding the first of A, B, C
// gives B, C, A, with the owner left as it was.
void FXPopupItems::Add(FXPopupItem* Item)
{
    // The list an item is in is its owner's: left in another, it would point at an item that
    // this list's owner frees.
    if (auto* previous = dynamic_cast<FXPopupContainer*>(Item->Owner()))
        previous->Items()->Forget(Item);
    FItems.push_back(Item);
    if (Item->Owner() != FContainer) {
        if (Item->Owner())
            Item->Owner()->RemoveComponent(Item);
        FContainer->InsertComponent(Item);
    }
}

// The constructor already makes the container the owner, so only the list entry is missing here;
// Add's change of owner is not needed.
FXPopupItem* FXPopupItems::AddNew()
{
    auto* item = new FXPopupItem(FContainer);
    FItems.push_back(item);
    return item;
}

// A bad index throws in GetItem before anything changes. The entry leaves the list before the item
// is freed, so the Forget call in the item's destructor finds nothing and cannot remove a
// neighbour. Without AndFree the item stays alive and keeps its owner.
void FXPopupItems::Delete(int Index, bool AndFree)
{
    FXPopupItem* item = GetItem(Index);
    ArrayHelpers::TArrayUtils<FXPopupItem*>::Delete(Index, FItems);
    if (AndFree)
        delete item;
}

// Runs from the last index down, so each removal leaves the indexes still to come unchanged.
void FXPopupItems::Clear(bool AndFree)
{
    for (int i = Count() - 1; i >= 0; --i)
        Delete(i, AndFree);
}

// Drops the entry without freeing the item. An item that is not listed is ignored, which lets both
// Add and the item's destructor call this without checking first.
void FXPopupItems::Forget(const FXPopupItem* Item)
{
    const int index = IndexOf(Item);
    if (index >= 0)
        FItems.erase(FItems.begin() + index);
}

// The items are stored as one binary value instead of a normal property. The root is fetched now
// and captured, because the two callbacks need it for their own readers and writers. An empty list
// has nothing to write, hence the Count() > 0 condition.
void FXPopupItems::DefineProperties(Cl::Classes::TFiler& Filer)
{
    TComponent* root = Filer.LookupRoot();
    Filer.DefineBinaryProperty(
        L"Item", [this, root](std::span<const std::uint8_t> Data) { ReadItems(Data, root); },
        [this, root] { return WriteItems(root); }, Count() > 0);
}

// The layout is a 32-bit count followed by that many components, each with its own signature.
// Three items give the number 3 and then three signed components. ReadItems depends on this exact
// order, so both have to change together.
std::vector<std::uint8_t> FXPopupItems::WriteItems(const TComponent* LookupRoot) const
{
    Cl::Streams::TMemoryStream stream;
    const std::int32_t count = Count();
    stream.WriteBuffer(&count, sizeof count);
    for (const FXPopupItem* item : FItems) {
        Cl::ComponentStream::TWriter writer(stream, 4096);
        writer.SetLookupRoot(LookupRoot);
        writer.WriteSignature();
        writer.WriteComponent(*item);
    }
    return stream.Bytes();
}

// Items are collected in a separate vector and join the list only when all of them have been read,
// so a failure leaves the list empty and never half filled. A count of 2 followed by a third
// item's data also fails, through the position check after the loop.
void FXPopupItems::ReadItems(std::span<const std::uint8_t> Data, TComponent* LookupRoot)
{
    // The value replaces the items, whether it reads or not.
    Clear(true);
    Cl::Streams::TMemoryStream stream(std::vector<std::uint8_t>(Data.begin(), Data.end()));
    std::int32_t count = 0;
    stream.ReadBuffer(&count, sizeof count);
    if (count < 0)
        throw Cl::SysUtils::EReadError(L"A negative item count");
    std::vector<FXPopupItem*> read;
    try {
        for (std::int32_t i = 0; i < count; ++i) {
            TComponent* component = nullptr;
            {
                // Each item was written with a signature of its own, so each gets a new reader.
                // The inner scope ends that reader before the next one starts on the same stream.
                Cl::ComponentStream::TReader reader(stream, 4096);
                reader.SetOwner(FContainer);
                reader.SetLookupRoot(LookupRoot);
                reader.ReadSignature();
                component = reader.ReadComponent(nullptr);
            }
            auto* item = dynamic_cast<FXPopupItem*>(component);
            if (!item) {
                // The class name is copied before the component is deleted, because the message
                // below still needs it.
                const std::wstring className = component->ClassName();
                delete component;
                throw Cl::SysUtils::EReadError(L"Item " + std::to_wstring(i) + L" is a " + className +
                                               L", not a menu item");
            }
            read.push_back(item);
        }
        if (stream.Position() != stream.Size())
            throw Cl::SysUtils::EReadError(L"The item data goes on after its last item");
    } catch (...) {
        // These items have the container as owner but are not in the list yet, so Clear would not
        // reach them; they are freed here, newest first.
        for (auto item = read.rbegin(); item != read.rend(); ++item)
            delete *item;
        throw;
    }
    FItems.insert(FItems.end(), read.begin(), read.end());
}

// ---- FXPopupContainer --------------------------------------------------------------------------------------

const TClassInfo& FXPopupContainer::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPopupContainer>(L"FXPopupContainer", &Classes::FXComponent::StaticClassInfo()).Build();
    return info;
}

FXPopupContainer::FXPopupContainer(TComponent* AOwner) : Classes::FXComponent(AOwner)
{
    FImage = std::make_unique<Classes::FXIconSelect>(this);
    FItems = std::make_unique<FXPopupItems>(this);
    FEnabled = true;
    FAutoCheck = false;
    FChecked = false;
    FRadioItem = false;
    FVisible = true;
    FText = Name();
}

FXPopupContainer::~FXPopupContainer()
{
    FImage.reset();
    // The items are freed while this object is still an FXPopupContainer and its list exists: each
    // item's destructor casts its owner to that type and calls Forget. Left to the base class's
    // clean-up, the list would already be gone.
    FItems->Clear(true);
}

// Uses the owner as lookup root, as LoadFromStream does, so references between components are
// written and resolved against the same root.
void FXPopupContainer::SaveToStream(Cl::Streams::TStream& AStream) const
{
    Cl::ComponentStream::TWriter writer(AStream, 4096);
    writer.SetLookupRoot(Owner());
    writer.WriteSignature();
    writer.WriteComponent(*this);
}

void FXPopupContainer::LoadFromStream(Cl::Streams::TStream& AStream)
{
    Cl::ComponentStream::TReader reader(AStream, 4096);
    reader.SetOwner(Owner());
    reader.SetLookupRoot(Owner());
    reader.ReadSignature();
    // Passing this makes the reader fill the existing object instead of creating a new one.
    reader.ReadComponent(this);
}

// ---- FXPopupComponent --------------------------------------------------------------------------------------

const TClassInfo& FXPopupComponent::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXPopupComponent>(L"FXPopupComponent", &FXPopupContainer::StaticClassInfo()).Build();
    return info;
}

FXPopupComponent::FXPopupComponent(TComponent* AOwner) : FXPopupContainer(AOwner)
{
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FOwnDrawColors = std::make_unique<FXColorSet>(this);
    // The drawing colours start with this object's own set. UpdateTheme points an item at its
    // parent's set later, so FDrawColors must not be freed through this pointer; FOwnDrawColors
    // does that.
    FDrawColors = FOwnDrawColors.get();
    FEnableBorder = true;
    FEnableRadius = true;
    FFlatMenu = false;
    // Only direct items of a menu take its settings here. Items deeper down have an item as owner
    // and get the animation and colours in UpdateTheme, which OpenSubmenu calls before showing
    // them.
    if (auto* menu = dynamic_cast<FXPopupMenu*>(AOwner)) {
        FAnimType = menu->AnimationType();
        FCustomColors->Assign(menu->CustomColors());
    }
}

FXPopupComponent::~FXPopupComponent()
{
    // The animation's steps reach the window: they end first.
    FAnim.reset();
    CloseWindowsForward(false);
    delete FForm;
    FForm = nullptr;
}

TForm* FXPopupComponent::Form() const
{
    return FForm;
}

// Closing hides the form and keeps it, so an existing form alone does not mean that the menu is
// open.
bool FXPopupComponent::IsOpen() const
{
    return FForm && FForm->Visible();
}

FXPopupItem* FXPopupComponent::OpenSubmenuItem() const
{
    for (int i = 0; i < GetMenuItemCount(); ++i)
        if (GetMenuItem(i)->IsOpen())
            return GetMenuItem(i);
    return nullptr;
}

// Without FreeMem the window is only hidden and can be shown again by the next ShowPopupWindow.
// With it the animation ends first, then the form is deleted; the surface is owned by the form and
// goes with it, so its pointer is cleared too.
void FXPopupComponent::CloseMenu(bool FreeMem)
{
    if (FreeMem) {
        FAnim.reset();
        delete FForm;
        FForm = nullptr;
        FGlassBlur = nullptr;
    }
    if (FForm && FForm->Visible()) {
        FForm->Close();
        Accessibility::NotifyAccessibleEvent(FGlassBlur, EVENT_SYSTEM_MENUPOPUPEND);
    }
}

// Hides this menu and each one above it, up to the root, whose FParentPopup is null and ends the
// loop.
void FXPopupComponent::CloseWindowsBackwards()
{
    for (FXPopupComponent* menu = this; menu; menu = menu->FParentPopup)
        menu->CloseMenu(false);
}

// Hides the open submenus below this menu by calling itself down the chain. With a submenu and a
// sub-submenu open, a call on the root with false hides both and leaves the root visible.
void FXPopupComponent::CloseWindowsForward(bool CloseSelf)
{
    if (CloseSelf)
        CloseMenu(false);
    if (FXPopupItem* open = OpenSubmenuItem())
        open->CloseWindowsForward(true);
}

void FXPopupComponent::UpdateTheme(bool UpdateChildren)
{
    // An item shares its parent's colour set instead of copying it, so a change made to the root's
    // set shows in every menu that points at it. Only a menu without such a parent loads colours
    // itself, from the custom set if enabled, otherwise from the theme.
    if (auto* parent = dynamic_cast<FXPopupComponent*>(Owner())) {
        FAnimType = parent->AnimationType();
        FDrawColors = parent->DrawColors();
    } else if (FCustomColors->Enabled()) {
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager->DarkTheme());
        if (FGlassBlur)
            FGlassBlur->SetCustomColors(FCustomColors.get());
    } else {
        FDrawColors->SetBackGround(ThemeManager->SystemColor->BackGroundInterior());
        FDrawColors->SetForeGround(ThemeManager->SystemColor->ForeGround());
        FDrawColors->SetAccent(ThemeManager->AccentColor());
    }
    // While the component is being read from a stream its properties are only partly set, so
    // drawing waits.
    const bool reading = ComponentState().Contains(Cl::Classes::TComponentStateItem::csReading);
    if (FGlassBlur && !reading)
        FGlassBlur->Redraw();
    // Closed menus can be skipped, because OpenSubmenu updates an item's theme each time before
    // its window is shown.
    if (IsOpen() && UpdateChildren)
        for (int i = 0; i < GetMenuItemCount(); ++i)
            GetMenuItem(i)->UpdateTheme(UpdateChildren);
}

// ---- opening a window ------------------------------------------------------------------------------------------

void FXPopupComponent::ShowPopupWindow(TPoint P)
{
    // The wanted point is kept apart from the window's position: FitOnScreen may move the window,
    // and StartAnimation compares the two to find out whether the menu opens upwards.
    FDropPoint = P;
    FXPopupMenu* root = FParentMenu ? FParentMenu : dynamic_cast<FXPopupMenu*>(this);
    FHoverOver = -1;
    FItemPressed = false;
    // A step of the previous animation would still resize or fade the window, so the old animation
    // ends before the window is laid out again.
    FAnim.reset();
    if (!FForm) {
        FForm = new FXPopupWindow(this);
        FForm->SetPosition(Cl::Forms::TPosition::poDesigned);
        FForm->SetCaption(L"Popup Menu");
        FForm->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        // Hiding on close keeps the form and its surface for the next popup; the branch for an
        // existing FForm relies on that.
        FForm->SetOnClose([](TObject*, Cl::Forms::TCloseAction& Action) { Action = Cl::Forms::TCloseAction::caHide; });
        FForm->Font()->SetName(ThemeManager->FormFont());
        FForm->Font()->SetHeight(ThemeManager->FormFontHeight());
        NormalHeight_ = 0;
        NormalWidth_ = 0;
        FForm->SetBounds(P.x, P.y, MinimumWidth, FForm->Height());

        auto* surface = new FXMenuSurface(FForm, this);
        FGlassBlur = surface;
        surface->SetParent(FForm);
        surface->SetAlign(Cl::Controls::TAlign::alClient);
        surface->SetTabStop(false);
        const bool flat = root && root->FlatMenu();
        surface->SetVersion(flat ? Types::FXBlurVersion::None : Types::FXBlurVersion::Screenshot);
        if (root)
            surface->SetCustomColors(root->CustomColors());
        surface->UpdateTheme(false);
        // Nothing repaints the surface by itself in this mode, so each change of the highlight,
        // the pressed state or the theme has to call Redraw.
        surface->SetRefreshMode(Types::FXGlassRefreshMode::Manual);
        surface->SetOnPaintBuffer([this](TObject* Sender) { PaintMenu(Sender); });
        surface->SetOnMouseMove([this](TObject*, Cl::Controls::TShiftState, int X, int Y) { WindowMouseMove(X, Y); });
        surface->SetOnMouseDown(
            [this](TObject*, Cl::Controls::TMouseButton, Cl::Controls::TShiftState, int, int) { WindowMouseDown(); });
        surface->SetOnMouseUp(
            [this](TObject*, Cl::Controls::TMouseButton, Cl::Controls::TShiftState, int, int) { WindowMouseUp(); });
        surface->SetOnMouseEnter([this](TObject*) { WindowMouseEnter(); });
        FForm->HandleNeeded();
        // The surface's window, made with the form's, drew it once it was made: the picture behind
        // it was taken and the items laid out. Without a window of its own yet it is drawn here.
        if (!surface->HandleAllocated())
            surface->SyncroniseImage();
    } else {
        // The items may have changed since the last popup: lay them out again before anything is
        // placed by their size.
        FGlassBlur->Redraw();
    }

    // From here the order matters. The width comes from the layout just made, FitOnScreen needs
    // the layout's size, StartAnimation needs the final position, and the window is shown only
    // once it has its first animated size or alpha.
    FForm->SetBounds(P.x, P.y, std::max(NormalWidth_, MinimumWidth), FForm->Height());
    FitOnScreen();
    StartAnimation();
    FForm->Show();
    // Taking the foreground deactivates the parent menu's window. Its posted check then finds this
    // submenu open and leaves the chain alone.
    SetForegroundWindow(FForm->Handle());
    FForm->SetFocus();
    Accessibility::NotifyAccessibleEvent(FGlassBlur, EVENT_SYSTEM_MENUPOPUPSTART);
}

// Screen readers number children from 1, because 0 means the object itself. The highlighted item 0
// is therefore announced as child 1.
void FXPopupComponent::HighlightChanged()
{
    if (FGlassBlur && FHoverOver >= 0)
        Accessibility::NotifyAccessibleEvent(FGlassBlur, EVENT_OBJECT_FOCUS, FHoverOver + 1);
}

void FXPopupComponent::FitOnScreen()
{
    const TRect desktop = Cl::Display::DesktopRect();
    POINT cursor{};
    GetCursorPos(&cursor);
    int left = FDropPoint.x;
    int top = FDropPoint.y;
    if (left < desktop.left)
        left = desktop.left;
    if (top < desktop.top)
        top = desktop.top;
    // A menu that would cross the right or bottom edge is put on the other side of the mouse
    // cursor. With a desktop 1080 high, a drop point and cursor at y 900 and a menu height of 300,
    // 1200 is past the edge, so the top becomes 600.
    if (left + NormalWidth_ > desktop.right)
        left = cursor.x - NormalWidth_;
    if (top + NormalHeight_ > desktop.bottom)
        top = cursor.y - NormalHeight_;
    FForm->SetBounds(left, top, FForm->Width(), FForm->Height());
}

void FXPopupComponent::StartAnimation()
{
    // A new animation is made for every popup. The step handlers copy the sizes they need, so a
    // repaint that changes NormalHeight_ midway does not bend a running animation.
    FAnim = std::make_unique<Animations::TIntAni>();
    FAnim->SetAniKind(Animations::TAniKind::akIn);
    FAnim->SetAniFunctionKind(Animations::TAniFunctionKind::afkQuadratic);
    FXPopupWindow* window = FForm;
    const int width = std::max(NormalWidth_, MinimumWidth);
    switch (FAnimType) {
    // The window gets its final size at once. No step handler is set, so the animation started
    // below does not touch the window.
    case FXAnimateSelection::Instant:
        window->SetAlpha(255);
        window->SetBounds(window->Left(), window->Top(), width, NormalHeight_);
        break;
    // The size is final from the start and only the alpha moves. Values run from 0 to 255, so the
    // cast to a byte loses nothing.
    case FXAnimateSelection::Opacity:
        window->SetBounds(window->Left(), window->Top(), width, NormalHeight_);
        FAnim->SetStartValue(0);
        FAnim->SetEndValue(255);
        window->SetAlpha(0);
        FAnim->SetOnSync([window](std::int32_t Value) { window->SetAlpha(static_cast<std::uint8_t>(Value)); });
        break;
    case FXAnimateSelection::Linear:
    case FXAnimateSelection::Square: {
        window->SetAlpha(255);
        FAnim->SetStep(10);
        FAnim->SetDuration(10);
        FAnim->SetStartValue(NormalHeight_ / 8);
        FAnim->SetEndValue(NormalHeight_);
        // A top above the drop point means FitOnScreen moved the menu up. It then grows upwards
        // with its bottom edge fixed at the drop point: for a drop at y 900, a step of 100 puts
        // the top at 800 and the last step of 300 puts it at 600.
        const bool upwards = window->Top() < FDropPoint.y;
        const bool square = FAnimType == FXAnimateSelection::Square;
        const int endValue = NormalHeight_;
        const int dropY = FDropPoint.y;
        const auto step = [window, upwards, square, endValue, width, dropY](std::int32_t Value) {
            // In the square style the width grows with the height, from a base of 50. For a menu
            // 250 wide and 400 high, the first step of 50 gives 50 / 400 * 200 + 50 = 75, and the
            // last one gives 250. The zero test avoids a division by zero for an empty layout.
            const int w =
                square && endValue != 0
                    ? static_cast<int>(Cl::Math::Trunc(static_cast<double>(Value) / endValue * (width - 50))) + 50
                    : width;
            const int top = upwards ? dropY - Value : window->Top();
            window->SetBounds(window->Left(), top, w, Value);
        };
        // The window starts at the first step's size, so the whole menu never flashes up first.
        step(NormalHeight_ / 8);
        FAnim->SetOnSync(step);
        break;
    }
    }
    // Started last, when the handler and the value range are in place.
    FAnim->Start();
}

// ---- painting ---------------------------------------------------------------------------------------------------

namespace {

// What every item of one paint of a menu draws with.
struct TItemPaint {
    TCanvas* Canvas;
    Cl::Graphics::TFont* WindowFont;
    int W; // the window's width
    TColor Foreground;
    std::uint8_t HighlightAlpha;
    int FontSize;
    std::wstring IconFont;
    // These two flags describe the whole menu, not one item: if one item needs a column, the
    // others are indented as well and the texts line up.
    bool HasImages;
    bool HasChecks;

    // Every text element starts from the window's font.
    void UseWindowFont(TColor Color) const
    {
        Canvas->Font()->Assign(WindowFont);
        Canvas->Font()->SetColor(Color);
    }
};

// Draws one item that is not a separator in the row from Y; answers how far right it reaches.
int PaintItem(const TItemPaint& Paint, const FXPopupItem& Item, bool Hovered, int Y)
{
    TCanvas* canvas = Paint.Canvas;
    const FXTextFlags centred{FXTextFlag::Center, FXTextFlag::VerticalCenter};
    const TColor textColor = Item.Enabled() ? Paint.Foreground : TColor{0x808080};
    // X walks through the row's columns. In a menu with checks, the mark sits at 20, an item's
    // image at 55 and the text after an image at 90; an item without an image has its text at 55.
    int X = 20;
    if (Hovered) {
        auto brush = Types::MakeGDIBrush(Types::MakeGDIColor(Paint.Foreground, Paint.HighlightAlpha));
        GDI::GDIRoundRect(canvas, Types::MakeRoundRect(TRect{10, Y + 2, Paint.W - 10, Y + 33}, 15), brush.get(),
                          nullptr);
    }
    if (IsCheckable(&Item) && Item.Checked()) {
        Paint.UseWindowFont(textColor);
        canvas->Font()->SetName(Paint.IconFont);
        const std::wstring glyph = Item.RadioItem() ? GlyphRadio : GlyphCheck;
        Graphics::GetFontHeightToFit(canvas, glyph, 20, ItemHeight);
        Graphics::DrawTextRect(canvas, TRect{X, Y, X + 20, Y + ItemHeight}, glyph, centred, 0);
    }
    if (Paint.HasChecks)
        X += 35;
    if (Item.Image()->Enabled())
        Item.Image()->DrawIcon(canvas, TRect{X, Y, X + 20, Y + ItemHeight});
    // Without a check column, every item is indented as soon as one has an image. With a check
    // column, only the items that have an image themselves move further right.
    if (Item.Image()->Enabled() || (Paint.HasImages && !Paint.HasChecks))
        X += 35;

    Paint.UseWindowFont(textColor);
    if (Item.IsDefault())
        canvas->Font()->SetStyle({TFontStyle::fsBold});
    // Measured after the bold style is set, since bold text is wider and the result decides both
    // the text's rectangle and the menu's width.
    const int textWidth = canvas->TextWidth(Item.Text());
    Graphics::DrawTextRect(canvas, TRect{X, Y, X + textWidth, Y + ItemHeight}, Item.Text(), centred, 0);
    X += textWidth + 20;

    // A shortcut, or the glyph of a submenu, ends 20 pixels before the window's right edge.
    const auto drawAtRight = [&](const std::wstring& text) {
        const int width = canvas->TextWidth(text);
        Graphics::DrawTextRect(canvas, TRect{Paint.W - 20 - width, Y, Paint.W - 20, Y + ItemHeight}, text, centred, 0);
        X += width + 20;
    };
    // The shortcut and the submenu glyph share the place at the right edge, so an item with sub
    // items shows only the glyph. The sizes follow the window's font: 12 gives 10 for the shortcut
    // and 11 for the glyph.
    if (!Item.ShortCut().empty() && !HasSubItems(&Item)) {
        Paint.UseWindowFont(textColor);
        canvas->Font()->SetSize(static_cast<int>(Cl::Math::Round(Paint.FontSize * 2.5 / 3)));
        drawAtRight(Item.ShortCut());
    }
    if (HasSubItems(&Item)) {
        Paint.UseWindowFont(textColor);
        canvas->Font()->SetName(Paint.IconFont);
        canvas->Font()->SetSize(static_cast<int>(Cl::Math::Round(Paint.FontSize * 2.8 / 3)));
        drawAtRight(GlyphSubmenu);
    }
    // The sum holds the left part, the right part and their gaps, so a window this wide never lets
    // them overlap. A text 200 wide with a shortcut 40 wide gives 20 + 200 + 20 + 40 + 20 = 300:
    // the text ends at 220 and the shortcut starts at 240.
    return X;
}

} // namespace

// Draws the items and measures them in the same pass: it sets each item's bounds and the menu's
// natural width and height, which hit testing, placing and animating then use. A redraw is
// therefore also the way to lay the menu out again after its items changed.
void FXPopupComponent::PaintMenu(TObject*)
{
    if (!FForm || !FGlassBlur)
        return;
    TCanvas* canvas = FGlassBlur->Buffer();
    const bool dark = ThemeManager->DarkTheme();
    // The highlight's alpha is 40 in a dark theme and 20 in a light one; pressing the mouse button
    // swaps the two, so a press is visible in both.
    TItemPaint paint{canvas,
                     FForm->Font(),
                     FForm->Width(),
                     FDrawColors->ForeGround(),
                     static_cast<std::uint8_t>((dark && !FItemPressed) || (!dark && FItemPressed) ? 40 : 20),
                     FForm->Font()->Size(),
                     ThemeManager->IconFont(),
                     false,
                     false};
    paint.UseWindowFont(paint.Foreground);
    canvas->Pen()->SetColor(paint.Foreground);
    canvas->Brush()->SetColor(paint.Foreground);
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    // The columns must be known before the first row is drawn, so this loop runs ahead of the
    // drawing loop.
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const FXPopupItem* item = GetMenuItem(i);
        paint.HasImages = paint.HasImages || item->Image()->Enabled();
        paint.HasChecks = paint.HasChecks || IsCheckable(item);
    }

    // The width is that of this layout's widest item: a menu whose items got shorter narrows again.
    int widest = MinimumWidth;
    int Y = 5;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        FXPopupItem* item = GetMenuItem(i);
        // Cleared for every item first. Hidden items and separators keep the empty rectangle,
        // which contains no point, so the mouse cannot highlight them.
        item->FBounds = TRect{};
        if (!item->Visible())
            continue;
        if (item->IsSeparator()) {
            GDI::GDIRectangle(canvas, TRect{10, Y, paint.W - 10, Y + 1}, canvas->Pen()->Color(), 100);
            Y += 1;
            continue;
        }
        widest = std::max(widest, PaintItem(paint, *item, i == FHoverOver, Y));
        NormalWidth_ = widest;
        item->FBounds = TRect{10, Y, NormalWidth_, Y + ItemHeight};
        Y += ItemHeight;
    }
    NormalWidth_ = widest;
    // Five pixels are left free above and below the rows. Three items and one separator give 5 + 3
    // * 35 + 1 + 5 = 116.
    Y += 5;
    // A started animation owns the height from its first step on, before its worker runs as well.
    const bool animating = FAnim && !FAnim->Finished();
    if (FForm->Height() != Y && !animating)
        FForm->SetBounds(FForm->Left(), FForm->Top(), FForm->Width(), Y);
    NormalHeight_ = Y;

    if (FEnableRadius) {
        const TRect clip = canvas->ClipRect();
        canvas->Pen()->SetWidth(1);
        canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
        canvas->Pen()->SetColor(TransparentKey);
        // Outlines with growing rounding, from square to 28, together fill the corners with the
        // key colour, and the layered window makes those pixels see-through. The brush is clear so
        // the items stay. The accent border follows with 29, just inside, and must be drawn last
        // or these outlines would cover it.
        for (int round = 0; round <= 28; ++round)
            canvas->RoundRect(clip.left, clip.top, clip.right, clip.bottom, round, round);
        if (FEnableBorder) {
            canvas->Pen()->SetColor(FDrawColors->Accent());
            canvas->RoundRect(clip.left, clip.top, clip.right, clip.bottom, 29, 29);
        }
    }
}

// ---- executing and opening items ---------------------------------------------------------------------------

void FXPopupComponent::ExecuteItem(int Index)
{
    FXPopupItem* item = GetMenuItem(Index);
    // Items with sub items are only opened, never executed, so callers may pass any valid index.
    if (HasSubItems(item))
        return;
    // A click toggles a normal check item but can only switch a radio item on; switching it off
    // happens when another item of its group is checked. OnCheck runs only if the state really
    // changed, so clicking the checked radio item again raises nothing.
    if (item->AutoCheck()) {
        const bool before = item->Checked();
        if (!item->RadioItem())
            item->SetChecked(!before);
        else if (!before)
            item->SetChecked(true);
        if (item->Checked() != before && item->OnCheck())
            item->OnCheck()(item);
    }
    FXPopupMenu* root = FParentMenu;
    if (root) {
        // Exactly one setting decides whether the chain closes, and an OnClick handler takes
        // priority over AutoCheck. With the default settings a check item without a handler leaves
        // the menu open, so several can be ticked in a row, while one with a handler closes it.
        bool close;
        if (item->OnClick())
            close = root->CloseOnExecute();
        else if (item->AutoCheck())
            close = root->CloseOnCheck();
        else
            close = root->CloseOnNoExecuteClick();
        // The menus close before any click handler runs, so a window opened by a handler does not
        // compete with them. Closing only hides the windows, so the item stays valid for the calls
        // below.
        if (close)
            CloseWindowsBackwards();
        if (root->OnItemClick())
            root->OnItemClick()(root, item, Index);
    }
    if (item->OnClick())
        item->OnClick()(item);
}

void FXPopupComponent::OpenSubmenu(int Index)
{
    FXPopupItem* item = GetMenuItem(Index);
    item->FEnableRadius = FEnableRadius;
    item->FEnableBorder = FEnableBorder;
    if (!HasSubItems(item) || !FForm)
        return;
    // The item takes its parent's colours and animation, and both parent links are set, before
    // ShowPopupWindow reads them. Every submenu passes the same root on, so handlers and close
    // settings work at any depth.
    item->UpdateTheme(false);
    item->FParentPopup = this;
    item->FParentMenu = FParentMenu;
    // The item's bounds are relative to the window, while the popup point is on the screen. The
    // submenu starts level with its item and overlaps its parent by 10 pixels: a menu at 100 that
    // is 215 wide opens it at 305.
    const POINT itemTop = FForm->ClientToScreen(POINT{0, item->Bounds().top});
    item->ShowPopupWindow(TPoint{FForm->Left() + FForm->Width() - 10, itemTop.y});
}

// ---- input ---------------------------------------------------------------------------------------------------------

void FXPopupComponent::WindowMouseMove(int X, int Y)
{
    // Disabled items count as no hit, so the highlight leaves when the mouse is over one.
    int hovered = -1;
    for (int i = 0; i < GetMenuItemCount(); ++i) {
        const FXPopupItem* item = GetMenuItem(i);
        if (item->Enabled() && PtInRect(&item->Bounds(), POINT{X, Y})) {
            hovered = i;
            break;
        }
    }
    const bool changed = hovered != FHoverOver;
    FHoverOver = hovered;
    FGlassBlur->Invalidate();
    if (changed)
        HighlightChanged();
    // Moving within one item does not repeat OnHover or reopen its submenu. Moving onto no item
    // drops the highlight but leaves an open submenu alone, so the mouse can cross a gap without
    // losing it.
    if (changed && hovered >= 0) {
        FForm->SetFocus();
        CloseWindowsForward(false);
        FXPopupItem* item = GetMenuItem(hovered);
        if (item->OnHover())
            item->OnHover()(item);
        if (HasSubItems(item) && !item->IsOpen())
            OpenSubmenu(hovered);
    }
    FGlassBlur->Redraw();
}

void FXPopupComponent::WindowMouseDown()
{
    FItemPressed = true;
    FGlassBlur->Redraw();
}

void FXPopupComponent::WindowMouseEnter()
{
    FItemPressed = false;
    FGlassBlur->Redraw();
}

void FXPopupComponent::WindowMouseUp()
{
    FItemPressed = false;
    FGlassBlur->Redraw();
    if (FHoverOver < 0 || FHoverOver >= GetMenuItemCount())
        return;
    // The index is copied because ExecuteItem runs handlers, and the highlight may have changed by
    // the time they return. For an item with sub items ExecuteItem does nothing and the click
    // opens the submenu below.
    const int index = FHoverOver;
    ExecuteItem(index);
    FXPopupItem* item = GetMenuItem(index);
    if (HasSubItems(item) && !item->IsOpen())
        OpenSubmenu(index);
}

// Steps over separators and does not wrap around. With a separator at 1, Down goes from 0 to 2,
// and from a last item the highlight stays where it is. With nothing highlighted, -1, Down starts
// at item 0 and Up changes nothing.
int FXPopupComponent::NeighbourItem(int Direction) const
{
    for (int i = FHoverOver + Direction; i >= 0 && i < GetMenuItemCount(); i += Direction)
        if (!GetMenuItem(i)->IsSeparator())
            return i;
    return FHoverOver;
}

void FXPopupComponent::WindowKeyDown(WORD Key)
{
    // The highlight is an index that outlives changes to the item list, so it is checked before it
    // is used to fetch an item.
    const bool hoverValid = FHoverOver >= 0 && FHoverOver < GetMenuItemCount();
    switch (Key) {
    case VK_RETURN:
    case VK_SPACE:
        if (hoverValid)
            ExecuteItem(FHoverOver);
        break;
    case VK_ESCAPE:
        CloseMenu(false);
        ReturnFocusToParent();
        break;
    case VK_LEFT:
        // Left goes back one level, so it does nothing in the root menu, which has no parent;
        // Escape closes the root as well.
        if (FParentPopup) {
            CloseMenu(false);
            ReturnFocusToParent();
        }
        break;
    case VK_UP:
    case VK_DOWN:
        // The keyboard only moves the highlight: unlike the mouse, it opens a submenu just with
        // Right and does not raise OnHover.
        FHoverOver = NeighbourItem(Key == VK_UP ? -1 : 1);
        FGlassBlur->Redraw();
        HighlightChanged();
        break;
    case VK_RIGHT:
        if (hoverValid && HasSubItems(GetMenuItem(FHoverOver)))
            OpenSubmenu(FHoverOver);
        break;
    default:
        break;
    }
}

void FXPopupComponent::ReturnFocusToParent()
{
    // The keys go on to the menu the submenu came from, not to whatever window the system picks.
    if (FParentPopup && FParentPopup->IsOpen())
        SetForegroundWindow(FParentPopup->FForm->Handle());
}

void FXPopupComponent::WindowActivated()
{
    // A menu that becomes active again takes over from its submenus, so those close while the menu
    // itself stays.
    CloseWindowsForward(false);
}

// Looks at this menu and then down along the open submenus, so it covers the whole chain only when
// called on the root. GetFocus knows just the calling thread's focus, so the answer is false when
// another program has it.
bool FXPopupComponent::ChainFocused() const
{
    const HWND focus = GetFocus();
    for (const FXPopupComponent* menu = this; menu;) {
        if (WindowBelongsTo(focus, menu->FForm))
            return true;
        menu = menu->OpenSubmenuItem();
    }
    return false;
}

void FXPopupComponent::WindowDeactivated()
{
    // Only the last open menu of the chain decides. A parent is also deactivated when its submenu
    // opens, and closing it then would take the submenu with it.
    if (!IsOpen() || OpenSubmenuItem())
        return;
    const FXPopupComponent* root = FParentMenu ? FParentMenu : this;
    if (root->ChainFocused())
        return;
    // The focus is outside the chain, so all of it closes, from this last menu up to the root.
    CloseWindowsBackwards();
}

// ---- FXPopupItem -------------------------------------------------------------------------------------------------

const TClassInfo& FXPopupItem::StaticClassInfo()
{
    using C = FXPopupItem;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXPopupItem", &FXPopupComponent::StaticClassInfo())
            .Method(L"OnClick", &C::OnClick, &C::SetOnClick)
            .Method(L"OnHover", &C::OnHover, &C::SetOnHover)
            .Method(L"OnCheck", &C::OnCheck, &C::SetOnCheck)
            .String(L"Text", &C::Text, &C::SetText, std::wstring{})
            .String(L"Hint", &C::Hint, &C::SetHint, std::wstring{})
            .Class(L"Image", Classes::FXIconSelect::StaticClassInfo(), &C::Image, &C::SetImage)
            .String(L"Shortcut", &C::ShortCut, &C::SetShortCut, std::wstring{})
            .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, true)
            .Boolean(L"Checked", &C::Checked, &C::SetChecked, false)
            .Boolean(L"AutoCheck", &C::AutoCheck, &C::SetAutoCheck, false)
            .Boolean(L"RadioItem", &C::RadioItem, &C::SetRadioItem, false)
            .Boolean(L"IsDefault", &C::IsDefault, &C::SetIsDefault, false)
            .Boolean(L"Visible", &C::Visible, &C::SetVisible, true)
            .Class(L"Items", FXPopupItems::StaticClassInfo(), &C::Items, nullptr)
            .Boolean(L"IsSeparator", &C::IsSeparator, &C::SetIsSeparator)
            .Integer(L"MenuIndex", &C::MenuIndex, nullptr)
            .Creatable()
            .Build();
    return info;
}

FXPopupItem::FXPopupItem(TComponent* AOwner) : FXPopupComponent(AOwner) {}

// An item can be deleted directly, not only through its list. Removing itself from the owner's
// list keeps a dead pointer from staying there.
FXPopupItem::~FXPopupItem()
{
    if (auto* container = dynamic_cast<FXPopupContainer*>(Owner()))
        container->Items()->Forget(this);
}

// Worked out on each call from the position in the owner's list, so it is right after items are
// added or removed. It is -1 when the owner is no menu container or the item is not in its list.
int FXPopupItem::MenuIndex() const
{
    const auto* container = dynamic_cast<const FXPopupContainer*>(Owner());
    return container ? container->Items()->IndexOf(this) : -1;
}

void FXPopupItem::SetIsSeparator(bool Value)
{
    // True replaces the text with a dash; false leaves the item as it is.
    if (Value)
        FText = L"-";
}

// A radio group is the unbroken run of radio items around this one. With radio items at 0 to 2, a
// separator at 3 and radio items at 4 and 5, checking 1 clears 0 and 2 but not 4 and 5. The
// neighbours' fields are written directly, so no further group handling starts and no OnCheck is
// raised for them.
void FXPopupItem::SetChecked(bool Value)
{
    FChecked = Value;
    auto* container = dynamic_cast<FXPopupContainer*>(Owner());
    if (!FRadioItem || !Value || !container)
        return;
    const int index = container->Items()->IndexOf(this);
    if (index < 0)
        return;
    const int count = container->GetMenuItemCount();
    for (int i = index - 1; i >= 0 && container->GetMenuItem(i)->RadioItem(); --i)
        container->GetMenuItem(i)->FChecked = false;
    for (int i = index + 1; i < count && container->GetMenuItem(i)->RadioItem(); ++i)
        container->GetMenuItem(i)->FChecked = false;
}

// ---- FXPopupMenu -----------------------------------------------------------------------------------------------

const TClassInfo& FXPopupMenu::StaticClassInfo()
{
    using C = FXPopupMenu;
    // The default values listed here match the ones the constructors set. A default changed in one
    // place has to change in the other too, or a stored menu can come back with a different
    // setting.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXPopupMenu", &FXPopupComponent::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Boolean(L"FlatMenu", &C::FlatMenu, &C::SetFlatMenu, false)
            .Enumeration(L"AnimationType", Types::FXAnimateSelectionInfo(), &C::AnimationType, &C::SetAnimationType,
                         FXAnimateSelection::Linear)
            .Boolean(L"EnableBorder", &C::EnableBorder, &C::SetEnableBorder, true)
            .Boolean(L"EnableRadius", &C::EnableRadius, &C::SetEnableRadius, true)
            .Class(L"Items", FXPopupItems::StaticClassInfo(), &C::Items, nullptr)
            .Method(L"OnPopup", &C::OnPopup, &C::SetOnPopup)
            .Method(L"OnBeforePopup", &C::OnBeforePopup, &C::SetOnBeforePopup)
            .Method(L"OnItemClick", &C::OnItemClick, &C::SetOnItemClick)
            .Boolean(L"CloseOnCheck", &C::CloseOnCheck, &C::SetCloseOnCheck, false)
            .Boolean(L"CloseOnExecute", &C::CloseOnExecute, &C::SetCloseOnExecute, true)
            .Boolean(L"CloseOnNoExecuteClick", &C::CloseOnNoExecuteClick, &C::SetCloseOnNoExecuteClick, true)
            .Creatable()
            .Build();
    return info;
}

FXPopupMenu::FXPopupMenu(TComponent* AOwner) : FXPopupComponent(AOwner)
{
    FAnimType = FXAnimateSelection::Linear;
    FCloseOnCheck = false;
    FCloseOnExecute = true;
    FCloseOnNoExecuteClick = true;
    // The root names itself as its menu, so ExecuteItem finds the settings and handlers in the
    // same way at every level, and OpenSubmenu has a root to pass on.
    FParentMenu = this;
    UpdateTheme(false);
}

void FXPopupMenu::Popup(int X, int Y)
{
    PopupAtPoint(TPoint{X, Y});
}

void FXPopupMenu::PopupAtCursor()
{
    POINT cursor{};
    GetCursorPos(&cursor);
    PopupAtPoint(cursor);
}

void FXPopupMenu::PopupAtPoint(TPoint Point)
{
    bool canPopup = true;
    TPoint point = Point;
    // The handler runs before any window is made or moved, so it can fill in the items, shift the
    // point or cancel the popup. OnPopup comes after the window is shown, when its opening
    // animation may still be running.
    if (FOnBeforePopup)
        FOnBeforePopup(this, canPopup, point);
    if (!canPopup)
        return;
    ShowPopupWindow(point);
    if (FOnPopup)
        FOnPopup(this);
}

// ReadItems hands the reader no object to fill, so the reader has to create each item from its
// class name. The classes therefore need to be registered before a stored menu is read.
void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXPopupContainer::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXPopupItem::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXPopupMenu::StaticClassInfo());
}

} // namespace Lumo::PopupMenu
