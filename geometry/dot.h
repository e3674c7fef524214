// The dot product on raw coordinate arrays, shared by the value types and the engine's hot loops.
#pragma once

#include <cmath>
#include <vector>

namespace kelvani {

// u[0]*v[0] + ... + u[m-1]*v[m-1], summed in the arrays' own precision from index 0 upward; 0 when
// m <= 0.
template <typename S>
inline S DotN(const S* u, const S* v, int m) {
    S sum = S(0);
    for (int i = 0; i < m; ++i) sum = sum + u[i] * v[i];
    return sum;
}

// The same summed in double precision, each entry widened first: exact products for float data.
template <typename S>
inline double DotInDouble(const S* u, const S* v, int m) {
    double sum = 0.0;
    for (int i = 0; i < m; ++i) sum += static_cast<double>(u[i]) * static_cast<double>(v[i]);
    return sum;
}

// The same on two vectors of one length, and a vector's Euclidean length.
template <typename S>
inline S Dot(const std::vector<S>& u, const std::vector<S>& v) {
    return DotN(u.data(), v.data(), static_cast<int>(u.size()));
}
template <typename S>
inline S Length(const std::vector<S>& v) {
    return std::sqrt(Dot(v, v));
}

}  // namespace kelvani
