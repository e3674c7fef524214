/*
 * Turns a direction into a face of a weighted point cloud: points are projected on the direction
 * and sorted, and runs of nearly equal projections become blocks. Where the differences inside the
 * blocks fix a single orthogonal direction, that direction replaces the given one as the face's
 * normal. Entry is either by a direction, or by an existing facet whose blocks first yield the
 * direction and then go through the same sorting. Blocks are (start, size) runs of positions in
 * the sorted order, not point indices.
 */
#include "engine/supporting_face.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>

namespace kelvani {
namespace {

std::vector<double> Projections(const WeightedCloud& region, const std::vector<double>& u) {
    std::vector<double> projections(static_cast<std::size_t>(region.size()));
    for (int j = 0; j < region.size(); ++j) {
        projections[static_cast<std::size_t>(j)] = DotDouble(region.point(j), u.data(), region.dimension());
    }
    return projections;
}

// The unit vector orthogonal to the differences of the points inside each block (runs of positions
// of `order`), oriented like `u`, when those differences span exactly d - 1 dimensions.
std::optional<std::vector<double>> NormalOrthogonalToBlocks(const WeightedCloud& region, const std::vector<int>& order,
                                                            const std::vector<std::pair<int, int>>& blocks,
                                                            const std::vector<double>& u) {
    const int d = region.dimension();
    int rows = 0;
    // A block of s points gives s - 1 consecutive differences, which span the same space as all
    // its pairwise ones. With d = 3, two blocks of 2 give 2 rows, just enough for a normal.
    for (const auto& block : blocks) rows += block.second - 1;
    // No differences at all (d = 1, or nothing tied) leave no spread to be orthogonal to.
    if (rows == 0 || rows < d - 1) return std::nullopt;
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
    // The full V is needed: with only d - 1 rows a thin one would lack column d - 1, the direction
    // orthogonal to them all.
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(spread, Eigen::ComputeFullV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    const double largest = sigma.size() > 0 ? sigma[0] : 0.0;
    int rank = 0;
    // Singular values are judged relative to the largest, so the rank does not depend on the
    // data's scale.
    for (int i = 0; i < sigma.size(); ++i) rank += sigma[i] > 1e-9 * largest ? 1 : 0;
    if (rank != d - 1) return std::nullopt;
    Eigen::VectorXd normal = svd.matrixV().col(d - 1);
    double along = 0.0;
    for (int i = 0; i < d; ++i) along += normal[i] * u[static_cast<std::size_t>(i)];
    // The decomposition leaves the sign of a singular vector open.
    if (along < 0.0) normal = -normal;
    std::vector<double> refined(static_cast<std::size_t>(d));
    for (int i = 0; i < d; ++i) refined[static_cast<std::size_t>(i)] = normal[i];
    return refined;
}

}  // namespace

Facet SupportingFace(const WeightedCloud& region, const std::vector<float>& normal, double tie_tolerance) {
    const int d = region.dimension();
    const int n = region.size();
    std::vector<double> u = Widened(normal, static_cast<std::size_t>(d));
    const double length = std::sqrt(DotDouble(u.data(), u.data(), d));
    if (length > 0.0) {
        for (double& x : u) x /= length;
    }

    const std::vector<double> projections = Projections(region, u);
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    // Ascending, so the points farthest along u come last; equal projections keep index order,
    // which makes the permutation reproducible.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return projections[static_cast<std::size_t>(a)] < projections[static_cast<std::size_t>(b)];
    });

    // Scaled by the cloud's size: 1e-6 at radius 50 allows gaps of 5e-5.
    const double tolerance = tie_tolerance * (region.radius() > 0.0 ? region.radius() : 1.0);
    std::vector<std::pair<int, int>> blocks;  // (start, size)
    // Each point is compared with its predecessor, not with the block's first point, so ties
    // chain: at tolerance 0.1, projections 0, 0.08 and 0.16 form one block. Single points are not
    // listed.
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && projections[static_cast<std::size_t>(order[static_cast<std::size_t>(end)])] -
                                  projections[static_cast<std::size_t>(order[static_cast<std::size_t>(end - 1)])] <=
                              tolerance) {
            ++end;
        }
        if (end - start > 1) blocks.emplace_back(start, end - start);
        start = end;
    }

    // Only the normal is refined; order and blocks remain those found along u.
    const std::vector<double> refined = NormalOrthogonalToBlocks(region, order, blocks, u).value_or(u);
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
    // Computed from the normal as rounded to float, so the term belongs to the stored normal.
    face.member_h = static_cast<float>(-region.SupportMax(Widened(face.normal.coordinates, static_cast<std::size_t>(d))));
    return face;
}

}  // namespace kelvani

namespace kelvani {

// The given blocks serve only to find the normal. Sorting and ties are then redone, so the
// result's blocks can differ from the facet's; empty when its blocks do not span d - 1 dimensions.
std::optional<Facet> SupportingFaceOfBlocks(const WeightedCloud& region, const Facet& facet, double tie_tolerance) {
    const int d = region.dimension();
    std::vector<std::pair<int, int>> blocks;
    auto size = facet.block_sizes.begin();
    for (auto start = facet.block_starts.begin(); start != facet.block_starts.end(); ++start, ++size) {
        blocks.emplace_back(*start, *size);
    }
    const std::optional<std::vector<double>> normal = NormalOrthogonalToBlocks(
        region, facet.permutation, blocks, Widened(facet.normal.coordinates, static_cast<std::size_t>(d)));
    if (!normal) return std::nullopt;
    std::vector<float> rounded(normal->begin(), normal->end());
    return SupportingFace(region, rounded, tie_tolerance);
}

}  // namespace kelvani
