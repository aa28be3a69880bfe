/*
 * Implements the base object model: run-time class descriptions, assignment between objects, and a
 * tree of named components whose owners free them. Ownership is held twice, in the owner's
 * FComponents and the child's FOwner, and Insert and Remove change both sides together.
 * InsertComponent and RemoveComponent wrap those two with notifications, and inserting also checks
 * the name first. FreeNotification links two components both ways, whatever their owners, so that
 * whichever is destroyed first tells the other. The handler kept at the end is shared by the whole
 * process and receives what GuardedCall catches.
 */
#include "Cl.Classes.h"

#include <windows.h>

#include <algorithm>

namespace Cl::Classes {

using SysUtils::EComponentError;
using SysUtils::EConvertError;
using SysUtils::EListError;
using TypInfo::TClassInfoBuilder;

const TClassInfo& TObject::StaticClassInfo()
{
    // Built on the first call, so a derived class can ask for its parent's description at any
    // point of start-up. The null parent ends the chain.
    static const TClassInfo info(L"TObject", nullptr, {}, {});
    return info;
}

// ---- TPersistent -------------------------------------------------------------------------------

const TClassInfo& TPersistent::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TPersistent>(L"TPersistent", &TObject::StaticClassInfo()).Build();
    return info;
}

void TPersistent::Assign(TPersistent* Source)
{
    // The source gets to decide, since AssignTo is virtual; a class can support copying by
    // overriding either side.
    if (Source)
        Source->AssignTo(this);
    else
        AssignError(nullptr);
}

void TPersistent::AssignTo(TPersistent* Dest)
{
    // Called on Dest, not on this, so that the message names this object as the source and Dest as
    // the destination.
    Dest->AssignError(this);
}

void TPersistent::AssignError(TPersistent* Source)
{
    const std::wstring sourceName = Source ? Source->ClassName() : std::wstring(L"nil");
    throw EConvertError(L"Cannot assign a " + sourceName + L" to a " + ClassName());
}

// ---- TComponent --------------------------------------------------------------------------------

bool IsValidIdent(std::wstring_view ident)
{
    auto isAlpha = [](wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || c == L'_'; };
    // The empty case must be ruled out first: front() here and begin() + 1 below need at least one
    // character. "Page1" passes, "1Page" fails, and so do letters outside ASCII.
    if (ident.empty() || !isAlpha(ident.front()))
        return false;
    return std::all_of(ident.begin() + 1, ident.end(),
                       [&](wchar_t c) { return isAlpha(c) || (c >= L'0' && c <= L'9'); });
}

static bool SameName(std::wstring_view a, std::wstring_view b)
{
    // Ignores case by ordinal rules, so the user's locale can't change which names match. Lengths
    // are passed because a view need not end in a null.
    return CompareStringOrdinal(a.data(), static_cast<int>(a.size()), b.data(), static_cast<int>(b.size()), TRUE) ==
           CSTR_EQUAL;
}

const TClassInfo& TComponent::StaticClassInfo()
{
    static const TClassInfo info = TClassInfoBuilder<TComponent>(L"TComponent", &TPersistent::StaticClassInfo())
                                       .String(L"Name", &TComponent::Name, &TComponent::SetName)
                                       .Number(L"Tag", &TComponent::Tag, &TComponent::SetTag, std::int64_t{0})
                                       .Build();
    return info;
}

TComponent::TComponent(TComponent* AOwner)
{
    // The name is still empty here, so the duplicate check can't throw. The owner's Notification
    // receives an object whose derived parts are not constructed yet.
    if (AOwner)
        AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
    // Derived destructors have already run, so this reaches TComponent's own version, and those
    // notified below may use the pointer only as a TComponent.
    Destroying();
    // Tell everyone who asked to be told, so that no reference to this component outlives it.
    while (!FFreeNotifies.empty()) {
        TComponent* other = FFreeNotifies.back();
        FFreeNotifies.pop_back();
        // Both halves of the link go before the call, so the other side holds no link to this
        // object while it reacts, and the loop ends even if its handler changes the list.
        auto& theirs = other->FFreeNotifies;
        theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
        other->Notification(this, TOperation::opRemove);
    }
    DestroyComponents();
    // Null when DestroyComponents is doing the deleting, as it detaches first; otherwise this
    // takes the component out of its owner's list.
    if (FOwner)
        FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int index) const
{
    if (index < 0 || index >= ComponentCount())
        throw EListError(L"List index out of bounds (" + std::to_wstring(index) + L")");
    return FComponents[static_cast<size_t>(index)];
}

int TComponent::ComponentIndex() const
{
    if (!FOwner)
        return -1;
    const auto& list = FOwner->FComponents;
    const auto found = std::find(list.begin(), list.end(), this);
    return found == list.end() ? -1 : static_cast<int>(found - list.begin());
}

void TComponent::SetComponentIndex(int value)
{
    if (!FOwner)
        return;
    auto& list = FOwner->FComponents;
    const int current = ComponentIndex();
    if (current < 0)
        return;
    // The list holds at least this component, so the upper bound is never below 0.
    value = std::clamp(value, 0, static_cast<int>(list.size()) - 1);
    if (value == current)
        return;
    // The target index counts positions after the removal: moving A to 2 in A, B, C, D leaves B,
    // C, D and then gives B, C, A, D.
    list.erase(list.begin() + current);
    list.insert(list.begin() + value, this);
}

