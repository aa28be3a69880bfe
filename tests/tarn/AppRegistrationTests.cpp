// Registration and removal of an application identity: Start-menu shortcut, AppUserModelId key and
// icon file, in both scopes. Each case registers an identity and a name of its own.
#include "Scratch.h"
#include "Tarn.Registry.h"
#include "Tarn.WindowsRT.AppRegistration.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

using namespace Tarn::WindowsRT;
using namespace Tarn::WindowsRT::AppRegistration;
using Cl::Handles::TComPtr;
using Cl::Handles::TComScope;
using Tarn::Registry::TQuickReg;

namespace {

// Widens byte by byte, which is right for ASCII text such as the test names passed here.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + std::strlen(text));
}

// A folder of that name does not count as a file.
bool FileExists(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring SystemFile(const wchar_t* name)
{
    wchar_t folder[MAX_PATH];
    const UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // The system folder comes back without a trailing backslash, hence the separator.
    return std::wstring(folder, length) + L"\\" + name;
}

// What a saved shortcut holds, read back through the shell.
struct TLinkContents {
    bool Loaded = false;
    std::wstring Path, Arguments, Description, WorkingFolder, IconPath;
    // Starts at -1 so that an icon location that was not read differs from index 0, the first
    // icon.
    int IconIndex = -1;
};

// Needs COM initialised on the calling thread. Loaded stays false when the shell object cannot be
// made or the file cannot be loaded; after that, a getter that fails just leaves its own field at
// the default.
TLinkContents ReadLink(const std::wstring& file)
{
    TLinkContents contents;
    TComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.ReceiveVoid())))
        return contents;
    const auto persist = link.As<IPersistFile>(IID_IPersistFile);
    if (!persist || FAILED(persist->Load(file.c_str(), STGM_READ)))
        return contents;
    contents.Loaded = true;
    wchar_t buffer[1024];
    // SLGP_RAWPATH returns the path as stored, with environment variables left unexpanded.
    if (SUCCEEDED(link->GetPath(buffer, 1024, nullptr, SLGP_RAWPATH)))
        contents.Path = buffer;
    if (SUCCEEDED(link->GetArguments(buffer, 1024)))
        contents.Arguments = buffer;
    if (SUCCEEDED(link->GetDescription(buffer, 1024)))
        contents.Description = buffer;
    if (SUCCEEDED(link->GetWorkingDirectory(buffer, 1024)))
        contents.WorkingFolder = buffer;
    int index = -1;
    if (SUCCEEDED(link->GetIconLocation(buffer, 1024, &index))) {
        contents.IconPath = buffer;
        contents.IconIndex = index;
    }
    return contents;
}

// Gives each test an identity and a name made from the test's own name, so
// UnRegisterRemovesEveryPart works on "UninstallerTests.UnRegisterRemovesEveryPart". Leftovers are
// removed before and after the test body, as a run that was killed never reaches TearDown.
class AppRegistrationFixture : public testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        Suffix = Widen(info->name());
        Identity = L"UninstallerTests." + Suffix;
        Name = L"Uninstaller Test " + Suffix;
        Executable = SystemFile(L"notepad.exe");
        Registration.SetAppUserModelID(Identity);
        Registration.SetAppName(Name);
        Registration.SetAppExecutable(Executable);
        // Comes after Identity and Name are set, because the key and the shortcut paths to delete
        // are built from them.
        CleanUp();
    }
    void TearDown() override { CleanUp(); }

    // Deletes the parts directly instead of calling UnRegisterAll, so a test whose unregistering
    // fails still leaves little behind. Results are ignored, since usually some parts do not
    // exist. Name is read at the time of the call: a test that renames the application must change
    // this member as well, or its shortcut stays.
    void CleanUp()
    {
        for (const bool global : {false, true}) {
            DeleteFileW(GetStartMenuShortcutPath(Name, global).c_str());
            TQuickReg::DeleteKey(Key(global));
        }
        DeleteFileW(Registration.DefaultIconFile().c_str());
    }
    std::wstring Key(bool global) const
    {
        return std::wstring(global ? L"HKEY_LOCAL_MACHINE" : L"HKEY_CURRENT_USER") +
               L"\\Software\\Classes\\AppUserModelId\\" + Identity;
    }
    // Spells out the expected location on its own instead of asking
    // Registration.DefaultIconFile(), so the tests can check where the icon really goes.
    std::wstring IconFile() const
    {
        return Scratch::KnownFolder(FOLDERID_LocalAppData) + L"\\Microsoft\\Windows\\Notifications\\ActionCenter\\" +
               Identity + L".ico";
    }

    // Stands before Registration because members are built in this order and destroyed in reverse:
    // the scope outlasts the registration object.
    TComScope Com;
    std::wstring Suffix, Identity, Name, Executable;
    TAppRegistration Registration;
};

} // namespace

