/*
 * Gives windowed controls a double-buffered drawing scheme with optional transparency. Redraw
 * paints into the back buffer, or keeps a plain colour instead, swaps the buffers, presents the
 * picture on the window and then redraws the transparent children and overlapping siblings above.
 * A transparent control builds its background from its parent's and lower siblings' finished
 * pictures, so drawing has to run from parent to child and from low to high component index.
 * Drawing asked for inside an FXDrawingPutOff scope, or while the control is hidden, is only
 * remembered: a thread-local list replays the first kind when the outermost scope ends,
 * CMVisibleChanged the second. Setters, theme, scale and class library notifications all lead into
 * this path.
 */
#include "Lumo.Controls.h"

#include "Lumo.PopupMenu.h"

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.Math.h"
#include "Lumo.ArrayHelpers.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.VarHelpers.h"

#include <algorithm>
#include <utility>

namespace Lumo::Controls {

using Cl::Classes::TComponentStateItem;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

// Rectangles that are apart or only touch give an all-zero rectangle, which callers detect with
// IsRectEmpty before they copy anything.
TRect Intersection(const TRect& A, const TRect& B)
{
    TRect result{};
    if (!IntersectRect(&result, &A, &B))
        return TRect{};
    return result;
}

// Moves a rectangle between coordinate systems: subtracting a control's left and top turns parent
// coordinates into the control's own. (30,30,50,50) moved by -30,-30 becomes (0,0,20,20).
TRect Offset(const TRect& R, int dx, int dy)
{
    return TRect{R.left + dx, R.top + dy, R.right + dx, R.bottom + dy};
}

// The scopes that put drawing off, and the controls that put theirs off meanwhile. The window
// thread's alone: drawing happens there.
thread_local int PutOffScopes = 0;
// Plain pointers, not owned. PutOffDrawing enters a control at most once, and the destructor of
// FXWindowsControl takes it out.
thread_local std::vector<FXWindowsControl*> PutOffControls;
// The list being drawn, in which a control destroyed meanwhile leaves a null.
thread_local std::vector<FXWindowsControl*>* DrawingControls = nullptr;

// The control's place in drawing order: its own index and its framework parents', from the top.
std::vector<int> DrawingOrderKey(TControl* Control)
{
    // Keys compare element by element, and a shorter key sorts before a longer one that starts
    // with it. A parent with {0,2} therefore comes before its child {0,2,1}, and both before a
    // sibling {0,3}.
    std::vector<int> key;
    for (TControl* c = Control; c; c = c->Parent())
        key.push_back(c->ComponentIndex());
    // The walk collects indexes from the control upwards; comparison has to start at the topmost
    // parent, so they are turned round.
    std::reverse(key.begin(), key.end());
    return key;
}

// The font a control starts with, before a form description or the code sets its own.
int InitialFontHeight()
{
    using Lumo::ThemeManager::ThemeManager;
    // Without a theme manager, as when a control is made before one exists, the height is 22.
    return ThemeManager ? ThemeManager->FormFontHeight() : 22;
}

} // namespace

bool OverlapsStrictly(const TRect& A, const TRect& B)
{
    // Shared edges do not count: with A ending at right 10 and B starting at left 10, 10 < 10
    // fails, so neighbours laid edge to edge never redraw each other.
    return A.left < B.right && B.left < A.right && A.top < B.bottom && B.top < A.bottom;
}

void SortControlsByIndex(std::vector<TControl*>& Controls)
{
    // A lower component index lies further back, so ascending order is drawing order.
    ArrayHelpers::TArrayUtils<TControl*>::Sort(Controls, [](TControl* const& A, TControl* const& B) {
        return Types::TType<int>::Compare(A->ComponentIndex(), B->ComponentIndex());
    });
}

// ---- FXControlSize, FXControlPosition ------------------------------------------------------------

const TClassInfo& FXControlSize::StaticClassInfo()
{
    using C = FXControlSize;
    // Built once, at the first call, and kept for the life of the program. The same holds for the
    // other class infos here, each of which names its base class's info as its parent.
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXControlSize", &FXPointGeneric::StaticClassInfo())
                                       .Integer(L"X", &C::GetX, &C::SetX)
                                       .Integer(L"Y", &C::GetY, &C::SetY)
                                       .Build();
    return info;
}

int FXControlSize::GetX() const
{
    // The size object stores no numbers: reads and writes go straight to the owning control, so it
    // cannot disagree with the real bounds.
    return FParent->Width();
}

int FXControlSize::GetY() const
{
    return FParent->Height();
}

void FXControlSize::SetX(int Value)
{
    // Sets one dimension at a time; changing X and Y separately can therefore move through an
    // intermediate size.
    FParent->SetWidth(Value);
}

void FXControlSize::SetY(int Value)
{
    FParent->SetHeight(Value);
}

const TClassInfo& FXControlPosition::StaticClassInfo()
{
    using C = FXControlPosition;
    static const TClassInfo info = TClassInfoBuilder<C>(L"FXControlPosition", &FXPointGeneric::StaticClassInfo())
                                       .Integer(L"X", &C::GetX, &C::SetX)
                                       .Integer(L"Y", &C::GetY, &C::SetY)
                                       .Record(L"Point", &C::GetPoint, &C::SetPoint)
                                       .Build();
    return info;
}

int FXControlPosition::GetX() const
{
    return FParent->Left();
}

int FXControlPosition::GetY() const
{
    return FParent->Top();
}

void FXControlPosition::SetX(int Value)
{
    // Goes through the control's own setter, as the size object does, so a moved control gets its
    // usual bounds handling.
    FParent->SetLeft(Value);
}

void FXControlPosition::SetY(int Value)
{
    FParent->SetTop(Value);
}

// ---- FXCustomControl -------------------------------------------------------------------------------

const TClassInfo& FXCustomControl::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXCustomControl>(L"FXCustomControl", &TCustomControl::StaticClassInfo()).Build();
    return info;
}

// ---- FXWindowsControl: construction --------------------------------------------------------------------

const TClassInfo& FXWindowsControl::StaticClassInfo()
{
    using C = FXWindowsControl;
    // The three rectangles are derived from the bounds, margins and padding, so they are published
    // without a setter. ContentRect goes through a lambda with a const_cast because its getter is
    // not const.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXWindowsControl", &FXCustomControl::StaticClassInfo())
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Boolean(L"Invisible", &C::Invisible, &C::SetInvisible, false)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, FXPercent{100})
            .Record(L"AbsoluteRect", &C::AbsoluteRect, nullptr)
            .Record(L"ClientRect", &C::ClientRect, nullptr)
            .Record(
                L"ContentRect", [](const C& c) { return const_cast<C&>(c).ContentRect(); }, nullptr)
            .Class(L"InnerMarginsFill", FXSideValues::StaticClassInfo(), &C::InnerMarginsFill, &C::SetInnerMarginsFill)
            .Class(L"PopupMenu", FXPopupMenu::StaticClassInfo(), &C::PopupMenu, &C::SetPopupMenu)
            .Class(L"MarginsFill", FXSideValues::StaticClassInfo(), &C::MarginsFill, &C::SetMarginsFill)
            .String(L"Hint", &C::Hint, &C::SetHint)
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Class(L"Size", FXControlSize::StaticClassInfo(), &C::Size, &C::SetSize)
            .Class(L"Position", FXControlPosition::StaticClassInfo(), &C::Position, &C::SetPosition)
            .Boolean(L"AlignWithMargins", &C::AlignWithMargins, &C::SetAlignWithMargins, true)
            .Boolean(L"Enabled", &C::Enabled, &C::SetEnabled, true)
            .Boolean(L"Visible", &C::Visible, &C::SetVisible, true)
            .Integer(L"Tag", &C::Tag, &C::SetTag, std::int64_t{0})
            .String(L"AccessibleName", &C::AccessibleName, &C::SetAccessibleName, std::wstring())
            .Integer(L"Left", &C::Left, &C::SetLeft)
            .Integer(L"Top", &C::Top, &C::SetTop)
            .Integer(L"Width", &C::Width, &C::SetWidth)
            .Integer(L"Height", &C::Height, &C::SetHeight)
            .Build();
    return info;
}

