#include "Lumo.Button.h"

#include "Cl.Math.h"
#include "FlatControlTestSupport.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.Utilities.h"
#include "MessagePump.h"
#include "PoisonedMemory.h"
#include "ScreenDpi.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace FlatControlTests;
using Cl::Graphics::Bounds;
using Cl::Graphics::TColor;
using Lumo::Button::FXButton;
using Lumo::Types::FXButtonKind;
using Lumo::Types::FXControlState;
using Lumo::Types::FXDrawLayout;
using Lumo::Types::FXLayout;
using Lumo::Types::FXTextFlag;

namespace {

constexpr TColor Accent()
{
    return 0xD47800;
}

// A point of a 140 x 35 button inside its filled shape and clear of the caption.
constexpr POINT FillPoint{12, 17};

class ButtonFixture : public FlatControlFixture {
protected:
    FXButton* MakeButton(RECT Where = Bounds(20, 20, 140, 35))
    {
        auto* button = Make<FXButton>(Form, Where);
        button->OnClick = [this](Cl::Classes::TObject*) { ++Clicks; };
        return button;
    }

    // Lets the state animation run out; its pauses are on the stand-in clock.
    static void Settle(FXButton* Button)
    {
        ASSERT_TRUE(ServeUntil([&] { return !Button->AnimationRunning(); }));
        MessagePump::ServeFor(10);
    }

    static TColor FillOf(FXButton* Button)
    {
        return ControlTests::PixelOf(Button->FrontBuffer(), FillPoint.x, FillPoint.y);
    }

    int Clicks = 0;
};

void PostMove(HWND Window, POINT At)
{
    PostPointer(Window, WM_MOUSEMOVE, 0, At);
    MessagePump::ServeFor(10);
}

void PostClick(HWND Window, POINT At)
{
    PostMove(Window, At);
    PostPointer(Window, WM_LBUTTONDOWN, MK_LBUTTON, At);
    PostPointer(Window, WM_LBUTTONUP, 0, At);
    MessagePump::ServeFor(10);
}

} // namespace

// ---- colours of the kinds ------------------------------------------------------------------------

// The theme's palette: light F3F3F3 on 1B1B1A with the interior FBFBFB, dark 202020 on FFFFFF with
// 2B2B2B, accent D47800. Each kind's background for None, Hover and Press, and its idle and pressed
// caption colour, in both themes, as the colour set says and as the button paints its shape.
TEST_F(ButtonFixture, EachKindTakesItsStateColoursInBothThemes)
{
    struct TCase {
        FXButtonKind Kind;
        bool Checked;
        bool Dark;
        TColor None, Hover, Press, Text, PressedText;
        double Border;
    };
    const TCase cases[] = {
        {FXButtonKind::Normal, false, false, 0xFFFFFF, 0xF5F5F5, 0xFFFFFF, 0x1B1B1A, 0x747473, 1},
        {FXButtonKind::Normal, false, true, 0x262626, 0x303030, 0x212121, 0xFFFFFF, 0xAAAAAA, 1},
        {FXButtonKind::Dropdown, false, true, 0x262626, 0x303030, 0x212121, 0xFFFFFF, 0xAAAAAA, 1},
        {FXButtonKind::Accent, false, false, 0xD47800, 0xDE820A, 0xE3870F, 0xF3F3F3, 0xE7C394, 1},
        {FXButtonKind::Accent, false, true, 0xD47800, 0xCA6E00, 0xC56900, 0x202020, 0x664214, 1},
        {FXButtonKind::Link, false, false, 0xF3F3F3, 0xE9E9E9, 0xF8F8F8, 0xD47800, 0xDE820A, 0},
        {FXButtonKind::Link, false, true, 0x202020, 0x2A2A2A, 0x1B1B1B, 0xD47800, 0xCA6E00, 0},
        {FXButtonKind::Flat, false, false, 0xF3F3F3, 0xE9E9E9, 0xFFFFFF, 0x1B1B1A, 0x6F6F6F, 0},
        {FXButtonKind::Flat, false, true, 0x202020, 0x2A2A2A, 0x212121, 0xFFFFFF, 0xA8A8A8, 0},
        // A toggle is an accent button while checked, a normal one otherwise; a flat toggle is flat.
        {FXButtonKind::Toggle, false, false, 0xFFFFFF, 0xF5F5F5, 0xFFFFFF, 0x1B1B1A, 0x747473, 1},
        {FXButtonKind::Toggle, true, false, 0xD47800, 0xDE820A, 0xE3870F, 0xF3F3F3, 0xE7C394, 1},
        {FXButtonKind::FlatToggle, false, true, 0x202020, 0x2A2A2A, 0x212121, 0xFFFFFF, 0xA8A8A8, 0},
        {FXButtonKind::FlatToggle, true, true, 0xD47800, 0xCA6E00, 0xC56900, 0x202020, 0x664214, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(c.Kind) << (c.Checked ? " checked" : "")
                                        << (c.Dark ? " dark" : " light"));
        UseTheme(c.Dark);
        FXButton* button = MakeButton();
        button->SetAnimation(false);
        button->SetButtonKind(c.Kind);
        button->SetChecked(c.Checked);
        ShowFormOnScreen();

        const Lumo::Colors::FXColorStateSet* colors = button->ButtonColors();
        EXPECT_EQ(colors->BackgroundNone(), c.None);
        EXPECT_EQ(colors->BackgroundHover(), c.Hover);
        EXPECT_EQ(colors->BackgroundPress(), c.Press);
        EXPECT_EQ(colors->ForeGroundNone(), c.Text);
        EXPECT_EQ(colors->ForeGroundPress(), c.PressedText);
        EXPECT_EQ(button->BorderWidth(), c.Border);
        for (auto [state, fill] : {std::pair{FXControlState::None, c.None}, std::pair{FXControlState::Hover, c.Hover},
                                   std::pair{FXControlState::Press, c.Press}}) {
            button->SetInteractionState(state);
            EXPECT_EQ(FillOf(button), fill) << "state " << static_cast<int>(state);
        }
        delete button;
    }
}

