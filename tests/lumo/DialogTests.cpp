// The framework's message dialogs on the screen: sized to their text, buttons placed by their
// alignment, centred on the parent that the smoke overlay dims meanwhile, pressed with the mouse and
// the keyboard; and the application error dialog for an error raised in a timer handler.
#include "Cl.Clipbrd.h"
#include "Cl.ExtCtrls.h"
#include "Cl.Handles.h"
#include "Lumo.Button.h"
#include "Lumo.Dialogs.h"
#include "Lumo.Graphics.h"
#include "Lumo.Panels.h"
#include "Lumo.StandardIcons.h"
#include "Lumo.TextBox.h"

#include "FormTestSupport.h"
#include "Scratch.h"
#include "ScreenDpi.h"
#include "SyntheticInput.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace FormTests;
using Lumo::Button::FXButton;
using Lumo::Dialogs::FXDialogComponentForm;
using Lumo::Dialogs::FXDialogKind;
using Lumo::Dialogs::FXIconDialog;
using Lumo::Dialogs::FXModalDialog;
using Lumo::Dialogs::TMsgDlgBtn;
using Lumo::Dialogs::TMsgDlgButtons;
using Lumo::ThemeManager::ThemeManager;
using Lumo::Types::FXButtonKind;
using Lumo::Types::FXLayout;
using ScreenCapture::SaveScreenshot;

namespace {

// The dialog's buttons as they stand, left to right.
std::vector<FXButton*> ButtonsLeftToRight(FXDialogComponentForm* Form)
{
    std::vector<FXButton*> buttons;
    // The form owns other components besides its buttons, such as the text boxes and the icon.
    // dynamic_cast gives null for those, so they drop out here.
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* button = dynamic_cast<FXButton*>(Form->Components(i)))
            buttons.push_back(button);
    // Sorted by position and not by component order, so the tests compare the row as it is seen.
    // Two buttons with the same Left would come in no defined order.
    std::sort(buttons.begin(), buttons.end(), [](FXButton* a, FXButton* b) { return a->Left() < b->Left(); });
    return buttons;
}

// Keeps the order of Buttons, so together with ButtonsLeftToRight it gives the labels as one reads
// the row.
std::vector<std::wstring> Texts(const std::vector<FXButton*>& Buttons)
{
    std::vector<std::wstring> texts;
    for (FXButton* button : Buttons)
        texts.push_back(button->Text());
    return texts;
}

// Gives the controls in component order and doesn't sort them. Callers index the result: in a
// dialog with a title, text box 0 is the title and text box 1 the text.
template <class T> std::vector<T*> ControlsOf(FXDialogComponentForm* Form)
{
    std::vector<T*> found;
    for (int i = 0; i < Form->ComponentCount(); ++i)
        if (auto* control = dynamic_cast<T*>(Form->Components(i)))
            found.push_back(control);
    return found;
}

// Matches the whole label, upper and lower case included, and gives nullptr when no button carries
// it. Callers that use the result at once need the label to exist; the halt test uses nullptr to
// tell one dialog from the next.
FXButton* ButtonNamed(FXDialogComponentForm* Form, const std::wstring& Text)
{
    for (FXButton* button : ButtonsLeftToRight(Form))
        if (button->Text() == Text)
            return button;
    return nullptr;
}

// The dialog window of this thread that is on the screen now.
FXDialogComponentForm* ShownDialog()
{
    // Searches from the end of the screen's list, so of several shown dialogs the one listed last
    // wins. HandleAllocated is asked before Handle, so the handle is read only from a form that
    // already has a window.
    for (int i = Cl::Forms::Screen->FormCount() - 1; i >= 0; --i)
        if (auto* form = dynamic_cast<FXDialogComponentForm*>(Cl::Forms::Screen->Forms(i)))
            if (form->Visible() && form->HandleAllocated() && IsWindowVisible(form->Handle()))
                return form;
    return nullptr;
}

// Whatever a test leaves open closes after a while, so no failure waits forever in a modal loop.
class TDialogGuard {
public:
    // The modal loop that a stuck test waits in also serves this timer, which is how the handler
    // gets to run there. The 20 seconds count from the guard's construction and not from the
    // showing of a dialog, so a test that opens several in a row shares them. The handler leaves
    // the timer on, so a later dialog is cancelled at a later tick.
    TDialogGuard()
    {
        FTimer.SetInterval(20000);
        FTimer.SetOnTimer([](Cl::Classes::TObject*) {
            if (FXDialogComponentForm* form = ShownDialog())
                form->SetModalResult(Cl::Forms::mrCancel);
        });
        FTimer.SetEnabled(true);
    }

private:
    Cl::ExtCtrls::TTimer FTimer{nullptr};
};

// True once the dialog has stood still for a tick, so a click lands where its button is.
std::function<bool()> WhenSettled(FXDialogComponentForm*& Form)
{
    // Shared, because a std::function can be copied and the copies must compare against the same
    // last position. It starts as an all-zero rectangle, which no laid-out window matches, so the
    // first call answers false.
    auto last = std::make_shared<RECT>();
    return [&Form, last] {
        RECT now{};
        GetWindowRect(Form->Handle(), &now);
        // Compares with the call before. A window seen at A, B, B answers false, false, true: it
        // has settled once two calls in a row find the same rectangle.
        const bool settled = EqualRect(&now, last.get()) != FALSE;
        *last = now;
        return settled;
    };
}

// The first step of a script: it is asked again until a dialog is there, and then fills the
// caller's variable. Form is held by reference because it is still null when the script is put
// together; the later steps read the same variable, so it must outlive the script.
std::function<bool()> WhenShown(FXDialogComponentForm*& Form)
{
    return [&Form] {
        Form = ShownDialog();
        return Form != nullptr;
    };
}

// Holds what a dialog test needs around it: the screen for itself, the form environment and the
// guard against a dialog that stays open.
class DialogScreenTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running. The pixel values expected
        // below, such as a spacing of 10 or a button width of 110, hold only at the DPI checked
        // here.
        ASSERT_TRUE(ScreenDpi::RunsAtTestDpi());
        ASSERT_TRUE(FLock.Held());
    }
    // Members are built from top to bottom and destroyed in reverse. The lock therefore comes
    // first and goes last, and the guard's timer is gone before the environment is.
    ScreenLock::TScreenLock FLock;
    FormEnvironment FEnvironment;
    TDialogGuard FGuard;
};

} // namespace

