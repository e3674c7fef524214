// A single-precision number as the output files write it: widened to double and in the stream's
// default formatting, general notation with 6 significant digits (printf's "%g"), whatever the
// process's locale. Written into a caller's buffer, with no stream.
#pragma once

namespace kelvani {

// The longest text WriteFloatText writes, such as "-1.17549e-38" or "-0.000123457".
inline constexpr int kFloatTextMax = 16;

// Writes `value` at `at`, which has room for kFloatTextMax characters, and returns the end of the text.
char* WriteFloatText(char* at, float value);

}  // namespace kelvani
