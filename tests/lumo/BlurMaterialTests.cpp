/*
 * Checks which picture a blur material paints and when the pictures shared by the materials are
 * built again. Each test makes a material on the fixture's grey form, changes one condition
 * (theme, refresh mode, clock or wallpaper file) and then reads pixels of its front buffer or the
 * global build count. The theme tests also compare a capture of the real screen, so they hold a
 * screen lock. Because the pictures are global to the module, the fixture releases them before and
 * after each test, and counts are compared with a reading taken inside the test.
 */
#include "Lumo.BlurMaterial.h"

#include "AnimTestSupport.h"
#include "Cl.Display.h"
#include "ControlTestSupport.h"
#include "MessagePump.h"
#include "Scratch.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

using namespace ControlTests;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Lumo::BlurMaterial::FXBlurMaterial;
using Lumo::Types::FXBlurVersion;
using Lumo::Types::FXGlassRefreshMode;

namespace {

constexpr TColor Grey = 0x808080;

// Redirects the wallpaper lookup to a file in a scratch folder, so a test can create, resize or
// delete the wallpaper without touching the user's.
class BlurMaterialFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        ControlFixture::SetUp();
        Lumo::BlurMaterial::ReleaseSharedImages();
        // The lambda reads WallpaperFile when it is called, not now, so the path may be assigned
        // on the next line. It ignores the monitor number and gives the same file for each.
        Lumo::BlurMaterial::SetWallpaperPathFunction([this](int) { return WallpaperFile; });
        WallpaperFile = Folder.Path() + L"\\wallpaper.bmp";
        Form->SetColor(Grey);
    }
    void TearDown() override
    {
        ControlFixture::TearDown();
        // The installed lambda holds this fixture's pointer, so it has to be taken out before the
        // fixture is destroyed.
        Lumo::BlurMaterial::SetWallpaperPathFunction(nullptr);
        Lumo::BlurMaterial::ReleaseSharedImages();
    }

    void SetDark(bool Dark)
    {
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Dark ? Lumo::Types::FXDarkSetting::ForceDark
                                                                : Lumo::Types::FXDarkSetting::ForceLight);
    }
    // A wallpaper cache of one colour, Width pixels wide (the size of the file follows).
    void WriteWallpaper(TColor Color, int Width = 64)
    {
        TBitmap picture(Width, 48);
        picture.Canvas()->Brush()->SetColor(Color);
        picture.Canvas()->FillRect(RECT{0, 0, Width, 48});
        picture.SaveToFile(WallpaperFile);
    }
    // Version and mode are set before the parent and the window exist, so the first
    // synchronisation already uses them. The default mode is Manual, which leaves later
    // synchronisations to the test.
    FXBlurMaterial* MakeMaterial(FXBlurVersion Version, FXGlassRefreshMode Mode = FXGlassRefreshMode::Manual)
    {
        auto* material = new FXBlurMaterial(Form);
        material->SetVersion(Version);
        material->SetRefreshMode(Mode);
        material->SetBounds(40, 30, 120, 90);
        material->SetParent(Form);
        // Its window is made now, shown or not: that is when it first synchronises.
        material->HandleNeeded();
        MessagePump::ServeFor(10);
        return material;
    }
    // Reads the drawn buffer rather than the screen, so it also works for a form that is not
    // shown. For the 120 x 90 material the point is (60, 45), the one the screen captures look at.
    static TColor Middle(FXBlurMaterial* Material)
    {
        TBitmap* front = Material->FrontBuffer();
        return PixelOf(front, front->Width() / 2, front->Height() / 2);
    }
    static TColor Shade(int Level) { return static_cast<TColor>(RGB(Level, Level, Level)); }

    Scratch::TFolder Folder{L"blur material"};
    std::wstring WallpaperFile;
};

TEST_F(BlurMaterialFixture, StartsWithItsDefaults)
{
    FXBlurMaterial material(nullptr);
    EXPECT_EQ(FXBlurVersion::WallpaperBlurred, material.Version());
    EXPECT_EQ(FXGlassRefreshMode::Automatic, material.RefreshMode());
    EXPECT_TRUE(material.EnableTinting());
    EXPECT_EQ(75, material.DarkTintOpacity());
    EXPECT_EQ(200, material.WhiteTintOpacity());
    EXPECT_EQ(150, material.Width());
    EXPECT_EQ(200, material.Height());
    EXPECT_FALSE(material.CustomColors()->Enabled());
    EXPECT_EQ(0x000000, material.CustomColors()->DarkBackGround());
    EXPECT_EQ(0xFFFFFF, material.CustomColors()->LightBackGround());
    EXPECT_EQ(DefaultAccent, material.CustomColors()->Accent());
    EXPECT_FALSE(material.Timer()->Enabled());
    EXPECT_EQ(1u, material.Timer()->Interval());
}

