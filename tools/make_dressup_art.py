#!/usr/bin/env python3
"""Draws the dress-up girl of the fifth job and her whole wardrobe as SVG sources.

    make_dressup_art.py [ASSETS_DIR]     (default: the assets/ folder next to tools/)

Writes misc/characters/dresser/*.svg (her body) and misc/DressUp/... (the starting outfit, the
worn pictures and the 100 x 100 icons). The written SVGs are the committed sources; run this
again after changing a drawing here. Same input, same bytes.

Everything is drawn in one "stage" space: SVG units, x to the right, y down, the origin on the
ground between her soles, the girl in her rest pose. Each picture is a window cut out of that
space (WINDOWS below), so the pieces line up by construction and every variant of one display
keeps its canvas. Girl_Level5.csb.json uses the same numbers: its bones sit on the joints below
(y flipped, x + 130 from its root), and a sprite's anchor is its joint's place in its window.
Change a joint or a window here and the scene's positions and anchors must follow.
"""
import math
import os
import sys

# --- the skeleton's joints in stage space (her left side; her right is the mirror) ----------

HIP = (20, -182)          # leg tops
FOOT = (20, 0)            # centre of the sole
WAIST = (0, -200)         # upperDressBone, lowerDressBone
NECK = (0, -284)          # faceBone and necklessBone: the base of the neck
SHOULDER = (42, -268)     # leftSholderBone
UPPER_ARM_ANGLE = -10.5   # SVG rotate() of the hanging upper arm, the hand a little out
UPPER_ARM_LENGTH = 55
FOREARM_ANGLE = -8.0
WRIST_ALONG = 38          # bracelet centre, along the forearm from the elbow
HAND_CENTRE = (1, 57)     # in the forearm's frame
FACE_CENTRE = (0, -375)
HEAD_SCALE = 1.4          # her head is Girl2's, 1.4 times
HAIR_PIVOT = (0, -446)    # hairBone: the top of the headband
SHOE_SCALE = 1.2          # shoes (and the feet in them) are drawn small and scaled up
EYE = (34, -364)
MOUTH = (0, -326)
BLUSH = (0, -341)


def rotate(point, degrees):
    a = math.radians(degrees)
    x, y = point
    return (x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a))


def add(p, q):
    return (p[0] + q[0], p[1] + q[1])


ELBOW = add(SHOULDER, rotate((0, UPPER_ARM_LENGTH), UPPER_ARM_ANGLE))
WRIST = add(ELBOW, rotate((0, WRIST_ALONG), FOREARM_ANGLE))

# Windows (x, y, w, h) in stage space, her left side where it matters. One window a display:
# every variant of that display is cut from the same window.
WINDOWS = {
    "leg": (0, -190, 40, 194),
    "shoe": (-8, -96, 56, 100),
    "torso": (-50, -296, 100, 100),
    "upperDress": (-62, -302, 124, 116),
    "lowerDress": (-98, -214, 196, 134),
    "upperArm": (6, -304, 72, 108),
    "forearm": (18, -230, 68, 94),
    "braslet": (round(WRIST[0]) - 34, round(WRIST[1]) - 24, 68, 56),
    "neckless": (-50, -300, 100, 94),
    "cap": (-140, -590, 280, 194),
    "hairBack": (-106, -474, 212, 164),
    "face": (-82, -452, 164, 184),
    "fringe": (-100, -468, 200, 116),
    "eye": (EYE[0] - 24, EYE[1] - 22, 48, 44),
    "mouth": (MOUTH[0] - 26, MOUTH[1] - 20, 52, 40),
    "blush": (BLUSH[0] - 86, BLUSH[1] - 20, 172, 40),
}


def mirrored(window):
    x, y, w, h = window
    return (-(x + w), y, w, h)


# --- SVG helpers -----------------------------------------------------------------------------

def num(v):
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def svg(window, body, defs=""):
    x, y, w, h = window
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="{num(x)} {num(y)} {w} {h}">\n')
    if defs:
        head += f"<defs>\n{defs}</defs>\n"
    return head + f'<g stroke-linejoin="round" stroke-linecap="round">\n{body}</g>\n</svg>\n'


def mirror(body):
    return f'<g transform="scale(-1 1)">\n{body}</g>\n'


def frame(at, degrees, body):
    """body drawn in a limb's own frame: origin at the joint, +y down the limb."""
    return f'<g transform="translate({num(at[0])} {num(at[1])}) rotate({num(degrees)})">\n{body}</g>\n'


def at(x, y, body, degrees=0, s=1):
    t = f"translate({num(x)} {num(y)})"
    if degrees:
        t += f" rotate({num(degrees)})"
    if s != 1:
        t += f" scale({num(s)})"
    return f'<g transform="{t}">\n{body}</g>\n'


def path(d, fill="none", stroke=None, width=3, extra=""):
    s = f'<path d="{d}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{num(width)}"'
    return s + (f" {extra}" if extra else "") + "/>\n"


def circle(cx, cy, r, fill, stroke=None, width=2.5, extra=""):
    s = f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r)}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{num(width)}"'
    return s + (f" {extra}" if extra else "") + "/>\n"


def ellipse(cx, cy, rx, ry, fill, stroke=None, width=2.5, extra=""):
    s = f'<ellipse cx="{num(cx)}" cy="{num(cy)}" rx="{num(rx)}" ry="{num(ry)}" fill="{fill}"'
    if stroke:
        s += f' stroke="{stroke}" stroke-width="{num(width)}"'
    return s + (f" {extra}" if extra else "") + "/>\n"


def shape(d, fill, line, width=3, overlay=None, details=""):
    """A filled shape, an optional print filling the same outline, details, then the outline last
    so prints never cover it."""
    s = path(d, fill)
    if overlay:
        s += path(d, overlay)
    return s + details + path(d, "none", line, width)


