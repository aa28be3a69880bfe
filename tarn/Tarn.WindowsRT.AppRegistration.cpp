/*
 * Registers a program with Windows by saving a Start-menu shortcut that carries its identity and
 * by writing a registry key named after that identity. TAppRegistration drives both steps through
 * its virtual getters, so TCurrentAppRegistration can answer with the running process's path,
 * identity and icon while the steps stay the same. The icon path comes first in each step:
 * GetAppIconPath may extract the executable's icon and have SaveIconToFile write it before the
 * path goes into the shortcut or the key. Removal derives the same shortcut path, key and icon
 * file again from the name and identity, so those must still be what they were at registration.
 * InitializeAppRegistration must run before CurrentApp is used.
 */
#include "Tarn.WindowsRT.AppRegistration.h"

#include "Cl.Files.h"
#include "Cl.SysUtils.h"
#include "Cl.System.h"
#include "Tarn.Files.h"
#include "Tarn.Registry.h"

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <propidl.h>
#include <propsys.h>
#include <shobjidl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace Tarn::WindowsRT::AppRegistration {

using Cl::Files::FileExists;
using Cl::Files::ForceDirectories;
using Cl::Handles::TComPtr;
using Cl::Imaging::TIcon;
using Cl::SysUtils::Exception;
using Cl::SysUtils::ExtractFileName;
using Cl::SysUtils::ExtractFilePath;
using Tarn::Files::ExpandPathVariables;
using Tarn::Files::ReplaceEnvironmentVariables;
using Tarn::Registry::TWinRegistry;

// Points at the object CurrentAppInstance owns; it must not be deleted through this pointer.
TCurrentAppRegistration* CurrentApp = nullptr;

namespace {

// PKEY_AppUserModel_ID, spelled out so that no property-system library is needed for one constant.
const PROPERTYKEY AppUserModelIdKey = {{0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}},
                                       5};

// Indexed by scope: 0 is the current user, 1 the whole machine. RegistryKey relies on this order.
const wchar_t* const ClassesKey[] = {L"HKEY_CURRENT_USER\\Software\\Classes\\AppUserModelId",
                                     L"HKEY_LOCAL_MACHINE\\Software\\Classes\\AppUserModelId"};

