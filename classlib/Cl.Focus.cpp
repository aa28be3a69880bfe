#include "Cl.Focus.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace Cl::Controls {

using SysUtils::EInvalidOperation;

// ---- focus and keyboard -----------------------------------------------------------------------

bool IsNavigationKey(WPARAM Key)
{
    switch (Key) {
    case VK_TAB:
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return true;
    default:
        return false;
    }
}

LRESULT DialogCodeFor(WPARAM Key)
{
    switch (Key) {
    case VK_TAB:
        return DLGC_WANTTAB;
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
        return DLGC_WANTARROWS;
    case VK_RETURN:
    case VK_EXECUTE:
    case VK_ESCAPE:
    case VK_CANCEL:
        return DLGC_WANTALLKEYS;
    default:
        return 0;
    }
}

bool TWinControl::Focused() const
{
    return HandleAllocated() && GetFocus() == FHandle.Get();
}

bool TWinControl::CanFocus() const
{
    for (const TControl* control = this; control; control = control->Parent())
        if (!control->Visible() || !control->Enabled())
            return false;
    return true;
}

void TWinControl::SetFocus()
{
    if (!CanFocus())
        throw EInvalidOperation(L"Cannot focus a disabled or invisible window");
    ::SetFocus(Handle());
}

void TWinControl::WMSetFocus(TMessage& Message)
{
    DefaultHandler(Message);
    if (TWinControl* form = GetParentForm(this); form && form != this)
        form->Perform(CM_FOCUSCHANGED, FocusEntered, reinterpret_cast<LPARAM>(this));
    DoEnter();
}

void TWinControl::WMKillFocus(TMessage& Message)
{
    DefaultHandler(Message);
    DoExit();
}

void TWinControl::ShowKeyboardCues() {}

void TWinControl::DoEnter()
{
    if (OnEnter)
        OnEnter(this);
}

void TWinControl::DoExit()
{
    if (OnExit)
        OnExit(this);
}

void TWinControl::KeyDown(WORD& Key, TShiftState Shift)
{
    if (OnKeyDown)
        OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift)
{
    if (OnKeyUp)
        OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(wchar_t& Key)
{
    if (OnKeyPress)
        OnKeyPress(this, Key);
}

void TWinControl::CNKeyDown(TMessage& Message)
{
    // Dialog navigation: Tab and the arrows move the focus unless the control asks for them.
    Message.Result = 1;
    if (!ComponentState().Contains(Classes::TComponentStateItem::csDesigning)) {
        if (IsNavigationKey(Message.WParam))
            if (TWinControl* form = GetParentForm(this))
                form->ShowKeyboardCues();
        if (Perform(CM_CHILDKEY, Message.WParam, reinterpret_cast<LPARAM>(this)) != 0)
            return;
        const LRESULT mask = DialogCodeFor(Message.WParam);
        if (mask != 0 && Perform(CM_WANTSPECIALKEY, Message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE) & mask) == 0)
            if (TWinControl* form = GetParentForm(this);
                form && form->Perform(CM_DIALOGKEY, Message.WParam, Message.LParam) != 0)
                return;
    }
    Message.Result = 0;
}

void TWinControl::CNKeyUp(TMessage& Message)
{
    Message.Result = 0;
}

void TWinControl::CNChar(TMessage& Message)
{
    Message.Result = 0;
    if (Perform(CM_WANTSPECIALKEY, Message.WParam, 0) == 0 && (Perform(WM_GETDLGCODE) & DLGC_WANTCHARS) == 0)
        if (TWinControl* form = GetParentForm(this);
            form && form->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam) != 0)
            Message.Result = 1;
}

// ---- tab order --------------------------------------------------------------------------------

void TWinControl::InsertIntoTabList(TWinControl* Control)
{
    FTabList.push_back(Control);
    if (Control->FTabOrderWanted >= 0 && !Reading())
        Control->SetTabOrder(Control->FTabOrderWanted);
}

int TWinControl::TabOrder() const
{
    if (!Parent())
        return -1;
    const auto& list = Parent()->FTabList;
    auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void TWinControl::SetTabOrder(int value)
{
    FTabOrderWanted = value;
    if (!Parent())
        return;
    auto& list = Parent()->FTabList;
    auto found = std::find(list.begin(), list.end(), this);
    if (found == list.end())
        return;
    list.erase(found);
    if (value < 0 || value >= static_cast<int>(list.size()))
        list.push_back(this);
    else
        list.insert(list.begin() + value, this);
}

void TWinControl::FixupTabList()
{
    // While a description is read, siblings arrive one by one with the tab orders they will have
    // among all of them; sort once they are all there.
    std::stable_sort(FTabList.begin(), FTabList.end(), [](const TWinControl* a, const TWinControl* b) {
        const int ka = a->FTabOrderWanted < 0 ? INT_MAX : a->FTabOrderWanted;
        const int kb = b->FTabOrderWanted < 0 ? INT_MAX : b->FTabOrderWanted;
        return ka < kb;
    });
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& List) const
{
    for (TWinControl* control : FTabList) {
        List.push_back(control);
        control->GetTabOrderList(List);
    }
}

TWinControl* TWinControl::FindNextControl(TWinControl* CurControl, bool GoForward, bool CheckTabStop,
                                          bool CheckParent) const
{
    std::vector<TWinControl*> list;
    GetTabOrderList(list);
    if (list.empty())
        return nullptr;
    const int count = static_cast<int>(list.size());
    auto found = std::find(list.begin(), list.end(), CurControl);
    int start = found == list.end() ? (GoForward ? count - 1 : 0) : static_cast<int>(found - list.begin());
    int i = start;
    do {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TWinControl* candidate = list[static_cast<size_t>(i)];
        if (candidate != CurControl && candidate->CanFocus() && (!CheckTabStop || candidate->TabStop()) &&
            (!CheckParent || candidate->Parent() == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

void TWinControl::SelectNext(TWinControl* CurControl, bool GoForward, bool CheckTabStop)
{
    if (TWinControl* next = FindNextControl(CurControl, GoForward, CheckTabStop, !CheckTabStop))
        next->SetFocus();
}

void TWinControl::SelectFirst()
{
    if (TWinControl* first = FindNextControl(nullptr, true, true, false))
        first->SetFocus();
}

} // namespace Cl::Controls
