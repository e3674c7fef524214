// The exported members of ProcessAg but FindIntersectedFacet (legacy/process_ag_search.cpp, beside the
// process-wide variables it sets), kept for hosts of the exported C++ interface and used by the walk.
// Each is a thin wrapper over the engine's free functions; the checks of the arguments' layouts come
// first, so a host's malformed face is an error, never a read out of bounds. The engine's own failures
// (kelvani::SolveError) reach the host as the exported kelvani::Error that the members document.

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "engine/common/solve_error.h"
#include "engine/region/kind_weights.h"
#include "engine/walk/engine_construction.h"
#include "engine/walk/critical_vectors.h"
#include "engine/walk/face_layout.h"
#include "engine/walk/face_operations.h"
#include "engine/walk/rotation_step.h"
#include "engine/walk/vertices3d.h"
#include "engine/walk/walk_cloud.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/process_ag.h"

namespace {

template <typename Member>
auto Exported(Member&& member) {
    try {
        return member();
    } catch (const kelvani::SolveError& failure) {
        throw kelvani::Error(failure.what());
    }
}

}  // namespace

ProcessAg::ProcessAg(std::string kind, float alpha, int d, int n, std::vector<Point> data,
                     std::vector<float> weights) {
    Exported([&] { kelvani::ConstructEngine(*this, std::move(kind), alpha, d, n, std::move(data), std::move(weights)); });
}

void ProcessAg::WeightsGenerator() {
    weights = kelvani::FormulaWeights(kelvani::FormulaForKind(region_kind), region_param, point_count);
}

std::vector<float> ProcessAg::CurrentExtremePoint(std::vector<int> permutation) const {
    kelvani::CheckPermutation(*this, permutation);
    return kelvani::ExtremePoint(kelvani::WalkCloud<float>(*this), permutation);
}

std::vector<std::vector<float>> ProcessAg::GetDefVectors_kFace(kFace face) const {
    kelvani::CheckFaceLayout(*this, face);
    return kelvani::DefiningVectors(kelvani::WalkCloud<float>(*this), face);
}

Vector ProcessAg::FindRotDirection(kFace face) const {
    kelvani::CheckFaceLayout(*this, face);
    return kelvani::RotationDirection(kelvani::WalkCloud<float>(*this), face);
}

std::vector<DataVector> ProcessAg::GetCriticalVectors(Facet facet) const {
    kelvani::CheckFaceLayout(*this, facet);
    return kelvani::CriticalVectors(kelvani::WalkCloud<float>(*this), facet);
}

kFace ProcessAg::RemoveOneDoF(kFace face, Vector rotation) const {
    kelvani::CheckFaceLayout(*this, face);
    return kelvani::RemoveOneDoF(kelvani::WalkCloud<float>(*this), std::move(face), rotation);
}

void ProcessAg::CalculateAllVertices3d() {
    Exported([this] { kelvani::AddCorners3d(*this, facets); });
}
