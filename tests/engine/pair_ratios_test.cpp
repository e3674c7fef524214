#include "engine/walk/pair_search/pair_ratios.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <optional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/dot.h"

namespace {

using kelvani::CriticalPair;
using kelvani::PositionRange;

// One pair at a time, as the rating is documented.
template <typename S>
void RateOneByOne(int d, const std::vector<const S*>& rows, const std::vector<S>& normal,
                  const std::vector<S>& rotation, const std::vector<int>& permutation,
                  const std::vector<CriticalPair>& pairs, const std::optional<PositionRange>& excluded,
                  std::vector<S>& ratios, std::vector<char>& orthogonal) {
    const auto inside = [&](int position) { return excluded->first <= position && position <= excluded->last; };
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        const CriticalPair& pair = pairs[i];
        if (excluded && inside(pair.first_position) && inside(pair.second_position)) {
            ratios[i] = std::numeric_limits<S>::quiet_NaN();
            orthogonal[i] = false;
            continue;
        }
        std::vector<S> difference(static_cast<std::size_t>(d));
        for (int j = 0; j < d; ++j) {
            difference[j] = rows[permutation[pair.second_position]][j] - rows[permutation[pair.first_position]][j];
        }
        const S numerator = -kelvani::DotN(normal.data(), difference.data(), d);
        const S denominator = kelvani::DotN(difference.data(), rotation.data(), d);
        ratios[i] = numerator / denominator;
        orthogonal[i] = (denominator == S(0) && numerator != S(0) && !std::isnan(numerator)) ||
                        ratios[i] == std::numeric_limits<S>::infinity();
    }
}

// Random points with the awkward ones mixed in: repeated points (0 / 0), a step orthogonal to the
// rotation (a right angle), huge coordinates (overflow to infinity), zeros of both signs, a NaN, and a
// step whose part along the rotation is so small that its ratio overflows to +infinity.
template <typename S>
void ExpectTheSameBitsAsOneByOne(int d, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::normal_distribution<S> gauss;
    const int n = 64;
    std::vector<S> normal(d), rotation(d);
    for (S& x : normal) x = gauss(random);
    for (S& x : rotation) x = gauss(random);
    rotation[0] = 0;
    std::vector<std::vector<S>> points(n, std::vector<S>(d));
    for (auto& point : points) {
        for (S& x : point) x = gauss(random);
    }
    points[1] = points[0];
    points[3] = points[2];
    points[3][0] += S(1);  // differs from point 2 only along an axis the rotation has no part in
    points[4][1] = std::numeric_limits<S>::max();
    points[5][1] = -std::numeric_limits<S>::max();
    points[6].assign(d, S(0));
    points[7].assign(d, -S(0));
    points[8][d - 1] = std::numeric_limits<S>::quiet_NaN();
    points[9][0] = std::numeric_limits<S>::infinity();
    points[11] = points[10];
    points[10][0] = 0;
    points[10][1] = 0;
    points[11][0] = 1;
    points[11][1] = (normal[0] * rotation[1] > 0 ? -1 : 1) * std::numeric_limits<S>::denorm_min();
    std::vector<const S*> rows;
    for (const auto& point : points) rows.push_back(point.data());
    std::vector<int> permutation(n);
    std::iota(permutation.begin(), permutation.end(), 0);
    std::shuffle(permutation.begin() + 12, permutation.end(), random);

    std::vector<CriticalPair> pairs;
    for (int a = 0; a < 12; ++a) {
        for (int b = 0; b < 12; ++b) pairs.push_back(CriticalPair{a, b, false, false});
    }
    std::uniform_int_distribution<int> position(0, n - 1);
    for (int i = 0; i < 203; ++i) pairs.push_back(CriticalPair{position(random), position(random), false, false});

    const std::optional<PositionRange> none;
    const std::optional<PositionRange> some = PositionRange{2, 30};
    for (const std::optional<PositionRange>& excluded : {none, some}) {
        // Every count from 0 to past a few lane groups, so that each remainder is met.
        const std::size_t counts[] = {0, 1, 3, 6, 7, pairs.size()};
        for (const std::size_t count : counts) {
            const std::vector<CriticalPair> rated(pairs.begin(), pairs.begin() + static_cast<std::ptrdiff_t>(count));
            std::vector<S> expected_ratios(count), ratios(count);
            std::vector<char> expected_orthogonal(count);
            bool orthogonal[400] = {};
            RateOneByOne(d, rows, normal, rotation, permutation, rated, excluded, expected_ratios, expected_orthogonal);
            kelvani::RateCriticalPairs(d, rows.data(), normal.data(), rotation.data(), permutation.data(), rated.data(),
                                       static_cast<int>(count), excluded, ratios.data(), orthogonal);
            for (std::size_t i = 0; i < count; ++i) {
                EXPECT_EQ(std::memcmp(&ratios[i], &expected_ratios[i], sizeof(S)), 0)
                    << "d = " << d << ", pair " << i << ": " << ratios[i] << " against " << expected_ratios[i];
                EXPECT_EQ(orthogonal[i], expected_orthogonal[i] != 0) << "d = " << d << ", pair " << i;
            }
        }
    }
}

}  // namespace

// The rating runs several pairs at once in vector registers for small d, one at a time otherwise;
// either way each ratio and right-angle flag must be the one-pair-at-a-time result, bit for bit.
TEST(RateCriticalPairsTest, GivesTheOnePairAtATimeBits) {
    for (int d = 2; d <= 7; ++d) {
        ExpectTheSameBitsAsOneByOne<float>(d, 100 + d);
    }
}
