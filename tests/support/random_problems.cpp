/*
 * Turns a seed into a stream of random problems and writes them as text. Next draws the dimension,
 * region, right-hand side, shape, placement and point count in that order, then one of two cloud
 * builders picks the objective and shifts a random cloud relative to it. All draws come from one
 * engine, so an added, dropped or moved draw changes every value after it for the same seed.
 * Geometry is worked out in double and lands on a coarse decimal or integer grid when it becomes
 * float.
 */
#include "support/random_problems.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <stdexcept>

namespace kelvani::testsupport {
namespace {

using Coordinates = std::vector<double>;

// The shortest text that reads back to the same float.
std::string Shortest(float value) {
    // The shortest form of a float has at most 15 characters, as in -1.17549435e-38, so the buffer
    // cannot run out and the error code needs no check.
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
    return std::string(text, end.ptr);
}

// Values on a grid of `step`, so that written problems stay readable.
float Rounded(double value, double step) { return static_cast<float>(std::round(value / step) * step); }

const char* Name(Placement placement) {
    switch (placement) {
        case Placement::kHit:
            return "hit";
        case Placement::kMiss:
            return "miss";
        case Placement::kBehind:
            return "behind";
        case Placement::kAround:
            return "around";
    }
    // Reached only for a value that is none of the enumerators. Without a default case, compilers
    // can warn when a new enumerator is not handled.
    return "?";
}

const char* Name(CloudShape shape) {
    switch (shape) {
        case CloudShape::kSpread:
            return "spread";
        case CloudShape::kIntegerGrid:
            return "grid";
        case CloudShape::kFlat:
            return "flat";
    }
    return "?";
}

// The length of a rules the loop, so b must be at least as long. Sum below has the same
// precondition.
double Dot(const Coordinates& a, const Coordinates& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) sum += a[i] * b[i];
    return sum;
}

Coordinates Widened(const std::vector<float>& values) { return {values.begin(), values.end()}; }

Coordinates Scaled(Coordinates v, double factor) {
    for (double& x : v) x *= factor;
    return v;
}

Coordinates Sum(Coordinates a, const Coordinates& b) {
    for (std::size_t i = 0; i < a.size(); ++i) a[i] += b[i];
    return a;
}

// The mean of the cloud and its largest distance from it.
void Centre(const std::vector<Coordinates>& cloud, Coordinates& mean, double& radius) {
    // The cloud must not be empty: its first point sets the dimension and its size is a divisor.
    mean.assign(cloud[0].size(), 0.0);
    for (const Coordinates& p : cloud) mean = Sum(mean, p);
    mean = Scaled(mean, 1.0 / static_cast<double>(cloud.size()));
    radius = 0.0;
    for (const Coordinates& p : cloud) {
        const Coordinates offset = Sum(p, Scaled(mean, -1));
        radius = std::max(radius, std::sqrt(Dot(offset, offset)));
    }
}

// Narrows to float only here, after all the arithmetic, and writes by index, which relies on
// Point's constructor giving it that many coordinates.
Point ToPoint(const Coordinates& coordinates, double step) {
    Point p(static_cast<int>(coordinates.size()));
    for (std::size_t i = 0; i < coordinates.size(); ++i) p.coordinates[i] = Rounded(coordinates[i], step);
    return p;
}

}  // namespace

std::string RandomProblem::Describe() const {
    std::ostringstream text;
    // Floats go through Shortest because the stream's default of six significant digits could show
    // two different values alike.
    text << '#' << index << " d=" << dimension << " n=" << points.size() << ' ' << kind << " alpha=" << Shortest(alpha)
         << " b=" << Shortest(rhs) << ' ' << Name(placement) << ' ' << Name(shape);
    return text.str();
}

