// The weight formulas of the region kinds in single precision, as the walk's engine derives them, and
// their clean-up: shared by the engine's construction, the region check and the exact weights, whose
// discrete choices follow them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/region/whole_powers.h"

namespace kelvani {

// The weight formula of a region kind.
enum class WeightFormula { kZonoid, kEch, kEchStar, kGeometrical, kManual };

// The formula for a region kind word, matched exactly: "zonoid", "ECH", "ECH*", "geometrical",
// "manual"; every other word is weighted like "zonoid".
WeightFormula FormulaForKind(const std::string& kind);

// "general": the engine takes the caller's weight list instead of a formula.
bool TakesCallerWeights(const std::string& kind);

// The n raw weights of `formula` with parameter `alpha`, before the clean-up. Parameters outside a
// formula's range give the values the arithmetic produces (NaN, infinities, negative weights). Without
// `form_negligible`, weights that the clean-up sets to 0 may be left 0 unformed where the formula shows
// them on the way (geometrical weights, falling_weights.h): CleanWeights then gives the same bits.
std::vector<float> FormulaWeights(WeightFormula formula, float alpha, int n, bool form_negligible = true);

// The raw weights of the formulas whose every weight is a function of its position alone (zonoid, ECH*,
// geometrical; not ECH, whose recurrence runs down from the last position): any stretch of positions
// formed with the bits FormulaWeights gives them (FormulaWeights forms them through this).
class PositionWeights {
public:
    // `formula` is kZonoid, kEchStar or kGeometrical.
    PositionWeights(WeightFormula formula, float alpha, int n);
    // Writes the raw weights of positions [begin, end) into out[0, end - begin).
    void Form(std::size_t begin, std::size_t end, float* out) const;
    int size() const { return n_; }

private:
    WeightFormula formula_;
    float alpha_;
    int n_;
    // Zonoid: n alpha in alpha's precision and widened, the count of leading zeros, the share 1/(n alpha).
    float scaled_ = 0.0f;
    double scaled_wide_ = 0.0;
    double zeros_ = 0.0;
    float share_ = 0.0f;
    // ECH*: k^beta, and n^beta.
    WholePowers power_;
    double total_ = 0.0;
    // Geometrical: the last position's weight (1 - alpha) / (1 - alpha^n).
    float last_ = 0.0f;
};

// The threshold of CleanWeights for n weights: smaller ones become 0.
float CleanUpThreshold(std::size_t n);

// Sets every weight below 1/(100 n) to zero and scales the rest to sum 1. When they sum to less than
// 0.01, the last weight becomes 1 instead and nothing is scaled.
void CleanWeights(std::vector<float>& weights);

}  // namespace kelvani
