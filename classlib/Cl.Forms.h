#pragma once
// The application object (message loop, application-wide error handling) and the screen (the list
// of open forms). The form classes themselves live here too once they exist; until then a form is
// any component that registers itself with the screen.
//
// Start-up calls InitApplication() on the main thread before any window is made; shut-down calls
// DoneApplication(). Both objects are reached through the globals Application and Screen.

#include "Cl.Classes.h"
#include "Cl.Handles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace Cl::Forms {

using Classes::TComponent;
using Classes::TObject;
using SysUtils::Exception;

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

    // The main message loop; returns once Terminate has been called (and its quit message seen).
    // Ending the loop when the main form closes arrives with the form classes.
    // Errors that escape a message's handling go to HandleException and the loop goes on.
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

private:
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

    // The system's logical pixels per inch (96 at 100 %).
    int PixelsPerInch() const;

    void Notification(TComponent* AComponent, Classes::TOperation Operation) override;

private:
    std::vector<TComponent*> FForms;
};

extern TApplication* Application;
extern TScreen* Screen;

// Creates Application and Screen once; later calls do nothing.
void InitApplication();
// Frees both again and closes the main thread's synchronization window.
void DoneApplication();

} // namespace Cl::Forms
