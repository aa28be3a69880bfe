/*
 * Presents controls to screen readers as IAccessible objects. AnswerGetObject takes WM_GETOBJECT
 * and fetches the control's object from a table that keeps one per control; the object then
 * answers by resolving a child id to itself, a simple item or a child control. That numbering is
 * shared by the answers, the navigation and the announced events, so it has to stay the same in
 * all of them. Default actions are not run inside the client's call but queued for a timer. The
 * table, the queue and the timer are made on first use and released by FinalizeUnit, which belongs
 * after the last request.
 */
#include "Lumo.Accessibility.h"

#include "Cl.Forms.h"
#include "Cl.SysUtils.h"
#include "Cl.TypInfo.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <unordered_map>

namespace Lumo::Accessibility {

using Cl::Classes::TComponent;
using Cl::Classes::TComponentStateItem;
using Cl::Classes::TOperation;
using Cl::Handles::TComPtr;

namespace {

// ---- small COM helpers ------------------------------------------------------------------------------

HRESULT ReturnText(const std::wstring& Text, BSTR* Result)
{
    // The text getters end here. Empty text becomes S_FALSE with a null string, which tells the
    // client that there is nothing to say; other text is copied into a BSTR that the client has to
    // free.
    if (!Result)
        return E_POINTER;
    *Result = nullptr;
    if (Text.empty())
        return S_FALSE;
    *Result = SysAllocStringLen(Text.data(), static_cast<UINT>(Text.size()));
    return *Result ? S_OK : E_OUTOFMEMORY;
}

// Serves for roles and states as well, since they travel as the same VT_I4 number.
void SetChildId(VARIANT* Result, LONG Id)
{
    Result->vt = VT_I4;
    Result->lVal = Id;
}

// Takes no reference of its own: the caller must have added the one that the receiver will
// release.
void SetDispatch(VARIANT* Result, IDispatch* Object)
{
    Result->vt = VT_DISPATCH;
    Result->pdispVal = Object;
}

bool IsShowing(const TControl* Control)
{
    return Control->Showing();
}

bool IsEnabledChain(const TControl* Control)
{
    // A control that is enabled itself but sits in a disabled panel counts as disabled, so the
    // whole parent chain is walked.
    for (const TControl* c = Control; c; c = c->Parent())
        if (!c->Enabled())
            return false;
    return true;
}

// Children in the order a keyboard user meets them: where the parent's child order has a windowed
// control, the windowed controls follow one another in tab order; controls without a window keep
// their place among them.
std::vector<TControl*> OrderedChildren(TControl* Control)
{
    std::vector<TControl*> result;
    auto* parent = dynamic_cast<TWinControl*>(Control);
    // A control that is not a TWinControl cannot hold children, so its list is empty.
    if (!parent)
        return result;
    std::vector<TWinControl*> windowed;
    for (int i = 0; i < parent->ControlCount(); ++i)
        if (auto* child = dynamic_cast<TWinControl*>(parent->Controls(i)))
            windowed.push_back(child);
    // The sort is stable so that windows with equal tab orders keep their child order and child
    // ids do not jump about between calls.
    std::stable_sort(windowed.begin(), windowed.end(),
                     [](const TWinControl* A, const TWinControl* B) { return A->TabOrder() < B->TabOrder(); });
    // Each windowed place takes the next window from the sorted list. With the children A (tab
    // order 1), a picture and B (tab order 0), the sorted list is B, A and the result is B,
    // picture, A. Both loops see the same windowed children, so next stays within the list.
    size_t next = 0;
    for (int i = 0; i < parent->ControlCount(); ++i) {
        TControl* child = parent->Controls(i);
        if (dynamic_cast<TWinControl*>(child))
            result.push_back(windowed[next++]);
        else
            result.push_back(child);
    }
    return result;
}

// Where the control's (0, 0) lies on the screen; false without a window to measure from.
bool ScreenOrigin(const TControl* Control, POINT& Origin)
{
    if (auto* windowed = dynamic_cast<const TWinControl*>(Control)) {
        // Handle() would create a missing window, and a mere question about the place must not do
        // that; hence this test comes first.
        if (!windowed->HandleAllocated())
            return false;
        Origin = POINT{0, 0};
        return ClientToScreen(const_cast<TWinControl*>(windowed)->Handle(), &Origin) != FALSE;
    }
    // A windowless control is placed relative to its parent's client area. With the parent's
    // origin at (100, 50), Left 8 and Top 4 the answer is (108, 54).
    TWinControl* parent = Control->Parent();
    if (!parent || !ScreenOrigin(parent, Origin))
        return false;
    Origin.x += Control->Left();
    Origin.y += Control->Top();
    return true;
}

// The client area on the screen: a window's client rectangle, or a windowless control's bounds.
bool ScreenRect(const TControl* Control, RECT& Rect)
{
    POINT origin{};
    if (!ScreenOrigin(Control, origin))
        return false;
    int width = Control->Width();
    int height = Control->Height();
    // For a window the size is read from its client rectangle, because the origin found above is
    // that of the client area and Width and Height may include a frame.
    if (auto* windowed = dynamic_cast<const TWinControl*>(Control)) {
        RECT client{};
        GetClientRect(const_cast<TWinControl*>(windowed)->Handle(), &client);
        width = client.right - client.left;
        height = client.bottom - client.top;
    }
    Rect = RECT{origin.x, origin.y, origin.x + width, origin.y + height};
    return true;
}

// ---- the plain description of a control that does not describe itself -----------------------------

struct TDescription {
    std::wstring Name;
    long Role = ROLE_SYSTEM_CLIENT;
    long State = 0;
    std::wstring Value;
    std::wstring DefaultAction;
};

// The name a form description gave a control of another library through its published
// AccessibleName, if its class has one.
std::wstring PublishedName(const TControl* Control)
{
    // The property is checked before it is read: a class without it, or with one of another kind
    // or without read access, yields an empty name and leaves the choice to the caption or hint.
    const Cl::TypInfo::TPropInfo* prop = Control->ClassInfo().FindProperty(L"AccessibleName");
    if (!prop || prop->Kind != Cl::TypInfo::TTypeKind::tkString || !prop->IsReadable())
        return {};
    return Cl::TypInfo::GetStrProp(*Control, L"AccessibleName");
}

TDescription Describe(TControl* Control)
{
    TDescription d;
    // A control that describes itself is taken at its word for all five fields, so StandardState
    // and ChooseName are applied here just to the others.
    if (auto* described = dynamic_cast<IFXAccessible*>(Control)) {
        d.Name = described->GetAccessibleName();
        d.Role = described->GetAccessibleRole();
        d.State = described->GetAccessibleState();
        d.Value = described->GetAccessibleValue();
        d.DefaultAction = described->GetAccessibleDefaultAction();
        return d;
    }
    d.State = StandardState(Control);
    if (auto* form = dynamic_cast<Cl::Forms::TCustomForm*>(Control)) {
        d.Name = ChooseName(L"", form->Caption(), form);
        // A form counts as a dialog while it is shown modally or when its border style says so;
        // the role can therefore change during the form's life.
        const bool dialog = form->FormState().Contains(Cl::Forms::TFormStateItem::fsModal) ||
                            form->BorderStyle() == Cl::Forms::TFormBorderStyle::bsDialog;
        d.Role = dialog ? ROLE_SYSTEM_DIALOG : ROLE_SYSTEM_CLIENT;
    } else if (dynamic_cast<TWinControl*>(Control)) {
        // A panel or another container of the class library.
        d.Name = ChooseName(PublishedName(Control), Control->Caption(), Control);
        d.Role = ROLE_SYSTEM_GROUPING;
    } else {
        // Without a window of its own a class-library control only draws: a picture, say.
        d.Name = ChooseName(PublishedName(Control), L"", Control);
        d.Role = ROLE_SYSTEM_GRAPHIC;
        // Added to the standard bits, so an invisible or disabled picture keeps those too.
        d.State |= STATE_SYSTEM_READONLY;
    }
    return d;
}

// A negative count is raised to 0, which keeps the child ids that follow the items from shifting.
// A result above 0 also proves that the control implements IFXAccessible, and the code that reads
// items relies on that when it uses the cast unchecked.
int ItemCountOf(TControl* Control)
{
    auto* described = dynamic_cast<IFXAccessible*>(Control);
    return described ? std::max(described->GetAccessibleItemCount(), 0) : 0;
}

// The child id of a child control in its parent's object: after the parent's simple items, in the
// order of OrderedChildren. CHILDID_SELF for a control that is no child of Parent.
LONG ChildIdIn(TControl* Parent, const TControl* Child)
{
    const std::vector<TControl*> children = OrderedChildren(Parent);
    const auto found = std::find(children.begin(), children.end(), Child);
    if (found == children.end())
        return CHILDID_SELF;
    // The inverse of Resolve, so the two must change together. With 2 items the second child
    // (position 1) gets 2 + 1 + 1 = 4.
    return static_cast<LONG>(ItemCountOf(Parent) + (found - children.begin()) + 1);
}

class FXAccessibleObject;

// ---- the queue of default actions -----------------------------------------------------------------------

struct TPendingAction {
    // Holds a reference, so the object outlasts the wait even if the table drops it; whether the
    // control still exists is then seen from its Control().
    TComPtr<FXAccessibleObject> Object;
    // -1 for the control itself.
    int Item = -1;
};

// Null until the first action is queued and again after FinalizeUnit.
std::vector<TPendingAction>* PendingActions = nullptr;
// Nonzero while a timer is due, so that one timer serves all actions queued before it fires.
UINT_PTR PendingTimer = 0;

// Declared ahead because QueueAction needs its address, while its body needs the complete
// FXAccessibleObject.
void CALLBACK RunPendingActions(HWND, UINT, UINT_PTR, DWORD);

// Lets the client's call return before the action runs, so that an action that opens a modal
// dialog does not hold the client up. If no timer can be had, PendingTimer stays 0 and the next
// queued action tries again.
void QueueAction(TComPtr<FXAccessibleObject> Object, int Item)
{
    if (!PendingActions)
        PendingActions = new std::vector<TPendingAction>();
    PendingActions->push_back(TPendingAction{std::move(Object), Item});
    // A thread timer: it is served by whatever message loop the window thread runs, modal loops
    // included, and needs no window of its own.
    if (!PendingTimer)
        PendingTimer = SetTimer(nullptr, 0, 0, RunPendingActions);
}

// ---- the accessible object -------------------------------------------------------------------------------

class FXAccessibleObject final : public IAccessible {
public:
    // Remembers the creating thread, which has to be the control's window thread because Check
    // turns calls on other threads away.
    explicit FXAccessibleObject(TControl* Control) : FControl(Control), FThread(GetCurrentThreadId()) {}
    FXAccessibleObject(const FXAccessibleObject&) = delete;
    FXAccessibleObject& operator=(const FXAccessibleObject&) = delete;

