#pragma once
// Small fixtures for tests that touch the file system and the registry of the test prefix: a
// scratch folder of its own per test process, files in it, and registry keys removed afterwards.

#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <string>

namespace Scratch {

inline std::wstring TempFolder()
{
    wchar_t buffer[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    return std::wstring(buffer, length);
}

inline std::wstring KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DONT_VERIFY, nullptr, &path)) && path)
        result = path;
    CoTaskMemFree(path);
    return result;
}

inline std::wstring Environment(const wchar_t* name)
{
    wchar_t buffer[32768] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
    return std::wstring(buffer, length);
}

inline bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Creates the file and every missing folder above it.
inline void WriteFile(const std::wstring& path, const std::string& content = "content")
{
    for (size_t at = path.find(L'\\', 3); at != std::wstring::npos; at = path.find(L'\\', at + 1))
        CreateDirectoryW(path.substr(0, at).c_str(), nullptr);
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
}

inline void RemoveTree(const std::wstring& folder)
{
    WIN32_FIND_DATAW data;
    const HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..")
                continue;
            const std::wstring path = folder + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    RemoveDirectoryW(folder.c_str());
}

// A folder of its own below the temporary folder, removed with everything in it at the end.
class TFolder {
public:
    explicit TFolder(const std::wstring& name)
        : FPath(TempFolder() + name + L" " + std::to_wstring(GetCurrentProcessId()))
    {
        RemoveTree(FPath);
        CreateDirectoryW(FPath.c_str(), nullptr);
    }
    TFolder(const TFolder&) = delete;
    TFolder& operator=(const TFolder&) = delete;
    ~TFolder() { RemoveTree(FPath); }
    // Without a trailing backslash.
    const std::wstring& Path() const { return FPath; }

private:
    std::wstring FPath;
};

// A registry key deleted with its subkeys when the test ends (and before it starts).
class TKey {
public:
    TKey(HKEY root, std::wstring path) : FRoot(root), FPath(std::move(path)) { RegDeleteTreeW(FRoot, FPath.c_str()); }
    TKey(const TKey&) = delete;
    TKey& operator=(const TKey&) = delete;
    ~TKey() { RegDeleteTreeW(FRoot, FPath.c_str()); }

    void Create() const
    {
        HKEY key = nullptr;
        if (RegCreateKeyExW(FRoot, FPath.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS)
            RegCloseKey(key);
    }
    void SetString(const wchar_t* name, const std::wstring& value) const
    {
        RegSetKeyValueW(FRoot, FPath.c_str(), name, REG_SZ, value.c_str(),
                        static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    }
    void Delete() const { RegDeleteTreeW(FRoot, FPath.c_str()); }
    bool Exists() const
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(FRoot, FPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

private:
    HKEY FRoot;
    std::wstring FPath;
};

} // namespace Scratch
