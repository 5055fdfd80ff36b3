#!/usr/bin/env python3
"""Interior values of the easing curves, from Robert Penner's published equations (t, b, c, d:
time, start, change, duration), written out here in their original form and evaluated with
b = 0, c = 1, d = 1. The numbers tests/engine/action_test.cpp and scene_files_test.cpp hold
were printed by this script; it shares no code with the engine.

    python3 tests/engine/oracles/easings.py
"""
import math


def linear(t, b, c, d):
    return c * t / d + b


def quad_in(t, b, c, d):
    t /= d
    return c * t * t + b


def quad_out(t, b, c, d):
    t /= d
    return -c * t * (t - 2) + b


def quad_in_out(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t + b
    t -= 1
    return -c / 2 * (t * (t - 2) - 1) + b


def cubic_in_out(t, b, c, d):
    t /= d / 2
    if t < 1:
        return c / 2 * t * t * t + b
    t -= 2
    return c / 2 * (t * t * t + 2) + b


def sine_in_out(t, b, c, d):
    return -c / 2 * (math.cos(math.pi * t / d) - 1) + b


def back_in_out(t, b, c, d, s=1.70158):
    s *= 1.525
    t /= d / 2
    if t < 1:
        return c / 2 * (t * t * ((s + 1) * t - s)) + b
    t -= 2
    return c / 2 * (t * t * ((s + 1) * t + s) + 2) + b


def expo_in_out(t, b, c, d):
    if t == 0:
        return b
    if t == d:
        return b + c
    t /= d / 2
    if t < 1:
        return c / 2 * math.pow(2, 10 * (t - 1)) + b
    t -= 1
    return c / 2 * (-math.pow(2, -10 * t) + 2) + b


def bounce_out(t, b, c, d):
    t /= d
    if t < 1 / 2.75:
        return c * (7.5625 * t * t) + b
    if t < 2 / 2.75:
        t -= 1.5 / 2.75
        return c * (7.5625 * t * t + 0.75) + b
    if t < 2.5 / 2.75:
        t -= 2.25 / 2.75
        return c * (7.5625 * t * t + 0.9375) + b
    t -= 2.625 / 2.75
    return c * (7.5625 * t * t + 0.984375) + b


def bounce_in(t, b, c, d):
    return c - bounce_out(d - t, 0, c, d) + b


def bounce_in_out(t, b, c, d):
    if t < d / 2:
        return bounce_in(t * 2, 0, c, d) * 0.5 + b
    return bounce_out(t * 2 - d, 0, c, d) * 0.5 + c * 0.5 + b


# Both halves of the in-out curves, every segment of the bounce on each side, and on each side a
# point just inside the bounce's third segment (t = 0.05 and 0.95: u = 0.9, near where it meets
# the last one at 2.5 / 2.75).
TIMES = [0.02, 0.05, 0.1, 0.25, 0.4, 0.6, 0.75, 0.9, 0.95, 0.98]
CURVES = [("BounceInOut", bounce_in_out), ("CubicInOut", cubic_in_out),
          ("BackInOut", back_in_out), ("ExponentialInOut", expo_in_out),
          ("QuadIn", quad_in), ("QuadOut", quad_out), ("QuadInOut", quad_in_out),
          ("SineInOut", sine_in_out), ("Linear", linear)]


def pulse_scale(e):
    """The pulse [wait, scale to 1.1, wait, scale to 1.0], each a quarter, at eased time e."""
    if e < 0.25:
        return 1.0
    if e < 0.5:
        return 1.0 + 0.1 * (e - 0.25) / 0.25
    if e < 0.75:
        return 1.1
    return 1.1 - 0.1 * (e - 0.75) / 0.25


if __name__ == "__main__":
    print("times:", ", ".join(repr(t) for t in TIMES))
    for name, f in CURVES:
        print("%-17s {%s}" % (name, ", ".join("%.9f" % f(t, 0, 1, 1) for t in TIMES)))
    # A bounce-eased 1.2 s pulse at 30 frames a second: the scale at frames 1 to 36 of a cycle.
    print("pulse, frames 1 to 36:")
    scales = [pulse_scale(bounce_in_out(math.fmod(f / 30.0, 1.2) / 1.2, 0, 1, 1)) for f in range(1, 37)]
    for row in range(0, 36, 6):
        print("    " + ", ".join("%.6ff" % v for v in scales[row:row + 6]) + ",")