TEST_F(AppRegistrationFixture, RegisterForTheUserCreatesShortcutKeyAndIcon)
{
    Registration.SetAppDescription(L"A test application");
    Registration.SetAppLaunchArguments(L"--from-start-menu");
    Registration.RegisterApp(false);

    const std::wstring shortcut = Scratch::KnownFolder(FOLDERID_Programs) + L"\\" + Name + L".lnk";
    EXPECT_EQ(GetStartMenuShortcutPath(Name, false), shortcut);
    ASSERT_TRUE(FileExists(shortcut));
    const TLinkContents link = ReadLink(shortcut);
    ASSERT_TRUE(link.Loaded);
    EXPECT_EQ(link.Path, Executable);
    EXPECT_EQ(link.Arguments, L"--from-start-menu");
    EXPECT_EQ(link.Description, L"A test application");
    // The comparison holds only if the working folder is stored with its trailing backslash.
    EXPECT_EQ(link.WorkingFolder + L"notepad.exe", Executable);
    EXPECT_EQ(link.IconPath, IconFile());
    EXPECT_EQ(link.IconIndex, 0);

    // The icon file is a real icon.
    ASSERT_TRUE(FileExists(IconFile()));
    // Zero width and height without LR_DEFAULTSIZE load the icon at the size the file holds.
    HICON icon = static_cast<HICON>(LoadImageW(nullptr, IconFile().c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    EXPECT_NE(icon, nullptr);
    if (icon)
        DestroyIcon(icon);

    EXPECT_EQ(TQuickReg::GetStringValue(Key(false), L"DisplayName"), Name);
    EXPECT_EQ(TQuickReg::GetStringValue(Key(false), L"IconUri"), IconFile());
    // No setting was given for ShowInSettings, so registering must not write the value.
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), L"ShowInSettings"));
    EXPECT_TRUE(Registration.Registered(false));
    EXPECT_FALSE(Registration.Registered(true));
    EXPECT_TRUE(Registration.RegisteredAny());
}

TEST_F(AppRegistrationFixture, UnRegisterRemovesEveryPart)
{
    // The icon needs no separate check beforehand: the test above establishes that the same kind
    // of registration creates it.
    Registration.RegisterApp(false);
    ASSERT_TRUE(Registration.Registered(false));
    Registration.UnRegisterApp(false);
    EXPECT_FALSE(FileExists(GetStartMenuShortcutPath(Name, false)));
    EXPECT_FALSE(TQuickReg::KeyExists(Key(false)));
    EXPECT_FALSE(FileExists(IconFile()));
    EXPECT_FALSE(Registration.RegisteredAny());
}

