#include "cli/OpenStreams.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

void Record(int fd, std::vector<OpenStream>& found) {
    const int flags = fcntl(fd, F_GETFL);
    struct stat st {};
    if (flags < 0 || fstat(fd, &st) != 0) return;
    OpenStream stream;
    stream.number = fd;
    stream.identity = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), true};
    stream.writable = (flags & O_ACCMODE) == O_WRONLY || (flags & O_ACCMODE) == O_RDWR;
    stream.stream = !S_ISREG(st.st_mode);
    found.push_back(stream);
}

}  // namespace

std::vector<OpenStream> InheritedStreams() {
    std::vector<OpenStream> found;
    // /proc lists exactly the open ones, however high their numbers; the
    // listing's own descriptor is the one thing in it that was not inherited.
    if (DIR* listing = opendir("/proc/self/fd")) {
        const int own = dirfd(listing);
        while (const dirent* entry = readdir(listing)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end == entry->d_name || *end != '\0' || fd == own) continue;
            Record(static_cast<int>(fd), found);
        }
        closedir(listing);
        std::sort(found.begin(), found.end(),
                  [](const OpenStream& a, const OpenStream& b) { return a.number < b.number; });
        return found;
    }
    // Without /proc, every number up to the limit is asked; a limit in the
    // millions is cut at a number no shell or parent reaches in practice.
    rlimit limit{};
    rlim_t highest = 1024;
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        highest = std::min<rlim_t>(limit.rlim_cur, 65536);
    for (int fd = 0; fd < static_cast<int>(highest); ++fd) Record(fd, found);
    return found;
}

bool NameLeadsTo(const std::filesystem::path& name, const OpenStream& stream) noexcept {
    return IdentityOfName(name).IsSameFileAs(stream.identity);
}
