// The region as the exact solve and its certificates see it: its support function, min over D of
// a . y, with a vertex of D that attains it, and the radius of the ball about the origin that holds D.
//
// The support oracle answers it on the data as given; the solve in the span of a flat or thin cloud
// answers it on the data's coordinates in that span (engine/solve/span_region.h), through the oracle.
#pragma once

namespace kelvani {

class SupportFunction {
public:
    virtual ~SupportFunction() = default;

    virtual int dimension() const = 0;
    // At least the largest Euclidean norm of a point of the region's cloud (0 for a cloud at the origin).
    virtual double radius() const = 0;
    // min over D of a . y for y of dimension() entries; writes a vertex of D that attains it into
    // `vertex` (dimension() entries).
    virtual double Lowest(const double* y, double* vertex) = 0;

protected:
    SupportFunction() = default;
    SupportFunction(const SupportFunction&) = default;
    SupportFunction(SupportFunction&&) = default;
    SupportFunction& operator=(const SupportFunction&) = default;
    SupportFunction& operator=(SupportFunction&&) = default;
};

}  // namespace kelvani