// Both branches return a path that ends in a backslash, because GetStartMenuShortcutPath appends
// the file name directly.
std::wstring StartMenuFolder(bool Global)
{
    if (Global)
        return ExpandPathVariables(L"%systemdrive%\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\");
    std::wstring folder = ExpandPathVariables(L"shell:Start Menu");
    // The empty test comes first because back() on an empty string is undefined.
    if (folder.empty() || folder.back() != L'\\')
        folder += L'\\';
    return folder + L"Programs\\";
}

// A bitmap's pixels at the given depth, bottom row first as an icon file stores them.
bool ReadBitmapPixels(HBITMAP bitmap, int width, int height, int bitCount, std::vector<std::uint8_t>& pixels)
{
    // For a 1-bit bitmap GetDIBits also writes a two-entry colour table right behind the header.
    // Without the room in Colors it would write past the structure.
    struct {
        BITMAPINFOHEADER Header;
        RGBQUAD Colors[2];
    } info{};
    info.Header.biSize = sizeof(BITMAPINFOHEADER);
    info.Header.biWidth = width;
    // A positive height asks for the bottom row first; a negative one would deliver the rows top
    // down and turn the saved icon over.
    info.Header.biHeight = height;
    info.Header.biPlanes = 1;
    info.Header.biBitCount = static_cast<WORD>(bitCount);
    info.Header.biCompression = BI_RGB;
    // Rows are padded to whole 4-byte units. A 1-bit row 48 pixels wide gives (48 + 31) / 32 = 2
    // units, so 8 bytes, although the pixels fill just 6.
    const int stride = ((width * bitCount + 31) / 32) * 4;
    pixels.assign(static_cast<size_t>(stride) * height, 0);
    HDC screen = GetDC(nullptr);
    const int lines =
        GetDIBits(screen, bitmap, 0, height, pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of rows copied, so a partial copy counts as failure too.
    return lines == height;
}

} // namespace

// Brings colour and monochrome icons to one form, 32-bit pixels plus a 1-bit mask, and assembles
// the whole file in memory. The target is opened last, so an icon that cannot be read leaves an
// existing file as it was.
bool SaveIconToFile(HICON Icon, const std::wstring& FileName)
{
    ICONINFO info{};
    if (!Icon || !GetIconInfo(Icon, &info))
        return false;
    // GetIconInfo hands over copies of both bitmaps, which the caller has to delete; the wrappers
    // take them before the first early return. A monochrome icon has no colour bitmap, and the
    // branches below turn on that.
    Cl::Handles::TGdiObject color(info.hbmColor), mask(info.hbmMask);
    BITMAP maskBitmap{};
    if (!mask || !GetObjectW(mask.Get(), sizeof(maskBitmap), &maskBitmap))
        return false;
    const int width = maskBitmap.bmWidth;
    // A monochrome icon keeps its image in the lower half of the mask.
    const int height = color ? maskBitmap.bmHeight : maskBitmap.bmHeight / 2;
    // The directory entry has one byte for each side, with 0 standing for 256, so larger sizes
    // cannot be expressed.
    if (width <= 0 || height <= 0 || width > 256 || height > 256)
        return false;

    std::vector<std::uint8_t> xorPixels, andPixels;
    if (color) {
        if (!ReadBitmapPixels(static_cast<HBITMAP>(color.Get()), width, height, 32, xorPixels) ||
            !ReadBitmapPixels(static_cast<HBITMAP>(mask.Get()), width, height, 1, andPixels))
            return false;
    } else {
        std::vector<std::uint8_t> both;
        if (!ReadBitmapPixels(static_cast<HBITMAP>(mask.Get()), width, height * 2, 1, both))
            return false;
        // The rows arrive bottom first, so the first half of the buffer is the lower half of the
        // bitmap, the image. For a 32 by 32 icon the bitmap has 64 rows of 4 bytes: bytes 0 to 127
        // are the image, 128 to 255 the mask.
        const size_t half = both.size() / 2;
        andPixels.assign(both.begin() + half, both.end()); // upper half: the AND mask
        std::vector<std::uint8_t> image(both.begin(), both.begin() + half);
        const int monoStride = ((width + 31) / 32) * 4;
        xorPixels.assign(static_cast<size_t>(width) * height * 4, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 with 0x80
                // >> 2 = 0x20.
                const bool set = image[y * monoStride + x / 8] & (0x80 >> (x % 8));
                // Sets blue, green and red and leaves the alpha byte at 0, so the pass below finds
                // no alpha and derives it from the mask.
                std::memset(&xorPixels[(static_cast<size_t>(y) * width + x) * 4], set ? 0xFF : 0x00, 3);
            }
    }
    // Without any alpha the image is opaque wherever the mask does not make it transparent.
    bool hasAlpha = false;
    // Starts at 3 because alpha is the last of a pixel's four bytes. A single non-zero value is
    // enough to keep the alpha channel as it is.
    for (size_t i = 3; i < xorPixels.size(); i += 4)
        hasAlpha = hasAlpha || xorPixels[i] != 0;
    if (!hasAlpha) {
        const int maskStride = ((width + 31) / 32) * 4;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool transparent = andPixels[y * maskStride + x / 8] & (0x80 >> (x % 8));
                xorPixels[(static_cast<size_t>(y) * width + x) * 4 + 3] = transparent ? 0 : 0xFF;
            }
    }

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    // The icon format counts the rows of both parts here, while the directory entry below holds
    // the plain height. A 32-pixel icon has 64 here and 32 there.
    header.biHeight = height * 2; // the image and its mask
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // For 32 by 32 pixels this is 40 + 4096 + 128 = 4264 bytes.
    const DWORD imageSize = static_cast<DWORD>(sizeof(header) + xorPixels.size() + andPixels.size());

    std::vector<std::uint8_t> file;
    // Writes the low byte first, as the format requires; put32 builds on it and writes the low
    // half first.
    auto put16 = [&](unsigned v) {
        file.push_back(static_cast<std::uint8_t>(v));
        file.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](DWORD v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    put16(0); // reserved
    put16(1); // icon
    put16(1); // one image
    // 256 does not fit into a byte; the format stores it as 0.
    file.push_back(static_cast<std::uint8_t>(width == 256 ? 0 : width));
    file.push_back(static_cast<std::uint8_t>(height == 256 ? 0 : height));
    file.push_back(0); // no palette
    file.push_back(0);
    put16(1);  // planes
    put16(32); // bits per pixel
    put32(imageSize);
    put32(6 + 16); // the image follows the directory
    const auto* headerBytes = reinterpret_cast<const std::uint8_t*>(&header);
    file.insert(file.end(), headerBytes, headerBytes + sizeof(header));
    file.insert(file.end(), xorPixels.begin(), xorPixels.end());
    file.insert(file.end(), andPixels.begin(), andPixels.end());

    Cl::Handles::TFileHandle out(
        CreateFileW(FileName.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out)
        return false;
    DWORD written = 0;
    // A short write is a failure even when WriteFile itself reports success.
    return WriteFile(out.Get(), file.data(), static_cast<DWORD>(file.size()), &written, nullptr) &&
           written == file.size();
}

std::wstring GetStartMenuShortcutPath(const std::wstring& AppName, bool Global)
{
    return StartMenuFolder(Global) + Tarn::Files::ValidateFileName(AppName) + L".lnk";
}

// The identity has to be in the link's property store and committed before Save, since Save writes
// the link as it stands at that moment.
bool CreateAppShortcut(const std::wstring& AppUserModelID, const std::wstring& Executable, const std::wstring& LinkFile,
                       const std::wstring& Description, const std::wstring& Arguments, const std::wstring& IconPath,
                       int IconIndex)
{
    TComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())))
        return false;
    link->SetArguments(Arguments.c_str());
    link->SetDescription(Description.c_str());
    link->SetPath(Executable.c_str());
    link->SetWorkingDirectory(ExtractFilePath(Executable).c_str());
    // Without a location the shell shows the icon of the shortcut's target.
    if (!IconPath.empty())
        link->SetIconLocation(IconPath.c_str(), IconIndex);

    const auto store = link.As<IPropertyStore>(IID_IPropertyStore);
    if (!store)
        return false;
    PROPVARIANT identity;
    PropVariantInit(&identity);
    // Counts the terminating null as well: an identity of 3 characters takes (3 + 1) * 2 = 8
    // bytes.
    const size_t bytes = (AppUserModelID.size() + 1) * sizeof(wchar_t);
    // PropVariantClear releases the string with CoTaskMemFree, so it must come from the matching
    // allocator.
    identity.pwszVal = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    if (!identity.pwszVal)
        return false;
    std::memcpy(identity.pwszVal, AppUserModelID.c_str(), bytes);
    // The type is set once the string is complete. Until then the variant counts as empty, so the
    // early return above has nothing to clear.
    identity.vt = VT_LPWSTR;
    const HRESULT set = store->SetValue(AppUserModelIdKey, identity);
    // Cleared before the result is tested, so that the string is released on failure as well.
    PropVariantClear(&identity);
    if (FAILED(set) || FAILED(store->Commit()))
        return false;

    const auto file = link.As<IPersistFile>(IID_IPersistFile);
    return file && SUCCEEDED(file->Save(LinkFile.c_str(), FALSE));
}

