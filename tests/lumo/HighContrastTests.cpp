// The system's high-contrast mode, switched in the test prefix as a user's settings switch it: the
// theme manager's palettes become the scheme's system colours and go back when the mode ends,
// colours of a control's own yield to the scheme, and framework controls on a form show the scheme
// on the screen, also when the mode changes while the form is open.
//
// Every case here is run alone (tests/CMakeLists.txt): the scheme's colours and the mode belong to
// the whole prefix while a case runs.
#include "Lumo.BlurMaterial.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Colors.h"
#include "Lumo.Forms.h"
#include "Lumo.Linker.h"
#include "Lumo.Progress.h"
#include "Lumo.TextBox.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Utilities.h"

#include "FormTestSupport.h"
#include "HighContrastSettings.h"
#include "MessagePump.h"
#include "Scratch.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

using Cl::Graphics::TColor;
using HighContrastSettings::THighContrastSettings;
using Lumo::Colors::FXColorSets;
using Lumo::Colors::FXColorStateSet;
using Lumo::Colors::FXColorStateSets;
using Lumo::Colors::FXCompleteColorSet;
using Lumo::Colors::FXCompleteColorSets;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXButtonKind;
using Lumo::Types::FXColorKind;
using Lumo::Types::FXControlState;
using Lumo::Types::FXDarkSetting;
using ScreenCapture::ColorNear;
using ScreenCapture::TScreenImage;

namespace {

// The scheme the settings switch to, as the system reports its colours (red in the lowest byte).
struct TScheme {
    // Window, HighlightText, ButtonFace and InfoBackground share black, and WindowText, ButtonText
    // and InfoText share white. Highlight, GrayText and HotLight each have a value of their own,
    // so a pixel count can tell them from the grounds and the captions.
    TColor Window = RGB(0, 0, 0);
    TColor WindowText = RGB(255, 255, 255);
    // With red in the lowest byte this is 0xFFEB1A as a TColor. The hex literals elsewhere follow
    // the same order, so 0x0000FF is pure red and not blue.
    TColor Highlight = RGB(26, 235, 255);
    TColor HighlightText = RGB(0, 0, 0);
    TColor ButtonFace = RGB(0, 0, 0);
    TColor ButtonText = RGB(255, 255, 255);
    TColor GrayText = RGB(63, 242, 63);
    TColor HotLight = RGB(255, 255, 0);
    TColor InfoBackground = RGB(0, 0, 0);
    TColor InfoText = RGB(255, 255, 255);
};
const TScheme Black;

// The framework's own light palette.
constexpr TColor LightBackground = 0xF3F3F3;
// Both light greys have three equal bytes, so byte order does not matter for them.
constexpr TColor LightInterior = 0xFBFBFB;

// A form that takes part in theming and counts the announcements.
class TThemedForm : public Cl::Classes::TComponent, public Lumo::Linker::IFXComponent {
public:
    // The form registers itself with the screen and has no owner, so its scope decides its
    // lifetime. The destructor takes it off the list again, or the screen would keep a pointer to
    // a dead form. Declare it after the test environment, so that it goes first.
    TThemedForm() : TComponent(nullptr) { Cl::Forms::Screen->AddForm(this); }
    ~TThemedForm() override { Cl::Forms::Screen->RemoveForm(this); }
    // The flag passed in is ignored; tests compare the count before and after a change.
    void UpdateTheme(bool) override { ++Updates; }
    int Updates = 0;
};

// Colours a designer gave a control: red everywhere, in both themes.
void MakeRed(FXColorSets* Colors)
{
    // Three different reds are used: 0x0000FF for grounds, 0x0000C0 for text and 0x000080 for the
    // accent. A screen test can then search for the ground and the text colour separately.
    Colors->SetLightBackGround(0x0000FF);
    Colors->SetDarkBackGround(0x0000FF);
    Colors->SetLightForeGround(0x0000C0);
    Colors->SetDarkForeGround(0x0000C0);
    Colors->SetAccent(0x000080);
    // Interior colours exist only in the complete sets, so the cast lets one helper serve both
    // kinds; for a plain set it yields null and the step is skipped.
    if (auto* complete = dynamic_cast<FXCompleteColorSets*>(Colors)) {
        complete->SetLightBackGroundInterior(0x0000FF);
        complete->SetDarkBackGroundInterior(0x0000FF);
    }
    Colors->SetEnabled(true);
}

} // namespace

// ---- detection ------------------------------------------------------------------------------------

