#pragma once
// Unit MainUnit (namespace App::MainUnit): the uninstaller's window, a wizard of five pages that
// slide in from the right: Welcome, Processes, Uninstall, Success and Error. Everything on it comes
// from its form description (the RCDATA resource TUNINSTALLER, with the pictures COVER_IMAGE and
// INSTALLER_LOGO); the handlers the description names are the methods below.
//
// The Uninstall page runs the three uninstall steps, one per tick of its timer, each on a worker
// thread (TStepRunner): the window keeps painting and answering while a step deletes a large
// installation, and a tick that finds the step of the previous tick still running waits for the
// next one. Pages, progress values, flags and results are those of steps run on the window thread.
//
// Hosting the window (the program, or a test in-process): register the classes (Lumo::Startup::
// RegisterFormClasses and RegisterClasses below), fill App::AppInfo (App::LoadAppInfo on an
// installed application, or by hand), start GDI+, then create a TUninstaller: its creation shows
// the first page (StartPage). Show() it and serve messages; Close() (or the close box, Escape,
// Alt+F4) runs App::FinishUninstaller, which sets App::ExitCode. Ending the process goes through
// Tarn::Console::ProcessSeam, so a test replaces EndProcess and nothing exits.

#include "Lumo.Forms.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Cl::ExtCtrls {
class TTimer;
}
namespace Lumo::Animation::Component {
class FXIntAnim;
}
namespace Lumo::Button {
class FXButton;
}
namespace Lumo::Checkbox {
class FXCheckBox;
}
namespace Lumo::Layouts {
class FXLayout;
}
namespace Lumo::Lists {
class FXLinearStringsList;
}
namespace Lumo::Progress {
class FXProgress;
}
namespace Lumo::TextBox {
class FXTextBox;
}

namespace App {
class TStepRunner;
}

namespace App::MainUnit {

using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::Controls::TWinControl;
using Cl::TypInfo::TClassInfo;

// The pages by the number their Tag holds; 0 means "stay where you are".
namespace Pages {
inline constexpr std::uint8_t Stay = 0;
inline constexpr std::uint8_t Welcome = 1;
inline constexpr std::uint8_t Processes = 2;
inline constexpr std::uint8_t Uninstall = 3;
inline constexpr std::uint8_t Success = 4;
inline constexpr std::uint8_t Error = 5;
} // namespace Pages

class TUninstaller : public Lumo::Forms::FXForm {
public:
    // Reads the description; EReadError or EResNotFound when the program carries none that fits.
    explicit TUninstaller(TComponent* AOwner);
    // Waits for a step that is still running: the uninstall stops where it stood, never half-way
    // through a step.
    ~TUninstaller() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ---- handlers the description binds
    void FormCreate(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void NavClicker(TObject* Sender);
    void Navigation_TerminateClick(TObject* Sender);
    void UninstallTickTimer(TObject* Sender);
    void PanelAnimateStart(TObject* Sender);
    void PanelAnimateFinish(TObject* Sender);

    // ---- the wizard
    void ShowPage(std::uint8_t Page);
    // The page that Next leads to from Page (Pages::Stay: none); from the last pages it closes.
    std::uint8_t NextPage(std::uint8_t Page);
    void GoNext();
    void AnimateToPage(TWinControl* NewPage, TWinControl* OldPage);
    void UninstallFinished();
    bool FindBlockingProcess();

    // ---- for whoever hosts and drives the window
    // The control the description names so; an Exception when it has none of that name and kind.
    template <class T> T* Control(std::wstring_view Name) const
    {
        if (auto* control = dynamic_cast<T*>(FindComponent(Name)))
            return control;
        throw Cl::SysUtils::Exception(L"The window's description has no control " + std::wstring(Name));
    }
    // The page whose Tag is Page; nullptr for a number no page has.
    Lumo::Layouts::FXLayout* PageControl(std::uint8_t Page) const;
    Lumo::Button::FXButton* NextButton() const { return Navigation_Next; }
    Lumo::Progress::FXProgress* Progress() const { return Uninstall_Progress; }
    Cl::ExtCtrls::TTimer* Tick() const { return UninstallTick; }
    // A page is sliding in (the Next button ignores clicks meanwhile).
    bool Sliding() const;
    // The step started by the last tick is still running on its worker.
    bool StepRunning() const;
    // Waits until that step has ended (nothing when none runs).
    void WaitForStep();

    void WndProc(Cl::Controls::TMessage& Message) override;

private:
    struct TSlide {
        TWinControl* NewPage;
        TWinControl* OldPage;
    };

    void BindControls();
    void MoveFocusInto(TWinControl* Page);
    // Enter for the Next button: false when the focused control is a button, which takes it itself.
    bool EnterPressesNext();

    Lumo::Layouts::FXLayout* Panels_Container = nullptr;
    Lumo::Button::FXButton* Navigation_Next = nullptr;
    Lumo::TextBox::FXTextBox* Program_title = nullptr;
    Lumo::Checkbox::FXCheckBox* Option_RemoveProgramData = nullptr;
    Lumo::Lists::FXLinearStringsList* Process_Names = nullptr;
    Lumo::Progress::FXProgress* Uninstall_Progress = nullptr;
    Cl::ExtCtrls::TTimer* UninstallTick = nullptr;
    Lumo::Animation::Component::FXIntAnim* PanelAnimate = nullptr;
    std::unique_ptr<TStepRunner> FSteps;
    std::optional<TSlide> FPendingSlide;
};

// The window once start-up has created it; nullptr before and after.
extern TUninstaller* Uninstaller;

// Makes the description's root class known; part of the start-up sequence.
void RegisterClasses();

} // namespace App::MainUnit