    TControl* Control() const { return FControl; }
    // Called when the control goes or the table ends. Clients may hold the object longer; from
    // here on Check answers them with RPC_E_DISCONNECTED.
    void Disconnect() { FControl = nullptr; }
    // The child id of a child control (after the simple items), CHILDID_SELF for another control.
    LONG ChildIdOf(const TControl* Child) const;

    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        // One pointer serves all three interfaces because IAccessible derives from IDispatch and
        // that from IUnknown. It also gives the object a single IUnknown identity, as COM demands.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID_IAccessible)) {
            *ppv = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++FReferences; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local: once it has been lowered, another thread may drop the
        // last reference, and reading the member again could touch freed memory.
        const ULONG left = --FReferences;
        if (left == 0)
            delete this;
        return left;
    }

    // ---- IDispatch: screen readers call IAccessible directly; there is no type information.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* pctinfo) override
    {
        if (!pctinfo)
            return E_POINTER;
        *pctinfo = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** ppTInfo) override
    {
        if (ppTInfo)
            *ppTInfo = nullptr;
        return E_NOTIMPL;
    }
    // Late binding by name is refused, in keeping with the type information count of 0.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

    // ---- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** ppdispParent) override;
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* pcountChildren) override;
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT varChild, IDispatch** ppdispChild) override;
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT varChild, BSTR* pszName) override;
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT varChild, BSTR* pszValue) override;
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT varChild, BSTR* pszDescription) override;
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT varChild, VARIANT* pvarRole) override;
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT varChild, VARIANT* pvarState) override;
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT varChild, BSTR* pszHelp) override;
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic) override;
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut) override;
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* pvarChildren) override;
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction) override;
    HRESULT STDMETHODCALLTYPE accSelect(long flagsSelect, VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight,
                                          VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt) override;
    HRESULT STDMETHODCALLTYPE accHitTest(long xLeft, long yTop, VARIANT* pvarChild) override;
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT varChild) override;
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return Usable(); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return Usable(); }

