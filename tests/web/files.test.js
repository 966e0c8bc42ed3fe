// The page's checks of the site's files without a browser or a network: a fake server
// (status, headers, the body's chunks, a stall) and a fake clock stand in for them.
import assert from "node:assert/strict";
import {createHash} from "node:crypto";
import {test} from "node:test";

import {STALL_MS, download, downloadAll, siteList, webDigest} from "../../web/files.js";

const FILE = new TextEncoder().encode("\0asm the viewer's module, as the build wrote it");
const WANT = {size: FILE.byteLength, sha256: createHash("sha256").update(FILE).digest("hex")};
const PAGE = new TextEncoder().encode("<!DOCTYPE html><html><body>Not here</body></html>");

// A clock whose timers run only when the test moves it on.
function fakeClock() {
    let now = 0;
    let next = 1;
    const timers = new Map();
    return {
        setTimeout(callback, ms) {
            timers.set(next, {at: now + ms, callback});
            return next++;
        },
        clearTimeout(id) {
            timers.delete(id);
        },
        advance(ms) {
            now += ms;
            for (const [id, timer] of Array.from(timers)) {
                if (timer.at <= now) {
                    timers.delete(id);
                    timer.callback();
                }
            }
        },
    };
}

// What a server answers for each name: {status, type, chunks, stall}: the body's chunks
// come one per turn of the event loop, then, with stall, nothing more and no end.
function env(answers, clock = fakeClock()) {
    const fetch = async (name, options) => {
        const answer = answers[name];
        if (answer === undefined) throw new TypeError("Failed to fetch");
        if (answer.silent) {
            return new Promise((resolve, reject) => {
                options.signal.addEventListener("abort", () => reject(new Error("aborted")));
            });
        }
        const chunks = (answer.chunks || [FILE]).slice();
        const body = new ReadableStream({
            async pull(controller) {
                await new Promise((resolve) => setImmediate(resolve));
                if (chunks.length > 0) controller.enqueue(chunks.shift());
                else if (answer.breaks) controller.error(new TypeError("network error"));
                else if (!answer.stall) controller.close();
                else await new Promise(() => {});
            },
        });
        options.signal.addEventListener("abort", () => body.cancel().catch(() => {}));
        return new Response(body, {status: answer.status || 200,
                                   headers: {"content-type": answer.type || "application/wasm"}});
    };
    return {fetch, setTimeout: clock.setTimeout, clearTimeout: clock.clearTimeout,
            digest: webDigest, clock};
}

async function message(promise) {
    try {
        await promise;
    } catch (error) {
        return error.message;
    }
    return "no error";
}

test("a file that is not the build's is named for what is wrong with it", async () => {
    const longer = new Uint8Array(FILE.byteLength + 3);
    longer.set(FILE);
    const damaged = FILE.slice();
    damaged[5] ^= 1;
    const cases = [
        [{status: 404}, "gridcaster.wasm is missing: the server answered 404."],
        [{status: 503}, "gridcaster.wasm is missing: the server answered 503."],
        [{chunks: [FILE.slice(0, 10)]},
         `gridcaster.wasm is cut short: 10 of its ${FILE.byteLength} bytes came.`],
        [{chunks: [longer]}, `gridcaster.wasm is too long: it has ${FILE.byteLength + 3} bytes ` +
                             `where the build wrote ${FILE.byteLength}.`],
        [{chunks: [damaged]},
         "gridcaster.wasm is damaged: its contents are not those the build wrote."],
        [{chunks: [PAGE], type: "text/html"},
         "the server sent a web page instead of gridcaster.wasm."],
        // A page sent as some other type is still a page.
        [{chunks: [PAGE], type: "application/octet-stream"},
         "the server sent a web page instead of gridcaster.wasm."],
        [{chunks: [FILE.slice(0, 20)], breaks: true},
         "gridcaster.wasm is cut short: its download broke off."],
        [undefined, "gridcaster.wasm could not be downloaded: the server does not answer."],
    ];
    for (const [answer, words] of cases) {
        const got = await message(download("gridcaster.wasm", WANT, () => {},
                                           env({"gridcaster.wasm": answer})));
        assert.equal(got, words, JSON.stringify(answer && {...answer, chunks: undefined}));
    }
});

test("the build's file in chunks comes whole, with its progress", async () => {
    const seen = [];
    const bytes = await download("gridcaster.wasm", WANT, (got, total) => seen.push([got, total]),
        env({"gridcaster.wasm": {chunks: [FILE.slice(0, 7), FILE.slice(7)]}}));
    assert.deepEqual(Array.from(bytes), Array.from(FILE));
    assert.deepEqual(seen, [[7, FILE.byteLength], [FILE.byteLength, FILE.byteLength]]);
});

test("without SHA-256 (not a secure origin) only the size is checked", async () => {
    const damaged = FILE.slice();
    damaged[5] ^= 1;
    const e = env({"gridcaster.wasm": {chunks: [damaged]}});
    e.digest = async () => null;
    assert.equal((await download("gridcaster.wasm", WANT, () => {}, e)).byteLength, WANT.size);
});

test("a server that stops answering is given up on after the deadline", async () => {
    for (const [answer, when] of [[{silent: true}, "before the first byte"],
                                  [{chunks: [FILE.slice(0, 9)], stall: true}, "midway"]]) {
        const e = env({"gridcaster.data": answer});
        const seen = [];
        let settled = false;
        const got = message(download("gridcaster.data", WANT, (n) => seen.push(n), e))
            .finally(() => { settled = true; });
        await new Promise((resolve) => setTimeout(resolve, 20));
        e.clock.advance(STALL_MS - 1);
        await new Promise((resolve) => setImmediate(resolve));
        assert.equal(settled, false, when);
        e.clock.advance(1);
        const came = answer.stall ? `stopped coming after 9 of its ${WANT.size} bytes`
                                  : "did not come";
        assert.equal(await got, `gridcaster.data ${came}: the server stopped answering ` +
                                "(nothing came for 10 s).", when);
        assert.deepEqual(seen, answer.stall ? [9] : [], when);
    }
});

test("a trickle keeps the deadline away as long as bytes come", async () => {
    const e = env({"gridcaster.wasm": {chunks: Array.from(FILE, (b) => new Uint8Array([b]))}});
    const got = download("gridcaster.wasm", WANT, () => e.clock.advance(STALL_MS - 1), e);
    assert.equal((await got).byteLength, WANT.size);
});

test("the list of the site's files, and every file of it with their progress summed",
     async () => {
    const list = {"a.js": WANT, "b.wasm": WANT};
    const json = new TextEncoder().encode(JSON.stringify({files: list}));
    const answers = {"site.json": {chunks: [json]}, "a.js": {}, "b.wasm": {}};
    assert.deepEqual(await siteList(env(answers)), list);
    const totals = [];
    const files = await downloadAll(list, (got, total) => totals.push([got, total]),
                                    env(answers));
    assert.deepEqual(Object.keys(files), ["a.js", "b.wasm"]);
    assert.deepEqual(totals.at(-1), [2 * WANT.size, 2 * WANT.size]);
    for (const [body, words] of [
        [PAGE, "the server sent a web page instead of site.json."],
        [new TextEncoder().encode("{\"files\": 3"),
         "site.json is damaged: it is not the list of files the build wrote."]]) {
        assert.equal(await message(siteList(env({"site.json": {chunks: [body],
                                                               type: "application/json"}}))),
                     words);
    }
});
