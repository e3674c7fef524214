// The tokens of a problem file and the numbers in them, read exactly as formatted extraction from a
// stream in the classic locale reads an int or a float, but without a stream for plain decimals.
#pragma once

#include <cstddef>

namespace kelvani {

// The classic locale's blanks, which separate tokens: space, \t, \n, \v, \f and \r.
inline bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// How extraction reads a number token.
enum class TokenRead {
    kWhole,       // the token is one number, `value`
    kTooSmall,    // the token is one number, but a non-zero decimal that single precision turns into 0
                  // or a subnormal number, `value`
    kPartly,      // the number `value` ends `used` characters into the token; the rest is left
    kFailed,      // no number: extraction fails and stores 0
    kOutOfRange,  // a number beyond the type's range: extraction fails and stores the type's extreme
};

template <typename T>
struct NumberToken {
    T value = T(0);
    TokenRead read = TokenRead::kFailed;
    std::size_t used = 0;  // kPartly: the characters the number takes
};

// The token [begin, end): not empty, no blanks in it.
NumberToken<float> ReadRealToken(const char* begin, const char* end);
NumberToken<int> ReadIntegerToken(const char* begin, const char* end);

}  // namespace kelvani
