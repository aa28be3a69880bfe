/*
 * Checks a themed check box control through window messages, a clock moved by hand and the pixels
 * the box paints. The fixture's MakeBox gives a box two handlers that append to one shared Events
 * list, so tests can see what was raised and in what order, and clear the list before a fresh
 * count. PostClick posts mouse messages and serves them, while the check mark's animation advances
 * through Tick. Pictures are then compared with the colours from PaletteOf and with the points
 * MarkOf works out from the box's icon area. Tests that make a box for each case delete it before
 * the next one takes its place.
 */
#include "Lumo.Checkbox.h"

#include "Cl.Display.h"
#include "Cl.FormReader.h"
#include "Cl.FormWriter.h"
#include "Cl.Math.h"
#include "FlatControlTestSupport.h"
#include "Lumo.Colors.h"
#include "ScreenDpi.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace FlatControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::TColor;
using Lumo::Checkbox::FXCheckBox;
using Lumo::Colors::ChangeColorLight;
using Lumo::Types::FXCheckBoxState;
using Lumo::Types::FXControlState;
using Lumo::Types::FXDrawLayout;
using Lumo::Types::FXLayout;

namespace {

// Colours are in COLORREF order with blue in the high byte, so this is red 0x00, green 0x78 and
// blue 0xD4.
constexpr TColor Accent = 0xD47800;
constexpr TColor Gray = 0x808080;

struct TPalette {
    TColor Background, Foreground;
};

// The expected colours are written out here, not asked of the theme, so they have to be changed
// along with the theme's own.
TPalette PaletteOf(bool Dark)
{
    return Dark ? TPalette{0x202020, 0xFFFFFF} : TPalette{0xF3F3F3, 0x1B1B1A};
}

// RECT leaves out its right and bottom edges, so the extra 1 keeps P in the middle: a radius of 1
// gives 3 by 3 pixels. That leaves room for a pixel of rounding where a stroke ends.
RECT Around(POINT P, int Radius)
{
    return RECT{P.x - Radius, P.y - Radius, P.x + Radius + 1, P.y + Radius + 1};
}

// The three corners of the check mark in the box's square, as the box lays them out.
struct TMark {
    POINT P1, P2, P3;
};

// The width serves for both axes, so the result only fits a square area. The divisions are integer
// ones: a square 80 wide at the origin has its centre at 40, 40 and gives P1 = 27, 36, P2 = 34, 48
// and P3 = 53, 29.
TMark MarkOf(const RECT& Square)
{
    const int w = Square.right - Square.left;
    const int cx = Square.left + w / 2;
    const int cy = Square.top + w / 2;
    return TMark{POINT{cx - w / 6, cy - w / 18}, POINT{cx - w / 12, cy + w / 10}, POINT{cx + w / 6, cy - w / 7}};
}

class CheckBoxFixture : public FlatControlFixture {
protected:
    // Both handlers capture the fixture and write to the same list, so with two boxes in a test
    // their events are mixed together.
    FXCheckBox* MakeBox(RECT Where = Bounds(20, 20, 180, 30))
    {
        auto* box = Make<FXCheckBox>(Form, Where);
        box->SetOnChangeValue([this](Cl::Classes::TObject*) { Events.push_back("value"); });
        box->SetOnChange([this](Cl::Classes::TObject*) { Events.push_back("change"); });
        return box;
    }

    // Lets the mark's timer tick the given number of times on the stand-in clock.
    void Tick(int Times)
    {
        // The clock moves one step at a time so that each step counts as a tick of its own. At
        // five points a tick, Tick(5) carries the mark 25 points further and Tick(20) completes
        // it.
        for (int i = 0; i < Times; ++i)
            Advance(1);
    }

