// The weight formulas of the region kinds in single precision, as the walk's engine derives them, and
// their clean-up: shared by the engine's construction, the region check and the exact weights, whose
// discrete choices follow them.
#pragma once

#include <string>
#include <vector>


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

// Sets every weight below 1/(100 n) to zero and scales the rest to sum 1. When they sum to less than
// 0.01, the last weight becomes 1 instead and nothing is scaled.
void CleanWeights(std::vector<float>& weights);

}  // namespace kelvani
