/*
 * Runs the program's message loop, keeps the list of its forms and implements the top-level form
 * window. InitApplication creates the Application and Screen globals; a form enters Screen's list
 * in its constructor and leaves it in its destructor. TApplication::ProcessMessage fetches and
 * dispatches messages, which reach a form through WndProc, where the title bar is handed them
 * together with FormWndProc. Run and ShowModal both turn on HandleMessage, so a modal form is a
 * nested loop on the same queue, ended through FModalResult. Showing a form creates its window,
 * scales it to its monitor and then positions it.
 */
#include "Cl.Forms.h"

#include "Cl.Display.h"
#include "Cl.System.h"
#include "Cl.Threads.h"

#include <algorithm>

namespace Cl::Forms {

using Graphics::RectHeight;
using Graphics::RectWidth;

using TypInfo::TClassInfoBuilder;

// Both are null before InitApplication and are cleared by DoneApplication, so code that can run at
// those times, such as a form's destructor, tests them first.
TApplication* Application = nullptr;
TScreen* Screen = nullptr;

namespace {

constexpr wchar_t ApplicationWindowClass[] = L"ClApplicationWindow";

int SystemMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT flags)
{
    return MessageBoxW(owner, text.c_str(), caption.c_str(), flags);
}

TMessageBoxFunction& MessageBoxFunction()
{
    static TMessageBoxFunction function = SystemMessageBox;
    return function;
}

TApplication*& ExceptionHandlerOwner()
{
    static TApplication* owner = nullptr;
    return owner;
}

} // namespace

// ---- TApplication ----------------------------------------------------------------------------

const Classes::TClassInfo& TApplication::StaticClassInfo()
{
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TApplication>(L"TApplication", &TComponent::StaticClassInfo()).Build();
    return info;
}

