/*
 * Reads, writes, copies and deletes registry keys and values named by one text that may begin with
 * a hive, such as "HKCU\Software\X". Nearly every TWinRegistry operation runs inside Guarded,
 * which closes the key afterwards and hands class library errors to OperationFailed. Inside it,
 * OpenLocation resolves the text, sets access and hive on the shared FRegistry and opens the key
 * or its parent. That object holds one open key at a time, so operations on the same TWinRegistry
 * must not be nested or run in parallel. TQuickReg offers the common operations with a new
 * TWinRegistry for each call.
 */
#include "Tarn.Registry.h"

#include <algorithm>
#include <cstring>

namespace Tarn::Registry {

using Cl::Registry::TRegistry;
using Cl::SysUtils::AnsiUpperCase;
using Cl::SysUtils::Exception;

namespace {

// One row of a table used in both directions: StringToHiveEx searches it by name, HiveToString by
// handle.
struct THiveName {
    HKEY Hive;
    const wchar_t* Name;
};

// The first name of each hive is the one HiveToString gives.
const THiveName HiveNames[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},
    {HKEY_CLASSES_ROOT, L"HKCR"},
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES"},
    {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_CURRENT_USER, L"HKCU"},
    {HKEY_CURRENT_USER, L"HKEY_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
    {HKEY_LOCAL_MACHINE, L"HKLM"},
    {HKEY_LOCAL_MACHINE, L"HKEY_MACHINE"},
    {HKEY_USERS, L"HKEY_USERS"},
    {HKEY_USERS, L"HKU"},
    {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG"},
    {HKEY_CURRENT_CONFIG, L"HKCC"},
    {HKEY_CURRENT_CONFIG, L"HKEY_CONFIG"},
    {HKEY_PERFORMANCE_DATA, L"HKEY_PERFORMANCE_DATA"},
    {HKEY_PERFORMANCE_DATA, L"HKPD"},
    {HKEY_DYN_DATA, L"HKEY_DYN_DATA"},
    {HKEY_DYN_DATA, L"HKEY_DD"},
};

std::wstring WithoutTrailingBackslashes(std::wstring path)
{
    // Removes all of them, so a lone backslash becomes an empty path, meaning the hive itself.
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

std::wstring WithTrailingBackslash(std::wstring path)
{
    // An empty path becomes a single backslash; a path that ends in one already is left alone.
    if (path.empty() || path.back() != L'\\')
        path += L'\\';
    return path;
}

// Keeps the class library's registry object closed whichever way an operation ends.
struct TKeyCloser {
    // Borrowed, not owned: the registry object must outlive this closer.
    TRegistry* Registry;
    ~TKeyCloser()
    {
        if (Registry)
            Registry->CloseKey();
    }
};

// Key paths compare without regard to letter case, as the registry does. Both are paths below the
// hive; a leading backslash, which the class library reads as "from the hive", names the same key.
bool IsSameOrBelow(const std::wstring& candidate, const std::wstring& key)
{
    // For a text that is empty or all backslashes the search returns npos, on which substr would
    // throw; the minimum turns that into an empty rest.
    const size_t start = std::min(candidate.find_first_not_of(L'\\'), candidate.size());
    // The closing backslash on both sides makes the prefix test respect whole segments: "A\B\C\"
    // begins with "A\B\", but "A\BC\" does not.
    const std::wstring c = AnsiUpperCase(WithTrailingBackslash(candidate.substr(start)));
    const std::wstring k = AnsiUpperCase(WithTrailingBackslash(key));
    return c.compare(0, k.size(), k) == 0;
}

} // namespace

TWinRegistry::TWinRegistry() : FRegistry(std::make_unique<TRegistry>()) {}

TWinRegistry::~TWinRegistry() = default;

bool TWinRegistry::StringToHiveEx(const std::wstring& AString, HKEY& Hive)
{
    // An exact comparison against upper-case names, so callers wanting to ignore letter case
    // convert first, as LocationHive does. Hive stays untouched when nothing matches.
    for (const THiveName& entry : HiveNames)
        if (AString == entry.Name) {
            Hive = entry.Hive;
            return true;
        }
    return false;
}

HKEY TWinRegistry::StringToHive(const std::wstring& AString, HKEY Default)
{
    // Relies on StringToHiveEx leaving its output alone on failure, which keeps Default in place.
    HKEY hive = Default;
    StringToHiveEx(AString, hive);
    return hive;
}

std::wstring TWinRegistry::HiveToString(HKEY Hive)
{
    // Short names are not preserved on a round trip: "HKCU" becomes a handle and comes back as
    // "HKEY_CURRENT_USER".
    for (const THiveName& entry : HiveNames)
        if (entry.Hive == Hive)
            return entry.Name;
    return L"Unknown";
}

bool TWinRegistry::WinModeLoaded()
{
    // The mode is settled on first need only; once it is no longer Unloaded, further calls change
    // nothing. The result is true either way.
    if (FRegistryMode == TRegistryMode::Unloaded)
        ResetRegistryMode();
    return true;
}

bool TWinRegistry::LocationHive(const std::wstring& Segment, HKEY& Hive)
{
    return StringToHiveEx(AnsiUpperCase(Segment), Hive);
}

void TWinRegistry::OperationFailed(const Exception&, TOperationKind)
{
    // Rethrows the exception being handled, so this may only be called from within a catch block,
    // as Guarded does; elsewhere the bare throw would end the program. When errors are silenced it
    // returns, and the caller supplies the failure value.
    if (!FSilenceErrors)
        throw;
}

void TWinRegistry::RenewRegistryObject()
{
    // Destroys the previous object along with its open key. Access and root key need no restoring,
    // since OpenLocation sets both before every opening.
    FRegistry = std::make_unique<TRegistry>();
}

TWinRegistry::TKeyPath TWinRegistry::ResolveLocation(const std::wstring& KeyLocation)
{
    // The added backslash lets a bare "HKCU" be split like a longer location.
    // "Computer\HKCU\Software\X" loses its first 9 characters, then "HKCU" is taken as the hive,
    // and "Software\X\" remains as the path.
    std::wstring path = WithTrailingBackslash(KeyLocation);
    if (path.compare(0, 9, L"Computer\\") == 0)
        path.erase(0, 9);
    HKEY hive = FDefaultHive;
    // Without FAutoHive, or when the first segment names no hive, the whole text is a path below
    // FDefaultHive.
    if (FAutoHive) {
        const size_t slash = path.find(L'\\');
        HKEY named;
        if (LocationHive(path.substr(0, slash), named)) {
            hive = named;
            path.erase(0, slash + 1);
        }
    }
    return {hive, path};
}

std::uint32_t TWinRegistry::AccessMask(TAccessKind Kind) const
{
    // The flags added below choose the 32-bit or 64-bit view of the registry. In any other mode
    // neither is set, and the system's default view for the process applies.
    std::uint32_t mask = Kind == TAccessKind::Read ? KEY_READ : Kind == TAccessKind::Write ? KEY_WRITE : KEY_ALL_ACCESS;
    if (FRegistryMode == TRegistryMode::Windows32)
        mask |= KEY_WOW64_32KEY;
    else if (FRegistryMode == TRegistryMode::Windows64)
        mask |= KEY_WOW64_64KEY;
    return mask;
}

bool TWinRegistry::OpenLocation(const std::wstring& KeyLocation, TAccessKind Kind, bool Parent,
                                std::wstring* LastSegment)
{
    const TKeyPath location = ResolveLocation(KeyLocation);
    FHive = location.Hive;
    std::wstring path = WithoutTrailingBackslashes(location.Path);
    // Creating, deleting and renaming work from the key above. For "HKCU\Software\X" this opens
    // "Software" and hands out "X"; for "HKCU\X" the path becomes empty and the hive itself is
    // opened; for "HKCU" alone the last segment is empty too.
    if (Parent) {
        const size_t slash = path.rfind(L'\\');
        if (LastSegment)
            *LastSegment = slash == std::wstring::npos ? path : path.substr(slash + 1);
        path = slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
    }
    // Access and root key take effect when a key is opened, so the old key is closed and both are
    // set before OpenKey.
    FRegistry->CloseKey();
    FRegistry->SetAccess(AccessMask(Kind));
    FRegistry->SetRootKey(FHive);
    // With false a missing key is not created but reported as a failure, which callers turn into
    // their own failure value.
    return FRegistry->OpenKey(path, false);
}

template <class T, class F> T TWinRegistry::Guarded(T Failure, TOperationKind Kind, F&& Body)
{
    BeginOperation();
    // Set up before the body runs, so the key is also closed when an exception of another kind
    // passes through uncaught.
    TKeyCloser closer{FRegistry.get()};
    try {
        return Body();
    } catch (const Exception& error) {
        // Closed here already, so that OperationFailed finds no key open, whether it rethrows or
        // returns. Failure is reached only when it returns.
        FRegistry->CloseKey();
        OperationFailed(error, Kind);
        return Failure;
    }
}

// ---- keys -------------------------------------------------------------------------------------

bool TWinRegistry::CreateKey(const std::wstring& KeyLocation)
{
    return Guarded(false, TOperationKind::Write, [&] {
        // Only the last segment is created, and the key above it must exist. The answer comes from
        // looking the key up afterwards.
        std::wstring last;
        if (!OpenLocation(KeyLocation, TAccessKind::Write, true, &last))
            return false;
        FRegistry->CreateKey(last);
        return FRegistry->KeyExists(last);
    });
}

bool TWinRegistry::DeleteKey(const std::wstring& KeyLocation)
{
    return Guarded(false, TOperationKind::Write, [&] {
        std::wstring last;
        // An empty last segment means the location named a hive and no key below it, which is
        // refused.
        if (!OpenLocation(KeyLocation, TAccessKind::Full, true, &last) || last.empty())
            return false;
        return FRegistry->DeleteKey(last);
    });
}

bool TWinRegistry::KeyExists(const std::wstring& KeyLocation)
{
    // Does not go through Guarded: an exception reaches the caller even when errors are silenced,
    // though the closer still closes the key.
    BeginOperation();
    TKeyCloser closer{FRegistry.get()};
    std::wstring last;
    if (!OpenLocation(KeyLocation, TAccessKind::Read, true, &last))
        return false;
    return FRegistry->KeyExists(last);
}

std::wstring TWinRegistry::CloneKey(const std::wstring& KeyLocation)
{
    return Guarded(std::wstring(), TOperationKind::Write, [&] {
        std::wstring last;
        if (!OpenLocation(KeyLocation, TAccessKind::Full, true, &last))
            return std::wstring();
        std::wstring name;
        // Tries "Tools(2)", "Tools(3)" and so on for a key "Tools", until a name is free under the
        // same parent.
        for (int n = 2;; ++n) {
            name = last + L"(" + std::to_wstring(n) + L")";
            if (!FRegistry->KeyExists(name))
                break;
        }
        // The name of a copy that was not made (a missing key, a part that could not be copied)
        // would send the caller to a key that is not the clone.
        if (!FRegistry->MoveKey(last, name, false))
            return std::wstring();
        return name;
    });
}

bool TWinRegistry::RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName)
{
    // The key moves within its parent, so NewName is a single segment and not a location. A change
    // of letter case alone moves nothing and only reports whether the key exists.
    return Guarded(false, TOperationKind::Rename, [&] {
        std::wstring last;
        if (!OpenLocation(KeyLocation, TAccessKind::Full, true, &last))
            return false;
        // A key that keeps its own name is renamed already.
        if (AnsiUpperCase(last) == AnsiUpperCase(NewName))
            return FRegistry->KeyExists(last);
        // A sibling of the new name that was there before stops the move; its existence alone says
        // nothing about the key being renamed.
        return FRegistry->MoveKey(last, NewName, true) && FRegistry->KeyExists(NewName);
    });
}

void TWinRegistry::CopyTree(TRegistry& SourceParent, const std::wstring& Key, const std::wstring& NewLocation,
                            std::uint32_t Access)
{
    // Each level opens its own pair of registry objects, so SourceParent stays on its key during
    // the recursion. Access is handed down unchanged, which keeps source and destination in the
    // same 32-bit or 64-bit view.
    TRegistry source(Access);
    source.SetRootKey(SourceParent.RootKey());
    // CurrentPath may be empty when the parent is the hive itself; joining then would put a stray
    // backslash in front of Key.
    const std::wstring parentPath = WithoutTrailingBackslashes(SourceParent.CurrentPath());
    const std::wstring sourcePath = parentPath.empty() ? Key : parentPath + L"\\" + Key;
    const bool sourceOpen = source.OpenKey(sourcePath, false);
    TRegistry destination(Access);
    destination.SetRootKey(SourceParent.RootKey());
    // True creates the destination when it is missing, whereas the source above must exist.
    destination.OpenKey(WithoutTrailingBackslashes(NewLocation), true);
    if (!sourceOpen)
        return;

    std::vector<std::wstring> names;
    source.GetValueNames(names);
    for (const std::wstring& name : names) {
        if (source.GetDataSize(name) < 0)
            continue;
        // Raw copying needs no separate case for each type of value.
        destination.WriteRawData(name, source.ReadRawData(name));
    }
    source.GetKeyNames(names);
    // Copying "Software\A" with a subkey "C" to "Software\B" recurses with the source "Software\A"
    // open, the key "C" and the new location "Software\B\C\".
    const std::wstring destinationPath = WithTrailingBackslash(destination.CurrentPath());
    for (const std::wstring& name : names)
        CopyTree(source, name, destinationPath + name + L"\\", Access);
}

bool TWinRegistry::MoveKey(const std::wstring& KeyLocation, const std::wstring& NewLocation, bool AlsoDelete)
{
    return Guarded(false, TOperationKind::Write, [&] {
        std::wstring last;
        if (!OpenLocation(KeyLocation, TAccessKind::Full, true, &last))
            return false;
        // Rebuilt from the opened parent, because the check below compares paths without a hive.
        // NewLocation is likewise a path below the hive of KeyLocation: it is not resolved, so a
        // hive name at its start would be taken for an ordinary key name.
        const std::wstring parentPath = WithoutTrailingBackslashes(FRegistry->CurrentPath());
        const std::wstring sourcePath = parentPath.empty() ? last : parentPath + L"\\" + last;
        // A copy into the key itself or below it would copy its own copy without end, and the
        // deletion afterwards would take the copy with the original.
        if (last.empty() || IsSameOrBelow(NewLocation, sourcePath))
            return false;
        // The deletion comes after the copy: if copying raises an exception, Guarded takes over
        // and the original is still there. FRegistry stays open on the parent throughout, which
        // lets DeleteKey use the bare last segment.
        CopyTree(*FRegistry, last, WithTrailingBackslash(NewLocation), FRegistry->Access());
        if (AlsoDelete)
            FRegistry->DeleteKey(last);
        return true;
    });
}

bool TWinRegistry::CopyKey(const std::wstring& KeyLocation, const std::wstring& NewLocation)
{
    return MoveKey(KeyLocation, NewLocation, false);
}

// ---- values -----------------------------------------------------------------------------------

bool TWinRegistry::DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return Guarded(false, TOperationKind::Write, [&] {
        // The short circuit matters: without an opened key, DeleteValue would have nothing to work
        // on.
        return OpenLocation(KeyLocation, TAccessKind::Write, false, nullptr) && FRegistry->DeleteValue(ValueName);
    });
}

bool TWinRegistry::GetValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return Guarded(false, TOperationKind::Read, [&] {
        return OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr) && FRegistry->ValueExists(ValueName);
    });
}

