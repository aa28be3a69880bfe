#include "Lumo.Button.h"

#include "Cl.Math.h"
#include "Lumo.Animations.h"
#include "Lumo.GDI.h"
#include "Lumo.Graphics.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Utilities.h"

#include <cmath>

namespace Lumo::Button {

using Cl::Graphics::TBrushStyle;
using Cl::Graphics::TTextFormats;
using Cl::TypInfo::TClassInfoBuilder;
using Colors::ChangeColorLight;
using Colors::ColorBlend;
using Colors::ColorToGrayScale;
using ThemeManager::ThemeManager;
using Types::FXTextFlag;
using Types::MakeGDIColor;

namespace {

// A private-use code point, so it has to be drawn with the theme's icon font, which PaintBuffer
// selects for the arrow.
constexpr wchar_t DropDownArrowGlyph = L'\uE70D';

bool IsActivationKey(WORD Key)
{
    return Key == VK_RETURN || Key == VK_SPACE;
}

using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Math::RoundInt;

// Anything other than Beginning or Ending falls to centred text. The result is used for a button
// without an icon; the icon layouts in UpdateRects choose their own flags.
FXTextFlag HorizontalFlag(FXLayout Layout)
{
    switch (Layout) {
    case FXLayout::Beginning:
        return FXTextFlag::Left;
    case FXLayout::Ending:
        return FXTextFlag::Right;
    default:
        return FXTextFlag::Center;
    }
}

} // namespace

// ---- construction ------------------------------------------------------------------------------------

const TClassInfo& FXCustomButton::StaticClassInfo()
{
    using C = FXCustomButton;
    // Built once, on the first call, and shared by all instances. The defaults repeat what the
    // constructor assigns, such as Text "Button" and Roundness 10, so change both places together.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCustomButton", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", Colors::FXCompleteColorSets::StaticClassInfo(), &C::CustomColors,
                   &C::SetCustomColors)
            .Class(L"CustomButtonColors", Colors::FXColorStateSets::StaticClassInfo(), &C::CustomButtonColors,
                   &C::SetCustomButtonColors)
            .String(L"Text", &C::Text, &C::SetText, std::wstring(L"Button"))
            .Boolean(L"WordWrap", &C::WordWrap, &C::SetWordWrap, true)
            .Integer(L"Roundness", &C::Roundness, &C::SetRoundness, 10)
            .Boolean(L"Animation", &C::Animation, &C::SetAnimation, true)
            .Enumeration(L"Detail", Types::FXDetailTypeInfo(), &C::Detail, &C::SetDetail, FXDetailType::None)
            .Boolean(L"LeftAccentPill", &C::LeftAccentPill, &C::SetLeftAccentPill, false)
            .Float(L"LineWidth", &C::LineWidth, &C::SetLineWidth)
            .Class(L"Font", Cl::Graphics::TFont::StaticClassInfo(), &C::Font, &C::SetFont)
            .SetOf(L"FocusFlags", Types::FXFocusFlagInfo(), &C::FocusFlags, &C::SetFocusFlags)
            .Class(L"PaddingFill", Classes::FXSideValues::StaticClassInfo(), &C::PaddingFill, &C::SetPaddingFill)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, Types::FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .Build();
    return info;
}

// Fields are assigned directly rather than through their setters, so no layout or redraw is asked
// for while the button is half built. The size is set last, once the icons and colour objects that
// layout and colouring dereference exist.
FXCustomButton::FXCustomButton(TComponent* AOwner)
    : Controls::FXWindowsControl(AOwner), FAnimationLink(std::make_shared<FXAnimationLink>())
{
    // The link is held by shared_ptr so that animation callbacks can keep it alive after the
    // button is gone and find the pointer cleared.
    FAnimationLink->Button = this;
    FShowText = true;
    FChecked = false;
    SetAutoFocusLine(true);
    SetBufferedComponent(true);
    FAnimation = true;
    FAutomaticMouseCursor = true;
    FAutomaticCheck = true;
    FButtonKind = FXButtonKind::Normal;
    FImageLayout = FXDrawLayout::Left;
    FHorizLayout = FXLayout::Center;
    FVertLayout = FXLayout::Center;
    FImageScale = 1.25;
    FWordWrap = true;
    FCancel = false;
    FDefault = false;
    FRoundNess = 10;
    FMargin = 0;
    FRepeatWhenPressed = false;
    FDetail = FXDetailType::None;
    FLineWidth = 3.0;
    FStateDuration = 1000;

    FAutoStopState = std::make_unique<ClockTimer::FXClockTimer>();
    // Works as a one-shot: SetStateEnabled(false) stops this same timer before it takes the state
    // off.
    FAutoStopState->SetOnTimer([this] { SetStateEnabled(false); });
    FAutoStopState->SetInterval(static_cast<std::uint32_t>(FStateDuration));
    FAutoRepeat = std::make_unique<ClockTimer::FXClockTimer>();
    // No interval is set yet; MouseDown chooses it each time a repeat begins.
    FAutoRepeat->SetOnTimer([this] { RepeatTick(); });

    FImage = std::make_unique<FXIconSelect>(this);
    // A change made inside the icon object does not pass through SetImage, so the callback is what
    // brings the layout up to date.
    FImage->SetOnChange([this](TObject*) { LayoutIfReady(); });
    FStateImage = std::make_unique<FXIconSelect>(this);
    FStateImage->SetOnChange([this](TObject*) { LayoutIfReady(); });

    FCustomColors = std::make_unique<Colors::FXCompleteColorSets>(this);
    FCustomButtonColors = std::make_unique<Colors::FXColorStateSets>(this);
    FDrawColors = std::make_unique<Colors::FXCompleteColorSet>(this);
    FButtonColors = std::make_unique<Colors::FXColorStateSet>(this);

    FText = L"Button";
    SetHeight(35);
    SetWidth(140);
}

