// A dot product as if computed in twice double precision and rounded once (the Dot2 of Ogita, Rump and
// Oishi): each product's rounding error by Dekker's split (there is no fused multiply-add on the
// target), each sum's by Knuth's TwoSum, the errors added up beside the sum. For the residuals of
// small linear systems whose solutions a certificate checks to the rounding of the data.
#pragma once

namespace kelvani {

namespace compensated {

// a = hi + lo with hi holding the upper 26 bits of the significand.
inline void Split(double a, double& hi, double& lo) {
    const double scaled = 134217729.0 * a;  // 2^27 + 1
    hi = scaled - (scaled - a);
    lo = a - hi;
}

// The rounding error of p = fl(a b): a b = p + error exactly.
inline double ProductError(double a, double b, double p) {
    double a_hi, a_lo, b_hi, b_lo;
    Split(a, a_hi, a_lo);
    Split(b, b_hi, b_lo);
    return ((a_hi * b_hi - p) + a_hi * b_lo + a_lo * b_hi) + a_lo * b_lo;
}

// The rounding error of s = fl(a + b): a + b = s + error exactly.
inline double SumError(double a, double b, double s) {
    const double z = s - a;
    return (a - (s - z)) + (b - z);
}

}  // namespace compensated

// sum_i u[i] v[i] (i < m) plus `start`, with the error of every product and sum carried.
inline double CompensatedDot(const double* u, const double* v, int m, double start = 0.0) {
    double sum = start;
    double error = 0.0;
    for (int i = 0; i < m; ++i) {
        const double p = u[i] * v[i];
        const double s = sum + p;
        error += compensated::ProductError(u[i], v[i], p) + compensated::SumError(sum, p, s);
        sum = s;
    }
    return sum + error;
}

}  // namespace kelvani
