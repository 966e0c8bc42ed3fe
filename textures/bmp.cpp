// BMP file rules: the field readers, the header and layout checks, the run-length data's
// bound, the decoded image's layout and the file's layout as its header gives it.
#include "textures/bmp.h"

#include "textures/texture.h"

#include <algorithm>
#include <cstdlib>

// Reads a BMP file's header and turns pixel bits into 8-bit colours. TEX_LAYOUT gathers the
// header's little-endian fields into one record, and TEX_CHECKHEADER passes or refuses the file
// from that record. TEX_CHANNEL cuts a channel out of a pixel and has TEX_WIDEN scale it. Nothing
// here opens a file or keeps state between calls.
uint32_t TEX_LE16(const uint8_t* p) {
    return p[0] | (p[1] << 8);
}

uint32_t TEX_LE32(const uint8_t* p) {
    // The top byte is cast before its shift: as a promoted int, a value of 128 or more would
    // overflow into the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int TEX_DECODEDBPP(uint32_t bits) {
    return bits <= 8 ? 1 : static_cast<int>((bits + 7) / 8);
}

int64_t TEX_DECODEDPITCH(int64_t width, uint32_t bits) {
    // Three pixels at 24 bits take 9 bytes, padded to 12.
    return (width * TEX_DECODEDBPP(bits) + 3) / 4 * 4;
}

TEX_BMPLAYOUT TEX_LAYOUT(const uint8_t* head, size_t len) {
    // The zeroed copy lets every field be read at its fixed offset however short the file is; the
    // last one, the alpha mask, ends at byte 70.
    uint8_t h[TEX_BMPHEAD] = {};
    std::copy(head, head + std::min(len, TEX_BMPHEAD), h);
    TEX_BMPLAYOUT l{};
    l.HEADER = TEX_LE32(h + 14);
    const bool os2 = l.HEADER == 12;
    if (os2) {
        // These sizes are unsigned 16-bit fields, so an image with this header never comes out
        // top-down.
        l.W = TEX_LE16(h + 18);
        l.H = TEX_LE16(h + 20);
        l.PLANES = TEX_LE16(h + 22);
        l.BITS = TEX_LE16(h + 24);
        l.COMPRESSION = TEX_BI_RGB;
    } else {
        l.W = static_cast<int32_t>(TEX_LE32(h + 18));
        l.H = static_cast<int32_t>(TEX_LE32(h + 22));
        l.PLANES = TEX_LE16(h + 26);
        l.BITS = TEX_LE16(h + 28);
        l.COMPRESSION = TEX_LE32(h + 30);
    }
    l.TOPDOWN = l.H < 0;
    // H is 64 bits wide, so even the lowest 32-bit height has a positive counterpart.
    l.H = std::abs(l.H);
    l.OFFSET = TEX_LE32(h + 10);
    // Stored rows are padded to whole 32-bit words: 10 pixels at 1 bit give 41 / 32 * 4 = 4 bytes.
    l.ROWBYTES = (l.W * l.BITS + 31) / 32 * 4;
    l.PALETTEAT = 14 + int64_t{l.HEADER};
    l.ENTRY = os2 ? 3 : 4;
    const uint32_t used = os2 ? 0 : TEX_LE32(h + 46);
    l.COLOURS = l.BITS > 8 ? 0 : used == 0 || used > 256 ? 256 : used;
    if (l.COMPRESSION == TEX_BI_BITFIELDS) {
        for (int k = 0; k < 3; ++k) l.MASK[k] = TEX_LE32(h + 54 + 4 * k);
        if (l.HEADER >= 56) l.MASK[3] = TEX_LE32(h + 66);
    } else if (l.COMPRESSION == TEX_BI_RGB && (l.BITS == 15 || l.BITS == 16)) {
        l.MASK[0] = 0x7C00;
        l.MASK[1] = 0x03E0;
        l.MASK[2] = 0x001F;
    } else if (l.COMPRESSION == TEX_BI_RGB && (l.BITS == 24 || l.BITS == 32)) {
        l.MASK[0] = 0x00FF0000;
        l.MASK[1] = 0x0000FF00;
        l.MASK[2] = 0x000000FF;
        if (l.BITS == 32) l.MASK[3] = 0xFF000000;
    }
    return l;
}

