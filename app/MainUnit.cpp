#include "MainUnit.h"

#include "InstallerConfig.h"
#include "StepRunner.h"

#include "Cl.ExtCtrls.h"
#include "Cl.Files.h"
#include "Cl.Math.h"
#include "Cl.SysUtils.h"
#include "Lumo.Animation.Component.h"
#include "Lumo.Button.h"
#include "Lumo.Checkbox.h"
#include "Lumo.Controls.h"
#include "Lumo.Layouts.h"
#include "Lumo.Lists.h"
#include "Lumo.Progress.h"
#include "Lumo.TextBox.h"

#include <windows.h>

#include <utility>

namespace App::MainUnit {

using Cl::Controls::TAlign;
using Cl::TypInfo::TClassInfoBuilder;
using Lumo::Layouts::FXLayout;

TUninstaller* Uninstaller = nullptr;

namespace {

// The Next button's face on each page.
struct TNextFace {
    bool Visible;
    const wchar_t* Text;
};

TNextFace NextFaceOf(std::uint8_t Page)
{
    switch (Page) {
    case Pages::Welcome:
        return {true, L"Uninstall"};
    case Pages::Processes:
        return {true, L"Next"};
    case Pages::Uninstall:
        return {false, L"Next"};
    default:
        return {true, L"Close"};
    }
}

} // namespace

TUninstaller::TUninstaller(TComponent* AOwner)
    : FXForm(AOwner, Lumo::Forms::FXFormInit::ByDerived), FSteps(std::make_unique<TStepRunner>())
{
    // Whatever the window does from its creation on may close it, and closing asks for the form
    // variable; the description's creation handler already runs inside the next line.
    Uninstaller = this;
    MainWindow = this;
    try {
        FinishCreate(true);
    } catch (...) {
        Uninstaller = nullptr;
        MainWindow = nullptr;
        throw;
    }
    // A theme switch while the window is open fades its colours to the new theme (the framework's
    // set-up has just turned that off for every form).
    SetAllowThemeChangeAnimation(true);
}

TUninstaller::~TUninstaller()
{
    // The slide's worker writes into a page: it ends while the pages are still there.
    if (PanelAnimate) {
        PanelAnimate->SetOnStart({});
        PanelAnimate->SetOnFinish({});
        delete std::exchange(PanelAnimate, nullptr);
    }
    if (UninstallTick)
        UninstallTick->SetEnabled(false);
    FSteps.reset();
    if (Uninstaller == this)
        Uninstaller = nullptr;
    if (MainWindow == this)
        MainWindow = nullptr;
}

const TClassInfo& TUninstaller::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TUninstaller>(L"TUninstaller", &FXForm::StaticClassInfo())
                                       .Handler(L"FormCreate", &TUninstaller::FormCreate)
                                       .Handler(L"FormCloseQuery", &TUninstaller::FormCloseQuery)
                                       .Handler(L"NavClicker", &TUninstaller::NavClicker)
                                       .Handler(L"Navigation_TerminateClick", &TUninstaller::Navigation_TerminateClick)
                                       .Handler(L"UninstallTickTimer", &TUninstaller::UninstallTickTimer)
                                       .Handler(L"PanelAnimateStart", &TUninstaller::PanelAnimateStart)
                                       .Handler(L"PanelAnimateFinish", &TUninstaller::PanelAnimateFinish)
                                       .Build();
    return info;
}

void TUninstaller::BindControls()
{
    Panels_Container = Control<FXLayout>(L"Panels_Container");
    Navigation_Next = Control<Lumo::Button::FXButton>(L"Navigation_Next");
    Program_title = Control<Lumo::TextBox::FXTextBox>(L"Program_title");
    Option_RemoveProgramData = Control<Lumo::Checkbox::FXCheckBox>(L"Option_RemoveProgramData");
    Process_Names = Control<Lumo::Lists::FXLinearStringsList>(L"Process_Names");
    Uninstall_Progress = Control<Lumo::Progress::FXProgress>(L"Uninstall_Progress");
    UninstallTick = Control<Cl::ExtCtrls::TTimer>(L"UninstallTick");
    PanelAnimate = Control<Lumo::Animation::Component::FXIntAnim>(L"PanelAnimate");
}

// ---- handlers -------------------------------------------------------------------------------------

