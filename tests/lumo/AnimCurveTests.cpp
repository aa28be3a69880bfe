// The easing curves against values computed independently (python3, from the formulas, with the
// same single-precision rounding of shifted arguments and results) and the selection table.
#include "Lumo.AnimColection.h"
#include "Lumo.Animations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cwchar>
#include <string>
#include <vector>

using Lumo::Animations::SelectAniFunction;
using Lumo::Animations::TAniFunction;
using Lumo::Animations::TAniFunctionKind;
using Lumo::Animations::TAniKind;
using Lumo::AnimColection::TIntAniCollection;

namespace {

// The literals carry up to nine significant digits, enough to name one float exactly, so a result
// can be compared with == instead of a tolerance. A shorter literal is safe only where the value
// is exact, such as 0.0625f.
struct TPoint {
    float P;
    float Expected;
};

// Name is more than a label. The end-point test reads the _InOut suffix and the three Expo names
// from it to decide which checks apply, so renaming a row can switch checks on or off.
struct TCurveCase {
    const wchar_t* Name;
    // A plain function pointer, so a curve must be callable without an object and take nothing but
    // the progress.
    float (*Curve)(float);
    std::vector<TPoint> Points;
};

// Every curve at 0, 0.25, 0.5, 0.75, 1 and just outside 0..1, plus the points where a curve changes
// segment, dips, peaks or meets its other half. Where a circle's root has a negative argument the
// curve takes it as 0 (Circle_In at 1.25 and 400/390, Circle_Out at -0.25 and 1.5).
const std::vector<TCurveCase>& CurveCases()
{
    // Built on the first call and then shared by the tests that walk it. Several rows follow from
    // others: Bounce_In at 0.25 is 1 - Bounce_Out(0.75) = 1 - 0.97265625 = 0.02734375, and
    // Bounce_InOut at 0.25 is half of Bounce_In(0.5), 0.234375 / 2 = 0.1171875. Quadratic_InOut
    // also has the float just below 0.5, which still takes the first half: 2 * P * P gives
    // 0.49999994.
    static const std::vector<TCurveCase> cases = {
        {L"Linear",
         &TIntAniCollection::Linear,
         {{0.0f, 0.0f}, {0.25f, 0.25f}, {0.5f, 0.5f}, {0.75f, 0.75f}, {1.0f, 1.0f}, {-0.25f, -0.25f}, {1.25f, 1.25f}}},
        {L"Quadratic_In",
         &TIntAniCollection::Quadratic_In,
         {{0.0f, 0.0f},
          {0.25f, 0.0625f},
          {0.5f, 0.25f},
          {0.75f, 0.5625f},
          {1.0f, 1.0f},
          {-0.25f, 0.0625f},
          {1.25f, 1.5625f}}},
        {L"Quadratic_Out",
         &TIntAniCollection::Quadratic_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.4375f},
          {0.5f, 0.75f},
          {0.75f, 0.9375f},
          {1.0f, 1.0f},
          {-0.25f, -0.5625f},
          {1.25f, 0.9375f}}},
        {L"Quadratic_InOut",
         &TIntAniCollection::Quadratic_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.125f},
          {0.5f, 0.5f},
          {0.75f, 0.875f},
          {1.0f, 1.0f},
          {-0.25f, 0.125f},
          {1.25f, 0.875f},
          {0.49999997f, 0.49999994f}}},
        {L"Cubic_In",
         &TIntAniCollection::Cubic_In,
         {{0.0f, 0.0f},
          {0.25f, 0.015625f},
          {0.5f, 0.125f},
          {0.75f, 0.421875f},
          {1.0f, 1.0f},
          {-0.25f, -0.015625f},
          {1.25f, 1.953125f}}},
        {L"Cubic_Out",
         &TIntAniCollection::Cubic_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.578125f},
          {0.5f, 0.875f},
          {0.75f, 0.984375f},
          {1.0f, 1.0f},
          {-0.25f, -0.953125f},
          {1.25f, 1.015625f}}},
        {L"Cubic_InOut",
         &TIntAniCollection::Cubic_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.0625f},
          {0.5f, 0.5f},
          {0.75f, 0.9375f},
          {1.0f, 1.0f},
          {-0.25f, -0.0625f},
          {1.25f, 1.0625f}}},
        {L"Quartic_In",
         &TIntAniCollection::Quartic_In,
         {{0.0f, 0.0f},
          {0.25f, 0.00390625f},
          {0.5f, 0.0625f},
          {0.75f, 0.31640625f},
          {1.0f, 1.0f},
          {-0.25f, 0.00390625f},
          {1.25f, 2.44140625f}}},
        {L"Quartic_Out",
         &TIntAniCollection::Quartic_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.68359375f},
          {0.5f, 0.9375f},
          {0.75f, 0.99609375f},
          {1.0f, 1.0f},
          {-0.25f, -1.44140625f},
          {1.25f, 0.99609375f}}},
        {L"Quartic_InOut",
         &TIntAniCollection::Quartic_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.03125f},
          {0.5f, 0.5f},
          {0.75f, 0.96875f},
          {1.0f, 1.0f},
          {-0.25f, 0.03125f},
          {1.25f, 0.96875f}}},
        {L"Quintic_In",
         &TIntAniCollection::Quintic_In,
         {{0.0f, 0.0f},
          {0.25f, 0.0009765625f},
          {0.5f, 0.03125f},
          {0.75f, 0.237304688f},
          {1.0f, 1.0f},
          {-0.25f, -0.0009765625f},
          {1.25f, 3.05175781f}}},
        {L"Quintic_Out",
         &TIntAniCollection::Quintic_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.762695312f},
          {0.5f, 0.96875f},
          {0.75f, 0.999023438f},
          {1.0f, 1.0f},
          {-0.25f, -2.05175781f},
          {1.25f, 1.00097656f}}},
        {L"Quintic_InOut",
         &TIntAniCollection::Quintic_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.015625f},
          {0.5f, 0.5f},
          {0.75f, 0.984375f},
          {1.0f, 1.0f},
          {-0.25f, -0.015625f},
          {1.25f, 1.015625f}}},
        {L"Back_In",
         &TIntAniCollection::Back_In,
         {{0.0f, -0.0f},
          {0.25f, -0.0641365647f},
          {0.5f, -0.087697506f},
          {0.75f, 0.182590306f},
          {1.0f, 1.0f},
          {-0.25f, -0.148560941f},
          {1.25f, 2.61780477f},
          {0.419999987f, -0.100004055f}}},
        {L"Back_Out",
         &TIntAniCollection::Back_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.817409694f},
          {0.5f, 1.08769751f},
          {0.75f, 1.06413651f},
          {1.0f, 1.0f},
          {-0.25f, -1.61780477f},
          {1.25f, 1.148561f},
          {0.579999983f, 1.10000408f}}},
        {L"Back_InOut",
         &TIntAniCollection::Back_InOut,
         {{0.0f, -0.0f},
          {0.25f, -0.0996818542f},
          {0.5f, 0.5f},
          {0.75f, 1.09968185f},
          {1.0f, 1.0f},
          {-0.25f, -0.549045563f},
          {1.25f, 1.54904556f},
          {0.200000003f, -0.0925556645f},
          {0.800000012f, 1.09255564f}}},
        {L"Bounce_In",
         &TIntAniCollection::Bounce_In,
         {{0.0f, 0.0f},
          {0.25f, 0.02734375f},
          {0.5f, 0.234375f},
          {0.75f, 0.52734375f},
          {1.0f, 1.0f},
          {-0.25f, -0.64453125f},
          {1.25f, 0.52734375f},
          {0.100000001f, 0.0118750334f},
          {0.600000024f, 0.0899999738f}}},
        {L"Bounce_Out",
         &TIntAniCollection::Bounce_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.47265625f},
          {0.5f, 0.765625f},
          {0.75f, 0.97265625f},
          {1.0f, 1.0f},
          {-0.25f, 0.47265625f},
          {1.25f, 1.64453125f},
          {0.363636374f, 1.0f},
          {0.727272749f, 1.0f},
          {0.909090936f, 1.0f},
          {0.818181813f, 0.9375f},
          {0.100000001f, 0.0756250024f},
          {0.600000024f, 0.772500038f},
          {0.850000024f, 0.945156276f},
          {0.949999988f, 0.984531224f}}},
        {L"Bounce_InOut",
         &TIntAniCollection::Bounce_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.1171875f},
          {0.5f, 0.5f},
          {0.75f, 0.8828125f},
          {1.0f, 1.0f},
          {-0.25f, -1.1171875f},
          {1.25f, 2.1171875f},
          {0.100000001f, 0.0300000012f},
          {0.300000012f, 0.0449999869f},
          {0.600000024f, 0.651250064f},
          {0.899999976f, 0.970000029f}}},
        {L"Expo_In",
         &TIntAniCollection::Expo_In,
         {{0.0f, 0.0009765625f},
          {0.25f, 0.00552427163f},
          {0.5f, 0.03125f},
          {0.75f, 0.176776692f},
          {1.0f, 1.0f},
          {-0.25f, 0.000172633489f},
          {1.25f, 5.65685415f}}},
        {L"Expo_Out",
         &TIntAniCollection::Expo_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.823223293f},
          {0.5f, 0.96875f},
          {0.75f, 0.994475722f},
          {1.0f, 0.999023438f},
          {-0.25f, -4.65685415f},
          {1.25f, 0.999827385f}}},
        {L"Expo_InOut",
         &TIntAniCollection::Expo_InOut,
         {{0.0f, 0.00048828125f},
          {0.25f, 0.015625f},
          {0.5f, 0.5f},
          {0.75f, 0.984375f},
          {1.0f, 0.999511719f},
          {-0.25f, 1.52587891e-05f},
          {1.25f, 0.999984741f},
          {0.100000001f, 0.00195312488f},
          {0.899999976f, 0.998046875f}}},
        {L"Sine_In",
         &TIntAniCollection::Sine_In,
         {{0.0f, 0.0f},
          {0.25f, 0.076120466f},
          {0.5f, 0.292893231f},
          {0.75f, 0.617316544f},
          {1.0f, 1.0f},
          {-0.25f, 0.076120466f},
          {1.25f, 1.3826834f},
          {0.100000001f, 0.0123116598f}}},
        {L"Sine_Out",
         &TIntAniCollection::Sine_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.382683426f},
          {0.5f, 0.707106769f},
          {0.75f, 0.923879504f},
          {1.0f, 1.0f},
          {-0.25f, -0.382683426f},
          {1.25f, 0.923879504f},
          {0.899999976f, 0.987688363f}}},
        {L"Sine_InOut",
         &TIntAniCollection::Sine_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.146446615f},
          {0.5f, 0.5f},
          {0.75f, 0.853553414f},
          {1.0f, 1.0f},
          {-0.25f, 0.146446615f},
          {1.25f, 0.853553414f}}},
        {L"Circle_In",
         &TIntAniCollection::Circle_In,
         {{0.0f, 0.0f},
          {0.25f, 0.0317541622f},
          {0.5f, 0.133974597f},
          {0.75f, 0.338562161f},
          {1.0f, 1.0f},
          {-0.25f, 0.0317541622f},
          {1.25f, 1.0f},
          {1.02564108f, 1.0f}}},
        {L"Circle_Out",
         &TIntAniCollection::Circle_Out,
         {{0.0f, 0.0f},
          {0.25f, 0.661437809f},
          {0.5f, 0.866025388f},
          {0.75f, 0.968245864f},
          {1.0f, 1.0f},
          {-0.25f, 0.0f},
          {1.25f, 0.968245864f},
          {1.5f, 0.866025388f}}},
        {L"Circle_InOut",
         &TIntAniCollection::Circle_InOut,
         {{0.0f, 0.0f},
          {0.25f, 0.0669872984f},
          {0.5f, 0.5f},
          {0.75f, 0.933012724f},
          {1.0f, 1.0f},
          {-0.25f, 0.0669872984f},
          {1.25f, 0.933012724f},
          {0.100000001f, 0.0101020513f},
          {0.899999976f, 0.989897966f}}},
    };
    return cases;
}

} // namespace

