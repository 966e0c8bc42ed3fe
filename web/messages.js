// The page's words: its one current message (loading, running, ended, or why the viewer
// cannot run), and the log of the viewer's output, the status line apart.

export const SERVE = "python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000";
export const TEXTURES = 26;

// A site file that failed: first what failed for the visitor, then the site owner's fix.
export function siteFailure(what) {
    return "The viewer cannot start: " + what + " This copy of the site is incomplete; " +
        "reloading the page may help. If the site is yours: rebuild it with make web, serve " +
        "the folder build-web/site (" + SERVE + "), and open http://127.0.0.1:8000/ again.";
}

export const FROM_FILE = "This page must be served over HTTP: opened from a file, the " +
    "browser does not let it load the viewer. In the repository, run " + SERVE + " and open " +
    "http://127.0.0.1:8000/.";
export const NO_WASM = "This browser cannot run the viewer: it needs WebAssembly, which is " +
    "missing or turned off here. Turn it on, update the browser, or open the page in another.";
export const NO_SIMD = "This browser cannot run the viewer: it needs WebAssembly SIMD, which " +
    "every current browser has. Update the browser, or open the page in another.";

// What a download's progress reads: bytes of the total, as they came.
export function loading(received, total) {
    if (total === 0) return "Loading the viewer ...";
    return "Loading the viewer ... " + received.toLocaleString("en") + " of " +
        total.toLocaleString("en") + " bytes";
}

// While the viewer runs: how to use it, with the keys the visitor has at hand.
export function running(touch) {
    return touch
        ? "Running: the on-screen arrows under the picture turn and walk, Esc ends the run."
        : "Running: click the picture if it has no focus; the arrow keys or the buttons " +
          "turn and walk, Escape ends the run.";
}

export function ended(status) {
    return status === 0
        ? "The run has ended (Escape). Reload the page to start again."
        : "The run has ended with exit status " + status + ". Reload the page to start again.";
}

export function stopped(what) {
    return "The viewer stopped with an error (" + what + "). Reload the page to start again.";
}

// The message area (#state, a polite live region): one message at a time, an error marked
// as one (its class, whose style gives it its colour and mark). The first final message (the
// viewer cannot run, or has stopped) is the last one.
export function createMessage(element) {
    let final = false;
    return function say(text, kind) {
        if (final) return;
        element.textContent = text;
        element.classList.toggle("error", kind === "error");
        final = kind === "error" || kind === "final";
    };
}

// The shapes of the viewer's lines on standard output: the status line after every frame
// ("33 30.000") and a texture's report line ("sprites/wA.bmp 64 div 1=64").
export const STATUS_SHAPE = /^\d+ \d+\.\d{3}$/;
export const REPORT_SHAPE = / \d+ div \d+=\d+$/;

// Standard output, byte by byte, to the status line, the report lines and the diagnostics.
// The program writes a status line after every frame and a line break before the next one.
// The status line is shown as soon as the program pauses with it written (a microtask runs
// only then), and is not shown again when its line break comes; every other line goes to
// the log. out: {status(text), report(text), diagnostic(text), later(callback)}.
export function createStdout(out) {
    const decoder = new TextDecoder();
    let pending = [];
    let openShown = false;
    let openCheck = false;
    const line = () => {
        const text = decoder.decode(new Uint8Array(pending));
        pending = [];
        const shown = openShown;
        openShown = false;
        if (STATUS_SHAPE.test(text)) {
            if (!shown) out.status(text);
        } else if (REPORT_SHAPE.test(text)) {
            out.report(text);
        } else if (text !== "") {
            out.diagnostic(text);
        }
    };
    const showOpen = () => {
        openCheck = false;
        if (openShown || pending.length === 0) return;
        const text = decoder.decode(new Uint8Array(pending));
        if (!STATUS_SHAPE.test(text)) return;
        out.status(text);
        openShown = true;
    };
    return {
        byte(value) {
            if (value === 10) {
                line();
                return;
            }
            pending.push(value);
            if (!openCheck) {
                openCheck = true;
                out.later(showOpen);
            }
        },
        // The run has ended: a line left open is complete.
        flush() {
            if (pending.length > 0) line();
        },
    };
}

// The summary over the texture report lines.
export function texturesLoaded(count) {
    return count === TEXTURES ? TEXTURES + " textures loaded"
                              : count + " of " + TEXTURES + " textures loaded";
}

// The log: the texture report lines, folded under a summary of how many textures loaded,
// and below them the diagnostics (standard error), always shown.
export function createLog(doc) {
    const log = doc.getElementById("log");
    const reports = doc.getElementById("reports");
    const summary = doc.getElementById("summary");
    const report = doc.getElementById("report");
    const diagnostics = doc.getElementById("diagnostics");
    let loaded = 0;
    const add = (box, text) => {
        box.appendChild(doc.createTextNode(text + "\n"));
        log.scrollTop = log.scrollHeight;
    };
    return {
        report(text) {
            loaded += 1;
            summary.textContent = texturesLoaded(loaded);
            reports.hidden = false;
            add(report, text);
        },
        diagnostic(text) {
            add(diagnostics, text);
        },
    };
}
