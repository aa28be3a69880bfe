#pragma once
// One-call message dialogs over the application's active window.

#include "Cl.Forms.h"
#include "Lumo.Dialogs.h"

#include <string>

namespace Lumo::QuickDialogs {

// The application's form whose window is the active one, when it is visible; null otherwise.
Cl::Forms::TCustomForm* GetActiveVisibleForm();

// A modal dialog over the active visible form; answers the modal result of the pressed button.
Cl::Forms::TModalResult OpenDialog(const std::wstring& Title, const std::wstring& Text,
                                   Dialogs::TMsgDlgButtons Buttons);

} // namespace Lumo::QuickDialogs
