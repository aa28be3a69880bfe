#include "Lumo.ToolTip.h"

#include "Cl.ExtCtrls.h"
#include "Lumo.Colors.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.VarHelpers.h"

#include <windows.h>

#include <algorithm>
#include <memory>

namespace Lumo::ToolTip {

using Cl::Controls::TControl;
using Cl::Controls::TWinControl;
using Cl::TypInfo::TClassInfoBuilder;
using ThemeManager::ThemeManager;

// ---- FXCustomTooltip ------------------------------------------------------------------------------------

const TClassInfo& FXCustomTooltip::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXCustomTooltip>(L"FXCustomTooltip", &Cl::Controls::TCustomControl::StaticClassInfo())
            .Build();
    return info;
}

FXCustomTooltip::FXCustomTooltip(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetVisible(false);
    ShowShadow = true;
    BorderThickness = 2;
    Font()->SetName(L"Segoe UI");
    Font()->SetSize(8);
}

void FXCustomTooltip::CreateParams(Cl::Controls::TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // A hint window of its own on top of everything: never a child, never a border, never active.
    Params.Style = WS_POPUP & ~static_cast<DWORD>(WS_BORDER);
    Params.ExStyle = WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    Params.WndParent = nullptr;
    Params.WindowClassStyle |= CS_SAVEBITS;
    if (ShowShadow)
        Params.WindowClassStyle |= CS_DROPSHADOW;
    else
        Params.WindowClassStyle &= ~static_cast<UINT>(CS_DROPSHADOW);
}

void FXCustomTooltip::WndProc(Cl::Controls::TMessage& Message)
{
    switch (Message.Msg) {
    case WM_NCPAINT: {
        HDC dc = GetWindowDC(Handle());
        NCPaint(dc);
        ReleaseDC(Handle(), dc);
        Message.Result = 0;
        return;
    }
    case WM_NCHITTEST:
        // The pointer passes through to what lies below.
        Message.Result = HTTRANSPARENT;
        return;
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    default:
        TCustomControl::WndProc(Message);
    }
}

TRect FXCustomTooltip::CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData)
{
    (void)AData;
    TRect result{0, 0, MaxWidth, 0};
    Cl::Graphics::TCanvas* canvas = Canvas();
    canvas->SetFont(Font());
    UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX;
    if (GetWindowLongPtrW(Handle(), GWL_EXSTYLE) & WS_EX_RTLREADING)
        flags |= DT_RTLREADING;
    DrawTextW(canvas->Handle(), AHint.c_str(), static_cast<int>(AHint.size()), &result, flags);
    result.right += 2 * (TextMarginX + BorderThickness);
    result.bottom += 2 * (TextMarginY + BorderThickness);
    return result;
}

void FXCustomTooltip::ActivateHint(const TRect& Rect, const std::wstring& AHint)
{
    SetCaption(AHint);
    SetBounds(Rect.left, Rect.top, Rect.right - Rect.left, Rect.bottom - Rect.top);
    SetVisible(true);
    SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    Invalidate();
}

void FXCustomTooltip::ReleaseHandle()
{
    SetVisible(false);
    DestroyHandle();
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
    canvas->Font()->SetColor(Colors::GetTextColorFromBackground(BackColor));
    const int t = BorderThickness;
    RECT text{TextMarginX + t, TextMarginY + t, width - TextMarginX - t, height - TextMarginY - t};
    const std::wstring hint = Caption();
    HDC dc = canvas->Handle();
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

// ---- the application's hints ----------------------------------------------------------------------------

int HintPause = 500;
int HintHidePause = 2500;

namespace {

// Watches the pointer on a short timer: the control under it with a hint, how long it has rested
// there, and the hint window while one is up.
class THintWatch {
public:
    THintWatch()
    {
        FTimer.SetInterval(50);
        FTimer.SetOnTimer([this](Cl::Classes::TObject*) { Tick(); });
        FTimer.SetEnabled(true);
    }
    ~THintWatch() { Hide(); }

    const TClassInfo* Class = nullptr;
    FXCustomTooltip* Window() const { return FWindow.get(); }

    void Hide() { FWindow.reset(); }

private:
    // The nearest control from the one under the pointer outwards that has a hint of its own.
    static TControl* HintControlAt(POINT Screen)
    {
        TWinControl* window = TWinControl::FindControl(WindowFromPoint(Screen));
        if (!window || dynamic_cast<FXCustomTooltip*>(window))
            return nullptr;
        TControl* control = window;
        POINT client = Screen;
        ScreenToClient(window->Handle(), &client);
        if (TControl* child = window->ControlAtPos(client))
            control = child;
        for (; control; control = control->Parent())
            if (!control->Hint().empty())
                return control->ShowHint() ? control : nullptr;
        return nullptr;
    }

    void Tick()
    {
        POINT cursor;
        if (!GetCursorPos(&cursor))
            return;
        TControl* control = HintControlAt(cursor);
        const ULONGLONG now = GetTickCount64();
        if (control != FControl) {
            Hide();
            FControl = control;
            FRestSince = now;
            FDone = false;
            return;
        }
        if (!FControl || FDone)
            return;
        if (!FWindow && now - FRestSince >= static_cast<ULONGLONG>(HintPause))
            Show(cursor);
        else if (FWindow && now - FShownAt >= static_cast<ULONGLONG>(HintHidePause)) {
            Hide();
            FDone = true;
        }
    }

    void Show(POINT Cursor)
    {
        if (!Class || !Class->IsCreatable())
            return;
        std::unique_ptr<TComponent> made(Class->CreateInstance(nullptr));
        auto* window = dynamic_cast<FXCustomTooltip*>(made.get());
        if (!window)
            return;
        made.release();
        FWindow.reset(window);
        const UINT dpi = GetDpiForSystem();
        MONITORINFO monitor{};
        monitor.cbSize = sizeof(monitor);
        GetMonitorInfoW(MonitorFromPoint(Cursor, MONITOR_DEFAULTTONEAREST), &monitor);
        TRect rect = window->CalcHintRect(MulDiv(300, static_cast<int>(dpi), 96), FControl->Hint(), nullptr);
        const int width = rect.right - rect.left, height = rect.bottom - rect.top;
        int left = Cursor.x, top = Cursor.y + MulDiv(20, static_cast<int>(dpi), 96);
        left = std::clamp<int>(left, monitor.rcWork.left,
                               std::max<int>(monitor.rcWork.left, monitor.rcWork.right - width));
        if (top + height > monitor.rcWork.bottom)
            top = Cursor.y - height - MulDiv(4, static_cast<int>(dpi), 96);
        window->ActivateHint(TRect{left, top, left + width, top + height}, FControl->Hint());
        FShownAt = GetTickCount64();
    }

    Cl::ExtCtrls::TTimer FTimer{nullptr};
    std::unique_ptr<FXCustomTooltip> FWindow;
    TControl* FControl = nullptr;
    ULONGLONG FRestSince = 0;
    ULONGLONG FShownAt = 0;
    bool FDone = false;
};

std::unique_ptr<THintWatch> Watch;

} // namespace

void SetHintWindowClass(const TClassInfo& Class)
{
    if (!Watch)
        Watch = std::make_unique<THintWatch>();
    Watch->Class = &Class;
}

const TClassInfo* HintWindowClass()
{
    return Watch ? Watch->Class : nullptr;
}

FXCustomTooltip* CurrentHintWindow()
{
    return Watch ? Watch->Window() : nullptr;
}

void FinalizeUnit()
{
    Watch.reset();
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(FXLightTooltip::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXDarkTooltip::StaticClassInfo());
}

} // namespace Lumo::ToolTip
