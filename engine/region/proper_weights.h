// Whether a kind's single-precision weights surely pass the region check, found without holding them.
//
// The check (region_check.h) forms the n raw weights, refuses one that is not finite or negative, cleans
// them (CleanWeights: those below the threshold set to 0, the rest divided by their float sum s, or the
// last set to 1 when s < 0.01) and refuses cleaned weights that decrease or are all equal. Most regions
// pass it for reasons that need no weight held:
//
// - Raw weights finite, not negative and never decreasing stay never decreasing once cleaned: the
//   threshold and the division by s > 0 never reverse an order, and with s < 0.01 every weight is at
//   most s, below the last one's 1.
// - Then the cleaned weights are all equal only when the first and the last are. With s < 0.01 the last
//   is 1 and the first at most s; otherwise the first divided by s equals the last divided by s only
//   when the first is 0 and the last 0 too, or when the two lie within a few units in the last place of
//   each other (their quotients, exact within half a unit each, then may round alike).
//
// So the weights by position (zonoid, ECH*, geometrical) are formed chunk by chunk side by side, each
// chunk kept only while it is summarised. The ECH recurrence w[i] = (i + 2 - m) w[i + 1] / (i + 1) is
// exactly of integers for i + 1 <= 2^24, and there never rises (its product of at most 2^24 w[i + 1]
// rounds by less than w[i + 1], so the quotient stays at most w[i + 1]); its first weight is 0 and its
// last m / n, so only its positions from 2^24 up are formed, one after the other.
#pragma once

#include "engine/region/kind_weights.h"

namespace kelvani {

// True when the raw weights of `formula` at `alpha` for n >= 1 points are finite, not negative, and
// once cleaned never decrease and (n >= 2) are not all equal; false where only forming and cleaning
// them all decides (a raw weight that is not finite, negative or lower than the one before it, or a
// first and last weight too close to tell apart). ECH takes alpha in (0, 0.5] with 1/alpha an int.
bool PlainlyProperWeights(WeightFormula formula, float alpha, int n);

}  // namespace kelvani
