// The draw lists: the linear grid's layout and justification, the scroll ranges and bars, what the
// strings list paints (light and dark, buffer and screen), selection by mouse and keys, and the
// wheel's glide on the animation clock.
#include "Lumo.Lists.h"

#include "AnimTestSupport.h"
#include "ControlTestSupport.h"
#include "Lumo.Colors.h"
#include "Lumo.Utilities.h"
#include "MessagePump.h"
#include "RectBoxes.h"
#include "ScreenCapture.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <vector>

using namespace ControlTests;
using namespace std::chrono_literals;
using Cl::Graphics::TRect;
using Lumo::Lists::FXLinearStringsList;
using Lumo::Types::FXContentJustify;
using Lumo::Types::FXDarkSetting;
using Lumo::Types::FXOrientation;

namespace {

using RectBoxes::TBox;

TBox Box(const RECT& r)
{
    return {r.left, r.top, r.right, r.bottom};
}

class DrawListFixture : public ControlFixture {
protected:
    FXLinearStringsList* MakeList(RECT Bounds, int Lines)
    {
        auto* list = Make<FXLinearStringsList>(Form, Bounds);
        list->SetOnItemSelect([this](Cl::Classes::TObject*) { ++Selects; });
        SetLines(list, Lines);
        return list;
    }
    static void SetLines(FXLinearStringsList* list, int Lines)
    {
        list->Items()->BeginUpdate();
        list->Items()->Clear();
        for (int i = 0; i < Lines; ++i)
            list->Items()->Add(L"Line " + std::to_wstring(i));
        list->Items()->EndUpdate();
    }
    static std::vector<int> Selected(FXLinearStringsList* list) { return list->GetSelectedItems(); }
    static POINT Centre(FXLinearStringsList* list, int Index)
    {
        const TRect r = list->GetItemDisplayRect(Index);
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // What a person does with the mouse, as messages to the list's window: move there, press, release.
    static void ClickAt(FXLinearStringsList* list, POINT At, WPARAM Keys = 0)
    {
        const LPARAM at = MAKELPARAM(At.x, At.y);
        SendMessageW(list->Handle(), WM_MOUSEMOVE, Keys, at);
        SendMessageW(list->Handle(), WM_LBUTTONDOWN, Keys | MK_LBUTTON, at);
        SendMessageW(list->Handle(), WM_LBUTTONUP, Keys, at);
    }
    static void Wheel(FXLinearStringsList* list, int Delta, WPARAM Keys = 0)
    {
        const POINT at = OnScreen(list, 20, 20);
        SendMessageW(list->Handle(), WM_MOUSEWHEEL, MAKEWPARAM(Keys, Delta), MAKELPARAM(at.x, at.y));
    }

    int Selects = 0;
};

TEST_F(DrawListFixture, FullLineRowsAreAsWideAsTheClientAndOverflowShowsTheBar)
{
    auto* list = MakeList({0, 0, 438, 130}, 2);
    ShowForm();
    // The client leaves room for the 12-pixel bar even while it is hidden.
    EXPECT_EQ(Box(list->GetItemRect(0)), (TBox{0, 0, 426, 40}));
    EXPECT_EQ(Box(list->GetItemRect(1)), (TBox{0, 48, 426, 88}));
    EXPECT_EQ(list->VertScroll()->Max(), 0);
    EXPECT_FALSE(list->VertScroll()->Visible());

    list->Items()->Add(L"Line 2");
    EXPECT_EQ(Box(list->GetItemRect(2)), (TBox{0, 96, 426, 136}));
    EXPECT_EQ(list->VertScroll()->Max(), 106) << "6 pixels below the client plus the extension of 100";
    EXPECT_TRUE(list->VertScroll()->Visible());
    EXPECT_EQ(Box(list->VertScroll()->BoundsRect()), (TBox{426, 0, 438, 130}));
    EXPECT_EQ(list->HorzScroll()->Max(), 0);
    EXPECT_FALSE(list->HorzScroll()->Visible());

    // A hidden item gives up its place.
    list->SetItemVisible(1, false);
    EXPECT_EQ(Box(list->GetItemRect(2)), (TBox{0, 48, 426, 88}));
    list->ClearHidden();
    EXPECT_EQ(Box(list->GetItemRect(2)), (TBox{0, 96, 426, 136}));
}

// Cells of 100 in a 400-pixel span with gaps of 8: three to a line with 84 pixels to share.
TEST_F(DrawListFixture, JustificationSharesTheRestOfALine)
{
    auto* list = MakeList({0, 0, 412, 300}, 4);
    list->SetFullLine(false);
    list->SetItemWidth(100);
    list->SetSpacingColumn(8);
    ShowForm();
    struct TCase {
        FXContentJustify Justify;
        int Lefts[3];
        int Width;
    };
    const TCase cases[] = {
        {FXContentJustify::Start, {0, 108, 216}, 100},        {FXContentJustify::Center, {42, 150, 258}, 100},
        {FXContentJustify::SpaceBetween, {0, 150, 300}, 100}, {FXContentJustify::SpaceAround, {16, 150, 284}, 100},
        {FXContentJustify::SpaceEvenly, {21, 150, 279}, 100}, {FXContentJustify::Ending, {84, 192, 300}, 100},
        {FXContentJustify::Stretch, {0, 136, 272}, 128},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Justify));
        list->SetJustifyContent(c.Justify);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(Box(list->GetItemRect(i)), (TBox{c.Lefts[i], 0, c.Lefts[i] + c.Width, 40})) << "item " << i;
        }
        // The fourth cell wraps to the next line at the same offset.
        EXPECT_EQ(Box(list->GetItemRect(3)), (TBox{c.Lefts[0], 48, c.Lefts[0] + c.Width, 88}));
        EXPECT_EQ(list->ActualSize().x, c.Width);
        // Cells are filled, the gaps between them show the list's background.
        const TColor interior = list->DrawColors()->BackGroundInterior();
        const TColor background = list->DrawColors()->BackGround();
        EXPECT_EQ(PixelOf(list->FrontBuffer(), c.Lefts[1] + 50, 20), interior);
        EXPECT_EQ(PixelOf(list->FrontBuffer(), c.Lefts[0] + 50, 60), interior);
        EXPECT_EQ(PixelOf(list->FrontBuffer(), c.Lefts[1] + 50, 60), background) << "the second line holds one cell";
        EXPECT_EQ(PixelOf(list->FrontBuffer(), c.Lefts[1] - 1, 20), background);
        EXPECT_EQ(PixelOf(list->FrontBuffer(), c.Lefts[0] + 50, 44), background);
    }
}

