// The page's entry: checks that this browser can run the viewer, downloads and checks the
// site's files, starts the viewer in the canvas and wires it to the keys, the map and the log.

import {SiteError, downloadAll, siteList, webDigest} from "./files.js";
import {createExplainer} from "./explainer.js";
import {attachKeys} from "./keys.js";
import {attachLayout} from "./layout.js";
import * as words from "./messages.js";
import {createRayMap} from "./raymap.js";

const canvas = document.getElementById("screen");
const state = document.getElementById("state");
const statusLine = document.getElementById("status");
const say = words.createMessage(state);
say(words.loading(0, 0), "progress");

attachLayout(document, window, document.getElementById("view"),
             document.getElementById("picture"), state);
// The page's own keys (the explanation's) are never handed to the viewer.
let explainer = null;
const keys = attachKeys(canvas, Array.from(document.querySelectorAll("#keys button")), window,
                        (event) => explainer !== null && explainer.pageKey(event));
const log = words.createLog(document);
const stdout = words.createStdout({
    status: (text) => { statusLine.textContent = text; },
    report: log.report,
    diagnostic: log.diagnostic,
    later: (callback) => queueMicrotask(callback),
});

// The viewer takes no mouse or touch input: the pointer's events on the picture are kept
// from SDL's listeners there, which would cancel them, so that a wheel or a drag over the
// picture scrolls the page, while the viewer runs and after.
for (const type of ["touchstart", "touchend", "touchmove", "touchcancel", "mousedown",
                    "mouseup", "mousemove", "mouseout", "wheel", "mousewheel",
                    "DOMMouseScroll"]) {
    window.addEventListener(type, (event) => {
        if (event.target === canvas) event.stopImmediatePropagation();
    }, {capture: true, passive: true});
}
canvas.addEventListener("click", () => canvas.focus({preventScroll: true}));

// The viewer's Module: read by its script when it runs.
const viewer = {
    canvas: canvas,
    // SDL listens for keys on the canvas; the page's key queue hands them to it.
    keyboardListeningElement: canvas,
    // A character device rather than a terminal: the program then writes a line break where
    // a terminal would be cleared.
    stdout: stdout.byte,
    printErr: log.diagnostic,
    onRuntimeInitialized() {
        keys.start();
        say(words.running(window.matchMedia("(pointer: coarse)").matches), "info");
        canvas.focus({preventScroll: true});
    },
    onExit(status) {
        keys.end();
        explainer.end();
        stdout.flush();
        say(words.ended(status), "final");
    },
    onAbort(what) {
        keys.end();
        explainer.end();
        say(words.stopped(what), "error");
    },
};
const map = createRayMap(document, window, () => (
    typeof viewer._PAGE_RAYENDS === "function" && viewer.HEAPF32 !== undefined ? viewer : null));
// For the browser test: what the map drew last.
window.gridcasterMap = map.drawn;
explainer = createExplainer(document, window, () => (
    typeof viewer._PAGE_TRACE === "function" && viewer.HEAP32 !== undefined ? viewer : null), keys);
// For the browser test: the time the explanation's last update took, and its most.
window.gridcasterExplain = explainer.stats;

// The viewer's frame boundary, right after a frame's pause and before its next event poll:
// the keys of the pause are handed on, and the map is drawn as the viewer next pauses, with
// the picture it has drawn by then.
viewer.onFrameEnd = () => {
    keys.frame();
    queueMicrotask(map.draw);
    queueMicrotask(explainer.frameEnded);
};

// Downloads every file of the site, checks it against the list, compiles the module, then
// runs the script.
async function start() {
    const env = {fetch: window.fetch.bind(window), setTimeout: window.setTimeout.bind(window),
                 clearTimeout: window.clearTimeout.bind(window), digest: webDigest};
    const list = await siteList(env);
    for (const name of ["gridcaster.js", "gridcaster.wasm", "gridcaster.data"]) {
        if (!(name in list)) throw new SiteError("site.json does not list " + name + ".");
    }
    // Progress is shown once a download takes a while, at most a few times a second.
    const begun = performance.now();
    let shown = 0;
    const files = await downloadAll(list, (received, total) => {
        const now = performance.now();
        if (now - begun < 1000 || now - shown < 250) return;
        shown = now;
        say(words.loading(received, total), "progress");
    }, env);
    let module;
    try {
        module = await WebAssembly.compile(files["gridcaster.wasm"]);
    } catch (error) {
        throw new SiteError("gridcaster.wasm is damaged: the browser cannot compile it.");
    }
    viewer.getPreloadedPackage = (name) => (name === "gridcaster.data"
        ? files["gridcaster.data"].buffer : null);
    viewer.instantiateWasm = (imports, receive) => {
        WebAssembly.instantiate(module, imports).then((instance) => receive(instance, module),
            () => say(words.siteFailure("gridcaster.js and gridcaster.wasm do not belong " +
                                        "together."), "error"));
        return {};
    };
    window.Module = viewer;
    // The script runs as soon as it is in the page; an error it throws there is reported to
    // the window's error listeners before appendChild returns.
    let thrown = null;
    const listen = (event) => { thrown = event; };
    window.addEventListener("error", listen);
    const element = document.createElement("script");
    element.textContent = new TextDecoder().decode(files["gridcaster.js"]);
    document.body.appendChild(element);
    window.removeEventListener("error", listen);
    if (thrown) throw new SiteError("gridcaster.js is damaged: the browser cannot run it.");
}

// The viewer is built with WebAssembly SIMD, which every current browser runs. Where this
// tiny module does not validate, the viewer could not start either: the page says so
// instead of loading it. Its bytes: the header; a type section with one function type,
// no parameters and one v128 result; a function of that type; its body, no locals,
// i32.const 0, i8x16.splat, end.
const simdModule = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3,
                                   2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 15, 11]);
if (location.protocol === "file:") {
    // The browser does not let a page from a file download the viewer's files.
    say(words.FROM_FILE, "error");
} else if (typeof WebAssembly !== "object") {
    say(words.NO_WASM, "error");
} else if (!WebAssembly.validate(simdModule)) {
    say(words.NO_SIMD, "error");
} else {
    start().catch((error) => {
        say(words.siteFailure(error instanceof SiteError ? error.message
            : "the page failed while loading it (" + error + ")."), "error");
    });
}
