// The browser test's checks of the page where the viewer cannot run or its files are not
// what the build wrote: browsers without what it needs, a page opened from a file or with
// JavaScript off, files missing, cut short, damaged, stalled or replaced by the server, and
// a damaged texture in the data.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

import {STALL_MS} from "../../web/files.js";

import {launch} from "./browsers.js";
import {firstFrame, settledPage} from "./in_page.js";
import {TRICKLE_PIECES} from "./server.js";

// The page's own files: its markup, stylesheet, modules and the list of the site's files;
// then the viewer's.
const PAGE = [
    "index.html", "page.css", "main.js", "files.js", "keys.js", "layout.js", "messages.js",
    "raymap.js", "site.json", "explainer.js", "panel.js", "explain.js", "march.js",
    "selection.js", "trace.js",
];
export const SITE = [...PAGE, "gridcaster.js", "gridcaster.wasm", "gridcaster.data"].sort();
const SERVE_COMMAND = "python3 -m http.server --bind 127.0.0.1 -d build-web/site 8000";

// Browsers that cannot run the viewer, as far as the page can tell: what is missing, the
// script that takes it away, what the page must say.
const REFUSALS = [
    [
        "WebAssembly SIMD",
        () => { WebAssembly.validate = () => false; },
        "This browser cannot run the viewer: it needs WebAssembly SIMD, which every current " +
            "browser has. Update the browser, or open the page in another.",
    ],
    [
        "WebAssembly",
        () => { delete window.WebAssembly; },
        "This browser cannot run the viewer: it needs WebAssembly, which is missing or turned " +
            "off here. Turn it on, update the browser, or open the page in another.",
    ],
];

// Runs load() with script run first in every new document, and then no longer.
async function withScript(t, script, load) {
    const {identifier} = await t.page.evaluateOnNewDocument(script);
    try {
        return await load();
    } finally {
        await t.page.removeScriptToEvaluateOnNewDocument(identifier);
    }
}

// Opens the page and returns it as it stands a while after its load.
async function settle(t, url, settleMs = 1000) {
    await t.page.goto(url ?? t.url, {waitUntil: "domcontentloaded"});
    return t.page.evaluate(settledPage, settleMs);
}

// The page in each browser of REFUSALS: its words, and nothing of the viewer fetched.
export async function refusedPages(t) {
    for (const [missing, script, words] of REFUSALS) {
        t.server.state.sent = {};
        const page = await withScript(t, script, () => settle(t));
        const sent = Object.keys(t.server.state.sent).sort();
        t.log(`without ${missing} the page says: ${page.state}`);
        if (page.state !== words) t.problem(`without ${missing} the page says: ${page.state}`);
        const viewer = sent.filter((name) => !PAGE.includes(name));
        if (page.painted || viewer.length > 0) {
            const painted = page.painted ? " and painted the canvas" : "";
            t.problem(`without ${missing} the page still fetched ${viewer.join(", ")}${painted}`);
        }
    }
}

// The site folder holds the page and the files it loads, nothing of the build.
export function siteContents(t, site) {
    const names = fs.readdirSync(site).sort();
    if (names.join() !== SITE.join())
        t.problem(`the site folder ${site} holds ${names.join(", ")}, not only ${SITE.join(", ")}`);
    else
        t.log(`the site folder holds only ${names.join(", ")}`);
}

// Opened from a file, the page says at once that it is to be served, and how.
export async function filePage(t, site) {
    const page = await settle(t, `file://${path.join(site, "index.html")}`);
    const first = page.states[0]?.text ?? "";
    t.log(`opened from a file the page says: ${page.state}`);
    if (!first.includes("must be served over HTTP") || !first.includes(SERVE_COMMAND) ||
        page.state !== first) {
        t.problem(`opened from a file the page first says ${JSON.stringify(first)} ` +
                  `and then ${JSON.stringify(page.state)}`);
    }
    const viewer = Object.keys(page.fetched).filter((name) => name.startsWith("gridcaster."));
    if (viewer.length > 0 || page.painted)
        t.problem(`opened from a file the page still fetched ${viewer.join(", ")}`);
}

