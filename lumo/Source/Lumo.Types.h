#pragma once
// The framework's enumerations, sets, small value records and the generic TType.

#include "Cl.Sets.h"
#include "Cl.SysUtils.h"

#include <cstdint>
#include <utility>

namespace Lumo::Types {

// ---- animation ---------------------------------------------------------------------------------

// ---- theme and colours -------------------------------------------------------------------------

// How the theme manager chooses between the light and the dark theme.
enum class FXDarkSetting { Auto = 0, ForceDark = 1, ForceLight = 2 };

// Why a form re-reads its theme.
enum class FXThemeType { Redraw = 0, Colorization = 1, AppTheme = 2 };

// Which colour of a colour set GetColorOfKind answers.
enum class FXColorKind { Accent = 0, ForeGround = 1, BackGround = 2, BackGroundInterior = 3 };

// ---- drawing records and text flags ------------------------------------------------------------

// ---- control base ------------------------------------------------------------------------------

// ---- controls ----------------------------------------------------------------------------------

// ---- generic helpers ---------------------------------------------------------------------------

// Small helpers over one value type; only the Integer instance is in use.
template <class T> class TType {
public:
    static T IfElse(bool Condition, const T& IfTrue, const T& IfFalse) { return Condition ? IfTrue : IfFalse; }
    static void Switch(T& A, T& B)
    {
        T held = std::move(A);
        A = std::move(B);
        B = std::move(held);
    }
    // -1, 0 or 1 by the type's own ordering; any other answer of a comparison is a range error.
    static std::int8_t Compare(const T& A, const T& B)
    {
        int result;
        if constexpr (requires { A.compare(B); })
            result = A.compare(B);
        else
            result = (A < B) ? -1 : ((B < A) ? 1 : 0);
        if (result < -1 || result > 1)
            throw Cl::SysUtils::ERangeError(L"Range check error");
        return static_cast<std::int8_t>(result);
    }
};

} // namespace Lumo::Types