// The comparison has no tolerance, so rewriting a curve in an algebraically equal form, or moving
// a step between float and double, can fail here by one last digit. Zeros of either sign compare
// equal, which matters for Back_In and Back_InOut at 0.
TEST(AnimCurves, EveryCurveMatchesItsFormulaBitForBit)
{
    // Linear plus nine families of three: 1 + 9 * 3 = 28. A new curve needs both a row in the
    // table and a new count here, and a dropped row cannot go unnoticed.
    ASSERT_EQ(CurveCases().size(), 28u);
    for (const auto& c : CurveCases()) {
        // The wide name is narrowed character by character for the message, which loses nothing
        // because the names are plain ASCII.
        for (const auto& point : c.Points)
            EXPECT_EQ(c.Curve(point.P), point.Expected)
                << std::string(c.Name, c.Name + wcslen(c.Name)) << " at P = " << point.P;
    }
}

// Checks properties shared by the families instead of tabulated numbers, so it still catches a
// curve whose table row was changed together with its formula.
TEST(AnimCurves, EndPointsAndMidpointsHoldForEveryFamily)
{
    // In and Out curves start at 0 and end at 1, except Expo which is not special-cased.
    for (const auto& c : CurveCases()) {
        // Copied into a wstring to get ends_with and comparison by content; == on the raw pointers
        // would compare addresses.
        const std::wstring name = c.Name;
        const bool inOut = name.ends_with(L"_InOut");
        // The two halves of an InOut curve meet at the middle, and Linear returns its argument.
        // This check stands before the Expo exemption on purpose of order: Expo_InOut also passes
        // through 0.5 exactly and would be skipped if the two were swapped.
        if (inOut || name == L"Linear") {
            EXPECT_EQ(c.Curve(0.5f), 0.5f) << std::string(name.begin(), name.end());
        }
        // An Expo curve comes within a small power of two of one or both of its ends without
        // reaching them, so the exact checks below would fail. Its ends are pinned separately
        // after the loop.
        if (name == L"Expo_In" || name == L"Expo_Out" || name == L"Expo_InOut")
            continue;
        // Back_In returns -0.0 here, which still equals 0.0f.
        EXPECT_EQ(c.Curve(0.0f), 0.0f) << std::string(name.begin(), name.end());
        EXPECT_EQ(c.Curve(1.0f), 1.0f) << std::string(name.begin(), name.end());
    }
    // 2 to the power -10, what is left of the exponential at the start.
    EXPECT_EQ(TIntAniCollection::Expo_In(0), 0.0009765625f);
    // The mirror image of Expo_In at 0: 1 - 2^-10 = 0.9990234375.
    EXPECT_EQ(TIntAniCollection::Expo_Out(1), 0.9990234375f);
    // Each half is scaled by one half, so the gap is half as wide: 1 - 2^-11 = 0.99951171875.
    EXPECT_EQ(TIntAniCollection::Expo_InOut(1), 0.99951171875f);
}

