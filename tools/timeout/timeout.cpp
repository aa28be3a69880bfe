// Stand-in for Windows' timeout.exe in the Wine prefixes of the build tree (Wine 8.0 lacks it).
// Understands the form the uninstaller's self-deletion uses: timeout /t <seconds> [/nobreak].
#include <windows.h>

#include <cwchar>
#include <cwctype>

int wmain(int argc, wchar_t** argv)
{
    long seconds = -1;
    for (int i = 1; i < argc; ++i) {
        if ((argv[i][0] == L'/' || argv[i][0] == L'-') && std::towlower(argv[i][1]) == L't' && argv[i][2] == 0 &&
            i + 1 < argc) {
            seconds = std::wcstol(argv[++i], nullptr, 10);
        }
    }
    if (seconds < 0) {
        std::fputws(L"ERROR: Invalid syntax. Use timeout /t <seconds> [/nobreak].\n", stderr);
        return 1;
    }
    Sleep(static_cast<DWORD>(seconds) * 1000);
    return 0;
}
