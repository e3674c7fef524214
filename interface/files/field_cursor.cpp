// The field cursor over the file's text in memory: blanks skipped with the line ends counted, each
// token read by number_token.h, and the fault's token kept shortened for the message.

#include "interface/files/field_cursor.h"

#include <algorithm>
#include <cstddef>

#include "interface/files/number_token.h"

namespace kelvani {
namespace {

// Only kPartly and kFailed reach the default, since ReadNumber returns before asking about a whole
// token.
ReadEnd FaultOf(TokenRead read) {
    switch (read) {
        case TokenRead::kTooSmall: return ReadEnd::kTooSmall;
        case TokenRead::kOutOfRange: return ReadEnd::kOutOfRange;
        default: return ReadEnd::kMalformed;
    }
}

}  // namespace

FieldCursor::FieldCursor(const char* begin, const char* end, ReadStop& stop, AfterFault after)
    : at_(begin), end_(end), stop_(stop), after_(after) {}

// Takes `tokens` as the new total, not as an amount to add, and leaves `stopped_` alone, so a
// stopped cursor stays stopped.
void FieldCursor::Resume(const char* at, long long line, long long tokens) {
    at_ = at;
    line_ = line;
    tokens_ = tokens;
}

void FieldCursor::SkipToField(ProblemField field) {
    for (; at_ != end_ && IsBlank(*at_); ++at_) {
        if (*at_ == '\n') ++line_;
    }
    long long& field_line = stop_.field_lines[static_cast<std::size_t>(field)];
    if (field_line == 0) field_line = line_;
}

bool FieldCursor::StartToken(ProblemField field, long long entry, long long coordinate) {
    SkipToField(field);
    // Counted before the end is checked, so a text that runs out after 7 tokens faults at token 8,
    // the missing one.
    ++tokens_;
    if (at_ != end_) return true;
    Fault(field, entry, coordinate, ReadEnd::kEndOfFile, nullptr, 0.0f);
    stopped_ = true;
    return false;
}

const char* FieldCursor::TokenEnd() const { return ScanToken(at_, end_).end; }

void FieldCursor::Fault(ProblemField field, long long entry, long long coordinate, ReadEnd end, const char* token,
                        float value) {
    if (after_ == AfterFault::kStop) stopped_ = true;
    if (stop_.end != ReadEnd::kComplete) return;
    stop_.end = end;
    stop_.field = field;
    stop_.entry = entry;
    stop_.coordinate = coordinate;
    stop_.token = tokens_;
    stop_.line = line_;
    stop_.value = value;
    if (token != nullptr) {
        // One character past the excerpt shows whether the token is longer.
        const char* seen = token + std::min<std::ptrdiff_t>(end_ - token, kTokenExcerpt + 1);
        // The scan sees at most 41 bytes, which bounds the work on a huge token: one of 60 bytes
        // gives length 41, so 40 are kept and "..." is added.
        const std::ptrdiff_t length = ScanToken(token, seen).end - token;
        stop_.text.assign(token, static_cast<std::size_t>(std::min(length, kTokenExcerpt)));
        if (length > kTokenExcerpt) stop_.text += "...";
    }
}

void FieldCursor::ReadWord(std::string& target, ProblemField field) {
    if (stopped_ || !StartToken(field, 0, 0)) return;
    const char* token_end = TokenEnd();
    target.assign(at_, token_end);
    at_ = token_end;
}

template <typename T, typename ReadToken>
void FieldCursor::ReadNumber(T& target, ProblemField field, long long entry, long long coordinate,
                             ReadToken read_token) {
    if (stopped_ || !StartToken(field, entry, coordinate)) return;
    const char* token = at_;
    const TokenScan scan = ScanToken(token, end_);
    const char* token_end = scan.end;
    const NumberToken<T> read = read_token(token, scan);
    // Assigned before the outcome is looked at, so a faulty token also changes the target.
    target = read.value;
    // "2.0" read as an integer uses one character, so the next read begins at ".0" and counts it
    // as another token. `token` keeps the old start because Fault needs it after `at_` has moved.
    at_ = read.read == TokenRead::kPartly ? token + read.used : token_end;
    if (read.read == TokenRead::kWhole) return;
    Fault(field, entry, coordinate, FaultOf(read.read), token, static_cast<float>(read.value));
    // Applies under kReadOn too, where Fault itself does not stop the cursor.
    if (read.read == TokenRead::kFailed || read.read == TokenRead::kOutOfRange) stopped_ = true;
}

void FieldCursor::ReadInteger(int& target, ProblemField field) {
    ReadNumber(target, field, 0, 0, [](const char* token, TokenScan scan) { return ReadIntegerToken(token, scan.end); });
}

void FieldCursor::ReadReal(float& target, ProblemField field, long long entry, long long coordinate) {
    ReadNumber(target, field, entry, coordinate,
               [](const char* token, TokenScan scan) { return ReadRealToken(token, scan.end, scan.plain); });
}

}  // namespace kelvani