// The timer runs exactly in the Timer mode.
TEST_F(BlurMaterialFixture, RefreshModeDrivesTheTimer)
{
    // Manual is the starting mode. Timer is entered twice, so the cases cover switching on from
    // both other modes and switching off into both.
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::None);
    const struct {
        FXGlassRefreshMode Mode;
        bool Ticking;
    } cases[] = {{FXGlassRefreshMode::Timer, true},
                 {FXGlassRefreshMode::Automatic, false},
                 {FXGlassRefreshMode::Timer, true},
                 {FXGlassRefreshMode::Manual, false}};
    for (const auto& c : cases) {
        material->SetRefreshMode(c.Mode);
        EXPECT_EQ(c.Ticking, material->Timer()->Enabled());
    }
}

// What each theme paints over a grey screen, and what a plain material paints; on the screen.
class BlurMaterialThemes : public BlurMaterialFixture, public testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        // Comes first because a failed ASSERT returns from SetUp: without the lock no form is put
        // on the screen.
        ASSERT_TRUE(Lock.Held());
        BlurMaterialFixture::SetUp();
        ShowFormOnScreen();
    }

    // As a member it is held from the fixture's construction until after TearDown, so the form's
    // whole time on the screen is covered.
    ScreenLock::TScreenLock Lock;
};

TEST_P(BlurMaterialThemes, ScreenshotIsTintedByTheTheme)
{
    const bool dark = GetParam();
    SetDark(dark);
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::None);
    // The screen is captured while the material is hidden, so it holds only the grey form there.
    material->SetVisible(false);
    // Paints the form at once, so that the area the material just left is grey again before the
    // next line asks for a screenshot.
    ASSERT_TRUE(MessagePump::PaintNow(Form->Handle()));
    material->SetVersion(FXBlurVersion::Screenshot);
    material->SetVisible(true);
    material->Redraw();
    ASSERT_NE(nullptr, Lumo::BlurMaterial::BlurredScreenBitmap());

    // Dark blends toward black by 75/255, light toward white by 200/255. For grey 128 that gives
    // 128 * 180 / 255 = 90 and 128 + 127 * 200 / 255 = 227; the tolerance of 3 absorbs rounding.
    const int tinted = dark ? 128 * (255 - 75) / 255 : 128 + (255 - 128) * 200 / 255;
    EXPECT_TRUE(ScreenCapture::ColorNear(Middle(material), Shade(tinted), 3));
    const auto shot = ScreenCapture::CaptureClientWhen(material->Handle(), [&](const ScreenCapture::TScreenImage& i) {
        return ScreenCapture::ColorsNear(i.Pixel(60, 45), Shade(tinted), 3);
    });
    ScreenCapture::SaveScreenshot(shot, dark ? L"blurmaterial-screenshot-dark" : L"blurmaterial-screenshot-light");
    // Repeats the capture's condition as an expectation, so a shot that did not meet it fails
    // here, after it was saved for inspection.
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(60, 45), Shade(tinted), 3));

    material->SetEnableTinting(false);
    EXPECT_TRUE(ScreenCapture::ColorNear(Middle(material), Grey, 3));
    material->SetEnableTinting(true);
    // Each theme uses only one of the two opacities, so both are cleared. With 0 the formulas
    // leave 128 unchanged, the same result as tinting switched off.
    material->SetWhiteTintOpacity(0);
    material->SetDarkTintOpacity(0);
    EXPECT_TRUE(ScreenCapture::ColorNear(Middle(material), Grey, 3));
}

TEST_P(BlurMaterialThemes, VersionNonePaintsThePlainBackground)
{
    const bool dark = GetParam();
    SetDark(dark);
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::None);
    material->UpdateTheme(false);
    const TColor ground = dark ? 0x000000 : 0xFFFFFF;
    EXPECT_EQ(ground, material->Background());
    EXPECT_EQ(ground, Middle(material));
    EXPECT_EQ(ground, PixelOf(material->FrontBuffer(), 0, 0));

    // Custom colours win over the theme's.
    material->CustomColors()->SetEnabled(true);
    // The two custom colours differ, so taking the one meant for the other theme would be noticed.
    material->CustomColors()->SetLightBackGround(0x3366CC);
    material->CustomColors()->SetDarkBackGround(0x224488);
    material->UpdateTheme(false);
    EXPECT_EQ(dark ? TColor{0x224488} : TColor{0x3366CC}, Middle(material));
    const auto shot = ScreenCapture::CaptureClientWhen(material->Handle(), [&](const ScreenCapture::TScreenImage& i) {
        return i.Pixel(10, 10) == static_cast<COLORREF>(Middle(material));
    });
    ScreenCapture::SaveScreenshot(shot, dark ? L"blurmaterial-none-dark" : L"blurmaterial-none-light");
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(10, 10), Middle(material)));
}

