#!/usr/bin/env python3
"""Writes a particle file that carries its picture inside itself, as particle editors export one:
the picture (PNG or TIFF) compressed with gzip or zlib, as base64 text under textureImageData.

    embed_particle_picture.py IN.plist OUT.plist PICTURE [--compress gzip|zlib|none] [--damage]

PICTURE is a picture file, or one made here: glow-png:N (an N x N soft white spot as PNG),
glow-tiff:N (the same as an uncompressed RGBA TIFF), wide-png:WxH (a blank PNG of that size,
for pictures too large), zeros:BYTES (a PNG signature followed by that many zero bytes, which
compress to almost nothing). --damage cuts the compressed data in half. Everything is
deterministic: the same arguments give the same bytes.
"""
import argparse
import base64
import gzip
import math
import plistlib
import struct
import sys
import zlib


def glow_pixels(n):
    rows = []
    for y in range(n):
        row = bytearray()
        for x in range(n):
            d = math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) / (n / 2)
            a = max(0.0, 1.0 - d) ** 1.5
            row += bytes((255, 255, 255, round(a * 255)))
        rows.append(bytes(row))
    return rows


def png(width, height, rows):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def tiff(width, height, rows):
    pixels = b"".join(rows)
    header_size = 8
    bits_offset = header_size
    extra = struct.pack("<4H", 8, 8, 8, 8)
    pixel_offset = bits_offset + len(extra)
    directory_offset = pixel_offset + len(pixels)
    entries = [  # tag, type (3 SHORT, 4 LONG), count, value or offset
        (256, 4, 1, width), (257, 4, 1, height), (258, 3, 4, bits_offset), (259, 3, 1, 1),
        (262, 3, 1, 2), (273, 4, 1, pixel_offset), (277, 3, 1, 4), (278, 4, 1, height),
        (279, 4, 1, len(pixels)), (284, 3, 1, 1), (338, 3, 1, 2),
    ]
    directory = struct.pack("<H", len(entries))
    for tag, kind, count, value in entries:
        field = struct.pack("<HI", value, 0)[:4] if kind == 3 and count == 1 else struct.pack("<I", value)
        directory += struct.pack("<HHI", tag, kind, count) + field
    directory += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", directory_offset) + extra + pixels + directory


def make_picture(spec):
    kind, _, arg = spec.partition(":")
    if kind == "glow-png":
        n = int(arg)
        return png(n, n, glow_pixels(n))
    if kind == "glow-tiff":
        n = int(arg)
        return tiff(n, n, glow_pixels(n))
    if kind == "wide-png":
        w, h = (int(v) for v in arg.split("x"))
        return png(w, h, [bytes(4 * w)] * h)
    if kind == "zeros":
        return b"\x89PNG\r\n\x1a\n" + bytes(int(arg))
    with open(spec, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("output")
    parser.add_argument("picture")
    parser.add_argument("--compress", choices=("gzip", "zlib", "none"), default="gzip")
    parser.add_argument("--damage", action="store_true")
    args = parser.parse_args()

    picture = make_picture(args.picture)
    if args.compress == "gzip":
        data = gzip.compress(picture, 9, mtime=0)
    elif args.compress == "zlib":
        data = zlib.compress(picture, 9)
    else:
        data = picture
    if args.damage:
        data = data[: len(data) // 2]
    with open(args.source, "rb") as f:
        settings = plistlib.load(f)
    settings["textureImageData"] = base64.encodebytes(data).decode("ascii")
    with open(args.output, "wb") as f:
        plistlib.dump(settings, f, sort_keys=False)


if __name__ == "__main__":
    sys.exit(main())