    // Clicks by posted messages, without moving the real pointer. The messages are served before
    // this returns, so callers can check the state and Events straight away. The point 10, 10 is
    // in client coordinates and has to lie inside the box.
    static void PostClick(FXCheckBox* Box)
    {
        const HWND window = Box->Handle();
        PostPointer(window, WM_MOUSEMOVE, 0, POINT{10, 10});
        // The move is served by itself first, so the box already has the pointer over it when the
        // button goes down.
        MessagePump::ServeFor(10);
        PostPointer(window, WM_LBUTTONDOWN, MK_LBUTTON, POINT{10, 10});
        PostPointer(window, WM_LBUTTONUP, 0, POINT{10, 10});
        MessagePump::ServeFor(10);
    }

    // Names of the events raised, oldest first. The list grows until a test clears it, and setting
    // up a box in code can add to it too.
    std::vector<std::string> Events;
};

} // namespace

// ---- states and events ---------------------------------------------------------------------------

TEST_F(CheckBoxFixture, ClicksCycleThroughTheStates)
{
    // Cycle holds the state expected after each click in turn, starting from a new, unchecked box.
    // The last entry shows that the cycle starts over.
    struct TCase {
        bool AllowGrayed;
        std::vector<FXCheckBoxState> Cycle;
    };
    const TCase cases[] = {
        {false, {FXCheckBoxState::Checked, FXCheckBoxState::Unchecked, FXCheckBoxState::Checked}},
        {true,
         {FXCheckBoxState::Checked, FXCheckBoxState::Grayed, FXCheckBoxState::Unchecked, FXCheckBoxState::Checked}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.AllowGrayed);
        FXCheckBox* box = MakeBox();
        box->SetAllowGrayed(c.AllowGrayed);
        ShowFormOnScreen();
        for (FXCheckBoxState expected : c.Cycle) {
            // Each click is judged by itself: without this the list would still hold the pairs
            // from the clicks before.
            Events.clear();
            PostClick(box);
            EXPECT_EQ(box->State(), expected);
            EXPECT_EQ(box->Checked(), expected != FXCheckBoxState::Unchecked); // grayed reads as checked
            // The order counts as well as the content: a click raises the value event first and
            // the change event second.
            EXPECT_EQ(Events, (std::vector<std::string>{"value", "change"}));
        }
        // The next case needs a new box that starts unchecked, at the same place on the form.
        delete box;
    }
}

TEST_F(CheckBoxFixture, CodeChangesRaiseOnlyOnChangeValue)
{
    FXCheckBox* box = MakeBox();
    ShowFormOnScreen();
    // Three calls but two events: the second call sets the state the box already has and raises
    // nothing, while the first call and SetChecked(false) raise one each. No "change" appears, as
    // that event belongs to the user's actions.
    box->SetState(FXCheckBoxState::Checked);
    box->SetState(FXCheckBoxState::Checked);
    box->SetChecked(false);
    EXPECT_EQ(Events, (std::vector<std::string>{"value", "value"}));
    EXPECT_EQ(box->State(), FXCheckBoxState::Unchecked);

    // Taking grayed away from a grayed box unchecks it quietly.
    box->SetAllowGrayed(true);
    box->SetState(FXCheckBoxState::Grayed);
    // Setting grayed has just raised an event of its own. With that cleared, an empty list at the
    // end proves that taking grayed away was silent.
    Events.clear();
    box->SetAllowGrayed(false);
    EXPECT_EQ(box->State(), FXCheckBoxState::Unchecked);
    EXPECT_TRUE(Events.empty());
}

