// A form's own title bar on the screen: the panel draws caption, icon and close button in the bar's
// colours at the bar's height (scaled with the dpi); the pointer closes the form on the close
// button and moves it by the caption through the system's own hit test; Alt+Space opens the system
// menu.
#include "Cl.ExtCtrls.h"
#include "Cl.FormReader.h"
#include "Cl.Forms.h"
#include "Cl.TitleBar.h"

#include "InputScript.h"
#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenDpi.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <deque>
#include <memory>

using namespace Cl::TitleBar;
using Cl::Forms::TForm;
using ScreenCapture::ColorNear;
using ScreenCapture::TScreenImage;

namespace {

// The colours differ clearly from one another, so one pixel read from the screen tells which part
// was painted there and in which state.
constexpr COLORREF BarColor = RGB(30, 90, 160);
constexpr COLORREF TextColor = RGB(255, 255, 255);
constexpr COLORREF HoverColor = RGB(200, 60, 60);
constexpr COLORREF PressedColor = RGB(90, 200, 90);
constexpr COLORREF FormColor = RGB(236, 236, 236);
constexpr COLORREF IconColor = RGB(0, 255, 0);
constexpr COLORREF BelowColor = RGB(250, 200, 0);
constexpr COLORREF InactiveColor = RGB(120, 120, 130);

using InputScript::Step;
using InputScript::TInputScript;

// Returns the first visible top-level window of the system's menu class, #32768, or null if there
// is none. It looks at the windows of the whole desktop, not only at those of this thread.
HWND VisibleMenuWindow()
{
    HWND found = nullptr;
    EnumWindows(
        [](HWND window, LPARAM result) -> BOOL {
            // Fifteen characters are enough: a longer class name is cut off, and the cut name
            // still cannot equal the six characters looked for.
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (std::wstring(name) == L"#32768" && IsWindowVisible(window)) {
                *reinterpret_cast<HWND*>(result) = window;
                // FALSE ends the enumeration at the first match.
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}

// A 32 x 32 icon in one colour.
Cl::Handles::TIconHandle SolidIcon(COLORREF color)
{
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = 32;
    header.bV5Height = -32;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    Cl::Handles::TWindowDC screen(nullptr);
    Cl::Handles::TGdiObject colour(
        CreateDIBSection(screen.Get(), reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
    auto* pixels = static_cast<std::uint32_t*>(bits);
    // A COLORREF holds red in its lowest byte, while the bitmap wants 0xAARRGGBB, so the channels
    // are put together one by one. RGB(200, 60, 60) would become 0xFFC83C3C, with full alpha.
    for (int i = 0; i < 32 * 32; ++i)
        pixels[i] = 0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    Cl::Handles::TGdiObject mask(CreateBitmap(32, 32, 1, 1, nullptr));
    // CreateIconIndirect copies both bitmaps, so they need not outlive this function.
    ICONINFO info{TRUE, 0, 0, static_cast<HBITMAP>(mask.Get()), static_cast<HBITMAP>(colour.Get())};
    return Cl::Handles::TIconHandle(CreateIconIndirect(&info));
}

// A form that notes when the system's menu loop starts and ends.
class TTitledForm : public TForm {
public:
    explicit TTitledForm(Cl::Classes::TComponent* AOwner) : TForm(AOwner) {}
    // Kept in order of arrival, so the first and last entries show how the menu loop began and
    // ended.
    std::vector<UINT> MenuMessages;

    // Notes the two messages and still passes every message on, so the form behaves as a plain
    // TForm does.
    void WndProc(Cl::Controls::TMessage& Message) override
    {
        if (Message.Msg == WM_ENTERMENULOOP || Message.Msg == WM_EXITMENULOOP)
            MenuMessages.push_back(Message.Msg);
        TForm::WndProc(Message);
    }
};

// A control painted in one colour.
class TSolid : public Cl::Controls::TCustomControl {
public:
    TSolid(Cl::Classes::TComponent* AOwner, COLORREF color) : TCustomControl(AOwner), FColor(color) {}

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(static_cast<Cl::Graphics::TColor>(FColor));
        Canvas()->FillRect(GetClientRect());
    }

private:
    COLORREF FColor;
};

// Each test gets a new form with its bar, panel and a control below it, all set up in SetUp. The
// parameter is the dpi that the test expects; the tests read it for the screenshot's name and the
// icon size.
class TitleBarTest : public testing::TestWithParam<int> {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test's body, but TearDown still runs. Form is null
        // then, and deleting null does nothing.
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
        ASSERT_TRUE(FLock.Held());
        Cl::Forms::InitApplication();
        FIcon = SolidIcon(IconColor);
        Form = new TTitledForm(nullptr);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsSingle);
        Form->SetBorderIcons({Cl::Forms::TBorderIcon::biSystemMenu});
        // The sizes are designed at 96 pixels per inch. The bar's height is set to 22 below, and
        // the tests expect to read back ScreenDpi::Scaled(22).
        Form->SetPixelsPerInch(96);
        Form->SetBounds(ScreenDpi::Scaled(60), ScreenDpi::Scaled(60), 340, 220);
        Form->SetColor(FormColor);
        Form->SetCaption(L"Title of the form");
        // The form gets only the raw handle. FIcon is a member of the fixture and so outlives the
        // form, which TearDown deletes.
        Form->SetIcon(FIcon.Get());
        // Counts the attempts to close and leaves the close action as it was passed in, so the
        // form still closes in its usual way.
        Form->OnClose = [this](Cl::Classes::TObject*, Cl::Forms::TCloseAction&) { ++Closes; };
        Panel = new TTitleBarPanel(Form);
        Panel->SetParent(Form);
        Below = new TSolid(Form, BelowColor);
        Below->SetAlign(Cl::Controls::TAlign::alTop);
        Below->SetHeight(10);
        Below->SetParent(Form);
        // The bar belongs to the form and is only fetched here. System buttons, colours and height
        // are switched off because the pixel checks compare with the values set below.
        Bar = Form->CustomTitleBar();
        Bar->SetSystemButtons(false);
        Bar->SetSystemColors(false);
        Bar->SetSystemHeight(false);
        Bar->SetHeight(22);
        Bar->SetBackgroundColor(BarColor);
        // The buttons share the bar's background, so a button at rest cannot be told from the bar,
        // while a hovered or pressed one stands out.
        Bar->SetButtonBackgroundColor(BarColor);
        Bar->SetForegroundColor(TextColor);
        Bar->SetButtonForegroundColor(TextColor);
        Bar->SetButtonHoverBackgroundColor(HoverColor);
        Bar->SetButtonPressedBackgroundColor(PressedColor);
        Bar->SetInactiveBackgroundColor(InactiveColor);
        Bar->SetButtonInactiveBackgroundColor(InactiveColor);
        Bar->SetControl(Panel);
        Bar->SetEnabled(true);
        Form->Show();
        // The form has to be active, since an inactive one draws in InactiveColor and CaptureBar
        // waits for BarColor.
        ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
        // Off the bar, so no button starts hovered.
        SyntheticInput::MoveTo(Form->Handle(), POINT{10, Form->ClientHeight() - 5});
    }
    // Deletes the form before pumping, so messages left in the queue are used up here and do not
    // reach the next test.
    void TearDown() override
    {
        delete Form;
        MessagePump::PumpPending();
    }

    // The bar as it is on the screen once painted in its active colours.
    TScreenImage CaptureBar()
    {
        const int middle = Form->ClientWidth() / 2;
        // Waits for two exact pixels: the middle of the bar's last row and the corner of the close
        // button. The second keeps out a picture in which the button is still hovered or pressed.
        return ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const TScreenImage& image) {
            return ScreenCapture::ColorsNear(image.Pixel(middle, Bar->Height() - 1), BarColor, 0) &&
                   ScreenCapture::ColorsNear(image.Pixel(Bar->ButtonRect(HTCLOSE).left + 1, 1), BarColor, 0);
        });
    }
    POINT ScreenCentre(const RECT& clientRect) const
    {
        POINT point{(clientRect.left + clientRect.right) / 2, (clientRect.top + clientRect.bottom) / 2};
        ClientToScreen(Form->Handle(), &point);
        return point;
    }
    // Sends the message straight to the form, so the answer is the form's own, whichever window
    // lies under the point. WM_NCHITTEST carries screen coordinates, which is why callers pass
    // points through ScreenCentre first.
    LRESULT HitTestAt(POINT screen) const
    {
        return SendMessageW(Form->Handle(), WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    }

    // Declared first and therefore destroyed last, so the lock outlasts the other members.
    ScreenLock::TScreenLock FLock;
    Cl::Handles::TIconHandle FIcon;
    TTitledForm* Form = nullptr;
    TTitleBarPanel* Panel = nullptr;
    TTitleBar* Bar = nullptr;
    TSolid* Below = nullptr;
    int Closes = 0;
};

TEST_P(TitleBarTest, ThePanelDrawsCaptionIconAndCloseButtonInTheBarsColoursAtTheScaledHeight)
{
    EXPECT_EQ(Bar->Height(), ScreenDpi::Scaled(22));
    EXPECT_EQ(Panel->Top(), 0);
    EXPECT_EQ(Panel->Height(), Bar->Height());
    EXPECT_EQ(Panel->Width(), Form->ClientWidth());
    // The caption's rows belong to the client area: it starts at the window's top.
    RECT window;
    GetWindowRect(Form->Handle(), &window);
    POINT origin{0, 0};
    ClientToScreen(Form->Handle(), &origin);
    // Equal tops mean that no system caption lies above the client area.
    EXPECT_EQ(origin.y, window.top);

    const TScreenImage image = CaptureBar();
    ScreenCapture::SaveScreenshot(image, L"TitleBar-" + std::to_wstring(GetParam()) + L"dpi");
    const int height = Bar->Height();
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() / 2, height - 1), BarColor));
    // Aligned controls start below the bar.
    EXPECT_EQ(Below->Top(), height);
    EXPECT_EQ(Form->GlassFrame()->Top(), height);
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() / 2, height), BelowColor));
    // Two pixels past the end of Below the form's own background must show. The height is read
    // back from the control and not taken as 10, as it may have been scaled.
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() / 2, height + Below->Height() + 2), FormColor));

    const RECT caption = Bar->CaptionRect();
    // Smoothed text blends with the background at its edges, so the test asks for a modest number
    // of pixels near the colour and not for an exact count.
    EXPECT_GT(image.CountColor(TextColor, caption, 40), 20) << "caption text";
    const RECT ink = image.InkBounds(BarColor, caption, 40);
    EXPECT_LT(ink.bottom - ink.top, height) << "one line of text inside the bar";

    const RECT icon = Bar->IconRect();
    EXPECT_EQ(icon.right - icon.left, GetSystemMetricsForDpi(SM_CXSMICON, static_cast<UINT>(GetParam())));
    // More than half of the icon's area must be in its colour: for 16 x 16 pixels, more than 128
    // of the 256. This leaves room for blending when the 32 x 32 icon is drawn smaller.
    EXPECT_GT(image.CountColor(IconColor, icon, 10), (icon.right - icon.left) * (icon.bottom - icon.top) / 2);

    const RECT close = Bar->ButtonRect(HTCLOSE);
    EXPECT_EQ(close.right, Form->ClientWidth());
    EXPECT_EQ(close.right - close.left, ScreenDpi::Scaled(46));
    EXPECT_GT(image.CountColor(TextColor, close, 40), 8) << "the cross";
    // A form with only the system menu has neither maximise nor minimise button.
    EXPECT_EQ(Bar->ButtonRect(HTMAXBUTTON).right, 0);
    EXPECT_EQ(Bar->ButtonRect(HTMINBUTTON).right, 0);
}

