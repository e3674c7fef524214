// The least-squares solve of an answer's combination by column-pivoted QR, with two refinement steps on
// compensated residuals.

#include "engine/solve/combination_polish.h"

#include <cstddef>

#include <Eigen/Dense>

#include "engine/certificates/compensated_dot.h"

namespace kelvani {
namespace {

using Matrix = Eigen::MatrixXd;
using Vector = Eigen::VectorXd;

constexpr int kRefinements = 2;
// Rounds of dropping vertices whose weight comes out negative.
constexpr int kRounds = 3;

// rhs - A z, each entry in twice the precision.
Vector Residual(const Matrix& rows, const Vector& z, const Vector& rhs) {
    Vector residual(rows.cols());
    for (Eigen::Index i = 0; i < rows.cols(); ++i) {
        residual(i) = -CompensatedDot(rows.col(i).data(), z.data(), static_cast<int>(z.size()), -rhs(i));
    }
    return residual;
}

}  // namespace

void PolishCombination(ExactAnswer& answer, const std::vector<double>& c) {
    const bool ray = answer.status == kOptimal;
    if ((!ray && answer.status != kNoSolution) || answer.vertices.empty()) return;
    const auto d = static_cast<Eigen::Index>(c.size());
    for (int round = 0; round < kRounds; ++round) {
        const auto vertices = static_cast<Eigen::Index>(answer.vertices.size());
        const Eigen::Index unknowns = vertices + (ray ? 1 : 0);
        Matrix system(d + 1, unknowns);
        for (Eigen::Index k = 0; k < vertices; ++k) {
            system.col(k).head(d) = Eigen::Map<const Vector>(answer.vertices[static_cast<std::size_t>(k)].data(), d);
            system(d, k) = 1.0;
        }
        if (ray) {
            system.col(vertices).head(d) = -Eigen::Map<const Vector>(c.data(), d);
            system(d, vertices) = 0.0;
        }
        Vector rhs = Vector::Zero(d + 1);
        rhs(d) = 1.0;
        const Eigen::ColPivHouseholderQR<Matrix> qr(system);
        // The rows of the system as columns, for the residual's contiguous dot products.
        const Matrix rows = system.transpose();
        Vector z = qr.solve(rhs);
        for (int refinement = 0; refinement < kRefinements; ++refinement) z += qr.solve(Residual(rows, z, rhs));

        std::vector<std::vector<double>> kept;
        std::vector<double> weights;
        for (Eigen::Index k = 0; k < vertices; ++k) {
            if (!(z(k) >= 0.0)) continue;
            kept.push_back(answer.vertices[static_cast<std::size_t>(k)]);
            weights.push_back(z(k));
        }
        const bool all_kept = kept.size() == answer.vertices.size();
        if (kept.empty()) return;
        answer.vertices = std::move(kept);
        answer.weights = std::move(weights);
        answer.t = ray ? z(vertices) : 0.0;
        if (all_kept) return;
    }
}

}  // namespace kelvani
