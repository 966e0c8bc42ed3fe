// The picture's scale without a browser: the largest whole number of device pixels per pixel
// that fits, and CSS sizes that come to exactly that many device pixels.
import assert from "node:assert/strict";
import {test} from "node:test";

import {chooseScale, pictureSize} from "../../web/layout.js";

test("the scale is limited by the room's width or its height, and is at least 1", () => {
    const cases = [
        // width, height (CSS px), pixel ratio, scale
        [1000, 900, 1, 2],   // width-limited: 1000 / 400
        [1200, 700, 1, 2],   // height-limited: 700 / 300
        [900, 400, 1, 1],    // the width allows 2, the height only 1
        [320, 568, 1, 1],    // smaller than the picture: still 1
        [1000, 900, 2, 5],
        [400, 300, 2, 2],
        [399.5, 300, 2, 1],
        [450, 700, 3, 3],
        [300, 700, 3, 2],
        [800, 600, 1.5, 3],
        [533, 600, 1.5, 1],
        [534, 600, 1.5, 2],
    ];
    for (const [width, height, ratio, scale] of cases) {
        assert.equal(chooseScale(width, height, ratio), scale, `${width} x ${height} at ${ratio}`);
    }
});

test("the picture is whole device pixels per pixel, its box laid out in 1/64 px", () => {
    for (const ratio of [1, 2, 3, 1.5, 1.25]) {
        for (let k = 1; k <= 6; ++k) {
            const size = pictureSize(k, ratio);
            for (const [css, device] of [[size.width, 400 * k], [size.height, 300 * k]]) {
                const at = `${k} at ${ratio}`;
                assert.ok(Number.isInteger(css * 64), `${css} is not in 1/64 px, ${at}`);
                // Rounded the way Firefox lays out (1/60 px), still the exact device size.
                for (const unit of [64, 60]) {
                    const laid = Math.round(css * unit) / unit;
                    assert.ok(Math.abs(laid * ratio - device) < 0.1, `${laid} px, ${at}`);
                }
            }
        }
    }
    assert.deepEqual(pictureSize(2, 3), {width: 266.671875, height: 200, scale: 2 / 3});
    // The canvas's 400 CSS px, scaled, are the whole device pixels.
    for (const ratio of [1, 2, 3, 1.5]) {
        for (let k = 1; k <= 6; ++k) {
            assert.ok(Math.abs(400 * pictureSize(k, ratio).scale * ratio - 400 * k) < 1e-9);
        }
    }
});