TEST_P(TitleBarTest, TheFormsHitTestAnswersForTheBar)
{
    const RECT close = Bar->ButtonRect(HTCLOSE);
    const RECT caption = Bar->CaptionRect();
    const RECT icon = Bar->IconRect();
    // One point from the middle of each region. The last lies 15 pixels below the bar's end, where
    // the form must answer as plain client area.
    struct {
        POINT Screen;
        LRESULT Expected;
    } const cases[] = {
        {ScreenCentre(close), HTCLOSE},
        {ScreenCentre(caption), HTCAPTION},
        {ScreenCentre(icon), HTSYSMENU},
        {ScreenCentre(RECT{0, Bar->Height() + 10, Form->ClientWidth(), Bar->Height() + 20}), HTCLIENT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitTestAt(c.Screen), c.Expected) << c.Screen.x << "," << c.Screen.y;
    // The panel leaves the answer to the form; the system finds the form under the pointer.
    const POINT centre = ScreenCentre(caption);
    EXPECT_EQ(SendMessageW(Panel->Handle(), WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTTRANSPARENT);
}

TEST_P(TitleBarTest, ThePressedCloseButtonShowsItAndClosesOnlyWhenReleasedOverIt)
{
    // The picture is not used; the call waits until the bar is painted, so the pointer does not
    // act on an unfinished window.
    CaptureBar();
    const RECT close = Bar->ButtonRect(HTCLOSE);
    // These are screen coordinates, so the input calls below name the desktop window, whose client
    // origin is the screen's origin.
    const POINT button = ScreenCentre(close);
    const POINT elsewhere = ScreenCentre(Bar->CaptionRect());
    // Two pixels in from the button's corner, away from the cross, so only the background is read.
    const POINT probe{close.left + 2, 2};
    auto screenShows = [&](COLORREF colour) {
        const TScreenImage image = ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const TScreenImage& i) {
            return ScreenCapture::ColorsNear(i.Pixel(probe.x, probe.y), colour, 0);
        });
        // Looks at the picture once more, so a colour that never appeared makes the check fail.
        return ColorNear(image.Pixel(probe.x, probe.y), colour);
    };

    // Hovered, then pressed, then dragged off and let go elsewhere: nothing closes.
    SyntheticInput::MoveTo(GetDesktopWindow(), button);
    EXPECT_TRUE(screenShows(HoverColor));
    SyntheticInput::ButtonDown(GetDesktopWindow(), button);
    EXPECT_TRUE(screenShows(PressedColor));
    SyntheticInput::MoveTo(GetDesktopWindow(), elsewhere);
    EXPECT_TRUE(screenShows(HoverColor)) << "held, but the pointer left the button";
    SyntheticInput::ButtonUp(GetDesktopWindow(), elsewhere);
    MessagePump::PumpUntil([&] { return GetCapture() == nullptr; });
    EXPECT_TRUE(screenShows(BarColor));
    EXPECT_EQ(Closes, 0);
    EXPECT_TRUE(IsWindowVisible(Form->Handle()));

    // A click on it closes the form.
    SyntheticInput::Click(GetDesktopWindow(), button);
    // Waits for both signs, since the count rises in the OnClose handler and the window need not
    // be hidden yet at that moment.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return Closes == 1 && !IsWindowVisible(Form->Handle()); }));
}

