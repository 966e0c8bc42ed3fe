// Both texture decoders over one input held in a file in memory: the desktop's TEX_READ and
// the web's, our own decoder alone, their outcomes, textures and report figures compared.
#include "tests/fuzz/textures_both.h"

#include "tests/fuzz/textures_input.h"
#include "textures/decoder.h"
#include "textures/texture.h"

#include <cstdio>
#include <string>
#include <unistd.h>

namespace {

// Module-level, as in the bank: a texture record is 64 KB.
TTEXTURE BOTH_DESKTOP;
TTEXTURE BOTH_WEB;

// The decoding of data by one build: its reason for refusing it, empty once decoded.
std::string BOTH_DECODE(const uint8_t* data, size_t size, bool web, TTEXTURE& t,
                        TEX_FIGURES& figures) {
    const int fd = FUZZ_MEMFILE(data, size);
    if (fd < 0) return "cannot hold the input in a file";
    const char* why = web ? TEX_READOWN(fd, t, figures) : TEX_READ(fd, t, figures);
    if (why == nullptr) return "";
    return why[0] != '\0' ? why : "refused without a reason";
}

} // namespace

FUZZ_OUTCOME FUZZ_BOTH(const uint8_t* data, size_t size) {
    FUZZ_OUTCOME o;
    TEX_FIGURES desktop{}, web{};
    o.DESKTOP = BOTH_DECODE(data, size, false, BOTH_DESKTOP, desktop);
    o.WEB = BOTH_DECODE(data, size, true, BOTH_WEB, web);
    // No refusal is excused: wherever SDL has no format for a file, the desktop decodes it
    // with our own decoder, and every other refusal is one both builds make.
    if (o.WEB.empty() != o.DESKTOP.empty()) {
        o.DIFFER = o.WEB.empty() ? "the web decodes what the desktop refuses: " + o.DESKTOP
                                 : "the desktop decodes what the web refuses: " + o.WEB;
        return o;
    }
    if (!o.WEB.empty()) return o;
    char line[160] = "";
    if (web.PITCH != desktop.PITCH || web.BPP != desktop.BPP || web.W != desktop.W) {
        std::snprintf(line, sizeof line, "report figures %d div %d=%d on the web, %d div %d=%d",
                      web.PITCH, web.BPP, web.W, desktop.PITCH, desktop.BPP, desktop.W);
    } else if (BOTH_WEB.W != BOTH_DESKTOP.W || BOTH_WEB.H != BOTH_DESKTOP.H) {
        std::snprintf(line, sizeof line, "%d x %d on the web, %d x %d on the desktop", BOTH_WEB.W,
                      BOTH_WEB.H, BOTH_DESKTOP.W, BOTH_DESKTOP.H);
    } else {
        for (int x = 0; x < TEX_SIZE && line[0] == '\0'; ++x) {
            for (int y = 0; y < TEX_SIZE && line[0] == '\0'; ++y) {
                if (BOTH_WEB.PIX[x][y] == BOTH_DESKTOP.PIX[x][y]) continue;
                std::snprintf(line, sizeof line,
                              "texel (%d, %d) %06x on the web, %06x on the desktop", x, y,
                              BOTH_WEB.PIX[x][y], BOTH_DESKTOP.PIX[x][y]);
            }
        }
    }
    o.DIFFER = line;
    return o;
}
