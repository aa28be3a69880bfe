/*
 * Opens, walks, copies and deletes registry keys and moves typed values in and out through
 * advapi32, reporting failure as an exception, false or an empty result depending on the method.
 * An object shares a root key, an access mask and at most one open key among its methods. Key
 * names are resolved by GetBaseKey against the root or the open key; value methods work on the
 * open key alone, so a successful OpenKey or OpenKeyReadOnly has to come first. ReadFixed serves
 * numbers, ReadRaw serves data of varying length, and the write methods end in WriteValue.
 */
#include "Cl.Registry.h"

#include "Cl.SysUtils.h"

#include <cstring>

namespace Cl::Registry {

using Handles::TRegKey;
using SysUtils::ERegistryException;

namespace {

// Raised for a wrong type or size and also, through ReadFixed, for a missing value, so callers
// cannot tell these cases apart by the message.
[[noreturn]] void ReadError(const std::wstring& Name)
{
    throw ERegistryException(L"Invalid data type for '" + Name + L"'");
}

[[noreturn]] void GetDataError(const std::wstring& Name)
{
    throw ERegistryException(L"Failed to get data for '" + Name + L"'");
}

[[noreturn]] void SetDataError(const std::wstring& Name)
{
    throw ERegistryException(L"Failed to set data for '" + Name + L"'");
}

// An empty name counts as relative, which also keeps Key[0] from being read on an empty string.
bool IsRelative(const std::wstring& Key)
{
    return Key.empty() || Key[0] != L'\\';
}

// Removes one backslash at most: "\Software\App" becomes "Software\App", and a relative name comes
// back unchanged. Callers must ask IsRelative on the original name, because the stripped one looks
// relative.
std::wstring StripLeadingDelimiter(const std::wstring& Key)
{
    return IsRelative(Key) ? Key : Key.substr(1);
}

// Indexed by the numeric value of TRegDataType in GetDataAsString, so the order and count here
// must follow that enum: rdIntegerBE is 5 and picks "IntegerBE".
const wchar_t* const DataTypeNames[] = {L"Unknown",   L"String", L"ExpandString", L"Integer", L"Binary",
                                        L"IntegerBE", L"Link",   L"MultiString",  L"Int64"};

// Two digits per byte, high nibble first and no separators: the bytes 0A 1B give "0A1B".
std::wstring HexBytes(const std::vector<std::uint8_t>& Data)
{
    static const wchar_t Digits[] = L"0123456789ABCDEF";
    std::wstring result;
    result.reserve(Data.size() * 2);
    for (const std::uint8_t b : Data) {
        result += Digits[b >> 4];
        result += Digits[b & 0xF];
    }
    return result;
}

// The text of a REG_SZ-like buffer without its terminating zero(s).
std::wstring TextOfData(const std::vector<std::uint8_t>& Data)
{
    // The division drops an odd trailing byte: 5 bytes give 2 characters. Copying into a wstring
    // also avoids reading the byte buffer through a wchar_t pointer.
    std::wstring text(Data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        std::memcpy(text.data(), Data.data(), text.size() * sizeof(wchar_t));
    // Stored text may have no terminating zero, one or several. Cutting at the first zero handles
    // all three, and a text without one keeps its full length.
    const size_t end = text.find(L'\0');
    if (end != std::wstring::npos)
        text.resize(end);
    return text;
}

// Lists the value names or the subkey names of Key, depending on Values. The result is a snapshot,
// so callers can open or change keys while walking it. A key that cannot be queried, such as a
// null handle when nothing is open, gives an empty list.
std::vector<std::wstring> EnumNames(HKEY Key, bool Values)
{
    std::vector<std::wstring> names;
    DWORD count = 0, maxLen = 0;
    LONG status = Values ? RegQueryInfoKeyW(Key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &maxLen,
                                            nullptr, nullptr, nullptr)
                         : RegQueryInfoKeyW(Key, nullptr, nullptr, nullptr, &count, &maxLen, nullptr, nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    if (status != ERROR_SUCCESS)
        return names;
    // The reported maximum length leaves out the terminating zero, but the enumeration calls need
    // room for it, hence the extra character.
    std::wstring buffer(static_cast<size_t>(maxLen) + 1, L'\0');
    names.reserve(count);
    // The count only sizes the reservation. The loop runs until the system reports an error or the
    // end, so names added meanwhile are still picked up.
    for (DWORD index = 0;; ++index) {
        // Set anew on each round, because the call replaces the capacity with the length of the
        // name it returned.
        DWORD length = static_cast<DWORD>(buffer.size());
        status = Values ? RegEnumValueW(Key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr)
                        : RegEnumKeyExW(Key, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_MORE_DATA) {
            // Another writer made a longer name since the count was taken.
            buffer.resize(buffer.size() * 2);
            // Cancels the loop's increment so that the same index is tried again with the larger
            // buffer. At index 0 the unsigned value wraps around and the increment brings it back
            // to 0.
            --index;
            continue;
        }
        if (status != ERROR_SUCCESS)
            break;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

// Reads type and bytes of a value of unknown size: the first query asks for the size, the second
// fetches the data. On false, Value.Type is untouched but Value.Data may already have been
// resized, so its contents must not be used.
bool ReadRaw(HKEY Key, const std::wstring& Name, TRegRawValue& Value)
{
    for (;;) {
        DWORD type = REG_NONE, size = 0;
        if (RegQueryValueExW(Key, Name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return false;
        Value.Data.resize(size);
        const LONG status = RegQueryValueExW(Key, Name.c_str(), nullptr, &type, Value.Data.data(), &size);
        // Starting over asks for the new size; the loop ends once the size holds still between the
        // two queries.
        if (status == ERROR_MORE_DATA)
            continue; // grew between the two calls
        if (status != ERROR_SUCCESS)
            return false;
        Value.Type = type;
        // The value may also have shrunk between the queries; this drops the unused tail of the
        // buffer.
        Value.Data.resize(size);
        return true;
    }
}

// Copies every value and, recursively, every subkey of Source into Dest. Carries on past a part
// that fails and reports whether all of it arrived.
bool CopyTree(HKEY Source, HKEY Dest, REGSAM Access)
{
    // Turns false on the first failure and stays so, while the loops go on copying the rest.
    bool complete = true;
    TRegRawValue value;
    for (const std::wstring& name : EnumNames(Source, true)) {
        // Copying the raw type number and bytes preserves types that TRegDataType has no name for.
        // ReadRaw refills the same buffer for each value.
        if (!ReadRaw(Source, name, value) || RegSetValueExW(Dest, name.c_str(), 0, value.Type, value.Data.data(),
                                                            static_cast<DWORD>(value.Data.size())) != ERROR_SUCCESS)
            complete = false;
    }
    for (const std::wstring& name : EnumNames(Source, false)) {
        TRegKey from, to;
        // The short-circuit order matters: the recursion runs only when both the source subkey and
        // its counterpart in Dest are open. Access is handed down unchanged, so a view flag in it
        // applies at each level.
        if (RegOpenKeyExW(Source, name.c_str(), 0, Access, from.Receive()) != ERROR_SUCCESS ||
            RegCreateKeyExW(Dest, name.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, Access, nullptr, to.Receive(),
                            nullptr) != ERROR_SUCCESS ||
            !CopyTree(from.Get(), to.Get(), Access))
            complete = false;
    }
    return complete;
}

// Whether Key lies below Parent (both named from the same base): a copy of Parent into it would
// copy itself over and over.
bool IsInside(const std::wstring& Key, const std::wstring& Parent)
{
    if (IsRelative(Key) != IsRelative(Parent))
        return false;
    // Brings a name to a comparable form: upper case, since key names ignore case, and exactly one
    // trailing backslash. That backslash makes the prefix test stop at whole path parts: "Soft"
    // becomes "SOFT\", which is no prefix of "SOFTWARE\", while "Soft\App" does start with it.
    auto normal = [](const std::wstring& name) {
        std::wstring path = SysUtils::AnsiUpperCase(StripLeadingDelimiter(name));
        while (!path.empty() && path.back() == L'\\')
            path.pop_back();
        return path + L"\\";
    };
    // A key counts as inside itself too, since equal paths are prefixes of each other. Searching
    // from position 0 only makes rfind a plain starts-with test.
    return normal(Key).rfind(normal(Parent), 0) == 0;
}

} // namespace

// Several system types may end up as rdUnknown, so the mapping cannot be reversed for them;
// ReadRawData keeps the original number where that matters.
TRegDataType DataTypeToRegData(std::uint32_t value)
{
    switch (value) {
    case REG_SZ:
        return TRegDataType::rdString;
    case REG_EXPAND_SZ:
        return TRegDataType::rdExpandString;
    case REG_DWORD:
        return TRegDataType::rdInteger;
    case REG_BINARY:
        return TRegDataType::rdBinary;
    case REG_DWORD_BIG_ENDIAN:
        return TRegDataType::rdIntegerBE;
    case REG_LINK:
        return TRegDataType::rdLink;
    case REG_MULTI_SZ:
        return TRegDataType::rdMultiString;
    case REG_QWORD:
        return TRegDataType::rdInt64;
    default:
        return TRegDataType::rdUnknown;
    }
}

// Inverse of DataTypeToRegData for the named types. rdUnknown gives REG_NONE, which is what
// PutData then stores.
std::uint32_t RegDataToDataType(TRegDataType value)
{
    switch (value) {
    case TRegDataType::rdString:
        return REG_SZ;
    case TRegDataType::rdExpandString:
        return REG_EXPAND_SZ;
    case TRegDataType::rdInteger:
        return REG_DWORD;
    case TRegDataType::rdBinary:
        return REG_BINARY;
    case TRegDataType::rdIntegerBE:
        return REG_DWORD_BIG_ENDIAN;
    case TRegDataType::rdLink:
        return REG_LINK;
    case TRegDataType::rdMultiString:
        return REG_MULTI_SZ;
    case TRegDataType::rdInt64:
        return REG_QWORD;
    // Listing rdUnknown instead of using a default lets a compiler warn when a new enum member is
    // left out here.
    case TRegDataType::rdUnknown:
        break;
    }
    return REG_NONE;
}

TRegistry::TRegistry(std::uint32_t AAccess) : FAccess(AAccess) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

// Setting the same root again keeps the open key. A different root drops it, because FCurrentPath
// is meant to be read below FRootKey.
void TRegistry::SetRootKey(HKEY value)
{
    if (value == FRootKey)
        return;
    FRootKey = value;
    CloseKey();
}

// Relative names start at the open key if there is one; in the other cases the root key is the
// base. The handle is borrowed and must not be closed by the caller.
HKEY TRegistry::GetBaseKey(bool Relative) const
{
    return (FCurrentKey && Relative) ? FCurrentKey.Get() : FRootKey;
}

// Uses FAccess as it stands at the time of the call, which KeyExists relies on when it swaps the
// mask for a moment.
TRegKey TRegistry::GetKey(const std::wstring& Key) const
{
    TRegKey result;
    const std::wstring path = StripLeadingDelimiter(Key);
    if (RegOpenKeyExW(GetBaseKey(IsRelative(Key)), path.c_str(), 0, FAccess, result.Receive()) != ERROR_SUCCESS)
        result.Reset();
    return result;
}

// Takes over ownership of the handle and replaces key and path together, so that the two stay in
// step. Path must already be the full path below the root.
void TRegistry::ChangeKey(TRegKey Value, const std::wstring& Path)
{
    CloseKey();
    FCurrentKey = std::move(Value);
    FCurrentPath = Path;
}

// The new key is opened before the old one is closed: a relative name needs the old key as its
// base, and a failure leaves the old key and path as they were.
bool TRegistry::OpenKey(const std::wstring& Key, bool CanCreate)
{
    const bool relative = IsRelative(Key);
    std::wstring path = StripLeadingDelimiter(Key);
    TRegKey opened;
    LONG status;
    // An empty path names the base key itself, which exists already, so it is opened even when
    // CanCreate is set.
    if (!CanCreate || path.empty())
        status = RegOpenKeyExW(GetBaseKey(relative), path.c_str(), 0, FAccess, opened.Receive());
    else
        status = RegCreateKeyExW(GetBaseKey(relative), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess,
                                 nullptr, opened.Receive(), nullptr);
    if (status != ERROR_SUCCESS)
        return false;
    // Joined before ChangeKey clears the old path. With "Software" open, "App" gives
    // "Software\App", while "\App" gives just "App".
    if (FCurrentKey && relative)
        path = FCurrentPath + L"\\" + path;
    ChangeKey(std::move(opened), path);
    return true;
}

bool TRegistry::OpenKeyReadOnly(const std::wstring& Key)
{
    const bool relative = IsRelative(Key);
    std::wstring path = StripLeadingDelimiter(Key);
    // The view flags are carried over from the old mask; without them the read could land in the
    // other registry view.
    const std::uint32_t access = KEY_READ | ViewFlags();
    TRegKey opened;
    if (RegOpenKeyExW(GetBaseKey(relative), path.c_str(), 0, access, opened.Receive()) != ERROR_SUCCESS)
        return false;
    // Changed only after the open succeeded, so a failed call leaves the mask alone. From here on,
    // later opens use the read-only mask as well, until SetAccess sets another.
    FAccess = access;
    if (FCurrentKey && relative)
        path = FCurrentPath + L"\\" + path;
    ChangeKey(std::move(opened), path);
    return true;
}

void TRegistry::CloseKey()
{
    FCurrentKey.Reset();
    FCurrentPath.clear();
}

// The result is always true, since failure raises. The handle lives only for this call, and the
// open key stays as it was.
bool TRegistry::CreateKey(const std::wstring& Key)
{
    const std::wstring path = StripLeadingDelimiter(Key);
    TRegKey created;
    if (RegCreateKeyExW(GetBaseKey(IsRelative(Key)), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, FAccess,
                        nullptr, created.Receive(), nullptr) != ERROR_SUCCESS)
        throw ERegistryException(L"Failed to create key " + Key);
    return true;
}

bool TRegistry::DeleteKey(const std::wstring& Key)
{
    const bool relative = IsRelative(Key);
    std::wstring path = StripLeadingDelimiter(Key);
    while (!path.empty() && path.back() == L'\\')
        path.pop_back(); // "Key\" names the same key, but RegDeleteKeyExW would not take it
    // An empty name or a lone backslash would mean the base key itself, which is refused here.
    if (path.empty())
        return false;
    {
        // The subtree goes first; RegDeleteKeyExW removes only a key without subkeys.
        TRegKey target;
        // The rights needed to empty the key are added to the mask for this one handle; FAccess
        // itself stays unchanged.
        if (RegOpenKeyExW(GetBaseKey(relative), path.c_str(), 0,
                          FAccess | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE | KEY_SET_VALUE | DELETE,
                          target.Receive()) != ERROR_SUCCESS)
            return false;
        // With a null subkey name this empties the key but leaves the key itself. Its status is
        // not needed: if subkeys remain, the final RegDeleteKeyExW fails and the method returns
        // false. The scope ends the handle's life before that call.
        RegDeleteTreeW(target.Get(), nullptr);
    }
    return RegDeleteKeyExW(GetBaseKey(relative), path.c_str(), ViewFlags(), 0) == ERROR_SUCCESS;
}

bool TRegistry::KeyExists(const std::wstring& Key)
{
    // Existence needs no more than read rights, whatever Access asks for.
    const std::uint32_t saved = FAccess;
    // GetKey takes its rights from FAccess, so the mask is swapped and put back afterwards.
    // ViewFlags is evaluated before the assignment and therefore still sees the caller's view. An
    // open that fails for any reason counts as not existing.
    FAccess = STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | ViewFlags();
    const bool exists = GetKey(Key).Valid();
    FAccess = saved;
    return exists;
}

bool TRegistry::GetKeyInfo(TRegKeyInfo& Value)
{
    // Clears results of an earlier call, so after a failure the counts and lengths are zero.
    Value = TRegKeyInfo{};
    DWORD subKeys = 0, maxSubKeyLen = 0, values = 0, maxValueLen = 0, maxDataLen = 0;
    const bool ok = RegQueryInfoKeyW(CurrentKey(), nullptr, nullptr, nullptr, &subKeys, &maxSubKeyLen, nullptr, &values,
                                     &maxValueLen, &maxDataLen, nullptr, &Value.FileTime) == ERROR_SUCCESS;
    if (ok) {
        Value.NumSubKeys = static_cast<int>(subKeys);
        Value.MaxSubKeyLen = static_cast<int>(maxSubKeyLen);
        Value.NumValues = static_cast<int>(values);
        Value.MaxValueLen = static_cast<int>(maxValueLen);
        Value.MaxDataLen = static_cast<int>(maxDataLen);
    }
    return ok;
}

// Also false when the query fails, for instance with no key open.
bool TRegistry::HasSubKeys()
{
    TRegKeyInfo info;
    return GetKeyInfo(info) && info.NumSubKeys > 0;
}

void TRegistry::GetKeyNames(std::vector<std::wstring>& Strings)
{
    Strings = EnumNames(CurrentKey(), false);
}

void TRegistry::GetValueNames(std::vector<std::wstring>& Strings)
{
    Strings = EnumNames(CurrentKey(), true);
}

bool TRegistry::MoveKey(const std::wstring& OldName, const std::wstring& NewName, bool Delete)
{
    // IsInside also refuses equal names and guards the recursion in CopyTree against a target that
    // grows inside its own source.
    if (!KeyExists(OldName) || KeyExists(NewName) || IsInside(NewName, OldName))
        return false;
    bool complete = false;
    {
        // Copying needs to read the source and write the target, even if the object's own mask is
        // narrower. The view flags stay in it.
        const REGSAM access = FAccess | KEY_READ | KEY_WRITE;
        TRegKey source;
        const std::wstring oldPath = StripLeadingDelimiter(OldName);
        if (RegOpenKeyExW(GetBaseKey(IsRelative(OldName)), oldPath.c_str(), 0, access, source.Receive()) !=
            ERROR_SUCCESS)
            return false;
        TRegKey dest;
        const std::wstring newPath = StripLeadingDelimiter(NewName);
        if (RegCreateKeyExW(GetBaseKey(IsRelative(NewName)), newPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                            access, nullptr, dest.Receive(), nullptr) != ERROR_SUCCESS)
            return false;
        complete = CopyTree(source.Get(), dest.Get(), access);
    }
    // Runs after the scope above has ended the handles to both keys. The result of the deletion is
    // not reported: true speaks of the copy only.
    if (complete && Delete)
        DeleteKey(OldName);
    return complete;
}

bool TRegistry::QueryValue(const std::wstring& Name, DWORD& Type, DWORD& Size) const
{
    // Both outputs are set before the query, so callers may pass uninitialised variables.
    Type = REG_NONE;
    Size = 0;
    return RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &Type, nullptr, &Size) == ERROR_SUCCESS;
}

bool TRegistry::ValueExists(const std::wstring& Name)
{
    TRegDataInfo info;
    return GetDataInfo(Name, info);
}

bool TRegistry::DeleteValue(const std::wstring& Name)
{
    return RegDeleteValueW(CurrentKey(), Name.c_str()) == ERROR_SUCCESS;
}

bool TRegistry::GetDataInfo(const std::wstring& ValueName, TRegDataInfo& Value)
{
    DWORD type, size;
    const bool exists = QueryValue(ValueName, type, size);
    Value.RegData = exists ? DataTypeToRegData(type) : TRegDataType::rdUnknown;
    Value.DataSize = exists ? static_cast<int>(size) : 0;
    return exists;
}

// A missing value and one of an unnamed type both give rdUnknown; ValueExists tells them apart.
TRegDataType TRegistry::GetDataType(const std::wstring& ValueName)
{
    TRegDataInfo info;
    GetDataInfo(ValueName, info);
    return info.RegData;
}

// Zero means the value exists but holds no bytes, which is why a missing one needs -1.
int TRegistry::GetDataSize(const std::wstring& ValueName)
{
    TRegDataInfo info;
    return GetDataInfo(ValueName, info) ? info.DataSize : -1;
}

std::wstring TRegistry::GetDataAsString(const std::wstring& ValueName, bool PrefixType)
{
    TRegRawValue raw;
    if (!ReadRaw(CurrentKey(), ValueName, raw) || raw.Data.empty())
        return {};
    const TRegDataType type = DataTypeToRegData(raw.Type);
    std::wstring text;
    switch (type) {
    case TRegDataType::rdString:
    case TRegDataType::rdExpandString:
    case TRegDataType::rdLink:
        text = TextOfData(raw.Data);
        break;
    case TRegDataType::rdInteger:
    case TRegDataType::rdIntegerBE:
        // The registry does not tie the size to the type, so a DWORD value may hold more or fewer
        // than 4 bytes. Such data is shown as hexadecimal instead of being read past its end or
        // cut.
        if (raw.Data.size() == sizeof(std::uint32_t)) {
            std::uint32_t number;
            std::memcpy(&number, raw.Data.data(), sizeof number);
            // Reverses the four bytes. Stored bytes 00 00 01 02 load as 0x02010000 on this
            // little-endian platform and become 0x00000102, which prints as 258.
            if (type == TRegDataType::rdIntegerBE)
                number = (number >> 24) | ((number >> 8) & 0xFF00) | ((number << 8) & 0xFF0000) | (number << 24);
            // Shown as signed, in line with ReadInteger: 0xFFFFFFFF prints as "-1".
            text = std::to_wstring(static_cast<std::int32_t>(number));
        } else
            text = HexBytes(raw.Data);
        break;
    case TRegDataType::rdInt64:
        if (raw.Data.size() == sizeof(std::int64_t)) {
            std::int64_t number;
            std::memcpy(&number, raw.Data.data(), sizeof number);
            text = std::to_wstring(number);
        } else
            text = HexBytes(raw.Data);
        break;
    case TRegDataType::rdMultiString: {
        std::wstring all(raw.Data.size() / sizeof(wchar_t), L'\0');
        std::memcpy(all.data(), raw.Data.data(), all.size() * sizeof(wchar_t));
        size_t start = 0;
        // An empty entry ends the list. The characters a, 0, b, 0, 0 give "a" and "b" joined by CR
        // LF, and the loop stops at index 4.
        while (start < all.size() && all[start] != L'\0') {
            const size_t end = all.find(L'\0', start);
            // The last line may lack its zero; it then runs to the end of the data, and start
            // moves past the end, which finishes the loop.
            const size_t stop = end == std::wstring::npos ? all.size() : end;
            if (!text.empty())
                text += L"\r\n";
            text.append(all, start, stop - start);
            start = stop + 1;
        }
        break;
    }
    case TRegDataType::rdBinary:
    case TRegDataType::rdUnknown:
        text = HexBytes(raw.Data);
        break;
    }
    if (PrefixType)
        text = std::wstring(DataTypeNames[static_cast<int>(type)]) + L":" + text;
    return text;
}

std::wstring TRegistry::ReadString(const std::wstring& Name)
{
    TRegRawValue raw;
    if (!ReadRaw(CurrentKey(), Name, raw))
        return {};
    // Text of type REG_EXPAND_SZ is returned as stored: a "%TEMP%" in it is not expanded.
    if (raw.Type != REG_SZ && raw.Type != REG_EXPAND_SZ)
        ReadError(Name);
    return TextOfData(raw.Data);
}

void TRegistry::WriteValue(const std::wstring& Name, DWORD Type, const void* Buffer, DWORD Size)
{
    if (RegSetValueExW(CurrentKey(), Name.c_str(), 0, Type, static_cast<const BYTE*>(Buffer), Size) != ERROR_SUCCESS)
        SetDataError(Name);
}

void TRegistry::WriteString(const std::wstring& Name, const std::wstring& Value)
{
    // The size is in bytes and includes the terminating zero: "ab" is written as (2 + 1) * 2 = 6
    // bytes. TextOfData takes the zero off again on reading.
    WriteValue(Name, REG_SZ, Value.c_str(), static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
}

void TRegistry::WriteExpandString(const std::wstring& Name, const std::wstring& Value)
{
    WriteValue(Name, REG_EXPAND_SZ, Value.c_str(), static_cast<DWORD>((Value.size() + 1) * sizeof(wchar_t)));
}

// Checks type and size before Buffer is touched, so a mismatch leaves the caller's variable alone.
// Size must be the true size of Buffer.
void TRegistry::ReadFixed(const std::wstring& Name, DWORD ExpectedType, void* Buffer, DWORD Size)
{
    DWORD type, size;
    if (!QueryValue(Name, type, size) || type != ExpectedType || size != Size)
        ReadError(Name);
    if (RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &type, static_cast<BYTE*>(Buffer), &size) !=
        ERROR_SUCCESS)
        GetDataError(Name);
    // Checked again because another process may have replaced the value between the two queries.
    if (type != ExpectedType || size != Size)
        ReadError(Name);
}

std::int32_t TRegistry::ReadInteger(const std::wstring& Name)
{
    std::int32_t value = 0;
    ReadFixed(Name, REG_DWORD, &value, sizeof value);
    return value;
}

void TRegistry::WriteInteger(const std::wstring& Name, std::int32_t Value)
{
    WriteValue(Name, REG_DWORD, &Value, sizeof Value);
}

std::int64_t TRegistry::ReadInt64(const std::wstring& Name)
{
    std::int64_t value = 0;
    ReadFixed(Name, REG_QWORD, &value, sizeof value);
    return value;
}

void TRegistry::WriteInt64(const std::wstring& Name, std::int64_t Value)
{
    WriteValue(Name, REG_QWORD, &Value, sizeof Value);
}

// Any nonzero number reads as true, though WriteBool stores only 1 or 0.
bool TRegistry::ReadBool(const std::wstring& Name)
{
    return ReadInteger(Name) != 0;
}

void TRegistry::WriteBool(const std::wstring& Name, bool Value)
{
    WriteInteger(Name, Value ? 1 : 0);
}

// The type REG_BINARY says nothing about the content, so just the 8-byte size is checked: a
// currency value read this way gives a meaningless number, not an error.
double TRegistry::ReadFloat(const std::wstring& Name)
{
    double value = 0;
    ReadFixed(Name, REG_BINARY, &value, sizeof value);
    return value;
}

void TRegistry::WriteFloat(const std::wstring& Name, double Value)
{
    WriteValue(Name, REG_BINARY, &Value, sizeof Value);
}

TDateTime TRegistry::ReadDateTime(const std::wstring& Name)
{
    return ReadFloat(Name);
}

void TRegistry::WriteDateTime(const std::wstring& Name, TDateTime Value)
{
    WriteFloat(Name, Value);
}

// Moves the scaled integer itself, with no rounding through a double: an amount of 12.34 is stored
// as 123400.
TCurrency TRegistry::ReadCurrency(const std::wstring& Name)
{
    TCurrency value;
    ReadFixed(Name, REG_BINARY, &value.Scaled, sizeof value.Scaled);
    return value;
}

void TRegistry::WriteCurrency(const std::wstring& Name, TCurrency Value)
{
    WriteValue(Name, REG_BINARY, &Value.Scaled, sizeof Value.Scaled);
}

int TRegistry::ReadBinaryData(const std::wstring& Name, void* Buffer, int BufSize)
{
    DWORD type, size;
    if (!QueryValue(Name, type, size))
        return 0;
    // The negative test has to come before the cast, which would turn -1 into a huge limit and let
    // any size pass.
    if ((type != REG_BINARY && type != REG_NONE) || BufSize < 0 || size > static_cast<DWORD>(BufSize))
        ReadError(Name);
    // Here size holds the queried size, already known to fit Buffer. If the value has grown since,
    // the system refuses the read and the get-data error is raised.
    if (RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &type, static_cast<BYTE*>(Buffer), &size) !=
        ERROR_SUCCESS)
        GetDataError(Name);
    return static_cast<int>(size);
}

std::vector<std::uint8_t> TRegistry::ReadBinaryData(const std::wstring& Name)
{
    TRegRawValue raw;
    if (!ReadRaw(CurrentKey(), Name, raw))
        return {};
    if (raw.Type != REG_BINARY && raw.Type != REG_NONE)
        ReadError(Name);
    // The explicit move is needed because a member of a local variable would otherwise be copied
    // on return.
    return std::move(raw.Data);
}

void TRegistry::WriteBinaryData(const std::wstring& Name, const void* Buffer, int BufSize)
{
    WriteValue(Name, REG_BINARY, Buffer, static_cast<DWORD>(BufSize));
}

// BufSize goes in as the capacity and the size comes back as the bytes stored. Unlike the typed
// readers it accepts any type and reports it in RegData.
int TRegistry::GetData(const std::wstring& Name, void* Buffer, int BufSize, TRegDataType& RegData)
{
    DWORD type = REG_NONE;
    DWORD size = static_cast<DWORD>(BufSize);
    if (RegQueryValueExW(CurrentKey(), Name.c_str(), nullptr, &type, static_cast<BYTE*>(Buffer), &size) !=
        ERROR_SUCCESS)
        GetDataError(Name);
    RegData = DataTypeToRegData(type);
    return static_cast<int>(size);
}

void TRegistry::PutData(const std::wstring& Name, const void* Buffer, int BufSize, TRegDataType RegData)
{
    WriteValue(Name, RegDataToDataType(RegData), Buffer, static_cast<DWORD>(BufSize));
}

// Unlike ReadString and ReadBinaryData, this raises for a missing value, since an empty result
// would look like a stored REG_NONE value without data.
TRegRawValue TRegistry::ReadRawData(const std::wstring& Name)
{
    TRegRawValue raw;
    if (!ReadRaw(CurrentKey(), Name, raw))
        GetDataError(Name);
    return raw;
}

void TRegistry::WriteRawData(const std::wstring& Name, const TRegRawValue& Value)
{
    WriteValue(Name, Value.Type, Value.Data.data(), static_cast<DWORD>(Value.Data.size()));
}

} // namespace Cl::Registry
