/*
 * Splits the process's command line into parameters and reads or changes its environment through
 * Win32. ParamCount and ParamStr fetch and split the line anew on each call, so they share no
 * state and need no call order. Parameter 0 comes from the loaded module, not from the line's
 * first word.
 */
#include "Cl.System.h"

namespace Cl::System {

std::vector<std::wstring> SplitCommandLine(std::wstring_view Text)
{
    std::vector<std::wstring> params;
    size_t i = 0;
    const size_t n = Text.size();
    for (;;) {
        while (i < n && Text[i] <= L' ')
            ++i;
        if (i >= n)
            break;
        std::wstring param;
        bool quoted = false;
        // At least one character is consumed here, since blanks were skipped above, so the outer
        // loop advances even when "" yields an empty parameter.
        for (; i < n && (quoted || Text[i] > L' '); ++i) {
            if (Text[i] == L'"')
                quoted = !quoted;
            else
                param += Text[i];
        }
        params.push_back(std::move(param));
    }
    return params;
}

namespace {

std::vector<std::wstring> CommandLineParams()
{
    const wchar_t* line = GetCommandLineW();
    return SplitCommandLine(line ? std::wstring_view(line) : std::wstring_view());
}

} // namespace

int ParamCount()
{
    const size_t count = CommandLineParams().size();
    // The count is unsigned, so subtracting from an empty list would wrap.
    return count > 0 ? static_cast<int>(count - 1) : 0;
}

std::wstring ParamStr(int Index)
{
    if (Index == 0)
        return GetModuleName();
    if (Index < 0)
        return {};
    std::vector<std::wstring> params = CommandLineParams();
    return static_cast<size_t>(Index) < params.size() ? std::move(params[static_cast<size_t>(Index)]) : std::wstring();
}

std::wstring GetModuleName()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0)
            return {};
        // A truncated copy returns the buffer size itself: 260 of 260 means retry with 520.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2); // truncated: a long path
    }
}

std::wstring GetEnvironmentVariable(const std::wstring& Name)
{
    std::wstring value;
    DWORD size = ::GetEnvironmentVariableW(Name.c_str(), nullptr, 0);
    while (size > 0) {
        value.resize(size);
        const DWORD length = ::GetEnvironmentVariableW(Name.c_str(), value.data(), size);
        // The size query counts the terminating null, a successful copy does not: "abc" gives 4,
        // then 3.
        if (length < size) {
            value.resize(length);
            return value;
        }
        size = length; // changed between the calls
    }
    return {};
}

bool SetEnvironmentVariable(const std::wstring& Name, const std::wstring& Value)
{
    return ::SetEnvironmentVariableW(Name.c_str(), Value.empty() ? nullptr : Value.c_str()) != 0;
}

} // namespace Cl::System