TApplication::TApplication(TComponent* AOwner)
    : TComponent(AOwner), FHints(std::make_unique<HintWindow::THintManager>(nullptr))
{
    Threads::InitializeMainThread();
    // The title defaults to the program's file name without its extension.
    const std::wstring exe = System::GetModuleName();
    // C:\Tools\Setup.exe gives the title Setup. A dot in first place is kept, as cutting there
    // would leave an empty title.
    const size_t slash = exe.find_last_of(L"\\/");
    FTitle = exe.substr(slash == std::wstring::npos ? 0 : slash + 1);
    if (const size_t dot = FTitle.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        FTitle.resize(dot);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ApplicationWindowClass;
    // A second application object in the same process finds the class registered already, which is
    // no failure.
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    // Hidden and never shown: the owner of top-level windows and message boxes without a form.
    FHandle.Reset(CreateWindowExW(0, ApplicationWindowClass, FTitle.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                  0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!FHandle)
        SysUtils::RaiseLastOSError();
    // This comes last because a constructor that throws does not run its destructor: a handler set
    // earlier would keep calling an object that no longer exists.
    InstallExceptionHandler(this);
}

TApplication::~TApplication()
{
    // The newest application object handles the errors; freeing it hands them back to the previous.
    if (ExceptionHandlerOwner() == this)
        InstallExceptionHandler(FPreviousHandlerOwner);
}

void TApplication::InstallExceptionHandler(TApplication* owner)
{
    if (owner && owner != ExceptionHandlerOwner())
        owner->FPreviousHandlerOwner = ExceptionHandlerOwner();
    ExceptionHandlerOwner() = owner;
    if (owner)
        Classes::SetApplicationHandleException([owner](TObject* Sender) { owner->HandleException(Sender); });
    else
        Classes::SetApplicationHandleException(nullptr);
}

void TApplication::SetTitle(const std::wstring& value)
{
    if (value == FTitle)
        return;
    FTitle = value;
    SetWindowTextW(FHandle.Get(), FTitle.c_str());
}

std::wstring TApplication::ExeName() const
{
    return System::GetModuleName();
}

// The answer is whether a message was taken, and WM_QUIT counts as one. It leaves the queue
// without being dispatched, so FTerminated is what tells the loops further out to end.
bool TApplication::ProcessMessage(MSG& msg)
{
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        FTerminated = true;
        return true;
    }
    // Our own window procedures guard their handlers; this catches what a handler called from
    // elsewhere lets through, so one failing message never ends the loop.
    try {
        FHints->MouseMessage(msg);
        // The focused control sees its keys first (dialog navigation happens there).
        if (!Controls::IsKeyMessage(msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    } catch (...) {
        HandleException(this);
    }
    return true;
}

// Runs when the queue is empty. The thread sleeps in WaitMessage only if done stays true: an
// OnIdle handler that clears it, or a synchronized call that ran, brings the loop round again at
// once. Nothing here is guarded, so an exception reaches the caller of HandleMessage.
void TApplication::Idle()
{
    bool done = true;
    if (FOnIdle)
        FOnIdle(this, done);
    // A synchronized call whose wake-up message could not be posted still gets its turn here.
    if (Threads::CheckSynchronize())
        done = false;
    Controls::TControlCanvas::FreeDeviceContexts();
    if (done)
        WaitMessage();
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle();
}

// Empties the queue and returns without idling. A quit met on the way leaves FTerminated set for
// the loop around it.
void TApplication::ProcessMessages()
{
    MSG msg;
    while (ProcessMessage(msg)) {
    }
}

void TApplication::Run()
{
    // Each run is a loop of its own: a quit seen by an earlier one does not end this one.
    FTerminated = false;
    if (FMainForm && FShowMainForm)
        FMainForm->Show();
    while (!FTerminated) {
        try {
            HandleMessage();
        } catch (...) {
            HandleException(this);
        }
    }
}

void TApplication::Terminate()
{
    // A quit message belongs to the thread that posts it; a worker's request must reach the loop
    // of the main thread.
    if (Threads::TThread::IsMainThread())
        PostQuitMessage(0);
    else
        PostThreadMessageW(Threads::MainThreadID(), WM_QUIT, 0, 0);
}

// Works only while an exception is being handled, so callers use it inside a catch block;
// elsewhere current_exception is null and it returns. The exception is thrown again to sort it by
// type, EAbort ahead of Exception so that an abort stays silent. Other types are wrapped in an
// Exception, which gives OnException one type to deal with.
void TApplication::HandleException(TObject* Sender)
{
    const std::exception_ptr error = std::current_exception();
    if (!error)
        return;
    auto report = [&](const Exception& e) {
        if (!FOnException) {
            ShowException(e);
            return;
        }
        // A handler that fails itself must not take the loop down with it.
        try {
            FOnException(Sender, e);
        } catch (const Exception& failure) {
            ShowException(failure);
        } catch (const std::exception& failure) {
            ShowException(Exception(SysUtils::WideFromUtf8(failure.what())));
        }
    };
    try {
        std::rethrow_exception(error);
    } catch (const SysUtils::EAbort&) {
        // An abort is the silent way to leave an operation.
    } catch (const Exception& e) {
        report(e);
    } catch (const std::exception& e) {
        report(Exception(SysUtils::WideFromUtf8(e.what())));
    } catch (...) {
        report(Exception(L"Unknown error"));
    }
}

void TApplication::ShowException(const Exception& E)
{
    std::wstring text = E.Message();
    // The comparison is by character code, and letters and digits lie above the full stop: "Disk
    // full" becomes "Disk full.", while text ending in a full stop, an exclamation mark or a
    // closing parenthesis stays as it is.
    if (!text.empty() && text.back() > L'.')
        text += L'.';
    MessageBoxFunction()(FHandle.Get(), text, FTitle, MB_OK | MB_ICONSTOP);
}

// The first form to arrive becomes the main form before its OnCreate runs, so the handler can
// already see it as MainForm. FreeNotification lets Notification clear the pointer when the form
// goes. DoCreate does nothing for a form that raised the event while loading.
void TApplication::FormCreated(TCustomForm* form)
{
    if (!FMainForm) {
        FMainForm = form;
        FreeNotification(form);
    }
    form->DoCreate();
}

TCustomForm* TApplication::CreateForm(const Classes::TClassInfo& FormClass)
{
    if (!FormClass.InheritsFrom(TCustomForm::StaticClassInfo()) || !FormClass.IsCreatable())
        throw SysUtils::EInvalidOperation(L"Class " + FormClass.ClassName() + L" is not a form that can be created");
    // The application becomes the owner. The first form's constructor does not find itself in
    // MainForm yet, since FormCreated sets that afterwards.
    auto* form = dynamic_cast<TCustomForm*>(FormClass.CreateInstance(this));
    FormCreated(form);
    return form;
}

void TApplication::Notification(TComponent* AComponent, Classes::TOperation Operation)
{
    if (Operation == Classes::TOperation::opRemove && AComponent == FMainForm)
        FMainForm = nullptr;
    TComponent::Notification(AComponent, Operation);
}

void TApplication::SetMessageBoxFunction(TMessageBoxFunction function)
{
    // An empty function brings back the system's message box, so the stored function can be called
    // without a test.
    MessageBoxFunction() = function ? std::move(function) : TMessageBoxFunction(SystemMessageBox);
}

// ---- TScreen ---------------------------------------------------------------------------------

const Classes::TClassInfo& TScreen::StaticClassInfo()
{
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TScreen>(L"TScreen", &TComponent::StaticClassInfo()).Build();
    return info;
}

TScreen::TScreen(TComponent* AOwner) : TComponent(AOwner) {}

TScreen::~TScreen()
{
    // RemoveForm takes the last entry off the list, so the loop ends, and withdraws the
    // notification request made for this screen.
    while (!FForms.empty())
        RemoveForm(FForms.back());
}

TComponent* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return FForms[static_cast<size_t>(index)];
}

// Null and a form already listed are ignored, so a form stands in the list once. The list does not
// own its forms; FreeNotification lets Notification drop one that is freed while still listed.
void TScreen::AddForm(TComponent* form)
{
    if (!form || std::find(FForms.begin(), FForms.end(), form) != FForms.end())
        return;
    FForms.push_back(form);
    FreeNotification(form);
}

void TScreen::RemoveForm(TComponent* form)
{
    const auto found = std::find(FForms.begin(), FForms.end(), form);
    if (found == FForms.end())
        return;
    FForms.erase(found);
    RemoveFreeNotification(form);
}

void TScreen::Notification(TComponent* AComponent, Classes::TOperation Operation)
{
    if (Operation == Classes::TOperation::opRemove) {
        FForms.erase(std::remove(FForms.begin(), FForms.end(), AComponent), FForms.end());
        if (AComponent == FActiveForm)
            FActiveForm = nullptr;
    }
    TComponent::Notification(AComponent, Operation);
}

int TScreen::CustomFormCount() const
{
    return static_cast<int>(
        std::count_if(FForms.begin(), FForms.end(), [](TComponent* c) { return dynamic_cast<TCustomForm*>(c); }));
}

TCustomForm* TScreen::CustomForms(int index) const
{
    int i = 0;
    // The list may hold components that are not a TCustomForm, and the counter moves on only for
    // those that are. With another component at 0 and forms at 1 and 2, index 1 gives the form at
    // 2. A negative index matches nothing and ends in the exception.
    for (TComponent* component : FForms)
        if (auto* form = dynamic_cast<TCustomForm*>(component); form && i++ == index)
            return form;
    throw SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
}

int TScreen::PixelsPerInch() const
{
    Handles::TWindowDC screen(nullptr);
    return screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
}

// ---- TCustomForm -----------------------------------------------------------------------------

namespace {

const TypInfo::TEnumInfo FormBorderStyleInfo{
    L"TFormBorderStyle", {L"bsNone", L"bsSingle", L"bsSizeable", L"bsDialog", L"bsToolWindow", L"bsSizeToolWin"}};
const TypInfo::TEnumInfo BorderIconInfo{L"TBorderIcon", {L"biSystemMenu", L"biMinimize", L"biMaximize", L"biHelp"}};
const TypInfo::TEnumInfo PositionInfo{L"TPosition",
                                      {L"poDesigned", L"poDefault", L"poDefaultPosOnly", L"poDefaultSizeOnly",
                                       L"poScreenCenter", L"poDesktopCenter", L"poMainFormCenter",
                                       L"poOwnerFormCenter"}};

// The visible, enabled top-level windows of this thread other than one, disabled for the lifetime
// of the object and enabled again after it.
class TThreadWindowsDisabled {
public:
    // Collecting first keeps the enumeration apart from the changes. A window that is already
    // disabled is not collected: with two modal forms nested, the end of the inner one leaves
    // alone the windows that the outer one disabled.
    explicit TThreadWindowsDisabled(HWND except) : FExcept(except)
    {
        EnumThreadWindows(GetCurrentThreadId(), &TThreadWindowsDisabled::Collect, reinterpret_cast<LPARAM>(this));
        for (HWND window : FWindows)
            EnableWindow(window, FALSE);
    }
    TThreadWindowsDisabled(const TThreadWindowsDisabled&) = delete;
    TThreadWindowsDisabled& operator=(const TThreadWindowsDisabled&) = delete;
    ~TThreadWindowsDisabled()
    {
        // A window may have been destroyed while this object was alive.
        for (HWND window : FWindows)
            if (IsWindow(window))
                EnableWindow(window, TRUE);
    }

private:
    static BOOL CALLBACK Collect(HWND window, LPARAM self)
    {
        auto* me = reinterpret_cast<TThreadWindowsDisabled*>(self);
        if (window != me->FExcept && IsWindowVisible(window) && IsWindowEnabled(window))
            me->FWindows.push_back(window);
        return TRUE;
    }
    HWND FExcept;
    std::vector<HWND> FWindows;
};

} // namespace

const Classes::TClassInfo& TCustomForm::StaticClassInfo()
{
    // Where an entry ends in a value, that is the property's default, and the form writer leaves
    // out a property that equals it. It has to agree with what a new form starts with, as
    // Visible's false does with the constructor; otherwise the omitted value would come back
    // different. CustomTitleBar has no setter: a description reaches it through its own
    // properties.
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TCustomForm>(L"TCustomForm", &TWinControl::StaticClassInfo())
            .String(L"Caption", &TCustomForm::Caption, &TCustomForm::SetCaption)
            .Boolean(L"Visible", &TCustomForm::Visible, &TCustomForm::SetVisible, false)
            .Enumeration(L"BorderStyle", FormBorderStyleInfo, &TCustomForm::BorderStyle, &TCustomForm::SetBorderStyle,
                         TFormBorderStyle::bsSizeable)
            .SetOf(L"BorderIcons", BorderIconInfo, &TCustomForm::BorderIcons, &TCustomForm::SetBorderIcons,
                   TBorderIcons{TBorderIcon::biSystemMenu, TBorderIcon::biMinimize, TBorderIcon::biMaximize})
            .Enumeration(L"Position", PositionInfo, &TCustomForm::Position, &TCustomForm::SetPosition,
                         TPosition::poDefaultPosOnly)
            .Integer(L"ClientWidth", &TCustomForm::ClientWidth, &TCustomForm::SetClientWidth)
            .Integer(L"ClientHeight", &TCustomForm::ClientHeight, &TCustomForm::SetClientHeight)
            .Integer(L"PixelsPerInch", &TCustomForm::PixelsPerInch, &TCustomForm::SetPixelsPerInch)
            .Class(L"CustomTitleBar", TitleBar::TTitleBar::StaticClassInfo(), &TCustomForm::CustomTitleBar, nullptr)
            .Class(L"GlassFrame", TitleBar::TGlassFrame::StaticClassInfo(), &TCustomForm::GlassFrame,
                   &TCustomForm::SetGlassFrame)
            .Boolean(L"AlphaBlend", &TCustomForm::AlphaBlend, &TCustomForm::SetAlphaBlend, false)
            .Integer(L"AlphaBlendValue", &TCustomForm::AlphaBlendValue, &TCustomForm::SetAlphaBlendValue,
                     std::uint8_t{255})
            .Boolean(L"TransparentColor", &TCustomForm::TransparentColor, &TCustomForm::SetTransparentColor, false)
            .Integer(L"TransparentColorValue", &TCustomForm::TransparentColorValue,
                     &TCustomForm::SetTransparentColorValue, Graphics::clBlack)
            .Boolean(L"Scaled", &TCustomForm::Scaled, &TCustomForm::SetScaled, true)
            .Method(L"OnCreate", &TCustomForm::GetOnCreate, &TCustomForm::SetOnCreate)
            .Method(L"OnDestroy", &TCustomForm::GetOnDestroy, &TCustomForm::SetOnDestroy)
            .Method(L"OnShow", &TCustomForm::GetOnShow, &TCustomForm::SetOnShow)
            .Method(L"OnHide", &TCustomForm::GetOnHide, &TCustomForm::SetOnHide)
            .Method(L"OnCloseQuery", &TCustomForm::GetOnCloseQuery, &TCustomForm::SetOnCloseQuery)
            .Method(L"OnClose", &TCustomForm::GetOnClose, &TCustomForm::SetOnClose)
            .Build();
    return info;
}

const Classes::TClassInfo& TForm::StaticClassInfo()
{
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TForm>(L"TForm", &TCustomForm::StaticClassInfo()).Creatable().Build();
    return info;
}

// The title bar is given the glass frame's address, so FGlassFrame has to be declared before
// FCustomTitleBar in the class: members are built in the order of their declaration.
TCustomForm::TCustomForm(TComponent* AOwner)
    : TWinControl(AOwner), FGlassFrame(std::make_unique<TitleBar::TGlassFrame>(this)),
      FCustomTitleBar(std::make_unique<TitleBar::TTitleBar>(this, FGlassFrame.get()))
{
    using enum Controls::TControlStyleItem;
    SetControlStyle({csAcceptsControls, csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks});
    BOOL alwaysCues = FALSE;
    // Unless the system is set to show keyboard cues at all times, they stay off until
    // ShowKeyboardCues. A failed query counts as off.
    FKeyboardCues = SystemParametersInfoW(SPI_GETKEYBOARDCUES, 0, &alwaysCues, 0) && alwaysCues;
    // A form starts hidden; Show, ShowModal or the application's Run puts it on the screen.
    SetVisible(false);
    SetBounds(0, 0, 320, 240);
    SetColor(Graphics::clBtnFace);
    SetParentFont(false);
    if (Screen)
        Screen->AddForm(this);
}

// OnDestroy runs while the form's window can still be used, and through GuardedCall, because an
// exception leaving a destructor would end the program. The window is destroyed here since virtual
// calls from a base destructor would no longer reach TCustomForm. The active form is cleared
// separately, as RemoveForm does not do it and has withdrawn the notification that would.
TCustomForm::~TCustomForm()
{
    Destroying();
    if (OnDestroy)
        Classes::GuardedCall(this, [this] { OnDestroy(this); });
    DestroyHandle();
    if (Screen) {
        Screen->RemoveForm(this);
        if (Screen->ActiveForm() == this)
            Screen->SetActiveForm(nullptr);
    }
}

// Loaded and FormCreated both call this, so a form that is read from a description and made by
// CreateForm passes here twice. The flag is set before the handler runs, so a handler that throws
// or leads back here does not make the event fire again.
void TCustomForm::DoCreate()
{
    if (FCreateRaised)
        return;
    FCreateRaised = true;
    if (OnCreate)
        OnCreate(this);
}

void TCustomForm::Loaded()
{
    // The inherited call ends csLoading, so the OnCreate handler finds a form that is no longer
    // loading.
    TWinControl::Loaded();
    DoCreate();
}

// UpdateWindowStyle also calls this for a living window, and GetClientRect before there is one, so
// it must compute the parameters and change nothing in the form. Style and ExStyle are assigned
// and not added to, which drops what TWinControl chose for a control.
void TCustomForm::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    Params.Style = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
    Params.ExStyle = 0;
    if (!Enabled())
        Params.Style |= WS_DISABLED;
    // An owned window stays above its owner and goes with it.
    auto* ownerForm = dynamic_cast<TCustomForm*>(Owner());
    // A handle is taken only where one exists, so asking for the parameters does not create
    // another form's window. An owner that is not a form, such as Application, leads to the main
    // form.
    Params.WndParent = ownerForm && ownerForm->HandleAllocated() ? ownerForm->Handle() : nullptr;
    if (!Params.WndParent && Application && Application->MainForm() && Application->MainForm() != this &&
        Application->MainForm()->HandleAllocated())
        Params.WndParent = Application->MainForm()->Handle();
    bool menuIcons = true;
    switch (FBorderStyle) {
    case TFormBorderStyle::bsNone:
        Params.Style |= WS_POPUP;
        menuIcons = false;
        break;
    case TFormBorderStyle::bsSingle:
        Params.Style |= WS_CAPTION;
        break;
    case TFormBorderStyle::bsSizeable:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        break;
    case TFormBorderStyle::bsDialog:
        Params.Style |= WS_POPUP | WS_CAPTION;
        Params.ExStyle |= WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE;
        break;
    case TFormBorderStyle::bsToolWindow:
        Params.Style |= WS_CAPTION;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    case TFormBorderStyle::bsSizeToolWin:
        Params.Style |= WS_CAPTION | WS_THICKFRAME;
        Params.ExStyle |= WS_EX_TOOLWINDOW;
        break;
    }
    if (menuIcons && FBorderIcons.Contains(TBorderIcon::biSystemMenu)) {
        Params.Style |= WS_SYSMENU;
        // Dialog and tool window styles get no minimise or maximise box whatever BorderIcons
        // holds: bsDialog with the default icons has just the system menu and the close button.
        // Windows does not show a help button next to those boxes, so it is asked for only where
        // neither is present.
        const bool minMaxAllowed = FBorderStyle != TFormBorderStyle::bsDialog &&
                                   FBorderStyle != TFormBorderStyle::bsToolWindow &&
                                   FBorderStyle != TFormBorderStyle::bsSizeToolWin;
        if (minMaxAllowed && FBorderIcons.Contains(TBorderIcon::biMinimize))
            Params.Style |= WS_MINIMIZEBOX;
        if (minMaxAllowed && FBorderIcons.Contains(TBorderIcon::biMaximize))
            Params.Style |= WS_MAXIMIZEBOX;
        if (FBorderIcons.Contains(TBorderIcon::biHelp) &&
            (!minMaxAllowed || !(Params.Style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))))
            Params.ExStyle |= WS_EX_CONTEXTHELP;
    }
    // FPositioned is false until the first showing; a window created again after that keeps the
    // place the form had.
    if (!FPositioned && (FPosition == TPosition::poDefault || FPosition == TPosition::poDefaultPosOnly)) {
        Params.X = CW_USEDEFAULT;
        Params.Y = CW_USEDEFAULT;
    }
    if (FAlphaBlend || FTransparentColor)
        Params.ExStyle |= WS_EX_LAYERED;
    Params.WindowClassStyle = CS_DBLCLKS;
    Params.WindowClassIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
}

