#pragma once
// The framework's message dialogs: objects a caller fills with a title, a text, buttons and an icon
// and then executes. Executing builds a themed modal dialog form sized to its content, shows it over
// a parent form (dimmed and dragged along meanwhile) and tells which button was pressed.
//
// FXModalDialog takes a set of the standard message buttons and answers a standard modal result;
// FXIconDialog takes free buttons and an icon and answers the index of the pressed button.
//
// The keyboard: Enter presses the focused button, or the default button when the focus is on none;
// Escape presses the cancel button; Tab moves between the buttons.

#include "Cl.Forms.h"
#include "Cl.Graphics.h"
#include "Cl.Sets.h"
#include "Lumo.Forms.h"
#include "Lumo.Types.h"

#include <windows.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Lumo::Panels {
class FXPanel;
}

namespace Lumo::Dialogs {

using Cl::Forms::TCustomForm;
using Cl::Forms::TModalResult;
using Cl::Graphics::TFont;
using Cl::Graphics::TRect;
using Types::FXLayout;

enum class FXDialogKind { None, Information, Error, Question, Success, Warning, Star };

enum class FXDialogFlag {
    ParentCenter,
    ParentSmoke,
    AllowMove,
    MoveParent,
    ScreenCenter,
    GetParentActive,
    GetParentMain
};
using FXDialogFlags = Cl::TSet<FXDialogFlag>;

struct FXDialogButtonInfo {
    std::wstring Text;
    // An icon-font glyph; empty for none.
    std::wstring FontIcon;
    bool Highlight = false;
    std::int32_t Tag = 0;
};

// The standard message buttons, in the order of their bits in a button set.
enum class TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbClose
};
using TMsgDlgButtons = Cl::TSet<TMsgDlgBtn>;
constexpr int MsgDlgBtnCount = 12;
using TButtonLabelsArray = std::array<std::wstring, MsgDlgBtnCount>;

// The label and modal result of every standard button.
const TButtonLabelsArray& DefaultButtonLabels();
// The modal result of the button with this ordinal; 0 for any other value.
TModalResult ButtonModalResult(int Button);

class FXBaseDialog;

// The window of one execution: a dialog form that also moves when dragged by its background.
class FXDialogComponentForm : public Forms::FXDialogForm {
public:
    FXDialogComponentForm(Cl::Classes::TComponent* AOwner, FXBaseDialog* ADialog);

    FXBaseDialog* Dialog() const { return FDialog; }

protected:
    void MouseDown(Cl::Controls::TMouseButton Button, Cl::Controls::TShiftState Shift, int X, int Y) override;
    void WndProc(Cl::Controls::TMessage& Message) override;

private:
    // Enter and Escape; true when a button took the key.
    bool DialogKey(WPARAM Key);

    FXBaseDialog* FDialog;
};

class FXBaseDialog {
public:
    FXBaseDialog();
    explicit FXBaseDialog(TCustomForm* AParent);
    virtual ~FXBaseDialog();
    FXBaseDialog(const FXBaseDialog&) = delete;
    FXBaseDialog& operator=(const FXBaseDialog&) = delete;

    TCustomForm* Parent() const { return FParent; }
    void SetParent(TCustomForm* Value) { FParent = Value; }
    FXDialogFlags Flags() const { return FFlags; }
    void SetFlags(FXDialogFlags Value) { FFlags = Value; }

    SIZE ContentPadding() const { return FContentPadding; }
    void SetContentPadding(SIZE Value) { FContentPadding = Value; }
    bool TitlebarIcon() const { return FTitlebarIcon; }
    void SetTitlebarIcon(bool Value) { FTitlebarIcon = Value; }
    bool TitlebarClose() const { return FTitlebarClose; }
    void SetTitlebarClose(bool Value) { FTitlebarClose = Value; }
    const std::wstring& TitlebarText() const { return FFormCaption; }
    void SetTitlebarText(const std::wstring& Value) { FFormCaption = Value; }

    // The window while the dialog executes; null otherwise.
    FXDialogComponentForm* Form() const { return FForm; }
    // The parent of the execution in progress.
    TCustomForm* ActualParent() const { return FActualParent; }

protected:
    virtual void RunDialog();
    virtual void FindParent();
    virtual void BuildForm();
    virtual void ShowForm();
    virtual void FormShown() {}
    virtual void FreeForm();
    virtual SIZE GetContentSize();
    virtual TRect CalcContentRect();

    std::wstring FFormCaption;
    bool FTitlebarIcon = false;
    bool FTitlebarClose = false;
    TCustomForm* FParent = nullptr;
    FXDialogFlags FFlags{FXDialogFlag::ParentCenter, FXDialogFlag::ParentSmoke, FXDialogFlag::MoveParent,
                         FXDialogFlag::GetParentActive};
    SIZE FContentPadding{20, 5};
    FXDialogComponentForm* FForm = nullptr;
    TCustomForm* FActualParent = nullptr;
    TRect FActualClient{};
    TRect FActualContents{};
    TRect FUnusedContents{};
};

