// The browser test's checks of the page's layout and of what the browser's own keys and
// wheel do on it: the picture's scale at window sizes and pixel ratios, judged by its CSS
// size and by a screenshot's blocks, the arrows and the wheel scrolling the page, and Tab
// leaving the picture.
import {HEIGHT, WIDTH} from "./desktop.js";
import {painted} from "./in_page.js";
import {decodePng} from "./png.js";

// (window width, height, device pixel ratio, a phone, device pixels per picture pixel,
// where the ray map goes), in this order on one page, so that each is a resize of the one
// before.
const SCALES = [
    [700, 600, 1, false, 1, "below"],
    [1280, 820, 1, false, 2, "beside"], // the height allows 2 where the width allows 3
    [900, 600, 1, false, 1, "beside"],  // the width allows 2, the height only 1
    [1000, 860, 1, false, 2, "below"],
    [700, 700, 1, false, 1, "below"],
    [700, 700, 2, false, 3, "below"], // the pixel ratio alone changes
    [1000, 800, 1.25, false, 2, "beside"],
    [360, 740, 3, true, 2, "below"],
];

// The source pixels of the picture that are not one whole k x k block of their colour in
// the screenshot shot with the picture's first device pixel at (x0, y0), and the first.
function unevenBlocks(shot, source, k, x0, y0) {
    let uneven = 0;
    let first = null;
    for (let j = 0; j < HEIGHT; ++j) {
        for (let i = 0; i < WIDTH; ++i) {
            const s = 4 * (j * WIDTH + i);
            let whole = true;
            for (let dy = 0; dy < k && whole; ++dy) {
                for (let dx = 0; dx < k && whole; ++dx) {
                    const x = x0 + i * k + dx;
                    const y = y0 + j * k + dy;
                    const d = 4 * (y * shot.width + x);
                    whole = x < shot.width && y < shot.height &&
                            [0, 1, 2].every((c) => shot.rgba[d + c] === source[s + c]);
                }
            }
            if (!whole) {
                uneven += 1;
                first ??= [i, j];
            }
        }
    }
    return {uneven, first};
}

// The windows (width, height, device pixel ratio) in which a screenshot's blocks are
// checked: at a ratio of 3 a phone's, where the picture is 800 device pixels wide, a CSS
// width of 266.67 px that a browser may lay out a hair short.
const BLOCK_WINDOWS = [
    [700, 600, 1],
    [700, 600, 2],
    [360, 740, 3],
    [700, 600, 1.5],
];

export async function windowSize(t, width, height, ratio, mobile) {
    await t.page.setViewport({width, height, deviceScaleFactor: ratio, isMobile: mobile});
    await t.page.evaluate(painted);
}

export const defaultWindow = (t) => windowSize(t, 1000, 1000, 1, false);

function boxes() {
    const box = (id) => {
        const b = document.getElementById(id).getBoundingClientRect();
        return [b.left, b.top, b.right, b.bottom];
    };
    return {
        ratio: devicePixelRatio,
        width: innerWidth,
        height: innerHeight,
        scrolled: scrollX + scrollY,
        screen: box("screen"),
        keys: box("keys"),
        state: box("state"),
        view: box("view"),
        map: box("raymap"),
        rendering: getComputedStyle(document.getElementById("screen")).imageRendering,
    };
}