// The icon and the layered attributes belong to the window, so each new one is given them again.
// UpdateBounds comes before the scaling, which starts from the real size, and Realign comes last,
// when the client area is final.
void TCustomForm::CreateWnd()
{
    TWinControl::CreateWnd();
    if (FIcon)
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(FIcon));
    // A descendant may make its window layered by its own parameters and attributes: the form
    // touches them only for its own properties.
    if (FAlphaBlend || FTransparentColor)
        UpdateLayeredAttributes(false);
    FCustomTitleBar->FormWindowCreated();
    // The system may have chosen the place (CW_USEDEFAULT) or changed the size.
    UpdateBounds();
    if (FScaled && !ComponentState().Contains(Classes::TComponentStateItem::csDesigning)) {
        const int dpi = MonitorDpi();
        // The sizes belong to FPixelsPerInch: at 96, on a monitor of 144, a client width of 320
        // becomes 480. Storing the new value keeps a window that is created again on that monitor
        // from being scaled twice.
        if (dpi > 0 && dpi != FPixelsPerInch) {
            const int designed = FPixelsPerInch;
            ChangeScale(dpi, designed, true);
            FPixelsPerInch = dpi;
        }
    }
    Realign();
}

int TCustomForm::MonitorDpi()
{
    if (HandleAllocated())
        if (const UINT dpi = GetDpiForWindow(Handle()); dpi > 0)
            return static_cast<int>(dpi);
    return Screen ? Screen->PixelsPerInch() : USER_DEFAULT_SCREEN_DPI;
}

