/*
 * Pins down the static array helpers and the small per-type helpers on ints, wide strings,
 * pointers and plain records. The tests share no state: each builds its own arrays, calls helpers
 * that change an array passed by reference or return an answer, and checks the outcome. Bad
 * indices are part of the contract: Move, Switch and Insert throw ERangeError, as Pop and Shift do
 * on an empty array, while Delete tolerates them. Comparators answer with a signed byte, and
 * sorting acts only on exactly -1 and 1.
 */
#include "Lumo.ArrayHelpers.h"
#include "Lumo.Types.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using Cl::SysUtils::ERangeError;
using Lumo::ArrayHelpers::TArray;
using Lumo::ArrayHelpers::TArrayUtils;
using Lumo::Types::TType;

using Ints = TArrayUtils<int>;
using Strings = TArrayUtils<std::wstring>;
using IntArray = TArray<int>;
using StrArray = TArray<std::wstring>;

namespace {

// A record without operators of its own, as the draw list's rectangles are.
struct TPlainRecord {
    int A;
    int B;
};

// A type whose own comparison answers with a distance rather than a relationship.
struct TDistanceCompared {
    int Value;
    // The plain difference: {1} against {2} gives -1, but {1} against {9} gives -8, which is
    // outside -1 to 1.
    int compare(const TDistanceCompared& other) const { return Value - other.Value; }
};

} // namespace

TEST(ArrayUtils, FlipReversesInPlace)
{
    // Odd and even lengths are both here, since the middle element of an odd array stays put while
    // an even one has no middle.
    const std::vector<std::pair<IntArray, IntArray>> cases = {
        {{1, 2, 3}, {3, 2, 1}}, {{1, 2}, {2, 1}}, {{}, {}}, {{7}, {7}}, {{1, 2, 3, 4}, {4, 3, 2, 1}}};
    // Each pair is copied out of the const table, because Flip changes its argument.
    for (auto [input, expected] : cases) {
        Ints::Flip(input);
        EXPECT_EQ(input, expected);
    }
}

TEST(ArrayUtils, MoveTakesOutAndPutsBack)
{
    struct Case {
        int Source, Destination;
        StrArray Expected;
    };
    // Destination is the index in the finished array, counted after the element was taken out:
    // moving 0 to 2 leaves b, c, d and puts a in front of d.
    const Case cases[] = {{0, 2, {L"b", L"c", L"a", L"d"}},
                          {3, 1, {L"a", L"d", L"b", L"c"}},
                          {2, 2, {L"a", L"b", L"c", L"d"}},
                          {0, 3, {L"b", L"c", L"d", L"a"}}};
    for (const auto& c : cases) {
        StrArray values = {L"a", L"b", L"c", L"d"};
        Strings::Move(values, c.Source, c.Destination);
        EXPECT_EQ(values, c.Expected) << c.Source << " -> " << c.Destination;
    }
    StrArray switched = {L"a", L"b", L"c"};
    Strings::Switch(switched, 0, 2);
    EXPECT_EQ(switched, (StrArray{L"c", L"b", L"a"}));
    Strings::Switch(switched, 1, 1);
    EXPECT_EQ(switched, (StrArray{L"c", L"b", L"a"}));

    // With one element only index 0 is valid, so 1 is refused as a destination although it would
    // do as an insert position. The last check shows that the failed calls left the array alone.
    StrArray values = {L"a"};
    EXPECT_THROW(Strings::Move(values, 0, 1), ERangeError);
    EXPECT_THROW(Strings::Switch(values, -1, 0), ERangeError);
    EXPECT_EQ(values, StrArray{L"a"});
}

TEST(ArrayUtils, InsertOpensASlotThatKeepsItsElement)
{
    // Without a value the opened slot still shows the element that was at the index, so the caller
    // is expected to overwrite it.
    StrArray values = {L"a", L"b", L"c"};
    Strings::Insert(1, values);
    EXPECT_EQ(values, (StrArray{L"a", L"b", L"b", L"c"}));

    // An index equal to the length appends. No element stood there, so the slot gets a default
    // string.
    values = {L"a", L"b", L"c"};
    Strings::Insert(3, values);
    EXPECT_EQ(values, (StrArray{L"a", L"b", L"c", L""}));

    values = {L"a", L"b", L"c"};
    Strings::Insert(0, L"z", values);
    EXPECT_EQ(values, (StrArray{L"z", L"a", L"b", L"c"}));

    // The array has four elements, so 4 would still append but 5 is too far. The size check
    // afterwards proves that neither call grew the array before throwing.
    EXPECT_THROW(Strings::Insert(5, values), ERangeError);
    EXPECT_THROW(Strings::Insert(-1, L"q", values), ERangeError);
    EXPECT_EQ(values.size(), 4u);
}