TEST_P(TitleBarTest, DraggingTheCaptionMovesTheWindow)
{
    CaptureBar();
    RECT before;
    GetWindowRect(Form->Handle(), &before);
    const POINT start = ScreenCentre(Bar->CaptionRect());
    const int dx = ScreenDpi::Scaled(60), dy = ScreenDpi::Scaled(40);
    // A button press on the caption starts the system's modal move loop, which does not return
    // until the drag ends. The later moves and the release therefore cannot be plain statements
    // after it; they are steps of a script that goes on while that loop handles messages. The
    // steps capture locals by reference, so those are declared before the script.
    TInputScript script({
        Step([&] { SyntheticInput::ButtonDown(GetDesktopWindow(), start); }),
        Step([&] {
            // The drag goes in thirds and not in one jump. With dx 60 and dy 40 the integer
            // offsets are (20, 13), (40, 26) and (60, 40).
            SyntheticInput::MoveTo(GetDesktopWindow(), POINT{start.x + dx / 3, start.y + dy / 3});
        }),
        Step([&] {
            SyntheticInput::MoveTo(GetDesktopWindow(), POINT{start.x + dx * 2 / 3, start.y + dy * 2 / 3});
        }),
        Step([&] {
            SyntheticInput::MoveTo(GetDesktopWindow(), POINT{start.x + dx, start.y + dy});
        }),
        Step([&] {
            SyntheticInput::ButtonUp(GetDesktopWindow(), POINT{start.x + dx, start.y + dy});
        }),
        // The system's move loop ends only with the release.
        InputScript::WaitOrRescue(
            [&] {
                RECT now{};
                GetWindowRect(Form->Handle(), &now);
                return now.left == before.left + dx && now.top == before.top + dy;
            },
            [&] {
                // The rescue lets go of the button once more and presses Escape, so a drag that
                // goes wrong ends in a failed test and not in a move loop that never returns.
                SyntheticInput::ButtonUp(GetDesktopWindow(), POINT{start.x + dx, start.y + dy});
                SyntheticInput::PressKey(VK_ESCAPE);
            }),
    });
    RECT after{};
    EXPECT_TRUE(MessagePump::PumpUntil(
        [&] {
            // Read again at each poll, so the failure text and the size check below use the last
            // position seen.
            GetWindowRect(Form->Handle(), &after);
            return script.Done() && after.left == before.left + dx && after.top == before.top + dy;
        },
        10000))
        << "moved to " << after.left << "," << after.top << " from " << before.left << "," << before.top;
    // The size must be unchanged: the drag moved the window and did not resize it.
    EXPECT_EQ(after.right - after.left, before.right - before.left);
    EXPECT_EQ(Closes, 0);
    // The form knows where it is now.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return Form->Left() == after.left && Form->Top() == after.top; }));
}

