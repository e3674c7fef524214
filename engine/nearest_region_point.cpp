#include "engine/nearest_region_point.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

namespace kelvani {
namespace {

using Vec = Eigen::VectorXd;

// A vertex kept by the iteration, shifted by -target, with the ordering of the points that gives it.
struct Corner {
    Vec shifted;
    std::vector<int> order;
};

// The iteration ends when the best vertex improves on the current point by less than this share of the
// squared size of the vertices kept...
constexpr double kImprovementShare = 1e-12;
// ... affine coefficients at or below this count as leaving the simplex ...
constexpr double kPositiveCoefficient = 1e-12;
// ... and convex coefficients at or below this drop their vertex.
constexpr double kDroppedCoefficient = 1e-14;

int StepBound(int d) { return 1000 + 100 * d; }

// Coefficients alpha, summing to one, of the point of the vertices' affine hull nearest to the origin:
// the least-squares solution of s_0 + sum_i beta_i (s_i - s_0) = 0, of least norm when the vertices are
// affinely dependent.
std::vector<double> AffineMinimizer(const std::vector<Corner>& corners) {
    const std::size_t m = corners.size();
    std::vector<double> alpha(m, 0.0);
    if (m == 1) {
        alpha[0] = 1.0;
        return alpha;
    }
    const Vec& first = corners[0].shifted;
    Eigen::MatrixXd edges(first.size(), static_cast<Eigen::Index>(m - 1));
    for (std::size_t i = 1; i < m; ++i) edges.col(static_cast<Eigen::Index>(i - 1)) = corners[i].shifted - first;
    const Vec beta = edges.jacobiSvd(Eigen::ComputeThinU | Eigen::ComputeThinV).solve(-first);
    alpha[0] = 1.0 - beta.sum();
    for (std::size_t i = 1; i < m; ++i) alpha[i] = beta[static_cast<Eigen::Index>(i - 1)];
    return alpha;
}

Vec Combination(const std::vector<Corner>& corners, const std::vector<double>& coefficients) {
    Vec x = Vec::Zero(corners[0].shifted.size());
    for (std::size_t i = 0; i < corners.size(); ++i) x += coefficients[i] * corners[i].shifted;
    return x;
}

// The region's vertex that minimises a . x.
Corner LowestVertex(const WeightedCloud& region, const Vec& x, const Vec& target) {
    std::vector<double> away(static_cast<std::size_t>(x.size()));
    for (Eigen::Index i = 0; i < x.size(); ++i) away[static_cast<std::size_t>(i)] = -x[i];
    Corner corner;
    corner.order = region.SupportOrder(away);
    const std::vector<double> vertex = region.VertexOf(corner.order);
    corner.shifted = Eigen::Map<const Vec>(vertex.data(), static_cast<Eigen::Index>(vertex.size())) - target;
    return corner;
}

}  // namespace

NearestRegionPoint NearestPointOfRegion(const WeightedCloud& region, const std::vector<double>& target,
                                        double decide_within) {
    const int d = region.dimension();
    Vec shift = Vec::Zero(d);
    for (int i = 0; i < d && i < static_cast<int>(target.size()); ++i) shift[i] = target[static_cast<std::size_t>(i)];

    // Start from the vertex lowest along the target (any vertex would do).
    std::vector<Corner> kept{LowestVertex(region, -shift, shift)};
    std::vector<double> lambda{1.0};
    Vec x = kept[0].shifted;
    bool converged = false;

    for (int step = 0; step < StepBound(d) && !converged; ++step) {
        if (decide_within > 0 && x.norm() <= decide_within) {
            converged = true;
            break;
        }
        Corner lowest = LowestVertex(region, x, shift);
        const Vec& v = lowest.shifted;
        // min over the region of (a - target) . x = v . x > 0: the target lies outside.
        if (decide_within > 0 && x.dot(v) > 0) {
            converged = true;
            break;
        }
        double size = v.squaredNorm();
        for (const Corner& corner : kept) size = std::max(size, corner.shifted.squaredNorm());
        if (x.squaredNorm() - x.dot(v) <= kImprovementShare * size ||
            std::any_of(kept.begin(), kept.end(), [&](const Corner& corner) { return corner.shifted == v; })) {
            converged = true;
            break;
        }
        kept.push_back(std::move(lowest));
        lambda.push_back(0.0);

        // Minor cycle: move towards the affine minimiser of the kept vertices, stopping at the boundary of
        // their simplex and dropping the vertices whose coefficients reach zero there.
        for (;;) {
            const std::vector<double> alpha = AffineMinimizer(kept);
            const bool inside = std::all_of(alpha.begin(), alpha.end(), [](double a) { return a > kPositiveCoefficient; });
            if (inside) {
                lambda = alpha;
                x = Combination(kept, lambda);
                break;
            }
            double theta = 1.0;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                if (alpha[i] <= kPositiveCoefficient) theta = std::min(theta, lambda[i] / (lambda[i] - alpha[i]));
            }
            for (std::size_t i = 0; i < kept.size(); ++i) lambda[i] = theta * alpha[i] + (1.0 - theta) * lambda[i];
            std::size_t write = 0;
            for (std::size_t i = 0; i < kept.size(); ++i) {
                if (lambda[i] <= kDroppedCoefficient) continue;
                kept[write] = std::move(kept[i]);
                lambda[write] = lambda[i];
                ++write;
            }
            if (write == kept.size()) {
                // Rounding kept every coefficient positive: drop the smallest to make progress.
                const auto smallest = std::min_element(lambda.begin(), lambda.end()) - lambda.begin();
                kept.erase(kept.begin() + smallest);
                lambda.erase(lambda.begin() + smallest);
                write = kept.size();
            }
            kept.resize(write);
            lambda.resize(write);
            double total = 0.0;
            for (double l : lambda) total += l;
            for (double& l : lambda) l /= total;
            x = Combination(kept, lambda);
        }
    }

    NearestRegionPoint nearest;
    nearest.converged = converged;
    nearest.distance = x.norm();
    nearest.point.resize(static_cast<std::size_t>(d));
    for (int i = 0; i < d; ++i) nearest.point[static_cast<std::size_t>(i)] = x[i] + shift[i];
    for (Corner& corner : kept) {
        const Vec vertex = corner.shifted + shift;
        nearest.vertices.emplace_back(vertex.data(), vertex.data() + d);
        nearest.orders.push_back(std::move(corner.order));
    }
    nearest.coefficients = lambda;
    return nearest;
}

}  // namespace kelvani
