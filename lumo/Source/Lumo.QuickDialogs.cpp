/*
 * Finds the application's form that owns the active window and runs a modal message dialog with
 * that form as its parent.
 */
#include "Lumo.QuickDialogs.h"

#include <windows.h>

namespace Lumo::QuickDialogs {

using Cl::Forms::Application;
using Cl::Forms::TCustomForm;

TCustomForm* GetActiveVisibleForm()
{
    if (!Application)
        return nullptr;
    const HWND active = GetActiveWindow();
    // HandleAllocated is tested before Handle, so a form without a window is passed over and never
    // asked for its handle.
    for (int i = 0; i < Application->ComponentCount(); ++i) {
        auto* form = dynamic_cast<TCustomForm*>(Application->Components(i));
        if (form && form->HandleAllocated() && form->Handle() == active && form->Visible())
            return form;
    }
    return nullptr;
}

Cl::Forms::TModalResult OpenDialog(const std::wstring& Title, const std::wstring& Text, Dialogs::TMsgDlgButtons Buttons)
{
    Dialogs::FXModalDialog dialog;
    // The parent is null when no form matches.
    dialog.SetParent(GetActiveVisibleForm());
    dialog.SetTitle(Title);
    dialog.SetText(Text);
    dialog.SetButtons(Buttons);
    return dialog.Execute();
}

} // namespace Lumo::QuickDialogs
