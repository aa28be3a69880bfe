/*
 * Implements a check box whose look is rebuilt from three cached results: UpdateColors fills the
 * palettes, UpdateRects places box, image and caption, and PaintBuffer draws from both. Property
 * setters store a value and then ask for a new layout or just a redraw. Clicks and keys go through
 * Toggle, which picks the next state and hands it to SetState, where the change is announced and
 * the mark's animation is started. From then on the clock timer moves FAnimationStatus from 0 to
 * 100, and each tick asks for a repaint that shows a little more of the mark.
 */
#include "Lumo.Checkbox.h"

#include "Cl.Math.h"
#include "Lumo.GDI.h"
#include "Lumo.Graphics.h"
#include "Lumo.ThemeManager.h"

namespace Lumo::Checkbox {

using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TBrushStyle;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TTextFormats;
using Cl::TypInfo::TClassInfoBuilder;
using Colors::ChangeColorLight;
using ThemeManager::ThemeManager;
using Types::FXTextFlag;
using Types::MakeGDIColor;

using Cl::Math::RoundInt;

namespace {

// These code points lie in Unicode's private use area, so they show the intended shapes only while
// an icon font is selected on the canvas.
constexpr wchar_t EmptyBoxGlyph = L'\uE003';
constexpr wchar_t CheckedBoxGlyph = L'\uE005';
constexpr wchar_t FilledBoxGlyph = L'\uE73B';
constexpr wchar_t GrayedMarkGlyph = L'\uE73C';
constexpr TColor DisabledGray = 0x808080;
constexpr float MarkPenWidth = 1.8f;

// Drops the fraction of the check mark's offsets: 32 / 6.0 = 5.33 becomes 5.
int TruncInt(double Value)
{
    return static_cast<int>(Cl::Math::Trunc(Value));
}

// The caller selects the icon font and its colour first; this only centres one glyph in the
// rectangle.
void DrawGlyph(TCanvas* Canvas, const RECT& Rect, wchar_t Glyph)
{
    // TextRect gets a local copy, so the caller's rectangle, often the IconRect field, cannot be
    // altered by the call.
    RECT rect = Rect;
    Canvas->TextRect(rect, std::wstring(1, Glyph),
                     {TTextFormats::tfCenter, TTextFormats::tfVerticalCenter, TTextFormats::tfSingleLine});
}

} // namespace

const TClassInfo& FXCheckBox::StaticClassInfo()
{
    using C = FXCheckBox;
    // Built once, on the first call, and shared by all boxes. Defaults such as 6 for TextSpacing
    // and true for WordWrap repeat what the constructor sets, so a change to one needs the same
    // change in the other.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCheckBox", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", Colors::FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Class(L"IconFont", TFont::StaticClassInfo(), &C::IconFont, &C::SetIconFont)
            .Boolean(L"AllowGrayed", &C::AllowGrayed, &C::SetAllowGrayed, false)
            .Enumeration(L"State", Types::FXCheckBoxStateInfo(), &C::State, &C::SetState, FXCheckBoxState::Unchecked)
            .Integer(L"TextSpacing", &C::TextSpacing, &C::SetTextSpacing, 6)
            .Boolean(L"Checked", &C::Checked, &C::SetChecked, false)
            .Method(L"OnChange", &C::OnChange, &C::SetOnChange)
            .Method(L"OnChangeValue", &C::OnChangeValue, &C::SetOnChangeValue)
            // The declared default is True although a new box starts with False: as the form
            // format has it, a True is only kept when the description says so in another way.
            .Boolean(L"AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, true)
            // No stored default: a new box's caption is the constructor's, and a description
            // keeps whatever caption a box has, "Checkbox" included.
            .String(L"Text", &C::Text, &C::SetText)
            .Boolean(L"WordWrap", &C::WordWrap, &C::SetWordWrap, true)
            .Class(L"Image", FXIconSelect::StaticClassInfo(), &C::Image, &C::SetImage)
            .Float(L"ImageScale", &C::ImageScale, &C::SetImageScale)
            .Enumeration(L"Layout", Types::FXDrawLayoutInfo(), &C::Layout, &C::SetLayout, FXDrawLayout::Left)
            .Boolean(L"AnimationEnabled", &C::AnimationEnabled, &C::SetAnimationEnabled, true)
            .Class(L"Font", TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, Types::FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags, Types::FXFocusFlags{})
            .Creatable()
            .Build();
    return info;
}

FXCheckBox::FXCheckBox(TComponent* AOwner) : Controls::FXWindowsControl(AOwner)
{
    FIconFont = std::make_unique<TFont>();
    FIconFont->SetName(ThemeManager->IconFont());
    FIconFont->SetSize(16);
    FAnimationEnabled = true;
    FAnimateTimer = std::make_unique<ClockTimer::FXClockTimer>();
    // With an interval of 1 ms, practically each look the timer takes at the clock counts as a
    // tick, so the pace of the animation is set by how often it looks.
    FAnimateTimer->SetInterval(1);
    // Capturing this is sound because the box owns the timer, and the timer leaves the list of
    // running timers when it is destroyed.
    FAnimateTimer->SetOnTimer([this] { AnimationTick(); });
    FAllowGrayed = false;
    FState = FXCheckBoxState::Unchecked;
    FTextSpacing = 6;
    FAutomaticMouseCursor = false;
    SetAutoFocusLine(true);
    SetBufferedComponent(true);
    FWordWrap = true;
    FImage = std::make_unique<FXIconSelect>(this);
    // The image can be edited through Image() without passing SetImage. Switching it on or off
    // changes where the caption starts, so its own change notice has to lead to a new layout.
    FImage->SetOnChange([this](Cl::Classes::TObject*) { LayoutIfReady(); });
    FImageScale = 1.5f;
    FCustomColors = std::make_unique<Colors::FXColorSets>(this, false);
    FIconAccentColors = std::make_unique<Colors::FXSingleColorStateSet>(this);
    FDrawColors = std::make_unique<Colors::FXCompleteColorSet>(this);
    FText = L"Checkbox";
    // The size comes last: by now the fonts, the image and the colour sets that UpdateRects and
    // UpdateColors dereference all exist.
    SetHeight(30);
    SetWidth(180);
}

FXCheckBox::~FXCheckBox() = default;

TColor FXCheckBox::Background()
{
    return FDrawColors->BackGround();
}

// ---- setters -----------------------------------------------------------------------------------------

void FXCheckBox::SetAllowGrayed(bool Value)
{
    if (Value == FAllowGrayed)
        return;
    // The flag steers Toggle's cycle but does not restrict SetState, which accepts Grayed either
    // way. Clearing it turns a grayed box into an unchecked one; setting it leaves the state
    // alone.
    FAllowGrayed = Value;
    // Quietly: no event and no mark being drawn.
    if (!Value && FState == FXCheckBoxState::Grayed)
        FState = FXCheckBoxState::Unchecked;
    LayoutIfReady();
}

void FXCheckBox::SetState(FXCheckBoxState Value)
{
    if (Value == FState)
        return;
    // Only the step from unchecked to checked is drawn stroke by stroke. Grayed to checked, a box
    // in the designer and a state read from a form description show the finished mark at once.
    const bool draws = FState == FXCheckBoxState::Unchecked && Value == FXCheckBoxState::Checked && FAnimationEnabled &&
                       !ThemeManager->Designing() && !IsReading();
    if (draws) {
        FAnimationStatus = 0;
        FAnimateTimer->SetEnabled(true);
    } else {
        // A timer still running from an interrupted animation is not stopped here. Its next tick
        // takes 100 to 105, which AnimationTick cuts back to 100 before it switches the timer off.
        FAnimationStatus = 100;
    }
    // The state is stored before anyone is told, so accessibility clients and the OnChangeValue
    // handler already read the new value.
    FState = Value;
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
    if (FOnChangeValue)
        FOnChangeValue(this);
    RedrawIfReady();
}

void FXCheckBox::SetTextSpacing(int Value)
{
    if (Value == FTextSpacing)
        return;
    FTextSpacing = Value;
    LayoutIfReady();
}

void FXCheckBox::SetText(const std::wstring& Value)
{
    if (Value == FText)
        return;
    // The name has to be read before FText changes. Comparing the accessible name, not the
    // caption, means a name notice goes out only when what a screen reader would read has really
    // changed.
    const std::wstring before = GetAccessibleName();
    FText = Value;
    LayoutIfReady();
    if (GetAccessibleName() != before)
        NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

void FXCheckBox::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    LayoutIfReady();
}

void FXCheckBox::SetImage(FXIconSelect* Value)
{
    if (Value == FImage.get())
        return;
    // The contents are copied into the box's own object, so a pointer obtained from Image() stays
    // valid.
    FImage->Assign(Value);
    LayoutIfReady();
}

void FXCheckBox::SetImageScale(float Value)
{
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    LayoutIfReady();
}

void FXCheckBox::SetLayout(FXDrawLayout Value)
{
    if (Value == FLayout)
        return;
    FLayout = Value;
    LayoutIfReady();
}

// ---- colours and layout ------------------------------------------------------------------------------

void FXCheckBox::UpdateColors()
{
    // Starting from the theme's palette on each pass wipes what the last one left behind, such as
    // the gray foreground of a box that has since been enabled.
    Colors::CopyPalette(ThemeManager->SystemColor.get(), FDrawColors.get());
    if (Enabled()) {
        // Custom colours are applied to an enabled box only; a disabled one keeps the theme's
        // palette with gray for foreground and accent.
        if (FCustomColors->Enabled())
            FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager->DarkTheme());
        const TColor accent = FDrawColors->Accent();
        FIconAccentColors->LoadColors(accent, ChangeColorLight(accent, 25), ChangeColorLight(accent, -25));
    } else {
        // In high contrast mode the gray comes from the high contrast palette instead of the fixed
        // constant.
        const TColor gray = ThemeManager->HighContrast() ? ThemeManager->HighContrastColors().GrayText : DisabledGray;
        FIconAccentColors->LoadColors(gray, ChangeColorLight(gray, 25), ChangeColorLight(gray, -25));
        FDrawColors->SetForeGround(gray);
    }
}

void FXCheckBox::SelectIconFont(TCanvas* Canvas)
{
    // Assign copies the whole font, so the resolved face name must be set after it or it would be
    // overwritten. Callers choose the colour afterwards.
    Canvas->Font()->Assign(FIconFont.get());
    Canvas->Font()->SetName(ThemeManager->ResolveIconFont(FIconFont->Name()));
}

void FXCheckBox::UpdateRects()
{
    TCanvas* canvas = Buffer();
    SelectIconFont(canvas);
    // The box's size is measured, not fixed: b is the glyph's width in the icon font, which
    // therefore has to be selected first. For the image the control's own font is then selected,
    // and a becomes its text height times the scale, for example 16 * 1.5 = 24.
    const int b = canvas->TextWidth(std::wstring(1, EmptyBoxGlyph));
    int a = 0;
    if (FImage->Enabled()) {
        canvas->Font()->Assign(Font());
        a = RoundInt(canvas->TextHeight(L"ABC...") * static_cast<double>(FImageScale));
    }
    const int s = FTextSpacing;
    const RECT d = ClientRect();
    DrawRect = d;

    switch (FLayout) {
    case FXDrawLayout::Left:
        // The glyph is centred in its area, so the extra 2 * s leaves one spacing on either side.
        // With b = 20, s = 6 and a client area of 180 by 30, the box area spans 0 to 32 and the
        // caption 38 to 180.
        IconRect = RECT{d.left, d.top, d.left + b + 2 * s, d.bottom};
        TextRect = RECT{IconRect.right + s, d.top, d.right, d.bottom};
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Right:
        // With the same numbers the box area spans 154 to 180 and the caption ends at 142, two
        // spacings before it.
        IconRect = RECT{d.right - b - s, d.top, d.right, d.bottom};
        TextRect = RECT{d.left, d.top, IconRect.left - 2 * s, d.bottom};
        FTextLayout = FXLayout::Beginning;
        break;
    case FXDrawLayout::Top: {
        // The icon row and the text are placed from the control's own top edge.
        const int left = d.left + (RectWidth(d) - b) / 2;
        IconRect = RECT{left, d.top, left + b, d.top + b};
        TextRect = RECT{d.left, b + 3 * s, d.right, d.bottom};
        FTextLayout = FXLayout::Center;
        break;
    }
    case FXDrawLayout::Bottom: {
        const int left = d.left + (RectWidth(d) - b) / 2;
        IconRect = RECT{left, d.bottom - b, left + b, d.bottom};
        TextRect = RECT{d.left, d.top, d.right, d.bottom - b + 2 * s};
        FTextLayout = FXLayout::Center;
        break;
    }
    }

    // The image takes its room from the start of the caption's area, so this must follow the
    // switch. In the Left example with a = 24, the image spans 38 to 62 and the caption then
    // begins at 68. With the box above or below, the image is a strip of height a over the
    // caption.
    if (FImage->Enabled()) {
        if (FLayout == FXDrawLayout::Left || FLayout == FXDrawLayout::Right) {
            ImageRect = RECT{TextRect.left, d.top, TextRect.left + a, d.bottom};
            TextRect.left = ImageRect.right + s;
        } else {
            ImageRect = RECT{d.left, TextRect.top, d.right, TextRect.top + a};
            TextRect.top = ImageRect.bottom + s;
        }
    }
}

// ---- painting ----------------------------------------------------------------------------------------

void FXCheckBox::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    TCanvas* canvas = Buffer();

