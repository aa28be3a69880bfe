/*
 * Translates between registry hive names and handles through one table, and turns a failed
 * registry operation into a fixed message for a replaceable notifier. The notifier is shared by
 * the whole process, so reading and replacing it both take one mutex. The static shortcuts each
 * work on a temporary FXRegistry, so no object state passes from one call to the next.
 */
#include "Lumo.Registry.h"

#include <windows.h>

#include <mutex>
#include <utility>

namespace Lumo::Registry {

namespace {

struct THiveName {
    HKEY Hive;
    const wchar_t* Name;
};

const THiveName HiveNames[] = {
    {HKEY_CLASSES_ROOT, L"HKEY_CLASSES_ROOT"},     {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
    {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},   {HKEY_USERS, L"HKEY_USERS"},
    {HKEY_CURRENT_CONFIG, L"HKEY_CURRENT_CONFIG"},
};

void ShowRegistryError(const std::wstring& Text)
{
    // Without an owner window the box is centred on the screen.
    MessageBoxW(nullptr, Text.c_str(), nullptr, MB_OK | MB_ICONERROR | MB_TASKMODAL);
}

std::mutex NotifierLock;
// The slot is a local static, so it is ready even for a caller that runs during static
// initialisation. Hold NotifierLock for as long as the returned reference is in use.
TRegistryErrorNotifier& CurrentNotifier()
{
    static TRegistryErrorNotifier notifier = ShowRegistryError;
    return notifier;
}

} // namespace

TRegistryErrorNotifier SetRegistryErrorNotifier(TRegistryErrorNotifier Notifier)
{
    std::lock_guard guard(NotifierLock);
    // Calling an empty std::function throws, so the slot is never left empty.
    if (!Notifier)
        Notifier = ShowRegistryError;
    return std::exchange(CurrentNotifier(), std::move(Notifier));
}

bool FXRegistry::StringToHiveEx(const std::wstring& AString, HKEY& Hive)
{
    for (const THiveName& entry : HiveNames)
        if (AString == entry.Name) {
            Hive = entry.Hive;
            return true;
        }
    return false;
}

HKEY FXRegistry::StringToHive(const std::wstring& AString, HKEY Default)
{
    HKEY hive = Default;
    // StringToHiveEx writes to hive only on a match, so a name outside the table, such as HKCU,
    // leaves Default in place.
    StringToHiveEx(AString, hive);
    return hive;
}

std::wstring FXRegistry::HiveToString(HKEY Hive)
{
    for (const THiveName& entry : HiveNames)
        if (entry.Hive == Hive)
            return entry.Name;
    return L"Unknown";
}

bool FXRegistry::LocationHive(const std::wstring& Segment, HKEY& Hive)
{
    return StringToHiveEx(Segment, Hive);
}

void FXRegistry::OperationFailed(const Cl::SysUtils::Exception&, TOperationKind Kind)
{
    std::wstring text;
    switch (Kind) {
    case TOperationKind::Read:
        text = L"Windows Registry Error: Cannot read from the Windows Registry";
        break;
    case TOperationKind::Rename:
        text = L"Windows Registry Error: The specified key does not exist";
        break;
    case TOperationKind::Write:
        text = L"Windows Registry Error: Access Denied";
        break;
    }
    TRegistryErrorNotifier notifier;
    {
        // The notifier is copied under the lock and called after its release. A message box may
        // stay open for long, and a notifier that itself calls SetRegistryErrorNotifier would
        // otherwise deadlock.
        std::lock_guard guard(NotifierLock);
        notifier = CurrentNotifier();
    }
    notifier(text);
}

bool FXQuickReg::CreateKey(const std::wstring& KeyLocation)
{
    return FXRegistry().CreateKey(KeyLocation);
}

bool FXQuickReg::KeyExists(const std::wstring& KeyLocation)
{
    return FXRegistry().KeyExists(KeyLocation);
}

bool FXQuickReg::DeleteKey(const std::wstring& KeyLocation)
{
    return FXRegistry().DeleteKey(KeyLocation);
}

bool FXQuickReg::RenameKey(const std::wstring& KeyLocation, const std::wstring& NewName)
{
    return FXRegistry().RenameKey(KeyLocation, NewName);
}

std::wstring FXQuickReg::GetStringValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return FXRegistry().GetStringValue(KeyLocation, ValueName);
}

bool FXQuickReg::GetValueExists(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return FXRegistry().GetValueExists(KeyLocation, ValueName);
}

bool FXQuickReg::DeleteValue(const std::wstring& KeyLocation, const std::wstring& ValueName)
{
    return FXRegistry().DeleteValue(KeyLocation, ValueName);
}

} // namespace Lumo::Registry
