#pragma once
// TRegistry: one root key, at most one open key, and typed reads and writes of its values over
// advapi32. Key names without a leading backslash are relative to the open key (or to the root
// key when none is open); a leading backslash makes them relative to the root key.
//
// The access mask is passed to every open, create and delete, so a view flag in it
// (KEY_WOW64_64KEY, KEY_WOW64_32KEY) selects the registry view of every operation.
//
// Errors, all ERegistryException:
//   "Invalid data type for '<name>'"  a typed read of a missing value or of a value of another type
//   "Failed to get data for '<name>'" a read the system refused
//   "Failed to set data for '<name>'" a write the system refused (also: no open key)
//   "Failed to create key <name>"     CreateKey that did not succeed
// ReadString is the exception: a missing value reads as empty text.

#include "Cl.Classes.h"
#include "Cl.Handles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Cl::Registry {

enum class TRegDataType {
    rdUnknown,
    rdString,
    rdExpandString,
    rdInteger,
    rdBinary,
    rdIntegerBE,
    rdLink,
    rdMultiString,
    rdInt64
};

struct TRegKeyInfo {
    int NumSubKeys = 0;
    int MaxSubKeyLen = 0;
    int NumValues = 0;
    int MaxValueLen = 0;
    int MaxDataLen = 0;
    FILETIME FileTime{};
};

struct TRegDataInfo {
    TRegDataType RegData = TRegDataType::rdUnknown;
    int DataSize = 0;
};

// A value exactly as stored: the system's type number (REG_*) and its bytes.
struct TRegRawValue {
    std::uint32_t Type = REG_NONE;
    std::vector<std::uint8_t> Data;
};

TRegDataType DataTypeToRegData(std::uint32_t value);
std::uint32_t RegDataToDataType(TRegDataType value);

// Dates and times are stored as the 8 bytes of their double, like any float.
using TDateTime = double;

// The class library's fixed-point money value: the amount times 10 000. Stored as its 8 bytes of
// binary data, like a float.
struct TCurrency {
    std::int64_t Scaled = 0;
    bool operator==(const TCurrency&) const = default;
};

class TRegistry : public Classes::TObject {
public:
    explicit TRegistry(std::uint32_t AAccess = KEY_ALL_ACCESS);
    ~TRegistry() override;

    HKEY RootKey() const { return FRootKey; }
    // Changing the root key closes the open key.
    void SetRootKey(HKEY value);
    std::uint32_t Access() const { return FAccess; }
    void SetAccess(std::uint32_t value) { FAccess = value; }
    // The open key, or null.
    HKEY CurrentKey() const { return FCurrentKey.Get(); }
    // The open key's path below the root key, as it was given (empty when no key is open).
    const std::wstring& CurrentPath() const { return FCurrentPath; }

    // Opens Key, creating it and its missing parents when CanCreate; the key opened before is closed.
    bool OpenKey(const std::wstring& Key, bool CanCreate);
    // Opens Key with KEY_READ plus the view flags of Access; on success Access becomes that mask.
    bool OpenKeyReadOnly(const std::wstring& Key);
    void CloseKey();
    // Creates Key (and its missing parents) without opening it; raises when it cannot.
    bool CreateKey(const std::wstring& Key);
    // Deletes Key with all its subkeys and values.
    bool DeleteKey(const std::wstring& Key);
    bool KeyExists(const std::wstring& Key);
    bool HasSubKeys();
    bool GetKeyInfo(TRegKeyInfo& Value);
    // Names of the open key's subkeys / values; the list is cleared first.
    void GetKeyNames(std::vector<std::wstring>& Strings);
    void GetValueNames(std::vector<std::wstring>& Strings);
    // Copies OldName with its values and subkeys to NewName (both relative like any key name),
    // then deletes OldName when Delete is set. Nothing happens when OldName is missing or NewName
    // exists or lies inside OldName. OldName is deleted only after everything was copied, so a
    // failed copy loses nothing.
    // True when the copy is complete.
    bool MoveKey(const std::wstring& OldName, const std::wstring& NewName, bool Delete);

