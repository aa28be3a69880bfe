/*
 * Maps a position between Min and Max onto a slider rectangle, and mouse points back onto
 * positions. Most setters store a value and then request a layout or a redraw; UpdateRects
 * computes the geometry that painting and mouse handling share. User input goes through
 * SetUserPosition, which raises OnChange after the move, while a position set from code raises
 * only OnChangeValue. One animation supplies the opacity of the track, and one timer repeats the
 * arrow steps while a button is held.
 */
#include "Lumo.Scrollbar.h"

#include "Cl.Math.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.GDI.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>
#include <array>

namespace Lumo::Scrollbar {

using Animation::Component::FXIntAnim;
using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TCanvas;
using Cl::Graphics::TPoint;
using Cl::TypInfo::TClassInfoBuilder;

namespace {

constexpr std::uint32_t RepeatFirstDelay = 500;
constexpr std::uint32_t RepeatInterval = 50;
constexpr int DefaultSliderLength = 40;
constexpr int MinimumSliderLength = 20;
constexpr int ColorLightStep = 75;
constexpr int DisabledLightStep = 20;

void FillRounded(TCanvas* canvas, const TRect& rect, int roundness, TColor color)
{
    const auto brush = Types::MakeGDIBrush(Types::MakeGDIColor(color, 255));
    GDI::GDIRoundRect(canvas, Types::MakeRoundRect(rect, roundness), brush.get(), nullptr);
}

} // namespace

const TClassInfo& FXScrollbar::StaticClassInfo()
{
    using C = FXScrollbar;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXScrollbar", &Controls::FXWindowsControl::StaticClassInfo())
            .Class(L"CustomColors", FXCompleteColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Method(L"OnChange", &C::OnChange, &C::SetOnChange)
            .Method(L"OnChangeValue", &C::OnChangeValue, &C::SetOnChangeValue)
            .Enumeration(L"Orientation", Types::FXOrientationInfo(), &C::Orientation, &C::SetOrientation,
                         FXOrientation::Vertical)
            .Integer(L"Position", &C::Position, &C::SetPosition)
            .Integer(L"SmallChange", &C::SmallChange, &C::SetSmallChange, 1)
            .Integer(L"Min", &C::Min, &C::SetMin, std::int64_t{0})
            .Integer(L"Max", &C::Max, &C::SetMax, std::int64_t{100})
            .Boolean(L"Animation", &C::Animation, &C::SetAnimation)
            .Boolean(L"Minimised", &C::Minimised, &C::SetMinimised, true)
            .Integer(L"CustomScrollbarSize", &C::CustomScrollbarSize, &C::SetCustomScrollbarSize)
            .Integer(L"PageSize", &C::PageSize, &C::SetPageSize, 1)
            .Boolean(L"EnableButtons", &C::EnableButtons, &C::SetEnableButtons, true)
            .Boolean(L"AutoMinimise", &C::AutoMinimise, &C::SetAutoMinimise, true)
            .Boolean(L"PreferLeftSide", &C::PreferLeftSide, &C::SetPreferLeftSide, false)
            .Boolean(L"Transparent", &C::Transparent, &C::SetTransparent, true)
            .Float(L"Opacity", &C::Opacity, &C::SetOpacity, Types::FXPercent{100})
            .Boolean(L"TabStop", &C::TabStop, &C::SetTabStop, true)
            .Integer(L"TabOrder", &C::TabOrder, &C::SetTabOrder, -1)
            .Creatable()
            .Build();
    return info;
}

FXScrollbar::FXScrollbar(TComponent* AOwner) : FXWindowsControl(AOwner)
{
    FOrientation = FXOrientation::Vertical;
    FSmallChange = 1;
    FScrollBarHeight = 90;
    FEnableButtons = true;
    FPageSize = 1;
    FMinimised = true;
    FCustomScrollBarHeight = 0;
    FPosition = 0;
    FMin = 0;
    FMax = 100;
    FSliderSpacing = 3;
    FAutoMinimise = true;
    FAnimation = true;
    SetAutoFocusLine(true);

    FRepeater = std::make_unique<ClockTimer::FXClockTimer>();
    FRepeater->SetInterval(RepeatFirstDelay);
    // The timer stays off until MouseDown hits an arrow.
    FRepeater->SetEnabled(false);
    FRepeater->SetOnTimer([this] { RepeatTick(); });

    FAnim = std::make_unique<FXIntAnim>(nullptr);
    FAnim->SetLatencyAdjustments(true);
    // The animated value is used directly as the track opacity, hence the range 0 to 255.
    FAnim->SetStartValue(0);
    FAnim->SetEndValue(255);
    FAnim->SetKind(Types::FXAnimationKind::ReverseExpo);
    FAnim->SetOnStep([this](Cl::Classes::TObject*, std::int32_t, std::int32_t) { RedrawIfReady(); });

    FCustomColors = std::make_unique<FXCompleteColorSets>(this);
    FDrawColors = std::make_unique<FXCompleteColorSet>();
    // The size is set last, once the objects that painting reads have been created.
    SetHeight(225);
    SetWidth(12);
}

FXScrollbar::~FXScrollbar()
{
    // The fade's steps redraw this bar: they must be over before any of it goes.
    FAnim.reset();
    FRepeater.reset();
    FCustomColors.reset();
    FDrawColors.reset();
}

// ---- values ---------------------------------------------------------------------------------------------

double FXScrollbar::GetPercentageCustom(std::int64_t Value) const
{
    // With Min 10 and Max 110, a Value of 35 gives 25 / 100 = 0.25, and a Value of 5 gives 0
    // because a is raised to 0. Nothing caps the result at 1, so a Value above Max gives more than
    // 1.
    double a = static_cast<double>(Value - FMin);
    double b = static_cast<double>(FMax - FMin);
    if (a < 0) {
        b += -a;
        a = 0;
    }
    // A Max stored below Min would otherwise put the slider outside its track.
    if (b <= 0)
        return 0;
    return a / b;
}

int FXScrollbar::TrackOpacity() const
{
    // Opacity is 0 while FAnim does not exist, which is the case early in construction and during
    // destruction.
    return FAnim ? std::clamp(FAnim->CurrentValue(), 0, 255) : 0;
}

void FXScrollbar::SetPosition(std::int64_t Value)
{
    if (Value == FPosition)
        return;
    FPosition = Value;
    // While a form is being read, Position may arrive before Min and Max. Clamping against the
    // default range of 0 to 100 would then lose a stored value such as 500, so the value is kept
    // as it is and no event is raised.
    if (!IsReading()) {
        // Min wins when Max was stored below it.
        FPosition = std::max(FMin, std::min(FPosition, FMax));
        if (FOnChangeValue)
            FOnChangeValue(this);
    }
    LayoutIfReady();
    NotifyAccessible(EVENT_OBJECT_VALUECHANGE);
}

long FXScrollbar::GetAccessibleRole()
{
    return ROLE_SYSTEM_SCROLLBAR;
}

std::wstring FXScrollbar::GetAccessibleValue()
{
    return std::to_wstring(FPosition);
}

void FXScrollbar::SetUserPosition(std::int64_t Value)
{
    // The position is clamped before OnChange runs, so a handler reads the final value. OnChange
    // is raised even when the position stays put, for example on a step up at Max.
    SetPosition(Value);
    if (FOnChange)
        FOnChange(this);
}

void FXScrollbar::SetMin(std::int64_t Value)
{
    if (Value == FMin)
        return;
    FMin = Value;
    // Max is lifted before the position, so the clamp in SetPosition works on a range that is not
    // inverted. With 0 to 100 and Position 20, a new Min of 150 makes all three values 150.
    if (!IsReading()) {
        if (FMax < Value)
            FMax = Value;
        if (FPosition < Value)
            SetPosition(Value);
    }
    LayoutIfReady();
}

void FXScrollbar::SetMax(std::int64_t Value)
{
    if (Value == FMax)
        return;
    FMax = Value;
    // Min is not lowered to match. With Min 50 and Position 60, a Max of 10 leads to Position 50,
    // since Min wins in the clamp, and GetPercentageCustom then answers 0 for the inverted range.
    if (!IsReading() && FPosition > Value)
        SetPosition(Value);
    LayoutIfReady();
}

void FXScrollbar::SetSmallChange(int Value)
{
    // A step of zero would stall the arrows and a negative one would swap their directions, so
    // both are ignored.
    if (Value <= 0 || Value == FSmallChange)
        return;
    FSmallChange = Value;
}

void FXScrollbar::SetPageSize(int Value)
{
    if (Value <= 0 || Value == FPageSize)
        return;
    FPageSize = Value;
    LayoutIfReady();
}

void FXScrollbar::SetCustomScrollbarSize(int Value)
{
    if (Value >= Height() || Value == FCustomScrollBarHeight)
        return;
    // Zero or less is accepted and hands the choice of length back to UpdateRects.
    FCustomScrollBarHeight = Value;
    LayoutIfReady();
}

void FXScrollbar::SetEnableButtons(bool Value)
{
    if (Value == FEnableButtons)
        return;
    FEnableButtons = Value;
    LayoutIfReady();
}

void FXScrollbar::SetPreferLeftSide(bool Value)
{
    if (Value == FPreferLeftSide)
        return;
    FPreferLeftSide = Value;
    // The side matters only in PaintBuffer, so a redraw is enough and the rectangles stay valid.
    RedrawIfReady();
}

void FXScrollbar::SetOrientation(FXOrientation Value)
{
    if (Value == FOrientation)
        return;
    FOrientation = Value;
    // The two sides trade places, so a bar of 12 by 225 becomes 225 by 12. While a form is being
    // read the bounds are left alone, since a swap would turn the stored size round.
    if (!IsReading())
        SetBounds(Left(), Top(), Height(), Width());
    LayoutIfReady();
}

void FXScrollbar::SetMinimised(bool Value)
{
    if (Value == FMinimised)
        return;
    FMinimised = Value;
    if (!IsDesigning() && FAnim) {
        // The running fade is stopped before its settings change. Inverse plays it from 255 down
        // to 0 when the bar is minimised. With Animation off the same path runs with a duration of
        // 0.
        FAnim->Stop();
        FAnim->SetDuration(FAnimation ? 1.0f : 0.0f);
        FAnim->SetInverse(Value);
        FAnim->Start();
    }
    LayoutIfReady();
}

// ---- colours, layout, painting --------------------------------------------------------------------------

void FXScrollbar::UpdateColors()
{
    using ThemeManager::ThemeManager;
    // Without a theme manager the previous colours stay in use.
    if (!ThemeManager)
        return;
    FDrawColors->Assign(ThemeManager->SystemColor.get());
    // In high contrast the custom colours yield to the scheme: the thumb is in its text colour.
    if (FCustomColors->Enabled() || ThemeManager->HighContrast())
        FDrawColors->LoadFrom(FCustomColors.get(), ThemeManager->DarkTheme());
    else
        FDrawColors->SetForeGround(Colors::ChangeColorLight(
            FDrawColors->BackGroundInterior(), ThemeManager->DarkTheme() ? ColorLightStep : -ColorLightStep));
    if (!Enabled()) {
        // The accent is derived before the background is replaced. In the other order it would be
        // lightened twice.
        FDrawColors->SetAccent(Colors::ChangeColorLight(FDrawColors->BackGround(), DisabledLightStep));
        FDrawColors->SetBackGround(Colors::ChangeColorLight(FDrawColors->BackGround(), DisabledLightStep));
    }
}

void FXScrollbar::UpdateRects()
{
    DrawRect = ClientRect();
    SliderRect = DrawRect;
    const int s = FSliderSpacing;
    const bool vertical = Vertical();
    // t is the thickness of the bar, and each arrow button is a square of that side, one at each
    // end.
    const int t = vertical ? RectWidth(DrawRect) : RectHeight(DrawRect);
    Button1 = TRect{DrawRect.left, DrawRect.top, DrawRect.left + t, DrawRect.top + t};
    Button2 = Button1;
    if (vertical)
        OffsetRect(&Button2, 0, RectHeight(DrawRect) - t);
    else
        OffsetRect(&Button2, RectWidth(DrawRect) - t, 0);
    const int e = FEnableButtons ? 2 * t : 0;

    InflateRect(&SliderRect, -s, -s);
    // This is the length left for the slider after the spacing and both buttons. A client area of
    // 12 by 225 gives 219 after the inset, then 219 - 6 - 24 = 189.
    const int available = (vertical ? RectHeight(SliderRect) : RectWidth(SliderRect)) - 2 * s - e;
    // A custom length wins, then a PageSize of 2 or more, then the fixed default. With 189
    // available and a range of 0 to 100, a PageSize of 20 gives 37, while a PageSize of 5 gives 9
    // and is raised to 20.
    if (FCustomScrollBarHeight > 0)
        FScrollBarHeight = FCustomScrollBarHeight;
    else if (FPageSize >= 2)
        FScrollBarHeight = std::max(MinimumSliderLength,
                                    static_cast<int>(Cl::Math::Trunc(GetPercentageCustom(FPageSize) * available)));
    else
        FScrollBarHeight = DefaultSliderLength;

    // The slider starts past the first button and moves over the length it does not fill itself.
    // In the example of 189, a slider of 40 at half the range gets 12 + 74 = 86, so it spans 89 to
    // 129.
    const int offset = e / 2 + static_cast<int>(Cl::Math::Trunc(GetPercentage() * (available - FScrollBarHeight)));
    if (vertical) {
        SliderRect.bottom = SliderRect.top + FScrollBarHeight;
        OffsetRect(&SliderRect, 0, offset);
        FRoundness = RectWidth(DrawRect) / 2;
        // Half the slider's thickness is what PaintBuffer shows while the bar is minimised.
        FSliderSize = RectWidth(SliderRect) / 2;
    } else {
        SliderRect.right = SliderRect.left + FScrollBarHeight;
        OffsetRect(&SliderRect, offset, 0);
        FRoundness = RectHeight(DrawRect) / 2;
        FSliderSize = RectHeight(SliderRect) / 2;
    }
}

void FXScrollbar::PaintBuffer()
{
    SetColor(FDrawColors->BackGround());
    DrawBackground(false);
    TCanvas* canvas = Buffer();

    // At opacity 0 the blend is the plain background colour, so the track cannot be seen.
    FillRounded(canvas, DrawRect, 2 * FRoundness,
                Colors::ColorBlend(FDrawColors->BackGround(), FDrawColors->BackGroundInterior(), TrackOpacity()));

    // Narrowing is done on a copy, so SliderRect keeps the full thickness that UpdateRects gave
    // it.
    TRect slider = SliderRect;
    if (FMinimised) {
        if (Vertical()) {
            // In a bar 12 wide the slider spans 3 to 9. Minimised, it keeps 3 to 6 with
            // PreferLeftSide and is moved to 6 to 9 without it.
            slider.right = slider.left + FSliderSize;
            if (!FPreferLeftSide)
                OffsetRect(&slider, FSliderSize, 0);
        } else {
            slider.bottom = slider.top + FSliderSize;
            if (!FPreferLeftSide)
                OffsetRect(&slider, 0, FSliderSize);
        }
    }
    FillRounded(canvas, slider, FRoundness, FDrawColors->ForeGround());

    if (FEnableButtons && !FMinimised)
        PaintArrows();
    FXWindowsControl::PaintBuffer();
}

void FXScrollbar::PaintArrows()
{
    TCanvas* canvas = Buffer();
    // With a clear pen the triangles are filled without an outline. The solid style is put back at
    // the end for later drawing on the same canvas.
    canvas->Pen()->SetStyle(Cl::Graphics::TPenStyle::psClear);
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(FDrawColors->ForeGround());
    const int s = FSliderSpacing;
    // With a spacing of 3 the normal inset is 2 and the pressed one is 3, so the arrow under the
    // pointer shrinks while it is held.
    const int normal = static_cast<int>(Cl::Math::Round(s / 2.0));
    const bool pressed = InteractionState() == FXControlState::Press;
    const int inset1 = pressed && Contains1 ? s : normal;
    const int inset2 = pressed && Contains2 ? s : normal;

    TRect r1 = Button1;
    TRect r2 = Button2;
    if (Vertical()) {
        // The outer end of each button gives up extra space, which moves the arrow away from the
        // rounded end. A first button of 12 by 12 leaves 2 to 10 across and 5 to 10 down, with the
        // tip at (6, 5).
        r1.top += s;
        r2.bottom -= s;
    } else {
        r1.left += s;
        r2.right -= s;
    }
    InflateRect(&r1, -inset1, -inset1);
    InflateRect(&r2, -inset2, -inset2);

    std::array<TPoint, 3> first;
    std::array<TPoint, 3> second;
    // The first point of each triangle is its tip, which points to the outer end of the bar.
    if (Vertical()) {
        first = {TPoint{(r1.left + r1.right) / 2, r1.top}, TPoint{r1.right, r1.bottom}, TPoint{r1.left, r1.bottom}};
        second = {TPoint{(r2.left + r2.right) / 2, r2.bottom}, TPoint{r2.left, r2.top}, TPoint{r2.right, r2.top}};
    } else {
        first = {TPoint{r1.left, (r1.top + r1.bottom) / 2}, TPoint{r1.right, r1.top}, TPoint{r1.right, r1.bottom}};
        second = {TPoint{r2.right, (r2.top + r2.bottom) / 2}, TPoint{r2.left, r2.bottom}, TPoint{r2.left, r2.top}};
    }
    canvas->Polygon(first);
    canvas->Polygon(second);
    canvas->Pen()->SetStyle(Cl::Graphics::TPenStyle::psSolid);
}

// ---- input ----------------------------------------------------------------------------------------------

void FXScrollbar::InteractionStateChanged(FXControlState AState)
{
    // Going from hover to press asks for the same expanded state again. SetMinimised then returns
    // at once and the fade does not restart.
    if (FAutoMinimise)
        SetMinimised(AState == FXControlState::None);
    else
        UpdateRects();
    FXWindowsControl::InteractionStateChanged(AState);
}

void FXScrollbar::ScaleChanged(float Scaling)
{
    // A custom length of 0 stays 0 at each scale, so a computed length remains computed.
    SetCustomScrollbarSize(
        static_cast<int>(Cl::Math::Round(static_cast<double>(FCustomScrollBarHeight) * static_cast<double>(Scaling))));
    FXWindowsControl::ScaleChanged(Scaling);
}

void FXScrollbar::MouseMove(TShiftState Shift, int X, int Y)
{
    FXWindowsControl::MouseMove(Shift, X, Y);
    const TPoint point{X, Y};
    // The arrows are tested only outside a drag, so dragging the slider across a button does not
    // arm it.
    if (FEnableButtons && !FPressInitiated) {
        Contains1 = PtInRect(&Button1, point) != 0;
        Contains2 = PtInRect(&Button2, point) != 0;
    } else {
        Contains1 = Contains2 = false;
    }
    if (!FPressInitiated)
        return;
    const int x = Vertical() ? Y - DrawRect.top : X - DrawRect.left;
    const int length = Vertical() ? RectHeight(DrawRect) : RectWidth(DrawRect);
    const int travel = length - FScrollBarHeight;
    // A slider as long as its bar has nowhere to travel: every point means the start.
    if (FMin == FMax || travel <= 0) {
        SetUserPosition(FMin);
        return;
    }
    // The slider's centre is placed under the pointer. With a bar of 225, a slider of 40 and a
    // range of 0 to 100, a point at 112 gives 92 / 185, or position 50. Points near the ends give
    // fractions below 0 or above 1, which SetPosition clamps.
    const double fraction = (x - FScrollBarHeight / 2.0) / travel;
    SetUserPosition(FMin + static_cast<std::int64_t>(Cl::Math::Round(fraction * static_cast<double>(FMax - FMin))));
}

void FXScrollbar::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FXWindowsControl::MouseDown(Button, Shift, X, Y);
    if (Button != TMouseButton::mbLeft)
        return;
    // This call brings Contains1 and Contains2 up to date for the pressed point before they decide
    // between an arrow step and a drag.
    MouseMove(Shift, X, Y);
    if (Contains1 || Contains2) {
        StepByArrows();
        // RepeatTick leaves the short interval behind, so the long first delay is set again for
        // each press.
        FRepeater->SetInterval(RepeatFirstDelay);
        FRepeater->SetEnabled(true);
    } else if (FEnableButtons) {
        // The press only arms the drag; the position follows from the next mouse move on.
        FPressInitiated = true;
    }
}

void FXScrollbar::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    FXWindowsControl::MouseUp(Button, Shift, X, Y);
    // Button is not tested, so releasing any mouse button ends both the drag and the repeat.
    FPressInitiated = false;
    if (FEnableButtons)
        RedrawIfReady();
    FRepeater->SetEnabled(false);
}

void FXScrollbar::StepByArrows()
{
    // The flags are read afresh at each timer tick. When the pointer slides off the arrow,
    // MouseMove clears them and the ticks do nothing until it returns.
    if (Contains1)
        SetUserPosition(FPosition - FSmallChange);
    else if (Contains2)
        SetUserPosition(FPosition + FSmallChange);
}

void FXScrollbar::RepeatTick()
{
    FRepeater->SetInterval(RepeatInterval);
    StepByArrows();
}

void FXScrollbar::KeyPress(wchar_t& Key)
{
    // The base class gets Key by reference and runs first, so the tests below see any change it
    // makes.
    FXWindowsControl::KeyPress(Key);
    if (Key == L'-')
        SetUserPosition(FPosition - FSmallChange);
    else if (Key == L'+')
        SetUserPosition(FPosition + FSmallChange);
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXScrollbar::StaticClassInfo());
}

} // namespace Lumo::Scrollbar
