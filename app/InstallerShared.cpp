/*
 * Finds an application's uninstall record in the registry and reads the install folder and version
 * from the key it probed last.
 */
#include "InstallerShared.h"

#include "Cl.SysUtils.h"
#include "Tarn.Registry.h"

namespace App {

TPreviousInstall FindPreviousInstall(const std::wstring& AppName, TInstallSupport Support)
{
    TPreviousInstall result;
    Tarn::Registry::TWinRegistry registry;
    std::wstring key;
    result.Exists = false;
    if (Support != TInstallSupport::AllUser) {
        key = L"HKEY_CURRENT_USER\\" + std::wstring(UninstallRecordRoot) + AppName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::ThisUser;
    }
    // With Both, the machine hive is tried only after a per-user miss, so Kind ends as AllUser
    // even when neither hive has the record.
    if (!result.Exists && Support != TInstallSupport::ThisUser) {
        key = L"HKEY_LOCAL_MACHINE\\" + std::wstring(UninstallRecordRoot) + AppName;
        result.Exists = registry.KeyExists(key);
        result.Kind = TInstallSupport::AllUser;
    }
    // key and Kind always describe the same hive, the last one probed, whether or not the record
    // was found there.
    if (registry.GetValueExists(key, L"InstallLocation"))
        result.InstallPath = registry.GetStringValue(key, L"InstallLocation");
    if (registry.GetValueExists(key, L"DisplayVersion")) {
        try {
            result.Version.Parse(registry.GetStringValue(key, L"DisplayVersion"));
        } catch (const Cl::SysUtils::EConvertError&) {
            result.Version.Clear();
        }
    }
    return result;
}

// Returns the hive apart from the key, whereas the lookup above joins them into one path.
void GetUninstallRecordLocation(std::wstring& Key, std::wstring& Hive, const std::wstring& AppName, bool UserInstall)
{
    Key = UninstallRecordRoot + AppName;
    Hive = UserInstall ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

} // namespace App