TEST(AnimCurves, BackOvershootsAndBounceMeetsAtItsThresholds)
{
    // Near its lowest point Back_In dips about a tenth below the start. Back_Out is the same curve
    // turned round, 1 - Back_In(1 - P), so its peak lies at 1 - 0.42 = 0.58 and reaches 1 + 0.1 =
    // 1.1.
    EXPECT_NEAR(TIntAniCollection::Back_In(0.42f), -0.1000f, 1e-4);
    EXPECT_NEAR(TIntAniCollection::Back_Out(0.58f), 1.1000f, 1e-4);
    // Both parabolas that meet at 2/2.75 give 1 there (the float argument lands on one side).
    const float joint = static_cast<float>(2 / 2.75);
    // The parabola before the joint gives 0.75 + 0.25 and the one after it 0.9375 + 0.0625. A
    // tolerance is needed because the rounded argument is not exactly 2/2.75.
    EXPECT_NEAR(TIntAniCollection::Bounce_Out(joint), 1.0f, 1e-6);
    // The neighbouring floats on both sides make sure that both parabolas are evaluated, whichever
    // one the joint itself falls to.
    EXPECT_NEAR(TIntAniCollection::Bounce_Out(std::nextafter(joint, 0.0f)), 1.0f, 1e-6);
    EXPECT_NEAR(TIntAniCollection::Bounce_Out(std::nextafter(joint, 1.0f)), 1.0f, 1e-6);
    // The bottom of the third arc, at 2.25/2.75. The squared term all but vanishes there, so the
    // result is exactly the arc's offset of 0.9375 in spite of the rounded argument.
    EXPECT_EQ(TIntAniCollection::Bounce_Out(0.8181818181818182f), 0.9375f);
    // A strict threshold: 0.5 itself belongs to the second half.
    EXPECT_EQ(TIntAniCollection::Quadratic_InOut(0.5f), 0.5f);
    // Linear does not clamp, so progress outside 0..1 passes straight through to the value.
    EXPECT_EQ(TIntAniCollection::Linear(-3.5f), -3.5f);
}

