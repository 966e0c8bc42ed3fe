// The explanation of one column: its selection (a click or tap on the picture, the page's
// keys, the clear button), its marker beside the picture, its trace read from the viewer
// after every frame into the panel and onto the map, and the pause, the step and the march's
// playback. The picture's canvas is never drawn into.

import {drawMarch, drawZoom, marchDrawing} from "./march.js";
import {createPanel} from "./panel.js";
import {columnAt, moveSelection, pageAction} from "./selection.js";
import {parseLayout, readTrace} from "./trace.js";

// The march's playback: a grid line every 250 ms.
const PLAY_MS = 250;
// How much the map's other rays and cells are dimmed under the selected ray.
const DIM = "rgba(0, 0, 0, 0.55)";
const CELLS = 66;
const NONE = "No column is selected: click or tap the picture, or press , or . for the " +
    "centre column.";

// doc and win: the page's document and window. viewer() gives the viewer's Module once its
// exports are there, else null. keys: the key queue, whose tap(init) hands a press to the
// viewer now and its release at the next frame's end, and whose hold(onPress) turns the keys
// pressed while paused into calls of onPress(init) (hold(null) ends that). Returns
// frameEnded(), to be called after every frame once the map is drawn; pageKey(event), which
// takes the page's own keys (true) before the key queue would hand them to the viewer;
// end(), when the run has ended; and stats, the time each frame's update took.
export function createExplainer(doc, win, viewer, keys) {
    const picture = doc.getElementById("screen");
    const marker = doc.getElementById("column-marker");
    const clearButton = doc.getElementById("explain-clear");
    const pauseButton = doc.getElementById("pause");
    const stepButton = doc.getElementById("step");
    const playButton = doc.getElementById("play");
    const overlay = doc.getElementById("raymap-march");
    const grid = doc.getElementById("raymap-grid");
    const show = doc.getElementById("raymap-show");
    const zoom = doc.getElementById("explain-zoom");
    const panel = createPanel(doc, doc.getElementById("explain-panel"));
    const reduced = win.matchMedia("(prefers-reduced-motion: reduce)");
    // The time of each frame's update with a column selected, in ms, for the browser test.
    const stats = {frameMs: []};

    let layout = null;
    let cells = null;
    let selected = null;
    let paused = false;
    let stepping = false;
    let running = false;
    let ended = false;
    let drawing = null;
    let shownUpTo = 0;
    let timer = null;

    function text(module, at) {
        let end = at;
        while (module.HEAPU8[end] !== 0) ++end;
        return new TextDecoder().decode(module.HEAPU8.subarray(at, end));
    }

    // The selected column's trace of the last frame, and its texture column, or null.
    function read() {
        const module = viewer();
        if (module === null) return null;
        if (layout === null) {
            layout = parseLayout(text(module, module._PAGE_TRACEFIELDS()),
                                 text(module, module._PAGE_STEPFIELDS()));
        }
        const at = module._PAGE_TRACE(selected);
        if (at === 0) return null;
        const trace = readTrace(layout, module.HEAP32, module.HEAPF32, at / 4);
        const texelsAt = module._PAGE_TRACETEXELS();
        const texels = texelsAt === 0 ? null
            : Array.from(module.HEAPU32.subarray(texelsAt / 4, texelsAt / 4 + trace.H));
        return {trace, texels};
    }

    // The march up close, at the canvas's device size.
    function paintZoom() {
        zoom.hidden = drawing === null;
        const module = viewer();
        if (drawing === null || module === null) return;
        if (cells === null) {
            const at = module._PAGE_GRID();
            cells = module.HEAPU8.slice(at, at + CELLS * CELLS);
        }
        const size = Math.round(zoom.clientWidth * (win.devicePixelRatio || 1));
        if (zoom.width !== size) zoom.width = zoom.height = size;
        drawZoom(zoom.getContext("2d"), drawing, cells, size, shownUpTo);
    }

    function paintMap() {
        paintZoom();
        const context = overlay.getContext("2d");
        if (overlay.width !== grid.width) overlay.width = overlay.height = grid.width;
        context.clearRect(0, 0, overlay.width, overlay.height);
        if (drawing === null || !show.checked) return;
        context.fillStyle = DIM;
        context.fillRect(0, 0, overlay.width, overlay.height);
        drawMarch(context, drawing, overlay.width / CELLS, shownUpTo);
    }

    function stopPlay() {
        if (timer !== null) win.clearInterval(timer);
        timer = null;
    }

    function controls() {
        const live = running && !ended;
        pauseButton.disabled = !live;
        pauseButton.textContent = paused ? "Resume (P)" : "Pause (P)";
        pauseButton.setAttribute("aria-pressed", String(paused));
        stepButton.disabled = !(live && paused);
        playButton.disabled = !(live && paused && drawing !== null);
        clearButton.disabled = !live || selected === null;
    }

    // The panel, the marker and the map for the selection and the last frame.
    function update() {
        stopPlay();
        marker.hidden = selected === null;
        if (selected === null) {
            drawing = null;
            panel.say(NONE);
        } else {
            marker.style.left = (selected / 4) + "%";
            const got = read();
            if (got === null) {
                drawing = null;
                panel.say("Column " + selected + " is selected; it is traced once a frame " +
                    "is on the picture.");
            } else {
                drawing = marchDrawing(got.trace);
                shownUpTo = drawing.cells.length;
                panel.show(got.trace, got.texels);
            }
        }
        paintMap();
        controls();
    }

    function select(column) {
        if (ended || !running) return;
        selected = column;
        update();
    }

    function step() {
        const module = viewer();
        if (!paused || stepping || module === null) return;
        stepping = true;
        module._PAGE_STEP();
    }

    function setPaused(on) {
        const module = viewer();
        if (ended || !running || module === null) return;
        paused = on;
        // The viewer only hears the page while it sleeps in a frame's pause: the frame in
        // flight ends before it holds, and no step is taken until then, so that a tapped
        // key's release comes after the frame that stepped.
        stepping = on;
        stopPlay();
        module._PAGE_PAUSE(on ? 1 : 0);
        // Paused, each arrow press is one frame with that key held.
        keys.hold(on ? (init) => {
            if (stepping) return;
            keys.tap(init);
            step();
        } : null);
        if (!on && drawing !== null) {
            shownUpTo = drawing.cells.length;
            paintMap();
            panel.highlight(-1);
        }
        controls();
    }

    // The march on the map a grid line at a time, its table's row marked; at once where
    // the reader asked for reduced motion.
    function play() {
        if (!paused || drawing === null) return;
        stopPlay();
        const count = drawing.cells.length;
        shownUpTo = reduced.matches ? count : 1;
        paintMap();
        panel.highlight(shownUpTo - 1);
        if (shownUpTo === count) return;
        timer = win.setInterval(() => {
            shownUpTo += 1;
            paintMap();
            panel.highlight(shownUpTo - 1);
            if (shownUpTo >= count) stopPlay();
        }, PLAY_MS);
    }

    function act(action) {
        if (action === "pause") setPaused(!paused);
        else if (action === "step") step();
        else if (action === "play") play();
        else if (selected !== null || action !== "clear") select(moveSelection(selected, action));
    }

    // A key of the page's own: done on its press, and kept from the viewer and the browser.
    function pageKey(event) {
        if (event.ctrlKey || event.altKey || event.metaKey) return false;
        const action = pageAction(event.key);
        if (action === null) return false;
        event.preventDefault();
        if (event.type === "keydown" && !event.repeat) act(action);
        return true;
    }

    picture.addEventListener("click", (event) => {
        const box = picture.getBoundingClientRect();
        select(columnAt(event.clientX - box.left, box.width));
    });
    // The page's keys where the focus is elsewhere on the page (the picture's go through
    // the key queue, which asks pageKey first).
    doc.addEventListener("keydown", (event) => {
        if (event.target === picture) return;
        const tag = event.target.tagName;
        if (tag === "INPUT" && event.target.type !== "checkbox") return;
        pageKey(event);
    });
    clearButton.addEventListener("click", () => act("clear"));
    pauseButton.addEventListener("click", () => act("pause"));
    stepButton.addEventListener("click", () => act("step"));
    playButton.addEventListener("click", () => act("play"));
    show.addEventListener("change", () => {
        overlay.parentElement.hidden = !show.checked;
        paintMap();
    });
    panel.say(NONE);
    controls();

    return {
        frameEnded() {
            stepping = false;
            if (!running) {
                running = true;
                controls();
            }
            // Nothing to do each frame while no column is selected.
            if (selected === null) return;
            const start = win.performance.now();
            update();
            if (stats.frameMs.length < 10000) stats.frameMs.push(win.performance.now() - start);
        },
        pageKey,
        end() {
            ended = true;
            paused = false;
            stopPlay();
            controls();
        },
        stats,
    };
}
