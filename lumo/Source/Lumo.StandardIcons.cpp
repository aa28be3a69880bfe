/*
 * Paints a message symbol as a filled disc with a glyph on top, which is stroked, typed as a
 * letter or filled as a polygon. The setters store a value and ask for a new layout, UpdateColors
 * fills the colour set that painting reads, and PaintBuffer then draws the background, the disc in
 * the colour DiscColor picks and the glyph from DrawSymbol. Stroke width, font size and glyph
 * points are worked out afresh from the content rectangle at every paint, so no cached geometry
 * has to be kept in step. SetBounds and SetProportional together keep the control square while it
 * is proportional.
 */
#include "Lumo.StandardIcons.h"

#include "Cl.Math.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>
#include <array>

namespace Lumo::StandardIcons {

using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TBrushStyle;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TPenStyle;
using Cl::Graphics::TPoint;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

// Fixed disc colours that do not follow the theme; DiscColor uses them only while the accent
// colour is off.
constexpr TColor CheckmarkDisc = 0x5FCB6C;
constexpr TColor ErrorDisc = 0xA499FF;
constexpr TColor QuestionDisc = 0xD6C5B0;
constexpr TColor WarningDisc = 0x00E1FC;

// Drops the fraction instead of rounding, so 60 / 4.9 = 12.24 becomes 12.
int Truncated(double Value)
{
    return static_cast<int>(Cl::Math::Trunc(Value));
}

} // namespace

const TClassInfo& FXStandardIcon::StaticClassInfo()
{
    using C = FXStandardIcon;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXStandardIcon", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Class(L"PaddingFill", Classes::FXSideValues::StaticClassInfo(), &C::PaddingFill, &C::SetPaddingFill)
            .Boolean(L"Proportional", &C::Proportional, &C::SetProportional, true)
            .Boolean(L"UseAccentColor", &C::UseAccentColor, &C::SetUseAccentColor, false)
            // Both always stored: their defaults are set by the constructor, not by the class.
            .Enumeration(L"SelectedIcon", Types::FXStandardIconTypeInfo(), &C::SelectedIcon, &C::SetSelectedIcon)
            .Integer(L"PenWidth", &C::PenWidth, &C::SetPenWidth)
            .Creatable()
            .Build();
    return info;
}

FXStandardIcon::FXStandardIcon(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    FProportional = true;
    FIcon = FXStandardIconType::Checkmark;
    FPenWidth = 10;
    FUseAccentColor = false;
    // Both colour sets exist before the first size change below, so code that a resize reaches can
    // already use them.
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXColorSet>();
    SetWidth(60);
    SetHeight(60);
}

FXStandardIcon::~FXStandardIcon()
{
    FCustomColors.reset();
    FDrawColors.reset();
}

// ---- setters ------------------------------------------------------------------------------------------

void FXStandardIcon::SetSelectedIcon(FXStandardIconType Value)
{
    // Setting the value already held costs no layout pass; the other setters follow the same
    // pattern.
    if (Value == FIcon)
        return;
    FIcon = Value;
    LayoutIfReady();
}

void FXStandardIcon::SetPenWidth(int Value)
{
    if (Value == FPenWidth)
        return;
    FPenWidth = Value;
    LayoutIfReady();
}

void FXStandardIcon::SetUseAccentColor(bool Value)
{
    if (Value == FUseAccentColor)
        return;
    FUseAccentColor = Value;
    LayoutIfReady();
}

void FXStandardIcon::SetProportional(bool Value)
{
    if (Value == FProportional)
        return;
    // Squares the control by giving the height the width's value, so 80 by 60 becomes 80 by 80.
    // The inherited SetBounds is called directly, so the override's own rule for picking the
    // leading side plays no part.
    if (Value && Height() != Width())
        FXWindowsControl::SetBounds(Left(), Top(), Width(), Width());
    FProportional = Value;
    UpdateRects();
    LayoutIfReady();
}

void FXStandardIcon::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // A changed width wins over a changed height. Starting at 60 by 60, a request for 80 by 70
    // gives 80 by 80, while 60 by 90 gives 90 by 90 because only the height differs. A pure move
    // changes neither side and passes through untouched.
    if (FProportional) {
        if (AWidth != Width())
            AHeight = AWidth;
        else if (AHeight != Height())
            AWidth = AHeight;
    }
    FXWindowsControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

// ---- colours, layout and painting ------------------------------------------------------------------------

void FXStandardIcon::UpdateColors()
{
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get());
}

void FXStandardIcon::UpdateRects()
{
    DrawRect = ClientRect();
    MainRect = ContentRect();
}

// The accent test comes before the switch, so with the accent on even None yields a colour, and
// PaintBuffer then draws a bare disc without a symbol.
TColor FXStandardIcon::DiscColor() const
{
    if (FUseAccentColor)
        return FDrawColors->Accent();
    switch (FIcon) {
    case FXStandardIconType::None:
        return Cl::Graphics::clNone;
    case FXStandardIconType::Checkmark:
        return CheckmarkDisc;
    case FXStandardIconType::Error:
        return ErrorDisc;
    case FXStandardIconType::Question:
    case FXStandardIconType::Information:
        return QuestionDisc;
    case FXStandardIconType::Warning:
    case FXStandardIconType::Star:
        return WarningDisc;
    }
    // Reached only if FIcon holds a value outside the enumerators above; PaintBuffer then stops
    // after the background.
    return Cl::Graphics::clNone;
}

