#pragma once
// What screen readers see of the framework's owner-drawn controls. A standard Windows control
// answers WM_GETOBJECT with an IAccessible object of the system's; ours draw everything themselves,
// so each control tells this unit its name, role, state, value and default action (IFXAccessible),
// and the unit hands out one accessible object per control that reads them when asked.
//
// The object only points at its control: a client may keep it after the control is gone, and then
// every call answers RPC_E_DISCONNECTED. A control without a window of its own (a picture, say) is
// a child object of its parent's object; elements without a control of their own (the items of a
// list or of a menu) are simple children of their control's object, numbered from 1.
//
// Default actions never run inside the client's call: they are queued and run by the window
// thread's message loop, as a click would be.

#include "Cl.Controls.h"
#include "Cl.Handles.h"

#include <windows.h>

#include <oleacc.h>

#include <string>
#include <vector>

namespace Lumo::Accessibility {

using Cl::Controls::TControl;
using Cl::Controls::TMessage;
using Cl::Controls::TWinControl;
using Cl::Graphics::TRect;

// One simple element of a control: a list item, a menu item.
struct FXAccessibleItem {
    std::wstring Name;
    long Role = ROLE_SYSTEM_LISTITEM;
    long State = 0;
    std::wstring Value;
    std::wstring DefaultAction;
    // In the client coordinates of the control's window (the control itself, or its parent's
    // window for a control without one).
    TRect Bounds{};
};

// What a control tells assistive technology about itself. The framework's control base, its panel
// and its forms implement it; other controls get a plain description from this unit.
class IFXAccessible {
public:
    // The caption or text; for a control without one, the name a form sets or the hint.
    virtual std::wstring GetAccessibleName() = 0;
    virtual long GetAccessibleRole() = 0;
    // STATE_SYSTEM_* flags.
    virtual long GetAccessibleState() = 0;
    // Empty when the control has no value.
    virtual std::wstring GetAccessibleValue() = 0;
    // Empty when the control has no default action.
    virtual std::wstring GetAccessibleDefaultAction() = 0;
    // Runs on the window thread, from the message loop, never inside a client's call.
    virtual void DoAccessibleDefaultAction() = 0;
    virtual int GetAccessibleItemCount() = 0;
    virtual FXAccessibleItem GetAccessibleItem(int Index) = 0;
    // The item's default action (selecting a list item, clicking a menu item), queued as above.
    virtual void DoAccessibleItemAction(int Index) = 0;
    // The item that has the keyboard focus inside the control, or -1.
    virtual int GetAccessibleFocusedItem() = 0;

protected:
    ~IFXAccessible() = default;
};

// The state every control has by its class-library properties: unavailable (it or a parent is
// disabled), invisible (not showing), focusable (a window that takes Tab) and focused.
long StandardState(const TControl* Control);
// The first non-empty of the name a form set, the control's own caption and its hint.
std::wstring ChooseName(const std::wstring& AccessibleName, const std::wstring& Caption, const TControl* Control);
// A percentage as the standard progress bar says it: "33%".
std::wstring PercentText(double Value);

// The control's accessible object, made on first request and kept while the control lives.
Cl::Handles::TComPtr<IAccessible> AccessibleObjectOf(TControl* Control);

// Answers WM_GETOBJECT for OBJID_CLIENT with the control's object; false for every other message
// (and when the platform could not hand the object out), which then takes its default way.
bool AnswerGetObject(TControl* Control, TMessage& Message);

// Announces a change of the control (or of its simple element ChildId) to WinEvent clients. A
// control without a window yet, or being read from a description, announces nothing.
void NotifyAccessibleEvent(TControl* Control, DWORD Event, LONG ChildId = CHILDID_SELF);

// The control is going: its object (if a client still holds it) answers as disconnected from now.
void ControlDestroyed(TControl* Control);

// Disconnects every object; the unit may be used again afterwards.
void FinalizeUnit();

} // namespace Lumo::Accessibility
