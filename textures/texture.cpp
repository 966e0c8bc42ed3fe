// Wall texture loading: the open test, the build's decoder (textures/texture_sdl.cpp or
// textures/texture_web.cpp), the magenta stand-in and the report line.
#include "textures/texture.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void TEX_PLAINLINE(std::FILE* stream, const char* line) {
    std::fputs(line, stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

void TEX_PLAINREPORT(const char* line) {
    TEX_PLAINLINE(stdout, line);
}

void TEX_PLAINERROR(const char* line) {
    TEX_PLAINLINE(stderr, line);
}

bool TEX_NEVERSTOPPED() {
    return false;
}

uint32_t TEX_ASLOADED(uint32_t rgb) {
    return rgb;
}

} // namespace

TEX_SINK TEX_OUT = {TEX_PLAINREPORT, TEX_PLAINERROR, TEX_NEVERSTOPPED, TEX_ASLOADED};

void TEX_SETSINK(const TEX_SINK& sink) {
    TEX_OUT = sink;
}

int EXISTFILE(const char* path, std::string& why) {
    why.clear();
    struct stat info {};
    if (lstat(path, &info) != 0) {
        // No such name (or no texture folder at all): absent, silently.
        if (errno == ENOENT || errno == ENOTDIR) return -1;
        why = std::strerror(errno);
        return -1;
    }
    const bool link = S_ISLNK(info.st_mode);
    if (stat(path, &info) != 0) {
        why = std::strerror(errno);
        if (link && errno == ENOENT) why += " (a link to a missing file)";
        return -1;
    }
    // Devices and named pipes are never opened: opening one may block or have effects.
    if (!S_ISREG(info.st_mode)) {
        why = "not a regular file";
        return -1;
    }
    // Non-blocking, so that a named pipe put in the file's place since is not waited on.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = "not a regular file";
        return -1;
    }
    return fd;
}

void TEX_ABSENT(TTEXTURE& t) {
    std::memset(&t, 0, sizeof t);
    t.W = 1;
    t.H = 1;
    t.PIX[0][0] = TEX_MISSING;
}

std::string TEX_PATH(const std::string& folder, const char* name) {
    return folder + "/" + name + ".bmp";
}

void LOADWALL(const char* name, TTEXTURE& t, const std::string& folder, bool* opened,
              std::string* why) {
    std::string path = TEX_PATH(folder, name);
    std::string reason;
    const int fd = EXISTFILE(path.c_str(), reason);
    if (opened != nullptr) *opened = fd >= 0;
    if (why != nullptr) *why = reason;
    if (fd < 0) {
        if (!reason.empty()) TEX_OUT.error(("cannot open " + path + ": " + reason).c_str());
        TEX_ABSENT(t);
        return;
    }
    // The file is opened once: the decoder reads it through the descriptor just opened.
    TEX_FIGURES figures{};
    if (const char* failure = TEX_READ(fd, t, figures)) {
        // A quit during the decoding ends the loading without a word: nothing is wrong.
        if (!TEX_OUT.stopped()) TEX_OUT.error(("cannot decode " + path + ": " + failure).c_str());
        TEX_ABSENT(t);
        return;
    }
    std::string report = path + " " + std::to_string(figures.PITCH) + " div " +
                         std::to_string(figures.BPP) + "=" + std::to_string(figures.W);
    TEX_OUT.report(report.c_str());
}
