// Our own BMP decoder: the file's size, header and run-length data read and checked first,
// then its palette and pixel rows, decoded with SDL's colours and report figures.
#include "textures/decoder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

bool TEX_READAT(int fd, int64_t at, int64_t len, uint8_t* out) {
    while (len > 0) {
        if (TEX_OUT.stopped()) return false;
        const ssize_t n = pread(fd, out, static_cast<size_t>(len), static_cast<off_t>(at));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        at += n;
        len -= n;
    }
    return true;
}

namespace {

// The reason a read gave up: a quit, or a file that cannot be read.
const char* DEC_READFAILED() {
    return TEX_OUT.stopped() ? TEX_STOPPED : "the file cannot be read";
}

// The raw bits of the pixel at column x of a stored row: a palette index up to 8 bits, the
// little-endian word of 2, 3 or 4 bytes above.
uint32_t DEC_PIXEL(const uint8_t* row, int64_t x, uint32_t bits) {
    if (bits <= 8) {
        const int64_t bit = x * bits;
        const int shift = 8 - static_cast<int>(bits) - static_cast<int>(bit % 8);
        return (row[bit / 8] >> shift) & ((1u << bits) - 1);
    }
    const uint8_t* p = row + x * (bits / 8);
    uint32_t v = 0;
    for (uint32_t k = 0; k < bits / 8; ++k) v |= uint32_t{p[k]} << (8 * k);
    return v;
}

} // namespace

bool TEX_INDICESHELD(const uint8_t* row, int64_t w, uint32_t bits, uint32_t held) {
    for (int64_t x = 0; x < w; ++x) {
        if (DEC_PIXEL(row, x, bits) >= held) return false;
    }
    return true;
}

namespace {

// Image row y of a stored row into t, up to t.W pixels: the palette's colour up to 8 bits,
// each channel of the layout's masks widened as SDL widens it above.
void DEC_ROW(const TEX_BMPLAYOUT& l, uint32_t bits, const uint8_t* palette, const uint8_t* row,
             int y, TTEXTURE& t) {
    for (int x = 0; x < t.W; ++x) {
        const uint32_t v = DEC_PIXEL(row, x, bits);
        if (bits <= 8) {
            const uint8_t* e = palette + size_t{v} * l.ENTRY;
            t.PIX[x][y] = uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
        } else {
            t.PIX[x][y] = TEX_CHANNEL(v, l.MASK[0]) << 16 | TEX_CHANNEL(v, l.MASK[1]) << 8 |
                          TEX_CHANNEL(v, l.MASK[2]);
        }
    }
}

// The palette indices SDL's run-length decoder leaves in an image of pitch bytes per row
// (one byte per pixel, unwritten ones 0), rows top first, from run-length data that
// TEX_CHECKRUNS has passed. As SDL's does, it starts at the bottom row, and a pixel written
// past the end of a row goes on into the padding and the row below, one moved past the
// image is dropped. False once the loading is to stop.
bool DEC_UNRLE(const TEX_BMPLAYOUT& l, const std::vector<uint8_t>& data, int64_t pitch,
               std::vector<uint8_t>& image) {
    image.assign(static_cast<size_t>(l.H * pitch), 0);
    const auto total = static_cast<int64_t>(image.size());
    const bool rle8 = l.COMPRESSION == TEX_BI_RLE8;
    size_t at = 0;
    int64_t row = l.H - 1; // the image row being written, 0 at the top
    int64_t x = 0;
    const auto put = [&](uint8_t index) {
        const int64_t spot = row * pitch + x++;
        if (spot >= 0 && spot < total) image[static_cast<size_t>(spot)] = index;
    };
    // The checked data ends with its end mark: every byte read below is inside it. Whether to
    // stop is asked every 16384 commands, at most some 4 million pixels apart.
    for (int64_t step = 0;; ++step) {
        if (step % 16384 == 0 && TEX_OUT.stopped()) return false;
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            // A run: one index, or at 4 bits two alternating ones.
            for (int i = 0; i < count; ++i)
                put(rle8 ? value : i % 2 == 0 ? value >> 4 : value & 15);
            continue;
        }
        switch (value) {
        case 0: // end of line
            x = 0;
            --row;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // a move right and up
            x += data[at];
            row -= data[at + 1];
            at += 2;
            break;
        default: { // that many indices as they are, padded to a whole 16-bit word
            const int bytes = rle8 ? value : (value + 1) / 2;
            for (int i = 0; i < value; ++i) {
                const uint8_t byte = data[at + static_cast<size_t>(rle8 ? i : i / 2)];
                put(rle8 ? byte : i % 2 == 0 ? byte >> 4 : byte & 15);
            }
            at += static_cast<size_t>(bytes + bytes % 2);
            break;
        }
        }
    }
}

} // namespace