FXWindowsControl::FXWindowsControl(TComponent* AOwner) : FXCustomControl(AOwner)
{
    // Stays false until CreateWnd has made the window.
    FCreated = false;
    FBufferedComponent = true;
    FAutoFocusLine = false;
    FOpacity = 100;
    FTransparent = true;
    FHitTest = true;

    SetAlignWithMargins(true);
    // The class library's margins start at zero and are afterwards written only by MarginsChanged
    // from FMargins.
    Margins()->SetBounds(0, 0, 0, 0);

    // The change handlers capture this without owning it; the side values belong to the control
    // and are released in its destructor.
    FInnerMargins = std::make_unique<FXSideValues>(this);
    FInnerMargins->SetOnChange([this](TObject*) { InnerMarginsChanged(); });
    FMargins = std::make_unique<FXSideValues>(this);
    FMargins->SetOnChange([this](TObject*) { MarginsChanged(); });
    FPadding = std::make_unique<FXSideValues>(this);
    FPadding->SetOnChange([this](TObject*) { PaddingChanged(); });

    FTextFont = std::make_unique<TFont>();
    FTextFont->SetName(L"Segoe UI");
    FTextFont->SetHeight(InitialFontHeight());
    // Attached after name and height are set, so these first values do not reach FontUpdate while
    // the control is still being constructed.
    FTextFont->OnChange = [this](TObject*) { FontUpdate(); };

    SetTabStop(true);
    SetParentColor(false);
    // Added to the styles the base class has already set, not put in their place.
    SetControlStyle(ControlStyle() + Cl::Controls::TControlStyle{Cl::Controls::TControlStyleItem::csCaptureMouse,
                                                                 Cl::Controls::TControlStyleItem::csOpaque});
    Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);

    FSize = std::make_unique<FXControlSize>(this);
    FPosition = std::make_unique<FXControlPosition>(this);
    FBuffer1 = std::make_unique<TBitmap>();
    FBuffer2 = std::make_unique<TBitmap>();
    FBackground = std::make_unique<TBitmap>();

    // Both buffers (and the background with them) take the control's size now.
    for (int pass = 0; pass < 2; ++pass) {
        // ResizeBuffer touches only the back buffer, so each pass swaps first to bring the other
        // bitmap there. Two swaps leave the roles as they began.
        SwapBuffers();
        ResizeBuffer();
    }
}

FXWindowsControl::~FXWindowsControl()
{
    // A control may die while its drawing is put off. Here it leaves the waiting list; in a list
    // being drawn its entry becomes null instead, because DrawPutOffControls addresses that list
    // by index and removal would shift the entries.
    std::erase(PutOffControls, this);
    if (DrawingControls)
        std::replace(DrawingControls->begin(), DrawingControls->end(), this, static_cast<FXWindowsControl*>(nullptr));
    // A screen reader may hold the control's object longer than the control lives.
    Accessibility::ControlDestroyed(this);
    // The window may still send notifications while the class library takes it down: they find
    // the owned objects gone and do nothing.
    FTextFont.reset();
    FInnerMargins.reset();
    FMargins.reset();
    FPadding.reset();
    FSize.reset();
    FPosition.reset();
    FBuffer1.reset();
    FBuffer2.reset();
    FBackground.reset();
}

// ---- side values and rectangles ----------------------------------------------------------------------

void FXWindowsControl::MarginsChanged()
{
    // The parent aligns this control with the class library's margins: they follow MarginsFill.
    Margins()->SetBounds(FMargins->AbsoluteLeft(), FMargins->AbsoluteTop(), FMargins->AbsoluteRight(),
                         FMargins->AbsoluteBottom());
}

// The children are aligned to the new margins first, so the layout and drawing in
// InnerMarginsUpdated start from their final places.
void FXWindowsControl::InnerMarginsChanged()
{
    Realign();
    InnerMarginsUpdated();
}

void FXWindowsControl::PaddingChanged()
{
    Realign();
    PaddingUpdated();
}

// The whole control in its own coordinates: the origin is 0,0 wherever the control stands in its
// parent.
TRect FXWindowsControl::AbsoluteRect() const
{
    return TRect{0, 0, Width(), Height()};
}

// The whole control less the inner margins. During destruction the margins are already gone, and
// the whole area is returned.
TRect FXWindowsControl::GetClientRect() const
{
    if (!FInnerMargins)
        return AbsoluteRect();
    return FInnerMargins->RectangleInflate(AbsoluteRect());
}

TRect FXWindowsControl::ContentRect()
{
    return GetContentRect();
}

// Narrows in steps: the whole area, less inner margins, gives ClientRect; less padding, gives the
// content. With inner margins of 2 and padding of 3 on each side, a 100 by 30 control has the
// content (5,5,95,25).
TRect FXWindowsControl::GetContentRect()
{
    if (!FPadding)
        return ClientRect();
    return FPadding->RectangleInflate(ClientRect());
}

void FXWindowsControl::AlignControls(TControl* AControl, TRect& Rect)
{
    // Shrinking the rectangle before the base class divides it keeps aligned children out of the
    // padding.
    if (FPadding)
        Rect = FPadding->RectangleInflate(Rect);
    FXCustomControl::AlignControls(AControl, Rect);
}

// The counterpart of AlignControls: the space the children take is grown by the padding, so a size
// computed from these extents leaves room for it.
TRect FXWindowsControl::GetControlExtents()
{
    const TRect extents = FXCustomControl::GetControlExtents();
    return FPadding ? FPadding->RectangleExpand(extents) : extents;
}

// ---- phases ------------------------------------------------------------------------------------------------

bool FXWindowsControl::IsReading() const
{
    return ComponentState().Contains(TComponentStateItem::csReading);
}

bool FXWindowsControl::KeyboardCuesShown() const
{
    // A control outside such a form has nobody to ask and shows the cues.
    const auto* form = dynamic_cast<const Cl::Forms::TCustomForm*>(Cl::Controls::GetParentForm(this));
    return !form || form->KeyboardCues();
}

bool FXWindowsControl::IsDesigning() const
{
    return ComponentState().Contains(TComponentStateItem::csDesigning);
}

bool FXWindowsControl::IsDestroying() const
{
    return ComponentState().Contains(TComponentStateItem::csDestroying);
}

// Drawing makes sense only once loading is over, a parent is set and the window exists.
// HandleAllocated only asks; it does not create the window.
bool FXWindowsControl::IsReady() const
{
    return !IsReading() && Parent() != nullptr && HandleAllocated();
}

bool FXWindowsControl::IsDetached() const
{
    return IsDestroying() || Parent() == nullptr;
}

void FXWindowsControl::RedrawIfReady()
{
    if (IsReady())
        Redraw();
}

// The layout is computed before drawing because painting uses the rectangles it leaves behind.
void FXWindowsControl::LayoutIfReady()
{
    if (IsReady()) {
        UpdateRects();
        Redraw();
    }
}

