// How long a popup menu takes from Popup to its first painted frame: the first popup (the window,
// its blurred screen capture and the layout are made) and later ones (the window is reused), for a
// blurred and for a flat menu. The first frame is the one the opening animation starts from; the
// time ends when the window's paint message has been served.
#include "Cl.Forms.h"
#include "Cl.Threads.h"
#include "Lumo.BlurMaterial.h"
#include "Lumo.PopupMenu.h"
#include "Lumo.ThemeManager.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

using Clock = std::chrono::steady_clock;
using Lumo::PopupMenu::FXPopupMenu;

namespace {

void Serve()
{
    Cl::Threads::CheckSynchronize(0);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// Microseconds from Popup until the menu's window has nothing left to paint.
double PopupToFirstFrame(FXPopupMenu* Menu)
{
    const auto start = Clock::now();
    Menu->Popup(200, 150);
    HWND window = Menu->Form()->Handle();
    UpdateWindow(window);
    const auto end = Clock::now();
    // Let the animation finish before the menu closes again.
    while (Menu->Animation() && Menu->Animation()->Running())
        Serve();
    Menu->CloseMenu(false);
    Serve();
    return std::chrono::duration<double, std::micro>(end - start).count();
}

void Measure(const char* Name, bool Flat)
{
    Lumo::BlurMaterial::ReleaseSharedImages();
    FXPopupMenu menu(nullptr);
    menu.SetFlatMenu(Flat);
    for (const wchar_t* text : {L"Open", L"Open with", L"-", L"Rename", L"Delete", L"Properties"})
        menu.Items()->AddNew()->SetText(text);
    menu.GetMenuItem(1)->Items()->AddNew()->SetText(L"Editor");
    menu.GetMenuItem(3)->SetShortCut(L"F2");
    const double first = PopupToFirstFrame(&menu);
    std::vector<double> again;
    for (int i = 0; i < 30; ++i)
        again.push_back(PopupToFirstFrame(&menu));
    std::sort(again.begin(), again.end());
    std::printf("%-8s first popup %8.0f us, later popups median %6.0f us (min %6.0f, max %6.0f)\n", Name, first,
                again[again.size() / 2], again.front(), again.back());
}

} // namespace

int main()
{
    Cl::Threads::InitializeMainThread();
    Cl::Forms::InitApplication();
    Lumo::ThemeManager::InitializeUnit();
    Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceLight);
    Tarn::GDI::StartGdiPlus();

    std::printf("popup menu, Popup to first painted frame (6 items, one submenu)\n");
    Measure("blurred", false);
    Measure("flat", true);

    Tarn::GDI::StopGdiPlus();
    Lumo::ThemeManager::FinalizeUnit();
    Cl::Forms::DoneApplication();
    return 0;
}
