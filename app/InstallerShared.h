#pragma once
// Unit InstallerShared (namespace App): where the application's uninstall record is and what it
// says about the installation.

#include "Tarn.Version.h"

#include <cstdint>
#include <string>

namespace App {

// As a request: where to look for the record. As a result: where it was looked for last.
enum class TInstallSupport : std::uint8_t { Both = 0, AllUser = 1, ThisUser = 2 };

struct TPreviousInstall {
    bool Exists = false;
    std::wstring InstallPath;
    TInstallSupport Kind = TInstallSupport::Both;
    Tarn::Version::TVersion Version;

    bool UserInstall() const { return Kind == TInstallSupport::ThisUser; }
};

// The uninstall record's key below its hive.
inline constexpr const wchar_t* UninstallRecordRoot = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// A per-user record wins over a machine-wide one. A "DisplayVersion" that is no version number is
// taken as 0.0.0.0: the uninstaller does not use the version, and a damaged value must not keep
// it from removing the application.
TPreviousInstall FindPreviousInstall(const std::wstring& AppName, TInstallSupport Support);
void GetUninstallRecordLocation(std::wstring& Key, std::wstring& Hive, const std::wstring& AppName, bool UserInstall);

} // namespace App
