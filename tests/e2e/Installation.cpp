/*
 * Builds a complete installation in the real user and machine folders and registry, inspects what
 * is left of it, erases it again, and runs programs with their output captured. All paths come
 * from Places(), so seeding, checking and cleaning look at the same spots; the checks and the
 * cleaning ignore failed calls and go by what exists on disk and in the registry. Cleaning comes
 * before seeding, and COM must be initialised on the thread before Seed, because the shortcuts are
 * made through the shell. The run functions share one pipe-reading loop, and the environment
 * functions build blocks to pass to it.
 */
#include "Installation.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"
#include "Tarn.Windows.h"

#include <knownfolders.h>
#include <objbase.h>
#include <propkey.h>
#include <propvarutil.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

namespace E2E {

using Cl::Handles::TComPtr;
using Cl::Handles::TFileHandle;
using Cl::Handles::TKernelHandle;

// True only when the key opens for reading, so a key this process may not read counts as missing
// too.
bool KeyExists(HKEY root, const std::wstring& key)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    RegCloseKey(opened);
    return true;
}

// An empty result stands for a missing key or value, a value that is not a string, one too long
// for the buffer, and a string that is really empty; a caller cannot tell these apart.
std::wstring ReadString(HKEY root, const std::wstring& key, const wchar_t* name)
{
    wchar_t buffer[1024] = {};
    // One character is held back: at most 2046 of the 2048 bytes are filled, and the zeroed last
    // element still ends the text.
    DWORD size = sizeof(buffer) - sizeof(wchar_t);
    if (RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return {};
    return buffer;
}

namespace {

// Creates the key with any missing parents. A refusal, such as HKEY_LOCAL_MACHINE without the
// rights to write there, is silent and shows only when a later check misses the key.
void WriteStringValue(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& value)
{
    HKEY opened = nullptr;
    if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr) != ERROR_SUCCESS)
        return;
    // The size is in bytes and includes the terminating null: "abc" is stored as (3 + 1) * 2 = 8
    // bytes.
    RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(opened);
}

// Creates every folder that is followed by a backslash and leaves out whatever comes after the
// last one. The search starts at index 3 to step over the drive root: "C:\a\b.txt" creates "C:\a",
// while "C:\a\b\" creates "C:\a" and "C:\a\b". Folders that already exist make the call fail,
// which does no harm.
void MakeFolders(const std::wstring& path)
{
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
}

// A shell link to Target that carries the identity, as the installer makes it. (Wine keeps the
// link but drops the identity property; the scenarios check the file.)
void CreateShortcut(const std::wstring& link, const std::wstring& target)
{
    MakeFolders(link);
    TComPtr<IShellLinkW> shellLink;
    // Needs COM initialised on this thread. Without the shell's link object the function leaves
    // before any file is made.
    if (FAILED(
            CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, shellLink.ReceiveVoid())))
        return;
    shellLink->SetPath(target.c_str());
    shellLink->SetWorkingDirectory(target.substr(0, target.rfind(L'\\')).c_str());
    // The identity has to be set and committed before the link is saved below, or the file would
    // be written without it.
    if (auto store = shellLink.As<IPropertyStore>(IID_IPropertyStore)) {
        PROPVARIANT value;
        if (SUCCEEDED(InitPropVariantFromString(AppModelID, &value))) {
            store->SetValue(PKEY_AppUserModel_ID, value);
            store->Commit();
            // Frees the copy of the string that InitPropVariantFromString allocated.
            PropVariantClear(&value);
        }
    }
    if (auto file = shellLink.As<IPersistFile>(IID_IPersistFile))
        file->Save(link.c_str(), TRUE);
    if (!Exists(link)) // the scenarios need the file even where the shell cannot save links
        WriteFile(link, "link");
}

// Without a trailing backslash, so callers add their own. The call returns the length, which sizes
// the string; a failure returns 0 and gives an empty one.
std::wstring SystemFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    return std::wstring(buffer, GetSystemDirectoryW(buffer, MAX_PATH + 1));
}

} // namespace

