/*
 * Checks how the theme manager turns registry values, forced modes and chosen colours into a light
 * or dark palette, an accent and fonts, and how it tells open forms about a change. A test writes
 * the registry first, because the manager reads it while being constructed, and later writes take
 * effect through a poll that needs the message loop to be served. Forms on the Screen list count
 * the announcements. Apart from one test that goes through InitializeUnit, the managers are
 * locals, so the global pointer stays null. The fixture diverts message boxes and the exception
 * display into lists and puts both back afterwards.
 */
#include "Lumo.ThemeManager.h"

#include "Cl.Display.h"
#include "Cl.ExtCtrls.h"
#include "Cl.Forms.h"
#include "Lumo.Linker.h"
#include "MessagePump.h"
#include "ThemeRegistryTestsFixture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>

using namespace Lumo::ThemeManager;
using Cl::Classes::TComponent;
using Cl::SysUtils::Exception;
using Lumo::Types::FXColorKind;
using ThemeTests::DwmKey;

namespace {

// A form that takes part in theming: it records every announcement and what it saw then.
class TThemedForm : public TComponent, public Lumo::Linker::IFXComponent {
public:
    // Being on the Screen's list is the form's one link to a manager, so a form counts just the
    // announcements made during its lifetime.
    TThemedForm() : TComponent(nullptr) { Cl::Forms::Screen->AddForm(this); }
    ~TThemedForm() override { Cl::Forms::Screen->RemoveForm(this); }
    void UpdateTheme(bool UpdateChildren) override
    {
        ++Updates;
        EXPECT_TRUE(UpdateChildren);
        if (Lumo::ThemeManager::ThemeManager)
            SeenDark = Lumo::ThemeManager::ThemeManager->DarkTheme();
    }
    int Updates = 0;
    std::optional<bool> SeenDark;
};

// A form of the class library that knows nothing of themes.
class TPlainForm : public TComponent {
public:
    // Sits on the same list but lacks IFXComponent, so an announcement has to pass over it and
    // carry on.
    TPlainForm() : TComponent(nullptr) { Cl::Forms::Screen->AddForm(this); }
    ~TPlainForm() override { Cl::Forms::Screen->RemoveForm(this); }
};

class ThemeManagerFixture : public ThemeTests::ThemeRegistryFixture {
protected:
    void SetUp() override
    {
        ThemeRegistryFixture::SetUp();
        Cl::Forms::InitApplication();
        // Answers IDOK at once, so an error box cannot stop the run waiting for a click, and its
        // text can be compared.
        Cl::Forms::TApplication::SetMessageBoxFunction(
            [this](HWND, const std::wstring& text, const std::wstring&, UINT) {
                BoxTexts.push_back(text);
                return IDOK;
            });
        // Saved before it is replaced, as TearDown puts this very function back.
        FSavedDisplay = ExceptionDisplay;
        ExceptionDisplay = [this](const Exception& e) { Displayed.push_back(e.Message()); };
    }
    void TearDown() override
    {
        // Runs after every test, including those that never called InitializeUnit and the one that
        // has already finalized, so a repeated call must do no harm. It also removes a global
        // manager left behind by a failed assertion.
        FinalizeUnit();
        ExceptionDisplay = FSavedDisplay;
        // The design style test sets a style name and leaves it set, so it is undone here before
        // another manager is built.
        ActiveStyleName = [] { return std::wstring(); };
        // The installed function captures this fixture, so it must not outlive it.
        Cl::Forms::TApplication::SetMessageBoxFunction(nullptr);
        ThemeRegistryFixture::TearDown();
    }

    std::vector<std::wstring> BoxTexts;
    std::vector<std::wstring> Displayed;

private:
    std::function<void(const Exception&)> FSavedDisplay;
};

} // namespace

