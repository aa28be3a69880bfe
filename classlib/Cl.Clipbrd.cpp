#include "Cl.Clipbrd.h"

#include <cstring>

namespace Cl::Clipbrd {

namespace {

// Another program may hold the clipboard for a moment (a clipboard viewer reading what we just
// put there): a few tries before giving up.
constexpr int OpenAttempts = 10;
constexpr DWORD OpenRetryMs = 20;

// Global memory that goes back to the system unless the clipboard took it.
struct GlobalMemory {
    using TRaw = HGLOBAL;
    static TRaw Invalid() { return nullptr; }
    static bool IsValid(TRaw h) { return h != nullptr; }
    static void Close(TRaw h) { GlobalFree(h); }
};
using TGlobalMemory = Handles::TUniqueHandle<GlobalMemory>;

// GlobalLock for one scope.
class TGlobalLock {
public:
    explicit TGlobalLock(HGLOBAL memory) : FMemory(memory), FData(GlobalLock(memory)) {}
    TGlobalLock(const TGlobalLock&) = delete;
    TGlobalLock& operator=(const TGlobalLock&) = delete;
    ~TGlobalLock()
    {
        if (FData)
            GlobalUnlock(FMemory);
    }
    void* Data() const { return FData; }

private:
    HGLOBAL FMemory;
    void* FData;
};

// Open and Close of the clipboard object around one access.
class TOpenScope {
public:
    explicit TOpenScope(TClipboard& clipboard) : FClipboard(clipboard) { FClipboard.Open(); }
    TOpenScope(const TOpenScope&) = delete;
    TOpenScope& operator=(const TOpenScope&) = delete;
    ~TOpenScope() { FClipboard.Close(); }

private:
    TClipboard& FClipboard;
};

} // namespace

TClipboard::~TClipboard()
{
    if (FOpenCount > 0)
        CloseClipboard();
}

HWND TClipboard::OwnerWindow()
{
    if (!FOwner)
        FOwner.Reset(CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleW(nullptr),
                                     nullptr));
    return FOwner.Get();
}

void TClipboard::Open()
{
    if (FOpenCount > 0) {
        ++FOpenCount;
        return;
    }
    const HWND owner = OwnerWindow();
    for (int attempt = 0; attempt < OpenAttempts; ++attempt) {
        if (OpenClipboard(owner)) {
            FOpenCount = 1;
            return;
        }
        Sleep(OpenRetryMs);
    }
    throw EClipboardException(L"Cannot open clipboard: " + SysUtils::SysErrorMessage(GetLastError()));
}

void TClipboard::Close()
{
    if (FOpenCount == 0)
        return;
    if (--FOpenCount == 0)
        CloseClipboard();
}

bool TClipboard::HasFormat(UINT Format) const
{
    return IsClipboardFormatAvailable(Format) != FALSE;
}

std::wstring TClipboard::AsText()
{
    TOpenScope open(*this);
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    if (!data)
        return {};
    TGlobalLock lock(data);
    const auto* text = static_cast<const wchar_t*>(lock.Data());
    if (!text)
        return {};
    // The block may be larger than the text, or (written by a careless program) lack the end mark.
    const size_t capacity = GlobalSize(data) / sizeof(wchar_t);
    size_t length = 0;
    while (length < capacity && text[length] != L'\0')
        ++length;
    return std::wstring(text, length);
}

void TClipboard::SetAsText(const std::wstring& Value)
{
    const size_t bytes = (Value.size() + 1) * sizeof(wchar_t);
    TGlobalMemory memory(GlobalAlloc(GMEM_MOVEABLE, bytes));
    if (!memory)
        SysUtils::RaiseLastOSError();
    {
        TGlobalLock lock(memory.Get());
        if (!lock.Data())
            SysUtils::RaiseLastOSError();
        std::memcpy(lock.Data(), Value.c_str(), bytes);
    }
    TOpenScope open(*this);
    EmptyClipboard();
    if (!SetClipboardData(CF_UNICODETEXT, memory.Get()))
        SysUtils::RaiseLastOSError();
    // The system owns the memory now.
    memory.Release();
}

void TClipboard::Clear()
{
    TOpenScope open(*this);
    EmptyClipboard();
}

TClipboard* Clipboard()
{
    static TClipboard clipboard;
    return &clipboard;
}

} // namespace Cl::Clipbrd