def star_points(cx, cy, r, inner=0.45, n=5, turn=0):
    pts = []
    for i in range(2 * n):
        a = math.radians(turn - 90 + i * 180 / n)
        rr = r if i % 2 == 0 else r * inner
        pts.append(f"{num(cx + rr * math.cos(a))},{num(cy + rr * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def heart_d(cx, cy, s):
    """A heart about 2s wide, its middle at (cx, cy)."""
    return (f"M{num(cx)},{num(cy + s * 0.9)} "
            f"C{num(cx - s * 1.2)},{num(cy + s * 0.1)} {num(cx - s * 1.05)},{num(cy - s * 0.95)} "
            f"{num(cx)},{num(cy - s * 0.45)} "
            f"C{num(cx + s * 1.05)},{num(cy - s * 0.95)} {num(cx + s * 1.2)},{num(cy + s * 0.1)} "
            f"{num(cx)},{num(cy + s * 0.9)} Z")


def flower(cx, cy, r, petal, line, middle="#FFE066", middle_line="#E0A92A", n=5, width=2.2,
           turn=0):
    s = ""
    for i in range(n):
        a = math.radians(turn - 90 + i * 360 / n)
        s += circle(cx + r * 0.62 * math.cos(a), cy + r * 0.62 * math.sin(a), r * 0.5, petal, line,
                    width)
    return s + circle(cx, cy, r * 0.42, middle, middle_line, width)


def dots_pattern(pid, colour, step=14, r=2.6, opacity=1):
    return (f'<pattern id="{pid}" patternUnits="userSpaceOnUse" width="{step}" height="{step}">'
            f'<circle cx="{num(step / 4)}" cy="{num(step / 4)}" r="{num(r)}" fill="{colour}" '
            f'opacity="{num(opacity)}"/>'
            f'<circle cx="{num(step * 3 / 4)}" cy="{num(step * 3 / 4)}" r="{num(r)}" '
            f'fill="{colour}" opacity="{num(opacity)}"/></pattern>\n')


def hearts_pattern(pid, colour, step=18, s=3.4):
    return (f'<pattern id="{pid}" patternUnits="userSpaceOnUse" width="{step}" height="{step}">'
            f'<path d="{heart_d(step / 4, step / 4, s)}" fill="{colour}"/>'
            f'<path d="{heart_d(step * 3 / 4, step * 3 / 4, s)}" fill="{colour}"/></pattern>\n')


def flowers_pattern(pid, petal, middle, step=20, r=4.2):
    def one(cx, cy):
        s = ""
        for i in range(5):
            a = math.radians(-90 + i * 72)
            s += (f'<circle cx="{num(cx + r * 0.6 * math.cos(a))}" '
                  f'cy="{num(cy + r * 0.6 * math.sin(a))}" r="{num(r * 0.46)}" fill="{petal}"/>')
        return s + f'<circle cx="{num(cx)}" cy="{num(cy)}" r="{num(r * 0.36)}" fill="{middle}"/>'
    return (f'<pattern id="{pid}" patternUnits="userSpaceOnUse" width="{step}" height="{step}">'
            + one(step / 4, step / 4) + one(step * 3 / 4, step * 3 / 4) + "</pattern>\n")


def stars_pattern(pid, colour, step=22, r=3.6):
    return (f'<pattern id="{pid}" patternUnits="userSpaceOnUse" width="{step}" height="{step}">'
            f'<path d="{star_points(step / 4, step / 4, r)}" fill="{colour}"/>'
            f'<circle cx="{num(step * 3 / 4)}" cy="{num(step * 3 / 4)}" r="1.3" fill="{colour}"/>'
            f'<path d="{star_points(step * 3 / 4 + 1, step / 2 + 9, r * 0.7)}" fill="{colour}" '
            f'opacity="0.8"/></pattern>\n')


def wavy(x1, x2, y, n, depth, sag=0.0, up=False):
    """A hem from x1 to x2 (either way) made of n bumps; sag lowers the middle, as a round skirt
    seen from the front."""
    def yy(x):
        half = max(abs(x1), abs(x2))
        return y + sag * (1 - (x / half) ** 2)
    s = ""
    step = (x2 - x1) / n
    for i in range(n):
        a = x1 + step * i
        b = a + step
        m = (a + b) / 2
        d = -depth if up else depth
        s += f" Q{num(m)},{num(yy(m) + 2 * d)} {num(b)},{num(yy(b))}"
    return s


# --- colours -----------------------------------------------------------------------------------

SKIN, SKIN_LINE, SKIN_SHADE = "#FFD9B8", "#E3A07C", "#F2B894"
HAIR, HAIR_LINE, HAIR_LIGHT, HAIR_SHINE = "#FFC94F", "#D9932A", "#FFE08A", "#FFE9A6"
BAND, BAND_LINE = "#2BC2B0", "#178A7D"
PINK, PINK_LINE = "#FF8FB1", "#E0567F"
GOLD, GOLD_LINE, GOLD_LIGHT = "#FFD23D", "#D99A1E", "#FFF1A8"
WHITE, WHITE_LINE = "#FFFFFF", "#C9D3E0"


# --- her body ----------------------------------------------------------------------------------

HEAD_STROKE = 3 / HEAD_SCALE


def head_group(body):
    """Her head is drawn at Girl2's proportions (a 180-wide head box, the face centred at 90, 78)
    and scaled up, so she stays the same girl."""
    return (f'<g transform="translate({num(FACE_CENTRE[0])} {num(FACE_CENTRE[1])}) '
            f'scale({num(HEAD_SCALE)}) translate(-90 -78)">\n{body}</g>\n')


def hair_back():
    w = HEAD_STROKE
    body = path("M30,112 C14,100 18,70 22,56 C30,24 58,10 90,10 C122,10 150,24 158,56 "
                "C162,70 166,100 150,112 Q146,120 136,116 Q128,112 132,104 L48,104 "
                "Q52,112 44,116 Q34,120 30,112 Z", HAIR, HAIR_LINE, w)
    body += path("M26,66 Q24,86 30,100", "none", HAIR_LIGHT, 5 / HEAD_SCALE)
    body += path("M154,66 Q156,86 150,100", "none", HAIR_LIGHT, 5 / HEAD_SCALE)
    return head_group(body)


def face():
    # The neck hangs from the head and goes down behind the torso, which covers its end.
    body = path("M-14,-326 V-272 H14 V-326 Z", SKIN, SKIN_LINE, 3)
    body += ellipse(0, -298, 13, 6, SKIN_SHADE)
    w = HEAD_STROKE
    head = ellipse(90, 78, 56, 52, SKIN, SKIN_LINE, w)
    head += ('<g fill="#FF9DA7" opacity="0.75">'
             '<ellipse cx="52" cy="102" rx="11" ry="7"/>'
             '<ellipse cx="128" cy="102" rx="11" ry="7"/></g>\n')
    head += path("M86,97 Q90,100 94,97", "none", SKIN_LINE, w)
    return body + head_group(head)


def fringe():
    w = HEAD_STROKE
    body = path("M34,90 C26,44 56,18 92,18 C126,18 154,40 146,88 Q142,64 130,52 "
                "Q124,62 110,58 Q96,54 86,44 Q70,58 52,58 Q40,66 34,90 Z", HAIR, HAIR_LINE, w)
    body += path("M60,32 Q80,20 104,24", "none", HAIR_SHINE, 6 / HEAD_SCALE)
    body += path("M86,44 Q96,36 112,40", "none", "#E8A93A", w)
    body += path("M36,50 C48,20 132,20 144,50", "none", BAND_LINE, 13 / HEAD_SCALE)
    body += path("M36,50 C48,20 132,20 144,50", "none", BAND, 8 / HEAD_SCALE)
    body += path("M52,36 C62,27 76,24 88,23", "none", "#7FE3D6", 3 / HEAD_SCALE)
    petals = ""
    for i in range(5):
        a = math.radians(-90 + i * 72)
        petals += circle(11 * math.cos(a), 11 * math.sin(a), 8, PINK, PINK_LINE, 2.5 / HEAD_SCALE)
    petals += circle(0, 0, 6, "#FFE066", "#E0A92A", 2.5 / HEAD_SCALE)
    body += f'<g transform="translate(138 40)">\n{petals}</g>\n'
    return head_group(body)


def eye(kind):
    if kind == "open":
        s = (ellipse(11, 15, 9, 13, "#3B2546") + ellipse(11, 20, 6, 6, "#5A3A6E")
             + circle(14, 9, 4, "#FFFFFF") + circle(8, 20, 2, "#FFFFFF", extra='opacity="0.85"'))
        return at(EYE[0], EYE[1], at(-11, -15, s), s=HEAD_SCALE)
    if kind == "happy":
        s = path("M4,14 Q14,0 24,14", "none", "#3B2546", 5)
        return at(EYE[0], EYE[1] + 2, at(-14, -8, s), s=HEAD_SCALE)
    # closed, a blink: the lid line with two lashes
    s = path("M4,6 Q14,16 24,6", "none", "#3B2546", 4.5)
    s += path("M6,8 L3,12 M22,8 L25,12", "none", "#3B2546", 3)
    return at(EYE[0], EYE[1] + 6, at(-14, -9, s), s=HEAD_SCALE)


def mouth(kind):
    if kind == "smile":
        s = path("M7,9 Q18,27 29,9 Q18,12 7,9 Z", "#C23B52", "#8E2A3A", 3)
        s += path("M12,16 Q18,13 24,16 Q18,21 12,16 Z", "#FF8A9A")
    else:   # open, delighted
        s = path("M8,8 Q18,5 28,8 Q29,25 18,25 Q7,25 8,8 Z", "#C23B52", "#8E2A3A", 3)
        s += path("M10,9.5 Q18,7.5 26,9.5 L25.5,12 Q18,10.5 10.5,12 Z", "#FFFFFF")
        s += path("M11,20 Q18,15 25,20 Q18,25 11,20 Z", "#FF8A9A")
    return at(MOUTH[0], MOUTH[1], at(-18, -15, s), s=HEAD_SCALE)


def blush():
    defs = ('<radialGradient id="pink"><stop offset="0.3" stop-color="#FF5C86" '
            'stop-opacity="0.75"/><stop offset="1" stop-color="#FF5C86" stop-opacity="0"/>'
            '</radialGradient>\n')
    s = ellipse(22, 13, 21, 12, "url(#pink)") + ellipse(98, 13, 21, 12, "url(#pink)")
    s += ('<g stroke="#FF4F7B" stroke-width="2.5" opacity="0.8">'
          '<path d="M14,16 L18,10 M21,16 L25,10 M28,16 L32,10"/>'
          '<path d="M88,16 L92,10 M95,16 L99,10 M102,16 L106,10"/></g>\n')
    return defs, at(BLUSH[0], BLUSH[1], at(-60, -13, s), s=HEAD_SCALE)


def torso():
    d = ("M-14,-292 Q-18,-286 -30,-285 L-42,-281 Q-47,-262 -43,-240 L-35,-198 H35 L43,-240 "
         "Q47,-262 42,-281 L30,-285 Q18,-286 14,-292 Z")
    # no outline across the top: it lies on the neck, the same skin
    return (path(d, SKIN) + path("M-14,-292 Q-18,-286 -30,-285 L-42,-281", "none", SKIN_LINE, 3)
            + path("M14,-292 Q18,-286 30,-285 L42,-281", "none", SKIN_LINE, 3))


def leg():
    s = path("M3,-190 C3,-150 7,-110 8,-80 C9,-60 9,-40 9.5,-30 Q10,-22 20,-22 Q30,-22 30.5,-30 "
             "C31,-40 33,-60 34,-80 C35,-110 37,-150 37,-190 Z", SKIN, SKIN_LINE, 2.5)
    s += path("M14,-112 Q20,-107 26,-112", "none", SKIN_SHADE, 2.5)
    foot = path("M-14,-10 Q-14,-22 0,-22 Q14,-22 14,-10 Q14,0 6,0 H-6 Q-14,0 -14,-10 Z",
                SKIN, SKIN_LINE, 2.2)
    foot += path("M-5,-4 V-7 M0,-3 V-7 M5,-4 V-7", "none", SKIN_SHADE, 1.8)
    return s + at(FOOT[0], FOOT[1], foot, s=SHOE_SCALE)


def upper_arm():
    return frame(SHOULDER, UPPER_ARM_ANGLE,
                 '<rect x="-11" y="-12" width="22" height="73" rx="11" '
                 f'fill="{SKIN}" stroke="{SKIN_LINE}" stroke-width="2.5"/>\n')


def forearm():
    # no outline over the elbow end: it lies on the upper arm and should join it smoothly
    s = path("M-10,0 A10,10 0 0 1 10,0 V50 H-10 Z", SKIN)
    s += path("M-10,0 V48 M10,0 V48", "none", SKIN_LINE, 2.5)
    s += ellipse(-9, 51, 5, 6.5, SKIN, SKIN_LINE, 2.5)
    s += circle(HAND_CENTRE[0], HAND_CENTRE[1], 12, SKIN, SKIN_LINE, 2.5)
    s += path("M-3,60 Q0,64 5,65", "none", SKIN_SHADE, 2.5)
    return frame(ELBOW, FOREARM_ANGLE, s)


def body_pictures():
    out = {}
    d = "misc/characters/dresser/"
    out[d + "leftLeg.svg"] = svg(WINDOWS["leg"], leg())
    out[d + "rightLeg.svg"] = svg(mirrored(WINDOWS["leg"]), mirror(leg()))
    out[d + "leftUpperArm.svg"] = svg(WINDOWS["upperArm"], upper_arm())
    out[d + "rightUpperArm.svg"] = svg(mirrored(WINDOWS["upperArm"]), mirror(upper_arm()))
    out[d + "leftForearm.svg"] = svg(WINDOWS["forearm"], forearm())
    out[d + "rightForearm.svg"] = svg(mirrored(WINDOWS["forearm"]), mirror(forearm()))
    out[d + "torso.svg"] = svg(WINDOWS["torso"], torso())
    out[d + "hairBack.svg"] = svg(WINDOWS["hairBack"], hair_back())
    out[d + "face.svg"] = svg(WINDOWS["face"], face())
    out[d + "fringe.svg"] = svg(WINDOWS["fringe"], fringe())
    out[d + "eye.svg"] = svg(WINDOWS["eye"], eye("open"))
    out[d + "eyeHappy.svg"] = svg(WINDOWS["eye"], eye("happy"))
    out[d + "eyeClosed.svg"] = svg(WINDOWS["eye"], eye("closed"))
    out[d + "mouthSmile.svg"] = svg(WINDOWS["mouth"], mouth("smile"))
    out[d + "mouthOpen.svg"] = svg(WINDOWS["mouth"], mouth("open"))
    defs, s = blush()
    out[d + "blush.svg"] = svg(WINDOWS["blush"], s, defs)
    return out


# --- dresses -----------------------------------------------------------------------------------
# A dress is six pictures: bodice, skirt, and for each arm the upper sleeve and the forearm piece.
# Sleeves are drawn for her left arm in the limb's own frame and mirrored for the right one.

BODICE = ("M-20,-286 Q0,-270 20,-286 L44,-282 Q50,-262 44,-240 L36,-199 Q0,-192 -36,-199 "
          "L-44,-240 Q-50,-262 -44,-282 Z")
NECKLINE = "M-20,-286 Q0,-270 20,-286"
WAIST_BAND = "M-38,-211 Q0,-203 38,-211 L36,-199 Q0,-192 -36,-199 Z"

# upper sleeves in the upper arm's frame (origin at the shoulder joint, +y down the arm)
PUFF = ("M-17,-10 C-21,-29 19,-33 25,-12 C29,2 25,16 16,22 Q1,28 -14,20 "
        "C-20,12 -20,2 -17,-10 Z")
PUFF_HEM = "M-14,19 Q1,27 16,21"
CAP_SLEEVE = "M-17,-10 C-19,-25 17,-29 23,-12 L21,17 Q2,23 -15,17 Z"
LONG_SLEEVE = ("M-17,-10 C-21,-29 19,-33 25,-12 C25,10 17,40 14,62 Q0,67 -13,62 "
               "C-14,40 -19,10 -17,-10 Z")
# the forearm piece of a long sleeve, in the forearm's frame (origin at the elbow)
FOREARM_SLEEVE = "M-12,-11 Q0,-16 12,-11 L13,31 Q0,35 -13,31 Z"


def skirt_d(hem_half, hem_y, sag=6, bumps=1, depth=0.0, bell=0):
    """An A-line skirt from the waist (under the bodice) to its hem; bell pushes the hips out."""
    t = 34
    return (f"M{-t},-211 H{t} C{t + 6 + bell},-186 {num(hem_half - 4 + bell / 3)},{num(hem_y - 34)} "
            f"{num(hem_half)},{num(hem_y)}"
            + wavy(hem_half, -hem_half, hem_y, bumps, depth, sag)
            + f" C{num(-hem_half + 4 - bell / 3)},{num(hem_y - 34)} {-t - 6 - bell},-186 {-t},-211 Z")


def hem_line(hem_half, hem_y, sag, inset, lift):
    """A line following a hem, lift points above it."""
    x = hem_half - inset
    y = hem_y - lift
    return f"M{num(x)},{num(y)} Q0,{num(y + 2 * sag)} {num(-x)},{num(y)}"


def bow(cx, cy, s, fill, line, width=2.5, turn=0):
    loops = (f"M0,0 C{num(-s * 0.5)},{num(-s * 0.75)} {num(-s * 1.15)},{num(-s * 0.6)} {num(-s * 1.1)},0 "
             f"C{num(-s * 1.15)},{num(s * 0.6)} {num(-s * 0.5)},{num(s * 0.75)} 0,0 Z "
             f"M0,0 C{num(s * 0.5)},{num(-s * 0.75)} {num(s * 1.15)},{num(-s * 0.6)} {num(s * 1.1)},0 "
             f"C{num(s * 1.15)},{num(s * 0.6)} {num(s * 0.5)},{num(s * 0.75)} 0,0 Z")
    tails = (f"M{num(-s * 0.15)},{num(s * 0.1)} L{num(-s * 0.55)},{num(s * 0.95)} L{num(-s * 0.2)},{num(s * 0.85)} Z "
             f"M{num(s * 0.15)},{num(s * 0.1)} L{num(s * 0.55)},{num(s * 0.95)} L{num(s * 0.2)},{num(s * 0.85)} Z")
    body = path(tails, fill, line, width) + path(loops, fill, line, width)
    body += ellipse(0, 0, s * 0.28, s * 0.32, fill, line, width)
    return at(cx, cy, body, turn)


def dress_base():
    mint, mint_line = "#8FE3CF", "#3FAE95"
    bodice = shape(BODICE, WHITE, "#AFC0D0", 3,
                   details=path(WAIST_BAND, mint, mint_line, 2.5)
                   + path(NECKLINE, "none", mint, 4)
                   + path("M-30,-270 Q-34,-250 -30,-232", "none", "#EEF3F8", 5)
                   + bow(0, -279, 6, mint, mint_line, 2))
    d = skirt_d(74, -113, 6)
    skirt = shape(d, mint, mint_line, 3,
                  details=path(hem_line(74, -113, 6, 4, 9), "none", WHITE, 4)
                  + path("M-22,-196 Q-36,-160 -46,-128", "none", "#B8F0E2", 5))
    sleeve = frame(SHOULDER, UPPER_ARM_ANGLE,
                   shape(CAP_SLEEVE, WHITE, "#AFC0D0", 3,
                         details=path("M-15,14 Q2,20 21,14", "none", mint, 4)))
    return {"bodice": ("", bodice), "skirt": ("", skirt), "sleeve": ("", sleeve),
            "sleeve1": ("", "")}


def dress_princess():
    pink, pink_line, light, hot, hot_line = "#FF9CC8", "#D9508A", "#FFC9E0", "#FF4F97", "#C22D6E"
    bodice = shape(BODICE, pink, pink_line, 3,
                   details=path("M-21,-285 Q0,-268 21,-285", "none", WHITE, 5)
                   + path("M-21,-285 Q0,-268 21,-285", "none", "#FFE3EF", 2)
                   + path("M-16,-272 Q-22,-236 -22,-200 M16,-272 Q22,-236 22,-200", "none",
                          "#F07BAF", 2.5)
                   + path("M-32,-272 Q-36,-250 -32,-228", "none", "#FFC2DD", 5)
                   + bow(0, -203, 12, hot, hot_line))
    under = skirt_d(88, -106, 7, 9, 2.5, bell=22)
    over = skirt_d(78, -130, 6, 5, 6, bell=20)
    skirt = shape(under, pink, pink_line, 3,
                  details=path(hem_line(88, -106, 7, 3, 5), "none", "#FFE3EF", 3))
    skirt += shape(over, light, pink_line, 3,
                   details=path("M-24,-198 Q-40,-170 -52,-140", "none", "#FFE6F1", 5))
    for x in (-47, -16, 16, 47):
        y = -130 + 6 * (1 - (x / 78) ** 2)
        skirt += bow(x, y, 8, hot, hot_line, 2.2)
    skirt += path("M-30,-158 Q-28,-150 -30,-144 M30,-158 Q28,-150 30,-144", "none", "#FFE6F1", 3)
    sleeve = shape(PUFF, pink, pink_line, 3,
                   details=path("M-6,-22 Q-4,0 -2,22 M8,-24 Q10,0 8,24", "none", "#F07BAF", 2.5)
                   + path(PUFF_HEM, "none", WHITE, 5) + path(PUFF_HEM, "none", "#FFE3EF", 2))
    sleeve += bow(4, -20, 7, hot, hot_line, 2)
    return {"bodice": ("", bodice), "skirt": ("", skirt),
            "sleeve": ("", frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)), "sleeve1": ("", "")}


