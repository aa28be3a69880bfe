/*
 * Gathers search, editing, sorting and shuffling of vectors into static functions that work on the
 * caller's array in place or return a new one. Searches, equality and unique adding rest on Equal,
 * while SortGeneric rests on DefaultCompare; both fall back to raw bytes for types without the
 * operator. Positions are int, with -1 for "not found", and several editing functions raise
 * ERangeError on a bad position or an empty array.
 */
#pragma once
// Class-level helpers over dynamic arrays (std::vector), used for lists of strings, integers,
// controls, popup items, dialog buttons and draw-list rectangles alike.

#include "Cl.Math.h"
#include "Cl.SysUtils.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace Lumo::ArrayHelpers {

template <class T> using TArray = std::vector<T>;

template <class T> class TArrayUtils {
public:
    using TArrayIndexCallback = std::function<T(int Index)>;
    using TArrayFindItemCallback = std::function<bool(const T& Item)>;
    using TArrayEachCallbackConst = std::function<void(const T& Item)>;
    using TArrayEachCallback = std::function<void(T& Item)>;
    // -1 when A goes before B, 0, 1 when A goes after B.
    using TArrayDualCallback = std::function<std::int8_t(const T& A, const T& B)>;

    TArrayUtils() = delete;

    static TArray<T> Build(int Length, const TArrayIndexCallback& Callback)
    {
        TArray<T> result;
        // A negative length would turn into a huge size when converted, so it reserves nothing and
        // the loop yields an empty array.
        result.reserve(Length > 0 ? static_cast<std::size_t>(Length) : 0);
        for (int i = 0; i < Length; ++i)
            result.push_back(Callback(i));
        return result;
    }

    static bool Contains(const T& x, const TArray<T>& Values) { return GetIndex(x, Values) != -1; }
    static bool Contains(const TArray<T>& Values, const TArrayFindItemCallback& Callback)
    {
        return GetIndex(Values, Callback) != -1;
    }
    // Whether any element of Values occurs in Search.
    static bool ContainsAny(const TArray<T>& Search, const TArray<T>& Values)
    {
        for (const T& value : Values)
            if (Contains(value, Search))
                return true;
        return false;
    }
    // Order and duplicates count: {1, 2} differs from {2, 1}. Two empty arrays are equal.
    static bool CheckEquality(const TArray<T>& First, const TArray<T>& Second)
    {
        if (First.size() != Second.size())
            return false;
        for (std::size_t i = 0; i < First.size(); ++i)
            if (!Equal(First[i], Second[i]))
                return false;
        return true;
    }

    static TArray<T> CreateCopy(const TArray<T>& Source) { return Source; }
    static void CopyTo(const TArray<T>& Source, TArray<T>& Destination) { Destination = Source; }

    // Returns the first match, so later duplicates are not reported.
    static int GetIndex(const T& x, const TArray<T>& Values)
    {
        for (std::size_t i = 0; i < Values.size(); ++i)
            if (Equal(Values[i], x))
                return static_cast<int>(i);
        return -1;
    }
    static int GetIndex(const TArray<T>& Values, const TArrayFindItemCallback& Callback)
    {
        for (std::size_t i = 0; i < Values.size(); ++i)
            if (Callback(Values[i]))
                return static_cast<int>(i);
        return -1;
    }

    // Walks a snapshot, so a callback that changes the array does not change what it is shown.
    static void ForEach(const TArray<T>& Values, const TArrayEachCallbackConst& Callback)
    {
        const TArray<T> snapshot = Values;
        for (const T& item : snapshot)
            Callback(item);
    }
    static void ForEach(TArray<T>& Values, const TArrayEachCallback& Callback)
    {
        // The count is taken once, so elements appended by the callback are not visited. The
        // callback gets a reference into the array itself, which growth can invalidate while it is
        // still running.
        const std::size_t count = Values.size();
        // A callback that shrinks the array ends the walk rather than reach past its end.
        for (std::size_t i = 0; i < count && i < Values.size(); ++i)
            Callback(Values[i]);
    }

    static void SortGeneric(TArray<T>& Values)
    {
        Sort(Values, [](const T& A, const T& B) { return DefaultCompare(A, B); });
    }
    // The callback must return exactly -1 or 1 for unequal elements, because the partition loops
    // test for those values; another number would count as equal. Equal elements may change their
    // relative order.
    static void Sort(TArray<T>& Values, const TArrayDualCallback& Callback)
    {
        DoQuickSort(Values, Callback, 0, static_cast<int>(Values.size()) - 1);
    }

    static void Flip(TArray<T>& Values)
    {
        // j is one past the right-hand element, which keeps the unsigned arithmetic from going
        // below zero on an empty array. Five elements swap 0 with 4 and 1 with 3; the middle one
        // stays.
        for (std::size_t i = 0, j = Values.size(); i + 1 < j; ++i, --j)
            std::swap(Values[i], Values[j - 1]);
    }
    // Takes the element at Source out and puts it at Destination.
    static void Move(TArray<T>& Values, int Source, int Destination)
    {
        // Both positions are checked before anything is taken out, so a range error leaves the
        // array unchanged.
        CheckIndex(Values, Source);
        CheckIndex(Values, Destination);
        T item = std::move(Values[Source]);
        Values.erase(Values.begin() + Source);
        // Destination is the final position, counted after the removal: moving 0 to 2 in A B C D
        // gives B C A D. The last position becomes the end of the shortened array, which insert
        // accepts.
        Values.insert(Values.begin() + Destination, std::move(item));
    }
    static void Switch(TArray<T>& Values, int Source, int Destination)
    {
        CheckIndex(Values, Source);
        CheckIndex(Values, Destination);
        std::swap(Values[Source], Values[Destination]);
    }
    static void Shuffle(TArray<T>& Values)
    {
        if (Values.size() > 1)
            DoFisherYatesShuffle(Values, 0, static_cast<int>(Values.size()) - 1);
    }

    static int AddValue(TArray<T>& Values)
    {
        Values.emplace_back();
        return static_cast<int>(Values.size()) - 1;
    }
    static int AddValue(const T& Value, TArray<T>& Values)
    {
        Values.push_back(Value);
        return static_cast<int>(Values.size()) - 1;
    }
    static void AddValues(const TArray<T>& Values, TArray<T>& Destination)
    {
        const TArray<T> added = Values; // Values may be Destination itself
        Destination.insert(Destination.end(), added.begin(), added.end());
    }
    // Returns -1 when the value is already present, otherwise the index of the new element.
    static int AddValueUnique(const T& Value, TArray<T>& Values)
    {
        if (Contains(Value, Values))
            return -1;
        return AddValue(Value, Values);
    }
    static TArray<T> Concat(const TArray<T>& Primary, const TArray<T>& Secondary)
    {
        TArray<T> result = Primary;
        result.insert(result.end(), Secondary.begin(), Secondary.end());
        return result;
    }

    // Opens a slot at Index; the slot keeps its old element, which is then present twice.
    static void Insert(int Index, TArray<T>& Values)
    {
        // An index equal to the size is allowed and appends, which is why CheckIndex is not used
        // here.
        if (Index < 0 || Index > static_cast<int>(Values.size()))
            throw Cl::SysUtils::ERangeError(L"Range check error");
        Values.emplace_back();
        // Runs from the back so that no element is overwritten before it is copied. Opening slot 1
        // in 1 2 3 gives 1 2 2 3.
        for (int i = static_cast<int>(Values.size()) - 1; i > Index; --i)
            Values[i] = Values[i - 1];
    }
    static void Insert(int Index, const T& Value, TArray<T>& Values)
    {
        Insert(Index, Values);
        Values[Index] = Value;
    }
    // -1 is "not found" and deletes nothing; an index past the end takes the last element.
    static void Delete(int Index, TArray<T>& Values)
    {
        if (Index < 0 || Values.empty())
            return;
        const int length = static_cast<int>(Values.size());
        // With four elements, indexes 0 to 2 shift the tail left by one; index 3 or higher goes
        // straight to pop_back.
        if (Index <= length - 2)
            for (int i = Index; i < length - 1; ++i)
                Values[i] = std::move(Values[i + 1]);
        Values.pop_back();
    }
    // Removes the first occurrence; further duplicates stay.
    static void DeleteValue(const T& Value, TArray<T>& Values)
    {
        const int index = GetIndex(Value, Values);
        if (index != -1)
            Delete(index, Values);
    }
    static T Pop(TArray<T>& Values)
    {
        if (Values.empty())
            throw Cl::SysUtils::ERangeError(L"Range check error");
        T last = std::move(Values.back());
        Values.pop_back();
        return last;
    }
    static T Shift(TArray<T>& Values)
    {
        if (Values.empty())
            throw Cl::SysUtils::ERangeError(L"Range check error");
        // Taken before Delete overwrites the front slot. The remaining elements all move, so the
        // cost grows with the array.
        T first = Values.front();
        Delete(0, Values);
        return first;
    }
    // A negative length empties the array; growing adds value-initialized elements.
    static void SetLength(int Length, TArray<T>& Values) { Values.resize(Length > 0 ? Length : 0); }
    static int Count(const TArray<T>& Values) { return static_cast<int>(Values.size()); }

    static void DoQuickSort(TArray<T>& Values, const TArrayDualCallback& Callback, int Left, int Right)
    {
        // Sort passes 0 and -1 for an empty array, and equal bounds mean a single element.
        if (Left == Right || Left == -1 || Right == -1)
            return;
        // A copy, because the swaps below may move the pivot element to another position.
        const T pivot = Values[(Left + Right) / 2];
        int i = Left;
        int j = Right;
        do {
            // Both scans stop at elements equal to the pivot, and the bounds keep them within this
            // part of the array. For 3 1 2 the pivot is 1: 3 and 1 are swapped, then the right
            // part 3 2 is sorted.
            while (i <= Right && Callback(Values[i], pivot) == -1)
                ++i;
            while (j >= Left && Callback(Values[j], pivot) == 1)
                --j;
            if (i <= j) {
                if (i != j)
                    std::swap(Values[i], Values[j]);
                ++i;
                --j;
            }
        } while (i <= j);
        // When the scans have crossed, j ends the left part and i starts the right one; anything
        // between them equals the pivot and is already in place.
        if (Left < j)
            DoQuickSort(Values, Callback, Left, j);
        if (i < Right)
            DoQuickSort(Values, Callback, i, Right);
    }
    static void DoFisherYatesShuffle(TArray<T>& Values, int Left, int Right)
    {
        Cl::Math::Randomize();
        for (int i = Right; i > Left; --i) {
            // The range includes i itself, so an element may stay where it is. With five elements
            // the first draw covers five places, the next four, down to two.
            const int j = Left + Cl::Math::Random(i - Left + 1);
            std::swap(Values[i], Values[j]);
        }
    }

private:
    static void CheckIndex(const TArray<T>& Values, int Index)
    {
        if (Index < 0 || Index >= static_cast<int>(Values.size()))
            throw Cl::SysUtils::ERangeError(L"Range check error");
    }

    // Records without their own operators compare by their bytes, as no caller relies on more.
    static bool Equal(const T& A, const T& B)
    {
        if constexpr (requires { A == B; })
            return A == B;
        else {
            // Comparing bytes includes any padding between fields, so records with equal fields
            // but different padding count as different.
            static_assert(std::is_trivially_copyable_v<T>, "element type needs operator==");
            return std::memcmp(&A, &B, sizeof(T)) == 0;
        }
    }
    static std::int8_t DefaultCompare(const T& A, const T& B)
    {
        if constexpr (requires { A < B; })
            return (A < B) ? -1 : ((B < A) ? 1 : 0);
        else {
            static_assert(std::is_trivially_copyable_v<T>, "element type needs operator<");
            const int result = std::memcmp(&A, &B, sizeof(T));
            // memcmp promises just a sign, while DoQuickSort tests for -1 and 1, so the result is
            // reduced to those values.
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        }
    }
};

} // namespace Lumo::ArrayHelpers
