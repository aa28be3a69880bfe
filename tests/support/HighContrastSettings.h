#pragma once
// The system's high-contrast mode of the test prefix, switched on for one test and back off
// afterwards, the way a user switches it: the accessibility settings under
// HKCU\Control Panel\Accessibility\HighContrast ("Flags" with HCF_HIGHCONTRASTON, the scheme's
// name), SystemParametersInfo(SPI_SETHIGHCONTRAST) and the scheme's system colours (SetSysColors).
//
// Measured under Wine 8: SPI_SETHIGHCONTRAST fails with ERROR_INVALID_SPI_VALUE and
// SPI_GETHIGHCONTRAST always reports the mode off, so the settings' flag is what the framework can
// see there. SetSysColors takes effect at once in the calling process and for processes started
// later (Wine keeps the colours in a volatile registry key until its server ends), but a process
// that is already running keeps the colours it has read.
//
// The mode and the colours are shared by the prefix: a THighContrastSettings holds the same named
// mutex as the theme tests (see ThemeSettings) for its whole life, so they never overlap.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace HighContrastSettings {

// One system colour of a scheme: its index for SetSysColors, its name under
// HKCU\Control Panel\Colors, and its value (red in the lowest byte).
struct TSchemeColor {
    int Index = 0;
    const wchar_t* Name = nullptr;
    COLORREF Color = 0;
};

// The standard "High Contrast Black": white text on black, cyan selection, yellow links, green
// disabled text.
const std::vector<TSchemeColor>& HighContrastBlack();
inline const wchar_t* const HighContrastBlackName = L"High Contrast Black";

// What a flag word of HKCU\...\HighContrast "Flags" looks like with the mode on or off: the
// system's usual flags (available, hot key and its confirmation, sound and indicator) plus
// HCF_HIGHCONTRASTON for on.
DWORD HighContrastFlags(bool On);

// The system colours of the scheme's indices as this process sees them now.
std::vector<TSchemeColor> CurrentColors(const std::vector<TSchemeColor>& Scheme);
// Sets the colours for this process and announces them (SetSysColors); true when it succeeded.
bool ApplyColors(const std::vector<TSchemeColor>& Colors);

// Writes the settings' flag and scheme name and asks the system to switch
// (SPI_SETHIGHCONTRAST with SPIF_UPDATEINIFILE | SPIF_SENDCHANGE). Returns ERROR_SUCCESS when the
// system call succeeded, else its error; the settings are written either way. When the system
// refused, the change is announced to every window as the system would have (WM_SETTINGCHANGE).
DWORD SetHighContrastMode(bool On, const wchar_t* SchemeName);
// HCF_HIGHCONTRASTON in the settings' flag.
bool SettingsSayOn();
// HCF_HIGHCONTRASTON in the system's own answer (SPI_GETHIGHCONTRAST).
bool SystemSaysOn();

class THighContrastSettings {
public:
    // Takes the mutex (up to a minute) and, when On, switches high contrast on with the black
    // scheme; Held() tells whether the mutex came.
    explicit THighContrastSettings(bool On = true);
    THighContrastSettings(const THighContrastSettings&) = delete;
    THighContrastSettings& operator=(const THighContrastSettings&) = delete;
    // Puts the mode, the settings and the colours back as they were.
    ~THighContrastSettings();

    bool Held() const { return FHeld; }
    // Switches the mode (and the scheme's colours) on or off while the test runs.
    void Set(bool On) const;

private:
    struct TSavedValue {
        const wchar_t* Name = nullptr;
        bool Existed = false;
        DWORD Type = 0;
        std::vector<BYTE> Data;
    };
    static TSavedValue Save(const wchar_t* Name);
    static void Restore(const TSavedValue& Saved);

    HANDLE FMutex = nullptr;
    bool FHeld = false;
    std::vector<TSavedValue> FSaved;
    std::vector<TSchemeColor> FSavedColors;
};

} // namespace HighContrastSettings