bool CreateStartMenuShortcut(const std::wstring& AppName, const std::wstring& AppUserModelID,
                             const std::wstring& Executable, const std::wstring& Description,
                             const std::wstring& Arguments, const std::wstring& IconPath, int IconIndex, bool Global)
{
    return CreateAppShortcut(AppUserModelID, Executable, GetStartMenuShortcutPath(AppName, Global), Description,
                             Arguments, IconPath, IconIndex);
}

bool DeleteStartMenuShortcut(const std::wstring& AppName, bool Global)
{
    const std::wstring path = GetStartMenuShortcutPath(AppName, Global);
    if (!FileExists(path))
        return true;
    return DeleteFileW(path.c_str()) != FALSE;
}

// ---- TAppRegistration -------------------------------------------------------------------------

std::wstring TAppRegistration::RegistryKey(bool Global)
{
    // Asks the virtual getter rather than the field, which for the running program would miss the
    // identity set on the process.
    return std::wstring(ClassesKey[Global ? 1 : 0]) + L"\\" + GetAppUserModelID();
}

std::wstring TAppRegistration::DefaultIconFile()
{
    const std::wstring folder =
        ReplaceEnvironmentVariables(L"%localappdata%") + L"\\Microsoft\\Windows\\Notifications\\ActionCenter";
    // Asking for the path also creates the folder. If that fails, saving the icon fails later and
    // GetAppIconPath returns an empty path.
    ForceDirectories(folder);
    return folder + L"\\" + GetAppUserModelID() + L".ico";
}

