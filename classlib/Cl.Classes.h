#pragma once
// The object model: TObject with its class information, TPersistent with assignment, TComponent
// with ownership, names and component state.

#include "Cl.Sets.h"
#include "Cl.SysUtils.h"
#include "Cl.TypInfo.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Cl::Classes {

using TypInfo::TClassInfo;

class TObject {
public:
    TObject() = default;
    TObject(const TObject&) = delete;
    TObject& operator=(const TObject&) = delete;
    virtual ~TObject() = default;

    static const TClassInfo& StaticClassInfo();
    // Every class with published properties overrides this to return its own StaticClassInfo().
    virtual const TClassInfo& ClassInfo() const { return StaticClassInfo(); }

    const std::wstring& ClassName() const { return ClassInfo().ClassName(); }
    bool InheritsFrom(const TClassInfo& info) const { return ClassInfo().InheritsFrom(info); }
};

class TPersistent;
class TComponent;

// What a class stores in a form description beyond its published properties (a picture's file
// bytes): the reader and the writer pass themselves to DefineProperties and learn these by name.
class TFiler {
public:
    using TReadBinary = std::function<void(std::span<const std::uint8_t> Data)>;
    using TWriteBinary = std::function<std::vector<std::uint8_t>()>;

    TFiler() = default;
    TFiler(const TFiler&) = delete;
    TFiler& operator=(const TFiler&) = delete;
    virtual ~TFiler() = default;

    // A value written as { hex bytes }; HasData says whether there is anything to write.
    virtual void DefineBinaryProperty(const std::wstring& Name, TReadBinary ReadData, TWriteBinary WriteData,
                                      bool HasData) = 0;
    // The component whose published handlers the events being read or written bind to (the form
    // of a description); a binary value that holds components of its own streams them against it.
    virtual TComponent* LookupRoot() const { return nullptr; }
};

// Events receive the sender first.
using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
public:
    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    // Copies Source into this object. The default defers to Source's AssignTo, which fails with
    // "Cannot assign a <source class> to a <destination class>" unless a class knows better.
    virtual void Assign(TPersistent* Source);

    // The object that owns this one for naming and streaming; components answer their owner.
    virtual TPersistent* GetOwner() { return nullptr; }

    // Names the values a form description keeps for this object besides its published properties.
    virtual void DefineProperties(TFiler& Filer) { (void)Filer; }

protected:
    virtual void AssignTo(TPersistent* Dest);
    [[noreturn]] void AssignError(TPersistent* Source);
};

enum class TComponentStateItem {
    csLoading,
    csReading,
    csWriting,
    csDestroying,
    csDesigning,
    csAncestor,
    csUpdating,
    csFixups,
    csFreeNotification,
    csInline,
    csDesignInstance
};
using TComponentState = TSet<TComponentStateItem>;

enum class TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
    // A component with an owner is created with new and freed by its owner (or deleted earlier,
    // which takes it out of the owner's list).
    explicit TComponent(TComponent* AOwner);
    ~TComponent() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TComponent* Owner() const { return FOwner; }
    TPersistent* GetOwner() override { return FOwner; }

    int ComponentCount() const { return static_cast<int>(FComponents.size()); }
    TComponent* Components(int index) const; // EListError when out of range
    // Position in the owner's list; -1 without an owner. Setting it moves the component.
    int ComponentIndex() const;
    void SetComponentIndex(int value);
    TComponent* FindComponent(std::wstring_view name) const;

    void InsertComponent(TComponent* component);
    void RemoveComponent(TComponent* component);
    // Frees every owned component, last first.
    void DestroyComponents();

    const std::wstring& Name() const { return FName; }
    // EComponentError for a name that is not an identifier or that another component of the same
    // owner already has.
    virtual void SetName(const std::wstring& value);
    std::int64_t Tag() const { return FTag; }
    void SetTag(std::int64_t value) { FTag = value; }

    TComponentState ComponentState() const { return FComponentState; }
    // The form reader marks a component as being read and loaded; Loaded() ends loading.
    void SetReading(bool value);
    void SetLoading(bool value);
    void SetDesigning(bool value, bool setChildren = true);
    // Called once all properties of a component read from a description are set.
    virtual void Loaded();
    // Starts destruction: sets csDestroying here and on every owned component.
    virtual void Destroying();

    // The parent a form description nests a component in, apart from its owner: controls answer
    // their parent control; plain components have none and ignore it.
    virtual bool HasParent() const { return false; }
    virtual TComponent* GetParentComponent() const { return nullptr; }
    virtual void SetParentComponent(TComponent* Value) { (void)Value; }
    // The components a binary component image holds inside this one, in order; a component stream
    // reads them back owned by the image's top component. Plain components have none.
    using TGetChildProc = std::function<void(TComponent* Child)>;
    virtual void GetChildren(const TGetChildProc& Proc, TComponent* Root) const
    {
        (void)Proc;
        (void)Root;
    }

    // Told when a component is inserted into or removed from this owner, or when a component this
    // one asked to be told about (FreeNotification) is freed.
    virtual void Notification(TComponent* AComponent, TOperation Operation);
    void FreeNotification(TComponent* AComponent);
    void RemoveFreeNotification(TComponent* AComponent);

protected:
    void IncludeState(TComponentStateItem item) { FComponentState.Include(item); }
    void ExcludeState(TComponentStateItem item) { FComponentState.Exclude(item); }

private:
    void Insert(TComponent* component);
    void Remove(TComponent* component);

    TComponent* FOwner = nullptr;
    std::wstring FName;
    std::int64_t FTag = 0;
    std::vector<TComponent*> FComponents;
    std::vector<TComponent*> FFreeNotifies;
    TComponentState FComponentState;
};

bool IsValidIdent(std::wstring_view ident);

// Window procedures and timer callbacks are entered from the system's own frames, which a C++
// exception must never cross. They run their handlers through GuardedCall, which hands an escaping
// exception to the handler the application object installs (TApplication::HandleException).
using TApplicationExceptionHandler = std::function<void(TObject* Sender)>;
void SetApplicationHandleException(TApplicationExceptionHandler handler);
// Call only inside a catch block. False when no handler is installed.
bool ApplicationHandleException(TObject* Sender);

template <class F> void GuardedCall(TObject* Sender, F&& handler)
{
    try {
        handler();
    } catch (...) {
        // Without an application object nothing can show the error: it propagates as usual.
        if (!ApplicationHandleException(Sender))
            throw;
    }
}

} // namespace Cl::Classes
