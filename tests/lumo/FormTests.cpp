// The framework's forms on the screen: the theme fade through its eight values when the desktop's
// app theme changes, the smoke overlay over the parent of a modal dialog, the dialog centred on its
// parent and dragging it along, the framework messages on moves and size changes, size limits and
// full screen.
#include "Cl.FormReader.h"
#include "Lumo.Animation.Main.h"
#include "Lumo.Forms.h"
#include "Lumo.Linker.h"
#include "Lumo.TitlebarPanel.h"
#include "Lumo.ToolTip.h"

#include "ControlTestSupport.h"
#include "FormTestSupport.h"
#include "PoisonedMemory.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"
#include "ThemeSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

using namespace FormTests;
using Cl::Graphics::TColor;
using Lumo::Forms::FX_FORM_MOVED;
using Lumo::Forms::FX_FORM_SIZED;
using Lumo::Forms::FXCustomForm;
using Lumo::Forms::FXDialogForm;
using Lumo::Forms::FXForm;
using Lumo::Forms::FXFormInit;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXThemeType;
using ScreenCapture::ColorNear;
using ScreenCapture::SaveScreenshot;

namespace {

// With three equal channels the value is the same in either byte order, so it can be compared with
// a form's TColor as well as with a screen pixel.
COLORREF Grey(int Value)
{
    return RGB(Value, Value, Value);
}

// The animation engines' clock, with a look at the screen before every pause between two steps.
class TLookingTimer : public Lumo::Animation::Main::IAnimationTimer {
public:
    // May be empty; Sleep then just sleeps. The fade test clears it once it has its samples.
    std::function<void()> BeforePause;
    std::uint64_t NowMs() override { return GetTickCount64(); }
    void Sleep(std::uint32_t Ms) override
    {
        // The hook runs before the real sleep, so it sees the state that the step just finished
        // has left behind.
        if (BeforePause)
            BeforePause();
        ::Sleep(Ms);
    }
};

// Installs an animation clock for one scope. The timer has to outlive this object, so the tests
// declare the timer first and the scope after it.
class TTimerScope {
public:
    explicit TTimerScope(Lumo::Animation::Main::IAnimationTimer* Timer)
        : FPrevious(Lumo::Animation::Main::SetAnimationTimer(Timer))
    {
    }
    // Runs on an early return from a failed ASSERT too, so the engines do not keep a pointer to a
    // timer on a stack frame that has ended.
    ~TTimerScope() { Lumo::Animation::Main::SetAnimationTimer(FPrevious); }

private:
    Lumo::Animation::Main::IAnimationTimer* FPrevious;
};

// A form whose constructor sets what a description or a designer would, before InitForm runs.
class TPreparedForm : public FXForm {
public:
    // Prepare receives the form with its FXForm part built but before FinishCreate, so the tests
    // can see which of its settings survive the end of the creation.
    TPreparedForm(const std::function<void(TPreparedForm*)>& Prepare) : FXForm(nullptr, FXFormInit::ByDerived)
    {
        Prepare(this);
        FinishCreate(false);
    }
};

// Waits for the form's colour at one point, halfway across and 10 pixels above the bottom of the
// client area, within 6 per channel. The captured image is judged once more afterwards, and is
// saved as a screenshot if it does not match.
bool ScreenShowsForm(HWND Window, COLORREF Color)
{
    const auto image = ScreenCapture::CaptureClientWhen(Window, [&](const ScreenCapture::TScreenImage& shot) {
        return ScreenCapture::ColorsNear(shot.Pixel(shot.Width() / 2, shot.Height() - 10), Color, 6);
    });
    const bool shown = ScreenCapture::ColorsNear(image.Pixel(image.Width() / 2, image.Height() - 10), Color, 6);
    if (!shown)
        SaveScreenshot(image, L"FormNotShown");
    return shown;
}

} // namespace

// ---- theme --------------------------------------------------------------------------------------------------

