// The single-precision dot product on raw coordinate arrays, shared by the value types and the
// engine's hot loops.
#pragma once

namespace kelvani {

// u[0]*v[0] + ... + u[m-1]*v[m-1], summed in single precision from index 0 upward; 0 when m <= 0.
inline float DotN(const float* u, const float* v, int m) {
    float sum = 0.0f;
    for (int i = 0; i < m; ++i) sum = sum + u[i] * v[i];
    return sum;
}

}  // namespace kelvani
