#pragma once
// Registry access by one full-path key location, as the registry editor shows it:
// "HKEY_CURRENT_USER\Software\Vendor", "HKCU\Software\Vendor", "Computer\HKLM\SOFTWARE".
// Every operation opens its key, acts and closes it again; registry errors are swallowed (the
// operation gives its failure value) unless SilenceErrors is switched off.
//
// One TWinRegistry keeps the hive of the operation in progress: do not share one object between
// threads. TQuickReg needs no object at all.

#include "Cl.Registry.h"
#include "Cl.SysUtils.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Tarn::Registry {

using Cl::Registry::TDateTime;
using Cl::Registry::TRegDataType;
using TDate = TDateTime;
using TTime = TDateTime;

// The class library's fixed-point money value: the amount times 10 000, stored as its 8 bytes.
using Currency = Cl::Registry::TCurrency;

enum class TRegistryMode { Unloaded = 0, Windows32 = 1, Windows64 = 2, Automatic = 3 };

class TWinRegistry {
public:
    TWinRegistry();
    TWinRegistry(const TWinRegistry&) = delete;
    TWinRegistry& operator=(const TWinRegistry&) = delete;
    virtual ~TWinRegistry();

    // Keys. CreateKey, DeleteKey, KeyExists, CloneKey, RenameKey and MoveKey open the parent of the
    // location and act on its last segment.
    bool CreateKey(const std::wstring& KeyLocation);
    bool DeleteKey(const std::wstring& KeyLocation); // with all its subkeys
    bool KeyExists(const std::wstring& KeyLocation);
    // Copies the key to the first free sibling "Name(2)", "Name(3)"... and returns that name; empty
    // when no complete copy was made.
    std::wstring CloneKey(const std::wstring& KeyLocation);
    // Renames the key to NewName, a sibling name; true when the key is found under NewName afterwards.
    // A sibling that already has the name is left alone, and so is the key: false.
    bool RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName);
    // Copies the key with its values and subkeys to NewLocation, a path relative to the same hive
    // (no hive name is recognised in it), then deletes the original when AlsoDelete.
    bool MoveKey(const std::wstring& KeyLocation, const std::wstring& NewLocation, bool AlsoDelete);
    bool CopyKey(const std::wstring& KeyLocation, const std::wstring& NewLocation);

    // Values.
    bool DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    bool GetValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName);
    std::vector<std::wstring> GetValueNames(const std::wstring& KeyLocation);
    std::vector<std::wstring> GetKeyNames(const std::wstring& KeyLocation);
    TRegDataType GetValueType(const std::wstring& KeyLocation, const std::wstring& ValueName);
    // Any value as text, by the class library's conversion.
    std::wstring GetValueAsStringEx(const std::wstring& KeyLocation, const std::wstring& ValueName);
    // Strings as they are, integers in decimal, anything else empty.
    std::wstring GetValueAsString(const std::wstring& KeyLocation, const std::wstring& ValueName);

    // Typed reads: the value, or empty / 0 / false when it cannot be read.
    std::wstring GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    int GetIntValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    bool GetBooleanValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    double GetFloatValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    TDateTime GetDateTimeValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    TDate GetDateValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    TTime GetTimeValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    Currency GetCurrencyValue(const std::wstring& KeyLocation, const std::wstring& ValueName);

    // Typed writes into an existing key; a missing key is never created and nothing is written.
    void WriteStringValue(const std::wstring& KeyLocation, const std::wstring& ItemName, const std::wstring& Value);
    void WriteIntValue(const std::wstring& KeyLocation, const std::wstring& ItemName, int Value);
    void WriteBooleanValue(const std::wstring& KeyLocation, const std::wstring& ItemName, bool Value);
    void WriteFloatValue(const std::wstring& KeyLocation, const std::wstring& ItemName, double Value);
    void WriteDateTimeValue(const std::wstring& KeyLocation, const std::wstring& ItemName, TDateTime Value);
    void WriteDate(const std::wstring& KeyLocation, const std::wstring& ItemName, TDate Value);
    void WriteTime(const std::wstring& KeyLocation, const std::wstring& ItemName, TTime Value);
    void WriteCurrency(const std::wstring& KeyLocation, const std::wstring& ItemName, Currency Value);
    // By the type of Value. Dates and times are doubles here and are stored exactly as a float is.
    void WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, const std::wstring& Value);
    void WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, const wchar_t* Value);
    void WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, int Value);
    void WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, bool Value);
    void WriteValue(const std::wstring& KeyLocation, const std::wstring& ItemName, double Value);

    // Hive names: exact text, case included.
    static bool StringToHiveEx(const std::wstring& AString, HKEY& Hive);
    static HKEY StringToHive(const std::wstring& AString, HKEY Default);
    // The hive's full name, or "Unknown".
    static std::wstring HiveToString(HKEY Hive);

    void ResetRegistryMode() { FRegistryMode = TRegistryMode::Windows64; }
    bool WinModeLoaded();

    TRegistryMode RegistryMode() const { return FRegistryMode; }
    void SetRegistryMode(TRegistryMode Value) { FRegistryMode = Value; }
    bool SilenceErrors() const { return FSilenceErrors; }
    void SetSilenceErrors(bool Value) { FSilenceErrors = Value; }
    bool AutomaticHive() const { return FAutoHive; }
    void SetAutomaticHive(bool Value) { FAutoHive = Value; }
    HKEY DefaultHive() const { return FDefaultHive; }
    void SetDefaultHive(HKEY Value) { FDefaultHive = Value; }
    // Fixes the hive: locations are then always paths under it, whatever their first segment.
    HKEY ManualHive() const { return FDefaultHive; }
    void SetManualHive(HKEY Value)
    {
        FDefaultHive = Value;
        FAutoHive = false;
    }

    // The hive and the relative path (with a trailing backslash) a location stands for.
    struct TKeyPath {
        HKEY Hive;
        std::wstring Path;
    };
    TKeyPath ResolveLocation(const std::wstring& KeyLocation);

