// The key queue between the page and the viewer: the keyboard's keys on the picture and the
// on-screen keys' presses, handed to the viewer once per frame, just before its event poll.

// Of each key the viewer is handed at most one press and one release per frame, in the order
// the keys first changed: SDL's queue then never fills, however fast the events come, and a
// key pressed and released within one frame (Escape's tap) still reaches the key table as a
// press and then a release, as the desktop's event pump sees it. A key is held while any of
// its sources holds it (the keyboard, an on-screen button): a press from a second source, a
// repeat, or a release while another source still holds it changes nothing and is dropped.
//
// hand(type, init) passes one event ("keydown" or "keyup") with its fields to the viewer.
export function createKeyQueue(hand) {
    // Per key (key code and location, which tell the left and right Shift apart): the event
    // fields to hand on, whether the viewer was last handed a press, the sources holding it,
    // and whether it changed since the last frame.
    const keys = new Map();
    let changed = []; // the keys changed since the last frame, in the order of first change
    let taking = false;
    let ended = false;

    // While the viewer is paused, a press goes to onPress, a release nowhere; tapped: the
    // keys handed a press by tap, to be released at the next frame boundary.
    let onPress = null;
    let tapped = [];

    function note(source, down, init) {
        if (!taking) return;
        if (onPress !== null) {
            if (down) onPress(init);
            return;
        }
        const id = init.keyCode * 4 + init.location;
        let key = keys.get(id);
        if (key === undefined) {
            key = {init: init, handed: false, sources: new Set(), changed: false};
            keys.set(id, key);
        }
        const held = key.sources.size > 0;
        if (down) key.sources.add(source);
        else key.sources.delete(source);
        if (key.sources.size > 0 === held) return;
        key.init = init;
        if (!key.changed) {
            key.changed = true;
            changed.push(key);
        }
    }

    // The frame boundary: the keys that changed since the last one.
    function frame() {
        for (const init of tapped) hand("keyup", init);
        tapped = [];
        if (changed.length === 0) return;
        const now = changed;
        changed = [];
        for (const key of now) {
            key.changed = false;
            const held = key.sources.size > 0;
            hand(key.handed ? "keyup" : "keydown", key.init);
            // Back where it was: it went through both states since the last frame.
            if (held === key.handed) hand(key.handed ? "keydown" : "keyup", key.init);
            key.handed = held;
        }
    }

    // Every key up, from every source (the focus went elsewhere).
    function releaseAll() {
        for (const key of keys.values()) {
            for (const source of Array.from(key.sources)) note(source, false, key.init);
        }
    }

    return {
        note: note,
        frame: frame,
        releaseAll: releaseAll,
        // Hands a press now and its release at the next frame boundary: one frame with the
        // key held, while the viewer is paused.
        tap(init) {
            hand("keydown", init);
            tapped.push(init);
        },
        // Paused (onPressed a function): every held key is released at once, and each press
        // goes to onPressed from now on. Resumed (onPressed null): keys are noted again.
        hold(onPressed) {
            if (onPressed !== null) {
                onPress = null;
                releaseAll();
                frame();
            }
            onPress = onPressed;
        },
        // The viewer has started: its keys from now on.
        start() {
            if (!ended) taking = true;
        },
        // The run has ended: nothing more is taken or handed.
        end() {
            onPress = null;
            releaseAll();
            taking = false;
            ended = true;
            changed = [];
        },
        get taking() {
            return taking;
        },
    };
}

// The on-screen keys' codes, by their buttons' data-key.
export const BUTTON_KEYS = {
    left: [37, "ArrowLeft"],
    up: [38, "ArrowUp"],
    down: [40, "ArrowDown"],
    right: [39, "ArrowRight"],
    escape: [27, "Escape"],
};

