// The problem file read whole through one descriptor: opened with O_NONBLOCK, refused unless fstat
// says it is a regular file, and compared with a second fstat after reading so that a file rewritten
// meanwhile is not parsed.

#include "interface/problem_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "engine/walk/engine_memory.h"

namespace kelvani {
namespace {

using ReadEnd = InputAg::ReadEnd;

// Closes the descriptor when reading ends, however it ends.
class OpenFile {
public:
    explicit OpenFile(int fd) : fd_(fd) {}
    ~OpenFile() {
        if (fd_ >= 0) close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

const char* KindOfSpecialFile(mode_t mode) {
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

bool SameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// Whether the file still is what it was when reading began.
bool Unchanged(const struct stat& before, const struct stat& after) {
    return before.st_dev == after.st_dev && before.st_ino == after.st_ino && before.st_size == after.st_size &&
           SameTime(before.st_mtim, after.st_mtim) && SameTime(before.st_ctim, after.st_ctim);
}

// Reads up to `count` bytes into `at`; the number read (fewer at the end of the file), or -1.
long long ReadFully(int fd, char* at, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = read(fd, at + done, count - done);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
}

std::nullopt_t Stop(InputAg::ReadStop& stop, ReadEnd end, int error = 0) {
    stop.end = end;
    stop.open_error = error;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> ReadProblemText(InputAg::ReadStop& stop, SolveLimits& limits) {
    const OpenFile file(open(stop.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.fd() < 0) return Stop(stop, ReadEnd::kCannotOpen, errno);
    struct stat before {};
    if (fstat(file.fd(), &before) != 0) return Stop(stop, ReadEnd::kUnreadable, errno);
    if (S_ISDIR(before.st_mode)) return Stop(stop, ReadEnd::kFolder);
    if (!S_ISREG(before.st_mode)) {
        stop.text = KindOfSpecialFile(before.st_mode);
        return Stop(stop, ReadEnd::kNotRegularFile);
    }

    // The size the file had when it was opened, and one byte more to see that it has not grown.
    const auto size = static_cast<std::size_t>(before.st_size);
    limits.Claim(BytesOf(size, 2), "the problem file's text");
    std::string text(size + 1, '\0');
    const long long got = ReadFully(file.fd(), text.data(), text.size());
    if (got < 0) return Stop(stop, ReadEnd::kUnreadable, errno);
    struct stat after {};
    if (fstat(file.fd(), &after) != 0) return Stop(stop, ReadEnd::kUnreadable, errno);
    if (static_cast<std::size_t>(got) != size || !Unchanged(before, after)) return Stop(stop, ReadEnd::kChanged);
    text.resize(size);
    return text;
}

}  // namespace kelvani
