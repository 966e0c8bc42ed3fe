// libFuzzer entry comparing the two texture decoders: each input is a texture file's bytes,
// decoded by the desktop's and the web's; where they disagree, the input is a failure.
#include "tests/fuzz/textures_both.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const FUZZ_OUTCOME o = FUZZ_BOTH(data, size);
    if (!o.DIFFER.empty()) {
        std::fprintf(stderr, "the decoders disagree: %s\n", o.DIFFER.c_str());
        std::abort();
    }
    return 0;
}
