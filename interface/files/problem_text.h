// The problem file's bytes, read without waiting. Only a regular file is read: a FIFO without a
// writer, a terminal or a device would block the call or never end. A file that changes while it is
// read (rewritten in place, cut short, grown) is refused rather than parsed half old and half new; a
// file replaced by a rename is read as it was when opened.
//
// The head of the file can be read first, so that a file that cannot be a problem is refused without
// reading it whole.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <memory>

#include "engine/common/solve_limits.h"
#include "interface/files/problem_read.h"

namespace kelvani {

class ProblemText {
public:
    // Opens the file at `stop.path`; when it cannot be read, `stop` says why (kCannotOpen, kFolder,
    // kNotRegularFile or kUnreadable) and both reads return false.
    explicit ProblemText(ReadStop& stop);
    ~ProblemText();
    ProblemText(const ProblemText&) = delete;
    ProblemText& operator=(const ProblemText&) = delete;

    // Reads the first `count` bytes, or the whole file when it is no longer. False when the file cannot
    // be read (kUnreadable) or changed while it was read (kChanged). The bytes are claimed from
    // `limits` before they are read (SolveStopped past the memory limit), and `limits` are polled
    // between pieces of the file.
    bool ReadHead(std::size_t count, SolveLimits& limits);
    // Reads the rest of the file after the head, as ReadHead reads.
    bool ReadRest(SolveLimits& limits);

    // Frees the bytes read, once they are no longer read.
    void Release() {
        bytes_.reset();
        read_ = 0;
    }

    // The bytes read so far.
    const char* begin() const { return bytes_.get(); }
    const char* end() const { return bytes_.get() + read_; }
    // Whether they are the whole file.
    bool whole() const { return whole_; }

private:
    bool Fail(ReadEnd end, int error);
    // Reads on from the bytes read to `count` bytes in all (to the end of the file when `count` is its
    // size or more).
    bool ReadUpTo(std::size_t count, SolveLimits& limits);

    ReadStop& stop_;
    int fd_ = -1;
    struct stat opened_ {};  // the file when it was opened
    std::size_t size_ = 0;
    std::unique_ptr<char[]> bytes_;
    std::size_t read_ = 0;
    bool whole_ = false;
};

}  // namespace kelvani