TEST_F(ThemeManagerFixture, StartsWithTheSystemsAppTheme)
{
    // Light needs exactly 1 or a missing value; 2 counts as dark, so a plain test for non-zero
    // would fail the third case.
    const std::pair<std::optional<DWORD>, bool> cases[] = {{0, true}, {1, false}, {2, true}, {std::nullopt, false}};
    for (const auto& [value, dark] : cases) {
        SetLightTheme(value);
        FXThemeManager manager;
        EXPECT_EQ(manager.DarkTheme(), dark);
        EXPECT_EQ(manager.DarkThemeMode(), FXDarkSetting::Auto);
        EXPECT_FALSE(manager.Designing());
        EXPECT_TRUE(manager.AutoAccentColor());
        EXPECT_TRUE(manager.HandleApplicationExceptions());
        EXPECT_TRUE(manager.ExceptionDisplayHalt());
        // The resolved palette follows the theme.
        EXPECT_EQ(manager.SystemColor->BackGround(), dark ? 0x202020 : 0xF3F3F3);
        EXPECT_EQ(manager.SystemColor->ForeGround(), dark ? 0xFFFFFF : 0x1B1B1A);
        EXPECT_EQ(manager.SystemColor->BackGroundInterior(), dark ? 0x2B2B2B : 0xFBFBFB);
        EXPECT_EQ(manager.GetThemePrimaryColor(), dark ? 0x000000 : 0xFFFFFF);
        ASSERT_NE(manager.RegistryMonitor(), nullptr);
        EXPECT_TRUE(manager.RegistryMonitor()->Enabled());
        EXPECT_EQ(manager.RegistryMonitor()->Interval(), 100u);
    }
}

TEST_F(ThemeManagerFixture, AccentFromTheSystemAndItsInteractionStates)
{
    // The top byte is dropped and 50 (0x32) is added to each colour byte: 3C becomes 6E, 2A
    // becomes 5C and 1B becomes 4D.
    SetDword(DwmKey, L"AccentColor", 0xFF3C2A1B);
    FXThemeManager manager;
    EXPECT_EQ(manager.AccentColor(), 0x6E5C4D);
    EXPECT_EQ(manager.SystemColor->Accent(), 0x6E5C4D);
    EXPECT_EQ(manager.SystemColorSet->Accent(), 0x6E5C4D);
    EXPECT_EQ(manager.SystemGrayControl->Accent(), 0x6E5C4D);
    EXPECT_EQ(manager.SystemAccentInteractStates->None(), 0x6E5C4D);
    // Hover adds 25 (0x19) to each byte and Press takes 25 off: 6E gives 87 and 55.
    EXPECT_EQ(manager.SystemAccentInteractStates->Hover(), 0x877566);
    EXPECT_EQ(manager.SystemAccentInteractStates->Press(), 0x554334);
    // The tooltip palette keeps its own defaults.
    EXPECT_EQ(manager.FSystemToolTip->Accent(), 0xD47800);

    // A chosen accent wins over the system's until the automatic accent is switched on again.
    TThemedForm form;
    manager.SetAccentColor(0x102030);
    EXPECT_FALSE(manager.AutoAccentColor());
    EXPECT_EQ(form.Updates, 1);
    // A chosen accent is used as given, without the 50 added to the system's: 10 + 19 = 29, 20 +
    // 19 = 39, 30 + 19 = 49 in hex.
    EXPECT_EQ(manager.SystemAccentInteractStates->Hover(), 0x293949);
    SetDword(DwmKey, L"AccentColor", 0xFF000000);
    // SetAccentColor has already switched the automatic accent off, so this changes nothing and
    // must not announce.
    manager.SetAutoAccentColor(false);
    EXPECT_EQ(form.Updates, 1);
    manager.SetAutoAccentColor(true);
    EXPECT_EQ(form.Updates, 2);
    // The value written while the automatic accent was off is read now; black plus 50 per byte is
    // 0x323232.
    EXPECT_EQ(manager.AccentColor(), 0x323232);
}

