// Picking and moving the selected column: a point on the picture at any scale, the page's
// own keys, the edges.
import {test} from "node:test";
import assert from "node:assert/strict";

import {columnAt, moveSelection, pageAction} from "../../web/selection.js";

test("a point on the picture picks the column under it at any scale", () => {
    const cases = [
        // [offset, width, column]
        [0, 400, 0], [0.99, 400, 0], [1, 400, 1], [399.5, 400, 399], [400, 400, 399],
        [0, 1200, 0], [2.99, 1200, 0], [3, 1200, 1], [600, 1200, 200], [1199, 1200, 399],
        [400, 800 / 3, 399], [133.33, 800 / 3, 199], [133.34, 800 / 3, 200], [-1, 400, 0],
    ];
    for (const [offset, width, column] of cases) {
        assert.equal(columnAt(offset, width), column, offset + " of " + width);
    }
});

test("the page's keys move the selection, the centre first, and clear it", () => {
    const cases = [
        // [selected, action, after]
        [null, "left", 200], [null, "right", 200], [null, "centre", 200], [null, "clear", null],
        [57, "left", 56], [57, "right", 58], [57, "centre", 200], [57, "clear", null],
        [0, "left", 0], [399, "right", 399],
    ];
    for (const [selected, action, after] of cases) {
        assert.equal(moveSelection(selected, action), after, selected + " " + action);
    }
});

test("only the page's own keys are taken, never the viewer's", () => {
    for (const key of ["ArrowLeft", "ArrowRight", "ArrowUp", "ArrowDown", "Escape", "Tab", "a"]) {
        assert.equal(pageAction(key), null, key);
    }
    assert.equal(pageAction(","), "left");
    assert.equal(pageAction(">"), "right");
    assert.equal(pageAction("C"), "centre");
    assert.equal(pageAction("P"), "pause");
});
