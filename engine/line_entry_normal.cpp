#include "engine/line_entry_normal.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <execution>
#include <numeric>
#include <utility>
#include <vector>

#include <Eigen/Dense>
#include <tbb/parallel_for.h>

#include "geometry/fixed_dimension.h"

namespace kelvani {
namespace {

// Directions v of the plane up to this length are searched: facets turned up to about 89.9 degrees
// away from -c.
constexpr double kSearchRadius = 1e3;
// The search stops when the ellipsoid is this small relative to the radius...
constexpr double kRelativeSize = 1e-12;
// ... or after this many cuts per dimension squared.
constexpr int kCutsPerSquaredDimension = 80;
// Clouds from this size are projected and keyed side by side (the sort chooses its own threads).
constexpr std::size_t kParallelSortPoints = 20000;
// A sort starting from a nearby order moves each point this many places on average before a fresh
// sort is cheaper.
constexpr std::size_t kInsertionMovesPerPoint = 1;

struct Support {
    double value;            // H(w)
    Eigen::VectorXd vertex;  // a vertex of D where a . w = H(w)
};

// Projections with the indices they belong to, kept side by side so that the sorts read them in
// order instead of looking each one up.
using Keyed = std::vector<std::pair<double, int>>;

// Sorts `keyed` in place by increasing projection with insertion, which costs one move per pair out
// of order: cheap for the order of a nearby direction. Gives up, leaving some permutation, once more
// than `budget` moves would be needed.
bool InsertionSorted(Keyed& keyed, std::size_t budget) {
    std::size_t moves = 0;
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        const std::pair<double, int> entry = keyed[i];
        std::size_t j = i;
        for (; j > 0 && entry.first < keyed[j - 1].first; --j) keyed[j] = keyed[j - 1];
        keyed[j] = entry;
        moves += i - j;
        if (moves > budget) return false;
    }
    return true;
}

bool StrictlyIncreasing(const Keyed& keyed) {
    for (std::size_t i = 1; i < keyed.size(); ++i) {
        if (!(keyed[i - 1].first < keyed[i].first)) return false;
    }
    return true;
}

// keyed[i] := (projection[order[i]], order[i]) for i = 0 ... n-1; side by side for large arrays.
void Key(const std::vector<double>& projection, const std::vector<int>& order, Keyed& keyed) {
    const std::size_t n = order.size();
    keyed.resize(n);
    const auto key = [&](std::size_t i) {
        keyed[i] = {projection[static_cast<std::size_t>(order[i])], order[i]};
    };
    if (n >= kParallelSortPoints) {
        tbb::parallel_for(std::size_t{0}, n, key);
    } else {
        for (std::size_t i = 0; i < n; ++i) key(i);
    }
}

// The indices in the order of `keyed`.
std::vector<int> Indices(const Keyed& keyed) {
    std::vector<int> order(keyed.size());
    for (std::size_t i = 0; i < keyed.size(); ++i) order[i] = keyed[i].second;
    return order;
}

// The indices as std::sort of them by projection leaves them: the order the support vertex of tied
// (or NaN) projections depends on.
std::vector<int> IndexSort(const std::vector<double>& projection) {
    std::vector<int> order(projection.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&projection](int a, int b) {
        return projection[static_cast<std::size_t>(a)] < projection[static_cast<std::size_t>(b)];
    });
    return order;
}

}  // namespace

std::vector<int> ByProjection(const std::vector<double>& projection, std::vector<int> guess) {
    const std::size_t n = projection.size();
    const bool any_nan = std::any_of(projection.begin(), projection.end(), [](double p) { return std::isnan(p); });
    if (any_nan) return IndexSort(projection);
    // Distinct projections have one order, however it is reached: by insertion from the guess when
    // that is nearly in order, else by a sort (side by side for large arrays) of what the insertion
    // left, a permutation of the keyed indices. Ties take the index sort's order.
    const bool from_guess = guess.size() == n;
    if (!from_guess) {
        guess.resize(n);
        std::iota(guess.begin(), guess.end(), 0);
    }
    Keyed keyed;
    Key(projection, guess, keyed);
    if (!from_guess || !InsertionSorted(keyed, kInsertionMovesPerPoint * n)) {
        const auto by_projection = [](const std::pair<double, int>& a, const std::pair<double, int>& b) {
            return a.first < b.first;
        };
        std::sort(std::execution::par, keyed.begin(), keyed.end(), by_projection);
    }
    return StrictlyIncreasing(keyed) ? Indices(keyed) : IndexSort(projection);
}

