#pragma once
// Owning wrappers for the system's handles: every handle the program opens is closed by exactly one
// destructor, on every path.

#include <windows.h>

#include <unknwn.h>

#include <utility>

namespace Cl::Handles {

// Traits supplies TRaw, Invalid, IsValid and Close. Invalid must return a value that IsValid
// rejects, or an empty wrapper would try to close it.
template <class Traits> class TUniqueHandle {
public:
    using TRaw = typename Traits::TRaw;

    TUniqueHandle() = default;
    explicit TUniqueHandle(TRaw raw) : FRaw(raw) {}
    // Copying is deleted because two wrappers holding one handle would both close it.
    TUniqueHandle(const TUniqueHandle&) = delete;
    TUniqueHandle& operator=(const TUniqueHandle&) = delete;
    TUniqueHandle(TUniqueHandle&& other) noexcept : FRaw(other.Release()) {}
    TUniqueHandle& operator=(TUniqueHandle&& other) noexcept
    {
        // Release empties the source before Reset closes the old handle, so the moved handle has
        // one owner throughout.
        if (this != &other)
            Reset(other.Release());
        return *this;
    }
    ~TUniqueHandle() { Reset(); }

    TRaw Get() const { return FRaw; }
    bool Valid() const { return Traits::IsValid(FRaw); }
    explicit operator bool() const { return Valid(); }

    // The caller must close the returned handle from here on; the wrapper is left empty and its
    // destructor does nothing.
    TRaw Release() { return std::exchange(FRaw, Traits::Invalid()); }
    // Closes the held handle before storing raw, so raw must not be the handle already held.
    // Without an argument it just empties the wrapper.
    void Reset(TRaw raw = Traits::Invalid())
    {
        if (Traits::IsValid(FRaw))
            Traits::Close(FRaw);
        FRaw = raw;
    }
    // For APIs that return a handle through a pointer argument.
    TRaw* Receive()
    {
        // Emptied first, because the API overwrites FRaw through the pointer and the old handle
        // would otherwise leak.
        Reset();
        return &FRaw;
    }

private:
    TRaw FRaw = Traits::Invalid();
};

namespace Traits {

// Kernel objects whose failure value is null (processes, threads, events, mappings).
struct Kernel {
    using TRaw = HANDLE;
    static TRaw Invalid() { return nullptr; }
    // INVALID_HANDLE_VALUE is also the pseudo handle from GetCurrentProcess, which therefore
    // counts as empty here and is not closed.
    static bool IsValid(TRaw h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(TRaw h) { CloseHandle(h); }
};
// Files and snapshots, whose failure value is INVALID_HANDLE_VALUE.
struct File {
    using TRaw = HANDLE;
    static TRaw Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(TRaw h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(TRaw h) { CloseHandle(h); }
};
struct Find {
    using TRaw = HANDLE;
    static TRaw Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(TRaw h) { return h != INVALID_HANDLE_VALUE; }
    static void Close(TRaw h) { FindClose(h); }
};
// The predefined root keys are never closed. CloseKey is the close call, replaceable so that a test
// can see which keys are closed.
template <LSTATUS(WINAPI* CloseKey)(HKEY) = RegCloseKey> struct BasicRegKey {
    using TRaw = HKEY;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h)
    {
        if (!IsPredefinedRoot(h))
            CloseKey(h);
    }
    // The roots are the numbers 0x80000000 to 0x800000FF as a 32-bit LONG, which a 64-bit handle
    // holds sign-extended (HKEY_CURRENT_USER is 0xFFFFFFFF80000001 there).
    static bool IsPredefinedRoot(TRaw h)
    {
        const LONG_PTR value = reinterpret_cast<LONG_PTR>(h);
        return value >= static_cast<LONG>(0x80000000) && value <= static_cast<LONG>(0x800000FF);
    }
};
using RegKey = BasicRegKey<>;
struct GdiObject {
    using TRaw = HGDIOBJ;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { DeleteObject(h); }
};
// A memory device context from CreateCompatibleDC.
struct MemoryDC {
    using TRaw = HDC;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { DeleteDC(h); }
};
struct Icon {
    using TRaw = HICON;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { DestroyIcon(h); }
};
struct Module {
    using TRaw = HMODULE;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { FreeLibrary(h); }
};
struct Window {
    using TRaw = HWND;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { DestroyWindow(h); }
};

} // namespace Traits

using TKernelHandle = TUniqueHandle<Traits::Kernel>;
using TFileHandle = TUniqueHandle<Traits::File>;
using TFindHandle = TUniqueHandle<Traits::Find>;
using TRegKey = TUniqueHandle<Traits::RegKey>;
using TGdiObject = TUniqueHandle<Traits::GdiObject>;
using TMemoryDC = TUniqueHandle<Traits::MemoryDC>;
using TIconHandle = TUniqueHandle<Traits::Icon>;
using TModuleHandle = TUniqueHandle<Traits::Module>;
using TWindowHandle = TUniqueHandle<Traits::Window>;

// A window's device context from GetDC, released to the same window.
class TWindowDC {
public:
    // A null window gives the device context of the whole screen, and the same null is passed back
    // on release.
    explicit TWindowDC(HWND window) : FWindow(window), FDC(GetDC(window)) {}
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    ~TWindowDC()
    {
        if (FDC)
            ReleaseDC(FWindow, FDC);
    }
    HDC Get() const { return FDC; }

private:
    HWND FWindow;
    HDC FDC;
};

// A hold of the desktop's one window-update lock (LockWindowUpdate). Only a hold that took the lock
// gives it back: a lock that somebody else holds, through a window of this program or another, is
// left alone.
class TWindowUpdateLock {
public:
    TWindowUpdateLock() = default;
    explicit TWindowUpdateLock(HWND window) : FHeld(window != nullptr && LockWindowUpdate(window)) {}
    TWindowUpdateLock(const TWindowUpdateLock&) = delete;
    TWindowUpdateLock& operator=(const TWindowUpdateLock&) = delete;
    TWindowUpdateLock(TWindowUpdateLock&& other) noexcept : FHeld(std::exchange(other.FHeld, false)) {}
    TWindowUpdateLock& operator=(TWindowUpdateLock&& other) noexcept
    {
        if (this != &other) {
            Unlock();
            FHeld = std::exchange(other.FHeld, false);
        }
        return *this;
    }
    ~TWindowUpdateLock() { Unlock(); }