TEST(ArrayUtils, DeleteRemovesOneElement)
{
    struct Case {
        int Index;
        StrArray Expected;
    };
    // An index past the end does not throw: 7 on three elements drops the last one, just as 2
    // does, while -1 changes nothing.
    const Case cases[] = {
        {1, {L"a", L"c"}}, {2, {L"a", L"b"}}, {7, {L"a", L"b"}}, {0, {L"b", L"c"}}, {-1, {L"a", L"b", L"c"}}};
    for (const auto& c : cases) {
        StrArray values = {L"a", L"b", L"c"};
        Strings::Delete(c.Index, values);
        EXPECT_EQ(values, c.Expected) << c.Index;
    }
    StrArray empty;
    Strings::Delete(0, empty);
    EXPECT_TRUE(empty.empty());

    // Only the first match goes, so the second a survives; a value that is not there leaves the
    // array as it is.
    StrArray values = {L"a", L"b", L"a"};
    Strings::DeleteValue(L"a", values);
    EXPECT_EQ(values, (StrArray{L"b", L"a"}));
    Strings::DeleteValue(L"zz", values);
    EXPECT_EQ(values, (StrArray{L"b", L"a"}));
}

TEST(ArrayUtils, AddingValues)
{
    // The adders return the index of the new element: 2 after two elements, then 3. AddValueUnique
    // answers -1 when the value is already there and adds nothing.
    IntArray values = {4, 5};
    EXPECT_EQ(Ints::AddValue(values), 2);
    EXPECT_EQ(values, (IntArray{4, 5, 0}));
    EXPECT_EQ(Ints::AddValue(9, values), 3);
    EXPECT_EQ(Ints::AddValueUnique(5, values), -1);
    EXPECT_EQ(values, (IntArray{4, 5, 0, 9}));
    EXPECT_EQ(Ints::AddValueUnique(6, values), 4);

    Ints::AddValues({1, 2}, values);
    EXPECT_EQ(values, (IntArray{4, 5, 0, 9, 6, 1, 2}));
    // Source and target are one array, so the helper must read the source as it was before the
    // growth; otherwise it could follow its own additions or read storage that has moved.
    IntArray self = {1, 2};
    Ints::AddValues(self, self);
    EXPECT_EQ(self, (IntArray{1, 2, 1, 2}));

    const IntArray primary = {1}, secondary = {2, 3};
    EXPECT_EQ(Ints::Concat(primary, secondary), (IntArray{1, 2, 3}));
    EXPECT_EQ(primary, IntArray{1});
    EXPECT_EQ(secondary, (IntArray{2, 3}));
}

TEST(ArrayUtils, SearchingByValueAndByCallback)
{
    const StrArray values = {L"One", L"two", L"Three"};
    EXPECT_TRUE(Strings::Contains(L"two", values));
    EXPECT_FALSE(Strings::Contains(L"Two", values)); // case-sensitive
    EXPECT_EQ(Strings::GetIndex(L"Three", values), 2);
    EXPECT_EQ(Strings::GetIndex(L"four", values), -1);

    // The argument order tells the overloads apart: a value comes before the array, a callback
    // after it. The counter shows how many elements the search looked at.
    int calls = 0;
    auto startsWithT = [&](const std::wstring& s) {
        ++calls;
        return s[0] == L't' || s[0] == L'T';
    };
    EXPECT_EQ(Strings::GetIndex(values, startsWithT), 1);
    calls = 0;
    EXPECT_TRUE(Strings::Contains(values, startsWithT));
    EXPECT_EQ(calls, 2); // stops at the first match
    EXPECT_FALSE(Strings::Contains(StrArray{}, startsWithT));

    EXPECT_TRUE(Strings::ContainsAny(values, {L"x", L"One"}));
    // No candidate matches, because one differs from One in case; an empty candidate list in the
    // next check can match nothing either.
    EXPECT_FALSE(Strings::ContainsAny(values, {L"x", L"one"}));
    EXPECT_FALSE(Strings::ContainsAny(values, {}));

    EXPECT_TRUE(Ints::CheckEquality({1, 2}, {1, 2}));
    EXPECT_FALSE(Ints::CheckEquality({1, 2}, {1, 2, 3}));
    EXPECT_FALSE(Ints::CheckEquality({1, 2}, {2, 1}));
    EXPECT_TRUE(Ints::CheckEquality({}, {}));
}

