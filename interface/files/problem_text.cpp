// The problem file through one descriptor: opened with O_NONBLOCK, refused unless fstat says it is a
// regular file, and compared with a second fstat once it is read whole, so that a file rewritten
// meanwhile is not parsed. It is read with read(), never mapped: a mapped file that another process
// cuts short would end the host with SIGBUS.

#include "interface/files/problem_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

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

// Bytes read between two polls of the limits: a few milliseconds' worth.
constexpr std::size_t kPieceBytes = std::size_t{8} << 20;

// Reads up to `count` bytes into `at`, polling `limits` between pieces; the number read (fewer at the
// end of the file), or -1.
long long ReadFully(int fd, char* at, std::size_t count, SolveLimits& limits) {
    std::size_t done = 0;
    while (done < count) {
        limits.Poll();
        const ssize_t got = read(fd, at + done, std::min(count - done, kPieceBytes));
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        done += static_cast<std::size_t>(got);
    }
    return static_cast<long long>(done);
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
    // Read to the end, one byte more than the file had shows that it grew.
    const bool to_end = count >= size_;
    const std::size_t wanted = to_end ? size_ + 1 : count;
    limits.Claim(wanted - read_, "the problem file's text");
    std::unique_ptr<char[]> bytes(new char[wanted]);
    if (read_ > 0) std::memcpy(bytes.get(), bytes_.get(), read_);
    bytes_ = std::move(bytes);
    const long long got = ReadFully(fd_, bytes_.get() + read_, wanted - read_, limits);
    if (got < 0) return Fail(ReadEnd::kUnreadable, errno);
    read_ += static_cast<std::size_t>(got);
    if (!to_end) return read_ == count || Fail(ReadEnd::kChanged, 0);
    struct stat after {};
    if (fstat(fd_, &after) != 0) return Fail(ReadEnd::kUnreadable, errno);
    if (read_ != size_ || !Unchanged(opened_, after)) return Fail(ReadEnd::kChanged, 0);
    whole_ = true;
    return true;
}

bool ProblemText::ReadHead(std::size_t count, SolveLimits& limits) { return ReadUpTo(std::min(count, size_), limits); }

bool ProblemText::ReadRest(SolveLimits& limits) {
    if (whole_) return true;
    return ReadUpTo(size_, limits);
}

}  // namespace kelvani
