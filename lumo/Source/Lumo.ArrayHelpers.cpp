#include "Lumo.ArrayHelpers.h"

#include <string>

namespace Lumo::ArrayHelpers {

// The two instances every part of the framework uses are compiled once here.
template class TArrayUtils<std::wstring>;
template class TArrayUtils<int>;

} // namespace Lumo::ArrayHelpers