bool RandomProblem::lower_dimensional() const {
    // The rank of the differences from the first point, by Gaussian elimination with partial pivoting.
    std::vector<Coordinates> rows;
    // The largest absolute difference makes the pivot threshold below relative, so the answer does
    // not depend on the units of the cloud.
    double scale = 0.0;
    for (const Point& p : points) {
        Coordinates row(static_cast<std::size_t>(dimension));
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The first row is all zeros and adds nothing to the rank. With no points this loop
            // never runs, and the rank stays 0.
            row[i] = static_cast<double>(p.coordinates[i]) - points[0].coordinates[i];
            scale = std::max(scale, std::fabs(row[i]));
        }
        rows.push_back(row);
    }
    std::size_t rank = 0;
    for (std::size_t column = 0; column < static_cast<std::size_t>(dimension) && rank < rows.size(); ++column) {
        std::size_t pivot = rank;
        for (std::size_t r = rank; r < rows.size(); ++r) {
            if (std::fabs(rows[r][column]) > std::fabs(rows[pivot][column])) pivot = r;
        }
        // A column without a usable pivot is skipped while the rank stays, so the same row is
        // tried on the next column. When all points coincide, scale is 0 and the strict comparison
        // still rejects every zero pivot.
        if (!(std::fabs(rows[pivot][column]) > 1e-9 * scale)) continue;
        std::swap(rows[rank], rows[pivot]);
        // Clears the column below the pivot. For (1,2,3), (2,4,6), (3,6,9) the differences are
        // (0,0,0), (1,2,3), (2,4,6); the pivot row is (2,4,6), the factor 0.5 turns (1,2,3) into
        // zeros, and the rank ends at 1.
        for (std::size_t r = rank + 1; r < rows.size(); ++r) {
            const double factor = rows[r][column] / rows[rank][column];
            for (std::size_t i = column; i < rows[r].size(); ++i) rows[r][i] -= factor * rows[rank][i];
        }
        ++rank;
    }
    return rank < static_cast<std::size_t>(dimension);
}

ProblemGenerator::ProblemGenerator(std::uint64_t seed, GeneratorOptions options) : bits_(seed), options_(options) {}

double ProblemGenerator::Uniform(double low, double high) {
    // The top 53 bits fill a double's significand exactly, so the scaled draw is a multiple of
    // 2^-53 in [0, 1).
    return low + (high - low) * (static_cast<double>(bits_() >> 11) * 0x1.0p-53);
}

int ProblemGenerator::Integer(int low, int high) {
    // Splits [0, 1) into equal bins, one per integer: for 2 to 6 a draw of 0.5 gives 0.5 * 5 =
    // 2.5, cut to 2, so 4. The min holds the result at high whatever the product rounds to.
    return std::min(high, low + static_cast<int>(Uniform(0, 1) * (high - low + 1)));
}

RandomProblem ProblemGenerator::Next() {
    RandomProblem problem;
    problem.index = count_++;
    problem.dimension = Integer(options_.min_dimension, options_.max_dimension);
    ChooseRegion(problem);
    problem.rhs = ChooseRhs();
    // One draw is compared with cumulative shares. With the defaults, below 0.03 is flat, below
    // 0.18 is grid and the rest is spread, so 0.1 gives a grid.
    const double shape = Uniform(0, 1);
    problem.shape = shape < options_.flat_share                         ? CloudShape::kFlat
                    : shape < options_.flat_share + options_.grid_share ? CloudShape::kIntegerGrid
                                                                        : CloudShape::kSpread;
    // Same scheme: by default the limits are 0.25, 0.5 and 0.75, so 0.6 means behind. Shares that
    // add up to 1 or more leave nothing for kAround.
    const double placement = Uniform(0, 1);
    const double missed = options_.hit_share + options_.miss_share;
    problem.placement = placement < options_.hit_share               ? Placement::kHit
                        : placement < missed                         ? Placement::kMiss
                        : placement < missed + options_.behind_share ? Placement::kBehind
                                                                     : Placement::kAround;
    // Small clouds start at d + 1 points, the fewest that can span d dimensions. The large range
    // comes from the options alone and is not raised to fit the dimension.
    const int n = Chance(options_.large_share) ? Integer(options_.min_large_points, options_.max_large_points)
                                               : Integer(problem.dimension + 1, options_.max_small_points);
    if (problem.shape == CloudShape::kIntegerGrid) {
        MakeGridCloud(problem, n);
    } else {
        MakeSpreadCloud(problem, n, problem.shape == CloudShape::kFlat);
    }
    return problem;
}

void ProblemGenerator::ChooseRegion(RandomProblem& problem) {
    // Parameters inside each kind's sound range: weights that do not fall with the position and a
    // region that is more than one point.
    switch (Integer(0, 4)) {
        case 0:
            problem.kind = "zonoid";
            problem.alpha = Rounded(Uniform(0.05, 0.9), 0.01);
            break;
        case 1:
            problem.kind = "ECH";  // 1 / alpha from 2 to 10 points per convex hull
            problem.alpha = Rounded(Uniform(0.1, 0.5), 0.01);
            break;
        case 2:
            problem.kind = "ECH*";
            problem.alpha = Rounded(Uniform(0.1, 0.9), 0.01);
            break;
        case 3:
            problem.kind = "geometrical";
            problem.alpha = Rounded(Uniform(0.3, 0.98), 0.01);
            break;
        default:
            problem.kind = "manual";
            // No draw is spent on alpha here, so this kind takes one draw fewer from the engine
            // than the others.
            problem.alpha = 1.0f;
            break;
    }
}