std::vector<std::wstring> TWinRegistry::GetValueNames(const std::wstring& KeyLocation)
{
    return Guarded(std::vector<std::wstring>(), TOperationKind::Read, [&] {
        std::vector<std::wstring> names;
        // A key that cannot be opened and a key without values both give an empty list; KeyExists
        // tells them apart.
        if (OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            FRegistry->GetValueNames(names);
        return names;
    });
}

std::vector<std::wstring> TWinRegistry::GetKeyNames(const std::wstring& KeyLocation)
{
    return Guarded(std::vector<std::wstring>(), TOperationKind::Read, [&] {
        std::vector<std::wstring> names;
        if (OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            FRegistry->GetKeyNames(names);
        return names;
    });
}

TRegDataType TWinRegistry::GetValueType(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return Guarded(TRegDataType::rdUnknown, TOperationKind::Read, [&] {
        // A key that cannot be opened is answered like a value of unknown type.
        if (!OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            return TRegDataType::rdUnknown;
        return FRegistry->GetDataType(ValueName);
    });
}

std::wstring TWinRegistry::GetValueAsStringEx(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return Guarded(std::wstring(), TOperationKind::Read, [&] {
        if (!OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            return std::wstring();
        // Leaves the conversion of all types to the class library, whereas GetValueAsString
        // chooses by type and treats binary data as an error.
        return FRegistry->GetDataAsString(ValueName, false);
    });
}

std::wstring TWinRegistry::GetValueAsString(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return Guarded(std::wstring(), TOperationKind::Read, [&] {
        if (!OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            return std::wstring();
        // A number is written in decimal, so a stored 42 gives "42". An unknown type is read as
        // text, leaving it to ReadString to decide what happens. Types not listed give an empty
        // string without an error.
        switch (FRegistry->GetDataType(ValueName)) {
        case TRegDataType::rdUnknown:
        case TRegDataType::rdString:
        case TRegDataType::rdExpandString:
            return FRegistry->ReadString(ValueName);
        case TRegDataType::rdInteger:
            return std::to_wstring(FRegistry->ReadInteger(ValueName));
        case TRegDataType::rdBinary:
            FRegistry->ReadString(ValueName); // raises: binary data is no text
            return std::wstring();
        default:
            return std::wstring();
        }
    });
}

// ---- typed reads ------------------------------------------------------------------------------

template <class T, class TRead>
T TWinRegistry::ReadTyped(const std::wstring& KeyLocation, const std::wstring& ValueName, T Failure, TRead Read)
{
    return Guarded(Failure, TOperationKind::Read, [&] {
        if (!OpenLocation(KeyLocation, TAccessKind::Read, false, nullptr))
            return Failure;
        // Read is a pointer to one of the registry object's reading methods. The conversion to T
        // gives both return statements the same type, which the lambda's deduced return type
        // requires.
        return T((FRegistry.get()->*Read)(ValueName));
    });
}

std::wstring TWinRegistry::GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, std::wstring(), &TRegistry::ReadString);
}

int TWinRegistry::GetIntValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    // A key that cannot be opened gives 0, just like a stored 0; GetValueExists tells the two
    // apart. The other typed reads have the same ambiguity with their own failure values.
    return ReadTyped(KeyLocation, ValueName, 0, &TRegistry::ReadInteger);
}

bool TWinRegistry::GetBooleanValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, false, &TRegistry::ReadBool);
}