TEST_F(CheckBoxFixture, AClickOnADisabledBoxDoesNothingAndItLooksGray)
{
    FXCheckBox* box = MakeBox();
    box->SetText(L"Remove leftover program data");
    box->SetEnabled(false);
    ShowFormOnScreen();
    ASSERT_TRUE(SyntheticInput::Click(box->Handle(), POINT{10, 15}));
    // Nothing is expected to happen, so there is no condition to wait for. The messages are served
    // for a fixed time to give an unwanted change the chance to show.
    MessagePump::ServeFor(300);
    EXPECT_EQ(box->State(), FXCheckBoxState::Unchecked);
    EXPECT_TRUE(Events.empty());

    const TScreenImage picture = PictureOf(box);
    const TColor background = PaletteOf(false).Background;
    // The ink is gray: where it is fullest it is Gray, nowhere darker (smoothed text and the
    // glyph's edges blend it with the background).
    for (const RECT& area : {box->IconArea(), box->TextArea()}) {
        EXPECT_GT(picture.CountOtherThan(background, area, 40), 10);
        // Finds the lowest green value in the area. The light background has 243 there and Gray
        // has 128, so blended pixels fall in between and the lowest should be about 128. Ink in
        // the normal caption colour would bring it down to about 27.
        int darkest = 255;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                darkest = std::min(darkest, static_cast<int>(GetGValue(picture.Pixel(x, y))));
        EXPECT_NEAR(darkest, static_cast<int>(GetGValue(Gray)), 8);
    }
    ScreenCapture::SaveScreenshot(picture, L"CheckBox-disabled");
}

TEST_F(CheckBoxFixture, KeysToggleAFocusedBox)
{
    FXCheckBox* box = MakeBox();
    ShowFormOnScreen();
    // Pressed keys go to the window that has the focus, so the form must be in front and the box
    // focused before the first key.
    ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    box->SetFocus();
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return box->Focused(); }));
    // The two keys build on each other: Space checks the box, and Enter then has to uncheck that
    // same box.
    for (auto [key, state] : {std::pair{WORD{VK_SPACE}, FXCheckBoxState::Checked},
                              std::pair{WORD{VK_RETURN}, FXCheckBoxState::Unchecked}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(SyntheticInput::PressKey(key));
        // Before C++20 a lambda cannot capture a structured binding, so the state is copied into a
        // variable of the lambda's own.
        EXPECT_TRUE(ServeUntil([&, wanted = state] { return box->State() == wanted; }));
    }
}

// ---- the check mark --------------------------------------------------------------------------------

// Only the change from unchecked to checked draws the mark; every other change shows it finished.
TEST_F(CheckBoxFixture, OnlyUncheckedToCheckedDrawsTheMark)
{
    // Status is the progress expected directly after the change: 0 when the mark is about to be
    // drawn, 100 when it is shown finished at once.
    struct TCase {
        FXCheckBoxState From, To;
        bool Animated;
        int Status;
    };
    const TCase cases[] = {
        {FXCheckBoxState::Unchecked, FXCheckBoxState::Checked, true, 0},
        {FXCheckBoxState::Grayed, FXCheckBoxState::Checked, true, 100},
        {FXCheckBoxState::Unchecked, FXCheckBoxState::Grayed, true, 100},
        {FXCheckBoxState::Checked, FXCheckBoxState::Unchecked, true, 100},
        {FXCheckBoxState::Unchecked, FXCheckBoxState::Checked, false, 100},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.From) << " to " << static_cast<int>(c.To)
                                        << (c.Animated ? "" : " without animation"));
        FXCheckBox* box = MakeBox();
        box->SetAllowGrayed(true);
        // The starting state is set with animation off, so a box that starts out checked has no
        // drawing under way that could be taken for the effect of the change under test.
        box->SetAnimationEnabled(false);
        box->SetState(c.From);
        box->SetAnimationEnabled(c.Animated);
        ShowFormOnScreen();
        box->SetState(c.To);
        EXPECT_EQ(box->AnimationStatus(), c.Status);
        // Five per tick, twenty ticks.
        Tick(1);
        // A mark being drawn goes from 0 to 5 after one tick, to 95 after nineteen and to 100
        // after twenty. In the other cases the ticks must leave the status at 100.
        EXPECT_EQ(box->AnimationStatus(), c.Status == 0 ? 5 : 100);
        Tick(18);
        EXPECT_EQ(box->AnimationStatus(), c.Status == 0 ? 95 : 100);
        Tick(1);
        EXPECT_EQ(box->AnimationStatus(), 100);
        delete box;
    }
}

