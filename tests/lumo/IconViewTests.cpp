#include "Lumo.IconView.h"

#include "ControlTestSupport.h"
#include "Lumo.Layouts.h"
#include "Lumo.StandardIcons.h"
#include "MessagePump.h"
#include "RectBoxes.h"
#include "ScreenCapture.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace ControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TColor;
using Lumo::Classes::FXIconType;
using Lumo::IconView::FXIconView;
using Lumo::Layouts::FXLayout;
using Lumo::StandardIcons::FXStandardIcon;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXStandardIconType;
using Placement = Lumo::Types::FXLayout;

namespace {

using RectBoxes::SameRect;

// Several tests compare buffer pixels with these values exactly, so a change of the theme's
// palette has to be followed here.
constexpr TColor LightBackground = 0xF3F3F3;
constexpr TColor LightForeground = 0x1B1B1A;
constexpr TColor DarkBackground = 0x202020;
constexpr TColor DarkForeground = 0xFFFFFF;

// Glyphs of the window's pages: a shield outline and the check mark laid over it.
const std::wstring Outline = L"\uEA3A";
const std::wstring Mark = L"\uE73E";

// Copies the bitmap row by row into the image type of the screen captures, so buffers and
// screenshots can be examined with the same calls. Each pixel becomes opaque, with red in bits 16
// to 23, green in 8 to 15 and blue in 0 to 7; a grey of 0x808080 is stored as 0xFF808080.
ScreenCapture::TScreenImage ImageOf(TBitmap* Bitmap)
{
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < Bitmap->Height(); ++y)
        for (int x = 0; x < Bitmap->Width(); ++x) {
            const TColor c = PixelOf(Bitmap, x, y);
            pixels.push_back(0xFF000000u | (Cl::Graphics::RedOf(c) << 16) | (Cl::Graphics::GreenOf(c) << 8) |
                             Cl::Graphics::BlueOf(c));
        }
    return ScreenCapture::TScreenImage(Bitmap->Width(), Bitmap->Height(), std::move(pixels));
}

// Where the picture clearly differs from its background: the ink of a glyph, edges aside.
std::vector<bool> InkOf(const ScreenCapture::TScreenImage& Image, TColor Background)
{
    // One flag for each pixel in row order, so pixel (x, y) is at index y * width + x. Pictures of
    // equal size can therefore be compared index by index, as the two-glyph test does.
    std::vector<bool> ink;
    for (int y = 0; y < Image.Height(); ++y)
        for (int x = 0; x < Image.Width(); ++x)
            ink.push_back(!ScreenCapture::ColorsNear(Image.Pixel(x, y), Background, 96));
    return ink;
}

int Count(const std::vector<bool>& Ink)
{
    int n = 0;
    for (bool b : Ink)
        n += b;
    return n;
}

// Gives each test a page between the form and the icon, so that a theme update has a parent to
// start from.
class IconFixture : public ControlFixture {
protected:
    void SetUp() override
    {
        // The base has to run first, because it provides the form on which the page is made.
        ControlFixture::SetUp();
        Page = Make<FXLayout>(Form, Bounds(0, 0, 400, 300));
    }
    FXIconView* MakeView(const std::wstring& Glyphs, RECT bounds = Bounds(10, 10, 60, 60))
    {
        auto* view = Make<FXIconView>(Page, bounds);
        // The icon type selects the glyph font as the source. A string of two characters gives two
        // glyphs drawn in one square, not two icons side by side.
        view->Image()->SetIconType(FXIconType::SegoeIcon);
        view->Image()->SetSelectSegoe(Glyphs);
        return view;
    }
    void SetTheme(bool Dark)
    {
        // The mode has to be set before the update, since the page and the icons on it take their
        // colours from the manager while they update.
        Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        Page->UpdateTheme(true);
    }
    FXLayout* Page = nullptr;
};

} // namespace

// ---- icon view ----------------------------------------------------------------------------------------------

