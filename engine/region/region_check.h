// The one check of a problem's region parameters: the kind word, alpha against the kind's range,
// the sizes the engine needs, and the caller's "general" weights. Every entry runs it before any
// work, so that a parameter outside its definition is refused with a message that names the field,
// the value and the range, and is never solved as some other region.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/region/exact_weights.h"
#include "engine/region/kind_weights.h"

namespace kelvani {

// How an entry treats a region word that names no kind.
enum class KindWords {
    kStrict,   // an error that names the kinds: the in-memory entry, Python and the command line
    kLenient,  // weighted like "zonoid": the file entry, as problem files have always been read
};

// The region kinds by name, for messages: "zonoid, ECH, ECH*, geometrical, manual, general".
extern const char kRegionKindNames[];

// True for the words that name a kind (matched exactly, case counts).
bool IsRegionKind(const std::string& kind);

// Throws SolveError unless d >= 1, n >= 1 and, for "general", there is one caller weight per data
// point: the sizes the engine's construction needs whatever the region parameter.
void CheckEngineSizes(const std::string& kind, int d, int n, std::size_t caller_weight_count);

// CheckEngineSizes, then throws SolveError when the kind is unknown (kStrict), when alpha lies
// outside the kind's range (zonoid and unknown words 0 < alpha < 1, ECH 0 < alpha <= 0.5, ECH*
// 0 < alpha < 1, geometrical 0 <= alpha < 1; manual and general do not use alpha), or when the kind's
// formula at that alpha still gives no proper region for n points: weights that are not finite or
// negative (ECH* when n^(1/alpha) overflows), an ECH order 1/alpha that does not fit an int, cleaned
// weights that decrease with the position, or a single point (all cleaned weights equal, n >= 2).
// alpha is compared with the range, and named, in the precision it comes in (the in-memory entry's
// double, the file entry's float); the formula is tried in single precision, as the walk derives it.
void CheckRegion(const std::string& kind, RegionAlpha alpha, int d, int n, std::size_t caller_weight_count,
                 KindWords words);

// The caller's "general" weights, checked, sorted rising (the order the walk needs; every order spans
// the same region) and scaled to sum 1 before the clean-up, so that scaling the vector by any factor
// gives the same region: each weight divided by their sum, taken in double precision, and rounded once.
// Throws SolveError naming the entry (weights[j], counted from 0) when a weight is not finite or
// negative, or when all are zero. For the file entry's float weights and the in-memory entry's doubles.
template <typename Weight>
std::vector<Weight> NormalisedCallerWeights(const std::vector<Weight>& weights);

// The region of a problem with n points of d coordinates, checked (CheckRegion), and the weights to
// hand to the solve: for "general" the caller's, checked, rising and normalised (NormalisedCallerWeights);
// empty for every other kind. alpha and the weights in the precision the entry took them in.
template <typename Weight>
std::vector<Weight> CheckedRegionWeights(const std::string& kind, RegionAlpha alpha, int d, int n,
                                         const std::vector<Weight>& caller_weights, KindWords words) {
    const bool general = TakesCallerWeights(kind);
    CheckRegion(kind, alpha, d, n, general ? caller_weights.size() : 0, words);
    return general ? NormalisedCallerWeights(caller_weights) : std::vector<Weight>{};
}

}  // namespace kelvani