// Wires the queue to the page: the keys on the picture (canvas), caught in the capture phase
// before SDL's own listeners there, and the on-screen buttons. Held keys are released when
// the page loses the focus, is hidden, or the picture loses the focus (the release would go
// elsewhere). The page takes the keys only from the viewer's start to the end of its run:
// before and after, the browser's own keys work (the arrows scroll the page). Tab keeps its
// default all along, so that the keyboard can leave the picture. The page's own keys are
// never handed on: pageKey(event) takes them first (true). Returns start, end, frame, which
// the viewer's frame boundary calls, and the queue's tap and hold for the viewer's pause.
export function attachKeys(canvas, buttons, win, pageKey = () => false) {
    let handing = false; // the page's own events to the canvas pass through
    const pressed = [];
    const queue = createKeyQueue((type, init) => {
        handing = true;
        canvas.dispatchEvent(new win.KeyboardEvent(type,
            Object.assign({bubbles: true, cancelable: true}, init)));
        handing = false;
    });

    const releaseAll = () => {
        for (const drop of pressed) drop();
        queue.releaseAll();
    };

    function onKey(event) {
        if (handing || event.target !== canvas) return;
        // Kept from SDL's listeners (there after the run), which would queue it and cancel
        // its default.
        event.stopImmediatePropagation();
        if (!queue.taking || event.key === "Tab") return;
        if (pageKey(event)) return;
        event.preventDefault();
        if (event.type === "keypress") return;
        queue.note("keyboard", event.type === "keydown", {
            key: event.key, code: event.code, keyCode: event.keyCode, which: event.keyCode,
            location: event.location,
        });
    }
    for (const type of ["keydown", "keyup", "keypress"]) {
        win.addEventListener(type, onKey, true);
    }
    // SDL would release the keys it knows of on its own, past the page's queue.
    win.addEventListener("blur", (event) => {
        if (event.target !== win) return;
        event.stopImmediatePropagation();
        releaseAll();
    }, true);
    win.addEventListener("visibilitychange", (event) => {
        event.stopImmediatePropagation();
        releaseAll();
    }, true);
    canvas.addEventListener("blur", releaseAll);

    // An on-screen key is held while any pointer (finger, mouse) presses its button. A finger
    // that slides off may scroll the page (the buttons allow panning, which costs a touch
    // nothing): the browser then cancels the pointer, and the key is released.
    for (const element of buttons) {
        const [keyCode, name] = BUTTON_KEYS[element.dataset.key];
        const init = {key: name, code: name, keyCode: keyCode, which: keyCode, location: 0};
        const source = "button:" + element.dataset.key;
        const pointers = new Set();
        pressed.push(() => {
            pointers.clear();
            element.classList.remove("held");
        });
        element.addEventListener("pointerdown", (event) => {
            event.preventDefault();
            if (!queue.taking) return;
            // So that the release comes here when the pointer slides off the button. A
            // pointer the browser does not track (an event a script dispatched) cannot be
            // captured; it is still released by its own pointerup.
            try {
                element.setPointerCapture(event.pointerId);
            } catch (error) {
                if (error.name !== "NotFoundError") throw error;
            }
            pointers.add(event.pointerId);
            element.classList.add("held");
            canvas.focus({preventScroll: true});
            queue.note(source, true, init);
        });
        const lift = (event) => {
            if (!pointers.delete(event.pointerId) || pointers.size > 0) return;
            element.classList.remove("held");
            queue.note(source, false, init);
        };
        for (const type of ["pointerup", "pointercancel", "lostpointercapture"]) {
            element.addEventListener(type, lift);
        }
        // The picture keeps the keyboard focus; a long touch opens no menu.
        element.addEventListener("mousedown", (event) => event.preventDefault());
        element.addEventListener("contextmenu", (event) => event.preventDefault());
    }

    return {
        frame: queue.frame,
        tap: queue.tap,
        hold(onPressed) {
            if (onPressed !== null) for (const drop of pressed) drop();
            queue.hold(onPressed);
        },
        start() {
            queue.start();
            for (const element of buttons) element.disabled = !queue.taking;
        },
        end() {
            releaseAll();
            queue.end();
            for (const element of buttons) element.disabled = true;
        },
    };
}
