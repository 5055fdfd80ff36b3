"""Reads 8-bit RGB and RGBA PNG files (what Chromium's screenshots and the desktop host's shots
are) into rows of RGB bytes, and compares two pictures of the same scene drawn by different
renderers, so the browser test needs nothing outside Python's standard library."""

import struct
import zlib


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: bytes, 3 per pixel, rows top down

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, idat, header = 8, [], None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("only 8-bit RGB or RGBA PNGs without interlacing are read here")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(idat))
    stride = width * channels
    previous = bytearray(stride)
    rgb = bytearray(width * height * 3)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 255
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 255
        elif kind == 4:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                up_left = previous[i - channels] if i >= channels else 0
                line[i] = (line[i] + _paeth(left, previous[i], up_left)) & 255
        out = y * width * 3
        if channels == 3:
            rgb[out:out + width * 3] = line
        else:
            for x in range(width):
                rgb[out + 3 * x:out + 3 * x + 3] = line[4 * x:4 * x + 3]
        previous = line
    return Picture(width, height, bytes(rgb))


def block_means(picture, block):
    """The picture averaged over block x block squares: a grid of (r, g, b) floats."""
    columns, rows = picture.width // block, picture.height // block
    grid = []
    for by in range(rows):
        row = []
        for bx in range(columns):
            total = [0, 0, 0]
            for y in range(by * block, (by + 1) * block):
                i = 3 * (y * picture.width + bx * block)
                chunk = picture.rgb[i:i + 3 * block]
                total[0] += sum(chunk[0::3])
                total[1] += sum(chunk[1::3])
                total[2] += sum(chunk[2::3])
            n = block * block
            row.append((total[0] / n, total[1] / n, total[2] / n))
        grid.append(row)
    return grid


def compare(a, b, block):
    """How far apart two same-sized pictures are, seen as block averages: the mean absolute
    difference per channel (0..255), and the share of blocks whose largest channel difference
    is above `far` for far in 16, 32, 64."""
    if (a.width, a.height) != (b.width, b.height):
        raise ValueError("%dx%d against %dx%d" % (a.width, a.height, b.width, b.height))
    ga, gb = block_means(a, block), block_means(b, block)
    total, count, worst = 0.0, 0, []
    for ra, rb in zip(ga, gb):
        for pa, pb in zip(ra, rb):
            d = [abs(x - y) for x, y in zip(pa, pb)]
            total += sum(d)
            count += 3
            worst.append(max(d))
    blocks = len(worst)
    return {"mean": total / count,
            "beyond": {far: sum(1 for w in worst if w > far) / blocks for far in (16, 32, 64)}}
