// What the panel says of a column's trace: each figure the renderer used, its name, and the
// one-line rule that gives it, grouped as the ray is cast and drawn. Text only; the panel
// module puts it on the page.

// The shortest decimal that reads back as the same single-precision float, at most nine
// significant digits (which always suffice); -0 keeps its sign.
export function formatFloat(x) {
  if (Object.is(x, -0)) return "-0";
  if (!Number.isFinite(x)) return String(x);
  for (let digits = 1; digits <= 9; ++digits) {
    const text = x.toPrecision(digits);
    if (Math.fround(Number(text)) === x) return String(Number(text));
  }
  return String(Number(x.toPrecision(9)));
}

// What a cell's character is, in words.
export function cellName(code) {
  if (code === 32) return "open";
  if (code === 91) return "the void block [";
  if (code >= 65 && code <= 90) {
    const letter = String.fromCharCode(code);
    return "wall " + letter + " (texture w" + letter + ".bmp)";
  }
  return "character " + code;
}

function row(name, value, rule) {
  return {name, value, rule};
}

// The march's table: a row per step, the comparison that chose it, the side distance after
// it, the cell it entered and what that holds; the last step met the wall.
export function marchRows(trace) {
  return trace.steps.map((s, i) => ({
    step: i + 1,
    compared: s.tie ? "sideDistX = sideDistY: a tie steps in y"
      : s.side === 0 ? "sideDistX < sideDistY: steps in x"
        : "sideDistY < sideDistX: steps in y",
    crossed: s.side === 0 ? "x" : "y",
    sideDist: (s.side === 0 ? "sideDistX = " : "sideDistY = ") + formatFloat(s.sideDist),
    cell: s.mapX + ", " + s.mapY,
    holds: cellName(s.cell),
    hit: i === trace.steps.length - 1,
  }));
}