protected:
    // What an operation is doing when the class library raises; the framework's copy tells the user
    // by it.
    enum class TOperationKind { Read, Write, Rename };
    // Decides what a class-library error does: swallowed or raised again.
    virtual void OperationFailed(const Cl::SysUtils::Exception& Error, TOperationKind Kind);
    // Recognises a hive name in the first segment of a location.
    virtual bool LocationHive(const std::wstring& Segment, HKEY& Hive);
    // Called before every operation; the framework's copy starts each on a fresh registry object.
    virtual void BeginOperation() {}
    void RenewRegistryObject();

private:
    enum class TAccessKind { Read, Write, Full };
    std::uint32_t AccessMask(TAccessKind Kind) const;
    // Opens the key (or its parent) of a location on FRegistry; false when it cannot be opened.
    bool OpenLocation(const std::wstring& KeyLocation, TAccessKind Kind, bool Parent, std::wstring* LastSegment);
    template <class T, class F> T Guarded(T Failure, TOperationKind Kind, F&& Body);
    // One typed read or write of the class library's registry object on an opened key.
    template <class T, class TRead>
    T ReadTyped(const std::wstring& KeyLocation, const std::wstring& ValueName, T Failure, TRead Read);
    template <class T, class TWrite>
    void WriteTyped(const std::wstring& KeyLocation, const std::wstring& ItemName, const T& Value, TWrite Write);
    void CopyTree(Cl::Registry::TRegistry& SourceParent, const std::wstring& Key, const std::wstring& NewLocation,
                  std::uint32_t Access);

    std::unique_ptr<Cl::Registry::TRegistry> FRegistry;
    TRegistryMode FRegistryMode = TRegistryMode::Unloaded;
    HKEY FHive = HKEY_CURRENT_USER;
    HKEY FDefaultHive = HKEY_CURRENT_USER;
    bool FAutoHive = true;
    bool FSilenceErrors = true;
};

// One-call shortcuts, each on a TWinRegistry of its own in the default state.
class TQuickReg {
public:
    TQuickReg() = delete;
    static bool CreateKey(const std::wstring& KeyLocation);
    static bool KeyExists(const std::wstring& KeyLocation);
    static bool DeleteKey(const std::wstring& KeyLocation);
    static bool RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName);
    static std::wstring GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static int GetIntValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static bool GetBoolValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static bool ValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static bool DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    // Each write reports whether the value exists afterwards.
    static bool WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, const std::wstring& AValue);
    static bool WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, const wchar_t* AValue);
    static bool WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, int AValue);
    static bool WriteValue(const std::wstring& KeyLocation, const std::wstring& ValueName, bool AValue);
};

} // namespace Tarn::Registry
