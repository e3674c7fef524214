// The barycentric coordinates of x in the simplex v_0 ... v_d are affine: with M = [v_1 - v_0, ...,
// v_d - v_0], lambda_k(x) for k >= 1 is row k - 1 of M^-1 applied to x - v_0, and lambda_0 is 1 less
// their sum. The facet opposite v_k is where lambda_k vanishes, so x lies lambda_k(x) / |grad lambda_k|
// from it. The inverse is taken by a fully pivoted LU and trusted only where M M^-1 is the identity to
// a few roundings; the depth is then accurate to a share of itself far below what it is compared with.

#include "engine/certificates/simplex_depth.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include <Eigen/Dense>

namespace kelvani {
namespace {

// Simplices of more corners than this are not worth the d^3 work of the proof: their answers take the
// solve's other route.
constexpr std::size_t kMostCorners = 65;
// How far M M^-1 may stray from the identity, entry by entry, for the inverse to be trusted.
constexpr double kInverseResidual = 1e-10;

}  // namespace

double OriginDepthInSimplex(const std::vector<std::vector<double>>& vertices, const std::vector<double>& weights) {
    const std::size_t corners = vertices.size();
    if (corners < 2 || corners > kMostCorners || weights.size() != corners) return 0.0;
    const auto d = static_cast<Eigen::Index>(corners - 1);
    for (const std::vector<double>& v : vertices) {
        if (static_cast<Eigen::Index>(v.size()) != d) return 0.0;
    }
    for (const double w : weights) {
        if (!(w > 0.0)) return 0.0;
    }
    Eigen::MatrixXd edges(d, d);
    for (Eigen::Index j = 0; j < d; ++j) {
        for (Eigen::Index i = 0; i < d; ++i) {
            edges(i, j) = vertices[static_cast<std::size_t>(j + 1)][static_cast<std::size_t>(i)] - vertices[0][static_cast<std::size_t>(i)];
        }
    }
    const Eigen::FullPivLU<Eigen::MatrixXd> lu(edges);
    if (!lu.isInvertible()) return 0.0;
    const Eigen::MatrixXd inverse = lu.inverse();
    if (!((edges * inverse - Eigen::MatrixXd::Identity(d, d)).cwiseAbs().maxCoeff() <= kInverseResidual)) return 0.0;
    double depth = weights[0] / inverse.colwise().sum().norm();
    for (Eigen::Index k = 1; k <= d; ++k) depth = std::min(depth, weights[static_cast<std::size_t>(k)] / inverse.row(k - 1).norm());
    return depth > 0.0 ? depth : 0.0;
}

}  // namespace kelvani
