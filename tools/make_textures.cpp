// Texture generator: paints the 26 wall textures wA.bmp ... wZ.bmp (128 x 128, 24-bit BMP)
// and the desktop icon (the G wall as a PNG), in integer arithmetic only, so every machine
// writes the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int ART_SIZE = 128;
constexpr int ART_MASK = ART_SIZE - 1;

// ---------------------------------------------------------------------------------------------
// Colours and the canvas
// ---------------------------------------------------------------------------------------------

// A colour with signed channels, so that shading may overshoot; the canvas clamps on writing.
struct ART_RGB {
    int R;
    int G;
    int B;
};

// The texture being painted, indexed [x][y] with y counted from the top, like the viewer's.
ART_RGB ART_PIX[ART_SIZE][ART_SIZE];

ART_RGB ART_HEX(uint32_t hex) {
    return {static_cast<int>((hex >> 16) & 255), static_cast<int>((hex >> 8) & 255),
            static_cast<int>(hex & 255)};
}

int ART_CLAMP(int v, int lo, int hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// a + (b - a) * t / 256, t in 0 ... 256.
ART_RGB ART_MIX(ART_RGB a, ART_RGB b, int t) {
    t = ART_CLAMP(t, 0, 256);
    return {a.R + (b.R - a.R) * t / 256, a.G + (b.G - a.G) * t / 256, a.B + (b.B - a.B) * t / 256};
}

// Adds d to every channel.
ART_RGB ART_SHADE(ART_RGB c, int d) {
    return {c.R + d, c.G + d, c.B + d};
}

// Multiplies every channel by k / 256.
ART_RGB ART_SCALE(ART_RGB c, int k) {
    return {c.R * k / 256, c.G * k / 256, c.B * k / 256};
}

void ART_PUT(int x, int y, ART_RGB c) {
    ART_PIX[x & ART_MASK][y & ART_MASK] = {ART_CLAMP(c.R, 0, 255), ART_CLAMP(c.G, 0, 255),
                                           ART_CLAMP(c.B, 0, 255)};
}

ART_RGB ART_GET(int x, int y) {
    return ART_PIX[x & ART_MASK][y & ART_MASK];
}

// ---------------------------------------------------------------------------------------------
// Randomness: an integer hash for values tied to a position, a xorshift generator for
// sequences. Both are fixed, so the pictures never change between machines or libraries.
// ---------------------------------------------------------------------------------------------

uint32_t ART_MIX32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

uint32_t ART_HASH(int a, int b, uint32_t seed) {
    return ART_MIX32(ART_MIX32(ART_MIX32(seed) + static_cast<uint32_t>(a)) +
                     static_cast<uint32_t>(b));
}

uint32_t ART_STATE = 1;

void ART_SEED(uint32_t seed) {
    ART_STATE = ART_MIX32(seed * 2654435761u + 12345u) | 1u;
}

uint32_t ART_NEXT() {
    ART_STATE ^= ART_STATE << 13;
    ART_STATE ^= ART_STATE >> 17;
    ART_STATE ^= ART_STATE << 5;
    return ART_STATE;
}

// A number from lo to hi inclusive.
int ART_RANGE(int lo, int hi) {
    return lo + static_cast<int>(ART_NEXT() % static_cast<uint32_t>(hi - lo + 1));
}

// Smoothstep on 0 ... 256.
int ART_SMOOTH(int t) {
    return t * t * (768 - 2 * t) / 65536;
}

// Value noise in 0 ... 255 on a lattice of cx by cy pixels (each a divisor of 128), periodic
// over the texture so that neighbouring wall cells join without a seam.
int ART_NOISE(int x, int y, int cx, int cy, uint32_t seed) {
    x &= ART_MASK;
    y &= ART_MASK;
    const int nx = ART_SIZE / cx;
    const int ny = ART_SIZE / cy;
    const int ix = x / cx;
    const int iy = y / cy;
    const int sx = ART_SMOOTH((x % cx) * 256 / cx);
    const int sy = ART_SMOOTH((y % cy) * 256 / cy);
    const int a = static_cast<int>(ART_HASH(ix, iy, seed) & 255);
    const int b = static_cast<int>(ART_HASH((ix + 1) % nx, iy, seed) & 255);
    const int c = static_cast<int>(ART_HASH(ix, (iy + 1) % ny, seed) & 255);
    const int d = static_cast<int>(ART_HASH((ix + 1) % nx, (iy + 1) % ny, seed) & 255);
    const int top = a + (b - a) * sx / 256;
    const int bottom = c + (d - c) * sx / 256;
    return top + (bottom - top) * sy / 256;
}

// Four octaves of value noise, 0 ... 255: broad clouds with finer detail.
int ART_FBM(int x, int y, uint32_t seed) {
    const int sum = 8 * ART_NOISE(x, y, 64, 64, seed) + 4 * ART_NOISE(x, y, 32, 32, seed + 1) +
                    2 * ART_NOISE(x, y, 16, 16, seed + 2) + ART_NOISE(x, y, 8, 8, seed + 3);
    return sum / 15;
}

// Per-pixel grain in -range ... range.
int ART_GRAIN(int x, int y, uint32_t seed, int range) {
    return static_cast<int>(ART_HASH(x & ART_MASK, y & ART_MASK, seed) % (2 * range + 1)) - range;
}

int ART_ISQRT(int v) {
    int r = 0;
    while ((r + 1) * (r + 1) <= v) ++r;
    return r;
}

int ART_ABS(int v) {
    return v < 0 ? -v : v;
}

int ART_MIN(int a, int b) {
    return a < b ? a : b;
}

int ART_MAX(int a, int b) {
    return a > b ? a : b;
}

// Edge shading of a raised block of w x h pixels at local (lx, ly): light on the top and
// left rim, dark on the bottom and right rim, width rim pixels.
int ART_BEVEL(int lx, int ly, int w, int h, int rim, int light, int dark) {
    const int left = lx;
    const int top = ly;
    const int right = w - 1 - lx;
    const int bottom = h - 1 - ly;
    const int nearLight = ART_MIN(left, top);
    const int nearDark = ART_MIN(right, bottom);
    if (nearLight < rim && nearLight <= nearDark) return light * (rim - nearLight) / rim;
    if (nearDark < rim) return -dark * (rim - nearDark) / rim;
    return 0;
}

// A round stud of radius r at (cx, cy): lit from the top left, with a shadow on its lower right.
void ART_STUD(int cx, int cy, int r, ART_RGB metal) {
    for (int dy = -r - 2; dy <= r + 2; ++dy) {
        for (int dx = -r - 2; dx <= r + 2; ++dx) {
            const int d2 = dx * dx + dy * dy;
            if (d2 <= r * r + r) {
                ART_PUT(cx + dx, cy + dy, ART_SHADE(metal, 30 - (dx + dy) * 40 / (2 * r + 1)));
            } else if (d2 <= (r + 1) * (r + 1) + r + 1 && dx + dy > 0) {
                ART_PUT(cx + dx, cy + dy, ART_SCALE(ART_GET(cx + dx, cy + dy), 140));
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The letter table
// ---------------------------------------------------------------------------------------------

enum ART_FAMILY {
    ART_STONES,
    ART_BRICKS,
    ART_PLANKS,
    ART_PLATES,
    ART_TILES,
    ART_MARBLE,
    ART_GRATE,
    ART_PANEL,
    ART_COBBLES,
    ART_TREAD,
    ART_HEDGE,
    ART_MOSAIC,
    ART_CONCRETE,
    ART_CIRCUIT,
    ART_CORRUGATED,
    ART_STRATA,
    ART_PARQUET,
};

// One wall: its pattern, the pattern's colours, a pattern variant (its meaning is given with
// each pattern below), and the plaque colours.
struct ART_STYLE {
    char LETTER;
    ART_FAMILY FAMILY;
    int VARIANT;
    uint32_t BASE;   // main surface colour
    uint32_t ALT;    // second surface colour, mixed in per block or by noise
    uint32_t DARK;   // joints, gaps, veins
    uint32_t ACCENT; // moss, rivets, lights, stripes
    uint32_t PLATE;  // plaque face
    uint32_t INK;    // letter on the plaque
};

// clang-format off
const ART_STYLE ART_LETTERS[26] = {
    // letter family       variant base      alt       dark      accent    plate     ink
    {'A', ART_STONES,     0, 0x8E8B84, 0xA39A8A, 0x3C3A37, 0x000000, 0xB8923A, 0x2A1E10},
    {'B', ART_BRICKS,     8, 0xC9A062, 0xB3834A, 0xDCD4C2, 0x000000, 0x3E2C1C, 0xF2DA92},
    {'C', ART_BRICKS,    16, 0xAA422E, 0x8C3424, 0xBEB6A8, 0x000000, 0xEAE0CA, 0x6C1A10},
    {'D', ART_STONES,     2, 0x62646C, 0x6E6A66, 0x24242A, 0x000000, 0xC27A4A, 0x24120A},
    {'E', ART_PLANKS,     0, 0x9C6636, 0x7E4E28, 0x3A2210, 0x505050, 0xE2D2AA, 0x4A2A10},
    {'F', ART_PLANKS,     1, 0xD4B076, 0xC09858, 0x6A4A28, 0x605040, 0x2E4C32, 0xEAE2B2},
    {'G', ART_PLATES,     0, 0x7C8C9A, 0x6C7A88, 0x2A3038, 0x9AA8B4, 0xE2BA32, 0x202020},
    {'H', ART_PLATES,     1, 0xBA724A, 0xA05E3C, 0x4A2818, 0xDA9262, 0x5CA292, 0x10302A},
    {'I', ART_TILES,     32, 0x2E8E8E, 0x369098, 0xD2D6CE, 0x000000, 0xF2F2EC, 0x1A4A50},
    {'J', ART_TILES,     16, 0xEAE2D2, 0xB23232, 0x505050, 0x000000, 0x222222, 0xF2E2C2},
    {'K', ART_MARBLE,     0, 0xE8E0D0, 0xC4BCAC, 0x5A5448, 0xB0A898, 0x1E2A26, 0xDABA5A},
    {'L', ART_MARBLE,     0, 0x305C46, 0x24483A, 0xCADACA, 0x6C9C82, 0xEAE4D2, 0x1A3026},
    {'M', ART_STONES,     1, 0x80827A, 0x8C887C, 0x32322E, 0x507C2C, 0xCAC2AA, 0x2A3A1A},
    {'N', ART_CONCRETE,   0, 0xAAAAA4, 0x9A9A92, 0x525252, 0x000000, 0xE26C22, 0x1A1A1A},
    {'O', ART_GRATE,      0, 0x6C7076, 0x8C3C12, 0x161616, 0x52565C, 0xDAD2C2, 0x8C1C0C},
    {'P', ART_CIRCUIT,    0, 0x206C3A, 0x2C7C46, 0x0E321A, 0xD2A242, 0x242428, 0xEAEAEA},
    {'Q', ART_PANEL,      0, 0x5C6672, 0x4C545E, 0x24282E, 0x42E2FE, 0x1E2632, 0x62EAFE},
    {'R', ART_CORRUGATED, 0, 0x929AA2, 0x9C4C20, 0x4C2C1A, 0x000000, 0xEAEAE2, 0x7C2C12},
    {'S', ART_COBBLES,   16, 0xB29C7A, 0x907C62, 0x3E362A, 0x000000, 0x3C3C42, 0xE2CA92},
    {'T', ART_STRATA,     0, 0xD29A62, 0xBA7A4A, 0x8C5632, 0xEAC292, 0x4C2C1A, 0xF2DAAA},
    {'U', ART_TREAD,      0, 0xA6AAAE, 0x8E9296, 0x52565C, 0x000000, 0xB22222, 0xF2F2F2},
    {'V', ART_COBBLES,   32, 0x9ECAE2, 0x6CA2CA, 0x3C6C92, 0xEAFAFE, 0x1C3C5C, 0xE2F6FE},
    {'W', ART_HEDGE,      0, 0x2C5C22, 0x4C8C32, 0x12260E, 0x7CB242, 0xEAE2C2, 0x2C4C1C},
    {'X', ART_PANEL,      1, 0x7C7C74, 0x6C6C66, 0x2C2C2A, 0xEAC222, 0x222222, 0xEAC222},
    {'Y', ART_MOSAIC,     0, 0x2C4C9C, 0xDAB242, 0x3C3C3C, 0xEAE2D2, 0xB2522E, 0xFAEED2},
    {'Z', ART_PARQUET,    0, 0xAA7A4A, 0x8C5C36, 0x3C2616, 0x000000, 0x2A3A4A, 0xE2CA92},
};
// clang-format on

// ---------------------------------------------------------------------------------------------
// Pattern families: each paints the whole canvas from its style.
// ---------------------------------------------------------------------------------------------

// Rough stone blocks in courses of uneven height; variant 1 grows moss in the joints and
// over the damp patches, variant 2 is smoother dressed stone.
void ART_PAINT_STONES(const ART_STYLE& s, uint32_t seed) {
    // Courses: heights 18 ... 30, each with its own joint positions, wrapping round in x.
    int courseTop[12] = {};
    int courseH[12] = {};
    int joints[12][12] = {};
    int jointCount[12] = {};
    int courses = 0;
    ART_SEED(seed);
    for (int top = 0; top < ART_SIZE; ++courses) {
        int h = ART_RANGE(18, 30);
        if (top + h + 18 > ART_SIZE) h = ART_SIZE - top;
        courseTop[courses] = top;
        courseH[courses] = h;
        int x = ART_RANGE(0, ART_MASK);
        int n = 0;
        for (int run = 0; run < ART_SIZE - 20; run += ART_RANGE(26, 50))
            joints[courses][n++] = x + run;
        jointCount[courses] = n;
        top += h;
    }
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB gap = ART_HEX(s.DARK);
    const ART_RGB moss = ART_HEX(s.ACCENT);
    const int roughness = s.VARIANT == 2 ? 3 : 5;
    for (int y = 0; y < ART_SIZE; ++y) {
        int k = 0;
        while (k + 1 < courses && y >= courseTop[k + 1]) ++k;
        const int ly = y - courseTop[k];
        const int h = courseH[k];
        for (int x = 0; x < ART_SIZE; ++x) {
            // The block under x: the last joint at or left of x, counting round the wrap.
            int j = jointCount[k] - 1;
            int lx = 0;
            int w = 0;
            for (int i = 0; i < jointCount[k]; ++i) {
                const int from = joints[k][i];
                const int to = i + 1 < jointCount[k] ? joints[k][i + 1] : joints[k][0] + ART_SIZE;
                const int rel = (x - from) & ART_MASK;
                if (rel < to - from) {
                    j = i;
                    lx = rel;
                    w = to - from;
                    break;
                }
            }
            const uint32_t id = ART_HASH(k, j, seed);
            const int wobble = ART_NOISE(x, y, 4, 4, seed + 7) > 200 ? 1 : 0;
            const bool isGap = lx < 2 + wobble || ly < 2 + wobble;
            const int edge = ART_MIN(ART_MIN(lx - 2, ly - 2), ART_MIN(w - 1 - lx, h - 1 - ly));
            ART_RGB c;
            if (isGap) {
                c = ART_SHADE(gap, ART_GRAIN(x, y, seed + 3, 8));
            } else {
                c = ART_MIX(base, alt, static_cast<int>(id & 255));
                c = ART_SHADE(c, static_cast<int>((id >> 8) & 31) - 16);
                c = ART_SHADE(c, (ART_FBM(x, y, seed + 11) - 128) / roughness);
                c = ART_SHADE(c, (ART_NOISE(x, y, 2, 2, seed + 13) - 128) / 10);
                c = ART_SHADE(c, ART_BEVEL(lx - 2, ly - 2, w - 2, h - 2, 3, 24, 30));
                const uint32_t pit = ART_HASH(x, y, seed + 17) & 255;
                if (pit < 6) c = ART_SCALE(c, 170);
                if (pit > 251) c = ART_SHADE(c, 22);
            }
            if (s.VARIANT == 1) {
                // Moss: damp patches, thicker in and beside the joints.
                const int damp =
                    ART_FBM(x, y, seed + 23) + (isGap ? 60 : ART_MAX(0, 36 - 9 * edge));
                if (damp > 136) {
                    ART_RGB m = ART_SHADE(moss, (ART_NOISE(x, y, 2, 2, seed + 29) - 128) / 3);
                    m = ART_SHADE(m, ART_GRAIN(x, y, seed + 31, 14));
                    c = ART_MIX(c, m, (damp - 136) * 10);
                }
            }
            ART_PUT(x, y, c);
        }
    }
}

// Bricks in running bond, 32 pixels long and variant pixels high, with mortar joints.
void ART_PAINT_BRICKS(const ART_STYLE& s, uint32_t seed) {
    const int bw = 32;
    const int bh = s.VARIANT;
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB mortar = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        const int row = y / bh;
        const int ly = y % bh;
        for (int x = 0; x < ART_SIZE; ++x) {
            const int xx = (x + (row % 2) * bw / 2 + (row % 4 == 3 ? 4 : 0)) & ART_MASK;
            const int col = xx / bw;
            const int lx = xx % bw;
            ART_RGB c;
            if (lx < 2 || ly < 2) {
                c = ART_SHADE(mortar, (ART_NOISE(x, y, 2, 2, seed + 2) - 128) / 6);
                if (ly < 2 && lx >= 2) c = ART_SCALE(c, 200); // shadow under the brick above
            } else {
                const uint32_t id = ART_HASH(col, row, seed);
                c = ART_MIX(base, alt, static_cast<int>(id & 255));
                c = ART_SHADE(c, static_cast<int>((id >> 8) & 31) - 16);
                c = ART_SHADE(c, (ART_NOISE(x, y, 4, 4, seed + 4) - 128) / 7);
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 3, 10));
                c = ART_SHADE(c, ART_BEVEL(lx - 2, ly - 2, bw - 2, bh - 2, 2, 18, 26));
                if ((ART_HASH(x, y, seed + 5) & 255) < 5) c = ART_SCALE(c, 160);
                // Burnt ends on some bricks.
                if (((id >> 16) & 7) == 0) c = ART_SCALE(c, 256 - ART_MAX(0, 40 - 3 * lx));
            }
            c = ART_SCALE(c, 212 + ART_FBM(x, y, seed + 1) / 6);
            ART_PUT(x, y, c);
        }
    }
}

// Wood grain along u at across-position v: darker growth rings drawn out by slow noise,
// with fine fibres.
int ART_WOODGRAIN(int u, int v, uint32_t seed) {
    const int warp = ART_NOISE(u, v, 64, 16, seed) * 3 + ART_NOISE(u, v, 16, 8, seed + 1);
    const int ring = (v * 11 + warp) % 44;
    const int dist = ART_ABS(ring - 22); // 22 at the ring line
    const int ringShade = -ART_MAX(0, dist - 15) * 5;
    const int fibre = (ART_NOISE(u, v, 16, 1, seed + 2) - 128) / 9;
    return ringShade + fibre + ART_GRAIN(u, v, seed + 3, 4);
}

// Planks 16 pixels wide with butt joints and nails; variant 0 runs them across, variant 1
// stands them upright.
void ART_PAINT_PLANKS(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB seam = ART_HEX(s.DARK);
    const ART_RGB nail = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            // u runs along the grain, v across it.
            const int u = s.VARIANT == 1 ? y : x;
            const int v = s.VARIANT == 1 ? x : y;
            const int plank = v / 16;
            const int lv = v % 16;
            const int joint = static_cast<int>(ART_HASH(plank, 0, seed) & ART_MASK);
            const int along = (u - joint) & ART_MASK;
            const int board = along / 64;
            const int lu = along % 64;
            const uint32_t id = ART_HASH(plank, board, seed + 1);
            ART_RGB c = ART_MIX(base, alt, static_cast<int>(id & 255));
            c = ART_SHADE(c, ART_WOODGRAIN(u, v + static_cast<int>((id >> 8) & 63), seed + 2));
            if (lv == 0)
                c = ART_SHADE(seam, ART_GRAIN(u, v, seed + 3, 6));
            else if (lv == 1)
                c = ART_SCALE(c, 190);
            else if (lv == 15)
                c = ART_SHADE(c, 14);
            if (lv > 0 && lu == 0)
                c = ART_SCALE(seam, 230);
            else if (lv > 0 && lu == 1)
                c = ART_SCALE(c, 200);
            ART_PUT(x, y, c);
            // Two nails at each end of every board.
            const bool nailU = lu == 4 || lu == 5 || lu == 59 || lu == 60;
            const bool nailV = lv == 4 || lv == 5 || lv == 11 || lv == 12;
            if (nailU && nailV) {
                const bool lit = (lu == 4 || lu == 59) && (lv == 4 || lv == 11);
                ART_PUT(x, y, ART_SHADE(nail, lit ? 40 : 0));
            }
        }
    }
}