TEST(HighContrastDetection, TheSettingsFlagCountsAsTextOrAsANumber)
{
    // The cases below write to the user's real registry key, so the test must hold the settings
    // before it touches them; the assertion ends the test if it does not.
    THighContrastSettings settings(false);
    ASSERT_TRUE(settings.Held());
    const wchar_t* const key = L"Control Panel\\Accessibility\\HighContrast";
    struct TCase {
        const char* Name;
        std::optional<std::wstring> Text;
        std::optional<DWORD> Number;
        bool On;
    };
    // The mode is the lowest bit of the flags: 127 is 0x7F and has it set, 126 is 0x7E and has
    // every other low bit but not this one. At most one of Text and Number is filled in each row,
    // and the last row leaves both empty.
    const TCase cases[] = {
        {"the system's flags with the mode on", L"127", std::nullopt, true},
        {"the system's flags with the mode off", L"126", std::nullopt, false},
        {"only the mode's bit", L"1", std::nullopt, true},
        {"not a number", L"on", std::nullopt, false},
        {"as a DWORD, on", std::nullopt, 0x7F, true},
        {"as a DWORD, off", std::nullopt, 0x7E, false},
        {"no value at all", std::nullopt, std::nullopt, false},
    };
    for (const TCase& c : cases) {
        // The value is removed first so that a row cannot read what the previous one wrote, which
        // is also how the last row gets a missing value. The result is not checked, because the
        // value may already be absent.
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"Flags");
        // A REG_SZ size is in bytes and includes the terminating null: "127" gives (3 + 1) * 2 =
        // 8.
        if (c.Text)
            RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Flags", REG_SZ, c.Text->c_str(),
                            static_cast<DWORD>((c.Text->size() + 1) * sizeof(wchar_t)));
        if (c.Number)
            RegSetKeyValueW(HKEY_CURRENT_USER, key, L"Flags", REG_DWORD, &*c.Number, sizeof(DWORD));
        // The function is asked directly, with no form environment and no waiting for the theme
        // manager's poll, so this covers just the reading of the value.
        EXPECT_EQ(Lumo::Utilities::GetHighContrast(), c.On) << c.Name;
    }
}

// ---- the manager's palettes ------------------------------------------------------------------------

struct THighContrastModeCase {
    FXDarkSetting Mode;
    const char* Name;
};

