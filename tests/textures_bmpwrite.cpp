// Command-line front of the BMP fixture writer: writes one fixture file, for the bad-input
// runs of the viewer and the fuzzer's seed corpus, or every kind of BMP_KINDS() as seeds.
#include "tests/textures_bmp.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

int BMP_USAGE() {
    std::fprintf(stderr, "usage: textures_bmpwrite OUT WIDTH HEIGHT BITS [top-down] [rle8] "
                         "[bitfields] [header-only] [seed=N]\n"
                         "       textures_bmpwrite --kinds FOLDER\n"
                         "  BITS: 1, 4, 8, 16, 24 or 32; rle8 needs 8 bits; --kinds writes each\n"
                         "  kind of file the two texture decoders are compared on\n");
    return 2;
}

// Writes each kind of BMP_KINDS() into folder, as kind1.bmp, kind2.bmp, ...
int BMP_WRITEKINDS(const std::string& folder) {
    int n = 0;
    for (const BMP_KIND& k : BMP_KINDS()) {
        const std::string path = folder + "/kind" + std::to_string(++n) + ".bmp";
        if (!BMP_SAVE(path.c_str(), k.FILE)) {
            std::perror(path.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--kinds") return BMP_WRITEKINDS(argv[2]);
    if (argc < 5) return BMP_USAGE();
    BMP_FIXTURE s;
    s.W = std::atoi(argv[2]);
    s.H = std::atoi(argv[3]);
    s.BITS = std::atoi(argv[4]);
    for (int i = 5; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "top-down")
            s.TOPDOWN = true;
        else if (flag == "rle8")
            s.RLE8 = true;
        else if (flag == "bitfields")
            s.BITFIELDS = true;
        else if (flag == "header-only")
            s.HEADERONLY = true;
        else if (flag.rfind("seed=", 0) == 0)
            s.SEED = static_cast<uint32_t>(std::atoi(flag.c_str() + 5));
        else
            return BMP_USAGE();
    }
    const bool depthOk =
        s.BITS == 1 || s.BITS == 4 || s.BITS == 8 || s.BITS == 16 || s.BITS == 24 || s.BITS == 32;
    if (s.W <= 0 || s.H <= 0 || !depthOk || (s.RLE8 && s.BITS != 8)) return BMP_USAGE();

    if (!BMP_WRITE(argv[1], s)) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
