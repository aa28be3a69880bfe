#pragma once
// A screen reader's view of the framework's controls, from inside the test process: the client asks
// a window for its object (WM_GETOBJECT and ObjectFromLresult, what AccessibleObjectFromWindow does
// for a window that answers), reads names, roles, states and values through IAccessible, and records
// WinEvents with SetWinEventHook. The same client works across processes on Windows; Wine 8 answers
// AccessibleObjectFromWindow across processes with E_NOINTERFACE, so the tests host the form.

#include "Cl.Handles.h"
#include "Lumo.Accessibility.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace AccessibilityTests {

using Cl::Handles::TComPtr;

// A child id as the VARIANT that IAccessible takes.
inline VARIANT Child(LONG Id = CHILDID_SELF)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    v.lVal = Id;
    return v;
}

// The object a window hands out for its client area: null when it answers nothing usable.
inline TComPtr<IAccessible> ObjectOfWindow(HWND Window, HRESULT* Result = nullptr)
{
    TComPtr<IAccessible> object;
    const LRESULT answer = SendMessageW(Window, WM_GETOBJECT, 0, static_cast<LPARAM>(OBJID_CLIENT));
    HRESULT hr = E_FAIL;
    if (answer > 0)
        hr = ObjectFromLresult(answer, IID_IAccessible, 0, object.ReceiveVoid());
    if (Result)
        *Result = answer > 0 ? hr : static_cast<HRESULT>(answer);
    return object;
}

inline std::wstring Text(BSTR Value)
{
    std::wstring text = Value ? std::wstring(Value, SysStringLen(Value)) : std::wstring();
    SysFreeString(Value);
    return text;
}

inline std::wstring NameOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    BSTR name = nullptr;
    Object->get_accName(Child(Id), &name);
    return Text(name);
}

inline std::wstring ValueOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    BSTR value = nullptr;
    Object->get_accValue(Child(Id), &value);
    return Text(value);
}

inline std::wstring DefaultActionOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    BSTR action = nullptr;
    Object->get_accDefaultAction(Child(Id), &action);
    return Text(action);
}

inline long RoleOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    VARIANT role;
    VariantInit(&role);
    if (FAILED(Object->get_accRole(Child(Id), &role)) || role.vt != VT_I4)
        return -1;
    return role.lVal;
}

inline long StateOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    VARIANT state;
    VariantInit(&state);
    if (FAILED(Object->get_accState(Child(Id), &state)) || state.vt != VT_I4)
        return -1;
    return state.lVal;
}

inline RECT LocationOf(IAccessible* Object, LONG Id = CHILDID_SELF)
{
    long x = 0, y = 0, w = 0, h = 0;
    if (FAILED(Object->accLocation(&x, &y, &w, &h, Child(Id))))
        return RECT{};
    return RECT{x, y, x + w, y + h};
}

inline long ChildCountOf(IAccessible* Object)
{
    long count = -1;
    Object->get_accChildCount(&count);
    return count;
}

// A full child object (a child control); null for a simple element or an error.
inline TComPtr<IAccessible> ChildObject(IAccessible* Object, LONG Id)
{
    TComPtr<IDispatch> dispatch;
    TComPtr<IAccessible> child;
    if (Object->get_accChild(Child(Id), dispatch.Receive()) == S_OK && dispatch)
        child = dispatch.As<IAccessible>(IID_IAccessible);
    return child;
}

inline TComPtr<IAccessible> ParentOf(IAccessible* Object)
{
    TComPtr<IDispatch> dispatch;
    TComPtr<IAccessible> parent;
    if (Object->get_accParent(dispatch.Receive()) == S_OK && dispatch)
        parent = dispatch.As<IAccessible>(IID_IAccessible);
    return parent;
}

// Where a navigation ends: a full object (Object set) or a simple element of the start's object
// (Id set), or nowhere (neither).
struct TEndPoint {
    TComPtr<IAccessible> Object;
    LONG Id = -1;
    HRESULT Result = E_FAIL;
};