// GoogleTest finds this overload through the argument's namespace and uses it to show the
// parameter in its output, instead of dumping the struct's bytes.
void PrintTo(const THighContrastModeCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

// The fixture is empty because the settings and the environment must be set up in a certain order,
// which the test body does with local variables.
class HighContrastManager : public testing::TestWithParam<THighContrastModeCase> {};

TEST_P(HighContrastManager, PalettesAreTheSchemeWhileOnAndTheFrameworksOwnAfterwards)
{
    // Locals are destroyed in reverse order, so the form goes first, then the environment, and the
    // held settings last. Keep this order when adding more.
    THighContrastSettings settings(false);
    ASSERT_TRUE(settings.Held());
    FormTests::FormEnvironment environment;
    // The dark setting has to be chosen before the colours below are noted, since they are the
    // baseline that the end of the mode is compared with, and they depend on the theme in force.
    ThemeManager->SetDarkThemeMode(GetParam().Mode);
    const bool dark = ThemeManager->DarkTheme();
    ASSERT_FALSE(ThemeManager->HighContrast());
    const TColor normalAccent = ThemeManager->AccentColor();
    const TColor normalBack = ThemeManager->SystemColor->BackGround();
    const TColor normalFore = ThemeManager->SystemColor->ForeGround();
    const TColor normalInterior = ThemeManager->SystemColor->BackGroundInterior();
    const TColor normalTip = ThemeManager->FSystemToolTip->LightBackGround();
    TThemedForm form;

    settings.Set(true);
    // Wine refuses to keep the mode itself; the settings' flag is what the poll finds.
    EXPECT_TRUE(HighContrastSettings::SettingsSayOn());
    // Changing the settings does not change the manager at once: its poll has to run, so messages
    // are served until it reports the mode. Everything after this line relies on the palettes
    // having been swapped.
    ASSERT_TRUE(MessagePump::ServeUntil([] { return ThemeManager->HighContrast(); })) << "the poll never saw the mode";
    EXPECT_GE(form.Updates, 1) << "the change was not announced";
    EXPECT_EQ(ThemeManager->DarkTheme(), dark) << "high contrast is no light or dark theme of its own";

    // First the colours the manager read from the system are checked, then the palettes built from
    // them. A failure here points to the reading, a failure only further down to the mapping.
    const auto& seen = ThemeManager->HighContrastColors();
    EXPECT_EQ(seen.Window, Black.Window);
    EXPECT_EQ(seen.WindowText, Black.WindowText);
    EXPECT_EQ(seen.Highlight, Black.Highlight);
    EXPECT_EQ(seen.HighlightText, Black.HighlightText);
    EXPECT_EQ(seen.ButtonFace, Black.ButtonFace);
    EXPECT_EQ(seen.ButtonText, Black.ButtonText);
    EXPECT_EQ(seen.GrayText, Black.GrayText);
    EXPECT_EQ(seen.HotLight, Black.HotLight);

    EXPECT_EQ(ThemeManager->SystemColor->BackGround(), Black.Window);
    EXPECT_EQ(ThemeManager->SystemColor->ForeGround(), Black.WindowText);
    EXPECT_EQ(ThemeManager->SystemColor->BackGroundInterior(), Black.ButtonFace);
    EXPECT_EQ(ThemeManager->SystemColor->Accent(), Black.Highlight);
    EXPECT_EQ(ThemeManager->AccentColor(), Black.Highlight);
    // Both halves of every palette hold the scheme, so no theme flag can pick the framework's own.
    const FXCompleteColorSets& set = *ThemeManager->SystemColorSet;
    for (TColor back : {set.LightBackGround(), set.DarkBackGround()})
        EXPECT_EQ(back, Black.Window);
    for (TColor fore : {set.LightForeGround(), set.DarkForeGround()})
        EXPECT_EQ(fore, Black.WindowText);
    for (TColor interior : {set.LightBackGroundInterior(), set.DarkBackGroundInterior()})
        EXPECT_EQ(interior, Black.ButtonFace);
    // One check takes the light half and the other the dark half, so the two together touch both
    // sides of the tooltip palette.
    EXPECT_EQ(ThemeManager->FSystemToolTip->LightBackGround(), Black.InfoBackground);
    EXPECT_EQ(ThemeManager->FSystemToolTip->DarkForeGround(), Black.InfoText);
    for (bool darkHalf : {false, true}) {
        // The first argument picks the light or dark half of the set. At rest the grey control
        // colour becomes the text colour, and under the pointer the selection colour, whichever
        // half is asked for.
        EXPECT_EQ(ThemeManager->SystemGrayControl->GetColor(darkHalf, FXControlState::None), Black.WindowText);
        EXPECT_EQ(ThemeManager->SystemGrayControl->GetColor(darkHalf, FXControlState::Hover), Black.Highlight);
    }
    EXPECT_EQ(ThemeManager->SystemAccentInteractStates->None(), Black.Highlight);

    // The count is already at least one from switching on, so the end of the mode is proved by a
    // rise above this number and not by a non-zero count.
    const int updatesWhileOn = form.Updates;
    settings.Set(false);
    ASSERT_TRUE(MessagePump::ServeUntil([] { return !ThemeManager->HighContrast(); }));
    EXPECT_GT(form.Updates, updatesWhileOn) << "the end of the mode was not announced";
    EXPECT_EQ(ThemeManager->AccentColor(), normalAccent);
    EXPECT_EQ(ThemeManager->SystemColor->BackGround(), normalBack);
    EXPECT_EQ(ThemeManager->SystemColor->ForeGround(), normalFore);
    EXPECT_EQ(ThemeManager->SystemColor->BackGroundInterior(), normalInterior);
    EXPECT_EQ(ThemeManager->FSystemToolTip->LightBackGround(), normalTip);
    // The reference taken while the mode was on still refers to the manager's set, so it now shows
    // the restored values. Fixed numbers are used here because both halves are checked whatever
    // the theme, while the noted colours came from the theme in force.
    EXPECT_EQ(set.LightBackGround(), LightBackground);
    EXPECT_EQ(set.DarkBackGround(), 0x202020);
    EXPECT_EQ(set.LightBackGroundInterior(), LightInterior);
    EXPECT_EQ(set.DarkForeGround(), 0xFFFFFF);
    EXPECT_EQ(ThemeManager->SystemGrayControl->LightNone(), 0x8B8B8B);
}

// The three settings must lead to the same scheme colours, since high contrast overrides a forced
// light or dark theme. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(HighContrast, HighContrastManager,
                         testing::Values(THighContrastModeCase{FXDarkSetting::Auto, "FollowingTheDesktop"},
                                         THighContrastModeCase{FXDarkSetting::ForceLight, "ForcedLight"},
                                         THighContrastModeCase{FXDarkSetting::ForceDark, "ForcedDark"}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(HighContrastColourSets, ColoursOfAControlsOwnYieldToTheSchemeWhileItIsOn)
{
    // The mode is on before the environment is created, so the manager is expected to know it from
    // the start, and the assertion below does not wait for a poll. The manager tests cover the
    // other path, where the mode comes on later.
    THighContrastSettings settings(true);
    ASSERT_TRUE(settings.Held());
    FormTests::FormEnvironment environment;
    ASSERT_TRUE(ThemeManager->HighContrast());

    FXCompleteColorSets custom;
    MakeRed(&custom);
    FXCompleteColorSet drawn;
    // Light and dark custom colours are both red, so either flag would give red if the scheme did
    // not win.
    for (bool dark : {false, true}) {
        drawn.LoadFrom(&custom, dark);
        EXPECT_EQ(drawn.BackGround(), Black.Window);
        EXPECT_EQ(drawn.ForeGround(), Black.WindowText);
        EXPECT_EQ(drawn.BackGroundInterior(), Black.ButtonFace);
        EXPECT_EQ(drawn.Accent(), Black.Highlight);
    }
    EXPECT_EQ(custom.GetColorOfKind(FXColorKind::BackGround), Black.Window);
    EXPECT_EQ(custom.GetColorOfKind(FXColorKind::ForeGround), Black.WindowText);

    // A button's own state colours become the scheme's button and selection colours.
    FXColorStateSets states;
    // Filling all twelve slots with red means that any state colour taken from the set instead of
    // the scheme shows up as 0x0000FF.
    for (int i = 0; i < 12; ++i)
        states.SetByIndex(i, 0x0000FF);
    FXColorStateSet button;
    button.LoadFrom(&states, false);
    // In this set the first argument chooses between ground and text, not between light and dark
    // as in the manager's grey set: false gives ButtonFace, true gives ButtonText. The theme half
    // was already chosen by the flag given to LoadFrom.
    EXPECT_EQ(button.GetColor(false, FXControlState::None), Black.ButtonFace);
    EXPECT_EQ(button.GetColor(true, FXControlState::None), Black.ButtonText);
    EXPECT_EQ(button.GetColor(false, FXControlState::Hover), Black.Highlight);
    EXPECT_EQ(button.GetColor(true, FXControlState::Hover), Black.HighlightText);
    EXPECT_EQ(button.GetColor(false, FXControlState::Press), Black.Highlight);

    // The designer's colours are still there, and count again once the mode is off.
    EXPECT_EQ(custom.LightBackGround(), 0x0000FF);
    // The sets are loaded again after the mode ends, before their colours are read, whereas the
    // custom set is asked directly and must answer red by itself.
    settings.Set(false);
    ASSERT_TRUE(MessagePump::ServeUntil([] { return !ThemeManager->HighContrast(); }));
    drawn.LoadFrom(&custom, false);
    EXPECT_EQ(drawn.BackGround(), 0x0000FF);
    EXPECT_EQ(custom.GetColorOfKind(FXColorKind::BackGround), 0x0000FF);
    button.LoadFrom(&states, false);
    EXPECT_EQ(button.GetColor(false, FXControlState::Hover), 0x0000FF);
}

TEST(HighContrastForms, TheFormAndItsTitleBarTakeTheSchemeAlsoWithColoursOfTheirOwn)
{
    THighContrastSettings settings(false);
    ASSERT_TRUE(settings.Held());
    FormTests::FormEnvironment environment;
    Lumo::Forms::FXForm plain(nullptr);
    Lumo::Forms::FXForm custom(nullptr);
    MakeRed(custom.CustomColors());
    // The custom colours were changed behind the form's back, so it is told to take them on.
    // Without a red form to start from, turning black later would prove nothing about custom
    // colours.
    custom.UpdateTheme(true);
    ASSERT_EQ(custom.Color(), 0x0000FF);

    settings.Set(true);
    // The wait is on the forms' own colours and not on the manager's flag, so it covers the
    // announcement reaching both forms as well as the poll.
    ASSERT_TRUE(MessagePump::ServeUntil([&] {
        return plain.Color() == Black.Window && custom.Color() == Black.Window;
    })) << "the forms kept their colours";
    for (Lumo::Forms::FXForm* form : {&plain, &custom}) {
        EXPECT_EQ(form->Font()->Color(), Black.WindowText);
        EXPECT_EQ(form->CustomTitleBar()->BackgroundColor(), Black.Window);
        EXPECT_EQ(form->CustomTitleBar()->InactiveBackgroundColor(), Black.Window);
        EXPECT_EQ(form->CustomTitleBar()->ForegroundColor(), Black.WindowText);
    }

    settings.Set(false);
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return custom.Color() == 0x0000FF; }));
    EXPECT_EQ(plain.Color(), LightBackground);
    EXPECT_EQ(plain.CustomTitleBar()->BackgroundColor(), LightBackground);
}

