// Real input of the tests: SendInput reaches the window under the pointer, at the client point
// asked for, and keys reach the focused window with the modifiers held.
#include "ScreenSupportTestWindow.h"

#include "MessagePump.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace {

using namespace SyntheticInput;
using MessagePump::PumpUntil;
using ScreenSupportTests::TReceived;
using ScreenSupportTests::TTestWindow;

// At 144 dpi as well: a dpi-aware process gives and gets physical pixels.
class SyntheticInputTest : public testing::TestWithParam<int> {
protected:
    // A failed ASSERT here is fatal, so gtest skips the test body and nothing is sent without the
    // screen lock and a window in the foreground.
    void SetUp() override
    {
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
        ASSERT_TRUE(FLock.Held());
        ASSERT_NE(Window.Handle(), nullptr);
        ASSERT_TRUE(BringToForeground(Window.Handle()));
        // Showing and activating the window produces messages of its own; dropping them lets the
        // tests count from zero.
        Window.ClearReceived();
    }
    // SendInput only queues the input, so messages are recorded once this thread pumps them. The
    // count runs from the last ClearReceived and is a lower bound: more messages than asked for
    // also satisfy it.
    bool Arrived(UINT message, int count = 1)
    {
        return PumpUntil([&] { return Window.Count(message) >= count; });
    }

    // Declared before the window on purpose: members are built in order and destroyed in reverse,
    // so the lock is taken before the window appears and released after it is gone.
    ScreenLock::TScreenLock FLock;
    TTestWindow Window{{200, 150}, {240, 160}, RGB(240, 240, 240)};
};