TEST_F(AppRegistrationFixture, UnRegisterWithoutRegistrationStillDeletesTheIconFile)
{
    const std::wstring icon = Registration.DefaultIconFile();
    // An empty file is enough, as it is only to be deleted. The handle must be closed before
    // unregistering, because share mode 0 would block the deletion.
    HANDLE file = CreateFileW(icon.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_NO_THROW(Registration.UnRegisterApp(false));
    // The second call finds neither shortcut, key nor icon file, and must not raise either.
    EXPECT_NO_THROW(Registration.UnRegisterApp(true));
    EXPECT_FALSE(FileExists(icon));
}

// Checks both directions: the machine-wide parts appear, and the current user's scope stays
// unregistered. Writing the common Start menu and HKEY_LOCAL_MACHINE needs administrator rights.
TEST_F(AppRegistrationFixture, RegisterForAllUsers)
{
    Registration.RegisterApp(true);
    const std::wstring shortcut = Scratch::KnownFolder(FOLDERID_CommonPrograms) + L"\\" + Name + L".lnk";
    EXPECT_EQ(GetStartMenuShortcutPath(Name, true), shortcut);
    EXPECT_TRUE(FileExists(shortcut));
    EXPECT_EQ(TQuickReg::GetStringValue(Key(true), L"DisplayName"), Name);
    EXPECT_TRUE(Registration.Registered(true));
    EXPECT_FALSE(Registration.Registered(false));
    EXPECT_FALSE(FileExists(GetStartMenuShortcutPath(Name, false)));

    Registration.UnRegisterAll();
    EXPECT_FALSE(FileExists(shortcut));
    EXPECT_FALSE(TQuickReg::KeyExists(Key(true)));
}

TEST_F(AppRegistrationFixture, ShowInSettingsFollowsTheSetting)
{
    struct {
        TWinBoolean Setting;
        int Before; // -1: no value before
        int After;  // -1: no value after
    } cases[] = {
        {TWinBoolean::WinTrue, -1, 1},     {TWinBoolean::WinFalse, 1, 0},
        {TWinBoolean::WinDefault, -1, -1}, {TWinBoolean::WinDefault, 1, 1}, // an existing value is left alone
        {TWinBoolean::WinDefault, 0, 0},
    };
    for (const auto& c : cases) {
        // The previous case left its key behind, so each case starts by deleting it. For
        // {WinFalse, 1, 0} the key is made anew with ShowInSettings 1, and registering must turn
        // that into 0.
        TQuickReg::DeleteKey(Key(false));
        if (c.Before >= 0) {
            // The key has to exist before the starting value is written, as registering has not
            // created it yet.
            Tarn::Registry::TWinRegistry().CreateKey(Key(false));
            ASSERT_TRUE(TQuickReg::WriteValue(Key(false), L"ShowInSettings", c.Before));
        }
        Registration.SetAppShowInSettings(c.Setting);
        Registration.RegisterApp(false);
        if (c.After < 0)
            EXPECT_FALSE(TQuickReg::ValueExists(Key(false), L"ShowInSettings")) << int(c.Setting);
        else
            EXPECT_EQ(TQuickReg::GetIntValue(Key(false), L"ShowInSettings"), c.After) << int(c.Setting);
    }
}

TEST_F(AppRegistrationFixture, EmptyIdentityIsRefused)
{
    // Only the registration object loses its identity. The fixture's Identity stays, because with
    // an empty one Key() would name the AppUserModelId parent that all applications share, and
    // CleanUp would delete that.
    Registration.SetAppUserModelID(L"");
    for (const bool global : {false, true}) {
        // A try block instead of EXPECT_THROW lets the message be compared. ADD_FAILURE records
        // the failure and carries on, so the loop still covers the other scope.
        try {
            Registration.RegisterApp(global);
            ADD_FAILURE() << "RegisterApp accepted an empty identity";
        } catch (const Cl::SysUtils::Exception& e) {
            EXPECT_EQ(e.Message(), L"App User Model ID is empty.");
        }
        try {
            Registration.UnRegisterApp(global);
            ADD_FAILURE() << "UnRegisterApp accepted an empty identity";
        } catch (const Cl::SysUtils::Exception& e) {
            EXPECT_EQ(e.Message(), L"App User Model ID is empty.");
        }
    }
    // The refusal must come before the shortcut is written, not halfway through.
    EXPECT_FALSE(FileExists(GetStartMenuShortcutPath(Name, false)));
}

TEST_F(AppRegistrationFixture, NameWithForbiddenCharactersGivesASafeFileName)
{
    // The colon and the question mark each become an underscore in the file name, while
    // DisplayName keeps the text as given. The fixture's Name changes too, so that CleanUp finds
    // this shortcut.
    Name = L"Uninstaller Test: Forbidden?";
    Registration.SetAppName(Name);
    Registration.RegisterApp(false);
    const std::wstring shortcut = Scratch::KnownFolder(FOLDERID_Programs) + L"\\Uninstaller Test_ Forbidden_.lnk";
    EXPECT_EQ(GetStartMenuShortcutPath(Name, false), shortcut);
    EXPECT_TRUE(FileExists(shortcut));
    EXPECT_EQ(TQuickReg::GetStringValue(Key(false), L"DisplayName"), Name);
    Registration.UnRegisterApp(false);
    EXPECT_FALSE(FileExists(shortcut));
}

// The fallback is the file name with its extension and without its folder; with no executable
// either, the name is empty.
TEST_F(AppRegistrationFixture, NameDefaultsToTheExecutablesFileName)
{
    Registration.SetAppName(L"");
    EXPECT_EQ(Registration.GetAppName(), L"notepad.exe");
    Registration.SetAppExecutable(L"");
    EXPECT_EQ(Registration.GetAppName(), L"");
}

// Leaves only the key in the all-users scope and only the shortcut in the user's. Registered()
// wants both parts in one scope, so halves spread over two scopes do not add up and
// RegisteredAny() is false as well.
TEST_F(AppRegistrationFixture, PartialRegistrationIsNotRegisteredButIsRemoved)
{
    Registration.SetRegistrationOptions({TRegistrationOption::Registry});
    Registration.RegisterApp(true);
    EXPECT_TRUE(TQuickReg::KeyExists(Key(true)));
    EXPECT_FALSE(FileExists(GetStartMenuShortcutPath(Name, true)));
    EXPECT_FALSE(Registration.Registered(true));

    Registration.SetRegistrationOptions({TRegistrationOption::StartMenu});
    Registration.RegisterApp(false);
    EXPECT_TRUE(FileExists(GetStartMenuShortcutPath(Name, false)));
    EXPECT_FALSE(TQuickReg::KeyExists(Key(false)));
    EXPECT_FALSE(Registration.Registered(false));
    EXPECT_FALSE(Registration.RegisteredAny());

    // The options still say StartMenu here, yet the key must go too: removal does not follow the
    // registration options.
    Registration.UnRegisterAll();
    EXPECT_FALSE(TQuickReg::KeyExists(Key(true)));
    EXPECT_FALSE(FileExists(GetStartMenuShortcutPath(Name, false)));
    EXPECT_FALSE(FileExists(IconFile()));
}

TEST_F(AppRegistrationFixture, ExplicitIconLocationAndNoIcon)
{
    // The text after the last path part is an icon index: the shortcut must get the bare path and
    // index 2 separately.
    Registration.SetAppIconPath(Executable + L",2");
    Registration.RegisterApp(false);
    TLinkContents link = ReadLink(GetStartMenuShortcutPath(Name, false));
    EXPECT_EQ(link.IconPath, Executable);
    EXPECT_EQ(link.IconIndex, 2);
    // "path,2" names no file, so the key gets no icon.
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), L"IconUri"));
    EXPECT_FALSE(FileExists(IconFile()));

    // An empty path brings back the default icon. IconUri must be present at this point, or its
    // absence after the next registration would not show that registering removes an old value.
    Registration.SetAppIconPath(L"");
    Registration.RegisterApp(false);
    ASSERT_TRUE(TQuickReg::ValueExists(Key(false), L"IconUri"));
    Registration.SetWantsAppIconPath(false);
    Registration.RegisterApp(false);
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), L"IconUri"));
    // The shortcut is read again because registering writes it anew, this time without an icon
    // location.
    link = ReadLink(GetStartMenuShortcutPath(Name, false));
    EXPECT_TRUE(link.IconPath.empty());
}