// Columns fill top to bottom, then wrap to the right; content beyond the right edge scrolls.
TEST_F(DrawListFixture, HorizontalOrientationFillsColumns)
{
    auto* list = MakeList({0, 0, 300, 112}, 3);
    list->SetFullLine(false);
    list->SetOrientation(FXOrientation::Horizontal);
    ShowForm();
    EXPECT_EQ(Box(list->GetItemRect(0)), (TBox{0, 0, 150, 40}));
    EXPECT_EQ(Box(list->GetItemRect(1)), (TBox{0, 48, 150, 88}));
    EXPECT_EQ(Box(list->GetItemRect(2)), (TBox{158, 0, 308, 40}));
    EXPECT_EQ(list->HorzScroll()->Max(), 108);
    EXPECT_TRUE(list->HorzScroll()->Visible());
    EXPECT_EQ(Box(list->HorzScroll()->BoundsRect()), (TBox{0, 100, 300, 112}));
}

// A list smaller than its own scroll bar, or of no size at all, lays out and paints without a
// division by zero; an empty list answers every question about items as "none".
TEST_F(DrawListFixture, EmptyAndZeroSizedListsStaySound)
{
    struct TCase {
        RECT Bounds;
        int Lines;
        bool FullLine;
    };
    for (const TCase& c : {TCase{{0, 0, 0, 0}, 5, true}, TCase{{0, 0, 8, 8}, 5, false},
                           TCase{{0, 0, 200, 100}, 0, true}, TCase{{0, 0, 0, 0}, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.Bounds.right << "x" << c.Bounds.bottom << " " << c.Lines);
        auto* list = MakeList(c.Bounds, c.Lines);
        list->SetFullLine(c.FullLine);
        list->SetMultiSelect(true);
        ShowForm();
        list->Redraw();
        ClickAt(list, POINT{2, 2});
        SendMessageW(list->Handle(), Cl::Controls::CN_KEYDOWN, VK_DOWN, 0);
        SendMessageW(list->Handle(), Cl::Controls::CN_KEYDOWN, VK_UP, 0);
        Wheel(list, -120);
        if (c.Lines == 0) {
            // No content gives the wheel nothing to scroll.
            EXPECT_FALSE(list->ScrollAnimationRunning(false));
            EXPECT_FALSE(list->ScrollAnimationRunning(true));
            EXPECT_EQ(list->VertScroll()->Position(), 0);
            EXPECT_EQ(list->HorzScroll()->Position(), 0);
        }
        list->SelectAll();
        EXPECT_EQ(list->ItemIndex(), c.Lines - 1);
        EXPECT_EQ(list->ItemCount(), c.Lines);
        delete list;
    }
    auto* list = MakeList({0, 0, 200, 100}, 0);
    ShowForm();
    list->SetItemIndex(0);
    list->SetItemSelected(3, true);
    list->SetItemVisible(3, false);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_FALSE(list->GetItemSelected(3));
    EXPECT_TRUE(list->GetSelectedItems().empty());
    EXPECT_EQ(Box(list->GetItemRect(7)), (TBox{0, 0, 0, 0}));
}

TEST_F(DrawListFixture, EmptyListShowsItsTextInTheMiddle)
{
    auto* list = MakeList({0, 0, 300, 200}, 0);
    list->SetNoItemsOutputText(L"Nothing here");
    ShowForm();
    const TColor background = list->DrawColors()->BackGround();
    int left = 300, right = 0, top = 200, bottom = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 300; ++x)
            if (!ScreenCapture::ColorsNear(PixelOf(list->FrontBuffer(), x, y), background, 40)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    ASSERT_LT(left, right) << "no text drawn";
    // Centred in the client (288 x 188).
    EXPECT_NEAR((left + right) / 2, 144, 4);
    EXPECT_NEAR((top + bottom) / 2, 94, 4);
    list->Items()->Add(L"x");
    list->Items()->Delete(0);
    EXPECT_EQ(list->ItemCount(), 0);
}

// The strings list in both themes: rows on the list background, each line's text at the item
// margin and vertically centred, the selected row and the hovered one blended with the accent.
// Read from the buffer and from the screen, and the row clicked for real becomes the selection.
class DrawListScreenTest : public DrawListFixture, public testing::WithParamInterface<int> {};

TEST_P(DrawListScreenTest, StringsListPaintsRowsTextAndSelectionInBothThemes)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    auto* manager = Lumo::ThemeManager::ThemeManager;
    auto* list = MakeList({20, 20, 320, 220}, 3);
    list->ItemMargins()->SetLeft(10);
    list->Font()->SetHeight(-16);
    ShowFormOnScreen();
    // Shown, the form has taken the screen's dpi and grown with it: back into the corner.
    Form->SetBounds(1280 - Form->Width(), 1024 - Form->Height(), Form->Width(), Form->Height());
    MessagePump::ServeFor(10);

    // Places are read from the list, which the form has scaled along with itself.
    const TRect rows[] = {list->GetItemDisplayRect(0), list->GetItemDisplayRect(1), list->GetItemDisplayRect(2)};
    EXPECT_EQ(rows[0].bottom - rows[0].top, ScreenDpi::Scaled(40));
    EXPECT_EQ(rows[1].top - rows[0].top, ScreenDpi::Scaled(48));
    const int x = rows[0].right - 30;
    auto middle = [&rows](int i) { return (rows[i].top + rows[i].bottom) / 2; };
    const int gap = (rows[0].bottom + rows[1].top) / 2;
    const int below = rows[2].bottom + 5;
    ASSERT_LT(below, list->ClientHeight());

    const POINT away{Form->ClientWidth() - 5, Form->ClientHeight() - 5};
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Wherever the pointer was left, it hovers no row while the rows are read.
        ASSERT_TRUE(SyntheticInput::MoveTo(Form->Handle(), away));
        ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->ItemIndexHover() == -1; }));
        manager->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        list->UpdateTheme(true);
        list->SetItemIndex(1);
        const TColor background = manager->SystemColor->BackGround();
        const TColor interior = manager->SystemColor->BackGroundInterior();
        const TColor accent = list->DrawColors()->Accent();
        const TColor selected = Lumo::Colors::ColorBlend(interior, accent, 75);
        const TColor hovered = Lumo::Colors::ColorBlend(interior, accent, 35);

        auto* buffer = list->FrontBuffer();
        EXPECT_EQ(PixelOf(buffer, x, middle(0)), interior);
        EXPECT_EQ(PixelOf(buffer, x, middle(1)), selected);
        EXPECT_EQ(PixelOf(buffer, x, gap), background) << "the gap between rows";
        EXPECT_EQ(PixelOf(buffer, x, below), background) << "below the last row";
        // The text: ink only inside the row, from the margin on, centred on the row's middle.
        int inkLeft = rows[0].right, inkTop = rows[0].bottom, inkBottom = 0;
        for (int y = rows[0].top; y < rows[0].bottom; ++y)
            for (int ix = rows[0].left; ix < rows[0].right; ++ix)
                if (!ScreenCapture::ColorsNear(PixelOf(buffer, ix, y), interior, 40)) {
                    inkLeft = std::min(inkLeft, ix);
                    inkTop = std::min(inkTop, y);
                    inkBottom = std::max(inkBottom, y);
                }
        EXPECT_GE(inkLeft, 10);
        EXPECT_LE(inkLeft, ScreenDpi::Scaled(10) + 3);
        EXPECT_NEAR((inkTop + inkBottom) / 2, middle(0), 3);

        // The pointer itself comes onto the last row and clicks it.
        ASSERT_TRUE(SyntheticInput::MoveTo(list->Handle(), Centre(list, 2)));
        ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->ItemIndexHover() == 2; }));
        EXPECT_EQ(PixelOf(list->FrontBuffer(), x, middle(2)), hovered);
        const auto shot = ScreenCapture::CaptureClientWhen(list->Handle(), [&](const ScreenCapture::TScreenImage& i) {
            return ScreenCapture::ColorsNear(i.Pixel(x, middle(2)), hovered, 2);
        });
        const std::wstring name = std::wstring(L"DrawList-strings-") + (dark ? L"dark" : L"light") +
                                  (ScreenDpi::TestDpi() == ScreenDpi::HighDpi ? L"-144" : L"");
        ScreenCapture::SaveScreenshot(shot, name);
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(x, middle(1)), selected, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(x, middle(0)), interior, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(x, gap), background, 2));
        EXPECT_GT(shot.CountOtherThan(interior, rows[0], 40), 20) << "the first line's text on screen";

        ASSERT_TRUE(SyntheticInput::Click(list->Handle(), Centre(list, 2)));
        ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->ItemIndex() == 2; }));
        EXPECT_EQ(Selected(list), (std::vector<int>{2}));
        const auto clicked =
            ScreenCapture::CaptureClientWhen(list->Handle(), [&](const ScreenCapture::TScreenImage& i) {
                return ScreenCapture::ColorsNear(i.Pixel(x, middle(2)), selected, 2);
            });
        EXPECT_TRUE(ScreenCapture::ColorNear(clicked.Pixel(x, middle(2)), selected, 2));
        EXPECT_TRUE(ScreenCapture::ColorNear(clicked.Pixel(x, middle(1)), interior, 2));
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi96, DrawListScreenTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, DrawListScreenTest, testing::Values(144));

