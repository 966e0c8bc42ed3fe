// The page's key queue without a browser: what the viewer is handed at each frame boundary
// for the presses and releases of the keyboard and the on-screen buttons in between.
import assert from "node:assert/strict";
import {test} from "node:test";

import {attachKeys, createKeyQueue} from "../../web/keys.js";

const UP = {key: "ArrowUp", code: "ArrowUp", keyCode: 38, which: 38, location: 0};
const LEFT = {key: "ArrowLeft", code: "ArrowLeft", keyCode: 37, which: 37, location: 0};
const SHIFT_L = {key: "Shift", code: "ShiftLeft", keyCode: 16, which: 16, location: 1};
const SHIFT_R = {key: "Shift", code: "ShiftRight", keyCode: 16, which: 16, location: 2};

// A started queue and the events it handed, as "down ArrowUp" or "up ShiftRight".
function queue() {
    const handed = [];
    const q = createKeyQueue((type, init) => {
        handed.push((type === "keydown" ? "down " : "up ") + init.code);
    });
    q.start();
    const frame = () => {
        handed.length = 0;
        q.frame();
        return handed.slice();
    };
    return {q, frame};
}

test("each frame hands at most one press and one release per key, in the order of first change",
     () => {
    const {q, frame} = queue();
    q.note("keyboard", true, UP);
    q.note("keyboard", true, LEFT);
    q.note("keyboard", false, UP);
    q.note("keyboard", true, UP);
    assert.deepEqual(frame(), ["down ArrowUp", "down ArrowLeft"]);
    assert.deepEqual(frame(), []);
    q.note("keyboard", false, LEFT);
    q.note("keyboard", false, UP);
    assert.deepEqual(frame(), ["up ArrowLeft", "up ArrowUp"]);
});

test("a tap within one frame is a press then a release; a held key's repeats are dropped", () => {
    const {q, frame} = queue();
    q.note("keyboard", true, UP);
    q.note("keyboard", false, UP);
    assert.deepEqual(frame(), ["down ArrowUp", "up ArrowUp"]);
    q.note("keyboard", true, UP);
    assert.deepEqual(frame(), ["down ArrowUp"]);
    q.note("keyboard", true, UP);
    q.note("keyboard", true, UP);
    assert.deepEqual(frame(), []);
    // Released and pressed again within one frame: up, then down again.
    q.note("keyboard", false, UP);
    q.note("keyboard", true, UP);
    assert.deepEqual(frame(), ["up ArrowUp", "down ArrowUp"]);
});

test("the left and right Shift are two keys", () => {
    const {q, frame} = queue();
    q.note("keyboard", true, SHIFT_L);
    q.note("keyboard", true, SHIFT_R);
    q.note("keyboard", false, SHIFT_L);
    assert.deepEqual(frame(), ["down ShiftLeft", "up ShiftLeft", "down ShiftRight"]);
});

test("a key held on the keyboard and on a button stays held until both release it", () => {
    const {q, frame} = queue();
    q.note("keyboard", true, UP);
    q.note("button:up", true, UP);
    assert.deepEqual(frame(), ["down ArrowUp"]);
    q.note("button:up", false, UP);
    assert.deepEqual(frame(), []);
    q.note("button:up", true, UP);
    q.note("keyboard", false, UP);
    assert.deepEqual(frame(), []);
    q.note("button:up", false, UP);
    assert.deepEqual(frame(), ["up ArrowUp"]);
});

test("releasing all lets go of every source; the end hands nothing more", () => {
    const {q, frame} = queue();
    q.note("keyboard", true, UP);
    q.note("button:up", true, UP);
    q.note("button:left", true, LEFT);
    frame();
    q.releaseAll();
    assert.deepEqual(frame(), ["up ArrowUp", "up ArrowLeft"]);
    q.note("keyboard", true, UP);
    q.end();
    assert.deepEqual(frame(), []);
    q.note("keyboard", true, LEFT);
    q.start();
    assert.deepEqual(frame(), []);
});

test("nothing is taken before the start", () => {
    const handed = [];
    const q = createKeyQueue((type) => handed.push(type));
    q.note("keyboard", true, UP);
    q.frame();
    assert.deepEqual(handed, []);
});