TEST(FormTheme, FadeRunsThroughItsEightValuesWhenTheDesktopThemeChanges)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    // The desktop is set to light before the environment starts, because the theme manager reads
    // the desktop's theme as it starts up.
    ThemeSettings::TThemeSettings settings(ThemeSettings::TAppTheme::Light);
    ASSERT_TRUE(settings.Held());
    // With true the environment does not force the light theme, so the manager can follow the
    // change made further down.
    FormEnvironment environment(true);
    ASSERT_FALSE(ThemeManager->DarkTheme());

    // Black in the light theme and white in the dark one: the fade's colour then is its value.
    FXForm form(nullptr);
    // The two ends of the fade are as far apart as they can be, 0 and 255 in each channel, which
    // keeps the steps between them easy to tell apart.
    form.CustomColors()->SetLightBackGround(0x000000);
    form.CustomColors()->SetDarkBackGround(0xFFFFFF);
    form.CustomColors()->SetEnabled(true);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(700, 560, 520, 360);
    form.Show();
    ASSERT_TRUE(ScreenShowsForm(form.Handle(), 0x000000));
    // Switched on after construction because finishing the creation resets it to false, as the
    // FormSetUp test shows, and after the black form has been seen on the screen.
    form.SetAllowThemeChangeAnimation(true);

    // The same spot ScreenShowsForm looks at, in screen coordinates, so the pixels read during the
    // fade belong to the form's plain background.
    const POINT probe = form.ClientToScreen(POINT{form.ClientWidth() / 2, form.ClientHeight() - 10});
    std::vector<COLORREF> colors, pixels;
    TLookingTimer timer;
    // Takes two samples before each pause: the colour the form says it has and the colour that
    // reached the screen. The size is read after the push, so the screenshots are numbered from 1.
    timer.BeforePause = [&] {
        colors.push_back(form.Color());
        pixels.push_back(ScreenPixel(probe));
        SaveScreenshot(ScreenCapture::CaptureClient(form.Handle()),
                       L"FormThemeFade-step" + std::to_wstring(colors.size()));
    };
    TTimerScope scope(&timer);
    settings.SetTheme(ThemeSettings::TAppTheme::Dark);
    // The change arrives by messages, so the test pumps them for up to five seconds until the form
    // has the final white.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return form.Color() == 0xFFFFFF; }, 5000));
    // The hook refers to the local lists; without it, later pauses add no samples to them.
    timer.BeforePause = nullptr;

    // Seven pauses between eight steps; the last step ends on the dark colour.
    const std::vector<COLORREF> expected{Grey(0), Grey(1), Grey(3), Grey(9), Grey(22), Grey(51), Grey(114)};
    // The eighth value, 255, is missing from the list because no pause follows the last step. It
    // is checked through the form's colour and the screen instead.
    EXPECT_EQ(colors, expected);
    // This has to stop the test on a mismatch, since the loop below uses the index of one list in
    // the other.
    ASSERT_EQ(pixels.size(), expected.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_TRUE(ColorNear(pixels[i], expected[i], 4)) << "step " << i;
    EXPECT_TRUE(ThemeManager->DarkTheme());
    EXPECT_TRUE(ScreenShowsForm(form.Handle(), 0xFFFFFF));
    SaveScreenshot(ScreenCapture::CaptureClient(form.Handle()), L"FormThemeFade-step8");
}

// Animation is allowed here, but the form is not shown, so the new colours must be in place as
// soon as SetDarkThemeMode returns. The test pumps no messages in between.
TEST(FormTheme, HiddenFormTakesTheNewColoursAtOnceAndReportsTheChange)
{
    FormEnvironment environment;
    FXForm form(nullptr);
    form.SetAllowThemeChangeAnimation(true);
    std::vector<std::pair<FXThemeType, bool>> changes;
    // Keeps the kind of change and the darkness in order of arrival; the colour argument is
    // ignored.
    form.SetOnThemeChange([&](Cl::Classes::TObject* Sender, FXThemeType Change, bool Dark, TColor) {
        EXPECT_EQ(Sender, &form);
        changes.emplace_back(Change, Dark);
    });

    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    const TColor darkBack = ThemeManager->SystemColorSet->DarkBackGround();
    const TColor darkFore = ThemeManager->SystemColorSet->DarkForeGround();
    EXPECT_EQ(form.Color(), darkBack);
    EXPECT_EQ(form.Font()->Color(), darkFore);
    EXPECT_EQ(form.CustomTitleBar()->BackgroundColor(), darkBack);
    EXPECT_EQ(form.CustomTitleBar()->ForegroundColor(), darkFore);
    // The addresses are compared, so the hint class must be the very same class-info object and
    // not just one with equal contents.
    EXPECT_EQ(&Cl::Forms::Application->HintWindowClass(), &Lumo::ToolTip::FXDarkTooltip::StaticClassInfo());

    // Asked for directly, without a change of mode, so it must be reported as a Redraw in the dark
    // theme still in force.
    form.UpdateTheme(true);
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
    EXPECT_EQ(form.Color(), ThemeManager->SystemColorSet->LightBackGround());
    EXPECT_EQ(&Cl::Forms::Application->HintWindowClass(), &Lumo::ToolTip::FXLightTooltip::StaticClassInfo());
    // One entry for each of the three calls: ForceDark gives AppTheme and true, UpdateTheme gives
    // Redraw and true, ForceLight gives AppTheme and false.
    const std::vector<std::pair<FXThemeType, bool>> expected{
        {FXThemeType::AppTheme, true}, {FXThemeType::Redraw, true}, {FXThemeType::AppTheme, false}};
    EXPECT_EQ(changes, expected);

    // The desktop's colorization message (which Wine never sends) repaints in the theme in force.
    form.SetBounds(-3000, 0, 600, 400);
    // The message below needs a window to go to, and the form has not been shown.
    form.HandleNeeded();
    changes.clear();
    // SendMessageW returns after the window has handled the message, so the handler's entries can
    // be read straight away.
    SendMessageW(form.Handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back(), (std::pair{FXThemeType::Redraw, false}));

    // The content background is the palette's interior colour.
    form.SetBackgroundColor(Lumo::Types::FXBackgroundColor::Content);
    EXPECT_EQ(form.Color(), ThemeManager->SystemColorSet->LightBackGroundInterior());
}

