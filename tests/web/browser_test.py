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
import re
import shutil
import socket
import subprocess
import sys
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "host", "web"))
import devtools  # noqa: E402
import png_image  # noqa: E402
import serve  # noqa: E402  (host/web/serve.py)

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
    """A folder served on 127.0.0.1 by the project's own server (host/web/serve.py), at a port of
    its own (an origin of its own to the browser). Counts what it sends: every response, with its
    path, its Content-Encoding and its bytes (headers and body). It can go away and come back on
    the same port (the network gone, a new build deployed)."""

    def __init__(self, folder, port=0):
        self.folder, self.port, self.sent = folder, port, []
        self.start()

    def start(self, folder=None):
        self.folder = folder or self.folder
        sent = self.sent

        class Counting(serve.PageHandler):
            def setup(self):
                super().setup()
                self.wfile = CountingWriter(self.wfile)

            def handle_one_request(self):
                self.wfile.count = 0
                super().handle_one_request()
                if getattr(self, "path", None) and self.wfile.count:
                    sent.append({"path": self.path.split("?", 1)[0].lstrip("/"), "bytes": self.wfile.count,
                                 "encoding": self.coding, "at": time.monotonic()})

            def send_header(self, keyword, value):
                if keyword == "Content-Encoding":
                    self.coding = value
                super().send_header(keyword, value)

            def send_response(self, code, message=None):
                self.coding = None
                super().send_response(code, message)

        site = self
        self.server = QuietServer(
            ("127.0.0.1", self.port), lambda *args, **kwargs: Counting(*args, directory=site.folder, **kwargs))
        self.port = self.server.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()

    def deploy(self, folder):
        """Another build served from now on, by the same server (a host's new deploy)."""
        self.folder = folder

    def bytes_since(self, mark, game_files_only=False):
        return sum(r["bytes"] for r in self.sent[mark:] if not game_files_only or r["path"] not in ("sw.js",))


class QuietServer(http.server.ThreadingHTTPServer):
    """A browser drops connections it no longer needs (a reload, a page closed): not a fault."""

    def handle_error(self, request, client_address):
        if not isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            super().handle_error(request, client_address)


class CountingWriter:
    def __init__(self, inner):
        self.inner, self.count = inner, 0

    def write(self, data):
        self.count += len(data)
        return self.inner.write(data)

    def __getattr__(self, name):
        return getattr(self.inner, name)


def make_site(ctx, out, tree):
    """Another build of the page from the same code: the asset tree `tree` instead of the build's
    (host/web/make_site.py, as the build runs it)."""
    emscripten = subprocess.run(["em-config", "EMSCRIPTEN_ROOT"], capture_output=True, text=True,
                                check=True).stdout.strip()
    web = os.path.join(ctx.repo, "host", "web")
    subprocess.run([sys.executable, os.path.join(web, "make_site.py"), "--code", os.path.join(ctx.web_build, "game", "code"),
                    "--tree", tree, "--icons", os.path.join(ctx.web_build, "web-assets", "icons"),
                    "--page", os.path.join(web, "page"), "--launch-files", os.path.join(web, "launch-files.txt"),
                    "--packager", os.path.join(emscripten, "tools", "file_packager.py"),
                    "--brotli", shutil.which("brotli") or "", "--out", out],
                   check=True, capture_output=True)
    return out