double TWinRegistry::GetFloatValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, 0.0, &TRegistry::ReadFloat);
}

TDateTime TWinRegistry::GetDateTimeValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, TDateTime(0), &TRegistry::ReadDateTime);
}

TDate TWinRegistry::GetDateValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, TDate(0), &TRegistry::ReadDate);
}

TTime TWinRegistry::GetTimeValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, TTime(0), &TRegistry::ReadTime);
}

Currency TWinRegistry::GetCurrencyValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return ReadTyped(KeyLocation, ValueName, Currency{}, &TRegistry::ReadCurrency);
}

// ---- typed writes -----------------------------------------------------------------------------

template <class T, class TWrite>
void TWinRegistry::WriteTyped(const std::wstring& KeyLocation, const std::wstring& ItemName, const T& Value,
                              TWrite Write)
{
    // The key must already exist: if it cannot be opened, nothing is written and the caller is not
    // told. The true returned here only satisfies Guarded, which needs a result type, and is
    // discarded.
    Guarded(false, TOperationKind::Write, [&] {
        if (OpenLocation(KeyLocation, TAccessKind::Write, false, nullptr))
            (FRegistry.get()->*Write)(ItemName, Value);
        return true;
    });
}

void TWinRegistry::WriteStringValue(const std::wstring& KeyLocation, const std::wstring& ItemName,
                                    const std::wstring& Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteString);
}