// ---- lifetimes around the theme change ----------------------------------------------------------------------

namespace {

using TPoisonedForm = PoisonedMemory::TPoisoned<FXForm>;

// The desktop has one window-update lock; whether anybody holds it is whether another window
// can take it.
bool WindowUpdateLockFree()
{
    // A window of one pixel that is not shown; it exists just to ask for the lock.
    // LockWindowUpdate fails while another window holds the lock, and that failure is the answer
    // wanted here.
    HWND probe = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const bool taken = probe && LockWindowUpdate(probe);
    // A lock gained by the probe is given back at once, so asking the question does not change the
    // answer for the next caller.
    if (taken)
        LockWindowUpdate(nullptr);
    if (probe)
        DestroyWindow(probe);
    return taken;
}

// A component of the form whose theme update fails while Failing is set.
class TFailingThemed : public Cl::Classes::TComponent, public Lumo::Linker::IFXComponent {
public:
    using TComponent::TComponent;
    // Throws on demand from inside the form's theme update. The flag lets one component serve the
    // parts of a test that must succeed as well as the part that must fail.
    void UpdateTheme(bool) override
    {
        if (Failing)
            throw Cl::SysUtils::Exception(L"theme update failed");
    }
    bool Failing = false;
};

} // namespace

TEST(FormTheme, AFormFreedDuringItsFadeIsNotTouchedAgain)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    FormEnvironment environment;
    // Made with new because Release makes the form free itself; an object on the stack could not
    // be used here.
    auto* form = new TPoisonedForm(nullptr);
    form->CustomColors()->SetLightBackGround(0x000000);
    form->CustomColors()->SetDarkBackGround(0xFFFFFF);
    form->CustomColors()->SetEnabled(true);
    form->SetPosition(Cl::Forms::TPosition::poDesigned);
    // Off the screen but shown, so the fade runs without depending on what else the desktop
    // displays.
    form->SetBounds(-3000, 0, 600, 400);
    form->Show();
    form->SetAllowThemeChangeAnimation(true);
    int pauses = 0;
    TLookingTimer timer;
    // Nothing is looked at here; the pauses are counted to learn how far the fade got.
    timer.BeforePause = [&] { ++pauses; };
    TTimerScope scope(&timer);

    // Closed and freed by the messages the fade serves after its first change of colour.
    form->Release();
    // Read after Release, so the increase expected below proves that the form was freed inside
    // SetDarkThemeMode and not already by Release. The difference is used because the counter is
    // shared by all forms of this type.
    const int freedBefore = TPoisonedForm::Freed;
    ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark);
    EXPECT_EQ(TPoisonedForm::Freed, freedBefore + 1);
    // A complete fade has seven pauses, as the test of its eight values shows, so fewer means that
    // it stopped early.
    EXPECT_LT(pauses, 7) << "the fade went on without its form";
    // Asked before Bury, while the memory of the freed form can still be examined.
    EXPECT_TRUE(TPoisonedForm::Untouched()) << "the fade wrote to the freed form";
    TPoisonedForm::Bury();
}

