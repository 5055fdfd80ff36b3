// Easing curves over normalised time: f(0) = 0, f(1) = 1. Bounce swings back and forth inside
// [0, 1]; back overshoots outside it.
#pragma once

namespace eng {

enum class Easing { Linear, BounceInOut, CubicInOut, BackInOut, ExponentialInOut };

double ease(Easing easing, double t);

}  // namespace eng
