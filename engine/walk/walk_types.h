// The vector, face and facet types the walk's operations compute on, by scalar type: in single
// precision the exported Vector, kFace and Facet.
#pragma once

#include "kelvani/legacy/facet.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/point.h"

namespace kelvani {

template <typename S>
struct WalkTypes;

template <>
struct WalkTypes<float> {
    using Vector = ::Vector;
    using Face = kFace;
    using Facet = ::Facet;
};

template <typename S>
using VectorOf = typename WalkTypes<S>::Vector;
template <typename S>
using FaceOf = typename WalkTypes<S>::Face;
template <typename S>
using FacetOf = typename WalkTypes<S>::Facet;

}  // namespace kelvani