TComponent* TComponent::FindComponent(std::wstring_view name) const
{
    if (name.empty())
        return nullptr;
    for (TComponent* component : FComponents)
        if (SameName(component->FName, name))
            return component;
    return nullptr;
}

void TComponent::InsertComponent(TComponent* component)
{
    // Checked before anything changes, so a refused component stays with its present owner.
    if (!component->FName.empty() && FindComponent(component->FName))
        throw EComponentError(L"A component named " + component->FName + L" already exists");
    if (component->FOwner)
        component->FOwner->RemoveComponent(component);
    Insert(component);
    Notification(component, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
    // Sent while the component is still in the list and its FOwner still set, so handlers can look
    // at both.
    Notification(component, TOperation::opRemove);
    Remove(component);
}

void TComponent::Insert(TComponent* component)
{
    FComponents.push_back(component);
    component->FOwner = this;
}

void TComponent::Remove(TComponent* component)
{
    FComponents.erase(std::remove(FComponents.begin(), FComponents.end(), component), FComponents.end());
    component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
    // Read afresh on each pass, because a destructor may remove or free other components of this
    // list. Detaching before the delete keeps the destructor from calling back into
    // RemoveComponent.
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        Remove(last);
        delete last;
    }
}

void TComponent::SetName(const std::wstring& value)
{
    // Compares exactly, while FindComponent ignores case. Renaming "ok" to "OK" therefore goes on,
    // finds this same component and is allowed.
    if (value == FName)
        return;
    if (!value.empty() && !IsValidIdent(value))
        throw EComponentError(L"Component name \"" + value + L"\" is not a valid identifier");
    // Any number of siblings may be unnamed, so an empty name skips the search.
    if (FOwner && !value.empty()) {
        TComponent* other = FOwner->FindComponent(value);
        if (other && other != this)
            throw EComponentError(L"A component named " + value + L" already exists");
    }
    FName = value;
}

void TComponent::SetReading(bool value)
{
    if (value)
        IncludeState(TComponentStateItem::csReading);
    else
        ExcludeState(TComponentStateItem::csReading);
}

void TComponent::SetLoading(bool value)
{
    if (value)
        IncludeState(TComponentStateItem::csLoading);
    else
        ExcludeState(TComponentStateItem::csLoading);
}

void TComponent::SetDesigning(bool value, bool setChildren)
{
    if (value)
        IncludeState(TComponentStateItem::csDesigning);
    else
        ExcludeState(TComponentStateItem::csDesigning);
    // The recursion passes true, so the state reaches the whole tree of owned components, not just
    // the first level.
    if (setChildren)
        for (TComponent* component : FComponents)
            component->SetDesigning(value, true);
}

void TComponent::Loaded()
{
    ExcludeState(TComponentStateItem::csLoading);
}

void TComponent::Destroying()
{
    // Stops the walk at a branch already marked, as when an owner's destruction has marked its
    // children and each child's destructor calls this again.
    if (FComponentState.Contains(TComponentStateItem::csDestroying))
        return;
    IncludeState(TComponentStateItem::csDestroying);
    for (TComponent* component : FComponents)
        component->Destroying();
}

// Overrides should call this version, or owned components hear nothing. The loop runs backwards
// and rechecks the index because a handler may shrink the list.
void TComponent::Notification(TComponent* AComponent, TOperation Operation)
{
    if (Operation == TOperation::opRemove && AComponent)
        RemoveFreeNotification(AComponent);
    // Owned components hear of their siblings too, so a reference between two components of one
    // form is cleared when either goes.
    for (size_t i = FComponents.size(); i-- > 0;)
        if (i < FComponents.size() && FComponents[i] != AComponent)
            FComponents[i]->Notification(AComponent, Operation);
}

void TComponent::FreeNotification(TComponent* AComponent)
{
    if (!AComponent || AComponent == this)
        return;
    // Looking in one list is enough, since links are added to and removed from both lists
    // together. Asking twice therefore still gives one notification.
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
        FFreeNotifies.push_back(AComponent);
        AComponent->FFreeNotifies.push_back(this);
    }
}

void TComponent::RemoveFreeNotification(TComponent* AComponent)
{
    FFreeNotifies.erase(std::remove(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent), FFreeNotifies.end());
    auto& theirs = AComponent->FFreeNotifies;
    theirs.erase(std::remove(theirs.begin(), theirs.end(), this), theirs.end());
}

// ---- the application's exception handler ------------------------------------------------------

namespace {
TApplicationExceptionHandler& ExceptionHandler()
{
    // A local static, so it exists even when a handler is installed during another file's static
    // start-up.
    static TApplicationExceptionHandler handler;
    return handler;
}
} // namespace

void SetApplicationHandleException(TApplicationExceptionHandler handler)
{
    ExceptionHandler() = std::move(handler);
}

bool ApplicationHandleException(TObject* Sender)
{
    const TApplicationExceptionHandler& handler = ExceptionHandler();
    // False makes GuardedCall rethrow. Installing an empty function therefore works as
    // uninstalling.
    if (!handler)
        return false;
    handler(Sender);
    return true;
}

} // namespace Cl::Classes