// With JavaScript off the page says that the viewer needs it: Chromium's page has it turned
// off and on again, Firefox is started again with it off.
export async function scriptOffPage(t) {
    const state = async (page) => {
        await page.goto(t.url, {waitUntil: "load"});
        return page.$eval("#state", (e) => e.innerText);
    };
    let said;
    if (t.name === "chromium") {
        await t.page.setJavaScriptEnabled(false);
        try {
            said = await state(t.page);
        } finally {
            await t.page.setJavaScriptEnabled(true);
        }
    } else {
        const profile = fs.mkdtempSync(path.join(t.work, `${t.name}-noscript-`));
        const driven = await launch(t.name, profile, {scriptOff: true});
        try {
            said = await state(driven.page);
        } finally {
            await driven.browser.close();
            fs.rmSync(profile, {recursive: true, force: true});
        }
    }
    t.log(`with JavaScript off the page says: ${said}`);
    if (!said.includes("needs JavaScript")) t.problem(`with JavaScript off the page says: ${said}`);
}

// A browser whose page cannot compute SHA-256 (a page not served from a secure origin).
function noDigest() { Object.defineProperty(Crypto.prototype, "subtle", {get: () => undefined}); }

// What is broken, the file, how the server breaks it, whether the page can compute
// SHA-256, what its message must say.
const FAULTS = [
    ["a missing .data", "gridcaster.data", "missing", true, "gridcaster.data is missing"],
    [
        "a .data cut to half its size", "gridcaster.data", "half", true,
        "gridcaster.data is cut short"
    ],
    [
        "a .data download broken off", "gridcaster.data", "broken", true,
        "gridcaster.data is cut short"
    ],
    ["a damaged .data", "gridcaster.data", "damaged", true, "gridcaster.data is damaged"],
    ["a missing .wasm", "gridcaster.wasm", "missing", true, "gridcaster.wasm is missing"],
    ["a damaged .wasm", "gridcaster.wasm", "damaged", true, "gridcaster.wasm is damaged"],
    [
        "a web page for the .wasm", "gridcaster.wasm", "html", true,
        "the server sent a web page instead of gridcaster.wasm"
    ],
    ["a .wasm too long", "gridcaster.wasm", "long", true, "gridcaster.wasm is too long"],
    [
        "a damaged .wasm, no SHA-256", "gridcaster.wasm", "damaged", false,
        "gridcaster.wasm is damaged"
    ],
    ["a missing .js", "gridcaster.js", "missing", true, "gridcaster.js is missing"],
    [
        "no answer for the .js", "gridcaster.js", "silent", true,
        "gridcaster.js could not be downloaded: the server does not answer"
    ],
];

// Each of FAULTS gives one plain message naming the file and what to do, within a second of
// the file's arrival, and runs nothing.
export async function faultPages(t) {
    for (const [what, name, fault, digest, words] of FAULTS) {
        const load = () => settle(t);
        const page = await t.server.withFaults(
            {[name]: fault}, () => (digest ? load() : withScript(t, noDigest, load)));
        const said = page.states.filter((s) => !s.text.startsWith("Loading"));
        if (said.length !== 1) {
            const texts = said.map((s) => s.text).join(" | ");
            t.problem(`${what}: the page said ${said.length} things after loading: ${texts}`);
            continue;
        }
        const {text, at} = said[0];
        const late = at - (page.fetched[name] ?? 0);
        t.log(`${what}: the page says after ${Math.max(late, 0).toFixed(0)} ms: ${text}`);
        if (!text.includes(words) || !text.includes("make web") ||
            !text.includes("build-web/site")) {
            t.problem(`${what}: the page says: ${text}`);
        }
        if (late > 1000)
            t.problem(`${what}: the message came ${late.toFixed(0)} ms after the file`);
        if (page.painted || page.log)
            t.problem(`${what}: the viewer still ran; its log: ${page.log}`);
    }
}

// Servers that stop answering: (what, the file, how the server holds it back).
const STALLS = [
    ["no answer for the .js", "gridcaster.js", "stall"],
    ["half the .data sent, then the connection held open", "gridcaster.data", "held"],
    ["the .data trickled at 1 KB/s, then held", "gridcaster.data", "trickle"],
];

