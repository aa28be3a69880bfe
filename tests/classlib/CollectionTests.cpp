/*
 * Checks how a collection and its items keep index, id, ownership and change reports in step. The
 * tests add items that carry a text, move, delete or copy them, and compare the texts in index
 * order. The collection class used here records each Update call, so a test can see how often and
 * for what a change was told.
 */
#include "Cl.Collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Cl::Classes::TPersistent;
using Cl::Collections::TCollection;
using Cl::Collections::TCollectionItem;
using Cl::Collections::TOwnedCollection;
using Cl::SysUtils::EListError;

namespace {

class TNamedItem : public TCollectionItem {
public:
    using TCollectionItem::TCollectionItem;
    // Copies the text from an item of the same class. Any other source, null included, fails the
    // cast and is left to the base class.
    void Assign(TPersistent* Source) override
    {
        if (auto* other = dynamic_cast<TNamedItem*>(Source))
            Text = other->Text;
        else
            TCollectionItem::Assign(Source);
    }
    // Passing false reports a change of this item alone, so Update receives the item instead of
    // null.
    void Touch() { Changed(false); }
    std::wstring Text;
};

// Counts what the collection tells about its changes.
class TWatchedCollection : public TOwnedCollection<TNamedItem> {
public:
    using TOwnedCollection::TOwnedCollection;
    // A null entry stands for a change of the whole collection, an item for a change of that one.
    std::vector<TCollectionItem*> Updates;

protected:
    void Update(TCollectionItem* Item) override { Updates.push_back(Item); }
};

std::vector<std::wstring> Texts(const TWatchedCollection& collection)
{
    std::vector<std::wstring> texts;
    for (int i = 0; i < collection.Count(); ++i)
        texts.push_back(collection.Items(i)->Text);
    return texts;
}

TEST(Collection, ItemsKeepTheirIdWhileTheirIndexMoves)
{
    TWatchedCollection collection;
    for (const wchar_t* text : {L"a", L"b", L"c"})
        collection.Add()->Text = text;
    TNamedItem* c = collection.Items(2);
    EXPECT_EQ(c->Index(), 2);
    EXPECT_EQ(c->Collection(), &collection);
    EXPECT_EQ(c->GetOwner(), &collection);

    c->SetIndex(0);
    EXPECT_EQ(Texts(collection), (std::vector<std::wstring>{L"c", L"a", L"b"}));
    // The order is now c, a, b, so index 1 is a, whose id is 0. That is why id 0 is not found
    // below, while c keeps id 2 at index 0.
    collection.Delete(1);
    EXPECT_EQ(Texts(collection), (std::vector<std::wstring>{L"c", L"b"}));
    EXPECT_EQ(c->ID(), 2);
    EXPECT_EQ(collection.FindItemID(2), c);
    EXPECT_EQ(collection.FindItemID(0), nullptr);
    // A new item never reuses the id of one that went.
    EXPECT_EQ(collection.Add()->ID(), 3);
    // The Add just above brought the count to three, so 3 is the first index out of range.
    EXPECT_THROW(collection.Items(3), EListError);
}

TEST(Collection, ItemsMoveBetweenCollectionsAndLeaveWhenFreed)
{
    TWatchedCollection first;
    TWatchedCollection second;
    TNamedItem* item = first.Add();
    item->SetCollection(&second);
    EXPECT_EQ(first.Count(), 0);
    EXPECT_EQ(second.Items(0), item);
    // The item takes itself out of its collection, which would otherwise free it a second time.
    delete item;
    EXPECT_EQ(second.Count(), 0);
    item = first.Add();
    EXPECT_EQ(first.Items(0), item);
    item->SetCollection(nullptr);
    EXPECT_EQ(item->Index(), -1);
    // Without a collection nothing else owns the item, so the test frees it.
    delete item;
}

TEST(Collection, AssignCopiesItemsAndUpdatesAreToldOnceInsideBeginEndUpdate)
{
    TWatchedCollection source;
    source.Add()->Text = L"x";
    source.Add()->Text = L"y";
    TWatchedCollection copy;
    copy.Add()->Text = L"old";
    // Drops the reports caused by adding "old", so that only those of Assign are counted.
    copy.Updates.clear();
    copy.Assign(&source);
    EXPECT_EQ(Texts(copy), (std::vector<std::wstring>{L"x", L"y"}));
    EXPECT_EQ(copy.Updates, (std::vector<TCollectionItem*>{nullptr}));

    copy.Updates.clear();
    copy.Items(1)->Touch();
    EXPECT_EQ(copy.Updates, (std::vector<TCollectionItem*>{copy.Items(1)}));
    EXPECT_THROW(copy.Assign(nullptr), Cl::SysUtils::EConvertError);
}

} // namespace
