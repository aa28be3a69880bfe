/*
 * Keeps one process-wide set of theme colours and fonts and tells the open forms when it changes.
 * A timer compares the system's dark and high-contrast settings with the stored ones; a
 * difference, like a theme or accent set by code, goes through UpdateSettings, which reloads the
 * fonts, rebuilds the palettes and then notifies the forms. Controls take their colours from here
 * through LoadControlColors or LoadColorSet. InitializeUnit makes the manager, and FinalizeUnit
 * clears the global pointer before freeing it. Application errors are routed to a dialog here as
 * well.
 */
#include "Lumo.ThemeManager.h"

#include "Cl.Clipbrd.h"
#include "Cl.Display.h"
#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Cl.TypInfo.h"
#include "Lumo.Dialogs.h"
#include "Lumo.Linker.h"
#include "Lumo.QuickDialogs.h"
#include "Lumo.Utilities.h"

#include <windows.h>

namespace Lumo::ThemeManager {

using Cl::SysUtils::Exception;
using Cl::TypInfo::TClassInfo;
using Cl::TypInfo::TClassInfoBuilder;
using Cl::TypInfo::TEnumInfo;
using namespace Lumo::Colors;

namespace {

const TEnumInfo DarkSettingInfo{L"FXDarkSetting", {L"Auto", L"ForceDark", L"ForceLight"}};

double Now()
{
    SYSTEMTIME st;
    GetLocalTime(&st);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    ULARGE_INTEGER ticks;
    // FILETIME is aligned for 32-bit access only, so its halves are copied one by one instead of
    // being read as a single 64-bit value.
    ticks.LowPart = ft.dwLowDateTime;
    ticks.HighPart = ft.dwHighDateTime;
    // 100 ns ticks since 1601 to days since 1899-12-30, the class library's date origin.
    constexpr double ticksPerDay = 864000000000.0;
    constexpr double daysFrom1601To1899 = 109205.0;
    // Whole days with the time of day as the fraction: midnight on 1 January 1970 is 134774 days
    // after the start of 1601, and less 109205 that gives 25569.0.
    return static_cast<double>(ticks.QuadPart) / ticksPerDay - daysFrom1601To1899;
}

bool ScreenFontInstalled(const std::wstring& face)
{
    // Font names compare without regard to letter case, as the system's own lookup does.
    return Cl::Display::FontInstalled(face);
}

std::unique_ptr<FXThemeManager> TheManager;

} // namespace

std::function<std::wstring()> ActiveStyleName = [] { return std::wstring(); };

bool DesignStyleActive()
{
    // Calling an empty std::function throws, so a hook that has been cleared is tested first and
    // counts as no design style.
    return ActiveStyleName && ActiveStyleName() == L"Mountain_Mist";
}

std::function<void(const Exception& E)> ExceptionDisplay = [](const Exception& E) {
    // The manager pointer is null before InitializeUnit and after FinalizeUnit; an error in those
    // stretches goes to the application object's own display.
    if (ThemeManager)
        ThemeManager->ShowException(E);
    else if (Cl::Forms::Application)
        Cl::Forms::Application->ShowException(E);
};

std::function<UINT()> HaltExitCode = [] { return 0u; };

FXThemeManager* ThemeManager = nullptr;

const TClassInfo& FXThemeManager::StaticClassInfo()
{
    using C = FXThemeManager;
    // Built on the first call and shared from then on. Designing is given no setter, which leaves
    // it without a way to be written through the class information.
    static const TClassInfo info =
        TClassInfoBuilder<C>(L"FXThemeManager", &TObject::StaticClassInfo())
            .Boolean(L"DarkTheme", &C::DarkTheme, &C::SetDarkTheme)
            .Enumeration(L"DarkThemeMode", DarkSettingInfo, &C::DarkThemeMode, &C::SetDarkThemeMode)
            .Boolean(L"HandleApplicationExceptions", &C::HandleApplicationExceptions,
                     &C::SetHandleApplicationExceptions)
            .Boolean(L"ExceptionDisplayHalt", &C::ExceptionDisplayHalt, &C::SetExceptionDisplayHalt)
            .String(L"FormFont", &C::FormFont, &C::SetFormFont)
            .Integer(L"FormFontHeight", &C::FormFontHeight, &C::SetFormFontHeight)
            .Integer(L"LargeFontHeight", &C::LargeFontHeight, &C::SetLargeFontHeight)
            .String(L"IconFont", &C::IconFont, &C::SetIconFont)
            .Integer(L"AccentColor", &C::AccentColor, &C::SetAccentColor)
            .Boolean(L"AutoAccentColor", &C::AutoAccentColor, &C::SetAutoAccentColor)
            .Boolean(L"Designing", &C::Designing, nullptr)
            .Build();
    return info;
}

FXThemeManager::FXThemeManager()
{
    FDesigning = DesignStyleActive();
    // FDarkTheme gets its value before SetDarkThemeMode is called, so that the setter finds no
    // difference. If it found one it would run UpdateSettings, and UpdateColors would reach for
    // palettes that are not created yet.
    if (FDesigning) {
        FDarkTheme = false;
        SetDarkThemeMode(FXDarkSetting::ForceLight);
    } else {
        FDarkTheme = Utilities::GetAppsUseDarkTheme();
        SetDarkThemeMode(FXDarkSetting::Auto);
    }
    FDarkThemeMode = FXDarkSetting::Auto;
    FAutoAccentColor = true;
    FLegacyFontColor = false;
    FHandleApplicationExceptions = true;
    FExceptionDisplayHalt = true;
    LastUpdate = Now();
    // Read ahead of the first UpdateColors, so the palettes start out in the scheme's colours
    // instead of switching on the first timer tick.
    if (!FDesigning && Utilities::GetHighContrast()) {
        FHighContrast = true;
        FHighContrastColors = Utilities::GetHighContrastColors();
    }

    LoadFontSettings();

    SystemColorSet = std::make_unique<FXCompleteColorSets>();
    SystemColor = std::make_unique<FXCompleteColorSet>(SystemColorSet.get(), FDarkTheme);
    SystemGrayControl = std::make_unique<FXSingleColorStateSets>();
    SystemAccentInteractStates = std::make_unique<FXSingleColorStateSet>(SystemGrayControl.get(), FDarkTheme);

    FSystemToolTip = std::make_unique<FXCompleteColorSets>();

    // UpdateColors rather than UpdateSettings: the fonts are loaded already, and forms notified
    // now would still find the global ThemeManager null.
    UpdateColors();

    if (!FDesigning) {
        StartRegistryMonitor();
        InstallExceptionHandler();
    }
}

FXThemeManager::~FXThemeManager()
{
    // The timer's handler captured this object and can end in UpdateColors, so it has to stop
    // before the palettes are freed.
    StopRegistryMonitor();
    FSystemToolTip.reset();
    SystemColorSet.reset();
    SystemColor.reset();
    SystemGrayControl.reset();
    SystemAccentInteractStates.reset();
    RemoveExceptionHandler();
}

// Leaves DarkThemeMode alone. Under Auto the next tick compares with the system's setting again,
// so a lasting choice goes through SetDarkThemeMode.
void FXThemeManager::SetDarkTheme(bool Value)
{
    if (FDarkTheme == Value)
        return;
    FDarkTheme = Value;
    UpdateSettings();
}

void FXThemeManager::SetDarkThemeMode(FXDarkSetting Value)
{
    FDarkThemeMode = Value;
    // Auto keeps the theme in force and leaves it to the timer to follow the system. With the
    // light theme on, ForceDark gives true against false and refreshes; ForceLight gives false
    // against false and repaints nothing.
    bool wanted = FDarkTheme;
    if (Value == FXDarkSetting::ForceDark)
        wanted = true;
    else if (Value == FXDarkSetting::ForceLight)
        wanted = false;
    if (wanted != FDarkTheme) {
        FDarkTheme = wanted;
        UpdateSettings();
    }
}

void FXThemeManager::SetAccentColor(TColor Value)
{
    // Cleared first, because UpdateColors would otherwise replace the given colour with the
    // system's accent. During high contrast the colour is stored but AccentColor still answers the
    // scheme's highlight.
    FAutoAccentColor = false;
    FAccentColor = Value;
    UpdateSettings();
}

void FXThemeManager::SetAutoAccentColor(bool Value)
{
    FAutoAccentColor = Value;
    // Switching it off needs no refresh: the accent last read from the system stays in force.
    if (Value)
        UpdateSettings();
}

void FXThemeManager::LoadColorSet(FXColorSet* Value)
{
    Value->Assign(SystemColor.get());
}

void FXThemeManager::LoadColorSet(FXCompleteColorSet* Value)
{
    Value->Assign(SystemColor.get());
}

void FXThemeManager::LoadColorSet(FXColorSets* Value)
{
    // The plural sets receive SystemColorSet with its light and dark halves; the single sets above
    // receive SystemColor, which holds just the theme in force.
    Value->Assign(SystemColorSet.get());
}

void FXThemeManager::LoadColorSet(FXCompleteColorSets* Value)
{
    Value->Assign(SystemColorSet.get());
}

TColor FXThemeManager::GetThemePrimaryColor() const
{
    return FDarkTheme ? 0x000000 : 0xFFFFFF;
}

void FXThemeManager::LoadFontSettings()
{
    // Segoe MDL2 Assets comes with Windows 10 and stands in where the newer icon font is absent.
    FIconFont = ScreenFontInstalled(L"Segoe Fluent Icons") ? L"Segoe Fluent Icons" : L"Segoe MDL2 Assets";
    FFormFont = L"Segoe UI";
    FFormFontHeight = 22;
    FLargeFontHeight = -20;
}

std::wstring FXThemeManager::ResolveIconFont(const std::wstring& Name) const
{
    return ScreenFontInstalled(Name) ? Name : FIconFont;
}

void FXThemeManager::UpdateColors()
{
    // Must come first: SystemColor is loaded from SystemColorSet on the next line and would
    // otherwise keep the colours from before a high-contrast change.
    ApplyHighContrastPalettes();
    SystemColor->LoadFrom(SystemColorSet.get(), FDarkTheme);
    if (FAutoAccentColor)
        FAccentColor = Utilities::GetSystemAccentColor(true);
    // Taken through the getter, not from FAccentColor, so that high contrast substitutes its
    // highlight. It is written after the palettes are loaded, since loading would overwrite it.
    const TColor accent = AccentColor();
    SystemColor->SetAccent(accent);
    SystemColorSet->SetByIndex(0, accent);
    SystemGrayControl->SetAccent(accent);
    // Under high contrast the other two states use the scheme's own colour, because a shade
    // computed from the accent, 25 up or down, would not belong to the scheme.
    if (FHighContrast)
        SystemAccentInteractStates->LoadColors(accent, FHighContrastColors.HotLight, FHighContrastColors.HotLight);
    else
        SystemAccentInteractStates->LoadColors(accent, ChangeColorLight(accent, 25), ChangeColorLight(accent, -25));
}

void FXThemeManager::ApplyHighContrastPalettes()
{
    if (!FHighContrast) {
        // Saved palettes exist only if high contrast was on before. In the ordinary case there is
        // nothing to restore and the current palettes stay as they are.
        if (FSavedColorSet) {
            SystemColorSet->Assign(FSavedColorSet.get());
            SystemGrayControl->Assign(FSavedGrayControl.get());
            FSystemToolTip->Assign(FSavedToolTip.get());
        }
        FSavedColorSet.reset();
        FSavedGrayControl.reset();
        FSavedToolTip.reset();
        return;
    }
    // Saved once per high-contrast period. When the user changes from one scheme to another the
    // palettes already hold scheme colours, and saving again would lose the framework's own.
    if (!FSavedColorSet) {
        FSavedColorSet = std::make_unique<FXCompleteColorSets>();
        FSavedColorSet->Assign(SystemColorSet.get());
        FSavedGrayControl = std::make_unique<FXSingleColorStateSets>();
        FSavedGrayControl->Assign(SystemGrayControl.get());
        FSavedToolTip = std::make_unique<FXCompleteColorSets>();
        FSavedToolTip->Assign(FSystemToolTip.get());
    }
    // The scheme has one set of colours: the light and the dark half of every palette hold it.
    const FXHighContrastColors& c = FHighContrastColors;
    auto fill = [](FXCompleteColorSets* set, TColor back, TColor fore, TColor interior) {
        set->SetLightBackGround(back);
        set->SetDarkBackGround(back);
        set->SetLightForeGround(fore);
        set->SetDarkForeGround(fore);
        set->SetLightBackGroundInterior(interior);
        set->SetDarkBackGroundInterior(interior);
    };
    fill(SystemColorSet.get(), c.Window, c.WindowText, c.ButtonFace);
    fill(FSystemToolTip.get(), c.InfoBackground, c.InfoText, c.InfoText);
    // The two halves start at index 0 and index 3, so the passes write 0, 1, 2 and then 3, 4, 5
    // with the same three colours.
    for (int dark : {0, 3}) {
        SystemGrayControl->SetByIndex(dark + 0, c.WindowText);
        SystemGrayControl->SetByIndex(dark + 1, c.Highlight);
        SystemGrayControl->SetByIndex(dark + 2, c.Highlight);
    }
}

void FXThemeManager::UpdateSettings()
{
    // Stamped on any refresh, so MeasuredUpdateSettings also holds back after one that the timer
    // or a setter caused. Notification comes last because the forms read the new fonts and
    // palettes while they update.
    LastUpdate = Now();
    LoadFontSettings();
    UpdateColors();
    NotifyUpdate();
}

void FXThemeManager::MeasuredUpdateSettings()
{
    // LastUpdate counts days, so a second is 1/86400 of one.
    constexpr double oneSecond = 1.0 / 86400.0;
    if (Now() - LastUpdate >= oneSecond)
        UpdateSettings();
}

void FXThemeManager::UpdateThemeInformation()
{
    const bool dark = Utilities::GetAppsUseDarkTheme();
    if (dark != FDarkTheme)
        SetDarkTheme(dark);
}

void FXThemeManager::UpdateHighContrastInformation()
{
    if (FDesigning)
        return;
    const bool on = Utilities::GetHighContrast();
    const FXHighContrastColors colors = on ? Utilities::GetHighContrastColors() : FXHighContrastColors{};
    // The colours are compared too, so a change of scheme while the mode stays on is noticed.
    // While it is off both sides hold default colours, which keeps the tick from refreshing again
    // and again.
    if (on == FHighContrast && colors == FHighContrastColors)
        return;
    FHighContrast = on;
    FHighContrastColors = colors;
    UpdateSettings();
}

void FXThemeManager::ShowException(const Exception& E)
{
    // The values follow the order of the AddButton calls, as Execute's result is matched against
    // them. Halt comes last, so leaving it out does not shift the others.
    enum { CloseButton, CopyButton, HaltButton };
    const std::wstring message = E.Message();
    try {
        Dialogs::FXIconDialog dialog;
        dialog.SetTitle(L"Application error");
        dialog.SetText(message);
        dialog.SetKind(Dialogs::FXDialogKind::Error);
        dialog.AddButton(L"Close", L"", true, 0);
        dialog.AddButton(L"Copy", L"\uE8C8", false, 0);
        if (FExceptionDisplayHalt)
            dialog.AddButton(L"Halt", L"\uECE4", false, 0);
        // Enter and Escape both close it, as its close box would.
        dialog.SetButtonDefault(CloseButton);
        dialog.SetButtonCancel(CloseButton);
        MessageBeep(MB_ICONHAND);
        switch (dialog.Execute()) {
        case CopyButton:
            Cl::Clipbrd::Clipboard()->SetAsText(message);
            break;
        case HaltButton:
            // Only an explicit Yes halts; another answer returns to the program. ExitProcess does
            // not unwind the stack, so destructors of live local objects do not run.
            if (QuickDialogs::OpenDialog(L"Are you sure?",
                                         L"Are you sure you want to halt the application? Data may be lost or "
                                         L"corrupted.",
                                         {Dialogs::TMsgDlgBtn::mbYes, Dialogs::TMsgDlgBtn::mbNo}) == Cl::Forms::mrYes)
                ExitProcess(HaltExitCode ? HaltExitCode() : 0);
            break;
        default:
            break;
        }
    } catch (const Exception& Failure) {
        // This runs as part of error handling, so a library exception from the dialog, the
        // clipboard or the confirmation is shown here instead of being passed on.
        if (Cl::Forms::Application)
            Cl::Forms::Application->ShowException(Exception(L"Could not display error.\r" + Failure.Message()));
    }
}

void FXThemeManager::NotifyUpdate()
{
    if (!Cl::Forms::Screen)
        return;
    // A form may close while it repaints, so the count is read afresh on every step.
    for (int i = 0; i < Cl::Forms::Screen->FormCount(); ++i)
        if (auto* themed = dynamic_cast<Linker::IFXComponent*>(Cl::Forms::Screen->Forms(i)))
            themed->UpdateTheme(true);
}

void FXThemeManager::StartRegistryMonitor()
{
    // Created without an owner, since the unique_ptr alone frees it.
    FRegistryMonitor = std::make_unique<Cl::ExtCtrls::TTimer>(nullptr);
    FRegistryMonitor->SetInterval(100);
    // Frequent ticks stay cheap: both calls read the system's settings and refresh only on a
    // difference.
    FRegistryMonitor->SetOnTimer([this](TObject*) {
        if (FDarkThemeMode == FXDarkSetting::Auto)
            UpdateThemeInformation();
        // High contrast overrides forced light and dark themes alike: it is the user's need, not a style.
        UpdateHighContrastInformation();
    });
    FRegistryMonitor->SetEnabled(true);
}

void FXThemeManager::StopRegistryMonitor()
{
    if (FRegistryMonitor)
        FRegistryMonitor->SetEnabled(false);
    FRegistryMonitor.reset();
}

void FXThemeManager::InstallExceptionHandler()
{
    // Without an application object the installed flag stays false, and RemoveExceptionHandler
    // then has nothing to undo.
    if (!Cl::Forms::Application)
        return;
    Cl::Forms::Application->SetOnException([this](TObject*, const Exception& E) {
        // The switch is read for each error, so changing HandleApplicationExceptions takes effect
        // without installing the handler again.
        if (FHandleApplicationExceptions && ExceptionDisplay)
            ExceptionDisplay(E);
        else
            Cl::Forms::Application->ShowException(E);
    });
    FExceptionHandlerInstalled = true;
}

void FXThemeManager::RemoveExceptionHandler()
{
    // The handler captured this manager and must not remain on the application object after it is
    // gone. A manager under the design-time style installed none and leaves the slot untouched.
    if (FExceptionHandlerInstalled && Cl::Forms::Application)
        Cl::Forms::Application->SetOnException(nullptr);
    FExceptionHandlerInstalled = false;
}

void InitializeUnit()
{
    // A repeated call keeps the existing manager, and with it the pointers already handed out.
    if (TheManager)
        return;
    // The manager installs its error handler on the application object and announces theme
    // changes to the screen's forms, so both must exist first (creating them twice does nothing).
    Cl::Forms::InitApplication();
    TheManager = std::make_unique<FXThemeManager>();
    // Published after construction has finished, so other code cannot reach a half-built manager
    // through it.
    ThemeManager = TheManager.get();
}

void FinalizeUnit()
{
    // Cleared before the manager is destroyed: LoadControlColors then answers false instead of
    // reading palettes that are being freed.
    ThemeManager = nullptr;
    TheManager.reset();
}

bool LoadControlColors(Colors::FXColorSet* Draw, const Colors::FXColorSets* Custom, bool Enabled,
                       std::optional<TColor> DisabledText)
{
    if (!ThemeManager)
        return false;
    Draw->Assign(ThemeManager->SystemColor.get());
    // Returns before the custom colours are considered. A disabled control given 0x808080 gets the
    // system palette with grey text, even when its designer's colours are on; without a
    // DisabledText it is coloured as if enabled.
    if (!Enabled && DisabledText) {
        Draw->SetForeGround(*DisabledText);
        return true;
    }
    // Custom is read without a null test, so callers must pass a set. The theme in force selects
    // which half of it is loaded.
    if (Custom->Enabled())
        Draw->LoadFrom(Custom, ThemeManager->DarkTheme());
    return true;
}

} // namespace Lumo::ThemeManager