// For changes that touch colours too: these first, then the layout, then one redraw that uses
// both.
void FXWindowsControl::RecolorIfReady()
{
    if (IsReady()) {
        UpdateColors();
        UpdateRects();
        Redraw();
    }
}

// ---- published setters ---------------------------------------------------------------------------------

void FXWindowsControl::SetTransparent(bool Value)
{
    if (FTransparent == Value)
        return;
    // No readiness test is needed here, as Redraw itself returns while the control has no parent
    // or window or is being loaded.
    FTransparent = Value;
    Redraw();
}

void FXWindowsControl::SetInvisible(bool Value)
{
    if (Invisible() == Value)
        return;
    // Invisibility is stored as opacity and the earlier value is not kept: a control at 40 that is
    // made invisible and then visible again ends at 100.
    FOpacity = Value ? 0 : 100;
    RedrawIfReady();
}

void FXWindowsControl::SetOpacity(FXPercent Value)
{
    // Values outside 0 to 100 are ignored, not clamped: setting 120 on a control at 40 leaves it
    // at 40.
    if (Value == FOpacity || Value < 0 || Value > 100)
        return;
    FOpacity = Value;
    RedrawIfReady();
}

void FXWindowsControl::SetAccessibleName(const std::wstring& Value)
{
    if (Value == FAccessibleName)
        return;
    FAccessibleName = Value;
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

// Copies the numbers from the given object; the control keeps its own size object and the caller
// keeps the one passed in. Null changes nothing.
void FXWindowsControl::SetSize(FXControlSize* Value)
{
    if (Value)
        FSize->SetPoint(Value->GetPoint());
}

void FXWindowsControl::SetPosition(FXControlPosition* Value)
{
    if (Value)
        FPosition->SetPoint(Value->GetPoint());
}

// ---- the virtual operations' base behaviour ----------------------------------------------------------

void FXWindowsControl::PaintBuffer()
{
    if (FOnPaintBuffer)
        FOnPaintBuffer(this);
}

// Layout hook, empty here. A derived control computes its rectangles in it; it runs before drawing
// on creation, resizing, theme change and scaling.
void FXWindowsControl::UpdateRects() {}

void FXWindowsControl::UpdateColors() {}

// While a form description is being read the layout is skipped, since sizes are still changing;
// ComponentCreated computes it once the window is made.
void FXWindowsControl::Sized()
{
    if (!IsReading())
        UpdateRects();
}

void FXWindowsControl::Moved() {}

void FXWindowsControl::InnerMarginsUpdated()
{
    Resize();
    UpdateRects();
    RedrawIfReady();
}

void FXWindowsControl::PaddingUpdated()
{
    Resize();
    UpdateRects();
    RedrawIfReady();
}

// Called by SetBounds with the new bounds already in place. A control that was resized, not just
// moved, fails the size test and is drawn afresh.
void FXWindowsControl::BoundsUpdated()
{
    // An opaque control's picture does not depend on where it stands: moved, it keeps its buffer,
    // which the window shows at the new place. Only what lies above it there must show it.
    if (PictureStillCurrent()) {
        RedrawControlsAbove();
        return;
    }
    Redraw();
}

// Tells whether the last picture can be shown again without drawing. An opaque 100 by 30 control
// that is moved passes; widened to 120 it fails, because its picture is still 100 wide. A picture
// kept as a colour has no bitmap to measure, so its recorded size is compared instead.
bool FXWindowsControl::PictureStillCurrent()
{
    // What an opaque control shows depends on nothing behind it; every change of its own while it
    // could not draw put its drawing off.
    const bool sameSize = FPictureIsColor ? FPictureSize.cx == Width() && FPictureSize.cy == Height()
                                          : Front()->Width() == Width() && Front()->Height() == Height();
    return !FTransparent && !FDrawingPutOff && sameSize && IsReady() && FBufferedComponent;
}

// The last step of CreateWnd. Colours and layout come before the redraw, which the scope open in
// CreateWnd puts off until the whole window tree exists.
void FXWindowsControl::ComponentCreated()
{
    UpdateColors();
    UpdateRects();
    Redraw();
}

void FXWindowsControl::UpdateFocusRect()
{
    // A 100 by 30 control without inner margins gets (0,0,98,28). PresentBuffer widens a copy by
    // 1, so the line is drawn round (0,0,99,29).
    FFocusRect = ClientRect();
    FFocusRect.right -= 2;
    FFocusRect.bottom -= 2;
}

// Reached through the text font's change handler. Only the picture is renewed here; a control
// whose layout depends on the font has to recompute it in its override.
void FXWindowsControl::FontUpdate()
{
    Redraw();
}

void FXWindowsControl::SetPopupMenu(FXPopupMenu* Value)
{
    if (Value == FPopupMenu)
        return;
    // The menu is not owned and may be destroyed first. The free notification lets Notification
    // clear the pointer; the old menu's is withdrawn so that it no longer reports to this control.
    if (FPopupMenu)
        RemoveFreeNotification(FPopupMenu);
    FPopupMenu = Value;
    if (FPopupMenu)
        FreeNotification(FPopupMenu);
}

void FXWindowsControl::Notification(TComponent* AComponent, Cl::Classes::TOperation Operation)
{
    FXCustomControl::Notification(AComponent, Operation);
    if (Operation == Cl::Classes::TOperation::opRemove && AComponent == FPopupMenu)
        FPopupMenu = nullptr;
}

void FXWindowsControl::OpenPopupMenu(int X, int Y)
{
    // X and Y are relative to this control, as MouseUp delivers them, while the menu is placed on
    // the screen. Without a menu nothing happens.
    if (FPopupMenu)
        FPopupMenu->PopupAtPoint(ClientToScreen(Cl::Graphics::TPoint{X, Y}));
}

void FXWindowsControl::ScaleChanged(float Scaling)
{
    // The factor applies to the present height, so calls accumulate: 22 scaled by 1.5 gives 33.
    // Rounding keeps the height whole.
    FTextFont->SetHeight(static_cast<int>(Cl::Math::Round(static_cast<float>(FTextFont->Height()) * Scaling)));
    FInnerMargins->ScaleChanged(Scaling);
    FMargins->ScaleChanged(Scaling);
    FPadding->ScaleChanged(Scaling);
    // Comes last because the rectangles depend on the font and side values just scaled.
    UpdateRects();
}

// Lets a control keep Tab or an arrow key for itself. When the key's flag is set, CanHandle
// becomes false and CNKeyDown does not hand the key to the class library: with CatchTab set, Tab
// stays with the control while the arrows go on as usual.
void FXWindowsControl::HandleKeyDown(bool& CanHandle, WORD Key, TShiftState Shift)
{
    (void)Shift;
    if (FFocusFlags.Empty())
        return;
    FXFocusFlag flag;
    switch (Key) {
    case VK_TAB:
        flag = FXFocusFlag::CatchTab;
        break;
    case VK_LEFT:
        flag = FXFocusFlag::CatchLeft;
        break;
    case VK_UP:
        flag = FXFocusFlag::CatchUp;
        break;
    case VK_RIGHT:
        flag = FXFocusFlag::CatchRight;
        break;
    case VK_DOWN:
        flag = FXFocusFlag::CatchDown;
        break;
    default:
        // Other keys leave CanHandle as the caller set it.
        return;
    }
    if (FFocusFlags.Contains(flag))
        CanHandle = false;
}

void FXWindowsControl::HandleKeyUp(bool& CanHandle, WORD Key, TShiftState Shift)
{
    (void)CanHandle;
    (void)Key;
    (void)Shift;
}

// FHasEnteredTab decides in PresentBuffer whether the focus line appears. The line is not part of
// the buffer, so presenting the old picture again through Invalidate is enough and nothing is
// repainted.
void FXWindowsControl::FocusChanged(bool Entered)
{
    if (FAutoFocusLine)
        FHasEnteredTab = Entered;
    Invalidate();
}

void FXWindowsControl::InteractionStateChanged(FXControlState AState)
{
    (void)AState;
    Redraw();
}

bool FXWindowsControl::IsContainer()
{
    return false;
}

TColor FXWindowsControl::Background()
{
    return Color();
}

// Setting the present state again does nothing unless Force is given, so repeated mouse messages
// cost no redraw. The earlier state is saved only on request and before it is overwritten.
void FXWindowsControl::SetInteractionState(FXControlState AState, bool Force, bool RememberPrevious)
{
    if (AState == FInteraction && !Force)
        return;
    if (RememberPrevious)
        FPreviousInteraction = FInteraction;
    FInteraction = AState;
    InteractionStateChanged(AState);
}

// ---- drawing --------------------------------------------------------------------------------------------

TCanvas* FXWindowsControl::Buffer()
{
    // A handler of OnPaintBuffer draws on a picture of one colour: it becomes a bitmap of it.
    if (FDrawingColorPicture && FPictureIsColor) {
        // Cleared before the resize and fill, so a second call from the same handler returns the
        // canvas as it is and does not wipe what was drawn. The resize is needed because an
        // earlier colour picture may have left the buffers at size zero.
        FPictureIsColor = false;
        ResizeBuffer();
        TCanvas* canvas = BackBuffer()->Canvas();
        canvas->Brush()->SetColor(FPictureColor);
        canvas->FillRect(canvas->ClipRect());
    }
    return BackBuffer()->Canvas();
}

// Callers that need pixels get a real bitmap, even if the control has so far kept only a colour.
TBitmap* FXWindowsControl::FrontBuffer() const
{
    // Nothing but this control changes: the colour picture is made the bitmap it stands for.
    const_cast<FXWindowsControl*>(this)->MakeColorPictureBitmap();
    return Front();
}

// Records the picture as a colour with a size and then gives the OnPaintBuffer handler its turn. A
// handler that asks for Buffer() turns the colour into a bitmap on the way; otherwise no pixels
// are stored at all.
void FXWindowsControl::DrawColorPicture(TColor Color)
{
    FBackground->SetSize(0, 0);
    FBackgroundIsColor = true;
    FBackgroundInBuffer = false;
    FPictureColor = Color;
    // The size is kept with the colour, since the control may be resized before its next drawing.
    FPictureSize = SIZE{std::max(Width(), 0), std::max(Height(), 0)};
    FPictureIsColor = true;
    FDrawingColorPicture = true;
    try {
        // The qualified call bypasses overrides and runs only the handler: ColorOnlyPicture has
        // already answered for what the control itself would paint.
        FXWindowsControl::PaintBuffer();
    } catch (...) {
        // Reset on failure as well; otherwise a later Buffer() outside the handler could convert
        // the picture.
        FDrawingColorPicture = false;
        throw;
    }
    FDrawingColorPicture = false;
    if (FPictureIsColor) {
        // Neither buffer holds a picture the control still shows.
        FBuffer1->SetSize(0, 0);
        FBuffer2->SetSize(0, 0);
        return;
    }
    // The handler drew on the colour in the back buffer: that is the picture now.
    SwapBuffers();
}

// Fills the front buffer, not the back one, because it replaces a picture already being shown. It
// takes the recorded size, which can differ from the control's present size.
void FXWindowsControl::MakeColorPictureBitmap()
{
    if (!FPictureIsColor)
        return;
    FPictureIsColor = false;
    TBitmap* front = Front();
    front->SetSize(FPictureSize.cx, FPictureSize.cy);
    TCanvas* canvas = front->Canvas();
    canvas->Brush()->SetColor(FPictureColor);
    canvas->FillRect(canvas->ClipRect());
}

void FXWindowsControl::FillFromColorPicture(TCanvas* ACanvas, const TRect& Destination, const TRect& Client) const
{
    // As copying from the bitmap would: nothing at all when the part asked for lies outside it.
    if (IsRectEmpty(&Client) || IsRectEmpty(&Destination) || Client.left < 0 || Client.top < 0 ||
        Client.right > FPictureSize.cx || Client.bottom > FPictureSize.cy)
        return;
    const Cl::Handles::TGdiObject brush(
        CreateSolidBrush(static_cast<COLORREF>(Cl::Graphics::ColorToRGB(FPictureColor))));
    FillRect(ACanvas->Handle(), &Destination, static_cast<HBRUSH>(brush.Get()));
}

// Changes the back buffer alone, leaving the picture on show untouched until the swap. A buffer of
// the right size keeps its contents, so Redraw fills it before painting.
void FXWindowsControl::ResizeBuffer()
{
    if (!FBufferedComponent)
        return;
    const int w = std::max(Width(), 0);
    const int h = std::max(Height(), 0);
    TBitmap* back = BackBuffer();
    if (back->Width() == w && back->Height() == h)
        return;
    back->SetSize(w, h);
}

// Opacity multiplies through transparent parents. At 50 inside a transparent parent at 50, whose
// opaque parent is at 100, the result is 50 × 0.5 = 25. An opaque parent adds only its own opacity
// and ends the walk.
FXPercent FXWindowsControl::EffectiveOpacity()
{
    FXPercent result = FOpacity;
    if (auto* parent = dynamic_cast<FXWindowsControl*>(Parent()))
        result *= Types::PercentToFraction(parent->Transparent() ? parent->EffectiveOpacity() : parent->Opacity());
    return result;
}

void FXWindowsControl::Redraw()
{
    Redraw(true);
}

// With RedrawAbove false the overlapping siblings are left alone. RunRedrawList needs this because
// it works through such siblings itself.
void FXWindowsControl::Redraw(bool RedrawAbove)
{
    FXRedrawFlags flags{FXRedrawFlag::RedrawBuffer, FXRedrawFlag::Paint, FXRedrawFlag::UpdateChildren};
    if (RedrawAbove)
        flags.Include(FXRedrawFlag::UpdateAbove);
    Redraw(flags);
}

// The steps run in a fixed order: new picture, window, children, siblings above. Transparent
// controls copy the finished picture of what lies behind them, so they can only follow once this
// one is swapped to the front.
void FXWindowsControl::Redraw(FXRedrawFlags Flags)
{
    // Force skips this test and the putting off below; its caller has to know that the control can
    // draw.
    if (!Flags.Contains(FXRedrawFlag::Force) &&
        (!FBufferedComponent || Parent() == nullptr || IsReading() || !HandleAllocated()))
        return;
    // Only requests for a new picture are put off. One that merely presents goes on and shows the
    // existing picture.
    if (Flags.Contains(FXRedrawFlag::RedrawBuffer) && !Flags.Contains(FXRedrawFlag::Force) && DrawingPutOff()) {
        PutOffDrawing();
        return;
    }
    if (Flags.Contains(FXRedrawFlag::RedrawBuffer)) {
        // Cleared before painting, so a change made while painting can put the drawing off again
        // without being lost.
        FDrawingPutOff = false;
        // A picture of one colour, shown whole, is kept as the colour: no buffer is drawn.
        if (const std::optional<TColor> color = OpacityByte() == 255 ? ColorOnlyPicture() : std::nullopt) {
            // Taken only at full opacity; a translucent control has to be blended with its
            // background and needs bitmaps.
            DrawColorPicture(*color);
        } else {
            FPictureIsColor = false;
            ResizeBuffer();
            TCanvas* canvas = Buffer();
            // The back buffer still holds an older picture, so it is covered completely before
            // PaintBuffer draws.
            canvas->Brush()->SetColor(Color());
            canvas->FillRect(canvas->ClipRect());
            PaintBuffer();
            SwapBuffers();
        }
    }
    if (Flags.Contains(FXRedrawFlag::Paint))
        PresentBuffer();
    if (Flags.Contains(FXRedrawFlag::Invalidate))
        Invalidate();
    // Only now, with the buffers swapped, can the children copy the new picture as their
    // background.
    if (Flags.Contains(FXRedrawFlag::UpdateChildren))
        RedrawChildren();
    if (Flags.Contains(FXRedrawFlag::UpdateAbove))
        RedrawControlsAbove();
}

// Drawing waits while a scope is open on this thread or while this control or a parent is hidden.
// The walk up ends at the first parent that is not an FXWindowsControl, so a hidden form does not
// count. At design time hidden controls are drawn.
bool FXWindowsControl::DrawingPutOff() const
{
    if (PutOffScopes > 0)
        return true;
    // Hidden here or by a framework parent: drawn once shown (CMVisibleChanged).
    for (const TControl* c = this; c; c = c->Parent()) {
        if (!dynamic_cast<const FXWindowsControl*>(c))
            break;
        if (!c->Visible() && !IsDesigning())
            return true;
    }
    return false;
}

// Outside a scope only the flag is set: the control is hidden then, and showing it looks for the
// flag. Inside a scope it also joins the list, once, however many changes ask for drawing.
void FXWindowsControl::PutOffDrawing()
{
    if (PutOffScopes > 0 && std::find(PutOffControls.begin(), PutOffControls.end(), this) == PutOffControls.end())
        PutOffControls.push_back(this);
    FDrawingPutOff = true;
}

// Runs when a parent is shown again. A hidden child is passed over with its whole subtree, and
// their flags wait until that child is shown.
void FXWindowsControl::DrawPutOffDescendants()
{
    for (TControl* control : GetChildControls())
        if (auto* child = dynamic_cast<FXWindowsControl*>(control); child && child->Visible()) {
            // A redraw of a parent or of a lower sibling may have drawn it meanwhile.
            if (child->FDrawingPutOff)
                child->Redraw(true);
            // Goes deeper even when the child itself was current, since something inside it may
            // have changed.
            child->DrawPutOffDescendants();
        }
}

void FXWindowsControl::DrawPutOffControls()
{
    // Taking the list out leaves an empty one, so scopes opened while these controls draw collect
    // their own entries.
    std::vector<FXWindowsControl*> controls = std::exchange(PutOffControls, {});
    std::vector<std::pair<std::vector<int>, size_t>> order;
    order.reserve(controls.size());
    // The position in the list goes with each key, so a control destroyed meanwhile is found as
    // null there and not through a stale pointer.
    for (size_t i = 0; i < controls.size(); ++i)
        order.emplace_back(DrawingOrderKey(controls[i]), i);
    std::sort(order.begin(), order.end());
    // Tells the destructor which list to clear entries in. The previous value is put back
    // afterwards, because the drawing of one list can start the drawing of another.
    std::vector<FXWindowsControl*>* outer = std::exchange(DrawingControls, &controls);
    try {
        for (const auto& entry : order) {
            FXWindowsControl* control = controls[entry.second];
            // Gone since, or drawn meanwhile by a parent's or a lower sibling's redraw.
            if (control && control->FDrawingPutOff)
                control->Redraw(true);
        }
    } catch (...) {
        // The list is a local variable, so the thread's pointer to it may not outlive this call,
        // not even on an exception.
        DrawingControls = outer;
        throw;
    }
    DrawingControls = outer;
}

FXDrawingPutOff::FXDrawingPutOff()
{
    // Scopes nest by counting; only the end of the outermost one draws.
    ++PutOffScopes;
}

FXDrawingPutOff::~FXDrawingPutOff()
{
    // Counted down before drawing, so the redraws started below are no longer put off by this
    // scope.
    if (--PutOffScopes > 0)
        return;
    try {
        FXWindowsControl::DrawPutOffControls();
    } catch (...) {
        // A destructor may not throw; the controls left undrawn draw at their next change.
    }
}

// Shows the front picture on the window without painting a new one. At full opacity it is copied
// or filled directly; otherwise background and picture are blended first.
void FXWindowsControl::PresentBuffer()
{
    if (!HandleAllocated())
        return;
    TCanvas* canvas = Canvas();
    if (FBufferedComponent) {
        const std::uint8_t opacity = OpacityByte();
        if (opacity == 255 && FPictureIsColor) {
            const TRect whole = Cl::Graphics::Bounds(0, 0, FPictureSize.cx, FPictureSize.cy);
            FillFromColorPicture(canvas, whole, whole);
        } else if (opacity == 255) {
            canvas->Draw(0, 0, Front(), 255);
        } else {
            // Translucent since its last redraw (which kept no bitmap then).
            MakeColorPictureBitmap();
            // Blended in a bitmap of its own, so the window receives the finished result in one
            // step and never the bare background.
            TBitmap composed(Width(), Height());
            // Drawn at full opacity last time, the control kept no background; its opacity (or a
            // parent's) changed since without a redraw of it.
            if (FBackgroundInBuffer && !FBackgroundIsColor) {
                FBackground->SetSize(std::max(Width(), 0), std::max(Height(), 0));
                TBitmap* background = FBackground.get();
                // Composes what lies behind straight into the background bitmap; the buffers, and
                // with them the picture on show, stay as they are.
                DrawBackground(background, false);
                FBackgroundInBuffer = false;
            }
            // An opaque control keeps no background bitmap: its background is its colour.
            if (FBackgroundIsColor) {
                // The background bitmap has size zero in this case, so drawing it afterwards adds
                // nothing to the colour.
                composed.Canvas()->Brush()->SetColor(Color());
                composed.Canvas()->FillRect(composed.Canvas()->ClipRect());
            }
            composed.Canvas()->Draw(0, 0, FBackground.get());
            // With an opacity byte of 128 about half of the picture covers the background just
            // drawn.
            composed.Canvas()->Draw(0, 0, Front(), opacity);
            canvas->Draw(0, 0, &composed);
        }
    }
    // The line goes onto the window and not into the buffer, so the next presentation without
    // focus removes it. It needs focus that did not come from the mouse, a form showing keyboard
    // cues, and a control that asks for the line.
    if (FAutoFocusLine && Focused() && FHasEnteredTab && !IsDesigning() && KeyboardCuesShown()) {
        UpdateFocusRect();
        TRect line = FFocusRect;
        line.right += 1;
        line.bottom += 1;
        const TColor color = ThemeManager::ThemeManager ? ThemeManager::ThemeManager->SystemColor->ForeGround() : 0;
        const auto pen = Types::MakeGDIPen(Types::MakeGDIColor(color, 255), 2.0f);
        GDI::GDIRoundRect(canvas, Types::MakeRoundRect(line, 8, 8), nullptr, pen.get());
    }
    // During Paint the class library draws these children next anyway, and invalidating them there
    // would cause one paint after another.
    if (!FPresentingInPaint)
        InvalidateGraphicChildren();
    if (FOnPaint)
        FOnPaint(this);
}

// Prepares the back buffer for painting in one of three ways: the plain colour, the surroundings
// composed directly into it, or, for a translucent control, the surroundings in a bitmap that is
// kept and copied over. The two flags record the choice for PresentBuffer.
void FXWindowsControl::DrawBackground(bool ForceNoTransparency)
{
    // What lies behind is not shown: the background is the control's colour alone, filled into the
    // buffer, and the control keeps no bitmap of it.
    if (!IsReading() && (ForceNoTransparency || !FTransparent || !Parent())) {
        FBackground->SetSize(0, 0);
        FBackgroundIsColor = true;
        TCanvas* canvas = Buffer();
        canvas->Brush()->SetColor(Color());
        canvas->FillRect(canvas->ClipRect());
        return;
    }
    if (!IsReading()) {
        FBackgroundIsColor = false;
        // Shown at full opacity the window gets the buffer alone, and the buffer starts with what
        // lies behind: that is composed into it directly, and the control keeps no bitmap of it.
        // Only a translucent control needs the background again when it presents its buffer.
        if (OpacityByte() == 255) {
            FBackground->SetSize(0, 0);
            FBackgroundInBuffer = true;
            TBitmap* back = BackBuffer();
            DrawBackground(back, ForceNoTransparency);
            return;
        }
        FBackgroundInBuffer = false;
        // A bitmap that already has the control's size is reused; the overload below paints over
        // it completely.
        if (FBackground->Width() != Width() || FBackground->Height() != Height())
            FBackground->SetSize(std::max(Width(), 0), std::max(Height(), 0));
    }
    TBitmap* background = FBackground.get();
    DrawBackground(background, ForceNoTransparency);
    Buffer()->Draw(0, 0, background);
}

// Composes from back to front: the control's colour, the parent's picture, then each visible lower
// sibling that overlaps. Coordinates are the parent's until a part is drawn, when they are shifted
// by the corner of the control concerned.
void FXWindowsControl::DrawBackground(TBitmap*& Background, bool ForceNoTransparency)
{
    if (IsReading())
        return;
    TCanvas* canvas = Background->Canvas();
    // Stays visible where nothing else covers it, for instance over the parent's inner margins.
    canvas->Brush()->SetColor(Color());
    canvas->FillRect(canvas->ClipRect());
    TWinControl* parent = Parent();
    if (ForceNoTransparency || !FTransparent || !parent)
        return;

    const TRect bounds = BoundsRect();
    if (auto* fxParent = dynamic_cast<FXWindowsControl*>(parent)) {
        // The parent's buffer covers its whole window, in the same coordinates as this control's
        // bounds; only its client part (inside the inner margins) lies behind children.
        const TRect behind = Intersection(fxParent->ClientRect(), bounds);
        // A parent kept as a colour has no bitmap to copy from, so the same area is filled. For a
        // child at (20,10,120,40) lying wholly in the client area, the destination is
        // (0,0,100,30).
        if (!IsRectEmpty(&behind) && fxParent->FPictureIsColor)
            fxParent->FillFromColorPicture(canvas, Offset(behind, -bounds.left, -bounds.top), behind);
        else if (!IsRectEmpty(&behind))
            canvas->CopyRect(Offset(behind, -bounds.left, -bounds.top), fxParent->Front()->Canvas(), behind);
    } else if (auto* linked = dynamic_cast<Linker::IFXControl*>(parent)) {
        // A parent of another kind has no buffer to copy here; it only tells its background
        // colour.
        canvas->Brush()->SetColor(linked->Background());
        canvas->FillRect(canvas->ClipRect());
    }

    const int ownIndex = ComponentIndex();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        auto* sibling = dynamic_cast<FXWindowsControl*>(parent->Controls(i));
        // Siblings with a higher index lie in front and do not belong to the background; hidden
        // ones show nothing.
        if (!sibling || sibling == this || !sibling->Visible() || sibling->ComponentIndex() >= ownIndex)
            continue;
        const TRect r = sibling->BoundsRect();
        if (!OverlapsStrictly(r, bounds))
            continue;
        const TRect shared = Intersection(r, bounds);
        // The shared area is expressed twice. A sibling at (0,0,50,50) and this control at
        // (30,30,80,80) share (30,30,50,50): that is the source in the sibling, and (0,0,20,20) is
        // the destination here.
        sibling->DrawTo(Offset(shared, -r.left, -r.top), canvas, Offset(shared, -bounds.left, -bounds.top));
    }
}