FXCustomButton::~FXCustomButton()
{
    // A state animation may still be on its way; its remaining steps find no button.
    FAnimationLink->Button = nullptr;
}

// ---- queries -----------------------------------------------------------------------------------------

TColor FXCustomButton::Background()
{
    // Gives the colour as of the last UpdateColors, with custom colours applied, not a fresh
    // reading of the theme.
    return FDrawColors->BackGround();
}

// Treats the buttons on one parent as a group and returns the Tag of the first checked one in the
// parent's control order, this button included. With no parent, or nothing checked, the result is
// this button's own Tag.
int FXCustomButton::GetCheckedTag()
{
    if (Parent() != nullptr) {
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* button = dynamic_cast<FXCustomButton*>(Parent()->Controls(i));
            if (button != nullptr && button->Checked())
                return static_cast<int>(button->Tag());
        }
    }
    return static_cast<int>(Tag());
}

// Has a side effect that callers use: the button's font stays assigned to the buffer canvas, so
// text measured there afterwards uses the right font.
int FXCustomButton::LineHeight()
{
    Buffer()->Font()->Assign(Font());
    return Buffer()->TextHeight(L"ABC...");
}

// ---- setters -----------------------------------------------------------------------------------------

void FXCustomButton::SetText(const std::wstring& Value)
{
    if (Value == FText)
        return;
    // The accessible name has to be read before the text changes, since CaptionChanged compares
    // the two and announces only a real difference.
    const std::wstring before = GetAccessibleName();
    FText = Value;
    LayoutIfReady();
    CaptionChanged(before);
}

void FXCustomButton::SetWordWrap(bool Value)
{
    if (Value == FWordWrap)
        return;
    FWordWrap = Value;
    LayoutIfReady();
}

void FXCustomButton::SetRoundness(int Value)
{
    if (Value == FRoundNess)
        return;
    FRoundNess = Value;
    LayoutIfReady();
}

void FXCustomButton::SetDetail(FXDetailType Value)
{
    if (Value == FDetail)
        return;
    FDetail = Value;
    RedrawIfReady();
}

void FXCustomButton::SetLeftAccentPill(bool Value)
{
    if (Value == FLeftAccentPill)
        return;
    FLeftAccentPill = Value;
    RedrawIfReady();
}

void FXCustomButton::SetLineWidth(double Value)
{
    if (Value == FLineWidth)
        return;
    FLineWidth = Value;
    // The line width is part of the inset in UpdateRects, so a redraw alone would leave caption
    // and icon at their old places.
    LayoutIfReady();
}

void FXCustomButton::SetChecked(bool Value)
{
    if (Value == FChecked)
        return;
    FChecked = Value;
    // For the toggle kinds the colours depend on FChecked, so they are worked out again before the
    // redraw. FOnCheck is not raised here; it belongs to Click.
    UpdateColors();
    Redraw();
    NotifyAccessible(EVENT_OBJECT_STATECHANGE);
}

void FXCustomButton::SetShowText(bool Value)
{
    if (Value == FShowText)
        return;
    const std::wstring before = GetAccessibleName();
    FShowText = Value;
    LayoutIfReady();
    CaptionChanged(before);
}

void FXCustomButton::SetImage(FXIconSelect* Value)
{
    if (Value == FImage.get())
        return;
    // The button keeps its own icon object and passes Value to its Assign, so the FImage pointer
    // and the change callback attached to it stay the same.
    FImage->Assign(Value);
    LayoutIfReady();
}

void FXCustomButton::SetImageScale(double Value)
{
    if (Value == FImageScale)
        return;
    FImageScale = Value;
    LayoutIfReady();
}

void FXCustomButton::SetImageLayout(FXDrawLayout Value)
{
    if (Value == FImageLayout)
        return;
    FImageLayout = Value;
    LayoutIfReady();
}

void FXCustomButton::SetLayoutHorizontal(FXLayout Value)
{
    if (Value == FHorizLayout)
        return;
    FHorizLayout = Value;
    LayoutIfReady();
}

void FXCustomButton::SetLayoutVertical(FXLayout Value)
{
    if (Value == FVertLayout)
        return;
    FVertLayout = Value;
    LayoutIfReady();
}

void FXCustomButton::SetButtonKind(FXButtonKind Value)
{
    if (Value == FButtonKind)
        return;
    FButtonKind = Value;
    RecolorIfReady();
}

