#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "engine/face_layout.h"
#include "kelvani/error.h"
#include "kelvani/process_ag.h"

namespace {

// E[j] := x[perm[i]][j] * w[i] + E[j] for i = 0 ... n-1, from E = +0. With `skip_zero_weights` the
// positions of weight zero are left out, and `skipped_finite` tells whether all their coordinates
// were finite: then leaving them out is exact, since x * 0 = +-0 for finite x, the sums start at +0
// and never become -0, and e + (+-0) == e for every other e.
std::vector<float> WeightedSum(const ProcessAg& engine, const std::vector<int>& permutation, bool skip_zero_weights,
                               bool& skipped_finite) {
    const auto d = static_cast<std::size_t>(engine.dimension);
    std::vector<float> sum(d, 0.0f);
    skipped_finite = true;
    // Each point's coordinates are an allocation of their own, visited in the permutation's order:
    // requesting them a few positions ahead hides much of the memory latency.
    constexpr int kLookAhead = 16;
    for (int i = 0; i < engine.point_count; ++i) {
        if (i + kLookAhead < engine.point_count) {
            __builtin_prefetch(engine.data[permutation[i + kLookAhead]].coordinates.data());
        }
        const float w = engine.weights[i];
        const std::vector<float>& x = engine.data[permutation[i]].coordinates;
        if (skip_zero_weights && w == 0.0f) {
            for (std::size_t j = 0; j < d; ++j) skipped_finite &= std::fabs(x[j]) <= std::numeric_limits<float>::max();
            continue;
        }
        for (std::size_t j = 0; j < d; ++j) sum[j] = x[j] * w + sum[j];
    }
    return sum;
}

}  // namespace

std::vector<float> ProcessAg::CurrentExtremePoint(std::vector<int> permutation) const {
    kelvani::CheckPermutation(*this, permutation);
    bool exact = true;
    std::vector<float> extreme = WeightedSum(*this, permutation, true, exact);
    // A zero-weight point with an infinite or NaN coordinate adds NaN there: sum in full.
    if (!exact) extreme = WeightedSum(*this, permutation, false, exact);
    return extreme;
}

std::vector<std::vector<float>> ProcessAg::GetDefVectors_kFace(kFace face) const {
    kelvani::CheckFaceLayout(*this, face);
    const auto d = static_cast<std::size_t>(dimension);

    std::size_t defining_count = 0;
    for (const int size : face.block_sizes) defining_count += static_cast<std::size_t>(size - 1);
    if (defining_count > d) {
        throw kelvani::Error("a face whose blocks give " + std::to_string(defining_count) +
                             " defining vectors does not fit dimension d = " + std::to_string(dimension));
    }

    // Block after block, the difference of each point of the block and the point just before it.
    std::vector<std::vector<float>> rows(d);
    std::size_t row = 0;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        for (int c = 0; c + 1 < *size; ++c) {
            const std::vector<float>& before = data[face.permutation[start + c]].coordinates;
            const std::vector<float>& after = data[face.permutation[start + c + 1]].coordinates;
            rows[row].resize(d);
            for (std::size_t j = 0; j < d; ++j) rows[row][j] = after[j] - before[j];
            ++row;
        }
        ++size;
    }
    return rows;
}
