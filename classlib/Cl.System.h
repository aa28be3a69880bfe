#pragma once
// Command-line parameters and environment variables, with the class library's rules.
//
// Splitting: parameters are separated by runs of spaces and control characters (anything up to
// ' '). A double quotation mark opens or closes a stretch in which those characters do not
// separate; the marks themselves are removed and may sit anywhere in a parameter (a"b c"d is
// ab cd). A backslash is an ordinary character, also before a quotation mark, so "C:\dir\" is
// C:\dir\ and a quotation mark cannot be escaped. An unbalanced mark runs to the end of the text.
// A parameter made only of quotation marks ("") is an empty parameter and is counted.

#include <windows.h> // GetEnvironmentVariable and SetEnvironmentVariable are macros there

#include <string>
#include <string_view>
#include <vector>

namespace Cl::System {

// Every parameter of Text, the program name (the first one) included.
std::vector<std::wstring> SplitCommandLine(std::wstring_view Text);

// Parameters after the program name.
int ParamCount();
// 0: the running executable's full path; 1..ParamCount: the parameters; otherwise empty.
std::wstring ParamStr(int Index);

// The running executable's full path.
std::wstring GetModuleName();

// The variable's value; empty when it is not set.
std::wstring GetEnvironmentVariable(const std::wstring& Name);
// Sets the variable for this process (and the programs it starts); an empty value removes it.
bool SetEnvironmentVariable(const std::wstring& Name, const std::wstring& Value);

} // namespace Cl::System
