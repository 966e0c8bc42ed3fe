// The browser test's checks of the page's key handling on a running viewer: a flood of key
// events, held keys let go in every way a key can be lost, and the on-screen keys touched
// by a finger.
import {installClock} from "./in_page.js";
import {defaultWindow, windowSize} from "./layout.js";

const FLOOD_EVENTS = 20000;
const FLOOD_FIRST = 12000;
const FLOOD_GAP_MS = 200;

// 20,000 arrow key events in two seconds, the first 12,000 at once and then 200 every
// 50 ms, pressed and released at random. A frame must come within 200 ms all along, the
// viewer must be handed at most a press and a release of each key per frame, and the log
// must say nothing of a full event queue.
export async function flood(t) {
    await t.page.evaluate(installClock);
    // Keys pressed before are handed to the viewer first.
    await t.page.evaluate(() => window.gcClock.frames(3));
    const got = await t.page.evaluate(
        (total, first, gapMs) => new Promise((resolve) => {
            const codes = [
                [37, "ArrowLeft"],
                [38, "ArrowUp"],
                [39, "ArrowRight"],
                [40, "ArrowDown"],
            ];
            // The key events the page hands to the canvas, counted per frame.
            const canvas = document.getElementById("screen");
            let sent = 0;
            let seed = 1;
            let handed = 0;
            let most = 0;
            const count = () => { handed += 1; };
            canvas.addEventListener("keydown", count);
            canvas.addEventListener("keyup", count);
            const put = CanvasRenderingContext2D.prototype.putImageData;
            CanvasRenderingContext2D.prototype.putImageData = function(...args) {
                most = Math.max(most, handed);
                handed = 0;
                return put.apply(this, args);
            };
            const send = (n) => {
                for (let i = 0; i < n && sent < total; ++i, ++sent) {
                    seed = (seed * 1103515245 + 12345) % 2147483648;
                    const [code, name] = codes[seed >> 29];
                    window.gcClock.key((seed >> 28) & 1 ? "keyup" : "keydown", code, name);
                }
            };
            const start = performance.now();
            send(first);
            const more = setInterval(() => {
                send(200);
                if (sent < total) return;
                clearInterval(more);
                for (const [code, name] of codes)
                    window.gcClock.key("keyup", code, name);
                const end = performance.now();
                setTimeout(() => {
                    CanvasRenderingContext2D.prototype.putImageData = put;
                    canvas.removeEventListener("keydown", count);
                    canvas.removeEventListener("keyup", count);
                    resolve({
                        start,
                        end,
                        times: window.gcClock.times.slice(),
                        most,
                        log: document.getElementById("log").innerText
                    });
                }, gapMs);
            }, 50);
        }),
        FLOOD_EVENTS,
        FLOOD_FIRST,
        FLOOD_GAP_MS,
    );
    const times = got.times.filter((x) => x > got.start);
    const during = [
        got.start, ...times.filter((x) => x <= got.end),
        ...times.filter((x) => x > got.end).slice(0, 1)
    ];
    let gap = Infinity;
    if (during.length > 1) gap = Math.max(...during.slice(1).map((x, i) => x - during[i]));
    t.log(
        `${FLOOD_EVENTS} key events in ${(got.end - got.start).toFixed(0)} ms: ` +
            `${during.length - 1} frames, ` +
            `the longest time without one ${gap.toFixed(0)} ms (at most ${FLOOD_GAP_MS}), ` +
            `at most ${got.most} events handed to the viewer in a frame`,
    );
    // A press and a release of each of the four keys.
    if (got.most > 8)
        t.problem(`a flood of key events: the page handed the viewer ${got.most} in one frame`);
    if (gap > FLOOD_GAP_MS)
        t.problem(`a flood of key events held the page ${gap.toFixed(0)} ms without a frame`);
    const full = got.log.split("\n").filter((line) => line.includes("queue full"));
    if (full.length > 0)
        t.problem(`a flood of key events: the log has ${full.length} lines such as ` +
                  JSON.stringify(full[0]));
}