TEST(HighContrastBlur, TheMaterialIsAPlainSurfaceOfTheSchemeInsteadOfTheBlurredWallpaper)
{
    THighContrastSettings settings(false);
    ASSERT_TRUE(settings.Held());
    FormTests::FormEnvironment environment;
    Scratch::TFolder folder{L"high contrast blur"};
    const std::wstring wallpaper = folder.Path() + L"\\wallpaper.bmp";
    {
        // The inner scope ends the bitmap's life once it is saved, before the material is asked to
        // load the file. The picture is one flat colour, so the pixel read later does not depend
        // on how it is scaled or blurred.
        Cl::Graphics::TBitmap picture(64, 48);
        picture.Canvas()->Brush()->SetColor(0x3366CC);
        picture.Canvas()->FillRect(RECT{0, 0, 64, 48});
        picture.SaveToFile(wallpaper);
    }
    // The images are shared beyond this test, so they are dropped here to make the material load
    // this wallpaper, and again at the end so that later users do not get it.
    Lumo::BlurMaterial::ReleaseSharedImages();
    Lumo::BlurMaterial::SetWallpaperPathFunction([&](int) { return wallpaper; });
    {
        Lumo::Forms::FXForm form(nullptr);
        form.SetPosition(Cl::Forms::TPosition::poDesigned);
        // The form lies far left of the screen and is not shown; the test reads the material's
        // buffer and needs no visible window.
        form.SetBounds(-3000, 0, 300, 200);
        auto* material = new Lumo::BlurMaterial::FXBlurMaterial(&form);
        material->SetVersion(Lumo::Types::FXBlurVersion::Wallpaper);
        // With manual refresh the test decides when the buffer is drawn, which is why each change
        // of mode is followed by a call to Redraw before the pixel is read.
        material->SetRefreshMode(Lumo::Types::FXGlassRefreshMode::Manual);
        material->SetBounds(20, 20, 120, 90);
        material->SetParent(&form);
        material->HandleNeeded();
        MessagePump::PumpPending();
        // The front buffer is fetched anew on each call, so no pointer to it is kept across a
        // redraw. The pixel is the centre of the buffer.
        auto middle = [material] {
            Cl::Graphics::TBitmap* front = material->FrontBuffer();
            return static_cast<TColor>(GetPixel(front->Canvas()->Handle(), front->Width() / 2, front->Height() / 2));
        };
        material->Redraw();
        const TColor tinted = middle();
        // The wallpaper under the light tint, neither the plain light nor the scheme's ground.
        EXPECT_NE(tinted, 0xFFFFFF) << "the wallpaper did not show while high contrast was off";
        EXPECT_NE(tinted, Black.Window);

        settings.Set(true);
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return ThemeManager->HighContrast(); }));
        material->Redraw();
        EXPECT_EQ(middle(), Black.Window);
        EXPECT_EQ(material->Background(), Black.Window);

        settings.Set(false);
        ASSERT_TRUE(MessagePump::ServeUntil([&] { return !ThemeManager->HighContrast(); }));
        material->Redraw();
        EXPECT_EQ(middle(), tinted);
    }
    // The function captured the local path by reference, so it must be removed before the path
    // goes out of scope. The form is already gone by then, as its block has ended.
    Lumo::BlurMaterial::SetWallpaperPathFunction(nullptr);
    Lumo::BlurMaterial::ReleaseSharedImages();
}