def site_version(site):
    """The build version a site's worker (sw.js) keeps."""
    with open(os.path.join(site, "sw.js")) as f:
        found = re.search(r'"version": "([0-9a-f]+)"', f.read())
    check(found, "%s/sw.js names no version" % site)
    return found.group(1)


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
    # The page without it: the page's own tree, damaged the same way.
    web_tree = os.path.join(ctx.work, "missing", "web-tree")
    shutil.copytree(os.path.join(ctx.web_build, "web-assets", "tree"), web_tree)
    os.remove(os.path.join(web_tree, missing))
    site = make_site(ctx, os.path.join(ctx.work, "missing", "site"), web_tree)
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
    """A bad value is named as the address has it (size=12x), with the desktop's reason."""
    page = ctx.page
    page.b.navigate(ctx.site.url + "?size=12x")
    page.b.wait_for(lambda: page.message() != "", LOAD_SECONDS, "the page's message")
    desktop = subprocess.run([ctx.desktop, "--size", "12x"], capture_output=True, text=True)
    said = desktop.stderr.strip().split("bellhop: ", 1)[-1]
    check(said.startswith('--size "12x" '), "the desktop says %r" % said)
    expected = "page option: size=12x " + said[len('--size "12x" '):]
    check(expected in page.message() and "--size" not in page.message(),
          "the page says %r, not %r" % (page.message(), expected))
    check(any(level == "log" and text == "bellhop: " + expected[len("page option: "):] or
              level == "log" and expected in text for level, text in page.b.console_lines()),
          "the message is not a log line in the console: %s" % page.b.console_lines()[-5:])
    check(not any(level == "warning" for level, _ in page.b.console_lines()), "the game logged a warning")



# ---- a tablet: installed, touched, offline, updated ----

TABLET = (1024, 768, 2)  # CSS pixels and device pixel ratio
FIRST_VISIT_LIMIT = 2.5e6
# A first visit on a network of 9 Mbit/s down with 170 ms of latency (the figure).
THROTTLED = {"offline": False, "latency": 170, "downloadThroughput": 9e6 / 8, "uploadThroughput": 9e6 / 8}


class TouchPage(Page):
    """A finger through the DevTools protocol's touch events (Input.dispatchTouchEvent)."""

    def tap(self, name):
        x, y = self.locate(name)
        self.b.touch("touchStart", [(0, x, y)])
        self.b.touch("touchEnd", [])
        return x, y

    def drag(self, source, target, steps=10, seconds=0.3):
        (x0, y0), (x1, y1) = self.locate(source), self.locate(target)
        self.b.touch("touchStart", [(0, x0, y0)])
        for i in range(1, steps + 1):
            time.sleep(seconds / steps)
            self.b.touch("touchMove", [(0, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps)])
        self.b.touch("touchEnd", [])

    def to_view(self, x, y):
        """A page point in the game's view points, from where the canvas is."""
        box = json.loads(self.b.evaluate("JSON.stringify(document.getElementById('canvas').getBoundingClientRect())"))
        return ((x - box["left"]) * DESIGN_W / box["width"], DESIGN_H - (y - box["top"]) * DESIGN_H / box["height"])

    def state(self, what):
        return self.b.evaluate("JSON.stringify(window.bellhopPageState && bellhopPageState.%s)" % what)

    def version(self):
        return self.b.evaluate("bellhopPageState.offline.version")

    def game_data_in(self):
        self.b.wait_for(lambda: json.loads(self.state("gameData"))["state"] == "arrived", LOAD_SECONDS,
                        "the second data package")

    def caches(self):
        return self.b.evaluate("caches.keys()")

    def worker_waiting(self):
        return self.b.evaluate("navigator.serviceWorker.getRegistration().then(r => !!(r && r.waiting))")

    def controlled(self):
        return self.b.evaluate("!!navigator.serviceWorker.controller")