TEST_F(ThemeManagerFixture, PollAnnouncesADarkThemeChangeToThemedForms)
{
    SetLightTheme(1);
    FXThemeManager manager;
    ASSERT_FALSE(manager.DarkTheme());
    TThemedForm first;
    TPlainForm plain;
    TThemedForm second;

    SetLightTheme(0);
    // Waits on the form registered last: the plain form stands between the two, so a walk that
    // stopped there would time out.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return second.Updates > 0; })) << "the poll never saw the change";
    EXPECT_TRUE(manager.DarkTheme());
    EXPECT_EQ(first.Updates, 1);
    EXPECT_EQ(second.Updates, 1);
    EXPECT_EQ(first.SeenDark, std::nullopt); // a manager of its own, not the global one
    EXPECT_EQ(manager.SystemColor->BackGround(), 0x202020);

    // Nothing further happens while the value stays.
    MessagePump::ServeFor(350);
    // 350 ms cover about three of the monitor's 100 ms ticks, enough to expose a poll that
    // announces without a change.
    EXPECT_EQ(first.Updates, 1);

    // Deleting the value counts as light, so it is a second change and not a read error.
    SetLightTheme(std::nullopt);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return first.Updates == 2; }));
    EXPECT_FALSE(manager.DarkTheme());
    EXPECT_EQ(manager.SystemColor->BackGround(), 0xF3F3F3);
}

TEST_F(ThemeManagerFixture, GlobalManagerIsWhatFormsAndColourSetsRead)
{
    SetLightTheme(1);
    InitializeUnit();
    ASSERT_NE(ThemeManager, nullptr);
    TThemedForm form;
    SetLightTheme(0);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return form.Updates > 0; }));
    EXPECT_EQ(form.SeenDark, true); // the new state is in force when forms repaint

    Lumo::Colors::FXCompleteColorSets sets;
    // Nothing was loaded into this set; the colour comes from the global manager's current
    // palette.
    EXPECT_EQ(sets.GetColorOfKind(FXColorKind::BackGround), 0x202020);
    EXPECT_EQ(sets.GetColorOfKind(FXColorKind::BackGroundInterior), 0x2B2B2B);
    Lumo::Colors::FXColorSets plainSets;
    EXPECT_EQ(plainSets.GetColorOfKind(FXColorKind::ForeGround), 0xFFFFFF);
    // This smaller set answers 0 for the interior, although the global palette holds 0x2B2B2B at
    // this point.
    EXPECT_EQ(plainSets.GetColorOfKind(FXColorKind::BackGroundInterior), 0);

    Lumo::Colors::FXCompleteColorSet palette;
    ThemeManager->LoadColorSet(&palette);
    EXPECT_EQ(palette.BackGround(), 0x202020);
    EXPECT_EQ(palette.Accent(), ThemeManager->AccentColor());
    Lumo::Colors::FXColorSets copy;
    ThemeManager->LoadColorSet(&copy);
    // After loading, the dark background has its own member here, where the complete set above
    // gives the same colour as BackGround.
    EXPECT_EQ(copy.DarkBackGround(), 0x202020);
    EXPECT_EQ(copy.Accent(), ThemeManager->AccentColor());

    FinalizeUnit();
    EXPECT_EQ(ThemeManager, nullptr);
}

