// The browser test's checks of the explanation of one column: a click selects the column
// under it at two scales, the panel's figures are the desktop's trace of that column (the
// void block at the start, a long march out of the enclosure), the map shows the ray's
// cells and crossings, the frame stays the desktop's with a column selected, the pause
// holds the frame and the status line, an arrow pressed while paused draws exactly the
// desktop's next frame, the march's playback reaches the hit, and Escape still ends the run
// with the picture and the panel kept.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { explain, marchRows } from "../../web/explain.js";
import { marchDrawing } from "../../web/march.js";
import { installClock, runEnded } from "./in_page.js";
import { windowSize } from "./layout.js";
import { compareFrame, PAGE_STEPS, STEPS } from "./walk.js";

// The start's columns: the void block straight ahead, and one whose ray meets the border.
const START_COLUMNS = [200, 57];
// After the key walk, looking out of the enclosure's open side: the longest march.
const WALK_COLUMN = 0;

// Runs frameDump with --trace for columns at the first frame and after each step; returns
// per frame its RGB pixels and a Map of column to trace as the page reads it (steps in an
// array), each value rounded to the single it was printed from.
export function desktopTraces(t, columns, steps) {
  const paths = [0, ...steps.keys()].map((_, i) => path.join(t.work, `trace-${t.name}-${i}.ppm`));
  const args = columns.flatMap((c) => ["--trace", String(c)]);
  args.push(t.sourceDir, paths[0]);
  steps.forEach(([key, frames], i) => args.push(`${key}:${frames}`, paths[i + 1]));
  const stdout = execFileSync(t.frameDump, args, {
    encoding: "utf8",
    env: { ...process.env, SDL_VIDEODRIVER: "dummy" },
    stdio: ["ignore", "pipe", "pipe"],
    maxBuffer: 64 << 20,
  });
  const traces = new Map(paths.map((p) => [p, new Map()]));
  const fields = (words) => Object.fromEntries(words.map((w) => w.split("=")).map(([k, v]) => [k, Math.fround(Number(v))]));
  for (const line of stdout.split("\n")) {
    const words = line.split(" ");
    if (words[0] === "trace") {
      traces.get(words[1]).set(Number(words[2]), { ...fields(words.slice(3)), steps: [] });
    } else if (words[0] === "march") {
      traces.get(words[1]).get(Number(words[2])).steps.push(fields(words.slice(4)));
    }
  }
  return paths.map((p) => {
    const file = fs.readFileSync(p);
    return { rgb: file.subarray(file.length - 400 * 300 * 3), traces: traces.get(p) };
  });
}

// Clicks the picture in column c, at a whole CSS pixel inside it.
async function clickColumn(t, c) {
  const box = await (await t.page.$("#screen")).boundingBox();
  const inside = (x) => Math.floor(((x - box.x) / box.width) * 400) === c;
  const middle = Math.round(box.x + ((c + 0.5) * box.width) / 400);
  const x = [middle, middle - 1, middle + 1].find(inside) ?? middle;
  await t.page.mouse.click(x, Math.round(box.y + box.height / 3));
}

// What the panel shows: each table's caption and its rows' cells as text; and the marker.
function panelShown() {
  const tables = Array.from(document.querySelectorAll("#explain-panel table"), (table) => ({
    caption: table.caption.textContent,
    rows: Array.from(table.rows, (tr) => ({ cells: Array.from(tr.cells, (c) => c.textContent), now: tr.classList.contains("now"), hit: tr.classList.contains("hit") })),
  }));
  const marker = document.getElementById("column-marker");
  return { line: document.querySelector("#explain-panel p").textContent, tables, marker: marker.hidden ? null : marker.style.left };
}

