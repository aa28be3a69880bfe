#include "Cl.Graphics.h"

namespace Cl::Graphics {

TColor ColorToRGB(TColor color)
{
    if (IsSystemColor(color))
        return static_cast<TColor>(GetSysColor(color & 0xFF));
    return color;
}

} // namespace Cl::Graphics
