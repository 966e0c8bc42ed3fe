// `make bench-web`: the web frame step in node, with WebAssembly SIMD and without, against a
// fill of the frame's buffers timed in the same run. Lines of at most 100 characters.
"use strict";
// Usage: node bench/web_bench.js BUILD-WEB [ROUNDS]
//
// Loads BUILD-WEB/gridcaster_webbench_simd.js and _scalar.js (the web preset's two builds of
// bench/web_bench.cpp) side by side and checks that both draw the frames of the reference
// renderer compiled into each. Then runs them in turn, pose by pose, round after round, the
// order swapping every round. A round is 72 frames (a full turn where the pose turns), each
// timed against the fill just before it. Prints per pose the medians of both builds, their
// ratios to the fill and the SIMD build's time over the scalar one's.

const fs = require("fs");
const os = require("os");
const path = require("path");

const FRAMES = 72;
const WARMUP = 5;
const BUILDS = [["SIMD", "gridcaster_webbench_simd"], ["scalar", "gridcaster_webbench_scalar"]];

function fail(message) {
  console.error("web bench: " + message);
  process.exit(1);
}

// The build's factory, given its .wasm's bytes: this Emscripten's loader would otherwise
// fetch the file by its path, which node's fetch refuses.
async function load(dir, name) {
  const script = path.resolve(dir, name + ".js");
  const wasm = path.resolve(dir, name + ".wasm");
  if (!fs.existsSync(script) || !fs.existsSync(wasm)) {
    fail(`${script} or its .wasm is missing: run make bench-web`);
  }
  try {
    return await require(script)({ wasmBinary: fs.readFileSync(wasm) });
  } catch (e) {
    fail(`cannot start ${name} in node ${process.version}: ${e.message || e}` +
         " (WebAssembly SIMD needs node 16.4 or later)");
  }
}

function figure(v) {
  return v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2);
}

async function main() {
  const args = process.argv.slice(2);
  const rounds = args.length > 1 ? Number(args[1]) : 30;
  if (args.length < 1 || args.length > 2 || !Number.isInteger(rounds) || rounds < 1) {
    console.error("usage: node bench/web_bench.js BUILD-WEB [ROUNDS]  (ROUNDS: 1 or more)");
    process.exit(2);
  }
  const modules = [];
  for (const [, name] of BUILDS) modules.push(await load(args[0], name));
  const poses = modules[0]._WEB_NPOSES();
  const names = [];
  for (let p = 0; p < poses; ++p) names.push(modules[0].UTF8ToString(modules[0]._WEB_POSENAME(p)));

  // The processor's model name may be long: the line is cut at 100 characters.
  const cpu = os.cpus()[0];
  const where = `node ${process.version} (V8 ${process.versions.v8}) on ` +
                (cpu ? cpu.model.trim() : "a processor node cannot name");
  console.log(("web bench: " + where).slice(0, 100));
  for (let p = 0; p < poses; ++p) {
    const hashes = [];
    for (const m of modules) {
      hashes.push(m._WEB_CHECK(p, FRAMES, 0) >>> 0, m._WEB_CHECK(p, FRAMES, 1) >>> 0);
    }
    if (hashes.some((h) => h !== hashes[0])) {
      fail(`at ${names[p]} the frames differ (hashes of SIMD's frames, its reference's, ` +
           "the scalar build's, its reference's: " +
           hashes.map((h) => h.toString(16)).join(", ") + ")");
    }
  }
  console.log("web bench: both builds draw the reference's pixels, depths and largest distance " +
              `in ${poses * FRAMES} frames`);

  for (let r = -WARMUP; r < rounds; ++r) {
    if (r === 0) modules.forEach((m) => m._WEB_CLEAR());
    for (let p = 0; p < poses; ++p) {
      for (let i = 0; i < modules.length; ++i) {
        modules[(i + r + WARMUP) % modules.length]._WEB_ROUND(p, FRAMES);
      }
    }
  }
  console.log(`web bench: ${rounds} rounds of ${FRAMES} frames per pose and build, ` +
              "interleaved; medians in microseconds");
  const row = (cells) => cells[0].padEnd(11) + cells.slice(1).map((c, i) =>
    c.padStart([10, 7, 7, 14, 7, 7, 15][i])).join("");
  console.log(row(["pose", "SIMD frame", "fill", "ratio", "scalar frame", "fill", "ratio",
                   "SIMD / scalar"]));
  for (let p = 0; p < poses; ++p) {
    const cells = [names[p]];
    const frames = [];
    for (const m of modules) {
      const frame = m._WEB_FRAMEUS(p), fill = m._WEB_FILLUS(p);
      frames.push(frame);
      cells.push(figure(frame), figure(fill), figure(frame / fill));
    }
    cells.push(figure(frames[0] / frames[1]));
    console.log(row(cells));
  }
}

main();