    canvas->Brush()->SetStyle(TBrushStyle::bsClear);
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FDrawColors->ForeGround());
    Types::FXTextFlags flags{FXTextFlag::VerticalCenter};
    flags.Include(Types::HorizontalTextFlag(FTextLayout));
    if (FWordWrap)
        flags.Include(FXTextFlag::WordWrap);
    Graphics::DrawTextRect(canvas, TextRect, FText, flags, 0);

    // The caption was drawn in the control's font; from here on the canvas holds the icon font,
    // which the glyph calls below rely on.
    SelectIconFont(canvas);
    const TColor boxColor = FIconAccentColors->GetColor(InteractionState());
    canvas->Font()->SetColor(boxColor);
    if (FImage->Enabled())
        FImage->DrawIcon(canvas, ImageRect);

    switch (FState) {
    case FXCheckBoxState::Unchecked:
        // An unchecked box is outlined in the text colour; the accent shade picked by the
        // interaction state is used for the other two states.
        canvas->Font()->SetColor(FDrawColors->ForeGround());
        DrawGlyph(canvas, IconRect, EmptyBoxGlyph);
        break;
    case FXCheckBoxState::Grayed:
        DrawGlyph(canvas, IconRect, EmptyBoxGlyph);
        DrawGlyph(canvas, IconRect, FilledBoxGlyph);
        // The bar itself does not move. The flag merely chooses between a drawn line and a glyph.
        // For an area 32 wide starting at 0, 0.3 * 32 rounds to 10, so the line runs from x = 10
        // to 21.
        if (FAnimationEnabled) {
            const int width = RectWidth(IconRect);
            const int y = IconRect.top + RectHeight(IconRect) / 2;
            const auto pen = Types::MakeGDIPen(MakeGDIColor(FDrawColors->BackGround(), 255), MarkPenWidth);
            GDI::GDILine(canvas,
                         Types::MakeLine(POINT{IconRect.left + RoundInt(0.3 * width), y},
                                         POINT{IconRect.right - RoundInt(0.3 * width) - 1, y}),
                         pen.get());
        } else {
            canvas->Font()->SetColor(FDrawColors->BackGround());
            DrawGlyph(canvas, IconRect, GrayedMarkGlyph);
        }
        break;
    case FXCheckBoxState::Checked:
        if (FAnimationEnabled) {
            DrawGlyph(canvas, IconRect, EmptyBoxGlyph);
            // This enlarges the canvas's font only; FIconFont is untouched, and the next
            // SelectIconFont restores the size.
            canvas->Font()->SetSize(canvas->Font()->Size() + 1);
            DrawGlyph(canvas, IconRect, FilledBoxGlyph);

            // The mark is laid out in a square around the box's centre.
            const int w = RectWidth(IconRect);
            // The square is written back to the IconRect field, so MouseMove and IconArea see it
            // too. Painting again does not shift it, since height then equals width and the
            // correction is 0. An area of 32 by 30 at the origin becomes top -1, bottom 31.
            IconRect.top += RectHeight(IconRect) / 2 - w / 2;
            IconRect.bottom = IconRect.top + w;
            const int h = w;
            const int cx = IconRect.left + w / 2;
            const int cy = IconRect.top + h / 2;
            // For that square the centre is (16, 15), which gives p1 = (11, 14), p2 = (14, 18) and
            // p3 = (21, 11): a short stroke down, then a longer one up.
            const POINT p1{cx - TruncInt(w / 6.0), cy - TruncInt(h / 18.0)};
            const POINT p2{cx - TruncInt(w / 12.0), cy + TruncInt(h / 10.0)};
            const POINT p3{cx + TruncInt(w / 6.0), cy - TruncInt(h / 7.0)};
            const auto pen = Types::MakeGDIPen(MakeGDIColor(FDrawColors->BackGround(), 255), MarkPenWidth);
            Types::FXLine first = Types::MakeLine(p1, p2);
            // The first half of the progress belongs to the short stroke and the second half to
            // the long one. At 25 half of the first is drawn; at 75 the first is complete and the
            // second is half done.
            if (FAnimationStatus <= 50) {
                first.SetPercent(FAnimationStatus / 50.0 * 100);
                GDI::GDILine(canvas, first, pen.get());
            } else {
                GDI::GDILine(canvas, first, pen.get());
                Types::FXLine second = Types::MakeLine(p2, p3);
                second.SetPercent((FAnimationStatus - 50) / 50.0 * 100);
                GDI::GDILine(canvas, second, pen.get());
            }
        } else {
            DrawGlyph(canvas, IconRect, CheckedBoxGlyph);
        }
        break;
    }

    // The inherited painting runs last, so whatever it draws lies over the box and the caption.
    Controls::FXWindowsControl::PaintBuffer();
}

