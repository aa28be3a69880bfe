/*
 * Measures and paints the framework's hint windows. CalcHintRect adds room for margins and border
 * around the text, and Paint takes the same amounts off again, so a change to one must be matched
 * in the other. The light and dark classes differ only in the half of the manager's tooltip
 * palette they read; they do so on construction, and a window keeps those colours until ApplyColor
 * runs again.
 */
#include "Lumo.ToolTip.h"

#include "Lumo.Colors.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.VarHelpers.h"

#include <windows.h>

namespace Lumo::ToolTip {

using Cl::TypInfo::TClassInfoBuilder;
using ThemeManager::ThemeManager;

// ---- FXCustomTooltip ------------------------------------------------------------------------------------

const TClassInfo& FXCustomTooltip::StaticClassInfo()
{
    // Unlike the light and dark classes, this base is not marked Creatable.
    static const TClassInfo info =
        TClassInfoBuilder<FXCustomTooltip>(L"FXCustomTooltip", &Cl::HintWindow::THintWindow::StaticClassInfo()).Build();
    return info;
}

FXCustomTooltip::FXCustomTooltip(TComponent* AOwner) : THintWindow(AOwner)
{
    ShowShadow = true;
    BorderThickness = 2;
    Font()->SetName(L"Segoe UI");
    Font()->SetSize(8);
}

void FXCustomTooltip::CreateParams(Cl::Controls::TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    // Paint draws the border inside the client area, so the system's own would double it.
    Params.Style &= ~static_cast<DWORD>(WS_BORDER);
    // The shadow belongs to the window class, so ShowShadow has to be set before the handle is
    // created.
    if (!ShowShadow)
        Params.WindowClassStyle &= ~static_cast<UINT>(CS_DROPSHADOW);
}

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData)
{
    (void)AData;
    TRect result{0, 0, MaxWidth, 0};
    Cl::Graphics::TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    // DT_CALCRECT draws nothing: it wraps the text at MaxWidth and writes the size needed into
    // result.
    UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX;
    if (GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_RTLREADING)
        flags |= DT_RTLREADING;
    DrawTextW(canvas->Handle(), AHint.c_str(), static_cast<int>(AHint.size()), &result, flags);
    // With margins 7 and 5 and a border of 2, text of 100 by 15 gives 118 by 29. The sum is not
    // held to MaxWidth.
    result.right += 2 * (TextMarginX + BorderThickness);
    result.bottom += 2 * (TextMarginY + BorderThickness);
    return result;
}

void FXCustomTooltip::Paint()
{
    Cl::Graphics::TCanvas* canvas = Canvas();
    const int width = Width(), height = Height();
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(BackColor);
    canvas->FillRect(TRect{0, 0, width, height});
    canvas->Brush()->SetStyle(Cl::Graphics::TBrushStyle::bsClear);
    if (BorderThickness > 0)
        VarHelpers::DrawBorder(canvas, TRect{0, 0, width, height}, BorderColor, BorderThickness, 5);
    canvas->SetFont(Font());
    // Deriving the text colour from the background keeps it readable in either theme; it is set
    // after the font so that the assignment cannot replace it.
    canvas->Font()->SetColor(Colors::GetTextColorFromBackground(BackColor));
    const int t = BorderThickness;
    // A window of 118 by 29 with border 2 gives (9, 7, 109, 22), the measured 100 by 15 again.
    RECT text{TextMarginX + t, TextMarginY + t, width - TextMarginX - t, height - TextMarginY - t};
    const std::wstring hint = Caption();
    HDC dc = canvas->Handle();
    // DrawTextW takes its colour from the device context, and an opaque background mode would fill
    // boxes behind the letters.
    SetTextColor(dc, static_cast<COLORREF>(canvas->Font()->Color()));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, hint.c_str(), static_cast<int>(hint.size()), &text, DT_WORDBREAK | DT_VCENTER | DT_END_ELLIPSIS);
}

// ---- light and dark -------------------------------------------------------------------------------------

const TClassInfo& FXLightTooltip::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXLightTooltip>(L"FXLightTooltip", &FXCustomTooltip::StaticClassInfo()).Creatable().Build();
    return info;
}

FXLightTooltip::FXLightTooltip(TComponent* AOwner) : FXCustomTooltip(AOwner)
{
    ApplyColor();
}

void FXLightTooltip::ApplyColor()
{
    // Without a manager the colours keep their present values, 0 in a new window.
    if (!ThemeManager)
        return;
    BackColor = ThemeManager->FSystemToolTip->LightBackGround();
    BorderColor = ThemeManager->FSystemToolTip->LightBackGroundInterior();
}

const TClassInfo& FXDarkTooltip::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXDarkTooltip>(L"FXDarkTooltip", &FXCustomTooltip::StaticClassInfo()).Creatable().Build();
    return info;
}

FXDarkTooltip::FXDarkTooltip(TComponent* AOwner) : FXCustomTooltip(AOwner)
{
    ApplyColor();
}

void FXDarkTooltip::ApplyColor()
{
    if (!ThemeManager)
        return;
    BackColor = ThemeManager->FSystemToolTip->DarkBackGround();
    BorderColor = ThemeManager->FSystemToolTip->DarkBackGroundInterior();
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXLightTooltip::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXDarkTooltip::StaticClassInfo());
}

} // namespace Lumo::ToolTip
