#pragma once
// The framework's top-level windows. FXCustomForm takes its colours and font from the theme
// manager, colours its own title bar to match, repaints itself and every framework child when the
// theme changes (optionally with a short colour fade), dims its client area under a translucent
// black overlay while a dialog is open over it, and draws itself as a slightly translucent layered
// window. FXForm is the main-window class: default size limits and a full-screen switch.
// FXDialogForm centres on its parent form, dims it while shown modally, and drags it along when the
// user moves the dialog.
//
// Construction. InitForm must run after a description has been read into the form, and in C++ only
// the most derived constructor can read it. So every class here has two constructors: the plain
// one (a form made in code) runs InitForm of that class at its end; the one taking
// FXFormInit::ByDerived leaves it to the derived class, whose constructor ends with
// FinishCreate(true) (read the class's description, then InitForm) or FinishCreate(false).
// A form shown without either gets InitForm when its window is made.

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.TitleBar.h"
#include "Lumo.Colors.h"
#include "Lumo.Linker.h"
#include "Lumo.ThemeManager.h"
#include "Lumo.Types.h"

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>

namespace Lumo::Forms {

using Cl::Classes::TComponent;
using Cl::Classes::TObject;
using Cl::Controls::TMessage;
using Cl::Forms::TFormBorderStyle;
using Cl::Graphics::TColor;
using Cl::Graphics::TRect;
using Cl::TypInfo::TClassInfo;
using Colors::FXColorSet;
using Colors::FXColorSets;
using ThemeManager::FXThemeChange;
using Types::FXBackgroundColor;

// Broadcast to the form's child controls; LParam carries the form.
constexpr UINT FX_FORM_MOVED = 0x601;
constexpr UINT FX_FORM_SIZED = 0x602;

using FXFormProcedure = std::function<void(TObject* Sender)>;

enum class FXFormInit { Now, ByDerived };

class FXCustomForm : public Cl::Forms::TForm, public Linker::IFXComponent, public Linker::IFXControl {
public:
    // CreateNew: no description; InitForm at the end.
    explicit FXCustomForm(TComponent* AOwner);
    FXCustomForm(TComponent* AOwner, FXFormInit Init);
    ~FXCustomForm() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // ---- IFXComponent, IFXControl
    void UpdateTheme(bool UpdateChildren) override;
    void Redraw() override { Invalidate(); }
    using TForm::ChangeScale;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    bool IsContainer() override { return true; }
    TColor Background() override { return Color(); }

    int GetTitlebarHeight();
    bool IsResizable() const;
    void SetBoundsRect(const TRect& Bounds);

    // The control shown in the title bar: the form's own title-bar panel, or an FXTitleBarPanel.
    Cl::TitleBar::TCustomTitleBarPanel* TitleBarControl() const { return TTlCtrl; }

    // ---- published
    bool MicaEffect() const { return FMicaEffect; }
    void SetMicaEffect(bool Value);
    bool SmokeEffect() const { return FSmokeEffect; }
    void SetSmokeEffect(bool Value);
    FXColorSets* CustomColors() const { return FCustomColors.get(); }
    void SetCustomColors(FXColorSets* Value) { FCustomColors->Assign(Value); }
    bool AllowThemeChangeAnimation() const { return FAllowThemeChangeAnim; }
    void SetAllowThemeChangeAnimation(bool Value) { FAllowThemeChangeAnim = Value; }
    bool WindowUpdateLocked() const { return FWindowUpdateLock; }
    void SetWindowUpdateLocked(bool Value);
    bool DisableTitlebarAlign() const { return FDisableTitlebarAlign; }
    void SetDisableTitlebarAlign(bool Value);
    bool DisableCustomTitlebar() const { return FDisableCustomTitlebar; }
    void SetDisableCustomTitlebar(bool Value) { FDisableCustomTitlebar = Value; }
    FXBackgroundColor BackgroundColor() const { return FBackground; }
    void SetBackgroundColor(FXBackgroundColor Value);
    const FXFormProcedure& OnMove() const { return FOnMove; }
    void SetOnMove(FXFormProcedure Value) { FOnMove = std::move(Value); }
    const FXThemeChange& OnThemeChange() const { return FThemeChange; }
    void SetOnThemeChange(FXThemeChange Value) { FThemeChange = std::move(Value); }

    // The resolved background and foreground in force.
    const FXColorSet* DrawColors() const { return FDrawColors.get(); }
    // The dimming overlay (a form of its own, hidden until the smoke effect is used).
    Cl::Forms::TForm* SmokeForm() const { return Smoke; }

    void WndProc(TMessage& Message) override;
    bool CloseQuery() override;

protected:
    // Reads the description of the most derived class (when FromResource) and runs InitForm.
    void FinishCreate(bool FromResource);