// ---- buttons --------------------------------------------------------------------------------------------

struct TPlacementCase {
    const char* Name;
    TMsgDlgButtons Buttons;
    // The labels expected on the screen, which is the reverse of the order in Buttons.
    std::vector<std::wstring> LeftToRight;
    const wchar_t* Highlighted; // empty: none
    // The label of the button that the script clicks; it must be one of LeftToRight.
    const wchar_t* Press;
    // What Execute must return after that click.
    Cl::Forms::TModalResult Result;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// TPlacementCase. Without it a failure would print the parameter as raw bytes.
void PrintTo(const TPlacementCase& Case, std::ostream* Stream)
{
    *Stream << Case.Name;
}

// WithParamInterface adds only the parameter. testing::TestWithParam would bring in a second
// testing::Test beside the one that DialogScreenTest already derives from.
class DialogButtons : public DialogScreenTest, public testing::WithParamInterface<TPlacementCase> {};

TEST_P(DialogButtons, StandardButtonsStandAtTheRightInTheirOrderAndAnswerTheirResult)
{
    const TPlacementCase& c = GetParam();
    // Execute blocks until the dialog closes, so the script has to be ready before it and does its
    // work from inside the modal loop. Whatever the checks need is copied into locals there, since
    // the form no longer exists once Execute has returned.
    FXModalDialog dialog;
    dialog.SetTitle(L"Placement");
    dialog.SetText(L"Which one?");
    dialog.SetButtons(c.Buttons);
    std::vector<std::wstring> texts, highlighted;
    int rightGap = -1;
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), Step([&] {
                             const auto buttons = ButtonsLeftToRight(form);
                             texts = Texts(buttons);
                             // The accent colour is what marks a button as highlighted. All of
                             // them are collected, so a second highlighted button would fail the
                             // comparison too.
                             for (FXButton* button : buttons)
                                 if (button->ButtonKind() == FXButtonKind::Accent)
                                     highlighted.push_back(button->Text());
                             rightGap = form->ClientWidth() - buttons.back()->BoundsRect().right;
                             // Comes last in the step because the click ends the dialog, and the
                             // positions must have been read by then.
                             ButtonNamed(form, c.Press)->Click();
                         })});
    EXPECT_EQ(dialog.Execute(), c.Result);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(texts, c.LeftToRight);
    // An empty Highlighted has the terminator as its first character, so the expected list is
    // empty; otherwise it holds that one label.
    EXPECT_EQ(highlighted, *c.Highlighted ? std::vector<std::wstring>{c.Highlighted} : std::vector<std::wstring>{});
    // The rightmost button keeps the spacing from the edge.
    EXPECT_EQ(rightGap, 10);
    EXPECT_EQ(dialog.Form(), nullptr) << "the window is freed after the execution";
}

// The first button of a list stands at the far right: {Yes, No} reads No, Yes on the screen, and
// {Abort, Retry, Ignore} reads Ignore, Retry, Abort. The number at the end is the result of the
// pressed button, so No answers 7 and Ignore 5. The pair No and Cancel is the case in which
// nothing is highlighted. The lambda turns Name into a part of the test's name, so names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Dpi96, DialogButtons,
    testing::Values(TPlacementCase{"Ok", {TMsgDlgBtn::mbOK}, {L"Ok"}, L"Ok", L"Ok", 1},
                    TPlacementCase{"YesNo", {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}, {L"No", L"Yes"}, L"Yes", L"No", 7},
                    TPlacementCase{
                        "NoCancel", {TMsgDlgBtn::mbNo, TMsgDlgBtn::mbCancel}, {L"Cancel", L"No"}, L"", L"Cancel", 2},
                    TPlacementCase{"RetryAbortIgnore",
                                   {TMsgDlgBtn::mbAbort, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbIgnore},
                                   {L"Ignore", L"Retry", L"Abort"},
                                   L"Retry",
                                   L"Ignore",
                                   5},
                    TPlacementCase{"YesToAllClose",
                                   {TMsgDlgBtn::mbYesToAll, TMsgDlgBtn::mbClose},
                                   {L"Close", L"Yes to All"},
                                   L"Yes to All",
                                   L"Yes to All",
                                   14}),
    [](const testing::TestParamInfo<TPlacementCase>& info) { return std::string(info.param.Name); });

TEST_F(DialogScreenTest, AlignedAtTheBeginningTheListReadsLeftToRightAndCentredTheRowIsInTheMiddle)
{
    // A new dialog for each alignment, so nothing carries over from the first pass to the second.
    for (FXLayout alignment : {FXLayout::Beginning, FXLayout::Center}) {
        FXIconDialog dialog;
        dialog.SetKind(FXDialogKind::None);
        dialog.SetText(L"Three buttons");
        dialog.SetButtonAlignment(alignment);
        for (const wchar_t* text : {L"One", L"Two", L"Three"})
            dialog.AddButton(text, L"", false, 0);
        std::vector<std::wstring> texts;
        int leftGap = 0, rightGap = 0;
        FXDialogComponentForm* form = nullptr;
        TInputScript script({WhenShown(form), Step([&] {
                                 const auto buttons = ButtonsLeftToRight(form);
                                 texts = Texts(buttons);
                                 // The gaps are measured from the outermost buttons to the edges
                                 // of the client area, and before the click that closes the
                                 // dialog.
                                 leftGap = buttons.front()->Left();
                                 rightGap = form->ClientWidth() - buttons.back()->BoundsRect().right;
                                 ButtonNamed(form, L"Two")->Click();
                             })});
        // The buttons are added without results of their own, and the answer is the zero-based
        // place in the list. "Two" was added second and gives 1 in both alignments, although the
        // row is mirrored between them.
        EXPECT_EQ(dialog.Execute(), 1);
        ASSERT_TRUE(script.Done());
        if (alignment == FXLayout::Beginning) {
            EXPECT_EQ(texts, (std::vector<std::wstring>{L"One", L"Two", L"Three"}));
            EXPECT_EQ(leftGap, 10);
        } else {
            // Centring keeps the order of the right-aligned row, with the first of the list at the
            // right. Only Beginning turns it round.
            EXPECT_EQ(texts, (std::vector<std::wstring>{L"Three", L"Two", L"One"}));
            // The row counts as centred while the space on its left and on its right differs by no
            // more than 12 pixels.
            EXPECT_LE(std::abs(leftGap - rightGap), 12) << leftGap << " " << rightGap;
        }
    }
}

