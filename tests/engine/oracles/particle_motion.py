#!/usr/bin/env python3
"""Where one particle is, frame by frame, under the particle-designer format's motion rule,
integrated here in doubles and written without the engine's code. The numbers
tests/engine/particle_motion_test.cpp holds were printed by this script.

    python3 tests/engine/oracles/particle_motion.py

The rule (cocos2d's, which the designer previews): every frame of dt seconds,
- gravity mode: the radial direction is the unit vector from the emitter to the particle (none
  while it sits on the emitter), the tangential one that vector turned a quarter counter-clockwise;
  velocity += (radial * radialAcceleration + tangential * tangentialAcceleration + gravity) * dt,
  then position += velocity * dt;
- radial mode: angle += rotatePerSecond * dt, radius += (minRadius - maxRadius) / life * dt, and
  the particle sits at (-cos(angle), -sin(angle)) * radius from the emitter;
- the spin goes from rotationStart to rotationEnd over the life, in a straight line; with
  rotationIsDir a particle starts turned the way it flies (the clockwise spin -atan2(vy, vx));
- yCoordFlipped -1 mirrors all of that top to bottom, as drawn: positions and the way it flies.
A particle starts at the emitter, flying `speed` along `angle` (counter-clockwise from +x).
"""
import math

DT = 1.0 / 30.0
FRAMES = [0, 1, 15, 30, 45]  # frames after the one that emitted it

ROWS = [
    # name, settings
    ("gravityRadialOutTangentialLeft", dict(speed=100, angle=0, gravity=(0, -50), radial=40, tangential=60)),
    ("gravityRadialOutTangentialRight", dict(speed=100, angle=0, gravity=(0, -50), radial=40, tangential=-60)),
    ("radialInOnly", dict(speed=100, angle=90, radial=-40)),
    ("tangentialWithSideGravity", dict(speed=80, angle=45, gravity=(20, 0), tangential=30)),
    ("tangentialInwardsSpiral", dict(speed=60, angle=200, radial=-30, tangential=-45)),
    ("turnedTheWayItFlies", dict(speed=50, angle=30, rotationIsDir=True)),
    ("turnedTheWayItFliesThenSpins", dict(speed=50, angle=120, rotationIsDir=True, spin=(10, 50))),
    ("spinsFromStartToEnd", dict(speed=0, angle=0, spin=(15, 195))),
    ("mirroredTopToBottom", dict(speed=100, angle=0, gravity=(0, -50), radial=40, tangential=60, flip=True)),
    ("mirroredAndTurnedTheWayItFlies", dict(speed=50, angle=30, rotationIsDir=True, flip=True)),
    ("radialShrinkingCircle", dict(radialMode=True, angle=0, maxRadius=80, minRadius=20, perSecond=90)),
    ("radialBackwardsKeepsItsRadius", dict(radialMode=True, angle=30, maxRadius=50, minRadius=-1, perSecond=-45)),
    ("radialMirrored", dict(radialMode=True, angle=30, maxRadius=50, minRadius=-1, perSecond=60, flip=True)),
]
LIFE = 10.0


def simulate(s, frames):
    """[(x, y, spin in degrees)] at each count of frames after the emitting one."""
    flip = -1.0 if s.get("flip") else 1.0
    spin_start, spin_end = s.get("spin", (0, 0))
    spin_speed = (spin_end - spin_start) / LIFE
    a = math.radians(s.get("angle", 0))
    if s.get("radialMode"):
        angle, radius = a, s["maxRadius"]
        radius_speed = 0.0 if s["minRadius"] == -1 else (s["minRadius"] - s["maxRadius"]) / LIFE
        omega = math.radians(s["perSecond"])
        spin = spin_start
        out = []
        for n in range(max(frames) + 1):
            if n:
                angle += omega * DT
                radius += radius_speed * DT
                spin += spin_speed * DT
            if n in frames:
                out.append((-math.cos(angle) * radius, -math.sin(angle) * radius * flip, spin))
        return out
    # Gravity mode, in the unmirrored space; mirrored as drawn.
    x = y = 0.0
    vx, vy = s["speed"] * math.cos(a), s["speed"] * math.sin(a)
    gx, gy = s.get("gravity", (0, 0))
    ra, ta = s.get("radial", 0), s.get("tangential", 0)
    spin = -math.degrees(math.atan2(vy * flip, vx)) if s.get("rotationIsDir") else spin_start
    out = []
    for n in range(max(frames) + 1):
        if n:
            length = math.hypot(x, y)
            rx, ry = (x / length, y / length) if length > 0 else (0.0, 0.0)
            tx, ty = -ry, rx
            vx += (rx * ra + tx * ta + gx) * DT
            vy += (ry * ra + ty * ta + gy) * DT
            x += vx * DT
            y += vy * DT
            spin += spin_speed * DT
        if n in frames:
            out.append((x, y * flip, spin))
    return out


if __name__ == "__main__":
    print("frames after emission:", FRAMES)
    for name, settings in ROWS:
        points = simulate(settings, FRAMES)
        print("  // %s" % name)
        print("  {" + ", ".join("{%.4f, %.4f, %.4f}" % p for p in points) + "},")
