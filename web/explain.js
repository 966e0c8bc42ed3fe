// What the panel says of a column's trace: each figure the renderer used, its name, and the
// one-line rule that gives it, grouped as the ray is cast and drawn. Text only; the panel
// module puts it on the page.

// The shortest decimal that reads back as the same single-precision float, at most nine
// significant digits (which always suffice); -0 keeps its sign.
export function formatFloat(x) {
    if (Object.is(x, -0)) return "-0";
    if (!Number.isFinite(x)) return String(x);
    for (let digits = 1; digits < 9; ++digits) {
        const text = x.toPrecision(digits);
        if (Math.fround(Number(text)) === x) return String(Number(text));
    }
    return String(Number(x.toPrecision(9)));
}

// A wall letter's character, or the void block's.
const letterOf = (code) => String.fromCharCode(code);

// What a cell's character is, in words.
export function cellName(code) {
    if (code === 32) return "open";
    if (code === 91) return "the void block [";
    if (code >= 65 && code <= 90) return "wall " + letterOf(code) + " (texture w" +
        letterOf(code) + ".bmp)";
    return "character " + code;
}

// The march's table: a row per step, the comparison that chose it, the side distance after
// it, the cell it entered and what that holds; the last step met the wall.
export function marchRows(trace) {
    return trace.steps.map((s, i) => ({
        step: i + 1,
        compared: s.tie ? "equal: a tie steps in y"
            : s.side === 0 ? "sideDistX < sideDistY" : "sideDistY < sideDistX",
        crossed: s.side === 0 ? "x" : "y",
        sideDist: (s.side === 0 ? "sideDistX = " : "sideDistY = ") + formatFloat(s.sideDist),
        cell: s.mapX + ", " + s.mapY,
        holds: cellName(s.cell),
        hit: i === trace.steps.length - 1,
    }));
}

const ZERO = "; it was exactly 0, replaced by 0.00001";
const DEPTH = "trunc(100 × perpDist): the column's depth, in hundredths of a cell";

function frameRows(t, f) {
    return [
        ["camera", f(t.posX) + ", " + f(t.posY), "CAM_X, CAM_Y: the position in cell units"],
        ["direction", f(t.dirX) + ", " + f(t.dirY),
            "cos and sin of the heading in degrees × 0.0174532925, stored as singles"],
        ["camera plane", f(t.planeX) + ", " + f(t.planeY),
            "−dirY × 0.8, 0.8 × dirX: the direction turned 90°, scaled by the field of view"],
        ["camera's cell", t.mapX0 + ", " + t.mapY0, "trunc(posX), trunc(posY)"],
    ];
}

function rayRows(t, f) {
    const first = (step, axis) => (step < 0
        ? "(pos" + axis + " − map" + axis + ") × deltaDist" + axis
        : "(map" + axis + " + 1 − pos" + axis + ") × deltaDist" + axis) +
        ": the ray's length to its first " + axis.toLowerCase() + " grid line";
    const between = (axis) => ": the ray's length between two " + axis +
        " grid lines, by the approximate root";
    return [
        ["column", String(t.column), "the screen column, 0 at the left edge"],
        ["cameraX", f(t.cameraX), "−1, plus 0.005 once per column to its left, in singles"],
        ["rayDirX", f(t.rayDirX), "cameraX × planeX + dirX" + (t.zeroX ? ZERO : "")],
        ["rayDirY", f(t.rayDirY), "cameraX × planeY + dirY" + (t.zeroY ? ZERO : "")],
        ["a", f(t.a), "rayDirX², rounded to single"],
        ["b", f(t.b), "rayDirY², rounded to single"],
        ["deltaDistX", f(t.deltaDistX), "SQRT3(1 + b / a)" + between("x")],
        ["deltaDistY", f(t.deltaDistY), "SQRT3(1 + a / b)" + between("y")],
        ["stepX", String(t.stepX), "−1 where rayDirX < 0, else +1"],
        ["stepY", String(t.stepY), "−1 where rayDirY < 0, else +1"],
        ["sideDistX", f(t.sideDistX), first(t.stepX, "X")],
        ["sideDistY", f(t.sideDistY), first(t.stepY, "Y")],
    ];
}

