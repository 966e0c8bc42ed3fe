// Functions the browser test runs inside the page (puppeteer sends each one's source, so
// none may use anything of this module): the instruments set up before the page's own
// scripts, and the frame clock the later checks drive the viewer by.

// Before the page's scripts: notes when the canvas is first painted and counts its frames;
// keeps every text #state shows with the time it showed (the first once the page's scripts
// have run) and the frames drawn when the status line first showed; and defines gcPlay.
//
// gcPlay(steps, via) plays the key walk in step with the status lines. The page replaces
// its status line when a frame has ended, right after the frame's pause, and the observer
// runs when the program next sleeps: a key dispatched then is seen by the frame after the
// one being shown, so each key is held for exactly its number of frames. With each frame's
// picture it keeps the rays and camera the page's map drew for that frame
// (window.gridcasterMap) and the map's own pixels; the map's observer of the status line,
// made at the page's load, runs before this one. With via "buttons" the keys are touches on
// the page's on-screen keys instead. The walk ends with Escape unless escape is false.
export function instrument() {
    const put = CanvasRenderingContext2D.prototype.putImageData;
    window.gcFlips = 0;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
        if (window.gcFirstFrame === undefined) window.gcFirstFrame = performance.now();
        window.gcFlips += 1;
        return put.apply(this, args);
    };
    const watched = {childList: true, characterData: true, subtree: true};
    window.gcStates = [];
    document.addEventListener("DOMContentLoaded", () => {
        const state = document.getElementById("state");
        const note = () => window.gcStates.push({text: state.textContent, at: performance.now()});
        note();
        new MutationObserver(note).observe(state, watched);
        const first = new MutationObserver(() => {
            window.gcStatusFlips = window.gcFlips;
            first.disconnect();
        });
        first.observe(document.getElementById("status"), watched);
    });
    const pixels = (canvas) => {
        const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
        let text = "";
        for (let i = 0; i < data.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
        }
        return {width: canvas.width, height: canvas.height, base64: btoa(text)};
    };
    window.gcPlay = (steps, via, escape = true) => new Promise((resolve, reject) => {
        const canvas = document.getElementById("screen");
        const shots = [];
        const shoot = () => {
            const map = window.gridcasterMap;
            const grid = document.getElementById("raymap-grid");
            shots.push({
                screen: pixels(canvas).base64,
                rays: map?.lastRays ? Array.from(map.lastRays) : null,
                camera: map?.lastCamera ? Array.from(map.lastCamera) : null,
                map: grid.hidden ? null : pixels(grid),
            });
        };
        const key = (type, code, name) => canvas.dispatchEvent(
            new KeyboardEvent(type, {
                key: name,
                code: name,
                keyCode: code,
                which: code,
                bubbles: true,
                cancelable: true
            }),
        );
        const touch = (type, code, name) =>
            document
                .querySelector(
                    `#keys button[data-key="${name.replace("Arrow", "").toLowerCase()}"]`)
                .dispatchEvent(
                    new PointerEvent(type === "keydown" ? "pointerdown" : "pointerup", {
                        pointerId: 2,
                        pointerType: "touch",
                        isPrimary: true,
                        bubbles: true,
                        cancelable: true,
                    }),
                );
        const press = via === "buttons" ? touch : key;
        let call = 0;
        let step = -1;
        let until = 1;
        let quiet = 0;
        const watch = setInterval(() => {
            if (++quiet < 100) return;
            clearInterval(watch);
            reject(new Error(`no status line for 10 s; the page says: ${document.body.innerText}`));
        }, 100);
        const observer = new MutationObserver(() => {
            call += 1;
            quiet = 0;
            if (call < until) return;
            shoot();
            if (step >= 0) press("keyup", steps[step][0], steps[step][1]);
            step += 1;
            if (step < steps.length) {
                press("keydown", steps[step][0], steps[step][1]);
                until = call + steps[step][2];
            } else {
                if (escape) {
                    press("keydown", 27, "Escape");
                    press("keyup", 27, "Escape");
                }
                observer.disconnect();
                clearInterval(watch);
                resolve({shots, focused: document.activeElement === canvas});
            }
        });
        observer.observe(document.getElementById("status"),
                         {childList: true, characterData: true, subtree: true});
    });
}

