// The kinds' weight formulas in double, each discrete choice (n alpha, 1/alpha) taken in single
// precision as the construction takes it, so that both describe one region; then the construction's
// clean-up with a compensated (Neumaier) sum, and the weights put in ascending order. On large clouds
// every pass runs side by side in fixed chunks, so the bits do not depend on the threads.

#include "engine/region/exact_weights.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <variant>

#include "engine/region/kind_weights.h"
#include "engine/region/falling_weights.h"
#include "engine/region/side_by_side.h"
#include "engine/region/whole_powers.h"

namespace kelvani {
namespace {

// Positions per chunk of the weights' passes, which run side by side on large clouds; a function of n
// alone, so the bits do not depend on the threads.
constexpr std::size_t kWeightChunk = 4096;

FixedChunks WeightChunks(std::size_t n) { return {n, kWeightChunk}; }
bool WeightsSideBySide(std::size_t n) { return n >= static_cast<std::size_t>(kSideBySidePoints); }

// The weights as they are formed: made unset, every entry then written by a pass.
using Weights = UnsetVector<double>;

// `count` weights of 0, written side by side on large clouds.
Weights Zeros(std::size_t count, bool side_by_side) {
    Weights w(count);
    const FixedChunks split = WeightChunks(count);
    ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
        std::fill(w.begin() + static_cast<std::ptrdiff_t>(split.begin(chunk)), w.begin() + static_cast<std::ptrdiff_t>(split.end(chunk)), 0.0);
    });
    return w;
}

// The clean-up's threshold for n weights: smaller ones become 0.
double CleanUpThreshold(std::size_t n) { return 1.0 / (100.0 * static_cast<double>(n)); }

// Formula Z: 1/(n alpha) on the last floor(n alpha) positions, the remainder just before them. n alpha
// is formed in alpha's precision (for a float, as the construction forms it, so that both count the
// same positions). The positions before the remainder's are 0 and not held.
template <typename Real>
RisingWeights Zonoid(Real alpha, int n) {
    const double a = static_cast<Real>(n) * alpha;
    const double zeros = std::trunc(static_cast<double>(n) - std::floor(a) - 1.0);
    RisingWeights w;
    w.zeros = static_cast<std::size_t>(std::max(0.0, zeros));
    w.held = Weights(static_cast<std::size_t>(n) - w.zeros);
    const FixedChunks split = WeightChunks(w.held.size());
    ForEachIndex(split.chunks(), WeightsSideBySide(static_cast<std::size_t>(n)), [&](std::size_t chunk) {
        for (std::size_t h = split.begin(chunk); h < split.end(chunk); ++h) {
            const auto position = static_cast<double>(w.zeros + h);
            if (position == zeros) {
                w.held[h] = (a - std::floor(a)) / a;
            } else if (position > zeros) {
                w.held[h] = 1.0 / a;
            } else {
                w.held[h] = 0.0;
            }
        }
    });
    return w;
}

