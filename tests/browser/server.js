// The browser test's web server: the site folder's files on 127.0.0.1, gzipped where the
// browser accepts it, each file servable broken in one of the ways a real server fails.
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".css": "text/css",
    ".json": "application/json",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
};

// What an ordinary web server sends for a page it has in place of the file asked for.
const ERROR_PAGE = Buffer.from(
    "<!doctype html><html><head><title>Not here</title></head>" +
        "<body><h1>This page has moved</h1></body></html>\n",
);

// A trickled file: 1 KB a second, a few times, then nothing more on a connection held open.
const TRICKLE_MS = 1000;
const TRICKLE_BYTES = 1024;
export const TRICKLE_PIECES = 3;

// Starts a server of the folder root. Its faults map a file name to how it is served:
//   "missing"  404
//   "half"     its first half only, as if the file were cut short
//   "damaged"  its first 16 bytes zero
//   "broken"   the connection closed halfway through the body its Content-Length announces
//   "silent"   the connection closed with no answer at all
//   "stall"    no answer at all, the connection held open
//   "held"     half the body its Content-Length announces, then the connection held open
//   "long"     16 zero bytes more than the file
//   "trickle"  1 KB a second TRICKLE_PIECES times, then the connection held open
//   "html"     status 200 with a web page in place of the file
//   a Buffer   those bytes in place of the file
// sent counts the body bytes sent per name (as they went over the wire).
export async function startServer(root) {
    const state = {faults: {}, sent: {}};
    // The connections a slow fault holds open, closed when its load is done.
    const held = new Set();
    const server = http.createServer((request, response) => {
        const name =
            decodeURIComponent(request.url.split("?")[0]).replace(/^\/+/, "") || "index.html";
        const file = path.join(root, name);
        const fault = state.faults[name];
        if (name.includes("/") || !fs.existsSync(file) || !fs.statSync(file).isFile() ||
            fault === "missing") {
            response.writeHead(404, {"Content-Type": "text/plain"});
            response.end("404 Not Found\n");
            return;
        }
        if (fault === "silent") {
            request.socket.destroy();
            return;
        }
        if (fault === "stall" || fault === "held" || fault === "trickle") held.add(request.socket);
        if (fault === "stall") return;
        let body = fs.readFileSync(file);
        let type = TYPES[path.extname(name)] ?? "application/octet-stream";
        if (fault === "half")
            body = body.subarray(0, body.length >> 1);
        else if (fault === "damaged")
            body = Buffer.concat([Buffer.alloc(16), body.subarray(16)]);
        else if (fault === "long")
            body = Buffer.concat([body, Buffer.alloc(16)]);
        else if (fault === "html") {
            body = ERROR_PAGE;
            type = TYPES[".html"];
        } else if (Buffer.isBuffer(fault))
            body = fault;
        const headers = {"Content-Type": type, "Cache-Control": "no-store"};
        // The slow faults are sent as they are, so that the bytes that came are the file's.
        const slow = fault === "held" || fault === "trickle";
        if (!slow && /\bgzip\b/.test(request.headers["accept-encoding"] ?? "")) {
            body = zlib.gzipSync(body, {level: 6});
            headers["Content-Encoding"] = "gzip";
        }
        headers["Content-Length"] = String(body.length);
        response.writeHead(200, headers);
        const count = (bytes) => { state.sent[name] = (state.sent[name] ?? 0) + bytes; };
        if (fault === "broken" || fault === "held") {
            const part = body.subarray(0, body.length >> 1);
            response.write(part, () => {
                count(part.length);
                if (fault === "broken") request.socket.destroy();
            });
            return;
        }
        if (fault === "trickle") {
            let pieces = 0;
            const piece = () => {
                if (response.destroyed || pieces === TRICKLE_PIECES) return;
                const part = body.subarray(pieces * TRICKLE_BYTES, (pieces + 1) * TRICKLE_BYTES);
                pieces += 1;
                response.write(part, () => count(part.length));
                setTimeout(piece, TRICKLE_MS);
            };
            piece();
            return;
        }
        response.end(body);
        count(body.length);
    });
    await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
    return {
        url: `http://127.0.0.1:${server.address().port}/`,
        state,
        // Serves each file of faults broken while load runs, and as it is again after.
        async withFaults(faults, load) {
            state.faults = faults;
            try {
                return await load();
            } finally {
                state.faults = {};
                for (const socket of held)
                    socket.destroy();
                held.clear();
            }
        },
        close() {
            server.closeAllConnections();
            return new Promise((resolve) => server.close(resolve));
        },
    };
}
