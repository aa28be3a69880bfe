/*
 * Expands the path texts that users and the registry supply, cleans file names and loads icons
 * from "path,index" texts. Expansion is a chain of two passes: folder names first, environment
 * variables second. GetUserFolder feeds the raw registry text of a numbered folder through that
 * same chain. Icon locations go from GetFileIcon to ParseIconLocation, which falls back on
 * SplitIconLocation when the whole text is not a file. The functions share no state, so they can
 * be called in any order.
 */
#include "Tarn.Files.h"

#include "Cl.Files.h"
#include "Cl.Registry.h"
#include "Cl.SysUtils.h"
#include "Cl.System.h"
#include "Tarn.Registry.h"

#include <windows.h>

#include <shellapi.h>

#include <algorithm>
#include <utility>
#include <vector>

namespace Tarn::Files {

using Cl::Files::FileExists;
using Cl::SysUtils::AnsiLowerCase;
using Cl::SysUtils::StringReplace;
using Cl::SysUtils::TReplaceFlag;
using Cl::SysUtils::TryStrToInt;

namespace {

// The value names of one "Shell Folders" list with their texts, in the order the registry lists them.
std::vector<std::pair<std::wstring, std::wstring>> ShellFolderList(HKEY hive, const wchar_t* path)
{
    std::vector<std::pair<std::wstring, std::wstring>> list;
    Cl::Registry::TRegistry registry(KEY_READ);
    registry.SetRootKey(hive);
    // A list that cannot be opened counts as empty, so the caller simply finds nothing to replace.
    if (!registry.OpenKeyReadOnly(path))
        return list;
    std::vector<std::wstring> names;
    registry.GetValueNames(names);
    for (const std::wstring& name : names) {
        std::wstring folder;
        try {
            folder = registry.ReadString(name);
        } catch (const Cl::SysUtils::Exception&) {
            continue; // not a text: names no folder
        }
        list.emplace_back(name, std::move(folder));
    }
    return list;
}

} // namespace

std::wstring ReplaceShellFolders(const std::wstring& Path)
{
    // This test is case-sensitive, unlike the replacement below: a text holding only "Shell:"
    // comes back unchanged.
    if (Path.find(L"shell:") == std::wstring::npos)
        return Path;
    std::wstring result = Path;
    const std::pair<HKEY, const wchar_t*> lists[] = {
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
        {HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"},
    };
    // A reference replaced from the machine's list is gone when the user's list is tried, so the
    // machine's folder wins where both know the name.
    for (const auto& [hive, path] : lists) {
        for (const auto& [name, folder] : ShellFolderList(hive, path)) {
            // Both sides of the search are lower-cased: the value name "Desktop" becomes
            // "shell:desktop" and so matches "shell:DESKTOP\a.txt".
            const std::wstring reference = L"shell:" + AnsiLowerCase(name);
            if (AnsiLowerCase(result).find(reference) != std::wstring::npos)
                result =
                    StringReplace(result, reference, folder, {TReplaceFlag::rfReplaceAll, TReplaceFlag::rfIgnoreCase});
        }
    }
    return result;
}

std::wstring ReplaceEnvironmentVariables(const std::wstring& Path)
{
    // The scan runs over Path while replacements go into result, so positions stay valid when the
    // length changes. In "%A%\%B%" it tries "%A%", then "%\%", which stays if no such variable is
    // set, then "%B%".
    std::wstring result = Path;
    size_t start = 0;
    for (;;) {
        const size_t first = Path.find(L'%', start);
        if (first == std::wstring::npos)
            break;
        const size_t second = Path.find(L'%', first + 1);
        if (second == std::wstring::npos)
            break;
        const std::wstring candidate = Path.substr(first, second - first + 1);
        // Cuts off both signs: "%TEMP%" has 6 characters, so 4 are taken from position 1, giving
        // "TEMP".
        const std::wstring value = Cl::System::GetEnvironmentVariable(candidate.substr(1, candidate.size() - 2));
        if (!value.empty()) {
            // Without rfReplaceAll one occurrence is replaced at a time; a reference that stands
            // twice in Path is met twice by the scan.
            result = StringReplace(result, candidate, value, {TReplaceFlag::rfIgnoreCase});
        }
        // The closing sign may open the next reference.
        start = second;
    }
    return result;
}

std::wstring ExpandPathVariables(const std::wstring& Path)
{
    // This order also expands a %NAME% that a shell folder's text brings in. A "shell:" inside a
    // variable's value is not looked at again.
    return ReplaceEnvironmentVariables(ReplaceShellFolders(Path));
}

const wchar_t* UserShellFolderValueName(TUserFolder Folder)
{
    // The position in this table is the number in TUserFolder, so both must change together;
    // Downloads, for example, is 12 and finds the braced name.
    static constexpr const wchar_t* ValueNames[] = {nullptr,
                                                    L"AppData",
                                                    L"Local AppData",
                                                    L"Personal",
                                                    L"My Pictures",
                                                    L"Desktop",
                                                    L"My Music",
                                                    L"My Video",
                                                    L"NetHood",
                                                    L"Recent",
                                                    L"Start Menu",
                                                    L"Startup",
                                                    L"{374DE290-123F-4565-9164-39C4925E467B}",
                                                    L"Programs"};
    const auto index = static_cast<size_t>(Folder);
    // The unsigned index makes a negative number huge, so one comparison covers both ends of the
    // range.
    return index < std::size(ValueNames) ? ValueNames[index] : nullptr;
}

std::wstring GetUserFolder(TUserFolder Folder)
{
    // Has to come before the lookup, whose null for UserProfile would otherwise end in an empty
    // result.
    if (Folder == TUserFolder::UserProfile)
        return ExpandPathVariables(L"%USERPROFILE%");
    const wchar_t* name = UserShellFolderValueName(Folder);
    if (!name)
        return {};
    // The raw text, often beginning with %USERPROFILE%.
    return ExpandPathVariables(Tarn::Registry::TWinRegistry().GetStringValue(UserShellFoldersKey, name));
}

std::wstring ValidateFileName(const std::wstring& Name)
{
    // Single characters rather than a string literal, so that the null character is a real member
    // of the set. Each hit is replaced one for one: "a:b?.txt" becomes "a_b_.txt", with its length
    // kept.
    static constexpr wchar_t Forbidden[] = {L'/', L'\0', L'|', L'<', L'>', L'\\', L'?', L'"', L':', L'*'};
    std::wstring result = Name;
    for (wchar_t& c : result)
        if (std::find(std::begin(Forbidden), std::end(Forbidden), c) != std::end(Forbidden))
            c = L'_';
    return result;
}

void SplitIconLocation(const std::wstring& Location, std::wstring& Path, int& Index)
{
    // Only a comma after the last backslash or colon can start an index. "C:\x\a.dll,-3" has its
    // name start at 5 and its comma at 10, giving index -3; "C:\a,1\b.dll" is left whole.
    const size_t delimiter = Location.find_last_of(L"\\:");
    const size_t nameStart = delimiter == std::wstring::npos ? 0 : delimiter + 1;
    const size_t comma = Location.rfind(L',');
    if (comma != std::wstring::npos && comma >= nameStart) {
        std::wstring number = Location.substr(comma + 1);
        // Spaces are dropped so that "a.dll, 2" also yields 2.
        number.erase(std::remove(number.begin(), number.end(), L' '), number.end());
        int parsed = 0;
        if (TryStrToInt(number, parsed)) {
            Index = parsed;
            Path = Location.substr(0, comma);
            return;
        }
    }
    Path = Location;
    Index = 0;
}

void ParseIconLocation(const std::wstring& Location, std::wstring& Path, int& Index)
{
    // Tested first because a file really named "pic,2" would otherwise be read as icon 2 of "pic".
    if (FileExists(Location)) {
        Path = Location;
        Index = 0;
        return;
    }
    SplitIconLocation(Location, Path, Index);
}

bool GetFileIcon(const std::wstring& Location, Cl::Imaging::TIcon& Icon)
{
    std::wstring path;
    int index = 0;
    ParseIconLocation(Location, path, index);
    if (!FileExists(path))
        return false;
    // The function may write the path of the file the icon came from into the buffer.
    std::wstring buffer = path;
    // The padding consists of null characters, so the path stays terminated while the call gets at
    // least MAX_PATH characters to write into.
    if (buffer.size() < MAX_PATH)
        buffer.resize(MAX_PATH);
    // Clamping avoids the wrap-around of a bare cast: -1 becomes 0 instead of 65535, and 65536
    // becomes 65535 instead of 0.
    WORD iconIndex = static_cast<WORD>(std::clamp(index, 0, 0xFFFF));
    Icon.SetHandle(ExtractAssociatedIconW(GetModuleHandleW(nullptr), buffer.data(), &iconIndex));
    return true;
}

} // namespace Tarn::Files