TEST_F(ThemeManagerFixture, ForcedModesHoldAcrossPolls)
{
    SetLightTheme(1);
    FXThemeManager manager;
    TThemedForm form;
    manager.SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_TRUE(manager.DarkTheme());
    // Forcing a mode announces at once, without waiting for a tick; the registry still says light,
    // which the ticks below must ignore.
    EXPECT_EQ(form.Updates, 1);
    MessagePump::ServeFor(350);
    EXPECT_TRUE(manager.DarkTheme());
    EXPECT_EQ(form.Updates, 1);

    // Back to Auto changes nothing by itself; the next tick does.
    manager.SetDarkThemeMode(FXDarkSetting::Auto);
    EXPECT_TRUE(manager.DarkTheme());
    // The registry has held 1 throughout, so the first tick in Auto turns the theme light and
    // brings the second announcement.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !manager.DarkTheme(); }));
    EXPECT_EQ(form.Updates, 2);

    manager.SetDarkThemeMode(FXDarkSetting::ForceLight);
    EXPECT_EQ(form.Updates, 2); // already light
    SetLightTheme(0);
    MessagePump::ServeFor(350);
    EXPECT_FALSE(manager.DarkTheme());

    // Setting DarkTheme by hand in Auto lasts until the poll disagrees.
    SetLightTheme(1);
    manager.SetDarkThemeMode(FXDarkSetting::Auto);
    // The registry is back at 1 by now. With the earlier 0 the poll would agree with dark, and the
    // wait below would time out.
    manager.SetDarkTheme(true);
    EXPECT_TRUE(manager.DarkTheme());
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return !manager.DarkTheme(); }));
}

TEST_F(ThemeManagerFixture, MeasuredUpdateAtMostOncePerSecond)
{
    FXThemeManager manager;
    TThemedForm form;
    // Construction counts as an update, so a call straight after it falls within the second and is
    // dropped.
    manager.MeasuredUpdateSettings();
    EXPECT_EQ(form.Updates, 0);
    // LastUpdate is counted in days, so this moves it two seconds back and spares the test a real
    // wait.
    manager.LastUpdate -= 2.0 / 86400.0;
    const double before = manager.LastUpdate;
    manager.MeasuredUpdateSettings();
    EXPECT_EQ(form.Updates, 1);
    EXPECT_GT(manager.LastUpdate, before);
    manager.MeasuredUpdateSettings();
    EXPECT_EQ(form.Updates, 1);
}

TEST_F(ThemeManagerFixture, FontsAndPublishedProperties)
{
    FXThemeManager manager;
    EXPECT_EQ(manager.FormFont(), L"Segoe UI");
    EXPECT_EQ(manager.FormFontHeight(), 22);
    EXPECT_EQ(manager.LargeFontHeight(), -20);
    EXPECT_TRUE(manager.IconFont() == L"Segoe Fluent Icons" || manager.IconFont() == L"Segoe MDL2 Assets");

    manager.SetFormFont(L"Other");
    manager.UpdateSettings(); // fonts are picked afresh
    EXPECT_EQ(manager.FormFont(), L"Segoe UI");

    EXPECT_EQ(Cl::TypInfo::GetEnumProp(manager, L"DarkThemeMode"), L"Auto");
    // Writing by property name has to run the setter, not just store the value: DarkTheme must
    // follow at once.
    Cl::TypInfo::SetEnumProp(manager, L"DarkThemeMode", L"ForceDark");
    EXPECT_TRUE(manager.DarkTheme());
    const auto* designing = FXThemeManager::StaticClassInfo().FindProperty(L"Designing");
    ASSERT_NE(designing, nullptr);
    EXPECT_FALSE(designing->IsWritable());
}