// Each: what is done to the right arrow, whether it is held first, and a page function of
// it with gcClock. The key must be let go: the picture must stand still from the frame
// after, and turn again when the arrow is next held.
const RELEASES = [
    [
        "a key tapped within one frame (a press and a release)",
        false,
        async () => {
            window.gcClock.key("keydown", 39, "ArrowRight");
            window.gcClock.key("keyup", 39, "ArrowRight");
        },
    ],
    [
        "the right arrow held, then the page losing the focus",
        true,
        async () => {
            window.gcClock.key("keydown", 39, "ArrowRight");
            await window.gcClock.frames(4);
            window.dispatchEvent(new FocusEvent("blur"));
        },
    ],
    [
        "the right arrow held, then the page hidden",
        true,
        async () => {
            window.gcClock.key("keydown", 39, "ArrowRight");
            await window.gcClock.frames(4);
            document.dispatchEvent(new Event("visibilitychange", {bubbles: true}));
        },
    ],
    [
        "the right arrow held, then the focus moved off the picture to the map's checkbox",
        true,
        async () => {
            window.gcClock.key("keydown", 39, "ArrowRight");
            await window.gcClock.frames(4);
            // A page without the browser's focus (headless Firefox's, whatever is clicked) fires
            // no blur when the focus moves within it: the test then fires the one a visitor's
            // browser would.
            const canvas = document.getElementById("screen");
            let blurred = false;
            canvas.addEventListener("blur", () => (blurred = true), {once: true});
            document.getElementById("raymap-show").focus();
            if (!blurred) canvas.dispatchEvent(new FocusEvent("blur"));
        },
    ],
    [
        "the on-screen right arrow touched, then the touch cancelled",
        true,
        async () => {
            window.gcClock.button("pointerdown", "right");
            await window.gcClock.frames(4);
            window.gcClock.button("pointercancel", "right");
        },
    ],
];

// On a new run: each of RELEASES.
export async function releases(t) {
    // A turn is told by the picture changing, so the camera must stand where a turn shows.
    // A run the flood has walked leaves it anywhere, often clamped against the border at
    // x = 1 near the corner where it starts: facing that wall at distance 0, every column
    // shows the same texel over a wide range of headings, and a held arrow turns the camera
    // but no pixel. From the viewer's start the cases turn it through the same headings,
    // in the open, on every run.
    await t.openPage();
    await t.page.evaluate(installClock);
    // A click gives the page the browser's focus, without which moving the focus within the
    // page fires no blur.
    await t.page.click("#screen");
    for (const [name, held, script] of RELEASES) {
        await t.page.evaluate(async () => {
            document.getElementById("screen").focus({preventScroll: true});
            await window.gcClock.frames(2);
            window.gcBefore = window.gcClock.shot();
        });
        await t.page.evaluate(script);
        const got = await t.page.evaluate(async () => {
            const clock = window.gcClock;
            await clock.frames(2);
            const after = clock.shot();
            await clock.frames(4);
            const still = clock.same(after, clock.shot());
            document.getElementById("screen").focus({preventScroll: true});
            clock.key("keydown", 39, "ArrowRight");
            await clock.frames(4);
            clock.key("keyup", 39, "ArrowRight");
            await clock.frames(2);
            return {
                turned: !clock.same(window.gcBefore, after),
                still,
                again: !clock.same(after, clock.shot())
            };
        });
        if (!got.still)
            t.problem(`${name}: the picture still turns`);
        else if (held !== got.turned)
            t.problem(`${name}: the picture ${held ? "never" : "was"} turned first`);
        else if (!got.again)
            t.problem(`${name}: the right arrow held next does not turn the picture`);
        else
            t.log(`${name}: the picture then stands still`);
    }
    await bothHeld(t);
}

// The right arrow held on the keyboard and on its on-screen button: let go of one, the
// picture still turns; let go of the other too, it stands still.
async function bothHeld(t) {
    const got = await t.page.evaluate(async () => {
        const clock = window.gcClock;
        const turning = async () => {
            await clock.frames(2);
            const before = clock.shot();
            await clock.frames(3);
            return !clock.same(before, clock.shot());
        };
        document.getElementById("screen").focus({preventScroll: true});
        clock.key("keydown", 39, "ArrowRight");
        clock.button("pointerdown", "right");
        await clock.frames(2);
        clock.button("pointerup", "right");
        const afterButton = await turning();
        clock.key("keyup", 39, "ArrowRight");
        const afterBoth = await turning();
        return {afterButton, afterBoth};
    });
    const name = "the right arrow held on the keyboard and on its on-screen button";
    if (!got.afterButton)
        t.problem(`${name}: the button let go stops the turn while the key is still held`);
    else if (got.afterBoth)
        t.problem(`${name}: both let go, the picture still turns`);
    else
        t.log(`${name}: it turns until both let go`);
}

