// Decodes the PNG screenshots the browsers take: 8-bit RGB or RGBA, not interlaced, into
// RGBA pixels, enough for the browser test to look at what a screen shows.
import zlib from "node:zlib";

const paeth = (a, b, c) => {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
};

// Returns {width, height, rgba}.
export function decodePng(file) {
    const chunks = [];
    let width = 0;
    let height = 0;
    let channels = 0;
    for (let at = 8; at < file.length;) {
        const length = file.readUInt32BE(at);
        const type = file.toString("latin1", at + 4, at + 8);
        const data = file.subarray(at + 8, at + 8 + length);
        if (type === "IHDR") {
            width = data.readUInt32BE(0);
            height = data.readUInt32BE(4);
            const [depth, colour, , , interlace] = data.subarray(8, 13);
            channels = {2: 3, 6: 4}[colour];
            if (depth !== 8 || channels === undefined || interlace !== 0) {
                throw new Error(
                    `a PNG of bit depth ${depth}, colour type ${colour}, interlace ${interlace}`);
            }
        } else if (type === "IDAT")
            chunks.push(data);
        at += 12 + length;
    }
    const raw = zlib.inflateSync(Buffer.concat(chunks));
    const stride = width * channels;
    const rows = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        const out = rows.subarray(y * stride, (y + 1) * stride);
        const up = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : Buffer.alloc(stride);
        for (let i = 0; i < stride; ++i) {
            const a = i >= channels ? out[i - channels] : 0;
            const c = i >= channels ? up[i - channels] : 0;
            const predictor = [0, a, up[i], (a + up[i]) >> 1, paeth(a, up[i], c)][filter];
            out[i] = (line[i] + predictor) & 0xff;
        }
    }
    if (channels === 4) return {width, height, rgba: rows};
    const rgba = Buffer.alloc(width * height * 4, 0xff);
    for (let p = 0; p < width * height; ++p)
        rows.copy(rgba, 4 * p, 3 * p, 3 * p + 3);
    return {width, height, rgba};
}
