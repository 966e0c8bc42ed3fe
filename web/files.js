// The site's files, downloaded and checked against the list the build wrote (site.json):
// each one's HTTP status, what it is, its size and SHA-256 sum, under a deadline for progress.

// How long a download may go without a byte (the first one included) before the page gives
// up on the server.
export const STALL_MS = 10000;

// A file that is missing, cut short, damaged or not sent: its message names it and says what
// is wrong with it, as one sentence.
export class SiteError extends Error {}

// A body that begins like a web page ("<!doctype html" or "<html", after white space): what a
// server sends for a file it does not have when it answers every path with a page.
export function looksLikePage(bytes, type) {
    if (/^\s*text\/html\b/i.test(type || "")) return true;
    const head = new TextDecoder().decode(bytes.subarray(0, 64)).trimStart().toLowerCase();
    return head.startsWith("<!doctype html") || head.startsWith("<html");
}

// The bytes against what the build wrote: a SiteError for the first difference found.
// digest(bytes) gives the SHA-256 sum in hex, or null where the browser cannot compute it.
export async function checkBytes(name, want, bytes, type, digest) {
    const sizeRight = bytes.byteLength === want.size;
    const sum = sizeRight ? await digest(bytes) : null;
    const sumWrong = sum !== null && sum !== want.sha256;
    if ((!sizeRight || sumWrong) && looksLikePage(bytes, type)) {
        throw new SiteError("the server sent a web page instead of " + name + ".");
    }
    if (bytes.byteLength < want.size) {
        throw new SiteError(name + " is cut short: " + bytes.byteLength + " of its " +
                            want.size + " bytes came.");
    }
    if (bytes.byteLength > want.size) {
        throw new SiteError(name + " is too long: it has " + bytes.byteLength +
                            " bytes where the build wrote " + want.size + ".");
    }
    if (sumWrong) {
        throw new SiteError(name + " is damaged: its contents are not those the build wrote.");
    }
}

// SHA-256 through the browser's Web Crypto, which it offers only to a secure origin
// (127.0.0.1, localhost, HTTPS); null elsewhere, where the size is all that is checked.
export async function webDigest(bytes) {
    const subtle = globalThis.crypto && globalThis.crypto.subtle;
    if (!subtle) return null;
    const sum = new Uint8Array(await subtle.digest("SHA-256", bytes));
    return Array.from(sum, (b) => b.toString(16).padStart(2, "0")).join("");
}

// Downloads one file whole: rejects with a SiteError when the server does not answer, answers
// with an error, stops sending for STALL_MS, or breaks off. progress(received, total) is
// called as bytes come. The environment (fetch, timers) comes in env, so that a test can
// stand in for the network and the clock.
export function fetchBytes(name, total, progress, env) {
    const controller = new AbortController();
    let timer = null;
    let stalled = false;
    let giveUp = null;
    let received = 0;
    const stall = new Promise((resolve, reject) => { giveUp = reject; });
    // The deadline, set again at each sign of life.
    const arm = () => {
        env.clearTimeout(timer);
        timer = env.setTimeout(() => {
            stalled = true;
            const came = received === 0 ? " did not come"
                : " stopped coming after " + received + " of its " + total + " bytes";
            giveUp(new SiteError(name + came + ": the server stopped answering (nothing came " +
                                 "for " + STALL_MS / 1000 + " s)."));
            controller.abort();
        }, STALL_MS);
    };
    const read = async () => {
        let response;
        try {
            // Revalidated with the server, so that a rebuilt site is never mixed with a
            // cached file.
            response = await env.fetch(name, {cache: "no-cache", signal: controller.signal});
        } catch (error) {
            if (stalled) return null;
            throw new SiteError(name + " could not be downloaded: the server does not answer.");
        }
        arm();
        if (!response.ok) {
            throw new SiteError(name + " is missing: the server answered " + response.status +
                                (response.statusText ? " " + response.statusText : "") + ".");
        }
        const type = response.headers.get("content-type");
        const parts = [];
        try {
            // An empty body may come as none at all.
            const reader = response.body ? response.body.getReader()
                                         : {read: async () => ({done: true})};
            for (;;) {
                const {done, value} = await reader.read();
                if (done) break;
                parts.push(value);
                received += value.byteLength;
                arm();
                progress(received, total);
            }
        } catch (error) {
            if (stalled) return null;
            throw new SiteError(name + " is cut short: its download broke off.");
        }
        const bytes = new Uint8Array(received);
        let at = 0;
        for (const part of parts) {
            bytes.set(part, at);
            at += part.byteLength;
        }
        return {bytes: bytes, type: type};
    };
    arm();
    const done = read().finally(() => env.clearTimeout(timer));
    // Whichever settles first: a read that gave up on the stall leaves the stall's message.
    return Promise.race([done, stall]).then((got) => (got === null ? stall : got));
}

// One file of the list, downloaded and checked: its bytes.
export async function download(name, want, progress, env) {
    const got = await fetchBytes(name, want.size, progress, env);
    await checkBytes(name, want, got.bytes, got.type, env.digest);
    return got.bytes;
}

// The list of the site's files that the build wrote: {name: {size, sha256}}.
export async function siteList(env) {
    const got = await fetchBytes("site.json", 0, () => {}, env);
    let list;
    try {
        list = JSON.parse(new TextDecoder().decode(got.bytes)).files;
    } catch (error) {
        list = null;
    }
    if (list === null || typeof list !== "object") {
        if (looksLikePage(got.bytes, got.type)) {
            throw new SiteError("the server sent a web page instead of site.json.");
        }
        throw new SiteError("site.json is damaged: it is not the list of files the build " +
                            "wrote.");
    }
    return list;
}

// Every file of the list at once, with their progress summed: progress(received, total) over
// all of them. Resolves to {name: bytes}; rejects with the first file's error.
export async function downloadAll(list, progress, env) {
    const names = Object.keys(list);
    const total = names.reduce((sum, name) => sum + list[name].size, 0);
    const received = new Map(names.map((name) => [name, 0]));
    const sum = () => Array.from(received.values()).reduce((a, b) => a + b, 0);
    const files = await Promise.all(names.map((name) => download(name, list[name], (got) => {
        received.set(name, got);
        progress(sum(), total);
    }, env)));
    return Object.fromEntries(names.map((name, i) => [name, files[i]]));
}