std::unique_ptr<TIcon> TAppRegistration::GetAppIcon()
{
    const std::wstring executable = GetAppExecutable();
    if (!FileExists(executable))
        return nullptr;
    auto icon = std::make_unique<TIcon>();
    try {
        Tarn::Files::GetFileIcon(executable, *icon);
    } catch (const Exception&) {
        // A file whose icon cannot be read is treated like one without an icon, so registration
        // goes on without it.
        return nullptr;
    }
    return icon;
}

std::wstring TAppRegistration::GetAppName()
{
    if (!FAppName.empty())
        return FAppName;
    // For C:\Apps\Demo.exe the name becomes Demo.exe, with the extension kept.
    return ExtractFileName(GetAppExecutable());
}

std::wstring TAppRegistration::GetAppUserModelID()
{
    return FAppUserModelID;
}

std::wstring TAppRegistration::GetAppExecutable()
{
    return FAppExecutable;
}

void TAppRegistration::SetAppName(const std::wstring& Value)
{
    FAppName = Value;
}

void TAppRegistration::SetAppUserModelID(const std::wstring& Value)
{
    FAppUserModelID = Value;
}

void TAppRegistration::SetAppExecutable(const std::wstring& Value)
{
    FAppExecutable = Value;
}

std::wstring TAppRegistration::GetAppIconPath()
{
    // An explicit location is returned unchecked. When no icon is wanted and none is set, this
    // returns the empty string and no file is written.
    if (!FAppIconPath.empty() || !FWantsAppIconPath)
        return FAppIconPath;
    const std::wstring path = DefaultIconFile();
    const std::unique_ptr<TIcon> icon = GetAppIcon();
    // Without an icon there is simply no icon file: not a failure of the registration.
    if (!icon || !SaveIconToFile(icon->Handle(), path))
        return {};
    return path;
}

// The shortcut comes first, and its failure throws before the registry is touched. With both
// options set and no explicit icon path, the default icon file is written twice, once for each
// part.
void TAppRegistration::RegisterApp(bool Global)
{
    const std::wstring identity = GetAppUserModelID();
    if (identity.empty())
        throw Exception(L"App User Model ID is empty.");
    if (FRegOptions.Contains(TRegistrationOption::StartMenu)) {
        std::wstring iconPath;
        int iconIndex = 0;
        Tarn::Files::ParseIconLocation(GetAppIconPath(), iconPath, iconIndex);
        if (!CreateStartMenuShortcut(GetAppName(), identity, GetAppExecutable(), FAppDescription, FAppLaunchArguments,
                                     iconPath, iconIndex, Global))
            throw Exception(L"Failed to register application in start menu.");
    }
    if (FRegOptions.Contains(TRegistrationOption::Registry))
        WriteRegistryKey(Global);
}

void TAppRegistration::WriteRegistryKey(bool Global)
{
    TWinRegistry registry;
    const std::wstring key = RegistryKey(Global);
    // A fresh profile may lack AppUserModelId (or even Software\Classes), and a key is only ever
    // created under an existing parent: make the missing ones first, top down.
    for (size_t slash = key.find(L'\\'); slash != std::wstring::npos; slash = key.find(L'\\', slash + 1)) {
        // For an identity Demo the prefixes are HKEY_CURRENT_USER, then that with \Software,
        // \Software\Classes and \Software\Classes\AppUserModelId. The first has no backslash and
        // is skipped, being a root that cannot be created; the full key is left to the step after
        // the loop.
        const std::wstring ancestor = key.substr(0, slash);
        if (ancestor.find(L'\\') != std::wstring::npos && !registry.KeyExists(ancestor))
            registry.CreateKey(ancestor);
    }
    if (!registry.KeyExists(key) && !registry.CreateKey(key))
        throw Exception(L"Could not create registry class.");
    registry.WriteStringValue(key, L"DisplayName", GetAppName());
    const std::wstring iconPath = FWantsAppIconPath ? GetAppIconPath() : std::wstring();
    // A value left by an earlier registration is deleted when there is no icon file now, so the
    // key does not keep pointing to an old icon.
    if (FWantsAppIconPath && FileExists(iconPath))
        registry.WriteStringValue(key, L"IconUri", iconPath);
    else
        registry.DeleteValue(key, L"IconUri");
    // The enumeration numbers false as 1 and true as 2, so it is mapped to 0 and 1 rather than
    // stored directly. WinDefault writes nothing.
    if (FAppShowInSettings != TWinBoolean::WinDefault)
        registry.WriteIntValue(key, L"ShowInSettings", FAppShowInSettings == TWinBoolean::WinTrue ? 1 : 0);
}

