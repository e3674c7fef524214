// The field cursor over the file's text in memory: blanks skipped with the line ends counted, each
// token read by number_token.h, and the fault's token kept shortened for the message.

#include "interface/files/field_cursor.h"

#include <algorithm>
#include <cstddef>

#include "interface/files/number_token.h"

namespace kelvani {
namespace {

// How much of a failing token the message keeps.
constexpr std::size_t kTokenExcerpt = 40;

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
    ++tokens_;
    if (at_ != end_) return true;
    Fault(field, entry, coordinate, ReadEnd::kEndOfFile, nullptr, 0.0f);
    stopped_ = true;
    return false;
}

const char* FieldCursor::TokenEnd() const { return std::find_if(at_, end_, IsBlank); }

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
        const char* token_end = std::find_if(token, end_, IsBlank);
        const auto length = static_cast<std::size_t>(token_end - token);
        stop_.text.assign(token, std::min(length, kTokenExcerpt));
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
    const char* token_end = TokenEnd();
    const NumberToken<T> read = read_token(token, token_end);
    target = read.value;
    at_ = read.read == TokenRead::kPartly ? token + read.used : token_end;
    if (read.read == TokenRead::kWhole) return;
    Fault(field, entry, coordinate, FaultOf(read.read), token, static_cast<float>(read.value));
    if (read.read == TokenRead::kFailed || read.read == TokenRead::kOutOfRange) stopped_ = true;
}

void FieldCursor::ReadInteger(int& target, ProblemField field) { ReadNumber(target, field, 0, 0, ReadIntegerToken); }

void FieldCursor::ReadReal(float& target, ProblemField field, long long entry, long long coordinate) {
    ReadNumber(target, field, entry, coordinate, ReadRealToken);
}

}  // namespace kelvani
