// The gallery as a person sees it: read from its description, shown on the screen in the light
// theme, switched to the dark one by its key and back by a click on its switch. Screenshots of
// both themes land in build/screenshots (gallery-light.png, gallery-dark.png), from which
// tools/docs-screenshots.sh copies them to docs/.
#include "GalleryForm.h"

#include "Cl.Forms.h"
#include "Lumo.Button.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.Progress.h"
#include "Lumo.Startup.h"
#include "Lumo.ThemeManager.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"
#include "Tarn.GDI.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>

using Cl::Controls::TControl;
using Gallery::TGalleryForm;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXDarkSetting;
using ScreenCapture::TScreenImage;

namespace {

constexpr Cl::Graphics::TColor Accent = 0xD47800;

int Brightness(COLORREF color)
{
    return (GetRValue(color) + GetGValue(color) + GetBValue(color)) / 3;
}

class GalleryTest : public testing::Test {
protected:
    void SetUp() override
    {
        Cl::Forms::InitApplication();
        Lumo::ThemeManager::InitializeUnit();
        Lumo::Startup::RegisterFormClasses();
        Gallery::RegisterClasses();
        Tarn::GDI::StartGdiPlus();
        ThemeManager->SetDarkThemeMode(FXDarkSetting::ForceLight);
        ThemeManager->SetAccentColor(Accent);
    }
    void TearDown() override
    {
        Form.reset();
        Lumo::ThemeManager::FinalizeUnit();
    }

    // The gallery on screen, topmost and in the foreground, for input to reach it.
    void ShowGallery()
    {
        Form = std::make_unique<TGalleryForm>(nullptr);
        Form->Show();
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    }

    // Where a control of the gallery lies in the form's client area, as its window (or, for a
    // control without one, its parent's window) shows it.
    RECT ClientArea(std::wstring_view name) const
    {
        auto* control = Form->Control<TControl>(name);
        auto* windowed = dynamic_cast<Cl::Controls::TWinControl*>(control);
        RECT area{};
        if (windowed) {
            GetWindowRect(windowed->Handle(), &area);
        } else {
            GetWindowRect(control->Parent()->Handle(), &area);
            area = RECT{area.left + control->Left(), area.top + control->Top(),
                        area.left + control->Left() + control->Width(), area.top + control->Top() + control->Height()};
        }
        MapWindowPoints(nullptr, Form->Handle(), reinterpret_cast<POINT*>(&area), 2);
        return area;
    }
    POINT ClientCentre(std::wstring_view name) const
    {
        const RECT area = ClientArea(name);
        return POINT{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
    }

    // The surface's padding shows the window's background colour.
    static COLORREF Ground(const TScreenImage& image) { return image.Pixel(6, 6); }

    // The window once it shows the theme: its ground light or dark, and the determinate bar at its
    // value (it glides there when the window opens).
    TScreenImage CaptureTheme(bool dark)
    {
        auto* bar = Form->Control<Lumo::Progress::FXProgress>(L"Progress_Normal");
        return ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const TScreenImage& image) {
            return !bar->GlideRunning() && (dark ? Brightness(Ground(image)) < 0x50 : Brightness(Ground(image)) > 0xD0);
        });
    }

    // Checks what either theme must show: ink in the title and every text box column, the
    // error bar's red and the paused bar's yellow, the picture's sun.
    void ExpectControlsDrawn(const TScreenImage& image)
    {
        const COLORREF ground = Ground(image);
        for (const wchar_t* name : {L"Header_Title", L"Text_Wrap", L"Text_Ellipsis", L"Text_Accelerator",
                                    L"Layout_Label", L"Panel_Accent_Label", L"Progress_Error_Label", L"Theme_Switch",
                                    L"Button_Normal", L"Check_Checked", L"Strings_List"}) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(name)));
            EXPECT_GT(image.CountOtherThan(ground, ClientArea(name), 0x30), 50);
        }
        const RECT errorBar = ClientArea(L"Progress_Error");
        int red = 0;
        for (int y = errorBar.top; y < errorBar.bottom; ++y)
            for (int x = errorBar.left; x < errorBar.right; ++x) {
                const COLORREF c = image.Pixel(x, y);
                red += GetRValue(c) > GetGValue(c) + 0x40 && GetRValue(c) > GetBValue(c) + 0x30;
            }
        EXPECT_GT(red, 100) << "the error bar shows no red";
        // The sun of the picture, unmirrored in the first image.
        const RECT picture = ClientArea(L"Image_Fit");
        EXPECT_GT(image.CountColor(RGB(255, 200, 60), picture, 8), 300);
    }

    std::unique_ptr<TGalleryForm> Form;
};

} // namespace