TEST_F(ButtonFixture, ALinkHasNoBorderAHandCursorAndOpensItsAddress)
{
    std::vector<std::wstring> opened;
    const auto saved = Lumo::Utilities::ShellExecuteHook;
    Lumo::Utilities::ShellExecuteHook = [&](const std::wstring& Verb, const std::wstring& File, const std::wstring&,
                                            int Show) {
        opened.push_back(Verb + L" " + File + L" " + std::to_wstring(Show));
    };
    FXButton* link = MakeButton();
    link->SetButtonKind(FXButtonKind::Link);
    int openLinks = 0;
    link->SetOnOpenLink([&](Cl::Classes::TObject*) { ++openLinks; });
    ShowFormOnScreen();
    EXPECT_EQ(link->Cursor(), Cl::Controls::crHandPoint);
    EXPECT_EQ(link->BorderWidth(), 0);

    link->Click(); // without an address only the event
    link->SetHyperLinkURL(L"https://example.com/help");
    PostClick(link->Handle(), FillPoint);
    Lumo::Utilities::ShellExecuteHook = saved;
    EXPECT_EQ(openLinks, 2);
    EXPECT_EQ(opened, std::vector<std::wstring>{L"open https://example.com/help 1"});

    // Other kinds keep the default cursor, and a button that does not choose its cursor keeps any.
    link->SetButtonKind(FXButtonKind::Accent);
    EXPECT_EQ(link->Cursor(), Cl::Controls::crDefault);
    link->SetAutomaticCursorPointer(false);
    link->SetCursor(Cl::Controls::crHelp);
    link->SetButtonKind(FXButtonKind::Link);
    EXPECT_EQ(link->Cursor(), Cl::Controls::crHelp);
}

// A disabled button greys its idle colours: the background by the average of its channels, the
// caption blended from that background toward its own grey.
TEST_F(ButtonFixture, ADisabledButtonHasAGrayIdleLook)
{
    struct TCase {
        FXButtonKind Kind;
        TColor None, Text, Accent;
    };
    for (const TCase& c : {TCase{FXButtonKind::Normal, 0xFFFFFF, 0xA6A6A6, 0x6E6E6E},
                           TCase{FXButtonKind::Accent, 0x6E6E6E, 0xA2A2A2, 0x6E6E6E}}) {
        SCOPED_TRACE(static_cast<int>(c.Kind));
        FXButton* button = MakeButton();
        button->SetButtonKind(c.Kind);
        button->SetEnabled(false);
        ShowFormOnScreen();
        EXPECT_EQ(button->ButtonColors()->BackgroundNone(), c.None);
        EXPECT_EQ(button->ButtonColors()->ForeGroundNone(), c.Text);
        EXPECT_EQ(button->DrawColors()->Accent(), c.Accent);
        EXPECT_EQ(FillOf(button), c.None);
        delete button;
    }
}

// Colours of its own replace the kind: the kind then chooses neither colours nor the cursor.
TEST_F(ButtonFixture, CustomButtonColoursOverrideTheKind)
{
    FXButton* button = MakeButton();
    button->SetButtonKind(FXButtonKind::Link);
    ShowFormOnScreen();
    Lumo::Colors::FXColorStateSets* custom = button->CustomButtonColors();
    custom->SetByIndex(0, 0x0000FF); // light background None
    custom->SetByIndex(1, 0x00FF00); // light background Hover
    custom->SetEnabled(true);
    button->SetCursor(Cl::Controls::crHelp);
    button->SetButtonKind(FXButtonKind::Accent);
    EXPECT_EQ(button->ButtonColors()->BackgroundNone(), 0x0000FF);
    EXPECT_EQ(button->ButtonColors()->BackgroundHover(), 0x00FF00);
    EXPECT_EQ(button->Cursor(), Cl::Controls::crHelp);
    EXPECT_EQ(button->BorderWidth(), 0); // what the link kind chose last
    EXPECT_EQ(FillOf(button), 0x0000FF);
}

// The details around the shape: an accent underline as tall as the line width, an outline of that
// width in the interior colour, and the accent pill at the left edge.
TEST_F(ButtonFixture, DetailsAndThePillDrawAroundTheShape)
{
    FXButton* button = MakeButton(Bounds(20, 20, 140, 40));
    button->SetAnimation(false);
    button->SetRoundness(0);
    ShowFormOnScreen();
    const TColor fill = 0xFFFFFF;     // the light normal button's idle colour
    const TColor interior = 0xFBFBFB; // the border and outline colour
    struct TCase {
        Lumo::Types::FXDetailType Detail;
        bool Pill;
        POINT At;
        TColor Expected;
    };
    const TCase cases[] = {
        {Lumo::Types::FXDetailType::None, false, POINT{70, 37}, fill},
        {Lumo::Types::FXDetailType::Underline, false, POINT{70, 37}, Accent()},
        {Lumo::Types::FXDetailType::Underline, false, POINT{70, 38}, Accent()},
        {Lumo::Types::FXDetailType::Underline, false, POINT{70, 30}, fill},
        {Lumo::Types::FXDetailType::Outline, false, POINT{70, 3}, interior},
        {Lumo::Types::FXDetailType::Outline, false, POINT{70, 7}, fill},
        {Lumo::Types::FXDetailType::None, true, POINT{1, 20}, Accent()},
        {Lumo::Types::FXDetailType::None, true, POINT{5, 20}, fill},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Detail) << (c.Pill ? " pill" : "") << " at " << c.At.x
                                        << "," << c.At.y);
        button->SetDetail(c.Detail);
        button->SetLeftAccentPill(c.Pill);
        EXPECT_TRUE(
            ScreenCapture::ColorNear(ControlTests::PixelOf(button->FrontBuffer(), c.At.x, c.At.y), c.Expected, 2));
    }
}