// ---- behaviour ---------------------------------------------------------------------------------------

void FXCheckBox::AnimationTick()
{
    // Steps of 5 take a new mark from 0 to 100 in 20 ticks. The limit also stops the timer, so an
    // idle box causes no repaints.
    FAnimationStatus += 5;
    if (FAnimationStatus >= 100) {
        FAnimationStatus = 100;
        FAnimateTimer->SetEnabled(false);
    }
    RedrawIfReady();
}

void FXCheckBox::Toggle()
{
    // With grayed allowed the cycle is unchecked, checked, grayed, unchecked; otherwise grayed is
    // skipped.
    switch (FState) {
    case FXCheckBoxState::Checked:
        SetState(FAllowGrayed ? FXCheckBoxState::Grayed : FXCheckBoxState::Unchecked);
        break;
    case FXCheckBoxState::Unchecked:
        SetState(FXCheckBoxState::Checked);
        break;
    case FXCheckBoxState::Grayed:
        SetState(FXCheckBoxState::Unchecked);
        break;
    }
    // OnChange follows the OnChangeValue raised inside SetState. A state set directly by code
    // raises only OnChangeValue.
    if (FOnChange)
        FOnChange(this);
}

void FXCheckBox::Click()
{
    Controls::FXWindowsControl::Click();
    // Enabled is asked after the inherited click, so a box that gets disabled during that click
    // keeps its state.
    if (Enabled())
        Toggle();
}