TEST_F(DialogScreenTest, DynamicSizingWidensOnlyButtonsWhoseTextNeedsIt)
{
    FXIconDialog dialog;
    dialog.SetButtonDynamicSizing(true);
    dialog.AddButton(L"Go", L"", true, 0);
    dialog.AddButton(L"A button with a rather long text on it", L"", false, 0);
    int shortWidth = 0, longWidth = 0;
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), Step([&] {
                             shortWidth = ButtonNamed(form, L"Go")->Width();
                             longWidth = ButtonNamed(form, L"A button with a rather long text on it")->Width();
                             // Closes the window without pressing a button, which is what makes
                             // Execute return -1 below.
                             form->Close();
                         })});
    EXPECT_EQ(dialog.Execute(), -1) << "closed without a button";
    ASSERT_TRUE(script.Done());
    // The short label keeps the plain button width of 110. Only the long one may grow, so the
    // sizing is decided for each button and not for the row.
    EXPECT_EQ(shortWidth, 110);
    EXPECT_GT(longWidth, 200);
}

// ---- size -----------------------------------------------------------------------------------------------

TEST_F(DialogScreenTest, LongTextWidensTheDialogUntilItIsNoTallerThanAThirdOfItsWidth)
{
    std::wstring text;
    // Each round adds 16 characters, so the text has 960 of them. The second body below repeats it
    // four times, to put the widening under much more pressure than the first one does.
    for (int i = 0; i < 60; ++i)
        text += L"words that wrap ";
    // Collects the measurements while the dialog is open. The controls they come from are gone by
    // the time they are checked.
    struct TSeen {
        int ContentWidth = 0;
        int TextWidth = 0;
        int Lines = 0;
        int LineHeight = 0;
        RECT TextBounds{};
        int ClientHeight = 0;
        int PanelTop = 0;
    };
    for (const std::wstring& body : {text, text + text + text + text}) {
        FXModalDialog dialog;
        dialog.SetTitle(L"A title");
        dialog.SetText(body);
        TSeen seen;
        FXDialogComponentForm* form = nullptr;
        TInputScript script(
            {WhenShown(form), Step([&] {
                 auto boxes = ControlsOf<Lumo::TextBox::FXTextBox>(form);
                 // A failed ASSERT leaves only this lambda, so Close isn't reached then. The
                 // fixture's guard closes the dialog instead, and the test still ends.
                 ASSERT_EQ(boxes.size(), 2u);
                 // Box 0 is the title and box 1 the text, in component order.
                 auto* box = boxes[1];
                 // The content is the client area less a margin of 20 pixels on either side.
                 seen.ContentWidth = form->ClientWidth() - 2 * 20;
                 seen.TextWidth = box->Width();
                 // A bitmap of one pixel is enough, because its canvas is only used to measure.
                 // With the dialog's own text font and the box's real width, the wrapping gives
                 // the number of lines that the dialog has to find room for.
                 Cl::Graphics::TBitmap scratch(1, 1);
                 scratch.Canvas()->Font()->Assign(dialog.TextFont());
                 seen.LineHeight = scratch.Canvas()->TextHeight(L"Abc.");
                 seen.Lines = static_cast<int>(
                     Lumo::Graphics::WrapTextLines(scratch.Canvas(), body, RECT{0, 0, box->Width(), 0}).size());
                 seen.TextBounds = box->BoundsRect();
                 seen.ClientHeight = form->ClientHeight();
                 seen.PanelTop = dialog.PanelOfButtons()->Top();
                 form->Close();
             })});
        dialog.Execute();
        ASSERT_TRUE(script.Done());
        // Wider in 50-pixel steps from the width of the one button's row (130), up to 1000.
        if (seen.ContentWidth < 1000) {
            // Possible widths are 130, 180, 230 and so on up to 980, which is 130 + 17 x 50. The
            // next step would be 1030 and is cut to 1000. As 1000 isn't on the grid (870 leaves 20
            // when divided by 50), it is left out of this check.
            EXPECT_EQ((seen.ContentWidth - 130) % 50, 0) << seen.ContentWidth;
        }
        EXPECT_LE(seen.ContentWidth, 1000);
        EXPECT_EQ(seen.TextWidth, seen.ContentWidth);
        const int height = seen.Lines * seen.LineHeight;
        if (seen.ContentWidth < 1000) {
            // The rule that ends the widening: a content width of 630, for example, allows up to
            // 210 pixels of text height.
            EXPECT_LE(height, seen.ContentWidth / 3.0) << seen.ContentWidth;
        } else {
            EXPECT_GT(height, 1000 / 3.0) << "the long text stops the widening at 1000";
        }
        // One step narrower would have been too tall.
        Cl::Graphics::TBitmap scratch(1, 1);
        scratch.Canvas()->Font()->Assign(dialog.TextFont());
        // Repeats the measurement one step narrower, to show that the dialog didn't grow further
        // than it had to. At the limit of 1000 this tries 950, a little under the last full step
        // of 980.
        const int narrower = seen.ContentWidth - 50;
        // 430 is 130 + 6 x 50, the first step that isn't below 400, the smallest content width
        // named in the centring test. A dialog of that width may owe it to the minimum and not to
        // its text, so the check starts above it.
        if (seen.ContentWidth > 430) {
            EXPECT_GT(static_cast<int>(
                          Lumo::Graphics::WrapTextLines(scratch.Canvas(), body, RECT{0, 0, narrower, 0}).size()) *
                          seen.LineHeight,
                      narrower / 3.0);
        }
        // The whole text lies above the buttons.
        EXPECT_LE(seen.TextBounds.bottom, seen.PanelTop)
            << "lines " << seen.Lines << " x " << seen.LineHeight << " box " << seen.TextBounds.top << "-"
            << seen.TextBounds.bottom << " client " << seen.ClientHeight;
    }
}