// ---- the colour animation -----------------------------------------------------------------------

// From black to white over ten steps: every painted frame blends the previous state's colour into
// the new one by the step's share of 255, then the new colour stays.
TEST_F(ButtonFixture, StateChangeEasesFromThePreviousColour)
{
    FXButton* button = MakeButton();
    Lumo::Colors::FXColorStateSets* custom = button->CustomButtonColors();
    custom->SetByIndex(0, 0x000000);
    custom->SetByIndex(1, 0xFFFFFF);
    custom->SetEnabled(true);
    ShowFormOnScreen();
    std::vector<int> frames;
    button->SetOnPaintBuffer([&](Cl::Classes::TObject*) {
        frames.push_back(Cl::Graphics::RedOf(button->Buffer()->Pixels(FillPoint.x, FillPoint.y)));
    });

    // The state set directly: a pointer posted into the window would leave again at once, since
    // the real one is elsewhere.
    button->SetInteractionState(FXControlState::Hover);
    Settle(button);
    ASSERT_EQ(button->InteractionState(), FXControlState::Hover);
    const std::vector<int> steps{25, 51, 76, 102, 127, 153, 178, 204, 229, 255};
    EXPECT_TRUE(std::search(frames.begin(), frames.end(), steps.begin(), steps.end()) != frames.end())
        << testing::PrintToString(frames);
    EXPECT_EQ(frames.back(), 255);
    EXPECT_EQ(FillOf(button), 0xFFFFFF);

    // Back to idle the same way, from white.
    frames.clear();
    button->SetInteractionState(FXControlState::None);
    Settle(button);
    const std::vector<int> back{230, 204, 179, 153, 128, 102, 77, 51, 26, 0};
    EXPECT_TRUE(std::search(frames.begin(), frames.end(), back.begin(), back.end()) != frames.end())
        << testing::PrintToString(frames);
    EXPECT_EQ(FillOf(button), 0x000000);
}

TEST_F(ButtonFixture, WithoutAnimationTheNewColourComesAtOnce)
{
    FXButton* button = MakeButton();
    button->SetAnimation(false);
    ShowFormOnScreen();
    std::vector<TColor> frames;
    button->SetOnPaintBuffer(
        [&](Cl::Classes::TObject*) { frames.push_back(button->Buffer()->Pixels(FillPoint.x, FillPoint.y)); });
    button->SetInteractionState(FXControlState::Hover);
    MessagePump::ServeFor(10);
    EXPECT_EQ(frames, std::vector<TColor>{0xF5F5F5});
    EXPECT_FALSE(button->AnimationRunning());
}

// Enabling or disabling changes the state, the colours and the layout at once: the button draws its
// buffer once for it, and that one picture is already the new look (an accent button's fill turns
// grey when disabled, from any state).
TEST_F(ButtonFixture, EnablingOrDisablingDrawsTheBufferOnce)
{
    struct Case {
        const char* Name;
        FXControlState Before;
        bool Enabled;
    };
    const Case cases[] = {
        {"disabled from idle", FXControlState::None, false},      {"enabled again", FXControlState::None, true},
        {"disabled while hovered", FXControlState::Hover, false}, {"enabled after hover", FXControlState::None, true},
        {"disabled while pressed", FXControlState::Press, false}, {"enabled after press", FXControlState::None, true},
    };
    FXButton* button = MakeButton();
    button->SetButtonKind(FXButtonKind::Accent);
    button->SetAnimation(false);
    ShowFormOnScreen();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        button->SetInteractionState(c.Before);
        MessagePump::ServeFor(10);
        const TColor before = FillOf(button);
        std::vector<TColor> frames;
        button->SetOnPaintBuffer(
            [&](Cl::Classes::TObject*) { frames.push_back(button->Buffer()->Pixels(FillPoint.x, FillPoint.y)); });
        button->SetEnabled(c.Enabled);
        MessagePump::ServeFor(10);
        button->SetOnPaintBuffer(nullptr);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames.front(), FillOf(button));
        EXPECT_NE(FillOf(button), before);
        EXPECT_EQ(button->InteractionState(), FXControlState::None);
    }
}

// A button that goes while its animation runs is never touched by the rest of the run: its freed
// memory keeps its pattern while the run's steps come and go.
TEST_F(ButtonFixture, DestroyingAButtonMidAnimationLeavesTheRunHarmless)
{
    using TPoisonedButton = PoisonedMemory::TPoisoned<FXButton>;
    auto* button = Make<TPoisonedButton>(Form, Bounds(20, 20, 140, 35));
    ShowFormOnScreen();
    button->SetInteractionState(FXControlState::Hover);
    ASSERT_TRUE(button->AnimationRunning());
    delete button;
    ASSERT_EQ(TPoisonedButton::Freed, 1);
    // Longer than the whole run of ten steps of 10 ms.
    MessagePump::ServeFor(200);
    EXPECT_TRUE(TPoisonedButton::Untouched()) << "the animation wrote to the freed button";
    TPoisonedButton::Bury();
}