// A line replaced by another keeps the count; the list shows the new text all the same.
TEST_F(DrawListFixture, ReplacingALineRedrawsIt)
{
    auto* list = MakeList({0, 0, 300, 200}, 2);
    ShowForm();
    const TColor interior = list->DrawColors()->BackGroundInterior();
    auto ink = [list, interior] {
        int count = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 288; ++x)
                count += ScreenCapture::ColorsNear(PixelOf(list->FrontBuffer(), x, y), interior, 40) ? 0 : 1;
        return count;
    };
    const int before = ink();
    list->Items()->SetStrings(0, L"WWWWWWWWWWWWWWWW");
    EXPECT_GT(ink(), before * 2);
}

TEST_F(DrawListFixture, ChangingTheCountClearsTheSelectionAndTheHover)
{
    auto* list = MakeList({0, 0, 300, 200}, 3);
    int hovers = 0;
    list->SetOnItemHover([&hovers](Cl::Classes::TObject*) { ++hovers; });
    ShowForm();
    ClickAt(list, Centre(list, 1));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(list->ItemIndexHover(), 1);
    Selects = hovers = 0;
    Cl::Strings::TStringList other;
    other.Add(L"a");
    other.Add(L"b");
    list->SetItems(&other);
    EXPECT_EQ(list->ItemCount(), 2);
    EXPECT_EQ(list->Items()->Strings(1), L"b");
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_EQ(list->ItemIndexHover(), -1);
    EXPECT_TRUE(Selected(list).empty());
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(hovers, 1);
}

