// The web build in real browsers, Chromium and Firefox: the page's canvas must equal the
// frames the desktop build draws in-process, and the page must behave and speak plainly
// wherever the viewer cannot run or its files are broken.
//
// Usage: node tests/browser/browser_test.js BUILD-WEB FRAME-DUMP SOURCE-DIR
//
// Serves BUILD-WEB/site on 127.0.0.1 and drives each browser of GC_BROWSERS (default
// "chromium firefox"; the programs from PATH, or GC_CHROMIUM and GC_FIREFOX) through the
// same checks: the key walk against FRAME-DUMP's frames, rays and camera, the map's wall
// colours against the textures in SOURCE-DIR, the log, the layout at several window sizes
// and pixel ratios, the browser's own keys and wheel, the page's key handling, the
// on-screen keys, and the pages for browsers and servers that fail. Prints the page's
// load-to-first-frame time and the bytes transferred. Exits 1 with every problem listed.
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import {BROWSERS, findBrowser, launch} from "./browsers.js";
import {desktopFrames, textureAverages} from "./desktop.js";
import {explainChecks} from "./explain.js";
import {instrument, runEnded} from "./in_page.js";
import {flood, releases, touch} from "./keys.js";
import {arrowsScroll, blockChecks, scaleChecks, tabLeaves, wheelScrolls} from "./layout.js";
import {
    brokenTexturePage,
    faultPages,
    filePage,
    openPage,
    refusedPages,
    scriptOffPage,
    SITE,
    siteContents,
    stalledPages,
} from "./loading.js";
import {startServer} from "./server.js";
import {buttonWalk, endedRun, keyWalk, mapHidden, STEPS} from "./walk.js";

const LOADS = 5;
const LOAD_GOAL_MS = 300;
const TRANSFER_GOAL = 800 * 1000;

const say = (line) => console.log(`web_browser_test: ${line}`);

function usage() {
    console.error("usage: node tests/browser/browser_test.js BUILD-WEB FRAME-DUMP SOURCE-DIR");
    process.exit(2);
}

// Load to first frame: each load fetches everything again, the first also compiles in a
// fresh profile.
async function loadTimes(t) {
    const times = [];
    let sent = {};
    for (let i = 0; i < LOADS; ++i) {
        t.server.state.sent = {};
        times.push(await t.openPage());
        sent = {...t.server.state.sent};
    }
    const median = times.toSorted((a, b) => a - b)[LOADS >> 1];
    t.log(
        `page load to first frame: ${times.map((x) => x.toFixed(0)).join(", ")} ms, ` +
            `median ${median.toFixed(0)} ms (goal under ${LOAD_GOAL_MS} ms)`,
    );
    const names = Object.keys(sent).sort();
    const total = names.reduce((sum, name) => sum + sent[name], 0);
    const kb = (bytes) => `${(bytes / 1000).toFixed(0)} KB`;
    t.log(
        `transferred, gzipped: ${names.map((n) => `${n} ${kb(sent[n])}`).join(", ")}; ` +
            `${kb(total)} in all (goal under ${kb(TRANSFER_GOAL)})`,
    );
}

// Every check in one browser; returns the problems found.
async function checkBrowser(name, shared) {
    const profile = fs.mkdtempSync(path.join(shared.work, `${name}-profile-`));
    const problems = [];
    const t = {
        ...shared,
        name,
        log: (line) => say(`[${name}] ${line}`),
        problem: (line) => problems.push(`[${name}] ${line}`),
    };
    const driven = await launch(name, profile);
    t.page = driven.page;
    t.openPage = () => openPage(t);
    t.log(`driving ${driven.version}`);
    try {
        await t.page.evaluateOnNewDocument(instrument);
        await loadTimes(t);

        await keyWalk(t);
        endedRun(t, await t.page.evaluate(runEnded));
        await arrowsScroll(t, true);
        await wheelScrolls(t, true);

        // A new run: the picture's scale, the browser's keys and wheel while it runs, the
        // page's own key handling and its on-screen keys.
        await t.openPage();
        await scaleChecks(t);
        await blockChecks(t);
        await arrowsScroll(t, false);
        await wheelScrolls(t, false);
        await tabLeaves(t);
        await flood(t);
        await releases(t);
        await touch(t);

        await t.openPage();
        await buttonWalk(t);
        await t.openPage();
        await mapHidden(t);

        await explainChecks(t);

        await refusedPages(t);
        await faultPages(t);
        await stalledPages(t);
        siteContents(t, shared.site);
        await filePage(t, shared.site);
        await scriptOffPage(t);
        await brokenTexturePage(t, shared.site);
    } catch (error) {
        problems.push(`[${name}] the test stopped: ${error.stack ?? error}`);
    } finally {
        await driven.browser.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }
    return problems;
}

async function main() {
    if (process.argv.length !== 5) usage();
    const [buildWeb, frameDump, sourceDir] = process.argv.slice(2).map((a) => path.resolve(a));
    const site = path.join(buildWeb, "site");
    for (const name of SITE) {
        if (!fs.existsSync(path.join(site, name))) {
            console.error(`web_browser_test: FAIL: ${site}/${name} is missing: run make web`);
            process.exit(1);
        }
    }
    const names = (process.env.GC_BROWSERS ?? "chromium firefox").split(/\s+/).filter(Boolean);
    for (const name of names) {
        if (!(name in BROWSERS)) {
            const known = Object.keys(BROWSERS).join(", ");
            console.error(`web_browser_test: FAIL: GC_BROWSERS names ${name}; ` +
                          `the browsers are ${known}`);
            process.exit(2);
        }
        try {
            findBrowser(name);
        } catch (error) {
            console.error(`web_browser_test: FAIL: ${error.message}`);
            process.exit(1);
        }
    }
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "gridcaster-web-"));
    const desktop = desktopFrames(frameDump, sourceDir, STEPS, work);
    const server = await startServer(site);
    const shared = {
        work,
        site,
        server,
        url: server.url,
        desktop,
        averages: textureAverages(sourceDir),
        frameDump,
        sourceDir,
    };
    const problems = [];
    try {
        for (const name of names) {
            const start = Date.now();
            problems.push(...(await checkBrowser(name, shared)));
            say(`[${name}] the checks took ${((Date.now() - start) / 1000).toFixed(0)} s`);
        }
    } finally {
        await server.close();
    }
    if (problems.length > 0) {
        for (const p of problems)
            console.error(`web_browser_test: FAIL: ${p}`);
        console.error(`web_browser_test: files kept in ${work}`);
        process.exit(1);
    }
    fs.rmSync(work, {recursive: true, force: true});
    say("PASS");
}

await main();