int FXStandardIcon::StrokeWidth()
{
    // FPenWidth is a percentage of the content width: 60 pixels at 10 give a stroke of 6.
    // Multiplying first matters in integer arithmetic, since 60 / 100 alone would already be 0.
    // The remainder is dropped, so 45 at 10 gives 4.
    return RectWidth(ContentRect()) * FPenWidth / 100;
}

void FXStandardIcon::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    const TColor disc = DiscColor();
    // With no disc colour only the background is left; neither the symbol nor the inherited
    // painting step runs.
    if (disc == Cl::Graphics::clNone)
        return;
    const auto brush = Types::MakeGDIBrush(Types::MakeGDIColor(disc, 255));
    // The disc fills the client rectangle while DrawSymbol measures from the content rectangle, so
    // where the two differ only the symbol shrinks.
    GDI::GDICircle(Buffer(), DrawRect, brush.get(), nullptr);
    DrawSymbol();
    FXWindowsControl::PaintBuffer();
}

void FXStandardIcon::DrawSymbol()
{
    const TRect content = ContentRect();
    const int W = RectWidth(content);
    const int H = RectHeight(content);
    const int L = content.left;
    const int T = content.top;
    TCanvas* canvas = Buffer();
    canvas->Pen()->SetStyle(TPenStyle::psSolid);
    canvas->Pen()->SetColor(FDrawColors->ForeGround());
    canvas->Pen()->SetWidth(StrokeWidth());
    canvas->Font()->SetName(L"Calibri");
    canvas->Font()->SetStyle({Cl::Graphics::TFontStyle::fsBold});
    canvas->Font()->SetColor(FDrawColors->ForeGround());
    // The smaller side sets the letter size so that it also fits a control that is not square; 60
    // by 60 gives 33.
    canvas->Font()->SetSize(Truncated(std::min(W, H) / 1.8));
    canvas->Brush()->SetStyle(TBrushStyle::bsClear);

    const auto text = [&](const wchar_t* Symbol) {
        const Cl::Graphics::TSize size = canvas->TextExtent(Symbol);
        canvas->TextOut(W / 2 - size.cx / 2, H / 2 - size.cy / 2, Symbol);
    };
    switch (FIcon) {
    case FXStandardIconType::None:
        break;
    case FXStandardIconType::Checkmark: {
        // The short arm runs down to the low point and the long arm up to the right. Content of 60
        // by 60 at the origin gives (12,31), (24,42) and (44,16).
        const std::array<TPoint, 3> points{TPoint{L + Truncated(W / 4.9), T + Truncated(H / 1.9)},
                                           TPoint{L + Truncated(W / 2.5), T + Truncated(H / 1.4)},
                                           TPoint{L + Truncated(W / 1.35), T + Truncated(H / 3.6)}};
        canvas->Polyline(points);
        break;
    }
    case FXStandardIconType::Error:
        // Two diagonals across the middle third of the content; at 60 by 60 they run between 20
        // and 40 on both axes.
        canvas->MoveTo(L + Truncated(W / 3.0), T + Truncated(H / 3.0));
        canvas->LineTo(L + Truncated(W - W / 3.0), T + Truncated(H - H / 3.0));
        canvas->MoveTo(L + Truncated(W - W / 3.0), T + Truncated(H / 3.0));
        canvas->LineTo(L + Truncated(W / 3.0), T + Truncated(H - H / 3.0));
        break;
    case FXStandardIconType::Question:
        text(L"?");
        break;
    case FXStandardIconType::Information:
        text(L"i");
        break;
    case FXStandardIconType::Warning:
        text(L"!");
        break;
    case FXStandardIconType::Star: {
        // The corners of a regular pentagon with side S, starting at the top: 0.809 and 0.588 are
        // the cosine and sine of 36 degrees, and 3.078 / 2 is the pentagon's height in sides. For
        // 60 by 60, S is 26, e 21, f 15 and g 40, giving (30,8), (9,23), (17,48), (43,48) and
        // (51,23).
        const int X = W / 2;
        const int Y = static_cast<int>(Cl::Math::Round(H / 7.5));
        const int S = Truncated(W / 2.25);
        const int e = Truncated(S * 0.809);
        const int f = Truncated(S * 0.588);
        const int g = Truncated(S * 3.078 / 2);
        const TPoint P0{X, Y}, P1{X - e, Y + f}, P2{X - S / 2, Y + g}, P3{X + S / 2, Y + g}, P4{X + e, Y + f};
        // Joins every second corner of the pentagon, which turns its outline into a five-pointed
        // star; listing the corners in sequence would draw the pentagon itself.
        const std::array<TPoint, 6> outline{P0, P2, P4, P1, P3, P0};
        // Non-zero winding fills the pentagon in the middle of the star as well.
        const HDC dc = canvas->Handle();
        const int previousMode = SetPolyFillMode(dc, WINDING);
        canvas->Brush()->SetStyle(TBrushStyle::bsSolid);
        canvas->Brush()->SetColor(FDrawColors->ForeGround());
        // The star is filled without an outline, so the pen width has no effect on it.
        canvas->Pen()->SetStyle(TPenStyle::psClear);
        canvas->Polygon(outline);
        // The fill mode belongs to the device context, so it is put back for whatever draws on
        // this buffer next; the pen and brush styles return to those set at the top of the method.
        SetPolyFillMode(canvas->Handle(), previousMode);
        canvas->Pen()->SetStyle(TPenStyle::psSolid);
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        break;
    }
    }
}

void FXStandardIcon::InteractionStateChanged(FXControlState AState)
{
    (void)AState;
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXStandardIcon::StaticClassInfo());
}

} // namespace Lumo::StandardIcons