// The short stroke grows from its start until half-way, then the long one from the corner; each
// frame painted shows more of the mark, in the background colour over the accent-filled box.
TEST_F(CheckBoxFixture, TheMarkIsDrawnStrokeByStroke)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UseTheme(dark);
        // A mark large enough to tell its strokes apart. The icon font is a plain property that
        // lays nothing out again, so it is set before the box takes its place.
        auto* box = new FXCheckBox(Form);
        box->IconFont()->SetSize(40);
        box->SetBounds(20, 20, 240, 80);
        box->SetParent(Form);
        ShowFormOnScreen();
        PostClick(box);
        // Serving the click takes real time, yet the mark has not moved, because its timer follows
        // the test's clock.
        ASSERT_EQ(box->AnimationStatus(), 0);
        const TColor markColor = PaletteOf(dark).Background;

        std::vector<TScreenImage> frames;
        std::vector<int> markPixels;
        RECT square{};
        // Takes five frames, at 0, 25, 50, 75 and 100. The loop is left from inside, after the
        // last frame is checked and before more ticks are given.
        for (int status = 0;; status += 25) {
            ASSERT_EQ(box->AnimationStatus(), status);
            frames.push_back(PictureOf(box));
            // The area is read after the picture is taken, so the corners are worked out from the
            // area as it stands once the box is painted.
            square = box->IconArea();
            const TMark mark = MarkOf(square);
            // The smallest rectangle around the three corners, with two pixels to spare on each
            // side; right and bottom add 3 because RECT leaves those edges out. For the square 80
            // wide at the origin it is 25, 27, 56, 51. Counting only here keeps
            // background-coloured pixels elsewhere in the area out of the result.
            const RECT markArea{mark.P1.x - 2, mark.P3.y - 2, mark.P3.x + 3, mark.P2.y + 3};
            markPixels.push_back(frames.back().CountColor(markColor, markArea, 40));
            // The box around the mark is the accent.
            EXPECT_GT(frames.back().CountColor(Accent, square, 40), markPixels.back());
            // P2 ends the short stroke and P3 the long one. Each corner must show no mark colour
            // until its stroke is complete, so at 75 the first corner is covered and the second is
            // still bare.
            const bool firstDone = status >= 50;
            const bool secondDone = status >= 100;
            EXPECT_EQ(frames.back().CountColor(markColor, Around(mark.P2, 1), 40) > 0, firstDone) << status;
            EXPECT_EQ(frames.back().CountColor(markColor, Around(mark.P3, 1), 40) > 0, secondDone) << status;
            if (status == 100)
                break;
            Tick(5);
        }
        // Each frame must show strictly more than the one before, so a mark that stands still
        // between two frames fails as well.
        for (size_t i = 1; i < markPixels.size(); ++i)
            EXPECT_GT(markPixels[i], markPixels[i - 1]) << testing::PrintToString(markPixels);
        // MarkOf relies on the area being square, so the corner checks above only mean something
        // if this holds.
        EXPECT_EQ(square.right - square.left, square.bottom - square.top);
        ScreenCapture::SaveScreenshot(SideBySide(frames), L"CheckBox-mark-frames-" + ThemeName(dark));
        delete box;
    }
}

// ---- looks -----------------------------------------------------------------------------------------

