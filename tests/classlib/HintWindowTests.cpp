// Hints on the screen: the pointer resting on a control with ShowHint brings its hint after the
// hint pause, in the application's hint window class, and it goes after the hide time or when the
// pointer leaves; ParentShowHint follows the parent.
#include "Cl.Forms.h"
#include "Cl.HintWindow.h"

#include "MessagePump.h"
#include "ScreenCapture.h"
#include "ScreenLock.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

using namespace Cl::HintWindow;
using Cl::Forms::Application;
using Cl::Forms::TForm;
using ScreenCapture::ColorNear;

namespace {

constexpr COLORREF FormColor = RGB(236, 236, 236);
// Both set by the red hint window and looked for on the screen, so the two uses have to stay the
// same.
constexpr COLORREF RedHint = RGB(220, 20, 20);

class TBlock : public Cl::Controls::TCustomControl {
public:
    explicit TBlock(Cl::Classes::TComponent* AOwner) : TCustomControl(AOwner) {}

protected:
    void Paint() override
    {
        Canvas()->Brush()->SetColor(Cl::Graphics::MakeColor(120, 120, 120));
        Canvas()->FillRect(GetClientRect());
    }
};

// A hint window of another class: red, and wider than the text by 40 pixels.
class TRedHintWindow : public THintWindow {
public:
    explicit TRedHintWindow(Cl::Classes::TComponent* AOwner) : THintWindow(AOwner) { SetColor(RedHint); }
    // The description is built on the first call and kept, so its address stays the same; the
    // tests tell classes apart by that address. SetHintWindowClass is given nothing but this
    // description, so the hint window has to be made from it.
    static const Cl::TypInfo::TClassInfo& StaticClassInfo()
    {
        static const Cl::TypInfo::TClassInfo info =
            Cl::TypInfo::TClassInfoBuilder<TRedHintWindow>(L"TRedHintWindow", &THintWindow::StaticClassInfo())
                .Creatable()
                .Build();
        return info;
    }
    const Cl::TypInfo::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
    TRect CalcHintRect(int MaxWidth, const std::wstring& AHint, void* AData) override
    {
        TRect rect = THintWindow::CalcHintRect(MaxWidth, AHint, AData);
        rect.right += 40;
        return rect;
    }
};

// Gives each test a shown form with one hinted block and the pointer parked away from it. The form
// is borderless at (120, 420), 300 by 200, and the block covers x 20 to 120 and y 20 to 80 in it:
// (60, 50) is on the block, (250, 150) is on the bare form.
class HintWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(FLock.Held());
        Cl::Forms::InitApplication();
        // The first test checks its measured times against these two values, 300 and 1500, so
        // change them together.
        Application->SetHintPause(300);
        Application->SetHintHidePause(1500);
        Application->SetHintWindowClass(THintWindow::StaticClassInfo());
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(Cl::Forms::TPosition::poDesigned);
        Form->SetBorderStyle(Cl::Forms::TFormBorderStyle::bsNone);
        Form->SetBounds(120, 420, 300, 200);
        Form->SetColor(FormColor);
        Block = new TBlock(Form.get());
        Block->SetBounds(20, 20, 100, 60);
        Block->SetHint(L"Removes the program|Removes the program and its data");
        Block->SetShowHint(true);
        Block->SetParent(Form.get());
        Form->Show();
        // On top of other windows, as the pointer must meet the form and not something lying over
        // it.
        SetWindowPos(Form->Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // The pointer may start anywhere, even over the block. It is moved to the bare form, and
        // the wait ends when no control is tracked for hints, so that entering the block is a
        // fresh entry in each test.
        SyntheticInput::MoveTo(Form->Handle(), POINT{250, 150});
        MessagePump::ServeUntil([] { return Application->Hints()->HintControl() == nullptr; });
    }
    void TearDown() override
    {
        // A pending or visible hint goes first, while the control it belongs to still exists.
        Application->CancelHint();
        Form.reset();
        // Application outlives the fixture, so these two pauses and the window class would
        // otherwise carry over into later tests.
        Application->SetHintPause(500);
        Application->SetHintHidePause(2500);
        Application->SetHintWindowClass(THintWindow::StaticClassInfo());
        MessagePump::PumpPending();
    }