// Each of STALLS: one message naming the file and that the server stopped answering, once
// the page's deadline for progress has passed; the trickle's progress shown as it comes.
export async function stalledPages(t) {
    const wait = STALL_MS + TRICKLE_PIECES * 1000 + 5000;
    const list = JSON.parse(fs.readFileSync(path.join(t.site, "site.json"), "utf8")).files;
    const total = Object.values(list).reduce((sum, file) => sum + file.size, 0);
    for (const [what, name, fault] of STALLS) {
        const page = await t.server.withFaults({[name]: fault}, async () => {
            await t.page.goto(t.url, {waitUntil: "domcontentloaded"});
            return t.page.evaluate(settledPage, 0, wait);
        });
        const said = page.states.filter((s) => !s.text.startsWith("Loading"));
        if (said.length !== 1) {
            const texts = said.map((s) => s.text).join(" | ") || page.state;
            t.problem(`${what}: after ${wait} ms the page said ${said.length} things: ${texts}`);
            continue;
        }
        const {text} = said[0];
        t.log(`${what}: the page says after ${(said[0].at / 1000).toFixed(1)} s: ${text}`);
        if (!text.includes(name) || !text.includes("stopped answering"))
            t.problem(`${what}: the page says: ${text}`);
        if (page.painted || page.log)
            t.problem(`${what}: the viewer still ran; its log: ${page.log}`);
        if (fault === "trickle") {
            // Every other file whole, and the pieces of this one that came.
            const came = total - list[name].size + TRICKLE_PIECES * 1024;
            const shown =
                page.states
                    .map((s) =>
                             /^Loading the viewer \.\.\. ([\d,]+) of ([\d,]+) bytes$/.exec(s.text))
                    .filter(Boolean)
                    .map((m) => `${m[1]} of ${m[2]}`);
            const want = `${came.toLocaleString("en")} of ${total.toLocaleString("en")}`;
            t.log(`${what}: the progress shown last before the message: ${shown.at(-1)} bytes`);
            if (shown.at(-1) !== want)
                t.problem(`${what}: the progress shown last is ${shown.at(-1)} bytes, not ${want}`);
        }
    }
}

// With one texture in the .data damaged, the report is still folded, its summary says how
// many loaded, and the diagnostic for that texture shows below it.
export async function brokenTexturePage(t, site) {
    const script = fs.readFileSync(path.join(site, "gridcaster.js"), "utf8");
    const start = Number(/"filename":"\/sprites\/wB.bmp","start":(\d+)/.exec(script)[1]);
    const data = Buffer.from(fs.readFileSync(path.join(site, "gridcaster.data")));
    const list = fs.readFileSync(path.join(site, "site.json"), "latin1");
    const sum = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");
    const oldSum = sum(data);
    data.write("XX", start, "latin1");
    const faults = {
        "gridcaster.data": data,
        "site.json": Buffer.from(list.replace(oldSum, sum(data)), "latin1"),
    };
    const got = await t.server.withFaults(faults, async () => {
        await t.openPage();
        return t.page.evaluate(
            () => ({
                summary: document.getElementById("summary").textContent,
                folded: !document.getElementById("reports").open,
                reports: document.getElementById("report").textContent.split("\n").length - 1,
                diagnostics: document.getElementById("diagnostics").innerText,
            }));
    });
    t.log(`with wB.bmp damaged the log's summary reads ${JSON.stringify(got.summary)}, ` +
          `then: ${got.diagnostics.trim()}`);
    if (got.summary !== "25 of 26 textures loaded" || !got.folded || got.reports !== 25 ||
        !got.diagnostics.includes("sprites/wB.bmp")) {
        t.problem(`with wB.bmp damaged the log reads: ${JSON.stringify(got)}`);
    }
}

// Opens the page and waits for its first frame; returns the time it came.
export async function openPage(t) {
    await t.page.goto(t.url, {waitUntil: "domcontentloaded"});
    return t.page.evaluate(firstFrame);
}