void TUninstaller::FormCreate(TObject*)
{
    // Runs when the description has been read, before the constructor's own code goes on.
    BindControls();
    SetCaption(Cl::SysUtils::Format(Caption(), AppInfo.AppName));
    Program_title->SetText(Cl::SysUtils::Format(L"Welcome to %S uninstaller", AppInfo.AppName));
    Option_RemoveProgramData->SetVisible(Cl::Files::DirectoryExists(AppInfo.AppDataPath));
    // The switches' choice, whichever page comes first: the Uninstall page takes the box's state
    // for the uninstall, which without this would be the description's "checked".
    Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    ShowPage(StartPage);
}

void TUninstaller::FormCloseQuery(TObject*, bool&)
{
    // The window goes; the uninstall stops where it stands. A step still running ends on its
    // worker, and the tick after it would only have started the next one.
    UninstallTick->SetEnabled(false);
    if (!Closing)
        FinishUninstaller();
}

void TUninstaller::NavClicker(TObject* Sender)
{
    const auto* component = dynamic_cast<const TComponent*>(Sender);
    if (component && component->Tag() == 2)
        GoNext();
}

void TUninstaller::Navigation_TerminateClick(TObject*)
{
    TerminateBlockingProcess();
}

void TUninstaller::UninstallTickTimer(TObject*)
{
    if (Closing) {
        UninstallTick->SetEnabled(false);
        return;
    }
    // The step of the last tick still runs: this tick is the one that waits.
    if (FSteps->Busy())
        return;
    FSteps->Wait();
    Uninstall_Progress->SetValue(static_cast<Lumo::Types::FXPercent>(Cl::Math::Round(StepIndex / 3.0 * 100)));
    ++StepIndex;
    if (StepIndex > 3 || UninstallError)
        UninstallFinished();
    if (StepIndex <= 3) {
        const int step = StepIndex;
        FSteps->Start([step] { UninstallStep(step); });
    }
}

void TUninstaller::PanelAnimateStart(TObject*)
{
    // The button's disabled look is one change: drawn once, not once per notification of it. The
    // slide's first step waits for this handler.
    Lumo::Controls::FXDrawingPutOff drawOnce;
    Navigation_Next->SetEnabled(false);
}

void TUninstaller::PanelAnimateFinish(TObject*)
{
    {
        Lumo::Controls::FXDrawingPutOff drawOnce;
        Navigation_Next->SetEnabled(true);
    }
    auto* page = dynamic_cast<TWinControl*>(PanelAnimate->Component());
    if (page)
        page->SetAlign(TAlign::alClient);
    if (FXLayout* leaving = PageControl(static_cast<std::uint8_t>(PanelAnimate->Tag())))
        leaving->Hide();
    if (FPendingSlide) {
        const TSlide next = *std::exchange(FPendingSlide, std::nullopt);
        AnimateToPage(next.NewPage, next.OldPage);
        return;
    }
    if (page)
        MoveFocusInto(page);
}

// ---- the wizard -----------------------------------------------------------------------------------

void TUninstaller::ShowPage(std::uint8_t Page)
{
    if (Page == Pages::Stay)
        return;
    if (Page == Pages::Uninstall && FindBlockingProcess()) {
        Process_Names->Items()->BeginUpdate();
        Process_Names->Items()->Clear();
        Process_Names->Items()->Add(Cl::SysUtils::ExtractFileName(AppInfo.ExeLocation));
        Process_Names->Items()->EndUpdate();
        ShowPage(Pages::Processes);
        return;
    }
    if (Page == Pages::Welcome)
        Option_RemoveProgramData->SetChecked(AppInfo.RemoveProgramData);
    if (Page == Pages::Uninstall) {
        AppInfo.RemoveProgramData = Option_RemoveProgramData->Checked();
        UninstallTick->SetEnabled(true);
    }
    TWinControl* oldPage = nullptr;
    TWinControl* newPage = nullptr;
    for (int i = 0; i < Panels_Container->ControlCount(); ++i) {
        auto* page = dynamic_cast<TWinControl*>(Panels_Container->Controls(i));
        if (!page)
            continue;
        if (page->Tag() == CurrentPage)
            oldPage = page;
        else if (page->Tag() == Page)
            newPage = page;
        else
            page->Hide();
    }
    CurrentPage = Page;
    const TNextFace face = NextFaceOf(Page);
    Navigation_Next->SetVisible(face.Visible);
    Navigation_Next->SetText(face.Text);
    AnimateToPage(newPage, oldPage);
}