private:
    // Private so that the object cannot be put on the stack or deleted from outside; Release is
    // the way it ends.
    ~FXAccessibleObject() = default;

    // What a child id names: the control itself, one of its items, or a child control.
    struct TTarget {
        // Item is a zero-based index and counts for the kind Item alone; Child is set for the kind
        // Child alone. The defaults describe the control itself.
        enum class TKind { Self, Item, Child } Kind = TKind::Self;
        int Item = -1;
        TControl* Child = nullptr;
    };

    // E_NOTIMPL for a living object (setting names and values is not offered), the error of a
    // disconnected one otherwise.
    HRESULT Usable() const
    {
        const HRESULT state = Check();
        return FAILED(state) ? state : E_NOTIMPL;
    }
    HRESULT Check() const
    {
        // Comes before anything that touches FControl, so each method that reads the control has
        // to call Check first.
        if (!FControl)
            return RPC_E_DISCONNECTED;
        // The controls live on their window thread; a client on another thread reaches them
        // through the marshalled object, which calls on this one.
        if (GetCurrentThreadId() != FThread)
            return RPC_E_WRONG_THREAD;
        return S_OK;
    }
    HRESULT Resolve(const VARIANT& Child, TTarget& Target) const;
    // Answers a question about the control itself (ReadSelf, from its description), one of its
    // items (ReadItem) or a child control (Delegate, asked of the child's own object).
    template <class TReadSelf, class TReadItem, class TDelegate>
    HRESULT Read(const VARIANT& Child, TReadSelf ReadSelf, TReadItem ReadItem, TDelegate Delegate);
    // The result of a child id: a simple item as a number, a child control as its object.
    void SetChildResult(VARIANT* Result, LONG Id) const;

    // Starts at 1 for the creator, who hands that reference to a smart pointer through Receive
    // without another AddRef. Atomic because AddRef and Release, unlike the questions, do not test
    // the thread.
    std::atomic<ULONG> FReferences{1};
    // Not owned; null once the control is gone.
    TControl* FControl;
    DWORD FThread;
};

// ---- the table of objects -------------------------------------------------------------------------------

// One object per control, kept while the control lives; the table hears of every control's end
// through the class library's free notification, which also reaches controls without a window.
class TObjectTable : public TComponent {
public:
    TObjectTable() : TComponent(nullptr) {}
    ~TObjectTable() override
    {
        // Clients may still hold these objects, so they are cut off from their controls before the
        // table lets go of them. The notifications are withdrawn so that no control reports its
        // end to a table that no longer exists.
        for (auto& [control, object] : FObjects) {
            object->Disconnect();
            RemoveFreeNotification(control);
        }
    }

    TComPtr<FXAccessibleObject> ObjectOf(TControl* Control)
    {
        // The same control gets the same object each time, so a client that asks twice can tell
        // that it met one element and not two.
        auto found = FObjects.find(Control);
        if (found != FObjects.end())
            return found->second;
        TComPtr<FXAccessibleObject> object;
        *object.Receive() = new FXAccessibleObject(Control);
        FObjects.emplace(Control, object);
        // Without this request the table would not hear of the control's end, and the object would
        // keep a dangling pointer.
        FreeNotification(Control);
        return object;
    }

    void Forget(TComponent* Component)
    {
        // The cast pointer serves as a key and is not dereferenced. A dynamic_cast would not do
        // here, because a component that reports its end from a base destructor is no longer a
        // TControl to the language.
        auto found = FObjects.find(static_cast<TControl*>(Component));
        if (found == FObjects.end())
            return;
        // Disconnecting comes before erasing: erasing drops just the table's reference, and a
        // client with its own must find the object disconnected.
        found->second->Disconnect();
        FObjects.erase(found);
        RemoveFreeNotification(Component);
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        if (Operation == TOperation::opRemove)
            Forget(AComponent);
    }

private:
    // Keyed by address, so an entry must go with its control; otherwise a new control at the same
    // address would inherit the old object.
    std::unordered_map<TControl*, TComPtr<FXAccessibleObject>> FObjects;
};

// Created by the first ObjectFor and deleted by FinalizeUnit. An ObjectFor after that would start
// a new table.
TObjectTable* Table = nullptr;

TComPtr<FXAccessibleObject> ObjectFor(TControl* Control)
{
    if (!Control)
        return {};
    if (!Table)
        Table = new TObjectTable();
    return Table->ObjectOf(Control);
}