// Records the density that the sizes belong to and scales nothing; CreateWnd compares it with the
// monitor's. Zero and negative values are ignored, as the number later serves as a divisor.
void TCustomForm::SetPixelsPerInch(int value)
{
    if (value > 0)
        FPixelsPerInch = value;
}

void TCustomForm::UpdateWindowStyle()
{
    if (!HandleAllocated())
        return;
    TCreateParams params;
    CreateParams(params);
    // CreateParams does not set WS_VISIBLE, so it is carried over; otherwise the style would say
    // hidden for a window on the screen. SWP_FRAMECHANGED makes the system work out the frame
    // anew, and as that can change the client area the controls are aligned again.
    const LONG_PTR visible = GetWindowLongPtrW(Handle(), GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(params.Style) | visible);
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, static_cast<LONG_PTR>(params.ExStyle));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    Realign();
}

void TCustomForm::AdjustClientRect(TRect& Rect)
{
    TWinControl::AdjustClientRect(Rect);
    // Aligned controls stay below the glass at the top. The limit keeps the rectangle from turning
    // over: with a glass height of 30 and a bottom of 20, the top moves from 0 to 20.
    if (FGlassFrame->FrameExtended() && !FGlassFrame->SheetOfGlass())
        Rect.top = std::min(Rect.top + FGlassFrame->Top(), Rect.bottom);
}

