// Facets (faces of dimension d - 1) with their hyperplane term, and extreme points of the region.
#pragma once

#include <list>
#include <vector>

#include "kelvani/export.h"
#include "kelvani/kface.h"
#include "kelvani/point.h"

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
