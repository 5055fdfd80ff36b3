/*
 * Maps normalised time through the chosen curve. The in-out curves are made of two halves that
 * meet at 0.5 when t is 0.5.
 */
#include "engine/action/easing.hpp"

#include <cmath>

namespace eng {
namespace {
// k is 2.75 squared, so the first arc reaches 1 at t = 1 / 2.75. The later arcs dip to 0.75,
// 0.9375 and 0.984375 and climb back to 1.
double bounceOut(double t) {
  constexpr double k = 7.5625;
  if (t < 1.0 / 2.75) return k * t * t;
  if (t < 2.0 / 2.75) {
    t -= 1.5 / 2.75;
    return k * t * t + 0.75;
  }
  if (t < 2.5 / 2.75) {
    t -= 2.25 / 2.75;
    return k * t * t + 0.9375;
  }
  t -= 2.625 / 2.75;
  return k * t * t + 0.984375;
}
}  // namespace

double ease(Easing easing, double t) {
  switch (easing) {
    case Easing::Linear:
      return t;
    case Easing::BounceInOut:
      return t < 0.5 ? (1.0 - bounceOut(1.0 - 2.0 * t)) * 0.5
                     : bounceOut(2.0 * t - 1.0) * 0.5 + 0.5;
    case Easing::CubicInOut: {
      if (t < 0.5) return 4.0 * t * t * t;
      const double u = 2.0 * t - 2.0;
      return 0.5 * u * u * u + 1.0;
    }
    case Easing::BackInOut: {
      constexpr double s = 1.70158 * 1.525;
      double u = t * 2.0;
      if (u < 1.0) return 0.5 * u * u * ((s + 1.0) * u - s);
      u -= 2.0;
      return 0.5 * (u * u * ((s + 1.0) * u + s) + 2.0);
    }
    case Easing::ExponentialInOut:
      // The ends are pinned because the formula alone would give about 0.0005 at t = 0.
      if (t <= 0.0) return 0.0;
      if (t >= 1.0) return 1.0;
      return t < 0.5 ? 0.5 * std::pow(2.0, 20.0 * t - 10.0)
                     : 1.0 - 0.5 * std::pow(2.0, -20.0 * t + 10.0);
  }
  return t;
}

}  // namespace eng
