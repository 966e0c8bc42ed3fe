// The map's drawing of one ray from a fixed trace: which cells, in which order and colours,
// the crossings on the grid lines crossed in the two axes' colours, the wall's face, the
// camera plane, and the march played a step at a time.
import {test} from "node:test";
import assert from "node:assert/strict";

import {COLOURS, cellColour, drawMarch, marchDrawing, zoomBox} from "../../web/march.js";
import {START_LEFT} from "./traces.js";

// A 2D context that records what is drawn: filled rectangles, stroked lines and rectangles,
// and filled dots, each with its colour.
function recorder() {
    const drawn = [];
    let path = [];
    const context = {
        fillStyle: "", strokeStyle: "", lineWidth: 1,
        fillRect(x, y, w, h) { drawn.push({fill: this.fillStyle, rect: [x, y, w, h]}); },
        strokeRect(x, y, w, h) { drawn.push({outline: this.strokeStyle, rect: [x, y, w, h]}); },
        beginPath() { path = []; },
        moveTo(x, y) { path.push([x, y]); },
        lineTo(x, y) { path.push([x, y]); },
        arc(x, y) { path.push([x, y]); },
        stroke() { drawn.push({line: this.strokeStyle, points: path}); },
        fill() { drawn.push({dot: this.fillStyle, at: path[0]}); },
    };
    return {context, drawn};
}

const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-9);

test("the ray's cells in order, its crossings on the lines crossed, the face and the plane", () => {
    const d = marchDrawing(START_LEFT);
    // From the camera's cell [1][1] east across x = 2 into [2][1], then north across y = 1
    // into the wall A at [2][0], struck on its south face.
    assert.deepEqual(d.cells.map((c) => [c.x, c.y, c.order]), [[2, 1, 1], [2, 0, 2]]);
    assert.deepEqual(d.crossings.map((p) => [p.axis, p.colour]),
                                      [["x", COLOURS.xCrossing], ["y", COLOURS.yCrossing]]);
    const slope = START_LEFT.rayDirY / START_LEFT.rayDirX;
    assert.ok(close([d.crossings[0].x, d.crossings[0].y], [2, 1.5 + 0.5 * slope]));
    assert.ok(close([d.crossings[1].x, d.crossings[1].y], [1.5 - 0.5 / slope, 1]));
    assert.deepEqual(d.wall, {x: 2, y: 0});
    assert.deepEqual(d.face, {x1: 2, y1: 1, x2: 3, y2: 1});
    // Camera + direction ∓ plane: the screen's line one cell ahead.
    assert.ok(close([d.plane.x1, d.plane.y1, d.plane.x2, d.plane.y2],
                                    [2.5, 1.5 - START_LEFT.planeY, 2.5, 1.5 + START_LEFT.planeY]));
});

test("drawn at 4 pixels a cell: cells filled in order, dots in the axes' colours", () => {
    const d = marchDrawing(START_LEFT);
    const {context, drawn} = recorder();
    drawMarch(context, d, 4);
    const fills = drawn.filter((x) => x.fill !== undefined);
    assert.deepEqual(fills, [
        {fill: cellColour(1, 2), rect: [8, 4, 4, 4]},
        {fill: cellColour(2, 2), rect: [8, 0, 4, 4]},
    ]);
    assert.notEqual(cellColour(1, 2), cellColour(2, 2));
    assert.deepEqual(drawn.filter((x) => x.dot !== undefined).map((x) => x.dot),
                                      [COLOURS.xCrossing, COLOURS.yCrossing]);
    assert.deepEqual(drawn.filter((x) => x.outline !== undefined),
                                      [{outline: COLOURS.wall, rect: [8, 0, 4, 4]}]);
    const face = drawn.find((x) => x.line === COLOURS.wall);
    assert.deepEqual(face.points, [[8, 4], [12, 4]]);
    const ray = drawn.find((x) => x.line === COLOURS.ray);
    assert.ok(close(ray.points.flat(), [6, 6, 4 * d.crossings[1].x, 4]));
});

test("played a step at a time: the march so far, the wall only once it is reached", () => {
    const d = marchDrawing(START_LEFT);
    const {context, drawn} = recorder();
    drawMarch(context, d, 4, 1);
    assert.equal(drawn.filter((x) => x.fill !== undefined).length, 1);
    assert.deepEqual(drawn.filter((x) => x.dot !== undefined).map((x) => x.dot),
                                      [COLOURS.xCrossing]);
    assert.equal(drawn.find((x) => x.outline !== undefined), undefined);
    const ray = drawn.find((x) => x.line === COLOURS.ray);
    assert.ok(close(ray.points.flat(), [6, 6, 8, 4 * d.crossings[0].y]));
});

test("the close-up frames the camera and the visited cells with a cell to spare", () => {
    const d = marchDrawing(START_LEFT);
    // Camera cell [1][1], visited [2][1] and [2][0]: x 1 ... 2 and y 0 ... 1, plus margins.
    assert.deepEqual(zoomBox(d), {x0: 0, y0: -1, side: 4});
    const long = marchDrawing(Object.assign({}, START_LEFT, {
        steps: Array.from({length: 9}, (_, i) => ({side: 0, mapX: 2 + i, mapY: 1, cell: 32})),
    }));
    assert.deepEqual(zoomBox(long), {x0: 0, y0: 0, side: 12});
});
