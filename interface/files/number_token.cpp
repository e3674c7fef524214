// A token of the characters of plain decimals ("-1.25e-3", "+0.5") that std::from_chars reads whole to
// 0 or a normal float reads to the value formatted extraction gives it (both round correctly) and ends
// where extraction ends. Every other token (an overflow, an underflow, a partly numeric or malformed
// token, and every integer) is read by formatted extraction itself, from a stream over the token,
// which stops where extraction from the whole file would: at the token's end at the latest.

#include "interface/files/number_token.h"

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <locale>
#include <streambuf>
#include <system_error>

namespace kelvani {
namespace {

// The token's characters as a stream buffer, read only.
class TokenBuffer : public std::streambuf {
public:
    TokenBuffer(const char* begin, const char* end) {
        char* first = const_cast<char*>(begin);
        setg(first, first, const_cast<char*>(end));
    }
    std::size_t used() const { return static_cast<std::size_t>(gptr() - eback()); }
};

bool IsRangeFailure(int value) {
    return value == std::numeric_limits<int>::max() || value == std::numeric_limits<int>::min();
}
bool IsRangeFailure(float value) {
    return value == std::numeric_limits<float>::max() || value == -std::numeric_limits<float>::max();
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a decimal that extraction reads whole has a non-zero digit before its exponent.
bool HasNonZeroDigit(const char* begin, const char* end) {
    for (const char* p = begin; p != end && *p != 'e' && *p != 'E'; ++p) {
        if (*p >= '1' && *p <= '9') return true;
    }
    return false;
}

// A whole number token as single precision holds it: kTooSmall where it turns a non-zero decimal into
// 0 or a subnormal number.
NumberToken<float> Whole(float value, const char* begin, const char* end) {
    const bool too_small = value == 0.0f ? HasNonZeroDigit(begin, end) : !std::isnormal(value) && std::isfinite(value);
    return {value, too_small ? TokenRead::kTooSmall : TokenRead::kWhole, 0};
}

template <typename T>
NumberToken<T> Extracted(const char* begin, const char* end) {
    TokenBuffer buffer(begin, end);
    std::istream in(&buffer);
    in.imbue(std::locale::classic());
    NumberToken<T> token;
    in >> token.value;
    if (in.fail()) {
        token.read = IsRangeFailure(token.value) ? TokenRead::kOutOfRange : TokenRead::kFailed;
    } else if (buffer.used() < static_cast<std::size_t>(end - begin)) {
        token.read = TokenRead::kPartly;
        token.used = buffer.used();
    } else {
        token.read = TokenRead::kWhole;
    }
    return token;
}

// The token of plain characters read by from_chars when that reads it as extraction does: one leading
// '+' (which from_chars does not take) before a digit or a point, the whole token read, to 0 or a
// normal number. False for every other token.
bool ReadPlainDecimal(const char* begin, const char* end, float& value) {
    const char* digits = begin;
    if (*digits == '+' && end - digits > 1 && (IsDigit(digits[1]) || digits[1] == '.')) ++digits;
    const std::from_chars_result read = std::from_chars(digits, end, value);
    return read.ec == std::errc() && read.ptr == end && (value == 0.0f || std::isnormal(value));
}

}  // namespace

NumberToken<float> ReadRealToken(const char* begin, const char* end, bool plain) {
    float value = 0.0f;
    if (plain && ReadPlainDecimal(begin, end, value)) return Whole(value, begin, end);
    NumberToken<float> token = Extracted<float>(begin, end);
    if (token.read == TokenRead::kWhole) return Whole(token.value, begin, end);
    return token;
}

NumberToken<int> ReadIntegerToken(const char* begin, const char* end) { return Extracted<int>(begin, end); }

}  // namespace kelvani