// Progress can run past 1 when the step pause is rounded up. For Circle_In the term under the root
// is then 1 - 1.0256^2, about -0.052, and its square root would be NaN. Taken as 0 it gives 1 - 0
// = 1, the end of the curve.
TEST(AnimCurves, CircleStaysAtItsEndJustPastTheEnd)
{
    // The progress a 390 ms, 25-step thread ends on.
    const float past = static_cast<float>(400.0 / 390.0);
    EXPECT_EQ(TIntAniCollection::Circle_In(past), 1.0f);
    // Here the root's argument would be 1 - 1.5^2 = -1.25. The test needs isnan because a NaN
    // compares unequal even to itself.
    EXPECT_FALSE(std::isnan(TIntAniCollection::Circle_Out(2.5f)));
    // The first half works on the doubled progress, so -1 leads to 1 - (-2)^2 = -3 under the root.
    EXPECT_FALSE(std::isnan(TIntAniCollection::Circle_InOut(-1.0f)));
}

// Covers each pairing of the ten families with the three kinds, thirty selections in all. The
// chosen function is judged by its results, since the selector hands back a callable and not a
// name.
TEST(AnimCurves, SelectionTablePicksTheNamedCurve)
{
    // One row of the expected table: a family with its curve for each kind.
    struct TRow {
        TAniFunctionKind Family;
        float (*In)(float);
        float (*Out)(float);
        float (*InOut)(float);
    };
    using C = TIntAniCollection;
    // Linear has a single curve, so its three columns are the same function and the kind makes no
    // difference. A new family needs a row here as well.
    const TRow rows[] = {
        {TAniFunctionKind::afkLinear, &C::Linear, &C::Linear, &C::Linear},
        {TAniFunctionKind::afkQuadratic, &C::Quadratic_In, &C::Quadratic_Out, &C::Quadratic_InOut},
        {TAniFunctionKind::afkCubic, &C::Cubic_In, &C::Cubic_Out, &C::Cubic_InOut},
        {TAniFunctionKind::afkQuartic, &C::Quartic_In, &C::Quartic_Out, &C::Quartic_InOut},
        {TAniFunctionKind::afkQuintic, &C::Quintic_In, &C::Quintic_Out, &C::Quintic_InOut},
        {TAniFunctionKind::afkBack, &C::Back_In, &C::Back_Out, &C::Back_InOut},
        {TAniFunctionKind::afkBounce, &C::Bounce_In, &C::Bounce_Out, &C::Bounce_InOut},
        {TAniFunctionKind::afkExpo, &C::Expo_In, &C::Expo_Out, &C::Expo_InOut},
        {TAniFunctionKind::afkSine, &C::Sine_In, &C::Sine_Out, &C::Sine_InOut},
        {TAniFunctionKind::afkCircle, &C::Circle_In, &C::Circle_Out, &C::Circle_InOut},
    };
    for (const auto& row : rows) {
        // Pairs each kind with its column, so the loop below can treat the three alike.
        const std::pair<TAniKind, float (*)(float)> columns[] = {
            {TAniKind::akIn, row.In}, {TAniKind::akOut, row.Out}, {TAniKind::akInOut, row.InOut}};
        for (const auto& [kind, expected] : columns) {
            // Declared inside the loop so that a curve left over from an earlier pairing cannot
            // pass for this one.
            TAniFunction function;
            // An ASSERT, because after a refused selection there would be no curve to call in the
            // lines below.
            ASSERT_TRUE(SelectAniFunction(kind, row.Family, function));
            // Points where the curves of one family all differ from each other.
            for (float p : {0.1f, 0.3f, 0.7f, 0.9f})
                EXPECT_EQ(function(p), expected(p))
                    << "family " << static_cast<int>(row.Family) << " kind " << static_cast<int>(kind);
        }
    }
}

TEST(AnimCurves, SelectionRejectsOrdinalsOutsideTheEnumerations)
{
    // A marker that none of the curves returns at 0.5, so any overwriting of the output shows at
    // the end.
    TAniFunction function = [](float) { return 42.0f; };
    // There are three kinds and ten families, so 3 and 10 are the first ordinals past the end.
    // Each call keeps its other argument valid, so the two range checks are tested separately.
    EXPECT_FALSE(SelectAniFunction(static_cast<TAniKind>(3), TAniFunctionKind::afkCubic, function));
    EXPECT_FALSE(SelectAniFunction(TAniKind::akIn, static_cast<TAniFunctionKind>(10), function));
    // A refused selection must leave the caller's function as it was, so a caller may keep using
    // the old curve.
    EXPECT_EQ(function(0.5f), 42.0f);
}