// WasLayered tells whether the form's own properties asked for a layered window before the change.
// Without that the style is not taken away, so one that a descendant set itself survives. In the
// other direction the style goes on first, because SetLayeredWindowAttributes fails on a window
// without it.
void TCustomForm::UpdateLayeredAttributes(bool WasLayered)
{
    if (!HandleAllocated())
        return;
    const LONG_PTR exStyle = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    if (!FAlphaBlend && !FTransparentColor) {
        if (WasLayered && (exStyle & WS_EX_LAYERED)) {
            SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle & ~static_cast<LONG_PTR>(WS_EX_LAYERED));
            // A window that stops being layered must be drawn again by itself.
            RedrawWindow(Handle(), nullptr, nullptr, RDW_ERASE | RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
        }
        return;
    }
    if (!(exStyle & WS_EX_LAYERED))
        SetWindowLongPtrW(Handle(), GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    const DWORD flags = (FAlphaBlend ? LWA_ALPHA : 0) | (FTransparentColor ? LWA_COLORKEY : 0);
    SetLayeredWindowAttributes(Handle(), Graphics::ColorToRGB(FTransparentColorValue),
                               FAlphaBlend ? FAlphaBlendValue : 255, flags);
}

void TCustomForm::SetAlphaBlend(bool value)
{
    if (value == FAlphaBlend)
        return;
    // Must be read before the field changes. Turning AlphaBlend off while TransparentColor is off
    // gives true here and no effect afterwards, which is the case that removes the layered style.
    // The three setters below keep the same order.
    const bool wasLayered = FAlphaBlend || FTransparentColor;
    FAlphaBlend = value;
    UpdateLayeredAttributes(wasLayered);
}

void TCustomForm::SetAlphaBlendValue(std::uint8_t value)
{
    if (value == FAlphaBlendValue)
        return;
    const bool wasLayered = FAlphaBlend || FTransparentColor;
    FAlphaBlendValue = value;
    UpdateLayeredAttributes(wasLayered);
}

void TCustomForm::SetTransparentColor(bool value)
{
    if (value == FTransparentColor)
        return;
    const bool wasLayered = FAlphaBlend || FTransparentColor;
    FTransparentColor = value;
    UpdateLayeredAttributes(wasLayered);
}

void TCustomForm::SetTransparentColorValue(Graphics::TColor value)
{
    if (value == FTransparentColorValue)
        return;
    const bool wasLayered = FAlphaBlend || FTransparentColor;
    FTransparentColorValue = value;
    UpdateLayeredAttributes(wasLayered);
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value)
{
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    UpdateWindowStyle();
}

void TCustomForm::SetBorderIcons(TBorderIcons value)
{
    if (value == FBorderIcons)
        return;
    FBorderIcons = value;
    UpdateWindowStyle();
}

// The previous handle is not destroyed here. Before the window exists the icon is just stored, and
// CreateWnd sends it.
void TCustomForm::SetIcon(HICON value)
{
    FIcon = value;
    if (HandleAllocated())
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(value));
}

TRect TCustomForm::GetClientRect() const
{
    if (HandleAllocated())
        return TWinControl::GetClientRect();
    // Before the window exists, the frame that the border style will give it.
    TCreateParams params;
    // The frame is measured by growing an empty rectangle: left and top go negative, so its width
    // and height are the sums of both sides. A form 336 wide with 8 on each side has a client
    // width of 320.
    const_cast<TCustomForm*>(this)->CreateParams(params);
    RECT frame{0, 0, 0, 0};
    AdjustWindowRectEx(&frame, params.Style, FALSE, params.ExStyle);
    FCustomTitleBar->AdjustFrame(frame);
    return TRect{0, 0, std::max(Width() - RectWidth(frame), 0), std::max(Height() - RectHeight(frame), 0)};
}