// Riveted metal plates: variant 0 four 64 x 64 plates, variant 1 eight 32 x 64 plates.
void ART_PAINT_PLATES(const ART_STYLE& s, uint32_t seed) {
    const int pw = s.VARIANT == 1 ? 32 : 64;
    const int ph = 64;
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB seam = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int lx = x % pw;
            const int ly = y % ph;
            const uint32_t id = ART_HASH(x / pw, y / ph, seed);
            ART_RGB c;
            if (lx == 0 || ly == 0) {
                c = seam;
            } else {
                c = ART_MIX(base, alt, static_cast<int>(id & 255));
                c = ART_SHADE(c, (ART_NOISE(x, y, 32, 1, seed + 1) - 128) / 7);
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 2, 5));
                c = ART_SHADE(c, -ART_MAX(0, ART_FBM(x, y, seed + 3) - 150) / 2);
                c = ART_SHADE(c, ART_BEVEL(lx - 1, ly - 1, pw - 1, ph - 1, 3, 40, 40));
            }
            ART_PUT(x, y, c);
        }
    }
    const ART_RGB rivet = ART_HEX(s.ACCENT);
    for (int py = 0; py < ART_SIZE; py += ph) {
        for (int px = 0; px < ART_SIZE; px += pw) {
            for (int t = 7; t <= pw - 7; t += (pw - 14) / (pw / 16)) {
                ART_STUD(px + t, py + 7, 2, rivet);
                ART_STUD(px + t, py + ph - 7, 2, rivet);
            }
            for (int t = 7 + 17; t < ph - 14; t += 17) {
                ART_STUD(px + 7, py + t, 2, rivet);
                ART_STUD(px + pw - 7, py + t, 2, rivet);
            }
        }
    }
}

