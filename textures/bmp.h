// BMP file rules shared by the desktop and web decoders: the little-endian field readers, the
// header and layout checks, the run-length data's bound, the decoded image's layout and the
// file's own layout.
#pragma once

#include <cstddef>
#include <cstdint>

// The little-endian 16- and 32-bit fields of a BMP file at p.
uint32_t TEX_LE16(const uint8_t* p);
uint32_t TEX_LE32(const uint8_t* p);

// The layout of the image SDL decodes from a BMP file of bits per pixel (1 ... 32): one byte
// per pixel up to 8 bits, whole bytes above, each row padded to a multiple of four bytes.
int TEX_DECODEDBPP(uint32_t bits);
int64_t TEX_DECODEDPITCH(int64_t width, uint32_t bits);

// Checks a BMP header against the size of its file before anything trusts it. head holds
// the first len bytes of the file (len may be short). Returns nullptr if the file may be
// decoded, otherwise the reason. Refused besides a header that lies about the file: Huffman,
// JPEG and PNG data and unknown compressions, run-length data top-down or at a depth it is
// not for, depths other than 1, 2, 4, 8, 16, 24 and 32 bits, bit fields that are not three
// separate runs of bits within the depth, and header sizes other than 12 and from 40 bytes
// on. Both builds refuse these in the same words, before any decoder sees the file: some of
// them SDL would decode into colours the file never meant.
const char* TEX_CHECKHEADER(const uint8_t* head, size_t len, int64_t fileSize);

// The compression field's values: none, run-length at 8 and at 4 bits, bit fields (or, at
// 1 bit in OS/2's files, Huffman coding), JPEG and PNG data.
constexpr uint32_t TEX_BI_RGB = 0;
constexpr uint32_t TEX_BI_RLE8 = 1;
constexpr uint32_t TEX_BI_RLE4 = 2;
constexpr uint32_t TEX_BI_BITFIELDS = 3;
constexpr uint32_t TEX_BI_JPEG = 4;
constexpr uint32_t TEX_BI_PNG = 5;

// The first bytes of a BMP file that hold every field read: the 14-byte file header, the
// 40-byte info header and the four bit-field masks after it.
constexpr size_t TEX_BMPHEAD = 70;

// A BMP file's layout as its header gives it, read the way SDL reads it on the desktop.
struct TEX_BMPLAYOUT {
    uint32_t HEADER;      // the info header's size: 12 for OS/2's, 40 and up otherwise
    int64_t W;            // pixels across
    int64_t H;            // pixels down, positive
    bool TOPDOWN;         // rows stored top row first
    uint32_t PLANES;      // 1 in a well-formed file; not used in decoding
    uint32_t BITS;        // bits per pixel
    uint32_t COMPRESSION; // TEX_BI_RGB, ... (always TEX_BI_RGB in OS/2's files)
    int64_t OFFSET;       // where the pixel data starts in the file
    int64_t ROWBYTES;     // bytes per stored row of uncompressed pixel data, padding included
    // The palette, up to 8 bits per pixel: it starts right after the info header, each entry
    // blue, green, red and (but in OS/2's files) a reserved byte. COLOURS is the number of
    // entries the decoded image has: the colours-used field, or 256 where that is 0 or larger.
    int64_t PALETTEAT;
    uint32_t ENTRY;
    uint32_t COLOURS;
    // The red, green, blue and alpha masks of each pixel's bits: read from the file with bit
    // fields (the alpha one from a header of 56 bytes or more, else none), otherwise those
    // the depth implies (5-5-5 at 15 and 16 bits, 8-8-8 at 24 and 32); none up to 8 bits.
    uint32_t MASK[4];
};

// The most bytes of run-length data a W x H image can take (see bmp.cpp for its derivation).
int64_t TEX_RUNBOUND(int64_t width, int64_t height);

// Checks the run-length data of a file of layout l: data holds its first len bytes after the
// pixel offset, all of them or TEX_RUNBOUND's worth, more telling whether the file goes on
// past them. Returns nullptr if the data reaches its end mark within the bound, draws no more
// pixels than the image has and moves only somewhere, otherwise the reason; stops at once,
// with TEX_STOPPED as the reason, once TEX_OUT.stopped().
const char* TEX_CHECKRUNS(const TEX_BMPLAYOUT& l, const uint8_t* data, int64_t len, bool more);

// The number of palette entries a file of layout l and size fileSize holds before its pixel
// data (and its end), up to the number its image has; 0 above 8 bits per pixel. A pixel whose
// index is not below it is refused by both builds.
uint32_t TEX_HELDCOLOURS(const TEX_BMPLAYOUT& l, int64_t fileSize);

// The reason given for a pixel of index beyond the held palette (held colours in all).
const char* TEX_BADINDEX(uint32_t held);

// The layout of a BMP file from its first len bytes (at least TEX_BMPHEAD, or the whole
// file if shorter; bytes past len read as 0). Its fields are only trusted once
// TEX_CHECKHEADER, which reads the header through it, has passed them.
TEX_BMPLAYOUT TEX_LAYOUT(const uint8_t* head, size_t len);

// The 8-bit value of a colour channel of n bits holding v, as SDL widens it: v * 255 /
// (2^n - 1), rounded down, for n from 1 to 8, and 0 for n = 0. A channel wider than 8 bits
// gives its top 8 bits: SDL's own tables stop at 8 bits.
uint32_t TEX_WIDEN(uint32_t v, int n);

// The channel of mask (contiguous bits) in a pixel's bits, widened to 8 bits by TEX_WIDEN.
uint32_t TEX_CHANNEL(uint32_t pixel, uint32_t mask);
