#pragma once
// Byte streams for pictures and resources: an abstract TStream, memory, file and resource streams.

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Cl::Streams {

class EResNotFound : public SysUtils::Exception {
public:
    using Exception::Exception;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads or writes up to count bytes and answers how many moved.
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t value) { Seek(value, TSeekOrigin::soBeginning); }
    virtual std::int64_t Size();

    // All or nothing: EReadError "Stream read error" / EStreamError "Stream write error" otherwise.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    // The rest of the stream from the current position.
    std::vector<std::uint8_t> ReadRemaining();
    // Copies count bytes from source (0 = the whole source from its start); answers the count.
    std::int64_t CopyFrom(TStream& source, std::int64_t count);
};

class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    std::int64_t Size() override { return static_cast<std::int64_t>(FBytes.size()); }

    void SetSize(std::size_t size) { FBytes.resize(size); }
    void Clear();
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    const std::uint8_t* Memory() const { return FBytes.data(); }

    void LoadFromStream(TStream& source);
    void LoadFromFile(const std::wstring& fileName);
    void SaveToStream(TStream& dest) const;
    void SaveToFile(const std::wstring& fileName) const;

private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

// Open modes: one access value, optionally combined with one share value, or fmCreate.
constexpr std::uint32_t fmCreate = 0xFF00;
constexpr std::uint32_t fmOpenRead = 0x0000;
constexpr std::uint32_t fmOpenWrite = 0x0001;
constexpr std::uint32_t fmOpenReadWrite = 0x0002;
constexpr std::uint32_t fmShareExclusive = 0x0010;
constexpr std::uint32_t fmShareDenyWrite = 0x0020;
constexpr std::uint32_t fmShareDenyNone = 0x0040;

class TFileStream : public TStream {
public:
    // EFOpenError / EFCreateError with the system's reason when the file cannot be opened.
    TFileStream(const std::wstring& fileName, std::uint32_t mode);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    const std::wstring& FileName() const { return FFileName; }

private:
    std::wstring FFileName;
    Handles::TFileHandle FHandle;
};

// A read-only view of a resource of a module (EResNotFound "Resource <name> not found").
class TResourceStream : public TStream {
public:
    TResourceStream(HINSTANCE instance, const std::wstring& resourceName, const wchar_t* resourceType);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;

private:
    const std::uint8_t* FMemory = nullptr;
    std::size_t FSize = 0;
    std::size_t FPosition = 0;
};

} // namespace Cl::Streams
