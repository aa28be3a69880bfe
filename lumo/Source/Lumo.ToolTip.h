#pragma once
// The framework's tooltips: flat, borderless hint windows with a thin rounded border in the theme's
// tooltip colours. The framework form makes the light or the dark class the application's hint
// window class on every theme update; the class library makes one whenever it shows a hint.

#include "Cl.HintWindow.h"

#include <cstdint>
#include <string>

namespace Lumo::ToolTip {

using Cl::Classes::TComponent;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;

// Horizontal and vertical space between the border and the text.
constexpr int TextMarginX = 7;
constexpr int TextMarginY = 5;

class FXCustomTooltip : public Cl::HintWindow::THintWindow {
public:
    explicit FXCustomTooltip(TComponent* AOwner);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool ShowShadow = true;
    std::uint8_t BorderThickness = 2;
    TColor BorderColor = 0;
    TColor BackColor = 0;

    TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData) override;

protected:
    void CreateParams(Cl::Controls::TCreateParams& Params) override;
    void Paint() override;
    // No frame: the border is drawn inside.
    void NCPaint(HDC DC) override { (void)DC; }
};

class FXLightTooltip : public FXCustomTooltip {
public:
    explicit FXLightTooltip(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ApplyColor();
};

class FXDarkTooltip : public FXCustomTooltip {
public:
    explicit FXDarkTooltip(TComponent* AOwner);
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    void ApplyColor();
};

void RegisterClasses();

} // namespace Lumo::ToolTip
