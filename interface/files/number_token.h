// The tokens of a problem file and the numbers in them, read exactly as formatted extraction from a
// stream in the classic locale reads an int or a float, but without a stream for plain decimals.
#pragma once

#include <array>
#include <cstddef>

namespace kelvani {

// The characters a scan of tokens tells apart: the classic locale's blanks, which separate tokens
// (space, \t, \n, \v, \f and \r), the characters plain decimals are written with (digits, '.', 'e',
// 'E', '+', '-'), and all others.
enum CharacterClass : unsigned char { kOtherCharacter, kBlankCharacter, kPlainCharacter };

constexpr std::array<unsigned char, 256> CharacterClasses() {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\v', '\f', '\r'}) classes[static_cast<unsigned char>(c)] = kBlankCharacter;
    for (const char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '.', 'e', 'E', '+', '-'}) {
        classes[static_cast<unsigned char>(c)] = kPlainCharacter;
    }
    return classes;
}
inline constexpr std::array<unsigned char, 256> kCharacterClasses = CharacterClasses();

inline CharacterClass ClassOf(char c) { return CharacterClass(kCharacterClasses[static_cast<unsigned char>(c)]); }
inline bool IsBlank(char c) { return ClassOf(c) == kBlankCharacter; }

// The token that begins at a character that is not blank: where it ends (at the next blank, or at the
// end of the text) and whether it holds plain characters only.
struct TokenScan {
    const char* end;
    bool plain;
};

inline TokenScan ScanToken(const char* begin, const char* text_end) {
    bool plain = true;
    const char* at = begin;
    for (; at != text_end; ++at) {
        const CharacterClass c = ClassOf(*at);
        if (c == kBlankCharacter) break;
        plain = plain && c == kPlainCharacter;
    }
    return {at, plain};
}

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

// The token [begin, end): not empty, no blanks in it; `plain` when it holds plain characters only.
NumberToken<float> ReadRealToken(const char* begin, const char* end, bool plain);
NumberToken<int> ReadIntegerToken(const char* begin, const char* end);

}  // namespace kelvani
