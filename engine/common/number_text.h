// Numbers in messages.
#pragma once

#include <charconv>
#include <cmath>
#include <string>

namespace kelvani {

// The shortest text that reads back as `value`: 0.6f prints as "0.6", 0.99999994f not as "1". A NaN
// is "nan" whatever its sign bit.
inline std::string ShortestText(float value) {
    if (std::isnan(value)) return "nan";
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

}  // namespace kelvani