TEST_F(DialogScreenTest, AVeryWideTitleWidensTheContentOnlyTo1000)
{
    FXModalDialog dialog;
    // 400 wide letters in one line need far more than 1000 pixels, so the title alone drives the
    // width to its limit; no text is set.
    dialog.SetTitle(std::wstring(400, L'W'));
    int contentWidth = 0;
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), Step([&] {
                             contentWidth = form->ClientWidth() - 2 * 20;
                             form->Close();
                         })});
    dialog.Execute();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(contentWidth, 1000);
}

TEST_F(DialogScreenTest, AnIconDialogShowsTheIconOfItsKindAndNoneLeavesNoMargin)
{
    struct TCase {
        FXDialogKind Kind;
        Lumo::Types::FXStandardIconType Icon;
    };
    // Filled by the pass for None and compared in the later ones, so None has to stay first in the
    // list.
    int widthWithout = 0;
    for (const TCase& c : {TCase{FXDialogKind::None, Lumo::Types::FXStandardIconType::None},
                           TCase{FXDialogKind::Success, Lumo::Types::FXStandardIconType::Checkmark},
                           TCase{FXDialogKind::Error, Lumo::Types::FXStandardIconType::Error}}) {
        FXIconDialog dialog;
        dialog.SetKind(c.Kind);
        dialog.SetText(L"Some text");
        dialog.AddButton(L"Ok", L"", true, 0);
        // The pointers refer to controls of the dialog and are good only while it is open. After
        // Execute just the size of this vector is used; the icon type and its bounds are copied
        // out for that reason.
        std::vector<Lumo::StandardIcons::FXStandardIcon*> icons;
        Lumo::Types::FXStandardIconType icon = Lumo::Types::FXStandardIconType::None;
        RECT iconBounds{};
        int textLeft = 0, width = 0, border = 0;
        FXDialogComponentForm* form = nullptr;
        TInputScript script({WhenShown(form), Step([&] {
                                 icons = ControlsOf<Lumo::StandardIcons::FXStandardIcon>(form);
                                 if (!icons.empty()) {
                                     icon = icons.front()->SelectedIcon();
                                     iconBounds = icons.front()->BoundsRect();
                                 }
                                 textLeft = ControlsOf<Lumo::TextBox::FXTextBox>(form).front()->Left();
                                 width = form->ClientWidth();
                                 // Half the difference between window and client width is the
                                 // frame on one side. The left edges expected below are counted
                                 // from it.
                                 border = (form->Width() - form->ClientWidth()) / 2;
                                 form->Close();
                             })});
        dialog.Execute();
        ASSERT_TRUE(script.Done());
        if (c.Kind == FXDialogKind::None) {
            EXPECT_TRUE(icons.empty());
            EXPECT_EQ(textLeft, border + 20);
            widthWithout = width;
            // The checks that follow need an icon, which this kind doesn't have.
            continue;
        }
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icon, c.Icon);
        EXPECT_EQ(iconBounds.right - iconBounds.left, 50);
        EXPECT_EQ(iconBounds.left, border + 20);
        // The text begins after the margin of 20, the icon of 50 and a gap of 10, that is 80
        // pixels in from the border. Without an icon it begins at 20.
        EXPECT_EQ(textLeft, border + 20 + 50 + 10);
        EXPECT_GT(width, widthWithout);
    }
}

// ---- on the screen --------------------------------------------------------------------------------------

TEST_F(DialogScreenTest, DialogSizedToItsTextIsCentredOnItsDimmedParentWhichLightsUpAfter)
{
    Lumo::Forms::FXForm parent(nullptr);
    parent.SetCaption(L"Parent");
    // Keeps the bounds set next, so the window stands where the test puts it and isn't placed by
    // the system.
    parent.SetPosition(Cl::Forms::TPosition::poDesigned);
    parent.SetBounds(150, 120, 800, 560);
    parent.Show();
    // A point 15 pixels in from the lower left corner of the parent. The dialog in the middle
    // doesn't cover it, so it shows the parent's own colour and, later, the smoke over it.
    const POINT corner = parent.ClientToScreen(POINT{15, parent.ClientHeight() - 15});
    ASSERT_TRUE(
        MessagePump::ServeUntil([&] { return ScreenCapture::ColorsNear(ScreenPixel(corner), parent.Color(), 6); }));
    // Taken only after the parent's colour has reached the screen. An earlier reading could catch
    // whatever stood there before, and both comparisons below rest on this value.
    const COLORREF before = ScreenPixel(corner);

    FXModalDialog dialog(&parent);
    dialog.SetTitle(L"Remove the application?");
    dialog.SetText(L"Quills Ondaline and its shortcuts will be removed from this computer.");
    dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
    RECT parentRect{}, dialogRect{}, inkInClient{};
    COLORREF dimmed = 0;
    bool smokeShown = false;
    FXDialogComponentForm* form = nullptr;
    TInputScript script(
        {WhenShown(form),
         [&] {
             // Once the text has been drawn.
             MessagePump::PaintNow(form->Handle());
             const auto shot = ScreenCapture::CaptureClient(form->Handle());
             // Leaves out the title bar above and the button panel below, so that neither the
             // caption nor the button labels count as ink of the text.
             const RECT textArea{0, form->GetTitlebarHeight(), shot.Width(), dialog.PanelOfButtons()->Top()};
             inkInClient = shot.InkBounds(form->Color(), textArea, 40);
             // Not wrapped in Step, because it has to be asked again: the script goes on only once
             // a capture has ink in it.
             return inkInClient.right > inkInClient.left;
         },
         Step([&] {
             // The smoke is a window of its own. It is painted before the pixel is read, so that
             // dimmed holds the finished overlay.
             MessagePump::PaintNow(parent.SmokeForm()->Handle());
             smokeShown = parent.SmokeForm()->Visible();
             dimmed = ScreenPixel(corner);
             GetWindowRect(parent.Handle(), &parentRect);
             GetWindowRect(form->Handle(), &dialogRect);
             SaveScreenshot(ScreenCapture::CaptureScreen(parentRect), L"Dialog-over-dimmed-parent");
             // The rectangles and the picture have to be taken before this click, which closes the
             // dialog and starts to light up the parent.
             ButtonNamed(form, L"Yes")->Click();
         })});
    EXPECT_EQ(dialog.Execute(), Cl::Forms::mrYes);
    ASSERT_TRUE(script.Done());

    // Centred on the parent.
    EXPECT_EQ(dialogRect.left,
              parentRect.left + ((parentRect.right - parentRect.left) - (dialogRect.right - dialogRect.left)) / 2);
    // The same integer division as for the left edge; an odd difference rounds towards zero and
    // puts the spare pixel below the dialog.
    EXPECT_EQ(dialogRect.top,
              parentRect.top + ((parentRect.bottom - parentRect.top) - (dialogRect.bottom - dialogRect.top)) / 2);
    // The text fits in one line at the smallest width: the text's ink starts at the content's left
    // edge and ends inside the 400 pixels of content.
    EXPECT_GE(inkInClient.left, 20);
    EXPECT_LE(inkInClient.left, 26);
    EXPECT_LE(inkInClient.right, 20 + 400);
    // Dimmed meanwhile: darker than before (black at 150 of 255, or opaque where nothing composes).
    EXPECT_TRUE(smokeShown);
    // Black at 150 of 255 leaves 105 of 255 of each channel, about 41 percent. A channel of 240
    // drops to about 99, which is under the half of 120 asked for here.
    EXPECT_LT(GetRValue(dimmed) + GetGValue(dimmed) + GetBValue(dimmed),
              (GetRValue(before) + GetGValue(before) + GetBValue(before)) / 2)
        << ScreenCapture::ColorText(dimmed);
    // And light again after.
    EXPECT_TRUE(MessagePump::PumpUntil([&] { return ScreenCapture::ColorsNear(ScreenPixel(corner), before, 6); }, 3000))
        << ScreenCapture::ColorText(ScreenPixel(corner));
    // The pixel shows that the overlay is gone from the screen; this shows that the parent has
    // also left the dimmed state.
    EXPECT_FALSE(parent.SmokeEffect());
}

