// The weights summarised stretch by stretch: finite, not negative, never decreasing, and their ends.

#include "engine/region/proper_weights.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/common/pass_limits.h"
#include "engine/region/falling_weights.h"
#include "engine/region/side_by_side.h"

namespace kelvani {
namespace {

// Positions per chunk of the summaries, formed into a buffer of the chunk's own.
constexpr std::size_t kChunk = 4096;
// Integers up to 2^24 are exact floats: the ECH recurrence is exact in its factors there.
constexpr double kExactFloatIntegers = 16777216.0;
// A last cleaned weight at least this factor above the first cannot round to the same quotient by s.
constexpr float kApart = 1.0f + 0x1p-21f;

// What the check needs of a stretch of consecutive raw weights.
struct Stretch {
    bool proper = false;  // every weight finite, not negative, none below the one before
    float first = 0.0f;
    float last = 0.0f;
};

Stretch Summarise(const float* w, std::size_t count) {
    Stretch stretch{true, w[0], w[count - 1]};
    for (std::size_t i = 0; i < count; ++i) {
        if (!(std::isfinite(w[i]) && w[i] >= 0.0f)) stretch.proper = false;
        if (i > 0 && w[i] < w[i - 1]) stretch.proper = false;
    }
    return stretch;
}

// Positions [begin, end) of `formula`, summarised chunk by chunk (side by side when asked), in position
// order.
std::vector<Stretch> Summaries(const PositionWeights& formula, std::size_t begin, std::size_t end, bool side_by_side) {
    const FixedChunks split{end - begin, kChunk};
    std::vector<Stretch> stretches(split.chunks());
    ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
        std::array<float, kChunk> w;
        const std::size_t first = begin + split.begin(chunk);
        const std::size_t count = split.end(chunk) - split.begin(chunk);
        formula.Form(first, first + count, w.data());
        stretches[chunk] = Summarise(w.data(), count);
    });
    return stretches;
}

// The whole sequence of stretches, in position order: proper, and never decreasing across them.
bool Joined(const std::vector<Stretch>& stretches) {
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        if (!stretches[s].proper) return false;
        if (s > 0 && stretches[s].first < stretches[s - 1].last) return false;
    }
    return true;
}

// For proper, never decreasing raw weights from `first` to `last` (every one at most 1, so that their
// float sum stays finite): whether their cleaned ones are surely not all equal.
bool EndsApart(float first, float last, int n) {
    if (n < 2) return true;
    const float threshold = CleanUpThreshold(static_cast<std::size_t>(n));
    const float low = threshold > first ? 0.0f : first;
    const float high = threshold > last ? 0.0f : last;
    if (!(high <= 1.0f)) return false;
    // All 0: s = 0, and the last becomes 1. A first of 0 stays 0, the last does not.
    if (high == 0.0f || low == 0.0f) return true;
    return high >= low * kApart;
}

bool ByPositionProper(WeightFormula formula, float alpha, int n) {
    const PositionWeights weights(formula, alpha, n);
    const auto count = static_cast<std::size_t>(n);
    const bool side_by_side = n >= kSideBySidePoints;
    std::vector<Stretch> stretches;
    if (formula == WeightFormula::kGeometrical && alpha >= 0.0f && alpha < 1.0f) {
        // As the check forms them: from the top down only as far as the clean-up keeps them, 0 below.
        std::vector<std::vector<Stretch>> blocks;
        const std::size_t formed = FormFallingBlocks(count, CleanUpThreshold(count) / 2.0f, [&](std::size_t begin, std::size_t end) {
            blocks.push_back(Summaries(weights, begin, end, side_by_side));
            return blocks.back().front().first;
        });
        if (formed > 0) stretches.push_back({true, 0.0f, 0.0f});
        for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
            stretches.insert(stretches.end(), block->begin(), block->end());
        }
    } else {
        stretches = Summaries(weights, 0, count, side_by_side);
    }
    return Joined(stretches) && EndsApart(stretches.front().first, stretches.back().last, n);
}

// ECH of order m >= 2: w[i] = 0 below position m - 1, w[n - 1] = m / n <= 1, and never rising for
// i + 1 <= 2^24 (see the header); the positions above are formed as the check forms them, one after
// the other from the top, and compared with the weight above each.
bool EchProper(float alpha, int n) {
    const double m = std::trunc(1.0f / alpha);
    if (!(m >= 2.0)) return false;
    float above = 0.0f;
    for (int i = n - 1; i >= 0 && static_cast<double>(i) >= kExactFloatIntegers; --i) {
        PassLimits::PollAt(static_cast<std::size_t>(i));
        float w = 0.0f;
        if (m - 1.0 > i) {
            w = 0.0f;
        } else if (i == n - 1) {
            w = static_cast<float>(m) / static_cast<float>(n);
        } else {
            w = (static_cast<float>(i + 2.0 - m) * above) / static_cast<float>(i + 1);
        }
        if (i < n - 1 && w > above) return false;
        above = w;
    }
    return true;
}

}  // namespace

bool PlainlyProperWeights(WeightFormula formula, float alpha, int n) {
    if (n < 1) return false;
    switch (formula) {
        case WeightFormula::kEch: return EchProper(alpha, n);
        case WeightFormula::kZonoid:
        case WeightFormula::kEchStar:
        case WeightFormula::kGeometrical: return ByPositionProper(formula, alpha, n);
        case WeightFormula::kManual: break;
    }
    return false;
}

}  // namespace kelvani
