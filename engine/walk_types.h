// The faces the facet walk computes on, by scalar type. The single-precision walk uses the exported
// kFace and Facet; the double-precision walk, which decides what single precision cannot certify, uses
// internal counterparts with the same members, so one walk reads either.
#pragma once

#include <list>
#include <utility>
#include <vector>

#include "kelvani/facet.h"
#include "kelvani/kface.h"
#include "kelvani/point.h"

namespace kelvani {

// A direction in double precision, with Vector's members.
struct DoubleVector {
    int dimension = 0;
    std::vector<double> coordinates;
};

// A face of the region with a double-precision normal and kFace's combinatorial members.
struct DoubleFace {
    int dimension = 0;
    int k = 0;
    DoubleVector normal;
    std::list<int> block_starts;
    std::list<int> block_sizes;
    std::vector<int> permutation;
};

// A facet with a double-precision normal: its hyperplane is { x : normal . x + member_h = 0 }.
struct DoubleFacet : DoubleFace {
    DoubleFacet() = default;
    explicit DoubleFacet(DoubleFace face) : DoubleFace(std::move(face)) {}

    double member_h = 0.0;
};

template <typename S>
struct WalkTypes;

template <>
struct WalkTypes<float> {
    using Vector = ::Vector;
    using Face = kFace;
    using Facet = ::Facet;
};

template <>
struct WalkTypes<double> {
    using Vector = DoubleVector;
    using Face = DoubleFace;
    using Facet = DoubleFacet;
};

template <typename S>
using VectorOf = typename WalkTypes<S>::Vector;
template <typename S>
using FaceOf = typename WalkTypes<S>::Face;
template <typename S>
using FacetOf = typename WalkTypes<S>::Facet;

// The scalar type of a facet type.
template <typename F>
struct ScalarOf;
template <>
struct ScalarOf<Facet> {
    using type = float;
};
template <>
struct ScalarOf<DoubleFacet> {
    using type = double;
};

}  // namespace kelvani
