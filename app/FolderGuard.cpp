/*
 * Decides whether a folder may be treated as the application's own, by checking its path against a
 * gathered set of folders that must not be deleted. A candidate passes through text checks first,
 * then FullPath, then a comparison with the protected set, and if it exists on disk the same
 * comparison runs again on the path its links lead to. The set is built on the first question that
 * gets that far, from the known folders, system functions, environment variables and registry
 * keys, and is then kept in the guard. Comparisons work on plain text, so both sides must first be
 * brought to the form FullPath gives.
 */
#include "FolderGuard.h"

#include "Cl.Handles.h"
#include "Cl.Registry.h"
#include "Cl.SysUtils.h"

#include <knownfolders.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <algorithm>

namespace App {

namespace {

// Memory the shell hands out with CoTaskMemAlloc.
template <class T> struct CoTaskMemTraits {
    using TRaw = T*;
    static TRaw Invalid() { return nullptr; }
    // Null is the empty state, so an out-parameter the shell left untouched reads as holding
    // nothing.
    static bool IsValid(TRaw p) { return p != nullptr; }
    static void Close(TRaw p) { CoTaskMemFree(p); }
};
template <class T> using TCoTaskMem = Cl::Handles::TUniqueHandle<CoTaskMemTraits<T>>;

// A listed known folder and where it lies by default: below another listed folder, or (for the
// folders at the top) where an environment variable says.
struct TListedFolder {
    const KNOWNFOLDERID* Folder;
    // Chains of Below must end at an entry with a null Below, because DefaultLocation follows them
    // recursively and a cycle would not end.
    const KNOWNFOLDERID* Below;
    // Relative to Below; with no Below, a text of environment variables.
    const wchar_t* Default;
};

// The folders no application owns, with their documented default locations.
const TListedFolder ListedFolders[] = {
    {&FOLDERID_Windows, nullptr, L"%SystemRoot%"},
    {&FOLDERID_System, &FOLDERID_Windows, L"System32"},
    {&FOLDERID_SystemX86, &FOLDERID_Windows, L"SysWOW64"},
    {&FOLDERID_Fonts, &FOLDERID_Windows, L"Fonts"},
    {&FOLDERID_ResourceDir, &FOLDERID_Windows, L"Resources"},
    {&FOLDERID_ProgramFiles, nullptr, L"%ProgramFiles%"},
    {&FOLDERID_ProgramFilesX86, nullptr, L"%ProgramFiles(x86)%"},
    {&FOLDERID_ProgramFilesX64, nullptr, L"%ProgramW6432%"},
    {&FOLDERID_ProgramFilesCommon, &FOLDERID_ProgramFiles, L"Common Files"},
    {&FOLDERID_ProgramFilesCommonX86, &FOLDERID_ProgramFilesX86, L"Common Files"},
    {&FOLDERID_ProgramFilesCommonX64, &FOLDERID_ProgramFilesX64, L"Common Files"},
    {&FOLDERID_ProgramData, nullptr, L"%ProgramData%"},
    {&FOLDERID_CommonStartMenu, &FOLDERID_ProgramData, L"Microsoft\\Windows\\Start Menu"},
    {&FOLDERID_CommonPrograms, &FOLDERID_CommonStartMenu, L"Programs"},
    {&FOLDERID_CommonStartup, &FOLDERID_CommonPrograms, L"StartUp"},
    {&FOLDERID_CommonAdminTools, &FOLDERID_CommonPrograms, L"Administrative Tools"},
    {&FOLDERID_CommonTemplates, &FOLDERID_ProgramData, L"Microsoft\\Windows\\Templates"},
    {&FOLDERID_UserProfiles, nullptr, L"%SystemDrive%\\Users"},
    {&FOLDERID_Public, nullptr, L"%PUBLIC%"},
    {&FOLDERID_PublicDesktop, &FOLDERID_Public, L"Desktop"},
    {&FOLDERID_PublicDocuments, &FOLDERID_Public, L"Documents"},
    {&FOLDERID_PublicDownloads, &FOLDERID_Public, L"Downloads"},
    {&FOLDERID_PublicMusic, &FOLDERID_Public, L"Music"},
    {&FOLDERID_PublicPictures, &FOLDERID_Public, L"Pictures"},
    {&FOLDERID_PublicVideos, &FOLDERID_Public, L"Videos"},
    {&FOLDERID_Profile, nullptr, L"%USERPROFILE%"},
    {&FOLDERID_Desktop, &FOLDERID_Profile, L"Desktop"},
    {&FOLDERID_Documents, &FOLDERID_Profile, L"Documents"},
    {&FOLDERID_Downloads, &FOLDERID_Profile, L"Downloads"},
    {&FOLDERID_Music, &FOLDERID_Profile, L"Music"},
    {&FOLDERID_Pictures, &FOLDERID_Profile, L"Pictures"},
    {&FOLDERID_Videos, &FOLDERID_Profile, L"Videos"},
    {&FOLDERID_Favorites, &FOLDERID_Profile, L"Favorites"},
    {&FOLDERID_Contacts, &FOLDERID_Profile, L"Contacts"},
    {&FOLDERID_Links, &FOLDERID_Profile, L"Links"},
    {&FOLDERID_SavedGames, &FOLDERID_Profile, L"Saved Games"},
    {&FOLDERID_SavedSearches, &FOLDERID_Profile, L"Searches"},
    {&FOLDERID_SkyDrive, &FOLDERID_Profile, L"OneDrive"},
    {&FOLDERID_Objects3D, &FOLDERID_Profile, L"3D Objects"},
    {&FOLDERID_CameraRoll, &FOLDERID_Pictures, L"Camera Roll"},
    {&FOLDERID_Screenshots, &FOLDERID_Pictures, L"Screenshots"},
    {&FOLDERID_RoamingAppData, &FOLDERID_Profile, L"AppData\\Roaming"},
    {&FOLDERID_LocalAppData, &FOLDERID_Profile, L"AppData\\Local"},
    {&FOLDERID_LocalAppDataLow, &FOLDERID_Profile, L"AppData\\LocalLow"},
    {&FOLDERID_StartMenu, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Start Menu"},
    {&FOLDERID_Programs, &FOLDERID_StartMenu, L"Programs"},
    {&FOLDERID_Startup, &FOLDERID_Programs, L"Startup"},
    {&FOLDERID_AdminTools, &FOLDERID_Programs, L"Administrative Tools"},
    {&FOLDERID_SendTo, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\SendTo"},
    {&FOLDERID_Recent, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Recent"},
    {&FOLDERID_Templates, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Templates"},
    {&FOLDERID_NetHood, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Network Shortcuts"},
    {&FOLDERID_PrintHood, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Printer Shortcuts"},
    {&FOLDERID_Cookies, &FOLDERID_RoamingAppData, L"Microsoft\\Windows\\Cookies"},
    {&FOLDERID_History, &FOLDERID_LocalAppData, L"Microsoft\\Windows\\History"},
    {&FOLDERID_InternetCache, &FOLDERID_LocalAppData, L"Microsoft\\Windows\\INetCache"},
    // Where per-user installers put their applications, each in a folder of its own.
    {&FOLDERID_UserProgramFiles, &FOLDERID_LocalAppData, L"Programs"},
    {&FOLDERID_UserProgramFilesCommon, &FOLDERID_UserProgramFiles, L"Common"},
};

// A folder that a system function writes into a buffer; empty when it cannot.
template <class F> std::wstring SystemFolder(F get)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const UINT length = get(buffer, MAX_PATH + 1);
    // These functions return the length without the terminator on success and the needed size when
    // the buffer is too small. With 261 characters of room a good length is at most 260, so
    // anything above MAX_PATH means the buffer was not filled.
    return length > 0 && length <= MAX_PATH ? std::wstring(buffer, length) : std::wstring();
}

// Splits at backslashes and drops empty pieces: "C:\a\\b" gives "C:", "a" and "b", and
// "\\server\share" gives two segments. The results are views into the caller's text, which must
// outlive them.
std::vector<std::wstring_view> Segments(std::wstring_view path)
{
    std::vector<std::wstring_view> result;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t at = path.find(L'\\', start);
        const size_t end = at == std::wstring_view::npos ? path.size() : at;
        if (end > start)
            result.push_back(path.substr(start, end - start));
        if (at == std::wstring_view::npos)
            break;
        // After a trailing backslash start equals the size; the loop then runs once more, finds
        // nothing and adds no segment.
        start = at + 1;
    }
    return result;
}

bool IsDriveLetter(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
}

// A segment of dots and spaces only: Windows reads "..", ". ." and "..." as steps up or in place.
bool IsDotSegment(std::wstring_view segment)
{
    // At least one dot is required, so a segment made of spaces alone does not count.
    return segment.find(L'.') != std::wstring_view::npos && segment.find_first_not_of(L". ") == std::wstring_view::npos;
}

// The folder's own path once links, junctions and short names are resolved; empty when the folder
// cannot be opened.
std::wstring FinalPath(const std::wstring& path)
{
    // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory. Links are followed
    // because the flag for opening the reparse point itself is not given, and the wide sharing
    // mode keeps this handle from blocking other programs.
    Cl::Handles::TFileHandle folder(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder)
        return {};
    std::wstring result(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(folder.Get(), result.data(), static_cast<DWORD>(result.size()),
                                                       FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        if (length == 0)
            return {};
        // A length below the buffer size means the path was written. Otherwise the call returned
        // the size it needs, and the loop tries again with a larger buffer, as often as necessary
        // should the path change meanwhile.
        if (length < result.size()) {
            result.resize(length);
            break;
        }
        result.resize(length + 1);
    }
    // The answer carries the "\\?\" prefix, which the other folders here do not have. The UNC form
    // is tested first because it also begins with the shorter prefix: "\\?\UNC\server\share" loses
    // 8 characters and regains two backslashes, while "\\?\C:\Apps" becomes "C:\Apps".
    if (result.rfind(L"\\\\?\\UNC\\", 0) == 0)
        result = L"\\\\" + result.substr(8);
    else if (result.rfind(L"\\\\?\\", 0) == 0)
        result.erase(0, 4);
    return FullPath(result);
}

bool IsRoot(std::wstring_view full)
{
    // "C:" and "C:\" both have one segment and are roots; "C:\Apps" has two and is not.
    if (full.size() >= 2 && IsDriveLetter(full[0]) && full[1] == L':')
        return Segments(full).size() <= 1;
    // \\server\share is the root of a share.
    return full.rfind(L"\\\\", 0) == 0 && Segments(full).size() <= 2;
}

std::wstring ExpandEnvironment(const std::wstring& text)
{
    const DWORD size = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (size == 0)
        return {};
    std::wstring result(size, L'\0');
    const DWORD length = ExpandEnvironmentStringsW(text.c_str(), result.data(), size);
    // The first call gave the size with its terminator. A larger result now means a variable grew
    // between the two calls, so the text is incomplete and is given up.
    if (length == 0 || length > size)
        return {};
    // The returned length counts the terminator, which must not stay in the string or later
    // comparisons would fail.
    result.resize(length - 1);
    return result;
}

// The text with its variables expanded; empty when one of them is not set (it stays as written).
std::wstring ExpandedOrEmpty(const std::wstring& text)
{
    const std::wstring value = ExpandEnvironment(text);
    // Any percent sign left after expansion empties the result, so "%HOMEDRIVE%%HOMEPATH%" gives
    // nothing when either variable is unset.
    return value.find(L'%') == std::wstring::npos ? value : std::wstring();
}

// The full form of an absolute folder; empty for anything else.
std::wstring FullFolder(const std::wstring& folder)
{
    // The test comes first because GetFullPathNameW would complete a relative text from the
    // current folder and so produce a folder nobody named.
    return IsPlainAbsolute(folder) ? FullPath(folder) : std::wstring();
}

// Every string value of a key, expanded; nothing when the key cannot be read.
void AddRegistryFolders(std::vector<std::wstring>& folders, HKEY root, const std::wstring& key)
{
    Cl::Registry::TRegistry registry(KEY_READ);
    registry.SetRootKey(root);
    if (!registry.OpenKeyReadOnly(key))
        return;
    std::vector<std::wstring> names;
    registry.GetValueNames(names);
    for (const std::wstring& name : names) {
        try {
            const Cl::Registry::TRegDataType type = registry.GetDataType(name);
            // Values of other types are passed over. The text need not be a path: Protected later
            // drops whatever is not absolute. The try block stands inside the loop so that one
            // failing value does not cost the rest.
            if (type == Cl::Registry::TRegDataType::rdString || type == Cl::Registry::TRegDataType::rdExpandString)
                folders.push_back(ExpandEnvironment(registry.ReadString(name)));
        } catch (const Cl::SysUtils::Exception&) {
            // An unreadable value names no folder.
        }
    }
}

// The profile folders of every user the machine knows.
void AddProfiles(std::vector<std::wstring>& folders)
{
    const std::wstring list = L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
    // The list key's own values name shared places such as the folder of the profiles; the users'
    // folders lie one level down, in a subkey each, and are read below.
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, list);
    Cl::Registry::TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(list))
        return;
    std::vector<std::wstring> users;
    registry.GetKeyNames(users);
    for (const std::wstring& user : users) {
        Cl::Registry::TRegistry profile(KEY_READ);
        profile.SetRootKey(HKEY_LOCAL_MACHINE);
        if (profile.OpenKeyReadOnly(list + L"\\" + user)) {
            // A subkey without a readable ProfileImagePath is passed over, and the loop goes on to
            // the next user.
            try {
                folders.push_back(ExpandEnvironment(profile.ReadString(L"ProfileImagePath")));
            } catch (const Cl::SysUtils::Exception&) {
            }
        }
    }
}

// Folder is Protected itself or lies above it.
bool IsSameOrAbove(std::wstring_view folder, std::wstring_view protectedFolder)
{
    if (protectedFolder.size() < folder.size())
        return false;
    if (protectedFolder.size() == folder.size())
        return SameText(folder, protectedFolder);
    // The backslash test keeps a match on whole names. "C:\Users" (8 characters) lies above
    // "C:\Users\ann" because the character at index 8 is a backslash; "C:\Use" does not, since
    // index 6 holds "r". A drive root such as "C:\" ends in its own backslash and would not match
    // here, which is why IsOwnableFolder asks IsRoot first.
    return protectedFolder[folder.size()] == L'\\' && SameText(folder, protectedFolder.substr(0, folder.size()));
}

// "C:\Users\ann" gives "C:\Users", without a trailing backslash; "C:\Apps" gives just "C:".
std::wstring ParentOf(std::wstring_view full)
{
    const size_t slash = full.rfind(L'\\');
    return slash == std::wstring_view::npos ? std::wstring() : std::wstring(full.substr(0, slash));
}

// Expects full in the form FullPath returns. Folders below a protected one are not refused for
// that: "C:\Program Files\Tool" passes although "C:\Program Files" is protected, while "C:\Program
// Files" itself fails.
bool IsOwnableFolder(const std::wstring& full, const std::vector<std::wstring>& protectedFolders,
                     const std::vector<std::wstring>& profileRoots)
{
    if (full.empty() || IsRoot(full))
        return false;
    for (const std::wstring& folder : protectedFolders) {
        if (IsSameOrAbove(full, folder))
            return false;
    }
    // Every folder directly in the Users folder is somebody's profile, known to this machine or not.
    const std::wstring parent = ParentOf(full);
    // Only direct children are refused here, so a program deeper inside a profile can still pass.
    for (const std::wstring& root : profileRoots) {
        if (SameText(parent, root))
            return false;
    }
    return true;
}

std::wstring SystemKnownFolder(REFKNOWNFOLDERID id)
{
    TCoTaskMem<wchar_t> path;
    // The null token asks for the current user. KF_FLAG_DONT_VERIFY returns the path even if the
    // folder is missing, so a folder that was deleted or is offline is still protected.
    if (FAILED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, path.Receive())) || !path)
        return {};
    return path.Get();
}

} // namespace

bool SameText(std::wstring_view A, std::wstring_view B)
{
    // The lengths are passed explicitly because a view, such as the prefix cut off in
    // IsSameOrAbove, need not end in a terminator. The ordinal comparison does not depend on the
    // user's language.
    return CompareStringOrdinal(A.data(), static_cast<int>(A.size()), B.data(), static_cast<int>(B.size()), TRUE) ==
           CSTR_EQUAL;
}

bool IsPlainAbsolute(std::wstring_view Path)
{
    // The backslash in third place is required: "C:" and "C:Apps" depend on the drive's current
    // folder and fail. Forward slashes fail too, so callers that accept them must convert them
    // first.
    if (Path.size() >= 3 && IsDriveLetter(Path[0]) && Path[1] == L':' && Path[2] == L'\\')
        return true;
    // A server name without a share passes this test; IsRoot refuses it afterwards, as it has
    // fewer than three segments.
    return Path.size() >= 3 && Path[0] == L'\\' && Path[1] == L'\\' && Path[2] != L'?' && Path[2] != L'.' &&
           Path[2] != L'\\';
}

// Works on the text alone: dot segments are resolved, but links and short names stay as they are,
// which is what FinalPath is for.
std::wstring FullPath(std::wstring Path)
{
    std::replace(Path.begin(), Path.end(), L'/', L'\\');
    if (Path.empty())
        return {};
    const DWORD size = GetFullPathNameW(Path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return {};
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(Path.c_str(), size, full.data(), nullptr);
    // On success the length excludes the terminator and is therefore below size. Reaching size
    // means the result no longer fitted.
    if (length == 0 || length >= size)
        return {};
    full.resize(length);
    // Stopping at three characters keeps the backslash of "C:\", because "C:" would mean the
    // current folder on that drive.
    while (full.size() > 3 && full.back() == L'\\')
        full.pop_back();
    return full;
}

// Any failure of the manager gives an empty list, leaving the guard with its other sources. The
// COM scope is declared before the interface pointers so that it is destroyed after them;
// releasing an interface once COM has been left would be invalid.
std::vector<std::wstring> RegisteredKnownFolders()
{
    // The enumeration needs COM on this thread; an apartment already entered is kept as it is.
    const Cl::Handles::TComScope com;
    Cl::Handles::TComPtr<IKnownFolderManager> manager;
    if (FAILED(CoCreateInstance(CLSID_KnownFolderManager, nullptr, CLSCTX_INPROC_SERVER, IID_IKnownFolderManager,
                                manager.ReceiveVoid())))
        return {};
    // One block holds the whole array of ids, with count telling how many may be read.
    TCoTaskMem<KNOWNFOLDERID> ids;
    UINT count = 0;
    if (FAILED(manager->GetFolderIds(ids.Receive(), &count)) || !ids)
        return {};
    std::vector<std::wstring> folders;
    for (UINT i = 0; i < count; ++i) {
        Cl::Handles::TComPtr<IKnownFolder> folder;
        // A folder the manager cannot supply is skipped, so that it does not cost the others.
        if (FAILED(manager->GetFolder(ids.Get()[i], folder.Receive())) || !folder)
            continue;
        // Virtual folders have no path; KF_FLAG_DONT_VERIFY asks without creating the folder.
        TCoTaskMem<wchar_t> path;
        if (SUCCEEDED(folder->GetPath(KF_FLAG_DONT_VERIFY, path.Receive())) && path && *path.Get())
            folders.emplace_back(path.Get());
    }
    return folders;
}

TKnownFolderSource SystemKnownFolders()
{
    return {SystemKnownFolder, RegisteredKnownFolders};
}

TFolderGuard::TFolderGuard(TKnownFolderSource Source) : FSource(std::move(Source)) {}

std::wstring TFolderGuard::ListedFolder(REFKNOWNFOLDERID Id) const
{
    // An answer that is not a plain absolute path counts as no answer, and the default location
    // takes its place.
    const std::wstring answer = FullFolder(FSource.FolderPath(Id));
    return answer.empty() ? DefaultLocation(Id) : answer;
}

// Calls back into ListedFolder for the folder above, so a default follows a moved parent: if the
// system places Programs at "D:\Menu" but has no answer for Startup, the result is
// "D:\Menu\Startup". An id that is not in the table gives an empty path.
std::wstring TFolderGuard::DefaultLocation(REFKNOWNFOLDERID Id) const
{
    for (const TListedFolder& listed : ListedFolders) {
        if (!IsEqualGUID(*listed.Folder, Id))
            continue;
        if (!listed.Below)
            return FullFolder(ExpandedOrEmpty(listed.Default));
        const std::wstring below = ListedFolder(*listed.Below);
        return below.empty() ? std::wstring() : FullFolder(below + L"\\" + listed.Default);
    }
    return {};
}

// The reference stays good for the guard's life, because FProtected is filled once and not
// replaced.
const TFolderGuard::TProtected& TFolderGuard::Protected() const
{
    if (FProtected)
        return *FProtected;
    std::vector<std::wstring> folders;
    for (const TListedFolder& listed : ListedFolders)
        folders.push_back(ListedFolder(*listed.Folder));
    for (std::wstring& folder : FSource.RegisteredFolders())
        folders.push_back(std::move(folder));

    // The Windows and system directories are asked for directly as well, since environment
    // variables can be changed by whatever started this process.
    folders.push_back(SystemFolder(GetWindowsDirectoryW));
    folders.push_back(SystemFolder(GetSystemDirectoryW));
    folders.push_back(SystemFolder(GetSystemWow64DirectoryW));
    // GetTempPathW takes its size before its buffer, so the lambda swaps the arguments into the
    // order SystemFolder uses. The trailing backslash it returns is removed by FullFolder below.
    folders.push_back(SystemFolder([](wchar_t* buffer, UINT size) { return GetTempPathW(size, buffer); }));
    for (const wchar_t* variable : {L"%SystemRoot%",
                                    L"%windir%",
                                    L"%USERPROFILE%",
                                    L"%HOMEDRIVE%%HOMEPATH%",
                                    L"%APPDATA%",
                                    L"%LOCALAPPDATA%",
                                    L"%TEMP%",
                                    L"%TMP%",
                                    L"%ProgramFiles%",
                                    L"%ProgramFiles(x86)%",
                                    L"%ProgramW6432%",
                                    L"%CommonProgramFiles%",
                                    L"%CommonProgramFiles(x86)%",
                                    L"%CommonProgramW6432%",
                                    L"%ProgramData%",
                                    L"%ALLUSERSPROFILE%",
                                    L"%PUBLIC%",
                                    L"%OneDrive%",
                                    L"%OneDriveConsumer%",
                                    L"%OneDriveCommercial%"})
        folders.push_back(ExpandedOrEmpty(variable));
    const std::wstring explorer = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
    // Both keys are read in both hives: the current user's entries cover personal folders, the
    // machine's the shared ones. Folders found more than once are harmless, as the list is only
    // searched for a match.
    AddRegistryFolders(folders, HKEY_CURRENT_USER, explorer + L"User Shell Folders");
    AddRegistryFolders(folders, HKEY_CURRENT_USER, explorer + L"Shell Folders");
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, explorer + L"User Shell Folders");
    AddRegistryFolders(folders, HKEY_LOCAL_MACHINE, explorer + L"Shell Folders");
    AddProfiles(folders);

    TProtected result;
    // Brings all sources to one form and drops the empty results of unset variables and failed
    // calls, along with texts that are no absolute path.
    for (const std::wstring& folder : folders) {
        std::wstring full = FullFolder(folder);
        if (!full.empty())
            result.Folders.push_back(std::move(full));
    }
    // The parent of the current profile is added because profiles may live elsewhere: with a
    // profile at "D:\Profiles\ann", the folders directly in "D:\Profiles" are refused too.
    for (const std::wstring& root : {ListedFolder(FOLDERID_UserProfiles), ParentOf(ListedFolder(FOLDERID_Profile))}) {
        if (!root.empty())
            result.ProfileRoots.push_back(root);
    }
    return FProtected.emplace(std::move(result));
}

bool TFolderGuard::CanBeApplicationFolder(const std::wstring& Folder) const
{
    std::wstring path = Folder;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (!IsPlainAbsolute(path))
        return false;
    // This must come before FullPath, which would resolve the dots and hide them:
    // "C:\Apps\..\Windows" would turn into "C:\Windows".
    for (std::wstring_view segment : Segments(path)) {
        if (IsDotSegment(segment))
            return false;
    }
    const std::wstring full = FullPath(path);
    if (full.empty())
        return false;

    const TProtected& guarded = Protected();
    // The path as written is judged first, so a protected name is refused wherever it may lead.
    if (!IsOwnableFolder(full, guarded.Folders, guarded.ProfileRoots))
        return false;
    // A link or junction is judged by where it leads, a short name by its long form.
    const DWORD attributes = GetFileAttributesW(full.c_str());
    // With no attributes to read, as for a folder that does not exist, there is nothing to resolve
    // and the judgement by name stands.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return true;
    const std::wstring final = FinalPath(full);
    // Both judgements must agree: "C:\Apps\Tool" passes by name, but is refused if it is a
    // junction to the user's Documents. A folder that exists but cannot be opened is refused as
    // well.
    return !final.empty() && IsOwnableFolder(final, guarded.Folders, guarded.ProfileRoots);
}

bool CanBeApplicationFolder(const std::wstring& Folder)
{
    // Built on the first call and kept until the process ends, so later changes to the environment
    // or registry do not alter the protected set once it has been gathered.
    static const TFolderGuard guard;
    return guard.CanBeApplicationFolder(Folder);
}

} // namespace App