void WriteFile(const std::wstring& path, const std::string& content)
{
    MakeFolders(path);
    // CREATE_ALWAYS is refused on a read-only file, so the attribute goes first. On a file that
    // does not exist yet this call just fails.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    TFileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // The leading :: picks the Windows function; without it the name would mean the function being
    // defined here.
    if (file)
        ::WriteFile(file.Get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
}

// Works out the paths anew on each call. The two installation folders end in a backslash, so file
// names are appended directly; DataFolder and VendorFolder do not, so users of those add one.
TPlaces Places()
{
    TPlaces places;
    places.UserInstallFolder = KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Quills Ondaline\\";
    places.MachineInstallFolder = KnownFolder(FOLDERID_ProgramFiles) + L"\\Quills Ondaline\\";
    places.VendorFolder = KnownFolder(FOLDERID_RoamingAppData) + L"\\Quillon Software";
    places.DataFolder = places.VendorFolder + L"\\Quills Ondaline";
    places.DesktopShortcut = KnownFolder(FOLDERID_Desktop) + L"\\Quills Ondaline.lnk";
    places.UserStartMenuShortcut = KnownFolder(FOLDERID_Programs) + L"\\Quills Ondaline.lnk";
    places.CommonStartMenuShortcut = KnownFolder(FOLDERID_CommonPrograms) + L"\\Quills Ondaline.lnk";
    // Holds no hive, so the same text serves both scopes; callers pair it with the hive they
    // chose.
    places.IdentityKey = std::wstring(L"Software\\Classes\\AppUserModelId\\") + AppModelID;
    places.IconFile = KnownFolder(FOLDERID_LocalAppData) + L"\\Microsoft\\Windows\\Notifications\\ActionCenter\\" +
                      AppModelID + L".ico";
    places.OldTempCopy = TempFolder() + L"uninstaller_temp.exe";
    return places;
}

// An entry that ends in a backslash is a folder to be created empty; Seed tells the two kinds
// apart by that last character.
const std::vector<std::wstring>& TInstallation::InstallFiles()
{
    static const std::vector<std::wstring> files = {L"Ondaline.exe",
                                                    L"license.txt",
                                                    L"resources\\ui\\main.dat",
                                                    L"resources\\ui\\icons\\app.ico",
                                                    L"resources\\lang\\en\\strings.txt",
                                                    L"plugins\\empty folder\\"};
    return files;
}

// Relative to DataFolder, which is the same for both scopes.
const std::vector<std::wstring>& TInstallation::DataFiles()
{
    static const std::vector<std::wstring> files = {L"settings\\user.json", L"cache\\thumbs\\1.bin"};
    return files;
}

// Full paths, unlike the two lists above. They sit beside the installation with names that begin
// alike, or under the same vendor folder, so a removal that matches by prefix or takes a parent
// folder along would hit them.
const std::vector<std::wstring>& TInstallation::NeighbourFiles()
{
    // Has to stand before the list, whose first entry uses it. Both are built once, on the first
    // call.
    static const TPlaces places = Places();
    static const std::vector<std::wstring> files = {
        places.VendorFolder + L"\\Other Product\\keep.txt",
        KnownFolder(FOLDERID_Desktop) + L"\\Quills Ondaline notes.txt",
        KnownFolder(FOLDERID_Programs) + L"\\Quills Ondaline Beta.lnk",
        KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Quills Ondaline Beta\\Ondaline.exe",
        KnownFolder(FOLDERID_Documents) + L"\\Quills Ondaline\\my drawing.qo",
    };
    return files;
}

std::wstring TInstallation::InstallFolder(TScope scope)
{
    const TPlaces places = Places();
    return scope == TScope::PerUser ? places.UserInstallFolder : places.MachineInstallFolder;
}

TInstallation::TInstallation(bool RemoveAtEnd) : FRemoveAtEnd(RemoveAtEnd)
{
    Clean();
}

// With FRemoveAtEnd false the seeded parts stay on the machine until the next TInstallation cleans
// them up.
TInstallation::~TInstallation()
{
    if (FRemoveAtEnd)
        Clean();
}

void TInstallation::Seed(TScope scope, const std::wstring& InstallLocation)
{
    const TPlaces places = Places();
    const std::wstring folder = InstallFolder(scope);
    const HKEY hive = scope == TScope::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;

    for (const std::wstring& file : InstallFiles()) {
        if (file.back() == L'\\')
            MakeFolders(folder + file);
        else
            WriteFile(folder + file);
    }
    // Puts a real program in place of the placeholder text. It must follow the loop, which would
    // otherwise write "content" over it; FALSE allows the overwrite.
    CopyFileW((SystemFolder() + L"\\timeout.exe").c_str(), (folder + L"Ondaline.exe").c_str(), FALSE);
    // Set only after the file is written, so that removing the installation has to cope with a
    // read-only file.
    SetFileAttributesW((folder + L"license.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    for (const std::wstring& file : DataFiles())
        WriteFile(places.DataFolder + L"\\" + file);

    WriteStringValue(hive, UninstallKey, L"DisplayName", AppName);
    WriteStringValue(hive, UninstallKey, L"DisplayVersion", L"1.4.0.2");
    WriteStringValue(hive, UninstallKey, L"InstallLocation", InstallLocation.empty() ? folder : InstallLocation);
    // The path is quoted because the folder name contains a space.
    WriteStringValue(hive, UninstallKey, L"UninstallString", L"\"" + folder + L"uninstaller.exe\"");

    CreateShortcut(places.DesktopShortcut, folder + L"Ondaline.exe");
    CreateShortcut(scope == TScope::PerUser ? places.UserStartMenuShortcut : places.CommonStartMenuShortcut,
                   folder + L"Ondaline.exe");
    WriteStringValue(hive, places.IdentityKey, L"DisplayName", AppName);
    WriteStringValue(hive, places.IdentityKey, L"IconUri", places.IconFile);
    WriteFile(places.IconFile, "icon");
}

// The neighbouring keys go to the current user's hive whatever scope is seeded. Their names are
// the installation's own with " Beta" or ".beta" added, so only an exact match leaves them alone.
void TInstallation::SeedNeighbours()
{
    for (const std::wstring& file : NeighbourFiles())
        WriteFile(file, "neighbour");
    WriteStringValue(HKEY_CURRENT_USER, std::wstring(UninstallKey) + L" Beta", L"DisplayName", L"Quills Ondaline Beta");
    WriteStringValue(HKEY_CURRENT_USER, L"Software\\Classes\\AppUserModelId\\com.quillonsoft.ondaline.beta",
                     L"DisplayName", L"Quills Ondaline Beta");
}

// Looks at presence only; a neighbour whose content had changed would still pass.
bool TInstallation::NeighboursIntact()
{
    for (const std::wstring& file : NeighbourFiles()) {
        if (!Exists(file))
            return false;
    }
    return KeyExists(HKEY_CURRENT_USER, std::wstring(UninstallKey) + L" Beta") &&
           KeyExists(HKEY_CURRENT_USER, L"Software\\Classes\\AppUserModelId\\com.quillonsoft.ondaline.beta");
}

// The installation folder itself must be gone, so a single stray file in it makes this false. With
// dataToo false the data folder is not looked at, and the result is the same whether it stayed or
// went. It also holds when nothing was ever seeded.
bool TInstallation::Removed(TScope scope, bool dataToo)
{
    const TPlaces places = Places();
    const HKEY hive = scope == TScope::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    return !KeyExists(hive, UninstallKey) && !Exists(InstallFolder(scope)) &&
           (!dataToo || !Exists(places.DataFolder)) && !Exists(places.DesktopShortcut) &&
           !Exists(scope == TScope::PerUser ? places.UserStartMenuShortcut : places.CommonStartMenuShortcut) &&
           !KeyExists(hive, places.IdentityKey) && !Exists(places.IconFile);
}

// Each part found adds a space, its name and a semicolon. With the record and one file left, the
// result is " record; license.txt; installation folder;".
std::string TInstallation::Leftovers(TScope scope)
{
    const TPlaces places = Places();
    const HKEY hive = scope == TScope::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    std::wstring left;
    if (KeyExists(hive, UninstallKey))
        left += L" record;";
    const std::wstring folder = InstallFolder(scope);
    for (const std::wstring& file : InstallFiles()) {
        if (Exists(folder + file))
            left += L" " + file + L";";
    }
    // Checked apart from the list because seeding does not create it; it is there only if
    // something else put it there.
    if (Exists(folder + L"uninstaller.exe"))
        left += L" uninstaller.exe;";
    // Reported on its own as well, so a folder kept alive by a file that is not in the list still
    // shows up.
    if (Exists(folder))
        left += L" installation folder;";
    for (const std::wstring& path :
         {places.DataFolder, places.DesktopShortcut,
          scope == TScope::PerUser ? places.UserStartMenuShortcut : places.CommonStartMenuShortcut, places.IconFile}) {
        if (Exists(path))
            left += L" " + path + L";";
    }
    if (KeyExists(hive, places.IdentityKey))
        left += L" identity key;";
    return Cl::SysUtils::Utf8FromWide(left.empty() ? L" nothing" : left);
}

// Goes by presence: the contents of files and the values inside the keys are not compared. Any one
// missing part makes it false.
bool TInstallation::Intact(TScope scope)
{
    const TPlaces places = Places();
    const HKEY hive = scope == TScope::PerUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
    const std::wstring folder = InstallFolder(scope);
    for (const std::wstring& file : InstallFiles()) {
        if (!Exists(folder + file))
            return false;
    }
    for (const std::wstring& file : DataFiles()) {
        if (!Exists(places.DataFolder + L"\\" + file))
            return false;
    }
    return KeyExists(hive, UninstallKey) && Exists(places.DesktopShortcut) &&
           Exists(scope == TScope::PerUser ? places.UserStartMenuShortcut : places.CommonStartMenuShortcut) &&
           KeyExists(hive, places.IdentityKey) && Exists(places.IconFile);
}

// Clears both scopes whatever was seeded, since an earlier run may have used the other one. Parts
// that do not exist make their calls fail, and those results are ignored. The two waits near the
// end can each take about ten seconds.
void TInstallation::Clean()
{
    const TPlaces places = Places();
    for (const HKEY hive : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        RegDeleteTreeW(hive, UninstallKey);
        RegDeleteTreeW(hive, (std::wstring(UninstallKey) + L" Beta").c_str());
        RegDeleteTreeW(hive, places.IdentityKey.c_str());
        RegDeleteTreeW(hive, L"Software\\Classes\\AppUserModelId\\com.quillonsoft.ondaline.beta");
    }
    // Drops the trailing backslash, so RemoveTree gets the folder's plain name.
    RemoveTree(places.UserInstallFolder.substr(0, places.UserInstallFolder.size() - 1));
    RemoveTree(places.MachineInstallFolder.substr(0, places.MachineInstallFolder.size() - 1));
    // Takes the data folder along, and the neighbour seeded under the vendor's folder.
    RemoveTree(places.VendorFolder);
    // Some neighbours lie directly on the desktop and in the Start menu, folders that must stay,
    // so they are deleted one by one. The folders made for the others go below.
    for (const std::wstring& file : NeighbourFiles())
        DeleteFileW(file.c_str());
    RemoveTree(KnownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Quills Ondaline Beta");
    RemoveTree(KnownFolder(FOLDERID_Documents) + L"\\Quills Ondaline");
    for (const std::wstring& file :
         {places.DesktopShortcut, places.UserStartMenuShortcut, places.CommonStartMenuShortcut, places.IconFile}) {
        DeleteFileW(file.c_str());
    }
    // A self-deleting copy from an earlier scenario may still be waiting to delete itself.
    WaitFor(10, [&] { return DeleteFileW(places.OldTempCopy.c_str()) || !Exists(places.OldTempCopy); });
    // Gives the folders up to ten seconds to disappear by themselves; whatever is still there is
    // then removed.
    WaitFor(10, [] { return TempCopyFolders().empty(); });
    for (const std::wstring& folder : TempCopyFolders())
        RemoveTree(folder);
}

// Lists files and folders alike, but not what is inside the folders. A folder that cannot be
// searched gives an empty list, just like one that does not exist.
std::vector<std::wstring> FolderEntries(const std::wstring& Folder)
{
    std::wstring pattern = Folder;
    if (pattern.empty() || pattern.back() != L'\\')
        pattern += L'\\';
    pattern += L'*';
    std::vector<std::wstring> entries;
    WIN32_FIND_DATAW data;
    Cl::Handles::TFindHandle find(FindFirstFileW(pattern.c_str(), &data));
    if (!find)
        return entries;
    do {
        const std::wstring name = data.cFileName;
        if (name != L"." && name != L"..")
            entries.push_back(name);
    } while (FindNextFileW(find.Get(), &data));
    // NothingAddedTo does a binary search in such a list, so this order is part of the contract.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Before must be sorted as FolderEntries sorts. Only names that are new count: with "a" and "b"
// before, finding just "b" passes, while "b" and "c" fails. A file rewritten under its old name is
// not noticed.
bool NothingAddedTo(const std::wstring& Folder, const std::vector<std::wstring>& Before)
{
    for (const std::wstring& entry : FolderEntries(Folder)) {
        if (!std::binary_search(Before.begin(), Before.end(), entry))
            return false;
    }
    return true;
}

std::vector<std::wstring> TempCopyFolders()
{
    static const std::wstring prefix = L"uninstaller_temp.";
    std::vector<std::wstring> folders;
    WIN32_FIND_DATAW data;
    Cl::Handles::TFindHandle find(FindFirstFileW((TempFolder() + prefix + L"*").c_str(), &data));
    if (!find)
        return folders;
    do {
        const std::wstring name = data.cFileName;
        // The wildcard also finds "uninstaller_temp.exe", so a match must be a folder whose name
        // is exactly 17 + 32 = 49 characters long. The comparison respects case, which the search
        // does not.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && name.size() == prefix.size() + 32 &&
            name.compare(0, prefix.size(), prefix) == 0)
            folders.push_back(TempFolder() + name);
    } while (FindNextFileW(find.Get(), &data));
    return folders;
}

std::wstring UninstallerPath()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    std::wstring self(buffer, GetModuleFileNameW(nullptr, buffer, MAX_PATH + 1));
    return self.substr(0, self.rfind(L'\\') + 1) + L"uninstaller.exe";
}

namespace {

// Starts the program with its output in a pipe and polls until it has ended. If the pipe or the
// process cannot be created, or time runs out, Finished stays false, ExitCode stays 0 and Lines
// stays empty, so look at Finished before trusting a zero. The command line is taken by value
// because CreateProcessW may write into it.
TRun Run(const std::wstring& program, std::wstring commandLine, const wchar_t* environment, const std::wstring& folder)
{
    TRun run;
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE readRaw = nullptr, writeRaw = nullptr;
    if (!CreatePipe(&readRaw, &writeRaw, &inherit, 0))
        return run;
    TKernelHandle read(readRaw), write(writeRaw);
    // The pipe was created with both ends inheritable; the child should get only the writing one.
    SetHandleInformation(read.Get(), HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = write.Get();
    // Both streams share the pipe, so error messages and normal output end up in one list of
    // lines.
    startup.hStdError = write.Get();
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                        CREATE_UNICODE_ENVIRONMENT | CREATE_NO_WINDOW, const_cast<wchar_t*>(environment),
                        folder.empty() ? nullptr : folder.c_str(), &startup, &info))
        return run;
    TKernelHandle process(info.hProcess), thread(info.hThread);
    // From here on only the child, and programs that inherited the handle from it, hold the
    // writing end.
    write.Reset();

    // Programs the uninstaller starts may hold the pipe open after cmd has ended: read until cmd
    // is gone and the pipe has stayed empty for a moment, not until the pipe closes.
    std::string output;
    const ULONGLONG deadline = GetTickCount64() + 90000;
    // Zero means that no quiet period is being measured.
    ULONGLONG quietSince = 0;
    for (;;) {
        DWORD available = 0;
        // The peek fails once every writer has closed its end. That counts as an empty pipe, so
        // the quiet period can still run out.
        if (!PeekNamedPipe(read.Get(), nullptr, 0, nullptr, &available, nullptr))
            available = 0;
        // Reads only what the peek has announced, because ReadFile would block on an empty pipe
        // and the deadline would never be checked.
        if (available > 0) {
            std::string chunk(available, '\0');
            DWORD got = 0;
            if (ReadFile(read.Get(), chunk.data(), available, &got, nullptr))
                output.append(chunk.data(), got);
            quietSince = 0;
            continue;
        }
        const bool ended = WaitForSingleObject(process.Get(), 0) == WAIT_OBJECT_0;
        if (ended) {
            // If the end is first seen at tick 1000, the loop leaves on the first pass after 1300.
            // Output arriving at 1200 sets the mark back to zero and the wait starts over.
            if (quietSince == 0)
                quietSince = GetTickCount64();
            else if (GetTickCount64() - quietSince > 300)
                break;
        }
        if (GetTickCount64() > deadline) {
            // Ends only the process started here, not programs it has started itself. The output
            // collected so far is dropped.
            TerminateProcess(process.Get(), 255);
            return run;
        }
        Sleep(20);
    }
    GetExitCodeProcess(process.Get(), &run.ExitCode);
    run.Finished = true;
    size_t start = 0;
    // Blank lines are kept: "a\r\n\r\nb" gives "a", "" and "b". Text that ends in a line break
    // adds no empty line after it. The bytes are stored as they came, without conversion.
    for (size_t at = output.find("\r\n"); at != std::string::npos; at = output.find("\r\n", start)) {
        run.Lines.push_back(output.substr(start, at - start));
        start = at + 2;
    }
    if (start < output.size())
        run.Lines.push_back(output.substr(start));
    return run;
}

} // namespace

// Command follows /c unchanged, so the caller supplies any quoting that cmd needs. The exit code
// is the one cmd ends with.
TRun RunFromCmd(const std::wstring& Command, const wchar_t* Environment, const std::wstring& Folder)
{
    const std::wstring cmd = SystemFolder() + L"\\cmd.exe";
    return Run(cmd, L"\"" + cmd + L"\" /c " + Command, Environment, Folder);
}

TRun RunDirect(const std::wstring& Program, const std::wstring& Arguments, const wchar_t* Environment)
{
    return Run(Program, L"\"" + Program + L"\" " + Arguments, Environment, {});
}

namespace {

// The block is a row of null-terminated strings closed by an empty one, so "A=1", "B=2" and an
// empty string give two entries. They are copied before the block is freed.
std::vector<std::wstring> EnvironmentEntries()
{
    std::vector<std::wstring> entries;
    wchar_t* block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry; entry += wcslen(entry) + 1)
        entries.emplace_back(entry);
    FreeEnvironmentStringsW(block);
    return entries;
}

// The reverse of EnvironmentEntries. The result has nulls inside it, so it must be passed on as a
// whole std::wstring and stay alive while a child is started with its pointer.
std::wstring Block(const std::vector<std::wstring>& entries)
{
    std::wstring block;
    for (const std::wstring& entry : entries)
        block += entry + L'\0';
    block += L'\0';
    return block;
}

// Variable names are compared without regard to case. The equals sign must follow the name
// directly: "PATH" does not match "PATHEXT=.COM", where index 4 holds an "E". The length test
// comes first and keeps that index inside the entry.
bool IsVariable(const std::wstring& entry, const std::wstring& name)
{
    return entry.size() > name.size() && entry[name.size()] == L'=' &&
           CompareStringOrdinal(entry.c_str(), static_cast<int>(name.size()), name.c_str(),
                                static_cast<int>(name.size()), TRUE) == CSTR_EQUAL;
}

} // namespace

// Works on a copy, so this process's own environment does not change. A name that is not set
// leaves the copy as it was.
std::wstring EnvironmentWithout(const std::wstring& Name)
{
    std::vector<std::wstring> entries = EnvironmentEntries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const std::wstring& entry) { return IsVariable(entry, Name); }),
                  entries.end());
    return Block(entries);
}