// The panel against the desktop's trace of column c: the line naming it, every figure with
// its rule, and the march's table row by row.
async function comparePanel(t, name, c, trace) {
  const shown = await t.page.evaluate(panelShown);
  if (!shown.line.startsWith(`Column ${c} `)) {
    t.problem(`${name}: the panel says "${shown.line}", not column ${c}`);
    return;
  }
  if (shown.marker !== `${c / 4}%`) t.problem(`${name}: the marker stands at ${shown.marker}, not column ${c}`);
  const differ = [];
  for (const section of explain(trace)) {
    const table = shown.tables.find((x) => x.caption === section.title);
    for (const row of section.rows) {
      const got = table?.rows.find((r) => r.cells[0] === row.name)?.cells;
      if (got?.[1] !== row.value || got?.[2] !== row.rule) {
        differ.push(`${row.name} shows ${JSON.stringify(got?.slice(1))}, not ${JSON.stringify([row.value, row.rule])}`);
      }
    }
  }
  const march = shown.tables.find((x) => x.caption.startsWith("The march"));
  const rows = marchRows(trace);
  const marched = march?.rows.slice(1) ?? [];
  if (marched.length !== rows.length) differ.push(`the march has ${marched.length} rows, not ${rows.length}`);
  rows.forEach((r, i) => {
    const want = [String(r.step), r.compared, r.crossed, r.sideDist, r.cell];
    const got = marched[i]?.cells.slice(0, 5);
    if (JSON.stringify(got) !== JSON.stringify(want)) differ.push(`march row ${i + 1} shows ${JSON.stringify(got)}, not ${JSON.stringify(want)}`);
    if (marched[i] && marched[i].hit !== r.hit) differ.push(`march row ${i + 1} is ${r.hit ? "not " : ""}marked as the hit`);
  });
  if (differ.length > 0) {
    t.problem(`${name}: the panel of column ${c} differs from the desktop's trace: ${differ.slice(0, 5).join("; ")}`);
  } else {
    t.log(`${name}: the panel shows the desktop's trace of column ${c}, ${rows.length} steps, every figure and rule`);
  }
}

// The map's overlay against the trace: each visited cell shows its green, each crossing
// its axis's colour where the ray crossed the grid line.
async function compareMap(t, name, trace) {
  const map = await t.page.evaluate(() => {
    const canvas = document.getElementById("raymap-march");
    const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    return { width: canvas.width, data: Array.from(data) };
  });
  const unit = map.width / 66;
  const near = (x, y, reach, test) => {
    for (let v = Math.floor(y * unit - reach); v <= y * unit + reach; ++v) {
      for (let u = Math.floor(x * unit - reach); u <= x * unit + reach; ++u) {
        const i = 4 * (v * map.width + u);
        if (u >= 0 && v >= 0 && u < map.width && v < map.width && test(map.data[i], map.data[i + 1], map.data[i + 2])) return true;
      }
    }
    return false;
  };
  const green = (r, g, b) => g > r + 40 && g > b + 40;
  const orange = (r, g, b) => r > 200 && g > 110 && g < 190 && b < 90;
  const cyan = (r, g, b) => b > 200 && g > 160 && r < 120;
  const d = marchDrawing(trace);
  const missing = [];
  d.cells.slice(0, -1).forEach((cell) => {
    if (!near(cell.x + 0.5, cell.y + 0.5, unit / 2 - 0.5, green)) missing.push(`cell ${cell.x}, ${cell.y} is not green`);
  });
  // A crossing's dot may be covered by a later one of the other axis drawn within its reach.
  const dot = Math.max(1.5, unit / 3);
  const covered = (p, i) =>
    d.crossings.slice(i + 1).some((q) => q.axis !== p.axis && Math.hypot(q.x - p.x, q.y - p.y) * unit < 2 * dot + 1);
  let checked = 0;
  d.crossings.forEach((p, i) => {
    if (covered(p, i)) return;
    checked += 1;
    if (!near(p.x, p.y, 1, p.axis === "x" ? orange : cyan)) missing.push(`crossing ${i + 1} (${p.axis}) is not ${p.axis === "x" ? "orange" : "cyan"}`);
  });
  if (missing.length > 0) t.problem(`${name}: the map ${missing.slice(0, 4).join("; ")}`);
  else t.log(`${name}: the map shows the ray's ${d.cells.length} cells and ${checked} uncovered crossings in their axes' colours`);
}

// The canvas's pixels as base64.
function screenShot() {
  const canvas = document.getElementById("screen");
  const data = canvas.getContext("2d").getImageData(0, 0, 400, 300).data;
  let text = "";
  for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
  return btoa(text);
}