def dress_sailor():
    navy, navy_line, light, red, red_line = "#3558B8", "#1E3470", "#6F8FE0", "#FF5A5F", "#C93A40"
    collar = ("M-20,-286 L-45,-282 Q-47,-268 -40,-260 L0,-232 L40,-260 Q47,-268 45,-282 "
              "L20,-286 L0,-252 Z")
    bodice = shape(BODICE, WHITE, "#AFC0D0", 3,
                   details=path(WAIST_BAND, navy, navy_line, 2.5)
                   + path("M-30,-254 Q-33,-236 -30,-222", "none", "#EEF3F8", 5))
    bodice += path(collar, navy, navy_line, 3)
    bodice += path("M-40,-278 L-37,-264 L0,-240 L37,-264 L40,-278", "none", WHITE, 3)
    bodice += path("M-8,-250 L-15,-226 L-4,-230 Z M8,-250 L15,-226 L4,-230 Z", red, red_line, 2.5)
    bodice += path("M-9,-254 H9 L6,-242 H-6 Z", red, red_line, 2.5)
    bodice += circle(0, -216, 3, GOLD, GOLD_LINE, 2)
    d = skirt_d(74, -112, 6, 8, 2.5)
    pleats = ""
    for i in (-2, -1, 0, 1, 2):
        pleats += f"M{i * 13},-204 L{num(i * 28)},{num(-112 + 6 * (1 - (i * 28 / 74) ** 2) + 2)} "
    skirt = shape(d, navy, navy_line, 3,
                  details=path(pleats, "none", navy_line, 2.5)
                  + path(hem_line(74, -112, 6, 4, 10), "none", WHITE, 4)
                  + path(hem_line(74, -112, 6, 6, 17), "none", WHITE, 2.5)
                  + path("M-20,-196 Q-30,-170 -38,-140", "none", light, 4))
    sleeve = shape(LONG_SLEEVE, WHITE, "#AFC0D0", 3,
                   details=path("M-6,-18 Q-8,20 -5,56", "none", "#EEF3F8", 4))
    cuff = shape(FOREARM_SLEEVE, WHITE, "#AFC0D0", 3,
                 details=path("M-13,21 Q0,25 13,21 L13,31 Q0,35 -13,31 Z", navy, navy_line, 2.5)
                 + path("M-12,26 Q0,30 12,26", "none", WHITE, 2))
    return {"bodice": ("", bodice), "skirt": ("", skirt),
            "sleeve": ("", frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)),
            "sleeve1": ("", frame(ELBOW, FOREARM_ANGLE, cuff))}


