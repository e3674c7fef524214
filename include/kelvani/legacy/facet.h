// Facets (faces of dimension d - 1) with their hyperplane term, and extreme points of the region.
//
// Kept as it is for hosts of the exported C++ interface and not extended (README.md beside this file);
// new hosts use kelvani/kelvani.h.
#pragma once

#include <list>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/point.h"

// A vertex of the trimmed region.
class KELVANI_API ExtremePoint {
public:
    int dimension = 0;
    std::vector<float> coordinates;
};

// A facet: its hyperplane is { x : normal . x + member_h = 0 }.
class KELVANI_API Facet : public kFace {
public:
    Facet() = default;
    explicit Facet(kFace face);

    // member_h := -(normal . E) for a point E of the facet.
    void CalculateAbsoluteMemberH(Point E);

    std::list<ExtremePoint> vertices;
    bool non_triangular = false;
    float member_h = 0.0f;
};
