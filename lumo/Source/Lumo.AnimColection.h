#pragma once
// The easing curves of the integer animation thread: each maps the progress P (0 at the start, 1 at
// the end) to the fraction of the distance travelled.
//
// Arguments and results are single precision and the arithmetic is double precision; an argument a
// curve shifts or scales first (1 - P, P - 1, 2P, 2P - 1, 2P - 2) is rounded to single precision before
// use. Nothing is clamped, so Back curves overshoot and every formula also applies outside 0..1.

namespace Lumo::AnimColection {

class TIntAniCollection {
public:
    TIntAniCollection() = delete;

    static float Linear(float P);

    static float Quadratic_In(float P);
    static float Quadratic_Out(float P);
    static float Quadratic_InOut(float P);

    static float Cubic_In(float P);
    static float Cubic_Out(float P);
    static float Cubic_InOut(float P);

    static float Quartic_In(float P);
    static float Quartic_Out(float P);
    static float Quartic_InOut(float P);

    static float Quintic_In(float P);
    static float Quintic_Out(float P);
    static float Quintic_InOut(float P);

    static float Back_In(float P);
    static float Back_Out(float P);
    static float Back_InOut(float P);

    static float Bounce_In(float P);
    static float Bounce_Out(float P);
    static float Bounce_InOut(float P);

    static float Expo_In(float P);
    static float Expo_Out(float P);
    static float Expo_InOut(float P);

    static float Sine_In(float P);
    static float Sine_Out(float P);
    static float Sine_InOut(float P);

    // Where the square root's argument turns negative (a progress just past the end, which the
    // animation thread produces when its step time does not divide the duration) it is taken as 0,
    // so the curve stays at its end value instead of producing no number at all.
    static float Circle_In(float P);
    static float Circle_Out(float P);
    static float Circle_InOut(float P);
};

} // namespace Lumo::AnimColection