// The box's colour for each state, in the buffer and on the screen, light and dark: an empty box in
// the caption colour; a checked or grayed box in the accent, lighter under the pointer and darker
// pressed; the grayed dash and the checked mark in the background colour.
TEST_F(CheckBoxFixture, EachStateShowsItsBoxInBothThemes)
{
    // With Foreground set the box is expected in the caption colour, and Light is not used.
    struct TCase {
        FXCheckBoxState State;
        FXControlState Interaction;
        int Light; // the box colour's change of lightness from the accent
        bool Foreground;
    };
    const TCase cases[] = {
        {FXCheckBoxState::Unchecked, FXControlState::None, 0, true},
        {FXCheckBoxState::Checked, FXControlState::None, 0, false},
        {FXCheckBoxState::Checked, FXControlState::Hover, 25, false},
        {FXCheckBoxState::Checked, FXControlState::Press, -25, false},
        {FXCheckBoxState::Grayed, FXControlState::None, 0, false},
    };
    for (bool dark : {false, true}) {
        UseTheme(dark);
        const TPalette palette = PaletteOf(dark);
        std::vector<TScreenImage> shots;
        for (const TCase& c : cases) {
            SCOPED_TRACE(testing::Message() << (dark ? "dark " : "light ") << static_cast<int>(c.State) << " "
                                            << static_cast<int>(c.Interaction));
            FXCheckBox* box = MakeBox();
            box->SetAllowGrayed(true);
            box->SetState(c.State);
            ShowFormOnScreen();
            Tick(20); // the mark of a box checked in code is drawn too
            // Hover and press are set directly, so the look does not depend on where the real
            // pointer is.
            box->SetInteractionState(c.Interaction);
            const TColor ink = c.Foreground ? palette.Foreground : ChangeColorLight(Accent, c.Light);
            const RECT icon = box->IconArea();
            const TScreenImage picture = PictureOf(box);
            EXPECT_GT(picture.CountColor(ink, icon, 8), 20);
            const int cx = (icon.left + icon.right) / 2;
            const int cy = (icon.top + icon.bottom) / 2;
            if (c.State == FXCheckBoxState::Unchecked) {
                EXPECT_EQ(picture.CountColor(Accent, icon, 40), 0);
                EXPECT_TRUE(ScreenCapture::ColorNear(picture.Pixel(cx, cy), palette.Background, 8));
            }
            if (c.State == FXCheckBoxState::Checked) {
                const RECT square = box->IconArea();
                const TMark mark = MarkOf(square);
                EXPECT_GT(picture.CountColor(palette.Background, Around(mark.P2, 1), 8), 0);
                EXPECT_GT(picture.CountColor(palette.Background, Around(mark.P3, 1), 8), 0);
            }
            if (c.State == FXCheckBoxState::Grayed) {
                // The dash runs through the centre, and four pixels higher the accent fill must
                // show again. Together the two points tell a dash from a box filled with one
                // colour.
                EXPECT_TRUE(ScreenCapture::ColorNear(picture.Pixel(cx, cy), palette.Background, 8)); // the dash
                EXPECT_TRUE(ScreenCapture::ColorNear(picture.Pixel(cx, cy - 4), Accent, 8));
            }
            // What the buffer holds is what the screen shows.
            const POINT at = ControlTests::OnScreen(box, cx, cy - 4);
            // The screen can lag behind the buffer, so messages are served until the pixel
            // matches. The capture below is taken after that.
            EXPECT_TRUE(ServeUntil([&] {
                return static_cast<COLORREF>(ControlTests::ScreenPixel(at.x, at.y)) == picture.Pixel(cx, cy - 4);
            }));
            shots.push_back(ScreenCapture::CaptureClient(box->Handle()));
            delete box;
        }
        ScreenCapture::SaveScreenshot(SideBySide(shots), L"CheckBox-states-" + ThemeName(dark));
    }
}

TEST_F(CheckBoxFixture, TabShowsTheFocusLineOnTheScreen)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UseTheme(dark);
        FXCheckBox* first = MakeBox(Bounds(20, 20, 180, 30));
        FXCheckBox* second = MakeBox(Bounds(20, 70, 180, 30));
        ShowFormOnScreen();
        ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
        first->SetFocus();
        MessagePump::ServeFor(10);
        const TColor line = PaletteOf(dark).Foreground;
        // The middle of the second box's top edge, where the focus line is looked for. It is
        // checked before the key too, so that a line shown all the time would fail.
        const POINT top = ControlTests::OnScreen(second, 90, 0);
        EXPECT_NE(ControlTests::ScreenPixel(top.x, top.y), line);
        PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 1);
        // The value for the key's release has bits 30 and 31 set, as WM_KEYUP carries them, and a
        // repeat count of 1.
        PostMessageW(first->Handle(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u));
        ASSERT_TRUE(ServeUntil([&] { return second->Focused(); }));
        EXPECT_TRUE(ServeUntil([&] { return ControlTests::ScreenPixel(top.x, top.y) == line; }));
        ScreenCapture::SaveScreenshot(ScreenCapture::CaptureClient(second->Handle()),
                                      L"CheckBox-focus-line-" + ThemeName(dark));
        delete first;
        delete second;
    }
}

