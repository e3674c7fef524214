#include "support/lp_oracle.h"

#include <glpk.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <stdexcept>

#include "kelvani/kelvani.h"

namespace kelvani::testsupport {
namespace {

// Column generation adds one vertex per round; a problem that needs more has stalled.
constexpr int kMaxRounds = 20000;
// Pricing: a vertex enters when it improves the master by more than this, relative to the size of
// the numbers involved.
constexpr double kPricingTolerance = 1e-9;
// Phase 1: the target counts as reached when the artificial columns sum to less than this, relative.
constexpr double kReachTolerance = 1e-7;
// The judge in the data's span: singular values kept, relative to the largest, and the part of c
// outside the kept directions that counts, relative to |c|.
constexpr double kKeptSingularValue = 1e-13;
constexpr double kOutsideSpan = 1e-10;
// Simplex iterations one master solve may take before the judge gives up on it.
constexpr int kIterationLimit = 200000;

double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) sum += a[i] * b[i];
    return sum;
}

double Norm(const std::vector<double>& a) { return std::sqrt(Dot(a, a)); }

double Radius(const LpProblem& problem) {
    double radius = 0.0;
    for (const std::vector<double>& p : problem.points) radius = std::max(radius, Norm(p));
    return radius;
}

// Adds to each of the rows 1 ... rows a column of +1 and one of -1, non-negative and of cost 1 (the
// artificial or gap columns a phase 1 minimises), and returns them.
std::vector<int> AddSignedUnitColumns(glp_prob* lp, int rows) {
    std::vector<int> columns;
    for (int i = 1; i <= rows; ++i) {
        for (double sign : {1.0, -1.0}) {
            const int column = glp_add_cols(lp, 1);
            glp_set_col_bnds(lp, column, GLP_LO, 0.0, 0.0);
            glp_set_obj_coef(lp, column, 1.0);
            const int index[] = {0, i};
            const double value[] = {0.0, sign};
            glp_set_mat_col(lp, column, 1, index, value);
            columns.push_back(column);
        }
    }
    return columns;
}

// The simplex's parameters of every master: quiet, no presolve, bounded iterations.
glp_smcp QuietSimplex() {
    glp_smcp parameters;
    glp_init_smcp(&parameters);
    parameters.msg_lev = GLP_MSG_OFF;
    parameters.presolve = GLP_OFF;
    parameters.it_lim = kIterationLimit;
    return parameters;
}

// The master problem. Rows 1 ... d: sum_k lambda_k * v_k[i] = target[i]; with a convexity row, row d + 1:
// sum_k lambda_k = 1. Every row has an artificial column of +1 and one of -1, which phase 1 minimises.
class Master {
public:
    Master(int d, const std::vector<double>& target, bool convexity)
        : lp_(glp_create_prob()), d_(d), rows_(d + (convexity ? 1 : 0)) {
        glp_set_obj_dir(lp_, GLP_MIN);
        glp_add_rows(lp_, rows_);
        for (int i = 1; i <= rows_; ++i) {
            const double value = i <= d ? target[static_cast<std::size_t>(i - 1)] : 1.0;
            glp_set_row_bnds(lp_, i, GLP_FX, value, value);
        }
        artificials_ = AddSignedUnitColumns(lp_, rows_);
        parameters_ = QuietSimplex();
    }
    ~Master() { glp_delete_prob(lp_); }
    Master(const Master&) = delete;
    Master& operator=(const Master&) = delete;

    // Adds the vertex as a column; false when it is a column already.
    bool AddVertex(const std::vector<double>& vertex) {
        if (!vertices_.insert(vertex).second) return false;
        const int column = glp_add_cols(lp_, 1);
        glp_set_col_bnds(lp_, column, GLP_LO, 0.0, 0.0);
        glp_set_obj_coef(lp_, column, vertex_cost_);
        std::vector<int> index(static_cast<std::size_t>(rows_) + 1);
        std::vector<double> value(static_cast<std::size_t>(rows_) + 1);
        for (int i = 1; i <= rows_; ++i) {
            index[static_cast<std::size_t>(i)] = i;
            value[static_cast<std::size_t>(i)] = i <= d_ ? vertex[static_cast<std::size_t>(i - 1)] : 1.0;
        }
        glp_set_mat_col(lp_, column, rows_, index.data(), value.data());
        return true;
    }

