// The exported Facet's members: its construction from a face, and its term member_h = -(normal . E),
// summed in single precision over the components the normal and E both have.

#include "kelvani/legacy/facet.h"

#include <algorithm>
#include <utility>

#include "geometry/dot.h"

Facet::Facet(kFace face) : kFace(std::move(face)) {}

void Facet::CalculateAbsoluteMemberH(Point E) {
    // The extreme point is read as a vector of the facet's dimension; only the components that both
    // it and the normal have take part.
    const int m = std::min({normal.dimension, dimension, static_cast<int>(E.coordinates.size())});
    member_h = -kelvani::DotN(normal.coordinates.data(), E.coordinates.data(), m);
}