float ProblemGenerator::ChooseRhs() {
    // 70% positive, 10% zero, 20% negative. Sizes start at 0.2, so rounding to 0.01 never yields
    // zero and only the middle branch does.
    const double sign = Uniform(0, 1);
    if (sign < 0.7) return Rounded(Uniform(0.2, 5), 0.01);
    if (sign < 0.8) return 0.0f;
    return -Rounded(Uniform(0.2, 5), 0.01);
}

void ProblemGenerator::MakeSpreadCloud(RandomProblem& problem, int n, bool flat) {
    const int d = problem.dimension;
    const auto size = static_cast<std::size_t>(d);

    // The objective: coordinates of one magnitude, sometimes one of them zero.
    const double magnitude = std::pow(10.0, Integer(-1, 1));
    problem.objective.assign(size, 0.0f);
    for (float& c : problem.objective) c = Rounded(Uniform(-1, 1) * magnitude, magnitude / 100);
    if (Chance(0.15)) problem.objective[static_cast<std::size_t>(Integer(0, d - 1))] = 0.0f;
    // Small draws or the zeroed coordinate can leave a vector too short to give a reliable
    // direction, or none at all. With magnitude 1, (0.04, 0) has length 0.04 < 0.1 and becomes (1,
    // 0), so the division by the length below is well defined.
    if (std::sqrt(Dot(Widened(problem.objective), Widened(problem.objective))) < 0.1 * magnitude) {
        problem.objective[0] = static_cast<float>(magnitude);
    }
    // Read back from the rounded floats, so the cloud is placed relative to the objective that
    // gets written, not the one first drawn.
    const Coordinates c = Widened(problem.objective);
    const Coordinates direction = Scaled(c, 1.0 / std::sqrt(Dot(c, c)));

    // A sheared, stretched box or bell; flat clouds keep their last coordinate at 0.
    std::vector<Coordinates> shear(size, Coordinates(size));
    // Diagonal entries lie between 1 and 2, the others between -0.5 and 0.5, so each axis is
    // tilted rather than replaced.
    for (std::size_t i = 0; i < size; ++i) {
        for (std::size_t j = 0; j < size; ++j) shear[i][j] = (i == j ? 1.5 : 0.0) + Uniform(-0.5, 0.5);
    }
    Coordinates stretch(size);
    for (double& s : stretch) s = Uniform(0.3, 3);
    const bool bell = Chance(0.5);
    std::vector<Coordinates> cloud(static_cast<std::size_t>(n), Coordinates(size, 0.0));
    for (Coordinates& p : cloud) {
        Coordinates u(size);
        // The sum of three uniform draws runs from -3 to 3 and bunches around 0; a single draw
        // fills the box evenly.
        for (double& x : u) x = bell ? Uniform(-1, 1) + Uniform(-1, 1) + Uniform(-1, 1) : Uniform(-1, 1);
        for (std::size_t i = 0; i < size; ++i) {
            for (std::size_t j = 0; j < size; ++j) p[i] += shear[i][j] * stretch[j] * u[j];
        }
        if (flat) p[size - 1] = 0.0;
    }
    Coordinates mean;
    double radius = 0.0;
    // Every point lies within radius of the mean, so the placements below can be given as
    // multiples of radius.
    Centre(cloud, mean, radius);

    // A unit vector orthogonal to the objective.
    Coordinates across(size);
    for (double& x : across) x = Uniform(-1, 1);
    // Subtracting the part along the unit vector direction leaves only the orthogonal part. This
    // needs at least two dimensions, as in one nothing would remain to normalise.
    across = Sum(across, Scaled(direction, -Dot(across, direction)));
    across = Scaled(across, 1.0 / std::sqrt(Dot(across, across)));

    Coordinates target;  // where the cloud's mean goes
    // A hit puts the mean on the ray, at least 1.5 radii out. A miss moves it at least 1.5 radii
    // sideways, so the ball around the cloud stays clear of the ray's line. Behind puts it at
    // least 1.5 radii back, which leaves each point with a negative product with the objective.
    // Around keeps it within a hundredth of a radius of the origin.
    switch (problem.placement) {
        case Placement::kHit:
            target = Scaled(direction, Uniform(1.5, 5) * radius);
            break;
        case Placement::kMiss:
            target = Sum(Scaled(direction, Uniform(0, 3) * radius), Scaled(across, Uniform(1.5, 3) * radius));
            break;
        case Placement::kBehind:
            target = Sum(Scaled(direction, -Uniform(1.5, 5) * radius), Scaled(across, Uniform(0, 0.5) * radius));
            break;
        case Placement::kAround:
            target = Scaled(across, Uniform(0, 0.01) * radius);
            break;
    }
    if (flat) target[size - 1] = Rounded(target[size - 1], 0.001);  // one exact plane for every point
    // In a flat cloud the last coordinate of every point and of the mean is 0, so the shift there
    // equals the rounded target and all points end on the same float.
    const Coordinates shift = Sum(target, Scaled(mean, -1));
    for (const Coordinates& p : cloud) problem.points.push_back(ToPoint(Sum(p, shift), 0.001));
}