    static THintWindow* Shown() { return Application->Hints()->ActiveHintWindow(); }

    // Declared before the form, so it is taken first and released last: the screen stays held for
    // as long as a form can be on it.
    ScreenLock::TScreenLock FLock;
    std::unique_ptr<TForm> Form;
    TBlock* Block = nullptr;
};

TEST_F(HintWindowTest, TheHintShowsAfterThePauseAndHidesAfterTheHideTime)
{
    SyntheticInput::MoveTo(Form->Handle(), POINT{60, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return Application->Hints()->HintControl() == Block; }));
    // Taken once the wait has noticed the block, which is a little after the pointer arrived, so
    // the measured pause can come out short. The 20 added below covers it: 285 measured gives 305
    // and passes, 270 gives 290 and fails.
    const ULONGLONG entered = GetTickCount64();
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    const ULONGLONG shown = GetTickCount64();
    // Never before the pause (a timer fires no earlier than asked, give or take its tick).
    EXPECT_GE(shown - entered + 20, 300u);

    THintWindow* window = Shown();
    EXPECT_EQ(window->Caption(), L"Removes the program") << "the short part";
    EXPECT_EQ(&window->ClassInfo(), &THintWindow::StaticClassInfo());
    RECT bounds;
    GetWindowRect(window->Handle(), &bounds);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_GT(bounds.top, cursor.y) << "below the pointer";
    EXPECT_GE(bounds.left, cursor.x - 1);
    const auto image = ScreenCapture::CaptureScreen(bounds);
    ScreenCapture::SaveScreenshot(image, L"HintWindow");
    const COLORREF background = Cl::Graphics::ColorToRGB(Cl::Graphics::clInfoBk);
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() - 3, image.Height() / 2), background));
    // Looks only at the inside, two pixels in from each edge, so that a frame cannot pass for
    // text.
    EXPECT_GT(image.CountOtherThan(background, RECT{2, 2, image.Width() - 2, image.Height() - 2}, 40), 20)
        << "the text";

    // Gone after the hide time, and not back while the pointer stays on the control.
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() == nullptr; }));
    EXPECT_GE(GetTickCount64() - shown + 20, 1500u);
    MessagePump::ServeFor(700);
    EXPECT_EQ(Shown(), nullptr);
}

// Needs no window or pointer, so it runs without the fixture. The cut is at the first bar: "a|b|c"
// gives "a" and "b|c", while a hint without a bar is both parts at once.
TEST(HintText, TheShortAndTheLongPartOfAHint)
{
    struct {
        const wchar_t* Hint;
        const wchar_t* Short;
        const wchar_t* Long;
    } const cases[] = {
        {L"Short|Long", L"Short", L"Long"},
        {L"Both", L"Both", L"Both"},
        {L"|Only long", L"", L"Only long"},
        {L"a|b|c", L"a", L"b|c"},
        {L"", L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GetShortHint(c.Hint), c.Short) << c.Hint;
        EXPECT_EQ(GetLongHint(c.Hint), c.Long) << c.Hint;
    }
}

