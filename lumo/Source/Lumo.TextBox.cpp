/*
 * Shows text in a control that can size itself to fit it. Setters store a value and then measure
 * through UpdateAutoSize, lay out through RelayoutIfReady, or do both; PaintBuffer draws the text
 * into the rectangle UpdateRects leaves in TextRect. Wrapped text is measured with the same flags
 * and inner margin it is painted with, so the two have to change together. Size, font, margin and
 * padding notifications also lead to UpdateAutoSize, which ends in SetBounds and relies on an
 * equal-size check to come to rest. FXTextBox adds the published text properties and is the class
 * that forms create.
 */
#include "Lumo.TextBox.h"

#include "Lumo.Graphics.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::TextBox {

using Cl::Controls::TAlign;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TFont;
using Cl::TypInfo::TClassInfoBuilder;
using Types::FXTextFlag;

const TClassInfo& FXCustomTextBox::StaticClassInfo()
{
    using C = FXCustomTextBox;
    // Not marked creatable, unlike FXTextBox below, which builds on this description and is the
    // one registered.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCustomTextBox", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Class(L"Font", TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Boolean(L"HitTest", &C::HitTest, &C::SetHitTest, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, Types::FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, false)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags, Types::FXFocusFlags{})
            .Build();
    return info;
}

FXCustomTextBox::FXCustomTextBox(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    // Agrees with the false default declared for TabStop in StaticClassInfo; the two need to stay
    // equal.
    SetTabStop(false);
    SetAutoFocusLine(true);
    SetBufferedComponent(true);
    FHorzLayout = FXLayout::Beginning;
    FVertLayout = FXLayout::Center;
    FWordWrap = false;
    FAutoSize = true;
    // Created before the text and size are set, so code those calls reach can already use the
    // colour sets.
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    SetText(L"Hello World");
    SetHeight(30);
    SetWidth(180);
}

FXCustomTextBox::~FXCustomTextBox()
{
    FCustomColors.reset();
    FDrawColors.reset();
}

// ---- setters ------------------------------------------------------------------------------------------

void FXCustomTextBox::RelayoutIfReady()
{
    // The rectangles come first because PaintBuffer draws into TextRect. Before the control is
    // ready the call does nothing, and the setters have merely stored their value.
    if (IsReady()) {
        UpdateRects();
        Redraw();
    }
}

