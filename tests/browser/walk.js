// The browser test's key walks: the page's canvas against the desktop's frames pixel for
// pixel, the rays and camera the page's map kept and the map's own pixels where they end,
// by the keyboard and by the on-screen keys, with the map shown and hidden.
import fs from "node:fs";
import path from "node:path";

import {asFloats, HEIGHT, WIDTH} from "./desktop.js";
import {runEnded} from "./in_page.js";

// (key, frames held): the desktop tool's names; and the browser's key codes.
export const STEPS = [
    ["right", 9],
    ["up", 150],
    ["left", 63],
];
const KEYCODES = {
    right: [39, "ArrowRight"],
    left: [37, "ArrowLeft"],
    up: [38, "ArrowUp"],
    down: [40, "ArrowDown"]
};
export const PAGE_STEPS = STEPS.map(([key, frames]) => [...KEYCODES[key], frames]);
export const STEP_NAMES =
    ["first frame", ...STEPS.map(([key, frames]) => `after ${key} held ${frames} frames`)];

// The map's grid is 66 cells a side.
const CELLS = 66;

// Plays steps on the page (gcPlay) and returns what it kept of each frame.
export function play(t, steps, via) {
    return t.page.evaluate((s, v) => window.gcPlay(s, v), steps, via ?? "keys");
}

// The canvas's RGBA pixels (base64) against the desktop's RGB frame; a differing one is
// written to the work folder as a PPM.
export function compareFrame(t, name, screen, rgb) {
    const rgba = Buffer.from(screen, "base64");
    const got = Buffer.alloc(WIDTH * HEIGHT * 3);
    let differ = 0;
    for (let p = 0; p < WIDTH * HEIGHT; ++p) {
        let same = true;
        for (let k = 0; k < 3; ++k) {
            got[3 * p + k] = rgba[4 * p + k];
            same &&= got[3 * p + k] === rgb[3 * p + k];
        }
        if (!same) differ += 1;
    }
    if (differ > 0) {
        const file = path.join(t.work, `${t.name}-${name.replaceAll(" ", "-")}.ppm`);
        fs.writeFileSync(file, Buffer.concat([Buffer.from(`P6\n${WIDTH} ${HEIGHT}\n255\n`), got]));
        t.problem(`${name}: ${differ} of ${WIDTH * HEIGHT} pixels differ ` +
                  `(the browser's canvas: ${file})`);
    } else {
        t.log(`${name}: the canvas equals the desktop frame in all ${WIDTH * HEIGHT} pixels`);
    }
}

// The end points and camera the page's map kept at a frame against the desktop's.
function compareKept(t, name, shot, frame) {
    if (shot.rays === null || shot.camera === null) {
        t.problem(`${name}: the map had drawn no rays`);
        return;
    }
    const drawn = asFloats(shot.rays);
    const want = frame.rays;
    const columns = want.length / 2;
    if (drawn.length !== want.length) {
        t.problem(`${name}: the map kept ${drawn.length} ray coordinates, not ${want.length}`);
        return;
    }
    const differ = [];
    for (let c = 0; c < columns; ++c) {
        if (drawn[2 * c] !== want[2 * c] || drawn[2 * c + 1] !== want[2 * c + 1]) differ.push(c);
    }
    if (differ.length > 0) {
        const c = differ[0];
        const at = (xy) => `(${xy[2 * c]}, ${xy[2 * c + 1]})`;
        t.problem(`${name}: ${differ.length} of the map's ${columns} rays end elsewhere than ` +
                  `the desktop's, the first in column ${c} at ${at(drawn)}, not ${at(want)}`);
        return;
    }
    const camera = asFloats(shot.camera);
    if (camera.some((v, i) => v !== frame.camera[i])) {
        t.problem(`${name}: the map kept the camera (${camera.join(", ")}), ` +
                  `not the desktop's (${frame.camera.join(", ")})`);
        return;
    }
    t.log(`${name}: the map kept the desktop's ${columns} ray ends and its camera`);
}

// The map's pixels as drawn: at point (x, y) in cells, the most of a colour measure over the
// device pixel there and its eight neighbours (a line one pixel wide, smoothed, may cover
// the pixel at a point next to it more than the pixel at the point).
function mapReader(map) {
    const rgba = Buffer.from(map.base64, "base64");
    const unit = map.width / CELLS;
    return (x, y, measure) => {
        const px = Math.floor(x * unit);
        const py = Math.floor(y * unit);
        let most = -Infinity;
        for (let dy = -1; dy <= 1; ++dy) {
            for (let dx = -1; dx <= 1; ++dx) {
                const u = px + dx;
                const v = py + dy;
                if (u < 0 || v < 0 || u >= map.width || v >= map.height) continue;
                const i = 4 * (v * map.width + u);
                most = Math.max(most, measure(rgba[i], rgba[i + 1], rgba[i + 2]));
            }
        }
        return most;
    };
}

// The rays are drawn in translucent yellow over the floor's grey: blue falls below red.
const yellowness = (r, g, b) => Math.min(r, g) - b;
// The heading's white line, smoothed over a yellow ray, stays light and nearly grey.
const whiteness = (r, g, b) =>
    (Math.max(r, g, b) - Math.min(r, g, b) <= 48 ? Math.min(r, g, b) : 0);
const YELLOW = 24;
const WHITE = 160;

