#pragma once
// Collections: a list of items of one class, owned by a persistent object and published as one
// property (the title bar's caption buttons, say). A form description writes one as
// < item ... end item ... end >.

#include "Cl.Classes.h"

#include <memory>
#include <vector>

namespace Cl::Collections {

using Classes::TPersistent;
using TypInfo::TClassInfo;

class TCollection;

class TCollectionItem : public TPersistent {
public:
    // Joins the collection (at its end) when one is given.
    explicit TCollectionItem(TCollection* Collection);
    // Leaves its collection.
    ~TCollectionItem() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    TCollection* Collection() const { return FCollection; }
    // Moves the item to another collection (or out of any with nullptr).
    void SetCollection(TCollection* Value);
    // Position in the collection; -1 outside one. Setting it moves the item.
    int Index() const;
    void SetIndex(int Value);
    // Unique within the collection and never reused, unlike the index.
    int ID() const { return FID; }
    virtual std::wstring DisplayName() const;

    TPersistent* GetOwner() override;

protected:
    // Tells the collection that this item (or, with AllItems, every item) changed.
    void Changed(bool AllItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int FID = 0;
};

class TCollection : public TPersistent {
public:
    explicit TCollection(TPersistent* Owner = nullptr) : FOwner(Owner) {}
    ~TCollection() override;

    static const TClassInfo& StaticClassInfo();
    const TClassInfo& ClassInfo() const override { return StaticClassInfo(); }

    int Count() const { return static_cast<int>(FItems.size()); }
    // EListError "List index out of bounds (n)" outside 0..Count-1.
    TCollectionItem* Items(int Index) const;
    // A new item of the collection's item class, at the end or at Index.
    TCollectionItem* Add();
    TCollectionItem* Insert(int Index);
    void Delete(int Index);
    void Clear();
    TCollectionItem* FindItemID(int ID) const;

    // Changes between BeginUpdate and EndUpdate are told once, at the end.
    void BeginUpdate();
    void EndUpdate();

    // From another collection: as many items of this collection's class, each assigned its
    // counterpart.
    void Assign(TPersistent* Source) override;
    TPersistent* GetOwner() override { return FOwner; }

protected:
    // The item class: each collection makes its own kind of item, already inserted into itself.
    virtual TCollectionItem* CreateItem() = 0;
    // Item is the changed item, or nullptr when the whole collection changed.
    virtual void Update(TCollectionItem* Item) { (void)Item; }
    void Changed();

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* Item);
    void RemoveItem(TCollectionItem* Item);
    void NotifyUpdate(TCollectionItem* Item);

    TPersistent* FOwner;
    std::vector<TCollectionItem*> FItems;
    int FNextID = 0;
    int FUpdateCount = 0;
};

// A collection of items of class TItem, which has a constructor taking the collection.
template <class TItem> class TOwnedCollection : public TCollection {
public:
    using TCollection::TCollection;
    TItem* Items(int Index) const { return static_cast<TItem*>(TCollection::Items(Index)); }
    TItem* Add() { return static_cast<TItem*>(TCollection::Add()); }

protected:
    TCollectionItem* CreateItem() override { return new TItem(this); }
};

} // namespace Cl::Collections
