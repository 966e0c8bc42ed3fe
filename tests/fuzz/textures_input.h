// One input of the texture decoding path fed from memory: header check, SDL's decoder, the
// crop and colour read, and the darkening, with the results' bounds checked.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes data as a texture file would be; aborts if a decoded texture is out of bounds.
// Returns true if the data decoded to a texture.
bool FUZZ_TEXTURE(const uint8_t* data, size_t size);
