// The copy through descriptors: standard input waited on with poll() for the time that is left, read a
// block at a time, each block written through (a short write retried, so that a full device or a file
// size limit shows), the copy closed with its error checked; on any failure the copy is unlinked.

#include "host/standard_input_copy.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

namespace kelvani::host {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

// "65536 bytes", "1 GiB"
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kGibibyte = std::size_t{1} << 30;
    if (bytes % kGibibyte == 0) return std::to_string(bytes / kGibibyte) + " GiB";
    return std::to_string(bytes) + " bytes";
}

// The copy's descriptor, closed and its file removed unless the copy is kept.
class CopyFile {
public:
    explicit CopyFile(const std::filesystem::path& path) : path_(path) {
        fd_ = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd_ < 0) Fail(std::string("cannot copy standard input into '") + path_.string() + "': " + std::strerror(errno));
    }
    ~CopyFile() {
        if (fd_ >= 0) close(fd_);
        if (!kept_) unlink(path_.c_str());
    }
    CopyFile(const CopyFile&) = delete;
    CopyFile& operator=(const CopyFile&) = delete;

    void Write(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t written = write(fd_, bytes, size);
            if (written < 0) {
                if (errno == EINTR) continue;
                Fail(std::string("cannot copy standard input into '") + path_.string() + "': " + std::strerror(errno));
            }
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
    }

    void Keep() {
        const int fd = fd_;
        fd_ = -1;
        if (close(fd) != 0) {
            Fail(std::string("cannot copy standard input into '") + path_.string() + "': " + std::strerror(errno));
        }
        kept_ = true;
    }

    [[noreturn]] static void Fail(const std::string& message) { throw Error(message); }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    bool kept_ = false;
};

// Waits until standard input can be read, at most until `deadline` when there is one; false when the
// time ran out first.
bool WaitForInput(bool timed, Clock::time_point deadline) {
    if (!timed) return true;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd input{STDIN_FILENO, POLLIN, 0};
        const int ready = poll(&input, 1, static_cast<int>(std::min<long long>(left, 1000)));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the read says what is wrong
    }
}

}  // namespace

void CopyStandardInput(const std::filesystem::path& path, const CopyBounds& bounds) {
    const bool timed = bounds.seconds > 0.0;
    const Clock::time_point deadline =
        timed ? Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(bounds.seconds))
              : Clock::time_point::max();
    CopyFile copy(path);
    char block[kBlockBytes];
    std::size_t copied = 0;
    while (true) {
        if (!WaitForInput(timed, deadline) || (timed && Clock::now() >= deadline)) {
            char seconds[32];
            std::snprintf(seconds, sizeof seconds, "%.6g", bounds.seconds);
            throw StandardInputTimedOut(std::string("time limit reached: standard input did not end within ") + seconds +
                                        " s (--time-limit); nothing was solved");
        }
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            CopyFile::Fail(std::string("cannot read standard input: ") + std::strerror(errno));
        }
        if (static_cast<std::size_t>(got) > bounds.bytes - copied) {
            CopyFile::Fail("standard input holds more than " + SizeText(bounds.bytes) +
                           ", the most its copy may take (the memory limit, or 1 GiB without one); give the problem "
                           "as a file, or a larger --memory-limit");
        }
        copied += static_cast<std::size_t>(got);
        copy.Write(block, static_cast<std::size_t>(got));
    }
    copy.Keep();
}

}  // namespace kelvani::host
