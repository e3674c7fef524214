// "%g" of a float widened to double. std::to_chars with a precision writes exactly what printf does,
// but it is several times slower than parsing a number; so the six digits are found in double
// precision first: the number times a power of ten (the nearest double to 10^s, |s| <= 22) lands in
// [10^5, 10^6) within 2 units in the last place, then rounds to a whole number. Where the scaled value
// lies within 10^-7 of a half (a tie, or too close to one to tell), or the number lies beyond the
// table of powers (below about 10^-17 or above 10^27), to_chars decides. Every float has been checked
// against to_chars.

#include "interface/files/float_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kelvani {
namespace {

constexpr int kSignificantDigits = 6;
constexpr int kLargestPower = 22;
// 10^s for s = -22 ... 22, each the nearest double.
constexpr double kPowersOfTen[2 * kLargestPower + 1] = {
    1e-22, 1e-21, 1e-20, 1e-19, 1e-18, 1e-17, 1e-16, 1e-15, 1e-14, 1e-13, 1e-12, 1e-11, 1e-10, 1e-9, 1e-8,
    1e-7,  1e-6,  1e-5,  1e-4,  1e-3,  1e-2,  1e-1,  1e0,   1e1,   1e2,   1e3,   1e4,   1e5,   1e6,  1e7,
    1e8,   1e9,   1e10,  1e11,  1e12,  1e13,  1e14,  1e15,  1e16,  1e17,  1e18,  1e19,  1e20,  1e21, 1e22};
constexpr std::uint32_t kLowest = 100000;  // the six-digit whole numbers: [10^5, 10^6)
constexpr std::uint32_t kBeyond = 1000000;
constexpr double kTieMargin = 1e-7;  // far above the scaled value's error, about 10^6 * 2^-52

char* WithToChars(char* at, float value) {
    return std::to_chars(at, at + kFloatTextMax, static_cast<double>(value), std::chars_format::general,
                         kSignificantDigits)
        .ptr;
}

// v * 10^power, or false when the power lies beyond the table.
bool ScaledByPowerOfTen(double v, int power, double& scaled) {
    if (power > kLargestPower || power < -kLargestPower) return false;
    scaled = v * kPowersOfTen[power + kLargestPower];
    return true;
}

// The six significant digits of the normal float `magnitude` > 0 rounded half to even, as the whole
// number `digits` in [10^5, 10^6), and the decimal exponent of the first; false when double precision
// cannot be sure of them.
bool SixDigits(float magnitude, std::uint32_t& digits, int& exponent) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &magnitude, sizeof bits);
    const int binary = static_cast<int>(bits >> 23) - 127;  // magnitude in [2^binary, 2^(binary + 1))
    // floor(binary * log10(2)), so that floor(log10(magnitude)) is k or k + 1.
    const int k = (binary * 78913) >> 18;
    const double v = magnitude;
    double scaled = 0.0;
    exponent = k + 1;
    if (!ScaledByPowerOfTen(v, kSignificantDigits - 2 - k, scaled)) return false;
    if (scaled < kLowest) {
        exponent = k;
        if (!ScaledByPowerOfTen(v, kSignificantDigits - 1 - k, scaled)) return false;
    }
    const auto whole = static_cast<std::uint32_t>(scaled);
    const double fraction = scaled - whole;
    if (std::fabs(fraction - 0.5) < kTieMargin) return false;
    digits = fraction > 0.5 ? whole + 1 : whole;
    if (digits >= kBeyond) {
        digits = kLowest;
        ++exponent;
    }
    return true;
}

// The six digits of `digits` at `at`, most significant first.
void SpellDigits(std::uint32_t digits, char* at) {
    for (int i = kSignificantDigits - 1; i >= 0; --i) {
        at[i] = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
}

// How many of the six digits remain once trailing zeros after the `kept` leading ones are dropped.
int WithoutTrailingZeros(const char* spelled, int kept) {
    int last = kSignificantDigits;
    while (last > kept && spelled[last - 1] == '0') --last;
    return last;
}

char* Copy(char* at, const char* from, int count) {
    for (int i = 0; i < count; ++i) *at++ = from[i];
    return at;
}

// printf's choice for precision 6: fixed notation for exponents -4 to 5, scientific otherwise, no
// trailing zeros in the fraction and no point without one.
char* Spell(char* at, std::uint32_t digits, int exponent) {
    char spelled[kSignificantDigits];
    SpellDigits(digits, spelled);
    if (exponent >= 0 && exponent < kSignificantDigits) {
        const int whole = exponent + 1;
        const int last = WithoutTrailingZeros(spelled, whole);
        at = Copy(at, spelled, whole);
        if (last > whole) {
            *at++ = '.';
            at = Copy(at, spelled + whole, last - whole);
        }
        return at;
    }
    if (exponent < 0 && exponent >= -4) {
        *at++ = '0';
        *at++ = '.';
        for (int i = -1; i > exponent; --i) *at++ = '0';
        return Copy(at, spelled, WithoutTrailingZeros(spelled, 1));
    }
    const int last = WithoutTrailingZeros(spelled, 1);
    *at++ = spelled[0];
    if (last > 1) {
        *at++ = '.';
        at = Copy(at, spelled + 1, last - 1);
    }
    *at++ = 'e';
    *at++ = exponent < 0 ? '-' : '+';
    const int magnitude = exponent < 0 ? -exponent : exponent;  // below 100 for every float
    *at++ = static_cast<char>('0' + magnitude / 10);
    *at++ = static_cast<char>('0' + magnitude % 10);
    return at;
}

}  // namespace

char* WriteFloatText(char* at, float value) {
    if (!std::isfinite(value)) return WithToChars(at, value);
    if (std::signbit(value)) *at++ = '-';
    const float magnitude = std::fabs(value);
    if (magnitude == 0.0f) {
        *at++ = '0';
        return at;
    }
    std::uint32_t digits = 0;
    int exponent = 0;
    if (!std::isnormal(magnitude) || !SixDigits(magnitude, digits, exponent)) return WithToChars(at, magnitude);
    return Spell(at, digits, exponent);
}

}  // namespace kelvani
