/*
 * Switches the Windows high-contrast mode through three channels that are kept in step: the
 * registry values, the SPI_SETHIGHCONTRAST call and the system colours. The free functions each
 * handle one channel or read it back and keep no state. THighContrastSettings ties them together:
 * it takes the named mutex, snapshots the registry values and colours, and only then changes
 * anything. Its destructor plays the snapshot back before it lets the mutex go, so the next holder
 * starts from restored settings.
 */
#include "HighContrastSettings.h"

#include <cstdlib>
#include <cstring>

namespace HighContrastSettings {

namespace {

const wchar_t* const HighContrastKey = L"Control Panel\\Accessibility\\HighContrast";
const wchar_t* const FlagsValue = L"Flags";
const wchar_t* const SchemeValue = L"High Contrast Scheme";
// Shared with the framework's theme tests (tests/lumo/ThemeRegistryTestsFixture.h) and ThemeSettings.
const wchar_t* const MutexName = L"Local\\QuillsUninstallerThemeRegistryTests";
constexpr DWORD MutexTimeout = 60000;
// Available, hot key active, confirm hot key, hot key sound, indicator, hot key available.
constexpr DWORD UsualFlags =
    HCF_AVAILABLE | HCF_HOTKEYACTIVE | HCF_CONFIRMHOTKEY | HCF_HOTKEYSOUND | HCF_INDICATOR | HCF_HOTKEYAVAILABLE;

// Accepts the flags as text or as a DWORD, since both forms can stand in the registry. An absent
// value or one of another type gives nullopt, which differs from a stored 0.
std::optional<DWORD> ReadFlags()
{
    wchar_t text[16] = {};
    // Offers 30 of the 32 bytes, so the last character stays zero and the text is terminated
    // whatever was stored.
    DWORD size = sizeof(text) - sizeof(wchar_t);
    DWORD type = REG_NONE;
    if (RegGetValueW(HKEY_CURRENT_USER, HighContrastKey, FlagsValue, RRF_RT_REG_SZ | RRF_RT_REG_DWORD, &type, text,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    if (type == REG_DWORD) {
        DWORD value = 0;
        // A DWORD arrives as raw bytes at the start of the text buffer, so it is copied out, not
        // parsed.
        std::memcpy(&value, text, sizeof(value));
        return value;
    }
    // Text is decimal: "127" gives 127. Text that does not start with a number gives 0, which
    // reads as mode off.
    return static_cast<DWORD>(wcstoul(text, nullptr, 10));
}

void WriteString(const wchar_t* name, const std::wstring& value)
{
    // The size is in bytes and includes the terminator: "127" is stored as (3 + 1) * 2 = 8 bytes.
    RegSetKeyValueW(HKEY_CURRENT_USER, HighContrastKey, name, REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

} // namespace

// This list also decides which colours are saved and restored, because the constructor passes it
// to CurrentColors. An entry added here is therefore put back without further changes.
const std::vector<TSchemeColor>& HighContrastBlack()
{
    static const std::vector<TSchemeColor> scheme = {
        {COLOR_SCROLLBAR, L"Scrollbar", RGB(0, 0, 0)},
        {COLOR_BACKGROUND, L"Background", RGB(0, 0, 0)},
        {COLOR_ACTIVECAPTION, L"ActiveTitle", RGB(0, 0, 0)},
        {COLOR_INACTIVECAPTION, L"InactiveTitle", RGB(0, 0, 0)},
        {COLOR_MENU, L"Menu", RGB(0, 0, 0)},
        {COLOR_WINDOW, L"Window", RGB(0, 0, 0)},
        {COLOR_WINDOWFRAME, L"WindowFrame", RGB(255, 255, 255)},
        {COLOR_MENUTEXT, L"MenuText", RGB(255, 255, 255)},
        {COLOR_WINDOWTEXT, L"WindowText", RGB(255, 255, 255)},
        {COLOR_CAPTIONTEXT, L"TitleText", RGB(255, 255, 255)},
        {COLOR_ACTIVEBORDER, L"ActiveBorder", RGB(255, 255, 255)},
        {COLOR_INACTIVEBORDER, L"InactiveBorder", RGB(0, 0, 0)},
        {COLOR_APPWORKSPACE, L"AppWorkspace", RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, L"Hilight", RGB(26, 235, 255)},
        {COLOR_HIGHLIGHTTEXT, L"HilightText", RGB(0, 0, 0)},
        {COLOR_BTNFACE, L"ButtonFace", RGB(0, 0, 0)},
        {COLOR_BTNSHADOW, L"ButtonShadow", RGB(128, 128, 128)},
        {COLOR_GRAYTEXT, L"GrayText", RGB(63, 242, 63)},
        {COLOR_BTNTEXT, L"ButtonText", RGB(255, 255, 255)},
        {COLOR_INACTIVECAPTIONTEXT, L"InactiveTitleText", RGB(63, 242, 63)},
        {COLOR_BTNHIGHLIGHT, L"ButtonHilight", RGB(255, 255, 255)},
        {COLOR_3DDKSHADOW, L"ButtonDkShadow", RGB(128, 128, 128)},
        {COLOR_3DLIGHT, L"ButtonLight", RGB(192, 192, 192)},
        {COLOR_INFOTEXT, L"InfoText", RGB(255, 255, 255)},
        {COLOR_INFOBK, L"InfoWindow", RGB(0, 0, 0)},
        {COLOR_HOTLIGHT, L"HotTrackingColor", RGB(255, 255, 0)},
        {COLOR_GRADIENTACTIVECAPTION, L"GradientActiveTitle", RGB(0, 0, 0)},
        {COLOR_GRADIENTINACTIVECAPTION, L"GradientInactiveTitle", RGB(0, 0, 0)},
        {COLOR_MENUHILIGHT, L"MenuHilight", RGB(26, 235, 255)},
        {COLOR_MENUBAR, L"MenuBar", RGB(0, 0, 0)},
    };
    return scheme;
}

DWORD HighContrastFlags(bool On)
{
    // The usual flags add up to 126 and HCF_HIGHCONTRASTON is 1, so on gives 127 and off 126.
    return UsualFlags | (On ? HCF_HIGHCONTRASTON : 0);
}

std::vector<TSchemeColor> CurrentColors(const std::vector<TSchemeColor>& Scheme)
{
    // Copying the scheme keeps each index and name; only the colour is replaced, so the result can
    // go straight back into ApplyColors.
    std::vector<TSchemeColor> colors = Scheme;
    for (auto& color : colors)
        color.Color = GetSysColor(color.Index);
    return colors;
}

bool ApplyColors(const std::vector<TSchemeColor>& Colors)
{
    // SetSysColors wants two parallel arrays, so position i in both must come from the same entry.
    std::vector<INT> indices;
    std::vector<COLORREF> values;
    for (const auto& color : Colors) {
        indices.push_back(color.Index);
        values.push_back(color.Color);
    }
    return SetSysColors(static_cast<int>(indices.size()), indices.data(), values.data()) != FALSE;
}

DWORD SetHighContrastMode(bool On, const wchar_t* SchemeName)
{
    // The registry is written before the system call, so a program that reacts to the announcement
    // already finds the new values.
    WriteString(FlagsValue, std::to_wstring(HighContrastFlags(On)));
    // A null name leaves the stored scheme name as it is.
    if (SchemeName)
        WriteString(SchemeValue, SchemeName);
    // The structure takes a pointer to writable text, so the name is copied into a local string
    // that lives until the call returns.
    std::wstring scheme = SchemeName ? SchemeName : L"";
    HIGHCONTRASTW settings{};
    settings.cbSize = sizeof(settings);
    settings.dwFlags = HighContrastFlags(On);
    settings.lpszDefaultScheme = SchemeName ? scheme.data() : nullptr;
    // Cleared first, so that an error left by an earlier call is not taken for the reason of this
    // one.
    SetLastError(ERROR_SUCCESS);
    if (SystemParametersInfoW(SPI_SETHIGHCONTRAST, sizeof(settings), &settings, SPIF_UPDATEINIFILE | SPIF_SENDCHANGE))
        return ERROR_SUCCESS;
    // Read before the broadcast, which may overwrite the thread's last error.
    const DWORD error = GetLastError();
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST,
                        reinterpret_cast<LPARAM>(L"Accessibility"), SMTO_ABORTIFHUNG, 2000, nullptr);
    // A refusal that set no error becomes ERROR_GEN_FAILURE, because returning 0 would tell the
    // caller it had succeeded.
    return error == ERROR_SUCCESS ? ERROR_GEN_FAILURE : error;
}

bool SettingsSayOn()
{
    const auto flags = ReadFlags();
    return flags && (*flags & HCF_HIGHCONTRASTON) != 0;
}

bool SystemSaysOn()
{
    HIGHCONTRASTW settings{};
    settings.cbSize = sizeof(settings);
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(settings), &settings, 0) &&
           (settings.dwFlags & HCF_HIGHCONTRASTON) != 0;
}

// The mutex is created without being owned; ownership comes from the wait. It belongs to the
// thread, so the object must be destroyed on the thread that made it.
THighContrastSettings::THighContrastSettings(bool On) : FMutex(CreateMutexW(nullptr, FALSE, MutexName))
{
    if (!FMutex)
        return;
    const DWORD wait = WaitForSingleObject(FMutex, MutexTimeout);
    // WAIT_ABANDONED means the last owner ended without releasing. Ownership has passed to this
    // thread all the same, so it counts as held and must be released.
    FHeld = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    if (!FHeld)
        return;
    // The snapshot has to come before Set, or the test's own values would be restored at the end.
    FSaved.push_back(Save(FlagsValue));
    FSaved.push_back(Save(SchemeValue));
    FSavedColors = CurrentColors(HighContrastBlack());
    if (On)
        Set(true);
}

THighContrastSettings::~THighContrastSettings()
{
    // Without the mutex no snapshot was taken, so there is nothing to put back.
    if (FHeld) {
        // The system call first: it would write its own flags into the settings.
        SetHighContrastMode(false, nullptr);
        for (const auto& saved : FSaved)
            Restore(saved);
        ApplyColors(FSavedColors);
        // Released last, so that no other holder can take a snapshot of half-restored settings.
        ReleaseMutex(FMutex);
    }
    if (FMutex)
        CloseHandle(FMutex);
}

void THighContrastSettings::Set(bool On) const
{
    if (On) {
        // The colours change before the mode is announced, so listeners that look at them then see
        // the black scheme.
        ApplyColors(HighContrastBlack());
        SetHighContrastMode(true, HighContrastBlackName);
    } else {
        // The reverse order of switching on: the saved colours are applied last and stand whatever
        // the system call did. The scheme name written by an earlier Set(true) stays until the
        // destructor.
        SetHighContrastMode(false, nullptr);
        ApplyColors(FSavedColors);
    }
}

THighContrastSettings::TSavedValue THighContrastSettings::Save(const wchar_t* Name)
{
    TSavedValue saved;
    // Only the pointer is kept, so the name must outlive the object, as the constants above do.
    saved.Name = Name;
    DWORD size = 0;
    // The first call only asks for the size. If it fails, Existed stays false and Restore deletes
    // the value.
    if (RegGetValueW(HKEY_CURRENT_USER, HighContrastKey, Name, RRF_RT_ANY, &saved.Type, nullptr, &size) !=
        ERROR_SUCCESS)
        return saved;
    saved.Data.resize(size);
    // RRF_NOEXPAND keeps %variables% as written, so the same text goes back. The size goes in as
    // the room available and comes out as the bytes read, hence the second resize.
    if (RegGetValueW(HKEY_CURRENT_USER, HighContrastKey, Name, RRF_RT_ANY | RRF_NOEXPAND, &saved.Type,
                     saved.Data.data(), &size) == ERROR_SUCCESS) {
        saved.Data.resize(size);
        saved.Existed = true;
    }
    return saved;
}

// Writes back the original type along with the bytes: flags that were a DWORD become one again,
// although SetHighContrastMode had stored text.
void THighContrastSettings::Restore(const TSavedValue& Saved)
{
    if (Saved.Existed)
        RegSetKeyValueW(HKEY_CURRENT_USER, HighContrastKey, Saved.Name, Saved.Type, Saved.Data.data(),
                        static_cast<DWORD>(Saved.Data.size()));
    else
        RegDeleteKeyValueW(HKEY_CURRENT_USER, HighContrastKey, Saved.Name);
}

} // namespace HighContrastSettings
