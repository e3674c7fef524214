// The master's dense primal simplex: the start basis written down from the first vertex, pricing with
// the gap columns' entries left implicit, the ratio test with Bland's rule after a run of degenerate
// pivots, and the basis inverse updated by one elimination a pivot and factorised afresh (LU) every
// max(16, rows) pivots.

#include "engine/exact/ray_master.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <Eigen/Dense>

#include "engine/common/solve_error.h"
#include "engine/exact/polled_inverse.h"

namespace kelvani {
namespace {

// The master's entries are at most 1 in magnitude: reduced costs and pivots below these count as
// zero.
constexpr double kCostTolerance = 1e-12;
constexpr double kPivotTolerance = 1e-11;
// Degenerate pivots in a row after which Bland's rule chooses, until a pivot makes progress.
constexpr int kDegenerateRun = 8;
// Pivots between fresh factorisations of the basis (at least one a row, so that a large basis costs
// O(rows^2) a pivot); in between, its inverse is updated in place.
constexpr int kUpdatesPerFactorisation = 16;
// Pivots one solve may take, per row and column of the master: far beyond what these masters need.
constexpr std::size_t kPivotsPerEntry = 50;

}  // namespace

RayMaster::RayMaster(const std::vector<double>& unit_objective, SolveLimits* limits)
    : d_(static_cast<int>(unit_objective.size())), limits_(limits) {
    const auto rows = unit_objective.size() + 1;
    Claim(BytesOf(2 * rows, sizeof(Column)) + BytesOf(3 * rows, sizeof(double)), "the master problem's columns");
    y_.resize(unit_objective.size());
    Column ray{std::vector<double>(rows, 0.0), 0.0, false};
    for (std::size_t i = 0; i < unit_objective.size(); ++i) ray.entries[i] = -unit_objective[i];
    columns_.push_back(std::move(ray));
    // The gap columns, +e_i and -e_i, keep no entries.
    columns_.resize(1 + 2 * unit_objective.size(), Column{{}, 1.0, false});
}

void RayMaster::Claim(std::size_t bytes, const char* what) {
    if (limits_ != nullptr) limits_->Claim(bytes, what);
}

void RayMaster::AddVertex(const double* vertex) {
    const auto d = static_cast<std::size_t>(d_);
    Claim(BytesOf(2 * d + 2, sizeof(double)) + sizeof(Column), "a vertex column of the master problem");
    Column column{std::vector<double>(vertex, vertex + d), 0.0, false};
    column.entries.push_back(1.0);
    columns_.push_back(std::move(column));
    vertices_.emplace_back(vertex, vertex + d);
    values_.push_back(0.0);
}

void RayMaster::FollowRay(bool minimise) {
    columns_[kRayColumn].cost = minimise ? 1.0 : -1.0;
    for (int j = 1; j < kFirstVertex(); ++j) {
        columns_[static_cast<std::size_t>(j)].cost = 0.0;
        columns_[static_cast<std::size_t>(j)].fixed = true;
    }
}

// The first vertex at weight 1 and, in each coordinate row, the gap that takes up its coordinate: a
// feasible basis B = [S v; 0 1] with S diagonal (entries +-1), whose inverse [S -S v; 0 1] is written
// down directly.
void RayMaster::StartBasis() {
    const auto d = static_cast<std::size_t>(d_);
    const std::size_t rows = d + 1;
    const std::vector<double>& first = vertices_.front();
    Claim(BytesOf(rows * rows, sizeof(double)), "the master problem's basis inverse");
    basis_.assign(rows, 0);
    inverse_.assign(rows * rows, 0.0);
    for (std::size_t i = 0; i < d; ++i) {
        const bool minus = first[i] > 0.0;
        basis_[i] = minus ? 1 + d + i : 1 + i;
        const double sign = minus ? -1.0 : 1.0;
        inverse_[i * rows + i] = sign;
        inverse_[d * rows + i] = -sign * first[i];
    }
    basis_[d] = static_cast<std::size_t>(kFirstVertex());
    inverse_[d * rows + d] = 1.0;
    updates_ = 0;
    values_.assign(columns_.size(), 0.0);
}

void RayMaster::BasisMatrix(std::vector<double>& matrix, std::vector<double>& costs, std::vector<bool>& is_basic) const {
    const std::size_t rows = basis_.size();
    matrix.resize(rows * rows);
    costs.resize(rows);
    std::fill(is_basic.begin(), is_basic.end(), false);
    for (std::size_t r = 0; r < rows; ++r) {
        const std::size_t j = basis_[r];
        const Column& column = columns_[j];
        const auto at = matrix.begin() + static_cast<std::ptrdiff_t>(r * rows);
        if (IsGap(j)) {
            std::fill(at, at + static_cast<std::ptrdiff_t>(rows), 0.0);
            at[GapRow(j)] = GapSign(j);
        } else {
            std::copy(column.entries.begin(), column.entries.end(), at);
        }
        costs[r] = column.cost;
        is_basic[j] = true;
    }
}

void RayMaster::Solve() {
    if (vertices_.empty()) throw SolveError("the master problem has no vertex to start from");
    if (basis_.empty()) StartBasis();
    const auto rows = static_cast<Eigen::Index>(d_ + 1);
    if (!working_claimed_) {
        // The basis matrix, its factors and the fresh inverse, beside the kept one.
        Claim(BytesOf(3 * static_cast<std::size_t>(rows) * static_cast<std::size_t>(rows), sizeof(double)),
              "the master problem's factorisation");
        working_claimed_ = true;
    }
    Eigen::VectorXd basic_costs(rows);
    Eigen::VectorXd entering(rows);
    std::vector<bool> is_basic(columns_.size(), false);
    std::vector<double> matrix;
    std::vector<double> costs;
    BasisMatrix(matrix, costs, is_basic);
    basic_costs = Eigen::Map<const Eigen::VectorXd>(costs.data(), rows);
    Eigen::Map<Eigen::MatrixXd> inverse(inverse_.data(), rows, rows);
    // The inverse of the basis matrix, factorised afresh.
    std::vector<double> fresh;
    const auto refactorise = [&] {
        BasisMatrix(matrix, costs, is_basic);
        if (!PolledInverse(matrix, static_cast<int>(rows), kPivotTolerance, fresh, limits_)) {
            throw SolveError("the master problem's basis became singular (" + std::to_string(vertices()) + " vertices)");
        }
        inverse = Eigen::Map<const Eigen::MatrixXd>(fresh.data(), rows, rows);
        updates_ = 0;
    };

    int degenerate = 0;
    const std::size_t most_pivots = kPivotsPerEntry * (columns_.size() + static_cast<std::size_t>(rows));
    for (std::size_t pivot = 0;; ++pivot) {
        if (limits_ != nullptr) limits_->Poll();
        if (pivot > most_pivots) {
            throw SolveError("the master problem did not settle within " + std::to_string(most_pivots) + " pivots (" +
                        std::to_string(vertices()) + " vertices)");
        }
        // The right-hand side is the last unit vector: the basic values are the inverse's last column.
        const Eigen::VectorXd basic_values = inverse.col(rows - 1);
        const Eigen::VectorXd duals = inverse.transpose() * basic_costs;
        // Each product with the inverse is (d + 1)^2 entries, milliseconds at thousands of rows: polled
        // between them.
        if (limits_ != nullptr) limits_->Poll();

        // Entering: the most negative reduced cost, or under Bland's rule the first negative one.
        std::size_t chosen = columns_.size();
        double most_negative = -kCostTolerance;
        for (std::size_t j = 0; j < columns_.size(); ++j) {
            const Column& column = columns_[j];
            if (is_basic[j] || column.fixed) continue;
            double reduced = column.cost;
            if (IsGap(j)) {
                reduced -= GapSign(j) * duals(GapRow(j));
            } else {
                for (Eigen::Index i = 0; i < rows; ++i) reduced -= duals(i) * column.entries[static_cast<std::size_t>(i)];
            }
            if (reduced < most_negative) {
                chosen = j;
                most_negative = reduced;
                if (degenerate >= kDegenerateRun) break;
            }
        }
        if (chosen == columns_.size()) {
            values_.assign(columns_.size(), 0.0);
            objective_ = 0.0;
            for (Eigen::Index r = 0; r < rows; ++r) {
                values_[basis_[static_cast<std::size_t>(r)]] = basic_values(r);
                objective_ += basic_costs(r) * basic_values(r);
            }
            for (int i = 0; i < d_; ++i) y_[static_cast<std::size_t>(i)] = -duals(i);
            y0_ = -duals(rows - 1);
            return;
        }

        // Leaving: the smallest ratio of value to the entering direction; a basic gap fixed at zero
        // blocks a move in either direction. Near ties go to the larger pivot, or under Bland's rule
        // to the smaller column index.
        Eigen::VectorXd direction;
        if (IsGap(chosen)) {
            direction = GapSign(chosen) * inverse.col(GapRow(chosen));
        } else {
            for (Eigen::Index i = 0; i < rows; ++i) entering(i) = columns_[chosen].entries[static_cast<std::size_t>(i)];
            direction.noalias() = inverse * entering;
        }
        if (limits_ != nullptr) limits_->Poll();
        const double scale = std::max(1.0, direction.cwiseAbs().maxCoeff());
        Eigen::Index leaving = -1;
        double step = 0.0;
        for (Eigen::Index r = 0; r < rows; ++r) {
            const double w = direction(r);
            const bool fixed = columns_[basis_[static_cast<std::size_t>(r)]].fixed;
            double ratio;
            if (w > kPivotTolerance * scale) {
                ratio = std::max(0.0, basic_values(r)) / w;
            } else if (fixed && w < -kPivotTolerance * scale) {
                ratio = 0.0;
            } else {
                continue;
            }
            bool better = leaving < 0 || ratio < step - kCostTolerance;
            if (!better && ratio <= step + kCostTolerance) {
                better = degenerate >= kDegenerateRun
                             ? basis_[static_cast<std::size_t>(r)] < basis_[static_cast<std::size_t>(leaving)]
                             : std::fabs(w) > std::fabs(direction(leaving));
            }
            if (better) {
                step = leaving < 0 ? ratio : std::min(step, ratio);
                leaving = r;
            }
        }
        if (leaving < 0) {
            throw SolveError("the master problem came out unbounded (" + std::to_string(vertices()) + " vertices)");
        }
        degenerate = step > kCostTolerance ? 0 : degenerate + 1;

        // The new basis: the entering column in the leaving row. Its inverse follows by one elimination
        // with the direction as pivot column, and is factorised afresh every few pivots.
        is_basic[basis_[static_cast<std::size_t>(leaving)]] = false;
        is_basic[chosen] = true;
        basis_[static_cast<std::size_t>(leaving)] = chosen;
        basic_costs(leaving) = columns_[chosen].cost;
        if (++updates_ >= std::max<int>(kUpdatesPerFactorisation, static_cast<int>(rows))) {
            refactorise();
        } else {
            // Row r less direction(r) times the pivot row, the pivot row divided by the pivot: one
            // rank-one update, then the pivot row put back.
            const Eigen::RowVectorXd pivot_row = inverse.row(leaving) / direction(leaving);
            inverse.noalias() -= direction * pivot_row;
            inverse.row(leaving) = pivot_row;
        }
    }
}

}  // namespace kelvani
