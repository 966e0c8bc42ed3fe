// What the desktop build gives for the browser test to compare with: its frames for a key
// walk, each frame's rays and camera (tests/frame_dump), its texture report lines, and each
// texture's average colour read from the committed BMPs.
import {execFileSync} from "node:child_process";
import fs from "node:fs";
import path from "node:path";

export const WIDTH = 400;
export const HEIGHT = 300;

// Each value rounded to the nearest single-precision float, as the viewer holds it.
export const asFloats = (values) => Array.from(Float32Array.from(values));

// Runs frameDump for the first frame and after each step ([key, frames held]), with its
// pictures in the folder work. Returns per frame its RGB pixels, ray end points (x then y
// per column) and camera (x, y, heading x, heading y), and the report lines.
export function desktopFrames(frameDump, sourceDir, steps, work) {
    const paths = [0, ...steps.keys()].map((_, i) => path.join(work, `desktop-${i}.ppm`));
    const args = [sourceDir, paths[0]];
    steps.forEach(([key, frames], i) => args.push(`${key}:${frames}`, paths[i + 1]));
    let stdout;
    try {
        stdout = execFileSync(frameDump, args, {
            encoding: "utf8",
            env: {...process.env, SDL_VIDEODRIVER: "dummy"},
            stdio: ["ignore", "pipe", "pipe"],
            maxBuffer: 64 << 20,
        });
    } catch (error) {
        throw new Error(`frame_dump failed: ${error.stderr ?? error.message}`);
    }
    const lines = stdout.split("\n");
    const numbers = (kind) => {
        const found = new Map();
        for (const line of lines) {
            const words = line.split(" ");
            if (words[0] === kind) found.set(words[1], asFloats(words.slice(2).map(Number)));
        }
        const lacking = paths.filter((p) => !found.has(p));
        if (lacking.length > 0)
            throw new Error(`frame_dump gave no ${kind} for ${lacking.join(", ")}`);
        return paths.map((p) => found.get(p));
    };
    const rays = numbers("rays");
    const cameras = numbers("camera");
    const frames = paths.map((p, i) => {
        const file = fs.readFileSync(p);
        return {
            rgb: file.subarray(file.length - WIDTH * HEIGHT * 3),
            rays: rays[i],
            camera: cameras[i]
        };
    });
    return {frames, reports: lines.filter((line) => line.startsWith("sprites/"))};
}

// Each committed texture's average colour, "A" first, as "#rrggbb" with each channel's mean
// rounded to the nearest whole number, over at most its first 128 x 128 texels; the
// textures are 24-bit uncompressed BMPs.
export function textureAverages(sourceDir) {
    const averages = [];
    for (const letter of "ABCDEFGHIJKLMNOPQRSTUVWXYZ") {
        const name = `sprites/w${letter}.bmp`;
        const data = fs.readFileSync(path.join(sourceDir, name));
        const offset = data.readUInt32LE(10);
        const fullWidth = data.readInt32LE(18);
        const fullHeight = data.readInt32LE(22);
        if (data.readUInt16LE(28) !== 24 || data.readUInt32LE(30) !== 0) {
            throw new Error(`${name} is not a 24-bit uncompressed BMP`);
        }
        const pitch = Math.floor((fullWidth * 3 + 3) / 4) * 4;
        const width = Math.min(fullWidth, 128);
        const height = Math.min(Math.abs(fullHeight), 128);
        const sums = [0, 0, 0];
        for (let row = 0; row < height; ++row) {
            const start = offset + row * pitch;
            for (let x = 0; x < width; ++x) {
                // Stored blue, green, red.
                for (let k = 0; k < 3; ++k)
                    sums[2 - k] += data[start + 3 * x + k];
            }
        }
        const count = width * height;
        const hex = (sum) =>
            Math.floor((sum + Math.floor(count / 2)) / count).toString(16).padStart(2, "0");
        averages.push(`#${sums.map(hex).join("")}`);
    }
    return averages;
}