// The map's pixels against the desktop's rays and camera: just short of where each ray
// ends (on the floor in front of its wall) the map shows a ray, along the camera's heading
// the heading's white line, and behind the camera no such line.
function compareDrawn(t, name, shot, frame) {
    if (shot.map === null) {
        t.problem(`${name}: the map was not drawn`);
        return;
    }
    const at = mapReader(shot.map);
    const [cx, cy, hx, hy] = frame.camera;
    const unrayed = [];
    for (let c = 0; c < frame.rays.length / 2; ++c) {
        const ex = frame.rays[2 * c];
        const ey = frame.rays[2 * c + 1];
        const length = Math.hypot(ex - cx, ey - cy);
        // One device pixel back towards the camera.
        const back = Math.min(length, 1 / (shot.map.width / CELLS));
        const x = ex - ((ex - cx) / length) * back;
        const y = ey - ((ey - cy) / length) * back;
        if (length > 0 && at(x, y, yellowness) < YELLOW) unrayed.push(c);
    }
    if (unrayed.length > 0) {
        const c = unrayed[0];
        t.problem(
            `${name}: the map shows no ray where ${unrayed.length} of the desktop's rays end, ` +
                `the first column ${c} at (${frame.rays[2 * c]}, ${frame.rays[2 * c + 1]})`,
        );
    }
    const ahead = at(cx + 1.5 * hx, cy + 1.5 * hy, whiteness);
    const behind = at(cx - 1.5 * hx, cy - 1.5 * hy, whiteness);
    if (ahead < WHITE || behind >= WHITE) {
        t.problem(
            `${name}: the map's heading is not the desktop's (${hx}, ${hy}) from (${cx}, ${cy}): ` +
                `white ${ahead} ahead, ${behind} behind`,
        );
    }
    if (unrayed.length === 0 && ahead >= WHITE && behind < WHITE) {
        t.log(`${name}: the map shows each ray ending where the desktop's does, and its heading`);
    }
}

// The walk by the keyboard: each frame, the map's rays and camera, its pixels, the focus.
export async function keyWalk(t) {
    const played = await play(t, PAGE_STEPS);
    if (!played.focused) t.problem("the canvas does not have the keyboard focus");
    played.shots.forEach((shot, i) => {
        compareFrame(t, STEP_NAMES[i], shot.screen, t.desktop.frames[i].rgb);
        compareKept(t, STEP_NAMES[i], shot, t.desktop.frames[i]);
        compareDrawn(t, STEP_NAMES[i], shot, t.desktop.frames[i]);
    });
    const colours = await t.page.evaluate(() => window.gridcasterMap.colours);
    if (JSON.stringify(colours) !== JSON.stringify(t.averages)) {
        t.problem(`the map's wall colours ${colours} are not the textures' averages ${t.averages}`);
    } else {
        t.log("the map's 26 wall colours are the textures' averages");
    }
}

// On a new run: the walk by touches on the on-screen keys, Escape's too, gives the
// desktop's frames and ends the run.
export async function buttonWalk(t) {
    const played = await play(t, PAGE_STEPS, "buttons");
    played.shots.forEach((shot, i) => compareFrame(t, `by the buttons, ${STEP_NAMES[i]}`,
                                                   shot.screen, t.desktop.frames[i].rgb));
    const {state} = await t.page.evaluate(runEnded);
    if (!state.includes("The run has ended (Escape)"))
        t.problem(`after the on-screen Escape the page says: ${state}`);
}

// On a new run with the map hidden by its checkbox: the first step still gives the
// desktop's frames, and the map is out of sight.
export async function mapHidden(t) {
    const hidden = await t.page.evaluate(() => {
        document.getElementById("raymap-show").click();
        const map = document.getElementById("raymap-grid");
        return map.hidden && map.offsetHeight === 0;
    });
    if (!hidden) t.problem("the map is still shown after its checkbox was cleared");
    const played = await play(t, PAGE_STEPS.slice(0, 1));
    if (!played.focused)
        t.problem("with the map hidden, the canvas does not have the keyboard focus");
    played.shots.forEach(
        (shot, i) => compareFrame(t, `with the map hidden, ${STEP_NAMES[i]}`, shot.screen,
                                  t.desktop.frames[i].rgb),
    );
}

// After a run with every texture: the report lines folded under their count, no
// diagnostics, and the first status line shown while the second frame was drawn (it is
// written after the first frame's pause).
export function endedRun(t, ended) {
    if (!ended.state.includes("The run has ended (Escape)"))
        t.problem(`after Escape the page says: ${ended.state}`);
    t.log(`after Escape the page says: ${ended.state}`);
    const log = ended.log.split("\n").filter((line) => line !== "");
    if (log.join("\n") !== t.desktop.reports.join("\n")) {
        t.problem("the page's log differs from the desktop's report lines:\n  " +
                  log.slice(0, 40).join("\n  "));
    }
    const count = t.desktop.reports.length;
    t.log(`the log reads ${JSON.stringify(ended.summary)}, folded: ${ended.folded}`);
    if (ended.summary !== `${count} textures loaded` || !ended.folded) {
        const unfolded = ended.folded ? "" : ", unfolded";
        t.problem(`the log's summary reads ${JSON.stringify(ended.summary)}${unfolded}`);
    } else if (ended.diagnostics) {
        t.problem(`the page shows diagnostics: ${ended.diagnostics}`);
    }
    if (ended.statusFlips === null || ended.statusFlips > 2) {
        t.problem(`the first status line showed only after ${ended.statusFlips} frames`);
    }
}
