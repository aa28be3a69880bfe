#pragma once
// A three-state check box drawn from the icon font's box glyphs, with a caption, an optional icon
// and the box on any side of the caption. Becoming checked draws the mark stroke by stroke.

#include "Lumo.ClockTimer.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <memory>
#include <string>

namespace Lumo::Checkbox {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Controls::TShiftState;
using Cl::Graphics::TColor;
using Cl::Graphics::TFont;
using Cl::TypInfo::TClassInfo;
using Classes::FXIconSelect;
using Types::FXCheckBoxState;
using Types::FXDrawLayout;
using Types::FXLayout;

class FXCheckBox : public Controls::FXWindowsControl {
public:
    explicit FXCheckBox(TComponent* AOwner);
    ~FXCheckBox() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Background() override;

    Colors::FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(Colors::FXColorSets* Value) { FCustomColors->Assign(Value); }
    // The font named here draws the box when it is installed; otherwise the theme manager's icon
    // font does, at this font's size and style.
    TFont* IconFont() const { return FIconFont.get(); }
    void SetIconFont(TFont* Value) { FIconFont->Assign(Value); }
    bool AllowGrayed() const { return FAllowGrayed; }
    void SetAllowGrayed(bool Value);
    FXCheckBoxState State() const { return FState; }
    void SetState(FXCheckBoxState Value);
    int TextSpacing() const { return FTextSpacing; }
    void SetTextSpacing(int Value);
    // True for a checked and for a grayed box.
    bool Checked() const { return FState != FXCheckBoxState::Unchecked; }
    void SetChecked(bool Value) { SetState(Value ? FXCheckBoxState::Checked : FXCheckBoxState::Unchecked); }
    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(TNotifyEvent Value) { FOnChange = std::move(Value); }
    const TNotifyEvent& OnChangeValue() const { return FOnChangeValue; }
    void SetOnChangeValue(TNotifyEvent Value) { FOnChangeValue = std::move(Value); }
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    const std::wstring& Text() const { return FText; }
    void SetText(const std::wstring& Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    // The check box keeps its own icon selection: the setter copies the one given.
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    float ImageScale() const { return FImageScale; }
    void SetImageScale(float Value);
    FXDrawLayout Layout() const { return FLayout; }
    void SetLayout(FXDrawLayout Value);
    bool AnimationEnabled() const { return FAnimationEnabled; }
    void SetAnimationEnabled(bool Value) { FAnimationEnabled = Value; }

    // ---- what the check box computed, for those that look at its picture
    const RECT& IconArea() const { return IconRect; }
    const RECT& TextArea() const { return TextRect; }
    const RECT& ImageArea() const { return ImageRect; }
    FXLayout TextLayout() const { return FTextLayout; }
    // 0..100: how much of the check mark is drawn.
    int AnimationStatus() const { return FAnimationStatus; }
    const Colors::FXSingleColorStateSet* IconAccentColors() const { return FIconAccentColors.get(); }
    const Colors::FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }

    // The user's toggle comes after the class library's click, when the box is enabled.
    void Click() override;

    // A check button named by its caption: checked, or mixed while grayed.
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    std::wstring GetAccessibleDefaultAction() override;
    void DoAccessibleDefaultAction() override;

protected:
    std::wstring AccessibleCaption() override { return FText; }
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void KeyPress(wchar_t& Key) override;
    void MouseMove(TShiftState Shift, int X, int Y) override;

private:
    void Toggle();
    void AnimationTick();
    // The canvas's font made the icon font in force: the named face, or the theme's in its place.
    void SelectIconFont(Cl::Graphics::TCanvas* Canvas);

    RECT DrawRect{};
    RECT IconRect{};
    RECT TextRect{};
    RECT ImageRect{};
    std::unique_ptr<TFont> FIconFont;
    bool FAllowGrayed = false;
    FXCheckBoxState FState = FXCheckBoxState::Unchecked;
    int FTextSpacing = 6;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChangeValue;
    std::unique_ptr<Colors::FXColorSets> FCustomColors;
    std::unique_ptr<Colors::FXSingleColorStateSet> FIconAccentColors;
    std::wstring FText;
    bool FAutomaticMouseCursor = false;
    std::unique_ptr<Colors::FXCompleteColorSet> FDrawColors;
    bool FWordWrap = true;
    bool FAnimationEnabled = true;
    int FAnimationStatus = 100;
    std::unique_ptr<ClockTimer::FXClockTimer> FAnimateTimer;
    std::unique_ptr<FXIconSelect> FImage;
    float FImageScale = 1.5f;
    FXDrawLayout FLayout = FXDrawLayout::Left;
    FXLayout FTextLayout = FXLayout::Beginning;
};

// Makes the check box known to form descriptions.
void RegisterClasses();

} // namespace Lumo::Checkbox