def installs_and_keeps_itself(page, server, ctx, where):
    """A first visit: the bytes it moves, the worker keeping every file, Chromium's own
    installability check. Returns the version."""
    mark = len(server.sent)
    page.open(server.url + "?trace=1")
    page.game_data_in()
    page.b.wait_for(lambda: page.b.evaluate("bellhopPageState.offline.update") == "kept", LOAD_SECONDS,
                    "the worker keeping the game (the update state is %s)" % page.b.evaluate(
                        "bellhopPageState.offline.update"))
    page.b.wait_for(lambda: page.controlled(), 10, "the worker taking the first visit's page")
    first = server.bytes_since(mark)
    codings = sorted({r["encoding"] or "none" for r in server.sent[mark:]})
    ctx.figures["first visit on the wire (%s)" % where] = "%.2f MB (%d responses; content codings: %s)" % (
        first / 1e6, len(server.sent) - mark, ", ".join(codings))
    check(first <= FIRST_VISIT_LIMIT, "a first visit moved %.2f MB (%s): more than 2.5 MB" % (
        first / 1e6, ", ".join("%s %d" % (r["path"], r["bytes"]) for r in server.sent[mark:])))
    version = page.version()
    check(page.caches() == ["bellhop-" + version], "the caches are %s, not bellhop-%s" % (page.caches(), version))
    # Every file of the site but the worker, the twins and the QA scripts is kept.
    kept = set(page.b.evaluate("caches.open('bellhop-' + bellhopPageState.offline.version).then(c => c.keys())"
                               ".then(r => r.map(q => new URL(q.url).pathname.slice(1)))"))
    needed = set()
    for folder, _, names in os.walk(server.folder):
        for name in names:
            rel = os.path.relpath(os.path.join(folder, name), server.folder).replace(os.sep, "/")
            if not rel.endswith((".gz", ".br")) and rel != "sw.js" and not rel.startswith("scripts/"):
                needed.add(rel)
    check(needed <= kept, "the worker does not keep %s" % sorted(needed - kept))
    errors = page.b.command("Page.getInstallabilityErrors")["installabilityErrors"]
    check(errors == [], "Chromium finds the page not installable: %s" % errors)
    manifest = page.b.command("Page.getAppManifest")
    check(not manifest.get("errors"), "the manifest has errors: %s" % manifest.get("errors"))
    return version


def a_reload_without_the_network(page, server, what):
    """The server gone (and the browser's HTTP cache emptied, so only the worker can answer): a
    reload still reaches the menu, from the worker's cache."""
    page.b.clear_http_cache()
    server.close()
    try:
        page.b.reload()
        page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the offline reload (%s)" % what)
        page.game_data_in()
        page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "MainMenu",
                        "the main menu without the network (%s)" % what)
    finally:
        server.start()