void TCustomForm::SetClientSize(int AWidth, int AHeight)
{
    const TRect client = GetClientRect();
    // Width less client width is the frame, and the wanted size is added to it: a form 336 wide
    // with a client width of 320, asked for 400, becomes 416.
    SetBounds(Left(), Top(), Width() - RectWidth(client) + AWidth, Height() - RectHeight(client) + AHeight);
}

// Sizes are multiplied by M and divided by D, the new density and the old one. Alignment is held
// back so that controls are not laid out in a half-scaled form, and the path of an exception calls
// EnableAlign too. The client area is scaled and not the outer size, as the frame's thickness does
// not follow M and D.
void TCustomForm::ChangeScale(int M, int D, bool isDpiChange)
{
    if (M == D || D == 0)
        return;
    // A top-level window keeps its place; its inside is scaled.
    DisableAlign();
    try {
        ScaleMetrics(M, D);
        Padding()->SetBounds(MulDiv(Padding()->Left(), M, D), MulDiv(Padding()->Top(), M, D),
                             MulDiv(Padding()->Right(), M, D), MulDiv(Padding()->Bottom(), M, D));
        const TRect client = GetClientRect();
        SetClientSize(MulDiv(RectWidth(client), M, D), MulDiv(RectHeight(client), M, D));
        ScaleControls(M, D, isDpiChange);
        FCustomTitleBar->ChangeScale(M, D);
    } catch (...) {
        EnableAlign();
        throw;
    }
    EnableAlign();
}

void TCustomForm::WMDpiChanged(TMessage& Message)
{
    const int dpi = LOWORD(Message.WParam);
    if (FScaled && dpi > 0 && dpi != FPixelsPerInch) {
        const int previous = FPixelsPerInch;
        // Set first, so that a message for the same density arriving while the form is resized
        // finds nothing left to scale.
        FPixelsPerInch = dpi;
        ChangeScale(dpi, previous, true);
    }
    // The system's suggestion keeps the window under the pointer on the new monitor.
    if (const auto* suggested = reinterpret_cast<const RECT*>(Message.LParam))
        SetBounds(suggested->left, suggested->top, RectWidth(*suggested), RectHeight(*suggested));
    Message.Result = 0;
}

void TCustomForm::ApplyPosition()
{
    TRect area{};
    const TRect bounds = BoundsRect();
    auto centreOn = [&](const TRect& r) {
        const int left = r.left + (RectWidth(r) - Width()) / 2;
        const int top = r.top + (RectHeight(r) - Height()) / 2;
        // Keep the caption reachable on the monitor that shows the form.
        const TRect work = Display::MonitorFromRect(r).WorkareaRect;
        // The right and bottom limits are applied first and the left and top ones last, so the
        // upper left corner wins when the form is larger than the work area. For a form 2000 wide
        // on a work area from 0 to 1920, left goes from -40 to -80 and ends at 0.
        SetBounds(std::max(std::min(left, static_cast<int>(work.right) - Width()), static_cast<int>(work.left)),
                  std::max(std::min(top, static_cast<int>(work.bottom) - Height()), static_cast<int>(work.top)),
                  Width(), Height());
    };
    // Another form serves as the centre only while it is on the screen; otherwise the form is
    // centred on the work area of its own monitor.
    auto formCentre = [&](TCustomForm* other) {
        if (other && other != this && other->HandleAllocated() && IsWindowVisible(other->Handle()))
            centreOn(other->BoundsRect());
        else
            centreOn(Display::MonitorFromRect(bounds).WorkareaRect);
    };
    switch (FPosition) {
    case TPosition::poScreenCenter:
        area = Display::MonitorFromRect(bounds).WorkareaRect;
        centreOn(area);
        break;
    case TPosition::poDesktopCenter:
        centreOn(Display::DesktopRect());
        break;
    case TPosition::poMainFormCenter:
        formCentre(Application ? Application->MainForm() : nullptr);
        break;
    case TPosition::poOwnerFormCenter: {
        auto* ownerForm = dynamic_cast<TCustomForm*>(Owner());
        formCentre(ownerForm ? ownerForm : (Application ? Application->MainForm() : nullptr));
        break;
    }
    // The remaining positions leave the form where it is; for poDefault and poDefaultPosOnly,
    // CreateParams has asked the system to choose the place.
    default:
        break;
    }
}

bool TCustomForm::Showing() const
{
    // HandleAllocated is tested before Handle, so the question does not create a window.
    return Visible() && HandleAllocated() && IsWindowVisible(const_cast<TCustomForm*>(this)->Handle());
}

void TCustomForm::CMVisibleChanged(TMessage& Message)
{
    (void)Message;
    if (Visible()) {
        // The window comes first: CreateParams must still find FPositioned false, and the scaling
        // in CreateWnd may change the size that ApplyPosition centres. Positioning happens at the
        // first showing alone, so a form that the user moved and hid comes back where it was.
        // OnShow runs before ShowWindow and can still change a hidden form unseen.
        HandleNeeded();
        if (!FPositioned) {
            FPositioned = true;
            ApplyPosition();
        }
        FFormState.Include(TFormStateItem::fsShowing);
        DoShow();
        ShowWindow(Handle(), SW_SHOWNORMAL);
        FFormState.Exclude(TFormStateItem::fsShowing);
        FFormState.Include(TFormStateItem::fsVisible);
        return;
    }
    FFormState.Exclude(TFormStateItem::fsVisible);
    if (HandleAllocated()) {
        DoHide();
        ShowWindow(Handle(), SW_HIDE);
    }
}

void TCustomForm::DoShow()
{
    if (OnShow)
        OnShow(this);
}

