// Opening a problem file without waiting (O_NONBLOCK), then reading it only when fstat says it is a
// regular file.

#include "host/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "kelvani/legacy/error.h"

namespace kelvani::host {

// Hands out an open descriptor that the caller must close, and builds the whole-file read on top
// of it. The type is checked on the descriptor, not the path, so the file tested is the one read;
// a directory also opens read-only and is refused there.
int OpenRegularFile(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return -1;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "not a regular file";
        close(fd);
        return -1;
    }
    return fd;
}

std::string ReadRegularFile(const std::string& path) {
    std::string why;
    const int fd = OpenRegularFile(path, why);
    if (fd < 0) throw Error("cannot read '" + path + "': " + why);
    std::string text;
    char block[1 << 16];
    for (;;) {
        const ssize_t got = read(fd, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            // A signal interrupted the read before any data arrived, so it is simply tried again.
            if (errno == EINTR) continue;
            // close may overwrite errno, so the cause is saved first.
            const int error = errno;
            close(fd);
            throw Error("cannot read '" + path + "': " + std::strerror(error));
        }
        text.append(block, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

}  // namespace kelvani::host