    // Phase 2: the artificial columns are held at 0 and b * sum lambda is maximised.
    void MaximiseVertexSum(double b) {
        glp_set_obj_dir(lp_, GLP_MAX);
        for (int column : artificials_) {
            glp_set_col_bnds(lp_, column, GLP_FX, 0.0, 0.0);
            glp_set_obj_coef(lp_, column, 0.0);
        }
        vertex_cost_ = b;
        for (int column = 1; column <= glp_get_num_cols(lp_); ++column) {
            if (std::find(artificials_.begin(), artificials_.end(), column) == artificials_.end()) {
                glp_set_obj_coef(lp_, column, b);
            }
        }
    }

    // GLP_OPT, GLP_UNBND, ...; throws when the simplex itself fails.
    int Solve() {
        const int failure = glp_simplex(lp_, &parameters_);
        if (failure != 0) throw std::runtime_error("GLPK simplex failed with code " + std::to_string(failure));
        return glp_get_status(lp_);
    }

    double Objective() const { return glp_get_obj_val(lp_); }

    // The duals of the d coordinate rows; reduced costs are cost - duals . column.
    std::vector<double> CoordinateDuals() const {
        std::vector<double> duals(static_cast<std::size_t>(d_));
        for (int i = 1; i <= d_; ++i) duals[static_cast<std::size_t>(i - 1)] = glp_get_row_dual(lp_, i);
        return duals;
    }
    double ConvexityDual() const { return rows_ > d_ ? glp_get_row_dual(lp_, rows_) : 0.0; }

    int vertices() const { return static_cast<int>(vertices_.size()); }

private:
    glp_prob* lp_;
    glp_smcp parameters_;
    int d_;
    int rows_;
    std::vector<int> artificials_;
    double vertex_cost_ = 0.0;
    std::set<std::vector<double>> vertices_;
};

// Starting columns: the vertices that maximise +-e_i and +-c.
void Seed(Master& master, int dimension, const std::vector<double>& objective, const Pricing& highest) {
    std::vector<std::vector<double>> directions;
    for (int i = 0; i < dimension; ++i) {
        for (double sign : {1.0, -1.0}) {
            std::vector<double> e(static_cast<std::size_t>(dimension), 0.0);
            e[static_cast<std::size_t>(i)] = sign;
            directions.push_back(e);
        }
    }
    directions.push_back(objective);
    std::vector<double> negated = objective;
    for (double& v : negated) v = -v;
    directions.push_back(negated);
    for (const std::vector<double>& direction : directions) master.AddVertex(highest(direction).vertex);
}

// Phase 1: the 1-norm distance from the master's target to the cone (or, with the convexity row, the
// hull) of the region's vertices.
double DistanceToTarget(Master& master, double radius, const Pricing& highest) {
    for (int round = 0; round < kMaxRounds; ++round) {
        if (master.Solve() != GLP_OPT) throw std::runtime_error("GLPK found no optimum of a phase-1 master problem");
        const std::vector<double> duals = master.CoordinateDuals();
        const double sigma = master.ConvexityDual();
        const Support best = highest(duals);
        // The vertex's reduced cost is -(duals . v + sigma); it enters when that is negative.
        // A vertex that is a column already has a reduced cost that the simplex judged not to improve
        // within its own tolerance: the master is optimal.
        if (best.value + sigma <= kPricingTolerance * (radius * Norm(duals) + std::fabs(sigma)) ||
            !master.AddVertex(best.vertex)) {
            return master.Objective();
        }
    }
    throw std::runtime_error("phase-1 column generation did not converge");
}

bool OriginInRegion(int dimension, double radius, const Pricing& highest) {
    const std::vector<double> origin(static_cast<std::size_t>(dimension), 0.0);
    Master master(dimension, origin, true);
    Seed(master, dimension, origin, highest);
    return DistanceToTarget(master, radius, highest) <= kReachTolerance * std::max(1.0, radius);
}

// The ray's master: rows 1 ... d: sum_k mu_k v_k[i] - t c[i] + s+_i - s-_i = 0; row d + 1: sum_k mu_k = 1.
// Phase 1 minimises sum s; phase 2 fixes s at 0 and minimises or maximises t.
class RayProblem {
public:
    RayProblem(int d, const std::vector<double>& c) : lp_(glp_create_prob()), d_(d) {
        glp_set_obj_dir(lp_, GLP_MIN);
        glp_add_rows(lp_, d + 1);
        for (int i = 1; i <= d + 1; ++i) {
            const double value = i <= d ? 0.0 : 1.0;
            glp_set_row_bnds(lp_, i, GLP_FX, value, value);
        }
        ray_ = glp_add_cols(lp_, 1);
        glp_set_col_bnds(lp_, ray_, GLP_LO, 0.0, 0.0);
        std::vector<int> index{0};
        std::vector<double> value{0.0};
        for (int i = 1; i <= d; ++i) {
            index.push_back(i);
            value.push_back(-c[static_cast<std::size_t>(i - 1)]);
        }
        glp_set_mat_col(lp_, ray_, d, index.data(), value.data());
        gaps_ = AddSignedUnitColumns(lp_, d);
        parameters_ = QuietSimplex();
    }
    ~RayProblem() { glp_delete_prob(lp_); }
    RayProblem(const RayProblem&) = delete;
    RayProblem& operator=(const RayProblem&) = delete;

