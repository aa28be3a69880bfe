#include "Cl.Files.h"

#include "Cl.Handles.h"
#include "Cl.SysUtils.h"

#include <vector>

namespace Cl::Files {

using namespace SysUtils;

namespace {

// Below this length a plain path works everywhere (CreateDirectoryW stops at 248).
constexpr size_t PlainPathLimit = 248;

bool StartsWith(const std::wstring& text, const wchar_t* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Paths short enough go to the system as they are, so relative names and the system's usual
// clean-up of names keep working; long ones need the \\?\ form.
std::wstring SystemPath(const std::wstring& Path)
{
    return Path.size() < PlainPathLimit ? Path : ExtendedLengthPath(Path);
}

// Length of the part of an extended path that names its volume, up to and including the
// backslash after it: 7 for \\?\C:\, the length up to the share's backslash for \\?\UNC\s\sh\.
size_t RootLength(const std::wstring& Ext)
{
    if (StartsWith(Ext, L"\\\\?\\UNC\\")) {
        size_t pos = Ext.find(L'\\', 8); // end of the server name
        if (pos != std::wstring::npos)
            pos = Ext.find(L'\\', pos + 1); // end of the share name
        return pos == std::wstring::npos ? Ext.size() : pos + 1;
    }
    if (Ext.size() >= 6 && Ext[5] == L':')
        return Ext.size() >= 7 ? 7 : 6;
    const size_t pos = Ext.find(L'\\', 4);
    return pos == std::wstring::npos ? Ext.size() : pos + 1;
}

TDeleteEntryHook DeleteEntryHook = nullptr;

bool IsDots(const wchar_t* name)
{
    return name[0] == L'.' && (name[1] == 0 || (name[1] == L'.' && name[2] == 0));
}

// Deleting first and resetting the attributes only when that fails ends exactly where "reset,
// then delete" ends (the entry is gone, or it stays with normal attributes), with one system
// call per entry instead of two in the usual case.
void RemoveFile(const std::wstring& Path, DWORD Attributes)
{
    if (DeleteFileW(Path.c_str()) || Attributes == FILE_ATTRIBUTE_NORMAL)
        return;
    SetFileAttributesW(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(Path.c_str());
}

void RemoveFolder(const std::wstring& Path, DWORD Attributes)
{
    if (RemoveDirectoryW(Path.c_str()) || Attributes == FILE_ATTRIBUTE_NORMAL)
        return;
    SetFileAttributesW(Path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(Path.c_str());
}

// A junction or symbolic link goes as a link. Its attributes are changed through a handle on
// the link itself, since changing them by name could reach the target.
void RemoveLink(const std::wstring& Path, DWORD Attributes)
{
    if (Attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) {
        Handles::TFileHandle link(
            CreateFileW(Path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (link) {
            FILE_BASIC_INFO info{};
            info.FileAttributes = FILE_ATTRIBUTE_NORMAL;
            SetFileInformationByHandle(link.Get(), FileBasicInfo, &info, sizeof info);
        }
    }
    if (Attributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveDirectoryW(Path.c_str());
    else
        DeleteFileW(Path.c_str());
}

HANDLE FindFirst(const std::wstring& Pattern, WIN32_FIND_DATAW& Data)
{
    HANDLE find = FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE && GetLastError() == ERROR_INVALID_PARAMETER)
        find = FindFirstFileExW(Pattern.c_str(), FindExInfoStandard, &Data, FindExSearchNameMatch, nullptr, 0);
    return find;
}

// Deletes everything below Folder (an extended path without trailing backslash), deepest first.
// Folder is one buffer that grows and shrinks with the walk: no string per entry.
void DeleteContents(std::wstring& Folder)
{
    struct TLevel {
        Handles::TFindHandle Find;
        size_t Length; // of this folder's path in Folder
    };
    std::vector<TLevel> levels;
    WIN32_FIND_DATAW data;

    auto enter = [&]() {
        const size_t length = Folder.size();
        Folder += L"\\*";
        HANDLE find = FindFirst(Folder, data);
        Folder.resize(length);
        if (find == INVALID_HANDLE_VALUE)
            return false;
        levels.push_back({Handles::TFindHandle(find), length});
        return true;
    };

    if (!enter())
        return;
    bool have = true; // data holds an entry of the innermost level
    for (;;) {
        if (!have) {
            levels.pop_back();
            if (levels.empty())
                return;
            // The folder just emptied: Folder still names it.
            RemoveFolder(Folder, 0);
            Folder.resize(levels.back().Length);
            have = FindNextFileW(levels.back().Find.Get(), &data) != 0;
            continue;
        }
        if (!IsDots(data.cFileName)) {
            Folder += L'\\';
            Folder += data.cFileName;
            if (DeleteEntryHook)
                DeleteEntryHook(Folder, data);
            const DWORD attributes = data.dwFileAttributes;
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
                RemoveLink(Folder, attributes);
            else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
                if (enter())
                    continue; // its first entry is in data; the folder itself goes when it is done
                RemoveFolder(Folder, attributes);
            } else
                RemoveFile(Folder, attributes);
            Folder.resize(levels.back().Length);
        }
        have = FindNextFileW(levels.back().Find.Get(), &data) != 0;
    }
}

void CheckDeletePath(const std::wstring& Path)
{
    if (Path.find_first_not_of(L" \t") == std::wstring::npos)
        throw EArgumentException(L"The path is empty");
    const size_t start = (StartsWith(Path, L"\\\\?\\") || StartsWith(Path, L"\\\\.\\")) ? 4 : 0;
    for (size_t i = start; i < Path.size(); ++i) {
        const wchar_t c = Path[i];
        if (c < L' ' || c == L'"' || c == L'*' || c == L'?' || c == L'<' || c == L'>' || c == L'|')
            throw EArgumentException(L"Invalid characters in path '" + Path + L"'");
        if (c == L':') {
            const wchar_t drive = i == start + 1 ? Path[start] : L'\0';
            const bool letter = (drive >= L'A' && drive <= L'Z') || (drive >= L'a' && drive <= L'z');
            if (!letter)
                throw EArgumentException(L"Invalid drive in path '" + Path + L"'");
        }
    }
}

} // namespace

TDeleteEntryHook SetDeleteEntryHook(TDeleteEntryHook Hook)
{
    const TDeleteEntryHook previous = DeleteEntryHook;
    DeleteEntryHook = Hook;
    return previous;
}

std::wstring ExtendedLengthPath(const std::wstring& Path)
{
    if (StartsWith(Path, L"\\\\?\\"))
        return Path;
    std::wstring full = ExpandFileName(Path);
    if (StartsWith(full, L"\\\\?\\") || StartsWith(full, L"\\\\.\\"))
        return full;
    if (StartsWith(full, L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

bool FileExists(const std::wstring& FileName)
{
    if (FileName.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(SystemPath(FileName).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::wstring& Directory)
{
    if (Directory.empty())
        return false;
    const DWORD attributes = GetFileAttributesW(SystemPath(Directory).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectories(const std::wstring& Dir)
{
    if (Dir.empty())
        throw EInOutError(L"Unable to create directory");
    std::wstring path = ExtendedLengthPath(Dir);
    const size_t root = RootLength(path);
    while (path.size() > root && path.back() == L'\\')
        path.pop_back();
    // Find the deepest part that exists, then create the rest downwards. existing is where that
    // part ends: at a backslash, or at the end when all of it exists.
    size_t existing = path.size();
    while (existing > root) {
        const DWORD attributes = GetFileAttributesW(path.substr(0, existing).c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES) {
            if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
                return false;
            break;
        }
        const size_t slash = path.rfind(L'\\', existing - 1);
        existing = (slash == std::wstring::npos || slash < root) ? root - 1 : slash;
    }
    size_t next = existing;
    while (next < path.size()) {
        next = path.find(L'\\', next + 1);
        if (next == std::wstring::npos)
            next = path.size();
        const std::wstring part = path.substr(0, next);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return DirectoryExists(path);
}

bool CopyFile(const std::wstring& Source, const std::wstring& Dest)
{
    return ::CopyFileW(SystemPath(Source).c_str(), SystemPath(Dest).c_str(), TRUE) != 0;
}

bool DeleteFile(const std::wstring& FileName)
{
    return ::DeleteFileW(SystemPath(FileName).c_str()) != 0;
}

bool RenameFile(const std::wstring& OldName, const std::wstring& NewName)
{
    return MoveFileW(SystemPath(OldName).c_str(), SystemPath(NewName).c_str()) != 0;
}

void TFile::Copy(const std::wstring& SourceFileName, const std::wstring& DestFileName)
{
    if (!CopyFile(SourceFileName, DestFileName)) {
        const DWORD error = GetLastError();
        throw EInOutError(L"Cannot copy '" + SourceFileName + L"' to '" + DestFileName + L"': " +
                          SysErrorMessage(error));
    }
}

void TFile::Delete(const std::wstring& Path)
{
    if (!DeleteFile(Path)) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND)
            throw EInOutError(L"Cannot delete '" + Path + L"': " + SysErrorMessage(error));
    }
}

void TDirectory::CreateDirectory(const std::wstring& Path)
{
    if (!ForceDirectories(Path))
        throw EInOutError(L"Unable to create directory '" + Path + L"'");
}

bool TDirectory::Delete(const std::wstring& Path, bool Recursive)
{
    CheckDeletePath(Path);
    std::wstring folder = ExtendedLengthPath(Path);
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_BAD_NET_NAME:
        case ERROR_NOT_READY:
            throw EDirectoryNotFoundException(L"Folder not found: '" + Path + L"'");
        case ERROR_INVALID_NAME:
            throw EArgumentException(L"Invalid path '" + Path + L"'");
        default:
            throw EInOutError(L"Cannot access '" + Path + L"': " + SysErrorMessage(error));
        }
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw EInOutError(L"Not a folder: '" + Path + L"'");

    const size_t root = RootLength(folder);
    while (folder.size() > root && folder.back() == L'\\')
        folder.pop_back();
    if (Recursive) {
        std::wstring walk;
        walk.reserve(folder.size() + 2 * MAX_PATH);
        walk = folder;
        if (!walk.empty() && walk.back() == L'\\')
            walk.pop_back(); // a volume root: entries get their own backslash
        DeleteContents(walk);
    }
    RemoveFolder(folder, attributes);
    return GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

} // namespace Cl::Files