TEST_F(IconFixture, ANewIconViewIsASixtyPixelSquareWithAnEnabledImage)
{
    // The view has an owner but no parent and is not shown, so the values read here are the ones
    // its construction left.
    auto* view = new FXIconView(Form);
    EXPECT_EQ(view->Width(), 60);
    EXPECT_EQ(view->Height(), 60);
    EXPECT_EQ(view->Scale(), 1.0);
    EXPECT_TRUE(view->Image()->Enabled());
    EXPECT_EQ(view->LayoutHorizontal(), Placement::Center);
    EXPECT_EQ(view->LayoutVertical(), Placement::Center);
    EXPECT_TRUE(view->TabStop());
    // The scale is always written, so a designed one survives a form round trip.
    EXPECT_TRUE(Cl::TypInfo::IsStoredProp(*view, *Cl::TypInfo::GetPropInfo(*view, L"Scale")));
    delete view;
}

TEST_F(IconFixture, PlacesTheIconSquareByScaleAndLayout)
{
    // Icon is the expected rectangle in the view's own coordinates, with right and bottom
    // exclusive.
    struct TCase {
        const char* Name;
        int Width, Height;
        double Scale;
        Placement Horizontal, Vertical;
        RECT Icon;
    };
    // The side is the shorter edge times the scale, and the layouts share out the space left over.
    // For 45 x 50 the side is 45 and the 5 spare rows are halved to 2, giving 2 to 47. For 40 x
    // 100 at 0.75 the side is 30, and the bottom layout puts the top at 100 - 30 = 70.
    const TCase cases[] = {
        {"45 x 50 centred", 45, 50, 1.0, Placement::Center, Placement::Center, {0, 2, 45, 47}},
        {"half scale", 60, 60, 0.5, Placement::Center, Placement::Center, {15, 15, 45, 45}},
        {"wide, at the end", 100, 40, 1.0, Placement::Ending, Placement::Beginning, {60, 0, 100, 40}},
        {"wide, at the start", 100, 40, 1.0, Placement::Beginning, Placement::Ending, {0, 0, 40, 40}},
        {"tall, at the bottom", 40, 100, 0.75, Placement::Beginning, Placement::Ending, {0, 70, 30, 100}},
    };
    auto* view = MakeView(Mark);
    ShowForm();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // One view goes through all cases, so each case sets the size, the scale and both layouts;
        // a value left out would carry over from the case before.
        view->SetBounds(10, 10, c.Width, c.Height);
        view->SetScale(c.Scale);
        view->SetLayoutHorizontal(c.Horizontal);
        view->SetLayoutVertical(c.Vertical);
        EXPECT_TRUE(SameRect(view->GetIconRect(), c.Icon));
    }
}

// The window's page symbol: two glyphs in the same square and colour, one over the other.
TEST_F(IconFixture, TwoGlyphsAreDrawnOverEachOtherInTheSameSquare)
{
    // Three views of the same size show the outline, the mark and both together, so their ink can
    // be compared at the same index.
    auto* outline = MakeView(Outline, Bounds(0, 0, 60, 60));
    auto* mark = MakeView(Mark, Bounds(70, 0, 60, 60));
    auto* both = MakeView(Outline + Mark, Bounds(140, 0, 60, 60));
    ShowForm();
    const auto a = ImageOf(outline->FrontBuffer());
    const auto b = ImageOf(mark->FrontBuffer());
    const auto ab = ImageOf(both->FrontBuffer());
    ScreenCapture::SaveScreenshot(ab, L"iconview-two-glyphs-light");
    const std::vector<bool> inkA = InkOf(a, LightBackground), inkB = InkOf(b, LightBackground),
                            inkAB = InkOf(ab, LightBackground);
    // Without enough ink in both single pictures the comparison below would also hold for blank
    // views.
    ASSERT_GT(Count(inkA), 50);
    ASSERT_GT(Count(inkB), 50);
    // The two glyphs differ, so the combined icon is neither of them alone.
    int mismatches = 0, onlyA = 0, onlyB = 0;
    for (size_t i = 0; i < inkAB.size(); ++i) {
        // A pixel counts as wrong when the combined picture has ink where neither glyph has it, or
        // lacks ink where one of them has it.
        mismatches += inkAB[i] != (inkA[i] || inkB[i]);
        onlyA += inkA[i] && !inkB[i];
        onlyB += inkB[i] && !inkA[i];
    }
    EXPECT_GT(onlyA, 20);
    EXPECT_GT(onlyB, 20);
    // One percent may differ, to allow for blended edges: a view of 60 x 60 has 3600 pixels, so up
    // to 36.
    EXPECT_LE(mismatches, static_cast<int>(inkAB.size()) / 100);
    // Every glyph in the foreground colour.
    EXPECT_GT(ab.CountColor(LightForeground), 50);
}

