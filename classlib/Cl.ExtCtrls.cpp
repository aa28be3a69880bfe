#include "Cl.ExtCtrls.h"

#include <windows.h>

namespace Cl::ExtCtrls {

using TypInfo::TClassInfoBuilder;

namespace {
constexpr wchar_t TimerWindowClass[] = L"ClTimerWindow";
constexpr UINT_PTR TimerId = 1;
} // namespace

const Classes::TClassInfo& TTimer::StaticClassInfo()
{
    static const Classes::TClassInfo info =
        TClassInfoBuilder<TTimer>(L"TTimer", &TComponent::StaticClassInfo())
            .Boolean(L"Enabled", &TTimer::Enabled, &TTimer::SetEnabled, true)
            .Integer(L"Interval", &TTimer::Interval, &TTimer::SetInterval, std::uint32_t{1000})
            .Method(L"OnTimer", &TTimer::OnTimer, &TTimer::SetOnTimer)
            .Creatable()
            .Build();
    return info;
}

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner)
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = &TTimer::WndProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = TimerWindowClass;
    if (!RegisterClassExW(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        SysUtils::RaiseLastOSError();
    FWindowHandle.Reset(CreateWindowExW(0, TimerWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        GetModuleHandleW(nullptr), nullptr));
    if (!FWindowHandle)
        SysUtils::RaiseLastOSError();
    SetWindowLongPtrW(FWindowHandle.Get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TTimer::~TTimer()
{
    FEnabled = false;
    KillTimer(FWindowHandle.Get(), TimerId);
    SetWindowLongPtrW(FWindowHandle.Get(), GWLP_USERDATA, 0);
}

LRESULT CALLBACK TTimer::WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == TimerId) {
        if (auto* timer = reinterpret_cast<TTimer*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
            Classes::GuardedCall(timer, [timer] { timer->Timer(); });
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void TTimer::UpdateTimer()
{
    KillTimer(FWindowHandle.Get(), TimerId);
    if (FInterval != 0 && FEnabled && FOnTimer)
        if (!SetTimer(FWindowHandle.Get(), TimerId, FInterval, nullptr))
            throw SysUtils::EOutOfResources(L"Not enough timers available");
}

void TTimer::SetEnabled(bool value)
{
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(std::uint32_t value)
{
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

void TTimer::SetOnTimer(TNotifyEvent value)
{
    FOnTimer = std::move(value);
    UpdateTimer();
}

void TTimer::Timer()
{
    // A copy, so that a handler may replace the handler or free the timer.
    if (FEnabled && FOnTimer) {
        const TNotifyEvent handler = FOnTimer;
        handler(this);
    }
}

void RegisterClasses()
{
    TypInfo::RegisterClass(TTimer::StaticClassInfo());
}

} // namespace Cl::ExtCtrls