const char* TEX_OPENBMP(int fd, TEX_BMPFILE& file) {
    file.FD = fd;
    struct stat info {};
    if (fstat(fd, &info) != 0) return "the file cannot be read";
    file.SIZE = info.st_size;
    uint8_t head[TEX_BMPHEAD] = {};
    const int64_t got = std::min<int64_t>(file.SIZE, TEX_BMPHEAD);
    if (!TEX_READAT(fd, 0, got, head)) return DEC_READFAILED();
    if (const char* why = TEX_CHECKHEADER(head, static_cast<size_t>(got), file.SIZE)) return why;
    const TEX_BMPLAYOUT& l = file.LAYOUT = TEX_LAYOUT(head, static_cast<size_t>(got));
    file.RUNS.clear();
    if (l.COMPRESSION != TEX_BI_RLE8 && l.COMPRESSION != TEX_BI_RLE4) return nullptr;
    // No more than the longest encoding of the image is read, and checked before decoding.
    const int64_t after = std::max<int64_t>(file.SIZE - l.OFFSET, 0);
    const int64_t len = std::min(after, TEX_RUNBOUND(l.W, l.H));
    file.RUNS.resize(static_cast<size_t>(len));
    if (!TEX_READAT(fd, l.OFFSET, len, file.RUNS.data())) return DEC_READFAILED();
    return TEX_CHECKRUNS(l, file.RUNS.data(), len, len < after);
}

const char* TEX_DECODEBMP(const TEX_BMPFILE& file, TTEXTURE& t, TEX_FIGURES& figures) {
    const TEX_BMPLAYOUT& l = file.LAYOUT;
    const uint32_t held = TEX_HELDCOLOURS(l, file.SIZE);
    std::vector<uint8_t> palette(size_t{held} * l.ENTRY);
    if (!TEX_READAT(file.FD, l.PALETTEAT, static_cast<int64_t>(palette.size()), palette.data()))
        return DEC_READFAILED();

    std::memset(&t, 0, sizeof t);
    t.W = static_cast<uint8_t>(std::min<int64_t>(l.W, TEX_SIZE));
    t.H = static_cast<uint8_t>(std::min<int64_t>(l.H, TEX_SIZE));
    if (!file.RUNS.empty()) {
        // Run-length data becomes one index byte per pixel in rows top first.
        const int64_t pitch = TEX_DECODEDPITCH(l.W, 8);
        std::vector<uint8_t> image;
        if (!DEC_UNRLE(l, file.RUNS, pitch, image)) return TEX_STOPPED;
        for (int64_t y = 0; y < l.H; ++y) {
            const uint8_t* row = image.data() + y * pitch;
            if (!TEX_INDICESHELD(row, l.W, 8, held)) return TEX_BADINDEX(held);
            if (y < t.H) DEC_ROW(l, 8, palette.data(), row, static_cast<int>(y), t);
        }
    } else {
        // Row by row, top first: every row for the palette check up to 8 bits, the used ones
        // alone above.
        std::vector<uint8_t> row(static_cast<size_t>(l.ROWBYTES));
        for (int64_t y = 0; y < (l.BITS <= 8 ? l.H : t.H); ++y) {
            const int64_t stored = l.TOPDOWN ? y : l.H - 1 - y;
            if (!TEX_READAT(file.FD, l.OFFSET + stored * l.ROWBYTES, l.ROWBYTES, row.data()))
                return DEC_READFAILED();
            if (l.BITS <= 8 && !TEX_INDICESHELD(row.data(), l.W, l.BITS, held))
                return TEX_BADINDEX(held);
            if (y < t.H) DEC_ROW(l, l.BITS, palette.data(), row.data(), static_cast<int>(y), t);
        }
    }
    figures.BPP = TEX_DECODEDBPP(l.BITS);
    figures.PITCH = static_cast<int>(TEX_DECODEDPITCH(l.W, l.BITS));
    figures.W = static_cast<int>(l.W);
    return nullptr;
}

const char* TEX_READWITH(int fd, TEX_DECODER decode, TTEXTURE& t, TEX_FIGURES& figures) {
    TEX_BMPFILE file;
    const char* why = TEX_OPENBMP(fd, file);
    if (why == nullptr) why = decode(file, t, figures);
    close(fd);
    return why;
}

const char* TEX_READOWN(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    return TEX_READWITH(fd, TEX_DECODEBMP, t, figures);
}
