// Tests of texture loading and the bank: BMP files written by the test into a temporary
// sprites/ folder, loaded in a child process whose stdout and stderr are collected.
#include "app/console.h"
#include "app/shell.h"
#include "app/signals.h"
#include "tests/child.h"
#include "tests/harness.h"
#include "tests/textures_bmp.h"
#include "textures/bank.h"
#include "textures/folders.h"
#include "textures/texture.h"

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A BITMAPINFOHEADER file, bottom-up unless topDown (a negative height). value(x, y) is
// 0xRRGGBB for 24 bits, the raw 16-bit value for 16 bits and the palette index for 8 bits;
// palette entries are 0xRRGGBB.
std::string BMP(int w, int h, int bits, const std::function<uint32_t(int, int)>& value,
                const std::vector<uint32_t>& palette = {}, bool topDown = false) {
    return BMP_STRING(
        {.W = w, .H = h, .BITS = bits, .TOPDOWN = topDown, .VALUE = value, .PALETTE = palette});
}

// Distinct at every position of the top-left 128 x 128, so a shifted, flipped or
// cropped-elsewhere read shows.
uint32_t COLOUR24(int x, int y) {
    return ((2 * x + 1) & 0xFF) << 16 | ((3 * y + 7) & 0xFF) << 8 | ((x ^ y) & 0xFF);
}

std::string BMP24(int w, int h) {
    return BMP(w, h, 24, COLOUR24);
}

// A 24-bit header with no pixel data after it, with the compression as given.
std::string BMP_HEADER(int32_t w, int32_t h, uint8_t compression) {
    std::string file = BMP_STRING({.W = w, .H = h, .HEADERONLY = true});
    file[30] = static_cast<char>(compression);
    return file;
}

std::string READ_ALL(int fd) {
    std::string text;
    char buf[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) text.append(buf, n);
    return text;
}

class TextureFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root = TEST_TEMPDIR("textures");
        ASSERT_FALSE(root.empty());
        fs::create_directory(root / "work");
        fs::create_directory(SPRITES());
        // An unprivileged child must be able to reach the files.
        for (const fs::path& p : {root, root / "work", SPRITES()}) chmod(p.c_str(), 0755);
    }

    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    fs::path SPRITES() const { return root / "work" / "sprites"; }

    void WRITE(const char* name, const std::string& bytes) { WRITE_AT(SPRITES() / name, bytes); }

    void WRITE_AT(const fs::path& p, const std::string& bytes) {
        chmod(p.c_str(), 0644);
        int fd = open(p.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    // Runs body in a child process in the working directory work/, with its standard output
    // and error collected, then copies the child's bytes [blob, blob + size) back here. As
    // root, unprivileged drops to the nobody user first. The alarm only guards against a
    // hang (a decoder stalled by a lying header); nothing here measures time.
    CHILD_RESULT RUN(const std::function<void()>& body, void* blob, size_t size,
                     bool unprivileged = false) {
        const int data =
            open((root / "blob").c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(data, 0);
        const auto child = [&] {
            if (chdir((root / "work").c_str()) != 0) return 90;
            if (unprivileged && geteuid() == 0) {
                if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0)
                    return 91;
            }
            alarm(30);
            // The viewer's own words: report lines and diagnostics on its console.
            TEX_SETSINK(SYS_TEXSINK);
            body();
            const char* p = static_cast<const char*>(blob);
            for (size_t done = 0; done < size;) {
                ssize_t n = write(data, p + done, size - done);
                if (n <= 0) return 93;
                done += static_cast<size_t>(n);
            }
            return 0;
        };
        CHILD_RESULT got = CHILD_RUN(child, CHILD_PIPE, CHILD_PIPE);
        EXPECT_EQ(CHILD_DESCRIBE(got.status), "exit 0") << "the child did not finish normally";
        const std::string bytes = READ_ALL(data);
        close(data);
        EXPECT_EQ(bytes.size(), size);
        if (bytes.size() == size) std::memcpy(blob, bytes.data(), size);
        return got;
    }

    CHILD_RESULT LOAD(const char* name, TTEXTURE& t, bool unprivileged = false) {
        return RUN([&] { LOADWALL(name, t); }, &t, sizeof t, unprivileged);
    }

    fs::path root;
};

void EXPECT_ABSENT(const TTEXTURE& t) {
    EXPECT_EQ(t.W, 1);
    EXPECT_EQ(t.H, 1);
    EXPECT_EQ(t.PIX[0][0], 0x00FF00FFu);
}

size_t LINES(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

TEST_F(TextureFiles, LoadsCompleteFilesInTheirTrueColours) {
    // 8-bit palettised: the palette's colours, never the indices.
    std::vector<uint32_t> palette(256);
    for (uint32_t i = 0; i < 256; ++i) palette[i] = i << 16 | (255 - i) << 8 | i / 2;
    auto index = [](int x, int y) { return static_cast<uint32_t>((x + 3 * y) & 0xFF); };
    // 16-bit 5-5-5: each channel in the top bits of its byte, never the packed value (how
    // the low 3 bits are filled is the library's choice).
    auto raw555 = [](int x, int y) {
        return static_cast<uint32_t>((x & 31) << 10 | (y & 31) << 5 | ((x + 2 * y) & 31));
    };
    // 32-bit 10-10-10-2: each channel's top 8 bits.
    auto raw1010102 = [](int x, int y) {
        return static_cast<uint32_t>(0xC0000000u | (x * 67 % 1024) << 20 | (y * 131 % 1024) << 10 |
                                     ((x * 7 + y * 29) % 1024));
    };

    struct CASE {
        const char* label;
        std::string file;
        bool readOnly;
        int w, h;
        const char* report;
        std::function<uint32_t(int, int)> colour;
        uint32_t compared = 0xFFFFFF; // the bits of each channel that must match
    };
    const CASE cases[] = {
        {"64 x 64", BMP24(64, 64), false, 64, 64, "sprites/wA.bmp 192 div 3=64", COLOUR24},
        {"101 x 50", BMP24(101, 50), false, 101, 50, "sprites/wA.bmp 304 div 3=101", COLOUR24},
        {"128 x 128", BMP24(128, 128), false, 128, 128, "sprites/wA.bmp 384 div 3=128", COLOUR24},
        {"200 x 300, cropped", BMP24(200, 300), false, 128, 128, "sprites/wA.bmp 600 div 3=200",
         COLOUR24},
        {"top-down", BMP(64, 64, 24, COLOUR24, {}, true), false, 64, 64,
         "sprites/wA.bmp 192 div 3=64", COLOUR24},
        {"read-only", BMP24(64, 64), true, 64, 64, "sprites/wA.bmp 192 div 3=64", COLOUR24},
        {"8-bit palettised", BMP(40, 30, 8, index, palette), false, 40, 30,
         "sprites/wA.bmp 40 div 1=40", [&](int x, int y) { return palette[index(x, y)]; }},
        {"16-bit", BMP(33, 20, 16, raw555), false, 33, 20, "sprites/wA.bmp 68 div 2=33",
         [&](int x, int y) {
             uint32_t v = raw555(x, y);
             return (v >> 10 & 31) << 19 | (v >> 5 & 31) << 11 | (v & 31) << 3;
         },
         0xF8F8F8},
        {"32-bit 10-10-10-2",
         BMP_STRING({.W = 16,
                     .H = 8,
                     .BITS = 32,
                     .BITFIELDS = true,
                     .VALUE = raw1010102,
                     .HEADER = 56,
                     .MASKS = {0x3FF00000, 0x000FFC00, 0x000003FF, 0xC0000000}}),
         false, 16, 8, "sprites/wA.bmp 64 div 4=16",
         [&](int x, int y) {
             uint32_t v = raw1010102(x, y);
             return (v >> 22 & 0xFF) << 16 | (v >> 12 & 0xFF) << 8 | (v >> 2 & 0xFF);
         }},
        // A layout SDL has no pixel format for, decoded by our own decoder: its figures are
        // those of the image as it decodes it, each 4-bit channel widened to 8 bits.
        {"16-bit 4-4-4",
         BMP_STRING({.W = 16,
                     .H = 16,
                     .BITS = 16,
                     .BITFIELDS = true,
                     .VALUE = raw555,
                     .MASKS = {0x0F00, 0x00F0, 0x000F}}),
         false, 16, 16, "sprites/wA.bmp 32 div 2=16",
         [&](int x, int y) {
             uint32_t v = raw555(x, y);
             return (v >> 8 & 15) * 17 << 16 | (v >> 4 & 15) * 17 << 8 | (v & 15) * 17;
         }},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        WRITE("wA.bmp", c.file);
        if (c.readOnly) chmod((SPRITES() / "wA.bmp").c_str(), 0444);
        auto t = std::make_unique<TTEXTURE>();
        CHILD_RESULT got = LOAD("wA", *t, c.readOnly);
        EXPECT_EQ(got.out, std::string(c.report) + "\n");
        EXPECT_EQ(got.err, "");
        ASSERT_EQ(t->W, c.w);
        ASSERT_EQ(t->H, c.h);
        for (int x = 0; x < c.w; ++x) {
            for (int y = 0; y < c.h; ++y) {
                ASSERT_EQ(t->PIX[x][y] & c.compared, c.colour(x, y)) << "at " << x << ", " << y;
                ASSERT_EQ(t->PIX[x][y] & 0xFF000000, 0u);
            }
        }
    }
}

TEST_F(TextureFiles, TreatsAnUndecodableFileAsAbsentWithOneErrorLine) {
    const std::string whole = BMP24(64, 64);
    struct CASE {
        const char* label;
        std::string file;
    };
    const CASE cases[] = {
        {"empty", ""},
        {"garbage", "this is not a bitmap, only a line of text\n"},
        {"truncated header", whole.substr(0, 30)},
        {"truncated pixel data", whole.substr(0, whole.size() / 2)},
        // Handed to the decoder, this header would make it reserve about 10 GB first.
        {"60000 x 60000 header", BMP_HEADER(60000, 60000, 0)},
        {"compression the decoder refuses", BMP_HEADER(8, 8, 4) + std::string(64, 'x')},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        WRITE("wA.bmp", c.file);
        auto t = std::make_unique<TTEXTURE>();
        CHILD_RESULT got = LOAD("wA", *t);
        EXPECT_ABSENT(*t);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(LINES(got.err), 1u) << got.err;
        EXPECT_NE(got.err.find("sprites/wA.bmp"), std::string::npos) << got.err;
    }
}

TEST_F(TextureFiles, ANameThatCannotBeOpenedGivesItsReasonAndOnlyAMissingOneIsSilent) {
    const std::string whole = BMP24(8, 8);
    struct CASE {
        const char* label;
        std::function<void(const fs::path&)> make;
        const char* reason; // nullptr: silent
        bool unprivileged = false;
        bool fillDescriptors = false;
    };
    auto file = [&](const fs::path& p) { WRITE(p.filename().c_str(), whole); };
    const CASE cases[] = {
        {"missing", [](const fs::path&) {}, nullptr},
        {"dangling link", [](const fs::path& p) { fs::create_symlink("nowhere.bmp", p); },
         "No such file or directory (a link to a missing file)"},
        {"looping link", [](const fs::path& p) { fs::create_symlink("wA.bmp", p); },
         "Too many levels of symbolic links"},
        {"no read permission",
         [&](const fs::path& p) {
             file(p);
             chmod(p.c_str(), 0200);
         },
         "Permission denied", true},
        {"too many open files", file, "Too many open files", false, true},
        {"directory", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        {"named pipe", [](const fs::path& p) { mkfifo(p.c_str(), 0644); }, "not a regular file"},
        {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); },
         "not a regular file"},
        {"link to a directory", [](const fs::path& p) { fs::create_symlink(".", p); },
         "not a regular file"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        fs::path p = SPRITES() / "wA.bmp";
        fs::remove_all(p);
        c.make(p);
        auto t = std::make_unique<TTEXTURE>();
        const bool fill = c.fillDescriptors;
        CHILD_RESULT got = RUN(
            [&] {
                if (fill) {
                    while (dup(0) >= 0) {
                    }
                }
                LOADWALL("wA", *t);
            },
            t.get(), sizeof *t, c.unprivileged);
        EXPECT_ABSENT(*t);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(got.err,
                  c.reason == nullptr
                      ? ""
                      : std::string("gridcaster: cannot open sprites/wA.bmp: ") + c.reason + "\n");
        fs::remove_all(p);
    }
}

TEST_F(TextureFiles, AnImageLargerThan4096OnASideIsRefusedBeforeDecodingAndOneOf4096Loads) {
    for (auto [w, h] : {std::pair{4097, 1}, std::pair{1, 4097}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        WRITE("wA.bmp", BMP24(w, h));
        auto t = std::make_unique<TTEXTURE>();
        CHILD_RESULT got = LOAD("wA", *t);
        EXPECT_ABSENT(*t);
        EXPECT_EQ(got.out, "");
        EXPECT_NE(got.err.find("sprites/wA.bmp: refused, wider or taller than 4096 pixels"),
                  std::string::npos)
            << got.err;
    }
    // The largest that loads, at both limits at once: 4096 on each side, and at 32 bits
    // exactly the 64 MiB its decoded image may take. Only its top-left 128 x 128 are used.
    WRITE("wA.bmp", BMP(4096, 4096, 32, COLOUR24));
    auto t = std::make_unique<TTEXTURE>();
    CHILD_RESULT got = LOAD("wA", *t);
    EXPECT_EQ(got.out, "sprites/wA.bmp 16384 div 4=4096\n");
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(t->W, 128);
    EXPECT_EQ(t->H, 128);
    EXPECT_EQ(t->PIX[127][127], COLOUR24(127, 127));
    EXPECT_EQ(t->PIX[0][5], COLOUR24(0, 5));
}

namespace {

std::string LETTER_PATH(int letter) {
    return std::string("sprites/w") + static_cast<char>('A' + letter) + ".bmp";
}

uint32_t LETTER_COLOUR(int letter, int x, int y) {
    return static_cast<uint32_t>(letter * 9 + 10) << 16 | static_cast<uint32_t>(x * 50 + 1) << 8 |
           static_cast<uint32_t>(y * 70 + 3);
}

} // namespace

TEST_F(TextureFiles, BankLoadsAllTwentySixInAlphabeticalOrderWithDarkCopies) {
    for (int letter = SPR_LETTERS - 1; letter >= 0; --letter) {
        std::string name = LETTER_PATH(letter).substr(8);
        WRITE(name.c_str(),
              BMP(3, 2, 24, [&](int x, int y) { return LETTER_COLOUR(letter, x, y); }));
    }
    CHILD_RESULT got = RUN(LOADWALLS, SPR_WT, sizeof SPR_WT);
    std::string want;
    for (int letter = 0; letter < SPR_LETTERS; ++letter)
        want += LETTER_PATH(letter) + " 12 div 3=3\n";
    EXPECT_EQ(got.out, want);
    EXPECT_EQ(got.err, "");
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        SCOPED_TRACE(LETTER_PATH(letter));
        for (int shade = 0; shade < 2; ++shade) {
            ASSERT_EQ(SPR_WT[shade][letter].W, 3);
            ASSERT_EQ(SPR_WT[shade][letter].H, 2);
        }
        for (int x = 0; x < 3; ++x) {
            for (int y = 0; y < 2; ++y) {
                uint32_t c = LETTER_COLOUR(letter, x, y);
                EXPECT_EQ(SPR_WT[0][letter].PIX[x][y], c);
                EXPECT_EQ(SPR_WT[1][letter].PIX[x][y], (c >> 1) & 0x7F7F7F);
            }
        }
    }
}

TEST_F(TextureFiles, BankGoesOnPastMissingAndUndecodableFiles) {
    WRITE("wB.bmp", "garbage");
    WRITE("wC.bmp", BMP(3, 2, 24, [](int x, int y) { return LETTER_COLOUR(2, x, y); }));
    CHILD_RESULT got = RUN(LOADWALLS, SPR_WT, sizeof SPR_WT);
    EXPECT_EQ(got.out, "sprites/wC.bmp 12 div 3=3\n");
    EXPECT_EQ(LINES(got.err), 1u) << got.err;
    EXPECT_NE(got.err.find("sprites/wB.bmp"), std::string::npos) << got.err;
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        if (letter == 2) continue;
        SCOPED_TRACE(LETTER_PATH(letter));
        EXPECT_ABSENT(SPR_WT[0][letter]);
        EXPECT_EQ(SPR_WT[1][letter].W, 1);
        EXPECT_EQ(SPR_WT[1][letter].H, 1);
        EXPECT_EQ(SPR_WT[1][letter].PIX[0][0], 0x007F007Fu);
    }
    EXPECT_EQ(SPR_WT[0][2].W, 3);
    EXPECT_EQ(SPR_WT[1][2].PIX[2][1], (LETTER_COLOUR(2, 2, 1) >> 1) & 0x7F7F7F);
}

TEST_F(TextureFiles, BankSaysSoWhenNoTextureFileOpens) {
    for (bool withFolder : {true, false}) {
        SCOPED_TRACE(withFolder ? "empty sprites/" : "no sprites/");
        if (!withFolder) fs::remove_all(SPRITES());
        CHILD_RESULT got = RUN(LOADWALLS, SPR_WT, sizeof SPR_WT);
        EXPECT_EQ(got.out, "");
        EXPECT_EQ(LINES(got.err), 1u) << got.err;
        EXPECT_NE(got.err.find("sprites"), std::string::npos) << got.err;
        EXPECT_NE(got.err.find("working directory"), std::string::npos) << got.err;
        for (int letter = 0; letter < SPR_LETTERS; ++letter) {
            EXPECT_ABSENT(SPR_WT[0][letter]);
            EXPECT_EQ(SPR_WT[1][letter].PIX[0][0], 0x007F007Fu);
        }
    }
    // One file is enough: the last one read, alone, gives its report line and no note.
    fs::create_directory(SPRITES());
    chmod(SPRITES().c_str(), 0755);
    WRITE("wZ.bmp", BMP24(2, 2));
    CHILD_RESULT got = RUN(LOADWALLS, SPR_WT, sizeof SPR_WT);
    EXPECT_EQ(got.out, "sprites/wZ.bmp 8 div 3=2\n");
    EXPECT_EQ(got.err, "");
}

// All 26 files are there, yet none opens: the note gives the reason, not a missing folder.
TEST_F(TextureFiles, BankNamesWhyNoneOfThePresentFilesOpened) {
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        WRITE(LETTER_PATH(letter).substr(8).c_str(), BMP24(2, 2));
    }
    struct {
        const char* label;
        std::function<void()> spoil;
        const char* note;
    } const cases[] = {
        {"sprites/ cannot be searched", [&] { chmod(SPRITES().c_str(), 0644); },
         "gridcaster: no wall textures loaded: sprites/ cannot be read: Permission denied\n"},
        {"no file can be read",
         [&] {
             chmod(SPRITES().c_str(), 0755);
             for (const auto& entry : fs::directory_iterator(SPRITES()))
                 chmod(entry.path().c_str(), 0200);
         },
         "gridcaster: no wall textures loaded: opening sprites/wA.bmp failed: Permission "
         "denied\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.spoil();
        CHILD_RESULT got = RUN(LOADWALLS, SPR_WT, sizeof SPR_WT, true);
        EXPECT_EQ(got.out, "");
        // One line per file, then the note.
        EXPECT_EQ(LINES(got.err), 27u) << got.err;
        EXPECT_EQ(got.err.find("gridcaster: cannot open sprites/wA.bmp: Permission denied\n"), 0u)
            << got.err;
        const size_t at = got.err.size() - std::min(got.err.size(), std::strlen(c.note));
        EXPECT_EQ(got.err.substr(at), c.note) << got.err;
    }
    chmod(SPRITES().c_str(), 0755);
}

// Stand-in for SDL's handler, which turns a termination signal into a quit request.
static void QUIT_REQUESTED(int) {}

TEST_F(TextureFiles, ATerminationSignalEndsTheLoadingAtOnce) {
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        WRITE(LETTER_PATH(letter).substr(8).c_str(), BMP24(2, 2));
    }
    CHILD_RESULT got = RUN(
        [] {
            std::signal(SIGTERM, QUIT_REQUESTED);
            SYS_CATCHSTOPS(CON_RESTORESCREEN);
            raise(SIGTERM);
            LOADWALLS();
        },
        SPR_WT, sizeof SPR_WT);
    EXPECT_EQ(got.out, "");
    EXPECT_EQ(got.err, "");
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        EXPECT_ABSENT(SPR_WT[0][letter]);
        EXPECT_EQ(SPR_WT[1][letter].PIX[0][0], 0x007F007Fu);
    }
}