// Follows the one update lock of the desktop through four situations: held by the form itself,
// then free again, after a handler that throws on a hidden form, and after a component that throws
// during a fade.
TEST(FormTheme, UpdateThemeGivesBackTheWindowLockItTookOnEveryPathAndNoOther)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    FormEnvironment environment;
    FXForm form(nullptr);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(-3000, 0, 600, 400);
    form.HandleNeeded();
    // The starting point: if another window held the lock already, the checks below would say
    // nothing about this form.
    ASSERT_TRUE(WindowUpdateLockFree());

    // Locked through the property: a theme change leaves that lock to the form.
    form.SetWindowUpdateLocked(true);
    EXPECT_FALSE(WindowUpdateLockFree());
    // The lock was taken before this call, so the theme change has to leave it as it found it.
    form.UpdateTheme(true);
    EXPECT_FALSE(WindowUpdateLockFree()) << "the theme change gave back the form's own lock";
    form.SetWindowUpdateLocked(false);
    EXPECT_TRUE(WindowUpdateLockFree());

    // A failing theme handler, on a hidden form and during the fade of a visible one.
    auto* themed = new TFailingThemed(&form);
    // The form has not been shown yet, so this failure takes the path without a fade.
    form.SetOnThemeChange(
        [](Cl::Classes::TObject*, FXThemeType, bool, TColor) { throw Cl::SysUtils::Exception(L"handler failed"); });
    EXPECT_THROW(form.UpdateTheme(true), Cl::SysUtils::Exception);
    EXPECT_TRUE(WindowUpdateLockFree()) << "a failed theme change left the window locked";

    // The throwing handler is removed, so that the next failure can come from the component alone.
    form.SetOnThemeChange(nullptr);
    form.CustomColors()->SetLightBackGround(0x000000);
    form.CustomColors()->SetDarkBackGround(0xFFFFFF);
    form.CustomColors()->SetEnabled(true);
    form.Show();
    form.SetAllowThemeChangeAnimation(true);
    // Set after Show and after the colours were changed, so that those calls cannot fail and the
    // exception comes from the theme change below.
    themed->Failing = true;
    // The exception must pass out through the theme manager to the caller, and the lock must be
    // free by the time it arrives.
    EXPECT_THROW(ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceDark), Cl::SysUtils::Exception);
    EXPECT_TRUE(WindowUpdateLockFree()) << "a fade that failed left the window locked";
    // Lets a theme update during the clean-up at the end of the test pass without an exception.
    themed->Failing = false;
}

TEST(FormSetUp, InitFormOverridesWhatTheDescriptionSaidAndSetsDefaultLimits)
{
    FormEnvironment environment;
    // Each of the three values is the opposite of what is expected after the creation, so a value
    // that was merely left alone would show.
    TPreparedForm form([](TPreparedForm* Form) {
        Cl::FormReader::ReadComponentText(L"object Described: FXForm\n"
                                          L"  MicaEffect = False\n"
                                          L"  DisableTitlebarAlign = True\n"
                                          L"  AllowThemeChangeAnimation = True\n"
                                          L"end\n",
                                          Form);
    });
    EXPECT_TRUE(form.MicaEffect());
    EXPECT_FALSE(form.DisableTitlebarAlign());
    EXPECT_FALSE(form.AllowThemeChangeAnimation());
    // The mica effect: a layered window at 251 of 255.
    EXPECT_TRUE(form.AlphaBlend());
    // A blend value of 251 is slightly below the opaque 255, so the window is layered yet looks
    // almost solid.
    EXPECT_EQ(form.AlphaBlendValue(), 251);
    EXPECT_EQ(form.Font()->Name(), ThemeManager->FormFont());
    // No panel of its own: the framework's title-bar panel is made and shown in the title bar.
    EXPECT_NE(dynamic_cast<Lumo::TitlebarPanel::FXTitleBarPanel*>(form.TitleBarControl()), nullptr);
    // The panel has to be known in both places, as the form's title-bar control and as the control
    // of the custom title bar.
    EXPECT_EQ(form.CustomTitleBar()->Control(), form.TitleBarControl());

    // One set of limits before the creation is finished, and the limits expected after it.
    // MaxHeight is both the value set and the value expected, since it must be kept.
    struct TCase {
        const char* Name;
        bool Default;
        int MaxHeight;
        int MinWidth, MinHeight;
    };
    // Without limits the defaults of 500 by 325 are filled in. A maximum height of 600 alone is
    // enough to keep both minimums at 0, and so is turning the defaults off.
    for (const TCase& c : {TCase{"no limits", true, 0, 500, 325}, TCase{"a maximum height", true, 600, 0, 0},
                           TCase{"no default", false, 0, 0, 0}}) {
        // The limits are set inside Prepare because the defaults are decided while the creation is
        // finished; after the constructor it would be too late.
        TPreparedForm limited([&](TPreparedForm* Form) {
            Form->SetDefaultConstraints(c.Default);
            Form->Constraints()->SetMaxHeight(c.MaxHeight);
        });
        EXPECT_EQ(limited.Constraints()->MinWidth(), c.MinWidth) << c.Name;
        EXPECT_EQ(limited.Constraints()->MinHeight(), c.MinHeight) << c.Name;
        EXPECT_EQ(limited.Constraints()->MaxHeight(), c.MaxHeight) << c.Name;
    }

    // Turning the mica effect off gives back the blending from before.
    form.SetMicaEffect(false);
    // The blend value returns to 255 together with the flag, so both halves of the earlier state
    // are restored.
    EXPECT_FALSE(form.AlphaBlend());
    EXPECT_EQ(form.AlphaBlendValue(), 255);
}

