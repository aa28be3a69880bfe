#pragma once
// The window timer component.

#include "Cl.Classes.h"
#include "Cl.Handles.h"

#include <cstdint>

namespace Cl::ExtCtrls {

using Classes::TComponent;
using Classes::TNotifyEvent;

// Raises OnTimer every Interval milliseconds while Enabled, on the thread that created it (the main
// thread), from whatever message loop runs there. It owns a hidden message-only window that receives
// the system timer's messages. A timer without an OnTimer handler or with Interval 0 does not run.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    static const Classes::TClassInfo& StaticClassInfo();
    const Classes::TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    std::uint32_t Interval() const { return FInterval; }
    // Setting it restarts the interval.
    void SetInterval(std::uint32_t value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value);

    HWND Handle() const { return FWindowHandle.Get(); }

protected:
    // Raises OnTimer.
    virtual void Timer();

private:
    static LRESULT CALLBACK WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void UpdateTimer();

    std::uint32_t FInterval = 1000;
    Handles::TWindowHandle FWindowHandle;
    TNotifyEvent FOnTimer;
    bool FEnabled = true;
};

// Makes the classes of this unit known to form descriptions.
void RegisterClasses();

} // namespace Cl::ExtCtrls