// The panel's sections, each a title and rows of name, value and rule.
export function explain(t) {
  const f = formatFloat;
  const frame = [
    row("camera", f(t.posX) + ", " + f(t.posY), "CAM_X, CAM_Y: the position in cell units"),
    row("direction", f(t.dirX) + ", " + f(t.dirY),
      "cos and sin of the heading in degrees × 0.0174532925, stored as singles"),
    row("camera plane", f(t.planeX) + ", " + f(t.planeY),
      "−dirY × 0.8, 0.8 × dirX: the direction turned 90° and scaled by the field of view"),
    row("camera's cell", t.mapX0 + ", " + t.mapY0, "trunc(posX), trunc(posY)"),
  ];
  const zero = (flag) => (flag ? "; it was exactly 0, replaced by 0.00001" : "");
  const column = [
    row("column", String(t.column), "the screen column, 0 at the left edge"),
    row("cameraX", f(t.cameraX), "−1, plus 0.005 once per column to its left, in single precision"),
    row("rayDirX", f(t.rayDirX), "cameraX × planeX + dirX" + zero(t.zeroX)),
    row("rayDirY", f(t.rayDirY), "cameraX × planeY + dirY" + zero(t.zeroY)),
    row("a", f(t.a), "rayDirX², rounded to single"),
    row("b", f(t.b), "rayDirY², rounded to single"),
    row("deltaDistX", f(t.deltaDistX),
      "SQRT3(1 + b / a): the ray's length between two x grid lines, by the approximate root"),
    row("deltaDistY", f(t.deltaDistY),
      "SQRT3(1 + a / b): the ray's length between two y grid lines, by the approximate root"),
    row("stepX", String(t.stepX), "−1 where rayDirX < 0, else +1"),
    row("stepY", String(t.stepY), "−1 where rayDirY < 0, else +1"),
    row("sideDistX", f(t.sideDistX), (t.stepX < 0 ? "(posX − mapX) × deltaDistX"
      : "(mapX + 1 − posX) × deltaDistX") + ": the ray's length to its first x grid line"),
    row("sideDistY", f(t.sideDistY), (t.stepY < 0 ? "(posY − mapY) × deltaDistY"
      : "(mapY + 1 − posY) × deltaDistY") + ": the ray's length to its first y grid line"),
  ];
  const onX = t.side === 0;
  const hit = [
    row("hit", t.hit === 91 ? "[" : String.fromCharCode(t.hit), t.hit === 91
      ? "the void block: it stops rays, and its column shows only ceiling and floor"
      : "wall " + String.fromCharCode(t.hit) + ", drawn with its texture w" +
        String.fromCharCode(t.hit) + ".bmp"),
    row("cell", t.mapX + ", " + t.mapY, "the first cell of the march whose character stops rays"),
    row("side", String(t.side), onX ? "0: the last step crossed an x grid line"
      : "1: the last step crossed a y grid line"),
    row("perpDist", f(t.perpDist), (onX ? "(mapX − posX + (1 − stepX) / 2) / rayDirX"
      : "(mapY − posY + (1 − stepY) / 2) / rayDirY") + " = " + f(t.perpNum) + " / " +
      f(onX ? t.rayDirX : t.rayDirY) + (t.clamped
      ? "; that is " + f(t.perpRaw) + ", below 0.001, so clamped to 0.001"
      : ", at least 0.001: no clamp")),
  ];
  let drawing;
  if (t.hit === 91) {
    drawing = [
      row("rows", "0 … 150 ceiling, 151 … 299 floor",
        "the void block reads no texture; its distance does not change the picture"),
      row("depth", String(t.depth), "trunc(100 × perpDist): the column's depth, hundredths of a cell"),
    ];
  } else {
    const letter = String.fromCharCode(t.hit);
    drawing = [
      row("lineH", String(t.lineH),
        "trunc(300 / perpDist): the slice's height in rows (a 32-bit value here, where 16 bits " +
        "would overflow for walls nearer than 0.00916)"),
      row("lift", String(t.lift), "trunc(CAM_Z / perpDist × 1.25), CAM_Z = 120: centres the wall on row 150"),
      row("start", String(t.start), "150 − lineH + lift: the slice's top row before clipping"),
      row("top", String(t.top), "start, or 0 where start < 0"),
      row("bottom", String(t.bottom), "start + lineH, or 299 where that is greater"),
      row("wallX", f(t.wallX), (onX ? "posY + perpDist × rayDirY" : "posX + perpDist × rayDirX") +
        " = " + f(t.wallSum) + ", less its whole part: where along the face the ray struck"),
      row("texture", "w" + letter + ".bmp" + (t.darkened ? ", darkened copy" : ""), (t.darkened
        ? "side 1 reads the darkened copy" : "side 0 reads the texture as loaded") +
        ", " + t.W + " × " + t.H + " texels"),
      row("texX", String(t.texX), "trunc(W × wallX) = " + t.texX0 + (t.mirrored
        ? ", mirrored to W − texX − 1 (side 1 looking along +y, or side 0 looking along −x)"
        : ", not mirrored") + (t.held ? "; held inside 0 … W − 1 by the renderer" : "")),
      row("step", f(t.step), "H / (lineH + 1): texture rows per screen row"),
      row("texPos", f(t.texPos), t.start < 0
        ? "−start × step: the texture row at the first visible row"
        : "0: the slice starts on screen, at texture row 0"),
      row("depth", String(t.depth), "trunc(100 × perpDist): the column's depth, hundredths of a cell"),
      row("rows", ceilingRows(t),
        "the renderer's plan: ceiling above top, texture from top to bottom, floor below"),
    ];
  }
  return [
    {title: "The frame", rows: frame},
    {title: "The column's ray", rows: column},
    {title: "The hit", rows: hit},
    {title: "The column's drawing", rows: drawing},
  ];
}

function ceilingRows(t) {
  const parts = [];
  if (t.ceilEnd > 0) parts.push("0 … " + (t.ceilEnd - 1) + " ceiling");
  parts.push(t.ceilEnd + " … " + (t.wallEnd - 1) + " wall");
  if (t.wallEnd < 300) parts.push(t.wallEnd + " … 299 floor");
  return parts.join(", ");
}