// The on-screen keys as a finger meets them: the buttons let the browser pan and zoom but
// take no double-tap delay (touch-action: manipulation), and a real touch held on the right
// arrow's button turns the picture while it is held. The frames' times during the touch and during
// a mouse press of the same button are reported as figures, not judged.
export async function touch(t) {
    const actions = await t.page.evaluate(
        () => Array.from(document.querySelectorAll("#keys button"),
                         (b) => getComputedStyle(b).touchAction),
    );
    const wrong = actions.filter((a) => a !== "manipulation");
    if (wrong.length > 0)
        t.problem(`the on-screen keys' touch-action is ${actions.join(", ")}, not manipulation`);
    else
        t.log("the on-screen keys' touch-action is manipulation");
    await t.page.evaluate(installClock);
    const centre = await t.page.evaluate(() => {
        const b =
            document.querySelector("#keys button[data-key=\"right\"]").getBoundingClientRect();
        return [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
    });
    const held = async (press, release) => {
        const since = await t.page.evaluate(async () => {
            await window.gcClock.frames(2);
            window.gcBefore = window.gcClock.shot();
            return performance.now();
        });
        await press();
        const got = await t.page.evaluate(async (start) => {
            await window.gcClock.frames(12);
            const times = window.gcClock.times.filter((x) => x > start);
            return {
                gaps: times.slice(1).map((x, i) => x - times[i]),
                moved: !window.gcClock.same(window.gcBefore, window.gcClock.shot()),
            };
        }, since);
        await release();
        await t.page.evaluate(() => window.gcClock.frames(2));
        return got;
    };
    const figure = (gaps) => `${Math.min(...gaps).toFixed(0)}-${Math.max(...gaps).toFixed(0)} ms`;
    const byTouch = await held(
        () => t.page.touchscreen.touchStart(...centre),
        () => t.page.touchscreen.touchEnd(),
    );
    const byMouse = await held(
        async () => {
            await t.page.mouse.move(...centre);
            await t.page.mouse.down();
        },
        () => t.page.mouse.up(),
    );
    if (!byTouch.moved)
        t.problem("a finger held on the on-screen right arrow does not turn the picture");
    if (!byMouse.moved)
        t.problem("the mouse held on the on-screen right arrow does not turn the picture");
    t.log(
        `frames while a finger holds the on-screen right arrow: ${figure(byTouch.gaps)}; ` +
            `while the mouse does: ${figure(byMouse.gaps)}`,
    );
    await slideOff(t);
}

// A finger on the on-screen right arrow that slides up off it, on a page made to scroll:
// Chromium pans the page under the finger and cancels the pointer, and the key must be let
// go while the finger is still down. (Headless Firefox pans nothing under a driven finger;
// there the slide is reported, and the release on a cancelled pointer is the one RELEASES
// dispatches.)
async function slideOff(t) {
    await windowSize(t, 700, 400, 1, false);
    const [x, y] = await t.page.evaluate(() => {
        const button = document.querySelector("#keys button[data-key=\"right\"]");
        button.scrollIntoView({block: "center"});
        window.gcScrolled = scrollY;
        const b = button.getBoundingClientRect();
        return [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
    });
    await t.page.touchscreen.touchStart(x, y);
    await t.page.evaluate(() => window.gcClock.frames(4));
    for (let i = 1; i <= 10; ++i)
        await t.page.touchscreen.touchMove(x, y - 15 * i);
    const got = await t.page.evaluate(async () => {
        await window.gcClock.frames(2);
        const after = window.gcClock.shot();
        await window.gcClock.frames(4);
        const button = document.querySelector("#keys button[data-key=\"right\"]");
        return {
            panned: scrollY - window.gcScrolled,
            still: window.gcClock.same(after, window.gcClock.shot()),
            held: button.classList.contains("held"),
        };
    });
    await t.page.touchscreen.touchEnd();
    await defaultWindow(t);
    if (got.panned === 0 && t.name === "chromium") {
        t.problem("a finger sliding up off the on-screen right arrow does not pan the page");
    } else if (got.panned === 0) {
        t.log("a finger sliding up off the on-screen right arrow: this browser pans nothing " +
              "under a driven finger, so the release on its cancel is not seen here");
    } else if (!got.still || got.held) {
        t.problem("a finger sliding up off the on-screen right arrow panned the page " +
                  `${got.panned} px and the key is still held`);
    } else {
        t.log(`a finger sliding up off the on-screen right arrow pans the page ${got.panned} ` +
              "px, and the key is let go with the finger still down");
    }
}
