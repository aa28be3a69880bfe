/*
 * Draws one icon as a square, scaled and aligned inside the control's client area. UpdateColors
 * resolves the colours and UpdateRects places the square; PaintBuffer reads both results and
 * computes neither, so they must be current before it runs. The scale and alignment setters end in
 * LayoutIfReady, while the accent and image setters end in RedrawIfReady. The image also reports
 * its own changes through a handler set in the constructor, and those take the layout route.
 */
#include "Lumo.IconView.h"

#include "Cl.Math.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::IconView {

using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

// A disabled icon is drawn in a neutral gray, whatever the theme.
constexpr TColor DisabledForeground = 0x808080;

// How far a square of Side moves inside Room by the layout.
int LayoutOffset(FXLayout Layout, int Room, int Side)
{
    switch (Layout) {
    case FXLayout::Beginning:
        return 0;
    case FXLayout::Center:
        // In a room of 100 a side of 60 starts at 20. A scale above 1 makes the result negative: a
        // room of 60 and a side of 90 give -15, so the icon overhangs both edges equally.
        return (Room - Side) / 2;
    case FXLayout::Ending:
        return Room - Side;
    }
    return 0;
}

} // namespace

const TClassInfo& FXIconView::StaticClassInfo()
{
    using C = FXIconView;
    // Built on the first call and shared by every later one.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXIconView", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Boolean(L"UseAccentAsForeground", &C::UseAccentAsForeground, &C::SetUseAccentAsForeground, false)
            .Class(L"Image", FXIconSelect::StaticClassInfo(), &C::Image, &C::SetImage)
            // Always stored: the form reader must not leave a designed scale at the constructor's.
            .Float(L"Scale", &C::Scale, &C::SetScale)
            .Enumeration(L"LayoutHorizontal", Types::FXLayoutInfo(), &C::LayoutHorizontal, &C::SetLayoutHorizontal,
                         FXLayout::Center)
            .Enumeration(L"LayoutVertical", Types::FXLayoutInfo(), &C::LayoutVertical, &C::SetLayoutVertical,
                         FXLayout::Center)
            .Class(L"Font", Cl::Graphics::TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, Types::FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags, Types::FXFocusFlags{})
            .Creatable()
            .Build();
    return info;
}

FXIconView::FXIconView(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    FScale = 1.0;
    FImage = std::make_unique<FXIconSelect>(this);
    FImage->SetEnabled(true);
    // The handler captures this, which holds because the control owns the image and frees it in
    // its destructor.
    FImage->SetOnChange([this](Cl::Classes::TObject*) { ImageChanged(); });
    FHorizLayout = FXLayout::Center;
    FVertLayout = FXLayout::Center;
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    // An icon view is a tab stop: where the keyboard puts the focus, the user must see it.
    SetAutoFocusLine(true);
    SetHeight(60);
    SetWidth(60);
}

FXIconView::~FXIconView()
{
    // The image goes before the colour objects, and all three are gone by the time the base
    // destructor runs.
    FImage.reset();
    FCustomColors.reset();
    FDrawColors.reset();
}

// ---- setters ------------------------------------------------------------------------------------------

void FXIconView::SetUseAccentAsForeground(bool Value)
{
    if (Value == FUseAccentAsForeground)
        return;
    FUseAccentAsForeground = Value;
    // The accent switch affects only the colour PaintBuffer picks, so the rectangles stay valid
    // and a repaint is enough.
    RedrawIfReady();
}

void FXIconView::SetImage(FXIconSelect* Value)
{
    FImage->Assign(Value);
    RedrawIfReady();
}

void FXIconView::SetScale(double Value)
{
    if (Value == FScale)
        return;
    FScale = Value;
    LayoutIfReady();
}

void FXIconView::SetLayoutHorizontal(FXLayout Value)
{
    if (Value == FHorizLayout)
        return;
    FHorizLayout = Value;
    LayoutIfReady();
}

void FXIconView::SetLayoutVertical(FXLayout Value)
{
    if (Value == FVertLayout)
        return;
    FVertLayout = Value;
    LayoutIfReady();
}

void FXIconView::ImageChanged()
{
    LayoutIfReady();
}

// ---- colours, layout and painting ------------------------------------------------------------------------

void FXIconView::UpdateColors()
{
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get(), Enabled(), DisabledForeground);
}

// Scales both sides of the client area and keeps the smaller, so the icon stays square. A client
// area of 100 x 60 at scale 0.5 gives 50 and 30, hence a side of 30; centred both ways it moves by
// 35 and 15, and IconRect becomes 35, 15, 65, 45.
void FXIconView::UpdateRects()
{
    using Cl::Math::Round;
    DrawRect = ClientRect();
    IconRect = ClientRect();
    int width = static_cast<int>(Round(RectWidth(DrawRect) * FScale));
    int height = static_cast<int>(Round(RectHeight(DrawRect) * FScale));
    if (height < width)
        width = height;
    else
        height = width;
    // The square is sized at the client area's top-left corner first, because the offsets below
    // are distances from that corner.
    IconRect.right = IconRect.left + width;
    IconRect.bottom = IconRect.top + height;
    OffsetRect(&IconRect, LayoutOffset(FHorizLayout, RectWidth(DrawRect), width),
               LayoutOffset(FVertLayout, RectHeight(DrawRect), height));
}

void FXIconView::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    Cl::Graphics::TCanvas* canvas = Buffer();
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    // DrawIcon gets only the canvas and the rectangle, so the chosen colour travels in the
    // canvas's font.
    canvas->Font()->SetColor(FUseAccentAsForeground ? FDrawColors->Accent() : FDrawColors->ForeGround());
    FImage->DrawIcon(canvas, IconRect);
    // The base paints last, so anything it adds lies over the icon.
    FXWindowsControl::PaintBuffer();
}

void FXIconView::ScaleChanged(float Scaling)
{
    UpdateRects();
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXIconView::InteractionStateChanged(FXControlState AState)
{
    FXWindowsControl::InteractionStateChanged(AState);
    Redraw();
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXIconView::StaticClassInfo());
}

} // namespace Lumo::IconView