TEST_F(IconFixture, GlyphColoursFollowTheThemeTheAccentAndTheEnabledState)
{
    // Background and Ink are the colours expected for the combination of the three flags.
    struct TCase {
        const char* Name;
        bool Dark, Accent, Disabled;
        TColor Background, Ink;
    };
    // The accent replaces the foreground in both themes, while a disabled view has the same grey
    // in both. The background depends on the theme alone.
    const TCase cases[] = {
        {"light", false, false, false, LightBackground, LightForeground},
        {"dark", true, false, false, DarkBackground, DarkForeground},
        {"light accent", false, true, false, LightBackground, DefaultAccent},
        {"dark accent", true, true, false, DarkBackground, DefaultAccent},
        {"light disabled", false, false, true, LightBackground, 0x808080},
        {"dark disabled", true, false, true, DarkBackground, 0x808080},
    };
    auto* view = MakeView(Outline + Mark, Bounds(10, 10, 60, 60));
    // The only tab stop of the form would take the focus, and its focus line would cover the
    // corner this test reads the background from.
    view->SetTabStop(false);
    ShowFormOnScreen();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // All three states are set for each case, because the view and the global theme keep those
        // of the case before. The theme comes last, and the picture is read after it.
        view->SetUseAccentAsForeground(c.Accent);
        view->SetEnabled(!c.Disabled);
        SetTheme(c.Dark);
        const auto picture = ImageOf(view->FrontBuffer());
        EXPECT_EQ(picture.Pixel(1, 1), c.Background);
        EXPECT_GT(picture.CountColor(c.Ink), 50);
        // Painting the form now brings the new buffer to the window; the capture below still
        // waits, because the screen may show it a little later.
        ASSERT_TRUE(MessagePump::PaintNow(Form->Handle()));
        const auto shot = ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const auto& s) {
            return s.CountColor(c.Ink, {10, 10, 70, 70}) > 50;
        });
        // The view lies at (10, 10) on the form, so its square is 10 to 70 in the capture and its
        // pixel (1, 1) is the capture's (11, 11). The condition of the wait is checked again here,
        // so that a wait which ended without it is reported.
        EXPECT_GT(shot.CountColor(c.Ink, {10, 10, 70, 70}), 50);
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(11, 11), c.Background));
        // Spaces become hyphens for the file name: "light accent" is saved as
        // iconview-light-accent.
        std::wstring name = L"iconview-";
        for (const char* letter = c.Name; *letter; ++letter)
            name += *letter == ' ' ? L'-' : static_cast<wchar_t>(*letter);
        ScreenCapture::SaveScreenshot(shot.Crop({10, 10, 70, 70}), name);
    }
}

TEST_F(IconFixture, AChangeInsideTheImageRepaintsTheView)
{
    auto* view = MakeView(Outline);
    ShowForm();
    const auto before = ImageOf(view->FrontBuffer());
    // Nothing here asks the view to repaint: the change to its image object has to reach the view
    // by itself.
    view->Image()->SetSelectSegoe(Mark);
    const auto after = ImageOf(view->FrontBuffer());
    EXPECT_FALSE(before == after);
    // Disabling the image removes the glyph altogether, unlike disabling the view, which draws it
    // in grey.
    view->Image()->SetEnabled(false);
    EXPECT_EQ(ImageOf(view->FrontBuffer()).CountOtherThan(LightBackground, {0, 0, 60, 60}), 0);
}