    bool ValueExists(const std::wstring& Name);
    bool DeleteValue(const std::wstring& Name);
    bool GetDataInfo(const std::wstring& ValueName, TRegDataInfo& Value);
    TRegDataType GetDataType(const std::wstring& ValueName);
    // Bytes of the value's data; -1 when the value is missing.
    int GetDataSize(const std::wstring& ValueName);
    // Any value as text: strings as they are, DWORD and QWORD in decimal, a multi-string with
    // its lines separated by CR LF, other data as hexadecimal bytes ("0A1B..."). A missing value or
    // one without any data bytes gives an empty text, without prefix. With PrefixType the text of the type and a colon
    // come first
    // ("String:", "Integer:", ...).
    std::wstring GetDataAsString(const std::wstring& ValueName, bool PrefixType = false);

    std::wstring ReadString(const std::wstring& Name);
    void WriteString(const std::wstring& Name, const std::wstring& Value);
    void WriteExpandString(const std::wstring& Name, const std::wstring& Value);
    std::int32_t ReadInteger(const std::wstring& Name);
    void WriteInteger(const std::wstring& Name, std::int32_t Value);
    std::int64_t ReadInt64(const std::wstring& Name);
    void WriteInt64(const std::wstring& Name, std::int64_t Value);
    bool ReadBool(const std::wstring& Name);
    void WriteBool(const std::wstring& Name, bool Value);
    double ReadFloat(const std::wstring& Name);
    void WriteFloat(const std::wstring& Name, double Value);
    TDateTime ReadDateTime(const std::wstring& Name);
    void WriteDateTime(const std::wstring& Name, TDateTime Value);
    TDateTime ReadDate(const std::wstring& Name) { return ReadDateTime(Name); }
    void WriteDate(const std::wstring& Name, TDateTime Value) { WriteDateTime(Name, Value); }
    TDateTime ReadTime(const std::wstring& Name) { return ReadDateTime(Name); }
    void WriteTime(const std::wstring& Name, TDateTime Value) { WriteDateTime(Name, Value); }
    TCurrency ReadCurrency(const std::wstring& Name);
    void WriteCurrency(const std::wstring& Name, TCurrency Value);
    // A REG_BINARY (or REG_NONE) value into Buffer; the data-type error when it is of another
    // type or larger than BufSize. 0 for a missing value. Returns the bytes read.
    int ReadBinaryData(const std::wstring& Name, void* Buffer, int BufSize);
    std::vector<std::uint8_t> ReadBinaryData(const std::wstring& Name);
    void WriteBinaryData(const std::wstring& Name, const void* Buffer, int BufSize);

    // Raw access, for copying values whatever their type. GetData reads into Buffer (the read
    // error when it does not fit) and returns the bytes read; PutData writes with the given type.
    int GetData(const std::wstring& Name, void* Buffer, int BufSize, TRegDataType& RegData);
    void PutData(const std::wstring& Name, const void* Buffer, int BufSize, TRegDataType RegData);
    // The value exactly as stored (the read error when it is missing), and a write of one.
    TRegRawValue ReadRawData(const std::wstring& Name);
    void WriteRawData(const std::wstring& Name, const TRegRawValue& Value);

private:
    HKEY GetBaseKey(bool Relative) const;
    // Opens Key (relative or absolute) with the current access mask; null when it cannot.
    Handles::TRegKey GetKey(const std::wstring& Key) const;
    void ChangeKey(Handles::TRegKey Value, const std::wstring& Path);
    std::uint32_t ViewFlags() const { return FAccess & (KEY_WOW64_32KEY | KEY_WOW64_64KEY); }
    // Type and size of a value; false when it is missing.
    bool QueryValue(const std::wstring& Name, DWORD& Type, DWORD& Size) const;
    // Reads a fixed-size value of one system type, else the data-type error.
    void ReadFixed(const std::wstring& Name, DWORD ExpectedType, void* Buffer, DWORD Size);
    void WriteValue(const std::wstring& Name, DWORD Type, const void* Buffer, DWORD Size);

    Handles::TRegKey FCurrentKey;
    HKEY FRootKey = HKEY_CURRENT_USER;
    std::wstring FCurrentPath;
    std::uint32_t FAccess;
};

} // namespace Cl::Registry