def dress_sundress():
    yellow, line, sash, sash_line = "#FFD84D", "#E0A21E", "#FF9F43", "#D9731E"
    defs = flowers_pattern("print", WHITE, "#FF9F43", 22, 4.6)
    top = ("M-46,-266 Q-30,-274 -18,-266 Q-8,-258 0,-266 Q8,-258 18,-266 Q30,-274 46,-266 "
           "Q50,-254 44,-240 L36,-199 Q0,-192 -36,-199 L-44,-240 Q-50,-254 -46,-266 Z")
    straps = "M-36,-268 L-36,-286 H-26 L-24,-268 Z M36,-268 L36,-286 H26 L24,-268 Z"
    bodice = path(straps, yellow, line, 2.5)
    bodice += shape(top, yellow, line, 3, overlay="url(#print)",
                    details=path("M-44,-265 Q-30,-273 -18,-265 Q-8,-257 0,-265 Q8,-257 18,-265 "
                                 "Q30,-273 44,-265", "none", WHITE, 3)
                    + path(WAIST_BAND, sash, sash_line, 2.5))
    bodice += bow(24, -205, 9, sash, sash_line, 2.2)
    d = skirt_d(80, -110, 6, 7, 3.5, bell=8)
    skirt = shape(d, yellow, line, 3, overlay="url(#print)",
                  details=path(hem_line(80, -110, 6, 3, 5), "none", WHITE, 6)
                  + path(hem_line(80, -110, 6, 3, 5), "none", "#FFF6D0", 2, 'stroke-dasharray="2 5"')
                  + path("M-22,-196 Q-34,-166 -44,-134", "none", "#FFEC9E", 5))
    flutter = ("M-16,-12 C-19,-27 18,-31 24,-12 C28,-2 26,6 23,11 Q17,6 12,13 Q6,8 0,14 "
               "Q-6,9 -12,13 Q-16,4 -16,-12 Z")
    sleeve = shape(flutter, yellow, line, 3, overlay="url(#print)",
                   details=path("M-13,11 Q-6,7 0,12 Q6,6 12,11 Q17,4 22,9", "none", WHITE, 3))
    return {"bodice": (defs, bodice), "skirt": (defs, skirt),
            "sleeve": (defs, frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)), "sleeve1": ("", "")}


def dress_gown():
    purple, line, lilac, lilac_line = "#9B5DE5", "#6A35B0", "#CDB0FF", "#8E62D9"
    defs = stars_pattern("print", GOLD, 24, 4)
    pointed = ("M-20,-286 Q0,-270 20,-286 L44,-282 Q50,-262 44,-240 L36,-202 L0,-191 L-36,-202 "
               "L-44,-240 Q-50,-262 -44,-282 Z")
    bodice = shape(pointed, purple, line, 3,
                   details=path("M-36,-202 L0,-191 L36,-202", "none", GOLD, 3.5)
                   + path(NECKLINE, "none", GOLD, 4)
                   + path("M-30,-270 Q-34,-248 -30,-226", "none", "#B98AF0", 5)
                   + path(star_points(0, -258, 10), GOLD, GOLD_LINE, 2.2))
    d = skirt_d(90, -93, 7, 1, 0, bell=10)
    skirt = shape(d, purple, line, 3, overlay="url(#print)")
    # a sheer lilac overskirt open at the front
    left = "M-30,-206 C-44,-170 -78,-130 -88,-95 Q-60,-86 -34,-88 C-26,-130 -16,-170 -14,-206 Z"
    right = "M30,-206 C44,-170 78,-130 88,-95 Q60,-86 34,-88 C26,-130 16,-170 14,-206 Z"
    skirt += path(left, lilac, lilac_line, 2.5, 'fill-opacity="0.8"')
    skirt += path(right, lilac, lilac_line, 2.5, 'fill-opacity="0.8"')
    skirt += path(hem_line(90, -93, 7, 2, 2), "none", GOLD, 4)
    for x, y, r in ((-58, -118, 6), (54, -140, 5), (-40, -168, 4), (64, -110, 6)):
        skirt += path(star_points(x, y, r), "#FFF5C2")
    sleeve = shape(LONG_SLEEVE, lilac, lilac_line, 3,
                   details=path("M-5,20 Q-6,40 -4,58", "none", "#E6D8FF", 3))
    sleeve += shape(PUFF, purple, line, 3,
                    details=path("M-4,-24 Q-2,0 0,24", "none", "#B98AF0", 3)
                    + path(PUFF_HEM, "none", GOLD, 3.5))
    long_sleeve = shape(FOREARM_SLEEVE, lilac, lilac_line, 3,
                      details=path("M-4,-8 Q-5,10 -4,24", "none", "#E6D8FF", 3)
                      + path("M-13,25 Q0,29 13,25 L13,31 Q0,35 -13,31 Z", GOLD, GOLD_LINE, 2)
                      + path(star_points(0, 14, 5), GOLD, GOLD_LINE, 1.5))
    return {"bodice": (defs, bodice), "skirt": (defs, skirt),
            "sleeve": ("", frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)),
            "sleeve1": ("", frame(ELBOW, FOREARM_ANGLE, long_sleeve))}