void FXCustomTextBox::SetText(const std::wstring& Value)
{
    if (FText == Value)
        return;
    // Taken before FText changes, so the comparison at the end can tell whether the announced name
    // really changed. A name that does not come from the text stays equal and raises no event.
    const std::wstring before = GetAccessibleName();
    FText = Value;
    if (FAutoSize && IsReady())
        UpdateAutoSize();
    // Needed even after UpdateAutoSize, which returns early when the new text measures the same as
    // the old; without this call the old text could stay on screen.
    RelayoutIfReady();
    if (GetAccessibleName() != before)
        NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

long FXCustomTextBox::GetAccessibleRole()
{
    return ROLE_SYSTEM_STATICTEXT;
}

long FXCustomTextBox::GetAccessibleState()
{
    return Controls::FXWindowsControl::GetAccessibleState() | STATE_SYSTEM_READONLY;
}

void FXCustomTextBox::SetAutoSize(bool Value)
{
    if (FAutoSize == Value)
        return;
    FAutoSize = Value;
    // Switching on fits the box to its text at once; switching off keeps the size it has and only
    // lays it out again.
    if (Value && IsReady())
        UpdateAutoSize();
    else
        RelayoutIfReady();
}

void FXCustomTextBox::SetWordWrap(bool Value)
{
    if (FWordWrap == Value)
        return;
    FWordWrap = Value;
    if (FAutoSize && IsReady())
        UpdateAutoSize();
    else
        RelayoutIfReady();
}

void FXCustomTextBox::SetLayoutHorizontal(FXLayout Value)
{
    if (FHorzLayout == Value)
        return;
    FHorzLayout = Value;
    RelayoutIfReady();
}

void FXCustomTextBox::SetLayoutVertical(FXLayout Value)
{
    if (FVertLayout == Value)
        return;
    FVertLayout = Value;
    RelayoutIfReady();
}

void FXCustomTextBox::SetInnerMargin(int Value)
{
    if (FInnerMargin == Value)
        return;
    FInnerMargin = Value;
    RelayoutIfReady();
}

void FXCustomTextBox::SetShowAccelChar(bool Value)
{
    if (FShowAccelChar == Value)
        return;
    FShowAccelChar = Value;
    RelayoutIfReady();
}

void FXCustomTextBox::SetElipsis(bool Value)
{
    if (FElipsis == Value)
        return;
    FElipsis = Value;
    RelayoutIfReady();
}

void FXCustomTextBox::SetUseAccentAsForeground(bool Value)
{
    if (FUseAccentAsForeground == Value)
        return;
    FUseAccentAsForeground = Value;
    // Only the colour changes, so a repaint is enough and the rectangles stay valid.
    if (IsReady())
        Redraw();
}

// ---- layout and painting ------------------------------------------------------------------------------

FXTextFlags FXCustomTextBox::DrawFlags() const
{
    // Used by both PaintBuffer and the wrapped branch of UpdateAutoSize. A flag added for only one
    // of them would make the measured height disagree with the painted lines.
    FXTextFlags flags;
    if (FWordWrap)
        flags += FXTextFlags{FXTextFlag::WordWrap, FXTextFlag::NoClip};
    if (FElipsis)
        flags.Include(FXTextFlag::TrimCutoff);
    if (FShowAccelChar)
        flags.Include(FXTextFlag::ShowAccelChar);
    flags.Include(Types::HorizontalTextFlag(FHorzLayout));
    flags.Include(Types::VerticalTextFlag(FVertLayout));
    return flags;
}

void FXCustomTextBox::UpdateColors()
{
    ThemeManager::LoadControlColors(FDrawColors.get(), FCustomColors.get());
}

void FXCustomTextBox::UpdateRects()
{
    TextRect = ClientRect();
}

void FXCustomTextBox::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    TCanvas* canvas = Buffer();
    // The colour is set after Assign, which copies the whole font and would otherwise overwrite
    // it.
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FUseAccentAsForeground ? FDrawColors->Accent() : FDrawColors->ForeGround());
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    Graphics::DrawTextRect(canvas, TextRect, FText, DrawFlags(), FInnerMargin);
    FXWindowsControl::PaintBuffer();
}

// Measures the text, adds the space around it and resizes the control, leaving alone the sides
// that its alignment dictates. Wrapped text changes only the height; unwrapped text changes both
// sides.
void FXCustomTextBox::UpdateAutoSize()
{
    // Measured on the window's canvas once there is a window; before that a screen-compatible
    // memory canvas measures the same.
    TBitmap scratch(1, 1);
    TCanvas* canvas = HandleAllocated() ? Canvas() : scratch.Canvas();
    // Text is measured with the font selected on the canvas, so the control's font has to be
    // copied there first.
    canvas->Font()->Assign(Font());

    // The difference between these two is the space the control keeps around its content. It is
    // added back below, because SetBounds takes the outer size.
    const TRect whole = AbsoluteRect();
    const TRect content = ContentRect();
    int width;
    int height;
    if (FWordWrap) {
        // Wrapping is measured at the current width, so the width stays: taking the measured
        // block's width instead would let every resize shrink or grow the control again.
        const TRect text = Graphics::GetTextRect(canvas, TextRect, FText, DrawFlags(), FInnerMargin);
        width = Width();
        height = Cl::Graphics::RectHeight(text) + 2 * FInnerMargin +
                 (Cl::Graphics::RectHeight(whole) - Cl::Graphics::RectHeight(content));
    } else {
        // A text 100 wide with an inner margin of 5, in a control 200 wide whose content is 180,
        // gives 100 + 10 + 20 = 130. The draw flags play no part here, so trimming does not reduce
        // the measured width.
        width = canvas->TextWidth(FText) + 2 * FInnerMargin +
                (Cl::Graphics::RectWidth(whole) - Cl::Graphics::RectWidth(content));
        height = canvas->TextHeight(FText) + 2 * FInnerMargin +
                 (Cl::Graphics::RectHeight(whole) - Cl::Graphics::RectHeight(content));
    }

    // An aligned control has some sides set by its parent. Top and bottom keep the current width
    // and take the measured height, left and right do the reverse, and alClient leaves nothing to
    // decide.
    switch (Align()) {
    case TAlign::alTop:
    case TAlign::alBottom:
        width = Width();
        break;
    case TAlign::alLeft:
    case TAlign::alRight:
        height = Height();
        break;
    case TAlign::alClient:
        return;
    case TAlign::alNone:
    case TAlign::alCustom:
        break;
    }
    // This check ends the cycle in which SetBounds leads to Sized and Sized measures again: once
    // the measured size equals the current one, nothing is resized.
    if (width == Width() && height == Height())
        return;
    SetBounds(Left(), Top(), width, height);
}

