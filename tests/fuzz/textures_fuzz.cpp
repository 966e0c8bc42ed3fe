// libFuzzer entry over the texture decoding path: each input is a texture file's bytes,
// decoded from memory, cropped, colour-read and darkened.
#include "tests/fuzz/textures_input.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FUZZ_TEXTURE(data, size);
    return 0;
}