void CALLBACK RunPendingActions(HWND, UINT, UINT_PTR Timer, DWORD)
{
    // A thread timer repeats until it is killed. PendingTimer is cleared before any action runs,
    // so that an action queued meanwhile gets a timer of its own.
    KillTimer(nullptr, Timer);
    PendingTimer = 0;
    if (!PendingActions)
        return;
    // The batch moves into a local because an action may queue more, or run a modal loop in which
    // this function is entered again; either would upset a walk over the shared vector. The clear
    // gives the moved-from vector a definite empty state.
    std::vector<TPendingAction> actions = std::move(*PendingActions);
    PendingActions->clear();
    for (TPendingAction& action : actions) {
        // Asked anew for each action, since an earlier one in the batch may have destroyed this
        // control. The cast of a null pointer gives null.
        auto* described = dynamic_cast<IFXAccessible*>(action.Object->Control());
        if (!described)
            continue; // the control went meanwhile
        try {
            if (action.Item < 0)
                described->DoAccessibleDefaultAction();
            else
                described->DoAccessibleItemAction(action.Item);
        } catch (const std::exception&) {
            // As a click's handler that fails: the application reports it, the loop goes on.
            if (Cl::Forms::Application)
                Cl::Forms::Application->HandleException(nullptr);
        }
    }
}

// ---- FXAccessibleObject: child ids -----------------------------------------------------------------------

HRESULT FXAccessibleObject::Resolve(const VARIANT& Child, TTarget& Target) const
{
    // Ids are accepted as VT_I4 alone; an empty variant is refused and not read as the control
    // itself.
    if (Child.vt != VT_I4)
        return E_INVALIDARG;
    const LONG id = Child.lVal;
    if (id == CHILDID_SELF) {
        Target = TTarget{};
        return S_OK;
    }
    // Ids run from 1, the items first and the child controls after them. With 3 items and 2
    // children, ids 1 to 3 are items 0 to 2, and id 5 gives index 5 - 1 - 3 = 1, the second child;
    // id 6 is refused.
    const int items = ItemCountOf(FControl);
    if (id >= 1 && id <= items) {
        Target = TTarget{TTarget::TKind::Item, id - 1, nullptr};
        return S_OK;
    }
    // The list is built afresh for each question, so an id holds just as long as the items, the
    // children and their tab order stay as they are.
    const std::vector<TControl*> children = OrderedChildren(FControl);
    const LONG index = id - 1 - items;
    if (index >= 0 && index < static_cast<LONG>(children.size())) {
        Target = TTarget{TTarget::TKind::Child, -1, children[static_cast<size_t>(index)]};
        return S_OK;
    }
    return E_INVALIDARG;
}

LONG FXAccessibleObject::ChildIdOf(const TControl* Child) const
{
    return ChildIdIn(FControl, Child);
}

void FXAccessibleObject::SetChildResult(VARIANT* Result, LONG Id) const
{
    TTarget target;
    VARIANT child{};
    SetChildId(&child, Id);
    // Resolving the id again tells items from child controls. CHILDID_SELF, an item and an id that
    // does not resolve are all passed on as plain numbers.
    if (SUCCEEDED(Resolve(child, target)) && target.Kind == TTarget::TKind::Child) {
        TComPtr<FXAccessibleObject> object = ObjectFor(target.Child);
        // The added reference goes to the receiver; the local pointer releases its own at the end
        // of the block.
        object->AddRef();
        SetDispatch(Result, object.Get());
        return;
    }
    SetChildId(Result, Id);
}

// ---- FXAccessibleObject: the tree ------------------------------------------------------------------------

HRESULT FXAccessibleObject::get_accParent(IDispatch** ppdispParent)
{
    if (!ppdispParent)
        return E_POINTER;
    *ppdispParent = nullptr;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    // The parent chain of the controls is followed, not that of the windows, so a windowless
    // control finds its parent the same way.
    if (TWinControl* parent = FControl->Parent()) {
        TComPtr<FXAccessibleObject> object = ObjectFor(parent);
        object->AddRef();
        *ppdispParent = object.Get();
        return S_OK;
    }
    // A top-level window: its frame is the system's standard window object.
    auto* windowed = dynamic_cast<TWinControl*>(FControl);
    if (!windowed || !windowed->HandleAllocated())
        return S_FALSE;
    // Without this link a client walking upwards would stop at the form and not reach the window
    // frame and the desktop. A failure is reported as having no parent.
    const HRESULT result = CreateStdAccessibleObject(windowed->Handle(), OBJID_WINDOW, IID_IDispatch,
                                                     reinterpret_cast<void**>(ppdispParent));
    return SUCCEEDED(result) ? S_OK : S_FALSE;
}

// Counts hidden children too, because they hold ids as well; their state carries the invisible
// bit. The sum has to match the range that Resolve accepts.
HRESULT FXAccessibleObject::get_accChildCount(long* pcountChildren)
{
    if (!pcountChildren)
        return E_POINTER;
    *pcountChildren = 0;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    *pcountChildren = static_cast<long>(ItemCountOf(FControl) + OrderedChildren(FControl).size());
    return S_OK;
}

HRESULT FXAccessibleObject::get_accChild(VARIANT varChild, IDispatch** ppdispChild)
{
    if (!ppdispChild)
        return E_POINTER;
    *ppdispChild = nullptr;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    switch (target.Kind) {
    case TTarget::TKind::Self:
        // The client receives a reference to this object, and releases it when done.
        AddRef();
        *ppdispChild = this;
        return S_OK;
    case TTarget::TKind::Item:
        // A simple element: the parent answers for it.
        return S_FALSE;
    case TTarget::TKind::Child:
        break;
    }
    TComPtr<FXAccessibleObject> object = ObjectFor(target.Child);
    object->AddRef();
    *ppdispChild = object.Get();
    return S_OK;
}

