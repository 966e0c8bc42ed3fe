// The panel's words for a column's trace: floats as the shortest decimal that reads back as
// the same single, the rules that change with the ray (its steps, a replaced zero, the
// clamp, the mirror, the void block), and the march's table.
import {test} from "node:test";
import assert from "node:assert/strict";

import {cellName, explain, formatFloat, marchRows} from "../../web/explain.js";
import {parseLayout, readTrace} from "../../web/trace.js";
import {START_CENTRE, START_LEFT} from "./traces.js";

test("a float shows as the shortest decimal that reads back as the same single", () => {
    const cases = [
        [1.5, "1.5"],
        [Math.fround(0.8), "0.8"],
        [Math.fround(-8.12113285e-07), "-8.121133e-7"],
        [Math.fround(1540419.12), "1540419.1"],
        [Math.fround(0.00001), "0.00001"],
        [Math.fround(1.00169575), "1.0016958"],
        [-0, "-0"],
        [0, "0"],
        [Math.fround(3.4028234663852886e38), "3.4028235e+38"],
        [Math.fround(1.401298464324817e-45), "1e-45"],
    ];
    for (const [single, text] of cases) {
        assert.equal(formatFloat(single), text, String(single));
        assert.equal(Math.fround(Number(text)), single);
    }
    // Nine significant digits at most, for singles of every magnitude.
    for (let bits = 0x00800000; bits < 0x7f800000; bits += 0x00f1e2d3) {
        const single = new Float32Array(new Uint32Array([bits]).buffer)[0];
        const text = formatFloat(single);
        assert.equal(Math.fround(Number(text)), single, text);
        const digits = text.replace(/e.*$/, "").replace(/[-.]/g, "").replace(/^0+|0+$/g, "");
        assert.ok(digits.length <= 9, text);
    }
});

test("cells are named by what they hold", () => {
    assert.equal(cellName(32), "open");
    assert.equal(cellName(91), "the void block [");
    assert.equal(cellName(75), "wall K (texture wK.bmp)");
});

function value(sections, title, name) {
    const section = sections.find((s) => s.title === title);
    return section.rows.find((r) => r.name === name);
}

test("the rules follow the ray: its steps, the hit, the void block's drawing", () => {
    const centre = explain(START_CENTRE);
    assert.equal(value(centre, "The column's ray", "cameraX").value, "-8.121133e-7");
    assert.match(value(centre, "The column's ray", "sideDistX").rule, /^\(mapX \+ 1 − posX\)/);
    assert.match(value(centre, "The column's ray", "sideDistY").rule, /^\(posY − mapY\)/);
    assert.doesNotMatch(value(centre, "The column's ray", "rayDirY").rule, /replaced/);
    assert.match(value(centre, "The hit", "hit").rule, /void block/);
    const perpDist = value(centre, "The hit", "perpDist").rule;
    assert.ok(perpDist.startsWith("(mapX − posX + (1 − stepX) / 2) / rayDirX = 1.5 / 1, "));
    assert.match(perpDist, /no clamp$/);
    assert.equal(value(centre, "The column's drawing", "depth").value, "150");
    assert.equal(value(centre, "The column's drawing", "rows").value,
                              "0 … 150 ceiling, 151 … 299 floor");
    assert.equal(value(centre, "The column's drawing", "lineH"), undefined);

    const left = explain(START_LEFT);
    const leftDist = value(left, "The hit", "perpDist").rule;
    assert.ok(leftDist.startsWith("(mapY − posY + (1 − stepY) / 2)"));
    assert.equal(value(left, "The hit", "side").rule, "1: the last step crossed a y grid line");
    assert.equal(value(left, "The column's drawing", "lineH").value, "480");
    assert.equal(value(left, "The column's drawing", "texPos").value, "23.950104");
    assert.match(value(left, "The column's drawing", "texPos").rule, /^−start × step/);
    assert.match(value(left, "The column's drawing", "texture").value, /^wA\.bmp, darkened copy$/);
    assert.match(value(left, "The column's drawing", "texX").rule, /not mirrored/);
    assert.equal(value(left, "The column's drawing", "rows").value, "0 … 299 wall");
});

test("a replaced zero, the clamp, a held and a mirrored texture column are said", () => {
    const t = Object.assign({}, START_LEFT, {
        zeroX: 1, clamped: 1, perpRaw: Math.fround(0.0002), perpDist: Math.fround(0.001),
        mirrored: 1, held: 1,
    });
    const sections = explain(t);
    const rule = (title, name) => value(sections, title, name).rule;
    assert.match(rule("The column's ray", "rayDirX"), /exactly 0, replaced by 0\.00001/);
    assert.match(rule("The hit", "perpDist"), /0\.0002, below 0\.001, so clamped/);
    assert.match(rule("The column's drawing", "texX"), /mirrored to W − texX − 1/);
    assert.match(rule("The column's drawing", "texX"), /held inside 0 … W − 1/);
});

test("the march's table: the comparison of each step, a tie going to y, the wall met", () => {
    const t = Object.assign({}, START_LEFT, {steps: [
        ...START_LEFT.steps.slice(0, 1),
        {side: 1, tie: 1, sideDistX: 2, sideDistY: 2, sideDist: 3.5, mapX: 2, mapY: 1, cell: 32},
        ...START_LEFT.steps.slice(1),
    ]});
    const rows = marchRows(t);
    assert.deepEqual(rows.map((r) => [r.crossed, r.cell, r.holds, r.hit]), [
        ["x", "2, 1", "open", false],
        ["y", "2, 1", "open", false],
        ["y", "2, 0", "wall A (texture wA.bmp)", true],
    ]);
    assert.equal(rows[0].compared, "sideDistX < sideDistY");
    assert.equal(rows[1].compared, "equal: a tie steps in y");
    assert.equal(rows[2].compared, "sideDistY < sideDistX");
    assert.equal(rows[0].sideDist, "sideDistX = 1.924011");
});

test("a trace is read from the viewer's words by the names it lists", () => {
    const layout = parseLayout("posX:0:f count:1:i hit:2:i steps:3:2", "side:0:i sideDist:1:f");
    const bytes = new ArrayBuffer(7 * 4);
    const ints = new Int32Array(bytes), floats = new Float32Array(bytes);
    floats[0] = 1.5;
    ints[1] = 2;
    ints[2] = 91;
    ints[3] = 0;
    floats[4] = 0.25;
    ints[5] = 1;
    floats[6] = Math.fround(0.1);
    assert.deepEqual(readTrace(layout, ints, floats, 0), {
        posX: 1.5, count: 2, hit: 91,
        steps: [{side: 0, sideDist: 0.25}, {side: 1, sideDist: Math.fround(0.1)}],
    });
});