// ---- controls on the screen ------------------------------------------------------------------------

namespace {

// A framework form with one of each control the window uses, at the screen's bottom-right corner.
class HighContrastWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // If either assertion fails, GoogleTest skips the test body but still runs TearDown, which
        // copes because resetting an empty pointer does nothing.
        ASSERT_TRUE(Lock.Held()) << "another test holds the screen";
        ASSERT_TRUE(Settings.Held()) << "another test holds the theme values";
        Environment = std::make_unique<FormTests::FormEnvironment>();
        Form = std::make_unique<Lumo::Forms::FXForm>(nullptr);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        // On a 1280 by 1024 screen this puts the top-left corner at (760, 644). On a smaller
        // screen part of the form would lie outside it, and the pixel checks need it visible.
        Form->SetBounds(1280 - 520, 1024 - 380, 520, 380);

        Plain = Add<Lumo::Button::FXButton>(RECT{20, 20, 160, 55});
        Plain->SetText(L"Cancel");
        Accent = Add<Lumo::Button::FXButton>(RECT{180, 20, 320, 55});
        Accent->SetText(L"Uninstall");
        Accent->SetButtonKind(FXButtonKind::Accent);
        Disabled = Add<Lumo::Button::FXButton>(RECT{340, 20, 480, 55});
        Disabled->SetText(L"Disabled");
        Disabled->SetEnabled(false);
        Check = Add<Lumo::Checkbox::FXCheckBox>(RECT{20, 80, 300, 110});
        Check->SetText(L"Remove leftover program data");
        Check->SetChecked(true);
        Progress = Add<Lumo::Progress::FXProgress>(RECT{20, 130, 480, 150});
        // The bar runs from x = 20 to 480, so a value of 50 ends the fill at about x = 250. The
        // checks sample at 2/5 of the width, x = 204, for the fill and 20 from the right end, x =
        // 460, for the track.
        Progress->SetValue(50);
        Text = Add<Lumo::TextBox::FXTextBox>(RECT{20, 170, 480, 200});
        Text->SetText(L"Quills Ondaline will be removed from your computer.");
        Custom = Add<Lumo::TextBox::FXTextBox>(RECT{20, 220, 480, 250});
        Custom->SetText(L"Colours of its own");
        MakeRed(Custom->CustomColors());
        CustomButton = Add<Lumo::Button::FXButton>(RECT{20, 270, 160, 305});
        CustomButton->SetText(L"Red");
        MakeRed(CustomButton->CustomColors());
    }
    void TearDown() override
    {
        // The form owns the controls, so they go with it and the raw control pointers are dead
        // from here on. It is destroyed before the environment it was created in.
        Form.reset();
        Environment.reset();
    }

    template <class T> T* Add(RECT Bounds)
    {
        auto* control = new T(Form.get());
        control->SetBounds(Bounds.left, Bounds.top, Bounds.right - Bounds.left, Bounds.bottom - Bounds.top);
        control->SetParent(Form.get());
        return control;
    }

    // The controls sit directly on the form, so these bounds are in its client coordinates, the
    // same ones the captured image uses.
    static RECT BoundsOf(Cl::Controls::TControl* Control)
    {
        return RECT{Control->Left(), Control->Top(), Control->Left() + Control->Width(),
                    Control->Top() + Control->Height()};
    }
    // A point of the button's face, clear of its caption and its outline.
    static POINT FaceOf(Cl::Controls::TControl* Control)
    {
        return POINT{Control->Left() + 10, Control->Top() + Control->Height() / 2};
    }

    void ShowForm()
    {
        // The form is made topmost because the tests read pixels from the screen, where another
        // window in front would be captured instead.
        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        MessagePump::PumpPending();
    }

    TScreenImage CaptureWhen(const std::function<bool(const TScreenImage&)>& Ready)
    {
        // Callers test the returned image with the same condition again, because getting an image
        // back does not by itself mean that the condition was met.
        return ScreenCapture::CaptureClientWhen(Form->Handle(), Ready, 5000);
    }

    // The client area shows the scheme: the form's background, the plain button's face, the
    // accent button and the progress bar's fill in the selection colour.
    bool ShowsScheme(const TScreenImage& Shot) const
    {
        // The point (500, 360) lies right of and below all controls, so it shows the bare form.
        // Sampling several controls keeps a half-painted window from counting as ready.
        const POINT plain = FaceOf(Plain);
        const POINT accent = FaceOf(Accent);
        return ScreenCapture::ColorsNear(Shot.Pixel(500, 360), Black.Window, 2) &&
               ScreenCapture::ColorsNear(Shot.Pixel(plain.x, plain.y), Black.ButtonFace, 2) &&
               ScreenCapture::ColorsNear(Shot.Pixel(accent.x, accent.y), Black.Highlight, 2) &&
               ScreenCapture::ColorsNear(
                   Shot.Pixel(Progress->Left() + Progress->Width() * 2 / 5, Progress->Top() + Progress->Height() / 2),
                   Black.Highlight, 2);
    }

    // Members are built in this order and destroyed in reverse, so the screen lock is taken first
    // and given up last. The environment and the form are pointers so that SetUp can create them
    // after it has checked the lock and the settings.
    ScreenLock::TScreenLock Lock{60000};
    THighContrastSettings Settings{false};
    std::unique_ptr<FormTests::FormEnvironment> Environment;
    std::unique_ptr<Lumo::Forms::FXForm> Form;
    Lumo::Button::FXButton* Plain = nullptr;
    Lumo::Button::FXButton* Accent = nullptr;
    Lumo::Button::FXButton* Disabled = nullptr;
    Lumo::Checkbox::FXCheckBox* Check = nullptr;
    Lumo::Progress::FXProgress* Progress = nullptr;
    Lumo::TextBox::FXTextBox* Text = nullptr;
    Lumo::TextBox::FXTextBox* Custom = nullptr;
    Lumo::Button::FXButton* CustomButton = nullptr;
};

} // namespace