    bool AddVertex(const std::vector<double>& vertex) {
        if (!vertices_.insert(vertex).second) return false;
        const int column = glp_add_cols(lp_, 1);
        glp_set_col_bnds(lp_, column, GLP_LO, 0.0, 0.0);
        std::vector<int> index(static_cast<std::size_t>(d_) + 2);
        std::vector<double> value(static_cast<std::size_t>(d_) + 2);
        for (int i = 1; i <= d_ + 1; ++i) {
            index[static_cast<std::size_t>(i)] = i;
            value[static_cast<std::size_t>(i)] = i <= d_ ? vertex[static_cast<std::size_t>(i - 1)] : 1.0;
        }
        glp_set_mat_col(lp_, column, d_ + 1, index.data(), value.data());
        return true;
    }

    // Phase 2: the gap fixed at 0, t minimised or maximised.
    void FollowRay(bool minimise) {
        for (int column : gaps_) {
            glp_set_col_bnds(lp_, column, GLP_FX, 0.0, 0.0);
            glp_set_obj_coef(lp_, column, 0.0);
        }
        glp_set_obj_dir(lp_, minimise ? GLP_MIN : GLP_MAX);
        glp_set_obj_coef(lp_, ray_, 1.0);
    }

    int Solve() {
        const int failure = glp_simplex(lp_, &parameters_);
        if (failure != 0) throw std::runtime_error("GLPK simplex failed with code " + std::to_string(failure));
        return glp_get_status(lp_);
    }
    double Objective() const { return glp_get_obj_val(lp_); }
    std::vector<double> CoordinateDuals() const {
        std::vector<double> duals(static_cast<std::size_t>(d_));
        for (int i = 1; i <= d_; ++i) duals[static_cast<std::size_t>(i - 1)] = glp_get_row_dual(lp_, i);
        return duals;
    }
    double ConvexityDual() const { return glp_get_row_dual(lp_, d_ + 1); }

private:
    glp_prob* lp_;
    glp_smcp parameters_;
    int d_;
    int ray_ = 0;
    std::vector<int> gaps_;
    std::set<std::vector<double>> vertices_;
};

// Column generation on the ray's master until no vertex prices in: a vertex column's reduced cost is
// -(duals . v + sigma) in either direction of the objective's sense once multiplied by it.
template <typename Master>
void GenerateOnRay(Master& master, const LpProblem& problem, bool maximise) {
    const double radius = Radius(problem);
    for (int round = 0; round < kMaxRounds; ++round) {
        const int status = master.Solve();
        if (status != GLP_OPT) throw std::runtime_error("GLPK found no optimum of the ray's master problem");
        std::vector<double> duals = master.CoordinateDuals();
        double sigma = master.ConvexityDual();
        if (maximise) {
            for (double& v : duals) v = -v;
            sigma = -sigma;
        }
        const Support best = MaxOverRegion(problem, duals);
        if (best.value + sigma <= kPricingTolerance * (radius * Norm(duals) + std::fabs(sigma)) ||
            !master.AddVertex(best.vertex)) {
            return;
        }
    }
    throw std::runtime_error("the ray's column generation did not converge");
}