// ---- keyboard -------------------------------------------------------------------------------------------

TEST_F(DialogScreenTest, EnterPressesTheDefaultEscapeTheCancelAndTabMovesBetweenTheButtons)
{
    struct TCase {
        const char* Name;
        std::vector<WORD> Keys;
        Cl::Forms::TModalResult Result;
    };
    // Yes has the focus at the start and is the default, and No takes Escape. One Tab moves to No,
    // so Enter then answers No; a second Tab wraps round to Yes, and Enter answers Yes again.
    for (const TCase& c : {TCase{"Enter", {VK_RETURN}, Cl::Forms::mrYes}, TCase{"Escape", {VK_ESCAPE}, Cl::Forms::mrNo},
                           TCase{"Tab, Enter", {VK_TAB, VK_RETURN}, Cl::Forms::mrNo},
                           TCase{"Tab, Tab, Enter", {VK_TAB, VK_TAB, VK_RETURN}, Cl::Forms::mrYes},
                           TCase{"Tab, Escape", {VK_TAB, VK_ESCAPE}, Cl::Forms::mrNo}}) {
        FXModalDialog dialog;
        dialog.SetText(L"Keys");
        dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        std::vector<std::wstring> focusAfterTab;
        FXDialogComponentForm* form = nullptr;
        // Keys go to the focused button: the dialog gives one the focus once it is active, which under
        // load comes a few ticks after it shows. Waited for a few seconds at most; then the keys go
        // anyway and the result tells.
        int ticksWithoutFocus = 0;
        const auto aButtonHasTheFocus = [&] {
            for (FXButton* button : ButtonsLeftToRight(form))
                if (button->Focused())
                    return true;
            // Counts only the ticks on which no button has the focus, and gives up waiting on the
            // 101st.
            return ++ticksWithoutFocus > 100;
        };
        // Collected in a container because the number of steps depends on the keys of the case.
        // The steps hold form and focusAfterTab by reference, so both are declared outside and
        // live until Execute returns.
        std::deque<std::function<bool()>> steps{
            WhenShown(form), [&] { return SyntheticInput::BringToForeground(form->Handle()); }, aButtonHasTheFocus};
        for (WORD key : c.Keys) {
            // The key is captured by value: the loop variable is gone long before the script runs
            // the step.
            steps.push_back(Step([key] { SyntheticInput::PressKey(key); }));
            if (key == VK_TAB)
                steps.push_back([&] {
                    for (FXButton* button : ButtonsLeftToRight(form))
                        if (button->Focused()) {
                            // The label is noted while the dialog is open. The step answers false
                            // while no button has the focus, which holds back the next key until
                            // one has it.
                            focusAfterTab.push_back(button->Text());
                            return true;
                        }
                    return false;
                });
        }
        TInputScript script(steps);
        EXPECT_EQ(dialog.Execute(), c.Result) << c.Name;
        EXPECT_TRUE(script.Done()) << c.Name;
        // The order of the focus is checked as well as the result, so a key that reached the right
        // answer by another way would still show. The cases without Tab have nothing recorded to
        // compare.
        if (std::count(c.Keys.begin(), c.Keys.end(), VK_TAB) == 2) {
            EXPECT_EQ(focusAfterTab, (std::vector<std::wstring>{L"No", L"Yes"})) << c.Name;
        } else if (c.Keys.front() == VK_TAB) {
            EXPECT_EQ(focusAfterTab, (std::vector<std::wstring>{L"No"})) << c.Name;
        }
    }
}

// ---- the application error dialog -----------------------------------------------------------------------