TEST_P(TitleBarTest, AltSpaceOpensTheSystemMenu)
{
    CaptureBar();
    HWND menu = nullptr;
    // The menu runs its own modal loop, so the keys that close it come from the script too. The
    // second entry is a bare condition that stores the menu's handle once it is found, and the
    // Escapes follow only then. Two are sent in case the first closes the menu but leaves the loop
    // running.
    TInputScript script({
        Step([] { SyntheticInput::PressKey(VK_SPACE, {VK_MENU}); }),
        [&] { return (menu = VisibleMenuWindow()) != nullptr; },
        Step([] { SyntheticInput::PressKey(VK_ESCAPE); }),
        Step([] { SyntheticInput::PressKey(VK_ESCAPE); }),
    });
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return script.Done() && !VisibleMenuWindow(); }, 10000));
    EXPECT_NE(menu, nullptr) << "no menu window appeared";
    // Guards front() and back(), which need a filled list. Two entries are the least that can hold
    // both a start and an end; more are accepted.
    ASSERT_GE(Form->MenuMessages.size(), 2u);
    EXPECT_EQ(Form->MenuMessages.front(), static_cast<UINT>(WM_ENTERMENULOOP));
    EXPECT_EQ(Form->MenuMessages.back(), static_cast<UINT>(WM_EXITMENULOOP));
    EXPECT_EQ(Closes, 0);
}