// ---- layout ------------------------------------------------------------------------------------------

TEST_F(CheckBoxFixture, TheBoxSitsOnTheChosenSide)
{
    FXCheckBox* box = MakeBox(Bounds(10, 10, 200, 90));
    ShowFormOnScreen();
    box->Buffer()->Font()->Assign(box->IconFont());
    box->Buffer()->Font()->SetName(Lumo::ThemeManager::ThemeManager->ResolveIconFont(box->IconFont()->Name()));
    // The glyph's width depends on the font in use, so it is measured with the box's icon font,
    // its name resolved through the theme, and the expected areas are built from it.
    const int b = box->Buffer()->TextWidth(L"\uE003");
    const int s = box->TextSpacing();
    struct TCase {
        FXDrawLayout Layout;
        RECT Icon, Text;
        FXLayout Caption;
    };
    // With b = 20 and s = 6, Left puts the icon at 0 to 32 and the text at 38 to 200, and Right
    // puts the icon at 174 to 200 and the text at 0 to 162. Top has the icon 90 to 110 across and
    // 0 to 20 down with the text from 38 down, and Bottom has the icon 70 to 90 down and the text
    // 0 to 82.
    const TCase cases[] = {
        {FXDrawLayout::Left, {0, 0, b + 2 * s, 90}, {b + 3 * s, 0, 200, 90}, FXLayout::Beginning},
        {FXDrawLayout::Right, {200 - b - s, 0, 200, 90}, {0, 0, 200 - b - 3 * s, 90}, FXLayout::Beginning},
        {FXDrawLayout::Top, {(200 - b) / 2, 0, (200 - b) / 2 + b, b}, {0, b + 3 * s, 200, 90}, FXLayout::Center},
        {FXDrawLayout::Bottom,
         {(200 - b) / 2, 90 - b, (200 - b) / 2 + b, 90},
         {0, 0, 200, 90 - b + 2 * s},
         FXLayout::Center},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Layout));
        box->SetLayout(c.Layout);
        box->SetState(FXCheckBoxState::Unchecked);
        box->Redraw();
        EXPECT_TRUE(EqualRect(&box->IconArea(), &c.Icon));
        EXPECT_TRUE(EqualRect(&box->TextArea(), &c.Text));
        EXPECT_EQ(box->TextLayout(), c.Caption);
        // The box glyph is drawn where its area is.
        EXPECT_GT(PictureOf(box).CountOtherThan(PaletteOf(false).Background, box->IconArea(), 40), 10);
    }
}

// An icon font that this system lacks gives way to the theme's, at its own size; one it has is used.
TEST_F(CheckBoxFixture, AnIconFontThatIsNotInstalledGivesWayToTheThemes)
{
    Lumo::ThemeManager::ThemeManager->SetIconFont(L"Segoe Fluent Icons");
    FXCheckBox* reference = MakeBox(Bounds(10, 10, 180, 30));
    FXCheckBox* named = MakeBox(Bounds(10, 50, 180, 30));
    named->IconFont()->SetName(L"Quill Glyphs");
    struct TCase {
        std::vector<std::wstring> Installed;
        bool SameAsTheThemes;
    };
    for (const TCase& c : {TCase{{L"Segoe Fluent Icons", L"DejaVu Sans"}, true},
                           TCase{{L"Segoe Fluent Icons", L"DejaVu Sans", L"Quill Glyphs"}, false}}) {
        SCOPED_TRACE(c.SameAsTheThemes);
        // The list of installed fonts is replaced before both boxes are redrawn, so each case
        // paints with its own list.
        Cl::Display::SetInstalledFontNamesFunction([&] { return c.Installed; });
        ShowFormOnScreen();
        reference->Redraw();
        named->Redraw();
        // Only the icon areas are compared, so the captions have no part in the result.
        const TScreenImage mine = PictureOf(named).Crop(named->IconArea());
        const TScreenImage themes = PictureOf(reference).Crop(reference->IconArea());
        EXPECT_EQ(mine == themes, c.SameAsTheThemes);
    }
    // The function refers to c, which is gone once the loop ends, so it has to be replaced before
    // something else asks for the font names.
    Cl::Display::SetInstalledFontNamesFunction({});
}

