#!/usr/bin/env python3
"""The particle preview on every particle file the game ships and on the fixtures of files as
other tools export them: each is drawn (frames and a contact sheet of the asked size), says
where its picture came from (a placeholder first of all, with exit status 1), and bad input is
refused with a message and exit status 2.

    particle_preview_check.py PREVIEW ASSET_ROOT HAND_WRITTEN_FIXTURES MADE_FIXTURES SCRATCH
"""
import pathlib
import shutil
import struct
import subprocess
import sys
import zlib

FRAMES = 10
SIZE = (512, 384)


def png_pixels(path):
    """Width, height and whether any pixel is not black, from the preview's own PNGs."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat, width, height, colour = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, _, colour = struct.unpack(">IIBB", body[:10])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    channels = 3 if colour == 2 else 4
    stride = 1 + width * channels
    lit = any(any(raw[row * stride + 1:(row + 1) * stride]) for row in range(height)) if colour == 2 else True
    return width, height, lit


def run(preview, args):
    return subprocess.run([preview, *args], capture_output=True, text=True, timeout=120)


def main():
    preview, assets, hand, made, scratch = sys.argv[1:6]
    assets, hand, made, scratch = map(pathlib.Path, (assets, hand, made, scratch))
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    shipped = sorted(assets.rglob("*.plist"))
    check(len(shipped) >= 10, f"only {len(shipped)} shipped particle files found under {assets}")
    fixtures = sorted(hand.glob("*.plist")) + sorted(made.glob("*.plist"))
    expected_source = {
        "embedded_gzip_png.plist": "embedded", "embedded_zlib_tiff.plist": "embedded",
        "embedded_damaged.plist": "placeholder", "embedded_too_wide.plist": "placeholder",
        "embedded_bomb.plist": "placeholder",
    }
    for index, file in enumerate(shipped + fixtures):
        out = scratch / f"{index:02d}-{file.stem}"
        result = run(preview, [str(file), "--frames", str(FRAMES), "--size", f"{SIZE[0]}x{SIZE[1]}",
                               "--out", str(out), "--assets", str(assets)])
        name = file.name
        want = "file" if file in shipped else expected_source.get(name)
        lines = result.stdout.splitlines()
        texture = next((l for l in lines if l.startswith("texture: ")), "")
        # Drawn with the placeholder: said first, on standard error, and status 1.
        placeholder = texture.startswith("texture: placeholder")
        status = 1 if placeholder else 0
        if result.returncode != status:
            check(False, f"{file}: exit {result.returncode}, expected {status} ('{texture}'): {result.stderr.strip()}")
            continue
        if placeholder:
            check(result.stderr.startswith("particle-preview: drawn with the placeholder"),
                  f"{file}: the placeholder not said first: {result.stderr.strip()}")
        else:
            check(result.stderr == "", f"{file}: drawn with its picture, but said: {result.stderr.strip()}")
        for key in ("emitter: ", "capacity: ", "rate: ", "lifespan: ", "blend: ", "texture: "):
            check(any(l.startswith(key) for l in lines), f"{file}: no '{key}' line in\n{result.stdout}")
        if want:
            check(texture.startswith(f"texture: {want}"), f"{file}: '{texture}', expected {want}")
        frames = sorted(out.glob("frame-*.png"))
        check(len(frames) == FRAMES, f"{file}: {len(frames)} frames, expected {FRAMES}")
        sizes_and_light = [png_pixels(f) for f in frames]
        check(all((w, h) == SIZE for w, h, _ in sizes_and_light), f"{file}: frames not {SIZE}")
        if file in shipped:
            check(any(lit for _, _, lit in sizes_and_light), f"{file}: nothing drawn in {FRAMES} frames")
        check((out / "contact-sheet.png").is_file(), f"{file}: no contact sheet")
        if file in shipped:
            check(not any(l.startswith("log: ") for l in lines), f"{file}: logged\n{result.stdout}")

    # Bad input: a message naming what was wrong, exit status 2, no pictures.
    (scratch / "words.plist").write_text("this is not a property list\n")
    bad = [
        ([str(scratch / "nowhere.plist")], "no such file"),
        ([str(scratch)], "is a directory"),
        ([str(scratch / "words.plist")], "not a property list"),
        ([str(hand.parent / "negative_max.plist")], "maxParticles: must not be negative"),
        ([str(shipped[0]), "--frames", "zero"], "--frames takes"),
        ([str(shipped[0]), "--size", "10"], "--size takes"),
        ([], "no particle file given"),
    ]
    for args, message in bad:
        result = run(preview, [*args, "--out", str(scratch / "bad")])
        check(result.returncode == 2, f"{args}: exit {result.returncode}, expected 2")
        check(message in result.stderr, f"{args}: '{message}' not in: {result.stderr.strip()}")
        check(not (scratch / "bad").exists(), f"{args}: pictures written for bad input")

    for failure in failures:
        print("FAILED:", failure)
    print(f"particle preview: {len(shipped)} shipped files, {len(fixtures)} fixtures, {len(bad)} bad inputs, "
          f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