void TCustomForm::DoHide()
{
    if (OnHide)
        OnHide(this);
}

void TCustomForm::Activate()
{
    if (OnActivate)
        OnActivate(this);
}

void TCustomForm::Deactivate()
{
    if (OnDeactivate)
        OnDeactivate(this);
}

void TCustomForm::SetFocus()
{
    if (!Visible() || !Enabled())
        throw SysUtils::EInvalidOperation(L"Cannot focus a disabled or invisible window");
    // Activation restores the focus through WM_ACTIVATE. The call below also serves a form that
    // was active already, for which no such message comes.
    SetActiveWindow(Handle());
    if (FActiveControl && FActiveControl->CanFocus())
        FActiveControl->SetFocus();
}

void TCustomForm::SetActiveControl(TWinControl* value)
{
    // The same control again still takes the focus when the system moved it elsewhere meanwhile
    // (its page was hidden and shown again, say).
    if (value == FActiveControl && (!value || !FActive || !value->CanFocus() || value->Focused()))
        return;
    if (value && (!ContainsControl(value) || value == this))
        throw SysUtils::EInvalidOperation(L"Invalid active control: it is not on this form");
    // While the form is not active the control is just recorded, and the WM_ACTIVATE case gives it
    // the focus later.
    FActiveControl = value;
    if (value && FActive && value->CanFocus())
        value->SetFocus();
}

bool TCustomForm::SetFocusedControl(TWinControl* Control)
{
    FActiveControl = Control;
    return true;
}

// Acts when Control is the active control or contains it, as a panel around it does. Whether the
// focus was there is asked before anything changes. On removal the pointer is cleared ahead of the
// focus move, so that messages sent by the move do not find a control on its way out.
void TCustomForm::DefocusControl(TWinControl* Control, bool Removing)
{
    if (!FActiveControl || !Control->ContainsControl(FActiveControl))
        return;
    const bool hadFocus = FActiveControl->Focused();
    FActiveControl = Removing ? nullptr : FActiveControl;
    // The focus must not stay on a window that goes or can no longer take it.
    if (hadFocus && HandleAllocated())
        ::SetFocus(Handle());
    if (!Removing)
        FActiveControl = nullptr;
}

void TCustomForm::FocusChanged(TMessage& Message)
{
    auto* control = reinterpret_cast<TWinControl*>(Message.LParam);
    switch (Message.WParam) {
    case Controls::FocusEntered:
        SetFocusedControl(control);
        break;
    case Controls::FocusDisabled:
        DefocusControl(control, false);
        break;
    case Controls::FocusRemoved:
        DefocusControl(control, true);
        break;
    default:
        break;
    }
}

void TCustomForm::ShowKeyboardCues()
{
    if (FKeyboardCues)
        return;
    FKeyboardCues = true;
    // The control that has the focus now may keep it (one that takes Tab itself): it shows its line.
    if (FActiveControl)
        FActiveControl->Invalidate();
}

void TCustomForm::CMDialogKey(TMessage& Message)
{
    const Controls::TShiftState shift = Controls::KeyDataToShiftState(Message.LParam);
    switch (Message.WParam) {
    case VK_TAB:
        // With Ctrl or Alt the result stays unset, so the key does not count as handled here.
        if (shift.Contains(Controls::TShiftStateItem::ssCtrl) || shift.Contains(Controls::TShiftStateItem::ssAlt))
            return;
        SelectNext(FActiveControl, !shift.Contains(Controls::TShiftStateItem::ssShift), true);
        Message.Result = 1;
        return;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        // Arrows move among the siblings of the focused control, tab stops or not.
        if (FActiveControl && FActiveControl->Parent()) {
            FActiveControl->Parent()->SelectNext(FActiveControl,
                                                 Message.WParam == VK_RIGHT || Message.WParam == VK_DOWN, false);
            Message.Result = 1;
        }
        return;
    // The inherited procedure is called directly; the form's own WndProc would bring the message
    // back to this method.
    default:
        // Other keys (Enter, Escape) go to the controls that may want them.
        TWinControl::WndProc(Message);
        break;
    }
}

void TCustomForm::WndProc(TMessage& Message)
{
    // The title bar gets the message together with the form's own handling as a callback. The
    // callback refers to Message itself, so it is valid only during this call.
    FCustomTitleBar->FormMessage(Message, [&] { FormWndProc(Message); });
}

namespace {

// Every control on Parent and on the controls inside it, depth first.
void ForEachControl(TWinControl& Parent, const std::function<void(Controls::TControl&)>& Action)
{
    for (int i = 0; i < Parent.ControlCount(); ++i) {
        Controls::TControl* control = Parent.Controls(i);
        Action(*control);
        if (auto* windowed = dynamic_cast<TWinControl*>(control))
            ForEachControl(*windowed, Action);
    }
}

} // namespace

void TCustomForm::FormWndProc(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_QUERYNEWPALETTE: {
        // The active window realises its controls' palettes (displays of 256 colours or fewer).
        bool realised = false;
        // The call stands to the left of ||, so it is made for each control even after one has
        // realised its palette.
        ForEachControl(*this,
                       [&](Controls::TControl& control) { realised = control.PaletteChanged(true) || realised; });
        Message.Result = realised ? TRUE : FALSE;
        return;
    }
    case WM_THEMECHANGED:
        DefaultHandler(Message);
        ForEachControl(*this, [](Controls::TControl& control) { control.Perform(Controls::CM_STYLECHANGED); });
        return;
    case WM_CLOSE:
        // The default handling would destroy the window at once, without asking CloseQuery.
        Close();
        return;
    case WM_ACTIVATE:
        // The default handling puts the focus on the form's own window, so it has to run before a
        // control is given the focus. FActive is set ahead of Activate, so an OnActivate handler
        // that sets the active control moves the focus too. Deactivation leaves FActiveControl
        // alone, which is how the focus finds its way back.
        DefaultHandler(Message);
        if (LOWORD(Message.WParam) != WA_INACTIVE) {
            FActive = true;
            if (Screen)
                Screen->SetActiveForm(this);
            Activate();
            // The focus returns to where it was, or goes to the first control in tab order.
            if (!FActiveControl || !FActiveControl->CanFocus())
                FActiveControl = FindNextControl(nullptr, true, true, false);
            if (FActiveControl && !IsIconic(Handle()))
                ::SetFocus(FActiveControl->Handle());
        } else {
            FActive = false;
            Deactivate();
        }
        return;
    case WM_DPICHANGED:
        WMDpiChanged(Message);
        return;
    case Controls::CM_DIALOGKEY:
        CMDialogKey(Message);
        return;
    case Controls::CM_FOCUSCHANGED:
        FocusChanged(Message);
        return;
    case Controls::CM_RELEASE:
        delete this;
        return;
    default:
        TWinControl::WndProc(Message);
        return;
    }
}