namespace {

// A mask of one run of set bits.
bool TEX_CONTIGUOUS(uint32_t mask) {
    if (mask == 0) return false;
    const uint32_t low = mask >> __builtin_ctz(mask);
    return (low & (low + 1)) == 0;
}

// The layouts refused beyond a header that lies about its file: those that are not a BMP
// file's, or whose data neither decoder reads (SDL decodes some of them as if uncompressed).
const char* TEX_CHECKLAYOUT(const TEX_BMPLAYOUT& l, int64_t fileSize) {
    if (l.HEADER != 12 && l.HEADER < 40) return "the BMP info header has an unknown size";
    if (l.PALETTEAT > fileSize) return "the BMP info header is larger than its file";
    const uint32_t b = l.BITS;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return "the BMP header gives an unsupported pixel depth";
    switch (l.COMPRESSION) {
    case TEX_BI_RGB:
        return nullptr;
    case TEX_BI_RLE8:
    case TEX_BI_RLE4:
        if (b != (l.COMPRESSION == TEX_BI_RLE8 ? 8u : 4u))
            return "the BMP header gives run-length data at a depth it is not for";
        if (l.TOPDOWN) return "a top-down BMP file cannot be run-length-compressed";
        return nullptr;
    case TEX_BI_BITFIELDS:
        break;
    case TEX_BI_JPEG:
    case TEX_BI_PNG:
        return "BMP files holding JPEG or PNG data cannot be decoded: save the file "
               "uncompressed";
    default:
        return "the BMP header gives an unknown compression";
    }
    // OS/2's 64-byte header has no bit fields: there the value means Huffman coding.
    if (l.HEADER == 64)
        return "Huffman-coded BMP files cannot be decoded: save the file uncompressed";
    if (b != 16 && b != 32) return "the BMP header gives bit fields at a depth that has none";
    const uint64_t depth = (uint64_t{1} << b) - 1;
    for (int k = 0; k < 3; ++k) {
        if (!TEX_CONTIGUOUS(l.MASK[k]) || l.MASK[k] > depth)
            return "the BMP bit fields are not three runs of bits within the pixel";
    }
    if ((l.MASK[0] & l.MASK[1]) != 0 || (l.MASK[0] & l.MASK[2]) != 0 ||
        (l.MASK[1] & l.MASK[2]) != 0)
        return "the BMP bit fields overlap";
    return nullptr;
}

} // namespace

const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize) {
    if (len < 26 || head[0] != 'B' || head[1] != 'M') return "not a BMP file";
    if (TEX_LE32(head + 14) != 12 && len < 54) return "the BMP header is truncated";
    const TEX_BMPLAYOUT l = TEX_LAYOUT(head, len);
    if (l.W <= 0 || l.H <= 0) return "the BMP header gives no pixels";
    if (l.W > TEX_MAXSIDE || l.H > TEX_MAXSIDE)
        return "refused, wider or taller than 4096 pixels (only the top-left 128 x 128 pixels "
               "are used: crop it)";
    if (l.BITS == 0 || l.BITS > 32) return "the BMP header gives an unsupported pixel depth";
    if (TEX_DECODEDPITCH(l.W, l.BITS) * l.H > TEX_MAXBYTES)
        return "refused, its decoded image would take more than 64 MiB (only the top-left "
               "128 x 128 pixels are used: crop it)";
    // Run-length data is bounded by TEX_CHECKRUNS, once read.
    if (l.COMPRESSION == TEX_BI_RGB || l.COMPRESSION == TEX_BI_BITFIELDS) {
        if (l.OFFSET + l.H * l.ROWBYTES > fileSize) return "the BMP pixel data is truncated";
    }
    return TEX_CHECKLAYOUT(l, fileSize);
}

