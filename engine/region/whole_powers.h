// The powers k^beta of whole numbers k = 0 .. largest that the ECH* weights take, with the bits of
// std::pow. Where beta is a whole number and largest^beta is below 2^53, every such power is an integer
// a double holds exactly, so the product of beta factors k is exact and pow (whose error is below one
// unit in the last place) returns that same integer: the product is taken in place of the far dearer
// pow. Any other beta, or a larger power, takes pow itself.
#pragma once

#include <cmath>

namespace kelvani {

class WholePowers {
public:
    WholePowers(double beta, double largest) : beta_(beta) {
        constexpr double kExactIntegers = 9007199254740992.0;  // 2^53
        if (beta >= 1.0 && beta <= kMostFactors && std::trunc(beta) == beta && std::pow(largest, beta) < kExactIntegers) {
            factors_ = static_cast<int>(beta);
        }
    }

    // k^beta for a whole number 0 <= k <= largest.
    double operator()(double k) const {
        if (factors_ == 0) return std::pow(k, beta_);
        double power = k;
        for (int f = 1; f < factors_; ++f) power *= k;
        return power;
    }

private:
    static constexpr double kMostFactors = 64.0;
    double beta_;
    int factors_ = 0;  // 0: pow
};

}  // namespace kelvani