bool TCustomForm::CloseQuery()
{
    bool canClose = true;
    if (OnCloseQuery)
        OnCloseQuery(this, canClose);
    return canClose;
}

void TCustomForm::DoClose(TCloseAction& Action)
{
    if (OnClose)
        OnClose(this, Action);
}

// A modal form just gets a result here; ShowModal's loop notices it and CloseModal then asks
// CloseQuery and OnClose, so they are not asked twice. Otherwise the form hides unless OnClose
// chooses another action, and caNone keeps it open. For the main form, an action other than caNone
// ends the application's loop and is not carried out itself.
void TCustomForm::Close()
{
    if (FFormState.Contains(TFormStateItem::fsModal)) {
        FModalResult = mrCancel;
        return;
    }
    if (!CloseQuery())
        return;
    TCloseAction action = TCloseAction::caHide;
    DoClose(action);
    if (action == TCloseAction::caNone)
        return;
    // Closing the main form ends the application's loop.
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case TCloseAction::caHide:
        Hide();
        break;
    case TCloseAction::caMinimize:
        if (HandleAllocated())
            ShowWindow(Handle(), SW_MINIMIZE);
        break;
    case TCloseAction::caFree:
        Release();
        break;
    default:
        break;
    }
}

// A refusal by CloseQuery and caNone from OnClose both put FModalResult back to mrNone, which
// keeps ShowModal's loop going. With caFree the release is merely posted, so the form still exists
// while ShowModal finishes.
void TCustomForm::CloseModal()
{
    TCloseAction action = TCloseAction::caNone;
    if (CloseQuery()) {
        action = TCloseAction::caHide;
        DoClose(action);
    }
    if (action == TCloseAction::caNone)
        FModalResult = mrNone;
    else if (action == TCloseAction::caFree)
        Release();
}

// Posting the request, in place of deleting at once, lets an event handler of this form ask for it
// and still return into a living object.
void TCustomForm::Release()
{
    PostMessageW(Handle(), Controls::CM_RELEASE, 0, 0);
}

TModalResult TCustomForm::ShowModal()
{
    if (Visible() || !Enabled() || FFormState.Contains(TFormStateItem::fsModal))
        throw SysUtils::EInvalidOperation(L"Cannot make a visible window modal");
    // A control that holds the mouse would go on receiving it although its window is about to be
    // disabled, so its operation is cancelled and the capture released.
    if (HWND capture = GetCapture()) {
        SendMessageW(capture, WM_CANCELMODE, 0, 0);
        ReleaseCapture();
    }
    const HWND activeBefore = GetActiveWindow();
    // A form shown after the application was told to end must not be cancelled at once; only a
    // quit that arrives during this loop counts.
    const bool terminatedBefore = Application && Application->Terminated();
    FFormState.Include(TFormStateItem::fsModal);
    FModalResult = mrNone;
    {
        // Handle creates the window, if there is none, before the others are disabled, so that it
        // can be left out of them.
        TThreadWindowsDisabled disabled(Handle());
        try {
            Show();
            while (true) {
                // Handlers that set a modal result run inside this call, so the result is checked
                // after each one. A quit taken here stays recorded in FTerminated, which ends the
                // outer loop as well.
                Application->HandleMessage();
                if (Application->Terminated() && !terminatedBefore) {
                    FModalResult = mrCancel;
                    break;
                }
                if (FModalResult != mrNone) {
                    CloseModal();
                    if (FModalResult != mrNone)
                        break;
                }
            }
        } catch (...) {
            // Reached by what Show or an idle handler throws, for example; exceptions from
            // dispatched messages are caught in ProcessMessage. The form is hidden and no longer
            // modal when the exception goes on.
            FFormState.Exclude(TFormStateItem::fsModal);
            Hide();
            throw;
        }
        // The other windows come back before this one hides, so the activation returns to them.
    }
    Hide();
    FFormState.Exclude(TFormStateItem::fsModal);
    // The window that was active may have been destroyed in the meantime.
    if (activeBefore && IsWindow(activeBefore))
        SetActiveWindow(activeBefore);
    return FModalResult;
}

// ---- start-up and shut-down ------------------------------------------------------------------

void InitApplication()
{
    // Objects that exist already are kept, so a repeated call changes nothing.
    if (!Application)
        Application = new TApplication(nullptr);
    if (!Screen)
        Screen = new TScreen(nullptr);
}

void RegisterClasses()
{
    TypInfo::RegisterClass(TForm::StaticClassInfo());
    HintWindow::RegisterClasses();
}

void DoneApplication()
{
    // The screen goes first, so the forms that the application then frees as their owner find
    // Screen null in their destructors and leave it alone. std::exchange clears each global before
    // the destructor starts, so code running during the destruction does not reach a
    // half-destroyed object through it.
    delete std::exchange(Screen, nullptr);
    delete std::exchange(Application, nullptr);
    // Calls still pending run now; a worker that synchronizes later gets EThread instead of a hang.
    Threads::FinalizeMainThread();
}

} // namespace Cl::Forms