// Glazed square tiles of variant pixels with grout; strongly contrasting base and alt
// colours make a checkerboard.
void ART_PAINT_TILES(const ART_STYLE& s, uint32_t seed) {
    const int ts = s.VARIANT;
    const int grout = ts >= 32 ? 2 : 1;
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB joint = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int tx = x / ts;
            const int ty = y / ts;
            const int lx = x % ts - grout;
            const int ly = y % ts - grout;
            const int n = ts - grout;
            ART_RGB c;
            if (lx < 0 || ly < 0) {
                c = ART_SHADE(joint, ART_GRAIN(x, y, seed, 8));
            } else {
                const uint32_t id = ART_HASH(tx, ty, seed + 1);
                c = ((tx + ty) & 1) ? alt : base;
                c = ART_SHADE(c, static_cast<int>(id & 15) - 8);
                c = ART_SHADE(c, (ART_NOISE(x, y, 8, 8, seed + 2) - 128) / 16);
                // Glaze: a soft highlight towards the top-left corner and a lit diagonal.
                c = ART_SHADE(c, ART_MAX(0, n - lx - ly) * 30 / n);
                if (ART_ABS(lx - ly - n / 3) < 1 + ts / 16 && lx + ly < n) c = ART_SHADE(c, 22);
                c = ART_SHADE(c, ART_BEVEL(lx, ly, n, n, 2, 20, 34));
            }
            ART_PUT(x, y, c);
        }
    }
}

