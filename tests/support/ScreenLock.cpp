#include "ScreenLock.h"

#include "MessagePump.h"

#include <string>

namespace ScreenLock {

namespace {

std::wstring LockFilePath()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring file(path, length);
    file.erase(file.find_last_of(L'\\') + 1);
    return file + L"screen.lock";
}

bool TryLock(HANDLE file)
{
    OVERLAPPED range{};
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &range) != FALSE;
}

} // namespace

TScreenLock::TScreenLock(DWORD TimeoutMs)
    : FFile(CreateFileW(LockFilePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                        FILE_ATTRIBUTE_NORMAL, nullptr))
{
    if (!FFile)
        return;
    // A waiting lock would only be woken by its own Wine server; the holder may live in the other
    // prefix's. The lock is tried again while the thread's messages are served.
    FHeld = MessagePump::PumpUntil([this] { return TryLock(FFile.Get()); }, TimeoutMs);
}

TScreenLock::~TScreenLock()
{
    if (!FHeld)
        return;
    OVERLAPPED range{};
    UnlockFileEx(FFile.Get(), 0, 1, 0, &range);
}

} // namespace ScreenLock