namespace {

// Raises Message from a class-library timer handler once, as a fault in an event would.
class TFailingTimer {
public:
    // The handler captures this, so the object has to stay where it is and must outlive the
    // raising. The timer is declared after the message and is therefore destroyed before the text
    // that its handler reads.
    explicit TFailingTimer(std::wstring Message) : FMessage(std::move(Message))
    {
        FTimer.SetInterval(50);
        FTimer.SetOnTimer([this](Cl::Classes::TObject*) {
            // Switched off before the throw, since nothing after the throw would run. Left on, the
            // timer would raise again every 50 milliseconds while the error dialog is up.
            FTimer.SetEnabled(false);
            throw Cl::SysUtils::Exception(FMessage);
        });
        FTimer.SetEnabled(true);
    }

private:
    std::wstring FMessage;
    Cl::ExtCtrls::TTimer FTimer{nullptr};
};

// Serves the application's loop until the error dialog has come and gone.
bool RunUntilDialogDone(TInputScript& Script)
{
    // Both conditions are needed: without the script's, the wait would be over at once, before the
    // first dialog has come. The limit of 30 seconds is longer than the guard's 20, so a stuck
    // dialog is cancelled before this gives up.
    return MessagePump::ServeUntil([&] { return Script.Done() && !ShownDialog(); }, 30000);
}

} // namespace

TEST_F(DialogScreenTest, ErrorFromATimerShowsTheErrorDialogWhoseCopyPutsTheMessageOnTheClipboard)
{
    const std::wstring message = L"The uninstall record could not be read.";
    // Puts known other text there first, so the check at the end can't pass on a message left over
    // from an earlier run.
    Cl::Clipbrd::Clipboard()->SetAsText(L"something else");
    std::vector<std::wstring> buttons, icons;
    std::wstring title, text;
    Lumo::Types::FXStandardIconType kind = Lumo::Types::FXStandardIconType::None;
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), [&] { return SyntheticInput::BringToForeground(form->Handle()); }, Step([&] {
                             // Right to left: the first of the list is the rightmost.
                             for (FXButton* button : ButtonsLeftToRight(form)) {
                                 // Inserting at the front turns the order round: Halt, Copy, Close
                                 // on the screen becomes Close, Copy, Halt in the list. The icons
                                 // are collected the same way, so both lists keep the same index
                                 // for the same button.
                                 buttons.insert(buttons.begin(), button->Text());
                                 icons.insert(icons.begin(),
                                              button->Image()->Enabled() ? button->Image()->SelectSegoe() : L"");
                             }
                             const auto boxes = ControlsOf<Lumo::TextBox::FXTextBox>(form);
                             title = boxes.at(0)->Text();
                             text = boxes.at(1)->Text();
                             kind = ControlsOf<Lumo::StandardIcons::FXStandardIcon>(form).at(0)->SelectedIcon();
                             MessagePump::PaintNow(form->Handle());
                             SaveScreenshot(ScreenCapture::CaptureWindow(form->Handle()), L"ErrorDialog");
                             FXButton* copy = ButtonNamed(form, L"Copy");
                             // A real mouse click in the middle of the button, in the button's own
                             // client coordinates. Click() would skip the way through the mouse
                             // input.
                             SyntheticInput::Click(copy->Handle(), POINT{copy->Width() / 2, copy->Height() / 2});
                         })});
    bool goesOn = false;
    {
        TFailingTimer failing(message);
        // Waits for the dialog to be gone after the click on Copy, so Copy is expected to close it
        // as well as to fill the clipboard.
        ASSERT_TRUE(RunUntilDialogDone(script));
        // The loop serves the next message after the dialog.
        Cl::ExtCtrls::TTimer after(nullptr);
        after.SetInterval(10);
        // Set from a second timer that is started only after the dialog has gone. If the loop had
        // ended with the exception, this handler would never run.
        after.SetOnTimer([&](Cl::Classes::TObject*) { goesOn = true; });
        after.SetEnabled(true);
        EXPECT_TRUE(MessagePump::ServeUntil([&] { return goesOn; }));
    }
    EXPECT_EQ(buttons, (std::vector<std::wstring>{L"Close", L"Copy", L"Halt"}));
    // Close carries no enabled image, hence its empty entry; Copy and Halt each show a symbol of
    // their own.
    EXPECT_EQ(icons, (std::vector<std::wstring>{L"", L"\uE8C8", L"\uECE4"}));
    EXPECT_EQ(title, L"Application error");
    EXPECT_EQ(text, message);
    EXPECT_EQ(kind, Lumo::Types::FXStandardIconType::Error);
    EXPECT_EQ(Cl::Clipbrd::Clipboard()->AsText(), message);
}

TEST_F(DialogScreenTest, ErrorDialogClosesByCloseEscapeAndItsCloseBoxAndWithoutHaltHasTwoButtons)
{
    struct TCase {
        const char* Name;
        bool Halt;
        // Receives the open dialog when its step runs. The cases that only press a key ignore it
        // and rely on the dialog being in the foreground.
        std::function<void(FXDialogComponentForm*)> Dismiss;
    };
    const std::vector<TCase> cases{
        {"Close button", true,
         [](FXDialogComponentForm* form) {
             FXButton* close = ButtonNamed(form, L"Close");
             SyntheticInput::Click(close->Handle(), POINT{close->Width() / 2, close->Height() / 2});
         }},
        {"Escape", true, [](FXDialogComponentForm*) { SyntheticInput::PressKey(VK_ESCAPE); }},
        {"Enter", false, [](FXDialogComponentForm*) { SyntheticInput::PressKey(VK_RETURN); }},
        {"window closed", false, [](FXDialogComponentForm* form) { PostMessageW(form->Handle(), WM_CLOSE, 0, 0); }},
    };
    for (const TCase& c : cases) {
        // The setting belongs to the global ThemeManager and outlasts the test, so it is put back
        // to true after the loop. The checks inside are EXPECTs, which don't leave the loop early
        // and so always reach that line.
        ThemeManager->SetExceptionDisplayHalt(c.Halt);
        // Closing must not touch the clipboard in any of the four ways; only Copy may write to it.
        // The text is set anew for each case.
        Cl::Clipbrd::Clipboard()->SetAsText(L"untouched");
        std::vector<std::wstring> buttons;
        FXDialogComponentForm* form = nullptr;
        TInputScript script(
            {WhenShown(form), WhenSettled(form), Step([&] { buttons = Texts(ButtonsLeftToRight(form)); }),
             [&] { return SyntheticInput::BringToForeground(form->Handle()); }, Step([&] { c.Dismiss(form); })});
        // Created after the script, so the steps are in place before the error is raised, and
        // destroyed at the end of each pass.
        TFailingTimer failing(L"Failure");
        EXPECT_TRUE(RunUntilDialogDone(script)) << c.Name;
        EXPECT_EQ(buttons.size(), c.Halt ? 3u : 2u) << c.Name;
        EXPECT_EQ(Cl::Clipbrd::Clipboard()->AsText(), L"untouched") << c.Name;
    }
    ThemeManager->SetExceptionDisplayHalt(true);
}