// Polished marble slabs of 64 x 64 with veins drawn out by turbulence.
void ART_PAINT_MARBLE(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB vein = ART_HEX(s.DARK);
    const ART_RGB fine = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_RGB c = ART_MIX(base, alt, ART_FBM(x, y, seed + 1));
            // Main veins: lines of equal (x + 2y + turbulence), period 128, of varying width
            // and with a soft halo.
            const int swirl =
                (2 * ART_NOISE(x, y, 64, 64, seed + 2) + ART_NOISE(x, y, 32, 32, seed + 3)) * 2 / 3;
            const int t = x + 2 * y + swirl;
            const int q = 64 - ART_ABS((t & 127) - 64);
            const int width = 1 + ART_NOISE(x, y, 32, 32, seed + 5) / 80;
            if (q < width)
                c = ART_MIX(c, vein, 230);
            else if (q < width + 6)
                c = ART_MIX(c, vein, (width + 6 - q) * 20);
            // A second family of thinner veins across them, fading in and out.
            const int swirl2 =
                (2 * ART_NOISE(x, y, 64, 64, seed + 6) + ART_NOISE(x, y, 16, 16, seed + 7)) / 2;
            const int t2 = 3 * x - y + swirl2;
            const int q2 = 32 - ART_ABS((t2 & 63) - 32);
            const int fade = ART_NOISE(x, y, 32, 32, seed + 8);
            if (q2 < 2 && fade > 90) c = ART_MIX(c, fine, (fade - 90) * 2 - q2 * 60);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed + 4, 3));
            // Slab joints.
            if (x % 64 == 0 || y % 64 == 0)
                c = ART_SCALE(c, 150);
            else if (x % 64 == 1 || y % 64 == 1)
                c = ART_SHADE(c, 24);
            ART_PUT(x, y, c);
        }
    }
}

// An iron grate in a riveted frame, with a dim glow in the dark behind its bars.
void ART_PAINT_GRATE(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB bar = ART_HEX(s.BASE);
    const ART_RGB glow = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    const ART_RGB frame = ART_HEX(s.ACCENT);
    // Profile of a round bar, left to right: lit on its upper left.
    static const int profile[8] = {-38, -8, 22, 40, 30, 10, -14, -40};
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_RGB c;
            const int lx = (x - 8) % 16;
            const int ly = (y - 8) % 40;
            if (x < 8 || y < 8 || x >= 120 || y >= 120) {
                c = ART_SHADE(frame, (ART_NOISE(x, y, 32, 2, seed) - 128) / 8);
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 1, 5));
                const int fx = x < 8 ? x : (x >= 120 ? x - 120 : 8);
                const int fy = y < 8 ? y : (y >= 120 ? y - 120 : 8);
                // The frame's inner lip casts a shadow into the opening.
                if (fx == 7 || fy == 7) c = ART_SCALE(c, 150);
                if (fx == 0 || fy == 0) c = ART_SHADE(c, 26);
            } else if (ly >= 16 && ly < 24) {
                c = ART_SHADE(bar, profile[ly - 16] + ART_GRAIN(x, y, seed + 2, 6));
            } else if (lx < 8) {
                c = ART_SHADE(bar, profile[lx] + ART_GRAIN(x, y, seed + 3, 6));
            } else {
                // The dark behind, glowing from below.
                const int depth = ART_MAX(0, y - 30) * 2 + ART_FBM(x, y, seed + 4) / 2 - 60;
                c = ART_MIX(dark, glow, depth);
                if (lx < 11 || (ly >= 24 && ly < 27)) c = ART_SCALE(c, 120); // bar shadows
            }
            ART_PUT(x, y, c);
        }
    }
    const ART_RGB rivet = ART_SHADE(frame, 30);
    for (int t = 4; t < ART_SIZE; t += 20) {
        ART_STUD(t, 4, 1, rivet);
        ART_STUD(t, 123, 1, rivet);
        ART_STUD(4, t, 1, rivet);
        ART_STUD(123, t, 1, rivet);
    }
}

// Sunken rectangle: a recess with dark upper-left and lit lower-right rims.
void ART_INSET(int x0, int y0, int w, int h, ART_RGB face, uint32_t seed) {
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            ART_RGB c = ART_SHADE(face, ART_GRAIN(x, y, seed, 4));
            c = ART_SHADE(c, -ART_BEVEL(x - x0, y - y0, w, h, 2, 40, 30));
            ART_PUT(x, y, c);
        }
    }
}

// Machine panels: recessed bays, vent slots, indicator lights and screws; variant 1 adds
// yellow and black hazard bands at the top and bottom.
void ART_PAINT_PANEL(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB bay = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    const ART_RGB light = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int lx = x % 64;
            ART_RGB c = ART_SHADE(base, (ART_NOISE(x, y, 16, 16, seed) - 128) / 12);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed + 1, 4));
            c = ART_SHADE(c, ART_BEVEL(lx, y, 64, ART_SIZE, 2, 34, 40));
            ART_PUT(x, y, c);
        }
    }
    // Side bays with vent slots, beside the plaque.
    for (int side = 0; side < 2; ++side) {
        const int x0 = side == 0 ? 6 : 96;
        ART_INSET(x0, 30, 26, 68, bay, seed + 2);
        for (int y = 36; y < 92; y += 6) {
            for (int x = x0 + 5; x < x0 + 21; ++x) {
                ART_PUT(x, y, dark);
                ART_PUT(x, y + 1, ART_SCALE(dark, 180));
                ART_PUT(x, y + 2, ART_SHADE(bay, 24));
            }
        }
    }
    if (s.VARIANT == 1) {
        // Hazard bands.
        for (int y = 0; y < ART_SIZE; ++y) {
            if (!((y >= 6 && y < 24) || (y >= 104 && y < 122))) continue;
            for (int x = 0; x < ART_SIZE; ++x) {
                const bool yellow = ((x + y) / 8) % 2 == 0;
                ART_RGB c = yellow ? light : dark;
                c = ART_SHADE(c,
                              ART_GRAIN(x, y, seed + 3, 6) + (ART_FBM(x, y, seed + 4) - 128) / 6);
                if (y == 6 || y == 104) c = ART_SCALE(c, 150);
                if (y == 23 || y == 121) c = ART_SHADE(c, 30);
                ART_PUT(x, y, c);
            }
        }
    } else {
        // Top and bottom bays with a row of indicator lights and a gauge strip.
        for (int b = 0; b < 2; ++b) {
            const int y0 = b == 0 ? 6 : 104;
            ART_INSET(6, y0, 116, 18, bay, seed + 5);
            for (int i = 0; i < 7; ++i) {
                const int cx = 14 + i * 16;
                const int cy = y0 + 9;
                const bool on = (ART_HASH(i, b, seed + 6) & 3) != 0;
                const ART_RGB lamp = on ? light : ART_SCALE(light, 70);
                for (int dy = -6; dy <= 6; ++dy) {
                    for (int dx = -6; dx <= 6; ++dx) {
                        const int d2 = dx * dx + dy * dy;
                        if (d2 <= 6) {
                            ART_PUT(cx + dx, cy + dy, ART_SHADE(lamp, d2 == 0 ? 50 : 10 - d2 * 4));
                        } else if (on && d2 <= 30) {
                            ART_PUT(cx + dx, cy + dy,
                                    ART_MIX(ART_GET(cx + dx, cy + dy), light, 90 - d2 * 3));
                        }
                    }
                }
            }
        }
    }
    const ART_RGB screw = ART_SHADE(base, 30);
    for (int px = 0; px < ART_SIZE; px += 64) {
        ART_STUD(px + 3, 3, 1, screw);
        ART_STUD(px + 60, 3, 1, screw);
        ART_STUD(px + 3, 124, 1, screw);
        ART_STUD(px + 60, 124, 1, screw);
    }
}

