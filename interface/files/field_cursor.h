// The problem file read one field at a time, as formatted extraction from a stream reads it, with the
// tokens and lines counted so that the first fault is recorded with its place.
//
// After a fault the cursor either stops (every later read leaves its target as it is) or reads on as
// extraction does: where a number ended inside its token ("2.0" for an integer, "0x10") the rest of
// the token is the next read's, and a non-zero number single precision turns into 0 is taken as 0;
// once an extraction fails (the file ends, a token holds no number, a number is out of range) the
// stream stays failed and later reads leave their targets as they are. Only the first fault is
// recorded.
#pragma once

#include <cstddef>
#include <string>

#include "interface/files/problem_read.h"

namespace kelvani {

// How much of a failing token a fault keeps: its first 40 bytes, and "..." when it is longer.
inline constexpr std::ptrdiff_t kTokenExcerpt = 40;

enum class AfterFault { kStop, kReadOn };

class FieldCursor {
public:
    // Reads the text [begin, end), recording the first fault in `stop`.
    FieldCursor(const char* begin, const char* end, ReadStop& stop, AfterFault after);

    // Whether reads no longer change their targets.
    bool Stopped() const { return stopped_; }
    // Changes no target from here on, as a stream that failed before the first read.
    void Fail() { stopped_ = true; }

    void ReadInteger(int& target, ProblemField field);
    void ReadReal(float& target, ProblemField field, long long entry = 0, long long coordinate = 0);
    void ReadWord(std::string& target, ProblemField field);

    // Skips the blanks before the next token and records its line as the first of `field`: what a
    // read of the field does before it reads the token, for a field that is read elsewhere.
    void SkipToField(ProblemField field);

    // Where the next read begins, the line there and the tokens read so far; Resume goes on from a
    // place further on (the first token not read elsewhere).
    const char* position() const { return at_; }
    const char* end() const { return end_; }
    long long line() const { return line_; }
    long long tokens() const { return tokens_; }
    void Resume(const char* at, long long line, long long tokens);

private:
    // Skips blanks, counts the token and records the field's first line; false when the file has no
    // token left (the fault then recorded).
    bool StartToken(ProblemField field, long long entry, long long coordinate);
    const char* TokenEnd() const;
    // A number token read by `read_token` (number_token.h) into `target`, as extraction leaves it.
    template <typename T, typename ReadToken>
    void ReadNumber(T& target, ProblemField field, long long entry, long long coordinate, ReadToken read_token);
    // Records the fault when it is the first; `token` (null at the end of the file) is where the
    // failing token begins, `value` what single precision made of it.
    void Fault(ProblemField field, long long entry, long long coordinate, ReadEnd end, const char* token, float value);

    const char* at_;
    const char* end_;
    ReadStop& stop_;
    AfterFault after_;
    bool stopped_ = false;
    long long line_ = 1;
    long long tokens_ = 0;
};

}  // namespace kelvani
