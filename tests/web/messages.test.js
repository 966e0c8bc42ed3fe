// The page's words without a browser: an error names what failed before the site owner's
// fix, and the viewer's standard output is split into the status line and the log.
import assert from "node:assert/strict";
import {test} from "node:test";

import {createStdout, loading, running, siteFailure, texturesLoaded}
    from "../../web/messages.js";

test("a site file's failure tells the visitor first, then the site owner", () => {
    const text = siteFailure("gridcaster.wasm is missing: the server answered 404.");
    const visitor = text.indexOf("This copy of the site is incomplete");
    const owner = text.indexOf("rebuild it with make web");
    assert.ok(text.startsWith("The viewer cannot start: gridcaster.wasm is missing"));
    assert.ok(visitor > 0 && owner > visitor, text);
    assert.match(text, /build-web\/site/);
});

test("progress reads bytes of the total; the running hint names the keys at hand", () => {
    assert.equal(loading(0, 0), "Loading the viewer ...");
    assert.equal(loading(1234567, 1571000),
                 "Loading the viewer ... 1,234,567 of 1,571,000 bytes");
    assert.match(running(true), /on-screen arrows/);
    assert.doesNotMatch(running(true), /arrow keys/);
    assert.match(running(false), /arrow keys/);
    assert.equal(texturesLoaded(26), "26 textures loaded");
    assert.equal(texturesLoaded(25), "25 of 26 textures loaded");
});

test("standard output: the open status line shown once, reports and diagnostics logged", () => {
    const seen = [];
    let later = null;
    const out = createStdout({
        status: (text) => seen.push("status " + text),
        report: (text) => seen.push("report " + text),
        diagnostic: (text) => seen.push("diagnostic " + text),
        later: (callback) => { later = callback; },
    });
    const write = (text) => {
        for (const byte of new TextEncoder().encode(text)) out.byte(byte);
    };
    write("sprites/wA.bmp 64 div 1=64\ngridcaster: sprites/wB.bmp: cut short\n33 30.000");
    later(); // the program pauses with the status line written
    write("\n34 29.118\n");
    write("31 31.935");
    out.flush();
    assert.deepEqual(seen, ["report sprites/wA.bmp 64 div 1=64",
                            "diagnostic gridcaster: sprites/wB.bmp: cut short",
                            "status 33 30.000", "status 34 29.118", "status 31 31.935"]);
});