    virtual void FormMoved();
    virtual void FormResizing(int& NewWidth, int& NewHeight);
    // The window is about to move to NewPos; false drops the move.
    virtual bool CanMove(POINT NewPos);
    // The window is about to take this size (by the user or by code); false keeps the old one.
    virtual bool CanResize(int& NewWidth, int& NewHeight);
    virtual void InitForm();

    void InitializeNewForm();
    void CreateWnd() override;
    void AdjustClientRect(TRect& Rect) override;
    void DoShow() override;

    TRect FRestoredPosition{};
    TFormBorderStyle FRestoredBorder = TFormBorderStyle::bsSizeable;
    bool FEnableTitlebar = false;

private:
    void CreateSmoke();
    void PlaceSmoke();
    void UpdateChildrenTheme(bool UpdateChildren);
    // The colour fade of a theme change from PrevColor to FDestColor; false when the form was freed
    // meanwhile (every step serves the window's messages, and one of them may close and free it).
    bool RunThemeFade(TColor PrevColor, bool UpdateChildren);
    void SetSmokeAlpha(int Alpha);

    std::unique_ptr<FXColorSets> FCustomColors;
    std::unique_ptr<FXColorSet> FDrawColors;
    bool FWindowUpdateLock = false;
    // The lock WindowUpdateLocked took, if it got it.
    Cl::Handles::TWindowUpdateLock FWindowUpdateHold;
    bool FMicaEffect = false;
    bool FSmokeEffect = false;
    bool FAllowThemeChangeAnim = false;
    FXThemeChange FThemeChange;
    FXFormProcedure FOnMove;
    TColor FDestColor = 0;
    bool FTitlebarInitialized = false;
    Cl::TitleBar::TCustomTitleBarPanel* TTlCtrl = nullptr;
    bool FDisableTitlebarAlign = false;
    bool FDisableCustomTitlebar = false;
    FXBackgroundColor FBackground = FXBackgroundColor::Background;
    bool FPostMicaBlend = false;
    std::uint8_t FPostMicaBlendValue = 255;
    Cl::Forms::TForm* Smoke = nullptr;

    bool FFormInitialized = false;
    // The running theme fade's link back to this form: the destructor cuts it, so a step that
    // comes back from serving messages finds no form to touch.
    struct FXFormLink {
        FXCustomForm* Form = nullptr;
    };
    std::shared_ptr<FXFormLink> FLink = std::make_shared<FXFormLink>();
};

class FXForm : public FXCustomForm {
public:
    explicit FXForm(TComponent* AOwner);
    FXForm(TComponent* AOwner, FXFormInit Init);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool FullScreen() const { return FFullScreen; }
    void SetFullScreen(bool Value);
    bool DefaultConstraints() const { return FDefaultConstraints; }
    void SetDefaultConstraints(bool Value) { FDefaultConstraints = Value; }

protected:
    void InitForm() override;

private:
    bool FFullScreen = false;
    bool FDefaultConstraints = true;
};

class FXDialogForm : public FXCustomForm {
public:
    explicit FXDialogForm(TComponent* AOwner);
    FXDialogForm(TComponent* AOwner, FXFormInit Init);

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    Cl::Forms::TCustomForm* ParentForm() const { return FParentForm; }
    void SetParentForm(Cl::Forms::TCustomForm* Value) { FParentForm = Value; }
    bool AutoCenter() const { return FAutoCenter; }
    void SetAutoCenter(bool Value) { FAutoCenter = Value; }
    bool AutoSmoke() const { return FAutoSmoke; }
    void SetAutoSmoke(bool Value) { FAutoSmoke = Value; }
    bool AutoMoveParent() const { return FAutoMoveParent; }
    void SetAutoMoveParent(bool Value) { FAutoMoveParent = Value; }

    void CenterOnParent();
    Cl::Forms::TModalResult ShowModal() override;
    void WndProc(TMessage& Message) override;

protected:
    bool CanResize(int& NewWidth, int& NewHeight) override;
    void CreateParams(Cl::Controls::TCreateParams& Params) override;
    bool CanMove(POINT NewPos) override;
    void InitForm() override;
    void DoShow() override;

private:
    bool FAutoCenter = false;
    bool FAutoSmoke = false;
    bool FAutoMoveParent = false;
    Cl::Forms::TCustomForm* FParentForm = nullptr;
    bool FCanMoveParent = false;
    // The system announces its own dialogs; ours say once that they came and once that they went,
    // however the window goes (hidden, destroyed, or the modal loop ended).
    void AnnounceDialog(bool Started);
    bool FDialogAnnounced = false;
};

// Makes the form classes known to form descriptions; part of the start-up sequence.
void RegisterClasses();

} // namespace Lumo::Forms
