#pragma once
// The application object (message loop, main form, application-wide error handling), the screen
// (the list of open forms) and the forms: top-level windows with a border, a caption, a position on
// the screen, their own dpi scaling, closing with a query, and a modal loop of their own.
//
// Start-up calls InitApplication() on the main thread before any window is made; shut-down calls
// DoneApplication(). Both objects are reached through the globals Application and Screen.

#include "Cl.Classes.h"
#include "Cl.Controls.h"
#include "Cl.Handles.h"
#include "Cl.HintWindow.h"
#include "Cl.TitleBar.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Cl::Forms {

using Classes::TComponent;
using Classes::TObject;
using SysUtils::Exception;

class TCustomForm;

using TExceptionEvent = std::function<void(TObject* Sender, const Exception& E)>;
// Done starts true; a handler that wants to be called again at once sets it false.
using TIdleEvent = std::function<void(TObject* Sender, bool& Done)>;
// The plain message box behind the default error display; replaceable so that no test ever waits
// on a modal window.
using TMessageBoxFunction =
    std::function<int(HWND Owner, const std::wstring& Text, const std::wstring& Caption, UINT Flags)>;

class TApplication : public TComponent {
public:
    // Makes the calling thread the main thread (Cl::Threads::InitializeMainThread) and creates the
    // application's hidden window.
    explicit TApplication(TComponent* AOwner);
    ~TApplication() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Creates a form owned by the application; the first form created becomes the main form.
    template <class T> void CreateForm(T*& Reference)
    {
        Reference = nullptr;
        T* form = new T(this);
        Reference = form;
        FormCreated(form);
    }
    // By a registered class name's class information (the class must be a creatable form).
    TCustomForm* CreateForm(const Classes::TClassInfo& FormClass);
    TCustomForm* MainForm() const { return FMainForm; }
    // Shows the main form when Run starts (true by default).
    bool ShowMainForm() const { return FShowMainForm; }
    void SetShowMainForm(bool value) { FShowMainForm = value; }

    // The main message loop: shows the main form, then returns once Terminate has been called (and
    // its quit message seen), which closing the main form does. Errors that escape a message's
    // handling go to HandleException and the loop goes on.
    void Run();
    // Handles every message waiting now, then returns.
    void ProcessMessages();
    // Handles one message, or, when there is none, idles: OnIdle, pending synchronized calls, and a
    // wait for the next message.
    void HandleMessage();
    // Asks the running loop to end (by a quit message, so nested modal loops unwind first). May be
    // called from any thread.
    void Terminate();
    bool Terminated() const { return FTerminated; }

    // Routes the error being handled (call inside a catch block) to OnException or, without one, to
    // ShowException. EAbort is silent.
    void HandleException(TObject* Sender);
    // The default display: a message box with the title and the message.
    void ShowException(const Exception& E);

    const std::wstring& Title() const { return FTitle; }
    void SetTitle(const std::wstring& value);
    std::wstring ExeName() const;
    HWND Handle() const { return FHandle.Get(); }

    const TExceptionEvent& OnException() const { return FOnException; }
    void SetOnException(TExceptionEvent value) { FOnException = std::move(value); }
    const TIdleEvent& OnIdle() const { return FOnIdle; }
    void SetOnIdle(TIdleEvent value) { FOnIdle = std::move(value); }

    // An empty function puts the system's MessageBox back.
    static void SetMessageBoxFunction(TMessageBoxFunction function);

    // Hints (see Cl.HintWindow.h): whether they show, their pauses in milliseconds, and the window
    // class they show in.
    bool ShowHint() const { return FHints->ShowHint(); }
    void SetShowHint(bool value) { FHints->SetShowHint(value); }
    int HintPause() const { return FHints->HintPause(); }
    void SetHintPause(int value) { FHints->SetHintPause(value); }
    int HintShortPause() const { return FHints->HintShortPause(); }
    void SetHintShortPause(int value) { FHints->SetHintShortPause(value); }
    int HintHidePause() const { return FHints->HintHidePause(); }
    void SetHintHidePause(int value) { FHints->SetHintHidePause(value); }
    const TypInfo::TClassInfo& HintWindowClass() const { return FHints->HintWindowClass(); }
    void SetHintWindowClass(const TypInfo::TClassInfo& value) { FHints->SetHintWindowClass(value); }
    void CancelHint() { FHints->CancelHint(); }
    HintWindow::THintManager* Hints() const { return FHints.get(); }

    void Notification(TComponent* AComponent, Classes::TOperation Operation) override;

private:
    void FormCreated(TCustomForm* form);
    // One message: false when the queue was empty.
    bool ProcessMessage(MSG& msg);
    void Idle();
    static void InstallExceptionHandler(TApplication* owner);

    std::wstring FTitle;
    Handles::TWindowHandle FHandle;
    bool FTerminated = false;
    TExceptionEvent FOnException;
    TIdleEvent FOnIdle;
    TApplication* FPreviousHandlerOwner = nullptr;
    TCustomForm* FMainForm = nullptr;
    bool FShowMainForm = true;
    std::unique_ptr<HintWindow::THintManager> FHints;
};

