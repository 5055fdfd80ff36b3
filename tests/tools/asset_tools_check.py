#!/usr/bin/env python3
"""The asset tools as an artist runs them: every tool answers --help and -h with its usage on
standard output and status 0, and refuses bad arguments with one line and status 2; check-assets
refuses the source tree (it has no scene files) naming the built one, and names the nodes that
use a missing picture, once a picture; render-scene draws a scene where the game puts it, names
the animations a file has when asked for another, and says once that a scene is missing;
particle-preview says first that a picture is missing and exits 1 when it drew the placeholder.

    asset_tools_check.py CHECK_ASSETS RENDER_SCENE PARTICLE_PREVIEW BUILT_ASSETS SOURCE_ASSETS SCRATCH

Everything it writes goes under SCRATCH (in the build tree); the tools run from there.
"""
import json
import pathlib
import plistlib
import shutil
import struct
import subprocess
import sys
import zlib


def read_png(path):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit RGB or RGBA PNG."""
    data = path.read_bytes()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", f"{path}: not a PNG"
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            assert depth == 8 and colour in (2, 6), f"{path}: depth {depth}, colour type {colour}"
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    channels = 3 if colour == 2 else 4
    raw, stride = zlib.decompress(idat), width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x:x + 3]) for x in range(0, stride, channels)])
        previous = line
    return width, height, rows


def share(rows, colour, x0, y0, x1, y1):
    """The share of the pixels of [x0, x1) x [y0, y1) that are exactly `colour`."""
    hits = sum(rows[y][x] == colour for y in range(y0, y1) for x in range(x0, x1))
    return hits / ((x1 - x0) * (y1 - y0))


def main():
    check_assets, render_scene, preview, built, source, scratch = sys.argv[1:7]
    built, source, scratch = pathlib.Path(built), pathlib.Path(source), pathlib.Path(scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    scratch.mkdir(parents=True)
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    def run(tool, *args, merged=False):
        return subprocess.run([tool, *map(str, args)], cwd=scratch, text=True, timeout=120,
                              stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT if merged else subprocess.PIPE)

    tools = {"check-assets": check_assets, "render-scene": render_scene, "particle-preview": preview}

    # --help and -h: the usage on standard output, status 0, nothing else.
    for name, tool in tools.items():
        for flag in ("--help", "-h"):
            r = run(tool, flag)
            check(r.returncode == 0, f"{name} {flag}: exit {r.returncode}")
            check(r.stdout.startswith(f"usage: {name} "), f"{name} {flag}: no usage on stdout:\n{r.stdout}")
            check("Exit status:" in r.stdout, f"{name} {flag}: the usage names no exit status")
            check(r.stderr == "", f"{name} {flag}: wrote on stderr: {r.stderr}")

    # Bad arguments: one line naming what was wrong, status 2, nothing written.
    out = scratch / "bad.png"
    heart = built / "misc" / "particles" / "heartBurst.plist"
    level = ("Level1.csb",)
    bad = [
        ("check-assets", ["--frobnicate"], "unknown option --frobnicate"),
        ("check-assets", [built, source], "one asset tree at a time"),
        ("check-assets", [scratch / "nowhere"], "is not a folder"),
        ("render-scene", [], "ASSET_ROOT, FILE.csb and OUT.png needed, 0 given"),
        ("render-scene", [built, *level], "ASSET_ROOT, FILE.csb and OUT.png needed, 2 given"),
        ("render-scene", [built, *level, out, "--size", "big"], "--size takes WxH"),
        ("render-scene", [built, *level, out, "--at", "1"], "--at takes X,Y"),
        ("render-scene", [built, *level, out, "--scale", "0"], "--scale takes a number above 0"),
        ("render-scene", [built, *level, out, "--seconds", "-1"], "--seconds takes"),
        ("render-scene", [built, *level, out, "--background", "1,2"], "--background takes R,G,B"),
        ("render-scene", [built, *level, out, "--set", "girl"], "--set takes PATH=PICTURE"),
        ("render-scene", [built, *level, out, "--bogus", "1"], "unknown option --bogus"),
        ("render-scene", [built, *level, out, "--play"], "--play needs a value"),
        ("render-scene", [scratch / "nowhere", *level, out], "is not a folder"),
        ("particle-preview", [], "no particle file given"),
        ("particle-preview", [heart, "--frames", "zero", "--out", scratch / "bad"], "--frames takes"),
        ("particle-preview", [heart, "--size", "10", "--out", scratch / "bad"], "--size takes"),
        ("particle-preview", [heart, "--bogus", "1", "--out", scratch / "bad"], "unknown option --bogus"),
    ]
    for name, args, message in bad:
        r = run(tools[name], *args)
        what = f"{name} {' '.join(map(str, args))}"
        check(r.returncode == 2, f"{what}: exit {r.returncode}, expected 2")
        check(r.stderr.count("\n") == 1 and message in r.stderr,
              f"{what}: expected one line with '{message}', got:\n{r.stderr}")
        check(r.stdout == "", f"{what}: wrote on stdout: {r.stdout}")
    check(not out.exists() and not (scratch / "bad").exists(), "pictures written for bad arguments")

    # check-assets on the source tree, or any folder without scene files: not an all-clear.
    (scratch / "empty").mkdir()
    for folder, hint in ((source, "looks like the source tree"), (scratch / "empty", "")):
        r = run(check_assets, folder)
        check(r.returncode == 2, f"check-assets {folder}: exit {r.returncode}, expected 2")
        check(r.stdout == "", f"check-assets {folder}: reported on stdout: {r.stdout}")
        line = r.stderr.strip()
        check(r.stderr.count("\n") == 1 and "no scene files (.csb)" in line and str(built.resolve()) in line,
              f"check-assets {folder}: expected one line naming the built tree {built.resolve()}, got:\n{r.stderr}")
        check(hint in line, f"check-assets {folder}: '{hint}' not in: {line}")
    sources = len(list(source.rglob("*.csb.json")))
    r = run(check_assets, built)
    check(r.returncode == 0 and r.stdout == f"check-assets: {sources} scene files, 0 problems\n",
          f"check-assets on the built tree: exit {r.returncode}, expected all {sources} files clean:\n{r.stdout}")

    # A missing picture used by two nodes is one line naming both; a track's names its animation.
    tree = scratch / "tree"
    (tree / "scenes").mkdir(parents=True)
    (tree / "scenes" / "Two.csb").write_text(json.dumps({
        "format": "bellhop-scene", "version": 1,
        "root": {"kind": "node", "name": "Two", "children": [
            {"kind": "sprite", "name": "left", "picture": "nowhere.png"},
            {"kind": "sprite", "name": "right", "picture": "nowhere.png"},
            {"kind": "node", "name": "shelf", "children": [
                {"kind": "sprite", "name": "box", "picture": "gone.png"}]}]},
        "animations": [{"name": "wave", "start": 0, "end": 10}],
        "tracks": [{"node": "shelf/box", "property": "picture",
                    "keys": [{"frame": 5, "value": "away.png"}, {"frame": 8, "value": "nowhere.png"}]}]}))
    r = run(check_assets, tree)
    expected = [
        'scene Two.csb: missing picture "nowhere.png", used by "left", "right" and '
        '"shelf/box" in animation "wave" (frame 8)',
        'scene Two.csb: missing picture "gone.png", used by "shelf/box"',
        'scene Two.csb: missing picture "away.png", used by "shelf/box" in animation "wave" (frame 5)',
        "check-assets: 1 scene files, 3 problems",
    ]
    check(r.returncode == 1, f"check-assets on the broken tree: exit {r.returncode}, expected 1")
    check(r.stdout.splitlines() == expected, "check-assets on the broken tree said:\n" + r.stdout +
          "\nexpected:\n" + "\n".join(expected))

    # render-scene: Level1 as the game shows it fills the picture; --at moves it.
    magenta = (255, 0, 255)
    animations = [a["name"] for a in json.loads((source / "scenes" / "Level1.csb.json").read_text())["animations"]]
    placed = scratch / "level1.png"
    r = run(render_scene, built, "Level1.csb", placed, "--size", "96x64", "--background", "255,0,255")
    check(r.returncode == 0, f"render-scene Level1.csb: exit {r.returncode}: {r.stderr}")
    if placed.exists():
        w, h, rows = read_png(placed)
        check((w, h) == (96, 64), f"render-scene --size 96x64 drew {w}x{h}")
        for x0, y0, corner in ((0, 0, "top left"), (48, 0, "top right"), (0, 32, "bottom left"), (48, 32, "bottom right")):
            bare = share(rows, magenta, x0, y0, x0 + 48, y0 + 32)
            check(bare < 0.05, f"render-scene Level1.csb: the {corner} quarter is {bare:.0%} background")
    moved = scratch / "level1-moved.png"
    r = run(render_scene, built, "Level1.csb", moved, "--size", "96x64", "--background", "255,0,255",
            "--at", "480,320")
    if moved.exists():
        _, _, rows = read_png(moved)
        bare = share(rows, magenta, 0, 32, 48, 64)
        check(bare > 0.95, f"render-scene --at 480,320: the bottom left quarter is only {bare:.0%} background")
    else:
        check(False, f"render-scene --at 480,320 drew nothing: {r.stderr}")

    # An animation the file lacks names the ones it has; one that it has plays.
    r = run(render_scene, built, "Level1.csb", scratch / "none.png", "--play", "nosuchanim")
    check(r.returncode == 2, f"render-scene --play nosuchanim: exit {r.returncode}, expected 2")
    check(r.stderr.count("\n") == 1 and 'no animation "nosuchanim"' in r.stderr
          and all(f'"{a}"' in r.stderr for a in animations),
          f"render-scene --play nosuchanim: expected one line naming {animations}, got:\n{r.stderr}")
    check(not (scratch / "none.png").exists(), "render-scene drew a picture for a missing animation")
    r = run(render_scene, built, "Level1.csb", scratch / "played.png", "--play", animations[0], "--seconds", "0.5")
    check(r.returncode == 0 and (scratch / "played.png").exists(),
          f"render-scene --play {animations[0]}: exit {r.returncode}: {r.stderr}")

    # A missing scene is said once.
    r = run(render_scene, built, "Nope.csb", scratch / "nope.png")
    check(r.returncode == 2, f"render-scene Nope.csb: exit {r.returncode}, expected 2")
    check(r.stderr.count("Nope.csb") == 1 and r.stderr.count("\n") == 1,
          f"render-scene Nope.csb: expected one line, got:\n{r.stderr}")

    # particle-preview on a source file whose picture is only in the built tree: said first,
    # status 1; the built file draws with its picture, status 0.
    shipped = sorted(source.rglob("*.plist"))
    candidates = [f for f in shipped
                  if not (f.parent / plistlib.loads(f.read_bytes()).get("textureFileName", "")).is_file()
                  and (built / f.relative_to(source)).is_file()]
    check(len(candidates) > 0, f"no source particle file without its picture under {source}")
    if candidates:
        file = candidates[0]
        picture = plistlib.loads(file.read_bytes())["textureFileName"]
        r = run(preview, file, "--frames", "2", "--size", "64x64", "--out", scratch / "source-preview", merged=True)
        lines = r.stdout.splitlines()
        check(r.returncode == 1, f"particle-preview {file}: exit {r.returncode}, expected 1")
        check(bool(lines) and picture in lines[0] and "placeholder" in lines[0]
              and str((built / file.relative_to(source)).resolve()) in lines[0],
              f"particle-preview {file}: the first line does not name {picture} and the built file:\n{r.stdout}")
        r = run(preview, built / file.relative_to(source), "--frames", "2", "--size", "64x64",
                "--out", scratch / "built-preview")
        check(r.returncode == 0 and r.stderr == "", f"particle-preview on the built file: exit {r.returncode}: {r.stderr}")
        check((scratch / "built-preview" / "contact-sheet.png").is_file(), "particle-preview wrote no contact-sheet.png")

    for failure in failures:
        print("FAILED:", failure)
    print(f"asset tools: {len(bad)} bad argument lines, {len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