def a_tablet_installs_plays_offline_and_takes_an_update(ctx):
    """A tablet's screen (1024x768 at twice the density, touch only): the first visit moves at
    most 2.5 MB and leaves the game installable and kept; a reload moves none of the game's
    files; without the network the menu comes and a job plays by real touches (a second
    finger ignored); the page survives rotation and being frozen; a changed build is taken at
    the next launch, whole, with the settings kept; one whose files fail half-way is not."""
    page = TouchPage(ctx.page.b)
    width, height, ratio = TABLET
    page.b.emulate(width, height, ratio, mobile=True, touch=True)
    server = Site(ctx.site_folder)  # an origin of its own: nothing kept yet
    try:
        version = installs_and_keeps_itself(page, server, ctx, "the project's server")
        # The canvas at the screen's density: 16:9 in 1024x768 is 1024x576 CSS pixels.
        check(page.b.evaluate("[canvas.width, canvas.height].join('x')") == "2048x1152",
              "the canvas has %s pixels at twice the density" % page.b.evaluate("[canvas.width, canvas.height].join('x')"))
        page.wait_game_time(8)
        page.b.evaluate("bellhop.resetFrameStats()")
        page.wait_game_time(page.game_time() + 3)
        stats = page.b.evaluate("bellhop.frameStats()")
        ctx.figures["main-menu frame at twice the density, 2048x1152 (%d frames)" % stats["frames"]] = \
            "%.2f ms median, %.2f ms p95" % (stats["medianMs"], stats["p95Ms"])

        # The first touch asks for the whole screen (headless Chromium grants it) and a
        # landscape lock (which it has not).
        box = json.loads(page.b.evaluate("JSON.stringify(canvas.getBoundingClientRect())"))
        page.b.touch("touchStart", [(0, box["left"] + 5, box["top"] + 5)])
        page.b.touch("touchEnd", [])
        page.b.wait_for(lambda: json.loads(page.state("screen"))["orientation"] != "not asked", 10,
                        "the first touch to ask for the screen")
        check(json.loads(page.state("screen"))["fullscreen"] == "granted" and
              page.b.evaluate("document.fullscreenElement === document.documentElement"),
              "the first touch did not take the whole screen: %s" % page.state("screen"))

        # A reload: the worker in control, and none of the game's files over the network.
        mark = len(server.sent)
        page.b.reload()
        page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the reload")
        page.game_data_in()
        check(page.controlled(), "no worker in control after a reload")
        game_files = [r for r in server.sent[mark:] if r["path"] != "sw.js"]
        check(not game_files, "the repeat visit fetched %s" % game_files)
        ctx.figures["repeat visit on the wire"] = "%d bytes of game files (%d bytes: the worker's update check)" % (
            sum(r["bytes"] for r in game_files), server.bytes_since(mark))

        # No network: the menu, then a job by touch, in a browser that refuses the whole screen
        # (as a phone's may; headless Chromium in fullscreen also stops sending touch moves).
        refusal = page.b.command("Page.addScriptToEvaluateOnNewDocument", {"source":
            "Element.prototype.requestFullscreen = function () {"
            " return Promise.reject(new Error('refused by the browser')); };"})["identifier"]
        page.b.clear_http_cache()  # only the worker can answer now
        server.close()
        try:
            page.b.reload()
            page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the offline reload")
            page.game_data_in()
            page.wait_game_time(8)
            check(events(page.trace(), "scene.ready", screen="MainMenu"), "no main menu without the network")
            x, y = page.tap("play")
            page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "GamePlaySceneLevelSelection",
                            "the level selection after a touch on play")
            began = events(page.trace(), "touch", phase="began")[0]
            vx, vy = page.to_view(x, y)
            check(abs(began["x"] - vx) < 1.5 and abs(began["y"] - vy) < 1.5,
                  "the touch at page (%.1f, %.1f) reached the game at (%s, %s), not (%.1f, %.1f)"
                  % (x, y, began["x"], began["y"], vx, vy))
            check(json.loads(page.state("screen"))["fullscreen"] == "refused: refused by the browser",
                  "the first touch did not ask for the screen: %s" % page.state("screen"))
            page.wait_game_time(page.game_time() + 3.5)
            # A second finger is ignored: the first rests on the level selection's corner while
            # the second taps the first level; the level does not open.
            box = json.loads(page.b.evaluate("JSON.stringify(canvas.getBoundingClientRect())"))
            rest = (box["left"] + 0.03 * box["width"], box["top"] + 0.5 * box["height"])
            bx, by = page.locate("btn1")
            touches_before = len(events(page.trace(), "touch"))
            page.b.touch("touchStart", [(0, rest[0], rest[1])])
            page.b.touch("touchStart", [(0, rest[0], rest[1]), (1, bx, by)])
            page.b.touch("touchMove", [(0, rest[0], rest[1])])
            page.b.touch("touchEnd", [])
            page.wait_game_time(page.game_time() + 1)
            second = events(page.trace(), "touch")[touches_before:]
            check([t["phase"] for t in second] == ["began", "ended"] and
                  all(abs(t["x"] - page.to_view(*rest)[0]) < 1.5 for t in second),
                  "two fingers reached the game as %s" % second)
            check(not events(page.trace(), "scene.enter", screen="GamePlaySceneCleaning"), "the second finger opened a level")
            page.tap("btn1")
            page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "GamePlaySceneCleaning",
                            "the room after a touch on its level")
            page.wait_game_time(page.game_time() + 5.5)
            page.tap("grid/btn1")
            page.wait_trace(lambda e: e["ev"] == "effect" and e["file"] == "sounds/bin.mp3", "the bin after a touch")
            page.wait_game_time(page.game_time() + 2.5)
            page.drag("b1", "dummy")
            page.wait_trace(lambda e: e["ev"] == "effect" and e["file"] == "sounds/flower-join.mp3",
                            "the sock dragged into the bin by a finger")
            check(events(page.trace(), "touch", phase="moved"), "the finger's drag sent no moves")

            # Turned to portrait and back: the same run (no reload), the canvas refitted at the
            # same density.
            page.b.evaluate("window.bellhopSameRun = true")
            page.b.emulate(height, width, ratio, mobile=True, touch=True)
            page.b.wait_for(lambda: page.b.evaluate("canvas.width") == 1536, 10,
                            "the canvas refitted to portrait (%s)" % page.b.evaluate("canvas.width + 'x' + canvas.height"))
            at = page.game_time()
            page.wait_game_time(at + 0.5)
            page.b.emulate(width, height, ratio, mobile=True, touch=True)
            page.b.wait_for(lambda: page.b.evaluate("canvas.width") == 2048, 10, "the canvas back in landscape")
            check(page.b.evaluate("window.bellhopSameRun === true"), "turning the tablet reloaded the page")
            # Frozen and woken (a browser saving power): the game's background, its settings
            # saved, and its foreground. The events are sent from the page: DevTools' own
            # freezing (Page.setWebLifecycleState) leaves headless Chromium's page hidden for good.
            saves = page.b.evaluate("bellhop.storageSaves()")
            page.b.evaluate("document.dispatchEvent(new Event('freeze'))")
            page.b.wait_for(lambda: "host: the game goes to the background" in page.logs(), 10,
                            "the background when the page is frozen")
            page.b.wait_for(lambda: page.b.evaluate("bellhop.storageSaves()") > saves, 10, "the settings saved when frozen")
            frozen_at = page.game_time()
            page.b.evaluate("document.dispatchEvent(new Event('resume'))")
            page.b.wait_for(lambda: "host: the game comes back to the foreground" in page.logs(), 10,
                            "the foreground when the page is woken")
            page.wait_game_time(frozen_at + 0.5)
        finally:
            server.start()
            page.b.command("Page.removeScriptToEvaluateOnNewDocument", {"identifier": refusal})

        # A settings change in this version, then a new build on the host.
        saves = page.b.evaluate("bellhop.storageSaves()")
        page.b.evaluate("bellhop.post(%s)" % json.dumps(json.dumps(
            {"calling_method_name": "returnFromUnity", "calling_method_params": {"bundleid": "10"}})))
        page.b.wait_for(lambda: page.b.evaluate("bellhop.storageSaves()") > saves, 10, "the settings saved")
        kept = json.loads(page.b.evaluate("bellhop.settings()"))
        tree = os.path.join(ctx.work, "update", "tree")
        shutil.rmtree(os.path.dirname(tree), ignore_errors=True)
        shutil.copytree(os.path.join(ctx.web_build, "web-assets", "tree"), tree)
        with open(os.path.join(tree, "misc", "update-check.txt"), "w") as f:
            f.write("the second build\n")
        second_site = make_site(ctx, os.path.join(ctx.work, "update", "site"), tree)
        server.deploy(second_site)
        # The first launch after it (the game closed and opened again) runs the version it has,
        # while the worker keeps the new one...
        page.b.replace_page(WIDTH, HEIGHT)
        page.b.emulate(width, height, ratio, mobile=True, touch=True)
        page.open(server.url + "?trace=1")
        check(page.version() == version, "a launch took the new build at once, not at the next launch")
        page.game_data_in()
        # (Chromium here starts the page's registration of the new version about a minute after
        # the page asks, once it has played through an offline launch: hence the longer wait.)
        page.b.wait_for(lambda: page.worker_waiting(), 3 * LOAD_SECONDS, "the new version kept, waiting")
        # ...and once the game is closed (no page of it open: the new version takes over) the next
        # launch takes it, whole: its page, code and data; the settings kept; the old cache gone.
        page.wait_trace(lambda e: e["ev"] == "scene.ready" and e["screen"] == "MainMenu", "the first launch's menu")
        kept = json.loads(page.b.evaluate("bellhop.settings()"))
        check(kept.get("video10Viewed") is True, "the setting did not survive the first launch: %s" % kept)
        page.b.replace_page(WIDTH, HEIGHT)
        page.b.emulate(width, height, ratio, mobile=True, touch=True)
        page.b.command("ServiceWorker.enable")
        # (The browser keeps the workers of the other tests' origins too, some of other builds:
        # only this origin's worker of exactly the second build counts.)
        second_worker = server.url + "sw.js?version=" + site_version(second_site)
        page.b.wait_for(lambda: any(e["method"] == "ServiceWorker.workerVersionUpdated" and any(
            v["status"] == "activated" and v["scriptURL"] == second_worker
            for v in e["params"]["versions"]) for e in page.b.events), 3 * LOAD_SECONDS, "the new version to take over")
        page.b.command("ServiceWorker.disable")
        page.b.navigate(server.url + "?trace=1")
        # (On a cold machine the new version's first launch fetches and compiles it afresh.)
        page.b.wait_for(lambda: page.ready() and page.version() != version, 3 * LOAD_SECONDS,
                        "the new version at the next launch")
        new_version = page.version()
        page.game_data_in()
        check("update-check.txt" in page.b.evaluate("bellhop.files('/assets/misc')"), "the new version runs the old data")
        loaded = page.b.evaluate("performance.getEntriesByType('resource').map(e => e.name.split('/').pop())")
        second_files = set(os.listdir(second_site)) | set(os.listdir(os.path.join(second_site, "icons")))
        check(all(name in second_files for name in loaded if "." in name), "the new version loaded files of "
              "another build: %s" % [n for n in loaded if n not in second_files])
        restored = page.b.evaluate("bellhop.restoredSettings()")
        check(restored is not None and json.loads(restored) == kept,
              "the settings after the update are %s, not %s" % (restored, kept))
        page.b.wait_for(lambda: page.caches() == ["bellhop-" + new_version], 10,
                        "the old version's cache deleted (caches: %s)" % page.caches())
        page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "Splash", "the new version's launch")

        # A third build whose second package is not there: its worker fails half-way, leaving
        # no cache, and the second build goes on, offline too.
        with open(os.path.join(tree, "misc", "update-check.txt"), "w") as f:
            f.write("the third build\n")
        third_site = make_site(ctx, os.path.join(ctx.work, "update", "site-3"), tree)
        for name in os.listdir(third_site):
            if name.startswith("game.") and ".data" in name:
                os.remove(os.path.join(third_site, name))
        server.deploy(third_site)
        page.b.navigate(server.url + "?trace=1")
        page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the launch beside a broken build")
        check(page.version() == new_version, "a broken build took over")
        page.game_data_in()
        page.b.wait_for(lambda: page.b.evaluate("bellhopPageState.offline.update") == "failed", LOAD_SECONDS,
                        "the broken build's install to fail (%s)" % page.b.evaluate("bellhopPageState.offline.update"))
        check(page.caches() == ["bellhop-" + new_version], "the caches after a failed install: %s" % page.caches())
        check(not page.worker_waiting(), "a broken build waits to take over")
    finally:
        server.close()
        page.b.emulate(WIDTH, HEIGHT)



