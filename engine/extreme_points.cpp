#include <cstddef>
#include <string>
#include <vector>

#include "engine/face_layout.h"
#include "kelvani/error.h"
#include "kelvani/process_ag.h"

std::vector<float> ProcessAg::CurrentExtremePoint(std::vector<int> permutation) const {
    kelvani::CheckPermutation(*this, permutation);
    const auto d = static_cast<std::size_t>(dimension);
    std::vector<float> extreme(d, 0.0f);
    for (int i = 0; i < point_count; ++i) {
        const float w = weights[i];
        const std::vector<float>& x = data[permutation[i]].coordinates;
        for (std::size_t j = 0; j < d; ++j) extreme[j] = x[j] * w + extreme[j];
    }
    return extreme;
}

std::vector<std::vector<float>> ProcessAg::GetDefVectors_kFace(kFace face) const {
    kelvani::CheckFaceLayout(*this, face);
    const auto d = static_cast<std::size_t>(dimension);

    std::size_t defining_count = 0;
    for (const int size : face.block_sizes) defining_count += static_cast<std::size_t>(size - 1);
    if (defining_count > d) {
        throw kelvani::Error("a face whose blocks give " + std::to_string(defining_count) +
                             " defining vectors does not fit dimension d = " + std::to_string(dimension));
    }

    // Block after block, the difference of each point of the block and the point just before it.
    std::vector<std::vector<float>> rows(d);
    std::size_t row = 0;
    auto size = face.block_sizes.begin();
    for (const int start : face.block_starts) {
        for (int c = 0; c + 1 < *size; ++c) {
            const std::vector<float>& before = data[face.permutation[start + c]].coordinates;
            const std::vector<float>& after = data[face.permutation[start + c + 1]].coordinates;
            rows[row].resize(d);
            for (std::size_t j = 0; j < d; ++j) rows[row][j] = after[j] - before[j];
            ++row;
        }
        ++size;
    }
    return rows;
}
