// The region as the exact solve and its certificates see it: its support function, min over D of
// a . y, with a vertex of D that attains it, and the radius of the ball about the origin that holds D.
//
// The support oracle answers it on the data as given; the solve in the span of a flat or thin cloud
// answers it on the data's coordinates in that span (engine/solve/span_region.h), through the oracle.
#pragma once

#include <cstdint>
#include <vector>

namespace kelvani {

// The points a call of Lowest kept near the weighted ranks along its direction y0, where it keeps
// any: their indices, y0 made a unit vector, and the least gap, along it, between the k-th smallest
// projection of all and any point not kept (each such point projects to at least the bound its chunk
// kept under; infinite when every point is kept). Along a direction whose unit vector lies within
// gap / (2 radius) of y0's, less the rounding, no point moves by half the gap, so none that was not
// kept can take a weighted rank: the kept points alone answer Lowest there.
struct Neighbourhood {
    std::vector<std::uint32_t> points;
    std::vector<double> unit_direction;
    double gap = 0.0;
    bool empty() const { return unit_direction.empty(); }
};

class SupportFunction {
public:
    virtual ~SupportFunction() = default;

    virtual int dimension() const = 0;
    // At least the largest Euclidean norm of a point of the region's cloud (0 for a cloud at the origin).
    virtual double radius() const = 0;
    // min over D of a . y for y of dimension() entries; writes a vertex of D that attains it into
    // `vertex` (dimension() entries).
    virtual double Lowest(const double* y, double* vertex) = 0;

    // The neighbourhood of the last call of Lowest, handed over (none is kept afterwards); empty where
    // the region keeps none.
    virtual Neighbourhood TakeNeighbourhood() { return {}; }
    // Lowest's answer along y, bit for bit, from `near`'s points alone, without a pass over the rest:
    // when y's direction lies close enough to near's. False, with nothing written, when it does not
    // (always, where the region keeps no neighbourhood).
    virtual bool LowestNear(const Neighbourhood&, const double*, double*, double&) { return false; }
    // Calls that LowestNear answered so far.
    virtual int near_calls() const { return 0; }

protected:
    SupportFunction() = default;
    SupportFunction(const SupportFunction&) = default;
    SupportFunction(SupportFunction&&) = default;
    SupportFunction& operator=(const SupportFunction&) = default;
    SupportFunction& operator=(SupportFunction&&) = default;
};

}  // namespace kelvani
