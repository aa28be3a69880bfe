/*
 * Evaluates each easing curve as a stateless function of P. Beyond Linear, an In curve is the
 * basic shape, Out is that shape turned half round, 1 - In(1 - P), and InOut joins a half-size In
 * to a half-size Out at 0.5, Back doing so with a larger constant. Bounce is built from the other
 * end: Out holds the formula and the other two call it. A change to one curve of a family
 * therefore needs its counterpart in the others, or the halves no longer match.
 */
#include "Lumo.AnimColection.h"

#include <cmath>

namespace Lumo::AnimColection {

namespace {

constexpr double Pi = 3.141592653589793;
// The single-precision values of the Back overshoot constants.
constexpr double BackS = static_cast<double>(1.70158f);
// About 1.70158 * 1.525 = 2.59491, rounded once more to single precision; only Back_InOut uses it.
constexpr double BackS2 = static_cast<double>(static_cast<float>(BackS * 1.525));
// Equals 1 / (4/11)^2, so the first parabola of Bounce_Out reaches 1 exactly where P reaches 4/11.
constexpr double BounceK = 7.5625;

// A shifted or scaled argument is rounded to single precision before a curve uses it.
inline double Arg(double value)
{
    return static_cast<double>(static_cast<float>(value));
}

inline float Result(double value)
{
    return static_cast<float>(value);
}

inline double RootOf(double value)
{
    return std::sqrt(value < 0 ? 0.0 : value);
}

} // namespace

float TIntAniCollection::Linear(float P)
{
    return P;
}

float TIntAniCollection::Quadratic_In(float P)
{
    const double p = P;
    return Result(p * p);
}

float TIntAniCollection::Quadratic_Out(float P)
{
    const double q = Arg(1.0 - P);
    return Result(1.0 - q * q);
}

float TIntAniCollection::Quadratic_InOut(float P)
{
    const double p = P;
    if (p < 0.5)
        return Result(2.0 * p * p);
    // The halves mirror each other around 0.5: a P of 0.25 gives 2 * 0.0625 = 0.125, and 0.75
    // gives q = -0.25 and 1 - 0.125 = 0.875.
    const double q = Arg(p - 1.0);
    return Result(1.0 - 2.0 * q * q);
}

float TIntAniCollection::Cubic_In(float P)
{
    const double p = P;
    return Result(p * p * p);
}

float TIntAniCollection::Cubic_Out(float P)
{
    const double q = Arg(1.0 - P);
    return Result(1.0 - q * q * q);
}

float TIntAniCollection::Cubic_InOut(float P)
{
    const double p = P;
    if (p < 0.5)
        return Result(4.0 * p * p * p);
    // q is negative here and so is its cube, so the term is added to 1; the even powers subtract
    // theirs. A P of 0.75 gives 4 * -0.015625 + 1 = 0.9375.
    const double q = Arg(p - 1.0);
    return Result(4.0 * q * q * q + 1.0);
}

float TIntAniCollection::Quartic_In(float P)
{
    const double p = P;
    return Result(p * p * p * p);
}

float TIntAniCollection::Quartic_Out(float P)
{
    const double q = Arg(1.0 - P);
    return Result(1.0 - q * q * q * q);
}

float TIntAniCollection::Quartic_InOut(float P)
{
    const double p = P;
    if (p < 0.5)
        return Result(8.0 * p * p * p * p);
    const double q = Arg(p - 1.0);
    return Result(1.0 - 8.0 * q * q * q * q);
}

float TIntAniCollection::Quintic_In(float P)
{
    const double p = P;
    return Result(p * p * p * p * p);
}

float TIntAniCollection::Quintic_Out(float P)
{
    const double q = Arg(1.0 - P);
    return Result(1.0 - q * q * q * q * q);
}

float TIntAniCollection::Quintic_InOut(float P)
{
    const double p = P;
    if (p < 0.5)
        return Result(16.0 * p * p * p * p * p);
    const double q = Arg(p - 1.0);
    return Result(16.0 * q * q * q * q * q + 1.0);
}

float TIntAniCollection::Back_In(float P)
{
    const double p = P;
    // The bracket is negative until p passes BackS / (BackS + 1), about 0.63, so the curve first
    // moves backwards: 0.5 gives about -0.088.
    return Result(p * p * ((BackS + 1.0) * p - BackS));
}

float TIntAniCollection::Back_Out(float P)
{
    const double q = Arg(static_cast<double>(P) - 1.0);
    return Result(q * q * ((BackS + 1.0) * q + BackS) + 1.0);
}

float TIntAniCollection::Back_InOut(float P)
{
    const double t = Arg(2.0 * P);
    if (t / 2.0 < 0.5)
        return Result(0.5 * (t * t * ((BackS2 + 1.0) * t - BackS2)));
    // Moves the second half to -1..0. At P = 0.5 both branches give 0.5, so the curve has no jump
    // there.
    const double u = Arg(t - 2.0);
    return Result(0.5 * (u * u * ((BackS2 + 1.0) * u + BackS2)) + 1.0);
}

float TIntAniCollection::Bounce_In(float P)
{
    return Result(1.0 - Bounce_Out(static_cast<float>(1.0 - P)));
}

float TIntAniCollection::Bounce_Out(float P)
{
    const double p = P;
    // Four parabolas split at 4/11, 8/11 and 10/11. Each of the last three is centred on its own
    // stretch, and its added constant is the low point of that bounce; neighbours meet at 1. For P
    // = 0.5, q is about -0.0455 and the result 0.015625 + 0.75 = 0.765625.
    if (p < 0.36363636363636365)
        return Result(BounceK * p * p);
    if (p < 0.7272727272727273) {
        const double q = p - 0.5454545454545454;
        return Result(BounceK * q * q + 0.75);
    }
    if (p < 0.9090909090909091) {
        const double q = p - 0.8181818181818182;
        return Result(BounceK * q * q + 0.9375);
    }
    const double q = p - 0.9545454545454546;
    return Result(BounceK * q * q + 0.984375);
}

float TIntAniCollection::Bounce_InOut(float P)
{
    const double p = P;
    if (p < 0.5)
        return Result(0.5 * (1.0 - Bounce_Out(static_cast<float>(1.0 - 2.0 * p))));
    return Result(0.5 * (Bounce_Out(static_cast<float>(2.0 * p - 1.0)) + 1.0));
}

float TIntAniCollection::Expo_In(float P)
{
    // The power never reaches 0: the curve starts at 2^-10, about 0.00098, and Expo_Out ends the
    // same distance short of 1.
    const double q = Arg(static_cast<double>(P) - 1.0);
    return Result(std::pow(2.0, 10.0 * q));
}

float TIntAniCollection::Expo_Out(float P)
{
    const double p = P;
    return Result(1.0 - std::pow(2.0, -10.0 * p));
}

float TIntAniCollection::Expo_InOut(float P)
{
    const double t = Arg(2.0 * P);
    const double u = Arg(t - 1.0);
    if (t / 2.0 < 0.5)
        return Result(0.5 * std::pow(2.0, 10.0 * u));
    return Result(0.5 * (2.0 - std::pow(2.0, -10.0 * u)));
}

float TIntAniCollection::Sine_In(float P)
{
    const double p = P;
    return Result(1.0 - std::cos(p * Pi / 2.0));
}

float TIntAniCollection::Sine_Out(float P)
{
    const double p = P;
    return Result(std::sin(p * Pi / 2.0));
}

float TIntAniCollection::Sine_InOut(float P)
{
    const double p = P;
    return Result(0.5 * (1.0 - std::cos(p * Pi)));
}

float TIntAniCollection::Circle_In(float P)
{
    const double p = P;
    return Result(1.0 - RootOf(1.0 - p * p));
}

float TIntAniCollection::Circle_Out(float P)
{
    const double q = Arg(static_cast<double>(P) - 1.0);
    return Result(RootOf(1.0 - q * q));
}

float TIntAniCollection::Circle_InOut(float P)
{
    const double t = Arg(2.0 * P);
    if (t / 2.0 < 0.5)
        return Result(0.5 * (1.0 - RootOf(1.0 - t * t)));
    // A P of 0.3 gives t = 0.6 and 0.5 * (1 - 0.8) = 0.1; its mirror 0.7 gives u = -0.6 and 0.5 *
    // (0.8 + 1) = 0.9.
    const double u = Arg(t - 2.0);
    return Result(0.5 * (RootOf(1.0 - u * u) + 1.0));
}

} // namespace Lumo::AnimColection
