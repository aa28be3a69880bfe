/*
 * Moves bytes between memory, files and module resources through one Read/Write/Seek interface.
 * The stream classes may transfer fewer bytes than asked; the TStream helpers built on them turn a
 * short transfer into an exception. Loading and saving a memory stream goes through a temporary
 * TFileStream and those helpers. Memory and resource streams keep their own position, while a file
 * stream relies on the position held by the system handle.
 */
#include "Cl.Streams.h"

#include <algorithm>
#include <cstring>

namespace Cl::Streams {

using namespace Cl::SysUtils;

namespace {

// Turns an offset and origin into an absolute position. A target before the start becomes 0, while
// one past the end is kept: with size 10, offset -4 from the end gives 6, -12 gives 0 and +5 gives
// 15. Callers must therefore cope with a position beyond their data.
std::size_t ClampedSeek(std::int64_t offset, TSeekOrigin origin, std::size_t position, std::size_t size)
{
    std::int64_t base = 0;
    if (origin == TSeekOrigin::soCurrent)
        base = static_cast<std::int64_t>(position);
    else if (origin == TSeekOrigin::soEnd)
        base = static_cast<std::int64_t>(size);
    const std::int64_t target = base + offset;
    return target < 0 ? 0 : static_cast<std::size_t>(target);
}

} // namespace

// ---- TStream -----------------------------------------------------------------------------------

std::int64_t TStream::Size()
{
    const std::int64_t position = Seek(0, TSeekOrigin::soCurrent);
    const std::int64_t size = Seek(0, TSeekOrigin::soEnd);
    Seek(position, TSeekOrigin::soBeginning);
    return size;
}

void TStream::ReadBuffer(void* buffer, std::size_t count)
{
    // A zero count skips Read, so the data pointer of an empty vector, which may be null, is not
    // passed on. A short read throws, but the bytes that did arrive are already in the buffer and
    // the position has moved.
    if (count != 0 && Read(buffer, count) != count)
        throw EReadError(L"Stream read error");
}

void TStream::WriteBuffer(const void* buffer, std::size_t count)
{
    if (count != 0 && Write(buffer, count) != count)
        throw EStreamError(L"Stream write error");
}

std::vector<std::uint8_t> TStream::ReadRemaining()
{
    // A position past the end makes this negative, which yields an empty vector instead of a huge
    // allocation.
    const std::int64_t rest = Size() - Position();
    std::vector<std::uint8_t> bytes(rest > 0 ? static_cast<std::size_t>(rest) : 0);
    ReadBuffer(bytes.data(), bytes.size());
    return bytes;
}

std::int64_t TStream::CopyFrom(TStream& source, std::int64_t count)
{
    // Zero stands for the whole source, so the source is rewound first. The destination is not:
    // writing starts at its current position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    std::vector<std::uint8_t> chunk(64 * 1024);
    std::int64_t left = count;
    // Copying 150000 bytes takes chunks of 65536, 65536 and 18928. If one fails, the exception
    // leaves the earlier chunks written.
    while (left > 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(chunk)));
        source.ReadBuffer(chunk.data(), n);
        WriteBuffer(chunk.data(), n);
        left -= static_cast<std::int64_t>(n);
    }
    return count;
}

// ---- TMemoryStream -----------------------------------------------------------------------------

std::size_t TMemoryStream::Read(void* buffer, std::size_t count)
{
    // This test must precede the subtraction below, which would wrap around for a position past
    // the end.
    if (FPosition >= FBytes.size())
        return 0;
    const std::size_t n = std::min(count, FBytes.size() - FPosition);
    std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count)
{
    // Leaving here means that an empty write does not grow the stream, even when the position is
    // past the end.
    if (count == 0)
        return 0;
    // Writing past the end fills the gap with zeros: with 4 bytes stored and position 10, writing
    // 2 bytes resizes to 12 and leaves bytes 4 to 9 zero.
    if (FPosition + count > FBytes.size())
        FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    FPosition = ClampedSeek(offset, origin, FPosition, FBytes.size());
    return static_cast<std::int64_t>(FPosition);
}

void TMemoryStream::Clear()
{
    FBytes.clear();
    FPosition = 0;
}

