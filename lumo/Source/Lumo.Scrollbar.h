#pragma once
// The framework's scroll bar: a thin rounded slider on a track that fades in while the bar is
// hovered or pressed, when the slider also widens; optional arrow buttons at both ends step the
// position and repeat while held.

#include "Cl.Classes.h"
#include "Lumo.ClockTimer.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <cstdint>
#include <memory>

namespace Lumo::Animation::Component {
class FXIntAnim;
}

namespace Lumo::Scrollbar {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Controls::TMouseButton;
using Cl::Controls::TShiftState;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXCompleteColorSet;
using Colors::FXCompleteColorSets;
using Types::FXControlState;
using Types::FXOrientation;

class FXScrollbar : public Controls::FXWindowsControl {
public:
    explicit FXScrollbar(TComponent* AOwner);
    ~FXScrollbar() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // (Value - Min) / (Max - Min), with both raised together when Value lies below Min; 0 for an
    // empty or inverted range.
    double GetPercentage() const { return GetPercentageCustom(FPosition); }
    double GetPercentageCustom(std::int64_t Value) const;

    FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    const TNotifyEvent& OnChangeValue() const { return FOnChangeValue; }
    void SetOnChangeValue(TNotifyEvent Value) { FOnChangeValue = std::move(Value); }
    // A scroll bar whose value is its position.
    long GetAccessibleRole() override;
    std::wstring GetAccessibleValue() override;

    FXOrientation Orientation() const { return FOrientation; }
    void SetOrientation(FXOrientation Value);
    std::int64_t Position() const { return FPosition; }
    void SetPosition(std::int64_t Value);
    int SmallChange() const { return FSmallChange; }
    void SetSmallChange(int Value);
    std::int64_t Min() const { return FMin; }
    void SetMin(std::int64_t Value);
    std::int64_t Max() const { return FMax; }
    void SetMax(std::int64_t Value);
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    bool Minimised() const { return FMinimised; }
    void SetMinimised(bool Value);
    int CustomScrollbarSize() const { return FCustomScrollBarHeight; }
    void SetCustomScrollbarSize(int Value);
    int PageSize() const { return FPageSize; }
    void SetPageSize(int Value);
    bool EnableButtons() const { return FEnableButtons; }
    void SetEnableButtons(bool Value);
    bool AutoMinimise() const { return FAutoMinimise; }
    void SetAutoMinimise(bool Value) { FAutoMinimise = Value; }
    bool PreferLeftSide() const { return FPreferLeftSide; }
    void SetPreferLeftSide(bool Value);

    // The slider's computed length along the bar.
    int ScrollBarHeight() const { return FScrollBarHeight; }
    // The track value of the fade, 0 (invisible) to 255 (the interior colour).
    int TrackOpacity() const;
    bool PressInitiated() const { return FPressInitiated; }
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    TColor Background() override { return FDrawColors->BackGround(); }

    // The rectangles UpdateRects lays out, in client coordinates.
    TRect DrawRect{};
    TRect SliderRect{};
    TRect Button1{};
    TRect Button2{};

protected:
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void InteractionStateChanged(FXControlState AState) override;
    void ScaleChanged(float Scaling) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;
    void KeyPress(wchar_t& Key) override;

private:
    bool Vertical() const { return FOrientation == FXOrientation::Vertical; }
    // A change the user made: the position moves, then OnChange.
    void SetUserPosition(std::int64_t Value);
    void StepByArrows();
    void RepeatTick();
    void PaintArrows();

    TNotifyEvent FOnChange;
    TNotifyEvent FOnChangeValue;
    FXOrientation FOrientation = FXOrientation::Vertical;
    int FRoundness = 0;
    std::int64_t FPosition = 0;
    std::int64_t FMin = 0;
    std::int64_t FMax = 100;
    int FSmallChange = 1;
    int FScrollBarHeight = 90;
    int FCustomScrollBarHeight = 0;
    int FPageSize = 1;
    int FSliderSpacing = 3;
    bool FEnableButtons = true;
    std::unique_ptr<ClockTimer::FXClockTimer> FRepeater;
    bool FAutoMinimise = true;
    int FSliderSize = 0;
    bool FMinimised = true;
    bool FPreferLeftSide = false;
    bool FAnimation = true;
    std::unique_ptr<Animation::Component::FXIntAnim> FAnim;
    bool FPressInitiated = false;
    std::unique_ptr<FXCompleteColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool Contains1 = false;
    bool Contains2 = false;
};

// Makes FXScrollbar known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Scrollbar
