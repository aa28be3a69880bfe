#pragma once
// Plain string helpers of the framework.

#include <string>
#include <vector>

namespace Lumo::StringUtils {

// Splits at every occurrence of the delimiter; consecutive delimiters give empty pieces.
std::vector<std::wstring> SplitByDelimiters(const std::wstring& text, const std::wstring& delimiter);

} // namespace Lumo::StringUtils
