// The master problem of the exact solve: where does the ray {t c : t >= 0} meet the hull of the
// region's vertices found so far?
//
// Its variables are a convex combination mu of the vertices v_k, the ray parameter t >= 0 and a gap
// s+ - s- between the two, with d coordinate rows and one convexity row:
//     sum_k mu_k v_k - t c + s+ - s- = 0,    sum_k mu_k = 1,    mu, t, s+, s- >= 0.
// Seeking the ray minimises the gap's 1-norm: zero when the ray meets the hull. Following the ray fixes
// the gap at zero and minimises t (the ray's entry point) or maximises it (its exit point). The caller
// scales the problem so that c is a unit vector and every vertex lies in the unit ball.
//
// At an optimum the row duals give a hyperplane y . v + y0 >= 0 that holds every column's vertex; a
// vertex of the region on its wrong side is a column that improves the master.
//
// The master has d + 1 rows and grows by one column a vertex, so it is solved by a dense primal
// simplex of its own: the basis's inverse is updated by one elimination a pivot and factorised afresh
// (LU with partial pivoting, polled_inverse.h) every so many pivots, which keeps rounding from piling up; Dantzig's rule picks the entering column, Bland's rule takes over after a run of
// degenerate pivots so that no basis repeats, and the last basis is the start of the next solve, which
// stays feasible as columns are added.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/common/solve_limits.h"

namespace kelvani {

class RayMaster {
public:
    // With `limits`, every pivot and every column of a fresh factorisation polls them, and every
    // allocation that grows with d or the vertices is claimed from them first.
    explicit RayMaster(const std::vector<double>& unit_objective, SolveLimits* limits = nullptr);

    // Adds a vertex (d scaled coordinates) as a column.
    void AddVertex(const double* vertex);
    int vertices() const { return static_cast<int>(columns_.size()) - kFirstVertex(); }
    const std::vector<double>& vertex(int k) const { return vertices_[static_cast<std::size_t>(k)]; }

    // Switches to following the ray: the gap fixed at zero, t minimised (`minimise`) or maximised.
    void FollowRay(bool minimise);

    // Solves the current master; throws SolveError when the simplex cannot finish (a singular
    // basis, or more pivots than any such master needs).
    void Solve();

    // Of the last solve: the objective (the gap's 1-norm, or t, or -t), t, the weight of vertex k,
    // and the hyperplane y . v + y0 >= 0 that the duals give.
    double objective() const { return objective_; }
    double t() const { return values_[kRayColumn]; }
    double weight(int k) const { return values_[static_cast<std::size_t>(kFirstVertex() + k)]; }
    const std::vector<double>& y() const { return y_; }
    double y0() const { return y0_; }

private:
    static constexpr std::size_t kRayColumn = 0;
    int kFirstVertex() const { return 1 + 2 * d_; }
    // The gap columns are +e_i (s+) and -e_i (s-): priced and solved for without their entries.
    bool IsGap(std::size_t j) const { return j >= 1 && j < static_cast<std::size_t>(kFirstVertex()); }
    long GapRow(std::size_t j) const { return static_cast<long>((j - 1) % static_cast<std::size_t>(d_)); }
    double GapSign(std::size_t j) const { return j <= static_cast<std::size_t>(d_) ? 1.0 : -1.0; }

    // Column j's entries (none for a gap column, a signed unit vector), its cost and whether it may
    // leave zero.
    struct Column {
        std::vector<double> entries;  // d + 1 rows
        double cost = 0.0;
        bool fixed = false;
    };
    // Claims `bytes` for `what` from the limits, if any.
    void Claim(std::size_t bytes, const char* what);

    void StartBasis();
    // The basis matrix (column after column), the basic columns' costs, and which columns are basic.
    void BasisMatrix(std::vector<double>& matrix, std::vector<double>& costs, std::vector<bool>& is_basic) const;

    int d_;
    SolveLimits* limits_;
    bool working_claimed_ = false;  // the solve's working matrices
    std::vector<Column> columns_;
    std::vector<std::vector<double>> vertices_;
    std::vector<std::size_t> basis_;  // the basic column of each row
    std::vector<double> inverse_;     // the basis matrix's inverse, column after column
    int updates_ = 0;                 // pivots since the inverse was last factorised afresh
    std::vector<double> values_;      // every column's value at the last solve
    std::vector<double> y_;
    double y0_ = 0.0;
    double objective_ = 0.0;
};

}  // namespace kelvani
