// The map of the rays: the 66 x 66 grid from above, each wall in its texture's average
// colour, and over it the camera, its heading and the 400 rays of the frame the view shows.

const CELLS = 66;
const CELL = 4;
const SIDE = CELLS * CELL;
const COLUMNS = 400;

// x to the right, y down, so that a turn to the left turns the heading anticlockwise; the
// void block crossed out. All of it is read from the viewer (app/page.h), nothing recomputed
// here, and the view's canvas is never touched. viewer() gives the viewer's Module once its
// exports are there, else null. Returns draw, to be called once the frame has been drawn and
// before the browser paints (the page calls it as the viewer next pauses). What it drew last
// is kept in the returned drawn: the rays' end points, x then y per column in cell units,
// the camera (x, y, direction x, direction y), and the walls' colours, "A" first.
export function createRayMap(doc, win, viewer) {
    const show = doc.getElementById("raymap-show");
    const grid = doc.getElementById("raymap-grid");
    const key = doc.getElementById("raymap-key");
    const context = grid.getContext("2d");
    const drawn = {lastRays: null, lastCamera: null, colours: null};
    let cells = null; // the grid's characters, [x][y] at x * 66 + y
    let colours = null; // "#rrggbb" per wall letter
    let backdrop = null; // the cells drawn once at the canvas's device size

    // The canvas holds device pixels, so that the cells stay sharp at any pixel ratio; each
    // cell edge falls on a whole device pixel.
    function fit() {
        const size = Math.round(SIDE * (win.devicePixelRatio || 1));
        if (grid.width === size && backdrop !== null) return;
        grid.width = grid.height = size;
        backdrop = doc.createElement("canvas");
        backdrop.width = backdrop.height = size;
        const paint = backdrop.getContext("2d");
        const edge = (i) => Math.round((i * size) / CELLS);
        paint.fillStyle = "#303030";
        paint.fillRect(0, 0, size, size);
        for (let x = 0; x < CELLS; ++x) {
            for (let y = 0; y < CELLS; ++y) {
                const code = cells[x * CELLS + y];
                const left = edge(x), top = edge(y);
                const w = edge(x + 1) - left, h = edge(y + 1) - top;
                if (code >= 65 && code <= 90) {
                    paint.fillStyle = colours[code - 65];
                    paint.fillRect(left, top, w, h);
                } else if (code === 91) {
                    // The void block stops rays but shows no wall: black, crossed in red.
                    paint.fillStyle = "#000";
                    paint.fillRect(left, top, w, h);
                    paint.strokeStyle = "#ff4040";
                    paint.lineWidth = Math.max(1, w / 4);
                    paint.beginPath();
                    paint.moveTo(left, top);
                    paint.lineTo(left + w, top + h);
                    paint.moveTo(left + w, top);
                    paint.lineTo(left, top + h);
                    paint.stroke();
                }
            }
        }
    }

    function draw() {
        const module = viewer();
        if (!show.checked || module === null) return;
        const endsAt = module._PAGE_RAYENDS();
        if (endsAt === 0) return; // no frame yet
        if (cells === null) {
            const at = module._PAGE_GRID();
            cells = module.HEAPU8.slice(at, at + CELLS * CELLS);
            const from = module._PAGE_WALLCOLOURS() / 4;
            colours = Array.from(module.HEAPU32.subarray(from, from + 26),
                                 (c) => "#" + c.toString(16).padStart(6, "0"));
            drawn.colours = colours;
        }
        fit();
        const ends = module.HEAPF32.slice(endsAt / 4, endsAt / 4 + 2 * COLUMNS);
        const camAt = module._PAGE_CAMERA() / 4;
        const camera = module.HEAPF32.slice(camAt, camAt + 4);
        const unit = grid.width / CELLS;
        context.drawImage(backdrop, 0, 0);
        context.lineWidth = 1;
        context.strokeStyle = "rgba(255, 220, 0, 0.35)";
        context.beginPath();
        for (let c = 0; c < COLUMNS; ++c) {
            context.moveTo(camera[0] * unit, camera[1] * unit);
            context.lineTo(ends[2 * c] * unit, ends[2 * c + 1] * unit);
        }
        context.stroke();
        context.strokeStyle = context.fillStyle = "#fff";
        context.lineWidth = Math.max(1, unit / 3);
        context.beginPath();
        context.moveTo(camera[0] * unit, camera[1] * unit);
        context.lineTo((camera[0] + 2 * camera[2]) * unit, (camera[1] + 2 * camera[3]) * unit);
        context.stroke();
        context.beginPath();
        context.arc(camera[0] * unit, camera[1] * unit, 0.6 * unit, 0, 2 * Math.PI);
        context.fill();
        drawn.lastRays = ends;
        drawn.lastCamera = camera;
    }

    show.addEventListener("change", () => {
        grid.hidden = key.hidden = !show.checked;
        draw();
        // Back to the view, so that the arrow keys keep reaching the viewer.
        doc.getElementById("screen").focus({preventScroll: true});
    });
    return {draw: draw, drawn: drawn};
}
