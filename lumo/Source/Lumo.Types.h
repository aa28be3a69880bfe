#pragma once
// The framework's enumerations, sets, small value records and the generic TType.

#include "Cl.Sets.h"

#include <cstdint>

namespace Lumo::Types {

// ---- animation ---------------------------------------------------------------------------------

// State of an animation run.
enum class FXTaskStatus { Stopped, Running, Paused };

// Value curves of the asynchronous animations and the animation component.
enum class FXAnimationKind { Linear, Exponential, ReverseExpo, Random, Spring, Sinus, SinusArc, Wobbly, Pulse };

// ---- theme and colours -------------------------------------------------------------------------


// ---- drawing records and text flags ------------------------------------------------------------


// ---- control base ------------------------------------------------------------------------------


// ---- controls ----------------------------------------------------------------------------------


// ---- generic helpers ---------------------------------------------------------------------------


} // namespace Lumo::Types