void FXCustomButton::SetMargin(int Value)
{
    if (Value == FMargin)
        return;
    FMargin = Value;
    LayoutIfReady();
}

void FXCustomButton::SetStateText(const std::wstring& Value)
{
    if (Value == FStateText)
        return;
    const std::wstring before = GetAccessibleName();
    FStateText = Value;
    LayoutIfReady();
    CaptionChanged(before);
}

void FXCustomButton::SetStateImage(FXIconSelect* Value)
{
    if (Value == FStateImage.get())
        return;
    FStateImage->Assign(Value);
    LayoutIfReady();
}

void FXCustomButton::SetStateEnabled(bool Value)
{
    if (Value == FStateEnabled) {
        // Asked again while shown: the flash lasts its full duration from now.
        if (Value) {
            FAutoStopState->SetEnabled(false);
            FAutoStopState->SetEnabled(true);
        }
        return;
    }
    const std::wstring before = GetAccessibleName();
    FStateEnabled = Value;
    // Stopping first cancels a pending tick when the state is switched off, and gives a full
    // interval when it is switched on. With a duration of 0 the timer stays off, and the state
    // lasts until it is switched off by a call.
    FAutoStopState->SetEnabled(false);
    if (Value && FStateDuration != 0)
        FAutoStopState->SetEnabled(true);
    LayoutIfReady();
    CaptionChanged(before);
}

void FXCustomButton::SetStateDuration(int Value)
{
    if (Value == FStateDuration)
        return;
    FStateDuration = Value;
    // A negative value is raised to 0 before the cast, as -1 would turn into an interval of
    // 4294967295. FStateDuration itself keeps the value as given.
    FAutoStopState->SetInterval(static_cast<std::uint32_t>(std::max(Value, 0)));
}

// ---- colours -----------------------------------------------------------------------------------------