// ---- layout --------------------------------------------------------------------------------------

TEST_F(ButtonFixture, ADropDownReservesItsArrowAreaAndDrawsTheArrow)
{
    // Line heights up to 30 reserve 30 pixels, taller ones their own height; 5 pixels lie between.
    for (int fontHeight : {-12, -40}) {
        SCOPED_TRACE(fontHeight);
        FXButton* button = MakeButton(Bounds(10, 10, 260, 80));
        button->Font()->SetHeight(fontHeight);
        button->SetButtonKind(FXButtonKind::Dropdown);
        int dropDowns = 0;
        button->SetOnDropDown([&](Cl::Classes::TObject*) { ++dropDowns; });
        ShowFormOnScreen();
        button->Buffer()->Font()->Assign(button->Font());
        const int lineHeight = button->Buffer()->TextHeight(L"ABC...");
        const int expected = std::max(lineHeight, 30);
        const RECT indicator = button->IndicatorArea();
        EXPECT_EQ(indicator.right - indicator.left, expected);
        EXPECT_EQ(indicator.left - button->CaptionArea().right, 5);

        const TScreenImage picture = PictureOf(button);
        EXPECT_GT(picture.CountOtherThan(button->ButtonColors()->BackgroundNone(), indicator, 40), 10);
        PostClick(button->Handle(), POINT{20, 20});
        EXPECT_EQ(dropDowns, 1);
        delete button;
    }
}

// The drop-down opens its menu just below the button's left edge, then raises OnDropDown.
TEST_F(ButtonFixture, ADropDownOpensItsMenuBelowItself)
{
    auto* menu = new Lumo::PopupMenu::FXPopupMenu(Form);
    POINT asked{};
    std::vector<std::string> order;
    menu->SetOnBeforePopup([&](Cl::Classes::TObject*, bool& CanPopup, Cl::Graphics::TPoint& Point) {
        asked = Point;
        CanPopup = false;
        order.push_back("menu");
    });
    FXButton* button = MakeButton(Bounds(30, 40, 160, 35));
    button->SetButtonKind(FXButtonKind::Dropdown);
    button->SetOnDropDown([&](Cl::Classes::TObject*) { order.push_back("event"); });
    ShowFormOnScreen();
    PostClick(button->Handle(), FillPoint);
    EXPECT_EQ(order, (std::vector<std::string>{"event"})); // no menu, only the event
    button->SetDropDown(menu);
    order.clear();
    PostClick(button->Handle(), FillPoint);
    EXPECT_EQ(order, (std::vector<std::string>{"menu", "event"}));
    const POINT expected = button->ClientToScreen(POINT{0, 35 + 5});
    EXPECT_EQ(asked.x, expected.x);
    EXPECT_EQ(asked.y, expected.y);
}

// Without an icon the caption always wraps and is centred vertically, whatever the settings say;
// with one, the icon and the text sit 5 pixels apart on the chosen side.
TEST_F(ButtonFixture, ImageAndCaptionLayOutAroundEachOther)
{
    FXButton* button = MakeButton(Bounds(10, 10, 240, 120));
    button->SetWordWrap(false);
    button->SetLayoutVertical(FXLayout::Beginning);
    ShowFormOnScreen();
    EXPECT_TRUE(button->TextDrawFlags().Contains(FXTextFlag::WordWrap));
    EXPECT_TRUE(button->TextDrawFlags().Contains(FXTextFlag::VerticalCenter));
    EXPECT_FALSE(button->TextDrawFlags().Contains(FXTextFlag::Top));

    button->SetLayoutVertical(FXLayout::Center);
    button->Image()->SetIconType(Lumo::Classes::FXIconType::SegoeIcon);
    button->Image()->SetSelectSegoe(L"\uE734");
    for (FXDrawLayout layout : {FXDrawLayout::Left, FXDrawLayout::Right, FXDrawLayout::Top, FXDrawLayout::Bottom}) {
        SCOPED_TRACE(static_cast<int>(layout));
        button->SetImageLayout(layout);
        const RECT image = button->ImageArea();
        const RECT text = button->TextArea();
        const RECT caption = button->CaptionArea();
        EXPECT_EQ(image.right - image.left, image.bottom - image.top); // a square icon
        switch (layout) {
        case FXDrawLayout::Left:
            EXPECT_EQ(text.left - image.right, 5);
            break;
        case FXDrawLayout::Right:
            EXPECT_EQ(image.left - text.right, 5);
            break;
        case FXDrawLayout::Top:
            EXPECT_EQ(text.top - image.bottom, 5);
            break;
        case FXDrawLayout::Bottom:
            EXPECT_EQ(image.top - text.bottom, 5);
            break;
        }
        // Icon and text are centred as one block of their two sizes; the gap between them hangs
        // over on the far side, so the near margin is the gap (within a pixel of rounding) wider.
        const RECT content{std::min(image.left, text.left), std::min(image.top, text.top),
                           std::max(image.right, text.right), std::max(image.bottom, text.bottom)};
        const bool sideways = layout == FXDrawLayout::Left || layout == FXDrawLayout::Right;
        const int nearMargin = sideways ? content.left - caption.left : content.top - caption.top;
        const int farMargin = sideways ? caption.right - content.right : caption.bottom - content.bottom;
        EXPECT_NEAR(nearMargin - farMargin, 5, 1);
        if (sideways)
            EXPECT_LE(std::abs((image.top - caption.top) - (caption.bottom - image.bottom)), 1);
        else
            EXPECT_LE(std::abs((image.left - caption.left) - (caption.right - image.right)), 1);
    }
    const TScreenImage picture = PictureOf(button);
    EXPECT_GT(picture.CountOtherThan(button->ButtonColors()->BackgroundNone(), button->ImageArea(), 40), 10);
}

