#include "Cl.Forms.h"

#include "Cl.System.h"
#include "Cl.Threads.h"

#include <algorithm>

namespace Cl::Forms {

using TypInfo::TClassInfoBuilder;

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

TApplication::TApplication(TComponent* AOwner) : TComponent(AOwner)
{
    Threads::InitializeMainThread();
    // The title defaults to the program's file name without its extension.
    const std::wstring exe = System::GetModuleName();
    const size_t slash = exe.find_last_of(L"\\/");
    FTitle = exe.substr(slash == std::wstring::npos ? 0 : slash + 1);
    if (const size_t dot = FTitle.find_last_of(L'.'); dot != std::wstring::npos && dot > 0)
        FTitle.resize(dot);

    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = ApplicationWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    // Hidden and never shown: the owner of top-level windows and message boxes without a form.
    FHandle.Reset(CreateWindowExW(0, ApplicationWindowClass, FTitle.c_str(), WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                                  0, 0, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr));
    if (!FHandle)
        SysUtils::RaiseLastOSError();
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
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    } catch (...) {
        HandleException(this);
    }
    return true;
}

void TApplication::Idle()
{
    bool done = true;
    if (FOnIdle)
        FOnIdle(this, done);
    // A synchronized call whose wake-up message could not be posted still gets its turn here.
    if (Threads::CheckSynchronize())
        done = false;
    if (done)
        WaitMessage();
}

void TApplication::HandleMessage()
{
    MSG msg;
    if (!ProcessMessage(msg))
        Idle();
}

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
    if (!text.empty() && text.back() > L'.')
        text += L'.';
    MessageBoxFunction()(FHandle.Get(), text, FTitle, MB_OK | MB_ICONSTOP);
}

void TApplication::FormCreated(TCustomForm* form)
{
    if (!FMainForm)
        FMainForm = form;
}

void TApplication::Notification(TComponent* AComponent, Classes::TOperation Operation)
{
    if (Operation == Classes::TOperation::opRemove && AComponent == FMainForm)
        FMainForm = nullptr;
    TComponent::Notification(AComponent, Operation);
}

void TApplication::SetMessageBoxFunction(TMessageBoxFunction function)
{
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
    while (!FForms.empty())
        RemoveForm(FForms.back());
}

TComponent* TScreen::Forms(int index) const
{
    if (index < 0 || index >= FormCount())
        throw SysUtils::EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return FForms[static_cast<size_t>(index)];
}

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
    if (Operation == Classes::TOperation::opRemove)
        FForms.erase(std::remove(FForms.begin(), FForms.end(), AComponent), FForms.end());
    TComponent::Notification(AComponent, Operation);
}

int TScreen::PixelsPerInch() const
{
    Handles::TWindowDC screen(nullptr);
    return screen.Get() ? GetDeviceCaps(screen.Get(), LOGPIXELSY) : USER_DEFAULT_SCREEN_DPI;
}

// ---- start-up and shut-down ------------------------------------------------------------------

void InitApplication()
{
    if (!Application)
        Application = new TApplication(nullptr);
    if (!Screen)
        Screen = new TScreen(nullptr);
}

void DoneApplication()
{
    delete std::exchange(Screen, nullptr);
    delete std::exchange(Application, nullptr);
    // Calls still pending run now; a worker that synchronizes later gets EThread instead of a hang.
    Threads::FinalizeMainThread();
}

} // namespace Cl::Forms