// The longest run-length encoding of a W x H image draws each pixel once or skips it once by
// a cursor move, and ends each row and the image once:
// - A run (count, index) draws 1 to 255 pixels in 2 bytes: at most 2 bytes a pixel, for runs
//   of one pixel. At 4 bits too, where the index byte holds the two alternating indices.
// - Absolute indices (0, count, the indices, padded to a 16-bit word) draw 3 to 255 pixels in
//   2 + count bytes (rounded up to even) at 8 bits, 2 + count / 2 (rounded up, then to even)
//   at 4: at most 2 bytes a pixel, for 3 pixels at 8 bits; less at 4.
// - A move (0, 2, right, up) takes 4 bytes and skips the pixels between the cursor and its
//   new place, right + up * W of them, at least one if it moves at all: at most 4 bytes a
//   pixel, for a move of one pixel to the right. A move that moves nowhere skips none; any
//   number of them would fit in no bound, so one is taken as damage.
// - The end of a row (0, 0) takes 2 bytes, once for each of the H rows at most, as rows are
//   only ever left upwards; the end mark (0, 1) takes 2 bytes once.
// So no valid encoding is longer than 4 * W * H + 2 * H + 2 bytes, at 8 and at 4 bits alike.
int64_t TEX_RUNBOUND(int64_t width, int64_t height) {
    return 4 * width * height + 2 * height + 2;
}

// Only the data up to its end mark counts: bytes after it (padding) are never decoded. A
// valid encoding draws each pixel once at most, so one that draws more than W * H pixels is
// damaged; this bounds the decoders' work as the length bounds their reading (runs of 255
// pixels in 2 bytes each, up to the length's bound, would keep SDL busy for seconds).
const char* TEX_CHECKRUNS(const TEX_BMPLAYOUT& l, const uint8_t* data, int64_t len, bool more) {
    const bool rle8 = l.COMPRESSION == TEX_BI_RLE8;
    const int64_t pixels = l.W * l.H;
    int64_t drawn = 0;
    int64_t at = 0;
    for (int64_t step = 0;; ++step) {
        // Whether to stop is asked every 16384 commands, well under a millisecond apart.
        if (step % 16384 == 0 && TEX_OUT.stopped()) return TEX_STOPPED;
        if (at + 2 > len) break;
        const uint8_t count = data[at], value = data[at + 1];
        at += 2;
        if (count > 0) {
            drawn += count;
        } else if (value == 1) {
            return nullptr;
        } else if (value == 2) {
            if (at + 2 > len) break;
            if (data[at] == 0 && data[at + 1] == 0)
                return "the BMP run-length data holds a move that moves nowhere";
            at += 2;
        } else if (value > 2) {
            const int64_t bytes = rle8 ? value : (value + 1) / 2;
            at += bytes + bytes % 2;
            drawn += value;
        }
        if (drawn > pixels) return "the BMP run-length data draws more pixels than its image has";
    }
    return more ? "the BMP run-length data is longer than any encoding of its image"
                : "the BMP run-length data ends before its end mark";
}

uint32_t TEX_HELDCOLOURS(const TEX_BMPLAYOUT& l, int64_t fileSize) {
    if (l.BITS > 8) return 0;
    const int64_t room = std::min(l.OFFSET, fileSize) - l.PALETTEAT;
    return static_cast<uint32_t>(std::clamp<int64_t>(room / l.ENTRY, 0, l.COLOURS));
}

const char* TEX_BADINDEX(uint32_t held) {
    return held == 0 ? "the BMP palette is missing"
                     : "a pixel's colour index is beyond the BMP palette";
}

uint32_t TEX_WIDEN(uint32_t v, int n) {
    if (n <= 0) return 0;
    if (n > 8) return v >> (n - 8);
    return v * 255 / ((1u << n) - 1);
}

uint32_t TEX_CHANNEL(uint32_t pixel, uint32_t mask) {
    // __builtin_ctz is undefined for 0, so an empty mask must leave here.
    if (mask == 0) return 0;
    // With mask 0x03E0, pixel 0x0200 shifts down by 5 to 16, and 16 * 255 / 31 gives 131.
    return TEX_WIDEN((pixel & mask) >> __builtin_ctz(mask), __builtin_popcount(mask));
}