void TWinRegistry::WriteIntValue(const std::wstring& KeyLocation, const std::wstring& ItemName, int Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteInteger);
}

void TWinRegistry::WriteBooleanValue(const std::wstring& KeyLocation, const std::wstring& ItemName, bool Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteBool);
}

void TWinRegistry::WriteFloatValue(const std::wstring& KeyLocation, const std::wstring& ItemName, double Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteFloat);
}

void TWinRegistry::WriteDateTimeValue(const std::wstring& KeyLocation, const std::wstring& ItemName, TDateTime Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteDateTime);
}

void TWinRegistry::WriteDate(const std::wstring& KeyLocation, const std::wstring& ItemName, TDate Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteDate);
}

void TWinRegistry::WriteTime(const std::wstring& KeyLocation, const std::wstring& ItemName, TTime Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteTime);
}

void TWinRegistry::WriteCurrency(const std::wstring& KeyLocation, const std::wstring& ItemName, Currency Value)
{
    WriteTyped(KeyLocation, ItemName, Value, &TRegistry::WriteCurrency);
}

void TWinRegistry::WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, const std::wstring& Value)
{
    WriteStringValue(KeyLocation, ItemName, Value);
}

void TWinRegistry::WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, const wchar_t* Value)
{
    // This overload keeps string literals from choosing the bool one, since a pointer converts to
    // bool more readily than to std::wstring. Value must not be null, because a std::wstring is
    // built from it.
    WriteStringValue(KeyLocation, ItemName, Value);
}