TEST_P(BlurMaterialThemes, WallpaperShowsThroughTheTint)
{
    if (FindWindowW(nullptr, L"Program Manager"))
        GTEST_SKIP() << "the desktop window is captured here, not the fixture picture";
    const bool dark = GetParam();
    SetDark(dark);
    // TColor keeps red in the lowest byte: this is red 0x20, green 0x50, blue 0xC0, the order in
    // which RGB receives the channels below.
    constexpr TColor blue = 0xC05020;
    WriteWallpaper(blue);
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::Wallpaper);
    const auto tint = [&](int channel) {
        return dark ? channel * (255 - 75) / 255 : channel + (255 - channel) * 200 / 255;
    };
    // Worked through for red 32, green 80 and blue 192: dark gives 22, 56, 135 and light gives
    // 206, 217, 241.
    const TColor expected = static_cast<TColor>(RGB(tint(0x20), tint(0x50), tint(0xC0)));
    EXPECT_TRUE(ScreenCapture::ColorNear(Middle(material), expected, 3));
    const auto shot = ScreenCapture::CaptureClientWhen(material->Handle(), [&](const ScreenCapture::TScreenImage& i) {
        return ScreenCapture::ColorsNear(i.Pixel(60, 45), expected, 3);
    });
    ScreenCapture::SaveScreenshot(shot, dark ? L"blurmaterial-wallpaper-dark" : L"blurmaterial-wallpaper-light");
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(60, 45), expected, 3));

    material->SetEnableTinting(false);
    // Exact equality is possible here because this version shows the picture unblurred and one
    // colour stays the same when stretched.
    EXPECT_EQ(blue, Middle(material));
}

INSTANTIATE_TEST_SUITE_P(Themes, BlurMaterialThemes, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Dark" : "Light"; });

// Screenshots are shared within a second; after a whole second the next sync captures again.
TEST_F(BlurMaterialFixture, ScreenshotsAreSharedWithinASecond)
{
    // Installed before the first material, so the capture's time mark comes from this clock and
    // real time spent in the test does not count.
    AnimTest::TFakeTimer clock;
    FXBlurMaterial* first = MakeMaterial(FXBlurVersion::Screenshot);
    const int builds = Lumo::BlurMaterial::ImageBuildCount();
    TBitmap* capture = Lumo::BlurMaterial::BlurredScreenBitmap();
    ASSERT_NE(nullptr, capture);

    // Creating the second material synchronises it once already; the two explicit calls follow at
    // the same clock time.
    FXBlurMaterial* second = MakeMaterial(FXBlurVersion::Screenshot);
    second->SyncroniseImage();
    first->SyncroniseImage();
    EXPECT_EQ(builds, Lumo::BlurMaterial::ImageBuildCount());
    EXPECT_EQ(capture, Lumo::BlurMaterial::BlurredScreenBitmap());

    // The limit is exclusive: a picture exactly 1000 ms old is still shared, and the one
    // millisecond added below makes it 1001 and due for a new capture.
    clock.Advance(1000);
    second->SyncroniseImage();
    EXPECT_EQ(builds, Lumo::BlurMaterial::ImageBuildCount());
    clock.Advance(1);
    second->SyncroniseImage();
    EXPECT_EQ(builds + 1, Lumo::BlurMaterial::ImageBuildCount());
}

// A form's move message re-synchronises only a material in the Automatic mode.
TEST_F(BlurMaterialFixture, FormMovesResynchroniseOnlyAutomaticMaterials)
{
    AnimTest::TFakeTimer clock;
    const struct {
        FXGlassRefreshMode Mode;
        int NewBuilds;
    } cases[] = {{FXGlassRefreshMode::Manual, 0}, {FXGlassRefreshMode::Automatic, 1}, {FXGlassRefreshMode::Timer, 0}};
    for (const auto& c : cases) {
        FXBlurMaterial* material = MakeMaterial(FXBlurVersion::Screenshot, c.Mode);
        // The Timer mode's own ticks stop here: only the move message counts.
        material->Timer()->SetEnabled(false);
        // Makes the shared screenshot stale in every case, so a count that stays put means the
        // message was ignored, not that the picture was still fresh.
        clock.Advance(5000);
        const int builds = Lumo::BlurMaterial::ImageBuildCount();
        // Sent, not posted: the handler has finished when the call returns, so the count can be
        // read at once.
        SendMessageW(material->Handle(), Lumo::BlurMaterial::FX_FORM_MOVED, 0, 0);
        EXPECT_EQ(builds + c.NewBuilds, Lumo::BlurMaterial::ImageBuildCount());
        delete material;
    }
}

TEST_F(BlurMaterialFixture, TimerModeRebuildsAScreenshotAfterASecond)
{
    AnimTest::TFakeTimer clock;
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::Screenshot, FXGlassRefreshMode::Timer);
    const int builds = Lumo::BlurMaterial::ImageBuildCount();
    MessagePump::PumpFor(100);
    EXPECT_EQ(builds, Lumo::BlurMaterial::ImageBuildCount());
    clock.Advance(1001);
    // The first tick after the jump captures again and renews the time mark. The clock then rests,
    // so later ticks add nothing and the count stays at builds + 1.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return Lumo::BlurMaterial::ImageBuildCount() == builds + 1; }));
    material->SetRefreshMode(FXGlassRefreshMode::Manual);
}