// Formula E: C(i, m-1) / C(n, m) with m = trunc(1/alpha) taken in alpha's precision, built downward
// from the last position (m / n) by the ratio of neighbouring binomial coefficients, w[i] = w[i + 1]
// (i + 2 - m) / (i + 1), down to position m - 1; the positions below it are 0. On large clouds each
// chunk first forms the product of its ratios side by side, the chunks' first weights follow from the
// top down by those products, and each chunk then runs the recurrence from its own first weight side by
// side. The ratios are below 1, so the weights never rise going down: a chunk that starts below the
// clean-up's threshold lies below it whole, as do all the chunks under it, and those are not held.
template <typename Real>
RisingWeights Ech(Real alpha, int n) {
    const auto count = static_cast<std::size_t>(n);
    const bool side_by_side = WeightsSideBySide(count);
    const double m = std::trunc(Real(1) / alpha);
    RisingWeights w;
    if (!(m - 1.0 <= n - 1.0) || n < 1) {
        w.zeros = count - std::min<std::size_t>(count, 1);
        w.held = Zeros(count - w.zeros, false);
        return w;
    }
    const auto first = static_cast<std::size_t>(std::max(0.0, m - 1.0));
    const auto last = count - 1;
    const auto ratio = [m](std::size_t i) { return (static_cast<double>(i) + 2.0 - m) / (static_cast<double>(i) + 1.0); };
    const double top_weight = m / n;
    if (!side_by_side) {
        w.zeros = first;
        w.held = Weights(count - first);
        const auto at = [&](std::size_t i) -> double& { return w.held[i - first]; };
        at(last) = top_weight;
        for (std::size_t i = last; i-- > first;) at(i) = (static_cast<double>(i) + 2.0 - m) * at(i + 1) / (static_cast<double>(i) + 1.0);
        return w;
    }
    // The positions first ... last - 1, each w[i] = w[i + 1] ratio(i), in chunks counted down from the top.
    const FixedChunks split = WeightChunks(last - first);
    // A chunk's positions run from top(chunk) - 1 down to bottom(chunk).
    const auto top = [&](std::size_t chunk) { return last - split.begin(chunk); };
    const auto bottom = [&](std::size_t chunk) { return last - split.end(chunk); };
    std::vector<double> products(split.chunks(), 1.0);
    ForEachIndex(split.chunks(), true, [&](std::size_t chunk) {
        double product = 1.0;
        for (std::size_t i = top(chunk); i-- > bottom(chunk);) product *= ratio(i);
        products[chunk] = product;
    });
    // The weight each chunk starts from (the one above its top position); the chunks formed, down to the
    // last that starts at the threshold or above.
    std::vector<double> starts(split.chunks(), top_weight);
    for (std::size_t chunk = 1; chunk < split.chunks(); ++chunk) starts[chunk] = starts[chunk - 1] * products[chunk - 1];
    const double threshold = CleanUpThreshold(count);
    std::size_t formed = 0;
    while (formed < split.chunks() && !(threshold > starts[formed])) ++formed;
    w.zeros = formed < split.chunks() ? bottom(formed - std::min<std::size_t>(formed, 1)) : first;
    if (formed == 0) w.zeros = last;
    w.held = Weights(count - w.zeros);
    w.held[last - w.zeros] = top_weight;
    ForEachIndex(formed, true, [&](std::size_t chunk) {
        double weight = starts[chunk];
        for (std::size_t i = top(chunk); i-- > bottom(chunk);) {
            weight *= ratio(i);
            w.held[i - w.zeros] = weight;
        }
    });
    return w;
}

// Formula P: ((i+1)^beta - i^beta) / n^beta with beta = 1/alpha taken in alpha's precision.
template <typename Real>
RisingWeights EchStar(Real alpha, int n) {
    RisingWeights w;
    w.held = Weights(static_cast<std::size_t>(n));
    const double beta = Real(1) / alpha;
    const WholePowers power(beta, static_cast<double>(n));
    const double total = power(static_cast<double>(n));
    // Each (i+1)^beta serves twice, as the upper power of weight i and the lower of weight i + 1.
    const FixedChunks split = WeightChunks(w.held.size());
    ForEachIndex(split.chunks(), WeightsSideBySide(w.held.size()), [&](std::size_t chunk) {
        const std::size_t end = split.end(chunk);
        double below = power(static_cast<double>(split.begin(chunk)));
        for (std::size_t i = split.begin(chunk); i < end; ++i) {
            const double above = power(static_cast<double>(i) + 1.0);
            w.held[i] = (above - below) / total;
            below = above;
        }
    });
    return w;
}

// Formula G: alpha^(n-1-i) (1 - alpha) / (1 - alpha^n), formed from the last position down only as
// far as the clean-up keeps the weights (falling_weights.h); the rest are 0 and not held.
RisingWeights Geometrical(double alpha, int n) {
    const auto count = static_cast<std::size_t>(n);
    const double a = alpha;
    const double last = (1.0 - a) / (1.0 - std::pow(a, static_cast<double>(n)));
    const auto weight = [&](std::size_t i) { return std::pow(a, static_cast<double>(n - 1) - static_cast<double>(i)) * last; };
    // Where the blocks of FormFallingWeights stop, from each block's lowest weight alone.
    RisingWeights w;
    w.zeros = FormFallingBlocks(count, CleanUpThreshold(count) / 2.0, [&](std::size_t begin, std::size_t) { return weight(begin); });
    w.held = Weights(count - w.zeros);
    const FixedChunks split = WeightChunks(w.held.size());
    ForEachIndex(split.chunks(), n >= kSideBySidePoints, [&](std::size_t chunk) {
        for (std::size_t h = split.begin(chunk); h < split.end(chunk); ++h) w.held[h] = weight(w.zeros + h);
    });
    return w;
}

template <typename Real>
RisingWeights Raw(const std::string& kind, Real alpha, int n, const std::vector<double>& caller_weights) {
    if (TakesCallerWeights(kind)) return {0, Weights(caller_weights.begin(), caller_weights.end())};
    switch (FormulaForKind(kind)) {
        case WeightFormula::kEch: return Ech(alpha, n);
        case WeightFormula::kEchStar: return EchStar(alpha, n);
        case WeightFormula::kGeometrical: return Geometrical(alpha, n);
        case WeightFormula::kManual: {
            // All 0: the clean-up gives the last position 1.
            const auto count = static_cast<std::size_t>(n);
            return {count - std::min<std::size_t>(count, 1), Zeros(std::min<std::size_t>(count, 1), false)};
        }
        case WeightFormula::kZonoid: break;
    }
    return Zonoid(alpha, n);
}

