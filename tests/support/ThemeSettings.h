#pragma once
// The app theme and accent colour of the test prefix's desktop, set for one test and put back
// afterwards. The theme manager reads them from the current user's registry: AppsUseLightTheme
// under ...\Themes\Personalize (0 is dark; missing or 1 is light) and AccentColor under
// ...\Windows\DWM (0xAABBGGRR).
//
// The values are shared by every test process of the prefix: a TThemeSettings holds the same
// named mutex as the theme tests of the framework for its whole life, so tests that set the theme
// run one at a time.

#include <windows.h>

#include <optional>
#include <vector>

namespace ThemeSettings {

enum class TAppTheme { Light, Dark };

class TThemeSettings {
public:
    // Takes the mutex (up to a minute) and sets the theme, and the accent colour when one is given
    // (a COLORREF, red in the lowest byte); Held() tells whether the mutex came.
    explicit TThemeSettings(TAppTheme Theme, std::optional<COLORREF> Accent = std::nullopt);
    TThemeSettings(const TThemeSettings&) = delete;
    TThemeSettings& operator=(const TThemeSettings&) = delete;
    // Puts every value back as it was, removing those that were not there.
    ~TThemeSettings();

    bool Held() const { return FHeld; }
    void SetTheme(TAppTheme Theme) const;
    void SetAccent(COLORREF Accent) const;

private:
    struct TSavedValue {
        const wchar_t* Key = nullptr;
        const wchar_t* Name = nullptr;
        bool Existed = false;
        DWORD Type = 0;
        std::vector<BYTE> Data;
    };
    static TSavedValue Save(const wchar_t* Key, const wchar_t* Name);

    HANDLE FMutex = nullptr;
    bool FHeld = false;
    std::vector<TSavedValue> FSaved;
};

// What the registry says now, as the theme manager would read it.
TAppTheme CurrentTheme();
std::optional<COLORREF> CurrentAccent();

} // namespace ThemeSettings
