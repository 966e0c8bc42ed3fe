// Takes the README's picture of the web page explaining one column (docs/explain.png): the
// site of `make web` served on 127.0.0.1, headless Chromium turning towards the enclosure and
// walking one paused frame at a time, the centre column selected and its march played.
//
// Usage: node tools/page_screenshot.js SITE-DIR OUT.png
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

import {launch} from "../tests/browser/browsers.js";
import {startServer} from "../tests/browser/server.js";

// The walk: each key and the frames it is held, one paused step per frame; then the column.
const WALK = [
    ["ArrowRight", 39, 9],
    ["ArrowUp", 38, 30],
];
const COLUMN = 200;

// In the page: a key tapped while paused, and the status line its frame brings (written anew
// after every frame, the same text or not).
function tap(keyCode, name) {
    const status = document.getElementById("status");
    return new Promise((resolve) => {
        const observer = new MutationObserver(() => {
            observer.disconnect();
            resolve();
        });
        observer.observe(status, {childList: true, characterData: true, subtree: true});
        const canvas = document.getElementById("screen");
        for (const type of ["keydown", "keyup"]) {
            canvas.dispatchEvent(new KeyboardEvent(type, {key: name, code: name, keyCode,
                                                          which: keyCode, bubbles: true}));
        }
    });
}

async function main() {
    const [site, out] = process.argv.slice(2);
    if (!site || !out) {
        console.error("usage: node tools/page_screenshot.js SITE-DIR OUT.png");
        process.exit(2);
    }
    if (!fs.existsSync(path.join(site, "gridcaster.wasm"))) {
        console.error(`page_screenshot: ${site} holds no web build: run make web`);
        process.exit(1);
    }
    const server = await startServer(site);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "gridcaster-shot-"));
    const {browser, page} = await launch("chromium", profile, {args: ["--hide-scrollbars"]});
    try {
        await page.setViewport({width: 1560, height: 1000});
        await page.goto(server.url);
        await page.waitForFunction(() => document.getElementById("status").textContent !== "",
                                   {timeout: 60000});
        await page.focus("#screen");
        await page.keyboard.press("p");
        const steps = WALK.reduce((sum, [, , frames]) => sum + frames, 0);
        let done = 0;
        for (const [name, code, frames] of WALK) {
            for (let f = 0; f < frames; ++f) {
                await page.evaluate(tap, code, name);
                done += 1;
                if (done % 50 === 0) console.log(`page_screenshot: ${done} of ${steps} frames`);
            }
        }
        const box = await (await page.$("#screen")).boundingBox();
        await page.mouse.click(Math.floor(box.x + ((COLUMN + 0.5) * box.width) / 400),
                               box.y + box.height / 2);
        await page.keyboard.press("m");
        // The march played to its end, at four steps a second.
        await new Promise((resolve) => setTimeout(resolve, 4500));
        await page.screenshot({path: out});
        console.log(`page_screenshot: wrote ${out}`);
    } finally {
        await browser.close();
        server.close();
        fs.rmSync(profile, {recursive: true, force: true});
    }
}

await main();
