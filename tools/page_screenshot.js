// Takes the README's picture of the web page explaining one column (docs/explain.png): the
// site of `make web` served on 127.0.0.1, headless Chromium turning towards the enclosure and
// walking one paused frame at a time, the centre column selected and its march played.
//
// Usage: node tools/page_screenshot.js SITE-DIR OUT.png
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import puppeteer from "puppeteer-core";

// The walk: each key and the frames it is held, one paused step per frame; then the column.
const WALK = [
    ["ArrowRight", 39, 9],
    ["ArrowUp", 38, 30],
];
const COLUMN = 200;
const TYPES = {".html": "text/html", ".js": "text/javascript", ".css": "text/css",
               ".json": "application/json", ".wasm": "application/wasm"};

function serve(root) {
    const server = http.createServer((request, response) => {
        const name = decodeURIComponent(request.url.split("?")[0]).replace(/^\/+/, "") ||
            "index.html";
        const file = path.join(root, name);
        if (name.includes("/") || !fs.existsSync(file)) {
            response.writeHead(404);
            response.end();
            return;
        }
        response.writeHead(200, {"Content-Type": TYPES[path.extname(name)] ??
            "application/octet-stream"});
        response.end(fs.readFileSync(file));
    });
    return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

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
    const server = await serve(site);
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), "gridcaster-shot-"));
    const args = ["--disable-gpu", "--no-first-run", "--hide-scrollbars"];
    if (process.getuid?.() === 0) args.push("--no-sandbox");
    const browser = await puppeteer.launch({executablePath: process.env.GC_CHROMIUM ??
        "/usr/bin/chromium", headless: true, userDataDir: profile, args});
    try {
        const page = await browser.newPage();
        await page.setViewport({width: 1560, height: 1000});
        await page.goto(`http://127.0.0.1:${server.address().port}/`);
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
