// A face made a facet: its member_h set from the extreme point of its ordering, its normal kept as the
// rotation left it.

#include <utility>

#include "engine/walk/face_operations.h"

namespace kelvani {

void CompleteFacet(const WalkCloud<float>& cloud, Facet& facet) {
    Point extreme(0);  // made empty: the extreme point's coordinates are moved in
    extreme.dimension = cloud.dimension();
    extreme.coordinates = ExtremePoint(cloud, facet.permutation);
    facet.CalculateAbsoluteMemberH(std::move(extreme));
}

Facet FacetFromFace(const WalkCloud<float>& cloud, kFace face) {
    Facet facet(std::move(face));
    CompleteFacet(cloud, facet);
    return facet;
}

}  // namespace kelvani
