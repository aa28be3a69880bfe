#pragma once
// The framework's enumerations, sets, small value records and the generic TType.

#include "Cl.Sets.h"
#include "Cl.SysUtils.h"
#include "Cl.TypInfo.h"

#include <cstdint>
#include <utility>

namespace Lumo::Types {

// ---- animation ---------------------------------------------------------------------------------

// State of an animation run.
enum class FXTaskStatus { Stopped, Running, Paused };

// Value curves of the asynchronous animations and the animation component.
enum class FXAnimationKind { Linear, Exponential, ReverseExpo, Random, Spring, Sinus, SinusArc, Wobbly, Pulse };

// ---- theme and colours -------------------------------------------------------------------------

// How the theme manager chooses between the light and the dark theme.
enum class FXDarkSetting { Auto = 0, ForceDark = 1, ForceLight = 2 };

// Why a form re-reads its theme.
enum class FXThemeType { Redraw = 0, Colorization = 1, AppTheme = 2 };

// Which colour of a colour set GetColorOfKind answers.
enum class FXColorKind { Accent = 0, ForeGround = 1, BackGround = 2, BackGroundInterior = 3 };

// ---- drawing records and text flags ------------------------------------------------------------

} // namespace Lumo::Types

// The drawing records speak the platform's rectangle and point, and hand out GDI+ brushes and pens
// that only the drawing code needs to see in full.
#include "Cl.Graphics.h"
#include "Cl.Math.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Gdiplus {
class SolidBrush;
class Pen;
} // namespace Gdiplus

namespace Lumo::Types {

// A rectangle with rounded corners; each round value is the width and height of the corner's ellipse
// (twice its radius).
struct FXRoundRect {
    RECT Rect{};
    std::int32_t RoundTL = 0;
    std::int32_t RoundTR = 0;
    std::int32_t RoundBL = 0;
    std::int32_t RoundBR = 0;

    std::int32_t Left() const { return Rect.left; }
    std::int32_t Top() const { return Rect.top; }
    std::int32_t Width() const { return Rect.right - Rect.left; }
    std::int32_t Height() const { return Rect.bottom - Rect.top; }
    void Offset(std::int32_t dx, std::int32_t dy)
    {
        Rect.left += dx;
        Rect.right += dx;
        Rect.top += dy;
        Rect.bottom += dy;
    }
    void SetRoundness(std::int32_t value) { RoundTL = RoundTR = RoundBL = RoundBR = value; }
};

inline FXRoundRect MakeRoundRect(const RECT& rect, std::int32_t round)
{
    FXRoundRect result;
    result.Rect = rect;
    result.SetRoundness(round);
    return result;
}
inline FXRoundRect MakeRoundRect(const RECT& rect, std::int32_t roundWidth, std::int32_t roundHeight)
{
    return MakeRoundRect(rect, (roundWidth + roundHeight) / 2);
}

struct FXLine {
    POINT Point1{};
    POINT Point2{};