// On a running page: the picture's scale and the view inside the window at each of SCALES.
export async function scaleChecks(t) {
    for (const [width, height, ratio, mobile, k, mapPlace] of SCALES) {
        await windowSize(t, width, height, ratio, mobile);
        const got = await t.page.evaluate(boxes);
        const name = `${width} x ${height} at ${ratio} device pixels per CSS pixel`;
        if (got.ratio !== ratio || got.width !== width || got.height !== height) {
            t.problem(`${name}: the page saw ${got.width} x ${got.height} at ${got.ratio}`);
            continue;
        }
        const [left, top, right, bottom] = got.screen;
        const shown = [((right - left) * ratio) / WIDTH, ((bottom - top) * ratio) / HEIGHT];
        if (shown.some((s) => Math.abs(s - k) > 0.01)) {
            const drawn = shown.map((s) => s.toFixed(3)).join(" x ");
            t.problem(`${name}: the picture is drawn at ${drawn} device pixels per pixel, ` +
                      `not ${k}`);
        }
        const outside = ["screen", "keys", "state"].filter(
            (part) => got[part][0] < 0 || got[part][1] < 0 || got[part][2] > width + 0.01 ||
                      got[part][3] > height + 0.01,
        );
        if (outside.length > 0 || got.scrolled) {
            const what = outside.map((p) => `#${p} ${got[p].join(",")}`).join(", ") || "scrolled";
            t.problem(`${name}: not inside the window without scrolling: ${what}`);
        }
        let placed = "over the view";
        if (got.map[0] >= got.view[2])
            placed = "beside";
        else if (got.map[1] >= got.view[3])
            placed = "below";
        if (placed !== mapPlace)
            t.problem(`${name}: the ray map is ${placed} the view, not ${mapPlace}`);
        if (got.rendering !== "pixelated")
            t.problem(`${name}: the picture's image-rendering is ${got.rendering}`);
        t.log(`in a window of ${name} the picture shows at ${shown[0].toPrecision(3)} ` +
              `device pixels per pixel, the ray map ${placed}`);
    }
    await defaultWindow(t);
}

// On a running page with no key held: in each of BLOCK_WINDOWS a screenshot of the window,
// in which every pixel of the picture must be one whole block of k x k device pixels of its
// colour, k the scale the page chose.
export async function blockChecks(t) {
    for (const [width, height, ratio] of BLOCK_WINDOWS) {
        await windowSize(t, width, height, ratio, false);
        const {rect, pixels} = await t.page.evaluate(() => {
            scrollTo(0, 0);
            const canvas = document.getElementById("screen");
            const b = canvas.getBoundingClientRect();
            const data =
                canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            let text = "";
            for (let i = 0; i < data.length; i += 0x8000)
                text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
            return {rect: [b.left, b.top, b.width, b.height], pixels: btoa(text)};
        });
        const shot = decodePng(Buffer.from(await t.page.screenshot({type: "png"})));
        const source = Buffer.from(pixels, "base64");
        const k = Math.round((rect[2] * ratio) / WIDTH);
        // The browser may snap a box at a fraction of a pixel to a whole device pixel or a
        // whole CSS pixel, either way: the picture's first device pixel is the one within a CSS
        // pixel of its box's corner that gives the fewest uneven blocks.
        const near = (v) => {
            const at = [];
            for (let d = Math.floor(v * ratio - ratio); d <= Math.ceil(v * ratio + ratio); ++d)
                at.push(d);
            return at;
        };
        let best = null;
        for (const x0 of near(rect[0])) {
            for (const y0 of near(rect[1])) {
                const got = unevenBlocks(shot, source, k, x0, y0);
                if (best === null || got.uneven < best.uneven) best = got;
            }
        }
        const {uneven, first} = best;
        const name = `at a pixel ratio of ${ratio}`;
        const cssSize = `${rect[2]} x ${rect[3]} CSS px at (${rect[0]}, ${rect[1]})`;
        if (uneven > 0) {
            t.problem(`${name}: ${uneven} of the picture's ${WIDTH * HEIGHT} pixels are not ` +
                      `one whole ${k} x ${k} block of the screenshot (the first at column ` +
                      `${first[0]}, row ${first[1]}; the picture is ${cssSize})`);
        } else {
            t.log(`${name}: each of the picture's ${WIDTH * HEIGHT} pixels is one whole ` +
                  `${k} x ${k} block of the screenshot`);
        }
    }
    await defaultWindow(t);
}