TEST_F(HighContrastWindow, ControlsPaintInTheSchemesColours)
{
    // The mode is on before the form is first shown, so this covers the first painting; the test
    // below covers repainting an open form.
    Settings.Set(true);
    ASSERT_TRUE(MessagePump::ServeUntil([] { return ThemeManager->HighContrast(); }));
    ShowForm();
    const TScreenImage shot = CaptureWhen([this](const TScreenImage& s) { return ShowsScheme(s); });
    ScreenCapture::SaveScreenshot(shot, L"HighContrastControls");
    ASSERT_TRUE(ShowsScheme(shot));

    // The grounds are the scheme's, and nothing shows the colours the designer gave. (The light
    // palette's greys cannot be counted: white ink on black is smoothed through them.)
    struct TGround {
        const char* What;
        POINT At;
        TColor Color;
    };
    const TGround grounds[] = {
        {"form", {500, 360}, Black.Window},
        {"plain button face", FaceOf(Plain), Black.ButtonFace},
        {"custom button face", FaceOf(CustomButton), Black.ButtonFace},
        {"text box", {Text->Left() + 1, Text->Top() + 1}, Black.Window},
        {"custom text box", {Custom->Left() + 1, Custom->Top() + 1}, Black.Window},
        {"progress track",
         {Progress->Left() + Progress->Width() - 20, Progress->Top() + Progress->Height() / 2},
         Black.GrayText},
    };
    for (const TGround& ground : grounds)
        EXPECT_TRUE(ColorNear(shot.Pixel(ground.At.x, ground.At.y), ground.Color, 2)) << ground.What;
    EXPECT_EQ(shot.CountColor(0x0000FF, 40), 0) << "custom colours showed through";
    EXPECT_EQ(shot.CountColor(0x0000C0, 40), 0) << "custom colours showed through";

    struct TInk {
        const char* What;
        Cl::Controls::TControl* Control;
        TColor Color;
        int AtLeast;
    };
    // The minimums are far below the real areas, to leave room for fonts and smoothing: the accent
    // button covers 140 * 35 = 4900 pixels, and 1500 in the selection colour are enough. The last
    // argument is the least number of matching pixels.
    const TInk inks[] = {
        {"plain button caption", Plain, Black.ButtonText, 20},
        {"accent button face", Accent, Black.Highlight, 1500},
        {"accent button caption", Accent, Black.HighlightText, 20},
        {"disabled button caption", Disabled, Black.GrayText, 20},
        {"check box's box", Check, Black.Highlight, 60},
        {"check box text", Check, Black.WindowText, 40},
        {"progress fill", Progress, Black.Highlight, 150},
        {"progress track", Progress, Black.GrayText, 150},
        {"text box text", Text, Black.WindowText, 60},
        {"custom text box text", Custom, Black.WindowText, 30},
        {"custom button caption", CustomButton, Black.ButtonText, 20},
    };
    for (const TInk& ink : inks)
        EXPECT_GE(shot.CountColor(ink.Color, BoundsOf(ink.Control), 24), ink.AtLeast) << ink.What;
    // The plain button stands out from the form by an outline in the scheme's text colour: a
    // one-pixel line that the smoothing spreads over two columns at half strength, far off the ground.
    const RECT plain = BoundsOf(Plain);
    // The strip is the button's first four columns, with eight rows left out at each end to avoid
    // the corners. That leaves rows 28 to 46, 19 in all, of which at least 10 pixels must differ
    // strongly from the ground.
    const RECT leftEdge{plain.left, plain.top + 8, plain.left + 4, plain.bottom - 8};
    EXPECT_GE(shot.CountOtherThan(Black.Window, leftEdge, 100), 10) << "no outline";
    EXPECT_EQ(shot.CountOtherThan(Black.Window, RECT{plain.left - 4, plain.top + 8, plain.left, plain.bottom - 8}, 100),
              0)
        << "the outline is not the button's";
    // The custom text box's ground is the scheme's, not red.
    const RECT custom = BoundsOf(Custom);
    EXPECT_TRUE(ColorNear(shot.Pixel(custom.right - 4, custom.top + 4), Black.Window, 2));

    // Under the pointer the plain button takes the selection colours.
    const POINT face = FaceOf(Plain);
    // The pointer goes to the top middle of the button, at (90, 26), while the colour is read at
    // its left side, at (30, 37), clear of both pointer and caption.
    ASSERT_TRUE(SyntheticInput::MoveTo(Form->Handle(), POINT{(plain.left + plain.right) / 2, plain.top + 6}));
    const TScreenImage hovered = CaptureWhen(
        [&](const TScreenImage& s) { return ScreenCapture::ColorsNear(s.Pixel(face.x, face.y), Black.Highlight, 2); });
    ScreenCapture::SaveScreenshot(hovered, L"HighContrastControls-hover");
    EXPECT_TRUE(ColorNear(hovered.Pixel(face.x, face.y), Black.Highlight, 2));
    EXPECT_GE(hovered.CountColor(Black.HighlightText, plain, 24), 20) << "caption under the pointer";
    // The pointer is moved off the button to bare form, so the button is not left hovered.
    SyntheticInput::MoveTo(Form->Handle(), POINT{500, 360});
}