// Cells around jittered points on a grid of variant pixels: rounded cobbles, or, with a
// light accent, ice crystals with flat facets and bright edges.
void ART_PAINT_COBBLES(const ART_STYLE& s, uint32_t seed) {
    const int g = s.VARIANT;
    const int n = ART_SIZE / g;
    const bool crystal = s.ACCENT != 0;
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB gap = ART_HEX(s.DARK);
    const ART_RGB edge = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int gx = x / g;
            const int gy = y / g;
            int d1 = 1 << 30;
            int d2 = 1 << 30;
            int nearX = 0;
            int nearY = 0;
            uint32_t nearId = 0;
            for (int oy = -1; oy <= 1; ++oy) {
                for (int ox = -1; ox <= 1; ++ox) {
                    const int cx = gx + ox;
                    const int cy = gy + oy;
                    const uint32_t id = ART_HASH((cx + n) % n, (cy + n) % n, seed);
                    const int fx = cx * g + g / 6 + static_cast<int>(id % (2 * g / 3));
                    const int fy = cy * g + g / 6 + static_cast<int>((id >> 12) % (2 * g / 3));
                    const int d = (x - fx) * (x - fx) + (y - fy) * (y - fy);
                    if (d < d1) {
                        d2 = d1;
                        d1 = d;
                        nearX = x - fx;
                        nearY = y - fy;
                        nearId = id;
                    } else if (d < d2) {
                        d2 = d;
                    }
                }
            }
            const int border = ART_ISQRT(d2) - ART_ISQRT(d1);
            ART_RGB c = ART_MIX(base, alt, static_cast<int>((nearId >> 20) & 255));
            if (crystal) {
                // A flat facet tilted by the cell's own slope, edged in light.
                const int sx = static_cast<int>((nearId >> 4) & 31) - 16;
                const int sy = static_cast<int>((nearId >> 9) & 31) - 16;
                c = ART_SHADE(c, (nearX * sx + nearY * sy) * 2 / g);
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 1, 3));
                if (border < 2)
                    c = ART_MIX(c, edge, 200);
                else if (border < 3)
                    c = ART_MIX(c, gap, 120);
                if ((ART_HASH(x, y, seed + 2) & 511) < 3) c = edge;
            } else {
                c = ART_SHADE(c, static_cast<int>((nearId >> 2) & 15) - 8);
                c = ART_SHADE(c, -(nearX + nearY) * 36 / g - ART_ISQRT(d1) * 24 / g);
                c = ART_SHADE(c, (ART_NOISE(x, y, 2, 2, seed + 3) - 128) / 8);
                if (border < 5) c = ART_SCALE(c, 150 + border * 20);
                if (border < 2) c = ART_SHADE(gap, ART_GRAIN(x, y, seed + 4, 8));
            }
            ART_PUT(x, y, c);
        }
    }
}

// Steel tread plate: raised lozenges in alternating directions on a brushed ground.
void ART_PAINT_TREAD(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_RGB c = ART_MIX(base, alt, ART_FBM(x, y, seed));
            c = ART_SHADE(c, (ART_NOISE(x, y, 64, 1, seed + 1) - 128) / 10);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed + 2, 4));
            const int dx = x % 16 - 8;
            const int dy = y % 16 - 8;
            const bool rising = ((x / 16 + y / 16) & 1) == 0;
            const int along = rising ? dx - dy : dx + dy;
            const int across = rising ? dx + dy : dx - dy;
            const int shape = ART_ABS(across) * 3 + ART_ABS(along);
            if (shape <= 12) {
                // Raised: the flank facing the upper left is lit, the other shaded.
                int lit = 0;
                if (rising)
                    lit = across < 0 ? 30 : (across > 0 ? -24 : 10);
                else
                    lit = across > 0 ? 14 : (across < 0 ? -14 : 10);
                c = ART_SHADE(c, 14 + lit);
            } else if (shape <= 16 && dx + dy > 0) {
                c = ART_MIX(c, dark, 120);
            }
            ART_PUT(x, y, c);
        }
    }
}

// A clipped hedge: many small overlapping leaves over a dark tangle.
void ART_PAINT_HEDGE(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    const ART_RGB tip = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_PUT(x, y, ART_MIX(dark, base, ART_FBM(x, y, seed) - 40));
        }
    }
    ART_SEED(seed + 1);
    for (int leaf = 0; leaf < 1100; ++leaf) {
        const int cx = ART_RANGE(0, ART_MASK);
        const int cy = ART_RANGE(0, ART_MASK);
        const int a = ART_RANGE(4, 7);
        const int b = ART_RANGE(2, 3);
        const int turn = ART_RANGE(0, 3); // across, up, and the two diagonals
        const int tone = ART_RANGE(0, 255);
        const bool young = ART_RANGE(0, 9) == 0;
        const ART_RGB leafColour = young ? tip : ART_MIX(base, alt, tone);
        const int light = ART_FBM(cx, cy, seed + 2) / 3 - 30;
        for (int dy = -a; dy <= a; ++dy) {
            for (int dx = -a; dx <= a; ++dx) {
                int u = dx;
                int v = dy;
                int scale = 1;
                if (turn == 1) u = dy, v = dx;
                if (turn == 2) u = dx + dy, v = dx - dy, scale = 2;
                if (turn == 3) u = dx - dy, v = dx + dy, scale = 2;
                if (u * u * b * b + v * v * a * a > scale * a * a * b * b) continue;
                ART_RGB c = ART_SHADE(leafColour, light - dy * 5);
                if (v == 0) c = ART_SCALE(c, 200); // the midrib
                ART_PUT(cx + dx, cy + dy, c);
            }
        }
    }
}

