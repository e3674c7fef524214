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

}  // namespace kelvani
