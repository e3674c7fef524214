// One rotation step of a face: its normal turns towards a rotation direction until it meets a
// critical vector, whose two positions join the face's blocks.
#pragma once

#include <optional>

#include "kelvani/kface.h"
#include "kelvani/point.h"
#include "kelvani/process_ag.h"

namespace kelvani {

struct PositionRange {
    int first;
    int last;
};  // inclusive positions

// One rotation step of `face` towards `rotation`. Returns std::nullopt when no critical vector
// can stop the turn. Critical vectors whose two positions both lie in `excluded` take no part in
// either selection pass. Throws kelvani::Error when the face or the rotation does not fit the engine.
std::optional<kFace> TryRemoveOneDoF(const ProcessAg& engine, const kFace& face, const Vector& rotation,
                                     std::optional<PositionRange> excluded = std::nullopt);

}  // namespace kelvani