// A system with the Windows 11 icon font, one with only the Windows 10 one, and one with neither:
// a control that names an icon font draws with it only where it is installed.
TEST_F(ThemeManagerFixture, NamedIconFontFallsBackToTheManagersWhenNotInstalled)
{
    struct Case {
        const wchar_t* System;
        std::vector<std::wstring> Installed;
        const wchar_t* ManagerIconFont;
        const wchar_t* ForFluent;
        const wchar_t* ForMdl2;
    };
    // The Windows 10 row lists its font in lower case: names match regardless of case, and the
    // usual spelling is returned. With neither font installed, Segoe MDL2 Assets is still the
    // answer.
    const Case cases[] = {
        {L"Windows 11",
         {L"Arial", L"Segoe Fluent Icons", L"Segoe MDL2 Assets"},
         L"Segoe Fluent Icons",
         L"Segoe Fluent Icons",
         L"Segoe MDL2 Assets"},
        {L"Windows 10",
         {L"Arial", L"segoe mdl2 assets"},
         L"Segoe MDL2 Assets",
         L"Segoe MDL2 Assets",
         L"Segoe MDL2 Assets"},
        {L"neither", {L"Arial"}, L"Segoe MDL2 Assets", L"Segoe MDL2 Assets", L"Segoe MDL2 Assets"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.System);
        // Must come before the manager, which picks its icon font while being constructed.
        Cl::Display::SetInstalledFontNamesFunction([&c] { return c.Installed; });
        FXThemeManager manager;
        EXPECT_EQ(manager.IconFont(), c.ManagerIconFont);
        EXPECT_EQ(manager.ResolveIconFont(L"Segoe Fluent Icons"), c.ForFluent);
        EXPECT_EQ(manager.ResolveIconFont(L"Segoe MDL2 Assets"), c.ForMdl2);
        // A text font that is installed is not an icon font's business, but it is kept as named.
        EXPECT_EQ(manager.ResolveIconFont(L"Arial"), L"Arial");
    }
    // The last function refers to a loop variable that no longer exists, so it is removed before
    // the list is asked for again.
    Cl::Display::SetInstalledFontNamesFunction(nullptr);
    EXPECT_FALSE(Cl::Display::InstalledFontNames().empty());
}

TEST_F(ThemeManagerFixture, ErrorsReachingTheLoopGoToTheFrameworkDisplay)
{
    {
        // The inner block destroys the manager before the last check, which expects its handler to
        // be gone from the application.
        FXThemeManager manager;
        const auto& handler = Cl::Forms::Application->OnException();
        ASSERT_TRUE(static_cast<bool>(handler));
        handler(nullptr, Exception(L"Disk full"));
        EXPECT_EQ(Displayed, std::vector<std::wstring>{L"Disk full"});
        EXPECT_TRUE(BoxTexts.empty());

        manager.SetHandleApplicationExceptions(false);
        // The handler is fetched afresh, since the setter may have replaced the one referred to
        // above.
        Cl::Forms::Application->OnException()(nullptr, Exception(L"Access denied"));
        EXPECT_EQ(Displayed.size(), 1u);
        ASSERT_EQ(BoxTexts.size(), 1u); // the class library's own display
        // The class library's display adds the full stop; the framework's gets the message
        // unchanged.
        EXPECT_EQ(BoxTexts[0], L"Access denied.");
    }
    EXPECT_FALSE(static_cast<bool>(Cl::Forms::Application->OnException()));
}

TEST_F(ThemeManagerFixture, DesignStyleHasNoPollNoHandlerAndLightTheme)
{
    SetLightTheme(0);
    // Set before construction, where the manager decides whether it is designing. The registry
    // says dark, so the light result shows that the value is not followed.
    ActiveStyleName = [] { return std::wstring(L"Mountain_Mist"); };
    FXThemeManager manager;
    EXPECT_TRUE(manager.Designing());
    EXPECT_FALSE(manager.DarkTheme());
    EXPECT_EQ(manager.DarkThemeMode(), FXDarkSetting::Auto);
    EXPECT_EQ(manager.RegistryMonitor(), nullptr);
    EXPECT_FALSE(static_cast<bool>(Cl::Forms::Application->OnException()));
    EXPECT_EQ(manager.SystemColor->BackGround(), 0xF3F3F3);
}

TEST_F(ThemeManagerFixture, UnreadableThemeValueFailsConstruction)
{
    // The data-type error of the registry reaches whoever creates the manager.
    SetString(ThemeTests::PersonalizeKey, L"AppsUseLightTheme", L"1");
    // The value is a string where a DWORD is expected. The constructor throws, and the last check
    // makes sure that it leaves no handler on the application.
    EXPECT_THROW(FXThemeManager manager, Cl::SysUtils::ERegistryException);
    SetLightTheme(std::nullopt); // other test processes may read it
    EXPECT_FALSE(static_cast<bool>(Cl::Forms::Application->OnException()));
}
