// Weights that fall geometrically from the last position down (geometrical: alpha^(n-1-i) q with
// 0 <= alpha < 1), formed from the top only as far as the clean-up keeps them.
//
// The clean-up sets every weight below its threshold to 0. Once a formed weight is below half that
// threshold, every weight before it is smaller again by a factor alpha a position, so below the
// threshold too whatever the rounding of each (a few units in the last place of a float or double):
// the clean-up would set them all to 0, and they are left 0 unformed. Cleaning the result gives the
// same bits as cleaning every weight formed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "engine/region/side_by_side.h"

namespace kelvani {

// Calls form_block(begin, end) for blocks [begin, end) of the positions below n, from the top down, in
// blocks that double in length; each forms the weights of its positions and returns the lowest of them
// (that of `begin`). Stops after the block whose lowest weight is at least 0 and below `negligible`, and
// returns the first position formed: the weights before it are negligible.
template <typename Real, typename FormBlock>
std::size_t FormFallingBlocks(std::size_t n, Real negligible, const FormBlock& form_block) {
    constexpr std::size_t kFirstBlock = 256;
    std::size_t block = kFirstBlock;
    for (std::size_t end = n; end > 0; block *= 2) {
        const std::size_t begin = end - std::min(end, block);
        const Real lowest = form_block(begin, end);
        if (lowest >= Real(0) && lowest < negligible) return begin;
        end = begin;
    }
    return 0;
}

// Sets w[i] = weight(i) (a pure function of i) for i from w.size() - 1 down, in the blocks of
// FormFallingBlocks; the weights before the last block are left as they are (0). Each block is formed
// side by side in fixed chunks when `side_by_side`.
template <typename Weights, typename Weight>
void FormFallingWeights(Weights& w, typename Weights::value_type negligible, bool side_by_side, const Weight& weight) {
    constexpr std::size_t kChunk = 4096;
    FormFallingBlocks(w.size(), negligible, [&](std::size_t begin, std::size_t end) {
        const FixedChunks split{end - begin, kChunk};
        ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
            for (std::size_t i = begin + split.begin(chunk); i < begin + split.end(chunk); ++i) w[i] = weight(i);
        });
        return w[begin];
    });
}

}  // namespace kelvani
