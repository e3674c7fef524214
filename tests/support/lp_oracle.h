// An independent judge of the solve: the same stochastic linear program solved as a linear program
// with GLPK.
//
// The problem is: minimise c . x subject to a . x >= b for every point a of the region D, the convex
// hull of the weighted means sum_i w[i] * x[pi(i)] over all orderings pi. Its dual is
//     maximise b * sum_k lambda_k  subject to  sum_k lambda_k * v_k = c,  lambda >= 0,
// over the vertices v_k of D. The oracle solves the dual by column generation: the master problem
// holds the vertices found so far, and pricing asks for the vertex that maximises a . pi for the
// master's row duals pi, which one sort of the projections x_j . pi gives. It shares no code with the
// library.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kelvani::testsupport {

enum class LpStatus { kOptimal, kUnlimited, kNoSolution };

std::string ToString(LpStatus status);
// The C interface's status (KELVANI_OPTIMAL, KELVANI_UNLIMITED, KELVANI_NO_SOLUTION) of the same outcome.
int KelvaniStatusOf(LpStatus status);

struct LpProblem {
    int dimension = 0;
    std::vector<double> objective;  // c, dimension entries
    double rhs = 0.0;               // b
    std::vector<std::vector<double>> points;
    std::vector<double> weights;  // one per point, by position
};

struct LpAnswer {
    LpStatus status = LpStatus::kOptimal;
    double value = 0.0;     // the optimal c . x (kOptimal only)
    std::vector<double> x;  // an optimal x: the duals of the master's rows (kOptimal only)
    int vertices = 0;       // vertex columns generated
};

// Decides the problem in three steps: is c in the cone of D (phase 1: the distance of c from the cone
// of the vertices found, in the 1-norm)? If not, the problem is unlimited, unless b > 0 and the origin
// lies in D (a second phase-1 problem with a convexity row), which leaves it without a solution. If c is
// in the cone, phase 2 maximises b * sum lambda: an unbounded master means b > 0 and the origin in D,
// so no solution; otherwise its optimum is the optimum of the problem. Throws std::runtime_error when
// GLPK fails or column generation does not converge.
LpAnswer SolveByColumnGeneration(const LpProblem& problem);

// The same problem by a second formulation, to tell where the judge itself is unsure: where does the
// ray {t c : t >= 0} meet D? Phase 1 minimises the 1-norm gap between the ray and the hull of the
// vertices found (sum_k mu_k v_k - t c, sum_k mu_k = 1); a gap that stays leaves the ray outside D
// (unlimited, or no solution when b > 0 and the origin lies in D). Otherwise the gap is fixed at 0 and
// t minimised (b > 0: an entry at t = 0 means no solution, else the value b / t) or maximised (b <= 0:
// the value b / t at the exit, 0 for b = 0). Its x is not formed (LpAnswer::x stays empty).
LpAnswer SolveByRay(const LpProblem& problem);

// A formulation above, run on the problem in the coordinates of the data's own linear span, so that a
// cloud thin in some direction (noise of 1e-12 of its size off a plane) is judged as spread as it is
// wide there: the points' singular value decomposition (Eigen's Jacobi method) keeps the directions
// whose singular value exceeds 1e-13 of the largest, and scales each by its singular value; the problem
// a' = W^T a, c' = W^T c has the same values (x = W x'). A c with a part outside the kept directions
// (beyond 1e-10 of |c|) leaves the problem unlimited when some x is feasible (b <= 0, or the origin
// outside D), without a solution otherwise.
using LpFormulation = LpAnswer (*)(const LpProblem&);
LpAnswer SolveInDataSpan(const LpProblem& problem, LpFormulation formulation);

// max over D of a . v and the vertex of D that attains it.
struct Support {
    double value;
    std::vector<double> vertex;
};
Support MaxOverRegion(const LpProblem& problem, const std::vector<double>& v);

// The pricing of the column generation: max over the region of a . v and its vertex.
using Pricing = std::function<Support(const std::vector<double>& v)>;

// The three steps of SolveByColumnGeneration on a problem given by its pricing, already normalised:
// |c| = 1 and the region inside the ball of `radius` (about 1), where GLPK's absolute tolerances and
// the column generation's mean what they say. SolveByColumnGeneration normalises a copy of its problem
// and prices with MaxOverRegion; a caller with its own pricing (the benchmark's peer) comes here.
LpAnswer SolveNormalisedWith(int dimension, const std::vector<double>& unit_objective, double rhs, double radius,
                             const Pricing& highest);

}  // namespace kelvani::testsupport
