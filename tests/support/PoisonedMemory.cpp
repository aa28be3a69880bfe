#include "PoisonedMemory.h"

#include <new>

namespace PoisonedMemory {

void* Allocate(std::size_t Size)
{
    return ::operator new(Size);
}

void Release(void* Memory)
{
    ::operator delete(Memory);
}

} // namespace PoisonedMemory