void TMemoryStream::LoadFromStream(TStream& source)
{
    // Loads the source from its start, wherever it stood. The bytes arrive in a temporary vector,
    // so a failed read leaves the old contents in place.
    source.SetPosition(0);
    FBytes = source.ReadRemaining();
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const std::wstring& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

void TMemoryStream::SaveToStream(TStream& dest) const
{
    // Writes the full contents regardless of this stream's position, starting at the position of
    // dest.
    dest.WriteBuffer(FBytes.data(), FBytes.size());
}

void TMemoryStream::SaveToFile(const std::wstring& fileName) const
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

// ---- TFileStream -------------------------------------------------------------------------------

TFileStream::TFileStream(const std::wstring& fileName, std::uint32_t mode) : FFileName(fileName)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE;
    // fmCreate is compared as a whole value before the bits are taken apart, because its low bits
    // are 0 and would otherwise read as fmOpenRead.
    if (mode == fmCreate) {
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = CREATE_ALWAYS;
        share = FILE_SHARE_READ;
    } else {
        if ((mode & 3) == fmOpenWrite)
            access = GENERIC_WRITE;
        else if ((mode & 3) == fmOpenReadWrite)
            access = GENERIC_READ | GENERIC_WRITE;
        // The share value sits in bits 4 to 7. For example fmOpenRead | fmShareDenyWrite is 0x20:
        // access stays read-only and other openers may read but not write. Without a share value
        // both remain allowed.
        switch (mode & 0xF0) {
        case fmShareExclusive:
            share = 0;
            break;
        case fmShareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        default:
            break;
        }
    }
    FHandle.Reset(CreateFileW(fileName.c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!FHandle) {
        // The error code is fetched before the message is put together, since later system calls
        // could overwrite it.
        const std::wstring reason = SysErrorMessage(GetLastError());
        if (mode == fmCreate)
            throw EFCreateError(L"Cannot create file \"" + fileName + L"\". " + reason);
        throw EFOpenError(L"Cannot open file \"" + fileName + L"\". " + reason);
    }
}

std::size_t TFileStream::Read(void* buffer, std::size_t count)
{
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t total = 0;
    // ReadFile takes a 32-bit count, so large requests go in pieces of at most 1 GiB. End of file
    // and a read error both end the loop and show up as a short total, which ReadBuffer reports as
    // an exception.
    while (total < count) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        DWORD got = 0;
        if (!ReadFile(FHandle.Get(), bytes + total, ask, &got, nullptr) || got == 0)
            break;
        total += got;
    }
    return total;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t total = 0;
    // Split like Read; a failure midway returns the bytes written so far.
    while (total < count) {
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(count - total, 1u << 30));
        DWORD put = 0;
        if (!WriteFile(FHandle.Get(), bytes + total, ask, &put, nullptr) || put == 0)
            break;
        total += put;
    }
    return total;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    const DWORD method = origin == TSeekOrigin::soBeginning ? FILE_BEGIN
                         : origin == TSeekOrigin::soCurrent ? FILE_CURRENT
                                                            : FILE_END;
    LARGE_INTEGER distance{};
    distance.QuadPart = offset;
    LARGE_INTEGER result{};
    // A target before the start of the file fails and gives -1 with the position unchanged, unlike
    // the memory and resource streams, which stop at 0.
    if (!SetFilePointerEx(FHandle.Get(), distance, &result, method))
        return -1;
    return result.QuadPart;
}

// ---- TResourceStream ---------------------------------------------------------------------------

TResourceStream::TResourceStream(HINSTANCE instance, const std::wstring& resourceName, const wchar_t* resourceType)
{
    HRSRC info = FindResourceW(instance, resourceName.c_str(), resourceType);
    // A failed lookup skips LoadResource, so a missing resource and one that cannot be loaded end
    // in the same exception.
    HGLOBAL global = info ? LoadResource(instance, info) : nullptr;
    if (!global)
        throw EResNotFound(L"Resource " + resourceName + L" not found");
    // Resources stay mapped for the module's lifetime; there is nothing to release.
    FMemory = static_cast<const std::uint8_t*>(LockResource(global));
    FSize = SizeofResource(instance, info);
}

std::size_t TResourceStream::Read(void* buffer, std::size_t count)
{
    if (FPosition >= FSize)
        return 0;
    // Copies out of the module's mapped memory; the check above keeps this subtraction from
    // wrapping.
    const std::size_t n = std::min(count, FSize - FPosition);
    std::memcpy(buffer, FMemory + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TResourceStream::Write(const void*, std::size_t)
{
    throw EStreamError(L"Can't write to a read-only resource stream");
}

std::int64_t TResourceStream::Seek(std::int64_t offset, TSeekOrigin origin)
{
    FPosition = ClampedSeek(offset, origin, FPosition, FSize);
    return static_cast<std::int64_t>(FPosition);
}

} // namespace Cl::Streams