void FXWindowsControl::DrawTo(TCanvas* ACanvas, const TRect& Destination)
{
    DrawTo(ClientRect(), ACanvas, Destination);
}

// Draws the part Client of this control, children included, onto another canvas. The children have
// to be drawn separately because their pictures are not contained in this control's buffer.
void FXWindowsControl::DrawTo(const TRect& Client, TCanvas* ACanvas, const TRect& Destination)
{
    const TRect client = ClientRect();
    const std::uint8_t opacity = OpacityByte();
    if (FPictureIsColor && opacity == 255) {
        FillFromColorPicture(ACanvas, Destination, Client);
    } else {
        // Copying with opacity needs pixels, so a colour picture is turned into a bitmap first.
        MakeColorPictureBitmap();
        VarHelpers::CopyRectWithOpacity(ACanvas, Destination, Front()->Canvas(), Client, opacity);
    }
    for (TControl* control : GetChildControls()) {
        auto* child = dynamic_cast<FXWindowsControl*>(control);
        if (!child || !child->Visible())
            continue;
        const TRect r = child->BoundsRect();
        if (!OverlapsStrictly(r, Client))
            continue;
        // Only the part of the child that shows through this control's client area and lies in
        // the part asked for, taken from the same place of the child's own picture.
        const TRect shown = Intersection(Intersection(r, client), Client);
        if (IsRectEmpty(&shown))
            continue;
        // The part is moved from its place within Client to the matching place within Destination,
        // since the canvas belongs to another control.
        const TRect destination = Types::TranslateRect(shown, Client, Destination);
        child->DrawTo(Offset(shown, -r.left, -r.top), ACanvas, destination);
    }
}