// The wallpaper pictures are rebuilt when the size of the wallpaper cache changes, also when it
// disappears; where no desktop window can be captured the cache file itself is the picture.
TEST_F(BlurMaterialFixture, WallpaperFollowsTheCacheFilesSize)
{
    // The file has to exist before the material is made, since making it already builds the
    // wallpaper pictures.
    WriteWallpaper(0x2050C0);
    const std::int32_t size = Lumo::BlurMaterial::GetWallpaperSize();
    ASSERT_GT(size, 0);
    FXBlurMaterial* material = MakeMaterial(FXBlurVersion::Wallpaper);
    EXPECT_EQ(size, Lumo::BlurMaterial::LastWallpaperSize());
    ASSERT_NE(nullptr, Lumo::BlurMaterial::WallpaperBitmap());
    ASSERT_NE(nullptr, Lumo::BlurMaterial::BlurredWallpaperBitmap());
    if (!FindWindowW(nullptr, L"Program Manager")) {
        // Nothing to capture: the cache file, stretched over the desktop, is the wallpaper.
        const RECT desktop = Cl::Display::DesktopRect();
        EXPECT_EQ(desktop.right - desktop.left, Lumo::BlurMaterial::WallpaperBitmap()->Width());
        EXPECT_EQ(TColor{0x2050C0}, PixelOf(Lumo::BlurMaterial::WallpaperBitmap(), 5, 5));
        // The blurred copy of a single colour may be off slightly through rounding, hence the
        // tolerance of 2 where the plain picture must match exactly.
        EXPECT_TRUE(ScreenCapture::ColorNear(PixelOf(Lumo::BlurMaterial::BlurredWallpaperBitmap(), 5, 5), 0x2050C0, 2));
    }
    const int builds = Lumo::BlurMaterial::ImageBuildCount();

    material->SyncroniseImage();
    EXPECT_EQ(builds, Lumo::BlurMaterial::ImageBuildCount());

    // Same colour, but 80 pixels wide instead of 64: only the file's size can trigger this
    // rebuild.
    WriteWallpaper(0x2050C0, 80);
    material->SyncroniseImage();
    EXPECT_EQ(builds + 1, Lumo::BlurMaterial::ImageBuildCount());
    EXPECT_EQ(Lumo::BlurMaterial::GetWallpaperSize(), Lumo::BlurMaterial::LastWallpaperSize());

    // A missing file reports size -1, which differs from the remembered size and so counts as one
    // more change. That -1 is then remembered in turn.
    DeleteFileW(WallpaperFile.c_str());
    EXPECT_EQ(-1, Lumo::BlurMaterial::GetWallpaperSize());
    material->SyncroniseImage();
    EXPECT_EQ(builds + 2, Lumo::BlurMaterial::ImageBuildCount());
    EXPECT_EQ(-1, Lumo::BlurMaterial::LastWallpaperSize());
}

TEST_F(BlurMaterialFixture, WallpaperPathDefaultsToTheThemesCache)
{
    // Passing null brings back the built-in lookup in place of the fixture's file.
    Lumo::BlurMaterial::SetWallpaperPathFunction(nullptr);
    const std::wstring path = Lumo::BlurMaterial::GetWallpaperPath(999);
    EXPECT_NE(std::wstring::npos, path.find(L"\\Microsoft\\Windows\\Themes\\Transcoded"));
    // Two different monitor numbers must fall back to the same shared file when neither has a copy
    // of its own.
    EXPECT_EQ(path, Lumo::BlurMaterial::GetWallpaperPath(7)) << "no per-monitor copy exists here";
}

} // namespace
