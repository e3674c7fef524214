// Micro-benchmarks of the facet walk's hot operations on fixed generated clouds: the critical-vector
// list of a facet, one rotation step of a ridge (its critical-vector selection, the turn and the
// joined blocks), the first rotation step of a large zonoid cloud, the extreme point of a facet, one
// pass of candidate neighbours, and a whole solve.
//
// Arguments of every benchmark but the zonoid start step: region (0 zonoid 0.5, 1 ECH 0.1, 2 ECH* 0.5,
// 3 geometrical 0.9), d, n. The facet, ridge and rotation are those of the last facet a walk of the
// cloud stands on.
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/dynamic_bitset.hpp>

#include "bench/bench_problem.h"
#include "engine/walk/candidates.h"
#include "engine/walk/facet_search.h"
#include "engine/walk/rotation_step.h"
#include "engine/walk/walk_cloud.h"

namespace {

using namespace kelvani::bench;

struct Region {
    const char* kind;
    float alpha;
};
constexpr Region kRegions[] = {{"zonoid", 0.5f}, {"ECH", 0.1f}, {"ECH*", 0.5f}, {"geometrical", 0.9f}};

// A cloud after one facet walk: its engine (data in the walk's order), the walk's last facet, and the
// first admissible split of that facet's first block with the rotation the candidate pass uses for it.
struct WalkedCloud {
    RandomProblem problem;
    std::unique_ptr<ProcessAg> engine;
    Facet facet;
    kFace ridge;
    Vector rotation;
};

std::unique_ptr<WalkedCloud> Walk(const Region& region, int d, int n) {
    auto cloud = std::make_unique<WalkedCloud>();
    cloud->problem = FeasibleProblem(region.kind, region.alpha, d, n);
    cloud->engine = std::make_unique<ProcessAg>(BuildEngine(cloud->problem));
    Point objective(d);
    objective.coordinates = cloud->problem.objective;
    cloud->facet = kelvani::RunFacetSearch(*cloud->engine, Point(d), objective, {}, nullptr).facet;

    const int a = cloud->facet.block_starts.front();
    const int b = cloud->facet.block_sizes.front();
    for (unsigned long s = 1; s + 1 < (1ul << b); ++s) {
        const boost::dynamic_bitset<> code(static_cast<std::size_t>(b), s);
        if (!kelvani::SplitIsAdmissible(cloud->engine->weights, a, b, static_cast<int>(code.count()))) continue;
        cloud->ridge = kelvani::SplitBlock(cloud->facet, 0, a, b, code);
        cloud->rotation = cloud->engine->FindRotDirection(cloud->ridge);
        break;
    }
    return cloud;
}

// The walked cloud of the benchmark's arguments, walked once per process.
const WalkedCloud& CloudFor(const benchmark::State& state) {
    static std::map<std::tuple<int, int, int>, std::unique_ptr<WalkedCloud>> clouds;
    const auto key = std::make_tuple(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                                     static_cast<int>(state.range(2)));
    std::unique_ptr<WalkedCloud>& cloud = clouds[key];
    if (!cloud) cloud = Walk(kRegions[std::get<0>(key)], std::get<1>(key), std::get<2>(key));
    return *cloud;
}

void Label(benchmark::State& state) {
    state.SetLabel(std::string(kRegions[state.range(0)].kind) + " d=" + std::to_string(state.range(1)) +
                   " n=" + std::to_string(state.range(2)));
}

void BM_CriticalVectors(benchmark::State& state) {
    const WalkedCloud& cloud = CloudFor(state);
    std::size_t count = 0;
    for (auto _ : state) {
        const std::vector<DataVector> vectors = cloud.engine->GetCriticalVectors(cloud.facet);
        count = vectors.size();
        benchmark::DoNotOptimize(vectors.data());
    }
    state.counters["vectors"] = static_cast<double>(count);
    Label(state);
}

void BM_RotationStep(benchmark::State& state) {
    const WalkedCloud& cloud = CloudFor(state);
    // As in a walk, whose steps share one cloud and its workspace.
    const kelvani::WalkCloud<float> walk_cloud(*cloud.engine);
    for (auto _ : state) {
        std::optional<kFace> turned = kelvani::TryRemoveOneDoF(walk_cloud, cloud.ridge, cloud.rotation);
        benchmark::DoNotOptimize(turned);
    }
    Label(state);
}

// The first rotation step of a walk's start-up on a zonoid (alpha 0.5) cloud of even size: the vertex
// of the cloud's sorted order, whose two tie groups (weight zero and weight 2/n) hold n/2 positions
// each, turned towards its rotation direction. Arguments: d, n.
void BM_ZonoidStartStep(benchmark::State& state) {
    const int d = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1));
    const ProcessAg engine = BuildEngine(FeasibleProblem("zonoid", 0.5f, d, n));
    kFace vertex;
    vertex.dimension = d;
    vertex.k = 0;
    vertex.normal = Vector(d);  // all ones, the direction the engine's data are sorted along
    const float unit = static_cast<float>(1.0 / std::sqrt(static_cast<double>(d)));
    for (float& x : vertex.normal.coordinates) x = unit;
    vertex.permutation.resize(static_cast<std::size_t>(n));
    std::iota(vertex.permutation.begin(), vertex.permutation.end(), 0);
    const Vector rotation = engine.FindRotDirection(vertex);
    for (auto _ : state) {
        std::optional<kFace> turned = kelvani::TryRemoveOneDoF(engine, vertex, rotation);
        benchmark::DoNotOptimize(turned);
    }
    state.SetLabel("zonoid d=" + std::to_string(d) + " n=" + std::to_string(n));
}