// ---- standard icon ------------------------------------------------------------------------------------------

TEST_F(IconFixture, AProportionalStandardIconStaysSquare)
{
    // Width and Height are the size asked for, starting from the new icon's 60 x 60.
    struct TCase {
        const char* Name;
        bool Proportional;
        int Width, Height;
        int ExpectedWidth, ExpectedHeight;
    };
    // The edge that changed decides the square. From 60 x 60, asking for 60 x 80 changes the
    // height alone and gives 80 x 80; asking for 80 x 40 changes both, and the width gives 80 x
    // 80.
    const TCase cases[] = {
        {"only the height", true, 60, 80, 80, 80},
        {"both, width wins", true, 80, 40, 80, 80},
        {"only the width", true, 90, 60, 90, 90},
        {"free", false, 80, 40, 80, 40},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case needs a new icon, because which edge counts as changed depends on the size
        // before, here 60 x 60.
        auto* icon = new FXStandardIcon(Form);
        EXPECT_EQ(icon->Width(), 60);
        EXPECT_EQ(icon->Height(), 60);
        icon->SetProportional(c.Proportional);
        icon->SetBounds(0, 0, c.Width, c.Height);
        EXPECT_EQ(icon->Width(), c.ExpectedWidth);
        EXPECT_EQ(icon->Height(), c.ExpectedHeight);
        delete icon;
    }
    // Becoming proportional makes the height the width.
    auto* icon = new FXStandardIcon(Form);
    // Proportional is switched off first, since otherwise 50 x 30 would already have been squared
    // and the switch below would have nothing to do.
    icon->SetProportional(false);
    icon->SetBounds(0, 0, 50, 30);
    icon->SetProportional(true);
    EXPECT_EQ(icon->Height(), 50);
    delete icon;
}

TEST_F(IconFixture, EachSymbolSitsOnItsDisc)
{
    // Symbol tells whether foreground ink is expected on top of the disc.
    struct TCase {
        FXStandardIconType Icon;
        bool Accent;
        TColor Disc;
        bool Symbol;
    };
    // The last two rows use the accent, which replaces the symbol's own disc colour. With None the
    // accent still draws a disc, but leaves it empty.
    const TCase cases[] = {
        {FXStandardIconType::Checkmark, false, 0x5FCB6C, true},
        {FXStandardIconType::Error, false, 0xA499FF, true},
        {FXStandardIconType::Question, false, 0xD6C5B0, true},
        {FXStandardIconType::Information, false, 0xD6C5B0, true},
        {FXStandardIconType::Warning, false, 0x00E1FC, true},
        {FXStandardIconType::Star, false, 0x00E1FC, true},
        {FXStandardIconType::Checkmark, true, DefaultAccent, true},
        {FXStandardIconType::None, true, DefaultAccent, false},
    };
    auto* icon = Make<FXStandardIcon>(Page, Bounds(10, 10, 60, 60));
    ShowForm();
    for (const bool dark : {false, true}) {
        SetTheme(dark);
        const TColor foreground = dark ? DarkForeground : LightForeground;
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << static_cast<int>(c.Icon) << " accent " << c.Accent << " dark " << dark);
            icon->SetUseAccentColor(c.Accent);
            // The same icon is used for all cases, so this also shows that a new symbol leaves
            // nothing of the old one: the last case, None, must have no foreground pixel at all.
            icon->SetSelectedIcon(c.Icon);
            const auto picture = ImageOf(icon->FrontBuffer());
            // Inside the disc, away from the symbol; the corners lie outside it.
            EXPECT_EQ(picture.Pixel(6, 30), c.Disc);
            EXPECT_EQ(picture.Pixel(1, 1), dark ? DarkBackground : LightBackground);
            const int ink = picture.CountColor(foreground, {0, 0, 60, 60});
            if (c.Symbol)
                EXPECT_GT(ink, 20);
            else
                EXPECT_EQ(ink, 0);
            // The accent is part of the name because Checkmark occurs with and without it, and the
            // second picture would otherwise overwrite the first.
            std::wstring name = L"standardicon-" + std::to_wstring(static_cast<int>(c.Icon)) +
                                (c.Accent ? L"-accent" : L"") + (dark ? L"-dark" : L"-light");
            ScreenCapture::SaveScreenshot(picture, name);
        }
    }
}