    bool Held() const { return FHeld; }
    void Unlock()
    {
        if (std::exchange(FHeld, false))
            LockWindowUpdate(nullptr);
    }

private:
    bool FHeld = false;
};

// Selects an object into a device context for one scope and puts the previous one back.
class TSelectObject {
public:
    // Both dc and object must outlive this scope, since the destructor still uses the context and
    // the object stays selected until then.
    TSelectObject(HDC dc, HGDIOBJ object) : FDC(dc), FPrevious(SelectObject(dc, object)) {}
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;
    ~TSelectObject()
    {
        // A failed selection returns null, or HGDI_ERROR for a region, and then there is nothing
        // to put back.
        if (FPrevious && FPrevious != HGDI_ERROR)
            SelectObject(FDC, FPrevious);
    }

private:
    HDC FDC;
    HGDIOBJ FPrevious;
};

// A COM interface pointer.
template <class I> class TComPtr {
public:
    TComPtr() = default;
    TComPtr(const TComPtr& other) : FPtr(other.FPtr)
    {
        if (FPtr)
            FPtr->AddRef();
    }
    TComPtr(TComPtr&& other) noexcept : FPtr(std::exchange(other.FPtr, nullptr)) {}
    // Taking other by value serves both copy and move. After the swap the parameter holds the old
    // pointer and releases it on return, so self-assignment is harmless.
    TComPtr& operator=(TComPtr other) noexcept
    {
        std::swap(FPtr, other.FPtr);
        return *this;
    }
    ~TComPtr() { Reset(); }

    I* Get() const { return FPtr; }
    I* operator->() const { return FPtr; }
    explicit operator bool() const { return FPtr != nullptr; }
    void Reset()
    {
        // FPtr is cleared before Release runs, so code reached from Release finds this pointer
        // already empty.
        if (FPtr)
            std::exchange(FPtr, nullptr)->Release();
    }
    // For APIs that return an interface through a pointer argument.
    I** Receive()
    {
        Reset();
        return &FPtr;
    }
    void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

    // QueryInterface adds the reference that result then owns. An empty pointer or an unsupported
    // interface gives an empty result.
    template <class Other> TComPtr<Other> As(REFIID iid) const
    {
        TComPtr<Other> result;
        if (FPtr)
            FPtr->QueryInterface(iid, result.ReceiveVoid());
        return result;
    }

private:
    I* FPtr = nullptr;
};

// COM initialised for one scope of the calling thread.
class TComScope {
public:
    explicit TComScope(DWORD model = COINIT_APARTMENTTHREADED) : FResult(CoInitializeEx(nullptr, model)) {}
    TComScope(const TComScope&) = delete;
    TComScope& operator=(const TComScope&) = delete;
    ~TComScope()
    {
        // S_FALSE, meaning COM was already initialised on this thread, is a success too and needs
        // its own CoUninitialize. RPC_E_CHANGED_MODE is a failure and must not be balanced.
        if (SUCCEEDED(FResult))
            CoUninitialize();
    }
    bool Initialized() const { return SUCCEEDED(FResult); }

private:
    HRESULT FResult;
};

} // namespace Cl::Handles