namespace {

// The 26 file names, each with its report line for a 2 x 2 24-bit file in folder.
std::string REPORTS(const std::string& folder) {
    std::string lines;
    for (int letter = 0; letter < SPR_LETTERS; ++letter)
        lines += folder + LETTER_PATH(letter).substr(7) + " 8 div 3=2\n";
    return lines;
}

} // namespace

// The working directory's sprites is used whenever anything of that name is there; only
// without it does the bank read the data folder, whose report lines give the full path.
TEST_F(TextureFiles, BankReadsItsDataFolderOnlyWhenTheWorkingDirectoryHasNoSprites) {
    const fs::path data = root / "data";
    fs::create_directory(data);
    chmod(data.c_str(), 0755);
    for (int letter = 0; letter < SPR_LETTERS; ++letter) {
        const std::string name = LETTER_PATH(letter).substr(8);
        WRITE(name.c_str(), BMP24(2, 2));
        fs::copy_file(SPRITES() / name, data / name);
    }
    const std::string cwdNote = "gridcaster: no wall textures found: expected sprites/wA.bmp ... "
                                "sprites/wZ.bmp under the working directory\n";
    struct CASE {
        const char* label;
        std::function<void()> make; // the working directory's sprites, from a full folder
        const char* out;            // the folder the report lines name, or nullptr for none
        std::string err;
    };
    const CASE cases[] = {
        {"sprites/ with its files", [] {}, "sprites", ""},
        {"no sprites", [&] { fs::remove_all(SPRITES()); }, data.c_str(), ""},
        {"an empty sprites/",
         [&] {
             fs::remove_all(SPRITES());
             fs::create_directory(SPRITES());
         },
         nullptr, cwdNote},
        // The one note, not a line per file for "Not a directory" and a false reason.
        {"sprites a regular file",
         [&] {
             fs::remove_all(SPRITES());
             WRITE_AT(SPRITES(), "not a folder");
         },
         nullptr, cwdNote},
        {"sprites a dangling link",
         [&] {
             fs::remove_all(SPRITES());
             fs::create_symlink("nowhere", SPRITES());
         },
         nullptr, cwdNote},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        c.make();
        CHILD_RESULT got = RUN([&] { SPR_LOADBANK(data.string()); }, SPR_WT, sizeof SPR_WT);
        EXPECT_EQ(got.out, c.out == nullptr ? "" : REPORTS(c.out));
        EXPECT_EQ(got.err, c.err);
        EXPECT_EQ(SPR_WT[0][0].W, c.out == nullptr ? 1 : 2);
    }
}

