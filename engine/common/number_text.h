// Numbers in messages.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace kelvani {

// The shortest text that reads back as `value` in its own precision: 0.6f prints as "0.6", 0.99999994f
// not as "1". A NaN is "nan" whatever its sign bit.
template <typename Real>
inline std::string ShortestText(Real value) {
    if (std::isnan(value)) return "nan";
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// `value` to `digits` significant digits, as printf's "%.<digits>g" writes it.
inline std::string SignificantText(double value, int digits) {
    char text[40];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value, std::chars_format::general, digits);
    return std::string(text, end.ptr);
}

}  // namespace kelvani
