/*
 * Gives windows a themed background and title bar, a dimming overlay and fading colour changes,
 * and builds on that a main window with a full-screen mode and a dialog tied to its parent.
 * Construction ends in FinishCreate, which runs InitForm; CreateWnd does so for a form that is
 * still uninitialised. UpdateTheme fills FDrawColors, recolours the form directly or through
 * RunThemeFade, and passes the change on to the components. WndProc turns window messages into
 * calls of CanMove and CanResize, which FXDialogForm overrides to keep dialog and parent together.
 * ShowModal sets the parent's smoke effect while the dialog runs.
 */
#include "Lumo.Forms.h"

#include "Cl.FormReader.h"
#include "Lumo.Accessibility.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Controls.h"
#include "Lumo.TitlebarPanel.h"
#include "Lumo.ToolTip.h"
#include "Lumo.Utilities.h"
#include "Tarn.Visual.Image.h"

#include <windowsx.h>

namespace Lumo::Forms {

using Cl::Classes::TComponentStateItem;
using Cl::Forms::Application;
using Cl::Forms::Screen;
using Cl::Forms::TCustomForm;
using Cl::Forms::TPosition;
using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::TypInfo::TClassInfoBuilder;
using Lumo::Animation::Main::FXAsyncIntAnim;
using ThemeManager::ThemeManager;
using Types::FXAnimationKind;
using Types::FXColorKind;
using Types::FXThemeType;

namespace {

// Walks the control tree depth first. A hidden control is skipped with everything inside it, and
// an image is prepared without looking for children in it.
void PreparePictures(Cl::Controls::TWinControl* Parent)
{
    for (int i = 0; i < Parent->ControlCount(); ++i) {
        Cl::Controls::TControl* control = Parent->Controls(i);
        if (!control->Visible())
            continue;
        if (auto* image = dynamic_cast<Tarn::Visual::Image::CImage*>(control))
            image->PreparePaint();
        else if (auto* windowed = dynamic_cast<Cl::Controls::TWinControl*>(control))
            PreparePictures(windowed);
    }
}

// Opacity out of 255: 150 lets the form show through at about 41 percent, while 251 leaves a
// window about 98 percent opaque.
constexpr std::uint8_t SmokeAlpha = 150;
constexpr std::uint8_t MicaAlpha = 251;

// The dimming overlay: a borderless black layered window over the client area of its form. It
// is owned by the form, so it stays above it and goes with it, and never takes the activation.
class TSmokeForm : public Cl::Forms::TForm {
public:
    // The component owner is null, so no owner deletes the overlay; the form it covers does that
    // in its destructor.
    explicit TSmokeForm(FXCustomForm* AForm) : TForm(nullptr), FForm(AForm) {}

protected:
    void CreateParams(Cl::Controls::TCreateParams& Params) override
    {
        TForm::CreateParams(Params);
        // The style is replaced rather than extended, so no caption or sizing frame from the base
        // class survives.
        Params.Style = WS_POPUP | WS_CLIPSIBLINGS;
        Params.ExStyle |= WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE;
        // For a popup window this handle names the owner window, which Windows keeps beneath it.
        // Without a form window yet, the overlay gets no owner.
        Params.WndParent = FForm->HandleAllocated() ? FForm->Handle() : nullptr;
    }

private:
    FXCustomForm* FForm;
};

TRect MonitorBounds(HWND Window)
{
    // GetMonitorInfoW needs cbSize filled in beforehand. The result is rcMonitor, the whole screen
    // with the taskbar's strip, and not the work area; a window off every screen gets the nearest
    // monitor.
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(Window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcMonitor;
}

} // namespace

// ---- FXCustomForm ---------------------------------------------------------------------------------------

const TClassInfo& FXCustomForm::StaticClassInfo()
{
    using C = FXCustomForm;
    // Built on the first call and shared afterwards. Unlike the two form classes below, this one
    // is not marked Creatable.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXCustomForm", &Cl::Forms::TForm::StaticClassInfo())
            .Boolean(L"MicaEffect", &C::MicaEffect, &C::SetMicaEffect, false)
            .Boolean(L"SmokeEffect", &C::SmokeEffect, &C::SetSmokeEffect, false)
            .Class(L"CustomColors", FXColorSets::StaticClassInfo(), &C::CustomColors, &C::SetCustomColors)
            .Boolean(L"AllowThemeChangeAnimation", &C::AllowThemeChangeAnimation, &C::SetAllowThemeChangeAnimation,
                     false)
            .Boolean(L"WindowUpdateLocked", &C::WindowUpdateLocked, &C::SetWindowUpdateLocked, false)
            .Boolean(L"DisableTitlebarAlign", &C::DisableTitlebarAlign, &C::SetDisableTitlebarAlign, false)
            .Boolean(L"DisableCustomTitlebar", &C::DisableCustomTitlebar, &C::SetDisableCustomTitlebar, false)
            .Enumeration(L"BackgroundColor", Types::FXBackgroundColorInfo(), &C::BackgroundColor,
                         &C::SetBackgroundColor, FXBackgroundColor::Background)
            .Method(L"OnMove", &C::OnMove, &C::SetOnMove)
            .Method(L"OnThemeChange", &C::OnThemeChange, &C::SetOnThemeChange)
            .Build();
    return info;
}

// Delegates with ByDerived so that the other constructor leaves initialisation alone, then does it
// here. InitForm is thus run once on this path.
FXCustomForm::FXCustomForm(TComponent* AOwner) : FXCustomForm(AOwner, FXFormInit::ByDerived)
{
    FinishCreate(false);
}

// With ByDerived the caller must run FinishCreate itself. A derived class does so from its own
// constructor body, because a virtual call made from this one would not reach the derived
// InitForm.
FXCustomForm::FXCustomForm(TComponent* AOwner, FXFormInit Init) : TForm(AOwner)
{
    FLink->Form = this;
    InitializeNewForm();
    if (Init == FXFormInit::Now)
        FinishCreate(false);
}

FXCustomForm::~FXCustomForm()
{
    // Cleared first: a theme fade still on the stack shares the link and learns from the null that
    // the form is gone.
    FLink->Form = nullptr;
    FWindowUpdateHold.Unlock();
    // The overlay is owned by nobody; it goes before the form's window, which owns its window.
    delete std::exchange(Smoke, nullptr);
    FCustomColors.reset();
    FDrawColors.reset();
}

void FXCustomForm::InitializeNewForm()
{
    // Both colour sets must exist before InitForm, since UpdateTheme dereferences them. Without a
    // ThemeManager the drawing set starts with its own defaults.
    FCustomColors = std::make_unique<FXColorSets>(this, false);
    FDrawColors = ThemeManager
                      ? std::make_unique<FXColorSet>(ThemeManager->SystemColorSet.get(), ThemeManager->DarkTheme())
                      : std::make_unique<FXColorSet>();
}

void FXCustomForm::FinishCreate(bool FromResource)
{
    // The resource is read before InitForm, so that the search for a title bar panel there also
    // sees the controls that came from it.
    if (FromResource)
        Cl::FormReader::InitInheritedComponent(this);
    InitForm();
}

void FXCustomForm::InitForm()
{
    // Set before the other steps, so that a CreateWnd reached from one of them does not start the
    // initialisation again.
    FFormInitialized = true;
    FDisableTitlebarAlign = false;
    if (ThemeManager) {
        Font()->SetName(ThemeManager->FormFont());
        Font()->SetHeight(ThemeManager->FormFontHeight());
    }
    SetMicaEffect(true);
    CreateSmoke();
    FAllowThemeChangeAnim = false;
    FTitlebarInitialized = false;

    // Version 6.0 is Windows Vista. On anything older FTitlebarInitialized is set at once, which
    // makes DoShow skip the title bar setup.
    FEnableTitlebar = Utilities::GetWindowsVersionNumber() >= 6.0f;
    if (FEnableTitlebar) {
        // A panel already assigned wins, then the first one among the form's controls; only when
        // both fail is a new one made, owned and parented by the form.
        if (!TTlCtrl)
            for (int i = 0; i < ControlCount() && !TTlCtrl; ++i)
                TTlCtrl = dynamic_cast<Cl::TitleBar::TCustomTitleBarPanel*>(Controls(i));
        if (!TTlCtrl) {
            auto* panel = new TitlebarPanel::FXTitleBarPanel(this);
            panel->SetParent(this);
            panel->SetVisible(!FDisableCustomTitlebar);
            TTlCtrl = panel;
        }
        if (!CustomTitleBar()->Control())
            CustomTitleBar()->SetControl(TTlCtrl);
    } else {
        FTitlebarInitialized = true;
    }
    CustomTitleBar()->SetEnabled(!FDisableCustomTitlebar);
    UpdateTheme(true);
}

// Creates the overlay once and leaves it hidden; later calls return at once. Its window bounds are
// set by PlaceSmoke and its visibility by SetSmokeEffect.
void FXCustomForm::CreateSmoke()
{
    if (Smoke)
        return;
    auto* smoke = new TSmokeForm(this);
    smoke->SetPosition(TPosition::poDesigned);
    // It takes the client area's size in pixels as it is; nothing in it is laid out by dpi.
    smoke->SetScaled(false);
    smoke->SetBorderStyle(TFormBorderStyle::bsNone);
    smoke->SetCaption(L"");
    smoke->SetBorderIcons({});
    smoke->SetColor(Cl::Graphics::clBlack);
    smoke->SetAlphaBlend(true);
    smoke->SetAlphaBlendValue(SmokeAlpha);
    // While the effect is on, the overlay refuses to close, so a close request sent to it cannot
    // lift the dimming.
    smoke->SetOnCloseQuery([this](TObject*, bool& CanClose) { CanClose = !FSmokeEffect; });
    Smoke = smoke;
}

void FXCustomForm::PlaceSmoke()
{
    if (!Smoke || !HandleAllocated())
        return;
    RECT client;
    ::GetClientRect(Handle(), &client);
    // A client rectangle starts at 0,0, so right and bottom are its width and height, and only the
    // origin needs converting. A client area of 800 by 600 whose corner is at 108,131 on the
    // screen gives bounds 108, 131, 800, 600.
    POINT origin{0, 0};
    ::ClientToScreen(Handle(), &origin);
    Smoke->SetBounds(origin.x, origin.y, client.right, client.bottom);
}

int FXCustomForm::GetTitlebarHeight()
{
    return CustomTitleBar()->Enabled() ? CustomTitleBar()->Height() : 0;
}

bool FXCustomForm::IsResizable() const
{
    return BorderStyle() == TFormBorderStyle::bsSizeable || BorderStyle() == TFormBorderStyle::bsSizeToolWin;
}

void FXCustomForm::SetBoundsRect(const TRect& Bounds)
{
    // Turns edges into a position and a size: left 100 and right 900 become left 100 and width
    // 800.
    SetBounds(Bounds.left, Bounds.top, RectWidth(Bounds), RectHeight(Bounds));
}

void FXCustomForm::SetWindowUpdateLocked(bool Value)
{
    if (Value == FWindowUpdateLock)
        return;
    // The hold object carries the lock, and assigning an empty one ends it. UpdateTheme reads the
    // flag to know whether the form already has a lock of its own.
    FWindowUpdateHold = Value ? Cl::Handles::TWindowUpdateLock(Handle()) : Cl::Handles::TWindowUpdateLock();
    FWindowUpdateLock = Value;
}

void FXCustomForm::SetDisableTitlebarAlign(bool Value)
{
    if (Value == FDisableTitlebarAlign)
        return;
    FDisableTitlebarAlign = Value;
    Realign();
}

void FXCustomForm::SetBackgroundColor(FXBackgroundColor Value)
{
    if (Value == FBackground)
        return;
    // UpdateTheme turns this into a colour kind: Content draws with BackGroundInterior, any other
    // value with BackGround.
    FBackground = Value;
    Invalidate();
    UpdateTheme(true);
}

void FXCustomForm::SetMicaEffect(bool Value)
{
    FMicaEffect = Value;
    if (Value) {
        // The present blend settings are saved before they are overwritten, as switching the
        // effect off puts them back.
        FPostMicaBlend = AlphaBlend();
        FPostMicaBlendValue = AlphaBlendValue();
        SetAlphaBlend(true);
        SetAlphaBlendValue(MicaAlpha);
    } else {
        SetAlphaBlendValue(FPostMicaBlendValue);
        SetAlphaBlend(FPostMicaBlend);
    }
}

// ---- smoke

void FXCustomForm::SetSmokeAlpha(int Alpha)
{
    Smoke->SetAlphaBlendValue(static_cast<std::uint8_t>(Alpha));
}

void FXCustomForm::SetSmokeEffect(bool Value)
{
    if (Value == FSmokeEffect)
        return;
    // The flag is recorded even if no overlay exists or the form is still being read; in those
    // cases nothing is shown or animated.
    FSmokeEffect = Value;
    if (!Smoke || ComponentState().Contains(TComponentStateItem::csReading))
        return;
    Cl::Forms::TForm* smoke = Smoke;
    // Sets the value the run begins with, so the overlay does not jump on the first step: 0 when
    // fading in, 150 when fading out.
    SetSmokeAlpha(Value ? 0 : SmokeAlpha);
    if (Value)
        PlaceSmoke();
    FXAsyncIntAnim animation;
    animation.SetKind(FXAnimationKind::Linear);
    animation.SetStartValue(0);
    animation.SetEndValue(SmokeAlpha);
    // The range stays 0 to 150 both ways; inverse runs it from 150 down to 0. Dimming takes 0.1 s
    // and clearing 0.3 s.
    animation.SetInverse(!Value);
    animation.SetDuration(Value ? 0.1f : 0.3f);
    animation.SetLatencyAdjustments(true);
    animation.SetLatencyCanSkipSteps(true);
    animation.SetOnValue([this, smoke](std::int32_t Alpha) {
        SetSmokeAlpha(Alpha);
        // A form that is not on the screen has nothing to dim; its overlay would stand alone.
        if (!smoke->Visible() && Visible() && HandleAllocated()) {
            smoke->Show();
            // UpdateWindow paints the overlay at once instead of leaving the paint message in the
            // queue while the animation goes on.
            if (smoke->HandleAllocated())
                UpdateWindow(smoke->Handle());
        }
    });
    animation.Start();
    // Hidden only after the run, so that the fade-out can be seen.
    if (!Value)
        smoke->Hide();
}

// ---- theme

void FXCustomForm::UpdateChildrenTheme(bool UpdateChildren)
{
    if (!UpdateChildren)
        return;
    // Goes through the components the form owns, not its child controls, and so also reaches those
    // without a window. Components that do not implement IFXComponent are passed over.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(Components(i)))
            themed->UpdateTheme(UpdateChildren);
}

// Blends the background from PrevColor to FDestColor in 8 steps over 0.2 s, about 25 ms each.
// Returns false when the form was destroyed during the run; the caller must then touch no member.
bool FXCustomForm::RunThemeFade(TColor PrevColor, bool UpdateChildren)
{
    // A shared copy that outlives the form, since messages handled between steps may delete it.
    // The callback captures this link and not the form pointer.
    const std::shared_ptr<FXFormLink> link = FLink;
    auto* fade = new FXAsyncIntAnim;
    fade->SetStartValue(0);
    fade->SetEndValue(255);
    fade->SetKind(FXAnimationKind::Exponential);
    fade->SetDuration(0.2f);
    fade->SetSteps(8);
    // Gone when Start returns, however the run ends.
    fade->SetFreeOnFinish(true);
    fade->SetOnValue([link, fade, PrevColor, UpdateChildren](std::int32_t Value) {
        FXCustomForm* form = link->Form;
        if (!form) {
            fade->Stop();
            return;
        }
        // FDestColor is read at every step, so a theme change that arrives during the fade
        // redirects the steps that remain.
        const TColor newColor = Colors::ColorBlend(PrevColor, form->FDestColor, Value);
        // Neighbouring steps can round to the same colour; such a step would repaint everything
        // for no visible change.
        if (newColor == form->Color())
            return;
        {
            const Cl::Handles::TWindowUpdateLock lock(form->Handle());
            form->SetColor(newColor);
            if (form->FEnableTitlebar)
                Colors::ApplyTitleBarColors(form, form->Color(), form->FDrawColors->ForeGround());
            form->UpdateChildrenTheme(UpdateChildren);
            form->Invalidate();
        }
        // Lets the paint messages through, after the lock has ended with its block. Handlers run
        // here too, hence the second look at the link.
        if (Application)
            Application->ProcessMessages();
        if (!link->Form)
            fade->Stop();
    });
    fade->Start();
    return link->Form != nullptr;
}

// Picks the colours, applies them to the form, then to its components, and raises the theme event
// last, when all of them are up to date. Without a ThemeManager it does nothing.
void FXCustomForm::UpdateTheme(bool UpdateChildren)
{
    if (!ThemeManager)
        return;
    // A lock the form holds through WindowUpdateLocked stays the form's: not taken, not given back.
    Cl::Handles::TWindowUpdateLock lock(HandleAllocated() && !FWindowUpdateLock ? Handle() : nullptr);
    const FXColorKind kind =
        FBackground == FXBackgroundColor::Content ? FXColorKind::BackGroundInterior : FXColorKind::BackGround;
    if (FCustomColors->Enabled()) {
        FDrawColors->SetBackGround(FCustomColors->GetColorOfKind(kind));
        FDrawColors->SetForeGround(FCustomColors->GetColorOfKind(FXColorKind::ForeGround));
    } else {
        FDrawColors->SetBackGround(ThemeManager->SystemColor->GetColorOfKind(kind));
        FDrawColors->SetForeGround(ThemeManager->SystemColor->GetColorOfKind(FXColorKind::ForeGround));
    }

    // Compares with the last target colour, not with the one on screen. The event reports AppTheme
    // if the background differs from it, otherwise Redraw, as when only the foreground has
    // changed.
    const TColor prevColor = FDestColor;
    const FXThemeType change = prevColor != FDrawColors->BackGround() ? FXThemeType::AppTheme : FXThemeType::Redraw;
    if (Application)
        Application->SetHintWindowClass(ThemeManager->DarkTheme() ? ToolTip::FXDarkTooltip::StaticClassInfo()
                                                                  : ToolTip::FXLightTooltip::StaticClassInfo());
    FDestColor = FDrawColors->BackGround();

    // A fade between two equal colours would only hold the thread for its 0.2 s (the first Show
    // among others), drawing nothing.
    if (Visible() && FAllowThemeChangeAnim && prevColor != FDestColor) {
        // Each step locks the window for its own change and lets the screen show it.
        lock.Unlock();
        // A false result means this object no longer exists, so the method leaves without using a
        // member.
        if (!RunThemeFade(prevColor, UpdateChildren))
            return;
    } else {
        SetColor(FDestColor);
        Invalidate();
        if (FEnableTitlebar)
            Colors::ApplyTitleBarColors(this, FDestColor, FDrawColors->ForeGround());
    }
    Font()->SetColor(FDrawColors->ForeGround());
    UpdateChildrenTheme(UpdateChildren);
    if (FThemeChange)
        FThemeChange(this, change, ThemeManager->DarkTheme(), ThemeManager->AccentColor());
}

// ---- window

void FXCustomForm::CreateWnd()
{
    // Covers a form whose constructors left out FinishCreate; its InitForm has to run before the
    // window is made.
    if (!FFormInitialized)
        InitForm();
    // The controls' windows are made, then scaled to the monitor's dpi and aligned: each control is
    // drawn once, when that is done.
    Controls::FXDrawingPutOff drawOnce;
    TForm::CreateWnd();
    // Laid out now: the pictures in sight are composed on workers while the controls draw and the
    // window is shown, and the first paint only copies them.
    PreparePictures(this);
}

void FXCustomForm::ChangeScale(int M, int D, bool isDpiChange)
{
    Controls::FXDrawingPutOff drawOnce;
    TForm::ChangeScale(M, D, isDpiChange);
}

void FXCustomForm::AdjustClientRect(TRect& Rect)
{
    // The base result comes first because the offset is taken from it: a top of 32 with a glass
    // frame of 32 becomes 0.
    TForm::AdjustClientRect(Rect);
    // Aligned controls may reach up under the title bar.
    if (FDisableTitlebarAlign)
        Rect.top -= GlassFrame()->Top();
}

void FXCustomForm::DoShow()
{
    TForm::DoShow();
    // Runs through once, at the first show that has a panel and an enabled custom title bar; later
    // shows stop here.
    if (FTitlebarInitialized || FDisableCustomTitlebar || !TTlCtrl)
        return;
    CustomTitleBar()->SetEnabled(true);
    CustomTitleBar()->SetSystemButtons(false);
    CustomTitleBar()->SetSystemColors(false);
    CustomTitleBar()->SetSystemHeight(false);
    CustomTitleBar()->SetHeight(TTlCtrl->Height());
    CustomTitleBar()->SetControl(TTlCtrl);
    FTitlebarInitialized = true;
    // Applies the theme colours to the title bar now that it is set up. The children are left out,
    // as nothing changed for them.
    UpdateTheme(false);
}

bool FXCustomForm::CloseQuery()
{
    const bool canClose = TForm::CloseQuery();
    // Blending goes off only when the close is really allowed. The WM_SHOWWINDOW case switches it
    // on again if the form is shown later.
    if (canClose && FMicaEffect)
        SetAlphaBlend(false);
    return canClose;
}

void FXCustomForm::FormMoved()
{
    if (FOnMove)
        FOnMove(this);
}

void FXCustomForm::FormResizing(int& NewWidth, int& NewHeight)
{
    (void)NewWidth;
    (void)NewHeight;
}

// Asked while WM_MOVE is handled, when the window has already moved. Returning false only keeps
// the form from taking over the new position, so an override that refuses must put the window back
// itself.
bool FXCustomForm::CanMove(POINT NewPos)
{
    (void)NewPos;
    return true;
}

bool FXCustomForm::CanResize(int& NewWidth, int& NewHeight)
{
    (void)NewWidth;
    (void)NewHeight;
    return true;
}

void FXCustomForm::WndProc(TMessage& Message)
{
    // Accessibility requests are answered before anything else; an answered message goes no
    // further.
    if (Accessibility::AnswerGetObject(this, Message))
        return;
    const auto inherited = [&] { TForm::WndProc(Message); };
    switch (Message.Msg) {
    case WM_MOVE: {
        // The signed macros matter: on a monitor left of or above the primary one the coordinates
        // are negative. On refusal neither the overlay nor the listeners are told.
        if (!CanMove(POINT{GET_X_LPARAM(Message.LParam), GET_Y_LPARAM(Message.LParam)}))
            return;
        inherited();
        PlaceSmoke();
        FormMoved();
        Broadcast(FX_FORM_MOVED, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    case WM_SIZE: {
        // The low word is the client width and the high word the height: 0x02580320 is 800 by 600.
        int width = LOWORD(Message.LParam), height = HIWORD(Message.LParam);
        FormResizing(width, height);
        inherited();
        PlaceSmoke();
        Broadcast(FX_FORM_SIZED, 0, reinterpret_cast<LPARAM>(this));
        return;
    }
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(Message.LParam);
        // CanResize is asked only if the size would really change. It may alter both values, which
        // are written back before the base class sees the message; a refusal keeps the size but
        // still lets the window move.
        if (!(pos->flags & SWP_NOSIZE) && (pos->cx != Width() || pos->cy != Height())) {
            int width = pos->cx, height = pos->cy;
            if (!CanResize(width, height))
                pos->flags |= SWP_NOSIZE;
            else {
                pos->cx = width;
                pos->cy = height;
            }
        }
        inherited();
        return;
    }
    case WM_SHOWWINDOW:
        inherited();
        if (FMicaEffect)
            SetAlphaBlend(true);
        return;
    case WM_ACTIVATE:
        inherited();
        // While dimmed, an activated form hands the keyboard focus to the overlay, so that keys do
        // not reach the controls beneath.
        if (FSmokeEffect && Smoke && Smoke->Visible() && Smoke->HandleAllocated())
            ::SetFocus(Smoke->Handle());
        return;
    case WM_GETMINMAXINFO: {
        auto* info = reinterpret_cast<MINMAXINFO*>(Message.LParam);
        // With equal lower and upper limits the user cannot resize a dimmed form, and the overlay
        // keeps fitting it.
        if (FSmokeEffect) {
            info->ptMinTrackSize = POINT{Width(), Height()};
            info->ptMaxTrackSize = POINT{Width(), Height()};
            Message.Result = 0;
            return;
        }
        inherited();
        // The size limits hold for the user's resizing too.
        const auto* limits = Constraints();
        // Zero means no limit and keeps what the base class filled in. A minimum width of 500 with
        // a maximum of 0 changes only ptMinTrackSize.x.
        if (limits->MinWidth() > 0)
            info->ptMinTrackSize.x = limits->MinWidth();
        if (limits->MinHeight() > 0)
            info->ptMinTrackSize.y = limits->MinHeight();
        if (limits->MaxWidth() > 0)
            info->ptMaxTrackSize.x = limits->MaxWidth();
        if (limits->MaxHeight() > 0)
            info->ptMaxTrackSize.y = limits->MaxHeight();
        return;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        DefaultHandler(Message);
        // The manager is updated first because UpdateTheme takes its colours from it.
        if (ThemeManager)
            ThemeManager->MeasuredUpdateSettings();
        UpdateTheme(true);
        return;
    default:
        inherited();
        return;
    }
}

// ---- FXForm ---------------------------------------------------------------------------------------------

const TClassInfo& FXForm::StaticClassInfo()
{
    using C = FXForm;
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXForm", &FXCustomForm::StaticClassInfo())
            .Boolean(L"DefaultConstraints", &C::DefaultConstraints, &C::SetDefaultConstraints)
            .Boolean(L"FullScreen", &C::FullScreen, &C::SetFullScreen, false)
            .Creatable()
            .Build();
    return info;
}

FXForm::FXForm(TComponent* AOwner) : FXForm(AOwner, FXFormInit::ByDerived)
{
    FinishCreate(false);
}

FXForm::FXForm(TComponent* AOwner, FXFormInit Init) : FXCustomForm(AOwner, FXFormInit::ByDerived)
{
    if (Init == FXFormInit::Now)
        FinishCreate(false);
}

void FXForm::InitForm()
{
    auto* limits = Constraints();
    // The default minimum of 500 by 325 applies only when all four limits are zero. A form that
    // sets just a maximum width of 400 therefore gets no conflicting minimum.
    if (FDefaultConstraints && limits->MinWidth() == 0 && limits->MinHeight() == 0 && limits->MaxWidth() == 0 &&
        limits->MaxHeight() == 0) {
        limits->SetMinWidth(500);
        limits->SetMinHeight(325);
    }
    FXCustomForm::InitForm();
}

void FXForm::SetFullScreen(bool Value)
{
    if (Value == FFullScreen)
        return;
    FFullScreen = Value;
    if (Value) {
        // Position and border are saved before either is changed, since leaving full screen
        // restores both from here.
        FRestoredPosition = BoundsRect();
        FRestoredBorder = BorderStyle();
        CustomTitleBar()->SetEnabled(false);
        SetBorderStyle(TFormBorderStyle::bsNone);
        // The bounds come after the border change, and the handle is fetched only then, so it
        // belongs to the window as it is at that moment.
        SetBoundsRect(MonitorBounds(Handle()));
    } else {
        CustomTitleBar()->SetEnabled(true);
        SetBorderStyle(FRestoredBorder);
        SetBoundsRect(FRestoredPosition);
    }
}

// ---- FXDialogForm ---------------------------------------------------------------------------------------

const TClassInfo& FXDialogForm::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<FXDialogForm>(L"FXDialogForm", &FXCustomForm::StaticClassInfo()).Creatable().Build();
    return info;
}

FXDialogForm::FXDialogForm(TComponent* AOwner) : FXDialogForm(AOwner, FXFormInit::ByDerived)
{
    FinishCreate(false);
}

FXDialogForm::FXDialogForm(TComponent* AOwner, FXFormInit Init) : FXCustomForm(AOwner, FXFormInit::ByDerived)
{
    if (Init == FXFormInit::Now)
        FinishCreate(false);
}

void FXDialogForm::InitForm()
{
    // A parent assigned earlier is kept. Otherwise the owner serves if it is a form; with no
    // owner, or one of another kind, the parent stays null and the centring code does nothing.
    if (!FParentForm)
        FParentForm = dynamic_cast<TCustomForm*>(Owner());
    FAutoCenter = true;
    FAutoSmoke = true;
    FAutoMoveParent = true;
    FXCustomForm::InitForm();
}

void FXDialogForm::CreateParams(Cl::Controls::TCreateParams& Params)
{
    FXCustomForm::CreateParams(Params);
    // Chooses the owner window, which the dialog will stay above: the owning form's if there is
    // one, else that of the active form, unless this dialog is itself the active one.
    if (auto* ownerForm = dynamic_cast<TCustomForm*>(Owner()))
        Params.WndParent = ownerForm->Handle();
    else if (Screen && Screen->ActiveForm() && Screen->ActiveForm() != this)
        Params.WndParent = Screen->ActiveForm()->Handle();
}

void FXDialogForm::CenterOnParent()
{
    if (!FParentForm)
        return;
    // Half the difference in size goes on each side: a parent at 100 with width 1000 and a dialog
    // of width 400 give 100 + 300 = 400. A dialog wider than its parent gets a negative offset and
    // sticks out equally.
    const int left = FParentForm->Left() + (FParentForm->Width() - Width()) / 2;
    const int top = FParentForm->Top() + (FParentForm->Height() - Height()) / 2;
    SetBounds(left, top, Width(), Height());
    // During a move the fields still hold the place the window comes from.
    if (HandleAllocated()) {
        RECT window;
        GetWindowRect(Handle(), &window);
        // Moves the window only if it is elsewhere. The move sends another WM_MOVE, which can lead
        // back here through CanMove; finding the window in place ends that chain.
        if (window.left != left || window.top != top)
            SetWindowPos(Handle(), nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void FXDialogForm::DoShow()
{
    FXCustomForm::DoShow();
    if (FAutoCenter && FParentForm && Position() == TPosition::poDesigned)
        CenterOnParent();
}

void FXDialogForm::WndProc(TMessage& Message)
{
    // The base class handles the message first, so that Visible() below already gives the new
    // state.
    FXCustomForm::WndProc(Message);
    // The dialog drags its parent only once it is on the screen.
    if (Message.Msg == Cl::Controls::CM_VISIBLECHANGED || Message.Msg == WM_SHOWWINDOW)
        FCanMoveParent = Visible();
    if (Message.Msg == WM_SHOWWINDOW)
        AnnounceDialog(Message.WParam != 0);
    else if (Message.Msg == WM_DESTROY)
        AnnounceDialog(false);
}

void FXDialogForm::AnnounceDialog(bool Started)
{
    // Several paths report the end: hiding, destruction and ShowModal. The flag lets only a change
    // of state through, so each start event is followed by at most one end.
    if (Started == FDialogAnnounced || !HandleAllocated())
        return;
    FDialogAnnounced = Started;
    NotifyWinEvent(Started ? EVENT_SYSTEM_DIALOGSTART : EVENT_SYSTEM_DIALOGEND, Handle(), OBJID_WINDOW, CHILDID_SELF);
}

Cl::Forms::TModalResult FXDialogForm::ShowModal()
{
    // Only an FXCustomForm has the smoke effect; a parent of another form class is not dimmed.
    // Both values are kept in locals, so the effect is lifted from the same form even if the
    // properties change meanwhile.
    auto* parent = dynamic_cast<FXCustomForm*>(FParentForm);
    const bool dim = FAutoSmoke && parent;
    if (FAutoCenter)
        SetPosition(FParentForm ? TPosition::poDesigned : TPosition::poScreenCenter);
    if (dim)
        parent->SetSmokeEffect(true);
    Cl::Forms::TModalResult result = Cl::Forms::mrNone;
    try {
        result = FXCustomForm::ShowModal();
    } catch (...) {
        // An exception has to undo the same state as a normal return, or the parent would stay
        // dimmed and fixed in size.
        AnnounceDialog(false);
        if (dim)
            parent->SetSmokeEffect(false);
        throw;
    }
    AnnounceDialog(false);
    if (dim)
        parent->SetSmokeEffect(false);
    return result;
}

bool FXDialogForm::CanResize(int& NewWidth, int& NewHeight)
{
    // The base answer is returned unchanged; centring is a side effect for a dialog that is on
    // screen and tied to a parent.
    const bool result = FXCustomForm::CanResize(NewWidth, NewHeight);
    if (Visible() && FAutoMoveParent && FCanMoveParent && FAutoCenter && FParentForm)
        CenterOnParent();
    return result;
}

// Lets the parent follow a dragged dialog, so that the two stay centred on each other. A maximised
// or arranged parent stays put, and the dialog is brought back to its middle instead.
bool FXDialogForm::CanMove(POINT NewPos)
{
    if (!(Visible() && FAutoMoveParent && FCanMoveParent && FAutoCenter && FParentForm))
        return FXCustomForm::CanMove(NewPos);
    bool mayMove = true;
    if (FParentForm->HandleAllocated()) {
        WINDOWPLACEMENT placement{};
        placement.length = sizeof(placement);
        if (GetWindowPlacement(FParentForm->Handle(), &placement)) {
            const TRect bounds = FParentForm->BoundsRect();
            const RECT& normal = placement.rcNormalPosition;
            // A snapped window keeps its old normal position while its real bounds differ. With a
            // normal span of 200 to 1000 and real edges at 0 and 960, both edges differ, so it
            // counts as arranged; one differing edge alone does not.
            const bool arranged = (bounds.left != normal.left && bounds.right != normal.right) ||
                                  (bounds.top != normal.top && bounds.bottom != normal.bottom);
            if (placement.showCmd == SW_SHOWMAXIMIZED || arranged)
                mayMove = false;
        }
    }
    if (!mayMove) {
        CenterOnParent();
        return false;
    }
    // The window has moved already; the fields follow only after this message.
    RECT bounds;
    GetWindowRect(Handle(), &bounds);
    // The reverse of CenterOnParent: a dialog dragged to 500 to 900 has its centre at 700, so a
    // parent of width 1000 goes to 200. Centring the dialog there gives 200 + 300 = 500, its
    // present place.
    const POINT centre{(bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2};
    const int left = centre.x - FParentForm->Width() / 2;
    const int top = centre.y - FParentForm->Height() / 2;
    if (FParentForm->Left() != left)
        FParentForm->SetLeft(left);
    if (FParentForm->Top() != top)
        FParentForm->SetTop(top);
    return true;
}

void RegisterClasses()
{
    // Registers the two classes marked Creatable; FXCustomForm serves them as a base and is not
    // registered here.
    Cl::TypInfo::RegisterClass(FXForm::StaticClassInfo());
    Cl::TypInfo::RegisterClass(FXDialogForm::StaticClassInfo());
}

} // namespace Lumo::Forms
