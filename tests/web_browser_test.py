#!/usr/bin/env python3
# The web build in a real browser: headless chromium loads the site folder build-web/site/
# from a local HTTP server, and its canvas must equal the frames the desktop build draws
# in-process; the page's messages when it cannot run, or its files are broken, must be plain.
"""Usage: web_browser_test.py BUILD-WEB FRAME-DUMP SOURCE-DIR

Serves BUILD-WEB/site (index.html, gridcaster.js, .wasm, .data) on 127.0.0.1, gzipped where
the browser accepts it, and drives headless chromium over the DevTools protocol on a pipe.
The page's own key handling gets a scripted sequence (turn, walk into the enclosure, turn),
dispatched in step with the program's frames; the canvas after each step, and the first
frame, must equal FRAME-DUMP's frames for the same keys pixel for pixel, the rays the page's map
drew at each of those frames must end where FRAME-DUMP's rays end, and the first
status line must show while the second frame is on the canvas. Then Escape must end the
run and the page must say so, with the report lines folded under "26 textures loaded".
Then, in browsers made to refuse WebAssembly SIMD or WebAssembly, the page must say why
the viewer cannot run and load nothing of it; with each of the site's files missing, cut
short or damaged by the server, it must say so in one message within a second; opened
from a file, or with JavaScript off, it must say what to do; with one texture damaged, its
diagnostic must show below the summary "25 of 26 textures loaded". The site folder must
hold only the four files. After the first run the arrows must scroll the page again. In a
new run: the picture's scale and the view inside the window at several window sizes and
pixel ratios, the arrows not scrolling, a flood of key events leaving the page responsive.
In a third, held keys let go when the page loses the focus. In a fourth, the same walk by
the on-screen keys must give the same frames. Prints the page's load-to-first-frame time
and the bytes transferred.
"""

import base64
import gzip
import hashlib
import http.server
import json
import os
import re
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

WIDTH, HEIGHT = 400, 300
# (key, frames held): the desktop tool's names and the browser's key codes.
STEPS = [("right", 9), ("up", 150), ("left", 63)]
KEYCODES = {"right": (39, "ArrowRight"), "left": (37, "ArrowLeft"), "up": (38, "ArrowUp"),
            "down": (40, "ArrowDown")}
LOADS = 5
LOAD_GOAL_MS = 300
TRANSFER_GOAL = 800 * 1000
CDP_TIMEOUT = 120
# The page's own files: its markup, stylesheet, modules and the list of the site's files.
PAGE = ("index.html", "page.css", "main.js", "files.js", "keys.js", "layout.js", "messages.js",
        "raymap.js", "site.json")
SITE = PAGE + ("gridcaster.js", "gridcaster.wasm", "gridcaster.data")
SERVE_COMMAND = "python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000"


