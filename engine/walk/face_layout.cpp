// The layout checks of faces and permutations handed in from outside: every entry the index of a data
// point, the blocks parallel, ascending, disjoint and inside 0 ... n-1, so that the operations further
// in can index the data without checking again.

#include "engine/walk/face_layout.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "kelvani/legacy/error.h"

namespace kelvani {

void CheckPermutation(const ProcessAg& engine, const std::vector<int>& permutation) {
    const int n = engine.point_count;
    const auto count = static_cast<std::size_t>(n < 0 ? 0 : n);
    if (engine.data.size() != count || engine.weights.size() != count) {
        throw Error("the engine holds " + std::to_string(engine.data.size()) + " points and " +
                    std::to_string(engine.weights.size()) + " weights for n = " + std::to_string(n));
    }
    if (permutation.size() != count) {
        throw Error("a permutation of " + std::to_string(permutation.size()) + " entries does not fit n = " +
                    std::to_string(n) + " points");
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (permutation[i] < 0 || permutation[i] >= n) {
            throw Error("permutation entry " + std::to_string(i) + " = " + std::to_string(permutation[i]) +
                        " is not the index of a data point");
        }
    }
}

void CheckFaceLayout(const ProcessAg& engine, const kFace& face) {
    CheckPermutation(engine, face.permutation);
    if (face.block_starts.size() != face.block_sizes.size()) {
        throw Error("a face lists " + std::to_string(face.block_starts.size()) + " block starts but " +
                    std::to_string(face.block_sizes.size()) + " block sizes");
    }
    std::int64_t free_from = 0;  // the first position that no earlier block covers
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        const std::int64_t end = static_cast<std::int64_t>(start) + *size;
        if (start < free_from || *size < 1 || end > engine.point_count) {
            throw Error("a face's block (start " + std::to_string(start) + ", size " + std::to_string(*size) +
                        ") overlaps an earlier block or leaves the positions 0 ... " +
                        std::to_string(engine.point_count - 1));
        }
        free_from = end;
        ++size;
    }
}

}  // namespace kelvani
