/*
 * Cuts a wide string into the pieces between delimiters.
 */
#include "Lumo.StringUtils.h"

namespace Lumo::StringUtils {

std::vector<std::wstring> SplitByDelimiters(const std::wstring& text, const std::wstring& delimiter)
{
    std::vector<std::wstring> pieces;
    // An empty delimiter is found at every position without moving start on, so the loop would
    // never end.
    if (delimiter.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t found = text.find(delimiter, start);
        if (found == std::wstring::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        // With "a,,b" and ",": "a" (start becomes 2), "" (start 3), then the rest, "b".
        pieces.push_back(text.substr(start, found - start));
        start = found + delimiter.size();
    }
}

} // namespace Lumo::StringUtils