// Neumaier's compensated sum of values[begin, end): the sum and what its roundings lost.
struct CompensatedTotal {
    double sum = 0.0;
    double lost = 0.0;

    void Add(double v) {
        const double next = sum + v;
        lost += std::fabs(sum) >= std::fabs(v) ? (sum - next) + v : (v - next) + sum;
        sum = next;
    }
};

// The compensated sum of every weight, chunk by chunk of the n positions side by side, the chunks'
// sums then added in chunk order, compensated too: within one rounding of the total or so for any
// count. A weight of 0 changes neither a sum nor what it lost, so the zeros not held are left out and
// a chunk of them adds nothing: the same bits as every weight added.
double CompensatedSum(const RisingWeights& w) {
    const FixedChunks split = WeightChunks(w.size());
    const std::size_t first_chunk = w.zeros / kWeightChunk;
    std::vector<CompensatedTotal> chunks(split.chunks() - first_chunk);
    ForEachIndex(chunks.size(), WeightsSideBySide(w.size()), [&](std::size_t at) {
        const std::size_t chunk = first_chunk + at;
        CompensatedTotal total;
        for (std::size_t i = std::max(split.begin(chunk), w.zeros); i < split.end(chunk); ++i) total.Add(w.held[i - w.zeros]);
        chunks[at] = total;
    });
    CompensatedTotal total;
    double lost = 0.0;
    for (const CompensatedTotal& chunk : chunks) {
        total.Add(chunk.sum);
        lost += chunk.lost;
    }
    return total.sum + (total.lost + lost);
}

// Whether every value is at most the next, chunk by chunk side by side.
bool Ascending(const Weights& values, bool side_by_side) {
    const FixedChunks split = WeightChunks(values.size());
    std::vector<char> ascending(split.chunks(), 1);
    ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
        const std::size_t end = std::min(values.size(), split.end(chunk) + 1);  // with the next chunk's first
        ascending[chunk] = std::is_sorted(values.begin() + static_cast<std::ptrdiff_t>(split.begin(chunk)),
                                          values.begin() + static_cast<std::ptrdiff_t>(end));
    });
    return std::all_of(ascending.begin(), ascending.end(), [](char a) { return a != 0; });
}

template <typename Real>
RisingWeights Cleaned(const std::string& kind, Real alpha, int n, const std::vector<double>& caller_weights) {
    RisingWeights w = Raw(kind, alpha, n, caller_weights);
    // The construction's clean-up: weights below 1/(100 n) become 0; when what is left sums to less
    // than 0.01 the last weight becomes 1, otherwise the rest are scaled to sum 1. (The zeros not held
    // stay 0 either way, and come first in ascending order, every weight being 0 or more.)
    const double threshold = CleanUpThreshold(w.size());
    const FixedChunks split = WeightChunks(w.held.size());
    const bool side_by_side = WeightsSideBySide(w.size());
    ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
        for (std::size_t i = split.begin(chunk); i < split.end(chunk); ++i) {
            if (threshold > w.held[i]) w.held[i] = 0.0;
        }
    });
    const double sum = CompensatedSum(w);
    if (0.01 > sum) {
        if (!w.held.empty()) w.held.back() = 1.0;
    } else {
        ForEachIndex(split.chunks(), side_by_side, [&](std::size_t chunk) {
            for (std::size_t i = split.begin(chunk); i < split.end(chunk); ++i) w.held[i] /= sum;
        });
    }
    if (!Ascending(w.held, side_by_side)) std::sort(w.held.begin(), w.held.end());
    return w;
}

}  // namespace

RisingWeights ExactRisingWeights(const std::string& kind, RegionAlpha alpha, int n, const std::vector<double>& caller_weights) {
    return std::visit([&](auto given) { return Cleaned(kind, given, n, caller_weights); }, alpha);
}

std::vector<double> ExactWeights(const std::string& kind, RegionAlpha alpha, int n, const std::vector<double>& caller_weights) {
    const RisingWeights w = ExactRisingWeights(kind, alpha, n, caller_weights);
    std::vector<double> weights(w.zeros, 0.0);
    weights.insert(weights.end(), w.held.begin(), w.held.end());
    return weights;
}

}  // namespace kelvani
