// The output file through one descriptor: open with O_NOFOLLOW and O_NONBLOCK (ELOOP names a link in
// the file's place, ENXIO a FIFO without a reader), fstat to refuse anything but a regular file, write
// until every byte is taken (a short write is retried, so the next one reports the full device or the
// file-size limit), cut to the bytes written, and close, whose failure counts too. The old contents
// are written over rather than truncated first: dropping a large file's cached pages at the open and
// allocating them again costs as much as writing it. Cut to what was written, the file never keeps a
// tail of its old contents, also when writing fails.

#include "interface/files/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kelvani {

OutputFile::OutputFile(const char* name, std::string what) : what_(std::move(what)) {
    fd_ = open(name, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd_ < 0) {
        error_ = errno;
        link_ = error_ == ELOOP;
        not_regular_ = error_ == ENXIO;
        return;
    }
    struct stat status {};
    if (fstat(fd_, &status) != 0) {
        error_ = errno;
    } else if (!S_ISREG(status.st_mode)) {
        not_regular_ = true;
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) close(fd_);
}

void OutputFile::Write(const char* bytes, std::size_t size) {
    while (size > 0 && fd_ >= 0 && error_ == 0 && !not_regular_) {
        const ssize_t written = write(fd_, bytes, size);
        if (written < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        written_ += static_cast<std::size_t>(written);
    }
}

std::optional<std::string> OutputFile::Close() {
    if (fd_ >= 0) {
        if (!not_regular_ && ftruncate(fd_, static_cast<off_t>(written_)) != 0 && error_ == 0) error_ = errno;
        if (close(fd_) != 0 && error_ == 0) error_ = errno;
        fd_ = -1;
    }
    const std::string cannot = "cannot write " + what_;
    if (link_) return cannot + " into the current folder: a symbolic link stands in its place, and it is not followed";
    if (not_regular_) return cannot + " into the current folder: something other than a regular file stands in its place";
    if (error_ == 0) return std::nullopt;
    return cannot + " completely into the current folder: " + std::strerror(error_);
}

}  // namespace kelvani