// The child's part of the test below: shows the error dialog, presses Halt and then the answer the
// parent names. Run only by the parent, in a process of its own.
TEST(DialogHaltChild, DISABLED_HaltsWhenAnswered)
{
    // The answer doubles as the sign that the parent started this process. Anyone who runs the
    // disabled tests by hand gets a skip, and no dialog that could end the whole test run.
    const std::wstring answer = Scratch::Environment(L"DIALOG_HALT_ANSWER");
    if (answer.empty())
        GTEST_SKIP() << "run by ErrorDialogHaltEndsTheProcessWithTheExitCodeInForce";
    // A plain TEST has no fixture, so the environment and the guard are set up here. The screen
    // lock isn't taken, because the parent's fixture holds it while it waits for this process.
    FormEnvironment environment;
    TDialogGuard guard;
    // Makes a confirmed halt recognisable from outside: the parent expects 42 for Yes.
    Lumo::ThemeManager::HaltExitCode = [] { return 42u; };
    int dialogs = 0;
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), [&] { return SyntheticInput::BringToForeground(form->Handle()); },
                         WhenSettled(form), Step([&] {
                             ++dialogs;
                             FXButton* halt = ButtonNamed(form, L"Halt");
                             SyntheticInput::Click(halt->Handle(), POINT{halt->Width() / 2, halt->Height() / 2});
                         }),
                         [&] {
                             // The confirmation replaces the error dialog.
                             FXDialogComponentForm* shown = ShownDialog();
                             // The error dialog has no Yes button, so finding one means that the
                             // confirmation is up. Until then the step answers false and is asked
                             // again.
                             if (!shown || !ButtonNamed(shown, L"Yes"))
                                 return false;
                             // The steps after this one read the same variable, so from here on
                             // they settle on and click in the confirmation.
                             form = shown;
                             return SyntheticInput::BringToForeground(form->Handle());
                         },
                         WhenSettled(form), Step([&] {
                             ++dialogs;
                             FXButton* button = ButtonNamed(form, answer);
                             SyntheticInput::Click(button->Handle(), POINT{button->Width() / 2, button->Height() / 2});
                         })});
    TFailingTimer failing(L"Halt me");
    // When the answer is Yes, the process ends inside this call and nothing below it runs.
    MessagePump::ServeUntil([&] { return script.Done() && !ShownDialog(); }, 30000);
    // Only "No" comes back here.
    std::wcout << L"[ CHILD    ] went on after " << dialogs << L" dialogs\n";
    // 7 says that both dialogs were answered and the program went on, 9 that one of them didn't
    // come. Leaving through std::exit gives the parent this code and not the one GoogleTest would
    // return.
    std::exit(dialogs == 2 ? 7 : 9);
}