def dress_polka():
    green, line, dark = "#5CCB6A", "#2E9A45", "#2E9A45"
    defs = dots_pattern("print", WHITE, 15, 3)
    collar = ("M0,-273 Q-10,-286 -23,-288 Q-35,-282 -31,-268 Q-17,-259 0,-273 Z "
              "M0,-273 Q10,-286 23,-288 Q35,-282 31,-268 Q17,-259 0,-273 Z")
    bodice = shape(BODICE, green, line, 3, overlay="url(#print)",
                   details=path(WAIST_BAND, dark, "#1F7433", 2.5)
                   + '<rect x="-8" y="-211" width="16" height="12" rx="3" fill="#FFD23D" '
                     'stroke="#D99A1E" stroke-width="2.2"/>\n')
    bodice += path(collar, WHITE, "#AFC0D0", 2.5)
    for y in (-254, -238, -222):
        bodice += circle(0, y, 3.5, WHITE, "#AFC0D0", 2)
    d = skirt_d(78, -112, 6, 1, 0, bell=6)
    skirt = shape(d, green, line, 3, overlay="url(#print)",
                  details=path(hem_line(78, -112, 6, 3, 5), "none", WHITE, 7))
    sleeve = shape(PUFF, green, line, 3, overlay="url(#print)",
                   details=path(PUFF_HEM, "none", WHITE, 6))
    return {"bodice": (defs, bodice), "skirt": (defs, skirt),
            "sleeve": (defs, frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)), "sleeve1": ("", "")}


def dress_hearts():
    red, line = "#F0444F", "#A8232F"
    defs = hearts_pattern("print", WHITE, 18, 3.6)
    lace_collar = ("M-21,-286 Q0,-270 21,-286 L30,-283" + wavy(30, -30, -266, 6, 2.5, sag=-8)
                   + " L-30,-283 Z")
    bodice = shape(BODICE, red, line, 3, overlay="url(#print)",
                   details=path(WAIST_BAND, WHITE, "#C9D3E0", 2.5))
    bodice += path(lace_collar, WHITE, "#C9D3E0", 2.5)
    bodice += path(heart_d(0, -250, 5), "#FF8A95", line, 2)
    bodice += path(heart_d(0, -205, 6), red, line, 2)
    petticoat = skirt_d(84, -104, 7, 10, 3, bell=8)
    d = skirt_d(80, -114, 6, 7, 4, bell=8)
    skirt = path(petticoat, WHITE, "#C9D3E0", 2.5)
    skirt += shape(d, red, line, 3, overlay="url(#print)",
                   details=path("M-22,-196 Q-34,-166 -44,-134", "none", "#FF7C85", 5))
    sleeve = shape(PUFF, red, line, 3, overlay="url(#print)")
    sleeve += path("M-15,17" + wavy(-15, 17, 21, 4, 3), "none", WHITE, 5)
    return {"bodice": (defs, bodice), "skirt": (defs, skirt),
            "sleeve": (defs, frame(SHOULDER, UPPER_ARM_ANGLE, sleeve)), "sleeve1": ("", "")}


DRESSES = [dress_princess, dress_sailor, dress_sundress, dress_gown, dress_polka, dress_hearts]


def dress_pictures(pieces):
    """The six worn pictures of one dress, by display."""
    return {
        "upperDress": svg(WINDOWS["upperDress"], pieces["bodice"][1], pieces["bodice"][0]),
        "lowerDress": svg(WINDOWS["lowerDress"], pieces["skirt"][1], pieces["skirt"][0]),
        "leftSleeve": svg(WINDOWS["upperArm"], pieces["sleeve"][1], pieces["sleeve"][0]),
        "rightSleeve": svg(mirrored(WINDOWS["upperArm"]), mirror(pieces["sleeve"][1]),
                           pieces["sleeve"][0]),
        "leftSleeve1": svg(WINDOWS["forearm"], pieces["sleeve1"][1], pieces["sleeve1"][0]),
        "rightSleeve1": svg(mirrored(WINDOWS["forearm"]), mirror(pieces["sleeve1"][1]),
                            pieces["sleeve1"][0]),
    }


# --- shoes -------------------------------------------------------------------------------------
# Drawn for her left foot around x = 0, the sole on y = 0; the right one is the mirror.

def sole(colour, line, half=16):
    return (f'<rect x="{-half}" y="-6" width="{2 * half}" height="7" rx="3.5" fill="{colour}" '
            f'stroke="{line}" stroke-width="2.5"/>\n')


TOE_BOX = "M-16,-8 Q-16,-21 0,-21 Q16,-21 16,-8 Q16,-2 9,-2 H-9 Q-16,-2 -16,-8 Z"


def shoe_base():
    mint, line = "#8FE3CF", "#3FAE95"
    return (sole("#5CC7AE", line) + path(TOE_BOX, mint, line, 2.5)
            + path("M-9,-16 Q0,-19 9,-16", "none", "#C8F4E8", 3))


def shoe_flats():
    pink, line = "#FF9CC8", "#D9508A"
    s = sole("#E86FA3", line)
    s += path("M-16,-8 Q-17,-17 -10,-16 Q0,-12 10,-16 Q17,-17 16,-8 Q16,-2 9,-2 H-9 Q-16,-2 -16,-8 Z",
              pink, line, 2.5)
    s += path("M-12,-14 Q0,-9 12,-14", "none", "#FFC9E0", 2.5)
    s += bow(0, -14, 6, "#FF4F97", "#C22D6E", 2)
    return s


def shoe_boots():
    brown, line, cuff = "#C07F44", "#7A4A1F", "#FFF1D6"
    s = sole("#6B3E1A", "#4A2A10", 17)
    s += path("M-13,-50 H13 L14,-20 Q17,-16 17,-9 Q17,-3 10,-3 H-10 Q-17,-3 -17,-9 Q-17,-16 -14,-20 Z",
              brown, line, 2.5)
    s += path("M-7,-42 L7,-35 M7,-42 L-7,-35 M-7,-31 L7,-24 M7,-31 L-7,-24", "none", cuff, 2.5)
    s += path("M-10,-44 Q-12,-32 -11,-20", "none", "#DDA16A", 3)
    s += path("M-15,-54 Q-15,-62 -8,-60 Q0,-65 8,-60 Q15,-62 15,-54 Q15,-46 8,-48 Q0,-44 -8,-48 "
              "Q-15,-46 -15,-54 Z", cuff, "#D9C4A0", 2.5)
    return s


def shoe_sneakers():
    blue, line = "#4FA3FF", "#2B6FC2"
    s = sole(WHITE, "#AFC0D0", 17)
    s += path("M-14,-30 H14 L15,-14 Q17,-11 17,-8 Q17,-3 10,-3 H-10 Q-17,-3 -17,-8 Q-17,-11 -15,-14 Z",
              blue, line, 2.5)
    s += path("M-16,-10 Q-16,-16 -9,-15 H9 Q16,-16 16,-10 Q16,-4 9,-4 H-9 Q-16,-4 -16,-10 Z",
              WHITE, "#AFC0D0", 2.2)
    s += path("M-6,-27 L6,-24 M-6,-22 L6,-19 M6,-27 L-6,-24 M6,-22 L-6,-19", "none", WHITE, 2.2)
    s += '<rect x="-15" y="-33" width="30" height="6" rx="3" fill="#FF6F9C" stroke="#D94F80" stroke-width="2"/>\n'
    s += path(star_points(10, -20, 4.5), "#FFE066", "#E0A92A", 1.5)
    return s