TEST_F(CheckBoxFixture, ThePointerOverTheBoxShowsTheHand)
{
    FXCheckBox* box = MakeBox();
    ShowFormOnScreen();
    const RECT icon = box->IconArea();
    auto moveTo = [&](int x) {
        PostMessageW(box->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(x, 15));
        MessagePump::ServeFor(10);
    };
    moveTo(icon.left + 2);
    EXPECT_EQ(box->Cursor(), Cl::Controls::crDefault); // off after construction
    box->SetAutomaticCursorPointer(true);
    // The same move is sent again because the cursor is looked at after a move, now with the
    // setting on.
    moveTo(icon.left + 2);
    EXPECT_EQ(box->Cursor(), Cl::Controls::crHandPoint);
    // Twenty pixels past the icon area is still inside the box but over its caption, where the
    // hand must give way to the default cursor.
    moveTo(icon.right + 20);
    EXPECT_EQ(box->Cursor(), Cl::Controls::crDefault);
}

TEST_F(CheckBoxFixture, ScalingScalesTheIconFontAndTheSpacing)
{
    FXCheckBox* box = MakeBox();
    ShowFormOnScreen();
    const int height = box->IconFont()->Height();
    // The factor is 3 / 2, so the spacing goes from 6 to 9.
    box->ChangeScale(3, 2, false);
    EXPECT_EQ(box->IconFont()->Height(), static_cast<int>(Cl::Math::Round(height * 1.5)));
    EXPECT_EQ(box->TextSpacing(), 9);
    EXPECT_FLOAT_EQ(box->ImageScale(), 2.25f);
}

TEST(CheckBoxRegistration, FormDescriptionsCreateCheckBoxes)
{
    // DescriptionsKeepEveryCaption registers the classes too, so in a run of both tests the call
    // has to stand being repeated.
    Lumo::Checkbox::RegisterClasses();
    const Cl::TypInfo::TClassInfo* info = Cl::TypInfo::FindClass(L"FXCheckBox");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsCreatable());
    // The cursor pointer's declared default is True although a new box has it off, so a box that
    // is stored keeps its False.
    const Cl::TypInfo::TPropInfo* pointer = info->FindProperty(L"AutomaticCursorPointer");
    ASSERT_NE(pointer, nullptr);
    // std::get also checks the type: it throws if the default is stored as something other than a
    // bool.
    EXPECT_EQ(std::get<bool>(*pointer->Default), true);
    EXPECT_EQ(std::get<std::int32_t>(*info->FindProperty(L"TextSpacing")->Default), 6);
}

