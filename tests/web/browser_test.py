#!/usr/bin/env python3
"""The web host in a real browser.

Builds the page (./run-web.sh --build-only, with the normal build's asset tree), serves it on
127.0.0.1, and drives Debian's Chromium headless through the DevTools protocol: real mouse and
key events, the page's console read as the player's trace. The desktop host of the same build is
the reference: the same moment of the game must give the same trace lines and a picture that
differs only by the renderers' rounding.

    browser_test.py --repo DIR --desktop BELLHOP --assets DIR --work DIR

Exits 0 when every check passed, 1 when one failed, 77 (CTest: skipped) when emscripten or
Chromium is not installed here. Prints the page's speed figures (measured, not asserted).
"""

import argparse
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import devtools  # noqa: E402
import png_image  # noqa: E402

SKIPPED = 77
WIDTH, HEIGHT = 1280, 720  # the desktop host's default frame; the page fits the canvas to the viewport
DESIGN_W, DESIGN_H = 960.0, 640.0  # view points
# Generous bounds for waiting on the page: reaching one means something is broken, not slow.
LOAD_SECONDS = 60
# The screenshot and the desktop's shot of the same moment, averaged over 8x8 blocks, may differ
# by the renderers' filtering at the pictures' edges (WebGL against the desktop's own software
# rasteriser): at most 5 of 255 per channel on average, and no more than 5% of the blocks by
# more than 32. Measured here: 3.5 and 2.9% for the same moment; 6 frames apart already gives
# 6.4 and 8.7%, another screen far more.
BLOCK, MEAN_LIMIT, FAR, FAR_SHARE = 8, 5.0, 32, 0.05


class Failure(AssertionError):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


# ---- the page's server and the desktop reference ----

