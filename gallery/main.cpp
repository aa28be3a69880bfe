// The gallery's entry. Switches: -dark starts in the dark theme; -screenshot <file> saves the
// window as it shows on the screen once its controls have settled; -close ends the program after
// that screenshot (for a display nobody looks at).
#include "GalleryForm.h"

#include "Cl.Forms.h"
#include "Cl.Handles.h"
#include "Cl.PngImage.h"
#include "Cl.Streams.h"
#include "Cl.SysUtils.h"
#include "Cl.System.h"
#include "Lumo.Startup.h"
#include "Lumo.ThemeManager.h"
#include "Tarn.GDI.h"

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TOptions {
    bool Dark = false;
    bool Close = false;
    std::wstring Screenshot;
};

TOptions ReadOptions()
{
    TOptions options;
    for (int i = 1; i <= Cl::System::ParamCount(); ++i) {
        const std::wstring param = Cl::SysUtils::LowerCase(Cl::System::ParamStr(i));
        if (param == L"-dark")
            options.Dark = true;
        else if (param == L"-close")
            options.Close = true;
        else if (param == L"-screenshot" && i < Cl::System::ParamCount())
            options.Screenshot = Cl::System::ParamStr(++i);
    }
    return options;
}

// The window as the screen shows it, frame included, read from the screen's device context (a
// window printing itself would leave out its child windows on some systems).
void SaveScreenshot(HWND window, const std::wstring& fileName)
{
    RECT bounds{};
    GetWindowRect(window, &bounds);
    const int width = bounds.right - bounds.left;
    const int height = bounds.bottom - bounds.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    Cl::Handles::TWindowDC screen(nullptr);
    Cl::Handles::TMemoryDC memory(CreateCompatibleDC(screen.Get()));
    Cl::Handles::TGdiObject bitmap(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap.Valid())
        throw Cl::SysUtils::Exception(L"No bitmap for the screenshot");
    Cl::Handles::TSelectObject selected(memory.Get(), bitmap.Get());
    BitBlt(memory.Get(), 0, 0, width, height, screen.Get(), bounds.left, bounds.top, SRCCOPY);
    GdiFlush();
    const auto* bgra = static_cast<const std::uint8_t*>(bits);
    std::vector<std::uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = bgra[i + 2];
        rgba[i + 1] = bgra[i + 1];
        rgba[i + 2] = bgra[i];
        rgba[i + 3] = 0xFF;
    }
    const std::vector<std::uint8_t> png = Cl::PngImage::EncodePng(width, height, rgba);
    Cl::Streams::TFileStream file(fileName, Cl::Streams::fmCreate);
    file.WriteBuffer(png.data(), png.size());
}

// Lets the window paint and the progress bars glide to their values, then saves it.
void ScreenshotWhenSettled(Gallery::TGalleryForm* form, const std::wstring& fileName)
{
    const ULONGLONG until = GetTickCount64() + 2000;
    while (GetTickCount64() < until) {
        Cl::Forms::Application->ProcessMessages();
        Sleep(10);
    }
    SaveScreenshot(form->Handle(), fileName);
}

// A run that nobody watches (-close) reports on its standard error instead of in a message box
// that would wait for a click.
void ReportError(const TOptions& options, const std::wstring& message)
{
    if (!options.Close) {
        MessageBoxW(nullptr, message.c_str(), L"Gallery", MB_ICONERROR);
        return;
    }
    const std::string text = Cl::SysUtils::Utf8FromWide(L"gallery: " + message + L"\n");
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_ERROR_HANDLE), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);
    Cl::Handles::TComScope com;
    const TOptions options = ReadOptions();
    try {
        Lumo::Startup::TFrameworkUnits units;
        Gallery::RegisterClasses();
        Tarn::GDI::StartGdiPlus();
        if (options.Dark)
            Lumo::ThemeManager::ThemeManager->SetDarkThemeMode(Lumo::Types::FXDarkSetting::ForceDark);
        Gallery::TGalleryForm* form = nullptr;
        Cl::Forms::Application->CreateForm(form);
        // Gone before the units finalise: its pictures and bitmaps are GDI and GDI+ objects.
        const std::unique_ptr<Gallery::TGalleryForm> owned(form);
        if (!options.Screenshot.empty()) {
            form->Show();
            ScreenshotWhenSettled(form, options.Screenshot);
            if (options.Close)
                return 0;
        }
        Cl::Forms::Application->Run();
    } catch (const Cl::SysUtils::Exception& error) {
        ReportError(options, error.Message());
        return 1;
    }
    return 0;
}