TEST(ArrayUtils, BuildCopyAndLength)
{
    // Records the order of the calls as well, so a callback with side effects can rely on one call
    // per index, ascending from 0.
    std::vector<int> seen;
    const IntArray built = Ints::Build(4, [&](int i) {
        seen.push_back(i);
        return i * i;
    });
    EXPECT_EQ(built, (IntArray{0, 1, 4, 9}));
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3}));

    // The copy has storage of its own: writing 42 into it must not reach the source.
    IntArray copy = Ints::CreateCopy(built);
    copy[0] = 42;
    EXPECT_EQ(built[0], 0);
    // The target starts longer than the source and ends equal to it, so CopyTo also cuts the
    // length from 5 to 4.
    IntArray target = {7, 7, 7, 7, 7};
    Ints::CopyTo(built, target);
    EXPECT_EQ(target, built);

    StrArray values = {L"a", L"b", L"c"};
    Strings::SetLength(5, values);
    EXPECT_EQ(values, (StrArray{L"a", L"b", L"c", L"", L""}));
    Strings::SetLength(1, values);
    EXPECT_EQ(values, StrArray{L"a"});
    EXPECT_EQ(Strings::Count(values), 1);
}

TEST(ArrayUtils, PopAndShift)
{
    // Pop takes from the end and Shift from the front, which leaves the 2; once that is gone, both
    // must throw instead of reading an empty array.
    IntArray values = {1, 2, 3};
    EXPECT_EQ(Ints::Pop(values), 3);
    EXPECT_EQ(Ints::Shift(values), 1);
    EXPECT_EQ(values, IntArray{2});
    EXPECT_EQ(Ints::Pop(values), 2);
    EXPECT_THROW(Ints::Pop(values), ERangeError);
    EXPECT_THROW(Ints::Shift(values), ERangeError);
}

TEST(ArrayUtils, ForEachConstSeesTheArrayAsItWasAtTheCall)
{
    IntArray values = {1, 2, 3};
    IntArray seen;
    // The cast selects the const overload, which walks the array as it was at the call. The
    // callback appends 10, 20 and 30 to the same array, and a live walk would visit those too.
    Ints::ForEach(static_cast<const IntArray&>(values), [&](const int& item) {
        seen.push_back(item);
        values.push_back(item * 10);
    });
    EXPECT_EQ(seen, (IntArray{1, 2, 3}));
    EXPECT_EQ(values.size(), 6u);

    IntArray changed = {1, 2, 3};
    int calls = 0;
    Ints::ForEach(changed, [&](int& item) {
        ++calls;
        // Must come before the reserve: that call may move the elements, after which this
        // reference is no longer valid.
        item *= 2;
        if (calls == 1)
            changed.reserve(100); // growing must not invalidate the walk
    });
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(changed, (IntArray{2, 4, 6}));
}

TEST(ArrayUtils, SortUsesOnlyExactRelationships)
{
    IntArray values = {5, 3, 9, 1, 5, 7, 2, 8, 0, 6};
    Ints::SortGeneric(values);
    EXPECT_EQ(values, (IntArray{0, 1, 2, 3, 5, 5, 6, 7, 8, 9}));

    StrArray names = {L"delta", L"Alpha", L"charlie", L"bravo"};
    Strings::SortGeneric(names);
    EXPECT_EQ(names, (StrArray{L"Alpha", L"bravo", L"charlie", L"delta"}));

    // A sub-range only: the elements outside stay where they are.
    IntArray partial = {9, 3, 2, 1, 0};
    // Both bounds are inclusive: 1 to 3 sorts the run 3, 2, 1 and leaves the 9 and the 0 at the
    // ends.
    Ints::DoQuickSort(
        partial, [](const int& a, const int& b) -> std::int8_t { return a < b ? -1 : (a > b ? 1 : 0); }, 1, 3);
    EXPECT_EQ(partial, (IntArray{9, 1, 2, 3, 0}));

    IntArray descending = {1, 4, 2, 3};
    Ints::Sort(descending, [](const int& a, const int& b) -> std::int8_t { return a > b ? -1 : (a < b ? 1 : 0); });
    EXPECT_EQ(descending, (IntArray{4, 3, 2, 1}));

    int calls = 0;
    auto counting = [&](const int&, const int&) -> std::int8_t {
        ++calls;
        return 0;
    };
    IntArray empty, single = {1};
    Ints::Sort(empty, counting);
    Ints::Sort(single, counting);
    EXPECT_EQ(calls, 0);

    // Answers other than exactly -1 and 1 do not move the scanning indices: the first pass only
    // exchanges the two ends it stopped at, and the array is left unsorted. A sort that read any
    // negative or positive answer as an order would give 1, 2, 3 here.
    IntArray unordered = {3, 1, 2};
    // Twice a difference is even, so neither -1 nor 1 can come back: 3 against 1 gives 4, 1
    // against 2 gives -2.
    Ints::Sort(unordered,
               [](const int& a, const int& b) -> std::int8_t { return static_cast<std::int8_t>(2 * (a - b)); });
    EXPECT_EQ(unordered, (IntArray{2, 1, 3}));
}