// A button narrower than its own margins leaves no width for the caption: the icon above the text
// still gets finite places (the line count would otherwise divide by that width).
TEST_F(ButtonFixture, AnIconAboveTheCaptionOfAButtonWithNoRoomStaysInPlace)
{
    for (int width : {16, 12, 2}) {
        SCOPED_TRACE(width);
        FXButton* button = MakeButton(Bounds(10, 10, width, 120));
        button->Image()->SetIconType(Lumo::Classes::FXIconType::SegoeIcon);
        button->Image()->SetSelectSegoe(L"\uE734");
        button->SetImageLayout(FXDrawLayout::Top);
        ShowFormOnScreen();
        button->Buffer()->Font()->Assign(button->Font());
        const int lineHeight = button->Buffer()->TextHeight(L"ABC...");
        const RECT caption = button->CaptionArea();
        const RECT text = button->TextArea();
        const RECT image = button->ImageArea();
        EXPECT_LE(caption.right - caption.left, 0);
        EXPECT_EQ(text.bottom - text.top, lineHeight); // one line
        EXPECT_GE(image.top, caption.top);
        EXPECT_EQ(text.top - image.bottom, 5);
        EXPECT_LE(text.bottom, caption.bottom);
        delete button;
    }
}

// ---- clicks ----------------------------------------------------------------------------------------

TEST_F(ButtonFixture, GetCheckedTagAnswersTheFirstCheckedSibling)
{
    std::vector<FXButton*> group;
    for (int i = 0; i < 3; ++i) {
        group.push_back(MakeButton(Bounds(10, 10 + 40 * i, 100, 35)));
        group.back()->SetButtonKind(FXButtonKind::Toggle);
        group.back()->SetTag(i + 1);
    }
    struct TCase {
        std::vector<bool> Checked;
        int Expected;
    };
    for (const TCase& c : {TCase{{false, false, false}, 3}, TCase{{false, true, false}, 2},
                           TCase{{false, true, true}, 2}, TCase{{true, false, true}, 1}}) {
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->SetChecked(c.Checked[i]);
        EXPECT_EQ(group[2]->GetCheckedTag(), c.Expected) << testing::PrintToString(c.Checked);
    }
    auto* loose = new FXButton(nullptr);
    loose->SetTag(7);
    EXPECT_EQ(loose->GetCheckedTag(), 7);
    delete loose;
}

TEST_F(ButtonFixture, AClickTogglesAToggleButtonAndRecolorsIt)
{
    FXButton* toggle = MakeButton();
    toggle->SetAnimation(false);
    toggle->SetButtonKind(FXButtonKind::Toggle);
    int checks = 0;
    toggle->SetOnCheck([&](Cl::Classes::TObject*) { ++checks; });
    ShowFormOnScreen();
    PostClick(toggle->Handle(), FillPoint);
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(Clicks, 1);
    EXPECT_EQ(toggle->ButtonColors()->BackgroundNone(), 0xD47800);

    // Without the automatic check the event still comes, the state stays.
    toggle->SetAutomaticCheck(false);
    PostClick(toggle->Handle(), FillPoint);
    EXPECT_TRUE(toggle->Checked());
    EXPECT_EQ(checks, 2);
}

TEST_F(ButtonFixture, AClickOnADisabledButtonDoesNothing)
{
    FXButton* toggle = MakeButton();
    toggle->SetButtonKind(FXButtonKind::Toggle);
    toggle->SetEnabled(false);
    ShowFormOnScreen();
    ASSERT_TRUE(SyntheticInput::Click(toggle->Handle(), FillPoint));
    MessagePump::ServeFor(300);
    EXPECT_EQ(Clicks, 0);
    EXPECT_FALSE(toggle->Checked());
    EXPECT_EQ(toggle->InteractionState(), FXControlState::None);
}

TEST_F(ButtonFixture, EnterAndSpacePressAndClickAFocusedButton)
{
    FXButton* button = MakeButton();
    button->SetAnimation(false);
    ShowFormOnScreen();
    ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
    button->SetFocus();
    ASSERT_TRUE(ServeUntil([&] { return button->Focused(); }));

    int expected = 0;
    for (WORD key : {WORD{VK_RETURN}, WORD{VK_SPACE}}) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(SyntheticInput::KeyDown(key));
        EXPECT_TRUE(ServeUntil([&] { return button->InteractionState() == FXControlState::Press; }));
        EXPECT_EQ(FillOf(button), 0xFFFFFF); // the pressed colour
        EXPECT_TRUE(ServeUntil([&] { return Clicks == expected + 1; }));
        ASSERT_TRUE(SyntheticInput::KeyUp(key));
        EXPECT_TRUE(ServeUntil([&] { return button->InteractionState() == FXControlState::None; }));
        ++expected;
    }
    MessagePump::ServeFor(10);
    EXPECT_EQ(Clicks, 2);
}

