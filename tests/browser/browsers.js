// The browsers the test drives through puppeteer-core: Debian's chromium over the DevTools
// protocol and firefox-esr over WebDriver BiDi, headless, each with a fresh profile. The web
// benchmark and the page's screenshot tool start their Chromium here too.
import fs from "node:fs";
import path from "node:path";

// Each browser: its name in the test's output, puppeteer's name for it, the setting that
// names its program, and the programs looked for on PATH otherwise.
export const BROWSERS = {
    chromium: {product: "chrome", setting: "GC_CHROMIUM", programs: ["chromium"]},
    firefox: {product: "firefox", setting: "GC_FIREFOX", programs: ["firefox-esr", "firefox"]},
};

// A call into the page may wait for a whole key walk.
const PROTOCOL_TIMEOUT_MS = 300_000;

function onPath(program) {
    for (const dir of (process.env.PATH ?? "").split(path.delimiter)) {
        const file = path.join(dir || ".", program);
        try {
            fs.accessSync(file, fs.constants.X_OK);
            return file;
        } catch {
            // Not in this folder.
        }
    }
    return null;
}

// The program of the named browser, or an Error saying how to get one.
export function findBrowser(name) {
    const {setting, programs} = BROWSERS[name];
    const given = process.env[setting];
    if (given) {
        const found = given.includes("/") ? given : onPath(given);
        if (!found) throw new Error(`${setting}=${given} names no program`);
        return found;
    }
    for (const program of programs) {
        const found = onPath(program);
        if (found) return found;
    }
    throw new Error(
        `${programs[0]} is not installed: run scripts/install-deps check, ` +
            `or name its program in ${setting}`,
    );
}

// Starts the named browser with a profile in the folder profile and opens one page in it;
// with scriptOff, a Firefox whose pages run no JavaScript (its driver cannot turn that off
// for one page as Chromium's can); args are the caller's own switches, and protocolTimeout
// bounds a call into the page (0: no bound).
export async function launch(name, profile,
                             {scriptOff = false, args: extra = [],
                              protocolTimeout = PROTOCOL_TIMEOUT_MS} = {}) {
    const executablePath = findBrowser(name);
    // Imported here, so that finding a browser needs no npm package.
    const puppeteer = (await import("puppeteer-core")).default;
    const args = [...extra];
    if (name === "chromium") {
        args.push(
            "--disable-gpu",
            "--disable-quic",
            "--no-first-run",
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
        );
        // Chromium's sandbox refuses to run as root.
        if (process.getuid?.() === 0) args.push("--no-sandbox");
    }
    const browser = await puppeteer.launch({
        browser: BROWSERS[name].product,
        executablePath,
        headless: true,
        userDataDir: profile,
        args,
        protocolTimeout,
        defaultViewport: {width: 1000, height: 1000},
        extraPrefsFirefox: scriptOff ? {"javascript.enabled": false} : {},
    });
    const pages = await browser.pages();
    const page = pages[0] ?? (await browser.newPage());
    await page.setCacheEnabled(false);
    return {name, browser, page, version: await browser.version()};
}