void ProblemGenerator::MakeGridCloud(RandomProblem& problem, int n) {
    const int d = problem.dimension;
    const auto size = static_cast<std::size_t>(d);
    // Only 2 * half_width + 1 values exist per axis: with half-width 1 in two dimensions there are
    // nine cells, so larger clouds must repeat points.
    const int half_width = Integer(1, 4);

    // Axis-aligned objectives half of the time, else small integer ones.
    problem.objective.assign(size, 0.0f);
    const int axis = Integer(0, d - 1);
    if (Chance(0.5)) {
        problem.objective[static_cast<std::size_t>(axis)] = static_cast<float>(Integer(1, 3));
    } else {
        for (float& c : problem.objective) c = static_cast<float>(Integer(-1, 2));
        // Every draw may have been 0; forcing the chosen axis to be non-zero keeps c from
        // vanishing, and across below with it.
        if (problem.objective[static_cast<std::size_t>(axis)] == 0.0f)
            problem.objective[static_cast<std::size_t>(axis)] = 1;
    }
    const Coordinates c = Widened(problem.objective);

    // An integer vector orthogonal to c: swap two coordinates with a sign, or take another axis.
    Coordinates across(size, 0.0);
    const std::size_t other = (static_cast<std::size_t>(axis) + 1) % size;
    // For c = (2, 1) and axis 0 this gives (-1, 2), whose product with c is -2 + 2 = 0. The entry
    // at other is c's non-zero axis entry, so the length divided by below is not 0.
    across[static_cast<std::size_t>(axis)] = -c[other];
    across[other] = c[static_cast<std::size_t>(axis)];

    // Far enough to clear the box of half-width w: more than w sqrt(d).
    const double clearance = half_width * std::sqrt(static_cast<double>(d)) + 1;
    // Whole multiples of integer vectors keep the points on the grid. With half-width 2, d = 2 and
    // c = (2, 1), clearance is 3.83, and 3.83 / 2.24 rounds up to 2; the smallest shift is then
    // 4.47 long, beyond the box's corner distance of 2.83.
    const double along = std::ceil(clearance / std::sqrt(Dot(c, c))) * Integer(1, 3);
    const double beside = std::ceil(clearance / std::sqrt(Dot(across, across))) + 1;
    Coordinates shift(size, 0.0);
    switch (problem.placement) {
        case Placement::kHit:
            shift = Scaled(c, along);
            break;
        case Placement::kMiss:
            shift = Sum(Scaled(c, Integer(0, 2)), Scaled(across, beside));
            break;
        case Placement::kBehind:
            shift = Scaled(c, -along);
            break;
        // The box stays centred on the origin.
        case Placement::kAround:
            break;
    }
    for (int j = 0; j < n; ++j) {
        Coordinates p(size);
        for (double& x : p) x = Integer(-half_width, half_width);
        problem.points.push_back(ToPoint(Sum(p, shift), 1));
    }
}

void WriteProblemFile(const RandomProblem& problem, std::ostream& out) {
    const auto row = [&](const std::vector<float>& values) {
        // The separator goes before each number but the first, so no line ends in a space.
        for (std::size_t i = 0; i < values.size(); ++i) out << (i ? " " : "") << Shortest(values[i]);
        out << '\n';
    };
    // The dimension comes first because it tells a reader how many numbers to expect in the
    // objective and in each point.
    out << problem.dimension << '\n';
    row(problem.objective);
    out << Shortest(problem.rhs) << '\n';
    out << problem.kind << ' ' << Shortest(problem.alpha) << '\n';
    out << problem.points.size() << '\n';
    for (const Point& p : problem.points) row(p.coordinates);
}

void WriteProblemFile(const RandomProblem& problem, const std::string& path) {
    std::ofstream out(path);
    WriteProblemFile(problem, out);
    // Closing flushes the buffer, so a late write error shows in the stream state before the
    // check. A failed open is caught there too, as writes to a failed stream do nothing.
    out.close();
    if (!out) throw std::runtime_error("cannot write the problem file '" + path + "'");
}

}  // namespace kelvani::testsupport
