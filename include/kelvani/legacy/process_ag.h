// The trimmed-region engine: the sorted data cloud, the weight vector of the region kind, and the
// operations of the facet walk. The members are thin wrappers over the walk's free functions, in
// engine/walk/process_ag.cpp; FindIntersectedFacet, which sets the process-wide variables, in
// legacy/process_ag_search.cpp.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <list>
#include <string>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/point.h"

class KELVANI_API ProcessAg {
public:
    // Computes the centre, sorts a copy of `data` by increasing coordinate sum, and derives and cleans
    // the weight vector of `kind` (the caller's `weights` are used only for "general"). Needs d >= 1,
    // n >= 1, n points of at least d coordinates, and n weights for "general".
    ProcessAg(std::string kind, float alpha, int d, int n, std::vector<Point> data, std::vector<float> weights);

    // Writes the raw weights of region_kind and region_param into `weights` (n zeros on entry).
    void WeightsGenerator();

    // The weighted mean sum_i weights[i] * data[permutation[i]].
    std::vector<float> CurrentExtremePoint(std::vector<int> permutation) const;

    // d rows: the differences of consecutive points inside each block of the face, then empty rows.
    std::vector<std::vector<float>> GetDefVectors_kFace(kFace face) const;

    // The unit direction, orthogonal to the face's defining vectors and normal, in which the face's
    // normal turns next.
    Vector FindRotDirection(kFace face) const;

    // The differences of points in neighbouring groups of the facet's ordering: those that can stop
    // the turn of its normal.
    std::vector<DataVector> GetCriticalVectors(Facet facet) const;

    // Turns the face's normal towards `rotation` until it meets a critical vector and adds that
    // vector's two positions to the face's blocks. Throws kelvani::Error when no critical vector
    // can stop the turn.
    kFace RemoveOneDoF(kFace face, Vector rotation) const;

    // The facet that the ray from p1 along p2 - p1 hits; `status` becomes 1 (unlimited) or 2 (no
    // solution), or keeps the caller's 0 when the returned facet decides the optimum.
    Facet FindIntersectedFacet(Point p1, Point p2, int& status);

    // For d = 3: gives every recorded facet its corners in boundary order.
    void CalculateAllVertices3d();

    std::vector<Point> data;
    Point centre;
    std::string region_kind;
    std::list<Facet> facets;
    float region_param = 0.0f;
    int dimension = 0;
    int point_count = 0;
    std::vector<float> weights;
};
