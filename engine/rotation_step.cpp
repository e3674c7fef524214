#include "engine/rotation_step.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/critical_pair_search.h"
#include "engine/critical_vectors.h"
#include "geometry/dot.h"
#include "kelvani/error.h"

namespace kelvani {

namespace {

// How the chosen critical vector stops the turn: at a positive ratio (below 90 degrees), at a right
// angle (the vector is orthogonal to the rotation direction, or its ratio overflows), or at a negative
// ratio (above 90 degrees).
enum class Turn { kBelowRightAngle, kRightAngle, kAboveRightAngle };

struct Choice {
    CriticalPair pair;
    float ratio;
    Turn turn;
};

bool Contains(const PositionRange& range, int position) { return range.first <= position && position <= range.last; }

// Both selection passes in one visit of the critical pairs, since they judge the same ratios
// t = -(n . c) / (c . r): the first pass takes the smallest t in (1e-7, 1000001), the second the most
// negative t <= -1e-7; of equal ratios the first in order wins. A vector with c . r exactly zero and
// a non-zero n . c stops the turn at exactly 90 degrees, which comes after every first-pass choice and
// before every negative ratio. So does a ratio of 1000001 or more, a turn a hair below 90 degrees that
// the first pass's bound leaves out: when the first pass chooses nothing, the smallest such ratio is
// the smallest turn, and taking a negative ratio instead would turn past the true neighbour.
std::optional<Choice> ChooseCriticalPair(const ProcessAg& engine, const kFace& face, const Vector& rotation,
                                         const std::optional<PositionRange>& excluded) {
    const int d = engine.dimension;
    const float* normal = face.normal.coordinates.data();
    const float* direction = rotation.coordinates.data();
    std::vector<float> difference(static_cast<std::size_t>(d));

    std::optional<CriticalPair> below;
    float below_ratio = 1000001.0f;
    std::optional<CriticalPair> above;
    float above_ratio = 1.0f;
    std::optional<CriticalPair> right_angle;
    std::optional<CriticalPair> steep;
    float steep_ratio = std::numeric_limits<float>::infinity();

    const std::vector<PositionGroup> groups = CriticalGroups(engine, face);
    // Large tie groups: the first pass by the search, which gives the scan's choice without visiting
    // every pair; the scan below then runs only when the first pass chooses nothing.
    if (HasLargeGroupPair(groups)) {
        const std::vector<const float*> rows = DataRows(engine);
        const TurnGeometry<float, float> geometry{d, normal, direction, rows.data(), face.permutation.data(),
                                                  1e-7f, 1000001.0f};
        if (const auto first_pass = FirstPassCriticalPair(geometry, groups, excluded)) {
            return Choice{first_pass->pair, first_pass->ratio, Turn::kBelowRightAngle};
        }
    }

    ForEachCriticalPair(groups, [&](const CriticalPair& pair) {
        if (excluded && Contains(*excluded, pair.first_position) && Contains(*excluded, pair.second_position)) return;
        PairDifference(engine, face.permutation, pair, difference.data());
        const float numerator = -DotN(normal, difference.data(), d);
        const float denominator = DotN(difference.data(), direction, d);
        const float ratio = numerator / denominator;
        if (ratio > 1e-7f && ratio < below_ratio) {
            below = pair;
            below_ratio = ratio;
        }
        if (ratio <= -1e-7f && ratio < above_ratio) {
            above = pair;
            above_ratio = ratio;
        }
        if (ratio >= 1000001.0f && ratio < steep_ratio) {
            steep = pair;
            steep_ratio = ratio;
        }
        const bool orthogonal = (denominator == 0.0f && numerator != 0.0f && !std::isnan(numerator)) ||
                                ratio == std::numeric_limits<float>::infinity();
        if (!right_angle && orthogonal) right_angle = pair;
    });

    if (below) return Choice{*below, below_ratio, Turn::kBelowRightAngle};
    // Past about 1e18 the turned normal's t * t overflows; its limit there is the rotation direction.
    if (steep) return Choice{*steep, steep_ratio, steep_ratio < 1e18f ? Turn::kBelowRightAngle : Turn::kRightAngle};
    if (right_angle) return Choice{*right_angle, 0.0f, Turn::kRightAngle};
    // A negative ratio that overflowed is a turn a rounding error away from 90 degrees, where the
    // turned normal's limit is the rotation direction itself.
    if (above) return Choice{*above, above_ratio, std::isinf(above_ratio) ? Turn::kRightAngle : Turn::kAboveRightAngle};
    return std::nullopt;
}

// The normal turned to the chosen ratio t: (n + t r) / sqrt(1 + t^2) below 90 degrees, its negation
// -(n + t r) / sqrt(1 + t^2) above, and r itself at a right angle.
Vector TurnedNormal(const Vector& normal, const Vector& rotation, const Choice& choice) {
    Vector turned = normal;
    if (choice.turn == Turn::kRightAngle) {
        turned.coordinates = rotation.coordinates;
        return turned;
    }
    const float t = choice.ratio;
    const float side = choice.turn == Turn::kBelowRightAngle ? 1.0f : -1.0f;
    std::vector<float>& u = turned.coordinates;
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = side * normal.coordinates[i] + ((side * t) * rotation.coordinates[i]);
    }
    const float q = t * t + 1.0f;
    const float scale = static_cast<float>(1.0 / std::sqrt(static_cast<double>(q)));
    for (float& ui : u) ui = ui * scale;
    return turned;
}

// The parallel block lists, positioned at the first block whose start is greater than `position`
// (their ends when there is none).
struct BlockCursor {
    std::list<int>::iterator start;
    std::list<int>::iterator size;
};

BlockCursor BlockAfter(kFace& face, int position) {
    BlockCursor cursor{face.block_starts.begin(), face.block_sizes.begin()};
    while (cursor.start != face.block_starts.end() && *cursor.start <= position) {
        ++cursor.start;
        ++cursor.size;
    }
    return cursor;
}

// Adds the two positions of the chosen pair to the face's blocks, exchanging points inside runs of
// equal weight so that the new block is a run of consecutive positions. Those exchanges leave every
// weighted mean of the face unchanged.
void JoinPositions(const std::vector<float>& w, const CriticalPair& pair, kFace& face) {
    std::vector<int>& perm = face.permutation;
    int a = pair.first_position;
    const int b = pair.second_position;

    if (pair.first_in_block && pair.second_in_block) {
        // Merge: the block of b joins the block that starts at a.
        const BlockCursor after = BlockAfter(face, a);
        *std::prev(after.size) += *after.size;
        face.block_starts.erase(after.start);
        face.block_sizes.erase(after.size);
    } else if (pair.first_in_block) {
        // Grow to the right: the point at b moves directly behind a's block and joins it.
        const BlockCursor after = BlockAfter(face, a);
        const int start = *std::prev(after.start);
        int& size = *std::prev(after.size);
        const int old_size = size;
        size = old_size + 1;
        if (b >= start + old_size + 1) std::swap(perm[start + old_size], perm[b]);
    } else if (pair.second_in_block) {
        // Grow to the left: the point at a moves directly in front of b's block and joins it.
        const BlockCursor after = BlockAfter(face, a);
        *after.start -= 1;
        *after.size += 1;
        if (*after.start > a) std::swap(perm[a], perm[*after.start]);
    } else {
        // New block: a moves to the end of its run of equal weights, b to the start of its own.
        const int n = static_cast<int>(w.size());
        int i = a;
        while (i + 1 <= n - 1 && w[i + 1] == w[i]) ++i;
        if (i > a) {
            std::swap(perm[a], perm[i]);
            a = i;
        }
        int j = b;
        while (j - 1 >= 0 && w[j - 1] == w[j]) --j;
        if (j < b) std::swap(perm[b], perm[j]);
        const BlockCursor after = BlockAfter(face, a);
        face.block_starts.insert(after.start, a);
        face.block_sizes.insert(after.size, 2);
    }
}

void CheckDirection(const Vector& v, const char* what, int d) {
    if (v.dimension != d || v.coordinates.size() != static_cast<std::size_t>(d)) {
        throw Error(std::string("a rotation step needs a ") + what + " of dimension d = " + std::to_string(d) +
                    ", not " + std::to_string(v.dimension) + " with " + std::to_string(v.coordinates.size()) +
                    " coordinates");
    }
}

}  // namespace

std::optional<kFace> TryRemoveOneDoF(const ProcessAg& engine, const kFace& face, const Vector& rotation,
                                     std::optional<PositionRange> excluded) {
    const int d = engine.dimension;
    CheckDirection(face.normal, "face normal", d);
    CheckDirection(rotation, "rotation direction", d);

    const std::optional<Choice> choice = ChooseCriticalPair(engine, face, rotation, excluded);
    if (!choice) return std::nullopt;

    kFace turned = face;
    turned.normal = TurnedNormal(face.normal, rotation, *choice);
    JoinPositions(engine.weights, choice->pair, turned);
    if (turned.k < d - 1) turned.k = turned.k + 1;
    return turned;
}

}  // namespace kelvani

kFace ProcessAg::RemoveOneDoF(kFace face, Vector rotation) const {
    std::optional<kFace> turned = kelvani::TryRemoveOneDoF(*this, face, rotation);
    if (!turned) {
        throw kelvani::Error("the rotation step found no critical vector that stops the turn of the face's normal");
    }
    return std::move(*turned);
}