TEST(FormMessages, MovesAndSizesReachTheControlsAsFrameworkMessages)
{
    FormEnvironment environment;
    FXForm form(nullptr);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(-3000, 0, 600, 400);
    // One probe sits directly on the form and the second on the title-bar panel, to tell messages
    // to the form's own children from messages passed further down.
    auto* probe = new ControlTests::TProbe(&form);
    probe->SetParent(&form);
    probe->SetBounds(20, 60, 100, 40);
    auto* panelProbe = new ControlTests::TProbe(&form);
    panelProbe->SetParent(form.TitleBarControl());
    // The window is created before the counters are reset and OnMove is set, so the messages of
    // its creation are not counted.
    form.HandleNeeded();
    int moves = 0;
    form.SetOnMove([&](Cl::Classes::TObject*) { ++moves; });
    probe->ResetCounts();
    panelProbe->ResetCounts();

    // The position changes and the size does not; the second half below does the reverse. In this
    // way each message is seen without the other.
    form.SetBounds(-2900, 10, 600, 400);
    EXPECT_EQ(moves, 1);
    // Exactly one is expected, so a message that is sent twice for one move fails the test as
    // well.
    EXPECT_EQ(std::count(probe->Messages.begin(), probe->Messages.end(), FX_FORM_MOVED), 1);
    EXPECT_EQ(std::count(probe->Messages.begin(), probe->Messages.end(), FX_FORM_SIZED), 0);
    // Through the title-bar panel to the controls on it.
    EXPECT_EQ(std::count(panelProbe->Messages.begin(), panelProbe->Messages.end(), FX_FORM_MOVED), 1);

    probe->ResetCounts();
    form.SetBounds(-2900, 10, 640, 420);
    EXPECT_EQ(std::count(probe->Messages.begin(), probe->Messages.end(), FX_FORM_SIZED), 1);
    EXPECT_EQ(std::count(probe->Messages.begin(), probe->Messages.end(), FX_FORM_MOVED), 0);
}

// ---- on the screen, at 96 and 144 dpi -------------------------------------------------------------------

class FormScreenTest : public testing::TestWithParam<int> {
protected:
    // The members are built before SetUp runs, so the lock can be checked here. A failed ASSERT in
    // SetUp makes GoogleTest skip the test's body.
    void SetUp() override
    {
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
        ASSERT_TRUE(FLock.Held());
    }
    // Declared before the environment, so the screen is locked before the application starts and
    // is released after the theme manager has ended.
    ScreenLock::TScreenLock FLock;
    FormEnvironment FEnvironment;
};