TEST_P(SyntheticInputTest, ClickArrivesAtTheClientPointWithItsButton)
{
    // The points include both extremes of the 240 by 160 area: 0, 0 is its first pixel and 239,
    // 159 its last, where an error of one pixel in the conversion would miss the window.
    struct TCase {
        POINT Point;
        TButton Button;
        UINT Down;
        UINT Up;
    } cases[] = {
        {{10, 10}, TButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {{0, 0}, TButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {{239, 159}, TButton::Left, WM_LBUTTONDOWN, WM_LBUTTONUP},
        {{150, 83}, TButton::Right, WM_RBUTTONDOWN, WM_RBUTTONUP},
        {{77, 121}, TButton::Middle, WM_MBUTTONDOWN, WM_MBUTTONUP},
    };
    for (const auto& c : cases) {
        Window.ClearReceived();
        ASSERT_TRUE(Click(Window.Handle(), c.Point, c.Button));
        // The release comes after the press, so once it has arrived the press is on record too and
        // both can be looked up.
        ASSERT_TRUE(Arrived(c.Up)) << "at " << c.Point.x << ", " << c.Point.y;
        const TReceived* down = Window.Find(c.Down);
        ASSERT_NE(down, nullptr);
        EXPECT_EQ(down->Point.x, c.Point.x);
        EXPECT_EQ(down->Point.y, c.Point.y);
        EXPECT_EQ(Window.Find(c.Up)->Point.x, c.Point.x);
        EXPECT_EQ(Window.Find(c.Up)->Point.y, c.Point.y);
    }
}

TEST_P(SyntheticInputTest, PointerMovesOntoTheClientPoint)
{
    // An earlier test (in either prefix: the display's pointer is one) may have left the pointer on
    // that very point, and a move to where it already is moves nothing.
    ASSERT_TRUE(MoveTo(Window.Handle(), {-20, -20}));
    // Lets any message from the move away arrive before the record is cleared, so that it is not
    // taken for part of the second move.
    MessagePump::PumpFor(100);
    Window.ClearReceived();
    ASSERT_TRUE(MoveTo(Window.Handle(), {31, 47}));
    ASSERT_TRUE(PumpUntil([&] {
        const TReceived* move = Window.Find(WM_MOUSEMOVE);
        return move && move->Point.x == 31 && move->Point.y == 47;
    }));
    POINT cursor{};
    GetCursorPos(&cursor);
    // GetCursorPos answers in screen coordinates, so the client point is converted before the
    // comparison.
    const POINT expected = ScreenPoint(Window.Handle(), {31, 47});
    EXPECT_EQ(cursor.x, expected.x);
    EXPECT_EQ(cursor.y, expected.y);
}

TEST_P(SyntheticInputTest, HeldButtonAndDoubleClick)
{
    ASSERT_TRUE(ButtonDown(Window.Handle(), {20, 20}));
    ASSERT_TRUE(Arrived(WM_LBUTTONDOWN));
    // A negative value means the high bit is set, that is, the button is down. The first call asks
    // for the current state, the second for the state as of the messages this thread has
    // retrieved; either will do.
    EXPECT_TRUE(GetAsyncKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_LBUTTON) < 0);
    // Released 40 pixels from the press, to show that the up message carries the point of release.
    ASSERT_TRUE(ButtonUp(Window.Handle(), {60, 20}));
    ASSERT_TRUE(Arrived(WM_LBUTTONUP));
    EXPECT_EQ(Window.Find(WM_LBUTTONUP)->Point.x, 60);

    Window.ClearReceived();
    ASSERT_TRUE(DoubleClick(Window.Handle(), {100, 100}));
    // A double click arrives as down, up, double click, up: the second press replaces a second
    // WM_LBUTTONDOWN. Waiting for the second release therefore means the double click is already
    // recorded.
    ASSERT_TRUE(Arrived(WM_LBUTTONUP, 2));
    EXPECT_EQ(Window.Count(WM_LBUTTONDBLCLK), 1);
}

TEST_P(SyntheticInputTest, WheelTurnsReachTheWindow)
{
    ASSERT_TRUE(Wheel(Window.Handle(), {50, 50}, WHEEL_DELTA));
    ASSERT_TRUE(Wheel(Window.Handle(), {50, 50}, -2 * WHEEL_DELTA));
    ASSERT_TRUE(Arrived(WM_MOUSEWHEEL, 2));
    // WHEEL_DELTA is 120, so the list must be 120, -240 in that order; turns merged into one
    // message would give a single -120.
    std::vector<int> deltas;
    for (const auto& received : Window.Received())
        if (received.Message == WM_MOUSEWHEEL)
            deltas.push_back(GET_WHEEL_DELTA_WPARAM(received.WParam));
    EXPECT_EQ(deltas, (std::vector<int>{WHEEL_DELTA, -2 * WHEEL_DELTA}));
}

TEST_P(SyntheticInputTest, KeysArriveWithTheirModifiers)
{
    // Characters is the text the press yields, not the key: Ctrl+C gives the control character 3,
    // and Down gives none. With Alt held the press comes as WM_SYSKEYDOWN instead of WM_KEYDOWN.
    struct TCase {
        const char* Name;
        WORD Key;
        std::initializer_list<WORD> Modifiers;
        UINT Message;
        bool Shift;
        bool Control;
        std::wstring Characters;
    } cases[] = {
        {"Tab", VK_TAB, {}, WM_KEYDOWN, false, false, L"\t"},
        {"Shift+Tab", VK_TAB, {VK_SHIFT}, WM_KEYDOWN, true, false, L"\t"},
        {"Enter", VK_RETURN, {}, WM_KEYDOWN, false, false, L"\r"},
        {"Space", VK_SPACE, {}, WM_KEYDOWN, false, false, L" "},
        {"Escape", VK_ESCAPE, {}, WM_KEYDOWN, false, false, L"\x1b"},
        {"A", 'A', {}, WM_KEYDOWN, false, false, L"a"},
        {"Shift+A", 'A', {VK_SHIFT}, WM_KEYDOWN, true, false, L"A"},
        {"Ctrl+C", 'C', {VK_CONTROL}, WM_KEYDOWN, false, true, L"\x03"},
        {"Down", VK_DOWN, {}, WM_KEYDOWN, false, false, L""},
        {"Alt+F4", VK_F4, {VK_MENU}, WM_SYSKEYDOWN, false, false, L""},
    };
    // Alt+F4 has to stay the last case: each round clears the record, and the WM_CLOSE count after
    // the loop reads what the final round left.
    for (const auto& c : cases) {
        Window.ClearReceived();
        ASSERT_TRUE(PressKey(c.Key, c.Modifiers)) << c.Name;
        // The last modifier released is the end of the press.
        const WORD last = c.Modifiers.size() ? *(c.Modifiers.begin()) : c.Key;
        // Both kinds of key-up are accepted because a release involving Alt can come as either.
        // For Shift+Tab the wait ends at the release of Shift, not of Tab.
        ASSERT_TRUE(PumpUntil([&] {
            for (const auto& received : Window.Received())
                if ((received.Message == WM_KEYUP || received.Message == WM_SYSKEYUP) && received.WParam == last)
                    return true;
            return false;
        })) << c.Name;
        // Points into the window's record, so it is used before the next round clears it.
        const TReceived* down = nullptr;
        for (const auto& received : Window.Received())
            if (received.Message == c.Message && received.WParam == c.Key)
                down = &received;
        ASSERT_NE(down, nullptr) << c.Name;
        EXPECT_EQ(down->Shift, c.Shift) << c.Name;
        EXPECT_EQ(down->Control, c.Control) << c.Name;
        EXPECT_EQ(Window.Characters(), c.Characters) << c.Name;
    }
    // Alt+F4 asks the window to close, as the system does for every window.
    EXPECT_EQ(Window.Count(WM_CLOSE), 1);
}

TEST_P(SyntheticInputTest, KeysGoToTheFocusedWindowOnly)
{
    // Both windows exist at once, so a key sent to the wrong one would show up in its record.
    TTestWindow other({500, 150}, {100, 100}, RGB(200, 200, 255));
    ASSERT_TRUE(BringToForeground(other.Handle()));
    Window.ClearReceived();
    ASSERT_TRUE(TypeText(L"Zoë!"));
    // Characters come one by one, so the wait is for all four before the text is compared.
    ASSERT_TRUE(PumpUntil([&] { return other.Characters().size() == 4; }));
    EXPECT_EQ(other.Characters(), L"Zoë!");
    EXPECT_EQ(Window.Count(WM_CHAR), 0);

    // The same check the other way round: after the focus returns, the new character reaches the
    // first window and the second one's text stays as it was. Without Shift the key Q gives a
    // small q.
    ASSERT_TRUE(BringToForeground(Window.Handle()));
    ASSERT_TRUE(PressKey('Q'));
    ASSERT_TRUE(Arrived(WM_CHAR));
    EXPECT_EQ(Window.Characters(), L"q");
    EXPECT_EQ(other.Characters(), L"Zoë!");
}

// The instantiation name becomes the prefix of the test names, so a gtest filter can pick the
// tests for one dpi.
INSTANTIATE_TEST_SUITE_P(Dpi96, SyntheticInputTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, SyntheticInputTest, testing::Values(144));

} // namespace