class Site:
    """A folder served on 127.0.0.1 at a port of its own (an origin of its own to the browser)."""

    def __init__(self, folder):
        class Quiet(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Quiet, directory=folder))
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def run_desktop(program, work, name, args):
    """The desktop host headless; returns (trace lines, stderr)."""
    folder = os.path.join(work, name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    done = subprocess.run([program, "--headless", "--settings", os.path.join(folder, "settings.json"),
                           "--trace", "-"] + args, cwd=folder, capture_output=True, text=True, timeout=300)
    check(done.returncode == 0, "the desktop host %s exited %d: %s" % (args, done.returncode, done.stderr[-500:]))
    return done.stdout.splitlines(), done.stderr


# ---- the page ----

class Page:
    def __init__(self, browser):
        self.b = browser

    def open(self, url):
        self.b.navigate(url)
        self.b.wait_for(lambda: self.ready(), LOAD_SECONDS, "the page at %s to start the game" % url)

    def ready(self):
        try:
            return self.b.evaluate("!!(window.Module && Module.calledRun) || document.body.dataset.ended !== undefined")
        except devtools.DevToolsError:
            return False

    def trace(self):
        """The trace lines the page has written to the console, parsed."""
        return [json.loads(text) for level, text in self.b.console_lines() if text.startswith('{"t":')]

    def trace_text(self):
        return [text for level, text in self.b.console_lines() if text.startswith('{"t":')]

    def logs(self):
        return [text for level, text in self.b.console_lines()]

    def game_time(self):
        return self.b.evaluate("bellhop.gameTime()")

    def wait_game_time(self, seconds):
        self.b.wait_for(lambda: self.game_time() >= seconds, LOAD_SECONDS, "game time %.1f" % seconds)

    def wait_trace(self, predicate, what):
        self.b.wait_for(lambda: any(predicate(e) for e in self.trace()), LOAD_SECONDS, what)

    def wait_ended(self):
        self.b.wait_for(lambda: self.b.evaluate("document.body.dataset.ended !== undefined"), LOAD_SECONDS * 2,
                        "the run to end")
        return int(self.b.evaluate("document.body.dataset.ended"))

    def locate(self, name):
        at = self.b.evaluate("JSON.stringify(bellhop.locate(%s))" % json.dumps(name))
        at = json.loads(at)
        check(at is not None, "no node %s in the running scene" % name)
        return at["x"], at["y"]

    # A child's finger: the mouse's left button, moved over the spot first as a mouse is.
    def tap(self, name):
        x, y = self.locate(name)
        self.b.mouse("mouseMoved", x, y, 0)
        self.b.mouse("mousePressed", x, y, 1)
        self.b.mouse("mouseReleased", x, y, 0)
        return x, y

    def drag(self, source, target, steps=10, seconds=0.3):
        (x0, y0), (x1, y1) = self.locate(source), self.locate(target)
        self.b.mouse("mouseMoved", x0, y0, 0)
        self.b.mouse("mousePressed", x0, y0, 1)
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.b.mouse("mouseMoved", x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, 1)
        self.b.mouse("mouseReleased", x1, y1, 0)

    def escape(self):
        self.b.key("keyDown", "Escape", "Escape", 27)
        self.b.key("keyUp", "Escape", "Escape", 27)

    def browser_back(self):
        history = self.b.command("Page.getNavigationHistory")
        check(history["currentIndex"] > 0, "the page keeps no history entry for the back gesture")
        self.b.command("Page.navigateToHistoryEntry", {"entryId": history["entries"][history["currentIndex"] - 1]["id"]})

    def message(self):
        return self.b.evaluate("document.getElementById('message').hidden ? '' : document.getElementById('message').textContent")


def events(trace, ev, **fields):
    return [e for e in trace if e["ev"] == ev and all(e.get(k) == v for k, v in fields.items())]


def page_point_to_view(x, y):
    """Where a page point is in the game's view points (the canvas fills the 1280x720 viewport)."""
    return x * DESIGN_W / WIDTH, DESIGN_H - y * DESIGN_H / HEIGHT


# ---- the checks ----

def launch_and_menu_match_the_desktop(ctx):
    """A first visit, no input, stopped at 9 s of game time (?until=9): the trace is line for
    line the desktop's, and the main menu looks as the desktop draws it at that moment."""
    page = ctx.page
    page.open(ctx.site.url + "?trace=1&until=9")
    check(page.b.evaluate("bellhop.restoredSettings()") is None, "a first visit restored settings")
    check(page.b.evaluate("document.getElementById('loading').hidden"), "the loading bar is still shown")
    check(int(page.b.evaluate("document.getElementById('loading').dataset.steps || 0")) >= 1,
          "the loading bar never showed the download's progress")
    bar = page.b.evaluate("document.getElementById('loading-bar').style.width")
    check(bar.endswith("%") and float(bar[:-1]) == 100, "the loading bar stopped at %s" % bar)
    check(page.wait_ended() == 0, "the run did not end with status 0")
    shot = png_image.read_png(page.b.screenshot_png())

    desktop_trace, _ = run_desktop(ctx.desktop, ctx.work, "until-9", ["--until", "9"])
    web_trace = page.trace_text()
    for i, (web, desk) in enumerate(zip(web_trace, desktop_trace)):
        check(web == desk, "trace line %d differs:\n  page:    %s\n  desktop: %s" % (i + 1, web, desk))
    check(len(web_trace) == len(desktop_trace), "the page wrote %d trace lines, the desktop %d"
          % (len(web_trace), len(desktop_trace)))
    check(events(page.trace(), "scene.enter", screen="MainMenu"), "the main menu never came")
    check(page.b.evaluate("bellhop.audioState()") == "suspended", "the sound started before any touch")

    # The desktop's picture of the same moment: a script's shot at 9 s, before frame 271.
    script = os.path.join(ctx.work, "shot-at-9.script")
    with open(script, "w") as f:
        f.write("wait 9\nshot menu.png\n")
    shots = os.path.join(ctx.work, "shots")
    run_desktop(ctx.desktop, ctx.work, "shot-at-9", ["--script", script, "--shots", shots])
    with open(os.path.join(shots, "menu.png"), "rb") as f:
        reference = png_image.read_png(f.read())
    with open(os.path.join(ctx.work, "menu-page.png"), "wb") as f:
        f.write(page.b.screenshot_png())
    difference = png_image.compare(shot, reference, BLOCK)
    ctx.figures["menu picture against the desktop"] = "mean %.2f/255, %.2f%% of 8x8 blocks beyond %d" % (
        difference["mean"], 100 * difference["beyond"][FAR], FAR)
    check(difference["mean"] <= MEAN_LIMIT and difference["beyond"][FAR] <= FAR_SHARE,
          "the page's main menu differs from the desktop's: %s (page: %s/menu-page.png)" % (difference, ctx.work))

    # Speed: from opening the page to its first frame and to the main menu, in wall time.
    origin = page.b.evaluate("performance.timeOrigin")
    stamps = {}
    for event in page.b.events:
        if event["method"] != "Runtime.consoleAPICalled":
            continue
        text = str(event["params"]["args"][0].get("value", ""))
        if text.startswith('{"t":0.0,') and "first" not in stamps:
            stamps["first"] = event["params"]["timestamp"] - origin
        if '"scene.enter","screen":"MainMenu"' in text and "menu" not in stamps:
            stamps["menu"] = event["params"]["timestamp"] - origin
    ctx.figures["opening to the game's launch (wasm compile and data included)"] = "%.2f s" % (stamps["first"] / 1000)
    ctx.figures["opening to the main menu (the game's own launch and splash take 4.93 s of it)"] = "%.2f s" % (
        stamps["menu"] / 1000)


def a_child_plays_from_the_menu_into_the_room(ctx):
    """Real mouse and key events from the menu to the room's first steps; the trace shows the
    game reacting to each; then a settings change survives a reload."""
    page = ctx.page
    page.open(ctx.site.url + "?trace=1")
    check(page.b.evaluate("bellhop.restoredSettings()") is not None, "the first visit's settings were not restored")
    page.wait_game_time(8)  # the launch, the splash, the menu's buttons arriving
    check(events(page.trace(), "scene.ready", screen="MainMenu"), "the main menu is not there at 8 s")

    page.b.evaluate("bellhop.resetFrameStats()")
    page.wait_game_time(page.game_time() + 3)
    stats = page.b.evaluate("bellhop.frameStats()")
    ctx.figures["main-menu frame (measured by the page, %d frames)" % stats["frames"]] = \
        "%.2f ms median, %.2f ms p95" % (stats["medianMs"], stats["p95Ms"])

    # Escape opens the exit confirmation; the browser's back gesture is the back key too.
    page.escape()
    page.wait_trace(lambda e: e["ev"] == "key" and e["key"] == "back", "the back key from Escape")
    page.wait_game_time(page.game_time() + 1)  # the box drops in
    page.browser_back()
    page.b.wait_for(lambda: len(events(page.trace(), "key", key="back")) == 2, 10, "the back key from the back gesture")
    check(page.b.evaluate("location.search") == "?trace=1", "the back gesture left the page")
    page.wait_game_time(page.game_time() + 1.5)  # the box goes; the buttons react again half a second later

    check(page.b.evaluate("bellhop.audioState()") == "suspended", "the sound started before the first touch")
    x, y = page.tap("play")
    page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "GamePlaySceneLevelSelection",
                    "the level selection after tapping play")
    began = events(page.trace(), "touch", phase="began")[0]
    vx, vy = page_point_to_view(x, y)
    check(abs(began["x"] - vx) < 1.5 and abs(began["y"] - vy) < 1.5,
          "the tap at page (%.1f, %.1f) reached the game at (%s, %s), not at the view point (%.1f, %.1f)"
          % (x, y, began["x"], began["y"], vx, vy))
    check(events(page.trace(), "effect", file="sounds/selection.mp3"), "tapping play made no sound")
    page.b.wait_for(lambda: page.b.evaluate("bellhop.audioState()") == "running", 10, "the sound to start on the first touch")

    # The level selection reached: its first level, the room.
    start = page.game_time()
    page.wait_game_time(start + 3.5)  # its buttons arrive
    page.tap("btn1")
    page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "GamePlaySceneCleaning",
                    "the room after tapping its level")
    start = page.game_time()
    page.wait_game_time(start + 5.5)  # the fade, then the tool panel slides in
    page.tap("grid/btn1")  # the bin comes in
    page.wait_trace(lambda e: e["ev"] == "effect" and e["file"] == "sounds/bin.mp3", "the bin coming in")
    page.wait_game_time(page.game_time() + 2.5)
    page.drag("b1", "dummy")  # the sock into the bin
    page.wait_trace(lambda e: e["ev"] == "effect" and e["file"] == "sounds/flower-join.mp3",
                    "the sock landing in the bin")
    check(events(page.trace(), "touch", phase="moved"), "the drag sent no moves")
    trace = page.trace()
    check(all(a["t"] <= b["t"] for a, b in zip(trace, trace[1:])), "the trace's time went back")

    # A host message that is not JSON, from the console: the bridge's own error line, no crash.
    before = page.game_time()
    page.b.evaluate("bellhop.post('this is not JSON')")
    page.b.wait_for(lambda: any(t.startswith("error: on line 1:") for t in page.logs()), 10,
                    "the bridge's error line for a message that is not JSON")
    check(events(page.trace(), "host.in", json="this is not JSON"), "the message did not reach the game")
    page.wait_game_time(before + 1)

    # A settings change (the host tells the game a video was watched; the game keeps it) is in
    # the browser's storage, and a reload brings the whole settings file back.
    saves = page.b.evaluate("bellhop.storageSaves()")
    page.b.evaluate("bellhop.post(%s)" % json.dumps(json.dumps(
        {"calling_method_name": "returnFromUnity", "calling_method_params": {"bundleid": "10"}})))
    page.wait_trace(lambda e: e["ev"] == "set" and e["key"] == "video10Viewed" and e["value"] is True,
                    "the game keeping video10Viewed")
    page.b.wait_for(lambda: page.b.evaluate("bellhop.storageSaves()") > saves, 10, "the settings saved to IndexedDB")
    kept = page.b.evaluate("bellhop.settings()")
    page.b.reload()
    page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the reloaded page")
    restored = page.b.evaluate("bellhop.restoredSettings()")
    check(restored is not None and json.loads(restored) == json.loads(kept),
          "the settings came back from the reload as %s, not %s" % (restored, kept))
    check(json.loads(restored).get("video10Viewed") is True, "video10Viewed did not survive the reload")
    page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "Policy", "the reloaded game's launch")


