// The walk's operations on one face, over the scalar type of the cloud they read. The exported
// ProcessAg operations are their single-precision instances.
#pragma once

#include <vector>

#include "engine/walk/walk_cloud.h"
#include "engine/walk/walk_types.h"

namespace kelvani {

// These operations index the data with the face's positions and permutation, so those must fit the
// engine (CheckFaceLayout, CheckPermutation): the exported operations check the faces they are handed,
// the walk the faces it starts from, and every face it derives from them keeps a fitting layout.

// The weighted mean sum_i w[i] * x[permutation[i]], accumulated point after point.
template <typename S>
std::vector<S> ExtremePoint(const WalkCloud<S>& cloud, const std::vector<int>& permutation);

// The face's defining vectors, the differences of consecutive points inside each of its blocks,
// written row after row (d coordinates each) into `rows`, which has room for d of them; returns how
// many there are. Throws kelvani::Error when the face has more than d.
template <typename S>
int WriteDefiningVectors(const WalkCloud<S>& cloud, const FaceOf<S>& face, S* rows);

// The same as d rows: the defining vectors, then empty rows.
template <typename S>
std::vector<std::vector<S>> DefiningVectors(const WalkCloud<S>& cloud, const FaceOf<S>& face);

// The unit direction, orthogonal to the face's defining vectors and normal, in which its normal turns
// next. Throws kelvani::Error when the face's dimension, k or normal does not fit the engine.
template <typename S>
VectorOf<S> RotationDirection(const WalkCloud<S>& cloud, const FaceOf<S>& face);

// The same written into `direction`, whose coordinates' storage is reused.
template <typename S>
void WriteRotationDirection(const WalkCloud<S>& cloud, const FaceOf<S>& face, VectorOf<S>& direction);

// The facet of a face with d - 1 defining vectors, its member_h := -(normal . E) for its extreme
// point E; the face's normal is kept as the rotation left it.
Facet FacetFromFace(const WalkCloud<float>& cloud, kFace face);

// The same for a face already held in `facet`: its member_h is set; its other members are left as
// they are.
void CompleteFacet(const WalkCloud<float>& cloud, Facet& facet);

}  // namespace kelvani
