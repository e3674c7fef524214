// One rotation step of a face: its normal turns towards a rotation direction until it meets a
// critical vector, whose two positions join the face's blocks.
#pragma once

#include <optional>
#include <vector>

#include "engine/walk/critical_vectors.h"
#include "engine/walk/walk_cloud.h"
#include "engine/walk/walk_types.h"
#include "kelvani/legacy/kface.h"
#include "kelvani/legacy/point.h"
#include "kelvani/legacy/process_ag.h"

namespace kelvani {


// One rotation step of `face` towards `rotation`, in the cloud's precision. Returns std::nullopt when
// no critical vector can stop the turn. Critical vectors whose two positions both lie in `excluded`
// take no part in either selection pass. With `chosen`, the pair whose critical vector stopped the
// turn is written there. The face's layout must fit the engine (CheckFaceLayout); throws
// kelvani::Error when its normal or the rotation does not.
template <typename S>
std::optional<FaceOf<S>> TryRemoveOneDoF(const WalkCloud<S>& cloud, FaceOf<S> face, const VectorOf<S>& rotation,
                                         std::optional<PositionRange> excluded = std::nullopt,
                                         CriticalPair* chosen = nullptr);

// The same step on `face` itself: returns false, leaving the face as it was, when no critical vector
// stops the turn. `groups` is working storage for the face's critical groups, reused from step to step.
template <typename S>
bool TryRemoveOneDoFInPlace(const WalkCloud<S>& cloud, FaceOf<S>& face, const VectorOf<S>& rotation,
                            const std::optional<PositionRange>& excluded, CriticalPair* chosen,
                            std::vector<PositionGroup>& groups);

// The same on the engine's own data, for a face checked here.
std::optional<kFace> TryRemoveOneDoF(const ProcessAg& engine, const kFace& face, const Vector& rotation,
                                     std::optional<PositionRange> excluded = std::nullopt);

// TryRemoveOneDoF without exclusions; throws kelvani::Error when no critical vector stops the turn.
template <typename S>
FaceOf<S> RemoveOneDoF(const WalkCloud<S>& cloud, FaceOf<S> face, const VectorOf<S>& rotation);

}  // namespace kelvani