function hitRows(t, f) {
    const onX = t.side === 0;
    const letter = letterOf(t.hit);
    const formula = onX ? "(mapX − posX + (1 − stepX) / 2) / rayDirX"
        : "(mapY − posY + (1 − stepY) / 2) / rayDirY";
    const clamp = t.clamped ? "; that is " + f(t.perpRaw) + ", below 0.001, so clamped to 0.001"
        : ", at least 0.001: no clamp";
    return [
        ["hit", letter, t.hit === 91
            ? "the void block: it stops rays, and its column shows only ceiling and floor"
            : "wall " + letter + ", drawn with its texture w" + letter + ".bmp"],
        ["cell", t.mapX + ", " + t.mapY, "the first cell of the march whose character stops rays"],
        ["side", String(t.side), onX ? "0: the last step crossed an x grid line"
            : "1: the last step crossed a y grid line"],
        ["perpDist", f(t.perpDist), formula + " = " + f(t.perpNum) + " / " +
            f(onX ? t.rayDirX : t.rayDirY) + clamp],
    ];
}

// The rows of the column as the renderer's plan divides them.
function planRows(t) {
    const parts = [];
    if (t.ceilEnd > 0) parts.push("0 … " + (t.ceilEnd - 1) + " ceiling");
    if (t.wallEnd > t.ceilEnd) parts.push(t.ceilEnd + " … " + (t.wallEnd - 1) + " wall");
    if (t.wallEnd < 300) parts.push(t.wallEnd + " … 299 floor");
    return parts.join(", ");
}

function drawingRows(t, f) {
    if (t.hit === 91) {
        return [
            ["rows", planRows(t),
                "the void block reads no texture; its distance does not change the picture"],
            ["depth", String(t.depth), DEPTH],
        ];
    }
    const letter = letterOf(t.hit);
    const mirror = t.mirrored
        ? ", mirrored to W − texX − 1 (side 1 looking along +y, or side 0 along −x)"
        : ", not mirrored";
    return [
        ["lineH", String(t.lineH), "trunc(300 / perpDist): the slice's height in rows (32 bits " +
            "here, where 16 would overflow for walls nearer than 0.00916)"],
        ["lift", String(t.lift),
            "trunc(CAM_Z / perpDist × 1.25), CAM_Z = 120: centres the wall on row 150"],
        ["start", String(t.start), "150 − lineH + lift: the slice's top row before clipping"],
        ["top", String(t.top), "start, or 0 where start < 0"],
        ["bottom", String(t.bottom), "start + lineH, or 299 where that is greater"],
        ["wallX", f(t.wallX), (t.side === 0 ? "posY + perpDist × rayDirY"
            : "posX + perpDist × rayDirX") + " = " + f(t.wallSum) +
            ", less its whole part: where along the face the ray struck"],
        ["texture", "w" + letter + ".bmp" + (t.darkened ? ", darkened copy" : ""),
            (t.darkened ? "side 1 reads the darkened copy" : "side 0 reads the texture as loaded") +
            ", " + t.W + " × " + t.H + " texels"],
        ["texX", String(t.texX), "trunc(W × wallX) = " + t.texX0 + mirror +
            (t.held ? "; held inside 0 … W − 1 by the renderer" : "")],
        ["step", f(t.step), "H / (lineH + 1): texture rows per screen row"],
        ["texPos", f(t.texPos), t.start < 0
            ? "−start × step: the texture row at the first visible row"
            : "0: the slice starts on screen, at texture row 0"],
        ["depth", String(t.depth), DEPTH],
        ["rows", planRows(t),
            "the renderer's plan: ceiling above top, texture from top to bottom, floor below"],
    ];
}

// The panel's sections, each a title and rows of name, value and rule.
export function explain(t) {
    const section = (title, rows) => ({
        title,
        rows: rows.map(([name, value, rule]) => ({name, value, rule})),
    });
    return [
        section("The frame", frameRows(t, formatFloat)),
        section("The column's ray", rayRows(t, formatFloat)),
        section("The hit", hitRows(t, formatFloat)),
        section("The column's drawing", drawingRows(t, formatFloat)),
    ];
}