class Nginx:
    """Debian's nginx serving a folder with the project's configuration (host/web/nginx), its
    listen and root lines pointed at 127.0.0.1 and the folder; started and stopped here. Counts
    the bytes it sent from its access log."""

    def __init__(self, repo, folder, work):
        self.work, self.folder = work, folder
        shutil.rmtree(work, ignore_errors=True)
        os.makedirs(os.path.join(work, "tmp"))
        with open(os.path.join(repo, "host", "web", "nginx", "bellhop.conf")) as f:
            site = f.read()
        with socket.socket() as probe:  # a free port for it
            probe.bind(("127.0.0.1", 0))
            self.port = probe.getsockname()[1]
        site, listens = re.subn(r"(?m)^(\s*)listen\s+[^;]+;", r"\g<1>listen 127.0.0.1:%d;" % self.port, site)
        site, roots = re.subn(r"(?m)^(\s*)root\s+[^;]+;", lambda m: m.group(1) + "root %s;" % folder, site)
        check(listens == 1 and roots == 1, "host/web/nginx/bellhop.conf has not one listen and one root line")
        with open(os.path.join(work, "bellhop.conf"), "w") as f:
            f.write(site)
        brotli = [m for m in ("/usr/lib/nginx/modules/ngx_http_brotli_static_module.so",) if os.path.exists(m)]
        check(brotli, "no brotli_static module for nginx (libnginx-mod-http-brotli-static)")
        temp = "".join("  %s_temp_path %s;\n" % (kind, os.path.join(work, "tmp", kind))
                       for kind in ("client_body", "proxy", "fastcgi", "uwsgi", "scgi"))
        # Started by root, nginx hands its workers to nobody, who may not read a checkout under
        # /root: the test's workers stay the test's own user.
        user = "user root;\n" if hasattr(os, "geteuid") and os.geteuid() == 0 else ""
        with open(os.path.join(work, "nginx.conf"), "w") as f:
            f.write(user + "load_module %s;\ndaemon off;\nworker_processes 1;\npid %s;\nerror_log %s;\n"
                    "events { worker_connections 64; }\nhttp {\n  include /etc/nginx/mime.types;\n"
                    "  default_type application/octet-stream;\n  sendfile on;\n"
                    "  log_format sent '$request_uri $bytes_sent $sent_http_content_encoding';\n  access_log %s sent;\n%s"
                    "  include %s;\n}\n" % (brotli[0], os.path.join(work, "nginx.pid"), os.path.join(work, "error.log"),
                                            os.path.join(work, "access.log"), temp, os.path.join(work, "bellhop.conf")))
        self.url = "http://127.0.0.1:%d/" % self.port
        self.process = None
        self.start()

    def start(self):
        self.process = subprocess.Popen([shutil.which("nginx") or "/usr/sbin/nginx", "-p", self.work, "-c",
                                         os.path.join(self.work, "nginx.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                raise Failure("nginx stopped: %s" % self.process.stderr.read().decode(errors="replace")[-800:])
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return
            except OSError:
                time.sleep(0.05)
        raise Failure("nginx did not listen on %d" % self.port)

    def close(self):
        if self.process and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process = None

    def sent_bytes(self):
        try:
            with open(os.path.join(self.work, "access.log")) as f:
                return [line.split() for line in f if line.strip()]
        except OSError:
            return []

    def head(self, path, coding):
        request = urllib.request.Request(self.url + path, method="HEAD", headers={"Accept-Encoding": coding})
        with urllib.request.urlopen(request, timeout=10) as response:
            return response.headers


def the_page_served_by_nginx(ctx):
    """The page as a host serves it: Debian's nginx with host/web/nginx/bellhop.conf. The
    headers a host must send, then a tablet's first visit, a reload under the worker and one
    without the network."""
    if not shutil.which("nginx") and not os.path.exists("/usr/sbin/nginx"):
        raise Failure("nginx is not installed (scripts/web/packages.txt)")
    names = json.loads(re.search(r'<script id="bellhop-build" type="application/json">(.*?)</script>',
                                 open(os.path.join(ctx.site_folder, "index.html")).read()).group(1))["files"]
    server = Nginx(ctx.repo, ctx.site_folder, os.path.join(ctx.work, "nginx"))
    page = TouchPage(ctx.page.b)
    try:
        wasm = names["bellhop.wasm"]
        for coding, sent in (("br, gzip", "br"), ("gzip", "gzip"), ("identity", None)):
            headers = server.head(wasm, coding)
            check(headers.get("Content-Encoding") == sent, "nginx sent %s with %s for Accept-Encoding %s"
                  % (wasm, headers.get("Content-Encoding"), coding))
            check(headers.get("Content-Type") == "application/wasm", "nginx sent %s as %s" % (wasm, headers.get("Content-Type")))
            check("immutable" in (headers.get("Cache-Control") or ""), "nginx lets %s be kept as %s"
                  % (wasm, headers.get("Cache-Control")))
            check(not sent or "Accept-Encoding" in (headers.get("Vary") or ""), "no Vary: Accept-Encoding with %s" % sent)
        for path, kind in (("", "text/html"), ("sw.js", "javascript"), ("manifest.webmanifest", "application/manifest+json")):
            headers = server.head(path, "br, gzip")
            check(headers.get("Cache-Control") == "no-cache", "nginx lets /%s be kept: %s" % (path, headers.get("Cache-Control")))
            check(kind in (headers.get("Content-Type") or ""), "nginx sent /%s as %s" % (path, headers.get("Content-Type")))

        width, height, ratio = TABLET
        page.b.emulate(width, height, ratio, mobile=True, touch=True)
        logged = len(server.sent_bytes())
        mark = Marked(server, logged)
        installs_and_keeps_itself(page, mark, ctx, "nginx")
        page.wait_trace(lambda e: e["ev"] == "scene.enter" and e["screen"] == "MainMenu", "the main menu from nginx")
        page.b.reload()
        page.b.wait_for(lambda: page.ready(), LOAD_SECONDS, "the reload from nginx")
        check(page.controlled(), "no worker in control of the page from nginx")
        a_reload_without_the_network(page, server, "nginx stopped")
    finally:
        server.close()
        page.b.emulate(WIDTH, HEIGHT)


class Marked:
    """nginx's access log as the sent list installs_and_keeps_itself counts."""

    def __init__(self, nginx, start):
        self.nginx, self.url, self.folder = nginx, nginx.url, nginx.folder

    @property
    def sent(self):
        return [{"path": fields[0].split("?", 1)[0].lstrip("/"), "bytes": int(fields[1]),
                 "encoding": fields[2] if fields[2] != "-" else None} for fields in self.nginx.sent_bytes()]

    def bytes_since(self, mark):
        return sum(r["bytes"] for r in self.sent[mark:])


CHECKS = [launch_and_menu_match_the_desktop, a_child_plays_from_the_menu_into_the_room,
          a_desktop_script_replays_in_the_page, a_missing_picture_logs_as_on_the_desktop,
          a_page_from_a_file_says_how_to_serve_it, a_bad_page_option_is_named,
          a_tablet_installs_plays_offline_and_takes_an_update, the_page_served_by_nginx]


class Context:
    pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repo", required=True)
    parser.add_argument("--desktop", required=True)
    parser.add_argument("--assets", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--web-build", required=True, help="the web build's folder (run-web.sh --build-dir)")
    parser.add_argument("--only", action="append", help="run only this check (more than once: these)")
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
    ctx.web_build = args.web_build
    build = subprocess.run([os.path.join(ctx.repo, "run-web.sh"), "--build-only", "--assets", ctx.assets,
                            "--build-dir", ctx.web_build], capture_output=True, text=True)
    print(build.stdout, end="")
    if build.returncode != 0:
        print(build.stderr[-3000:])
        print("FAILED: the page did not build")
        print("0 passed, 1 failed")
        return 1
    ctx.figures["building the page (./run-web.sh --build-only)"] = "%.0f s" % (time.monotonic() - started)
    ctx.site_folder = os.path.join(ctx.web_build, "game", "site")

    ctx.site = Site(ctx.site_folder)
    # Nothing but 127.0.0.1 resolves: a store page the game opens goes nowhere.
    browser = devtools.Browser(chromium, WIDTH, HEIGHT,
                               ["--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1"],
                               home=os.path.join(ctx.work, "chromium"))
    passed = failed = 0
    try:
        browser.open_page(WIDTH, HEIGHT)
        ctx.page = Page(browser)
        for test in CHECKS:
            if args.only and test.__name__ not in args.only:
                continue
            began = time.monotonic()
            try:
                test(ctx)
                passed += 1
                print("PASSED %s (%.1f s)" % (test.__name__, time.monotonic() - began), flush=True)
            except (Failure, devtools.DevToolsError, subprocess.SubprocessError, OSError) as problem:
                failed += 1
                print("FAILED %s: %s" % (test.__name__, problem), flush=True)
                tail = [text for _, text in browser.console_lines() if not text.startswith("{")][-15:]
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