// A mosaic of small square tesserae in diamond rings of colour around the centre.
void ART_PAINT_MOSAIC(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB colours[4] = {ART_HEX(s.BASE), ART_HEX(s.ALT), ART_HEX(s.BASE),
                                ART_HEX(s.ACCENT)};
    const ART_RGB grout = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int tx = x / 8;
            const int ty = y / 8;
            const int lx = x % 8;
            const int ly = y % 8;
            const uint32_t id = ART_HASH(tx, ty, seed);
            // Each tessera sits a little off its grid square.
            const int ox = static_cast<int>(id & 1);
            const int oy = static_cast<int>((id >> 1) & 1);
            ART_RGB c;
            if (lx < 1 + ox || ly < 1 + oy || lx > 6 + ox || ly > 6 + oy) {
                c = ART_SHADE(grout, ART_GRAIN(x, y, seed + 1, 6));
            } else {
                const int ring = (ART_ABS(2 * tx - 15) + ART_ABS(2 * ty - 15)) / 4;
                c = colours[ring % 4];
                c = ART_SHADE(c, static_cast<int>((id >> 4) & 31) - 16);
                c = ART_SHADE(c, ART_BEVEL(lx - 1 - ox, ly - 1 - oy, 6, 6, 1, 18, 22));
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 2, 5));
            }
            ART_PUT(x, y, c);
        }
    }
}

// Cast concrete: two pours with a joint, form-tie holes with rust runs, and a few cracks.
void ART_PAINT_CONCRETE(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_RGB c = ART_MIX(base, alt, ART_FBM(x, y, seed));
            c = ART_SHADE(c, (ART_NOISE(x, y, 2, 2, seed + 1) - 128) / 8);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed + 2, 7));
            if ((ART_HASH(x, y, seed + 3) & 255) < 4) c = ART_SCALE(c, 150); // air holes
            // Water stains running down from the tie holes.
            const int hx = (x + 16) % 32 - 16;
            const int hy = (y + 16) % 64 - 16;
            if (ART_ABS(hx) < 3 && hy > 0) {
                c = ART_SCALE(c, 256 - ART_MAX(0, 40 - hy) * (3 - ART_ABS(hx)) / 3);
            }
            if (y == 0 || y == 64) c = ART_SCALE(c, 150);
            if (y == 1 || y == 65) c = ART_SHADE(c, 16);
            ART_PUT(x, y, c);
        }
    }
    for (int ty = 16; ty < ART_SIZE; ty += 64) {
        for (int tx = 16; tx < ART_SIZE; tx += 32) {
            for (int dy = -3; dy <= 3; ++dy) {
                for (int dx = -3; dx <= 3; ++dx) {
                    const int d2 = dx * dx + dy * dy;
                    if (d2 <= 4)
                        ART_PUT(tx + dx, ty + dy, ART_SCALE(dark, 200 + (dx + dy) * 12));
                    else if (d2 <= 9)
                        ART_PUT(tx + dx, ty + dy,
                                ART_SHADE(ART_GET(tx + dx, ty + dy), dx + dy > 0 ? 16 : -16));
                }
            }
        }
    }
    // Cracks: random walks that wander downwards.
    ART_SEED(seed + 4);
    for (int crack = 0; crack < 5; ++crack) {
        int x = ART_RANGE(0, ART_MASK);
        int y = ART_RANGE(0, ART_MASK);
        int drift = ART_RANGE(-1, 1);
        const int length = ART_RANGE(25, 60);
        for (int i = 0; i < length; ++i) {
            ART_PUT(x, y, ART_SCALE(dark, 170));
            ART_PUT(x + 1, y, ART_SHADE(ART_GET(x + 1, y), 14));
            if (ART_RANGE(0, 3) == 0) drift = ART_CLAMP(drift + ART_RANGE(-1, 1), -1, 1);
            x += drift;
            y += 1;
        }
    }
}

// A printed circuit board: copper traces on a grid of 8, with pads, and chips with legs.
void ART_PAINT_CIRCUIT(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    const ART_RGB copper = ART_HEX(s.ACCENT);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            ART_RGB c = ART_MIX(base, alt, ART_FBM(x, y, seed));
            ART_PUT(x, y, ART_SHADE(c, ART_GRAIN(x, y, seed + 1, 4)));
        }
    }
    ART_SEED(seed + 2);
    for (int trace = 0; trace < 26; ++trace) {
        int x = ART_RANGE(0, 15) * 8 + 4;
        int y = ART_RANGE(0, 15) * 8 + 4;
        int dir = ART_RANGE(0, 3);
        const int legs = ART_RANGE(2, 4);
        for (int leg = 0; leg < legs; ++leg) {
            const int steps = ART_RANGE(2, 6) * 8;
            for (int i = 0; i < steps; ++i) {
                // A raised copper line, 2 pixels wide, lit on one side.
                ART_PUT(x, y, ART_SHADE(copper, 20));
                ART_PUT(x + (dir % 2 == 1 ? 1 : 0), y + (dir % 2 == 0 ? 1 : 0),
                        ART_SCALE(copper, 200));
                x += dir == 0 ? 1 : (dir == 2 ? -1 : 0);
                y += dir == 1 ? 1 : (dir == 3 ? -1 : 0);
                x &= ART_MASK;
                y &= ART_MASK;
            }
            dir = (dir + (ART_RANGE(0, 1) == 0 ? 1 : 3)) % 4;
        }
        // A pad with its drill hole at the trace's end.
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int d2 = dx * dx + dy * dy;
                if (d2 <= 1)
                    ART_PUT(x + dx, y + dy, dark);
                else if (d2 <= 9)
                    ART_PUT(x + dx, y + dy, ART_SHADE(copper, 10 - (dx + dy) * 6));
            }
        }
    }
    // Chips beside the plaque, each with legs along its long sides.
    static const int chips[4][4] = {
        {6, 10, 22, 40}, {100, 12, 22, 32}, {8, 84, 20, 30}, {98, 80, 22, 40}};
    for (const auto& chip : chips) {
        const int x0 = chip[0], y0 = chip[1], w = chip[2], h = chip[3];
        for (int y = y0; y < y0 + h; ++y) {
            for (int x = x0 - 3; x < x0 + w + 3; ++x) {
                if (x < x0 || x >= x0 + w) {
                    if ((y - y0) % 5 < 2 && y - y0 > 1 && y < y0 + h - 2)
                        ART_PUT(x, y, ART_HEX(0xC8C8C0));
                    continue;
                }
                ART_RGB c = ART_SHADE(ART_HEX(0x2A2A2E), ART_GRAIN(x, y, seed + 3, 3));
                c = ART_SHADE(c, ART_BEVEL(x - x0, y - y0, w, h, 2, 30, 20));
                ART_PUT(x, y, c);
            }
        }
        ART_STUD(x0 + 5, y0 + 5, 1, ART_HEX(0x505058)); // the pin-one mark
    }
}

// Corrugated galvanised sheet with rust patches and runs, bolted along a lap joint.
void ART_PAINT_CORRUGATED(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB rust = ART_HEX(s.ALT);
    const ART_RGB dark = ART_HEX(s.DARK);
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            // Ridges every 16 pixels: lit crest, shaded flanks, dark groove.
            const int phase = x % 16;
            const int height = phase < 8 ? phase : 15 - phase;
            int ridge = height * 9 - 34;
            if (phase == 6) ridge += 16;
            if (phase == 0) ridge -= 14;
            ART_RGB c = ART_SHADE(base, ridge);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed, 4));
            // Rust in patches and in runs down the sheet, heavier towards the bottom.
            const int patch = ART_FBM(x, y, seed + 1);
            const int run = ART_NOISE(x, y, 4, 32, seed + 2);
            const int rusty = patch + (run - 128) / 3 + (y > 64 ? (y - 64) / 3 : 0);
            if (rusty > 165) {
                ART_RGB r =
                    ART_SHADE(rust, (ART_NOISE(x, y, 4, 4, seed + 3) - 128) / 4 + ridge / 2);
                c = ART_MIX(c, r, (rusty - 165) * 7);
            }
            if (y == 62) c = ART_MIX(c, dark, 200);
            if (y == 63) c = ART_SCALE(c, 200);
            if (y == 64) c = ART_SHADE(c, 24);
            ART_PUT(x, y, c);
        }
    }
    for (int x = 8; x < ART_SIZE; x += 32) ART_STUD(x, 58, 2, ART_SHADE(base, -10));
}