// ---- FXAccessibleObject: what a control or item is ------------------------------------------------------

template <class TReadSelf, class TReadItem, class TDelegate>
HRESULT FXAccessibleObject::Read(const VARIANT& Child, TReadSelf ReadSelf, TReadItem ReadItem, TDelegate Delegate)
{
    // The common path of the name, value, description, role, state and default action getters.
    // They set their result to empty before they come here, so it is well defined on each early
    // return.
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(Child, target); FAILED(resolved))
        return resolved;
    if (target.Kind == TTarget::TKind::Child) {
        // The child is asked about itself with CHILDID_SELF, so the question goes down one level
        // and ends there. The temporary pointer from ObjectFor lives until Delegate has returned
        // and keeps the child's object alive that long.
        VARIANT self{};
        SetChildId(&self, CHILDID_SELF);
        return Delegate(*ObjectFor(target.Child).Get(), self);
    }
    // The cast needs no test: Resolve reports an item only when ItemCountOf is above 0, and that
    // takes an IFXAccessible.
    if (target.Kind == TTarget::TKind::Item)
        return ReadItem(dynamic_cast<IFXAccessible*>(FControl)->GetAccessibleItem(target.Item));
    // The description is made for each question and not kept, so the client sees the control as it
    // is now.
    return ReadSelf(Describe(FControl));
}

HRESULT FXAccessibleObject::get_accName(VARIANT varChild, BSTR* pszName)
{
    if (!pszName)
        return E_POINTER;
    *pszName = nullptr;
    return Read(
        varChild, [&](const TDescription& d) { return ReturnText(d.Name, pszName); },
        [&](const FXAccessibleItem& item) { return ReturnText(item.Name, pszName); },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accName(self, pszName); });
}

HRESULT FXAccessibleObject::get_accValue(VARIANT varChild, BSTR* pszValue)
{
    if (!pszValue)
        return E_POINTER;
    *pszValue = nullptr;
    return Read(
        varChild, [&](const TDescription& d) { return ReturnText(d.Value, pszValue); },
        [&](const FXAccessibleItem& item) { return ReturnText(item.Value, pszValue); },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accValue(self, pszValue); });
}

HRESULT FXAccessibleObject::get_accDescription(VARIANT varChild, BSTR* pszDescription)
{
    if (!pszDescription)
        return E_POINTER;
    *pszDescription = nullptr;
    // The hint says more than the name only when the name is not the hint already.
    return Read(
        varChild,
        [&](const TDescription& d) {
            // A control without a name or caption is named by its hint. With the hint "Open" its
            // name is then "Open" and its description is empty, so a screen reader does not say
            // the word twice.
            return ReturnText(d.Name == FControl->Hint() ? std::wstring() : FControl->Hint(), pszDescription);
        },
        [](const FXAccessibleItem&) { return S_FALSE; },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accDescription(self, pszDescription); });
}

HRESULT FXAccessibleObject::get_accRole(VARIANT varChild, VARIANT* pvarRole)
{
    if (!pvarRole)
        return E_POINTER;
    // Sets the result to VT_EMPTY without looking at the old contents, which for an output
    // argument may be uninitialised.
    VariantInit(pvarRole);
    return Read(
        varChild,
        [&](const TDescription& d) {
            SetChildId(pvarRole, d.Role);
            return S_OK;
        },
        [&](const FXAccessibleItem& item) {
            SetChildId(pvarRole, item.Role);
            return S_OK;
        },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accRole(self, pvarRole); });
}

HRESULT FXAccessibleObject::get_accState(VARIANT varChild, VARIANT* pvarState)
{
    if (!pvarState)
        return E_POINTER;
    VariantInit(pvarState);
    return Read(
        varChild,
        [&](const TDescription& d) {
            SetChildId(pvarState, d.State);
            return S_OK;
        },
        [&](const FXAccessibleItem& item) {
            SetChildId(pvarState, item.State);
            return S_OK;
        },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accState(self, pvarState); });
}

// There is no help text to give, yet the object and the id are still checked, so a disconnected
// object or a wrong id gets its error and not a plain "nothing".
HRESULT FXAccessibleObject::get_accHelp(VARIANT varChild, BSTR* pszHelp)
{
    if (!pszHelp)
        return E_POINTER;
    *pszHelp = nullptr;
    TTarget target;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    return S_FALSE;
}

HRESULT FXAccessibleObject::get_accHelpTopic(BSTR* pszHelpFile, VARIANT varChild, long* pidTopic)
{
    // Both output pointers may be null here; whichever is given is cleared.
    if (pszHelpFile)
        *pszHelpFile = nullptr;
    if (pidTopic)
        *pidTopic = 0;
    TTarget target;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    return S_FALSE;
}

HRESULT FXAccessibleObject::get_accKeyboardShortcut(VARIANT varChild, BSTR* pszKeyboardShortcut)
{
    if (!pszKeyboardShortcut)
        return E_POINTER;
    *pszKeyboardShortcut = nullptr;
    TTarget target;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    return S_FALSE;
}

HRESULT FXAccessibleObject::get_accDefaultAction(VARIANT varChild, BSTR* pszDefaultAction)
{
    if (!pszDefaultAction)
        return E_POINTER;
    *pszDefaultAction = nullptr;
    return Read(
        varChild, [&](const TDescription& d) { return ReturnText(d.DefaultAction, pszDefaultAction); },
        [&](const FXAccessibleItem& item) { return ReturnText(item.DefaultAction, pszDefaultAction); },
        [&](FXAccessibleObject& child, VARIANT self) { return child.get_accDefaultAction(self, pszDefaultAction); });
}