TColor FXWindowsControl::GetParentBackgroundColor(TColor Default)
{
    // With no parent, or one that does not offer a background, the cast gives null and the
    // caller's default is used.
    if (auto* linked = dynamic_cast<Linker::IFXControl*>(Parent()))
        return linked->Background();
    return Default;
}

// ---- controls above and the redraw list ------------------------------------------------------------

std::vector<TControl*> FXWindowsControl::GetControlsAbove()
{
    // Collects siblings in front that truly overlap. Hidden and opaque ones are included;
    // RunRedrawList sorts those out.
    std::vector<TControl*> result;
    TWinControl* parent = Parent();
    if (!parent)
        return result;
    const TRect bounds = BoundsRect();
    const int ownIndex = ComponentIndex();
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* sibling = parent->Controls(i);
        if (sibling == this || !dynamic_cast<FXWindowsControl*>(sibling))
            continue;
        if (sibling->ComponentIndex() > ownIndex && OverlapsStrictly(sibling->BoundsRect(), bounds))
            result.push_back(sibling);
    }
    return result;
}

std::vector<TControl*> FXWindowsControl::GetChildControls()
{
    // A copy of the list, so callers that redraw or sort do not work on the class library's own
    // order.
    std::vector<TControl*> result;
    result.reserve(static_cast<size_t>(ControlCount()));
    for (int i = 0; i < ControlCount(); ++i)
        result.push_back(Controls(i));
    return result;
}