void TWinRegistry::WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, int Value)
{
    WriteIntValue(KeyLocation, ItemName, Value);
}

void TWinRegistry::WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, bool Value)
{
    // Without an overload of its own a bool would be promoted to int and stored through
    // WriteIntValue.
    WriteBooleanValue(KeyLocation, ItemName, Value);
}

void TWinRegistry::WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, double Value)
{
    WriteFloatValue(KeyLocation, ItemName, Value);
}

// ---- TQuickReg --------------------------------------------------------------------------------

bool TQuickReg::CreateKey(const std::wstring& KeyLocation)
{
    // The temporary object lives until the call is done, so no mode, hive or error setting carries
    // over from one TQuickReg call to the next.
    return TWinRegistry().CreateKey(KeyLocation);
}

bool TQuickReg::KeyExists(const std::wstring& KeyLocation)
{
    return TWinRegistry().KeyExists(KeyLocation);
}

bool TQuickReg::DeleteKey(const std::wstring& KeyLocation)
{
    return TWinRegistry().DeleteKey(KeyLocation);
}

bool TQuickReg::RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName)
{
    return TWinRegistry().RenameKey(KeyLocation, NewName);
}

std::wstring TQuickReg::GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return TWinRegistry().GetStringValue(KeyLocation, ValueName);
}