def shoe_sandals():
    tan, line, strap, strap_line = "#F3C47A", "#C98E3A", "#35C4B4", "#178A7D"
    s = sole(tan, line, 17)
    s += path("M-14,-14 Q0,-9 14,-14", "none", strap_line, 6)
    s += path("M-14,-14 Q0,-9 14,-14", "none", strap, 3.5)
    s += path("M-15,-8 Q0,-4 15,-8", "none", strap_line, 5)
    s += path("M-15,-8 Q0,-4 15,-8", "none", strap, 2.5)
    s += path("M-11,-30 Q0,-26 11,-30", "none", strap_line, 6)
    s += path("M-11,-30 Q0,-26 11,-30", "none", strap, 3.5)
    s += path("M-11,-28 L-13,-16 M11,-28 L13,-16", "none", strap_line, 3)
    s += flower(0, -12, 8, "#FF8FB1", "#E0567F", width=1.6)
    return s


def shoe_glass():
    glass, line = "#BDEBFF", "#5FAEDB"
    s = sole("#E3F7FF", line)
    s += path("M-16,-8 Q-17,-19 -9,-18 Q0,-14 9,-18 Q17,-19 16,-8 Q16,-2 9,-2 H-9 Q-16,-2 -16,-8 Z",
              glass, line, 2.5, 'fill-opacity="0.88"')
    s += path("M-11,-14 Q-12,-8 -8,-5", "none", WHITE, 3)
    s += path(star_points(2, -14, 6), WHITE, line, 1.5)
    for x, y, r in ((-17, -23, 3.5), (17, -27, 3.5), (12, -7, 2.5)):
        s += path(star_points(x, y, r, 0.35, 4), "#FFF59E", "#E0B42A", 1.2)
    return s


def shoe_rain():
    yellow, line = "#FFD23D", "#D99A1E"
    s = sole("#4E5B6E", "#2F3845", 17)
    s += path("M-14,-64 H14 L15,-22 Q17,-17 17,-10 Q17,-3 10,-3 H-10 Q-17,-3 -17,-10 Q-17,-17 -15,-22 Z",
              yellow, line, 2.5)
    s += path("M-16,-68 Q0,-72 16,-68 L15,-60 Q0,-56 -15,-60 Z", "#FFE58A", line, 2.5)
    s += path("M-9,-52 Q-11,-36 -10,-22", "none", "#FFF3B8", 4)
    s += path(heart_d(5, -38, 5), "#FF5A5F", "#C93A40", 1.8)
    return s


SHOES = [shoe_flats, shoe_boots, shoe_sneakers, shoe_sandals, shoe_glass, shoe_rain]


def shoe_pictures(art):
    left = at(FOOT[0], FOOT[1], art, s=SHOE_SCALE)
    return svg(mirrored(WINDOWS["shoe"]), mirror(left)), svg(WINDOWS["shoe"], left)


# --- headwear ----------------------------------------------------------------------------------
# Hats sit on the hair: its top is at y -470, the headband arcs over it (BAND_CURVE) and the
# fringe ends near y -400, well above the eyes (their tops near y -385).

def head_point(x, y):
    """A point of Girl2's 180-wide head box in stage space."""
    return (HEAD_SCALE * (x - 90) + FACE_CENTRE[0], HEAD_SCALE * (y - 78) + FACE_CENTRE[1])


BAND_CURVE = [head_point(36, 50), head_point(48, 20), head_point(132, 20), head_point(144, 50)]


def band_at(t):
    p0, p1, p2, p3 = BAND_CURVE
    u = 1 - t
    return tuple(u ** 3 * a + 3 * u * u * t * b + 3 * u * t * t * c + t ** 3 * d
                 for a, b, c, d in zip(p0, p1, p2, p3))


def band_d():
    (a, b), (c, d), (e, f), (g, h) = BAND_CURVE
    return f"M{num(a)},{num(b)} C{num(c)},{num(d)} {num(e)},{num(f)} {num(g)},{num(h)}"


def band_part_d(t0, t1, n=24):
    """A stretch of the headband's arc, as a fine polyline."""
    pts = [band_at(t0 + (t1 - t0) * i / n) for i in range(n + 1)]
    return "M" + " L".join(f"{num(x)},{num(y)}" for x, y in pts)


def hat_crown():
    gold, line = GOLD, GOLD_LINE
    s = path("M-32,-468 L-38,-512 L-19,-490 L0,-520 L19,-490 L38,-512 L32,-468 Z", gold, line, 3)
    s += path("M-26,-478 L-29,-500 L-17,-484 M26,-478 L29,-500 L17,-484", "none", GOLD_LIGHT, 2.5)
    s += '<rect x="-35" y="-476" width="70" height="16" rx="6" fill="#FFC21F" stroke="#D99A1E" stroke-width="3"/>\n'
    for x, y in ((-38, -512), (0, -520), (38, -512)):
        s += circle(x, y, 5, "#FFF1A8", line, 2.5)
    s += path("M-6,-468 L0,-474 L6,-468 L0,-462 Z", "#FF4F7B", "#C22D56", 2)
    s += circle(-21, -468, 4, "#4FA3FF", "#2B6FC2", 2) + circle(21, -468, 4, "#5CCB6A", "#2E9A45", 2)
    s += path("M-29,-471 H-10", "none", GOLD_LIGHT, 2.5)
    return f'<g transform="rotate(-6 0 -470)">\n{s}</g>\n'


def hat_sun():
    straw, line, light = "#F6D27E", "#C99A3A", "#FFE9B0"
    s = ellipse(0, -432, 128, 25, straw, line, 3)
    s += path("M-114,-428 Q0,-400 114,-428", "none", light, 3)
    s += path("M-88,-436 C-90,-498 90,-498 88,-436 Q0,-420 -88,-436 Z", straw, line, 3)
    for y, half in ((-456, 84), (-470, 66)):
        s += path(f"M{-half},{y} Q0,{y - 8} {half},{y}", "none", "#E2B45C", 2)
    s += path("M-88,-452 Q0,-436 88,-452 L88,-438 Q0,-422 -88,-438 Z", "#FF8FB1", "#E0567F", 2.5)
    s += path("M-62,-462 Q-44,-476 -16,-479", "none", light, 4)
    s += bow(-66, -441, 13, "#FF8FB1", "#E0567F", 2.5, turn=-12)
    s += flower(64, -448, 14, "#FFFFFF", "#C9D3E0", "#FFD23D", GOLD_LINE, width=2)
    return s


def hat_bow():
    pink, line = "#FF6FAE", "#C93A7B"
    defs = dots_pattern("bowdots", WHITE, 13, 2.6)
    s = ""
    loop_l = "M0,0 C-14,-30 -62,-40 -64,-6 C-66,26 -16,24 0,0 Z"
    loop_r = "M0,0 C14,-30 62,-40 64,-6 C66,26 16,24 0,0 Z"
    tails = "M-6,4 L-26,40 L-12,36 L-6,44 L2,6 Z M6,4 L26,40 L12,36 L6,44 L-2,6 Z"
    s += shape(tails, pink, line, 3, overlay="url(#bowdots)")
    s += shape(loop_l, pink, line, 3, overlay="url(#bowdots)",
               details=path("M-12,-4 Q-30,-14 -50,-10", "none", line, 2.5))
    s += shape(loop_r, pink, line, 3, overlay="url(#bowdots)",
               details=path("M12,-4 Q30,-14 50,-10", "none", line, 2.5))
    s += ellipse(0, 0, 11, 13, pink, line, 3)
    s += path("M-4,-6 Q0,-8 4,-6", "none", "#FFC2DD", 2.5)
    return defs, at(-40, -470, s, degrees=-14)


def hat_beret():
    red, line, light = "#E8434F", "#A8232F", "#FF7C85"
    # a soft cap over the top of the head, leaning to her right; its rim is the headband's arc
    (a, b), (c, d), (e, f), (g, h) = BAND_CURVE
    cap = (f"M{num(a)},{num(b)} C-122,-420 -120,-474 -70,-488 C-30,-500 50,-496 84,-472 "
           f"C100,-458 94,-428 {num(g)},{num(h)} C{num(e)},{num(f)} {num(c)},{num(d)} {num(a)},{num(b)} Z")
    s = path("M-8,-490 Q-6,-506 2,-506 Q8,-504 6,-490 Z", red, line, 2.5)
    s += shape(cap, red, line, 3,
               details=path("M-88,-452 Q-70,-478 -30,-486", "none", light, 5)
               + path("M-60,-446 Q-10,-476 50,-470", "none", "#D23A46", 2.5))
    s += path(band_d(), "none", line, 15) + path(band_d(), "none", "#C2303C", 10)
    s += circle(0, -506, 5, "#FFD23D", GOLD_LINE, 2)
    return s