// The page made to scroll, the picture focused, at its top: how far the page has scrolled
// within a second of what is done to it.
async function scrolledBy(t, action) {
    await windowSize(t, 700, 400, 1, false);
    const room = await t.page.evaluate(() => {
        scrollTo(0, 0);
        document.getElementById("screen").focus({preventScroll: true});
        return document.scrollingElement.scrollHeight - innerHeight;
    });
    if (room <= 0) return null;
    await action();
    const scrolled = await t.page.evaluate(
        () => new Promise((resolve) => {
            const start = Date.now();
            const wait = () => {
                if (scrollY > 0 || Date.now() - start > 1000)
                    resolve(scrollY);
                else
                    setTimeout(wait, 10);
            };
            wait();
        }),
    );
    await t.page.evaluate(() => scrollTo(0, 0));
    await defaultWindow(t);
    return scrolled;
}

// The down arrow, pressed as a user does: it scrolls the page once the run has ended and
// not while it runs.
export async function arrowsScroll(t, ended) {
    const scrolled = await scrolledBy(t, () => t.page.keyboard.press("ArrowDown"));
    const when = ended ? "after the run" : "while the viewer runs";
    if (scrolled === null) {
        t.problem("the page does not scroll in a window of 700 x 400");
        return;
    }
    t.log(`${when} the down arrow scrolls the page by ${scrolled} px`);
    if (ended && scrolled === 0) t.problem("after the run the down arrow does not scroll the page");
    if (!ended && scrolled !== 0)
        t.problem("while the viewer runs the down arrow scrolls the page");
}

// The mouse's wheel turned over the picture, and a finger dragged up over it, scroll the
// page, while the viewer runs and after the run has ended alike. (Headless Firefox pans
// nothing under a driven finger: there the drag is reported, not judged.)
export async function wheelScrolls(t, ended) {
    const centre = () => t.page.evaluate(() => {
        const b = document.getElementById("screen").getBoundingClientRect();
        return [(b.left + b.right) / 2, (b.top + b.bottom) / 2];
    });
    const ways = [
        [
            "the wheel",
            async () => {
                const [x, y] = await centre();
                await t.page.mouse.move(x, y);
                await t.page.mouse.wheel({deltaY: 120});
            }
        ],
        [
            "a finger's drag",
            async () => {
                const [x, y] = await centre();
                await t.page.touchscreen.touchStart(x, y);
                for (let i = 1; i <= 8; ++i)
                    await t.page.touchscreen.touchMove(x, y - 15 * i);
                await t.page.touchscreen.touchEnd();
            }
        ],
    ];
    const when = ended ? "after the run" : "while the viewer runs";
    for (const [way, action] of ways) {
        const scrolled = await scrolledBy(t, action);
        if (scrolled === null) {
            t.problem("the page does not scroll in a window of 700 x 400");
            return;
        }
        const judged = way === "the wheel" || t.name === "chromium";
        const note = judged ? "" : " (this browser pans nothing under a driven finger)";
        t.log(`${when} ${way} over the picture scrolls the page by ${scrolled} px${note}`);
        if (scrolled === 0 && judged) {
            t.problem(`${when} ${way} over the picture does not scroll the page`);
        }
    }
}

// While the viewer runs, Tab and Shift+Tab pressed on the picture move the focus off it.
export async function tabLeaves(t) {
    for (const [keys, name] of [[["Tab"], "Tab"], [["Shift", "Tab"], "Shift+Tab"]]) {
        await t.page.evaluate(() => document.getElementById("screen").focus({preventScroll: true}));
        for (const key of keys)
            await t.page.keyboard.down(key);
        for (const key of keys.toReversed())
            await t.page.keyboard.up(key);
        const focused = await t.page.evaluate(() => {
            const e = document.activeElement;
            return e === document.getElementById("screen") ? null : e.id || e.tagName;
        });
        if (focused === null)
            t.problem(`while the viewer runs, ${name} leaves the focus on the picture`);
        else
            t.log(`while the viewer runs, ${name} moves the focus from the picture to ${focused}`);
    }
    await t.page.evaluate(() => document.getElementById("screen").focus({preventScroll: true}));
}
