#pragma once
// The framework's push button: a buffered rounded rectangle with a caption, an optional icon and an
// optional drop-down arrow, coloured from the theme for its kind, easing between its idle, hover
// and pressed colours. It can also flash a "state" caption and icon for a while, act as a toggle,
// open a drop-down menu or a link, repeat its click while held, and set its form's modal result.

#include "Cl.Forms.h"
#include "Lumo.ClockTimer.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace Lumo::Animations {
class TIntAni;
}

namespace Lumo::Button {

using Cl::Classes::TComponent;
using Cl::Classes::TNotifyEvent;
using Cl::Classes::TObject;
using Cl::Controls::TMouseButton;
using Cl::Controls::TShiftState;
using Cl::Forms::TModalResult;
using Cl::Graphics::TColor;
using Cl::TypInfo::TClassInfo;
using Classes::FXIconSelect;
using Controls::FXPopupMenu;
using Types::FXButtonKind;
using Types::FXControlState;
using Types::FXDetailType;
using Types::FXDrawLayout;
using Types::FXLayout;
using Types::FXTextFlags;

// Asked before the button sets its form's modal result; clearing SendModal keeps the form's.
using FXBeforeModalResult = std::function<void(TObject* Sender, bool& SendModal)>;

class FXCustomButton : public Controls::FXWindowsControl {
public:
    explicit FXCustomButton(TComponent* AOwner);
    ~FXCustomButton() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TColor Background() override;
    // The Tag of the first checked button among the parent's children, or this button's own.
    int GetCheckedTag();

    // ---- properties published by the custom button
    Colors::FXCompleteColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(Colors::FXCompleteColorSets* Value) { FCustomColors->Assign(Value); }
    Colors::FXColorStateSets* CustomButtonColors() const { return FCustomButtonColors.get(); }
    void SetCustomButtonColors(Colors::FXColorStateSets* Value) { FCustomButtonColors->Assign(Value); }
    const std::wstring& Text() const { return FText; }
    void SetText(const std::wstring& Value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    int Roundness() const { return FRoundNess; }
    void SetRoundness(int Value);
    bool Animation() const { return FAnimation; }
    void SetAnimation(bool Value) { FAnimation = Value; }
    FXDetailType Detail() const { return FDetail; }
    void SetDetail(FXDetailType Value);
    bool LeftAccentPill() const { return FLeftAccentPill; }
    void SetLeftAccentPill(bool Value);
    double LineWidth() const { return FLineWidth; }
    void SetLineWidth(double Value);

    // ---- properties the published button shows
    bool Checked() const { return FChecked; }
    void SetChecked(bool Value);
    bool ShowText() const { return FShowText; }
    void SetShowText(bool Value);
    // The button keeps its own icon selections: the setters copy the one given.
    FXIconSelect* Image() const { return FImage.get(); }
    void SetImage(FXIconSelect* Value);
    double ImageScale() const { return FImageScale; }
    void SetImageScale(double Value);
    FXDrawLayout ImageLayout() const { return FImageLayout; }
    void SetImageLayout(FXDrawLayout Value);
    FXLayout LayoutHorizontal() const { return FHorizLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);
    FXButtonKind ButtonKind() const { return FButtonKind; }
    void SetButtonKind(FXButtonKind Value);
    bool AutomaticCursorPointer() const { return FAutomaticMouseCursor; }
    void SetAutomaticCursorPointer(bool Value) { FAutomaticMouseCursor = Value; }
    const std::wstring& HyperLinkURL() const { return FHyperLinkURL; }
    void SetHyperLinkURL(const std::wstring& Value) { FHyperLinkURL = Value; }
    FXPopupMenu* DropDown() const { return FDropDown; }
    void SetDropDown(FXPopupMenu* Value) { FDropDown = Value; }
    int Margin() const { return FMargin; }
    void SetMargin(int Value);
    bool RepeatWhenPressed() const { return FRepeatWhenPressed; }
    void SetRepeatWhenPressed(bool Value) { FRepeatWhenPressed = Value; }
    bool AutomaticCheck() const { return FAutomaticCheck; }
    void SetAutomaticCheck(bool Value) { FAutomaticCheck = Value; }
    const std::wstring& StateText() const { return FStateText; }
    void SetStateText(const std::wstring& Value);
    FXIconSelect* StateImage() const { return FStateImage.get(); }
    void SetStateImage(FXIconSelect* Value);
    bool StateEnabled() const { return FStateEnabled; }
    void SetStateEnabled(bool Value);
    int StateDuration() const { return FStateDuration; }
    void SetStateDuration(int Value);
    bool AutoStateToggle() const { return FAutoStateToggle; }
    void SetAutoStateToggle(bool Value) { FAutoStateToggle = Value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool Value) { FDefault = Value; }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool Value) { FCancel = Value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult Value) { FModalResult = Value; }

