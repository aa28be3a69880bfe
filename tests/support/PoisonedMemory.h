#pragma once
// An object of T whose memory is kept, filled with a pattern, once it is freed. Whatever touches the
// object afterwards reads nonsense pointers and faults there and then, or changes the pattern, which
// Untouched() sees; freed memory that happens to look right still would hide either fault. The
// memory goes back with Bury().

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

namespace PoisonedMemory {

constexpr unsigned char Pattern = 0xDD;

// The memory of the objects, kept out of line: its allocation and release are the heap's, whatever
// the class's own operators make of it.
void* Allocate(std::size_t Size);
void Release(void* Memory);

template <class T> class TPoisoned : public T {
public:
    using T::T;
    ~TPoisoned() override { ++Freed; }

    static void* operator new(std::size_t Size) { return Allocate(Size); }
    static void operator delete(void* Memory, std::size_t Size)
    {
        std::memset(Memory, Pattern, Size);
        Graves.push_back({static_cast<unsigned char*>(Memory), Size});
    }

    // Every freed object's memory still holds nothing but the pattern.
    static bool Untouched()
    {
        return std::all_of(Graves.begin(), Graves.end(), [](const TGrave& Grave) {
            return std::all_of(Grave.Memory, Grave.Memory + Grave.Size,
                               [](unsigned char Byte) { return Byte == Pattern; });
        });
    }
    // Gives the memory of the freed objects back.
    static void Bury()
    {
        for (const TGrave& grave : Graves)
            Release(grave.Memory);
        Graves.clear();
    }

    // The objects of this class freed so far.
    static inline int Freed = 0;

private:
    struct TGrave {
        unsigned char* Memory;
        std::size_t Size;
    };
    static inline std::vector<TGrave> Graves;
};

} // namespace PoisonedMemory
