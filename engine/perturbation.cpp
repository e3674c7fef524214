/*
 * Finds the rank of a cloud by pivoted QR, and jitters engine copies with a xorshift generator
 * seeded from the attempt number, so equal inputs give equal copies.
 */
#include "engine/perturbation.h"

#include <Eigen/Dense>
#include <cstdint>

namespace kelvani {

int AffineRank(const WeightedCloud& cloud) {
    const int d = cloud.dimension();
    Eigen::MatrixXd centred(cloud.size(), d);
    Eigen::VectorXd mean = Eigen::VectorXd::Zero(d);
    for (int j = 0; j < cloud.size(); ++j) mean += Eigen::Map<const Eigen::VectorXd>(cloud.point(j), d);
    mean /= cloud.size();
    for (int j = 0; j < cloud.size(); ++j) centred.row(j) = Eigen::Map<const Eigen::VectorXd>(cloud.point(j), d) - mean;
    Eigen::ColPivHouseholderQR<Eigen::MatrixXd> qr(centred);
    // Relative to the largest pivot, so the rank does not depend on the cloud's scale.
    qr.setThreshold(1e-6);
    return static_cast<int>(qr.rank());
}

ProcessAg Perturbed(const ProcessAg& engine, int attempt) {
    ProcessAg perturbed = engine;
    perturbed.facets.clear();
    const WeightedCloud cloud(engine);
    const double scale = 1e-3 * (cloud.radius() > 0.0 ? cloud.radius() : 1.0);
    // The attempt must not be 0: a zero state stays zero, and every coordinate would shift by the
    // same -scale.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL * static_cast<std::uint64_t>(attempt);
    for (Point& p : perturbed.data) {
        for (float& x : p.coordinates) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            // The top 53 bits fill a double exactly, giving [0, 1), then stretched to [-1, 1).
            const double unit = static_cast<double>(state >> 11) / static_cast<double>(1ULL << 53) * 2.0 - 1.0;
            x = static_cast<float>(x + scale * unit);
        }
    }
    return perturbed;
}

}  // namespace kelvani