def hat_wreath():
    s = path(band_d(), "none", "#3E9A4E", 7)
    s += path(band_d(), "none", "#6CCB68", 4)
    colours = [("#FF8FB1", "#E0567F"), ("#FFFFFF", "#C9D3E0"), ("#FFD23D", GOLD_LINE),
               ("#C9A7FF", "#8E62D9"), ("#FF9F43", "#D9731E")]
    leaves = ""
    flowers = ""
    n = 9
    for i in range(n):
        t = i / (n - 1)
        x, y = band_at(t)
        if i < n - 1:
            lx, ly = band_at(t + 0.5 / (n - 1))
            leaves += ellipse(lx, ly - 7, 4.5, 8, "#6CCB68", "#3E9A4E", 2, f'transform="rotate({num(-30 + 60 * t)} {num(lx)} {num(ly - 7)})"')
        petal, line = colours[i % len(colours)]
        r = 13 if i % 2 == 0 else 11
        flowers += flower(x, y, r, petal, line, width=2, turn=i * 17)
    return s + leaves + flowers


def hat_bunny():
    white, line, inner = "#FFFFFF", "#C9BFD3", "#FFB3CC"
    s = ""
    for side, tilt, x in ((-1, -14, -32), (1, 16, 34)):
        bx, by = band_at(0.5 + side * 0.2)
        ear = ellipse(0, -48, 16, 54, white, line, 3) + ellipse(0, -46, 8, 40, inner)
        ear += path("M-6,-80 Q-8,-60 -7,-40", "none", "#FFE3EE", 3)
        s += at(bx, by + 6, ear, degrees=tilt)
    # the band stops short of her flower, which stays in front
    band = band_part_d(0, 0.8)
    s += path(band, "none", "#D94F80", 14)
    s += path(band, "none", "#FF8FB1", 9)
    s += path(band, "none", "#FFC2DD", 2, 'stroke-dasharray="3 9"')
    return s


HATS = [hat_crown, hat_sun, hat_bow, hat_beret, hat_wreath, hat_bunny]
# what each hat covers, for its icon
HAT_BOXES = [(-46, -530, 92, 74), (-132, -500, 264, 100), (-112, -530, 136, 104),
             (-112, -512, 208, 102), (-92, -470, 184, 70), (-92, -578, 184, 170)]


# --- necklaces ---------------------------------------------------------------------------------
# They lie on the chest: the strand starts at the sides of the neck and dips below the chin.

STRAND = (-19, -288, 0, -248, 19, -288)   # a quadratic, its lowest point at y -268


def strand_at(t):
    x0, y0, cx, cy, x1, y1 = STRAND
    u = 1 - t
    return (u * u * x0 + 2 * u * t * cx + t * t * x1, u * u * y0 + 2 * u * t * cy + t * t * y1)


def strand_d():
    x0, y0, cx, cy, x1, y1 = STRAND
    return f"M{x0},{y0} Q{cx},{cy} {x1},{y1}"


def chain(colour, line):
    return path(strand_d(), "none", line, 4) + path(strand_d(), "none", colour, 2)


def neck_pearls():
    s = ""
    n = 11
    for i in range(n):
        x, y = strand_at(i / (n - 1))
        r = 5.5 if i == n // 2 else 4.3
        s += circle(x, y, r, "#FFFDF6", "#B9B2C8", 2) + circle(x - 1.3, y - 1.4, 1.4, WHITE)
    s += path("M-4,-262 L0,-254 L4,-262", "none", "#B9B2C8", 2)
    s += circle(0, -250, 6, "#FFE3EF", "#D9A0BA", 2) + circle(-1.8, -252, 1.8, WHITE)
    return s


def neck_heart():
    s = chain(GOLD, GOLD_LINE)
    s += circle(0, -266, 3, "none", GOLD_LINE, 2)
    s += path(heart_d(0, -252, 11), "#FF4F6D", "#B8233F", 2.5)
    s += path("M-7,-257 Q-6,-261 -2,-260", "none", "#FFA3B4", 2.5)
    return s


def neck_star():
    s = chain(GOLD, GOLD_LINE)
    s += circle(0, -266, 3, "none", GOLD_LINE, 2)
    s += path(star_points(0, -250, 15, 0.48), "#FFE066", "#E0A92A", 2.5)
    s += circle(-4, -250, 1.6, "#8E2A3A") + circle(4, -250, 1.6, "#8E2A3A")
    s += path("M-3,-246 Q0,-243 3,-246", "none", "#8E2A3A", 1.5)
    return s


def neck_daisies():
    s = path(strand_d(), "none", "#3E9A4E", 3)
    n = 7
    for i in range(n):
        x, y = strand_at(i / (n - 1))
        s += flower(x, y, 8 if i == n // 2 else 6.5, WHITE, "#C9D3E0", "#FFD23D", GOLD_LINE,
                    n=6, width=1.5, turn=i * 20)
    return s


def neck_gem():
    s = chain("#E4EAF2", "#8A97AB")
    s += path("M-13,-262 H13 L18,-255 L0,-232 L-18,-255 Z", GOLD, GOLD_LINE, 2.5)
    s += path("M-10,-260 H10 L14,-255 L0,-237 L-14,-255 Z", "#4FC3FF", "#1E7FC2", 2)
    s += path("M-14,-255 H14 M-5,-260 L-7,-255 L0,-237 L7,-255 L5,-260", "none", "#1E7FC2", 1.5)
    s += path("M-8,-258 L-11,-255", "none", WHITE, 2)
    return s


def neck_shell():
    s = path(strand_d(), "none", "#9AA5B1", 2)
    n = 9
    for i in range(n):
        if i == n // 2:
            continue
        x, y = strand_at(i / (n - 1))
        s += circle(x, y, 3.4, "#5CE0D2" if i % 2 else "#FFFFFF", "#2BA597", 1.6)
    shell = ("M0,-236 L-14,-250 Q-16,-262 -8,-266 Q0,-270 8,-266 Q16,-262 14,-250 Z")
    s += path(shell, "#FFB3C7", "#E0567F", 2.5)
    s += path("M0,-238 L-9,-262 M0,-238 L-3,-267 M0,-238 L3,-267 M0,-238 L9,-262", "none",
              "#E0567F", 1.6)
    s += path("M-5,-236 H5 L3,-232 H-3 Z", "#FFD9E3", "#E0567F", 1.6)
    return s


NECKLACES = [neck_pearls, neck_heart, neck_star, neck_daisies, neck_gem, neck_shell]


# --- bracelets ---------------------------------------------------------------------------------
# Worn on her left wrist: a ring around the forearm seen a little from above. Its back half is
# left out where the arm is in front of it.

RING = (22, 8)


def ring_arc(front, dy=0, rx=RING[0], ry=RING[1]):
    sweep = 0 if front else 1
    return f"M{-rx},{num(dy)} A{rx},{ry} 0 0 {sweep} {rx},{num(dy)}"


def bracelet(front, back, worn, defs=""):
    clip = ""
    if worn:
        clip = ('<clipPath id="behindArm"><path clip-rule="evenodd" '
                'd="M-40,-30 H40 V30 H-40 Z M-10.5,-30 V30 H10.5 V-30 Z"/></clipPath>\n')
        back = f'<g clip-path="url(#behindArm)">\n{back}</g>\n'
    body = at(0, WRIST_ALONG, back + front)
    return defs + clip, frame(ELBOW, FOREARM_ANGLE, body) if worn else body


def ring_points(n, front):
    pts = []
    for i in range(n):
        a = math.pi * (i + 0.5) / n
        x = -RING[0] * math.cos(a)
        y = RING[1] * math.sin(a) * (1 if front else -1)
        pts.append((x, y))
    return pts