// The open forms, in the order they were opened. A form that is freed leaves the list by itself.
class TScreen : public TComponent {
public:
    explicit TScreen(TComponent* AOwner);
    ~TScreen() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int FormCount() const { return static_cast<int>(FForms.size()); }
    TComponent* Forms(int index) const; // EListError when out of range
    void AddForm(TComponent* form);
    void RemoveForm(TComponent* form);
    // The forms of the list that are form classes (every TCustomForm adds itself when created).
    int CustomFormCount() const;
    TCustomForm* CustomForms(int index) const;
    // The form that was active last, or nullptr.
    TCustomForm* ActiveForm() const { return FActiveForm; }
    void SetActiveForm(TCustomForm* value) { FActiveForm = value; }

    // The system's logical pixels per inch (96 at 100 %).
    int PixelsPerInch() const;

    void Notification(TComponent* AComponent, Classes::TOperation Operation) override;

private:
    std::vector<TComponent*> FForms;
    TCustomForm* FActiveForm = nullptr;
};

// ---- forms -----------------------------------------------------------------------------------

using Classes::TNotifyEvent;
using Controls::TCreateParams;
using Controls::TMessage;
using Controls::TWinControl;
using Graphics::TRect;

enum class TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum class TBorderIcon { biSystemMenu, biMinimize, biMaximize, biHelp };
using TBorderIcons = TSet<TBorderIcon>;
enum class TPosition {
    poDesigned,
    poDefault,
    poDefaultPosOnly,
    poDefaultSizeOnly,
    poScreenCenter,
    poDesktopCenter,
    poMainFormCenter,
    poOwnerFormCenter
};
enum class TCloseAction { caNone, caHide, caFree, caMinimize };
enum class TFormStateItem { fsCreating, fsVisible, fsShowing, fsModal, fsCreatedMDIChild, fsActivated };
using TFormState = TSet<TFormStateItem>;

using TModalResult = int;
constexpr TModalResult mrNone = 0;
constexpr TModalResult mrOk = IDOK;
constexpr TModalResult mrCancel = IDCANCEL;
constexpr TModalResult mrAbort = IDABORT;
constexpr TModalResult mrRetry = IDRETRY;
constexpr TModalResult mrIgnore = IDIGNORE;
constexpr TModalResult mrYes = IDYES;
constexpr TModalResult mrNo = IDNO;
constexpr TModalResult mrClose = 8;

using TCloseEvent = std::function<void(TObject* Sender, TCloseAction& Action)>;
using TCloseQueryEvent = std::function<void(TObject* Sender, bool& CanClose)>;

// A top-level window. Left/Top/Width/Height are the outer bounds; ClientWidth/ClientHeight the
// inside. A form designed at PixelsPerInch (96 unless a description says otherwise) is scaled to the
// dpi of its monitor when its window is made, and again when the window moves to a monitor of another
// dpi (WM_DPICHANGED).
class TCustomForm : public TWinControl {
public:
    explicit TCustomForm(TComponent* AOwner);
    ~TCustomForm() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    void WndProc(TMessage& Message) override;

    TFormBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TFormBorderStyle value);
    TBorderIcons BorderIcons() const { return FBorderIcons; }
    void SetBorderIcons(TBorderIcons value);
    TPosition Position() const { return FPosition; }
    void SetPosition(TPosition value) { FPosition = value; }
    int PixelsPerInch() const { return FPixelsPerInch; }
    void SetPixelsPerInch(int value);
    // Scaled to the monitor's dpi (true by default).
    bool Scaled() const { return FScaled; }
    void SetScaled(bool value) { FScaled = value; }
    // The window's icon (not owned; nullptr: the program's main icon).
    HICON Icon() const { return FIcon; }
    void SetIcon(HICON value);
    TFormState FormState() const { return FFormState; }

    // The form's own title bar (see Cl.TitleBar.h) and the glass frame it extends.
    TitleBar::TTitleBar* CustomTitleBar() const { return FCustomTitleBar.get(); }
    TitleBar::TGlassFrame* GlassFrame() const { return FGlassFrame.get(); }
    void SetGlassFrame(TitleBar::TGlassFrame* value) { FGlassFrame->Assign(value); }
    // A layered window: the whole window drawn at AlphaBlendValue of 255 opacity, and pixels of
    // TransparentColorValue left out, each while switched on.
    bool AlphaBlend() const { return FAlphaBlend; }
    void SetAlphaBlend(bool value);
    std::uint8_t AlphaBlendValue() const { return FAlphaBlendValue; }
    void SetAlphaBlendValue(std::uint8_t value);
    bool TransparentColor() const { return FTransparentColor; }
    void SetTransparentColor(bool value);
    Graphics::TColor TransparentColorValue() const { return FTransparentColorValue; }
    void SetTransparentColorValue(Graphics::TColor value);

    // Raises OnCreate, once: after a description was read into the form (Loaded), or by
    // Application.CreateForm for a form made in code.
    void DoCreate();

    // Focus inside the form: the control that has it or gets it when the form is activated.
    TWinControl* ActiveControl() const { return FActiveControl; }
    void SetActiveControl(TWinControl* value);
    // Whether focus lines show: off until the user moves the focus with the keyboard in this form
    // (Tab or an arrow), on from the start when the system asks to show them always. A window
    // opened by a click shows no frame the user never asked for, yet a keyboard user sees one
    // from the first key on, wherever the program then puts the focus.
    bool KeyboardCues() const { return FKeyboardCues; }
    void ShowKeyboardCues() override;
    // Called by a control when it takes the focus.
    virtual bool SetFocusedControl(TWinControl* Control);
    void DefocusControl(TWinControl* Control, bool Removing);
    bool Active() const { return FActive; }

    // Closes as the system's close button does: OnCloseQuery may veto, OnClose picks the action.
    void Close();
    virtual bool CloseQuery();
    // Frees the form once the messages being handled now are done.
    void Release();
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    // Shows the form and runs a message loop until ModalResult is set (by Close or by the code);
    // the other top-level windows of the thread are disabled meanwhile. EInvalidOperation for a form
    // that is already visible or disabled.
    virtual TModalResult ShowModal();

    void SetFocus() override;
    bool Showing() const override;
    void ChangeScale(int M, int D, bool isDpiChange) override;
    void SetClientSize(int AWidth, int AHeight) override;
    TRect GetClientRect() const override;
    void Loaded() override;

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TNotifyEvent OnShow;
    TNotifyEvent OnHide;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TCloseQueryEvent OnCloseQuery;
    TCloseEvent OnClose;
    const TNotifyEvent& GetOnCreate() const { return OnCreate; }
    void SetOnCreate(TNotifyEvent value) { OnCreate = std::move(value); }
    const TNotifyEvent& GetOnDestroy() const { return OnDestroy; }
    void SetOnDestroy(TNotifyEvent value) { OnDestroy = std::move(value); }
    const TNotifyEvent& GetOnShow() const { return OnShow; }
    void SetOnShow(TNotifyEvent value) { OnShow = std::move(value); }
    const TNotifyEvent& GetOnHide() const { return OnHide; }
    void SetOnHide(TNotifyEvent value) { OnHide = std::move(value); }
    const TCloseQueryEvent& GetOnCloseQuery() const { return OnCloseQuery; }
    void SetOnCloseQuery(TCloseQueryEvent value) { OnCloseQuery = std::move(value); }
    const TCloseEvent& GetOnClose() const { return OnClose; }
    void SetOnClose(TCloseEvent value) { OnClose = std::move(value); }

protected:
    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    // Aligned controls keep clear of the glass at the top (the custom title bar's place).
    void AdjustClientRect(TRect& Rect) override;
    void CMVisibleChanged(TMessage& Message) override;
    virtual void CMDialogKey(TMessage& Message);
    virtual void WMDpiChanged(TMessage& Message);
    virtual void DoShow();
    virtual void DoHide();
    virtual void DoClose(TCloseAction& Action);
    virtual void Activate();
    virtual void Deactivate();
    // Places the form by Position before it is first shown.
    void ApplyPosition();
    // The dpi of the monitor the window is on.
    int MonitorDpi();

private:
    // The form's own handling of a message, which the title bar wraps.
    void FormWndProc(TMessage& Message);
    void UpdateWindowStyle();
    // WasLayered: the form's own properties made the window layered before the change.
    void UpdateLayeredAttributes(bool WasLayered);
    void FocusChanged(TMessage& Message);
    void CloseModal();

    TFormBorderStyle FBorderStyle = TFormBorderStyle::bsSizeable;
    TBorderIcons FBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize};
    TPosition FPosition = TPosition::poDefaultPosOnly;
    int FPixelsPerInch = USER_DEFAULT_SCREEN_DPI;
    bool FKeyboardCues = false;
    bool FScaled = true;
    HICON FIcon = nullptr;
    TFormState FFormState;
    TWinControl* FActiveControl = nullptr;
    bool FActive = false;
    bool FPositioned = false;
    bool FCreateRaised = false;
    TModalResult FModalResult = mrNone;
    std::unique_ptr<TitleBar::TGlassFrame> FGlassFrame;
    std::unique_ptr<TitleBar::TTitleBar> FCustomTitleBar;
    bool FAlphaBlend = false;
    std::uint8_t FAlphaBlendValue = 255;
    bool FTransparentColor = false;
    Graphics::TColor FTransparentColorValue = Graphics::clBlack;
};

// The form class that descriptions create.
class TForm : public TCustomForm {
public:
    explicit TForm(TComponent* AOwner) : TCustomForm(AOwner) {}
    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }
};

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen once; later calls do nothing.
void InitApplication();
// Frees both again and closes the main thread's synchronization window.
void DoneApplication();

} // namespace Cl::Forms
