#pragma once
// The framework's enumerations, sets, small value records and the generic TType.

#include "Cl.Sets.h"

#include <cstdint>

namespace Lumo::Types {

// ---- animation ---------------------------------------------------------------------------------


// ---- theme and colours -------------------------------------------------------------------------


// ---- drawing records and text flags ------------------------------------------------------------


// ---- control base ------------------------------------------------------------------------------


// ---- controls ----------------------------------------------------------------------------------


// ---- generic helpers ---------------------------------------------------------------------------


} // namespace Lumo::Types
