// The selected ray on the map of the rays: the cells its march visited, in order, each grid
// line it crossed marked where it crossed it, the wall cell and the face it struck, and the
// camera plane. Its geometry comes from the column's trace; the drawing goes through any
// canvas 2D context, in cell units times unit pixels.

// The colours, named in the map's legend.
export const COLOURS = {
    xCrossing: "#ff9d2e", // orange: a crossing of an x grid line (x whole, a vertical line)
    yCrossing: "#40d0ff", // cyan: a crossing of a y grid line (y whole, a horizontal line)
    ray: "#ffffff",
    wall: "#ff40d0", // magenta outline of the wall cell, the face struck drawn thick
    plane: "#c080ff", // violet: the camera plane, where the screen's columns start
    otherRays: "rgba(255, 220, 0, 0.12)", // the frame's other rays, dimmed
};

// The fill of the visited cell of order i (1 first) of count: darker green first, lighter
// later.
export function cellColour(i, count) {
    const light = count <= 1 ? 60 : 30 + Math.round((40 * (i - 1)) / (count - 1));
    return "hsl(140, 60%, " + light + "%)";
}

// Where the ray, from the camera along the ray direction, meets the grid line x = X (axis
// "x") or y = Y (axis "y").
function meet(t, axis, at) {
    if (axis === "x") return {x: at, y: t.posY + ((at - t.posX) * t.rayDirY) / t.rayDirX};
    return {x: t.posX + ((at - t.posY) * t.rayDirX) / t.rayDirY, y: at};
}

// The drawing of trace t, in cell units: its visited cells in order, its crossings (the grid
// line's axis and the point where the ray crossed it), the wall cell, the face struck as a
// segment, the camera plane as a segment, and the camera.
export function marchDrawing(t) {
    const count = t.steps.length;
    const cells = t.steps.map((s, i) => ({
        x: s.mapX, y: s.mapY, order: i + 1, colour: cellColour(i + 1, count),
    }));
    const crossings = t.steps.map((s) => {
        const axis = s.side === 0 ? "x" : "y";
        // Entering a cell going +x crosses its west line (x = mapX), going −x its east line.
        const at = axis === "x" ? s.mapX + (t.stepX < 0 ? 1 : 0) : s.mapY + (t.stepY < 0 ? 1 : 0);
        return Object.assign({axis, colour: axis === "x" ? COLOURS.xCrossing : COLOURS.yCrossing},
                                                  meet(t, axis, at));
    });
    let face;
    if (t.side === 0) {
        const x = t.mapX + (t.stepX < 0 ? 1 : 0);
        face = {x1: x, y1: t.mapY, x2: x, y2: t.mapY + 1};
    } else {
        const y = t.mapY + (t.stepY < 0 ? 1 : 0);
        face = {x1: t.mapX, y1: y, x2: t.mapX + 1, y2: y};
    }
    const plane = {x1: t.posX + t.dirX - t.planeX, y1: t.posY + t.dirY - t.planeY,
                                  x2: t.posX + t.dirX + t.planeX, y2: t.posY + t.dirY + t.planeY};
    return {camera: {x: t.posX, y: t.posY}, cells, crossings, wall: {x: t.mapX, y: t.mapY},
                    face, plane};
}

// Draws drawing d on context at unit pixels per cell, its march up to step upTo (all of it
// by default): the camera plane, the cells visited so far, the ray to the last crossing so
// far, the crossings as dots in their axis's colour, and the wall and its face once the
// march has reached them.
export function drawMarch(context, d, unit, upTo = d.cells.length) {
    const shown = Math.max(0, Math.min(upTo, d.cells.length));
    const line = (x1, y1, x2, y2, colour, width) => {
        context.strokeStyle = colour;
        context.lineWidth = width;
        context.beginPath();
        context.moveTo(x1 * unit, y1 * unit);
        context.lineTo(x2 * unit, y2 * unit);
        context.stroke();
    };
    const thin = Math.max(1, unit / 4);
    // The plane under the cells, which it often crosses near the camera.
    line(d.plane.x1, d.plane.y1, d.plane.x2, d.plane.y2, COLOURS.plane, thin);
    for (let i = 0; i < shown; ++i) {
        const c = d.cells[i];
        context.fillStyle = c.colour;
        context.fillRect(c.x * unit, c.y * unit, unit, unit);
    }
    if (shown === d.cells.length && shown > 0) {
        context.strokeStyle = COLOURS.wall;
        context.lineWidth = thin;
        context.strokeRect(d.wall.x * unit, d.wall.y * unit, unit, unit);
        line(d.face.x1, d.face.y1, d.face.x2, d.face.y2, COLOURS.wall, Math.max(2, unit / 2));
    }
    if (shown > 0) {
        const end = d.crossings[shown - 1];
        line(d.camera.x, d.camera.y, end.x, end.y, COLOURS.ray, Math.max(1, unit / 6));
    }
    for (let i = 0; i < shown; ++i) {
        const p = d.crossings[i];
        context.fillStyle = p.colour;
        context.beginPath();
        context.arc(p.x * unit, p.y * unit, Math.max(1.5, unit / 3), 0, 2 * Math.PI);
        context.fill();
    }
}

// The square of cells, one cell of margin around the camera and every visited cell, that the
// close-up shows: its first cell and its side in cells.
export function zoomBox(d) {
    const xs = [Math.floor(d.camera.x), ...d.cells.map((c) => c.x)];
    const ys = [Math.floor(d.camera.y), ...d.cells.map((c) => c.y)];
    const x0 = Math.min(...xs) - 1, y0 = Math.min(...ys) - 1;
    const side = Math.max(Math.max(...xs) - x0, Math.max(...ys) - y0) + 2;
    return {x0, y0, side};
}

// The close-up of the march on context, size pixels square: the cells of zoomBox(d), walls
// in grey, the grid's lines, over them drawMarch's drawing up to step upTo, and the camera
// as a white dot. cells: the grid's characters, [x][y] at x * 66 + y.
export function drawZoom(context, d, cells, size, upTo = d.cells.length) {
    const {x0, y0, side} = zoomBox(d);
    const unit = size / side;
    context.fillStyle = "#181818";
    context.fillRect(0, 0, size, size);
    context.save();
    context.translate(-x0 * unit, -y0 * unit);
    context.fillStyle = "#505050";
    for (let x = Math.max(0, x0); x < Math.min(66, x0 + side); ++x) {
        for (let y = Math.max(0, y0); y < Math.min(66, y0 + side); ++y) {
            const code = cells[x * 66 + y];
            if (code >= 65 && code <= 91) context.fillRect(x * unit, y * unit, unit, unit);
        }
    }
    context.strokeStyle = "#383838";
    context.lineWidth = 1;
    context.beginPath();
    for (let i = 0; i <= side; ++i) {
        context.moveTo((x0 + i) * unit, y0 * unit);
        context.lineTo((x0 + i) * unit, (y0 + side) * unit);
        context.moveTo(x0 * unit, (y0 + i) * unit);
        context.lineTo((x0 + side) * unit, (y0 + i) * unit);
    }
    context.stroke();
    drawMarch(context, d, unit, upTo);
    context.fillStyle = COLOURS.ray;
    context.beginPath();
    context.arc(d.camera.x * unit, d.camera.y * unit, Math.max(2, unit / 4), 0, 2 * Math.PI);
    context.fill();
    context.restore();
}