TEST_P(TitleBarTest, ACustomButtonLeftOfTheCloseButtonTakesItsOwnClick)
{
    int clicks = 0;
    TTitleBarButton* help = Panel->CustomButtons()->Add();
    help->SetCaption(L"?");
    // The handler captures help by reference and compares it with the sender, so a click reported
    // for another object would fail.
    help->OnClick = [&](Cl::Classes::TObject* Sender) {
        EXPECT_EQ(Sender, help);
        ++clicks;
    };
    const RECT close = Bar->ButtonRect(HTCLOSE);
    const RECT rect = Panel->CustomButtonRect(0);
    EXPECT_EQ(rect.right, close.left);
    EXPECT_EQ(rect.right - rect.left, close.right - close.left);
    EXPECT_LE(Bar->CaptionRect().right, rect.left) << "the caption ends before it";
    // The panel takes the pointer there itself.
    const POINT centre = ScreenCentre(rect);
    // Elsewhere on the caption the form answers HTCAPTION and the panel HTTRANSPARENT. Here both
    // must say HTCLIENT, or the click would go to the form as a drag of the caption.
    EXPECT_EQ(HitTestAt(centre), HTCLIENT);
    EXPECT_EQ(SendMessageW(Panel->Handle(), WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y)), HTCLIENT);
    const TScreenImage image = CaptureBar();
    EXPECT_GT(image.CountColor(TextColor, rect, 40), 3) << "the question mark";

    RECT before;
    GetWindowRect(Form->Handle(), &before);
    SyntheticInput::Click(GetDesktopWindow(), centre);
    // Waits for the released capture as well as the click, so the press is over before the
    // position is compared.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return clicks == 1 && GetCapture() == nullptr; }));
    RECT after;
    GetWindowRect(Form->Handle(), &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.top, before.top);
    EXPECT_EQ(Closes, 0);

    // A hidden button gives its place back to the caption.
    const int captionRight = Bar->CaptionRect().right;
    // Hiding the button makes its rectangle empty. The point that answered HTCLIENT before must
    // now answer HTCAPTION.
    help->SetVisible(false);
    EXPECT_EQ(Panel->CustomButtonRect(0).right, 0);
    EXPECT_GT(Bar->CaptionRect().right, captionRight);
    EXPECT_EQ(HitTestAt(centre), HTCAPTION);
}