TEST_F(DialogScreenTest, ErrorDialogHaltEndsTheProcessWithTheExitCodeInForceOnlyWhenConfirmed)
{
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    for (const auto& [answer, exitCode] : {std::pair{L"Yes", 42u}, std::pair{L"No", 7u}}) {
        // The child inherits the environment, as CreateProcessW gets no block of its own for it.
        // The variable is removed right after the start, which leaves the child's copy as it was.
        SetEnvironmentVariableW(L"DIALOG_HALT_ANSWER", answer);
        // The path is quoted because it may contain spaces. The string isn't const, since
        // CreateProcessW may write into the buffer it is given. The filter names the single child
        // test, which is disabled and so needs the first option to run at all.
        std::wstring command =
            L"\"" + std::wstring(self) +
            L"\" --gtest_also_run_disabled_tests --gtest_filter=DialogHaltChild.DISABLED_HaltsWhenAnswered";
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION info{};
        ASSERT_TRUE(
            CreateProcessW(self, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
        SetEnvironmentVariableW(L"DIALOG_HALT_ANSWER", nullptr);
        // Takes over both handles, so they are closed on each way out of this pass, a failed
        // ASSERT included.
        Cl::Handles::TKernelHandle process(info.hProcess), thread(info.hThread);
        // A minute is more than the 30 seconds after which the child gives up by itself, so
        // normally the child's own exit code comes first.
        const bool ended = WaitForSingleObject(process.Get(), 60000) == WAIT_OBJECT_0;
        // Ended before the ASSERT leaves the test; otherwise the child's dialog would stay on the
        // screen for the tests that follow.
        if (!ended)
            TerminateProcess(process.Get(), 255);
        ASSERT_TRUE(ended) << "the child still shows its dialog";
        DWORD code = 0;
        GetExitCodeProcess(process.Get(), &code);
        EXPECT_EQ(code, exitCode) << Cl::SysUtils::Utf8FromWide(answer);
    }
}

// ---- both themes ----------------------------------------------------------------------------------------

// Also the pictures of the documentation: tools/docs-screenshots.sh copies them into docs/.
TEST_F(DialogScreenTest, TheDialogAndTheErrorDialogTakeTheLightAndTheDarkTheme)
{
    for (bool dark : {false, true}) {
        ThemeManager->SetDarkThemeMode(dark ? Lumo::Types::FXDarkSetting::ForceDark
                                            : Lumo::Types::FXDarkSetting::ForceLight);
        const std::wstring theme = dark ? L"dark" : L"light";
        // Read after the theme has been set, since the colours belong to the theme in force. Each
        // pass compares with its own background.
        const COLORREF ground = ThemeManager->SystemColor->BackGroundInterior();
        // Waits until the client area shows the theme's background near the right edge and more
        // than 50 differing pixels between the top 36 and the bottom 56 rows, so the picture isn't
        // taken half drawn. It saves the whole window with its frame but returns the client area,
        // which the pixel checks below use.
        const auto capture = [&](FXDialogComponentForm* form, const std::wstring& name) {
            MessagePump::PaintNow(form->Handle());
            const auto shot =
                ScreenCapture::CaptureClientWhen(form->Handle(), [&](const ScreenCapture::TScreenImage& s) {
                    return ScreenCapture::ColorsNear(s.Pixel(s.Width() - 5, 40), ground, 4) &&
                           s.CountOtherThan(ground, RECT{0, 36, s.Width(), s.Height() - 56}, 60) > 50;
                });
            SaveScreenshot(ScreenCapture::CaptureWindow(form->Handle()), name);
            return shot;
        };

        FXModalDialog dialog;
        dialog.SetTitle(L"Remove Quills Ondaline?");
        dialog.SetText(L"The application, its shortcuts and its data folder will be removed from this computer.");
        dialog.SetButtons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo});
        ScreenCapture::TScreenImage shot;
        FXDialogComponentForm* form = nullptr;
        TInputScript script({WhenShown(form), Step([&] {
                                 shot = capture(form, L"Docs-dialog-" + theme);
                                 ButtonNamed(form, L"No")->Click();
                             })});
        EXPECT_EQ(dialog.Execute(), Cl::Forms::mrNo);
        ASSERT_TRUE(script.Done());
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(shot.Width() - 5, 40), ground, 4)) << "theme " << dark;
        // The text is drawn in the theme's foreground: light on dark, dark on light.
        const RECT ink = shot.InkBounds(ground, RECT{0, 36, shot.Width(), shot.Height() - 56}, 60);
        // Checked with ASSERT, because the count that follows needs an area with something in it.
        ASSERT_LT(ink.left, ink.right);
        EXPECT_GT(shot.CountColor(ThemeManager->SystemColor->ForeGround(), ink, 40), 20) << "theme " << dark;

        // form still holds the address of the first dialog, which is gone by now. WhenShown
        // overwrites it before the next step reads it.
        TInputScript errorScript({WhenShown(form), Step([&] {
                                      shot = capture(form, L"Docs-error-dialog-" + theme);
                                      ButtonNamed(form, L"Close")->Click();
                                  })});
        // Called directly, without a failing timer. It returns only after the dialog has been
        // closed, so the script can be checked on the next line.
        ThemeManager->ShowException(Cl::SysUtils::Exception(L"Access to the folder \"C:\\Program Files\\Quills "
                                                            L"Ondaline\" was denied."));
        ASSERT_TRUE(errorScript.Done());
        EXPECT_TRUE(ScreenCapture::ColorNear(shot.Pixel(shot.Width() - 5, 40), ground, 4)) << "theme " << dark;
    }
}

TEST_F(DialogScreenTest, DraggingTheDialogByItsBackgroundMovesItAndItsParentAlong)
{
    Lumo::Forms::FXForm parent(nullptr);
    parent.SetCaption(L"Parent");
    parent.SetPosition(Cl::Forms::TPosition::poDesigned);
    parent.SetBounds(150, 120, 800, 560);
    parent.Show();
    ASSERT_TRUE(MessagePump::ServeUntil([&] { return IsWindowVisible(parent.Handle()) != FALSE; }));

    FXModalDialog dialog(&parent);
    dialog.SetText(L"Drag me by the background.");
    RECT parentBefore{}, dialogBefore{}, parentAfter{}, dialogAfter{};
    POINT grip{};
    // Builds one step of the drag. The offsets are copied, while grip is taken by reference,
    // because it is filled in only when the button goes down, long after this step was made.
    const auto screenMove = [&](int DX, int DY) {
        // Screen points: the dialog moves under the pointer meanwhile.
        return Step([&, DX, DY] { SyntheticInput::MoveTo(GetDesktopWindow(), POINT{grip.x + DX, grip.y + DY}); });
    };
    FXDialogComponentForm* form = nullptr;
    TInputScript script({WhenShown(form), [&] { return SyntheticInput::BringToForeground(form->Handle()); }, Step([&] {
                             GetWindowRect(parent.Handle(), &parentBefore);
                             GetWindowRect(form->Handle(), &dialogBefore);
                             // Left of the text, above the buttons: the dialog's own background.
                             grip = SyntheticInput::ScreenPoint(form->Handle(), POINT{6, form->ClientHeight() - 70});
                             SyntheticInput::ButtonDown(GetDesktopWindow(), grip);
                         }),
                         screenMove(10, 8), screenMove(25, 18), screenMove(40, 30), Step([&] {
                             // Released where the last move ended, 40 to the right and 30 down
                             // from the grip. This total, and not the sum of the three moves, is
                             // the distance expected at the end.
                             SyntheticInput::ButtonUp(GetDesktopWindow(), POINT{grip.x + 40, grip.y + 30});
                         }),
                         InputScript::WaitOrRescue(
                             [&] {
                                 // Read again on each try, so dialogAfter holds the position at
                                 // which the move was first seen.
                                 GetWindowRect(form->Handle(), &dialogAfter);
                                 return dialogAfter.left != dialogBefore.left;
                             },
                             [&] {
                                 // The fallback while no move is seen: it lets go of the mouse
                                 // button once more at the same point, so that a drag can't stay
                                 // open.
                                 SyntheticInput::ButtonUp(GetDesktopWindow(), POINT{grip.x + 40, grip.y + 30});
                             }),
                         Step([&] {
                             // Read while the dialog is still open and only after it has been seen
                             // to move, so both windows are compared over the same drag.
                             GetWindowRect(parent.Handle(), &parentAfter);
                             form->Close();
                         })});
    dialog.Execute();
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(dialogAfter.left - dialogBefore.left, 40);
    EXPECT_EQ(dialogAfter.top - dialogBefore.top, 30);
    // The parent has to travel the same 40 and 30 pixels, which keeps the dialog centred on it.
    EXPECT_EQ(parentAfter.left - parentBefore.left, 40);
    EXPECT_EQ(parentAfter.top - parentBefore.top, 30);
}