TEST_F(HighContrastWindow, SwitchingTheModeWhileTheFormIsOpenRepaintsItBothWays)
{
    ShowForm();
    // The accent is read from the manager on each call, so the check fits whatever accent is in
    // force. In high contrast that accent is the scheme's highlight, but the light background then
    // rules a match out.
    auto showsLight = [this](const TScreenImage& s) {
        const POINT accent = FaceOf(Accent);
        return ScreenCapture::ColorsNear(s.Pixel(500, 360), LightBackground, 2) &&
               ScreenCapture::ColorsNear(s.Pixel(accent.x, accent.y), ThemeManager->AccentColor(), 2);
    };
    const TScreenImage before = CaptureWhen(showsLight);
    ASSERT_TRUE(showsLight(before)) << "the form never showed the light palette";
    const POINT red = FaceOf(CustomButton);
    EXPECT_TRUE(ColorNear(before.Pixel(red.x, red.y), 0x0000FF, 8)) << "the designer's colours count while it is off";

    Settings.Set(true);
    // There is no separate wait for the manager here: the capture's condition covers the poll, the
    // announcement and the repaint together.
    const TScreenImage during = CaptureWhen([this](const TScreenImage& s) { return ShowsScheme(s); });
    ScreenCapture::SaveScreenshot(during, L"HighContrastSwitch-on");
    ASSERT_TRUE(ShowsScheme(during)) << "the open form kept its colours";
    EXPECT_TRUE(ColorNear(during.Pixel(red.x, red.y), Black.ButtonFace, 2));
    EXPECT_EQ(during.CountColor(0x0000FF, 40), 0);
    EXPECT_GE(during.CountColor(Black.WindowText, BoundsOf(Text), 24), 60);

    Settings.Set(false);
    const TScreenImage after = CaptureWhen(showsLight);
    ScreenCapture::SaveScreenshot(after, L"HighContrastSwitch-off");
    ASSERT_TRUE(showsLight(after)) << "the form stayed in high contrast";
    // These two colours are searched for because the light palette does not use them. Black and
    // white would be no evidence, as ordinary text and surfaces may contain them.
    EXPECT_EQ(after.CountColor(Black.Highlight, 24), 0);
    EXPECT_EQ(after.CountColor(Black.GrayText, 24), 0);
    EXPECT_TRUE(ColorNear(after.Pixel(red.x, red.y), 0x0000FF, 8));
}
