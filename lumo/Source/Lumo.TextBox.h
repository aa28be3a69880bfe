#pragma once
// The framework's themed static text: one string in the theme's foreground colour, placed inside
// the control, optionally wrapped or cut with an ellipsis, and able to size the control to itself.

#include "Cl.Classes.h"
#include "Lumo.Colors.h"
#include "Lumo.Controls.h"
#include "Lumo.Types.h"

#include <memory>
#include <string>

namespace Lumo::TextBox {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSets;
using Colors::FXCompleteColorSet;
using Types::FXControlState;
using Types::FXLayout;
using Types::FXTextFlags;

class FXCustomTextBox : public Controls::FXWindowsControl {
public:
    explicit FXCustomTextBox(TComponent* AOwner);
    ~FXCustomTextBox() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    const std::wstring& Text() const { return FText; }
    void SetText(const std::wstring& Value);
    // Static text, read by its text.
    long GetAccessibleRole() override;
    long GetAccessibleState() override;
    bool UseAccentAsForeground() const { return FUseAccentAsForeground; }
    void SetUseAccentAsForeground(bool Value);
    FXLayout LayoutHorizontal() const { return FHorzLayout; }
    void SetLayoutHorizontal(FXLayout Value);
    FXLayout LayoutVertical() const { return FVertLayout; }
    void SetLayoutVertical(FXLayout Value);
    int InnerMargin() const { return FInnerMargin; }
    void SetInnerMargin(int Value);
    // The text box's own sizing to its text, not the class library's sizing to children.
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool Value);
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool Value);
    bool Elipsis() const { return FElipsis; }
    void SetElipsis(bool Value);
    const FXCompleteColorSet* DrawColors() const { return FDrawColors.get(); }

    // Resizes the control to its text, as far as its alignment lets it.
    void UpdateAutoSize();
    // How the properties lay the text out.
    FXTextFlags DrawFlags() const;

    TColor Background() override { return FDrawColors->BackGround(); }

    // Where the text is laid out; recomputed by UpdateRects.
    TRect TextRect{};

protected:
    std::wstring AccessibleCaption() override { return FText; }
    void PaintBuffer() override;
    void UpdateRects() override;
    void UpdateColors() override;
    void Sized() override;
    void FontUpdate() override;
    void InnerMarginsUpdated() override;
    void PaddingUpdated() override;
    // Hover and press never repaint a text box.
    void InteractionStateChanged(FXControlState AState) override;

private:
    void RelayoutIfReady();

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXCompleteColorSet> FDrawColors;
    bool FUseAccentAsForeground = false;
    std::wstring FText;
    FXLayout FVertLayout = FXLayout::Center;
    FXLayout FHorzLayout = FXLayout::Beginning;
    int FInnerMargin = 0;
    bool FAutoSize = false;
    bool FWordWrap = false;
    bool FShowAccelChar = false;
    bool FElipsis = false;
};

class FXTextBox : public FXCustomTextBox {
public:
    explicit FXTextBox(TComponent* AOwner) : FXCustomTextBox(AOwner) {}

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes FXTextBox known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::TextBox
