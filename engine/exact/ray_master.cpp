#include "engine/exact/ray_master.h"

#include <ClpPrimalColumnDantzig.hpp>
#include <ClpSimplex.hpp>
#include <CoinFinite.hpp>

#include <numeric>
#include <string>

#include "kelvani/error.h"

namespace kelvani {
namespace {

// Column 0 is t, columns 1 ... 2d the gap (s+ then s- of each coordinate), vertices after them.
constexpr int kRayColumn = 0;
constexpr int kFirstGapColumn = 1;
// Clp's tolerances on the scaled master, whose entries are at most 1 in magnitude.
constexpr double kLpTolerance = 1e-10;
constexpr int kFactorizationFrequency = 16;
// Clp's start and finish options.
constexpr int kKeepWorkAreas = 1;
constexpr int kReuseFactorization = 2;

}  // namespace

RayMaster::RayMaster(const std::vector<double>& unit_objective)
    : d_(static_cast<int>(unit_objective.size())), lp_(std::make_unique<ClpSimplex>()),
      y_(unit_objective.size()), rows_(unit_objective.size() + 1), column_(unit_objective.size() + 1) {
    std::iota(rows_.begin(), rows_.end(), 0);
    lp_->setLogLevel(0);
    lp_->scaling(0);
    lp_->setPrimalTolerance(kLpTolerance);
    lp_->setDualTolerance(kLpTolerance);
    // Dantzig's rule: the master is a few rows and columns, where steepest edge's bookkeeping costs
    // more than it saves.
    ClpPrimalColumnDantzig dantzig;
    lp_->setPrimalColumnPivotAlgorithm(dantzig);
    // A factorization's work areas are sized by how many updates it may take before refactorizing; the
    // master takes a few pivots a solve, and areas sized for the default are allocated and freed (with
    // their pages) at every factorization.
    lp_->setFactorizationFrequency(kFactorizationFrequency);
    lp_->resize(d_ + 1, 0);
    for (int i = 0; i < d_; ++i) lp_->setRowBounds(i, 0.0, 0.0);
    lp_->setRowBounds(d_, 1.0, 1.0);

    std::vector<double> ray(unit_objective.size());
    for (int i = 0; i < d_; ++i) ray[static_cast<std::size_t>(i)] = -unit_objective[static_cast<std::size_t>(i)];
    lp_->addColumn(d_, rows_.data(), ray.data(), 0.0, COIN_DBL_MAX, 0.0);
    for (const double sign : {1.0, -1.0}) {
        for (int i = 0; i < d_; ++i) lp_->addColumn(1, &rows_[static_cast<std::size_t>(i)], &sign, 0.0, COIN_DBL_MAX, 1.0);
    }
}

RayMaster::~RayMaster() = default;

void RayMaster::AddVertex(const double* vertex) {
    for (int i = 0; i < d_; ++i) column_[static_cast<std::size_t>(i)] = vertex[i];
    column_[static_cast<std::size_t>(d_)] = 1.0;
    lp_->addColumn(d_ + 1, rows_.data(), column_.data(), 0.0, COIN_DBL_MAX, 0.0);
    vertices_.emplace_back(vertex, vertex + d_);
}

void RayMaster::FollowRay(bool minimise) {
    lp_->setObjectiveCoefficient(kRayColumn, minimise ? 1.0 : -1.0);
    for (int j = kFirstGapColumn; j < kFirstGapColumn + 2 * d_; ++j) {
        lp_->setObjectiveCoefficient(j, 0.0);
        lp_->setColumnUpper(j, 0.0);
    }
}

void RayMaster::Solve() {
    // Work areas and the factorization are kept from solve to solve: the rows never change, and the
    // columns added since are nonbasic, so the last basis is a feasible start.
    lp_->primal(0, kKeepWorkAreas | kReuseFactorization);
    if (!lp_->isProvenOptimal()) {
        throw Error("the LP solver ended the master problem without an optimum (Clp status " +
                    std::to_string(lp_->status()) + ", " + std::to_string(vertices()) + " vertices)");
    }
    // Clp's row duals pi price a column a_j at c_j - pi . a_j; a vertex column improves the master
    // when pi . v + pi0 > 0, so the hyperplane that holds every column is -pi . v - pi0 >= 0.
    const double* pi = lp_->dualRowSolution();
    for (int i = 0; i < d_; ++i) y_[static_cast<std::size_t>(i)] = -pi[i];
    y0_ = -pi[d_];
}

double RayMaster::objective() const { return lp_->objectiveValue(); }

double RayMaster::t() const { return lp_->primalColumnSolution()[kRayColumn]; }

double RayMaster::weight(int k) const { return lp_->primalColumnSolution()[kFirstGapColumn + 2 * d_ + k]; }

}  // namespace kelvani