TEST_F(IconFixture, NoneWithoutTheAccentPaintsOnlyTheBackground)
{
    auto* icon = Make<FXStandardIcon>(Page, Bounds(10, 10, 60, 60));
    ShowForm();
    int paintEvents = 0;
    // The handler is attached after the form was shown, so the first painting of the default icon
    // is not counted.
    icon->SetOnPaintBuffer([&paintEvents](Cl::Classes::TObject*) { ++paintEvents; });
    icon->SetSelectedIcon(FXStandardIconType::None);
    EXPECT_EQ(ImageOf(icon->FrontBuffer()).CountOtherThan(LightBackground, {0, 0, 60, 60}), 0);
    // Not even the base's paint step runs.
    EXPECT_EQ(paintEvents, 0);
}

TEST_F(IconFixture, StrokesAreAShareOfTheContentWidth)
{
    auto* icon = Make<FXStandardIcon>(Page, Bounds(10, 10, 60, 60));
    ShowForm();
    // The pen width is a percentage of the width inside the padding. The 6 here is 10 percent of
    // 60; a pen of 20 gives 12; with a padding of 10 on each side the content is 40 wide, and 20
    // percent of that is 8.
    EXPECT_EQ(icon->StrokeWidth(), 6);
    icon->SetPenWidth(20);
    EXPECT_EQ(icon->StrokeWidth(), 12);
    icon->PaddingFill()->SetAround(10);
    EXPECT_EQ(icon->StrokeWidth(), 8);
    // A wider pen draws a heavier cross.
    icon->PaddingFill()->SetAround(0);
    icon->SetSelectedIcon(FXStandardIconType::Error);
    // Pens of 5 and 15 give strokes of 3 and 9 pixels. The area does not grow quite threefold,
    // because the two strokes share their crossing, so the test asks for more than double.
    icon->SetPenWidth(5);
    const int thin = ImageOf(icon->FrontBuffer()).CountColor(LightForeground);
    icon->SetPenWidth(15);
    const int thick = ImageOf(icon->FrontBuffer()).CountColor(LightForeground);
    EXPECT_GT(thick, thin * 2);
}

// Non-zero winding fills the pentagon in the middle of the star too.
TEST_F(IconFixture, TheStarIsFilledInTheMiddle)
{
    auto* icon = Make<FXStandardIcon>(Page, Bounds(10, 10, 60, 60));
    icon->SetSelectedIcon(FXStandardIconType::Star);
    ShowForm();
    TBitmap* picture = icon->FrontBuffer();
    // These pixels lie well inside the star or the disc, so they can be compared exactly without
    // meeting smoothed edges.
    EXPECT_EQ(PixelOf(picture, 30, 33), LightForeground);
    // The apex at (30, 8) and the lower points at (17, 48) and (43, 48).
    EXPECT_EQ(PixelOf(picture, 30, 12), LightForeground);
    EXPECT_EQ(PixelOf(picture, 20, 45), LightForeground);
    EXPECT_EQ(PixelOf(picture, 40, 45), LightForeground);
    // Between the lower points the disc shows.
    EXPECT_EQ(PixelOf(picture, 30, 47), 0x00E1FC);
}

TEST_F(IconFixture, HoverNeverRepaintsAStandardIcon)
{
    auto* icon = Make<FXStandardIcon>(Page, Bounds(10, 10, 60, 60));
    ShowForm();
    int paints = 0;
    icon->SetOnPaintBuffer([&paints](Cl::Classes::TObject*) { ++paints; });
    PostMessageW(icon->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(3, 3));
    EXPECT_TRUE(
        MessagePump::ServeUntil([&] { return icon->InteractionState() == Lumo::Types::FXControlState::Hover; }));
    MessagePump::ServeFor(10);
    EXPECT_EQ(paints, 0);
}