// A missing program file is no error: the icon and its path come back empty, and registering still
// creates the key, just without IconUri.
TEST_F(AppRegistrationFixture, ExecutableWithoutIconGivesNoIconFile)
{
    Registration.SetAppExecutable(L"C:\\no\\such\\program.exe");
    EXPECT_FALSE(Registration.GetAppIcon());
    EXPECT_EQ(Registration.GetAppIconPath(), L"");
    Registration.RegisterApp(false);
    EXPECT_FALSE(TQuickReg::ValueExists(Key(false), L"IconUri"));
    EXPECT_TRUE(TQuickReg::KeyExists(Key(false)));
}

TEST_F(AppRegistrationFixture, FailedShortcutOperationsRaise)
{
    // A folder where the shortcut file belongs: saving over it fails.
    const std::wstring shortcut = GetStartMenuShortcutPath(Name, false);
    // CreateDirectoryW also fails if something of that name is left over, which the clean-up in
    // SetUp prevents.
    ASSERT_TRUE(CreateDirectoryW(shortcut.c_str(), nullptr));
    try {
        Registration.RegisterApp(false);
        ADD_FAILURE() << "RegisterApp did not report the failed shortcut";
    } catch (const Cl::SysUtils::Exception& e) {
        EXPECT_EQ(e.Message(), L"Failed to register application in start menu.");
    }
    // The folder must go before the next registration can save its shortcut, and CleanUp could not
    // remove it, since DeleteFileW does not delete folders.
    RemoveDirectoryW(shortcut.c_str());

    // A shortcut held open without sharing cannot be deleted.
    Registration.RegisterApp(false);
    // Share mode 0 refuses the delete access that removing the file needs, for as long as the
    // handle is open.
    HANDLE held = CreateFileW(shortcut.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The free function reports the failure by its result, while UnRegisterApp below turns the
    // same failure into an exception.
    EXPECT_FALSE(DeleteStartMenuShortcut(Name, false));
    try {
        Registration.UnRegisterApp(false);
        ADD_FAILURE() << "UnRegisterApp did not report the failed deletion";
    } catch (const Cl::SysUtils::Exception& e) {
        EXPECT_EQ(e.Message(), L"Failed to unregister application in start menu.");
    }
    // Closed before the deletion is tried again, which would otherwise fail the same way.
    CloseHandle(held);
    // Nothing after the failed step was done: the key is still there.
    EXPECT_TRUE(TQuickReg::KeyExists(Key(false)));
    EXPECT_TRUE(DeleteStartMenuShortcut(Name, false));
    EXPECT_TRUE(DeleteStartMenuShortcut(Name, false)); // gone already: still a success
}

// Builds an icon with partial transparency in memory, saves it, loads the file and compares
// pixels. An alpha of 0x80 shows up a format that drops transparency, which a fully opaque picture
// would not.
TEST(AppIcons, SaveIconToFileRoundTrip)
{
    constexpr int size = 32;
    std::vector<DWORD> pixels(size * size, 0x80FF0000); // half-transparent red, BGRA
    BITMAPV5HEADER header{};
    header.bV5Size = sizeof(header);
    header.bV5Width = size;
    // A negative height means top row first, so index 0 is the top left pixel.
    header.bV5Height = -size;
    header.bV5Planes = 1;
    header.bV5BitCount = 32;
    header.bV5Compression = BI_RGB;
    void* bits = nullptr;
    HDC screen = GetDC(nullptr);
    HBITMAP color = CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(color, nullptr);
    // 32 * 32 pixels of 4 bytes are 4096 bytes; rows of 32-bit pixels have no padding, so one copy
    // fills the bitmap. The memory belongs to the bitmap and is valid until that is deleted.
    std::memcpy(bits, pixels.data(), pixels.size() * 4);
    HBITMAP mask = CreateBitmap(size, size, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    Cl::Handles::TIconHandle icon(CreateIconIndirect(&info));
    // CreateIconIndirect copies both bitmaps, so the originals are deleted here, whether or not an
    // icon was made.
    DeleteObject(color);
    DeleteObject(mask);
    ASSERT_TRUE(icon);

    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW ends its path with a backslash. The process id keeps test processes that run
    // side by side from sharing the file.
    const std::wstring file = std::wstring(temp) + L"tarn-icon-" + std::to_wstring(GetCurrentProcessId()) + L".ico";
    ASSERT_TRUE(SaveIconToFile(icon.Get(), file));
    Cl::Handles::TIconHandle loaded(
        static_cast<HICON>(LoadImageW(nullptr, file.c_str(), IMAGE_ICON, size, size, LR_LOADFROMFILE)));
    // Deleted before the assertion, so a failed load leaves no file behind; the loaded icon no
    // longer needs it.
    DeleteFileW(file.c_str());
    ASSERT_TRUE(loaded);

    ICONINFO back{};
    ASSERT_TRUE(GetIconInfo(loaded.Get(), &back));
    // GetIconInfo creates new bitmaps that the caller must delete; these two objects take them
    // over.
    Cl::Handles::TGdiObject backColor(back.hbmColor), backMask(back.hbmMask);
    ASSERT_TRUE(backColor);
    BITMAPINFOHEADER read{};
    read.biSize = sizeof(read);
    read.biWidth = size;
    // Top row first again, to match the order in which the pixels were written.
    read.biHeight = -size;
    read.biPlanes = 1;
    read.biBitCount = 32;
    std::vector<DWORD> out(size * size);
    screen = GetDC(nullptr);
    const int lines = GetDIBits(screen, static_cast<HBITMAP>(backColor.Get()), 0, size, out.data(),
                                reinterpret_cast<BITMAPINFO*>(&read), DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of rows it copied; fewer than 32 would leave zeros in the rest
    // of the buffer.
    ASSERT_EQ(lines, size);
    // Opposite corners are compared, so a picture that is cut short or shifted is likely to show.
    EXPECT_EQ(out[0], 0x80FF0000u);
    EXPECT_EQ(out[size * size - 1], 0x80FF0000u);

    // A null icon and a folder that does not exist both give false, not an exception.
    EXPECT_FALSE(SaveIconToFile(nullptr, file));
    EXPECT_FALSE(SaveIconToFile(icon.Get(), L"C:\\no\\such\\folder\\x.ico"));
}

// CurrentApp exists between InitializeAppRegistration and FinalizeAppRegistration. With nothing
// set, both its name and its identity are the executable's file name.
TEST(CurrentApp, DescribesTheRunningProgram)
{
    TComScope com;
    InitializeAppRegistration();
    ASSERT_NE(CurrentApp, nullptr);
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring self(path, length);
    EXPECT_EQ(CurrentApp->GetAppExecutable(), self);
    EXPECT_EQ(CurrentApp->GetAppName(), self.substr(self.rfind(L'\\') + 1));
    EXPECT_EQ(CurrentApp->GetAppUserModelID(), self.substr(self.rfind(L'\\') + 1));
    CurrentApp->SetAppUserModelID(L"UninstallerTests.CurrentApp");
    // This Wine keeps no process identity (the query fails): the file name then stands in for it.
    PWSTR identity = nullptr;
    // Asks the system itself whether the identity was kept, so the expectation below fits either
    // outcome. The string is compared before it is freed, and freeing null is allowed when the
    // query failed.
    const bool kept = SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&identity)) && identity &&
                      std::wstring(identity) == L"UninstallerTests.CurrentApp";
    CoTaskMemFree(identity);
    EXPECT_EQ(CurrentApp->GetAppUserModelID(),
              kept ? L"UninstallerTests.CurrentApp" : self.substr(self.rfind(L'\\') + 1));
    // Runs while the COM scope above is still alive, and must leave the pointer null.
    FinalizeAppRegistration();
    EXPECT_EQ(CurrentApp, nullptr);
}