void FXCustomButton::UpdateColors()
{
    const bool dark = ThemeManager->DarkTheme();
    Colors::CopyPalette(ThemeManager->SystemColor.get(), FDrawColors.get());
    if (FCustomColors->Enabled())
        FDrawColors->LoadFrom(FCustomColors.get(), dark);
    const Colors::FXCompleteColorSet& d = *FDrawColors;
    Colors::FXColorStateSet& c = *FButtonColors;

    if (FCustomButtonColors->Enabled()) {
        c.LoadFrom(FCustomButtonColors.get(), dark);
    } else {
        FXButtonKind kind = FButtonKind;
        if (kind == FXButtonKind::Toggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Normal;
        else if (kind == FXButtonKind::FlatToggle)
            kind = FChecked ? FXButtonKind::Accent : FXButtonKind::Flat;
        const int a = dark ? 10 : -10;
        const int b = dark ? 5 : -5;

        Cl::Controls::TCursor cursor = Cl::Controls::crDefault;
        switch (kind) {
        case FXButtonKind::Accent:
            FBorderWidth = 1;
            c.SetBackgroundNone(d.Accent());
            c.SetBackgroundHover(ChangeColorLight(d.Accent(), -a));
            c.SetBackgroundPress(ChangeColorLight(d.Accent(), -(a + b)));
            c.SetForeGroundNone(d.BackGround());
            c.SetForeGroundHover(d.BackGround());
            c.SetForeGroundPress(ColorBlend(d.BackGround(), d.Accent(), 100));
            break;
        case FXButtonKind::Link:
            cursor = Cl::Controls::crHandPoint;
            FBorderWidth = 0;
            c.SetBackgroundNone(d.BackGround());
            c.SetBackgroundHover(ChangeColorLight(d.BackGround(), a));
            c.SetBackgroundPress(ChangeColorLight(d.BackGround(), -b));
            c.SetForeGroundNone(d.Accent());
            c.SetForeGroundHover(d.Accent());
            c.SetForeGroundPress(ChangeColorLight(d.Accent(), -a));
            break;
        case FXButtonKind::Flat:
            FBorderWidth = 0;
            c.SetBackgroundNone(d.BackGround());
            c.SetBackgroundHover(ChangeColorLight(d.BackGround(), a));
            c.SetBackgroundPress(ChangeColorLight(d.BackGroundInterior(), -a));
            c.SetForeGroundNone(d.ForeGround());
            c.SetForeGroundHover(d.ForeGround());
            c.SetForeGroundPress(ColorBlend(d.ForeGround(), d.BackGround(), 100));
            break;
        default: { // Normal and Dropdown
            FBorderWidth = 1;
            const TColor idle = ChangeColorLight(d.BackGroundInterior(), -b);
            c.SetBackgroundNone(idle);
            c.SetBackgroundHover(ChangeColorLight(idle, a));
            c.SetBackgroundPress(ChangeColorLight(d.BackGroundInterior(), -a));
            c.SetForeGroundNone(d.ForeGround());
            c.SetForeGroundHover(d.ForeGround());
            c.SetForeGroundPress(ColorBlend(d.ForeGround(), idle, 100));
            break;
        }
        }
        if (FAutomaticMouseCursor && !IsReading())
            SetCursor(cursor);
    }

    if (!Enabled()) {
        FDrawColors->SetAccent(ColorToGrayScale(FDrawColors->Accent()));
        c.SetBackgroundNone(ColorToGrayScale(c.BackgroundNone()));
        c.SetForeGroundNone(ColorBlend(c.BackgroundNone(), ColorToGrayScale(c.ForeGroundNone()), 100));
    }
    if (ThemeManager->HighContrast()) {
        // The scheme's own button, outlined in its text colour, instead of shades of the palette.
        const auto& scheme = ThemeManager->HighContrastColors();
        const bool toggledOn =
            FChecked && (FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle);
        Colors::LoadHighContrastStates(&c, scheme, Enabled() && (FButtonKind == FXButtonKind::Accent || toggledOn));
        FDrawColors->SetBackGroundInterior(Enabled() ? scheme.ButtonText : scheme.GrayText);
        if (FButtonKind == FXButtonKind::Link)
            c.SetForeGroundNone(scheme.HotLight);
        if (!Enabled())
            c.SetForeGroundNone(scheme.GrayText);
    }
}

// ---- layout ------------------------------------------------------------------------------------------

void FXCustomButton::UpdateRects()
{
    const int h = LineHeight();
    const int w = FShowText ? Buffer()->TextWidth(CurrentCaption()) : 0;

    DrawRect = ClientRect();
    MainRect = ContentRect();
    const int inset = RoundInt(FLineWidth) + FMargin + 5;
    CaptionRect = RECT{MainRect.left + inset, MainRect.top + inset, MainRect.right - inset, MainRect.bottom - inset};

    if (FButtonKind == FXButtonKind::Dropdown) {
        IndicatorRect = CaptionRect;
        const int e = h > 30 ? h : 30;
        CaptionRect.right -= e + 5;
        IndicatorRect.left = IndicatorRect.right - e;
    }

    FTextDrawFlags = {};
    if (!FImage->Enabled()) {
        TheTextRect = CaptionRect;
        FTextDrawFlags = {FXTextFlag::WordWrap, FXTextFlag::VerticalCenter, HorizontalFlag(FHorizLayout)};
        return;
    }

    if (FWordWrap)
        FTextDrawFlags.Include(FXTextFlag::WordWrap);
    const int imageSize = RoundInt(h * FImageScale);
    ImageRect = CaptionRect;
    TheTextRect = CaptionRect;
    if (FImageLayout == FXDrawLayout::Left || FImageLayout == FXDrawLayout::Right)
        LayoutImageBesideText(w, imageSize);
    else
        LayoutImageAboveOrBelowText(w, h, imageSize);
}

void FXCustomButton::LayoutImageBesideText(int TextWidth, int ImageSize)
{
    const int f = ImageSize;
    int w = TextWidth;
    const int captionWidth = RectWidth(CaptionRect);
    const int captionHeight = RectHeight(CaptionRect);
    FTextDrawFlags.Include(FXTextFlag::Left);
    int x;
    if (w > captionWidth - f) {
        x = CaptionRect.left;
        w = captionWidth - f;
    } else if (FHorizLayout == FXLayout::Beginning) {
        x = CaptionRect.left;
    } else if (FHorizLayout == FXLayout::Center) {
        x = CaptionRect.left + RoundInt((captionWidth - w - f) / 2.0);
    } else {
        x = CaptionRect.left + captionWidth - w - f;
    }
    if (FImageLayout == FXDrawLayout::Left) {
        ImageRect.left = x;
        TheTextRect.left = x + f + 5;
    } else {
        TheTextRect.left = x;
        ImageRect.left = x + w + 5;
    }
    ImageRect.right = ImageRect.left + f;
    TheTextRect.right = TheTextRect.left + w;

    switch (FVertLayout) {
    case FXLayout::Beginning:
        FTextDrawFlags.Include(FXTextFlag::Top);
        break;
    case FXLayout::Center:
        FTextDrawFlags.Include(FXTextFlag::VerticalCenter);
        ImageRect.top += (captionHeight - f) / 2;
        break;
    case FXLayout::Ending:
        FTextDrawFlags.Include(FXTextFlag::Bottom);
        ImageRect.top += captionHeight - f;
        break;
    }
    ImageRect.bottom = ImageRect.top + f;
}

void FXCustomButton::LayoutImageAboveOrBelowText(int TextWidth, int TextLineHeight, int ImageSize)
{
    const int f = ImageSize;
    const int w = TextWidth;
    const int captionWidth = RectWidth(CaptionRect);
    const int captionHeight = RectHeight(CaptionRect);
    // A caption area with no width left (a button narrower than its margins) still holds a line of
    // text rather than dividing by its width.
    int lines = 0;
    if (w != 0)
        lines = captionWidth > 0 ? static_cast<int>(std::ceil(static_cast<double>(w) / captionWidth)) : 1;
    int t = TextLineHeight * lines;
    int y;
    if (t > captionHeight - f) {
        y = CaptionRect.top;
        t = captionHeight - f;
    } else if (FVertLayout == FXLayout::Beginning) {
        y = CaptionRect.top;
    } else if (FVertLayout == FXLayout::Center) {
        y = CaptionRect.top + (captionHeight - t - f) / 2;
    } else {
        y = CaptionRect.top + captionHeight - t - f;
    }
    if (FImageLayout == FXDrawLayout::Top) {
        FTextDrawFlags.Include(FXTextFlag::Top);
        ImageRect.top = y;
        TheTextRect.top = y + f + 5;
    } else {
        FTextDrawFlags.Include(FXTextFlag::Bottom);
        TheTextRect.top = y;
        ImageRect.top = y + t + 5;
    }
    ImageRect.bottom = ImageRect.top + f;
    TheTextRect.bottom = TheTextRect.top + t;

    switch (FHorizLayout) {
    case FXLayout::Beginning:
        FTextDrawFlags.Include(FXTextFlag::Left);
        break;
    case FXLayout::Center:
        FTextDrawFlags.Include(FXTextFlag::Center);
        ImageRect.left += (captionWidth - f) / 2;
        break;
    case FXLayout::Ending:
        FTextDrawFlags.Include(FXTextFlag::Right);
        ImageRect.left += captionWidth - f;
        break;
    }
    ImageRect.right = ImageRect.left + f;
}

// ---- painting ----------------------------------------------------------------------------------------

void FXCustomButton::PaintBuffer()
{
    // The layers go from back to front: background, detail, body, caption, arrow, icon, accent
    // pill, and the base class's painting last. Moving one earlier lets the body or a later layer
    // cover it.
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    Cl::Graphics::TCanvas* canvas = Buffer();

    TColor fill;
    TColor text;
    // The target of the blend is read live, so a state change during a running animation steers it
    // to the new state without starting another. FAnimPos goes from 0, all starting colour, to
    // 255, all target colour.
    if (FAnimationRunning) {
        fill = ColorBlend(FButtonColors->GetColor(false, FAnimFrom), FButtonColors->GetColor(false, InteractionState()),
                          FAnimPos);
        text = ColorBlend(FButtonColors->GetColor(true, FAnimFrom), FButtonColors->GetColor(true, InteractionState()),
                          FAnimPos);
    } else {
        fill = FButtonColors->GetColor(false, InteractionState());
        text = FButtonColors->GetColor(true, InteractionState());
    }

    RECT r = DrawRect;
    // The right and bottom edges of a RECT are exclusive, so one pixel comes off to keep the
    // outline's last row and column inside the buffer.
    r.right -= 1;
    r.bottom -= 1;

    std::unique_ptr<Gdiplus::Pen> pen;
    int inset = 0;
    switch (FDetail) {
    case FXDetailType::None:
        // Flat and Link have a border width of 0, which leaves the pen null and the body filled to
        // the edge.
        if (FBorderWidth != 0) {
            pen = Types::MakeGDIPen(MakeGDIColor(FDrawColors->BackGroundInterior(), 255),
                                    static_cast<float>(FBorderWidth));
            inset = static_cast<int>(Cl::Math::Trunc(FBorderWidth));
        }
        break;
    case FXDetailType::Underline: {
        // The underline is the rest of a full accent-coloured shape: the body is painted over it,
        // shorter at the bottom by the line width, so the strip follows the rounded corners.
        const auto accent = Types::MakeGDIBrush(MakeGDIColor(FDrawColors->Accent(), 255));
        GDI::GDIRoundRect(canvas, Types::MakeRoundRect(r, FRoundNess), accent.get(), nullptr);
        r.bottom -= RoundInt(FLineWidth);
        break;
    }
    case FXDetailType::Outline:
        pen = Types::MakeGDIPen(MakeGDIColor(FDrawColors->BackGroundInterior(), 255), static_cast<float>(FLineWidth));
        // Moves the body in by the full pen width, making room for the outline within the button.
        inset = RoundInt(FLineWidth);
        break;
    }

    r = RECT{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    // A button narrower than its insets would give an empty or reversed rectangle, so the body is
    // left out.
    if (RectWidth(r) > 0) {
        const auto brush = Types::MakeGDIBrush(MakeGDIColor(fill, 255));
        GDI::GDIRoundRect(canvas, Types::MakeRoundRect(r, FRoundNess), brush.get(), pen.get());
    }

    if (FShowText) {
        // A clear brush keeps the text from filling its own box over the body just painted.
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(text);
        Graphics::DrawTextRect(canvas, TheTextRect, CurrentCaption(), FTextDrawFlags, 0);
    }

    if (FButtonKind == FXButtonKind::Dropdown) {
        canvas->Brush()->SetStyle(TBrushStyle::bsClear);
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(text);
        // Changes only the canvas's font. The button's font is untouched, and the icon step below
        // assigns it again before drawing.
        canvas->Font()->SetName(ThemeManager->IconFont());
        canvas->Font()->SetHeight(ThemeManager->FormFontHeight());
        // The offset goes on a copy, so IndicatorRect remains the resting place that each
        // animation step starts from.
        RECT arrow = IndicatorRect;
        arrow.top += FArrowOffset;
        arrow.bottom += FArrowOffset;
        canvas->TextRect(arrow, std::wstring(1, DropDownArrowGlyph),
                         {TTextFormats::tfCenter, TTextFormats::tfVerticalCenter, TTextFormats::tfSingleLine});
    }

    if (FXIconSelect* icon = CurrentImage(); icon->Enabled()) {
        canvas->Font()->Assign(Font());
        canvas->Font()->SetColor(text);
        icon->DrawIcon(canvas, ImageRect);
    }

    if (FLeftAccentPill) {
        // For a button 35 high the pill is 21 high and starts 7 pixels down, with a width of 3 at
        // the left edge.
        const int pillHeight = RoundInt(0.6 * RectHeight(DrawRect));
        const int top = DrawRect.top + (RectHeight(DrawRect) - pillHeight) / 2;
        const auto accent = Types::MakeGDIBrush(MakeGDIColor(FDrawColors->Accent(), 255));
        GDI::GDIRoundRect(canvas,
                          Types::MakeRoundRect(RECT{DrawRect.left, top, DrawRect.left + 3, top + pillHeight}, 3),
                          accent.get(), nullptr);
    }

    Controls::FXWindowsControl::PaintBuffer();
}

// ---- the state animation -----------------------------------------------------------------------------

void FXCustomButton::InteractionStateChanged(FXControlState AState)
{
    // The base keeps the state before the last recorded change to itself; the button follows the
    // same record, which keyboard transitions leave alone.
    if (FRecordPrevious)
        FAnimFrom = FSeenState;
    // Updated after FAnimFrom was taken from it; the other way round, the blend would start at the
    // state it is heading for. It follows keyboard changes too, while FAnimFrom does not.
    FSeenState = AState;

    Controls::FXWindowsControl::InteractionStateChanged(AState);
    // One animation runs at a time. A change that arrives during it needs no second one, because
    // painting reads the current state on each redraw.
    if (FAnimation && !IsReading() && !IsDestroying() && Parent() != nullptr && !FAnimationRunning)
        StartStateAnimation();
}

void FXCustomButton::StartStateAnimation()
{
    // Measured once up front and captured by value: the pressed arrow sinks by an eighth of the
    // line height, 2.5 for a height of 20.
    const double maxArrowOffset = LineHeight() / 8.0;
    // The callbacks capture this copy rather than the button itself, so they can outlive it.
    const std::shared_ptr<FXAnimationLink> link = FAnimationLink;
    // The button keeps no pointer to this object. FreeOnTerminate below makes it release itself,
    // so nothing here may delete it.
    auto* animation = new Animations::TIntAni();
    animation->SetDuration(10);
    animation->SetStep(10);
    animation->SetStartValue(0);
    animation->SetDeltaValue(255);
    animation->SetFreeOnTerminate(true);
    animation->SetOnSync([link, animation, maxArrowOffset](std::int32_t) {
        FXCustomButton* button = link->Button.load();
        if (button == nullptr)
            return;
        const double percent = animation->Percent();
        // Percent is used as a fraction: 0.5 gives 127.
        button->FAnimPos = static_cast<int>(Cl::Math::Trunc(percent * 255));
        // The arrow moves down going from hover to press and back up on leaving press. Halfway
        // with a maximum of 2.5, the first case gives 1. Starting from None puts it at rest, and
        // other transitions leave it where it is.
        if (button->FButtonKind == FXButtonKind::Dropdown) {
            const FXControlState from = button->FAnimFrom;
            const FXControlState to = button->InteractionState();
            if (from == FXControlState::Hover && to == FXControlState::Press)
                button->FArrowOffset = RoundInt(percent * maxArrowOffset);
            else if (from == FXControlState::Press)
                button->FArrowOffset = RoundInt(maxArrowOffset - percent * maxArrowOffset);
            else if (from == FXControlState::None)
                button->FArrowOffset = 0;
        }
        // A button that is being destroyed or has lost its parent cannot be redrawn, so the
        // animation is ended instead.
        if (button->IsDestroying() || button->Parent() == nullptr)
            animation->Terminate();
        else
            button->Redraw();
    });
    // Clearing the flag returns PaintBuffer to the plain state colours and lets the next state
    // change start an animation.
    animation->SetOnDone([link] {
        FXCustomButton* button = link->Button.load();
        if (button != nullptr && !button->IsDestroying() && button->Parent() != nullptr)
            button->FAnimationRunning = false;
    });
    // Position and flag are set before the start, so that a paint in between blends from the old
    // state instead of jumping to the new one.
    FAnimPos = 0;
    FAnimationRunning = true;
    animation->Start();
}

// ---- actions -----------------------------------------------------------------------------------------

void FXCustomButton::ShowDropDown()
{
    // Just below the button's left edge.
    FDropDown->PopupAtPoint(ClientToScreen(Cl::Graphics::TPoint{0, Height() + 5}));
}

// The events of the button's kind come first, then the state flash and the form's modal result,
// and the base class's Click last.
void FXCustomButton::Click()
{
    if (FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle) {
        // With the automatic check off, FChecked stays as it is but FOnCheck still fires, which
        // leaves it to the handler to decide and call SetChecked.
        if (FAutomaticCheck) {
            FChecked = !FChecked;
            NotifyAccessible(EVENT_OBJECT_STATECHANGE);
        }
        UpdateColors();
        Redraw();
        if (FOnCheck)
            FOnCheck(this);
    }
    if (FButtonKind == FXButtonKind::Dropdown) {
        // The menu is optional: a Dropdown button without one still raises FOnDropDown, so a
        // handler can show something of its own.
        if (FDropDown != nullptr)
            ShowDropDown();
        if (FOnDropDown)
            FOnDropDown(this);
    }
    if (FButtonKind == FXButtonKind::Link) {
        // An empty URL opens nothing, and the link then works through FOnOpenLink alone.
        if (!FHyperLinkURL.empty())
            Utilities::ShellRun(FHyperLinkURL, L"");
        if (FOnOpenLink)
            FOnOpenLink(this);
    }
    // With a duration set, the argument is true on every click, so a click starts the flash or
    // extends it. With a duration of 0 there is no timer to end it, and each click flips the
    // state.
    if (FAutoStateToggle)
        SetStateEnabled(FStateDuration != 0 || !FStateEnabled);

    // The cast gives null when the button sits on no such form, and the modal step is skipped.
    // FBeforeModal can clear sendModal to keep the form's modal result from being set.
    if (auto* form = dynamic_cast<Cl::Forms::TCustomForm*>(Cl::Controls::GetParentForm(this))) {
        bool sendModal = true;
        if (FBeforeModal)
            FBeforeModal(this, sendModal);
        if (sendModal)
            form->SetModalResult(FModalResult);
    }

    Controls::FXWindowsControl::Click();
}

// ---- accessibility -------------------------------------------------------------------------------------

bool FXCustomButton::IsToggle() const
{
    return FButtonKind == FXButtonKind::Toggle || FButtonKind == FXButtonKind::FlatToggle;
}

std::wstring FXCustomButton::AccessibleCaption()
{
    // An icon-only button has no caption to read: the hint or the form's name for it serves.
    return FShowText ? CurrentCaption() : std::wstring();
}

// Before must hold the name from ahead of the change. If the spoken name stays the same, no event
// is sent.
void FXCustomButton::CaptionChanged(const std::wstring& Before)
{
    if (GetAccessibleName() != Before)
        NotifyAccessible(EVENT_OBJECT_NAMECHANGE);
}

// Toggles are reported as plain push buttons; that they are switched on shows in the pressed bit
// from GetAccessibleState.
long FXCustomButton::GetAccessibleRole()
{
    switch (FButtonKind) {
    case FXButtonKind::Link:
        return ROLE_SYSTEM_LINK;
    case FXButtonKind::Dropdown:
        return ROLE_SYSTEM_BUTTONMENU;
    default:
        return ROLE_SYSTEM_PUSHBUTTON;
    }
}

long FXCustomButton::GetAccessibleState()
{
    long state = Controls::FXWindowsControl::GetAccessibleState();
    // Pressed stands for a button held down as well as a toggle that is on. FChecked on any other
    // kind is not reported.
    if (InteractionState() == FXControlState::Press || (IsToggle() && FChecked))
        state |= STATE_SYSTEM_PRESSED;
    if (FDefault)
        state |= STATE_SYSTEM_DEFAULT;
    if (FButtonKind == FXButtonKind::Link)
        state |= STATE_SYSTEM_LINKED;
    return state;
}

std::wstring FXCustomButton::GetAccessibleDefaultAction()
{
    switch (FButtonKind) {
    case FXButtonKind::Link:
        return L"Jump";
    case FXButtonKind::Dropdown:
        return L"Open";
    default:
        return L"Press";
    }
}

void FXCustomButton::DoAccessibleDefaultAction()
{
    // Goes through the same Click as the keyboard, so toggling, menus, links and modal results
    // work alike for assistive tools.
    Click();
}

void FXCustomButton::KeyDown(WORD& Key, TShiftState Shift)
{
    Controls::FXWindowsControl::KeyDown(Key, Shift);
    // Key is a reference and is tested after the base class has run, so a key the base has changed
    // no longer counts as activation.
    if (IsActivationKey(Key)) {
        // Switched off just for this call, so that InteractionStateChanged leaves FAnimFrom alone.
        // It must be set back at once, or later mouse changes would blend from an outdated state.
        FRecordPrevious = false;
        SetInteractionState(FXControlState::Press, false, false);
        FRecordPrevious = true;
    }
}

void FXCustomButton::KeyUp(WORD& Key, TShiftState Shift)
{
    Controls::FXWindowsControl::KeyUp(Key, Shift);
    if (IsActivationKey(Key)) {
        FRecordPrevious = false;
        // Only the look is reset here; the click itself comes from KeyPress.
        SetInteractionState(FXControlState::None, true, false);
        FRecordPrevious = true;
    }
}

void FXCustomButton::KeyPress(wchar_t& Key)
{
    Controls::FXWindowsControl::KeyPress(Key);
    // The characters that Enter and Space produce, matching the keys in IsActivationKey.
    if (Key == L'\r' || Key == L' ')
        Click();
}

void FXCustomButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Controls::FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (FRepeatWhenPressed) {
        // The first repeat waits for 500, so a short press gives no extra click; RepeatTick then
        // shortens the interval to 50. The interval is set again on each press because the last
        // repeat left it at 50.
        FAutoRepeat->SetInterval(500);
        FAutoRepeat->SetEnabled(true);
    }
}

void FXCustomButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Controls::FXWindowsControl::MouseUp(Button, Shift, X, Y);
    if (FRepeatWhenPressed)
        FAutoRepeat->SetEnabled(false);
}