// A new box is captioned "Checkbox", and a description keeps every caption, that one included:
// the caption has no stored default to leave out.
TEST_F(CheckBoxFixture, DescriptionsKeepEveryCaption)
{
    Lumo::Checkbox::RegisterClasses();
    FXCheckBox* fresh = MakeBox();
    fresh->SetName(L"Fresh");
    EXPECT_EQ(fresh->Text(), L"Checkbox");
    FXCheckBox* empty = MakeBox();
    empty->SetName(L"Empty");
    empty->SetText(L"");
    const Cl::TypInfo::TPropInfo* text = Cl::TypInfo::GetPropInfo(*fresh, L"Text");
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->Default.has_value());
    EXPECT_TRUE(Cl::TypInfo::IsStoredProp(*fresh, *text));

    const std::wstring description = Cl::FormWriter::WriteComponentText(*Form);
    // Returns what follows "    Text = " on its line, those being the 11 characters skipped. The
    // caption must come before the end of its own object; otherwise the search has run on into the
    // next object or found nothing, and npos is not below end either, so the answer is "(not
    // written)".
    const auto captionOf = [&](const std::wstring& name) {
        const size_t object = description.find(L"object " + name + L": FXCheckBox");
        const size_t end = description.find(L"\r\n  end", object);
        const size_t caption = description.find(L"    Text = ", object);
        return caption < end ? description.substr(caption + 11, description.find(L"\r\n", caption) - caption - 11)
                             : std::wstring(L"(not written)");
    };
    EXPECT_EQ(captionOf(L"Fresh"), L"'Checkbox'");
    EXPECT_EQ(captionOf(L"Empty"), L"''");

    // Read back into boxes made with another caption first, both take the description's.
    Cl::Forms::TForm copy(nullptr);
    // Empty is the telling case: a new box starts out as "Checkbox", so the empty text has to be
    // applied and not taken for a missing one.
    Cl::FormReader::ReadComponentText(L"object Copy: TForm\n"
                                      L"  object Fresh: FXCheckBox\n    Text = 'Checkbox'\n  end\n"
                                      L"  object Empty: FXCheckBox\n    Text = ''\n  end\n"
                                      L"end\n",
                                      &copy);
    EXPECT_EQ(dynamic_cast<FXCheckBox*>(copy.FindComponent(L"Fresh"))->Text(), L"Checkbox");
    EXPECT_EQ(dynamic_cast<FXCheckBox*>(copy.FindComponent(L"Empty"))->Text(), L"");
}

// ---- the screen's dpi --------------------------------------------------------------------------------

class CheckBoxDpiTest : public CheckBoxFixture, public testing::WithParamInterface<UINT> {};

// Shown at 144 dpi, a box designed at 96 gets a larger icon font and wider spacing, its box area
// follows them, and the mark is still drawn whole.
TEST_P(CheckBoxDpiTest, TheBoxScalesWithTheScreen)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    FXCheckBox* box = MakeBox();
    // Showing the form scales the font, so the designed height has to be read before that.
    const int designedHeight = box->IconFont()->Height();
    ShowFormOnScreen();
    // At 144 dpi the scale is 1.5 and the spacing becomes 9; at 96 dpi it is 1 and the spacing
    // stays 6.
    const double scale = GetParam() / 96.0;
    EXPECT_EQ(box->TextSpacing(), static_cast<int>(Cl::Math::Round(6 * scale)));
    EXPECT_EQ(box->IconFont()->Height(), static_cast<int>(Cl::Math::Round(designedHeight * scale)));
    box->Buffer()->Font()->Assign(box->IconFont());
    box->Buffer()->Font()->SetName(Lumo::ThemeManager::ThemeManager->ResolveIconFont(box->IconFont()->Name()));
    const int b = box->Buffer()->TextWidth(L"\uE003");
    // This is the width from the Left layout. The glyph is measured in the font already scaled, so
    // a b of 30 with a spacing of 9 gives 48.
    EXPECT_EQ(box->IconArea().right - box->IconArea().left, b + 2 * box->TextSpacing());

    PostClick(box);
    Tick(20);
    const TScreenImage picture = PictureOf(box);
    const TMark mark = MarkOf(box->IconArea());
    EXPECT_GT(picture.CountColor(PaletteOf(false).Background, Around(mark.P3, 1), 8), 0);
    ScreenCapture::SaveScreenshot(picture, L"CheckBox-dpi-" + std::to_wstring(GetParam()));
}

// Each dpi has a suite of its own, so its tests get names beginning with Dpi96/ or Dpi144/ and a
// run can pick one with a filter.
INSTANTIATE_TEST_SUITE_P(Dpi96, CheckBoxDpiTest, testing::Values(96u));
INSTANTIATE_TEST_SUITE_P(Dpi144, CheckBoxDpiTest, testing::Values(144u));