// On a running page: window.gcClock, the time of every frame drawn, a promise of the next n
// frames, a copy of the canvas's pixels, and key events and touches to hand the page.
export function installClock() {
    if (window.gcClock) return;
    const times = [];
    let waiting = [];
    const put = CanvasRenderingContext2D.prototype.putImageData;
    CanvasRenderingContext2D.prototype.putImageData = function(...args) {
        const result = put.apply(this, args);
        times.push(performance.now());
        waiting = waiting.filter((w) => --w.left > 0 || (w.resolve(), false));
        return result;
    };
    const canvas = document.getElementById("screen");
    window.gcClock = {
        times,
        frames: (n) => new Promise((resolve) => waiting.push({left: n, resolve})),
        shot: () => canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data,
        same: (a, b) => a.every((v, i) => v === b[i]),
        key: (type, code, name, target = canvas) => target.dispatchEvent(
            new KeyboardEvent(type, {
                key: name,
                code: name,
                keyCode: code,
                which: code,
                bubbles: true,
                cancelable: true
            }),
            ),
        button: (type, name) =>
            document.querySelector(`#keys button[data-key="${name}"]`)
                .dispatchEvent(new PointerEvent(
                    type, {pointerId: 3, pointerType: "touch", isPrimary: true, bubbles: true})),
    };
}

// Resolves once the canvas has been painted, with the time it first was; rejects after 60 s.
export function firstFrame() {
    return new Promise((resolve, reject) => {
        const start = Date.now();
        const wait = () => {
            if (window.gcFirstFrame !== undefined)
                resolve(window.gcFirstFrame);
            else if (Date.now() - start > 60000)
                reject(new Error(`no frame after 60 s: ${document.body.innerText}`));
            else
                setTimeout(wait, 5);
        };
        wait();
    });
}

// After the page's load, once its message no longer says it is loading (or waitMs has
// passed) and then settleMs more: #state, the texts it showed, whether the canvas was
// painted, the log, and the page's own timing of each file it fetched.
export function settledPage(settleMs, waitMs = 0) {
    return new Promise((resolve) => {
        const text = (id) => document.getElementById(id)?.textContent ?? "";
        const start = Date.now();
        const snapshot = () => {
            const fetched = {};
            for (const entry of performance.getEntriesByType("resource")) {
                fetched[entry.name.split("/").pop().split("?")[0]] = entry.responseEnd;
            }
            resolve({
                state: text("state"),
                states: window.gcStates ?? [],
                painted: window.gcFirstFrame !== undefined,
                fetched,
                log: text("report") + text("diagnostics"),
            });
        };
        const poll = () => {
            if (!text("state").startsWith("Loading") || Date.now() - start > waitMs)
                setTimeout(snapshot, settleMs);
            else
                setTimeout(poll, 50);
        };
        if (document.readyState === "complete")
            poll();
        else
            window.addEventListener("load", poll);
    });
}

// Waits up to 10 s for the page to say that the run has ended; returns its message, its
// status line, its report lines with their summary and whether they are folded, its
// diagnostics and the frames drawn when the status line first showed.
export function runEnded() {
    return new Promise((resolve) => {
        const start = Date.now();
        const text = (id) => document.getElementById(id).textContent;
        const wait = () => {
            const state = text("state");
            if (state.includes("ended") || Date.now() - start > 10000) {
                resolve({
                    state,
                    status: text("status"),
                    log: text("report"),
                    summary: text("summary"),
                    folded: !document.getElementById("reports").open,
                    diagnostics: text("diagnostics"),
                    statusFlips: window.gcStatusFlips ?? null,
                });
            } else
                setTimeout(wait, 20);
        };
        wait();
    });
}

// Two painted frames of the browser, after which a new layout has been drawn.
export function painted() {
    return new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
}