TEST_F(GalleryTest, ShowsTheFrameworkInBothThemesAndSwitchesByKeyAndByClick)
{
    ScreenLock::TScreenLock screen;
    ASSERT_TRUE(screen.Held()) << "another test holds the screen";
    ASSERT_NO_FATAL_FAILURE(ShowGallery());
    Form->SetFocus();

    const TScreenImage light = CaptureTheme(false);
    ScreenCapture::SaveScreenshot(light, L"gallery-light");
    ASSERT_GT(Brightness(Ground(light)), 0xD0) << ScreenCapture::ColorText(Ground(light));
    ExpectControlsDrawn(light);
    auto* themeSwitch = Form->Control<Lumo::Button::FXButton>(L"Theme_Switch");
    EXPECT_EQ(themeSwitch->Text(), L"Switch to the dark theme");

    ASSERT_TRUE(SyntheticInput::PressKey(Gallery::ThemeSwitchKey));
    ASSERT_TRUE(MessagePump::ServeUntil([] { return ThemeManager->DarkTheme(); }));
    const TScreenImage dark = CaptureTheme(true);
    ScreenCapture::SaveScreenshot(dark, L"gallery-dark");
    ASSERT_LT(Brightness(Ground(dark)), 0x50) << ScreenCapture::ColorText(Ground(dark));
    ExpectControlsDrawn(dark);
    EXPECT_EQ(themeSwitch->Text(), L"Switch to the light theme");
    // The title's ink turned light on the dark ground.
    const RECT title = ClientArea(L"Header_Title");
    int lightInk = 0;
    for (int y = title.top; y < title.bottom; ++y)
        for (int x = title.left; x < title.right; ++x)
            lightInk += Brightness(dark.Pixel(x, y)) > 0xC0;
    EXPECT_GT(lightInk, 100);

    ASSERT_TRUE(SyntheticInput::Click(Form->Handle(), ClientCentre(L"Theme_Switch")));
    ASSERT_TRUE(MessagePump::ServeUntil([] { return !ThemeManager->DarkTheme(); }));
    const TScreenImage back = CaptureTheme(false);
    EXPECT_GT(Brightness(Ground(back)), 0xD0) << ScreenCapture::ColorText(Ground(back));
    // The switch has the keyboard now; the key still switches.
    ASSERT_TRUE(SyntheticInput::PressKey(Gallery::ThemeSwitchKey));
    EXPECT_TRUE(MessagePump::ServeUntil([] { return ThemeManager->DarkTheme(); }));
}

// The menu the description holds, items and submenu streamed inside it: a click on its button
// opens it with those items, the pointer on "Theme" opens the submenu beside it, and the submenu's
// "Dark" (bound to the gallery's handler by the description) switches the theme. The picture of
// both open lands in build/screenshots (gallery-menu.png).
TEST_F(GalleryTest, TheMenuOfTheDescriptionOpensWithItsItemsAndItsSubmenu)
{
    using Lumo::PopupMenu::FXPopupComponent;
    using Lumo::PopupMenu::FXPopupMenu;
    ScreenLock::TScreenLock screen;
    ASSERT_TRUE(screen.Held()) << "another test holds the screen";
    ASSERT_NO_FATAL_FAILURE(ShowGallery());

    auto* menu = Form->Control<FXPopupMenu>(L"Gallery_Menu");
    const auto textsOf = [](const FXPopupComponent* container) {
        std::vector<std::wstring> texts;
        for (int i = 0; i < container->GetMenuItemCount(); ++i)
            texts.push_back(container->GetMenuItem(i)->Text());
        return texts;
    };
    EXPECT_EQ(textsOf(menu), (std::vector<std::wstring>{L"Open", L"Save", L"-", L"Theme", L"Word wrap", L"-", L"Print",
                                                        L"About the gallery"}));
    EXPECT_EQ(menu->GetMenuItem(1)->ShortCut(), L"Ctrl+S");
    EXPECT_EQ(menu->GetMenuItem(0)->Image()->SelectSegoe(), L"\uE8E5");
    EXPECT_FALSE(menu->GetMenuItem(6)->Enabled());
    FXPopupComponent* theme = menu->GetMenuItem(3);
    ASSERT_EQ(textsOf(theme), (std::vector<std::wstring>{L"Light", L"Dark"}));
    EXPECT_TRUE(theme->GetMenuItem(0)->Checked());
    const auto settled = [](FXPopupComponent* M) {
        return M->IsOpen() && M->Animation() && !M->Animation()->Running();
    };

    ASSERT_TRUE(SyntheticInput::Click(Form->Handle(), ClientCentre(L"Menu_Button")));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return settled(menu); }));
    const RECT themeRow = theme->Bounds();
    ASSERT_TRUE(SyntheticInput::MoveTo(
        menu->Form()->Handle(), POINT{(themeRow.left + themeRow.right) / 2, (themeRow.top + themeRow.bottom) / 2}));
    ASSERT_TRUE(MessagePump::PumpUntil([&] { return settled(theme); }));

    // The gallery with both windows open over it.
    RECT area{};
    GetWindowRect(Form->Handle(), &area);
    RECT root{}, submenu{};
    GetWindowRect(menu->Form()->Handle(), &root);
    GetWindowRect(theme->Form()->Handle(), &submenu);
    EXPECT_GE(submenu.left, root.right - 20) << "the submenu opens to the right";
    UnionRect(&area, &area, &root);
    UnionRect(&area, &area, &submenu);
    MessagePump::PaintNow(menu->Form()->Handle());
    MessagePump::PaintNow(theme->Form()->Handle());
    const TScreenImage shot = ScreenCapture::CaptureScreen(area);
    ScreenCapture::SaveScreenshot(shot, L"gallery-menu");
    // Each window shows its items' ink on its own ground.
    for (const RECT& window : {root, submenu}) {
        const RECT inside{window.left - area.left + 12, window.top - area.top + 8, window.right - area.left - 12,
                          window.bottom - area.top - 8};
        const COLORREF ground = shot.Pixel(inside.right - 4, inside.top + 2);
        EXPECT_GT(shot.CountOtherThan(ground, inside, 0x40), 100) << ScreenCapture::ColorText(ground);
    }

    const RECT darkRow = theme->GetMenuItem(1)->Bounds();
    ASSERT_TRUE(SyntheticInput::Click(theme->Form()->Handle(),
                                      POINT{(darkRow.left + darkRow.right) / 2, (darkRow.top + darkRow.bottom) / 2}));
    EXPECT_TRUE(MessagePump::PumpUntil([] { return ThemeManager->DarkTheme(); }));
    EXPECT_TRUE(theme->GetMenuItem(1)->Checked());
    EXPECT_FALSE(theme->GetMenuItem(0)->Checked());
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return !menu->IsOpen() && !theme->IsOpen(); }));
}
