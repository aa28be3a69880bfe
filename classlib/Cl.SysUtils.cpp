#include "Cl.SysUtils.h"

#include <windows.h>

namespace Cl::SysUtils {

std::string Utf8FromWide(std::wstring_view text)
{
    if (text.empty())
        return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr, nullptr);
    return result;
}

std::wstring WideFromUtf8(std::string_view text)
{
    if (text.empty())
        return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring result(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size);
    return result;
}

std::wstring SysErrorMessage(std::uint32_t errorCode)
{
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                            FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_MAX_WIDTH_MASK,
                                        nullptr, errorCode, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring message(buffer ? buffer : L"", length);
    if (buffer)
        LocalFree(buffer);
    while (!message.empty() &&
           (message.back() == L' ' || message.back() == L'.' || message.back() == L'\r' || message.back() == L'\n'))
        message.pop_back();
    return message;
}

void RaiseLastOSError()
{
    RaiseLastOSError(GetLastError());
}

void RaiseLastOSError(std::uint32_t errorCode)
{
    std::wstring message = L"System Error.  Code: " + std::to_wstring(errorCode) + L".";
    const std::wstring text = SysErrorMessage(errorCode);
    if (!text.empty())
        message += L"\r\n" + text + L".";
    throw EOSError(message, errorCode);
}

} // namespace Cl::SysUtils