def brace_beads(worn):
    colours = [("#FF8FB1", "#E0567F"), ("#FFD23D", GOLD_LINE), ("#5CE0D2", "#2BA597"),
               ("#C9A7FF", "#8E62D9"), ("#FF9F43", "#D9731E"), ("#4FA3FF", "#2B6FC2")]
    back = "".join(circle(x, y, 4.2, c, l, 1.8)
                   for (x, y), (c, l) in zip(ring_points(7, False), colours * 2))
    front = ""
    for i, (x, y) in enumerate(ring_points(7, True)):
        c, l = colours[(i + 3) % len(colours)]
        front += circle(x, y, 5.6, c, l, 2) + circle(x - 1.6, y - 1.8, 1.5, WHITE)
    return bracelet(front, back, worn)


def brace_bangle(worn):
    back = path(ring_arc(False), "none", "#B7800F", 6)
    front = path(ring_arc(True), "none", GOLD_LINE, 10) + path(ring_arc(True), "none", GOLD, 6.5)
    front += path(ring_arc(True, -1.5, 20, 7), "none", GOLD_LIGHT, 1.8)
    front += path("M0,2 L6,8 L0,14 L-6,8 Z", "#FF4F7B", "#C22D56", 2)
    return bracelet(front, back, worn)


def brace_flower(worn):
    back = path(ring_arc(False), "none", "#2E9A45", 5)
    front = path(ring_arc(True), "none", "#2E9A45", 7) + path(ring_arc(True), "none", "#6CCB68", 4)
    front += ellipse(-13, 8, 8, 4.5, "#6CCB68", "#2E9A45", 2, 'transform="rotate(-20 -13 8)"')
    front += ellipse(13, 8, 8, 4.5, "#6CCB68", "#2E9A45", 2, 'transform="rotate(20 13 8)"')
    front += flower(0, 8, 16, "#FF8FB1", "#E0567F", width=2.2)
    return bracelet(front, back, worn)


def brace_charm(worn):
    silver, line = "#E4EAF2", "#8A97AB"
    back = path(ring_arc(False), "none", line, 4) + path(ring_arc(False), "none", silver, 2)
    front = path(ring_arc(True), "none", line, 5) + path(ring_arc(True), "none", silver, 2.5)
    for (x, y), kind in zip([(-14, 6), (0, 8), (14, 6)], ["star", "heart", "moon"]):
        front += path(f"M{x},{y} V{y + 4}", "none", line, 1.6)
        cy = y + 11
        if kind == "star":
            front += path(star_points(x, cy, 8), "#FFE066", "#E0A92A", 1.8)
        elif kind == "heart":
            front += path(heart_d(x, cy, 7), "#FF4F6D", "#B8233F", 1.8)
        else:
            front += path(f"M{x + 3},{cy - 7} A7,7 0 1 0 {x + 3},{cy + 7} A5.5,5.5 0 1 1 {x + 3},{cy - 7} Z",
                          "#7FC8FF", "#2B6FC2", 1.8)
    return bracelet(front, back, worn)


def brace_rainbow(worn):
    stripes = ["#FF5A5F", "#FF9F43", "#FFD23D", "#5CCB6A", "#4FA3FF", "#9B5DE5"]
    back = path(ring_arc(False), "none", "#8E6FC8", 7)
    front = path(ring_arc(True, 0), "none", "#6A4A8E", 15)
    for i, c in enumerate(stripes):
        front += path(ring_arc(True, -5 + i * 2), "none", c, 2.4)
    return bracelet(front, back, worn)


def brace_ribbon(worn):
    ribbon, line = "#B78CFF", "#7A52C7"
    back = path(ring_arc(False), "none", line, 6)
    front = path(ring_arc(True), "none", line, 9) + path(ring_arc(True), "none", ribbon, 5.5)
    front += path(ring_arc(True, -1, 20, 7), "none", "#E2D2FF", 1.5)
    front += bow(0, 8, 12, ribbon, line, 2.2)
    return bracelet(front, back, worn)


BRACELETS = [brace_beads, brace_bangle, brace_flower, brace_charm, brace_rainbow, brace_ribbon]


# --- icons -------------------------------------------------------------------------------------

ICON = 100
CARDS = ["#FFF1F7", "#FFF8E3", "#F4EEFF", "#EAFBF6", "#EAF4FF"]
CARD_LINES = ["#F6C8DC", "#F3DDA6", "#D9CCF5", "#BFEBDD", "#C3DCF5"]


def icon(category, box, body, defs=""):
    x, y, w, h = box
    k = min(84 / w, 76 / h)
    cx, cy = x + w / 2, y + h / 2
    card = (f'<rect x="4" y="4" width="92" height="92" rx="22" fill="{CARDS[category]}" '
            f'stroke="{CARD_LINES[category]}" stroke-width="3"/>\n'
            f'<path d="M16,22 Q20,12 32,10" fill="none" stroke="#FFFFFF" stroke-width="5" '
            f'opacity="0.9"/>\n')
    item = (f'<g transform="translate(50 50) scale({num(k)}) translate({num(-cx)} {num(-cy)})">\n'
            f"{body}</g>\n")
    return svg((0, 0, ICON, ICON), card + item, defs)


# --- writing -----------------------------------------------------------------------------------

DRESS_FOLDERS = {"upperDress": "1", "lowerDress": "LowerDress", "leftSleeve": "leftSleeve",
                 "leftSleeve1": "leftSleeve1", "rightSleeve": "rightSleeve",
                 "rightSleeve1": "rightSleeve1"}
DRESS_BOX = (-96, -302, 192, 214)
NECKLACE_BOX = (-30, -292, 60, 64)
BRACELET_BOX = (-30, 22, 60, 48)
SHOE_TOPS = [-30, -70, -44, -40, -34, -86]


def unique_defs(*chunks):
    seen = []
    for d in chunks:
        if d and d not in seen:
            seen.append(d)
    return "".join(seen)


def dress_icon(pieces):
    body = (pieces["skirt"][1] + pieces["bodice"][1] + pieces["sleeve1"][1]
            + mirror(pieces["sleeve1"][1]) + pieces["sleeve"][1] + mirror(pieces["sleeve"][1]))
    defs = unique_defs(*(pieces[k][0] for k in ("skirt", "bodice", "sleeve1", "sleeve")))
    return icon(0, DRESS_BOX, body, defs)


def pictures():
    out = body_pictures()
    base = dress_base()
    for display, picture in dress_pictures(base).items():
        out[f"misc/DressUp/base/{display}.svg"] = picture
    out["misc/DressUp/base/shoeRight.svg"], out["misc/DressUp/base/shoeLeft.svg"] = \
        shoe_pictures(shoe_base())
    for n, make in enumerate(DRESSES, 1):
        pieces = make()
        for display, picture in dress_pictures(pieces).items():
            out[f"misc/DressUp/{DRESS_FOLDERS[display]}/{n}.svg"] = picture
        out[f"misc/DressUp/1/Small/{n}.svg"] = dress_icon(pieces)
    for n, make in enumerate(HATS, 1):
        made = make()
        defs, body = made if isinstance(made, tuple) else ("", made)
        out[f"misc/DressUp/2/{n}.svg"] = svg(WINDOWS["cap"], body, defs)
        out[f"misc/DressUp/2/Small/{n}.svg"] = icon(1, HAT_BOXES[n - 1], body, defs)
    for n, make in enumerate(NECKLACES, 1):
        body = make()
        out[f"misc/DressUp/3/{n}.svg"] = svg(WINDOWS["neckless"], body)
        out[f"misc/DressUp/3/Small/{n}.svg"] = icon(2, NECKLACE_BOX, body)
    for n, make in enumerate(BRACELETS, 1):
        defs, body = make(True)
        out[f"misc/DressUp/4/{n}.svg"] = svg(WINDOWS["braslet"], body, defs)
        defs, body = make(False)
        out[f"misc/DressUp/4/Small/{n}.svg"] = icon(3, BRACELET_BOX, body, defs)
    for n, make in enumerate(SHOES, 1):
        art = make()
        right, left = shoe_pictures(art)
        out[f"misc/DressUp/5/{n}.svg"] = right
        out[f"misc/DressUp/shoe/{n}.svg"] = left
        pair = (mirror(at(FOOT[0], FOOT[1], art, s=SHOE_SCALE))
                + at(FOOT[0], FOOT[1], art, s=SHOE_SCALE))
        top = SHOE_TOPS[n - 1]
        out[f"misc/DressUp/5/Small/{n}.svg"] = icon(4, (-46, top, 92, 4 - top), pair)
    return out


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                                      "..", "assets")
    out = pictures()
    for name in sorted(out):
        target = os.path.join(root, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "w", encoding="utf-8", newline="\n") as f:
            f.write(out[name])
    print(f"make_dressup_art: {len(out)} pictures")


if __name__ == "__main__":
    main(sys.argv)