// The pointer moves the button through its states on the screen, light and dark; the click comes
// with the release.
TEST_F(ButtonFixture, ThePointerDrivesTheStatesOnTheScreen)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UseTheme(dark);
        Clicks = 0;
        FXButton* button = MakeButton();
        button->SetButtonKind(FXButtonKind::Accent);
        button->SetText(L"Uninstall");
        ShowFormOnScreen();
        const POINT at = ControlTests::OnScreen(button, FillPoint.x, FillPoint.y);
        const TColor none = 0xD47800;
        const TColor hover = dark ? 0xCA6E00 : 0xDE820A;
        const TColor press = dark ? 0xC56900 : 0xE3870F;
        std::vector<TScreenImage> shots;
        auto shows = [&](TColor color) {
            return ServeUntil([&] { return ControlTests::ScreenPixel(at.x, at.y) == color; });
        };
        SyntheticInput::MoveTo(Form->Handle(), POINT{300, 250});
        EXPECT_TRUE(shows(none));
        shots.push_back(ScreenCapture::CaptureClient(button->Handle()));
        ASSERT_TRUE(SyntheticInput::MoveTo(button->Handle(), FillPoint));
        EXPECT_TRUE(shows(hover));
        shots.push_back(ScreenCapture::CaptureClient(button->Handle()));
        ASSERT_TRUE(SyntheticInput::ButtonDown(button->Handle(), FillPoint));
        EXPECT_TRUE(shows(press));
        shots.push_back(ScreenCapture::CaptureClient(button->Handle()));
        EXPECT_EQ(Clicks, 0);
        ASSERT_TRUE(SyntheticInput::ButtonUp(button->Handle(), FillPoint));
        EXPECT_TRUE(shows(hover));
        EXPECT_EQ(Clicks, 1);
        button->SetEnabled(false);
        EXPECT_TRUE(shows(0x6E6E6E));
        shots.push_back(ScreenCapture::CaptureClient(button->Handle()));
        ScreenCapture::SaveScreenshot(SideBySide(shots), L"Button-accent-states-" + ThemeName(dark));
        delete button;
    }
}

TEST_F(ButtonFixture, TabShowsTheFocusLineOnTheScreen)
{
    for (bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        UseTheme(dark);
        FXButton* first = MakeButton(Bounds(20, 20, 140, 35));
        FXButton* second = MakeButton(Bounds(20, 80, 140, 35));
        ShowFormOnScreen();
        ASSERT_TRUE(SyntheticInput::BringToForeground(Form->Handle()));
        first->SetFocus();
        MessagePump::ServeFor(10);
        const TColor line = dark ? 0xFFFFFF : 0x1B1B1A;
        const POINT top = ControlTests::OnScreen(second, 70, 0);
        EXPECT_NE(ControlTests::ScreenPixel(top.x, top.y), line);
        PostMessageW(first->Handle(), WM_KEYDOWN, VK_TAB, 1);
        PostMessageW(first->Handle(), WM_KEYUP, VK_TAB, static_cast<LPARAM>(0xC0000001u));
        ASSERT_TRUE(ServeUntil([&] { return second->Focused(); }));
        const bool shown = ServeUntil([&] { return ControlTests::ScreenPixel(top.x, top.y) == line; }, 2000);
        const TScreenImage shot = ScreenCapture::CaptureClient(second->Handle());
        ScreenCapture::SaveScreenshot(shot, L"Button-focus-line-" + ThemeName(dark));
        EXPECT_TRUE(shown) << ScreenCapture::ColorText(shot.Pixel(70, 0)) << ScreenCapture::ColorText(shot.Pixel(70, 1))
                           << ScreenCapture::ColorText(shot.Pixel(70, 2));
        // A press of the mouse takes the line away again.
        ASSERT_TRUE(SyntheticInput::Click(second->Handle(), FillPoint));
        EXPECT_TRUE(ServeUntil([&] { return ControlTests::ScreenPixel(top.x, top.y) != line; }));
        delete first;
        delete second;
    }
}

// ---- repetition and the state flash on the stand-in clock --------------------------------------------

TEST_F(ButtonFixture, HoldingARepeatingButtonClicksAfter500MsThenEvery50)
{
    FXButton* button = MakeButton();
    button->SetAnimation(false);
    button->SetRepeatWhenPressed(true);
    ShowFormOnScreen();
    const HWND window = button->Handle();
    PostMove(window, FillPoint);
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(FillPoint.x, FillPoint.y));
    ASSERT_EQ(button->InteractionState(), FXControlState::Press);

    struct TStep {
        std::uint32_t Advance;
        int Clicks;
    };
    for (const TStep& step : {TStep{499, 0}, TStep{1, 1}, TStep{49, 1}, TStep{1, 2}, TStep{50, 3}, TStep{50, 4}}) {
        Advance(step.Advance);
        // The clicks that are due, then none beyond them.
        EXPECT_TRUE(ServeUntil([&] { return Clicks >= step.Clicks; })) << "after " << step.Advance;
        MessagePump::ServeFor(10);
        EXPECT_EQ(Clicks, step.Clicks) << "after " << step.Advance;
    }
    // The release ends the repetition and brings the class library's own click.
    SendMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(FillPoint.x, FillPoint.y));
    EXPECT_TRUE(ServeUntil([&] { return Clicks >= 5; }));
    MessagePump::ServeFor(10);
    EXPECT_EQ(Clicks, 5);
    Advance(500);
    MessagePump::ServeFor(10);
    EXPECT_EQ(Clicks, 5);

    // The pointer leaving while held ends it at the next tick.
    SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(FillPoint.x, FillPoint.y));
    Advance(500);
    EXPECT_EQ(Clicks, 6);
    button->SetInteractionState(FXControlState::Hover);
    Advance(50);
    EXPECT_EQ(Clicks, 7);
    Advance(50);
    Advance(50);
    EXPECT_EQ(Clicks, 7);
}