// Click, Ctrl+click and Shift+click, as mouse messages with their key flags.
TEST_F(DrawListFixture, MouseSelectsOneOrManyItems)
{
    auto* list = MakeList({0, 0, 300, 300}, 6);
    list->SetMultiSelect(true);
    int clicks = 0;
    list->SetOnItemClick([&clicks](Cl::Classes::TObject*) { ++clicks; });
    ShowForm();
    const POINT empty{150, 295};

    ClickAt(list, Centre(list, 1));
    EXPECT_EQ(list->ItemIndex(), 1);
    EXPECT_EQ(Selected(list), (std::vector<int>{1}));
    EXPECT_EQ(Selects, 1);
    EXPECT_EQ(clicks, 1);

    ClickAt(list, Centre(list, 3), MK_CONTROL);
    EXPECT_EQ(list->ItemIndex(), 3);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3}));

    // The range from the current item skips the hidden one and keeps what was selected.
    list->SetItemVisible(4, false);
    list->Redraw();
    ClickAt(list, Centre(list, 5), MK_SHIFT);
    EXPECT_EQ(list->ItemIndex(), 5);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(Selects, 3);

    ClickAt(list, Centre(list, 3), MK_CONTROL);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 5}));

    // Empty space: nothing without CanDeselect, the selection cleared with it.
    ClickAt(list, empty);
    EXPECT_EQ(list->ItemIndexHover(), -1);
    EXPECT_EQ(Selected(list), (std::vector<int>{1, 5}));
    EXPECT_EQ(list->ItemIndex(), 3);
    list->SetCanDeselect(true);
    ClickAt(list, empty);
    EXPECT_EQ(list->ItemIndex(), -1);
    EXPECT_TRUE(Selected(list).empty());

    // Without MultiSelect the modifiers change nothing about a click.
    list->SetMultiSelect(false);
    ClickAt(list, Centre(list, 0));
    ClickAt(list, Centre(list, 2), MK_CONTROL);
    ClickAt(list, Centre(list, 3), MK_SHIFT);
    EXPECT_EQ(Selected(list), (std::vector<int>{3}));

    // The hovered item's own point is where the pointer is inside it.
    const TRect r = list->GetItemDisplayRect(2);
    SendMessageW(list->Handle(), WM_MOUSEMOVE, 0, MAKELPARAM(r.left + 7, r.top + 9));
    EXPECT_EQ(list->ItemIndexHover(), 2);
    EXPECT_EQ(list->ItemHoverLocalPosition().x, 7);
    EXPECT_EQ(list->ItemHoverLocalPosition().y, 9);
}

