// `make bench-web`: the web frame step in node and in headless Chromium, with WebAssembly
// SIMD and without, against a fill of the frame's buffers timed in the same run.
// Usage: node bench/web_bench.js BUILD-WEB [ROUNDS]
//
// Loads BUILD-WEB/gridcaster_webbench_simd.js and _scalar.js (the web preset's two builds of
// bench/web_bench.cpp) side by side and checks that both draw the frames of the reference
// renderer compiled into each. Then runs them in turn, pose by pose, round after round, the
// order swapping every round. A round is 72 frames (a full turn where the pose turns), each
// timed against the fill just before it. Prints per pose the medians of both builds, their
// ratios to the fill and the SIMD build's time over the scalar one's; first in node, then
// the same in Debian's Chromium, headless, through puppeteer-core. Lines of at most 100
// characters.
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

import { findBrowser, launch } from "../tests/browser/browsers.js";

const FRAMES = 72;
const WARMUP = 5;
const BUILDS = ["gridcaster_webbench_simd", "gridcaster_webbench_scalar"];

function fail(message) {
  console.error("web bench: " + message);
  process.exit(1);
}

// The build's factory script and its .wasm's bytes.
function files(dir, name) {
  const script = path.resolve(dir, name + ".js");
  const wasm = path.resolve(dir, name + ".wasm");
  if (!fs.existsSync(script) || !fs.existsSync(wasm)) {
    fail(`${script} or its .wasm is missing: run make bench-web`);
  }
  return { script, source: fs.readFileSync(script, "utf8"), wasm: fs.readFileSync(wasm) };
}

// The build started in node. Its script is Emscripten's CommonJS factory, which this
// package's ES modules cannot require, so it runs as a function of module and require; the
// .wasm's bytes are given, as this Emscripten's loader would otherwise fetch the file by
// its path, which node's fetch refuses.
async function load(build, name) {
  const module = { exports: {} };
  try {
    new Function("module", "exports", "require", "__filename", "__dirname", build.source)(
      module, module.exports, createRequire(build.script), build.script,
      path.dirname(build.script));
    return await module.exports({ wasmBinary: build.wasm });
  } catch (e) {
    fail(`cannot start ${name} in node ${process.version}: ${e.message || e}` +
         " (WebAssembly SIMD needs node 16.4 or later)");
  }
}

// The check and the timed rounds over the two builds' modules, in node or in the page (so
// it uses nothing from outside itself): null and a description where the builds' frames
// differ from their references', else per pose its name and per build the median (or, with
// mean set, the mean) frame and fill in microseconds.
function measure(modules, rounds, frames, warmup, mean) {
  const poses = modules[0]._WEB_NPOSES();
  const names = [];
  for (let p = 0; p < poses; ++p) names.push(modules[0].UTF8ToString(modules[0]._WEB_POSENAME(p)));
  for (let p = 0; p < poses; ++p) {
    const hashes = [];
    for (const m of modules) {
      hashes.push(m._WEB_CHECK(p, frames, 0) >>> 0, m._WEB_CHECK(p, frames, 1) >>> 0);
    }
    if (hashes.some((h) => h !== hashes[0])) {
      return { fault: `at ${names[p]} the frames differ (hashes of SIMD's frames, its ` +
               "reference's, the scalar build's, its reference's: " +
               hashes.map((h) => h.toString(16)).join(", ") + ")" };
    }
  }
  for (let r = -warmup; r < rounds; ++r) {
    if (r === 0) modules.forEach((m) => m._WEB_CLEAR());
    for (let p = 0; p < poses; ++p) {
      for (let i = 0; i < modules.length; ++i) {
        modules[(i + r + warmup) % modules.length]._WEB_ROUND(p, frames);
      }
    }
  }
  return {
    checked: poses * frames,
    poses: names.map((name, p) => ({
      name,
      builds: modules.map((m) => ({ frame: m._WEB_FRAMEUS(p, mean), fill: m._WEB_FILLUS(p, mean) })),
    })),
  };
}

function figure(v) {
  return v >= 100 ? v.toFixed(0) : v >= 10 ? v.toFixed(1) : v.toFixed(2);
}