// On a new run: selection at two scales, the panel and map at the start, the pause, a
// step by the right arrow, the playback, Escape while paused.
async function startChecks(t) {
  const [start, turned] = desktopTraces(t, START_COLUMNS, [["right", 1]]);
  await t.page.evaluate(installClock);
  const scales = [
    [1000, 1000, "twice"],
    [700, 1000, "once"],
  ];
  for (const [i, c] of START_COLUMNS.entries()) {
    const [width, height, scale] = scales[i];
    await windowSize(t, width, height, 1, false);
    await clickColumn(t, c);
    await t.page.evaluate(() => window.gcClock.frames(2));
    await comparePanel(t, `at the start, the picture drawn ${scale}`, c, start.traces.get(c));
    await compareMap(t, `at the start, column ${c}`, start.traces.get(c));
    compareFrame(t, `at the start with column ${c} selected`, await t.page.evaluate(screenShot), start.rgb);
  }
  const c = START_COLUMNS[1];
  await t.page.evaluate(() => window.gcClock.frames(30));
  const times = (await t.page.evaluate(() => window.gridcasterExplain.frameMs)).toSorted((a, b) => a - b);
  t.log(
    `with a column selected the page's work per frame: median ${times[times.length >> 1].toFixed(2)} ms, ` +
      `at most ${times.at(-1).toFixed(2)} ms over ${times.length} frames (goal under 2 ms)`,
  );

  // Paused: no frame and no new status line for a while.
  await t.page.keyboard.press("p");
  const held = await t.page.evaluate(async () => {
    const status = document.getElementById("status");
    await new Promise((resolve) => setTimeout(resolve, 100));
    const before = { frames: window.gcClock.times.length, status: status.textContent, shot: window.gcClock.shot() };
    await new Promise((resolve) => setTimeout(resolve, 800));
    return {
      frames: window.gcClock.times.length - before.frames,
      status: status.textContent === before.status,
      same: window.gcClock.same(before.shot, window.gcClock.shot()),
      pressed: document.getElementById("pause").getAttribute("aria-pressed"),
    };
  });
  if (held.frames !== 0 || !held.status || !held.same || held.pressed !== "true") {
    t.problem(`paused, the page drew ${held.frames} frames, kept the status line: ${held.status}, the picture: ${held.same}, the button pressed: ${held.pressed}`);
  } else {
    t.log("paused, no frame is drawn for 0.8 s and the picture and the status line stay");
  }

  // A press of the right arrow while paused: exactly one frame, the desktop's after one turn.
  const stepped = await t.page.evaluate(async () => {
    const frames = window.gcClock.times.length;
    const pressedAt = performance.now();
    const next = window.gcClock.frames(1);
    window.gcClock.key("keydown", 39, "ArrowRight");
    window.gcClock.key("keyup", 39, "ArrowRight");
    await next;
    await new Promise((resolve) => setTimeout(resolve, 600));
    return { frames: window.gcClock.times.length - frames, status: document.getElementById("status").textContent, pressedAt };
  });
  if (stepped.frames !== 1) t.problem(`a press of the right arrow while paused drew ${stepped.frames} frames, not one`);
  compareFrame(t, "after the right arrow pressed while paused", await t.page.evaluate(screenShot), turned.rgb);
  const waited = Number(stepped.status.split(" ")[0]);
  if (!(waited >= 900)) t.problem(`the status line after the pause reads "${stepped.status}", not the second or more the frame waited`);
  else t.log(`the frame after the pause shows the time it waited: "${stepped.status}"`);
  await comparePanel(t, "after the step", c, turned.traces.get(c));

  // The on-screen left arrow while paused turns back: the start's frame; then Step draws one
  // frame with no key held, the same picture.
  const back = await t.page.evaluate(async () => {
    const next = window.gcClock.frames(1);
    window.gcClock.button("pointerdown", "left");
    window.gcClock.button("pointerup", "left");
    await next;
    await new Promise((resolve) => setTimeout(resolve, 300));
    const frames = window.gcClock.times.length;
    const shot = window.gcClock.shot();
    const stepped = window.gcClock.frames(1);
    document.getElementById("step").click();
    await stepped;
    await new Promise((resolve) => setTimeout(resolve, 300));
    return { frames: window.gcClock.times.length - frames, same: window.gcClock.same(shot, window.gcClock.shot()) };
  });
  compareFrame(t, "after the on-screen left arrow pressed while paused", await t.page.evaluate(screenShot), start.rgb);
  if (back.frames !== 1 || !back.same) t.problem(`Step drew ${back.frames} frames, the picture kept: ${back.same}`);
  else t.log("Step draws one frame with no key held, the picture kept");
  // Back to the turned frame, whose panel and march the rest reads.
  await t.page.evaluate(async () => {
    const next = window.gcClock.frames(1);
    window.gcClock.key("keydown", 39, "ArrowRight");
    window.gcClock.key("keyup", 39, "ArrowRight");
    await next;
    await new Promise((resolve) => setTimeout(resolve, 300));
  });

  // The march played on the map a grid line at a time until its row of the hit.
  await t.page.keyboard.press("m");
  const played = await t.page.evaluate(async () => {
    const seen = [];
    for (let i = 0; i < 40; ++i) {
      const rows = Array.from(document.querySelectorAll("#explain-panel table.march tr"));
      const now = rows.findIndex((tr) => tr.classList.contains("now"));
      if (seen.at(-1) !== now) seen.push(now);
      if (now >= 0 && rows[now].classList.contains("hit")) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    return seen;
  });
  const count = turned.traces.get(c).steps.length;
  const want = Array.from({ length: count }, (_, i) => i + 1);
  if (JSON.stringify(played) !== JSON.stringify(want)) t.problem(`the playback marked the march's rows ${played}, not ${want}`);
  else t.log(`the playback marks the march's ${count} rows in turn up to the hit`);

  // With reduced motion asked for, the playback shows the whole march at once.
  let emulated = true;
  try {
    await t.page.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "reduce" }]);
  } catch (error) {
    emulated = false;
    t.log(`reduced motion not checked: this browser's driver cannot ask for it (${error.message})`);
  }
  if (emulated) {
    await t.page.keyboard.press("m");
    const at = await t.page.evaluate(() => {
      const rows = Array.from(document.querySelectorAll("#explain-panel table.march tr"));
      return rows.findIndex((tr) => tr.classList.contains("now"));
    });
    if (at !== count) t.problem(`with reduced motion the playback marked row ${at} at once, not the hit's ${count}`);
    else t.log("with reduced motion the playback shows the whole march at once");
    await t.page.emulateMediaFeatures([]);
  }

  // Escape while paused ends the run; the picture and the panel stay.
  await t.page.evaluate(() => {
    window.gcClock.key("keydown", 27, "Escape");
    window.gcClock.key("keyup", 27, "Escape");
  });
  const { state } = await t.page.evaluate(runEnded);
  if (!state.includes("The run has ended (Escape)")) t.problem(`Escape while paused left the page saying: ${state}`);
  compareFrame(t, "after the run ended", await t.page.evaluate(screenShot), turned.rgb);
  await comparePanel(t, "after the run ended", c, turned.traces.get(c));
}

// On a new run: the key walk into the enclosure, then the longest march of the frame.
async function walkChecks(t) {
  const frames = desktopTraces(t, [WALK_COLUMN], STEPS);
  await t.page.evaluate((steps) => window.gcPlay(steps, "keys", false), PAGE_STEPS);
  await t.page.evaluate(installClock);
  await t.page.evaluate(() => window.gcClock.frames(3));
  await clickColumn(t, WALK_COLUMN);
  await t.page.evaluate(() => window.gcClock.frames(2));
  const trace = frames.at(-1).traces.get(WALK_COLUMN);
  await comparePanel(t, "after the key walk", WALK_COLUMN, trace);
  await compareMap(t, "after the key walk", trace);
}

export async function explainChecks(t) {
  await t.openPage();
  await startChecks(t);
  await t.openPage();
  await walkChecks(t);
}