// The arrow keys, Shift+arrows, Ctrl+A and Escape, pressed on the keyboard.
TEST_F(DrawListFixture, KeysMoveAndExtendTheSelection)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    auto* list = MakeList({0, 0, 300, 290}, 6);
    list->SetMultiSelect(true);
    list->SetItemVisible(5, false);
    ShowFormOnScreen();
    ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    list->SetFocus();
    ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->Focused(); }));

    struct TStep {
        WORD Key;
        std::vector<WORD> Modifiers;
        int Index;
        std::vector<int> Selection;
    };
    const std::vector<TStep> steps = {
        {VK_DOWN, {}, 0, {0}},
        {VK_DOWN, {}, 1, {1}},
        {VK_UP, {}, 0, {0}},
        {VK_UP, {}, 0, {0}}, // nothing before the first item
        {VK_RIGHT, {}, 1, {1}},
        {VK_DOWN, {}, 2, {2}},
        {VK_DOWN, {}, 3, {3}},
        {VK_DOWN, {}, 4, {4}},
        {VK_DOWN, {}, 4, {4}}, // the last visible item: the hidden one is skipped
        {VK_UP, {VK_SHIFT}, 3, {3, 4}},
        {VK_LEFT, {VK_SHIFT}, 2, {2, 3, 4}},
        {VK_DOWN, {VK_SHIFT}, 3, {3, 4}}, // back onto a selected item deselects the one left
        {'A', {VK_CONTROL}, 5, {0, 1, 2, 3, 4}},
        {VK_ESCAPE, {}, 5, {0, 1, 2, 3, 4}},
    };
    for (const TStep& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.Key << " to " << step.Index);
        int seen = 0;
        list->SetOnKeyUp([&seen](Cl::Classes::TObject*, WORD&, Cl::Controls::TShiftState) { ++seen; });
        switch (step.Modifiers.size()) {
        case 0:
            ASSERT_TRUE(SyntheticInput::PressKey(step.Key));
            break;
        default:
            ASSERT_TRUE(SyntheticInput::PressKey(step.Key, {step.Modifiers[0]}));
            break;
        }
        ASSERT_TRUE(MessagePump::ServeUntil([&seen] { return seen > 0; }));
        MessagePump::ServeFor(20);
        EXPECT_EQ(list->ItemIndex(), step.Index);
        EXPECT_EQ(Selected(list), step.Selection);
    }
    list->SetCanDeselect(true);
    int seen = 0;
    list->SetOnKeyUp([&seen](Cl::Classes::TObject*, WORD&, Cl::Controls::TShiftState) { ++seen; });
    ASSERT_TRUE(SyntheticInput::PressKey(VK_ESCAPE));
    ASSERT_TRUE(MessagePump::ServeUntil([&seen] { return seen > 0; }));
    EXPECT_TRUE(Selected(list).empty());
    EXPECT_TRUE(list->Visible());
}

