#!/usr/bin/env python3
"""Writes the page's app icon as an SVG: the title's service bell (assets/misc/title/bell.svg)
on the splash's wall colours, for the SVG pipeline to render at each size.

    make_icon.py any|maskable ART.svg OUTPUT.svg

"any" is a rounded square with the bell filling most of it (a browser's tab, a desktop's app
list); "maskable" fills the whole square and keeps the bell inside the middle circle that a
phone's launcher never cuts away (four fifths of the width: the bell spans well under that).
"""

import sys
import xml.etree.ElementTree as ET

SVG = "http://www.w3.org/2000/svg"
WALL_TOP, WALL_BOTTOM = "#FFEFC9", "#FFDDA6"  # the splash's wall (assets/misc/loadingSc/bg.svg)
SHAPES = {
    # kind: corner radius of the square, the art's box (x, y, width, height) out of 100
    "any": (22, (12, 14, 76, 72)),
    "maskable": (0, (22, 24, 56, 52)),
}


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in SHAPES:
        sys.exit(__doc__)
    kind, art_path, out_path = sys.argv[1:]
    ET.register_namespace("", SVG)
    art = ET.parse(art_path).getroot()
    view_box = art.get("viewBox") or "0 0 %s %s" % (art.get("width"), art.get("height"))
    radius, (x, y, w, h) = SHAPES[kind]
    icon = ET.Element("{%s}svg" % SVG, {"width": "100", "height": "100", "viewBox": "0 0 100 100"})
    defs = ET.SubElement(icon, "{%s}defs" % SVG)
    wall = ET.SubElement(defs, "{%s}linearGradient" % SVG, {"id": "iconWall", "x1": "0", "y1": "0", "x2": "0", "y2": "1"})
    ET.SubElement(wall, "{%s}stop" % SVG, {"offset": "0", "stop-color": WALL_TOP})
    ET.SubElement(wall, "{%s}stop" % SVG, {"offset": "1", "stop-color": WALL_BOTTOM})
    ET.SubElement(icon, "{%s}rect" % SVG, {"width": "100", "height": "100", "rx": str(radius), "fill": "url(#iconWall)"})
    placed = ET.SubElement(icon, "{%s}svg" % SVG, {"x": str(x), "y": str(y), "width": str(w), "height": str(h),
                                                  "viewBox": view_box})
    placed.extend(list(art))
    ET.ElementTree(icon).write(out_path, encoding="utf-8", xml_declaration=False)


if __name__ == "__main__":
    main()