// Components this control owns, which need not be its children on screen; UpdateTheme uses both
// lists.
std::vector<TComponent*> FXWindowsControl::GetChildComponents()
{
    std::vector<TComponent*> result;
    result.reserve(static_cast<size_t>(ComponentCount()));
    for (int i = 0; i < ComponentCount(); ++i)
        result.push_back(Components(i));
    return result;
}

// Redraws the controls that show something of what lies behind them. Opaque, hidden and empty ones
// are skipped: the first do not depend on their background, the others have nothing to show.
void FXWindowsControl::RunRedrawList(std::vector<TControl*> Controls)
{
    // Lower ones first, because a higher one copies their new pictures. The list is passed by
    // value, so sorting does not disturb the caller.
    SortControlsByIndex(Controls);
    for (TControl* control : Controls) {
        auto* fx = dynamic_cast<FXWindowsControl*>(control);
        if (fx && fx->Transparent() && (fx->Visible() || fx->IsDesigning()) && fx->Width() > 0 && fx->Height() > 0)
            fx->Redraw(false);
    }
}

void FXWindowsControl::RedrawChildren()
{
    RunRedrawList(GetChildControls());
}

void FXWindowsControl::RedrawControlsAbove()
{
    RunRedrawList(GetControlsAbove());
}

// ---- placement ----------------------------------------------------------------------------------------------

void FXWindowsControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared before the base class takes over the new bounds; afterwards the difference could no
    // longer be seen.
    const bool changed = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
    if (changed && !IsReading()) {
        // What lay above the old place must show what is there now.
        std::vector<TControl*> above = GetControlsAbove();
        FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
        // Collected at the old place but redrawn only after the move, when this control no longer
        // lies beneath them. The new place is dealt with by BoundsUpdated.
        RunRedrawList(std::move(above));
    } else {
        FXCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    }
    if (changed)
        BoundsUpdated();
}

// ALeft and ATop push the corner outwards, while AWidth and AHeight are added to the whole size.
// To grow by 2 on each side pass 2, 2, 4, 4: a control at 10,10 sized 100 by 30 becomes 104 by 34
// at 8,8.
void FXWindowsControl::Inflate(int ALeft, int ATop, int AWidth, int AHeight)
{
    SetBounds(Left() - ALeft, Top() - ATop, Width() + AWidth, Height() + AHeight);
}

void FXWindowsControl::CenterInParent()
{
    TWinControl* parent = Parent();
    if (!parent)
        return;
    // Uses the parent's full size, not its client area. Width 100 in a parent of 300 gives left
    // 100; a control of 140 in a parent of 100 gets left -20.
    SetBounds((parent->Width() - Width()) / 2, (parent->Height() - Height()) / 2, Width(), Height());
}

// Creates this window first and then those of the children, down the whole tree of framework
// controls.
void FXWindowsControl::AllocateHandles()
{
    HandleNeeded();
    for (TControl* control : GetChildControls())
        if (auto* child = dynamic_cast<FXWindowsControl*>(control))
            child->AllocateHandles();
}

// Shows the existing picture at once and then lets the class library request a repaint. It paints
// nothing new; a changed appearance needs Redraw.
void FXWindowsControl::Invalidate()
{
    if (IsReading() || !Visible())
        return;
    PresentBuffer();
    FXCustomControl::Invalidate();
}

// ---- theme and scale ----------------------------------------------------------------------------------------

void FXWindowsControl::UpdateTheme(bool UpdateChildren)
{
    UpdateColors();
    UpdateRects();
    // Siblings above are not redrawn from here; a caller that changes a single control has to see
    // to them, as CMEnabledChanged does with its own Redraw.
    Redraw(false);
    if (!UpdateChildren)
        return;
    for (TControl* control : GetChildControls())
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(control))
            themed->UpdateTheme(UpdateChildren);
    // Reaches owned components that are not controls and so do not appear among the children.
    for (TComponent* component : GetChildComponents())
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(component))
            themed->UpdateTheme(UpdateChildren);
}

void FXWindowsControl::ChangeScale(int M, int D, bool isDpiChange)
{
    FXCustomControl::ChangeScale(M, D, isDpiChange);
    // Converted before dividing: 144 over 96 gives 1.5, where whole numbers would give 1.
    ScaleChanged(static_cast<float>(M) / static_cast<float>(D));
    if (isDpiChange) {
        UpdateRects();
        Redraw();
    }
}

// ---- accessibility ---------------------------------------------------------------------------------------------

std::wstring FXWindowsControl::AccessibleCaption()
{
    return Text();
}

std::wstring FXWindowsControl::GetAccessibleName()
{
    return Accessibility::ChooseName(FAccessibleName, AccessibleCaption(), this);
}

long FXWindowsControl::GetAccessibleRole()
{
    // A control that can hold others is announced as a group, as FXContainerWindowsControl is
    // through the style it sets.
    return ControlStyle().Contains(Cl::Controls::TControlStyleItem::csAcceptsControls) ? ROLE_SYSTEM_GROUPING
                                                                                       : ROLE_SYSTEM_CLIENT;
}

long FXWindowsControl::GetAccessibleState()
{
    long state = Accessibility::StandardState(this);
    // Drawn fully transparent, the control is there for the keyboard but not for the eye.
    if (Invisible())
        state |= STATE_SYSTEM_INVISIBLE;
    return state;
}

std::wstring FXWindowsControl::GetAccessibleValue()
{
    return {};
}

std::wstring FXWindowsControl::GetAccessibleDefaultAction()
{
    return {};
}

void FXWindowsControl::DoAccessibleDefaultAction() {}

// The base control has no items, and the item methods below answer accordingly with an empty item,
// no action and -1 for the focus. A control with items has to override them together.
int FXWindowsControl::GetAccessibleItemCount()
{
    return 0;
}

Accessibility::FXAccessibleItem FXWindowsControl::GetAccessibleItem(int Index)
{
    (void)Index;
    return {};
}

void FXWindowsControl::DoAccessibleItemAction(int Index)
{
    (void)Index;
}

int FXWindowsControl::GetAccessibleFocusedItem()
{
    return -1;
}

void FXWindowsControl::NotifyAccessible(DWORD Event, LONG ChildId)
{
    Accessibility::NotifyAccessibleEvent(this, Event, ChildId);
}

// ---- the class library's notifications ---------------------------------------------------------------------

void FXWindowsControl::WndProc(TMessage& Message)
{
    // A request for the accessibility object that is answered here goes no further.
    if (Accessibility::AnswerGetObject(this, Message))
        return;
    FXCustomControl::WndProc(Message);
    // The framework's own messages, both ends of the range included, are passed on to the children
    // after this control has handled them.
    if (Message.Msg >= FX_MESSAGE_FIRST && Message.Msg <= FX_MESSAGE_LAST)
        Broadcast(Message);
}

void FXWindowsControl::CreateWnd()
{
    // The children's windows come with this one's, each child drawing at its creation: drawn once
    // the tree is made, each control is drawn once, over its parent's finished picture.
    FXDrawingPutOff drawOnce;
    FXCustomControl::CreateWnd();
    FCreated = true;
    // The scope above is still open, so this redraw only joins the list; the drawing happens when
    // the scope ends on return.
    ComponentCreated();
}