long FXCheckBox::GetAccessibleRole()
{
    return ROLE_SYSTEM_CHECKBUTTON;
}

long FXCheckBox::GetAccessibleState()
{
    // A grayed box is reported as mixed and not as checked, although Checked() returns true for
    // it.
    long state = Controls::FXWindowsControl::GetAccessibleState();
    if (FState == FXCheckBoxState::Checked)
        state |= STATE_SYSTEM_CHECKED;
    else if (FState == FXCheckBoxState::Grayed)
        state |= STATE_SYSTEM_MIXED;
    return state;
}

std::wstring FXCheckBox::GetAccessibleDefaultAction()
{
    // What a click does next: an unchecked box becomes checked, every other leaves the checked state.
    return FState == FXCheckBoxState::Unchecked ? L"Check" : L"Uncheck";
}

void FXCheckBox::DoAccessibleDefaultAction()
{
    // Going through Click gives assistive tools the same enabled test and the same events as a
    // mouse click.
    Click();
}

void FXCheckBox::KeyPress(wchar_t& Key)
{
    Controls::FXWindowsControl::KeyPress(Key);
    // The inherited handler receives Key by reference and runs first, so a key it replaces no
    // longer toggles the box. Toggle is called directly, without the inherited Click.
    if (Key == L'\r' || Key == L' ')
        Toggle();
}

void FXCheckBox::MouseMove(TShiftState Shift, int X, int Y)
{
    Controls::FXWindowsControl::MouseMove(Shift, X, Y);
    if (FAutomaticMouseCursor) {
        // Right and bottom edges are exclusive. While the option is on, each move sets the cursor
        // anew, which replaces a cursor assigned elsewhere.
        const bool overBox = X >= IconRect.left && X < IconRect.right && Y >= IconRect.top && Y < IconRect.bottom;
        SetCursor(overBox ? Cl::Controls::crHandPoint : Cl::Controls::crDefault);
    }
}

void FXCheckBox::ScaleChanged(float Scaling)
{
    // The fields are written directly, avoiding a layout for each one, and before the inherited
    // call, so that it already finds the scaled values. At 1.5 a spacing of 6 becomes 9.
    FIconFont->SetHeight(RoundInt(FIconFont->Height() * static_cast<double>(Scaling)));
    FTextSpacing = RoundInt(FTextSpacing * static_cast<double>(Scaling));
    FImageScale *= Scaling;
    Controls::FXWindowsControl::ScaleChanged(Scaling);
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXCheckBox::StaticClassInfo());
}

} // namespace Lumo::Checkbox
