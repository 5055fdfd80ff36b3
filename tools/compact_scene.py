#!/usr/bin/env python3
"""Writes a scene file's runtime form: the same scene, with every track's keys in the compact
form (frames, values, eases) and no whitespace. The engine reads both forms; the compact one
several times faster.

    compact_scene.py SOURCE.csb.json OUTPUT.csb
"""
import json
import sys

NUMBERS_PER_VALUE = {"position": 2, "scale": 2, "color": 3, "rotation": 1, "opacity": 1}


def compact_track(track, where):
    keys = track.pop("keys", None)
    if keys is None:
        return track
    if not isinstance(keys, list) or not keys:
        raise ValueError(f"{where}.keys: expected an array of at least one key")
    prop = track.get("property")
    per = NUMBERS_PER_VALUE.get(prop)
    frames, values, eases = [], [], []
    for i, key in enumerate(keys):
        if not isinstance(key, dict) or set(key) - {"frame", "value", "ease"}:
            raise ValueError(f"{where}.keys[{i}]: expected frame, value and ease only")
        frames.append(key.get("frame"))
        value = key.get("value")
        if per and per > 1 and prop == "scale" and isinstance(value, (int, float)):
            value = [value, value]
        if per and per > 1:
            if not isinstance(value, list) or len(value) != per:
                raise ValueError(f"{where}.keys[{i}].value: expected {per} numbers")
            values.extend(value)
        else:
            values.append(value)
        eases.append(key.get("ease", "linear"))
    track["frames"] = frames
    track["values"] = values
    if len(set(eases)) == 1:
        if eases[0] != "linear":
            track["eases"] = eases[0]
    else:
        track["eases"] = eases
    return track


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, output = argv[1], argv[2]
    try:
        with open(source, encoding="utf-8") as f:
            scene = json.load(f)
        tracks = scene.get("tracks", []) if isinstance(scene, dict) else []
        for i, track in enumerate(tracks):
            if isinstance(track, dict):
                compact_track(track, f"$.tracks[{i}]")
    except (OSError, ValueError) as e:
        print(f"scene {source}: {e}", file=sys.stderr)
        return 1
    with open(output, "w", encoding="utf-8") as f:
        json.dump(scene, f, ensure_ascii=False, separators=(",", ":"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