class FXButtonedDialog : public FXBaseDialog {
public:
    using FXBaseDialog::FXBaseDialog;

    void AddButton(const std::wstring& Text, const std::wstring& FontIcon, bool Highlighed, std::int32_t Tag);
    void RemoveButton(int Index);
    void ClearButtons();

    int ClickedButton() const { return FClickedButton; }
    int ButtonCount() const { return static_cast<int>(FButtons.size()); }
    FXDialogButtonInfo Button(int Index) const { return FButtons.at(static_cast<size_t>(Index)); }
    void SetButton(int Index, const FXDialogButtonInfo& Value) { FButtons.at(static_cast<size_t>(Index)) = Value; }
    int ButtonDefault() const { return FButtonDefault; }
    void SetButtonDefault(int Value) { FButtonDefault = Value; }
    int ButtonCancel() const { return FButtonCancel; }
    void SetButtonCancel(int Value) { FButtonCancel = Value; }
    int ButtonSpacing() const { return FButtonSpacing; }
    void SetButtonSpacing(int Value) { FButtonSpacing = Value; }
    int ButtonWidth() const { return FButtonWidth; }
    void SetButtonWidth(int Value) { FButtonWidth = Value; }
    int ButtonHeight() const { return FButtonHeight; }
    void SetButtonHeight(int Value) { FButtonHeight = Value; }
    FXLayout ButtonAlignment() const { return FButtonAlignment; }
    void SetButtonAlignment(FXLayout Value) { FButtonAlignment = Value; }
    bool ButtonDynamicSizing() const { return FButtonDynamicSizing; }
    void SetButtonDynamicSizing(bool Value) { FButtonDynamicSizing = Value; }

    // The panel of buttons while the dialog executes.
    Panels::FXPanel* PanelOfButtons() const { return FPanelOfButtons; }

protected:
    virtual void ButtonClick(int Index);
    virtual SIZE GetHeaderSize();
    void BuildForm() override;
    void FreeForm() override;
    SIZE GetContentSize() override;

    // The width of button Index as laid out, and of all of them with their spacing.
    int ButtonWidthOf(int Index);
    int TotalButtonsWidth();

    std::vector<FXDialogButtonInfo> FButtons;
    int FButtonDefault = -1;
    int FButtonCancel = -1;
    int FButtonSpacing = 10;
    int FButtonWidth = 110;
    int FButtonHeight = 35;
    FXLayout FButtonAlignment = FXLayout::Ending;
    bool FButtonDynamicSizing = false;
    Panels::FXPanel* FPanelOfButtons = nullptr;
    int FClickedButton = -1;
    std::int32_t FClickedButtonTag = 0;
};

class FXHeaderedDialog : public FXButtonedDialog {
public:
    FXHeaderedDialog();
    explicit FXHeaderedDialog(TCustomForm* AParent);
    ~FXHeaderedDialog() override;

    const std::wstring& Title() const { return FTitle; }
    void SetTitle(const std::wstring& Value) { FTitle = Value; }
    const std::wstring& Text() const { return FText; }
    void SetText(const std::wstring& Value) { FText = Value; }
    TFont* TitleFont() const { return FTitleFont.get(); }
    TFont* TextFont() const { return FTextFont.get(); }

protected:
    void BuildForm() override;
    SIZE GetHeaderSize() override;

    std::wstring FTitle;
    std::wstring FText;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TFont> FTextFont;
};

class FXModalDialog : public FXHeaderedDialog {
public:
    FXModalDialog();
    explicit FXModalDialog(TCustomForm* AParent);

    TMsgDlgButtons Buttons() const { return FButtons; }
    void SetButtons(TMsgDlgButtons Value) { FButtons = Value; }
    const TButtonLabelsArray& ButtonLabels() const { return FButtonLabels; }
    void SetButtonLabels(const TButtonLabelsArray& Value) { FButtonLabels = Value; }

    // The modal result of the pressed button, or 0 when the window closed without one.
    TModalResult Execute();

private:
    TMsgDlgButtons FButtons{TMsgDlgBtn::mbOK};
    TButtonLabelsArray FButtonLabels;
};

class FXIconDialog : public FXHeaderedDialog {
public:
    using FXHeaderedDialog::FXHeaderedDialog;

    FXDialogKind Kind() const { return FKind; }
    void SetKind(FXDialogKind Value) { FKind = Value; }
    int IconSize() const { return FIconSize; }
    void SetIconSize(int Value) { FIconSize = Value; }

    // The index of the pressed button, or -1 when the window closed without one.
    int Execute();

protected:
    void BuildForm() override;
    TRect CalcContentRect() override;
    SIZE GetHeaderSize() override;

private:
    FXDialogKind FKind = FXDialogKind::Information;
    int FIconSize = 50;
};

} // namespace Lumo::Dialogs