TEST(ArrayUtils, ShuffleKeepsTheElements)
{
    IntArray values = Ints::Build(50, [](int i) { return i; });
    const IntArray original = values;
    Ints::Shuffle(values);
    EXPECT_TRUE(std::is_permutation(values.begin(), values.end(), original.begin()));
    EXPECT_NE(values, original); // 1 in 50! of failing by chance

    IntArray one = {1};
    Ints::Shuffle(one);
    EXPECT_EQ(one, IntArray{1});
}

TEST(ArrayUtils, WorksForPointersAndPlainRecords)
{
    int a = 0, b = 0;
    // Pointers are matched by address. Both ints hold 0, so a match by the value pointed to would
    // take the second pointer for a duplicate.
    TArray<int*> pointers = {&a};
    EXPECT_EQ(TArrayUtils<int*>::AddValueUnique(&a, pointers), -1);
    EXPECT_EQ(TArrayUtils<int*>::AddValueUnique(&b, pointers), 1);
    EXPECT_EQ(TArrayUtils<int*>::GetIndex(&b, pointers), 1);

    TArray<TPlainRecord> records;
    // A record added without a value has its members zeroed.
    EXPECT_EQ(TArrayUtils<TPlainRecord>::AddValue(records), 0);
    EXPECT_EQ(records[0].A, 0);
    TArrayUtils<TPlainRecord>::AddValue({2, 3}, records);
    // The record has no operator==, so the helper has to compare it by itself; {3, 2} shows that
    // the position of the numbers counts.
    EXPECT_TRUE(TArrayUtils<TPlainRecord>::Contains({2, 3}, records));
    EXPECT_FALSE(TArrayUtils<TPlainRecord>::Contains({3, 2}, records));
    TArrayUtils<TPlainRecord>::Sort(records, [](const TPlainRecord& x, const TPlainRecord& y) -> std::int8_t {
        return x.A > y.A ? -1 : (x.A < y.A ? 1 : 0);
    });
    EXPECT_EQ(records[0].A, 2);
}

TEST(TypeHelpers, IntegerIfElseSwitchCompare)
{
    EXPECT_EQ(TType<int>::IfElse(true, 1, 2), 1);
    EXPECT_EQ(TType<int>::IfElse(false, 1, 2), 2);
    int x = 3, y = 7;
    TType<int>::Switch(x, y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 3);
    EXPECT_EQ(TType<int>::Compare(3, 7), -1);
    EXPECT_EQ(TType<int>::Compare(7, 3), 1);
    EXPECT_EQ(TType<int>::Compare(-5, -5), 0);
    // A comparison by subtraction would overflow for this pair, so the extremes show that the
    // values are really compared.
    EXPECT_EQ(TType<int>::Compare(INT32_MIN, INT32_MAX), -1);
}

TEST(TypeHelpers, CompareOutsideTheRelationshipIsARangeError)
{
    // A difference of one happens to be a valid relationship and passes through; -8 must be
    // refused, not reduced to its sign.
    EXPECT_EQ(TType<TDistanceCompared>::Compare({1}, {2}), -1);
    EXPECT_EQ(TType<TDistanceCompared>::Compare({2}, {1}), 1);
    EXPECT_THROW(TType<TDistanceCompared>::Compare({1}, {9}), ERangeError);
}
