// One input of the texture decoding path fed from memory, shared by the fuzz targets and the
// regression test that replays the inputs the fuzzer once found.
#include "tests/fuzz/textures_input.h"

#include "textures/bank.h"
#include "textures/texture.h"

#include <cstdio>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// Module-level, as in the bank: a texture record is 64 KB.
TTEXTURE FUZZ_LOADED;
TTEXTURE FUZZ_DARK;

[[noreturn]] void FUZZ_FAIL(const char* what) {
    std::fprintf(stderr, "texture input: %s\n", what);
    std::abort();
}

} // namespace

int FUZZ_MEMFILE(const uint8_t* data, size_t size) {
    const int fd = memfd_create("texture", MFD_CLOEXEC);
    if (fd < 0) return -1;
    for (size_t done = 0; done < size;) {
        const ssize_t n = write(fd, data + done, size - done);
        if (n <= 0) {
            close(fd);
            return -1;
        }
        done += static_cast<size_t>(n);
    }
    return fd;
}

bool FUZZ_TEXTURE(const uint8_t* data, size_t size, std::string* why) {
    const int fd = FUZZ_MEMFILE(data, size);
    if (fd < 0) FUZZ_FAIL("cannot hold the input in a file");
    TEX_FIGURES figures{};
    if (const char* failure = TEX_READ(fd, FUZZ_LOADED, figures)) {
        if (failure[0] == '\0') FUZZ_FAIL("refused without a reason");
        if (why != nullptr) *why = failure;
        return false;
    }
    const TTEXTURE& t = FUZZ_LOADED;
    if (t.W < 1 || t.W > TEX_SIZE || t.H < 1 || t.H > TEX_SIZE) FUZZ_FAIL("size out of range");
    DARKWALL(FUZZ_LOADED, FUZZ_DARK);
    for (int x = 0; x < t.W; ++x) {
        for (int y = 0; y < t.H; ++y) {
            if (t.PIX[x][y] > 0xFFFFFF) FUZZ_FAIL("a texel has a top byte");
            if (FUZZ_DARK.PIX[x][y] != ((t.PIX[x][y] >> 1) & 0x7F7F7F)) FUZZ_FAIL("bad dark texel");
        }
    }
    return true;
}
