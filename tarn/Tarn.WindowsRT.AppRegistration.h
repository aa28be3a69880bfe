#pragma once
// An application's user-model identity as Windows learns it: a Start-menu shortcut that carries the
// identity, and a key under Software\Classes\AppUserModelId that gives it a name, an icon and a
// settings visibility. Registration and removal, for the current user or for all users.
//
// Every operation looks at the file system and the registry anew; nothing is cached. The shortcut
// operations use COM: the calling thread must have it initialised.

#include "Cl.Imaging.h"
#include "Cl.Sets.h"
#include "Tarn.WindowsRT.h"

#include <memory>
#include <string>

namespace Tarn::WindowsRT::AppRegistration {

enum class TRegistrationOption { StartMenu = 0, Registry = 1 };
using TRegistrationOptions = Cl::TSet<TRegistrationOption>;

class TAppRegistration {
public:
    TAppRegistration() = default;
    TAppRegistration(const TAppRegistration&) = delete;
    TAppRegistration& operator=(const TAppRegistration&) = delete;
    virtual ~TAppRegistration() = default;

    // Creates the parts named by RegistrationOptions in the scope (Global: all users).
    void RegisterApp(bool Global);
    // Removes the shortcut, the key and the default icon file of the scope, whatever the options.
    void UnRegisterApp(bool Global);
    // UnRegisterApp in every scope where the shortcut or the key exists.
    void UnRegisterAll();
    // Both the shortcut and the key exist in the scope.
    bool Registered(bool Global);
    bool RegisteredAny();

    // A new icon for the identity, or none.
    virtual std::unique_ptr<Cl::Imaging::TIcon> GetAppIcon();
    // The explicit name, or else the executable's file name.
    virtual std::wstring GetAppName();
    virtual std::wstring GetAppUserModelID();
    virtual std::wstring GetAppExecutable();
    virtual void SetAppName(const std::wstring& Value);
    virtual void SetAppUserModelID(const std::wstring& Value);
    virtual void SetAppExecutable(const std::wstring& Value);

    // The explicit icon location when set (or when no icon file is wanted); otherwise writes the
    // default icon file and returns its path, or empty when there is no icon to write.
    std::wstring GetAppIconPath();
    void SetAppIconPath(const std::wstring& Value) { FAppIconPath = Value; }

    TRegistrationOptions RegistrationOptions() const { return FRegOptions; }
    void SetRegistrationOptions(TRegistrationOptions Value) { FRegOptions = Value; }
    bool WantsAppIconPath() const { return FWantsAppIconPath; }
    void SetWantsAppIconPath(bool Value) { FWantsAppIconPath = Value; }
    const std::wstring& AppDescription() const { return FAppDescription; }
    void SetAppDescription(const std::wstring& Value) { FAppDescription = Value; }
    const std::wstring& AppLaunchArguments() const { return FAppLaunchArguments; }
    void SetAppLaunchArguments(const std::wstring& Value) { FAppLaunchArguments = Value; }
    TWinBoolean AppShowInSettings() const { return FAppShowInSettings; }
    void SetAppShowInSettings(TWinBoolean Value) { FAppShowInSettings = Value; }

    // Where the parts of a registration live.
    std::wstring RegistryKey(bool Global);
    std::wstring DefaultIconFile();

private:
    void WriteRegistryKey(bool Global);

    std::wstring FAppUserModelID;
    std::wstring FAppName;
    bool FWantsAppIconPath = true;
    std::wstring FAppIconPath;
    std::wstring FAppDescription;
    std::wstring FAppLaunchArguments;
    std::wstring FAppExecutable;
    TWinBoolean FAppShowInSettings = TWinBoolean::WinDefault;
    TRegistrationOptions FRegOptions{TRegistrationOption::StartMenu, TRegistrationOption::Registry};
};

// The running program itself: its path, the identity set for the process, its own icon.
class TCurrentAppRegistration : public TAppRegistration {
public:
    std::unique_ptr<Cl::Imaging::TIcon> GetAppIcon() override;
    std::wstring GetAppUserModelID() override;
    std::wstring GetAppExecutable() override;
    void SetAppUserModelID(const std::wstring& Value) override;

private:
    // The running program's path is not a setting.
    using TAppRegistration::SetAppExecutable;
};

// The running program's registration: created by InitializeAppRegistration at start-up and freed by
// FinalizeAppRegistration at shut-down; null outside that span.
extern TCurrentAppRegistration* CurrentApp;
void InitializeAppRegistration();
void FinalizeAppRegistration();

// The shortcut file of an application in the scope: the Start menu's Programs folder, the name made
// safe as a file name, ".lnk".
std::wstring GetStartMenuShortcutPath(const std::wstring& AppName, bool Global);
bool CreateStartMenuShortcut(const std::wstring& AppName, const std::wstring& AppUserModelID,
                             const std::wstring& Executable, const std::wstring& Description,
                             const std::wstring& Arguments, const std::wstring& IconPath, int IconIndex, bool Global);
// True when the shortcut is gone afterwards: deleted, or not there to begin with.
bool DeleteStartMenuShortcut(const std::wstring& AppName, bool Global);
// Saves a shortcut to Executable that carries the identity; false, with nothing saved, when any step
// fails.
bool CreateAppShortcut(const std::wstring& AppUserModelID, const std::wstring& Executable, const std::wstring& LinkFile,
                       const std::wstring& Description, const std::wstring& Arguments, const std::wstring& IconPath,
                       int IconIndex);

// Writes an icon as an .ico file (one 32-bit image). False when the icon cannot be read or the file
// cannot be written.
bool SaveIconToFile(HICON Icon, const std::wstring& FileName);

} // namespace Tarn::WindowsRT::AppRegistration