// A click flashes the state caption for the duration; a click meanwhile makes it last from then.
// With duration 0 each click switches between the captions.
TEST_F(ButtonFixture, AutoStateToggleFlashesTheStateCaption)
{
    FXButton* button = MakeButton(Bounds(10, 10, 200, 35));
    button->SetAnimation(false);
    button->SetText(L"Go");
    button->SetStateText(L"Success, done");
    button->SetAutoStateToggle(true);
    ShowFormOnScreen();
    const TColor fill = button->ButtonColors()->BackgroundNone();
    auto inkWidth = [&] {
        const RECT ink = PictureOf(button).InkBounds(fill, button->TextArea(), 60);
        return ink.right - ink.left;
    };
    const int plainWidth = inkWidth();
    std::vector<TScreenImage> shots{PictureOf(button)};

    struct TStep {
        bool Click;
        std::uint32_t Advance;
        bool Shown;
    };
    const TStep steps[] = {{true, 0, true},    {false, 999, true}, {true, 0, true},
                           {false, 999, true}, {false, 1, false},  {false, 2000, false}};
    for (const TStep& step : steps) {
        if (step.Click)
            PostClick(button->Handle(), FillPoint);
        Advance(step.Advance);
        EXPECT_EQ(button->StateEnabled(), step.Shown);
        if (step.Shown)
            shots.push_back(PictureOf(button));
        EXPECT_EQ(inkWidth() > plainWidth, step.Shown);
    }
    ScreenCapture::SaveScreenshot(SideBySide(shots), L"Button-state-flash");

    button->SetStateDuration(0);
    for (bool shown : {true, false, true}) {
        PostClick(button->Handle(), FillPoint);
        Advance(5000);
        EXPECT_EQ(button->StateEnabled(), shown);
    }
}

// While the state shows, its icon takes the image's place; an icon-font glyph takes the caption's
// colour.
TEST_F(ButtonFixture, TheStateShowsItsOwnIcon)
{
    FXButton* button = MakeButton(Bounds(10, 10, 200, 40));
    button->SetAnimation(false);
    button->SetButtonKind(FXButtonKind::Accent);
    button->Image()->SetIconType(Lumo::Classes::FXIconType::SegoeIcon);
    button->Image()->SetSelectSegoe(L"\uE734");
    button->StateImage()->SetIconType(Lumo::Classes::FXIconType::SegoeIcon);
    button->StateImage()->SetSelectSegoe(L"\uE73E");
    button->SetStateText(L"Done");
    ShowFormOnScreen();
    const TColor caption = button->ButtonColors()->ForeGroundNone();
    const TScreenImage plain = PictureOf(button).Crop(button->ImageArea());
    EXPECT_GT(plain.CountColor(caption, 40), 10);

    button->SetStateEnabled(true);
    const TScreenImage state = PictureOf(button).Crop(button->ImageArea());
    EXPECT_GT(state.CountColor(caption, 40), 10);
    EXPECT_FALSE(state == plain);
    ScreenCapture::SaveScreenshot(SideBySide({PictureOf(button)}), L"Button-state-icon");
    button->SetStateEnabled(false);
    EXPECT_TRUE(PictureOf(button).Crop(button->ImageArea()) == plain);
}

// ---- the form --------------------------------------------------------------------------------------

// A button on a modal form sets its modal result on a click (0 too, which keeps the form open),
// unless OnBeforeModalResult says no; the Cancel button then closes it.
TEST_F(ButtonFixture, ClicksSetTheModalResultOfTheForm)
{
    struct TCase {
        Cl::Forms::TModalResult Result;
        bool Veto;
        Cl::Forms::TModalResult SeenAfterFirstClick;
    };
    for (const TCase& c :
         {TCase{Cl::Forms::mrOk, false, Cl::Forms::mrOk}, TCase{Cl::Forms::mrOk, true, Cl::Forms::mrNone},
          TCase{Cl::Forms::mrNone, false, Cl::Forms::mrNone}}) {
        SCOPED_TRACE(testing::Message() << c.Result << (c.Veto ? " vetoed" : ""));
        auto* form = new Cl::Forms::TForm(nullptr);
        form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        form->SetPosition(Cl::Forms::TPosition::poDesigned);
        form->SetBounds(0, 0, 400, 200);
        auto* action = new FXButton(form);
        action->SetParent(form);
        action->SetBounds(10, 10, 140, 35);
        action->SetDefault(true);
        action->SetModalResult(c.Result);
        if (c.Veto)
            action->SetOnBeforeModalResult([](Cl::Classes::TObject*, bool& SendModal) { SendModal = false; });
        Cl::Forms::TModalResult seen = -1;
        action->OnClick = [&](Cl::Classes::TObject*) { seen = form->ModalResult(); };
        auto* cancel = new FXButton(form);
        cancel->SetParent(form);
        cancel->SetBounds(10, 60, 140, 35);
        cancel->SetCancel(true);
        cancel->SetModalResult(Cl::Forms::mrCancel);
        EXPECT_TRUE(action->Default());
        EXPECT_TRUE(cancel->Cancel());

        // The clicks wait in the queue until the modal loop serves them.
        form->HandleNeeded();
        for (FXButton* button : {action, cancel}) {
            const HWND window = button->Handle();
            PostMessageW(window, WM_MOUSEMOVE, 0, MAKELPARAM(20, 20));
            PostMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 20));
            PostMessageW(window, WM_LBUTTONUP, 0, MAKELPARAM(20, 20));
        }
        const Cl::Forms::TModalResult result = form->ShowModal();
        EXPECT_EQ(seen, c.SeenAfterFirstClick);
        EXPECT_EQ(result, c.Result == Cl::Forms::mrOk && !c.Veto ? Cl::Forms::mrOk : Cl::Forms::mrCancel);
        delete form;
    }
}