TEST_F(HintWindowTest, FromOneHintStraightToTheNextControlsTheShortPauseApplies)
{
    auto* second = new TBlock(Form.get());
    // Starts at x 120, right where the first block ends, so there is no bare form between them for
    // the pointer to rest on.
    second->SetBounds(120, 20, 100, 60);
    second->SetHint(L"Second");
    second->SetShowHint(true);
    second->SetParent(Form.get());
    Application->SetHintHidePause(60000);
    SyntheticInput::MoveTo(Form->Handle(), POINT{60, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    // A pause far longer than the wait below: only the short one can bring the next hint.
    Application->SetHintPause(60000);
    Application->SetHintShortPause(50);
    SyntheticInput::MoveTo(Form->Handle(), POINT{160, 50});
    // The caption is checked too, because the first hint may still be up when the wait begins.
    EXPECT_TRUE(MessagePump::ServeUntil([&] { return Shown() != nullptr && Shown()->Caption() == L"Second"; }, 20000));
    EXPECT_EQ(Application->Hints()->HintControl(), second);
}

TEST_F(HintWindowTest, LeavingTheControlHidesTheHintAtOnce)
{
    Application->SetHintHidePause(60000);
    SyntheticInput::MoveTo(Form->Handle(), POINT{60, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    SyntheticInput::MoveTo(Form->Handle(), POINT{250, 150});
    EXPECT_TRUE(MessagePump::ServeUntil([] { return Shown() == nullptr; }));
    EXPECT_EQ(Application->Hints()->HintControl(), nullptr);
    // Leaving the application's windows altogether does it as well.
    SyntheticInput::MoveTo(Form->Handle(), POINT{60, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    SyntheticInput::MoveTo(Form->Handle(), POINT{-60, 50});
    EXPECT_TRUE(MessagePump::ServeUntil([] { return Shown() == nullptr; }));
}

TEST_F(HintWindowTest, AChildWithParentShowHintFollowsItsParentAndTakesItsHint)
{
    // Given neither a hint nor ShowHint, so both have to come from the form.
    auto* child = new TBlock(Form.get());
    child->SetBounds(150, 20, 100, 60);
    child->SetParent(Form.get());
    Form->SetHint(L"The form's hint");
    EXPECT_TRUE(child->ParentShowHint());
    EXPECT_FALSE(child->ShowHint());
    SyntheticInput::MoveTo(Form->Handle(), POINT{200, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return Application->Hints()->HintControl() == nullptr; }));
    MessagePump::ServeFor(900);
    EXPECT_EQ(Shown(), nullptr) << "the parent shows no hints";

    Form->SetShowHint(true);
    EXPECT_TRUE(child->ShowHint()) << "the child follows its parent's setting";
    EXPECT_TRUE(child->ParentShowHint());
    SyntheticInput::MoveTo(Form->Handle(), POINT{205, 55});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    EXPECT_EQ(Application->Hints()->HintControl(), child);
    EXPECT_EQ(Shown()->Caption(), L"The form's hint");
    // ShowHint set on the child itself wins.
    child->SetShowHint(false);
    EXPECT_FALSE(child->ParentShowHint());
    SyntheticInput::MoveTo(Form->Handle(), POINT{250, 150});
    // The form shows hints itself now, so the bare form is tracked. Back on the child the tracked
    // control must become null and not fall through to the form.
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return Application->Hints()->HintControl() == Form.get(); }));
    SyntheticInput::MoveTo(Form->Handle(), POINT{200, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Application->Hints()->HintControl() == nullptr; }));
    MessagePump::ServeFor(900);
    EXPECT_EQ(Shown(), nullptr) << "the child shows no hints of its own";
}

TEST_F(HintWindowTest, TheHintShowsInTheApplicationsHintWindowClass)
{
    Application->SetHintWindowClass(TRedHintWindow::StaticClassInfo());
    // A form is no hint window, so it is refused, and the class set just before stays in force, as
    // the cast below shows.
    EXPECT_THROW(Application->SetHintWindowClass(TForm::StaticClassInfo()), Cl::SysUtils::EInvalidOperation);
    SyntheticInput::MoveTo(Form->Handle(), POINT{60, 50});
    ASSERT_TRUE(MessagePump::ServeUntil([] { return Shown() != nullptr; }));
    auto* red = dynamic_cast<TRedHintWindow*>(Shown());
    ASSERT_NE(red, nullptr);
    RECT bounds;
    GetWindowRect(red->Handle(), &bounds);
    const TRect calculated = red->CalcHintRect(10000, L"Removes the program", nullptr);
    EXPECT_EQ(bounds.right - bounds.left, calculated.right - calculated.left);
    const auto image = ScreenCapture::CaptureScreen(bounds);
    // Five pixels from the right edge lies within the 40 that CalcHintRect adds, so red here shows
    // both the colour and the extra width.
    EXPECT_TRUE(ColorNear(image.Pixel(image.Width() - 5, image.Height() / 2), RedHint));
    // A click hides it, and it stays hidden on the same control.
    SyntheticInput::Click(Form->Handle(), POINT{62, 52});
    EXPECT_TRUE(MessagePump::ServeUntil([] { return Shown() == nullptr; }));
}

} // namespace