std::wstring EnvironmentWith(const std::wstring& Name, const std::wstring& Value)
{
    return EnvironmentWith({{Name, Value}});
}

std::wstring EnvironmentWith(const std::vector<std::pair<std::wstring, std::wstring>>& Variables)
{
    std::vector<std::wstring> entries = EnvironmentEntries();
    for (const auto& [name, value] : Variables) {
        // The old entry goes first, so each name occurs once in the block; if Variables names one
        // twice, the later value wins.
        entries.erase(
            std::remove_if(entries.begin(), entries.end(),
                           [&variable = name](const std::wstring& entry) { return IsVariable(entry, variable); }),
            entries.end());
        entries.push_back(name + L"=" + value);
    }
    return Block(entries);
}

// Looks at the whole process list, so an uninstaller started by something else holds up the wait
// too. A cmd.exe counts only if its command line contains both "uninstaller" and "del "; one that
// merely runs the uninstaller does not.
bool WaitForUninstallers(double seconds)
{
    auto isUninstaller = [](const Tarn::Windows::TProcess& process) {
        const std::wstring module = Cl::SysUtils::AnsiLowerCase(process.Module);
        const std::wstring command = Cl::SysUtils::AnsiLowerCase(process.Command);
        return module == L"uninstaller.exe" || module == L"uninstaller_temp.exe" ||
               module == L"uninstaller_first.exe" ||
               (module == L"cmd.exe" && command.find(L"uninstaller") != std::wstring::npos &&
                command.find(L"del ") != std::wstring::npos);
    };
    return WaitFor(seconds, [&] {
        // Fetched again on every poll, since processes can start and end between two looks.
        const auto processes = Tarn::Windows::GetProcessList();
        return std::none_of(processes.begin(), processes.end(), isUninstaller);
    });
}

} // namespace E2E