def a_desktop_script_replays_in_the_page(ctx):
    """?script= plays one of the desktop's input scripts: the same trace as the desktop's run."""
    page = ctx.page
    # An origin of its own: its settings start empty, as the desktop run's do.
    served = Site(ctx.site_folder)
    try:
        page.open(served.url + "?trace=1&script=01-front-end.script")
        check(page.wait_ended() == 0, "the script's run did not end with status 0")
    finally:
        served.close()
    segment = os.path.join(ctx.repo, "host", "desktop", "autoplay", "01-front-end.script")
    desktop_trace, _ = run_desktop(ctx.desktop, ctx.work, "front-end", ["--script", segment])
    web_trace = page.trace_text()
    check(len(web_trace) > 50, "the script's run wrote %d trace lines" % len(web_trace))
    for i, (web, desk) in enumerate(zip(web_trace, desktop_trace)):
        check(web == desk, "trace line %d differs:\n  page:    %s\n  desktop: %s" % (i + 1, web, desk))
    check(len(web_trace) == len(desktop_trace), "the page wrote %d trace lines, the desktop %d"
          % (len(web_trace), len(desktop_trace)))
    check("The script has finished." in page.message(), "the page does not say the script has finished")


def a_missing_picture_logs_as_on_the_desktop(ctx):
    """The data package without one picture of the main menu: the engine's own log line, as the
    desktop host writes it with the same picture missing, and the menu still comes."""
    missing = "misc/soundOn.png"
    tree = os.path.join(ctx.work, "missing", "assets")
    shutil.rmtree(os.path.dirname(tree), ignore_errors=True)
    shutil.copytree(ctx.assets, tree)
    os.remove(os.path.join(tree, missing))
    # The page with that tree packaged, beside the real one.
    site = os.path.join(ctx.work, "missing", "site")
    shutil.copytree(ctx.site_folder, site)
    packager = os.path.join(subprocess.run(["em-config", "EMSCRIPTEN_ROOT"], capture_output=True, text=True,
                                           check=True).stdout.strip(), "tools", "file_packager.py")
    subprocess.run([sys.executable, packager, os.path.join(site, "bellhop.data"), "--preload", tree + "@/assets",
                    "--js-output=" + os.path.join(site, "bellhop-data.js"), "--no-node"],
                   check=True, capture_output=True)
    # The desktop host finds its assets beside itself: a copy of it beside the damaged tree.
    desktop = os.path.join(ctx.work, "missing", "bellhop")
    shutil.copy2(ctx.desktop, desktop)
    desktop_trace, _ = run_desktop(desktop, ctx.work, "missing-run", ["--until", "7"])
    desktop_lines = [line for line in desktop_trace if '"missing picture: ' in line]
    check(desktop_lines, "the desktop host logged no missing picture")

    served = Site(site)
    try:
        page = ctx.page
        page.open(served.url + "?trace=1&until=7")
        check(page.wait_ended() == 0, "the run without the picture did not end with status 0")
        web_lines = [line for line in page.trace_text() if '"missing picture: ' in line]
        check(web_lines == desktop_lines, "missing picture lines: page %s, desktop %s" % (web_lines, desktop_lines))
        check(events(page.trace(), "scene.enter", screen="MainMenu"), "the menu did not come without the picture")
        check(not any(level == "exception" for level, _ in page.b.console_lines()), "the page threw")
    finally:
        served.close()


