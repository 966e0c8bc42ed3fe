// Texture folders: the executable's own path and the data folder beside it, for a viewer
// started outside the folder that holds sprites/.
#include "textures/folders.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

// Set when configuring (CMakeLists.txt): where the build puts the executable, the source
// tree's texture folder, and the install's folders relative to its prefix. The web build
// has none of them, and no data folder.
#if !defined(GC_BUILD_BINARY)
#define GC_BUILD_BINARY ""
#define GC_SOURCE_SPRITES ""
#define GC_INSTALL_BINDIR "bin"
#define GC_INSTALL_DATADIR "share"
#endif

namespace {

// path with its links resolved, or "" if it does not exist.
std::string SPR_REALPATH(const char* path) {
    if (path[0] == '\0') return "";
    char* real = realpath(path, nullptr);
    if (real == nullptr) return "";
    std::string resolved = real;
    std::free(real);
    return resolved;
}

bool SPR_ISFOLDER(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

} // namespace

std::string SPR_SELFPATH() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "";
    return std::string(path, static_cast<size_t>(n));
}

std::string SPR_DATAFOLDER(const std::string& exe) {
    if (exe.empty()) return "";
    // The build's executable is known by its path: a copy of it elsewhere is not it. Both
    // paths are compared with their links resolved, as /proc/self/exe gives them.
    const std::string built = SPR_REALPATH(GC_BUILD_BINARY);
    if (!built.empty() && exe == built) return GC_SOURCE_SPRITES;
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    const std::string folder = exe.substr(0, slash);
    const std::string bin = std::string("/") + GC_INSTALL_BINDIR;
    if (folder.size() < bin.size() ||
        folder.compare(folder.size() - bin.size(), bin.size(), bin) != 0)
        return "";
    const std::string prefix = folder.substr(0, folder.size() - bin.size());
    const std::string data = prefix + "/" + GC_INSTALL_DATADIR + "/gridcaster/sprites";
    return SPR_ISFOLDER(data) ? data : "";
}