// An item taken as the current one is scrolled into view, whichever way it lies.
TEST_F(DrawListFixture, CurrentItemIsBroughtIntoView)
{
    auto* list = MakeList({0, 0, 300, 200}, 10);
    ShowForm();
    // Ten rows end at 472; the client is 188 high.
    EXPECT_EQ(list->VertScroll()->Max(), 372);
    list->SetItemIndex(9);
    EXPECT_EQ(list->VertScroll()->Position(), 284);
    EXPECT_EQ(list->GetItemDisplayRect(9).bottom, 188);
    list->SetItemIndex(2);
    EXPECT_EQ(list->VertScroll()->Position(), 96);
    EXPECT_EQ(list->GetItemDisplayRect(2).top, 0);
    // Outside -1..count-1 nothing changes.
    list->SetItemIndex(10);
    list->SetItemIndex(-2);
    EXPECT_EQ(list->ItemIndex(), 2);
    list->ResetView();
    EXPECT_EQ(list->VertScroll()->Position(), 0);
}

// One notch glides by GetScrollAmount over many steps of the animation clock; a second notch
// while the first still glides adds its distance to the end; the ends of the range hold.
TEST_F(DrawListFixture, WheelGlidesByTheScrollAmount)
{
    AnimTest::TFakeTimer clock;
    auto* list = MakeList({0, 0, 300, 200}, 10);
    ShowForm();
    const int notch = Lumo::Utilities::GetScrollAmount(-120, list->ClientHeight());
    ASSERT_GT(notch, 0);
    std::vector<std::int64_t> positions;
    list->SetOnPaintBuffer([&](Cl::Classes::TObject*) { positions.push_back(list->VertScroll()->Position()); });
    auto glideEnds = [list] { return MessagePump::PumpUntil([list] { return !list->ScrollAnimationRunning(false); }); };

    Wheel(list, -120);
    EXPECT_TRUE(list->ScrollAnimationRunning(false));
    ASSERT_TRUE(glideEnds());
    EXPECT_EQ(list->VertScroll()->Position(), notch);
    EXPECT_EQ(list->GetItemDisplayRect(0).top, -notch);
    EXPECT_GT(std::set<std::int64_t>(positions.begin(), positions.end()).size(), 3u) << "a glide, not a jump";
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
    EXPECT_GT(clock.Sleeps().size(), 10u) << "paced by the animation clock";

    // Two notches in a row: the second lands while the first runs (its steps wait for this thread).
    list->ResetView();
    Wheel(list, -120);
    Wheel(list, -120);
    ASSERT_TRUE(glideEnds());
    EXPECT_EQ(list->VertScroll()->Position(), 2 * notch);

    // Up at the top and far past the end: the glide stops at the range.
    list->ResetView();
    Wheel(list, 120);
    EXPECT_FALSE(list->ScrollAnimationRunning(false));
    EXPECT_EQ(list->VertScroll()->Position(), 0);
    for (int i = 0; i < 10; ++i)
        Wheel(list, -120);
    ASSERT_TRUE(glideEnds());
    EXPECT_EQ(list->VertScroll()->Position(), 372);

    // Without the animation the position jumps at once; with Ctrl the list leaves the wheel alone.
    list->ResetView();
    list->SetScrollAnimation(false);
    Wheel(list, -120);
    EXPECT_EQ(list->VertScroll()->Position(), notch);
    int wheelEvents = 0;
    list->SetOnMouseWheel([&](Cl::Classes::TObject*, Cl::Controls::TShiftState, int, POINT, bool&) { ++wheelEvents; });
    Wheel(list, -120, MK_CONTROL);
    EXPECT_EQ(list->VertScroll()->Position(), notch);
    EXPECT_EQ(wheelEvents, 1);
}

// Without vertical overflow the wheel scrolls sideways, as it does with Shift.
TEST_F(DrawListFixture, WheelScrollsSidewaysWithoutVerticalRange)
{
    AnimTest::TFakeTimer clock;
    auto* list = MakeList({0, 0, 300, 112}, 10);
    list->SetFullLine(false);
    list->SetOrientation(FXOrientation::Horizontal);
    ShowForm();
    ASSERT_EQ(list->VertScroll()->Max(), 0);
    ASSERT_GT(list->HorzScroll()->Max(), 0);
    const int notch = Lumo::Utilities::GetScrollAmount(-120, list->ClientHeight());
    Wheel(list, -120);
    ASSERT_TRUE(MessagePump::PumpUntil([list] { return !list->ScrollAnimationRunning(true); }));
    EXPECT_EQ(list->HorzScroll()->Position(), notch);
    EXPECT_EQ(list->VertScroll()->Position(), 0);
    Wheel(list, 120, MK_SHIFT);
    ASSERT_TRUE(MessagePump::PumpUntil([list] { return !list->ScrollAnimationRunning(true); }));
    EXPECT_EQ(list->HorzScroll()->Position(), 0);
}

