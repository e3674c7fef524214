// Faces handed to the engine's operations from outside are checked before any of them indexes the
// data with their positions: the operations further in trust the layouts they are given.
#include <functional>

#include <gtest/gtest.h>

#include "engine/walk/candidates.h"
#include "engine/engine_fixture.h"
#include "engine/walk/rotation_step.h"
#include "kelvani/legacy/error.h"
#include "kelvani/legacy/facet.h"

namespace {

using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;
using kelvani::testing::MakeVector;

// Runs each of the four layouts through each of the seven operations. A refusal is expected in all
// but one pairing: the extreme point of the face whose permutation is sound and whose block alone
// is wrong.
TEST(FaceLayoutTest, EveryOperationOnAGivenFaceRefusesOneThatDoesNotFit) {
    const ProcessAg engine = MakeEngine({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.1f, 0.2f, 0.3f, 0.4f});
    struct Layout {
        const char* what;
        kFace face;
        bool permutation_fits;
    };
    // The first three layouts keep their block, positions 0 to 2, inside the permutation, so the
    // permutation is the sole reason to refuse. The last has a sound permutation, but its block
    // covers positions 2 to 4 where the last position is 3.
    const Layout layouts[] = {
        {"a permutation entry past the points", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, 1, 2, 9}), false},
        {"a negative permutation entry", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, -1, 2, 3}), false},
        {"a short permutation", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, 1, 2}), false},
        {"a block past the last position", MakeFace(3, 2, {0, 0, 1}, {2}, {3}, {0, 1, 2, 3}), true},
    };
    // At right angles to the normal (0, 0, 1) the faces share, and not zero.
    const Vector rotation = MakeVector({1, 0, 0});
    struct Operation {
        const char* name;
        std::function<void(const kFace&)> run;
        bool reads_blocks;  // the extreme point reads the permutation alone
    };
    const Operation operations[] = {
        {"FindRotDirection", [&](const kFace& face) { engine.FindRotDirection(face); }, true},
        {"RemoveOneDoF", [&](const kFace& face) { engine.RemoveOneDoF(face, rotation); }, true},
        {"TryRemoveOneDoF", [&](const kFace& face) { kelvani::TryRemoveOneDoF(engine, face, rotation); }, true},
        {"GetDefVectors_kFace", [&](const kFace& face) { engine.GetDefVectors_kFace(face); }, true},
        {"GetCriticalVectors", [&](const kFace& face) { engine.GetCriticalVectors(Facet(face)); }, true},
        {"CurrentExtremePoint", [&](const kFace& face) { engine.CurrentExtremePoint(face.permutation); }, false},
        {"ForEachCandidate",
         [&](const kFace& face) {
             // The refusal must come before the first candidate is handed out. FAIL returns from
             // the visitor alone, so a call is recorded as a failure even if the operation throws
             // afterwards.
             kelvani::ForEachCandidate(engine, Facet(face), kelvani::SplitBlockVectors::kIncluded,
                                       [](const Facet&) { FAIL() << "a candidate of a face that does not fit"; });
         },
         true},
    };
    for (const Layout& layout : layouts) {
        for (const Operation& operation : operations) {
            // CurrentExtremePoint receives just the permutation, so it cannot notice a bad block
            // and has to succeed there. The EXPECT forms let the remaining pairings run after a
            // failure, and the message names the pairing.
            if (layout.permutation_fits && !operation.reads_blocks) {
                EXPECT_NO_THROW(operation.run(layout.face)) << layout.what << ", " << operation.name;
            } else {
                EXPECT_THROW(operation.run(layout.face), kelvani::Error) << layout.what << ", " << operation.name;
            }
        }
    }
}

}  // namespace
