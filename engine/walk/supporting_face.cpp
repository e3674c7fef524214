// The face a normal supports, read off the data: the points sorted by projection, runs of near-equal
// projections over differing weights taken as blocks, and the tie tolerance shrunk a hundredfold at a
// time until the blocks' differences span at most d - 1 dimensions (by an SVD, whose null direction then
// refines the normal).

#include "engine/walk/supporting_face.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>

#include "geometry/dot.h"

namespace kelvani {
namespace {

// Each retry of the tie search divides the tolerance by 100, and below this multiple of the radius
// only exact ties are left.
constexpr double kToleranceShrink = 1e-2;
constexpr double kSmallestTolerance = 1e-12;

std::vector<double> Projections(const WeightedCloud& region, const std::vector<double>& u) {
    std::vector<double> projections(static_cast<std::size_t>(region.size()));
    for (int j = 0; j < region.size(); ++j) {
        projections[static_cast<std::size_t>(j)] = DotN(region.point(j), u.data(), region.dimension());
    }
    return projections;
}

using Blocks = std::vector<std::pair<int, int>>;  // (start, size) of each run of positions

// How the differences of the points inside each block (runs of positions of `order`) spread: the
// dimension they span and, when that is exactly d - 1, the unit vector orthogonal to them, oriented
// like `u`.
struct BlockSpread {
    int rank = 0;
    std::optional<std::vector<double>> normal;
};

BlockSpread SpreadOfBlocks(const WeightedCloud& region, const std::vector<int>& order, const Blocks& blocks,
                           const std::vector<double>& u) {
    const int d = region.dimension();
    int rows = 0;
    for (const auto& block : blocks) rows += block.second - 1;
    if (rows == 0) return {};
    Eigen::MatrixXd spread(rows, d);
    int row = 0;
    for (const auto& block : blocks) {
        for (int j = block.first; j + 1 < block.first + block.second; ++j) {
            const double* next = region.point(order[static_cast<std::size_t>(j + 1)]);
            const double* here = region.point(order[static_cast<std::size_t>(j)]);
            for (int i = 0; i < d; ++i) spread(row, i) = next[i] - here[i];
            ++row;
        }
    }
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(spread, Eigen::ComputeFullV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    const double largest = sigma.size() > 0 ? sigma[0] : 0.0;
    BlockSpread result;
    for (int i = 0; i < sigma.size(); ++i) result.rank += sigma[i] > 1e-9 * largest ? 1 : 0;
    if (result.rank != d - 1) return result;
    Eigen::VectorXd normal = svd.matrixV().col(d - 1);
    double along = 0.0;
    for (int i = 0; i < d; ++i) along += normal[i] * u[static_cast<std::size_t>(i)];
    if (along < 0.0) normal = -normal;
    result.normal = std::vector<double>(normal.data(), normal.data() + d);
    return result;
}

// The runs of consecutive positions whose projections lie within `tolerance` of their neighbour's.
// A run whose positions all carry the same weight is left out: exchanging its points moves no weighted
// mean, so as a block it would add nothing to the face.
Blocks TieRuns(const WeightedCloud& region, const std::vector<double>& projections, const std::vector<int>& order,
               double tolerance) {
    const int n = static_cast<int>(order.size());
    const auto projection = [&](int position) {
        return projections[static_cast<std::size_t>(order[static_cast<std::size_t>(position)])];
    };
    Blocks blocks;
    for (int start = 0; start < n;) {
        int end = start + 1;
        bool weights_differ = false;
        while (end < n && projection(end) - projection(end - 1) <= tolerance) {
            weights_differ |= region.weight(end) != region.weight(start);
            ++end;
        }
        if (weights_differ) blocks.emplace_back(start, end - start);
        start = end;
    }
    return blocks;
}

}  // namespace

Facet SupportingFace(const WeightedCloud& region, const std::vector<float>& normal, double tie_tolerance) {
    const int d = region.dimension();
    const int n = region.size();
    std::vector<double> u = Widened(normal, static_cast<std::size_t>(d));
    const double length = std::sqrt(DotN(u.data(), u.data(), d));
    if (length > 0.0) {
        for (double& x : u) x /= length;
    }

    const std::vector<double> projections = Projections(region, u);
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return projections[static_cast<std::size_t>(a)] < projections[static_cast<std::size_t>(b)];
    });

    // Points that truly tie along the face's normal lie on one hyperplane, so their differences span
    // at most d - 1 dimensions. In a large cloud of points in general position, neighbouring
    // projections also come closer than the tolerance by chance, and those runs spread in all d
    // dimensions: the tolerance then shrinks until the ties it finds are coplanar (at worst to exact
    // ties only).
    const double scale = region.radius() > 0.0 ? region.radius() : 1.0;
    Blocks blocks;
    BlockSpread spread;
    for (double tolerance = tie_tolerance * scale;; tolerance *= kToleranceShrink) {
        if (tolerance < kSmallestTolerance * scale) tolerance = 0.0;
        blocks = TieRuns(region, projections, order, tolerance);
        spread = SpreadOfBlocks(region, order, blocks, u);
        if (spread.rank <= d - 1 || tolerance == 0.0) break;
    }
    if (spread.rank > d - 1) blocks.clear();

    const std::vector<double> refined = spread.normal.value_or(u);
    Facet face;
    face.dimension = d;
    face.k = d - 1;
    face.normal = Vector(d);
    for (int i = 0; i < d; ++i) {
        face.normal.coordinates[static_cast<std::size_t>(i)] = static_cast<float>(refined[static_cast<std::size_t>(i)]);
    }
    for (const auto& block : blocks) {
        face.block_starts.push_back(block.first);
        face.block_sizes.push_back(block.second);
    }
    face.permutation = std::move(order);
    face.member_h = static_cast<float>(-region.SupportMax(Widened(face.normal.coordinates, static_cast<std::size_t>(d))));
    return face;
}

}  // namespace kelvani
