"""A small DevTools-protocol client for Debian's Chromium, run headless.

Chromium is started with --remote-debugging-pipe: the protocol's JSON messages go over two
pipes (file descriptors 3 and 4 of the browser), each ended by a NUL byte, so no websocket and no
port are needed. One page is attached with a flat session; commands wait for their answer,
and events are kept for whoever waits on them.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import subprocess
import tempfile
import time


class DevToolsError(RuntimeError):
    pass


def find_chromium():
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


class Browser:
    def __init__(self, chromium, width, height, extra_flags=(), home=None):
        """`home`: a folder for everything the browser writes (its profile, and what it and its
        libraries keep under HOME: crash reports, dconf, caches); a temporary one if None."""
        if home:
            shutil.rmtree(home, ignore_errors=True)
            os.makedirs(home)
            self.home = home
        else:
            self.home = tempfile.mkdtemp(prefix="bellhop-chromium-")
        self.profile = os.path.join(self.home, "profile")
        env = dict(os.environ, HOME=self.home, XDG_CONFIG_HOME=os.path.join(self.home, "config"),
                   XDG_CACHE_HOME=os.path.join(self.home, "cache"),
                   XDG_RUNTIME_DIR=os.path.join(self.home, "runtime"))  # PulseAudio's socket folder
        os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
        to_browser_r, to_browser_w = os.pipe()
        from_browser_r, from_browser_w = os.pipe()
        flags = [
            chromium,
            "--headless=new",
            "--remote-debugging-pipe",
            "--user-data-dir=" + self.profile,
            "--window-size=%d,%d" % (width, height),
            "--hide-scrollbars",
            "--no-first-run",
            "--no-default-browser-check",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-features=Translate,MediaRouter",
            # Headless has no GPU: WebGL runs on Chromium's software rasteriser, set up for WebGL
            # alone (the default set-up spends about two seconds on the first context).
            "--enable-unsafe-swiftshader",
            "--use-gl=angle",
            "--use-angle=swiftshader-webgl",
            # As a browser on a phone or desktop: sound waits for a gesture.
            "--autoplay-policy=document-user-activation-required",
            "--mute-audio",
        ] + list(extra_flags) + ["about:blank"]
        # Chromium refuses to start as root with its sandbox; anyone else keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            flags.insert(2, "--no-sandbox")

        # The browser reads fd 3 and writes fd 4: the pipe ends are moved out of the way (past 10)
        # first, so that putting them in place never overwrites one with the other.
        child_in = fcntl.fcntl(to_browser_r, fcntl.F_DUPFD_CLOEXEC, 10)
        child_out = fcntl.fcntl(from_browser_w, fcntl.F_DUPFD_CLOEXEC, 10)

        def pipes():
            os.dup2(child_in, 3)
            os.dup2(child_out, 4)

        self.log = tempfile.TemporaryFile()
        self.process = subprocess.Popen(flags, stdin=subprocess.DEVNULL, stdout=self.log,
                                        stderr=subprocess.STDOUT, preexec_fn=pipes, close_fds=False, env=env)
        for fd in (to_browser_r, from_browser_w, child_in, child_out):
            os.close(fd)
        self.out = to_browser_w
        self.inp = from_browser_r
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None

    # ---- the wire ----
    def _send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        return self.next_id

    def _read(self, timeout):
        """One message, or None when nothing came within `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                return None
            ready, _, _ = select.select([self.inp], [], [], left)
            if not ready:
                return None
            chunk = os.read(self.inp, 1 << 20)
            if not chunk:
                raise DevToolsError("the browser closed its end of the pipe:\n" + self.browser_log())
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def command(self, method, params=None, timeout=30, session=True):
        wanted = self._send(method, params, session)
        deadline = time.monotonic() + timeout
        while True:
            message = self._read(max(0.0, deadline - time.monotonic()))
            if message is None:
                raise DevToolsError("no answer to %s within %d s" % (method, timeout))
            if message.get("id") == wanted:
                if "error" in message:
                    raise DevToolsError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            if "method" in message:
                self.events.append(message)

    def pump(self, seconds):
        """Collects events for `seconds`."""
        deadline = time.monotonic() + seconds
        while True:
            left = deadline - time.monotonic()
            if left <= 0:
                return
            message = self._read(left)
            if message is not None and "method" in message:
                self.events.append(message)

    def wait_for(self, predicate, timeout, what):
        """Pumps events until predicate() is true; raises after `timeout` seconds."""
        deadline = time.monotonic() + timeout
        while not predicate():
            left = deadline - time.monotonic()
            if left <= 0:
                raise DevToolsError("waited %d s for %s" % (timeout, what))
            message = self._read(min(left, 0.1))
            if message is not None and "method" in message:
                self.events.append(message)

    # ---- the page ----
    def open_page(self, width, height):
        targets = self.command("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.command("Target.attachToTarget",
                                    {"targetId": page["targetId"], "flatten": True},
                                    session=False)["sessionId"]
        self.command("Page.enable")
        self.command("Runtime.enable")
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def replace_page(self, width, height):
        """Closes the page's tab and goes on in a new one (a tablet's app closed and opened
        again: nothing of the old page stays, not even in the back-forward cache)."""
        old = self.command("Target.getTargetInfo", session=True)["targetInfo"]["targetId"]
        target = self.command("Target.createTarget", {"url": "about:blank"}, session=False)["targetId"]
        self.command("Target.closeTarget", {"targetId": old}, session=False)
        self.session = self.command("Target.attachToTarget", {"targetId": target, "flatten": True},
                                    session=False)["sessionId"]
        self.events.clear()
        self.command("Page.enable")
        self.command("Runtime.enable")
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})

    def clear_http_cache(self):
        """Empties the browser's HTTP cache (not a service worker's caches)."""
        self.command("Network.enable")
        self.command("Network.clearBrowserCache")
        self.command("Network.disable")

    def _loaded(self):
        return any(e["method"] == "Page.loadEventFired" for e in self.events)

    def navigate(self, url, timeout=60):
        """Opens `url` and returns once its load event fired; events start afresh."""
        self.events.clear()
        self.command("Page.navigate", {"url": url})
        self.wait_for(self._loaded, timeout, "the load of " + url)

    def reload(self, timeout=60):
        self.events.clear()
        self.command("Page.reload", {"ignoreCache": False})
        self.wait_for(self._loaded, timeout, "the reload")

    def evaluate(self, expression):
        result = self.command("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                   "awaitPromise": True})
        if "exceptionDetails" in result:
            raise DevToolsError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def console_lines(self):
        """Every console line since the last navigation, in order: (level, text)."""
        lines = []
        for event in self.events:
            if event["method"] == "Runtime.consoleAPICalled":
                params = event["params"]
                text = " ".join(str(arg.get("value", arg.get("description", ""))) for arg in params["args"])
                lines.append((params["type"], text))
            elif event["method"] == "Runtime.exceptionThrown":
                details = event["params"]["exceptionDetails"]
                lines.append(("exception", details.get("exception", {}).get("description", details.get("text", ""))))
        return lines

    def mouse(self, kind, x, y, buttons):
        self.command("Input.dispatchMouseEvent", {
            "type": kind, "x": x, "y": y, "button": "left" if kind != "mouseMoved" or buttons else "none",
            "buttons": buttons, "clickCount": 1 if kind != "mouseMoved" else 0})

    def emulate(self, width, height, scale=1, mobile=False, touch=False):
        """The page's screen: CSS size, device pixel ratio, a phone or tablet's layout, touch."""
        self.command("Emulation.setDeviceMetricsOverride",
                     {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": mobile,
                      "screenWidth": width, "screenHeight": height,
                      "screenOrientation": {"type": "landscapePrimary" if width >= height else "portraitPrimary",
                                            "angle": 90 if width >= height else 0}})
        self.command("Emulation.setTouchEmulationEnabled", {"enabled": touch, "maxTouchPoints": 5 if touch else 1})

    def touch(self, kind, points):
        """A touch event: kind touchStart, touchMove, touchEnd; points [(id, x, y)] that are down."""
        self.command("Input.dispatchTouchEvent", {
            "type": kind, "touchPoints": [{"x": x, "y": y, "id": i, "radiusX": 4, "radiusY": 4, "force": 1}
                                          for i, x, y in points]})

    def key(self, kind, key, code, key_code):
        self.command("Input.dispatchKeyEvent", {"type": kind, "key": key, "code": code,
                                                "windowsVirtualKeyCode": key_code,
                                                "nativeVirtualKeyCode": key_code})

    def screenshot_png(self):
        return base64.b64decode(self.command("Page.captureScreenshot", {"format": "png"})["data"])

    def browser_log(self):
        self.log.seek(0)
        return self.log.read().decode(errors="replace")[-4000:]

    def close(self):
        try:
            self.command("Browser.close", session=False, timeout=5)
        except Exception:
            pass
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
        os.close(self.out)
        os.close(self.inp)
        shutil.rmtree(self.home, ignore_errors=True)