    const TNotifyEvent& OnCheck() const { return FOnCheck; }
    void SetOnCheck(TNotifyEvent Value) { FOnCheck = std::move(Value); }
    const TNotifyEvent& OnOpenLink() const { return FOnOpenLink; }
    void SetOnOpenLink(TNotifyEvent Value) { FOnOpenLink = std::move(Value); }
    const TNotifyEvent& OnDropDown() const { return FOnDropDown; }
    void SetOnDropDown(TNotifyEvent Value) { FOnDropDown = std::move(Value); }
    const FXBeforeModalResult& OnBeforeModalResult() const { return FBeforeModal; }
    void SetOnBeforeModalResult(FXBeforeModalResult Value) { FBeforeModal = std::move(Value); }

    // ---- what the button computed, for those that look at its picture
    const RECT& CaptionArea() const { return CaptionRect; }
    const RECT& IndicatorArea() const { return IndicatorRect; }
    const RECT& ImageArea() const { return ImageRect; }
    const RECT& TextArea() const { return TheTextRect; }
    FXTextFlags TextDrawFlags() const { return FTextDrawFlags; }
    double BorderWidth() const { return FBorderWidth; }
    const Colors::FXColorStateSet* ButtonColors() const { return FButtonColors.get(); }
    const Colors::FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }
    bool AnimationRunning() const { return FAnimationRunning; }

    void Click() override;

    // A push button (a link, a menu button by its kind) named by its caption; a toggle shows its
    // checked state as pressed.
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    std::wstring GetAccessibleDefaultAction() override;
    void DoAccessibleDefaultAction() override;

protected:
    std::wstring AccessibleCaption() override;
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void ScaleChanged(float Scaling) override;
    void InteractionStateChanged(FXControlState AState) override;

    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    void KeyPress(wchar_t& Key) override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

private:
    std::wstring CurrentCaption() const { return FStateEnabled ? FStateText : FText; }
    bool IsToggle() const;
    // Announces the name when the caption a screen reader reads differs from Before.
    void CaptionChanged(const std::wstring& Before);
    FXIconSelect* CurrentImage() const { return FStateEnabled ? FStateImage.get() : FImage.get(); }
    int LineHeight();
    // Places the image and the text in CaptionRect: side by side (image layout Left or Right), or
    // the image above or below a text of as many lines as it needs (Top or Bottom).
    void LayoutImageBesideText(int TextWidth, int ImageSize);
    void LayoutImageAboveOrBelowText(int TextWidth, int TextLineHeight, int ImageSize);
    void StartStateAnimation();
    void RepeatTick();
    void ShowDropDown();

    RECT DrawRect{};
    RECT MainRect{};
    RECT CaptionRect{};
    RECT IndicatorRect{};
    RECT ImageRect{};
    RECT TheTextRect{};
    std::unique_ptr<Colors::FXCompleteColorSets> FCustomColors;
    std::unique_ptr<Colors::FXColorStateSets> FCustomButtonColors;
    std::unique_ptr<Colors::FXCompleteColorSet> FDrawColors;
    std::unique_ptr<Colors::FXColorStateSet> FButtonColors;
    std::wstring FText;
    bool FChecked = false;
    bool FWordWrap = true;
    std::unique_ptr<FXIconSelect> FImage;
    double FImageScale = 1.25;
    FXDrawLayout FImageLayout = FXDrawLayout::Left;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorizLayout = FXLayout::Center;
    bool FAutomaticMouseCursor = true;
    bool FCancel = false;
    bool FDefault = false;
    FXButtonKind FButtonKind = FXButtonKind::Normal;
    FXTextFlags FTextDrawFlags;
    int FRoundNess = 10;
    double FBorderWidth = 1;
    std::wstring FHyperLinkURL;
    FXPopupMenu* FDropDown = nullptr;
    int FMargin = 0;
    std::wstring FStateText;
    std::unique_ptr<FXIconSelect> FStateImage;
    bool FStateEnabled = false;
    int FStateDuration = 1000;
    std::unique_ptr<ClockTimer::FXClockTimer> FAutoStopState;
    bool FAutoStateToggle = false;
    TNotifyEvent FOnCheck;
    TNotifyEvent FOnOpenLink;
    TNotifyEvent FOnDropDown;
    bool FAnimationRunning = false;
    int FAnimPos = 0;
    std::unique_ptr<ClockTimer::FXClockTimer> FAutoRepeat;
    bool FRepeatWhenPressed = false;
    TModalResult FModalResult = Cl::Forms::mrNone;
    FXBeforeModalResult FBeforeModal;
    bool FAnimation = true;
    double FLineWidth = 3.0;
    FXDetailType FDetail = FXDetailType::None;
    bool FLeftAccentPill = false;
    bool FShowText = true;
    int FArrowOffset = 0;
    bool FAutomaticCheck = true;

    // The running state animation's link back to this button: the destructor cuts it, so a step
    // still on its way finds no button to touch.
    struct FXAnimationLink {
        std::atomic<FXCustomButton*> Button;
    };
    std::shared_ptr<FXAnimationLink> FAnimationLink;
    // The state before the last recorded change, which the animation blends from, and the state
    // last seen; keyboard transitions clear FRecordPrevious while they run.
    FXControlState FAnimFrom = FXControlState::None;
    FXControlState FSeenState = FXControlState::None;
    bool FRecordPrevious = true;
};

class FXButton : public FXCustomButton {
public:
    explicit FXButton(TComponent* AOwner) : FXCustomButton(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes the button known to form descriptions.
void RegisterClasses();

} // namespace Lumo::Button
