// One input of the texture decoding path fed from memory: the desktop's decoding through a
// descriptor, the crop and colour read, and the darkening, with the results' bounds checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// A descriptor of an anonymous file in memory holding data, read from its start; -1 if none
// can be made.
int FUZZ_MEMFILE(const uint8_t* data, size_t size);

// Decodes data as a texture file would be; aborts if a decoded texture is out of bounds.
// Returns true if the data decoded to a texture; why, if given, gets the reason it did not.
bool FUZZ_TEXTURE(const uint8_t* data, size_t size, std::string* why = nullptr);