    std::int32_t Width() const { return std::abs(Point1.x - Point2.x); }
    std::int32_t Height() const { return std::abs(Point1.y - Point2.y); }
    void Offset(std::int32_t dx, std::int32_t dy)
    {
        Point1.x += dx;
        Point1.y += dy;
        Point2.x += dx;
        Point2.y += dy;
    }
    // The box the line runs in, from its top-left corner.
    RECT Rect() const
    {
        const std::int32_t left = std::min(Point1.x, Point2.x);
        const std::int32_t top = std::min(Point1.y, Point2.y);
        return RECT{left, top, left + Width(), top + Height()};
    }
    // Shortens or lengthens the line from Point1 to the given share of its length.
    void SetPercent(double percentage)
    {
        Point2.x = Point1.x + static_cast<LONG>(Cl::Math::Round(percentage / 100 * (Point2.x - Point1.x)));
        Point2.y = Point1.y + static_cast<LONG>(Cl::Math::Round(percentage / 100 * (Point2.y - Point1.y)));
    }
};

inline FXLine MakeLine(POINT point1, POINT point2)
{
    return FXLine{point1, point2};
}

// Moves a from b's coordinate space into c's: by c's top-left minus b's top-left.
inline RECT TranslateRect(const RECT& a, const RECT& b, const RECT& c)
{
    const LONG dx = c.left - b.left;
    const LONG dy = c.top - b.top;
    return RECT{a.left + dx, a.top + dy, a.right + dx, a.bottom + dy};
}

// A GDI+ colour, 0xAARRGGBB.
using FXGDIColor = std::uint32_t;

constexpr FXGDIColor MakeGDIColor(Cl::Graphics::TColor color, std::uint8_t alpha)
{
    return (static_cast<FXGDIColor>(alpha) << 24) | (static_cast<FXGDIColor>(Cl::Graphics::RedOf(color)) << 16) |
           (static_cast<FXGDIColor>(Cl::Graphics::GreenOf(color)) << 8) | Cl::Graphics::BlueOf(color);
}
constexpr std::uint8_t GDIColorAlpha(FXGDIColor color)
{
    return static_cast<std::uint8_t>(color >> 24);
}
constexpr std::uint8_t GDIColorRed(FXGDIColor color)
{
    return static_cast<std::uint8_t>(color >> 16);
}
constexpr std::uint8_t GDIColorGreen(FXGDIColor color)
{
    return static_cast<std::uint8_t>(color >> 8);
}
constexpr std::uint8_t GDIColorBlue(FXGDIColor color)
{
    return static_cast<std::uint8_t>(color);
}

// New GDI+ objects for one drawing call; the caller owns them. Defined in Lumo.GDI.cpp, beside the
// GDI+ start-up they depend on.
std::unique_ptr<Gdiplus::SolidBrush> MakeGDIBrush(FXGDIColor color);
std::unique_ptr<Gdiplus::Pen> MakeGDIPen(FXGDIColor color, float width);

// A percentage, 0 to 100 in normal use.
using FXPercent = float;

inline float PercentToFraction(FXPercent percentage)
{
    return percentage / 100;
}
inline std::uint8_t PercentToByte(FXPercent percentage)
{
    const double fraction = std::clamp(static_cast<double>(percentage) / 100, 0.0, 1.0);
    return static_cast<std::uint8_t>(Cl::Math::Round(fraction * 255));
}

// How DrawTextRect lays out and places text; bit n of FXTextFlags is member n.
enum class FXTextFlag {
    WordWrap,
    Top,
    VerticalCenter,
    Bottom,
    Left,
    Center,
    Right,
    Auto,
    NoClip,
    HotkeyChars,
    ShowAccelChar,
    TrimCutoff,
    TrimDots,
    TrimCharacter,
    TrimWord,
    TrimPath
};
using FXTextFlags = Cl::TSet<FXTextFlag>;

// ---- control base ------------------------------------------------------------------------------

// What the mouse is doing to a control.
enum class FXControlState { None = 0, Hover = 1, Press = 2 };

// The steps of a control's redraw; bit n of FXRedrawFlags is member n (RedrawBuffer = 1 ... Force = 32).
enum class FXRedrawFlag { RedrawBuffer, Paint, Invalidate, UpdateChildren, UpdateAbove, Force };
using FXRedrawFlags = Cl::TSet<FXRedrawFlag>;

// Keys a control keeps for itself instead of letting the dialog navigate with them.
enum class FXFocusFlag { CatchTab, CatchLeft, CatchUp, CatchRight, CatchDown };
using FXFocusFlags = Cl::TSet<FXFocusFlag>;

inline const Cl::TypInfo::TEnumInfo& FXFocusFlagInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXFocusFlag",
                                             {L"CatchTab", L"CatchLeft", L"CatchUp", L"CatchRight", L"CatchDown"}};
    return info;
}

// ---- controls ----------------------------------------------------------------------------------

// Placement of content along one axis.
enum class FXLayout { Beginning, Center, Ending };

inline const Cl::TypInfo::TEnumInfo& FXLayoutInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXLayout", {L"Beginning", L"Center", L"Ending"}};
    return info;
}

// The text flag that places text by a layout across or down its rectangle.
constexpr FXTextFlag HorizontalTextFlag(FXLayout Layout)
{
    return Layout == FXLayout::Beginning ? FXTextFlag::Left
           : Layout == FXLayout::Center  ? FXTextFlag::Center
                                         : FXTextFlag::Right;
}
constexpr FXTextFlag VerticalTextFlag(FXLayout Layout)
{
    return Layout == FXLayout::Beginning ? FXTextFlag::Top
           : Layout == FXLayout::Center  ? FXTextFlag::VerticalCenter
                                         : FXTextFlag::Bottom;
}