TEST_F(DrawListFixture, StringsListIsKnownToFormDescriptions)
{
    Lumo::Scrollbar::RegisterClasses();
    Lumo::Lists::RegisterClasses();
    for (const wchar_t* name : {L"FXScrollbar", L"FXDrawListScrollBar", L"FXLinearStringsList"}) {
        const auto* info = Cl::TypInfo::FindClass(name);
        ASSERT_NE(info, nullptr) << name;
        EXPECT_TRUE(info->IsCreatable()) << name;
    }
    const auto* info = Cl::TypInfo::FindClass(L"FXLinearStringsList");
    for (const wchar_t* property : {L"Items", L"ItemMargins", L"JustifyContent", L"ItemHeight", L"FullLine", L"Wrap",
                                    L"SpacingRow", L"ScrollExtendY", L"MultiSelect", L"OpacitySelected"})
        EXPECT_NE(info->FindProperty(property), nullptr) << property;
}

} // namespace

namespace {

// A wrapping grid of cells, spaced evenly, as the screen shows it in both themes: each line holds
// three cells with equal room around them, the seventh cell starts a third line.
TEST_F(DrawListFixture, GridWrapsAndSpacesItsCellsOnScreen)
{
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    auto* manager = Lumo::ThemeManager::ThemeManager;
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        manager->SetDarkThemeMode(dark ? FXDarkSetting::ForceDark : FXDarkSetting::ForceLight);
        auto* list = MakeList({0, 0, 412, 200}, 7);
        list->SetFullLine(false);
        list->SetItemWidth(100);
        list->SetSpacingColumn(8);
        list->SetJustifyContent(FXContentJustify::SpaceEvenly);
        // The whole list on the form, and the form on the screen.
        Form->SetWidth(440);
        ShowFormOnScreen();
        // No cell is hovered, wherever the pointer was left.
        ASSERT_TRUE(SyntheticInput::MoveTo(Form->Handle(), POINT{430, 290}));
        ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->ItemIndexHover() == -1; }));
        list->UpdateTheme(true);
        list->SetItemIndex(4);
        ASSERT_TRUE(IsWindowVisible(list->Handle()));
        const TColor background = manager->SystemColor->BackGround();
        const TColor interior = manager->SystemColor->BackGroundInterior();
        const TColor selected = Lumo::Colors::ColorBlend(interior, list->DrawColors()->Accent(), 75);
        const auto shot = ScreenCapture::CaptureClientWhen(list->Handle(), [&](const ScreenCapture::TScreenImage& i) {
            return ScreenCapture::ColorsNear(i.Pixel(240, 70), selected, 2);
        });
        ScreenCapture::SaveScreenshot(shot, dark ? L"DrawList-grid-dark" : L"DrawList-grid-light");
        const int lefts[] = {21, 150, 279};
        for (int line = 0; line < 3; ++line)
            for (int column = 0; column < 3; ++column) {
                const int index = line * 3 + column;
                const int x = lefts[column] + 90;
                const int y = line * 48 + 30;
                const TColor expected = index == 4 ? selected : index < 7 ? interior : background;
                EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(x, y), expected, 2)) << "cell " << index;
                EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(lefts[column] - 2, y), background, 2))
                    << "gap before cell " << index;
            }
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(200, 44), background, 2)) << "between the lines";
        delete list;
    }
}

} // namespace

