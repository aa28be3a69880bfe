#pragma once
// The uninstaller window's table: where every control of its tree lies at 96 dpi, by name, for the
// tests that build the tree in code and those that read it from a form description.

#include "Cl.Graphics.h"
#include "Lumo.Graphics.h"

#include <string>
#include <vector>

namespace WindowLayout {

inline const std::wstring IntroText = L"This application will help you uninstall this program from your computer "
                                      L"and automatically remove any leftover files. To continue press uninstall.";
inline const std::wstring OptionText = L"Remove leftover program data";

struct TPlace {
    const wchar_t* Name;
    int Left, Top, Width, Height;
};

// The window's pages in the order the description creates them; the welcome page comes last.
inline const std::vector<std::pair<const wchar_t*, int>>& Pages()
{
    static const std::vector<std::pair<const wchar_t*, int>> pages{
        {L"Page_Uninstall", 3}, {L"Page_Success", 4}, {L"Page_Processes", 2}, {L"Page_Error", 5}, {L"Page_Welcome", 1}};
    return pages;
}

// The introduction is as high as its wrapped text (Intro), and what follows it moves with it.
inline std::vector<TPlace> Table(int Intro)
{
    std::vector<TPlace> table{
        {L"Cover_Image", 8, 25, 225, 433},
        {L"TitleBarPanel1", 0, 0, 734, 22},
        {L"Main_Container", 256, 42, 458, 399},
        {L"Panels_Container", 0, 0, 458, 359},
        {L"Buttons_Container", 0, 364, 458, 35},
        {L"Navigation_Next", 318, 0, 140, 35},
        {L"FXLayout1", 0, 0, 458, 70},
        {L"Installer_Logo", 0, 0, 80, 70},
        {L"Program_title", 80, 0, 378, 70},
        {L"Program_Install_Description", 0, 75, 458, Intro},
        {L"Option_RemoveProgramData", 0, 75 + Intro + 25, 458, 30},
    };
    for (const auto& [name, tag] : Pages())
        table.push_back({name, 0, 0, 458, 359});
    return table;
}

// The height Text takes wrapped into Rect in Font.
inline int WrappedHeight(Cl::Graphics::TFont* Font, const std::wstring& Text, const Cl::Graphics::TRect& Rect)
{
    Cl::Graphics::TBitmap scratch(1, 1);
    scratch.Canvas()->Font()->Assign(Font);
    int height = 0;
    for (const auto& line : Lumo::Graphics::WrapTextLines(scratch.Canvas(), Text, Rect))
        height += Lumo::Graphics::GetLineHeight(scratch.Canvas(), line);
    return height;
}

} // namespace WindowLayout
