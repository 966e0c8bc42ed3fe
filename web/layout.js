// The picture's scale: the largest whole number of device pixels per pixel with which the
// view fits the window, and a CSS size for it that the browsers lay out exactly.

export const WIDTH = 400;
export const HEIGHT = 300;

// The picture's box: browsers lay boxes out in fractions of a CSS pixel (Chromium in 1/64,
// Firefox in 1/60), so a length between two of them is rounded; a whole number of 1/64 just
// above the exact length comes to it within a small fraction of a device pixel in both.
export function cssLength(devicePixels, ratio) {
    return Math.ceil((devicePixels / ratio) * 64) / 64;
}

// For k device pixels per pixel: the picture's box (width and height, CSS px) and the scale
// that draws the 400 x 300 canvas into it. Chromium draws a canvas laid out at a fractional
// CSS size unevenly (at a pixel ratio of 3, 800 device pixels as 266.67 CSS px give some
// columns 3 device pixels and others 1); a canvas laid out at 400 x 300 CSS px and scaled by
// a transform of k / ratio comes to exactly k device pixels per pixel in both browsers.
export function pictureSize(k, ratio) {
    return {width: cssLength(WIDTH * k, ratio), height: cssLength(HEIGHT * k, ratio),
            scale: k / ratio};
}

// The largest k (at least 1) with which a picture of k device pixels per pixel fits a room
// of width x height CSS px.
export function chooseScale(width, height, ratio) {
    const byWidth = Math.floor((width * ratio) / WIDTH + 1e-9);
    const byHeight = Math.floor((height * ratio) / HEIGHT + 1e-9);
    return Math.max(1, Math.min(byWidth, byHeight));
}

// Lays the picture out now and whenever the window's size or pixel ratio changes, or the
// message under it (a longer one may take another line): the view's right and bottom edges
// inside the window at the page's top, inside the body's margins. The picture's own room is
// the first guess, lowered until the view with its lines under the picture fits.
export function attachLayout(doc, win, view, picture, message) {
    const root = doc.documentElement;
    const set = (k, ratio) => {
        const size = pictureSize(k, ratio);
        root.style.setProperty("--screen-width", size.width + "px");
        root.style.setProperty("--screen-height", size.height + "px");
        root.style.setProperty("--screen-scale", String(size.scale));
    };
    const fits = (right) => {
        const box = view.getBoundingClientRect();
        // A hair of slack for the rounding of fractional sizes.
        return box.right + win.scrollX <= right + 0.05 &&
               box.bottom + win.scrollY <= root.clientHeight + 0.05;
    };
    let laidOutRatio = 0;
    const layout = () => {
        const ratio = win.devicePixelRatio || 1;
        // Measured with the smallest picture: a larger one may have widened the page (a
        // phone's browser lays the page out as wide as its content).
        set(1, ratio);
        const style = win.getComputedStyle(doc.body);
        const right = root.clientWidth - parseFloat(style.paddingRight);
        const box = picture.getBoundingClientRect();
        let k = chooseScale(right - (box.left + win.scrollX),
                            root.clientHeight - (box.top + win.scrollY), ratio);
        set(k, ratio);
        while (k > 1 && !fits(right)) set(--k, ratio);
        laidOutRatio = ratio;
    };
    layout();
    win.addEventListener("resize", layout);
    win.addEventListener("load", layout);
    new win.MutationObserver(layout).observe(message,
        {childList: true, characterData: true, subtree: true});
    // A change of the pixel ratio alone (a move to a screen of another density) is no resize,
    // and not every browser tells it to a media query's listener: the ratio is looked at
    // before every paint.
    const watchRatio = () => {
        if ((win.devicePixelRatio || 1) !== laidOutRatio) layout();
        win.requestAnimationFrame(watchRatio);
    };
    watchRatio();
}