// ---- FXAccessibleObject: focus and selection ---------------------------------------------------------------

HRESULT FXAccessibleObject::get_accFocus(VARIANT* pvarChild)
{
    if (!pvarChild)
        return E_POINTER;
    VariantInit(pvarChild);
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    // GetFocus tells the focus of the calling thread, which Check has just matched with the
    // object's own. It gives null while another thread's window has the focus, and the answer is
    // then S_FALSE.
    TWinControl* focused = TWinControl::FindControl(GetFocus());
    if (!focused)
        return S_FALSE;
    if (focused == FControl) {
        auto* described = dynamic_cast<IFXAccessible*>(FControl);
        const int item = described ? described->GetAccessibleFocusedItem() : -1;
        // Items are counted from 0 and ids from 1: focused item 2 is answered as id 3, and -1 as
        // the control itself.
        SetChildId(pvarChild, item >= 0 ? item + 1 : CHILDID_SELF);
        return S_OK;
    }
    // The focus lies inside one of the children: that child is the answer.
    for (TControl* c = focused; c; c = c->Parent()) {
        if (c->Parent() == FControl) {
            // The answer is the direct child even if the focus lies deeper; the client goes on by
            // asking that child's object.
            SetChildResult(pvarChild, ChildIdOf(c));
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT FXAccessibleObject::get_accSelection(VARIANT* pvarChildren)
{
    if (!pvarChildren)
        return E_POINTER;
    VariantInit(pvarChildren);
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    auto* described = dynamic_cast<IFXAccessible*>(FControl);
    // This is 0 for a control that does not implement IFXAccessible, so the loop is not entered
    // with a null described.
    const int items = ItemCountOf(FControl);
    for (int i = 0; i < items; ++i) {
        if (described->GetAccessibleItem(i).State & STATE_SYSTEM_SELECTED) {
            // The first selected item is the whole answer; the search stops there.
            SetChildId(pvarChildren, i + 1);
            return S_OK;
        }
    }
    return S_FALSE;
}

HRESULT FXAccessibleObject::accSelect(long flagsSelect, VARIANT varChild)
{
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    // A child control is selected by its own object, which may treat the flags as its kind
    // requires.
    if (target.Kind == TTarget::TKind::Child) {
        VARIANT self{};
        SetChildId(&self, CHILDID_SELF);
        return ObjectFor(target.Child)->accSelect(flagsSelect, self);
    }
    if (target.Kind == TTarget::TKind::Item) {
        // For an item, taking the selection and taking the focus both come down to performing its
        // action. Flags with neither of the two, such as extending a selection, are refused.
        if (!(flagsSelect & (SELFLAG_TAKESELECTION | SELFLAG_TAKEFOCUS)))
            return E_INVALIDARG;
        TComPtr<FXAccessibleObject> self;
        // Receive takes a pointer over without counting it, so the reference that the queue will
        // hold has to be added by hand first.
        AddRef();
        *self.Receive() = this;
        QueueAction(std::move(self), target.Item);
        return S_OK;
    }
    if (flagsSelect & SELFLAG_TAKEFOCUS) {
        auto* windowed = dynamic_cast<TWinControl*>(FControl);
        // CanFocus is asked first, and a control that cannot take the focus gives S_FALSE without
        // SetFocus being tried.
        if (!windowed || !windowed->CanFocus())
            return S_FALSE;
        windowed->SetFocus();
        return S_OK;
    }
    return E_INVALIDARG;
}

// ---- FXAccessibleObject: place and navigation ---------------------------------------------------------------

HRESULT FXAccessibleObject::accLocation(long* pxLeft, long* pyTop, long* pcxWidth, long* pcyHeight, VARIANT varChild)
{
    if (!pxLeft || !pyTop || !pcxWidth || !pcyHeight)
        return E_POINTER;
    *pxLeft = *pyTop = *pcxWidth = *pcyHeight = 0;
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    RECT place{};
    if (target.Kind == TTarget::TKind::Item) {
        POINT origin{};
        if (!ScreenOrigin(FControl, origin))
            return S_FALSE;
        // An item's bounds are relative to the control's origin. With the origin at x = 200,
        // bounds from 10 to 60 become 210 to 260, reported as left 210 and width 50.
        const TRect bounds = dynamic_cast<IFXAccessible*>(FControl)->GetAccessibleItem(target.Item).Bounds;
        place = RECT{bounds.left + origin.x, bounds.top + origin.y, bounds.right + origin.x, bounds.bottom + origin.y};
    } else if (!ScreenRect(target.Kind == TTarget::TKind::Child ? target.Child : FControl, place)) {
        return S_FALSE;
    }
    *pxLeft = place.left;
    *pyTop = place.top;
    *pcxWidth = place.right - place.left;
    *pcyHeight = place.bottom - place.top;
    return S_OK;
}

HRESULT FXAccessibleObject::accNavigate(long navDir, VARIANT varStart, VARIANT* pvarEndUpAt)
{
    if (!pvarEndUpAt)
        return E_POINTER;
    VariantInit(pvarEndUpAt);
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(varStart, target); FAILED(resolved))
        return resolved;
    // The highest valid id, as in get_accChildCount. From an item or child, navigation moves along
    // this one line of ids.
    const LONG count = static_cast<LONG>(ItemCountOf(FControl) + OrderedChildren(FControl).size());
    LONG from = varStart.lVal;
    if (target.Kind == TTarget::TKind::Self) {
        switch (navDir) {
        case NAVDIR_FIRSTCHILD:
        case NAVDIR_LASTCHILD:
            if (count == 0)
                return S_FALSE;
            // With 2 items and 3 children, the first child is id 1, an item returned as a number,
            // and the last is id 5, returned as an object.
            SetChildResult(pvarEndUpAt, navDir == NAVDIR_FIRSTCHILD ? 1 : count);
            return S_OK;
        default:
            break;
        }
        // Siblings are the parent's to find.
        TWinControl* parent = FControl->Parent();
        if (!parent)
            return S_FALSE;
        // The control looks up its own id in the parent, which then moves on from there as from
        // any child. Siblings thus follow the keyboard order of OrderedChildren.
        TComPtr<FXAccessibleObject> parentObject = ObjectFor(parent);
        VARIANT start{};
        SetChildId(&start, parentObject->ChildIdOf(FControl));
        return parentObject->accNavigate(navDir, start, pvarEndUpAt);
    }
    LONG to = 0;
    // Down and right mean the same as next, up and left the same as previous: the order of the ids
    // decides, not the place on the screen.
    switch (navDir) {
    case NAVDIR_NEXT:
    case NAVDIR_DOWN:
    case NAVDIR_RIGHT:
        to = from + 1;
        break;
    case NAVDIR_PREVIOUS:
    case NAVDIR_UP:
    case NAVDIR_LEFT:
        to = from - 1;
        break;
    case NAVDIR_FIRSTCHILD:
    case NAVDIR_LASTCHILD:
        // Simple elements have no children; a child control's object answers for its own.
        if (target.Kind == TTarget::TKind::Item)
            return E_INVALIDARG;
        {
            // Starting from CHILDID_SELF in the child's object leads to the branch for Self above,
            // which picks the first or last of the child's own children.
            VARIANT self{};
            SetChildId(&self, CHILDID_SELF);
            return ObjectFor(target.Child)->accNavigate(navDir, self, pvarEndUpAt);
        }
    default:
        return E_INVALIDARG;
    }
    // Running off either end is no error. With a count of 5, next from 5 gives 6 and so S_FALSE;
    // there is no wrapping round.
    if (to < 1 || to > count)
        return S_FALSE;
    SetChildResult(pvarEndUpAt, to);
    return S_OK;
}

HRESULT FXAccessibleObject::accHitTest(long xLeft, long yTop, VARIANT* pvarChild)
{
    if (!pvarChild)
        return E_POINTER;
    VariantInit(pvarChild);
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    RECT own{};
    const POINT at{xLeft, yTop};
    // Both a control without a window to measure from and a point outside its area give S_FALSE.
    // PtInRect leaves out the right and bottom edges, so neighbours that touch do not both claim a
    // point.
    if (!ScreenRect(FControl, own) || !PtInRect(&own, at))
        return S_FALSE;
    const int items = ItemCountOf(FControl);
    POINT origin{};
    // The result can be ignored, since ScreenRect has just measured from the same origin.
    ScreenOrigin(FControl, origin);
    // Items are tried before the child controls, and the first visible one that contains the point
    // wins.
    for (int i = 0; i < items; ++i) {
        const FXAccessibleItem item = dynamic_cast<IFXAccessible*>(FControl)->GetAccessibleItem(i);
        if (item.State & STATE_SYSTEM_INVISIBLE)
            continue;
        // The point moves into the control's own coordinates to match the item bounds: with the
        // origin at (200, 100), the screen point (215, 130) becomes (15, 30).
        const POINT local{xLeft - origin.x, yTop - origin.y};
        if (PtInRect(&item.Bounds, local)) {
            SetChildId(pvarChild, i + 1);
            return S_OK;
        }
    }
    // The topmost visible child under the point: the last in the parent's child order.
    auto* parent = dynamic_cast<TWinControl*>(FControl);
    // Starts at -1, and so does nothing, for a control that cannot have children.
    for (int i = parent ? parent->ControlCount() - 1 : -1; i >= 0; --i) {
        TControl* child = parent->Controls(i);
        RECT place{};
        if (child->Visible() && ScreenRect(child, place) && PtInRect(&place, at)) {
            // Returns the direct child as an object; the client repeats the hit test on it to get
            // deeper.
            SetChildResult(pvarChild, ChildIdOf(child));
            return S_OK;
        }
    }
    SetChildId(pvarChild, CHILDID_SELF);
    return S_OK;
}

// ---- FXAccessibleObject: doing ------------------------------------------------------------------------------

HRESULT FXAccessibleObject::accDoDefaultAction(VARIANT varChild)
{
    if (const HRESULT state = Check(); FAILED(state))
        return state;
    TTarget target;
    if (const HRESULT resolved = Resolve(varChild, target); FAILED(resolved))
        return resolved;
    if (target.Kind == TTarget::TKind::Child) {
        VARIANT self{};
        SetChildId(&self, CHILDID_SELF);
        return ObjectFor(target.Child)->accDoDefaultAction(self);
    }
    // An action needs the control's own IFXAccessible. The plain descriptions made for other
    // controls have an empty DefaultAction, which agrees with the refusal here.
    auto* described = dynamic_cast<IFXAccessible*>(FControl);
    if (!described)
        return DISP_E_MEMBERNOTFOUND;
    if (target.Kind == TTarget::TKind::Item) {
        // Tested now, while the client is still waiting, because once the action is queued there
        // is no way to tell it that nothing can be done.
        if (described->GetAccessibleItem(target.Item).DefaultAction.empty())
            return DISP_E_MEMBERNOTFOUND;
    } else {
        if (described->GetAccessibleDefaultAction().empty())
            return DISP_E_MEMBERNOTFOUND;
        // A person cannot press what is disabled either.
        if (described->GetAccessibleState() & STATE_SYSTEM_UNAVAILABLE)
            return E_FAIL;
    }
    // The queue gets its own reference, so the client may release the object right after this
    // call.
    TComPtr<FXAccessibleObject> self;
    AddRef();
    *self.Receive() = this;
    // S_OK means that the action is queued, not that it has run. An item passes its index and the
    // control itself passes -1, which RunPendingActions tells apart by the sign.
    QueueAction(std::move(self), target.Kind == TTarget::TKind::Item ? target.Item : -1);
    return S_OK;
}

} // namespace

// ---- the unit's operations ---------------------------------------------------------------------------------

long StandardState(const TControl* Control)
{
    // The bits are worked out from the control alone, without its accessible object. A button in a
    // disabled panel gets the unavailable bit and loses the focusable one, even though its own
    // Enabled is true.
    long state = 0;
    const bool enabled = IsEnabledChain(Control);
    const bool showing = IsShowing(Control);
    if (!enabled)
        state |= STATE_SYSTEM_UNAVAILABLE;
    if (!showing)
        state |= STATE_SYSTEM_INVISIBLE;
    if (auto* windowed = dynamic_cast<const TWinControl*>(Control)) {
        // As the system's own objects say it: a window that takes Tab is focusable while it is
        // enabled, whether it shows at the moment or not.
        if (windowed->TabStop() && enabled)
            state |= STATE_SYSTEM_FOCUSABLE;
        // A control whose window has not been made cannot have the focus, so it is not asked.
        if (windowed->HandleAllocated() && windowed->Focused())
            state |= STATE_SYSTEM_FOCUSED;
    }
    return state;
}

std::wstring ChooseName(const std::wstring& AccessibleName, const std::wstring& Caption, const TControl* Control)
{
    // An explicit name wins over the caption, and the caption over the hint. If all three are
    // empty the result is empty as well, and the client is told S_FALSE.
    if (!AccessibleName.empty())
        return AccessibleName;
    if (!Caption.empty())
        return Caption;
    return Control->Hint();
}

std::wstring PercentText(double Value)
{
    // The value is limited to 0 to 100 before it is rounded, halves going away from zero: 49.5
    // gives "50%", 120 gives "100%" and -3 gives "0%".
    const double clamped = std::clamp(Value, 0.0, 100.0);
    return std::to_wstring(static_cast<int>(std::lround(clamped))) + L"%";
}

TComPtr<IAccessible> AccessibleObjectOf(TControl* Control)
{
    TComPtr<FXAccessibleObject> object = ObjectFor(Control);
    TComPtr<IAccessible> result;
    // For a null Control there is no object, and the empty pointer is returned.
    if (object) {
        // The result is a second owner beside the local pointer, and Receive does not count it, so
        // its reference is added here.
        object->AddRef();
        *result.Receive() = object.Get();
    }
    return result;
}

bool AnswerGetObject(TControl* Control, TMessage& Message)
{
    // Just the low 32 bits are compared, because OBJID_CLIENT is a negative number and may arrive
    // in a 64-bit LParam with or without its sign extended.
    if (Message.Msg != WM_GETOBJECT || static_cast<DWORD>(Message.LParam) != static_cast<DWORD>(OBJID_CLIENT))
        return false;
    // A new object for a control that is being taken apart would describe something half gone.
    if (Control->ComponentState().Contains(TComponentStateItem::csDestroying))
        return false;
    TComPtr<IAccessible> object = AccessibleObjectOf(Control);
    // The system takes the references it needs for the client, so the local pointer may drop its
    // own on return.
    const LRESULT result = LresultFromObject(IID_IAccessible, Message.WParam, object.Get());
    // Success and failure share the one number: a failed HRESULT is negative in its low 32 bits.
    // The message then counts as unanswered and its Result is left alone.
    if (FAILED(static_cast<HRESULT>(result)))
        return false;
    Message.Result = result;
    return true;
}

// Passes a change on to the system under the ids that the objects answer to. ChildId counts for a
// control with its own window; a windowless one is announced by its id in the parent.
void NotifyAccessibleEvent(TControl* Control, DWORD Event, LONG ChildId)
{
    if (!Control)
        return;
    const auto state = Control->ComponentState();
    // While a form is read its properties change one after another, and announcing each would
    // describe controls that are not complete yet.
    if (state.Contains(TComponentStateItem::csReading) || state.Contains(TComponentStateItem::csLoading) ||
        state.Contains(TComponentStateItem::csDestroying))
        return;
    if (auto* windowed = dynamic_cast<TWinControl*>(Control)) {
        // An event needs a window to name, and asking for Handle() without this test would create
        // one.
        if (windowed->HandleAllocated())
            NotifyWinEvent(Event, windowed->Handle(), OBJID_CLIENT, ChildId);
        return;
    }
    // A control without a window is a child of its parent's object.
    TWinControl* parent = Control->Parent();
    if (!parent || !parent->HandleAllocated())
        return;
    // Worked out without the parent's object: a change may be announced from any thread.
    const LONG id = ChildIdIn(parent, Control);
    // CHILDID_SELF means that the parent does not list the control, and an event sent with it
    // would be taken as news about the parent itself.
    if (id != CHILDID_SELF)
        NotifyWinEvent(Event, parent->Handle(), OBJID_CLIENT, id);
}

void ControlDestroyed(TControl* Control)
{
    // May come before or after the free notification of the same control: Forget does nothing when
    // the entry is already gone. Without a table no object was ever handed out from it.
    if (Table)
        Table->Forget(Control);
}

void FinalizeUnit()
{
    // Disconnects the objects first, so those still held by clients or by the queue no longer lead
    // to a control.
    delete Table;
    Table = nullptr;
    // The timer must go before the queue does, or RunPendingActions could still be called after
    // the unit has finished.
    if (PendingTimer) {
        KillTimer(nullptr, PendingTimer);
        PendingTimer = 0;
    }
    // Actions still waiting are dropped without being run, and their references to the objects go
    // with them.
    delete PendingActions;
    PendingActions = nullptr;
}

} // namespace Lumo::Accessibility
