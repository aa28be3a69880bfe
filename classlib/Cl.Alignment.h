#pragma once
// Alignment of a windowed control's children: the aligned ones take their edge of the free client
// area in turn (top, bottom, left, right, then the client rest), the anchored ones keep their
// distances to the edges they hold on to; bounds, auto-size and scaling follow from it. Part of the
// controls unit: TWinControl declares the members, defined in Cl.Alignment.cpp.

#include "Cl.Controls.h"

#include <vector>

namespace Cl::Controls {

// Places the controls of each alignment (the visible ones, and all of them while designing) in Rect,
// in the order of their current position, and takes the room each one took off Rect. AControl, the
// control whose change asked for it, goes first among equals.
void AlignChildren(const std::vector<TControl*>& Controls, TControl* AControl, TRect& Rect);

// The union of the visible controls' bounds, with their margins where they align with them; an empty
// rectangle at the origin without any.
TRect ControlExtents(const std::vector<TControl*>& Controls);

} // namespace Cl::Controls