namespace {

// Scaling a linear list scales its cells and gaps; its font is left to the class library.
TEST_F(DrawListFixture, ScalingScalesCellsAndSpacing)
{
    auto* list = MakeList({0, 0, 300, 200}, 2);
    list->SetFullLine(false);
    list->SetItemWidth(101);
    const int fontHeight = list->Font()->Height();
    list->ChangeScale(3, 2, false);
    EXPECT_EQ(list->ItemWidth(), 152);
    EXPECT_EQ(list->ItemHeight(), 60);
    EXPECT_EQ(list->SpacingRow(), 12);
    EXPECT_EQ(list->SpacingColumn(), 12);
    EXPECT_EQ(list->Font()->Height(), fontHeight);
}

// A double click on the current item reports it; the user moving a bar ends a glide in progress.
TEST_F(DrawListFixture, DoubleClickAndBarDragAct)
{
    AnimTest::TFakeTimer clock;
    auto* list = MakeList({0, 0, 300, 200}, 10);
    int doubles = 0;
    list->SetOnItemDoubleClick([&doubles](Cl::Classes::TObject*) { ++doubles; });
    ShowForm();
    const POINT at = Centre(list, 1);
    ClickAt(list, at);
    SendMessageW(list->Handle(), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    SendMessageW(list->Handle(), WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(doubles, 1);

    list->SetItemIndex(-1);
    Wheel(list, -120);
    ASSERT_TRUE(list->ScrollAnimationRunning(false));
    auto* bar = list->VertScroll();
    SendMessageW(bar->Handle(), WM_CHAR, L'+', 0);
    EXPECT_FALSE(list->ScrollAnimationRunning(false));
    const auto position = bar->Position();
    MessagePump::PumpFor(50);
    EXPECT_EQ(bar->Position(), position);
}

} // namespace

namespace {

// Content smaller than the view: no range, no bars, and the wheel moves nothing.
TEST_F(DrawListFixture, ContentSmallerThanTheViewDoesNotScroll)
{
    AnimTest::TFakeTimer clock;
    auto* list = MakeList({0, 0, 300, 200}, 2);
    ShowForm();
    EXPECT_EQ(list->VertScroll()->Max(), 0);
    EXPECT_EQ(list->HorzScroll()->Max(), 0);
    EXPECT_FALSE(list->VertScroll()->Visible());
    EXPECT_FALSE(list->HorzScroll()->Visible());
    for (int delta : {-120, 120, -360}) {
        Wheel(list, delta);
        EXPECT_FALSE(list->ScrollAnimationRunning(false));
        EXPECT_FALSE(list->ScrollAnimationRunning(true));
    }
    list->SetItemIndex(1);
    EXPECT_EQ(list->VertScroll()->Position(), 0);
    EXPECT_EQ(list->HorzScroll()->Position(), 0);
    EXPECT_EQ(Box(list->GetItemDisplayRect(1)), (TBox{0, 48, 288, 88}));
}

} // namespace

namespace {

// A list taken down while its glide waits to deliver the next step ends the glide with it.
TEST_F(DrawListFixture, DestroyingAListMidGlideEndsTheGlide)
{
    AnimTest::TFakeTimer clock;
    for (int pumps : {0, 3}) {
        auto* list = MakeList({0, 0, 300, 200}, 10);
        ShowForm();
        Wheel(list, -120);
        Wheel(list, -120);
        ASSERT_TRUE(list->ScrollAnimationRunning(false));
        for (int i = 0; i < pumps; ++i)
            Cl::Threads::CheckSynchronize(5);
        delete list;
        MessagePump::PumpFor(30);
    }
}

} // namespace

namespace {

// The wheel turned for real over the focused list glides it by one notch, as the screen shows.
TEST_F(DrawListFixture, RealWheelScrollsTheFocusedListOnScreen)
{
    AnimTest::TFakeTimer clock;
    ScreenLock::TScreenLock lock;
    ASSERT_TRUE(lock.Held());
    auto* list = MakeList({0, 0, 300, 200}, 10);
    ShowFormOnScreen();
    ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    list->SetFocus();
    ASSERT_TRUE(MessagePump::ServeUntil([list] { return list->Focused(); }));
    const int notch = Lumo::Utilities::GetScrollAmount(-WHEEL_DELTA, list->ClientHeight());

    ASSERT_TRUE(SyntheticInput::Wheel(list->Handle(), POINT{100, 100}, -WHEEL_DELTA));
    ASSERT_TRUE(MessagePump::ServeUntil(
        [list, notch] { return list->VertScroll()->Position() == notch && !list->ScrollAnimationRunning(false); }));
    // Not the row the pointer hovered when the wheel turned: the hover follows the pointer's moves.
    const TRect row = list->GetItemDisplayRect(4);
    const TColor interior = list->DrawColors()->BackGroundInterior();
    const TColor background = list->DrawColors()->BackGround();
    const auto shot = ScreenCapture::CaptureClientWhen(list->Handle(), [&](const ScreenCapture::TScreenImage& i) {
        return ScreenCapture::ColorsNear(i.Pixel(250, row.top + 3), interior, 2) &&
               ScreenCapture::ColorsNear(i.Pixel(250, row.top - 3), background, 2);
    });
    ScreenCapture::SaveScreenshot(shot, L"DrawList-wheel");
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(250, row.top + 3), interior, 2));
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(250, row.top - 3), background, 2));
    EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(250, row.bottom + 3), background, 2));
    // The bar now shows, its slider moved down from the top.
    EXPECT_TRUE(list->VertScroll()->Visible());
    EXPECT_GT(list->VertScroll()->SliderRect.top, 15);
}

} // namespace