inline TEndPoint Navigate(IAccessible* Object, long Direction, LONG From = CHILDID_SELF)
{
    TEndPoint end;
    VARIANT result;
    VariantInit(&result);
    end.Result = Object->accNavigate(Direction, Child(From), &result);
    if (result.vt == VT_DISPATCH && result.pdispVal) {
        TComPtr<IDispatch> dispatch;
        *dispatch.Receive() = result.pdispVal;
        end.Object = dispatch.As<IAccessible>(IID_IAccessible);
    } else if (result.vt == VT_I4) {
        end.Id = result.lVal;
    }
    return end;
}

// One WinEvent as a hook receives it.
struct TWinEvent {
    DWORD Event = 0;
    HWND Window = nullptr;
    LONG Object = 0;
    LONG Child = 0;
    bool operator==(const TWinEvent& Other) const = default;
};

inline void PrintTo(const TWinEvent& E, std::ostream* Stream)
{
    *Stream << "{event 0x" << std::hex << E.Event << std::dec << ", hwnd " << E.Window << ", object " << E.Object
            << ", child " << E.Child << "}";
}

// Records the WinEvents of this process between Min and Max while it lives. Out of context (the
// default), the system calls back on this thread from its message loop, so a test serves messages
// to see them.
class TWinEventRecorder {
public:
    // In context the system calls back inside NotifyWinEvent itself: the only way to hear about a
    // window that is destroyed right after it announced something (out of context, Wine drops an
    // event whose window is gone before the event is delivered).
    enum class TDelivery { OutOfContext, InContext };
    TWinEventRecorder(DWORD Min = EVENT_MIN, DWORD Max = EVENT_MAX, TDelivery Delivery = TDelivery::OutOfContext)
    {
        Current = this;
        FHook = Delivery == TDelivery::InContext
                    ? SetWinEventHook(Min, Max, GetModuleHandleW(nullptr), Callback, GetCurrentProcessId(), 0,
                                      WINEVENT_INCONTEXT)
                    : SetWinEventHook(Min, Max, nullptr, Callback, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    }
    TWinEventRecorder(const TWinEventRecorder&) = delete;
    TWinEventRecorder& operator=(const TWinEventRecorder&) = delete;
    ~TWinEventRecorder()
    {
        if (FHook)
            UnhookWinEvent(FHook);
        Current = nullptr;
    }
    bool Hooked() const { return FHook != nullptr; }

    std::vector<TWinEvent> Events;
    // Called as each event arrives, on this thread, after it was recorded: a client reads the
    // object the event names at the moment it is told.
    std::function<void(const TWinEvent&)> OnEvent;

    // The events about OBJID_CLIENT of the given windows, in order, others left out.
    std::vector<TWinEvent> About(const std::vector<HWND>& Windows, const std::vector<DWORD>& Kinds) const
    {
        std::vector<TWinEvent> result;
        for (const TWinEvent& e : Events) {
            const bool window = std::find(Windows.begin(), Windows.end(), e.Window) != Windows.end();
            const bool kind = std::find(Kinds.begin(), Kinds.end(), e.Event) != Kinds.end();
            if (window && kind && e.Object == OBJID_CLIENT)
                result.push_back(e);
        }
        return result;
    }

private:
    static void CALLBACK Callback(HWINEVENTHOOK, DWORD Event, HWND Window, LONG Object, LONG ChildId, DWORD, DWORD)
    {
        if (!Current)
            return;
        Current->Events.push_back(TWinEvent{Event, Window, Object, ChildId});
        if (Current->OnEvent)
            Current->OnEvent(Current->Events.back());
    }

    static inline TWinEventRecorder* Current = nullptr;
    HWINEVENTHOOK FHook = nullptr;
};

} // namespace AccessibilityTests
