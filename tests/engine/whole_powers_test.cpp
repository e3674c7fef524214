// The ECH* weights' powers: the product of whole factors must give std::pow's bits wherever it is
// taken, and pow itself must be taken where the product would round (a power past 2^53) or beta is
// not a whole number.
#include "engine/region/whole_powers.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

namespace {

std::uint64_t Bits(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

TEST(WholePowers, GiveThePowersBitsForEveryBase) {
    struct Case {
        double beta;
        double largest;
    };
    // Whole betas with every power exact; whole betas whose largest power passes 2^53, where a product
    // of factors would round more than once; betas that are not whole.
    for (const Case c : {Case{1.0, 1e6}, Case{2.0, 1e6}, Case{3.0, 2e5}, Case{4.0, 9000.0}, Case{10.0, 30.0},
                         Case{3.0, 1e6}, Case{4.0, 1e5}, Case{7.0, 3e4}, Case{2.5, 1e5}, Case{1.0000001, 1e5}}) {
        const kelvani::WholePowers power(c.beta, c.largest);
        const double step = std::max(1.0, std::floor(c.largest / 50000.0));
        for (double k = 0.0; k <= c.largest; k += step) {
            ASSERT_EQ(Bits(power(k)), Bits(std::pow(k, c.beta))) << "beta " << c.beta << ", k " << k;
        }
        ASSERT_EQ(Bits(power(c.largest)), Bits(std::pow(c.largest, c.beta))) << "beta " << c.beta;
    }
}

}  // namespace
