/*
 * Runs themed modal dialogs whose size is worked out before their controls are placed. RunDialog
 * drives one execution: it picks a parent, builds the form, shows it modally and frees it, also
 * when an exception passes through. Each class layer extends the virtual BuildForm and size
 * methods, so the base asks for the content size first and the derived layers then add buttons,
 * title, text and icon to the finished window. The clicked index and tag are kept in the dialog
 * object, not in the form, so Execute can read them after the form is gone. Measuring and placing
 * use the same gaps and must be changed together.
 */
#include "Lumo.Dialogs.h"

#include "Lumo.ArrayHelpers.h"
#include "Lumo.Button.h"
#include "Lumo.Classes.h"
#include "Lumo.Graphics.h"
#include "Lumo.Panels.h"
#include "Lumo.StandardIcons.h"
#include "Lumo.TextBox.h"
#include "Lumo.ThemeManager.h"

#include <algorithm>
#include <cmath>

namespace Lumo::Dialogs {

using Cl::Controls::TAlign;
using Cl::Forms::Application;
using Cl::Forms::Screen;
using Cl::Forms::TFormBorderStyle;
using Cl::Forms::TPosition;
using Cl::Graphics::RectHeight;
using Cl::Graphics::RectWidth;
using Cl::Graphics::TBitmap;
using Cl::Graphics::TCanvas;
using Types::FXStandardIconType;

namespace {

struct TStandardButton {
    const wchar_t* Label;
    TModalResult Result;
};

// Rows are indexed by the ordinal of TMsgDlgBtn, so their order must follow that enum: mbCancel is
// 3 and finds the fourth row. Too few rows would still compile and leave null labels, from which
// DefaultButtonLabels would then construct strings.
constexpr std::array<TStandardButton, MsgDlgBtnCount> StandardButtons{{
    {L"Yes", Cl::Forms::mrYes},
    {L"No", Cl::Forms::mrNo},
    {L"Ok", Cl::Forms::mrOk},
    {L"Cancel", Cl::Forms::mrCancel},
    {L"Abort", Cl::Forms::mrAbort},
    {L"Retry", Cl::Forms::mrRetry},
    {L"Ignore", Cl::Forms::mrIgnore},
    {L"All", 12},
    {L"No to All", 13},
    {L"Yes to All", 14},
    {L"Help", 9},
    {L"Close", Cl::Forms::mrClose},
}};

// Limits how far a title or text may widen the content; a row of buttons wider than this is still
// given its full width.
constexpr int MaximumContentWidth = 1000;
constexpr int TitlebarHeight = 35;

// The switch names each kind and has no default, so a compiler can warn when a new kind is added
// without an icon. None, and a value outside the enum, end at the final return.
FXStandardIconType IconOfKind(FXDialogKind Kind)
{
    switch (Kind) {
    case FXDialogKind::Information:
        return FXStandardIconType::Information;
    case FXDialogKind::Error:
        return FXStandardIconType::Error;
    case FXDialogKind::Question:
        return FXStandardIconType::Question;
    case FXDialogKind::Success:
        return FXStandardIconType::Checkmark;
    case FXDialogKind::Warning:
        return FXStandardIconType::Warning;
    case FXDialogKind::Star:
        return FXStandardIconType::Star;
    case FXDialogKind::None:
        break;
    }
    return FXStandardIconType::None;
}

// Shifts both edges of each axis, so width and height stay the same. The rectangle is taken by
// value and the caller's own is untouched.
TRect Offset(TRect Rect, int DX, int DY)
{
    Rect.left += DX;
    Rect.right += DX;
    Rect.top += DY;
    Rect.bottom += DY;
    return Rect;
}

} // namespace

const TButtonLabelsArray& DefaultButtonLabels()
{
    // Built once, on the first call, and kept until the program ends, so the returned reference
    // stays valid. A modal dialog starts from its own copy, and changing its labels leaves these
    // defaults alone.
    static const TButtonLabelsArray labels = [] {
        TButtonLabelsArray result;
        for (int i = 0; i < MsgDlgBtnCount; ++i)
            result[static_cast<size_t>(i)] = StandardButtons[static_cast<size_t>(i)].Label;
        return result;
    }();
    return labels;
}

// Takes the ordinal of a standard button, not its position in a dialog; Execute passes the tag in
// which it stored that ordinal.
TModalResult ButtonModalResult(int Button)
{
    if (Button < 0 || Button >= MsgDlgBtnCount)
        return Cl::Forms::mrNone;
    return StandardButtons[static_cast<size_t>(Button)].Result;
}

// ---- FXDialogComponentForm ------------------------------------------------------------------------------

FXDialogComponentForm::FXDialogComponentForm(Cl::Classes::TComponent* AOwner, FXBaseDialog* ADialog)
    : FXDialogForm(AOwner), FDialog(ADialog)
{
}

void FXDialogComponentForm::MouseDown(Cl::Controls::TMouseButton Button, Cl::Controls::TShiftState Shift, int X, int Y)
{
    FXDialogForm::MouseDown(Button, Shift, X, Y);
    if (Button != Cl::Controls::TMouseButton::mbLeft || !HandleAllocated())
        return;
    // Dragged by its background as by its caption.
    ReleaseCapture();
    // Windows handles this message as a press on the caption and runs its own move loop, so the
    // call returns only when the drag ends. That loop needs the mouse capture, which is why it is
    // released first.
    SendMessageW(Handle(), WM_NCLBUTTONDOWN, HTCAPTION, 0);
}

// Looks for the button in two passes, so that a focused button wins over the default one for Enter
// whatever their order in the panel. Escape skips the first pass and finds only a cancel button.
// With no match, or a disabled one, the result is false and the key goes on to the base class.
bool FXDialogComponentForm::DialogKey(WPARAM Key)
{
    auto* dialog = dynamic_cast<FXButtonedDialog*>(FDialog);
    // The panel is null until the buttoned layer has built it, and a key may reach the form before
    // that.
    if (!dialog || !dialog->PanelOfButtons())
        return false;
    Panels::FXPanel* panel = dialog->PanelOfButtons();
    Button::FXButton* target = nullptr;
    for (int i = 0; i < panel->ControlCount() && !target; ++i) {
        auto* button = dynamic_cast<Button::FXButton*>(panel->Controls(i));
        if (!button)
            continue;
        if (Key == VK_RETURN && button->Focused())
            target = button;
    }
    for (int i = 0; i < panel->ControlCount() && !target; ++i) {
        auto* button = dynamic_cast<Button::FXButton*>(panel->Controls(i));
        if (button && ((Key == VK_RETURN && button->Default()) || (Key == VK_ESCAPE && button->Cancel())))
            target = button;
    }
    if (!target || !target->Enabled())
        return false;
    target->Click();
    return true;
}

void FXDialogComponentForm::WndProc(Cl::Controls::TMessage& Message)
{
    if (Message.Msg == Cl::Controls::CM_DIALOGKEY && (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) &&
        DialogKey(Message.WParam)) {
        // Marks the key as handled; returning here keeps the base class from acting on it a second
        // time.
        Message.Result = 1;
        return;
    }
    FXDialogForm::WndProc(Message);
}

// ---- FXBaseDialog ---------------------------------------------------------------------------------------

FXBaseDialog::FXBaseDialog() = default;

FXBaseDialog::FXBaseDialog(TCustomForm* AParent) : FXBaseDialog()
{
    SetParent(AParent);
}

FXBaseDialog::~FXBaseDialog()
{
    // Inside a destructor the virtual call resolves to this class's own FreeForm, as the derived
    // parts are already destroyed.
    FreeForm();
}

void FXBaseDialog::RunDialog()
{
    FindParent();
    try {
        BuildForm();
        ShowForm();
        // ShowForm returns when the modal loop has ended, so this hook runs after the user has
        // closed the dialog, while the form and its controls still exist.
        FormShown();
    } catch (...) {
        FreeForm();
        FActualParent = nullptr;
        throw;
    }
    FreeForm();
    FActualParent = nullptr;
}

// An explicitly set parent wins over the flags. The main form is considered only if
// GetParentActive is not set or there is no Screen. The result may be null, and the form is then
// created without an owner.
void FXBaseDialog::FindParent()
{
    FActualParent = FParent;
    if (FActualParent)
        return;
    if (FFlags.Contains(FXDialogFlag::GetParentActive) && Screen)
        FActualParent = Screen->ActiveForm();
    else if (FFlags.Contains(FXDialogFlag::GetParentMain) && Application)
        FActualParent = Application->MainForm();
}

void FXBaseDialog::BuildForm()
{
    // Virtual, so a form left from an earlier build goes together with the derived class's
    // pointers into it.
    FreeForm();
    FForm = new FXDialogComponentForm(FActualParent, this);
    FForm->SetCaption(FFormCaption);
    FForm->SetBackgroundColor(Types::FXBackgroundColor::Content);
    auto* bar = FForm->CustomTitleBar();
    bar->SetShowIcon(FTitlebarIcon);
    bar->SetSystemHeight(false);
    bar->SetHeight(TitlebarHeight);
    if (auto* panel = FForm->TitleBarControl())
        panel->SetHeight(TitlebarHeight);
    FForm->SetBorderIcons(FTitlebarClose ? Cl::Forms::TBorderIcons{Cl::Forms::TBorderIcon::biSystemMenu}
                                         : Cl::Forms::TBorderIcons{});
    FForm->SetBorderStyle(TFormBorderStyle::bsSingle);

    FForm->SetAutoMoveParent(FFlags.Contains(FXDialogFlag::MoveParent));
    FForm->SetAutoSmoke(FFlags.Contains(FXDialogFlag::ParentSmoke));
    FForm->SetAutoCenter(FFlags.Contains(FXDialogFlag::ParentCenter));
    // Centring on the parent takes precedence; the screen position is used only when that flag is
    // absent.
    if (!FFlags.Contains(FXDialogFlag::ParentCenter) && FFlags.Contains(FXDialogFlag::ScreenCenter))
        FForm->SetPosition(TPosition::poScreenCenter);

    // Calls down into the derived size methods, so texts, buttons and icon settings must be final
    // before this point. The title bar height is also set beforehand because it is added to the
    // client height below.
    FActualClient = CalcContentRect();
    const int titlebar = FForm->GetTitlebarHeight();
    FForm->SetClientHeight(RectHeight(FActualClient) + 2 * FActualClient.top + titlebar);
    // The left inset is repeated on the right. With the default padding of 20 and 5 and a content
    // of 400 by 55, the client area becomes 440 wide and 65 high plus the title bar. A derived
    // class that moves the content to the right therefore widens the form too.
    FForm->SetClientWidth(2 * FActualClient.left + RectWidth(FActualClient));

    FActualContents = Offset(FActualClient, (FForm->Width() - FForm->ClientWidth()) / 2, titlebar);
    // Starts as the whole content area; derived BuildForm methods move its top down past each
    // control they place, while FActualContents keeps the original position.
    FUnusedContents = FActualContents;
}

void FXBaseDialog::ShowForm()
{
    FForm->ShowModal();
}

void FXBaseDialog::FreeForm()
{
    // The pointer is cleared before the form is destroyed, so code running during destruction sees
    // no form. Deleting null does nothing, which makes repeated calls harmless.
    delete std::exchange(FForm, nullptr);
}

SIZE FXBaseDialog::GetContentSize()
{
    // The smallest content: 400 wide and no height of its own. Derived classes only enlarge it.
    return SIZE{400, 0};
}

TRect FXBaseDialog::CalcContentRect()
{
    const SIZE size = GetContentSize();
    return TRect{FContentPadding.cx, FContentPadding.cy, FContentPadding.cx + size.cx, FContentPadding.cy + size.cy};
}

// ---- FXButtonedDialog -----------------------------------------------------------------------------------

void FXButtonedDialog::AddButton(const std::wstring& Text, const std::wstring& FontIcon, bool Highlighed,
                                 std::int32_t Tag)
{
    ArrayHelpers::TArrayUtils<FXDialogButtonInfo>::AddValue(FXDialogButtonInfo{Text, FontIcon, Highlighed, Tag},
                                                            FButtons);
}

void FXButtonedDialog::RemoveButton(int Index)
{
    ArrayHelpers::TArrayUtils<FXDialogButtonInfo>::Delete(Index, FButtons);
}

void FXButtonedDialog::ClearButtons()
{
    FButtons.clear();
}

void FXButtonedDialog::FreeForm()
{
    // The panel goes with the window.
    FPanelOfButtons = nullptr;
    FXBaseDialog::FreeForm();
}

void FXButtonedDialog::ButtonClick(int Index)
{
    FClickedButton = Index;
    // The tag is copied here, so the result does not depend on the button list afterwards. An
    // index outside the list throws.
    FClickedButtonTag = FButtons.at(static_cast<size_t>(Index)).Tag;
}

int FXButtonedDialog::ButtonWidthOf(int Index)
{
    if (!FButtonDynamicSizing)
        return FButtonWidth;
    const FXDialogButtonInfo& info = FButtons.at(static_cast<size_t>(Index));
    // The button does not exist yet when its width is needed, so the text is measured on a
    // one-pixel bitmap with the theme's form font.
    TBitmap scratch(1, 1);
    TCanvas* canvas = scratch.Canvas();
    if (ThemeManager::ThemeManager) {
        canvas->Font()->SetName(ThemeManager::ThemeManager->FormFont());
        canvas->Font()->SetHeight(ThemeManager::ThemeManager->FormFontHeight());
    }
    canvas->Font()->SetStyle({});
    const int text = canvas->TextWidth(info.Text);
    const int icon =
        info.FontIcon.empty() ? 0 : static_cast<int>(std::nearbyint(1.25 * canvas->TextHeight(L"Aa."))) + 5;
    // With dynamic sizing FButtonWidth is the minimum. A text 100 wide gives 120, which exceeds
    // the default 110; with an icon and a text height of 16 it gives 100 + 20 + 25 = 145.
    return std::max(FButtonWidth, text + 20 + icon);
}

int FXButtonedDialog::TotalButtonsWidth()
{
    const int count = ButtonCount();
    // Two buttons of the default width take 2 * (110 + 10) + 10 = 250.
    if (!FButtonDynamicSizing)
        return count * (FButtonWidth + FButtonSpacing) + FButtonSpacing;
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += ButtonWidthOf(i) + FButtonSpacing;
    return total;
}

SIZE FXButtonedDialog::GetHeaderSize()
{
    return SIZE{TotalButtonsWidth(), 0};
}

SIZE FXButtonedDialog::GetContentSize()
{
    SIZE size = FXBaseDialog::GetContentSize();
    if (!FButtons.empty()) {
        size.cx = std::max<LONG>(size.cx, TotalButtonsWidth());
        size.cy = std::max<LONG>(size.cy, 2 * FButtonSpacing + FButtonHeight);
    }
    // The header lies above the buttons, so its height is added while its width only competes for
    // the maximum.
    const SIZE header = GetHeaderSize();
    size.cx = std::max(size.cx, header.cx);
    size.cy += header.cy;
    return size;
}

void FXButtonedDialog::BuildForm()
{
    FXBaseDialog::BuildForm();
    // Reset for each execution, so a window closed without a button reports -1 and not the
    // previous click.
    FClickedButton = -1;

    FPanelOfButtons = new Panels::FXPanel(FForm);
    FPanelOfButtons->SetParent(FForm);
    FPanelOfButtons->SetBackgroundColor(Types::FXBackgroundColor::Background);
    FPanelOfButtons->SetAlign(TAlign::alBottom);
    FPanelOfButtons->SetHeight(2 * FButtonSpacing + FButtonHeight);
    auto* padding = FPanelOfButtons->Padding();
    padding->SetLeft(FButtonSpacing);
    padding->SetTop(FButtonSpacing);
    padding->SetBottom(FButtonSpacing);
    // Each button brings its own right margin, so the panel needs no right padding when the
    // buttons sit at the end. Centred buttons are also aligned right and this padding moves them
    // inwards: a client width of 440 and buttons taking 250 give 95.
    padding->SetRight(FButtonAlignment == FXLayout::Center ? (FForm->ClientWidth() - TotalButtonsWidth()) / 2 : 0);

    Button::FXButton* focus = nullptr;
    int nextLeft = 0;
    int nextRight = FForm->ClientWidth();
    for (int i = 0; i < ButtonCount(); ++i) {
        const FXDialogButtonInfo& info = FButtons[static_cast<size_t>(i)];
        auto* button = new Button::FXButton(FForm);
        button->SetParent(FPanelOfButtons);
        button->SetText(info.Text);
        if (!info.FontIcon.empty()) {
            Classes::FXIconSelect icon;
            icon.SetIconType(Classes::FXIconType::SegoeIcon);
            icon.SetSelectSegoe(info.FontIcon);
            button->SetImage(&icon);
        }
        if (info.Highlight)
            button->SetButtonKind(Types::FXButtonKind::Accent);
        button->SetDefault(i == FButtonDefault);
        button->SetCancel(i == FButtonCancel);
        button->MarginsFill()->SetRight(FButtonSpacing);
        const int width = ButtonWidthOf(i);
        // Aligned buttons line up in the order they are placed: at the left one after the other
        // (the list reads left to right), at the right each to the left of those before it (the
        // first of the list is the rightmost).
        if (FButtonAlignment == FXLayout::Beginning) {
            button->SetBounds(nextLeft, 0, width, FButtonHeight);
            button->SetAlign(TAlign::alLeft);
            nextLeft += width + FButtonSpacing + 1;
        } else {
            // From a client width of 440, two default buttons are placed at 319 and then 198. The
            // extra pixel keeps their starting positions apart, and the alignment then settles the
            // exact gaps.
            nextRight -= width + FButtonSpacing + 1;
            button->SetBounds(nextRight, 0, width, FButtonHeight);
            button->SetAlign(TAlign::alRight);
        }
        button->SetWidth(width);
        button->SetTag(i);
        button->SetOnClick([this, i](Cl::Classes::TObject*) { ButtonClick(i); });
        // All buttons close the window with the same modal result. Which one was pressed is known
        // only from ButtonClick.
        button->SetModalResult(Cl::Forms::mrClose);
        // The default button takes the focus wherever it stands in the list; otherwise the first
        // highlighted one gets it. With neither, the form's own choice of active control is left
        // alone.
        if (i == FButtonDefault || (!focus && info.Highlight))
            focus = button;
    }
    if (focus)
        FForm->SetActiveControl(focus);
}

// ---- FXHeaderedDialog -----------------------------------------------------------------------------------

FXHeaderedDialog::FXHeaderedDialog() : FTitleFont(std::make_unique<TFont>()), FTextFont(std::make_unique<TFont>())
{
    FTitleFont->SetName(L"Segoe UI Bold");
    FTitleFont->SetSize(14);
    FTitleFont->SetColor(Cl::Graphics::clBlack);
    FTextFont->SetName(L"Segoe UI");
    FTextFont->SetSize(11);
    FTextFont->SetColor(Cl::Graphics::clBlack);
}

FXHeaderedDialog::FXHeaderedDialog(TCustomForm* AParent) : FXHeaderedDialog()
{
    SetParent(AParent);
}

FXHeaderedDialog::~FXHeaderedDialog() = default;

// Predicts the room that BuildForm will fill, before the text boxes exist. The gaps of 8 below the
// title and 25 below the header must match those in BuildForm, or the text would run into the
// buttons or leave a hole.
SIZE FXHeaderedDialog::GetHeaderSize()
{
    SIZE size = FXButtonedDialog::GetHeaderSize();
    if (FTitle.empty() && FText.empty())
        return size;
    TBitmap scratch(1, 1);
    TCanvas* canvas = scratch.Canvas();
    if (!FTitle.empty()) {
        canvas->Font()->Assign(FTitleFont.get());
        size.cy += canvas->TextHeight(L"Abc.") + 8;
        const int width = canvas->TextWidth(FTitle);
        if (width > size.cx)
            size.cx = std::min(width, MaximumContentWidth);
    }
    if (!FText.empty()) {
        canvas->Font()->Assign(FTextFont.get());
        const int line = canvas->TextHeight(L"Abc.");
        const auto measure = [&](int Width) {
            return line * static_cast<int>(Graphics::WrapTextLines(canvas, FText, RECT{0, 0, Width, 0}).size());
        };
        int width = size.cx;
        int height = measure(width);
        // Wider in steps until the text is no taller than a third of its width.
        while (width < MaximumContentWidth && height > width * 0.3333333333333333) {
            width += 50;
            height = measure(width);
        }
        if (width != size.cx)
            size.cx = std::min(width, MaximumContentWidth);
        // Measured at the width the text box gets: the steps may overshoot the limit.
        size.cy += measure(size.cx);
    }
    size.cy += 25;
    return size;
}

void FXHeaderedDialog::BuildForm()
{
    FXButtonedDialog::BuildForm();
    if (FTitle.empty() && FText.empty())
        return;
    // The text boxes size themselves to their text only on a window.
    FForm->HandleNeeded();
    if (!FTitle.empty()) {
        auto* title = new TextBox::FXTextBox(FForm);
        title->SetParent(FForm);
        title->Font()->Assign(FTitleFont.get());
        title->SetText(FTitle);
        title->SetLeft(FUnusedContents.left);
        title->SetTop(FUnusedContents.top);
        // The title's real height is used, so its font and text have to be set before this line.
        FUnusedContents.top += title->Height() + 8;
    }
    if (!FText.empty()) {
        auto* text = new TextBox::FXTextBox(FForm);
        text->SetParent(FForm);
        text->Font()->Assign(FTextFont.get());
        text->SetWordWrap(true);
        text->SetLayoutVertical(FXLayout::Beginning);
        // The width has to be fixed before the text is set, because wrapping depends on it and the
        // height read afterwards moves the next free position.
        text->SetBounds(FUnusedContents.left, FUnusedContents.top, RectWidth(FUnusedContents), text->Height());
        text->SetText(FText);
        FUnusedContents.top += text->Height();
    }
    FUnusedContents.top += 25;
}

// ---- FXModalDialog --------------------------------------------------------------------------------------

FXModalDialog::FXModalDialog() : FButtonLabels(DefaultButtonLabels()) {}

FXModalDialog::FXModalDialog(TCustomForm* AParent) : FXModalDialog()
{
    SetParent(AParent);
}

TModalResult FXModalDialog::Execute()
{
    // The list is rebuilt from the button set on each run, so buttons do not pile up and those
    // added by hand are dropped. In this class FButtons names the set and hides the inherited
    // list, which is reached through ClearButtons and AddButton.
    ClearButtons();
    int highlighted = -1;
    for (TMsgDlgBtn candidate :
         {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK, TMsgDlgBtn::mbRetry, TMsgDlgBtn::mbAll, TMsgDlgBtn::mbYesToAll})
        if (FButtons.Contains(candidate)) {
            highlighted = static_cast<int>(candidate);
            break;
        }
    // Enter presses the highlighted button; Escape the one that declines, or the only one there is.
    int cancel = -1;
    for (TMsgDlgBtn candidate : {TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbClose, TMsgDlgBtn::mbAbort})
        if (FButtons.Contains(candidate)) {
            cancel = static_cast<int>(candidate);
            break;
        }
    FButtonDefault = -1;
    FButtonCancel = -1;
    // Counts positions in the list, which differ from ordinals as soon as a button is left out.
    // For Yes, No and Cancel the default is position 0 and the cancel button, ordinal 3, is
    // position 2.
    int count = 0;
    for (int button = 0; button < MsgDlgBtnCount; ++button) {
        if (!FButtons.Contains(static_cast<TMsgDlgBtn>(button)))
            continue;
        if (button == highlighted)
            FButtonDefault = count;
        if (button == cancel)
            FButtonCancel = count;
        AddButton(FButtonLabels[static_cast<size_t>(button)], L"", button == highlighted, button);
        ++count;
    }
    // A lone Ignore button, which is in neither priority list, can still be pressed with Escape.
    if (FButtonCancel < 0 && count == 1)
        FButtonCancel = 0;
    RunDialog();
    // The tag may still hold the value of an earlier run, so it is read only when this run
    // recorded a click.
    return FClickedButton >= 0 ? ButtonModalResult(FClickedButtonTag) : Cl::Forms::mrNone;
}

// ---- FXIconDialog ---------------------------------------------------------------------------------------

TRect FXIconDialog::CalcContentRect()
{
    TRect rect = FXHeaderedDialog::CalcContentRect();
    // Clears a column for the icon at the left. With the default size of 50, a left edge of 20
    // becomes 80. The same FIconSize + 10 is used in GetHeaderSize and BuildForm.
    if (FKind != FXDialogKind::None)
        rect = Offset(rect, FIconSize + 10, 0);
    return rect;
}

SIZE FXIconDialog::GetHeaderSize()
{
    SIZE size = FXHeaderedDialog::GetHeaderSize();
    if (FKind != FXDialogKind::None) {
        size.cx += FIconSize + 10;
        // A short text must not make the header lower than the icon and its gap, 60 by default.
        size.cy = std::max<LONG>(size.cy, FIconSize + 10);
    }
    return size;
}

void FXIconDialog::BuildForm()
{
    FXHeaderedDialog::BuildForm();
    if (FKind == FXDialogKind::None)
        return;
    auto* icon = new StandardIcons::FXStandardIcon(FForm);
    icon->SetParent(FForm);
    icon->SetSelectedIcon(IconOfKind(FKind));
    // Steps back into the cleared column. FActualContents is used because FUnusedContents has
    // already moved below the title and text.
    icon->SetBounds(FActualContents.left - FIconSize - 10, FActualContents.top, FIconSize, FIconSize);
}

// Uses the buttons as the caller left them, so the same list serves repeated executions.
int FXIconDialog::Execute()
{
    RunDialog();
    return FClickedButton;
}

} // namespace Lumo::Dialogs