void FXWindowsControl::Paint()
{
    FXCustomControl::Paint();
    // Tells PresentBuffer that the class library will draw the windowless children itself. It is
    // reset on an exception too, or later presentations would leave those children covered.
    FPresentingInPaint = true;
    try {
        PresentBuffer();
    } catch (...) {
        FPresentingInPaint = false;
        throw;
    }
    FPresentingInPaint = false;
}

void FXWindowsControl::InvalidateGraphicChildren()
{
    // Controls without a window of their own are drawn onto this window by the class library after
    // Paint; a picture presented at any other time covers them until they are drawn again.
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* child = Controls(i);
        if (child->Visible() && !dynamic_cast<Cl::Controls::TWinControl*>(child)) {
            const TRect bounds = child->BoundsRect();
            InvalidateRect(Handle(), &bounds, FALSE);
        }
    }
}

void FXWindowsControl::DblClick()
{
    // Stays set until the button is released, when MouseUp clears it.
    FDoubleClickInProgress = true;
    FXCustomControl::DblClick();
}

void FXWindowsControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FXCustomControl::MouseDown(Button, Shift, X, Y);
    // Only the left button presses, and only from the hover state.
    if (FInteraction == FXControlState::Hover && Button == TMouseButton::mbLeft)
        SetInteractionState(FXControlState::Press);
    if (FInteraction == FXControlState::Press && CanFocus() && !Focused())
        SetFocus();
    // SetFocus above sets this flag again through DoEnter and FocusChanged. Clearing it afterwards
    // keeps the focus line for focus gained by keyboard; moving this before SetFocus would show
    // the line on a click.
    if (FHasEnteredTab) {
        FHasEnteredTab = false;
        if (FAutoFocusLine)
            Redraw();
    }
}

void FXWindowsControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FXCustomControl::MouseUp(Button, Shift, X, Y);
    FDoubleClickInProgress = false;
    // The pointer's leaving, not the release, ends the hover state, so a released control goes
    // back to hovering.
    if (FInteraction == FXControlState::Press)
        SetInteractionState(FXControlState::Hover);
    if (Button == TMouseButton::mbRight)
        OpenPopupMenu(X, Y);
}

void FXWindowsControl::DoEnter()
{
    FXCustomControl::DoEnter();
    FocusChanged(true);
    // The system announces the window's focus itself (Wine as Windows); a control with items says
    // which of them has it.
    const int item = GetAccessibleFocusedItem();
    // Items count from 0 but accessibility child numbers from 1, since 0 stands for the control
    // itself: item 0 is announced as 1. A negative index means there is no such item.
    if (item >= 0)
        NotifyAccessible(EVENT_OBJECT_FOCUS, item + 1);
}

void FXWindowsControl::DoExit()
{
    FXCustomControl::DoExit();
    FocusChanged(false);
}

// With hit testing off, the window reports itself as transparent and the system offers the mouse
// to the window beneath. In the designer the control still takes hits, so that it can be selected.
void FXWindowsControl::WMNCHitTest(TMessage& Message)
{
    if (FHitTest || IsDesigning())
        FXCustomControl::WMNCHitTest(Message);
    else
        Message.Result = HTTRANSPARENT;
}

void FXWindowsControl::WMSize(TMessage& Message)
{
    FXCustomControl::WMSize(Message);
    Sized();
}

void FXWindowsControl::WMMove(TMessage& Message)
{
    FXCustomControl::WMMove(Message);
    Moved();
}

void FXWindowsControl::CMMouseEnter(TMessage& Message)
{
    // Set before the base class runs, so whatever that triggers already finds the new state.
    SetInteractionState(FXControlState::Hover);
    FXCustomControl::CMMouseEnter(Message);
}

void FXWindowsControl::CMMouseLeave(TMessage& Message)
{
    SetInteractionState(FXControlState::None);
    FXCustomControl::CMMouseLeave(Message);
}

void FXWindowsControl::CMEnabledChanged(TMessage& Message)
{
    FXCustomControl::CMEnabledChanged(Message);
    {
        // The state, the colours and the layout all change with it: one new picture, not one per
        // change.
        FXDrawingPutOff drawOnce;
        // Does nothing when the state is already None, which is why the explicit redraw below is
        // still needed.
        SetInteractionState(FXControlState::None);
        if (FBufferedComponent) {
            UpdateTheme(false);
            Redraw();
        }
    }
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

void FXWindowsControl::CMVisibleChanged(TMessage& Message)
{
    // A control first shown now gets its window now, and its creation draws it and its children.
    const bool hadWindow = HandleAllocated();
    FXCustomControl::CMVisibleChanged(Message);
    // Whether a window existed was noted before the base call, which may create it; a newly made
    // window has already been drawn by CreateWnd.
    if (Visible() && !IsDesigning() && hadWindow) {
        // Shown again unchanged, an opaque control keeps its picture and its children theirs, as
        // when it is moved; only what lies above it must show it now, and what changed while it
        // was hidden draws.
        if (PictureStillCurrent())
            RedrawControlsAbove();
        else
            Redraw();
        // Follows this control's own drawing, because the children build on its picture.
        DrawPutOffDescendants();
    }
    NotifyAccessible(Visible() ? EVENT_OBJECT_SHOW : EVENT_OBJECT_HIDE);
}

void FXWindowsControl::CMTextChanged(TMessage& Message)
{
    FXCustomControl::CMTextChanged(Message);
    // The caption is one source of the accessible name, so a new text is announced as a new name.
    // Nothing is redrawn here.
    NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void FXWindowsControl::CMColorChanged(TMessage& Message)
{
    // The control paints its colour into its buffer itself; the class library's repaint would only
    // show the old picture again.
    (void)Message;
}

void FXWindowsControl::CMFontChanged(TMessage& Message)
{
    // The text font is the control's own, which tells FontUpdate when it changes.
    (void)Message;
}

void FXWindowsControl::CNKeyDown(TMessage& Message)
{
    bool canHandle = true;
    // The key handler decides first; the class library sees the key only if CanHandle is still
    // true. The modifier keys are worked out from the message's LParam.
    HandleKeyDown(canHandle, static_cast<WORD>(Message.WParam), Cl::Controls::KeyDataToShiftState(Message.LParam));
    if (canHandle)
        FXCustomControl::CNKeyDown(Message);
}

void FXWindowsControl::CNKeyUp(TMessage& Message)
{
    bool canHandle = true;
    HandleKeyUp(canHandle, static_cast<WORD>(Message.WParam), Cl::Controls::KeyDataToShiftState(Message.LParam));
    if (canHandle)
        FXCustomControl::CNKeyUp(Message);
}

// ---- FXContainerWindowsControl ------------------------------------------------------------------------------

const TClassInfo& FXContainerWindowsControl::StaticClassInfo()
{
    using C = FXContainerWindowsControl;
    // Publishes the padding, which the base control has but does not list among its own
    // properties.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXContainerWindowsControl", &FXWindowsControl::StaticClassInfo())
            .Class(L"PaddingFill", FXSideValues::StaticClassInfo(), &C::PaddingFill, &C::SetPaddingFill)
            .Build();
    return info;
}

FXContainerWindowsControl::FXContainerWindowsControl(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    SetControlStyle(ControlStyle() + Cl::Controls::TControlStyle{Cl::Controls::TControlStyleItem::csAcceptsControls});
    // Containers start opaque, so they neither copy what lies behind them nor redraw when it
    // changes. The redraw this asks for ends at once, as no parent is set yet.
    SetTransparent(false);
}

void FXContainerWindowsControl::Redraw(bool RedrawAbove)
{
    FXWindowsControl::Redraw(RedrawAbove);
}

} // namespace Lumo::Controls