def a_page_from_a_file_says_how_to_serve_it(ctx):
    page = ctx.page
    page.b.navigate("file://" + os.path.join(ctx.site_folder, "index.html"))
    page.b.wait_for(lambda: page.message() != "", 20, "the page's message")
    check("./run-web.sh" in page.message(), "the file:// page says: %r" % page.message())
    check(not page.b.evaluate("!!(window.Module && Module.calledRun)"), "the game started from file://")


def a_bad_page_option_is_named(ctx):
    page = ctx.page
    page.b.navigate(ctx.site.url + "?size=12x")
    page.b.wait_for(lambda: page.message() != "", LOAD_SECONDS, "the page's message")
    desktop = subprocess.run([ctx.desktop, "--size", "12x"], capture_output=True, text=True)
    expected = desktop.stderr.strip().split("bellhop: ", 1)[-1]
    check(expected and expected in page.message(), "the page says %r, the desktop %r" % (page.message(), expected))


CHECKS = [launch_and_menu_match_the_desktop, a_child_plays_from_the_menu_into_the_room,
          a_desktop_script_replays_in_the_page, a_missing_picture_logs_as_on_the_desktop,
          a_page_from_a_file_says_how_to_serve_it, a_bad_page_option_is_named]


class Context:
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--desktop", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()

    chromium = devtools.find_chromium()
    missing = [name for name, there in (("emscripten (emcc)", shutil.which("emcc")), ("chromium", chromium),
                                        ("node-acorn", os.path.isdir("/usr/share/nodejs/acorn"))) if not there]
    if missing:
        print("web test skipped: %s not installed here (scripts/web/ensure-packages.sh could not install it)"
              % ", ".join(missing))
        return SKIPPED

    ctx = Context()
    ctx.repo, ctx.desktop, ctx.assets, ctx.work = args.repo, args.desktop, args.assets, args.work
    ctx.figures = {}
    shutil.rmtree(ctx.work, ignore_errors=True)
    os.makedirs(ctx.work)

    started = time.monotonic()
    build = subprocess.run([os.path.join(ctx.repo, "run-web.sh"), "--build-only", "--assets", ctx.assets],
                           capture_output=True, text=True)
    print(build.stdout, end="")
    if build.returncode != 0:
        print(build.stderr[-3000:])
        print("FAILED: the page did not build")
        print("0 passed, 1 failed")
        return 1
    ctx.figures["building the page (./run-web.sh --build-only)"] = "%.0f s" % (time.monotonic() - started)
    ctx.site_folder = os.path.join(ctx.repo, "build-web", "game", "site")

    ctx.site = Site(ctx.site_folder)
    # Nothing but 127.0.0.1 resolves: a store page the game opens goes nowhere.
    browser = devtools.Browser(chromium, WIDTH, HEIGHT,
                               ["--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"])
    passed = failed = 0
    try:
        browser.open_page(WIDTH, HEIGHT)
        ctx.page = Page(browser)
        for test in CHECKS:
            began = time.monotonic()
            try:
                test(ctx)
                passed += 1
                print("PASSED %s (%.1f s)" % (test.__name__, time.monotonic() - began), flush=True)
            except (Failure, devtools.DevToolsError, subprocess.SubprocessError, OSError) as problem:
                failed += 1
                print("FAILED %s: %s" % (test.__name__, problem), flush=True)
                tail = [text for _, text in browser.console_lines()][-15:]
                if tail:
                    print("  the page's last console lines:\n    " + "\n    ".join(t[:300] for t in tail))
    finally:
        browser.close()
        ctx.site.close()
    print("figures:")
    for name, value in ctx.figures.items():
        print("  %s: %s" % (name, value))
    print("%d passed, %d failed" % (passed, failed))
    return 0 if failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
