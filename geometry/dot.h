// The dot product on raw coordinate arrays, shared by the value types and the engine's hot loops.
#pragma once

namespace kelvani {

// u[0]*v[0] + ... + u[m-1]*v[m-1], summed in the arrays' own precision from index 0 upward; 0 when
// m <= 0.
template <typename S>
inline S DotN(const S* u, const S* v, int m) {
    S sum = S(0);
    for (int i = 0; i < m; ++i) sum = sum + u[i] * v[i];
    return sum;
}

}  // namespace kelvani
