// Texture decoding for the web build: the file read with stdio, the desktop's header check,
// stb_image's BMP decoder, the crop, with SDL's colours and report figures.
#include "textures/texture_web.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

namespace {

// The whole file open on fd, which is closed; false if it cannot be read.
bool WEB_READFILE(int fd, std::vector<uint8_t>& data) {
    std::FILE* f = fdopen(fd, "rb");
    if (f == nullptr) {
        close(fd);
        return false;
    }
    bool ok = std::fseek(f, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(f) : -1;
    ok = size >= 0 && std::fseek(f, 0, SEEK_SET) == 0;
    if (ok) {
        data.resize(static_cast<size_t>(size));
        ok = std::fread(data.data(), 1, data.size(), f) == data.size();
    }
    std::fclose(f);
    return ok;
}

// The bits each colour channel (red, green, blue) has in the file's pixels: 5 each in plain
// 16-bit files, as the masks say with bit fields, 8 otherwise.
void WEB_CHANNELBITS(const std::vector<uint8_t>& file, bool core, uint32_t bits,
                     uint32_t compression, int channelBits[3]) {
    for (int k = 0; k < 3; ++k) channelBits[k] = bits == 16 ? 5 : 8;
    if (core || compression != 3 || file.size() < 66) return;
    for (int k = 0; k < 3; ++k) channelBits[k] = __builtin_popcount(TEX_LE32(&file[54 + 4 * k]));
}

// stb_image widens a channel of n < 8 bits by repeating its bits; SDL maps it to
// floor(v * 255 / (2^n - 1)). The top n bits of stb_image's byte are v.
uint32_t WEB_WIDEN(uint32_t byte, int n) {
    if (n <= 0 || n >= 8) return byte;
    const uint32_t v = byte >> (8 - n);
    return v * 255 / ((1u << n) - 1);
}

} // namespace

const char* TEX_READSTB(int fd, TTEXTURE& t, TEX_FIGURES& figures) {
    std::vector<uint8_t> file;
    if (!WEB_READFILE(fd, file)) return "the file cannot be read";
    if (file.size() > INT_MAX) return "the file is larger than 2 GB";
    const auto size = static_cast<int64_t>(file.size());
    const uint8_t* head = file.data();
    if (const char* why = TEX_CHECKHEADER(head, std::min<size_t>(file.size(), 54), size)) {
        return why;
    }
    // The header check has seen at least 26 bytes, and 54 unless the header is 12 long.
    const bool core = TEX_LE32(head + 14) == 12;
    const uint32_t bits = TEX_LE16(head + (core ? 24 : 28));
    const uint32_t compression = core ? 0 : TEX_LE32(head + 30);
    if (compression == 1 || compression == 2) {
        return "run-length-compressed BMP files cannot be decoded on the web: save the file "
               "uncompressed";
    }
    int w = 0, h = 0, channels = 0;
    stbi_uc* rgb = stbi_load_from_memory(head, static_cast<int>(size), &w, &h, &channels, 3);
    if (rgb == nullptr) return stbi_failure_reason();
    figures.BPP = TEX_DECODEDBPP(bits);
    figures.PITCH = static_cast<int>(TEX_DECODEDPITCH(w, bits));
    figures.W = w;
    int channelBits[3];
    WEB_CHANNELBITS(file, core, bits, compression, channelBits);
    std::memset(&t, 0, sizeof t);
    t.W = static_cast<uint8_t>(std::min(w, TEX_SIZE));
    t.H = static_cast<uint8_t>(std::min(h, TEX_SIZE));
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) {
            const stbi_uc* p = rgb + (static_cast<size_t>(y) * w + x) * 3;
            t.PIX[x][y] = (WEB_WIDEN(p[0], channelBits[0]) << 16) |
                          (WEB_WIDEN(p[1], channelBits[1]) << 8) | WEB_WIDEN(p[2], channelBits[2]);
        }
    }
    stbi_image_free(rgb);
    return nullptr;
}