// The table of a run, after the line that says where it ran.
function report(where, result, rounds, stat) {
  console.log(("web bench: " + where).slice(0, 100));
  if (result.fault) fail(result.fault);
  console.log("web bench: both builds draw the reference's pixels, depths and largest distance " +
              `in ${result.checked} frames`);
  console.log(`web bench: ${rounds} rounds of ${FRAMES} frames per pose and build, ` +
              `interleaved; ${stat} in microseconds`);
  const row = (cells) => cells[0].padEnd(11) + cells.slice(1).map((c, i) =>
    c.padStart([10, 7, 7, 14, 7, 7, 15][i])).join("");
  console.log(row(["pose", "SIMD frame", "fill", "ratio", "scalar frame", "fill", "ratio",
                   "SIMD / scalar"]));
  for (const pose of result.poses) {
    const cells = [pose.name];
    for (const b of pose.builds) cells.push(figure(b.frame), figure(b.fill), figure(b.frame / b.fill));
    cells.push(figure(pose.builds[0].frame / pose.builds[1].frame));
    console.log(row(cells));
  }
}

// A page for the browser run, served from this process on a port of the loopback, with the
// headers that isolate it across origins: only such a page's clock has a resolution of a
// few microseconds (else 100), still too coarse for one fill, so the page's figures are
// means over all the frames. Resolves to the server once it listens.
function serve() {
  const server = http.createServer((request, response) => {
    response.writeHead(200, {
      "Content-Type": "text/html",
      "Cross-Origin-Opener-Policy": "same-origin",
      "Cross-Origin-Embedder-Policy": "require-corp",
    });
    response.end("<!doctype html><title>gridcaster web bench</title>");
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

// The same run in headless Chromium: each build's script put into the page, started with
// its .wasm's bytes, then measure in the page.
async function inChromium(builds, rounds) {
  try {
    findBrowser("chromium");
  } catch {
    console.log("web bench: Chromium left out: chromium is not installed " +
                "(scripts/install-deps bench-web installs it)");
    return;
  }
  try {
    await import("puppeteer-core");
  } catch {
    console.log("web bench: Chromium left out: puppeteer-core is not installed (run npm ci)");
    return;
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "gridcaster-webbench-"));
  const server = await serve();
  const { browser, page } = await launch("chromium", profile, { protocolTimeout: 0 });
  try {
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    if (!(await page.evaluate(() => globalThis.crossOriginIsolated))) {
      fail("the browser's page is not isolated across origins: its clock would be too coarse");
    }
    for (const b of builds) await page.addScriptTag({ content: b.source });
    const wasms = builds.map((b) => b.wasm.toString("base64"));
    const result = await page.evaluate(async (names, wasms, source, rounds, frames, warmup) => {
      const measure = new Function("return " + source)();
      const modules = [];
      for (let i = 0; i < names.length; ++i) {
        const bytes = Uint8Array.from(atob(wasms[i]), (c) => c.charCodeAt(0));
        modules.push(await globalThis[names[i]]({ wasmBinary: bytes }));
      }
      return measure(modules, rounds, frames, warmup, true);
    }, BUILDS, wasms, measure.toString(), rounds, FRAMES, WARMUP);
    report(`${await browser.version()} headless on the same processor`, result, rounds, "means");
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

async function main() {
  const args = process.argv.slice(2);
  const rounds = args.length > 1 ? Number(args[1]) : 30;
  if (args.length < 1 || args.length > 2 || !Number.isInteger(rounds) || rounds < 1) {
    console.error("usage: node bench/web_bench.js BUILD-WEB [ROUNDS]  (ROUNDS: 1 or more)");
    process.exit(2);
  }
  const builds = BUILDS.map((name) => files(args[0], name));
  const modules = [];
  for (let i = 0; i < BUILDS.length; ++i) modules.push(await load(builds[i], BUILDS[i]));
  // The processor's model name may be long: the line is cut at 100 characters.
  const cpu = os.cpus()[0];
  const where = `node ${process.version} (V8 ${process.versions.v8}) on ` +
                (cpu ? cpu.model.trim() : "a processor node cannot name");
  report(where, measure(modules, rounds, FRAMES, WARMUP, false), rounds, "medians");
  await inChromium(builds, rounds);
}

main().catch((e) => fail(e.stack || String(e)));