void BM_ExtremePoint(benchmark::State& state) {
    const WalkedCloud& cloud = CloudFor(state);
    for (auto _ : state) {
        std::vector<float> extreme = cloud.engine->CurrentExtremePoint(cloud.facet.permutation);
        benchmark::DoNotOptimize(extreme.data());
    }
    Label(state);
}

void BM_CandidatePass(benchmark::State& state) {
    const WalkedCloud& cloud = CloudFor(state);
    int candidates = 0;
    for (auto _ : state) {
        candidates = 0;
        kelvani::ForEachCandidate(*cloud.engine, cloud.facet, kelvani::SplitBlockVectors::kIncluded,
                                  [&](const Facet& neighbour) {
                                      benchmark::DoNotOptimize(neighbour.member_h);
                                      ++candidates;
                                  });
    }
    state.counters["candidates"] = candidates;
    Label(state);
}

void BM_Solve(benchmark::State& state) {
    const RandomProblem problem =
        FeasibleProblem(kRegions[state.range(0)].kind, kRegions[state.range(0)].alpha, static_cast<int>(state.range(1)),
                        static_cast<int>(state.range(2)));
    int passes = 0;
    for (auto _ : state) passes = SolveInMemory(problem).passes;
    state.counters["passes"] = passes;
    Label(state);
}

// Every region in d = 3 and 5 with the given cloud sizes.
void Cells(benchmark::internal::Benchmark* benchmark, std::initializer_list<int> sizes) {
    for (int region = 0; region < 4; ++region) {
        for (int d : {3, 5}) {
            for (int n : sizes) benchmark->Args({region, d, n});
        }
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

void OperationCells(benchmark::internal::Benchmark* benchmark) { Cells(benchmark, {200, 1000}); }
void SolveCells(benchmark::internal::Benchmark* benchmark) { Cells(benchmark, {100, 300}); }

BENCHMARK(BM_CriticalVectors)->Apply(OperationCells);
BENCHMARK(BM_RotationStep)->Apply(OperationCells);
BENCHMARK(BM_ZonoidStartStep)->Args({3, 1000})->Args({3, 10000})->Args({3, 100000})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExtremePoint)->Apply(OperationCells);
BENCHMARK(BM_CandidatePass)->Apply(OperationCells);
BENCHMARK(BM_Solve)->Apply(SolveCells);

}  // namespace
