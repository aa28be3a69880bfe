#pragma once
// Focus, keyboard and tab order of windowed controls: a key goes to the focused control unless it is
// one of the dialog's keys the control does not ask for, and Tab and the arrows walk the tab lists.
// Part of the controls unit: TWinControl declares the members, defined in Cl.Focus.cpp.

#include "Cl.Controls.h"

#include <windows.h>

namespace Cl::Controls {

// Tab and the arrow keys: the keys that move the focus between the controls of a dialog.
bool IsNavigationKey(WPARAM Key);

// What a control answers to WM_GETDLGCODE to keep Key for itself; 0 for a key that is no dialog key.
LRESULT DialogCodeFor(WPARAM Key);

} // namespace Cl::Controls
