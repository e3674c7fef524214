#include "engine/face_point.h"

#include <Eigen/Dense>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

namespace kelvani {
namespace {

struct Block {
    int start;
    int size;
};

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3g", value);
    return text;
}

// The face's blocks that give it freedom; or, when its ordering and blocks do not fit this cloud, why.
std::string ReadBlocks(const WeightedCloud& cloud, const kFace& face, std::vector<Block>& blocks) {
    const int n = cloud.size();
    if (face.permutation.size() != static_cast<std::size_t>(n)) {
        return "the face's ordering has " + std::to_string(face.permutation.size()) + " positions for " +
               std::to_string(n) + " data points";
    }
    for (int index : face.permutation) {
        if (index < 0 || index >= n) return "the face's ordering names data point " + std::to_string(index);
    }
    if (face.block_starts.size() != face.block_sizes.size()) return "the face's block lists differ in length";
    int free_from = 0;
    for (auto start = face.block_starts.begin(), size = face.block_sizes.begin(); start != face.block_starts.end();
         ++start, ++size) {
        if (*start < free_from || *size < 2 || *start > n - *size) {
            return "the face's block at position " + std::to_string(*start) + " of size " + std::to_string(*size) +
                   " overlaps another or leaves the ordering";
        }
        free_from = *start + *size;
        // A block whose weights are all equal is one point, whatever the order inside it: its positions
        // are fixed ones, and leaving them out keeps their differences from absorbing the solve.
        bool equal_weights = true;
        for (int j = *start + 1; j < free_from; ++j)
            equal_weights = equal_weights && cloud.weight(j) == cloud.weight(*start);
        if (!equal_weights) blocks.push_back({*start, *size});
    }
    return {};
}

// Finds lambda (and t when `direction` is given) with
//     p + t * direction = fixed + sum_B sum_{j in B} lambda_j * x[pi(j)],   sum_{j in B} lambda_j = W_B,
// by least squares on the block differences, then checks residual and majorisation.
FaceFit Fit(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& p,
            const std::vector<double>* direction) {
    FaceFit fit;
    std::vector<Block> blocks;
    fit.reason = ReadBlocks(cloud, face, blocks);
    if (!fit.reason.empty()) return fit;

    const int d = cloud.dimension();
    const auto x = [&](int position) { return cloud.point(face.permutation[static_cast<std::size_t>(position)]); };

    // right := p - fixed - sum_B W_B * x[pi(s)]: every position's weight placed on its own point,
    // except that a block's whole weight starts on its first point.
    Eigen::VectorXd right(d);
    for (int i = 0; i < d; ++i) right[i] = i < static_cast<int>(p.size()) ? p[static_cast<std::size_t>(i)] : 0.0;
    std::vector<bool> in_block(static_cast<std::size_t>(cloud.size()), false);
    for (const Block& block : blocks) {
        double block_weight = 0.0;
        for (int j = block.start; j < block.start + block.size; ++j) {
            block_weight += cloud.weight(j);
            in_block[static_cast<std::size_t>(j)] = true;
        }
        for (int i = 0; i < d; ++i) right[i] -= block_weight * x(block.start)[i];
    }
    for (int position = 0; position < cloud.size(); ++position) {
        if (in_block[static_cast<std::size_t>(position)]) continue;
        for (int i = 0; i < d; ++i) right[i] -= cloud.weight(position) * x(position)[i];
    }

    // Columns: -direction (for t), then x[pi(j)] - x[pi(s)] for every block position after the first.
    int unknowns = direction ? 1 : 0;
    for (const Block& block : blocks) unknowns += block.size - 1;
    Eigen::MatrixXd columns(d, unknowns);
    int column = 0;
    if (direction) {
        for (int i = 0; i < d; ++i) {
            const bool given = i < static_cast<int>(direction->size());
            columns(i, column) = given ? -(*direction)[static_cast<std::size_t>(i)] : 0.0;
        }
        ++column;
    }
    for (const Block& block : blocks) {
        for (int j = block.start + 1; j < block.start + block.size; ++j, ++column) {
            for (int i = 0; i < d; ++i) columns(i, column) = x(j)[i] - x(block.start)[i];
        }
    }

    Eigen::VectorXd solution = Eigen::VectorXd::Zero(unknowns);
    if (unknowns > 0) solution = columns.completeOrthogonalDecomposition().solve(right);
    fit.residual = (columns * solution - right).norm();
    if (direction) fit.t = solution[0];

    column = direction ? 1 : 0;
    for (const Block& block : blocks) {
        std::vector<double> lambda(static_cast<std::size_t>(block.size));
        std::vector<double> weights(static_cast<std::size_t>(block.size));
        double rest = 0.0;
        for (int j = 1; j < block.size; ++j, ++column) {
            lambda[static_cast<std::size_t>(j)] = solution[column];
            rest += solution[column];
        }
        double block_weight = 0.0;
        for (int j = 0; j < block.size; ++j) {
            weights[static_cast<std::size_t>(j)] = cloud.weight(block.start + j);
            block_weight += weights[static_cast<std::size_t>(j)];
        }
        lambda[0] = block_weight - rest;
        std::sort(lambda.begin(), lambda.end(), std::greater<>());
        std::sort(weights.begin(), weights.end(), std::greater<>());
        double lambda_sum = 0.0;
        double weight_sum = 0.0;
        for (int j = 0; j + 1 < block.size; ++j) {
            lambda_sum += lambda[static_cast<std::size_t>(j)];
            weight_sum += weights[static_cast<std::size_t>(j)];
            const double excess = lambda_sum - weight_sum;
            if (!(excess <= fit.majorisation_excess)) fit.majorisation_excess = excess;  // NaN sticks
        }
    }

    const double residual_bound = kFaceResidualTolerance * cloud.radius();
    if (!(fit.residual <= residual_bound)) {
        fit.reason = "the point lies off the face's affine hull (residual " + Number(fit.residual) + " > " +
                     Number(residual_bound) + ")";
    } else if (!(fit.majorisation_excess <= kMajorisationTolerance)) {
        fit.reason = "the point lies outside the face: its block coordinates exceed the block weights by " +
                     Number(fit.majorisation_excess);
    } else {
        fit.on_face = true;
    }
    return fit;
}

}  // namespace

FaceFit PointOnFace(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& p) {
    return Fit(cloud, face, p, nullptr);
}

FaceFit RayOnFace(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& c) {
    return Fit(cloud, face, std::vector<double>(static_cast<std::size_t>(cloud.dimension()), 0.0), &c);
}

}  // namespace kelvani
