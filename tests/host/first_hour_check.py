#!/usr/bin/env python3
"""What a newcomer meets in the first hour, run as they would run it (the real program).

  first_hour_check.py demo   BELLHOP WORK   the demo the first command plays without a display:
                                            one line naming the contact sheet, status 0, its
                                            pictures in its folder and nothing under $HOME
  first_hour_check.py idle   BELLHOP WORK   headless with nothing to play: one line saying so,
                                            and the game runs at its own pace, not flat out
  first_hour_check.py replay BELLHOP WORK SCRIPT
                                            a recording's header names the command that
                                            replays it as written: same trace as the original
"""
import json
import os
import shlex
import shutil
import signal
import subprocess
import sys
import threading
import time
from pathlib import Path


def fail(message):
    print("first_hour_check: " + message, file=sys.stderr)
    sys.exit(1)


def fresh(work):
    shutil.rmtree(work, ignore_errors=True)
    work.mkdir(parents=True)
    return work


def newcomer_env(home):
    """No display, and a home of the test's own: what lands in it was written there."""
    env = {k: v for k, v in os.environ.items()
           if k not in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER")
           and not k.startswith("XDG_")}
    env["HOME"] = str(home)
    return env


def files_under(folder):
    return sorted(str(p.relative_to(folder)) for p in folder.rglob("*"))


def demo(bellhop, work):
    home = fresh(work) / "home"
    home.mkdir()
    shots = work / "demo"
    shots.mkdir()
    # The command ./run-game.sh runs when there is no display.
    run = subprocess.run([bellhop, "--headless", "--autoplay", "--shots", str(shots),
                          "--settings", str(shots / "settings.json"), "--log-level", "quiet"],
                         cwd=work, env=newcomer_env(home), capture_output=True, text=True,
                         timeout=600)
    if run.returncode != 0:
        fail(f"the demo ended with status {run.returncode}:\n{run.stderr}")
    lines = run.stderr.splitlines()
    sheet = shots / "contact-sheet.png"
    if len(lines) != 1 or not lines[0].startswith(f"contact sheet: {sheet} ("):
        fail("the demo's terminal should be one line naming the contact sheet, not:\n" +
             run.stderr)
    for name in ("contact-sheet.png", "step-001.png", "settings.json"):
        if not (shots / name).is_file():
            fail(f"the demo left no {name} in its folder")
    if not list(shots.glob("bellhop-*.png")):
        fail("the dress-up's photo is not beside the demo's pictures")
    if files_under(home):
        fail("the demo wrote under $HOME: " + ", ".join(files_under(home)))
    outside = [p for p in files_under(work) if not p.startswith(("demo", "home"))]
    if outside:
        fail("the demo wrote into the current folder: " + ", ".join(outside))


def idle(bellhop, work):
    home = fresh(work) / "home"
    home.mkdir()
    trace = work / "trace.jsonl"
    started = time.monotonic()
    game = subprocess.Popen([bellhop, "--headless", "--settings", str(work / "settings.json"),
                             "--trace", str(trace)],
                            cwd=work, env=newcomer_env(home), stderr=subprocess.PIPE, text=True)
    # Everything it prints is read as it comes: a full pipe would hold the game back.
    said = []
    found = threading.Event()

    def drain():
        for line in game.stderr:
            if "nothing to play" in line and not said:
                said.append(line)
                found.set()
        found.set()

    reader = threading.Thread(target=drain)
    reader.start()
    found.wait(timeout=60)
    said = said[0] if said else ""
    if not said:
        game.wait(timeout=60)
        fail("a headless run with nothing to play did not say so")
    if "Ctrl-C" not in said or "--autoplay" not in said:
        fail("the line should say how to stop it and what to pass: " + said)
    # Let it play a moment of the menu, then stop it as a person would.
    time.sleep(1.0)
    game.send_signal(signal.SIGINT)
    status = game.wait(timeout=60)
    reader.join()
    elapsed = time.monotonic() - started
    if status != 128 + signal.SIGINT:
        fail(f"Ctrl-C should end the run with status 130, not {status}")
    last = json.loads(trace.read_text().splitlines()[-1])
    # Paced to real time, game time can never run ahead of the clock on the wall (a machine
    # too busy only holds it back); flat out it would be hundreds of seconds by now.
    if last.get("ev") != "quit" or last["t"] > elapsed + 0.2:
        fail(f"{last['t']} s of game time in {elapsed:.2f} s: not paced to real time")


def replay(bellhop, work, script):
    fresh(work)
    recording = work / "session.script"
    first = subprocess.run([bellhop, "--headless", "--script", script, "--record",
                            str(recording), "--settings", str(work / "first.json"),
                            "--trace", str(work / "first.jsonl")],
                           cwd=work, capture_output=True, text=True, timeout=300)
    if first.returncode != 0:
        fail(f"the recorded run ended with status {first.returncode}:\n{first.stderr}")
    header = [l for l in recording.read_text().splitlines() if l.startswith("# replay: ")]
    if len(header) != 1:
        fail("the recording has no replay line")
    words = shlex.split(header[0][len("# replay: "):])
    if words[0] != "bellhop":
        fail("the replay line does not start with bellhop: " + header[0])
    words = [bellhop] + [str(recording) if w == "THIS_FILE" else w for w in words[1:]]
    # As the header says: with --settings naming a file that does not exist yet.
    words += ["--settings", str(work / "second.json"), "--trace", str(work / "second.jsonl")]
    second = subprocess.run(words, cwd=work, env=newcomer_env(work), capture_output=True,
                            text=True, timeout=300)
    if second.returncode != 0:
        fail(f"the replay line as written ended with status {second.returncode}:\n{second.stderr}")
    if "running headless instead" in second.stderr:
        fail("the replay line asks for a window; a recording replays headless: " + header[0])
    # A recorded @name presses the node's centre, which may lie a pixel from where the script
    # touched: the same node, so everything else in the trace is the same.
    def events(name):
        out = []
        for line in (work / name).read_text().splitlines():
            event = json.loads(line)
            if event.get("ev") == "touch":
                event.pop("x", None)
                event.pop("y", None)
            out.append(event)
        return out
    first_events, second_events = events("first.jsonl"), events("second.jsonl")
    if first_events != second_events:
        for n, (a, b) in enumerate(zip(first_events, second_events)):
            if a != b:
                fail(f"the replay's trace differs from the recorded run's at line {n + 1}: "
                     f"{a} / {b}")
        fail("the replay's trace is not as long as the recorded run's")


if __name__ == "__main__":
    if len(sys.argv) < 4:
        fail(__doc__)
    mode, bellhop, work = sys.argv[1], sys.argv[2], Path(sys.argv[3])
    if mode == "demo":
        demo(bellhop, work)
    elif mode == "idle":
        idle(bellhop, work)
    elif mode == "replay" and len(sys.argv) == 5:
        replay(bellhop, work, sys.argv[4])
    else:
        fail(__doc__)
