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
// vertex of the region on its wrong side is a column that improves the master. The linear programs are
// solved by COIN-OR Clp's primal simplex, warm-started from the last basis as columns are added.
#pragma once

#include <memory>
#include <vector>

class ClpSimplex;

namespace kelvani {

class RayMaster {
public:
    explicit RayMaster(const std::vector<double>& unit_objective);
    ~RayMaster();
    RayMaster(const RayMaster&) = delete;
    RayMaster& operator=(const RayMaster&) = delete;

    // Adds a vertex (d scaled coordinates) as a column.
    void AddVertex(const double* vertex);
    int vertices() const { return static_cast<int>(vertices_.size()); }
    const std::vector<double>& vertex(int k) const { return vertices_[static_cast<std::size_t>(k)]; }

    // Switches to following the ray: the gap fixed at zero, t minimised (`minimise`) or maximised.
    void FollowRay(bool minimise);

    // Solves the current master; throws kelvani::Error when the LP solver ends without an optimum.
    void Solve();

    // Of the last solve: the objective (the gap's 1-norm, or t), t, the weight of vertex k, and the
    // hyperplane y . v + y0 >= 0 that the duals give.
    double objective() const;
    double t() const;
    double weight(int k) const;
    const std::vector<double>& y() const { return y_; }
    double y0() const { return y0_; }

private:
    int d_;
    std::unique_ptr<ClpSimplex> lp_;
    std::vector<std::vector<double>> vertices_;
    std::vector<double> y_;
    double y0_ = 0.0;
    std::vector<int> rows_;
    std::vector<double> column_;
};

}  // namespace kelvani
