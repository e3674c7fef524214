// The problem file through one descriptor: opened with O_NONBLOCK, refused unless fstat says it is a
// regular file, read with pread() in fixed pieces side by side, and compared with a second fstat once
// it is read whole (a piece cut short, or a byte beyond its size, shows a file that changed too), so
// that a file rewritten meanwhile is not parsed. It is never mapped: a mapped file that another
// process cuts short would end the host with SIGBUS.

#include "interface/files/problem_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tbb/task_arena.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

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

// The file is read in pieces of this size side by side (a single thread faulting in the pages of a
// large buffer, as one read() does, is slower than parsing them), a group of pieces a thread between
// two polls of the limits: a few milliseconds' worth.
constexpr std::size_t kPieceBytes = std::size_t{4} << 20;
constexpr std::size_t kPiecesPerThread = 2;

// Reads the bytes [from, to) of the file into `at` + from, polling `limits` between groups of pieces.
// The bytes read (fewer when the file ended first), or -1 with errno set.
long long ReadRange(int fd, char* at, std::size_t from, std::size_t to, SolveLimits& limits) {
    const FixedChunks pieces{to - from, kPieceBytes};
    std::vector<long long> got(pieces.chunks(), 0);
    std::vector<int> errors(pieces.chunks(), 0);
    const std::size_t group =
        kPiecesPerThread * static_cast<std::size_t>(std::max(1, tbb::this_task_arena::max_concurrency()));
    for (std::size_t first = 0; first < pieces.chunks(); first += group) {
        limits.Poll();
        const std::size_t last = std::min(pieces.chunks(), first + group);
        ForEachIndex(last - first, last - first > 1, [&](std::size_t i) {
            const std::size_t piece = first + i;
            const std::size_t begin = from + pieces.begin(piece);
            const std::size_t end = from + pieces.end(piece);
            std::size_t done = 0;
            while (begin + done < end) {
                const ssize_t read = pread(fd, at + begin + done, end - begin - done, static_cast<off_t>(begin + done));
                if (read == 0) break;
                if (read < 0) {
                    if (errno == EINTR) continue;
                    errors[piece] = errno;
                    break;
                }
                done += static_cast<std::size_t>(read);
            }
            got[piece] = static_cast<long long>(done);
        });
    }
    long long total = 0;
    for (std::size_t piece = 0; piece < pieces.chunks(); ++piece) {
        if (errors[piece] != 0) {
            errno = errors[piece];
            return -1;
        }
        total += got[piece];
    }
    return total;
}

}  // namespace

ProblemText::ProblemText(ReadStop& stop) : stop_(stop) {
    fd_ = open(stop.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) {
        Fail(ReadEnd::kCannotOpen, errno);
        return;
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        Fail(ReadEnd::kUnreadable, errno);
    } else if (S_ISDIR(status.st_mode)) {
        Fail(ReadEnd::kFolder, 0);
    } else if (!S_ISREG(status.st_mode)) {
        stop_.text = KindOfSpecialFile(status.st_mode);
        Fail(ReadEnd::kNotRegularFile, 0);
    } else {
        size_ = static_cast<std::size_t>(status.st_size);
        opened_ = status;
    }
}

ProblemText::~ProblemText() {
    if (fd_ >= 0) close(fd_);
}

bool ProblemText::Fail(ReadEnd end, int error) {
    stop_.end = end;
    stop_.open_error = error;
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    return false;
}

bool ProblemText::ReadUpTo(std::size_t count, SolveLimits& limits) {
    if (fd_ < 0) return false;
    limits.Claim(count - read_, "the problem file's text");
    std::unique_ptr<char[]> bytes(new char[count]);
    if (read_ > 0) std::memcpy(bytes.get(), bytes_.get(), read_);
    bytes_ = std::move(bytes);
    const long long got = ReadRange(fd_, bytes_.get(), read_, count, limits);
    if (got < 0) return Fail(ReadEnd::kUnreadable, errno);
    // A piece cut short: the file is shorter than it was.
    if (read_ + static_cast<std::size_t>(got) != count) return Fail(ReadEnd::kChanged, 0);
    read_ = count;
    if (count < size_) return true;
    // Read whole: one more byte would show that the file grew, and its status that it changed.
    char beyond = 0;
    const ssize_t more = pread(fd_, &beyond, 1, static_cast<off_t>(size_));
    if (more < 0) return Fail(ReadEnd::kUnreadable, errno);
    struct stat after {};
    if (fstat(fd_, &after) != 0) return Fail(ReadEnd::kUnreadable, errno);
    if (more != 0 || !Unchanged(opened_, after)) return Fail(ReadEnd::kChanged, 0);
    whole_ = true;
    return true;
}

bool ProblemText::ReadHead(std::size_t count, SolveLimits& limits) { return ReadUpTo(std::min(count, size_), limits); }

bool ProblemText::ReadRest(SolveLimits& limits) {
    if (whole_) return true;
    return ReadUpTo(size_, limits);
}

}  // namespace kelvani
