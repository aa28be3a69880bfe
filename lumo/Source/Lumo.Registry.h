#pragma once
// The framework's registry access: the utility library's full-path locations, except that only the
// five common hive names are recognised (in exact case), every operation starts on a fresh registry
// object, and a registry error is told to the user in a message box instead of being raised or
// silenced.

#include "Tarn.Registry.h"

#include <functional>
#include <string>

namespace Lumo::Registry {

using Tarn::Registry::TRegistryMode;

enum class TRegistryError { reNone, reAccessDenied, reKeyNoExist, reReadError };

class FXRegistry : public Tarn::Registry::TWinRegistry {
public:
    FXRegistry() = default;

    void SetNewRegistryMode(TRegistryMode AMode) { SetRegistryMode(AMode); }

    // Only HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS and
    // HKEY_CURRENT_CONFIG, in exact case.
    static bool StringToHiveEx(const std::wstring& AString, HKEY& Hive);
    static HKEY StringToHive(const std::wstring& AString, HKEY Default);
    static std::wstring HiveToString(HKEY Hive);

    // Kept for callers that set or read them; the message box is shown either way and LastError
    // stays reNone.
    bool ErrorMessage = true;
    TRegistryError LastError = TRegistryError::reNone;

protected:
    void OperationFailed(const Cl::SysUtils::Exception& Error, TOperationKind Kind) override;
    bool LocationHive(const std::wstring& Segment, HKEY& Hive) override;
    void BeginOperation() override { RenewRegistryObject(); }
};

// One-call shortcuts, each on an FXRegistry of its own.
class FXQuickReg {
public:
    FXQuickReg() = delete;
    static bool CreateKey(const std::wstring& KeyLocation);
    static bool KeyExists(const std::wstring& KeyLocation);
    static bool DeleteKey(const std::wstring& KeyLocation);
    static bool RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName);
    static std::wstring GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static bool GetValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName);
    static bool DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName);
};

// How a registry error reaches the user. The default is a message box centred on the screen; tests
// put a recorder in its place, since a modal box would wait for ever.
using TRegistryErrorNotifier = std::function<void(const std::wstring& Text)>;
// Installs Notifier (an empty one restores the message box) and returns the one it replaces.
TRegistryErrorNotifier SetRegistryErrorNotifier(TRegistryErrorNotifier Notifier);

} // namespace Lumo::Registry