LpAnswer SolveRayNormalised(const LpProblem& problem) {
    const double b = problem.rhs;
    LpAnswer answer;
    RayProblem master(problem.dimension, problem.objective);
    std::vector<std::vector<double>> directions;
    for (int i = 0; i < problem.dimension; ++i) {
        for (double sign : {1.0, -1.0}) {
            std::vector<double> e(static_cast<std::size_t>(problem.dimension), 0.0);
            e[static_cast<std::size_t>(i)] = sign;
            directions.push_back(e);
        }
    }
    for (const std::vector<double>& direction : directions) master.AddVertex(MaxOverRegion(problem, direction).vertex);
    GenerateOnRay(master, problem, false);
    if (master.Objective() > kReachTolerance) {
        const Pricing highest = [&problem](const std::vector<double>& v) { return MaxOverRegion(problem, v); };
        answer.status = b > 0 && OriginInRegion(problem.dimension, Radius(problem), highest) ? LpStatus::kNoSolution
                                                                                              : LpStatus::kUnlimited;
        return answer;
    }
    const bool entry = b > 0;
    master.FollowRay(entry);
    GenerateOnRay(master, problem, !entry);
    const double t = master.Objective();
    if (entry && t <= kReachTolerance) {
        answer.status = LpStatus::kNoSolution;
        return answer;
    }
    if (!entry && t <= kReachTolerance) {
        // The ray meets D at the origin alone: x = 0 is feasible and nothing bounds c . x below.
        answer.status = LpStatus::kUnlimited;
        return answer;
    }
    answer.status = LpStatus::kOptimal;
    answer.value = b == 0.0 ? 0.0 : b / t;
    return answer;
}

// |c| = 1 and the cloud's radius 1, as for the first formulation.
LpProblem Normalised(const LpProblem& problem, double& c_norm, double& radius) {
    radius = Radius(problem);
    c_norm = Norm(problem.objective);
    if (!(radius > 0.0) || !(c_norm > 0.0)) throw std::runtime_error("the LP oracle needs c != 0 and a cloud off the origin");
    LpProblem normalised = problem;
    for (double& c : normalised.objective) c /= c_norm;
    for (std::vector<double>& point : normalised.points) {
        for (double& v : point) v /= radius;
    }
    return normalised;
}

}  // namespace

LpAnswer SolveByRay(const LpProblem& problem) {
    double c_norm = 0.0;
    double radius = 0.0;
    LpAnswer answer = SolveRayNormalised(Normalised(problem, c_norm, radius));
    answer.value *= c_norm / radius;
    return answer;
}

LpAnswer SolveInDataSpan(const LpProblem& problem, LpFormulation formulation) {
    const auto d = static_cast<Eigen::Index>(problem.dimension);
    const auto n = static_cast<Eigen::Index>(problem.points.size());
    Eigen::MatrixXd points(n, d);
    for (Eigen::Index j = 0; j < n; ++j) {
        for (Eigen::Index i = 0; i < d; ++i) points(j, i) = problem.points[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)];
    }
    const Eigen::JacobiSVD<Eigen::MatrixXd> svd(points, Eigen::ComputeThinV);
    const Eigen::VectorXd& sigma = svd.singularValues();
    Eigen::Index kept = 0;
    while (kept < sigma.size() && sigma(kept) > kKeptSingularValue * sigma(0)) ++kept;
    const Eigen::MatrixXd basis = svd.matrixV().leftCols(kept);
    const Eigen::Map<const Eigen::VectorXd> c(problem.objective.data(), d);
    const Eigen::VectorXd outside = c - basis * (basis.transpose() * c);
    // W = V diag(sqrt(n) / sigma): the points spread with unit root mean square along every kept axis.
    Eigen::MatrixXd scaling = basis;
    for (Eigen::Index l = 0; l < kept; ++l) scaling.col(l) *= std::sqrt(static_cast<double>(n)) / sigma(l);

    LpProblem spanned;
    spanned.dimension = static_cast<int>(kept);
    spanned.rhs = problem.rhs;
    spanned.weights = problem.weights;
    const auto in_span = [&](const Eigen::VectorXd& v) {
        const Eigen::VectorXd w = scaling.transpose() * v;
        return std::vector<double>(w.data(), w.data() + w.size());
    };
    for (Eigen::Index j = 0; j < n; ++j) spanned.points.push_back(in_span(points.row(j).transpose()));
    spanned.objective = in_span(c);
    if (outside.norm() <= kOutsideSpan * c.norm()) return formulation(spanned);

    LpAnswer answer;
    answer.status = LpStatus::kUnlimited;
    if (problem.rhs <= 0.0) return answer;
    // Feasible exactly when the origin lies outside D: asked with b = 1 along the first kept axis.
    spanned.rhs = 1.0;
    spanned.objective.assign(static_cast<std::size_t>(kept), 0.0);
    spanned.objective[0] = 1.0;
    if (formulation(spanned).status == LpStatus::kNoSolution) answer.status = LpStatus::kNoSolution;
    return answer;
}