TEST_P(FormScreenTest, ModalDialogDimsItsParentCentresOnItAndDragsItAlong)
{
    // Any framework form dims; this one has no size limits of its own.
    FXCustomForm parent(nullptr);
    parent.SetCaption(L"Parent");
    parent.SetPosition(Cl::Forms::TPosition::poDesigned);
    parent.SetBounds(200, 150, 640, 420);
    parent.Show();
    const TColor back = parent.Color();
    ASSERT_TRUE(ScreenShowsForm(parent.Handle(), back));
    // A point near the lower left corner that the centred dialog leaves free: with 320 over a
    // width of 640, the dialog begins about 160 pixels in.
    const POINT outside = parent.ClientToScreen(POINT{ScreenDpi::Scaled(20), parent.ClientHeight() - 20});
    const COLORREF before = ScreenPixel(outside);
    ASSERT_TRUE(ColorNear(before, back, 6));

    FXDialogForm dialog(&parent);
    dialog.SetCaption(L"Dialog");
    // The position given here does not matter, since the dialog is centred when it is shown.
    dialog.SetBounds(0, 0, 320, 180);
    EXPECT_EQ(dialog.ParentForm(), &parent);
    EXPECT_TRUE(dialog.AutoCenter() && dialog.AutoSmoke() && dialog.AutoMoveParent());

    // Filled in by the script while ShowModal keeps this function waiting, and compared after it
    // has returned.
    COLORREF dimmed = 0;
    BYTE smokeAlpha = 0;
    RECT parentBefore{}, parentAfter{}, dialogBefore{};
    MINMAXINFO limits{};
    // The script has to exist before ShowModal is called, because the modal loop is what its steps
    // run in. Its first step reports false until the dialog and the overlay are both visible.
    TInputScript script({
        [&] { return dialog.Visible() && parent.SmokeForm()->Visible() && IsWindowVisible(dialog.Handle()); },
        [&] {
            // The overlay is painted first, so that the pixel read next shows the dimmed parent.
            MessagePump::PaintNow(parent.SmokeForm()->Handle());
            dimmed = ScreenPixel(outside);
            COLORREF key = 0;
            DWORD flags = 0;
            GetLayeredWindowAttributes(parent.SmokeForm()->Handle(), &key, &smokeAlpha, &flags);
            SaveScreenshot(ScreenCapture::CaptureWindow(parent.Handle()),
                           L"FormSmoke-dimmed-" + std::to_wstring(GetParam()));
            GetWindowRect(parent.Handle(), &parentBefore);
            GetWindowRect(dialog.Handle(), &dialogBefore);
            // Asks the parent for its size limits while it is dimmed, as the system does before it
            // lets a user resize a window.
            SendMessageW(parent.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
            return true;
        },
        Step([&] {
            // SWP_NOSIZE makes the system ignore the two zeros, so this is a pure move by 40 and
            // 30.
            SetWindowPos(dialog.Handle(), nullptr, dialogBefore.left + 40, dialogBefore.top + 30, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }),
        Step([&] {
            // Read in a step of its own, after the move, and before the modal result ends the
            // dialog.
            GetWindowRect(parent.Handle(), &parentAfter);
            dialog.SetModalResult(Cl::Forms::mrOk);
        }),
    });
    EXPECT_EQ(dialog.ShowModal(), Cl::Forms::mrOk);
    // The values compared below come from the script, so they mean nothing unless it ran to its
    // end.
    ASSERT_TRUE(script.Done());

    // Centred on the parent: the same centre within the truncation of the halves.
    EXPECT_EQ(dialogBefore.left, parentBefore.left + (parent.Width() - dialog.Width()) / 2);
    // With a parent of 640 by 420 and a dialog of 320 by 180 the offsets are 160 and 120. The
    // parent's height is taken from its window rectangle.
    EXPECT_EQ(dialogBefore.top, parentBefore.top + (parentBefore.bottom - parentBefore.top - dialog.Height()) / 2);
    // Black at 150 of 255 over the parent.
    EXPECT_EQ(smokeAlpha, 150);
    // A display that composes no layered windows (Wine's X11 driver without a compositing manager)
    // shows the overlay opaque: black then.
    const COLORREF blended = Lumo::Colors::ColorBlend(before, 0x000000, 150);
    // When the overlay is really blended, a channel of 200 under black at 150 of 255 comes to
    // about 82.
    if (dimmed == 0x000000)
        std::cout << "[ NOTE     ] the display shows the overlay opaque\n";
    else
        EXPECT_TRUE(ColorNear(dimmed, blended, 4));
    // No resizing while dimmed.
    EXPECT_EQ(limits.ptMinTrackSize.x, parent.Width());
    // The smallest width and the largest height both equal the present size, so one limit is
    // checked in each direction.
    EXPECT_EQ(limits.ptMaxTrackSize.y, parentBefore.bottom - parentBefore.top);
    // The parent followed the dialog by the same offset.
    EXPECT_EQ(parentAfter.left - parentBefore.left, 40);
    EXPECT_EQ(parentAfter.top - parentBefore.top, 30);

    // The modal result alone ended the dialog; the effect must be off and the overlay hidden
    // without a further call.
    EXPECT_FALSE(parent.SmokeEffect());
    EXPECT_FALSE(parent.SmokeForm()->Visible());
    // Worked out anew, because the parent has moved by 40 and 30 and the old screen point no
    // longer belongs to the same spot.
    const POINT outsideNow = parent.ClientToScreen(POINT{ScreenDpi::Scaled(20), parent.ClientHeight() - 20});
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return ColorNear(ScreenPixel(outsideNow), before, 6); }, 3000))
        << ScreenCapture::ColorText(ScreenPixel(outsideNow));
    SaveScreenshot(ScreenCapture::CaptureWindow(parent.Handle()), L"FormSmoke-after-" + std::to_wstring(GetParam()));
}