// Without sprites under the working directory, the note names both folders tried, in each
// of its three cases.
TEST_F(TextureFiles, BankNoteNamesTheDataFolderItTriedToo) {
    fs::remove_all(SPRITES());
    const fs::path data = root / "data";
    const std::string tried = "no sprites/ under the working directory, and ";
    struct CASE {
        const char* label;
        std::function<void()> make;
        std::string note;
    } const cases[] = {
        {"an empty data folder",
         [&] {
             fs::create_directory(data);
             chmod(data.c_str(), 0755);
         },
         "no wall textures found: expected wA.bmp ... wZ.bmp in sprites/ under the working "
         "directory or in " +
             data.string() + "/"},
        {"a data folder that cannot be searched",
         [&] {
             for (int letter = 0; letter < SPR_LETTERS; ++letter)
                 WRITE_AT(data / LETTER_PATH(letter).substr(8), BMP24(2, 2));
             chmod(data.c_str(), 0644);
         },
         "no wall textures loaded: " + tried + data.string() +
             "/ cannot be read: Permission "
             "denied"},
        {"files that cannot be read",
         [&] {
             chmod(data.c_str(), 0755);
             for (const auto& entry : fs::directory_iterator(data))
                 chmod(entry.path().c_str(), 0200);
         },
         "no wall textures loaded: " + tried + "opening " + (data / "wA.bmp").string() +
             " failed: Permission denied"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.label);
        c.make();
        CHILD_RESULT got = RUN([&] { SPR_LOADBANK(data.string()); }, SPR_WT, sizeof SPR_WT, true);
        EXPECT_EQ(got.out, "");
        const std::string last = "gridcaster: " + c.note + "\n";
        const size_t at = got.err.size() - std::min(got.err.size(), last.size());
        EXPECT_EQ(got.err.substr(at), last) << got.err;
    }
    chmod(data.c_str(), 0755);
}

// The build's own executable reads the source tree's textures; an installed one those of
// its prefix, wherever that prefix was moved; any other executable has no data folder.
TEST_F(TextureFiles, DataFolderIsFoundFromTheExecutablesPlace) {
    const fs::path prefix = root / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share/gridcaster/sprites");
    fs::create_directories(root / "bare/bin");
    fs::create_directories(root / "elsewhere");
    const std::string built = fs::canonical(GC_BINARY).string();
    struct CASE {
        std::string exe;
        std::string data;
    } const cases[] = {
        {built, TEST_SOURCEDIR() + "/sprites"},
        {(prefix / "bin/gridcaster").string(), (prefix / "share/gridcaster/sprites").string()},
        // A prefix without textures, a binary outside a bin/ folder: none, and never the
        // source tree's.
        {(root / "bare/bin/gridcaster").string(), ""},
        {(prefix / "gridcaster").string(), ""},
        {(root / "elsewhere/gridcaster").string(), ""},
        {"", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.exe);
        EXPECT_EQ(SPR_DATAFOLDER(c.exe), c.data);
    }
    EXPECT_EQ(fs::path(SPR_SELFPATH()).filename(), "textures_load_test");
}