int TQuickReg::GetIntValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return TWinRegistry().GetIntValue(KeyLocation, ValueName);
}

bool TQuickReg::GetBoolValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    // Any number but 0 counts as true, which fits the 1 or 0 that WriteValue stores for a bool. A
    // key that cannot be opened reads as false.
    return GetIntValue(KeyLocation, ValueName) != 0;
}

bool TQuickReg::ValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return TWinRegistry().GetValueExists(KeyLocation, ValueName);
}

bool TQuickReg::DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return TWinRegistry().DeleteValue(KeyLocation, ValueName);
}

bool TQuickReg::WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, const std::wstring& AValue)
{
    TWinRegistry registry;
    registry.WriteStringValue(KeyLocation, ValueName, AValue);
    // The result says that the value exists after the write; it does not compare the content with
    // AValue.
    return registry.GetValueExists(KeyLocation, ValueName);
}

bool TQuickReg::WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, const wchar_t* AValue)
{
    // The explicit std::wstring selects the overload above; passing the pointer on would call this
    // one again without end.
    return WriteValue(KeyLocation, ValueName, std::wstring(AValue));
}

bool TQuickReg::WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, int AValue)
{
    TWinRegistry registry;
    registry.WriteIntValue(KeyLocation, ValueName, AValue);
    return registry.GetValueExists(KeyLocation, ValueName);
}

bool TQuickReg::WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, bool AValue)
{
    // The conditional yields an int and so selects the int overload; passing AValue itself would
    // recurse without end.
    return WriteValue(KeyLocation, ValueName, AValue ? 1 : 0);
}

} // namespace Tarn::Registry