TEST_P(TitleBarTest, AnInactiveFormDrawsTheBarInTheInactiveColours)
{
    CaptureBar();
    EXPECT_TRUE(Bar->FormActive());
    // Another window of this thread takes the activation.
    TForm other(nullptr);
    other.SetPosition(Cl::Forms::TPosition::poDesigned);
    other.SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
    // Starts well below the fixture's form, so it takes the activation without covering the bar
    // that is captured next.
    other.SetBounds(ScreenDpi::Scaled(60), ScreenDpi::Scaled(400), 100, 60);
    other.Show();
    ASSERT_TRUE(SyntheticInput::BringToForeground(other.Handle()));
    const int middle = Form->ClientWidth() / 2;
    const TScreenImage image = ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const TScreenImage& i) {
        return ScreenCapture::ColorsNear(i.Pixel(middle, 1), InactiveColor, 0);
    });
    EXPECT_FALSE(Bar->FormActive());
    EXPECT_TRUE(ColorNear(image.Pixel(middle, 1), InactiveColor));
    EXPECT_TRUE(ColorNear(image.Pixel(Bar->ButtonRect(HTCLOSE).left + 2, 2), InactiveColor));
    // And the active colours come back with the activation.
    ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    // CaptureBar itself waits for the active colour, which gives the repaint time to happen.
    EXPECT_TRUE(ColorNear(CaptureBar().Pixel(middle, 1), BarColor));
}

TEST_P(TitleBarTest, WithTheSystemsButtonsThePanelLeavesTheirPlaceToTheGlass)
{
    // Changed on a form that is already showing, so the bar has to give up its own button drawing
    // at run time.
    Bar->SetSystemButtons(true);
    const RECT close = Bar->ButtonRect(HTCLOSE);
    const POINT inside{close.left + 2, 2};
    const TScreenImage image = ScreenCapture::CaptureClientWhen(Form->Handle(), [&](const TScreenImage& i) {
        return ScreenCapture::ColorsNear(i.Pixel(inside.x, inside.y), RGB(0, 0, 0), 0);
    });
    // Black is where the glass of the extended frame shows, with the system's buttons on it.
    EXPECT_EQ(image.CountOtherThan(RGB(0, 0, 0), close), 0);
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() / 2, 1), BarColor));
    EXPECT_EQ(Form->GlassFrame()->Top(), Bar->Height());
    // The system answers the hit test where it draws the buttons; where it does not (no
    // composition), the bar's geometry answers, so the buttons keep working.
    EXPECT_EQ(HitTestAt(ScreenCentre(close)), HTCLOSE);
}

INSTANTIATE_TEST_SUITE_P(Dpi96, TitleBarTest, testing::Values(96));
INSTANTIATE_TEST_SUITE_P(Dpi144, TitleBarTest, testing::Values(144));

} // namespace

namespace {

// A form description with the class library's title-bar panel, as the program's window has one.
TEST(TitleBarDescription, ReadsThePanelAndTheBarAndKeepsTheDesignedClientSize)
{
    Cl::Forms::InitApplication();
    // Has to come before the reading, as the description names TTitleBarPanel only as text.
    Cl::TitleBar::RegisterClasses();
    TForm form(nullptr);
    // CustomTitleBar.Control names TitleBarPanel1 before that object appears in the text, so the
    // reference can be settled only once the panel has been read.
    Cl::FormReader::ReadComponentText(LR"(object TitledForm: TForm
  BorderStyle = bsSingle
  BorderIcons = [biSystemMenu]
  Caption = 'Read from a description'
  ClientWidth = 734
  ClientHeight = 461
  CustomTitleBar.Control = TitleBarPanel1
  CustomTitleBar.Enabled = True
  CustomTitleBar.Height = 22
  CustomTitleBar.SystemHeight = False
  CustomTitleBar.SystemColors = False
  CustomTitleBar.BackgroundColor = 1334302
  object TitleBarPanel1: TTitleBarPanel
    Left = 0
    Top = 0
    Width = 734
    Height = 22
  end
end
)",
                                      &form);
    TTitleBar* bar = form.CustomTitleBar();
    // Stops the test here if the reference was not settled, as the next lines use the pointer.
    ASSERT_NE(bar->Control(), nullptr);
    EXPECT_EQ(bar->Control()->Name(), L"TitleBarPanel1");
    // The link must hold both ways: the bar knows its panel and the panel knows its bar.
    EXPECT_EQ(bar->Control()->TitleBar(), bar);
    EXPECT_TRUE(bar->Active());
    EXPECT_EQ(bar->Height(), 22);
    EXPECT_EQ(bar->BackgroundColor(), 1334302);
    EXPECT_EQ(bar->Control()->CustomButtons()->Count(), 0);
    // The client area holds the bar's rows: the size designed is the size the window gets.
    EXPECT_EQ(form.ClientWidth(), 734);
    EXPECT_EQ(form.ClientHeight(), 461);
    EXPECT_TRUE(form.GlassFrame()->Enabled());
    // The glass must reach down exactly as far as the 22 rows of the bar.
    EXPECT_EQ(form.GlassFrame()->Top(), 22);
}

} // namespace