TEST_P(FormScreenTest, SmokeHoldsItsOverlayAndAFailingDialogStillLiftsIt)
{
    FXCustomForm parent(nullptr);
    parent.SetPosition(Cl::Forms::TPosition::poDesigned);
    parent.SetBounds(200, 150, 640, 420);
    parent.Show();
    ASSERT_TRUE(ScreenShowsForm(parent.Handle(), parent.Color()));

    parent.SetSmokeEffect(true);
    // The pointer is used again after the effect is turned off and after the failed dialog, so the
    // test counts on the form keeping this one overlay.
    auto* smoke = parent.SmokeForm();
    ASSERT_TRUE(smoke->Visible());
    // Over the whole client area, and closing it is refused while the form is dimmed.
    RECT client, over;
    GetClientRect(parent.Handle(), &client);
    // Maps both corners of the rectangle from client to screen coordinates, to make it comparable
    // with GetWindowRect.
    MapWindowPoints(parent.Handle(), nullptr, reinterpret_cast<POINT*>(&client), 2);
    GetWindowRect(smoke->Handle(), &over);
    EXPECT_TRUE(EqualRect(&client, &over));
    smoke->Close();
    EXPECT_TRUE(smoke->Visible());
    // Setting the current value again changes nothing.
    parent.SetSmokeEffect(true);
    EXPECT_TRUE(smoke->Visible());
    parent.SetSmokeEffect(false);
    EXPECT_FALSE(smoke->Visible());

    FXDialogForm dialog(&parent);
    dialog.SetBounds(0, 0, 320, 180);
    // By the time OnShow runs the parent is already dimmed, so an exception here has to undo an
    // effect that is in force.
    dialog.SetOnShow([&](Cl::Classes::TObject*) {
        EXPECT_TRUE(parent.SmokeEffect());
        throw Cl::SysUtils::Exception(L"the dialog could not be shown");
    });
    // The exception must reach the caller of ShowModal, and the parent must be bright again by
    // then.
    EXPECT_THROW(dialog.ShowModal(), Cl::SysUtils::Exception);
    EXPECT_FALSE(parent.SmokeEffect());
    EXPECT_FALSE(smoke->Visible());
}

TEST_P(FormScreenTest, DialogOverAMaximizedParentJumpsBackToItsCentre)
{
    FXForm parent(nullptr);
    parent.SetPosition(Cl::Forms::TPosition::poDesigned);
    parent.SetBounds(100, 100, 640, 420);
    parent.Show();
    ShowWindow(parent.Handle(), SW_MAXIMIZE);
    // Waits until the system reports the window as maximized, so that the dialog opens over the
    // final size.
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return IsZoomed(parent.Handle()) != FALSE; }));
    RECT parentBefore{}, parentAfter{}, dialogAfter{};

    FXDialogForm dialog(&parent);
    dialog.SetBounds(0, 0, 320, 180);
    TInputScript script({
        [&] { return dialog.Visible() && IsWindowVisible(dialog.Handle()); },
        Step([&] {
            GetWindowRect(parent.Handle(), &parentBefore);
            RECT bounds;
            GetWindowRect(dialog.Handle(), &bounds);
            // Moves the dialog away by 60 and 50, the same kind of move that drags a parent along
            // when it is not maximized.
            SetWindowPos(dialog.Handle(), nullptr, bounds.left + 60, bounds.top + 50, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }),
        Step([&] {
            GetWindowRect(parent.Handle(), &parentAfter);
            GetWindowRect(dialog.Handle(), &dialogAfter);
            dialog.SetModalResult(Cl::Forms::mrCancel);
        }),
    });
    // The result does not matter here; the script's Done() and the recorded rectangles decide the
    // test.
    dialog.ShowModal();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(parentAfter.left, parentBefore.left);
    EXPECT_EQ(parentAfter.top, parentBefore.top);
    // The dialog must be back at its centred place, without the offset of 60 and 50 it was given.
    EXPECT_EQ(dialogAfter.left, parent.Left() + (parent.Width() - dialog.Width()) / 2);
    EXPECT_EQ(dialogAfter.top, parent.Top() + (parent.Height() - dialog.Height()) / 2);
}

