#include "engine/face_point.h"

#include <Eigen/Dense>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "engine/permutohedron.h"
#include "geometry/fixed_dimension.h"

namespace kelvani {
namespace {

// A block of the face that gives it freedom: its positions and their weights.
struct Block {
    int start;
    int size;
    std::vector<double> weights;
    double weight_sum;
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
        Block block{*start, *size, {}, 0.0};
        for (int j = *start; j < free_from; ++j) {
            block.weights.push_back(cloud.weight(j));
            block.weight_sum += cloud.weight(j);
        }
        // A block whose weights are all equal is one point, whatever the order inside it: its positions
        // are fixed ones, and leaving them out keeps their differences from absorbing the solve.
        const bool equal = std::all_of(block.weights.begin(), block.weights.end(),
                                       [&](double w) { return w == block.weights.front(); });
        if (!equal) blocks.push_back(std::move(block));
    }
    return {};
}

// The linear conditions on z = (t when a direction is given, then the lambda of every block position in
// block order): rows 0 ... d-1 say that p + t * direction - fixed = sum_j lambda_j * x[pi(j)], row d + b
// that block b's lambda sum to its weights.
struct FaceSystem {
    std::vector<Block> blocks;
    int first_lambda = 0;
    Eigen::MatrixXd matrix;
    Eigen::VectorXd right;  // p - fixed, then the block weight sums
};

// right[i] -= w[j] * x[pi(j)][i] for the positions j outside the blocks, in ascending order. With the
// dimension D fixed at compile time (D > 0) the d running differences stay in registers; the
// operations are the same.
template <int D>
void SubtractFixedPositions(const WeightedCloud& cloud, const kFace& face, const std::vector<bool>& in_block,
                            double* right) {
    const int d = D > 0 ? D : cloud.dimension();
    double local[D > 0 ? D : 1];
    double* sums = D > 0 ? local : right;
    if constexpr (D > 0) std::copy(right, right + D, local);
    for (int position = 0; position < cloud.size(); ++position) {
        if (in_block[static_cast<std::size_t>(position)]) continue;
        const double w = cloud.weight(position);
        const double* x = cloud.point(face.permutation[static_cast<std::size_t>(position)]);
#pragma GCC unroll 6
        for (int i = 0; i < d; ++i) sums[i] -= w * x[i];
    }
    if constexpr (D > 0) std::copy(local, local + D, right);
}

FaceSystem Conditions(const WeightedCloud& cloud, const kFace& face, std::vector<Block> blocks,
                      const std::vector<double>& p, const std::vector<double>* direction) {
    const int d = cloud.dimension();
    const auto x = [&](int position) { return cloud.point(face.permutation[static_cast<std::size_t>(position)]); };
    FaceSystem system;
    system.first_lambda = direction ? 1 : 0;
    int unknowns = system.first_lambda;
    for (const Block& block : blocks) unknowns += block.size;
    const int rows = d + static_cast<int>(blocks.size());
    system.matrix = Eigen::MatrixXd::Zero(rows, unknowns);
    system.right = Eigen::VectorXd::Zero(rows);

    for (int i = 0; i < d && i < static_cast<int>(p.size()); ++i) system.right[i] = p[static_cast<std::size_t>(i)];
    for (int i = 0; direction && i < d && i < static_cast<int>(direction->size()); ++i) {
        system.matrix(i, 0) = -(*direction)[static_cast<std::size_t>(i)];
    }
    std::vector<bool> in_block(static_cast<std::size_t>(cloud.size()), false);
    int column = system.first_lambda;
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (int j = blocks[b].start; j < blocks[b].start + blocks[b].size; ++j, ++column) {
            for (int i = 0; i < d; ++i) system.matrix(i, column) = x(j)[i];
            system.matrix(d + static_cast<int>(b), column) = 1.0;
            in_block[static_cast<std::size_t>(j)] = true;
        }
        system.right[d + static_cast<int>(b)] = blocks[b].weight_sum;
    }
    WithFixedDimension(d, [&](auto dimension) {
        SubtractFixedPositions<decltype(dimension)::value>(cloud, face, in_block, system.right.data());
    });
    system.blocks = std::move(blocks);
    return system;
}