test("paused: held keys are let go at once, a press is a tap of one frame, releases dropped",
     () => {
    const handed = [];
    const q = createKeyQueue((type, init) => {
        handed.push((type === "keydown" ? "down " : "up ") + init.code);
    });
    q.start();
    q.note("keyboard", true, UP);
    q.note("button:left", true, LEFT);
    q.frame();
    handed.length = 0;
    const presses = [];
    q.hold((init) => {
        presses.push(init.code);
        q.tap(init);
    });
    // Released before the first stepped frame, without waiting for a frame boundary.
    assert.deepEqual(handed, ["up ArrowUp", "up ArrowLeft"]);
    handed.length = 0;
    q.note("keyboard", true, LEFT);
    assert.deepEqual(presses, ["ArrowLeft"]);
    assert.deepEqual(handed, ["down ArrowLeft"]);
    q.note("keyboard", false, LEFT);
    q.frame();
    assert.deepEqual(handed, ["down ArrowLeft", "up ArrowLeft"]);
    handed.length = 0;
    q.frame();
    assert.deepEqual(handed, []);
    // Resumed: the keys are noted frame by frame again.
    q.hold(null);
    q.note("keyboard", true, UP);
    q.frame();
    assert.deepEqual(handed, ["down ArrowUp"]);
});

// The page's wiring of the queue, on stand-ins for the window, the picture and a button:
// what reaches the picture's own listeners (SDL's) and what keeps its default.
class FakeEvent {
    constructor(type, init = {}) {
        Object.assign(this, {location: 0}, init, {type: type, defaultPrevented: false});
    }
    preventDefault() {
        this.defaultPrevented = true;
    }
    stopImmediatePropagation() {
        this.stopped = true;
    }
}

// An element or the window: its listeners, and a dispatch that runs the window's capture
// listeners first, as a browser does, unless one stops the event.
class FakeTarget {
    constructor(win) {
        this.win = win;
        this.listeners = [];
    }
    addEventListener(type, listener, options) {
        this.listeners.push({type, listener, capture: options === true ||
                                                      (options && options.capture)});
    }
    run(event, capture) {
        for (const {type, listener, capture: phase} of this.listeners) {
            if (type === event.type && !event.stopped && (capture === undefined ||
                                                          phase === capture)) listener(event);
        }
    }
    dispatchEvent(event) {
        event.target = this;
        if (this.win) this.win.run(event, true);
        this.run(event);
        return !event.defaultPrevented;
    }
}

function page() {
    const win = new FakeTarget(null);
    win.KeyboardEvent = FakeEvent;
    const canvas = new FakeTarget(win);
    canvas.focus = () => {};
    const button = new FakeTarget(win);
    Object.assign(button, {dataset: {key: "up"}, classList: {add() {}, remove() {}},
                           setPointerCapture() {}});
    const seen = [];
    canvas.addEventListener("keydown", (e) => seen.push("down " + e.code));
    canvas.addEventListener("keyup", (e) => seen.push("up " + e.code));
    const keys = attachKeys(canvas, [button], win);
    keys.start();
    // A key on the picture: whether its default was cancelled.
    const key = (type, code) => {
        const event = new FakeEvent(type, {key: code, code: code,
                                           keyCode: {ArrowUp: 38, Tab: 9}[code]});
        canvas.dispatchEvent(event);
        seen.length = 0; // only what the queue hands counts
        return event.defaultPrevented;
    };
    const pointer = (type) => button.dispatchEvent(new FakeEvent(type, {pointerId: 7}));
    const frame = () => {
        seen.length = 0;
        keys.frame();
        return seen.slice();
    };
    return {key, pointer, frame, canvas, keys};
}

test("on the page: keys go through the queue, Tab keeps its default, a blur releases",
     () => {
    const p = page();
    assert.equal(p.key("keydown", "ArrowUp"), true);
    assert.equal(p.key("keydown", "Tab"), false);
    assert.deepEqual(p.frame(), ["down ArrowUp"]);
    // Held on the button too: the keyboard's release leaves it held, the touch's cancel not.
    p.pointer("pointerdown");
    p.key("keyup", "ArrowUp");
    assert.deepEqual(p.frame(), []);
    p.pointer("pointercancel");
    assert.deepEqual(p.frame(), ["up ArrowUp"]);
    p.key("keydown", "ArrowUp");
    p.pointer("pointerdown");
    p.frame();
    p.canvas.dispatchEvent(new FakeEvent("blur"));
    assert.deepEqual(p.frame(), ["up ArrowUp"]);
    p.keys.end();
    assert.equal(p.key("keydown", "ArrowUp"), false);
});