std::uint8_t TUninstaller::NextPage(std::uint8_t Page)
{
    switch (Page) {
    case Pages::Welcome:
        return Pages::Uninstall;
    case Pages::Processes:
        return FindBlockingProcess() ? Pages::Stay : Pages::Uninstall;
    case Pages::Success:
    case Pages::Error:
        AutoClose = true;
        FinishIfAutoClose();
        return Pages::Stay;
    default:
        return static_cast<std::uint8_t>(Page + 1);
    }
}

void TUninstaller::GoNext()
{
    ShowPage(NextPage(CurrentPage));
}

void TUninstaller::AnimateToPage(TWinControl* NewPage, TWinControl* OldPage)
{
    // The page already shown stays where it is.
    if (!NewPage)
        return;
    // One slide at a time: a page asked for while another slides in follows once that one is in
    // place, instead of being left where the running slide cannot move it.
    if (PanelAnimate->Status() != Lumo::Types::FXTaskStatus::Stopped) {
        FPendingSlide = TSlide{NewPage, OldPage};
        return;
    }
    NewPage->BringToFront();
    // 5 at 96 dpi: like every other length of the window, it grows with the monitor's dpi.
    if (auto* layout = dynamic_cast<FXLayout*>(NewPage))
        layout->PaddingFill()->SetAround(MulDiv(5, PixelsPerInch(), USER_DEFAULT_SCREEN_DPI));
    NewPage->SetAlign(TAlign::alNone);
    NewPage->SetBounds(Panels_Container->Width(), 0, Panels_Container->Width(), Panels_Container->Height());
    NewPage->Show();
    PanelAnimate->SetTag(OldPage ? OldPage->Tag() : 0);
    PanelAnimate->SetComponent(NewPage);
    PanelAnimate->Start();
}

void TUninstaller::UninstallFinished()
{
    UninstallTick->SetEnabled(false);
    if (Visible())
        ShowPage(UninstallError ? Pages::Error : Pages::Success);
    if (AutoClose)
        Close();
}

bool TUninstaller::FindBlockingProcess()
{
    return App::FindBlockingProcess();
}

// ---- for the host -----------------------------------------------------------------------------------

FXLayout* TUninstaller::PageControl(std::uint8_t Page) const
{
    if (Page == Pages::Stay || !Panels_Container)
        return nullptr;
    for (int i = 0; i < Panels_Container->ControlCount(); ++i)
        if (auto* page = dynamic_cast<FXLayout*>(Panels_Container->Controls(i)); page && page->Tag() == Page)
            return page;
    return nullptr;
}

bool TUninstaller::Sliding() const
{
    return PanelAnimate && (PanelAnimate->Status() != Lumo::Types::FXTaskStatus::Stopped || FPendingSlide);
}

bool TUninstaller::StepRunning() const
{
    return FSteps->Busy();
}

void TUninstaller::WaitForStep()
{
    FSteps->Wait();
}

void TUninstaller::MoveFocusInto(TWinControl* Page)
{
    TWinControl* target = Page->FindNextControl(nullptr, true, true, false);
    if (!target && Navigation_Next->Visible() && Navigation_Next->CanFocus())
        target = Navigation_Next;
    if (target && target->CanFocus())
        SetActiveControl(target);
}

bool TUninstaller::EnterPressesNext()
{
    // Any button takes Enter itself, as a dialog's other buttons do beside its default button.
    if (dynamic_cast<Lumo::Button::FXCustomButton*>(ActiveControl()))
        return false;
    if (Navigation_Next->Visible() && Navigation_Next->Enabled())
        Navigation_Next->Click();
    return true;
}

void TUninstaller::WndProc(Cl::Controls::TMessage& Message)
{
    // Enter presses Next, as a dialog's default button: the focused control offers the key to the
    // form, and with no control focused the form gets it itself.
    const bool enter =
        (Message.Msg == Cl::Controls::CM_DIALOGKEY || Message.Msg == WM_KEYDOWN) && Message.WParam == VK_RETURN;
    if (enter && EnterPressesNext()) {
        Message.Result = 1;
        return;
    }
    // Escape closes the window as its close box does, whichever control has the keyboard (the
    // focused control offers it to the form as a dialog key) or none (the form gets the key).
    const bool escape =
        (Message.Msg == Cl::Controls::CM_DIALOGKEY || Message.Msg == WM_KEYDOWN) && Message.WParam == VK_ESCAPE;
    if (escape) {
        Close();
        Message.Result = 1;
        return;
    }
    FXForm::WndProc(Message);
}

void RegisterClasses()
{
    Cl::TypInfo::RegisterClass(TUninstaller::StaticClassInfo());
}

} // namespace App::MainUnit