// The solution of least norm on the coordinates with every block sum exact: lambda_s = W_B - the rest
// for a block's first position s, and least squares on the differences x[pi(j)] - x[pi(s)] for the
// others. Also gives the residual of the coordinates.
Eigen::VectorXd LeastNormSolution(const FaceSystem& system, int d, double& residual) {
    const int unknowns = static_cast<int>(system.matrix.cols());
    Eigen::MatrixXd differences(d, unknowns - static_cast<int>(system.blocks.size()));
    Eigen::VectorXd shifted = system.right.head(d);
    if (system.first_lambda == 1) differences.col(0) = system.matrix.col(0).head(d);
    int column = system.first_lambda;
    int reduced = system.first_lambda;
    for (const Block& block : system.blocks) {
        const Eigen::VectorXd first = system.matrix.col(column).head(d);
        shifted -= block.weight_sum * first;
        for (int j = 1; j < block.size; ++j) differences.col(reduced++) = system.matrix.col(column + j).head(d) - first;
        column += block.size;
    }
    Eigen::VectorXd solution = Eigen::VectorXd::Zero(differences.cols());
    if (differences.cols() > 0) solution = differences.completeOrthogonalDecomposition().solve(shifted);
    residual = (differences * solution - shifted).norm();

    Eigen::VectorXd z(unknowns);
    if (system.first_lambda == 1) z[0] = solution[0];
    column = system.first_lambda;
    reduced = system.first_lambda;
    for (const Block& block : system.blocks) {
        double rest = 0.0;
        for (int j = 1; j < block.size; ++j) rest += z[column + j] = solution[reduced++];
        z[column] = block.weight_sum - rest;
        column += block.size;
    }
    return z;
}

// The largest majorisation excess of the blocks' coordinates in z.
double Excess(const FaceSystem& system, const Eigen::VectorXd& z) {
    double excess = 0.0;
    int first = system.first_lambda;
    for (const Block& block : system.blocks) {
        const double block_excess =
            MajorisationExcess(std::vector<double>(z.data() + first, z.data() + first + block.size), block.weights);
        if (!(block_excess <= excess)) excess = block_excess;  // NaN sticks
        first += block.size;
    }
    return excess;
}

// Alternating projections between the solutions of the system and the blocks' permutohedra stop after
// this many rounds, when a round moves the point by less than the stall tolerance relative to its size,
// or once the point is majorised to well within the acceptance tolerance.
constexpr int kMaxProjectionRounds = 1000;
constexpr double kStallTolerance = 1e-13;
constexpr double kProjectionTarget = 1e-2 * kMajorisationTolerance;

// From a solution z of the system, looks for one whose blocks are majorised. Tied faces have blocks
// with more points than the face has dimensions, and then the least-norm solution can leave a block's
// permutohedron although other solutions lie in it. Both the solutions and the permutohedra are convex,
// so alternating projections approach a common point whenever there is one.
Eigen::VectorXd MajorisedSolution(const FaceSystem& system, Eigen::VectorXd z, double& excess) {
    const Eigen::CompleteOrthogonalDecomposition<Eigen::MatrixXd> solver(system.matrix);
    if (solver.rank() == system.matrix.cols()) return z;  // z is the only solution
    const Eigen::VectorXd anchor = z;
    for (int round = 0; round < kMaxProjectionRounds && excess > kProjectionTarget; ++round) {
        Eigen::VectorXd next = z;
        int first = system.first_lambda;
        for (const Block& block : system.blocks) {
            const std::vector<double> projected = ProjectOntoPermutohedron(
                std::vector<double>(z.data() + first, z.data() + first + block.size), block.weights);
            for (int j = 0; j < block.size; ++j) next[first + j] = projected[static_cast<std::size_t>(j)];
            first += block.size;
        }
        // Back onto the solutions: the anchor plus the part of (next - anchor) in the null space.
        next -= solver.solve(system.matrix * (next - anchor));
        const double step = (next - z).norm();
        z = std::move(next);
        excess = Excess(system, z);
        if (!(step > kStallTolerance * (1.0 + z.norm()))) break;
    }
    return z;
}

FaceFit Fit(const WeightedCloud& cloud, const kFace& face, const std::vector<double>& p,
            const std::vector<double>* direction) {
    FaceFit fit;
    std::vector<Block> blocks;
    fit.reason = ReadBlocks(cloud, face, blocks);
    if (!fit.reason.empty()) return fit;

    const FaceSystem system = Conditions(cloud, face, std::move(blocks), p, direction);
    Eigen::VectorXd z = LeastNormSolution(system, cloud.dimension(), fit.residual);
    fit.majorisation_excess = Excess(system, z);
    if (fit.majorisation_excess > kMajorisationTolerance) z = MajorisedSolution(system, z, fit.majorisation_excess);
    if (direction) fit.t = z[0];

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