TEST_P(FormScreenTest, FullScreenCoversTheMonitorAndGivesTheBoundsBack)
{
    FXForm form(nullptr);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(150, 120, 600, 400);
    form.Show();
    ASSERT_TRUE(ScreenShowsForm(form.Handle(), form.Color()));
    // Taken while the form is still a normal window, for comparison after full screen has ended.
    const auto before = form.BoundsRect();

    form.SetFullScreen(true);
    MONITORINFO monitor{};
    // GetMonitorInfoW requires the size of the structure to be set before the call.
    monitor.cbSize = sizeof(monitor);
    GetMonitorInfoW(MonitorFromWindow(form.Handle(), MONITOR_DEFAULTTONEAREST), &monitor);
    RECT window;
    GetWindowRect(form.Handle(), &window);
    // The whole monitor is compared, not its work area, so the taskbar's space must be covered as
    // well.
    EXPECT_TRUE(EqualRect(&window, &monitor.rcMonitor));
    EXPECT_EQ(form.BorderStyle(), Cl::Forms::TFormBorderStyle::bsNone);
    EXPECT_FALSE(form.CustomTitleBar()->Enabled());
    ScreenCapture::TScreenImage full;
    // The outcome of the wait is not checked here. The last capture stays in full, is saved, and
    // is then measured by the same rule, so a failing run leaves a picture.
    MessagePump::PumpUntil([&] {
        full = ScreenCapture::CaptureScreen(monitor.rcMonitor);
        return full.CountColor(form.Color(), 6) > full.Width() * full.Height() * 9 / 10;
    });
    SaveScreenshot(full, L"FormFullScreen-" + std::to_wstring(GetParam()));
    // On a monitor of 1920 by 1080, more than 1866240 pixels must have the form's colour; the rest
    // leaves room for whatever the form or the desktop draws on it.
    EXPECT_GT(full.CountColor(form.Color(), 6), full.Width() * full.Height() * 9 / 10);

    form.SetFullScreen(false);
    const auto after = form.BoundsRect();
    EXPECT_TRUE(EqualRect(&after, &before));
    GetWindowRect(form.Handle(), &window);
    // The form's own record and the real window are compared separately, since one could be right
    // without the other.
    EXPECT_TRUE(EqualRect(&window, &before));
    EXPECT_EQ(form.BorderStyle(), Cl::Forms::TFormBorderStyle::bsSizeable);
    EXPECT_TRUE(form.CustomTitleBar()->Enabled());
}

TEST_P(FormScreenTest, UsersResizingKeepsToTheLimits)
{
    FXForm form(nullptr);
    form.SetPosition(Cl::Forms::TPosition::poDesigned);
    form.SetBounds(150, 120, 600, 400);
    form.Constraints()->SetMaxWidth(900);
    form.Show();
    MINMAXINFO limits{};
    SendMessageW(form.Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, form.Constraints()->MinWidth());
    EXPECT_EQ(limits.ptMinTrackSize.y, form.Constraints()->MinHeight());
    EXPECT_EQ(limits.ptMaxTrackSize.x, form.Constraints()->MaxWidth());
    // The maximum was given as 900 and is held in scaled pixels, which makes 900 at 96 dpi and
    // 1350 at 144.
    EXPECT_EQ(form.Constraints()->MaxWidth(), ScreenDpi::Scaled(900));
    // The smallest size the code may give it is the limit, too.
    form.SetBounds(150, 120, 100, 100);
    // A request of 100 by 100 lies below both minimums, so each side must end exactly on its own
    // limit.
    EXPECT_EQ(form.Width(), form.Constraints()->MinWidth());
    EXPECT_EQ(form.Height(), form.Constraints()->MinHeight());
}

// Two instantiations with their own prefixes put the dpi into the test names, so a filter can pick
// one of them for a process running at that dpi.
INSTANTIATE_TEST_SUITE_P(Dpi96, FormScreenTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, FormScreenTest, testing::Values(144));

TEST(FormSmoke, AFormOffTheScreenShowsNoOverlay)
{
    FormEnvironment environment;
    FXCustomForm form(nullptr);
    // The form has not been shown, so the effect is recorded while the overlay, which exists
    // already, must stay hidden.
    form.SetSmokeEffect(true);
    EXPECT_TRUE(form.SmokeEffect());
    EXPECT_FALSE(form.SmokeForm()->Visible());
    form.SetSmokeEffect(false);
    EXPECT_FALSE(form.SmokeEffect());
    EXPECT_FALSE(form.SmokeForm()->Visible());
}