// ---- notifications ------------------------------------------------------------------------------------

void FXCustomTextBox::Sized()
{
    FXWindowsControl::Sized();
    // No measuring while the form is still being read or before there is a parent, so sizes set in
    // those phases are kept as given.
    if (FAutoSize && !IsReading() && Parent())
        UpdateAutoSize();
}

void FXCustomTextBox::FontUpdate()
{
    if (FAutoSize && !IsReading())
        UpdateAutoSize();
    // Follows the resize so that TextRect matches the final size. The repaint is unconditional
    // because a new font can look different at the same measurements.
    UpdateRects();
    Redraw();
}

void FXCustomTextBox::InnerMarginsUpdated()
{
    FXWindowsControl::InnerMarginsUpdated();
    // New margins can change the gap between outer and content size that UpdateAutoSize adds back,
    // so the box is fitted again after the inherited handling.
    if (FAutoSize)
        UpdateAutoSize();
}

void FXCustomTextBox::PaddingUpdated()
{
    FXWindowsControl::PaddingUpdated();
    // Padding is treated like the margins above: inherited handling first, then a fresh fit.
    if (FAutoSize)
        UpdateAutoSize();
}

// Deliberately skips the inherited handling: PaintBuffer reads no interaction state, so hover and
// press would redraw the same picture.
void FXCustomTextBox::InteractionStateChanged(FXControlState AState)
{
    (void)AState;
}

// ---- FXTextBox ------------------------------------------------------------------------------------------

const TClassInfo& FXTextBox::StaticClassInfo()
{
    using C = FXTextBox;
    // AutoSize, Elipsis and InnerMargin are declared without a default value, unlike the
    // properties around them. A default added here has to match what a newly constructed box
    // holds.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXTextBox", &FXCustomTextBox::StaticClassInfo())
            .String(L"Text", &C::Text, &C::SetText)
            .Boolean(L"UseAccentAsForeground", &C::UseAccentAsForeground, &C::SetUseAccentAsForeground, false)
            .Enumeration(L"LayoutHorizontal", Types::FXLayoutInfo(), &C::LayoutHorizontal, &C::SetLayoutHorizontal,
                         FXLayout::Beginning)
            .Enumeration(L"LayoutVertical", Types::FXLayoutInfo(), &C::LayoutVertical, &C::SetLayoutVertical,
                         FXLayout::Center)
            .Boolean(L"AutoSize", &C::AutoSize, &C::SetAutoSize)
            .Boolean(L"WordWrap", &C::WordWrap, &C::SetWordWrap, false)
            .Boolean(L"ShowAccelChar", &C::ShowAccelChar, &C::SetShowAccelChar, false)
            .Boolean(L"Elipsis", &C::Elipsis, &C::SetElipsis)
            .Integer(L"InnerMargin", &C::InnerMargin, &C::SetInnerMargin)
            .Creatable()
            .Build();
    return info;
}

void RegisterClasses()
{
    // Only the concrete class is registered; FXCustomTextBox is reached through it as the parent
    // description.
    Cl::TypInfo::RegisterClass(FXTextBox::StaticClassInfo());
}

} // namespace Lumo::TextBox