// Sandstone in wavy layers of varying colour, weathered and pitted.
void ART_PAINT_STRATA(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB colours[4] = {ART_HEX(s.BASE), ART_HEX(s.ALT), ART_HEX(s.DARK),
                                ART_HEX(s.ACCENT)};
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int level =
                y * 4 + ART_NOISE(x, y, 32, 64, seed) / 4 + ART_NOISE(x, y, 8, 16, seed + 1) / 16;
            const int layer = level / 40;
            const int within = level % 40;
            const uint32_t id = ART_HASH(layer, 0, seed + 2);
            const ART_RGB a = colours[id % 4];
            const ART_RGB b = colours[(id >> 4) % 4];
            ART_RGB c = ART_MIX(a, b, within * 6);
            c = ART_SHADE(c, (ART_FBM(x, y, seed + 3) - 128) / 5);
            c = ART_SHADE(c, (ART_NOISE(x, y, 8, 2, seed + 4) - 128) / 10);
            c = ART_SHADE(c, ART_GRAIN(x, y, seed + 5, 6));
            if (within < 2) c = ART_SCALE(c, 190); // bedding planes weather into grooves
            if ((ART_HASH(x, y, seed + 6) & 255) < 5) c = ART_SCALE(c, 170);
            ART_PUT(x, y, c);
        }
    }
}