namespace {

// value += w[i] * projection[order[i]] and vertex += w[i] * x[order[i]], position after position: over
// the positions of non-zero weight when `skip_zero_weights`, else over all. The points are read in the
// order's scattered sequence, so those a few positions ahead are requested early; with the dimension D
// fixed at compile time (D > 0) the running sums stay in registers. The operations are the same.
template <int D>
void AddWeightedPoints(const WalkCloud<double>& cloud, const std::vector<double>& projection,
                       const std::vector<int>& order, bool skip_zero_weights, double& value, double* vertex) {
    const int d = D > 0 ? D : cloud.dimension();
    double local[D > 0 ? D : 1] = {};
    double* sums = D > 0 ? local : vertex;
    if constexpr (D > 0) std::copy(vertex, vertex + D, local);
    double sum = value;
    const auto add = [&](int position) {
        const double weight = static_cast<double>(cloud.weights()[static_cast<std::size_t>(position)]);
        const int index = order[static_cast<std::size_t>(position)];
        sum += weight * projection[static_cast<std::size_t>(index)];
        const double* x = cloud.point(index);
#pragma GCC unroll 6
        for (int j = 0; j < d; ++j) sums[j] += weight * x[j];
    };
    const auto request = [&](int position) {
        const int index = order[static_cast<std::size_t>(position)];
        __builtin_prefetch(cloud.point(index));
        __builtin_prefetch(&projection[static_cast<std::size_t>(index)]);
    };
    constexpr std::size_t kLookAhead = 16;
    if (skip_zero_weights) {
        const std::vector<int>& positions = cloud.nonzero_weight_positions();
        for (std::size_t k = 0; k < positions.size(); ++k) {
            if (k + kLookAhead < positions.size()) request(positions[k + kLookAhead]);
            add(positions[k]);
        }
    } else {
        const int n = cloud.point_count();
        for (int position = 0; position < n; ++position) {
            if (position + static_cast<int>(kLookAhead) < n) request(position + static_cast<int>(kLookAhead));
            add(position);
        }
    }
    value = sum;
    if constexpr (D > 0) std::copy(local, local + D, vertex);
}

// H(w) and its maximising vertex: the points sorted by increasing projection on w, weighted by the
// (non-decreasing) weights in that order. Successive directions of the search lie ever closer, so
// each sort starts from the order of the one before, kept in `order`.
Support SupportOf(const WalkCloud<double>& cloud, const Eigen::VectorXd& w, std::vector<double>& projection,
                  std::vector<int>& order) {
    const int n = cloud.point_count();
    const int d = cloud.dimension();
    projection.resize(static_cast<std::size_t>(n));
    const auto project = [&](int i) {
        const double* x = cloud.point(i);
        double sum = 0.0;
        for (int j = 0; j < d; ++j) sum += x[j] * w(j);
        projection[static_cast<std::size_t>(i)] = sum;
    };
    if (static_cast<std::size_t>(n) >= kParallelSortPoints) {
        tbb::parallel_for(0, n, project);
    } else {
        for (int i = 0; i < n; ++i) project(i);
    }
    order = ByProjection(projection, std::move(order));
    // A zero weight adds a zero to sums that start at +0 and so can never be -0: nothing, as long as
    // the projection and coordinates it multiplies are finite.
    const bool finite = cloud.all_finite() && std::all_of(projection.begin(), projection.end(),
                                                           [](double p) { return std::isfinite(p); });
    double value = 0.0;
    std::vector<double> vertex(static_cast<std::size_t>(d), 0.0);
    WithFixedDimension(d, [&](auto dimension) {
        AddWeightedPoints<decltype(dimension)::value>(cloud, projection, order, finite, value, vertex.data());
    });
    Support support{value, Eigen::Map<const Eigen::VectorXd>(vertex.data(), d)};
    return support;
}

}  // namespace

std::optional<std::vector<double>> LineEntryNormal(const WalkCloud<double>& cloud, const std::vector<double>& c) {
    const int d = cloud.dimension();
    const int m = d - 1;
    if (m < 1 || c.size() < static_cast<std::size_t>(d)) return std::nullopt;
    Eigen::VectorXd direction(d);
    for (int j = 0; j < d; ++j) direction(j) = c[static_cast<std::size_t>(j)];
    const double length = direction.norm();
    if (!(length > 0.0) || !std::isfinite(length)) return std::nullopt;
    direction /= length;

    // An orthonormal basis of the plane orthogonal to c: the last d - 1 columns of a full QR of c.
    const Eigen::MatrixXd q = Eigen::HouseholderQR<Eigen::MatrixXd>(direction).householderQ();
    const Eigen::MatrixXd basis = q.rightCols(m);

    Eigen::VectorXd centre = Eigen::VectorXd::Zero(m);
    Eigen::MatrixXd shape = Eigen::MatrixXd::Identity(m, m) * (kSearchRadius * kSearchRadius);
    Eigen::VectorXd best = centre;
    std::vector<double> projection;
    std::vector<int> order;
    double best_value = SupportOf(cloud, -direction, projection, order).value;
    const double size_bound = kRelativeSize * kSearchRadius;
    for (int cut = 0; cut < kCutsPerSquaredDimension * m * m; ++cut) {
        const Support support = SupportOf(cloud, -direction + basis * centre, projection, order);
        if (support.value < best_value) {
            best_value = support.value;
            best = centre;
        }
        const Eigen::VectorXd gradient = basis.transpose() * support.vertex;
        const double scale = std::sqrt(gradient.dot(shape * gradient));
        if (!(scale > 0.0) || !std::isfinite(scale)) break;  // a minimiser, or numbers beyond use
        const Eigen::VectorXd step = shape * gradient / scale;
        if (m == 1) {
            centre -= 0.5 * step;
            shape /= 4.0;
        } else {
            const double k = static_cast<double>(m);
            centre -= step / (k + 1.0);
            shape = (k * k / (k * k - 1.0)) * (shape - (2.0 / (k + 1.0)) * step * step.transpose());
            shape = 0.5 * (shape + shape.transpose()).eval();  // symmetric against rounding
        }
        if (std::sqrt(shape.trace()) < size_bound) break;
    }
    if (!(best.norm() < 0.5 * kSearchRadius)) return std::nullopt;

    const Eigen::VectorXd w = -direction + basis * best;
    return std::vector<double>(w.data(), w.data() + d);
}

}  // namespace kelvani