void FXCustomButton::RepeatTick()
{
    Click();
    FAutoRepeat->SetInterval(50);
    // Checked after Click, whose handlers may have turned repeating off or changed the state.
    // Leaving the Press state ends the repeat even if no MouseUp arrives.
    if (!FRepeatWhenPressed || InteractionState() != FXControlState::Press)
        FAutoRepeat->SetEnabled(false);
    Redraw();
}

void FXCustomButton::ScaleChanged(float Scaling)
{
    // The factor applies to the current values, so a line width of 3.0 scaled by 1.5 becomes 4.5.
    // The margin is an integer and is rounded: 5 becomes 8. The fields are written directly, which
    // avoids a layout per value.
    FLineWidth *= Scaling;
    FMargin = RoundInt(FMargin * static_cast<double>(Scaling));
    FBorderWidth *= Scaling;
    Controls::FXWindowsControl::ScaleChanged(Scaling);
}

// ---- the published button ----------------------------------------------------------------------------

const TClassInfo& FXButton::StaticClassInfo()
{
    using C = FXButton;
    // Chains to the base class's table and adds the rest of the properties and the events. As
    // there, the defaults must agree with the constructor, for instance 1000 for StateDuration and
    // Left for ImageLayout.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXButton", &FXCustomButton::StaticClassInfo())
            .Boolean(L"Checked", &C::Checked, &C::SetChecked, false)
            .Boolean(L"ShowText", &C::ShowText, &C::SetShowText, true)
            .Class(L"Image", FXIconSelect::StaticClassInfo(), &C::Image, &C::SetImage)
            .Float(L"ImageScale", &C::ImageScale, &C::SetImageScale)
            .Enumeration(L"ImageLayout", Types::FXDrawLayoutInfo(), &C::ImageLayout, &C::SetImageLayout,
                         FXDrawLayout::Left)
            .Enumeration(L"LayoutHorizontal", Types::FXLayoutInfo(), &C::LayoutHorizontal, &C::SetLayoutHorizontal,
                         FXLayout::Center)
            .Enumeration(L"LayoutVertical", Types::FXLayoutInfo(), &C::LayoutVertical, &C::SetLayoutVertical,
                         FXLayout::Center)
            .Enumeration(L"ButtonKind", Types::FXButtonKindInfo(), &C::ButtonKind, &C::SetButtonKind,
                         FXButtonKind::Normal)
            .Boolean(L"AutomaticCursorPointer", &C::AutomaticCursorPointer, &C::SetAutomaticCursorPointer, true)
            .String(L"HyperLinkURL", &C::HyperLinkURL, &C::SetHyperLinkURL, std::wstring())
            .Integer(L"Margin", &C::Margin, &C::SetMargin, 0)
            .Boolean(L"RepeatWhenPressed", &C::RepeatWhenPressed, &C::SetRepeatWhenPressed, false)
            .Boolean(L"AutomaticCheck", &C::AutomaticCheck, &C::SetAutomaticCheck, true)
            .String(L"StateText", &C::StateText, &C::SetStateText, std::wstring())
            .Class(L"StateImage", FXIconSelect::StaticClassInfo(), &C::StateImage, &C::SetStateImage)
            .Boolean(L"StateEnabled", &C::StateEnabled, &C::SetStateEnabled, false)
            .Integer(L"StateDuration", &C::StateDuration, &C::SetStateDuration, 1000)
            .Boolean(L"AutoStateToggle", &C::AutoStateToggle, &C::SetAutoStateToggle, false)
            .Method(L"OnCheck", &C::OnCheck, &C::SetOnCheck)
            .Method(L"OnOpenLink", &C::OnOpenLink, &C::SetOnOpenLink)
            .Method(L"OnDropDown", &C::OnDropDown, &C::SetOnDropDown)
            .Method(L"OnBeforeModalResult", &C::OnBeforeModalResult, &C::SetOnBeforeModalResult)
            .Boolean(L"Default", &C::Default, &C::SetDefault, false)
            .Boolean(L"Cancel", &C::Cancel, &C::SetCancel, false)
            .Integer(L"ModalResult", &C::ModalResult, &C::SetModalResult, 0)
            .Creatable()
            .Build();
    return info;
}

// Registers FXButton alone; FXCustomButton serves as its base and is not marked Creatable in its
// own table.
void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXButton::StaticClassInfo());
}

} // namespace Lumo::Button