// Basket-weave parquet: 32-pixel squares of three slats, alternately across and upright.
void ART_PAINT_PARQUET(const ART_STYLE& s, uint32_t seed) {
    const ART_RGB base = ART_HEX(s.BASE);
    const ART_RGB alt = ART_HEX(s.ALT);
    const ART_RGB seam = ART_HEX(s.DARK);
    static const int slatStart[4] = {0, 11, 22, 32};
    for (int y = 0; y < ART_SIZE; ++y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            const int bx = x / 32;
            const int by = y / 32;
            const bool across = ((bx + by) & 1) == 0;
            const int u = across ? x : y;
            const int v = across ? y % 32 : x % 32;
            int slat = 0;
            while (v >= slatStart[slat + 1]) ++slat;
            const int lv = v - slatStart[slat];
            const int width = slatStart[slat + 1] - slatStart[slat];
            const uint32_t id = ART_HASH(bx * 3 + slat, by, seed);
            ART_RGB c = ART_MIX(base, alt, static_cast<int>(id & 255));
            c = ART_SHADE(
                c, ART_WOODGRAIN(u, v + by * 32 + static_cast<int>((id >> 8) & 63), seed + 1));
            if (lv == 0)
                c = ART_SHADE(seam, ART_GRAIN(x, y, seed + 2, 6));
            else if (lv == width - 1)
                c = ART_SCALE(c, 210);
            if ((across ? x % 32 : y % 32) == 0) c = ART_SCALE(seam, 220);
            ART_PUT(x, y, c);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The plaque: a bevelled plate in the middle of every texture with its letter in relief.
// ---------------------------------------------------------------------------------------------

// Glyphs of 5 x 7 cells, one string per row, "#" for ink.
// clang-format off
const char* const ART_FONT[26][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}, // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}, // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
    {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}, // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}, // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}, // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
};
// clang-format on

constexpr int ART_GLYPHSCALE = 6; // pixels per glyph cell
constexpr int ART_PLAQUEPAD = 9;  // plaque rim to glyph
constexpr int ART_PLAQUEW = 5 * ART_GLYPHSCALE + 2 * ART_PLAQUEPAD;
constexpr int ART_PLAQUEH = 7 * ART_GLYPHSCALE + 2 * ART_PLAQUEPAD;
constexpr int ART_PLAQUEX = (ART_SIZE - ART_PLAQUEW) / 2;
constexpr int ART_PLAQUEY = (ART_SIZE - ART_PLAQUEH) / 2;

// Whether plaque-local pixel (px, py) is on the letter's ink.
bool ART_INK(int letter, int px, int py) {
    const int gx = px - ART_PLAQUEPAD;
    const int gy = py - ART_PLAQUEPAD;
    if (gx < 0 || gy < 0 || gx >= 5 * ART_GLYPHSCALE || gy >= 7 * ART_GLYPHSCALE) return false;
    return ART_FONT[letter][gy / ART_GLYPHSCALE][gx / ART_GLYPHSCALE] == '#';
}

void ART_PLAQUE(const ART_STYLE& s, uint32_t seed) {
    const int letter = s.LETTER - 'A';
    const ART_RGB face = ART_HEX(s.PLATE);
    const ART_RGB ink = ART_HEX(s.INK);
    // The plaque's shadow on the wall, down and to the right.
    for (int py = 3; py < ART_PLAQUEH + 3; ++py) {
        for (int px = 3; px < ART_PLAQUEW + 3; ++px) {
            if (px < ART_PLAQUEW && py < ART_PLAQUEH) continue;
            const int x = ART_PLAQUEX + px;
            const int y = ART_PLAQUEY + py;
            ART_PUT(x, y, ART_SCALE(ART_GET(x, y), 130));
        }
    }
    for (int py = 0; py < ART_PLAQUEH; ++py) {
        for (int px = 0; px < ART_PLAQUEW; ++px) {
            const int x = ART_PLAQUEX + px;
            const int y = ART_PLAQUEY + py;
            const int rim =
                ART_MIN(ART_MIN(px, py), ART_MIN(ART_PLAQUEW - 1 - px, ART_PLAQUEH - 1 - py));
            ART_RGB c;
            if (rim == 0) {
                c = ART_SCALE(face, 90);
            } else if (ART_INK(letter, px, py)) {
                // The letter stands out: lit top-left edge, shaded bottom-right edge.
                c = ink;
                if (!ART_INK(letter, px - 1, py) || !ART_INK(letter, px, py - 1))
                    c = ART_SHADE(c, 28);
                else if (!ART_INK(letter, px + 1, py) || !ART_INK(letter, px, py + 1))
                    c = ART_SHADE(c, -28);
                c = ART_SHADE(c, ART_GRAIN(x, y, seed + 41, 3));
            } else {
                c = ART_SHADE(face, (ART_PLAQUEH / 2 - py) / 2 + ART_GRAIN(x, y, seed + 43, 4));
                c = ART_SHADE(c, (ART_NOISE(x, y, 8, 8, seed + 47) - 128) / 14);
                if (ART_INK(letter, px - 2, py - 2) || ART_INK(letter, px - 1, py - 1))
                    c = ART_SCALE(c, 150);
                c = ART_SHADE(
                    c, ART_BEVEL(px - 1, py - 1, ART_PLAQUEW - 2, ART_PLAQUEH - 2, 3, 50, 50));
            }
            ART_PUT(x, y, c);
        }
    }
    const ART_RGB screw = ART_MIX(face, ART_HEX(0xA0A0A0), 128);
    ART_STUD(ART_PLAQUEX + 5, ART_PLAQUEY + 5, 1, screw);
    ART_STUD(ART_PLAQUEX + ART_PLAQUEW - 6, ART_PLAQUEY + 5, 1, screw);
    ART_STUD(ART_PLAQUEX + 5, ART_PLAQUEY + ART_PLAQUEH - 6, 1, screw);
    ART_STUD(ART_PLAQUEX + ART_PLAQUEW - 6, ART_PLAQUEY + ART_PLAQUEH - 6, 1, screw);
}

// ---------------------------------------------------------------------------------------------
// Painting a letter and writing it out
// ---------------------------------------------------------------------------------------------

void ART_PAINT(const ART_STYLE& s) {
    const uint32_t seed = static_cast<uint32_t>(s.LETTER) * 1000u;
    switch (s.FAMILY) {
    case ART_STONES:
        ART_PAINT_STONES(s, seed);
        break;
    case ART_BRICKS:
        ART_PAINT_BRICKS(s, seed);
        break;
    case ART_PLANKS:
        ART_PAINT_PLANKS(s, seed);
        break;
    case ART_PLATES:
        ART_PAINT_PLATES(s, seed);
        break;
    case ART_TILES:
        ART_PAINT_TILES(s, seed);
        break;
    case ART_MARBLE:
        ART_PAINT_MARBLE(s, seed);
        break;
    case ART_GRATE:
        ART_PAINT_GRATE(s, seed);
        break;
    case ART_PANEL:
        ART_PAINT_PANEL(s, seed);
        break;
    case ART_COBBLES:
        ART_PAINT_COBBLES(s, seed);
        break;
    case ART_TREAD:
        ART_PAINT_TREAD(s, seed);
        break;
    case ART_HEDGE:
        ART_PAINT_HEDGE(s, seed);
        break;
    case ART_MOSAIC:
        ART_PAINT_MOSAIC(s, seed);
        break;
    case ART_CONCRETE:
        ART_PAINT_CONCRETE(s, seed);
        break;
    case ART_CIRCUIT:
        ART_PAINT_CIRCUIT(s, seed);
        break;
    case ART_CORRUGATED:
        ART_PAINT_CORRUGATED(s, seed);
        break;
    case ART_STRATA:
        ART_PAINT_STRATA(s, seed);
        break;
    case ART_PARQUET:
        ART_PAINT_PARQUET(s, seed);
        break;
    }
    ART_PLAQUE(s, seed);
    // The viewer shows a missing texture in pure magenta; never paint that colour.
    for (auto& column : ART_PIX) {
        for (ART_RGB& p : column) {
            if (p.R == 255 && p.G == 0 && p.B == 255) p.G = 1;
        }
    }
}

void ART_LE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The canvas as a 24-bit BMP: file header, 40-byte info header, rows bottom-up in blue,
// green, red order, each padded to a multiple of 4 bytes.
std::vector<uint8_t> ART_BMP() {
    const uint32_t rowBytes = (ART_SIZE * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = rowBytes * ART_SIZE;
    const uint32_t offset = 14 + 40;
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    ART_LE(out, offset + imageBytes, 4); // file size
    ART_LE(out, 0, 4);                   // reserved
    ART_LE(out, offset, 4);              // pixel data offset
    ART_LE(out, 40, 4);                  // info header size
    ART_LE(out, ART_SIZE, 4);            // width
    ART_LE(out, ART_SIZE, 4);            // height, positive: bottom-up
    ART_LE(out, 1, 2);                   // planes
    ART_LE(out, 24, 2);                  // bits per pixel
    ART_LE(out, 0, 4);                   // no compression
    ART_LE(out, imageBytes, 4);
    ART_LE(out, 2835, 4); // 72 dpi, horizontally
    ART_LE(out, 2835, 4); // and vertically
    ART_LE(out, 0, 4);    // colours used
    ART_LE(out, 0, 4);    // important colours
    for (int y = ART_SIZE - 1; y >= 0; --y) {
        for (int x = 0; x < ART_SIZE; ++x) {
            out.push_back(static_cast<uint8_t>(ART_PIX[x][y].B));
            out.push_back(static_cast<uint8_t>(ART_PIX[x][y].G));
            out.push_back(static_cast<uint8_t>(ART_PIX[x][y].R));
        }
        for (uint32_t pad = ART_SIZE * 3; pad < rowBytes; ++pad) out.push_back(0);
    }
    return out;
}

void ART_BE(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t ART_CRC32(const uint8_t* data, size_t n) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void ART_CHUNK(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    ART_BE(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    ART_BE(out, ART_CRC32(out.data() + start, out.size() - start));
}

// The canvas scaled to size x size, as an 8-bit RGB PNG. The image data is a
// zlib stream of stored deflate blocks: no compressor is needed, and the icons stay small
// enough (at most 193 KB, for 256 x 256).
std::vector<uint8_t> ART_PNG(int size) {
    std::vector<uint8_t> rows;
    for (int y = 0; y < size; ++y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < size; ++x) {
            // The mean of the texels the pixel covers (one texel when enlarged).
            const int x0 = x * ART_SIZE / size, x1 = std::max(x0 + 1, (x + 1) * ART_SIZE / size);
            const int y0 = y * ART_SIZE / size, y1 = std::max(y0 + 1, (y + 1) * ART_SIZE / size);
            int r = 0, g = 0, bl = 0;
            for (int tx = x0; tx < x1; ++tx) {
                for (int ty = y0; ty < y1; ++ty) {
                    r += ART_PIX[tx][ty].R;
                    g += ART_PIX[tx][ty].G;
                    bl += ART_PIX[tx][ty].B;
                }
            }
            const int n = (x1 - x0) * (y1 - y0);
            rows.push_back(static_cast<uint8_t>(r / n));
            rows.push_back(static_cast<uint8_t>(g / n));
            rows.push_back(static_cast<uint8_t>(bl / n));
        }
    }
    std::vector<uint8_t> zlib = {0x78, 0x01};
    for (size_t at = 0; at < rows.size() || at == 0; at += 65535) {
        const size_t n = std::min<size_t>(65535, rows.size() - at);
        zlib.push_back(at + n == rows.size() ? 1 : 0); // last block or not; stored
        ART_LE(zlib, static_cast<uint32_t>(n), 2);
        ART_LE(zlib, static_cast<uint32_t>(~n & 0xFFFF), 2);
        zlib.insert(zlib.end(), rows.begin() + static_cast<long>(at),
                    rows.begin() + static_cast<long>(at + n));
    }
    uint32_t a = 1, b = 0; // Adler-32
    for (uint8_t byte : rows) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    ART_BE(zlib, b << 16 | a);
    std::vector<uint8_t> header;
    ART_BE(header, static_cast<uint32_t>(size));
    ART_BE(header, static_cast<uint32_t>(size));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8 bits, RGB, deflate, no filter, no interlace
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ART_CHUNK(out, "IHDR", header);
    ART_CHUNK(out, "IDAT", zlib);
    ART_CHUNK(out, "IEND", {});
    return out;
}

bool ART_WRITE(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv) {
    // The icon: the wall marked G, for gridcaster, at one of the desktop's sizes.
    if (argc == 4 && std::string(argv[1]) == "--icon") {
        const int size = std::atoi(argv[2]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "make_textures: the icon size must be 16 ... 1024, not %s\n",
                         argv[2]);
            return 2;
        }
        ART_PAINT(ART_LETTERS['G' - 'A']);
        if (!ART_WRITE(argv[3], ART_PNG(size))) {
            std::fprintf(stderr, "make_textures: cannot write %s\n", argv[3]);
            return 1;
        }
        return 0;
    }
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_textures <output directory>\n"
                             "       make_textures --icon <size> <output.png>\n");
        return 2;
    }
    const std::string dir = argv[1];
    for (const ART_STYLE& style : ART_LETTERS) {
        ART_PAINT(style);
        const std::string path = dir + "/w" + style.LETTER + ".bmp";
        if (!ART_WRITE(path, ART_BMP())) {
            std::fprintf(stderr, "make_textures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
