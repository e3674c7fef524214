// Faces handed to the engine's operations from outside are checked before any of them indexes the
// data with their positions: the operations further in trust the layouts they are given.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/candidates.h"
#include "engine/engine_fixture.h"
#include "engine/rotation_step.h"
#include "kelvani/error.h"
#include "kelvani/facet.h"

namespace {

using kelvani::testing::MakeEngine;
using kelvani::testing::MakeFace;
using kelvani::testing::MakeVector;

TEST(FaceLayoutTest, EveryOperationOnAGivenFaceRefusesOneThatDoesNotFit) {
    const ProcessAg engine = MakeEngine({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0.1f, 0.2f, 0.3f, 0.4f});
    struct Layout {
        const char* what;
        kFace face;
    };
    const Layout layouts[] = {
        {"a permutation entry past the points", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, 1, 2, 9})},
        {"a negative permutation entry", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, -1, 2, 3})},
        {"a short permutation", MakeFace(3, 2, {0, 0, 1}, {0}, {3}, {0, 1, 2})},
        {"a block past the last position", MakeFace(3, 2, {0, 0, 1}, {2}, {3}, {0, 1, 2, 3})},
    };
    const Vector rotation = MakeVector({1, 0, 0});
    const std::function<void(const kFace&)> operations[] = {
        [&](const kFace& face) { engine.FindRotDirection(face); },
        [&](const kFace& face) { engine.RemoveOneDoF(face, rotation); },
        [&](const kFace& face) { kelvani::TryRemoveOneDoF(engine, face, rotation); },
        [&](const kFace& face) { engine.GetDefVectors_kFace(face); },
        [&](const kFace& face) { engine.GetCriticalVectors(Facet(face)); },
        [&](const kFace& face) { engine.CurrentExtremePoint(face.permutation); },
        [&](const kFace& face) {
            kelvani::ForEachCandidate(engine, Facet(face), kelvani::SplitBlockVectors::kIncluded,
                                      [](const Facet&) { FAIL() << "a candidate of a face that does not fit"; });
        },
    };
    for (const Layout& layout : layouts) {
        for (std::size_t op = 0; op < std::size(operations); ++op) {
            // The extreme point reads the permutation alone.
            if (op == 5 && std::string(layout.what) == "a block past the last position") continue;
            EXPECT_THROW(operations[op](layout.face), kelvani::Error) << layout.what << ", operation " << op;
        }
    }
}

}  // namespace
