// One input decoded by both texture decoders, the desktop's (SDL's, or ours where SDL has no
// format) and the web's (ours alone), through a file in memory: shared by the differential
// fuzz target and the test of the BMP kinds in the suite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The two decoders' outcomes for one input.
struct FUZZ_OUTCOME {
    std::string DESKTOP; // the desktop's reason for refusing it, empty once decoded
    std::string WEB;     // the web's reason, empty once decoded
    std::string DIFFER;  // empty if they agree, otherwise how they disagree
};

// Decodes data with both decoders. They disagree where one decodes what the other refuses,
// and where both decode and the size, a texel or a report figure differs.
FUZZ_OUTCOME FUZZ_BOTH(const uint8_t* data, size_t size);