def fail(message):
    print("web_browser_test: FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class Server(http.server.ThreadingHTTPServer):
    """Static files of one folder; counts the body bytes sent per path. A file named in
    faults is served broken: "missing" (404), "half" (its first half only), "damaged" (its
    first 16 bytes zero), "broken" (the connection closed halfway through the body its
    Content-Length announces), "silent" (closed with no answer at all), or the bytes given
    in its place."""

    daemon_threads = True

    def __init__(self, root):
        super().__init__(("127.0.0.1", 0), Handler)
        self.root = root
        self.sent = {}
        self.faults = {}
        self.lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
             ".wasm": "application/wasm", ".data": "application/octet-stream", ".css": "text/css",
             ".json": "application/json"}

    def do_GET(self):
        name = self.path.split("?")[0].lstrip("/") or "index.html"
        path = os.path.join(self.server.root, name)
        with self.server.lock:
            fault = self.server.faults.get(name)
        if "/" in name or not os.path.isfile(path) or fault == "missing":
            self.send_error(404)
            return
        if fault == "silent":
            self.close_connection = True
            return
        with open(path, "rb") as f:
            body = f.read()
        if fault == "half":
            body = body[:len(body) // 2]
        elif fault == "damaged":
            body = bytes(16) + body[16:]
        elif isinstance(fault, bytes):
            body = fault
        self.send_response(200)
        self.send_header("Content-Type",
                         self.TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        self.send_header("Cache-Control", "no-store")
        if "gzip" in self.headers.get("Accept-Encoding", ""):
            body = gzip.compress(body, 6)
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if fault == "broken":
            body = body[:len(body) // 2]
        self.wfile.write(body)
        with self.server.lock:
            self.server.sent[name] = len(body)

    def log_message(self, *args):
        pass


class Browser:
    """Headless chromium, driven over the DevTools protocol on file descriptors 3 and 4."""

    def __init__(self, profile):
        exe = shutil.which("chromium")
        if exe is None:
            fail("chromium is not installed: run scripts/install-deps check")
        to_browser_r, self.to_browser = os.pipe()
        self.from_browser, from_browser_w = os.pipe()
        args = [exe, "--headless=new", "--remote-debugging-pipe", "--disable-gpu",
                "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync",
                "--user-data-dir=" + profile, "--window-size=1000,1000", "about:blank"]
        if os.geteuid() == 0:
            # Chromium's sandbox refuses to run as root.
            args.insert(1, "--no-sandbox")

        def pipes():
            # Copied out of the way first, in case a pipe end already is 3 or 4.
            commands, answers = os.dup(to_browser_r), os.dup(from_browser_w)
            os.dup2(commands, 3)
            os.dup2(answers, 4)

        self.log_path = os.path.join(profile, "chromium.log")
        self.log = open(self.log_path, "wb")
        # Every other descriptor of this process is close-on-exec.
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=subprocess.STDOUT, preexec_fn=pipes,
                                     close_fds=False)
        os.close(to_browser_r)
        os.close(from_browser_w)
        self.next_id = 0
        self.buffer = b""
        self.events = []
        self.session = None

    def close(self):
        try:
            self.call("Browser.close", session=False)
        except Exception:
            pass
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        self.log.close()

    def _message(self, deadline):
        while b"\0" not in self.buffer:
            if time.monotonic() > deadline:
                fail("chromium did not answer in time")
            chunk = os.read(self.from_browser, 1 << 20)
            if not chunk:
                fail("chromium closed its DevTools pipe; its log: " + self.log_path)
            self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def call(self, method, params=None, session=True, timeout=CDP_TIMEOUT):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.to_browser, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + timeout
        while True:
            reply = self._message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    fail("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def evaluate(self, expression, timeout=CDP_TIMEOUT):
        result = self.call("Runtime.evaluate", {"expression": expression, "awaitPromise": True,
                                                "returnByValue": True}, timeout=timeout)
        if "exceptionDetails" in result:
            fail("in the page: " + json.dumps(result["exceptionDetails"])[:2000])
        return result["result"].get("value")


# Runs in the page before its own scripts: notes when the canvas is first painted, and once
# the page is up, plays the key script in step with the status lines. The page replaces its
# status line when the program ends a line, right after a frame's pause, and the observer
# runs when the program next sleeps: a key dispatched then is seen by the frame after the
# one being shown, so each key is held for exactly its number of frames. With each frame's
# picture it keeps the rays the page's map drew for that frame (window.gridcasterMap), whose
# own observer of the status line, made at the page's load, runs before this one.
INSTRUMENT = r"""
(() => {
  const put = CanvasRenderingContext2D.prototype.putImageData;
  window.gcFlips = 0;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    if (window.gcFirstFrame === undefined) window.gcFirstFrame = performance.now();
    window.gcFlips += 1;
    return put.apply(this, args);
  };
  // Every text #state shows, with the time it showed (once the page's scripts have run,
  // its first), and the frames drawn when the status line first showed.
  window.gcStates = [];
  document.addEventListener("DOMContentLoaded", () => {
    const state = document.getElementById("state");
    const note = () => window.gcStates.push({text: state.textContent, at: performance.now()});
    note();
    new MutationObserver(note).observe(state, {childList: true, characterData: true,
                                               subtree: true});
    const status = document.getElementById("status");
    const first = new MutationObserver(() => {
      window.gcStatusFlips = window.gcFlips;
      first.disconnect();
    });
    first.observe(status, {childList: true, characterData: true, subtree: true});
  });
  window.gcPlay = (steps, via) => new Promise((resolve, reject) => {
    const canvas = document.getElementById("screen");
    const context = canvas.getContext("2d");
    const shots = [], rays = [];
    const shoot = () => {
      const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let text = "";
      for (let i = 0; i < data.length; i += 0x8000)
        text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
      shots.push(btoa(text));
      const map = window.gridcasterMap;
      rays.push(map && map.lastRays ? Array.from(map.lastRays) : null);
    };
    const key = (type, code, name) => canvas.dispatchEvent(new KeyboardEvent(type,
        {key: name, code: name, keyCode: code, which: code, bubbles: true, cancelable: true}));
    // With via "buttons", a touch on the page's on-screen key instead (ArrowUp's is "up").
    const press = via !== "buttons" ? key : (type, code, name) => document.querySelector(
        '#keys button[data-key="' + name.replace("Arrow", "").toLowerCase() + '"]').dispatchEvent(
        new PointerEvent(type === "keydown" ? "pointerdown" : "pointerup", {pointerId: 2,
            pointerType: "touch", isPrimary: true, bubbles: true, cancelable: true}));
    let call = 0, step = -1, until = 1, quiet = 0;
    const watch = setInterval(() => {
      if (++quiet < 100) return;
      clearInterval(watch);
      reject(new Error("no status line for 10 s; the page says: " + document.body.innerText));
    }, 100);
    new MutationObserver(() => {
      call += 1;
      quiet = 0;
      if (call < until) return;
      shoot();
      if (step >= 0) press("keyup", steps[step][0], steps[step][1]);
      step += 1;
      if (step < steps.length) {
        press("keydown", steps[step][0], steps[step][1]);
        until = call + steps[step][2];
      } else {
        press("keydown", 27, "Escape");
        press("keyup", 27, "Escape");
        clearInterval(watch);
        resolve({shots: shots, rays: rays, focused: document.activeElement === canvas});
      }
    }).observe(document.getElementById("status"), {childList: true, characterData: true,
                                                    subtree: true});
  });
})();
"""


def desktop_frames(frame_dump, source_dir, work):
    paths = [os.path.join(work, "desktop-%d.ppm" % i) for i in range(len(STEPS) + 1)]
    args = [frame_dump, source_dir, paths[0]]
    for (key, frames), path in zip(STEPS, paths[1:]):
        args += ["%s:%d" % (key, frames), path]
    run = subprocess.run(args, capture_output=True, text=True,
                         env=dict(os.environ, SDL_VIDEODRIVER="dummy"))
    if run.returncode != 0:
        fail("frame_dump failed: " + run.stderr)
    frames = []
    for path in paths:
        with open(path, "rb") as f:
            frames.append(f.read()[-WIDTH * HEIGHT * 3:])
    reports = [line for line in run.stdout.splitlines() if line.startswith("sprites/")]
    return frames, reports, desktop_rays(run.stdout, paths)


def desktop_rays(stdout, paths):
    """frame_dump's ray end points for each frame, in the order of paths, as float32 values."""
    rays = {}
    for line in stdout.splitlines():
        if line.startswith("rays "):
            words = line.split(" ")
            rays[words[1]] = as_floats(float(w) for w in words[2:])
    if sorted(rays) != sorted(paths):
        fail("frame_dump gave no rays for " + ", ".join(sorted(set(paths) - set(rays))))
    return [rays[path] for path in paths]


def as_floats(values):
    """Each value rounded to the nearest single-precision float, as the viewer holds it."""
    values = list(values)
    return list(struct.unpack("%df" % len(values), struct.pack("%df" % len(values), *values)))


def texture_averages(source_dir):
    """Each committed texture's average colour, "A" first, as "#rrggbb" with each channel's
    mean rounded to the nearest whole number; the textures are 24-bit uncompressed BMPs."""
    averages = []
    for letter in "ABCDEFGHIJKLMNOPQRSTUVWXYZ":
        with open(os.path.join(source_dir, "sprites", "w%s.bmp" % letter), "rb") as f:
            data = f.read()
        offset, = struct.unpack_from("<I", data, 10)
        width, height, _, bits, compression = struct.unpack_from("<iiHHI", data, 18)
        if bits != 24 or compression != 0:
            fail("sprites/w%s.bmp is not a 24-bit uncompressed BMP" % letter)
        pitch = (width * 3 + 3) // 4 * 4
        width, height = min(width, 128), min(abs(height), 128)
        sums = [0, 0, 0]
        for row in range(height):
            start = offset + row * pitch
            for k in range(3):
                # Stored blue, green, red.
                sums[2 - k] += sum(data[start + k:start + 3 * width:3])
        count = width * height
        averages.append("#" + "".join("%02x" % ((s + count // 2) // count) for s in sums))
    return averages


def map_rays_problem(name, drawn, expected):
    """Compares the end points the page's map drew at a frame with the desktop's."""
    if drawn is None:
        return "%s: the map had drawn no rays" % name
    drawn = as_floats(drawn)
    columns = len(expected) // 2
    if len(drawn) != len(expected):
        return "%s: the map drew %d ray coordinates, not %d" % (name, len(drawn), len(expected))
    differ = [c for c in range(columns) if drawn[2 * c:2 * c + 2] != expected[2 * c:2 * c + 2]]
    if differ:
        c = differ[0]
        return ("%s: %d of the map's %d rays end elsewhere than the desktop's, the first in "
                "column %d at (%r, %r), not (%r, %r)" % (
                    name, len(differ), columns, c, drawn[2 * c], drawn[2 * c + 1],
                    expected[2 * c], expected[2 * c + 1]))
    print("web_browser_test: %s: the map's %d rays end where the desktop's do" % (name, columns))
    return None


def compare(name, rgba, rgb, work):
    got = bytearray(WIDTH * HEIGHT * 3)
    got[0::3], got[1::3], got[2::3] = rgba[0::4], rgba[1::4], rgba[2::4]
    differ = sum(1 for i in range(0, len(rgb), 3) if got[i:i + 3] != rgb[i:i + 3])
    if differ:
        path = os.path.join(work, "browser-%s.ppm" % name)
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + bytes(got))
        return "%s: %d of %d pixels differ (the browser's canvas: %s)" % (
            name, differ, WIDTH * HEIGHT, path)
    print("web_browser_test: %s: the canvas equals the desktop frame in all %d pixels" % (
        name, WIDTH * HEIGHT))
    return None


def open_page(browser, url):
    browser.call("Page.navigate", {"url": url})
    # The page is up once the canvas is painted.
    return browser.evaluate("""new Promise((resolve, reject) => {
        const start = Date.now();
        const wait = () => {
          if (window.gcFirstFrame !== undefined) resolve(window.gcFirstFrame);
          else if (Date.now() - start > 60000)
            reject(new Error("no frame after 60 s: " + document.body.innerText));
          else setTimeout(wait, 5);
        };
        wait();
      })""")


# Browsers that cannot run the viewer, as far as the page can tell: (what is missing, the
# script that takes it away, what the page must say).
REFUSALS = [
    ("WebAssembly SIMD", "WebAssembly.validate = () => false;",
     "This browser cannot run the viewer: it needs WebAssembly SIMD, which every current "
     "browser has. Update the browser, or open the page in another."),
    ("WebAssembly", "delete window.WebAssembly;",
     "This browser cannot run the viewer: it needs WebAssembly, which is missing or turned off "
     "here. Turn it on, update the browser, or open the page in another."),
]


def with_script(browser, source, load):
    """Runs load() with source evaluated in every new document, and then no longer."""
    added = browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": source})
    try:
        return load()
    finally:
        browser.call("Page.removeScriptToEvaluateOnNewDocument",
                     {"identifier": added["identifier"]})


def settled_page(browser):
    """A second after the page's load: #state, the texts it showed, whether the canvas was
    painted, the log, and the page's own timing of each file it fetched."""
    return browser.evaluate("""new Promise((resolve) => {
        const settle = () => setTimeout(() => {
          const text = (id) => { const e = document.getElementById(id);
                                 return e ? e.textContent : ""; };
          const fetched = {};
          for (const entry of performance.getEntriesByType("resource"))
            fetched[entry.name.split("/").pop()] = entry.responseEnd;
          resolve({state: text("state"), states: window.gcStates || [],
                   painted: window.gcFirstFrame !== undefined, fetched: fetched,
                   log: text("report") + text("diagnostics")});
        }, 1000);
        if (document.readyState === "complete") settle();
        else window.addEventListener("load", settle);
      })""")


def refused_pages(browser, server, url):
    """Loads the page in each browser of REFUSALS; returns what is wrong."""
    problems = []
    for missing, source, words in REFUSALS:
        with server.lock:
            server.sent.clear()

        def load():
            browser.call("Page.navigate", {"url": url})
            # Long enough after the page's load for the viewer to have come, had it been
            # asked for.
            return settled_page(browser)
        page = with_script(browser, source, load)
        with server.lock:
            sent = sorted(server.sent)
        print("web_browser_test: without %s the page says: %s" % (missing, page["state"]))
        if page["state"] != words:
            problems.append("without %s the page says: %s" % (missing, page["state"]))
        if page["painted"] or [name for name in sent if name not in PAGE]:
            problems.append("without %s the page still fetched %s%s" % (
                missing, ", ".join(sent), " and painted the canvas" if page["painted"] else ""))
    return problems


def site_contents(site):
    """The site folder holds the page and the three files it loads, nothing of the build."""
    names = sorted(os.listdir(site))
    if names != sorted(SITE):
        return "the site folder %s holds %s, not only %s" % (site, ", ".join(names),
                                                            ", ".join(SITE))
    print("web_browser_test: the site folder holds only " + ", ".join(names))
    return None


def file_page(browser, site):
    """Opened from a file, the page must say at once that it is to be served, and how."""
    browser.call("Page.navigate", {"url": "file://" + os.path.join(site, "index.html")})
    page = settled_page(browser)
    first = page["states"][0]["text"] if page["states"] else ""
    print("web_browser_test: opened from a file the page says: " + page["state"])
    if ("must be served over HTTP" not in first or SERVE_COMMAND not in first or
            page["state"] != first):
        return "opened from a file the page first says %r and then %r" % (first, page["state"])
    if page["fetched"] or page["painted"]:
        return "opened from a file the page still fetched " + ", ".join(page["fetched"])
    return None


def script_off_page(browser, url):
    """With JavaScript off the page must say that the viewer needs it."""
    browser.call("Emulation.setScriptExecutionDisabled", {"value": True})
    try:
        browser.call("Page.navigate", {"url": url})
        time.sleep(1)
        state = browser.evaluate("document.getElementById('state').innerText")
    finally:
        browser.call("Emulation.setScriptExecutionDisabled", {"value": False})
    print("web_browser_test: with JavaScript off the page says: " + state)
    if "needs JavaScript" not in state:
        return "with JavaScript off the page says: " + state
    return None


# A browser whose page cannot compute SHA-256 (a page not served from a secure origin).
NO_DIGEST = "Object.defineProperty(Crypto.prototype, 'subtle', {get: () => undefined});"
# (what is broken, the file, how the server breaks it, whether the page can compute SHA-256,
# what its message must say).
FAULTS = [
    ("a missing .data", "gridcaster.data", "missing", True, "gridcaster.data is missing"),
    ("a .data cut to half its size", "gridcaster.data", "half", True,
     "gridcaster.data is cut short"),
    ("a .data download broken off", "gridcaster.data", "broken", True,
     "gridcaster.data is cut short"),
    ("a damaged .data", "gridcaster.data", "damaged", True, "gridcaster.data is damaged"),
    ("a missing .wasm", "gridcaster.wasm", "missing", True, "gridcaster.wasm is missing"),
    ("a damaged .wasm", "gridcaster.wasm", "damaged", True, "gridcaster.wasm is damaged"),
    ("a damaged .wasm, no SHA-256", "gridcaster.wasm", "damaged", False,
     "gridcaster.wasm is damaged"),
    ("a missing .js", "gridcaster.js", "missing", True, "gridcaster.js is missing"),
    ("no answer for the .js", "gridcaster.js", "silent", True,
     "gridcaster.js could not be downloaded: the server does not answer"),
]


def fault_pages(browser, server, url):
    """Each fault of FAULTS must give one plain message in #state naming the file and what to
    do, within a second of the file's arrival, and run nothing."""
    problems = []
    for what, name, fault, digest, words in FAULTS:
        with server.lock:
            server.faults = {name: fault}

        def load():
            browser.call("Page.navigate", {"url": url})
            return settled_page(browser)
        try:
            page = load() if digest else with_script(browser, NO_DIGEST, load)
        finally:
            with server.lock:
                server.faults = {}
        said = [s for s in page["states"] if not s["text"].startswith("Loading")]
        if len(said) != 1:
            problems.append("%s: the page said %d things after loading: %s" % (
                what, len(said), " | ".join(s["text"] for s in said)))
            continue
        message, at = said[0]["text"], said[0]["at"]
        late = at - page["fetched"].get(name, 0)
        print("web_browser_test: %s: the page says after %.0f ms: %s" % (what, max(late, 0.0),
                                                                        message))
        if words not in message or "make web" not in message or "build-web/site" not in message:
            problems.append("%s: the page says: %s" % (what, message))
        if late > 1000:
            problems.append("%s: the message came %.0f ms after the file" % (what, late))
        if page["painted"] or page["log"]:
            problems.append("%s: the viewer still ran; its log: %s" % (what, page["log"]))
    return problems


def folded_report(page, count):
    """After a run with every texture: the report lines folded under their count, no
    diagnostics."""
    print("web_browser_test: the log reads %r, folded: %s" % (page["summary"], page["folded"]))
    if page["summary"] != "%d textures loaded" % count or not page["folded"]:
        return "the log's summary reads %r%s" % (page["summary"],
                                                 "" if page["folded"] else ", unfolded")
    if page["diagnostics"]:
        return "the page shows diagnostics: " + page["diagnostics"]
    return None


def broken_texture_page(browser, server, url, site):
    """With one texture in the .data damaged, the report is still folded, its summary says
    how many loaded, and the diagnostic for that texture shows below it."""
    with open(os.path.join(site, "gridcaster.js"), encoding="utf-8") as f:
        start = int(re.search(r'"filename":"/sprites/wB.bmp","start":(\d+)', f.read()).group(1))
    with open(os.path.join(site, "gridcaster.data"), "rb") as f:
        data = bytearray(f.read())
    with open(os.path.join(site, "site.json"), "rb") as f:
        list_bytes = f.read()
    old_sum = hashlib.sha256(data).hexdigest().encode()
    data[start:start + 2] = b"XX"
    with server.lock:
        server.faults = {"gridcaster.data": bytes(data), "site.json": list_bytes.replace(
            old_sum, hashlib.sha256(data).hexdigest().encode())}
    try:
        open_page(browser, url)
        page = browser.evaluate("""({
            summary: document.getElementById("summary").textContent,
            folded: !document.getElementById("reports").open,
            reports: document.getElementById("report").textContent.split("\\n").length - 1,
            diagnostics: document.getElementById("diagnostics").innerText})""")
    finally:
        with server.lock:
            server.faults = {}
    print("web_browser_test: with wB.bmp damaged the log's summary reads %r, then: %s" % (
        page["summary"], page["diagnostics"].strip()))
    if (page["summary"] != "25 of 26 textures loaded" or not page["folded"] or
            page["reports"] != 25 or "sprites/wB.bmp" not in page["diagnostics"]):
        return "with wB.bmp damaged the log reads: " + json.dumps(page)
    return None


def map_hidden_problems(browser, url, expected, work):
    """Loads the page again, hides the map and plays the first step: the view must still
    equal the desktop's frames, and the map must be out of sight."""
    open_page(browser, url)
    hidden = browser.evaluate("""(() => {
        document.getElementById("raymap-show").click();
        const map = document.getElementById("raymap-grid");
        return map.hidden && map.offsetHeight === 0;
      })()""")
    problems = [] if hidden else ["the map is still shown after its checkbox was cleared"]
    key, frames = STEPS[0]
    step = [KEYCODES[key][0], KEYCODES[key][1], frames]
    played = browser.evaluate("gcPlay(%s)" % json.dumps([step]), timeout=300)
    if not played["focused"]:
        problems.append("with the map hidden, the canvas does not have the keyboard focus")
    names = ["map-hidden-first-frame", "map-hidden-after-%s-held-%d-frames" % STEPS[0]]
    for name, shot, rgb in zip(names, played["shots"], expected):
        problem = compare(name, base64.b64decode(shot), rgb, work)
        if problem:
            problems.append(problem)
    return problems


def wait_ended(browser):
    """Waits up to 10 s for the page to say that the run has ended; returns its message, its
    status line, its report lines with their summary and whether they are folded, its
    diagnostics and the frames drawn when the status line first showed."""
    return browser.evaluate("""new Promise((resolve) => {
        const start = Date.now();
        const wait = () => {
          const state = document.getElementById("state").textContent;
          if (state.includes("ended") || Date.now() - start > 10000)
            resolve({state: state, status: document.getElementById("status").textContent,
                     log: document.getElementById("report").textContent,
                     summary: document.getElementById("summary").textContent,
                     folded: !document.getElementById("reports").open,
                     diagnostics: document.getElementById("diagnostics").textContent,
                     statusFlips: window.gcStatusFlips});
          else setTimeout(wait, 20);
        };
        wait();
      })""")


def button_walk(browser, steps, names, expected, work):
    """On a new run: the key walk by touches on the on-screen keys, Escape's too, must give
    the desktop's frames and end the run. Returns what is wrong."""
    played = browser.evaluate("gcPlay(%s, 'buttons')" % json.dumps(steps), timeout=300)
    problems = []
    for name, shot, rgb in zip(names, played["shots"], expected):
        problem = compare("by-buttons-" + name.replace(" ", "-"), base64.b64decode(shot), rgb,
                          work)
        if problem:
            problems.append(problem)
    state = wait_ended(browser)["state"]
    if "The run has ended (Escape)" not in state:
        problems.append("after the on-screen Escape the page says: " + state)
    return problems


# The page's frames as they come, for the checks below: the time of every frame drawn, a
# promise of the next n frames, and a copy of the canvas's pixels.
FRAME_CLOCK = r"""
(() => {
  if (window.gcClock) return;
  const times = [];
  let waiting = [];
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const result = put.apply(this, args);
    times.push(performance.now());
    waiting = waiting.filter((w) => --w.left > 0 || (w.resolve(), false));
    return result;
  };
  const canvas = document.getElementById("screen");
  window.gcClock = {
    times: times,
    frames: (n) => new Promise((resolve) => waiting.push({left: n, resolve: resolve})),
    shot: () => canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data,
    same: (a, b) => a.every((v, i) => v === b[i]),
    key: (type, code, name) => canvas.dispatchEvent(new KeyboardEvent(type, {key: name,
        code: name, keyCode: code, which: code, bubbles: true, cancelable: true})),
    button: (type, name) => document.querySelector('#keys button[data-key="' + name + '"]')
        .dispatchEvent(new PointerEvent(type, {pointerId: 3, pointerType: "touch",
                                               isPrimary: true, bubbles: true})),
  };
})()
"""

# (window width, height, device pixel ratio, a phone, device pixels per picture pixel, where
# the ray map goes), in this order on one page, so that each is a resize of the one before.
SCALES = [(700, 500, 1, False, 1, "below"),
          (1280, 800, 1, False, 2, "beside"),  # the height allows 2 where the width allows 3
          (1000, 800, 1, False, 2, "below"),
          (700, 650, 1, False, 1, "below"),
          (700, 650, 2, False, 3, "below"),  # the pixel ratio alone changes
          (1000, 800, 1.25, False, 2, "beside"),
          (360, 740, 3, True, 2, "below")]


def window_size(browser, width, height, ratio, mobile):
    browser.call("Emulation.setDeviceMetricsOverride", {
        "width": width, "height": height, "deviceScaleFactor": ratio, "mobile": mobile})
    # Laid out again by the next painted frame.
    browser.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))")


def scale_checks(browser):
    """On a running page: the picture's scale and the view inside the window at each of
    SCALES. Returns what is wrong."""
    problems = []
    for width, height, ratio, mobile, k, map_place in SCALES:
        window_size(browser, width, height, ratio, mobile)
        got = browser.evaluate("""(() => {
            const box = (id) => { const b = document.getElementById(id).getBoundingClientRect();
                                  return [b.left, b.top, b.right, b.bottom]; };
            const canvas = document.getElementById("screen");
            return {ratio: devicePixelRatio, width: innerWidth, height: innerHeight,
                    scrolled: scrollX + scrollY, screen: box("screen"), keys: box("keys"),
                    state: box("state"), view: box("view"), map: box("raymap"),
                    rendering: getComputedStyle(canvas).imageRendering};
          })()""")
        name = "%d x %d at %g device pixels per CSS pixel" % (width, height, ratio)
        if got["ratio"] != ratio or got["width"] != width or got["height"] != height:
            problems.append("%s: the page saw %s x %s at %s" % (
                name, got["width"], got["height"], got["ratio"]))
            continue
        left, top, right, bottom = got["screen"]
        shown = ((right - left) * ratio / 400, (bottom - top) * ratio / 300)
        if abs(shown[0] - k) > 0.01 or abs(shown[1] - k) > 0.01:
            problems.append("%s: the picture is drawn at %.3f x %.3f device pixels per pixel, "
                            "not %d" % (name, shown[0], shown[1], k))
        outside = [part for part in ("screen", "keys", "state")
                   if got[part][0] < 0 or got[part][1] < 0 or got[part][2] > width + 0.01 or
                   got[part][3] > height + 0.01]
        if outside or got["scrolled"]:
            problems.append("%s: not inside the window without scrolling: %s" % (
                name, ", ".join("#%s %s" % (p, got[p]) for p in outside) or "scrolled"))
        placed = "beside" if got["map"][0] >= got["view"][2] else (
            "below" if got["map"][1] >= got["view"][3] else "over the view")
        if placed != map_place:
            problems.append("%s: the ray map is %s the view, not %s" % (name, placed, map_place))
        if got["rendering"] != "pixelated":
            problems.append("%s: the picture's image-rendering is %s" % (name, got["rendering"]))
        print("web_browser_test: in a window of %s the picture shows at %.3g device pixels "
              "per pixel, the ray map %s" % (name, shown[0], placed))
    browser.call("Emulation.clearDeviceMetricsOverride")
    return problems


def arrows_scroll(browser, ended):
    """The down arrow, pressed as a user does, on a page made to scroll: it scrolls the page
    once the run has ended and not while it runs. Returns what is wrong, or None."""
    window_size(browser, 700, 400, 1, False)
    before = browser.evaluate("""(() => {
        scrollTo(0, 0);
        document.getElementById("screen").focus({preventScroll: true});
        return document.scrollingElement.scrollHeight - innerHeight; })()""")
    if before <= 0:
        return "the page does not scroll in a window of 700 x 400"
    for kind in ("keyDown", "keyUp"):
        browser.call("Input.dispatchKeyEvent", {"type": kind, "key": "ArrowDown",
                                                "code": "ArrowDown", "windowsVirtualKeyCode": 40})
    scrolled = browser.evaluate("""new Promise((resolve) => {
        const start = Date.now();
        const wait = () => {
          if (scrollY > 0 || Date.now() - start > 1000) resolve(scrollY);
          else setTimeout(wait, 10);
        };
        wait(); })""")
    browser.evaluate("scrollTo(0, 0)")
    browser.call("Emulation.clearDeviceMetricsOverride")
    when = "after the run" if ended else "while the viewer runs"
    print("web_browser_test: %s the down arrow scrolls the page by %s px" % (when, scrolled))
    if ended and scrolled == 0:
        return "after the run the down arrow does not scroll the page"
    if not ended and scrolled != 0:
        return "while the viewer runs the down arrow scrolls the page"
    return None


FLOOD_EVENTS = 20000
FLOOD_FIRST = 12000
FLOOD_GAP_MS = 200


def flood_checks(browser):
    """On a running page: 20,000 arrow key events in two seconds, the first 12,000 at once
    and then 200 every 50 ms, pressed and released at random. A frame must come within 200 ms
    all along, and the log must say nothing of a full event queue. Returns what is wrong."""
    browser.evaluate(FRAME_CLOCK)
    flood = browser.evaluate("""new Promise((resolve) => {
        const codes = [[37, "ArrowLeft"], [38, "ArrowUp"], [39, "ArrowRight"],
                       [40, "ArrowDown"]];
        // The key events the page hands to the canvas, counted per frame.
        const canvas = document.getElementById("screen");
        let sent = 0, seed = 1, handed = 0, most = 0;
        const count = () => { handed += 1; };
        canvas.addEventListener("keydown", count);
        canvas.addEventListener("keyup", count);
        const put = CanvasRenderingContext2D.prototype.putImageData;
        CanvasRenderingContext2D.prototype.putImageData = function (...args) {
          most = Math.max(most, handed);
          handed = 0;
          return put.apply(this, args);
        };
        const send = (count) => {
          for (let i = 0; i < count && sent < %d; ++i, ++sent) {
            seed = (seed * 1103515245 + 12345) %% 2147483648;
            const [code, name] = codes[seed >> 29];
            gcClock.key((seed >> 28) & 1 ? "keyup" : "keydown", code, name);
          }
        };
        const start = performance.now();
        send(%d);
        const more = setInterval(() => {
          send(200);
          if (sent < %d) return;
          clearInterval(more);
          for (const [code, name] of codes) gcClock.key("keyup", code, name);
          const end = performance.now();
          setTimeout(() => {
            CanvasRenderingContext2D.prototype.putImageData = put;
            canvas.removeEventListener("keydown", count);
            canvas.removeEventListener("keyup", count);
            resolve({start: start, end: end, times: gcClock.times.slice(), most: most,
                     log: document.getElementById("log").innerText});
          }, %d);
        }, 50);
      })""" % (FLOOD_EVENTS, FLOOD_FIRST, FLOOD_EVENTS, FLOOD_GAP_MS), timeout=60)
    times = [t for t in flood["times"] if t > flood["start"]]
    during = [flood["start"]] + [t for t in times if t <= flood["end"]] + [
        t for t in times if t > flood["end"]][:1]
    gap = max(b - a for a, b in zip(during, during[1:])) if len(during) > 1 else float("inf")
    print("web_browser_test: %d key events in %.0f ms: %d frames, the longest time without "
          "one %.0f ms (at most %d), at most %d events handed to the viewer in a frame" % (
              FLOOD_EVENTS, flood["end"] - flood["start"], len(during) - 1, gap, FLOOD_GAP_MS,
              flood["most"]))
    problems = []
    # A press and a release of each of the four keys.
    if flood["most"] > 8:
        problems.append("a flood of key events: the page handed the viewer %d in one frame" %
                        flood["most"])
    if gap > FLOOD_GAP_MS:
        problems.append("a flood of key events held the page %.0f ms without a frame" % gap)
    full = [line for line in flood["log"].splitlines() if "queue full" in line]
    if full:
        problems.append("a flood of key events: the log has %d lines such as %r" % (
            len(full), full[0]))
    return problems


# Each: what is done to the right arrow, whether it is held first, and a page script of it
# with gcClock. The key must be let go: the picture must stand still from the frame after,
# and turn again when the arrow is next held.
RELEASES = [
    ("a key tapped within one frame (a press and a release)", False,
     'gcClock.key("keydown", 39, "ArrowRight"); gcClock.key("keyup", 39, "ArrowRight");'),
    ("the right arrow held, then the page losing the focus", True,
     'gcClock.key("keydown", 39, "ArrowRight"); await gcClock.frames(4);'
     'window.dispatchEvent(new FocusEvent("blur"));'),
    ("the right arrow held, then the page hidden", True,
     'gcClock.key("keydown", 39, "ArrowRight"); await gcClock.frames(4);'
     'document.dispatchEvent(new Event("visibilitychange", {bubbles: true}));'),
    ("the on-screen right arrow touched, then the touch cancelled", True,
     'gcClock.button("pointerdown", "right"); await gcClock.frames(4);'
     'gcClock.button("pointercancel", "right");'),
]


def release_checks(browser, url):
    """On a new run: each of RELEASES. Returns what is wrong."""
    # A turn is told by the picture changing, so the camera must stand where a turn shows.
    # A run the flood has walked leaves it anywhere, often clamped against the border at
    # x = 1 near the corner where it starts: facing that wall at distance 0, every column
    # shows the same texel over a wide range of headings, and a held arrow turns the camera
    # but no pixel. From the viewer's start the cases turn it through the same headings,
    # in the open, on every run.
    open_page(browser, url)
    browser.evaluate(FRAME_CLOCK)
    problems = []
    for name, held, script in RELEASES:
        got = browser.evaluate("""(async () => {
            await gcClock.frames(2);
            const before = gcClock.shot();
            %s
            await gcClock.frames(2);
            const after = gcClock.shot();
            await gcClock.frames(4);
            const still = gcClock.same(after, gcClock.shot());
            gcClock.key("keydown", 39, "ArrowRight");
            await gcClock.frames(4);
            gcClock.key("keyup", 39, "ArrowRight");
            await gcClock.frames(2);
            return {turned: !gcClock.same(before, after), still: still,
                    again: !gcClock.same(after, gcClock.shot())};
          })()""" % script)
        if not got["still"]:
            problems.append("%s: the picture still turns" % name)
        elif held != got["turned"]:
            problems.append("%s: the picture %s turned first" % (
                name, "never" if held else "was"))
        elif not got["again"]:
            problems.append("%s: the right arrow held next does not turn the picture" % name)
        else:
            print("web_browser_test: %s: the picture then stands still" % name)
    return problems


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    build_web, frame_dump, source_dir = (os.path.abspath(a) for a in sys.argv[1:])
    site = os.path.join(build_web, "site")
    for name in SITE:
        if not os.path.isfile(os.path.join(site, name)):
            fail("%s/%s is missing: run make web" % (site, name))
    work = tempfile.mkdtemp(prefix="gridcaster-web-")
    expected, reports, expected_rays = desktop_frames(frame_dump, source_dir, work)

    server = Server(site)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    profile = os.path.join(work, "profile")
    os.mkdir(profile)
    browser = Browser(profile)
    problems = []
    try:
        target = browser.call("Target.createTarget", {"url": "about:blank"})["targetId"]
        browser.session = browser.call("Target.attachToTarget",
                                       {"targetId": target, "flatten": True})["sessionId"]
        browser.call("Page.enable")
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", {"cacheDisabled": True})
        browser.call("Page.addScriptToEvaluateOnNewDocument", {"source": INSTRUMENT})

        # Load to first frame: each load fetches everything again, the first also compiles
        # in a fresh profile.
        times = []
        for i in range(LOADS):
            with server.lock:
                server.sent.clear()
            times.append(open_page(browser, url))
            with server.lock:
                sent = dict(server.sent)
        print("web_browser_test: page load to first frame: %s ms, median %.0f ms "
              "(goal under %d ms)" % (", ".join("%.0f" % t for t in times),
                                     statistics.median(times), LOAD_GOAL_MS))
        total = sum(sent.values())
        print("web_browser_test: transferred, gzipped: %s; %.0f KB in all (goal under %d KB)" % (
            ", ".join("%s %.0f KB" % (n, b / 1000) for n, b in sorted(sent.items())),
            total / 1000, TRANSFER_GOAL // 1000))

        steps = [[KEYCODES[k][0], KEYCODES[k][1], n] for k, n in STEPS]
        played = browser.evaluate("gcPlay(%s)" % json.dumps(steps), timeout=300)
        if not played["focused"]:
            problems.append("the canvas does not have the keyboard focus")
        names = ["first frame"] + ["after %s held %d frames" % s for s in STEPS]
        for name, shot, rgb in zip(names, played["shots"], expected):
            problem = compare(name.replace(" ", "-"), base64.b64decode(shot), rgb, work)
            if problem:
                problems.append(problem)
        for name, drawn, rays in zip(names, played["rays"], expected_rays):
            problem = map_rays_problem(name, drawn, rays)
            if problem:
                problems.append(problem)
        colours = browser.evaluate("window.gridcasterMap.colours")
        if colours != texture_averages(source_dir):
            problems.append("the map's wall colours %s are not the textures' averages %s" % (
                colours, texture_averages(source_dir)))
        else:
            print("web_browser_test: the map's 26 wall colours are the textures' averages")

        page = wait_ended(browser)
        if "The run has ended (Escape)" not in page["state"]:
            problems.append("after Escape the page says: " + page["state"])
        log = page["log"].splitlines()
        if log != reports:
            problems.append("the page's log differs from the desktop's report lines:\n  " +
                            "\n  ".join(log[:40]))
        print("web_browser_test: after Escape the page says: " + page["state"])
        problem = arrows_scroll(browser, ended=True)
        if problem:
            problems.append(problem)

        # A new run: the picture's scale, the keys while it runs, a flood of them.
        open_page(browser, url)
        problems += scale_checks(browser)
        problem = arrows_scroll(browser, ended=False)
        if problem:
            problems.append(problem)
        problems += flood_checks(browser)
        problems += release_checks(browser, url)

        # Another run, walked by the on-screen keys.
        open_page(browser, url)
        problems += button_walk(browser, steps, names, expected, work)

        problems += map_hidden_problems(browser, url, expected, work)

        problem = folded_report(page, len(reports))
        if problem:
            problems.append(problem)
        # The first status line is written after the first frame's pause, while the second
        # frame is drawn: it must show then, not only once the third frame is drawn.
        if page["statusFlips"] is None or page["statusFlips"] > 2:
            problems.append("the first status line showed only after %s frames" %
                            page["statusFlips"])

        problems += refused_pages(browser, server, url)
        problems += fault_pages(browser, server, url)
        for problem in (site_contents(site), file_page(browser, site),
                        script_off_page(browser, url),
                        broken_texture_page(browser, server, url, site)):
            if problem:
                problems.append(problem)
    finally:
        browser.close()
        server.shutdown()

    if problems:
        for p in problems:
            print("web_browser_test: FAIL: " + p, file=sys.stderr)
        print("web_browser_test: files kept in " + work, file=sys.stderr)
        return 1
    shutil.rmtree(work, ignore_errors=True)
    print("web_browser_test: PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())