// Parts that do not exist are passed over, so a half-finished or repeated removal succeeds. The
// shortcut is found by the application's name, which must therefore be the one used at
// registration.
void TAppRegistration::UnRegisterApp(bool Global)
{
    if (GetAppUserModelID().empty())
        throw Exception(L"App User Model ID is empty.");
    if (!DeleteStartMenuShortcut(GetAppName(), Global))
        throw Exception(L"Failed to unregister application in start menu.");
    TWinRegistry registry;
    const std::wstring key = RegistryKey(Global);
    if (registry.KeyExists(key) && !registry.DeleteKey(key))
        throw Exception(L"Could not delete registry class.");
    // Just the default icon file is deleted; a file named through SetAppIconPath is left alone.
    // Failure to delete it is not reported.
    const std::wstring icon = DefaultIconFile();
    if (FileExists(icon))
        DeleteFileW(icon.c_str());
}

void TAppRegistration::UnRegisterAll()
{
    for (const bool global : {false, true}) {
        TWinRegistry registry;
        // One remaining part is enough here, whereas Registered asks for both, so incomplete
        // registrations are removed too. An exception for the current user ends the loop before
        // the machine scope is tried.
        if (FileExists(GetStartMenuShortcutPath(GetAppName(), global)) || registry.KeyExists(RegistryKey(global)))
            UnRegisterApp(global);
    }
}

bool TAppRegistration::Registered(bool Global)
{
    TWinRegistry registry;
    return FileExists(GetStartMenuShortcutPath(GetAppName(), Global)) && registry.KeyExists(RegistryKey(Global));
}

bool TAppRegistration::RegisteredAny()
{
    return Registered(false) || Registered(true);
}

// ---- TCurrentAppRegistration ------------------------------------------------------------------

namespace {

BOOL CALLBACK TakeFirstIconGroup(HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found)
{
    // The resource name may be a string or a number packed into the pointer, so it is handed to
    // LoadImageW without being read here.
    auto* result = reinterpret_cast<HICON*>(found);
    *result = static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    return *result == nullptr; // stop at the first icon that loads
}

} // namespace

std::unique_ptr<TIcon> TCurrentAppRegistration::GetAppIcon()
{
    HICON handle = nullptr;
    // The return value is ignored on purpose: stopping the enumeration early makes it report false
    // even though an icon was found. The handle tells the outcome.
    EnumResourceNamesW(GetModuleHandleW(nullptr), RT_GROUP_ICON, TakeFirstIconGroup,
                       reinterpret_cast<LONG_PTR>(&handle));
    // The qualified call runs the base version, which takes the icon from the executable file
    // instead of the loaded module's resources.
    if (!handle)
        return TAppRegistration::GetAppIcon();
    auto icon = std::make_unique<TIcon>();
    icon->SetHandle(handle);
    return icon;
}

std::wstring TCurrentAppRegistration::GetAppUserModelID()
{
    PWSTR identity = nullptr;
    std::wstring result;
    if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&identity)) && identity)
        result = identity;
    // The string was allocated for the caller, who must free it; null is allowed here.
    CoTaskMemFree(identity);
    // A process without an explicit identity is known by its file name, such as Demo.exe, which
    // lets RegisterApp pass its check for an empty identity.
    if (result.empty())
        result = ExtractFileName(GetAppExecutable());
    return result;
}

std::wstring TCurrentAppRegistration::GetAppExecutable()
{
    return Cl::System::GetModuleName();
}

void TCurrentAppRegistration::SetAppUserModelID(const std::wstring& Value)
{
    // The identity is kept by the process, not in FAppUserModelID, and GetAppUserModelID reads it
    // back from there.
    SetCurrentProcessExplicitAppUserModelID(Value.c_str());
}

namespace {

std::unique_ptr<TCurrentAppRegistration> CurrentAppInstance;

} // namespace

void InitializeAppRegistration()
{
    // A repeated call keeps the existing object and its settings, and pointers to it stay valid.
    if (!CurrentAppInstance)
        CurrentAppInstance = std::make_unique<TCurrentAppRegistration>();
    CurrentApp = CurrentAppInstance.get();
}

void FinalizeAppRegistration()
{
    // Cleared before the object is destroyed, so CurrentApp does not refer to a dead object.
    CurrentApp = nullptr;
    CurrentAppInstance.reset();
}

} // namespace Tarn::WindowsRT::AppRegistration