std::string ToString(LpStatus status) {
    switch (status) {
        case LpStatus::kOptimal:
            return "optimal";
        case LpStatus::kUnlimited:
            return "unlimited";
        case LpStatus::kNoSolution:
            return "no solution";
    }
    return "?";
}

int KelvaniStatusOf(LpStatus status) {
    switch (status) {
        case LpStatus::kOptimal: return KELVANI_OPTIMAL;
        case LpStatus::kUnlimited: return KELVANI_UNLIMITED;
        case LpStatus::kNoSolution: return KELVANI_NO_SOLUTION;
    }
    return KELVANI_ERROR;
}

Support MaxOverRegion(const LpProblem& problem, const std::vector<double>& v) {
    const std::size_t n = problem.points.size();
    std::vector<double> projection(n);
    for (std::size_t j = 0; j < n; ++j) projection[j] = Dot(problem.points[j], v);
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return projection[a] < projection[b]; });
    std::vector<double> weights = problem.weights;
    std::sort(weights.begin(), weights.end());

    Support support{0.0, std::vector<double>(static_cast<std::size_t>(problem.dimension), 0.0)};
    for (std::size_t i = 0; i < n; ++i) {
        support.value += weights[i] * projection[order[i]];
        for (std::size_t k = 0; k < support.vertex.size(); ++k)
            support.vertex[k] += weights[i] * problem.points[order[i]][k];
    }
    return support;
}

LpAnswer SolveNormalisedWith(int dimension, const std::vector<double>& unit_objective, double rhs, double radius,
                             const Pricing& highest) {
    const double b = rhs;
    LpAnswer answer;

    Master master(dimension, unit_objective, false);
    Seed(master, dimension, unit_objective, highest);
    const double distance = DistanceToTarget(master, radius, highest);
    double c_size = 0.0;
    for (double c : unit_objective) c_size += std::fabs(c);
    if (distance > kReachTolerance * c_size) {
        // c lies outside the cone of D: a direction y with c . y < 0 and a . y >= 0 on D exists.
        answer.status = b > 0 && OriginInRegion(dimension, radius, highest) ? LpStatus::kNoSolution : LpStatus::kUnlimited;
        answer.vertices = master.vertices();
        return answer;
    }

    master.MaximiseVertexSum(b);
    for (int round = 0; round < kMaxRounds; ++round) {
        const int status = master.Solve();
        answer.vertices = master.vertices();
        if (status == GLP_UNBND) {
            answer.status = LpStatus::kNoSolution;
            return answer;
        }
        if (status != GLP_OPT) throw std::runtime_error("GLPK found no optimum of the phase-2 master problem");
        const std::vector<double> x = master.CoordinateDuals();
        std::vector<double> negated = x;
        for (double& v : negated) v = -v;
        const Support lowest = highest(negated);  // min over D of a . x is -lowest.value
        // The vertex's reduced cost is b - x . v; it enters when that is positive.
        if (b + lowest.value <= kPricingTolerance * (std::fabs(b) + radius * Norm(x)) ||
            !master.AddVertex(lowest.vertex)) {
            answer.status = LpStatus::kOptimal;
            answer.value = master.Objective();
            answer.x = x;
            return answer;
        }
    }
    throw std::runtime_error("phase-2 column generation did not converge");
}

LpAnswer SolveByColumnGeneration(const LpProblem& problem) {
    if (problem.dimension < 1 || problem.points.empty() || problem.points.size() != problem.weights.size() ||
        problem.objective.size() != static_cast<std::size_t>(problem.dimension)) {
        throw std::runtime_error("malformed LP problem");
    }
    // With a = R a' and c = |c| c': a . x >= b is a' . (R x) >= b, and c . x = (|c| / R) c' . (R x).
    const double radius = Radius(problem);
    const double c_norm = Norm(problem.objective);
    if (!(radius > 0.0) || !(c_norm > 0.0)) throw std::runtime_error("the LP oracle needs c != 0 and a cloud off the origin");
    LpProblem normalised = problem;
    for (double& c : normalised.objective) c /= c_norm;
    for (std::vector<double>& point : normalised.points) {
        for (double& v : point) v /= radius;
    }
    const Pricing highest = [&normalised](const std::vector<double>& v) { return MaxOverRegion(normalised, v); };
    LpAnswer answer = SolveNormalisedWith(normalised.dimension, normalised.objective, normalised.rhs,
                                          Radius(normalised), highest);
    answer.value *= c_norm / radius;
    for (double& v : answer.x) v /= radius;
    return answer;
}

}  // namespace kelvani::testsupport
