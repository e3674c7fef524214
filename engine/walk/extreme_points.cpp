// A face's extreme point, the weighted mean accumulated point after point in the permutation's order
// (zero-weight positions skipped only where that leaves every sum's bytes unchanged), and its defining
// vectors, the differences of consecutive points inside each block.

#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "engine/walk/face_layout.h"
#include "engine/walk/face_operations.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {

namespace {

// E[j] := x[perm[i]][j] * w[i] + E[j] for i = 0 ... n-1, from E = +0. With `skip_zero_weights` the
// positions of weight zero are left out, and `skipped_finite` tells whether all their coordinates
// were finite: then leaving them out is exact, since x * 0 = +-0 for finite x, the sums start at +0
// and never become -0, and e + (+-0) == e for every other e.
template <typename S>
std::vector<S> WeightedSum(const WalkCloud<S>& cloud, const std::vector<int>& permutation, bool skip_zero_weights,
                           bool& skipped_finite) {
    const auto d = static_cast<std::size_t>(cloud.dimension());
    const std::vector<float>& weights = cloud.weights();
    std::vector<S> sum(d, S(0));
    skipped_finite = true;
    // The points are visited in the permutation's order, scattered in memory: requesting their
    // coordinates a few positions ahead hides much of the memory latency.
    constexpr int kLookAhead = 16;
    const int n = cloud.point_count();
    for (int i = 0; i < n; ++i) {
        if (i + kLookAhead < n) __builtin_prefetch(cloud.point(permutation[static_cast<std::size_t>(i + kLookAhead)]));
        const S w = static_cast<S>(weights[static_cast<std::size_t>(i)]);
        const S* x = cloud.point(permutation[static_cast<std::size_t>(i)]);
        if (skip_zero_weights && w == S(0)) {
            for (std::size_t j = 0; j < d; ++j) skipped_finite &= std::fabs(x[j]) <= std::numeric_limits<S>::max();
            continue;
        }
        for (std::size_t j = 0; j < d; ++j) sum[j] = x[j] * w + sum[j];
    }
    return sum;
}

// The same sum over the positions of non-zero weight alone, for a cloud whose coordinates are all
// finite: the positions it leaves out would add +-0.
template <typename S>
std::vector<S> NonZeroWeightSum(const WalkCloud<S>& cloud, const std::vector<int>& permutation) {
    const auto d = static_cast<std::size_t>(cloud.dimension());
    const std::vector<float>& weights = cloud.weights();
    const std::vector<int>& positions = cloud.nonzero_weight_positions();
    std::vector<S> sum(d, S(0));
    constexpr std::size_t kLookAhead = 16;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        if (k + kLookAhead < positions.size()) {
            __builtin_prefetch(cloud.point(permutation[static_cast<std::size_t>(positions[k + kLookAhead])]));
        }
        const auto i = static_cast<std::size_t>(positions[k]);
        const S w = static_cast<S>(weights[i]);
        const S* x = cloud.point(permutation[i]);
        for (std::size_t j = 0; j < d; ++j) sum[j] = x[j] * w + sum[j];
    }
    return sum;
}

}  // namespace

template <typename S>
std::vector<S> ExtremePoint(const WalkCloud<S>& cloud, const std::vector<int>& permutation) {
    if (cloud.all_finite()) return NonZeroWeightSum(cloud, permutation);
    bool exact = true;
    std::vector<S> extreme = WeightedSum(cloud, permutation, true, exact);
    // A zero-weight point with an infinite or NaN coordinate adds NaN there: sum in full.
    if (!exact) extreme = WeightedSum(cloud, permutation, false, exact);
    return extreme;
}

template <typename S>
int WriteDefiningVectors(const WalkCloud<S>& cloud, const FaceOf<S>& face, S* rows) {
    const auto d = static_cast<std::size_t>(cloud.dimension());
    std::size_t defining_count = 0;
    for (const int size : face.block_sizes) defining_count += static_cast<std::size_t>(size - 1);
    if (defining_count > d) {
        throw Error("a face whose blocks give " + std::to_string(defining_count) +
                    " defining vectors does not fit dimension d = " + std::to_string(cloud.dimension()));
    }

    // Block after block, the difference of each point of the block and the point just before it.
    S* row = rows;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        for (int c = 0; c + 1 < *size; ++c) {
            const S* before = cloud.point(face.permutation[static_cast<std::size_t>(start + c)]);
            const S* after = cloud.point(face.permutation[static_cast<std::size_t>(start + c + 1)]);
            for (std::size_t j = 0; j < d; ++j) row[j] = after[j] - before[j];
            row += d;
        }
        ++size;
    }
    return static_cast<int>(defining_count);
}

template <typename S>
std::vector<std::vector<S>> DefiningVectors(const WalkCloud<S>& cloud, const FaceOf<S>& face) {
    const auto d = static_cast<std::size_t>(cloud.dimension());
    std::vector<S> flat(d * d);
    const auto count = static_cast<std::size_t>(WriteDefiningVectors(cloud, face, flat.data()));
    std::vector<std::vector<S>> rows(d);
    for (std::size_t r = 0; r < count; ++r) rows[r].assign(flat.begin() + r * d, flat.begin() + (r + 1) * d);
    return rows;
}

template std::vector<float> ExtremePoint(const WalkCloud<float>&, const std::vector<int>&);
template int WriteDefiningVectors(const WalkCloud<float>&, const FaceOf<float>&, float*);
template std::vector<std::vector<float>> DefiningVectors(const WalkCloud<float>&, const FaceOf<float>&);

}  // namespace kelvani
