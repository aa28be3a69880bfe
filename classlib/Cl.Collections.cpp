/*
 * Keeps a collection's item list and each item's back pointer in step. An item joins and leaves
 * through SetCollection, which calls RemoveItem on the old collection and InsertItem on the new
 * one. The collection owns its items by plain pointer, and an item's destructor unlinks it, so
 * Delete and Clear just delete. Changes end in NotifyUpdate, which stays silent while an update
 * count is open.
 */
#include "Cl.Collections.h"

#include <algorithm>

namespace Cl::Collections {

using SysUtils::EListError;
using TypInfo::TClassInfoBuilder;

// ---- TCollectionItem ---------------------------------------------------------------------------

const TClassInfo& TCollectionItem::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TCollectionItem>(L"TCollectionItem", &TPersistent::StaticClassInfo()).Build();
    return info;
}

TCollectionItem::TCollectionItem(TCollection* Collection)
{
    SetCollection(Collection);
}

TCollectionItem::~TCollectionItem()
{
    SetCollection(nullptr);
}

void TCollectionItem::SetCollection(TCollection* Value)
{
    if (Value == FCollection)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (Value)
        Value->InsertItem(this);
}

int TCollectionItem::Index() const
{
    if (!FCollection)
        return -1;
    const auto& items = FCollection->FItems;
    return static_cast<int>(std::find(items.begin(), items.end(), this) - items.begin());
}

void TCollectionItem::SetIndex(int Value)
{
    const int current = Index();
    if (current < 0)
        return;
    auto& items = FCollection->FItems;
    Value = std::clamp(Value, 0, static_cast<int>(items.size()) - 1);
    if (Value == current)
        return;
    // Value is the final position, counted after the removal: in A B C D, moving A from 0 to 2
    // first leaves B C D and then gives B C A D.
    items.erase(items.begin() + current);
    items.insert(items.begin() + Value, this);
    Changed(true);
}

std::wstring TCollectionItem::DisplayName() const
{
    return ClassName();
}

TPersistent* TCollectionItem::GetOwner()
{
    return FCollection;
}

void TCollectionItem::Changed(bool AllItems)
{
    if (FCollection)
        FCollection->NotifyUpdate(AllItems ? nullptr : this);
}

// ---- TCollection -------------------------------------------------------------------------------

const TClassInfo& TCollection::StaticClassInfo()
{
    static const TClassInfo info =
        TClassInfoBuilder<TCollection>(L"TCollection", &TPersistent::StaticClassInfo()).Build();
    return info;
}

TCollection::~TCollection()
{
    // The Begin and End pair inside Clear takes the count from 1 to 2 and back to 1, so it never
    // reaches zero here.
    FUpdateCount = 1; // the owner is going too: nobody to tell
    Clear();
}

TCollectionItem* TCollection::Items(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw EListError(L"List index out of bounds (" + std::to_wstring(Index) + L")");
    return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::Add()
{
    return CreateItem();
}

TCollectionItem* TCollection::Insert(int Index)
{
    TCollectionItem* item = CreateItem();
    item->SetIndex(Index);
    return item;
}

void TCollection::Delete(int Index)
{
    delete Items(Index);
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    BeginUpdate();
    // The item's destructor calls RemoveItem, which shortens FItems; that is what ends this loop.
    while (!FItems.empty())
        delete FItems.back();
    EndUpdate();
}

TCollectionItem* TCollection::FindItemID(int ID) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == ID)
            return item;
    return nullptr;
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // An EndUpdate without a BeginUpdate is ignored, so the count cannot go negative.
    if (FUpdateCount > 0 && --FUpdateCount == 0)
        Changed();
}

void TCollection::Assign(TPersistent* Source)
{
    auto* source = dynamic_cast<TCollection*>(Source);
    if (!source) {
        TPersistent::Assign(Source);
        return;
    }
    // Assigning to itself would otherwise clear the very items about to be copied.
    if (source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        for (TCollectionItem* item : source->FItems)
            Add()->Assign(item);
    } catch (...) {
        // Items copied before the failure stay, but the count must come down or later changes
        // would go unreported.
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TCollection::Changed()
{
    NotifyUpdate(nullptr);
}

void TCollection::InsertItem(TCollectionItem* Item)
{
    FItems.push_back(Item);
    Item->FCollection = this;
    // The number is given on each insertion, so an item moved to another collection takes that
    // collection's next ID.
    Item->FID = FNextID++;
    NotifyUpdate(nullptr);
}

void TCollection::RemoveItem(TCollectionItem* Item)
{
    FItems.erase(std::remove(FItems.begin(), FItems.end(), Item), FItems.end());
    Item->FCollection = nullptr;
    NotifyUpdate(nullptr);
}

void TCollection::NotifyUpdate(TCollectionItem* Item)
{
    if (FUpdateCount == 0)
        Update(Item);
}

} // namespace Cl::Collections
