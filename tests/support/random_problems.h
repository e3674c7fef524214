// A deterministic generator of random problems for the solve, and a writer of problem files.
//
// Every problem is a cloud of n points in d = 2 ... 6 dimensions, one region kind with a parameter in
// its sound range, an objective c and a right-hand side b (mostly positive, some zero and negative).
// The cloud is placed so that the objective ray hits it, misses it, finds it behind the origin, or
// starts inside it, and it is either spread (real coordinates), an integer grid (ties and duplicate
// points, often with an axis-aligned objective), or flat (all points on one hyperplane).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <random>
#include <string>
#include <vector>

#include "kelvani/legacy/point.h"

namespace kelvani::testsupport {

enum class Placement { kHit, kMiss, kBehind, kAround };
enum class CloudShape { kSpread, kIntegerGrid, kFlat };

struct RandomProblem {
    int index = 0;  // the how-many-th problem of its generator
    int dimension = 0;
    std::vector<float> objective;
    float rhs = 0.0f;
    std::string kind;
    float alpha = 0.0f;
    std::vector<Point> points;
    Placement placement = Placement::kHit;
    CloudShape shape = CloudShape::kSpread;

    // One line that names the problem, e.g. "#17 d=3 n=40 ECH alpha=0.25 b=1.5 hit spread".
    std::string Describe() const;
    // All points on one hyperplane (flat clouds, but also small grids with repeated or aligned points):
    // the region has no facets of dimension d - 1.
    bool lower_dimensional() const;
};

struct GeneratorOptions {
    int min_dimension = 2;
    int max_dimension = 6;
    // Most clouds have d + 1 ... max_small_points points; a share of them min_large ... max_large.
    int max_small_points = 60;
    int min_large_points = 100;
    int max_large_points = 300;
    double large_share = 0.1;
    double grid_share = 0.15;
    double flat_share = 0.03;
    // Where the clouds lie: these shares hit, miss and lie behind; the rest contain the origin.
    double hit_share = 0.25;
    double miss_share = 0.25;
    double behind_share = 0.25;
};

class ProblemGenerator {
public:
    explicit ProblemGenerator(std::uint64_t seed, GeneratorOptions options = {});

    RandomProblem Next();

private:
    double Uniform(double low, double high);
    int Integer(int low, int high);  // low ... high inclusive
    bool Chance(double probability) { return Uniform(0, 1) < probability; }

    void ChooseRegion(RandomProblem& problem);
    float ChooseRhs();
    void MakeSpreadCloud(RandomProblem& problem, int n, bool flat);
    void MakeGridCloud(RandomProblem& problem, int n);

    // Only the raw 64-bit output of the engine is used, so the problems are the same everywhere.
    std::mt19937_64 bits_;
    GeneratorOptions options_;
    int count_ = 0;
};

// Writes the problem in the problem file format: d; c; b; kind and alpha; n; the points. Every number
// is written in its shortest form that reads back to the same float.
void WriteProblemFile(const RandomProblem& problem, std::ostream& out);
// The same into the file `path`; throws std::runtime_error when it cannot be written.
void WriteProblemFile(const RandomProblem& problem, const std::string& path);

}  // namespace kelvani::testsupport