// The looks and behaviours of a push button.
enum class FXButtonKind { Normal, Accent, Toggle, FlatToggle, Dropdown, Link, Flat };

inline const Cl::TypInfo::TEnumInfo& FXButtonKindInfo()
{
    static const Cl::TypInfo::TEnumInfo info{
        L"FXButtonKind", {L"Normal", L"Accent", L"Toggle", L"FlatToggle", L"Dropdown", L"Link", L"Flat"}};
    return info;
}

// What a button draws besides its filled shape.
enum class FXDetailType { None, Underline, Outline };

inline const Cl::TypInfo::TEnumInfo& FXDetailTypeInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXDetailType", {L"None", L"Underline", L"Outline"}};
    return info;
}

// The side of a control's content that an icon or a box sits on.
enum class FXDrawLayout { Left, Top, Right, Bottom };

inline const Cl::TypInfo::TEnumInfo& FXDrawLayoutInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXDrawLayout", {L"Left", L"Top", L"Right", L"Bottom"}};
    return info;
}

// A check box's three states.
enum class FXCheckBoxState { Checked, Unchecked, Grayed };

inline const Cl::TypInfo::TEnumInfo& FXCheckBoxStateInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXCheckBoxState", {L"Checked", L"Unchecked", L"Grayed"}};
    return info;
}

// Which background of a colour set a container paints with: the window's, or the content areas'
// slightly different interior colour.
enum class FXBackgroundColor { Background, Content };

inline const Cl::TypInfo::TEnumInfo& FXBackgroundColorInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXBackgroundColor", {L"Background", L"Content"}};
    return info;
}

// What a progress bar shows: a value, a segment running back and forth, or a value that is
// paused or failed.
enum class FXProgressKind { Normal, Intermediate, Paused, Error };

inline const Cl::TypInfo::TEnumInfo& FXProgressKindInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXProgressKind", {L"Normal", L"Intermediate", L"Paused", L"Error"}};
    return info;
}

enum class FXOrientation { Horizontal, Vertical };

inline const Cl::TypInfo::TEnumInfo& FXOrientationInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXOrientation", {L"Horizontal", L"Vertical"}};
    return info;
}

// The message symbols a standard icon draws by itself.
enum class FXStandardIconType { None, Checkmark, Error, Question, Information, Warning, Star };

inline const Cl::TypInfo::TEnumInfo& FXStandardIconTypeInfo()
{
    static const Cl::TypInfo::TEnumInfo info{
        L"FXStandardIconType", {L"None", L"Checkmark", L"Error", L"Question", L"Information", L"Warning", L"Star"}};
    return info;
}

// ---- blur material and popup menu ------------------------------------------------------------

// What a blur material shows behind itself.
enum class FXBlurVersion { WallpaperBlurred = 0, Wallpaper = 1, Screenshot = 2, None = 3 };

inline const Cl::TypInfo::TEnumInfo& FXBlurVersionInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXBlurVersion",
                                             {L"WallpaperBlurred", L"Wallpaper", L"Screenshot", L"None"}};
    return info;
}

// When a blur material brings its picture up to date.
enum class FXGlassRefreshMode { Automatic = 0, Manual = 1, Timer = 2 };

inline const Cl::TypInfo::TEnumInfo& FXGlassRefreshModeInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXGlassRefreshMode", {L"Automatic", L"Manual", L"Timer"}};
    return info;
}

// How a popup menu's window appears.
enum class FXAnimateSelection { Instant = 0, Opacity = 1, Linear = 2, Square = 3 };

inline const Cl::TypInfo::TEnumInfo& FXAnimateSelectionInfo()
{
    static const Cl::TypInfo::TEnumInfo info{L"FXAnimateSelection", {L"Instant", L"Opacity", L"Linear", L"Square"}};
    return info;
}

// How a line of equal cells shares the room left over, as a flexible box does.
enum class FXContentJustify { Start, Center, SpaceBetween, SpaceAround, SpaceEvenly, Ending, Stretch };

inline const Cl::TypInfo::TEnumInfo& FXContentJustifyInfo()
{
    static const Cl::TypInfo::TEnumInfo info{
        L"FXContentJustify",
        {L"Start", L"Center", L"SpaceBetween", L"SpaceAround", L"SpaceEvenly", L"Ending", L"Stretch"}};
    return info;
}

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