TEST_F(ButtonFixture, ScalingWidensTheLinesAndTheMargin)
{
    FXButton* button = MakeButton();
    button->SetMargin(3);
    ShowFormOnScreen();
    button->ChangeScale(3, 2, false);
    EXPECT_DOUBLE_EQ(button->LineWidth(), 4.5);
    EXPECT_EQ(button->Margin(), 4); // 4.5 rounds to even
    EXPECT_DOUBLE_EQ(button->BorderWidth(), 1.5);
}

// Light and dark rows of every kind, for a person to look at.
TEST_F(ButtonFixture, KindsScreenshot)
{
    for (bool dark : {false, true}) {
        UseTheme(dark);
        std::vector<TScreenImage> shots;
        int i = 0;
        for (FXButtonKind kind :
             {FXButtonKind::Normal, FXButtonKind::Accent, FXButtonKind::Toggle, FXButtonKind::FlatToggle,
              FXButtonKind::Dropdown, FXButtonKind::Link, FXButtonKind::Flat}) {
            FXButton* button = MakeButton(Bounds(10 + (i % 2) * 190, 10 + (i / 2) * 45, 180, 35));
            button->SetButtonKind(kind);
            button->SetChecked(kind == FXButtonKind::FlatToggle);
            button->SetText(Cl::TypInfo::GetEnumName(Lumo::Types::FXButtonKindInfo(), static_cast<int>(kind)));
            ++i;
        }
        ShowFormOnScreen();
        const TScreenImage screen = ScreenCapture::CaptureClientWhen(
            Form->Handle(), [](const TScreenImage&) { return true; }, 200);
        EXPECT_FALSE(screen.Empty());
        ScreenCapture::SaveScreenshot(screen, L"Button-kinds-" + ThemeName(dark));
        while (Form->ControlCount() > 0)
            delete Form->Controls(0);
    }
}

TEST(ButtonRegistration, FormDescriptionsCreateButtonsAndSetTheirProperties)
{
    Lumo::Button::RegisterClasses();
    const Cl::TypInfo::TClassInfo* info = Cl::TypInfo::FindClass(L"FXButton");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsCreatable());
    // Default and Cancel are kept and streamed; only non-default values are written.
    for (const wchar_t* name : {L"Default", L"Cancel", L"StateEnabled", L"RepeatWhenPressed"}) {
        const Cl::TypInfo::TPropInfo* prop = info->FindProperty(name);
        ASSERT_NE(prop, nullptr);
        ASSERT_TRUE(prop->Default.has_value());
        EXPECT_EQ(std::get<bool>(*prop->Default), false);
    }
    EXPECT_EQ(std::get<std::int32_t>(*info->FindProperty(L"StateDuration")->Default), 1000);
}

// ---- the screen's dpi --------------------------------------------------------------------------------

class ButtonDpiTest : public ButtonFixture, public testing::WithParamInterface<UINT> {};

// A form designed at 96 dpi and shown at 144 scales its button: the size, the lines and the
// margin, and with them the caption area's inset (line width rounded, margin, 5).
TEST_P(ButtonDpiTest, TheButtonScalesWithTheScreen)
{
    ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
    FXButton* button = MakeButton(Bounds(20, 20, 140, 35));
    button->SetAnimation(false);
    button->SetMargin(2);
    ShowFormOnScreen();
    const double scale = GetParam() / 96.0;
    EXPECT_EQ(button->Width(), ScreenDpi::Scaled(140));
    EXPECT_DOUBLE_EQ(button->LineWidth(), 3 * scale);
    EXPECT_DOUBLE_EQ(button->BorderWidth(), scale);
    EXPECT_EQ(button->Margin(), static_cast<int>(Cl::Math::Round(2 * scale)));
    const int inset = static_cast<int>(Cl::Math::Round(3 * scale)) + button->Margin() + 5;
    EXPECT_EQ(button->CaptionArea().left, inset);
    EXPECT_EQ(button->CaptionArea().top, inset);
    const POINT fill{ScreenDpi::Scaled(FillPoint.x), ScreenDpi::Scaled(FillPoint.y)};
    EXPECT_EQ(ControlTests::PixelOf(button->FrontBuffer(), fill.x, fill.y), 0xFFFFFF);
    const POINT at = ControlTests::OnScreen(button, fill.x, fill.y);
    EXPECT_TRUE(ServeUntil([&] { return ControlTests::ScreenPixel(at.x, at.y) == 0xFFFFFF; }));
    ScreenCapture::SaveScreenshot(ScreenCapture::CaptureClient(button->Handle()),
                                  L"Button-dpi-" + std::to_wstring(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Dpi96, ButtonDpiTest, testing::Values(96u));
INSTANTIATE_TEST_SUITE_P(Dpi144, ButtonDpiTest, testing::Values(144u));
