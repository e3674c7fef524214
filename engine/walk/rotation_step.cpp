// The rotation step: both selection passes over the critical pairs in one visit (large tie groups
// through the pair search, long scans in slices side by side, merged in order), the normal turned to the
// chosen ratio, and the chosen pair's positions joined to the face's blocks by exchanges inside runs of
// equal weight.

#include "engine/walk/rotation_step.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <limits>
#include <list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/walk/pair_search/critical_pair_search.h"
#include "engine/walk/critical_vectors.h"
#include "engine/walk/face_layout.h"
#include "engine/walk/pair_search/pair_ratios.h"
#include "engine/walk/walk_cloud.h"
#include "kelvani/legacy/error.h"

namespace kelvani {

namespace {

// How the chosen critical vector stops the turn: at a positive ratio (below 90 degrees), at a right
// angle (the vector is orthogonal to the rotation direction, or its ratio overflows), or at a negative
// ratio (above 90 degrees).
enum class Turn { kBelowRightAngle, kRightAngle, kAboveRightAngle };

template <typename S>
struct Choice {
    CriticalPair pair;
    S ratio;
    Turn turn;
};

// Scans of more critical pairs than this are cut into slices of this many, scanned side by side.
constexpr long long kScanSlicePairs = 2048;

// What a scan of critical pairs has chosen, of each kind that ChooseCriticalPair tells apart: the
// smallest first-pass ratio, the most negative ratio, the smallest ratio at or past the first pass's
// bound (each the first in order of equal ones) and the first right angle.
template <typename S>
struct PairSelection {
    std::optional<CriticalPair> below;
    S below_ratio = kFirstPassBound<S>;
    std::optional<CriticalPair> above;
    S above_ratio = S(1);
    std::optional<CriticalPair> right_angle;
    std::optional<CriticalPair> steep;
    S steep_ratio = std::numeric_limits<S>::infinity();

    // Takes in a chunk of rated pairs that follow those taken so far.
    void Take(const CriticalPair* pairs, const S* ratios, const bool* orthogonal, int count) {
        const S smallest = TurnRatioBounds<S>::smallest;
        for (int i = 0; i < count; ++i) {
            const S ratio = ratios[i];
            if (ratio > smallest && ratio < below_ratio) {
                below = pairs[i];
                below_ratio = ratio;
            }
            if (ratio <= -smallest && ratio < above_ratio) {
                above = pairs[i];
                above_ratio = ratio;
            }
            if (ratio >= kFirstPassBound<S> && ratio < steep_ratio) {
                steep = pairs[i];
                steep_ratio = ratio;
            }
            if (!right_angle && orthogonal[i]) right_angle = pairs[i];
        }
    }

    // Takes in what a scan of the pairs that follow those taken so far chose: its choices win only
    // with strictly smaller ratios, as its pairs would have one by one.
    void Merge(const PairSelection& later) {
        if (later.below && later.below_ratio < below_ratio) {
            below = later.below;
            below_ratio = later.below_ratio;
        }
        if (later.above && later.above_ratio < above_ratio) {
            above = later.above;
            above_ratio = later.above_ratio;
        }
        if (later.steep && later.steep_ratio < steep_ratio) {
            steep = later.steep;
            steep_ratio = later.steep_ratio;
        }
        if (!right_angle) right_angle = later.right_angle;
    }
};

// Both selection passes in one visit of the critical pairs, since they judge the same ratios
// t = -(n . c) / (c . r): the first pass takes the smallest t in (1e-7, 1000001), the second the most
// negative t <= -1e-7; of equal ratios the first in order wins. A vector with c . r exactly zero and
// a non-zero n . c stops the turn at exactly 90 degrees, which comes after every first-pass choice and
// before every negative ratio. So does a ratio of 1000001 or more, a turn a hair below 90 degrees that
// the first pass's bound leaves out: when the first pass chooses nothing, the smallest such ratio is
// the smallest turn, and taking a negative ratio instead would turn past the true neighbour.
template <typename S>
std::optional<Choice<S>> ChooseCriticalPair(const WalkCloud<S>& cloud, const FaceOf<S>& face,
                                            const VectorOf<S>& rotation, const std::optional<PositionRange>& excluded,
                                            std::vector<PositionGroup>& groups) {
    const int d = cloud.dimension();
    const S* normal = face.normal.coordinates.data();
    const S* direction = rotation.coordinates.data();
    WriteCriticalGroups(cloud, face, groups);
    const S* const* rows = cloud.rows();
    // Large tie groups: the first pass by the search, which gives the scan's choice without visiting
    // every pair; the scan below then runs only when the first pass chooses nothing.
    if (HasLargeGroupPair(groups)) {
        const S smallest = TurnRatioBounds<S>::smallest;
        const TurnGeometry<S> geometry{d, normal, direction, rows, face.permutation.data(), smallest,
                                          kFirstPassBound<S>, &cloud.workspace().LocalPairSearchBuffers()};
        if (const auto first_pass = FirstPassCriticalPair(geometry, groups, excluded)) {
            return Choice<S>{first_pass->pair, first_pass->ratio, Turn::kBelowRightAngle};
        }
    }

    const auto scan = [&](CriticalPairPlace from, CriticalPairPlace to) {
        PairSelection<S> selection;
        S ratios[kCriticalPairChunk];
        bool orthogonal[kCriticalPairChunk];
        ForEachCriticalPairChunkBetween(groups, from, to, [&](const CriticalPair* pairs, int count) {
            RateCriticalPairs(d, rows, normal, direction, face.permutation.data(), pairs, count, excluded, ratios,
                              orthogonal);
            selection.Take(pairs, ratios, orthogonal, count);
        });
        return selection;
    };
    // Long scans are cut into slices scanned side by side and taken in order: the same choice.
    PairSelection<S> selection;
    if (CriticalPairCount(groups) > kScanSlicePairs) {
        const std::vector<CriticalPairPlace> slices = CriticalPairSlices(groups, kScanSlicePairs);
        std::vector<PairSelection<S>> parts(slices.size() - 1);
        tbb::parallel_for(std::size_t{0}, parts.size(),
                          [&](std::size_t k) { parts[k] = scan(slices[k], slices[k + 1]); });
        for (const PairSelection<S>& part : parts) selection.Merge(part);
    } else {
        selection = scan({0, 0}, EndOfCriticalPairs(groups));
    }

    const auto& [below, below_ratio, above, above_ratio, right_angle, steep, steep_ratio] = selection;
    if (below) return Choice<S>{*below, below_ratio, Turn::kBelowRightAngle};
    // Past the overflow bound the turned normal's t * t overflows; its limit there is the rotation
    // direction.
    if (steep) {
        const Turn turn = steep_ratio < TurnRatioBounds<S>::square_overflow ? Turn::kBelowRightAngle : Turn::kRightAngle;
        return Choice<S>{*steep, steep_ratio, turn};
    }
    if (right_angle) return Choice<S>{*right_angle, S(0), Turn::kRightAngle};
    // A negative ratio that overflowed is a turn a rounding error away from 90 degrees, where the
    // turned normal's limit is the rotation direction itself.
    if (above) {
        return Choice<S>{*above, above_ratio, std::isinf(above_ratio) ? Turn::kRightAngle : Turn::kAboveRightAngle};
    }
    return std::nullopt;
}

// Turns the normal to the chosen ratio t: (n + t r) / sqrt(1 + t^2) below 90 degrees, its negation
// -(n + t r) / sqrt(1 + t^2) above, and r itself at a right angle. Each coordinate is read before it
// is written, so the normal turns in place.
template <typename S>
void TurnNormal(VectorOf<S>& normal, const VectorOf<S>& rotation, const Choice<S>& choice) {
    if (choice.turn == Turn::kRightAngle) {
        normal.coordinates = rotation.coordinates;
        return;
    }
    const S t = choice.ratio;
    const S side = choice.turn == Turn::kBelowRightAngle ? S(1) : S(-1);
    std::vector<S>& u = normal.coordinates;
    for (std::size_t i = 0; i < u.size(); ++i) u[i] = side * u[i] + ((side * t) * rotation.coordinates[i]);
    const S q = t * t + S(1);
    const S scale = static_cast<S>(1.0 / std::sqrt(static_cast<double>(q)));
    for (S& ui : u) ui = ui * scale;
}

// The parallel block lists, positioned at the first block whose start is greater than `position`
// (their ends when there is none).
struct BlockCursor {
    std::list<int>::iterator start;
    std::list<int>::iterator size;
};

template <typename Face>
BlockCursor BlockAfter(Face& face, int position) {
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
template <typename Face>
void JoinPositions(const std::vector<float>& w, const CriticalPair& pair, Face& face) {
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

template <typename V>
void CheckDirection(const V& v, const char* what, int d) {
    if (v.dimension != d || v.coordinates.size() != static_cast<std::size_t>(d)) {
        throw Error(std::string("a rotation step needs a ") + what + " of dimension d = " + std::to_string(d) +
                    ", not " + std::to_string(v.dimension) + " with " + std::to_string(v.coordinates.size()) +
                    " coordinates");
    }
}

}  // namespace

template <typename S>
bool TryRemoveOneDoFInPlace(const WalkCloud<S>& cloud, FaceOf<S>& face, const VectorOf<S>& rotation,
                            const std::optional<PositionRange>& excluded, CriticalPair* chosen,
                            std::vector<PositionGroup>& groups) {
    const int d = cloud.dimension();
    CheckDirection(face.normal, "face normal", d);
    CheckDirection(rotation, "rotation direction", d);

    const std::optional<Choice<S>> choice = ChooseCriticalPair(cloud, face, rotation, excluded, groups);
    if (!choice) return false;
    if (chosen) *chosen = choice->pair;

    TurnNormal<S>(face.normal, rotation, *choice);
    JoinPositions(cloud.weights(), choice->pair, face);
    if (face.k < d - 1) face.k = face.k + 1;
    return true;
}

template bool TryRemoveOneDoFInPlace(const WalkCloud<float>&, kFace&, const Vector&,
                                     const std::optional<PositionRange>&, CriticalPair*, std::vector<PositionGroup>&);

template <typename S>
std::optional<FaceOf<S>> TryRemoveOneDoF(const WalkCloud<S>& cloud, FaceOf<S> face, const VectorOf<S>& rotation,
                                         std::optional<PositionRange> excluded, CriticalPair* chosen) {
    std::vector<PositionGroup> groups;
    if (!TryRemoveOneDoFInPlace(cloud, face, rotation, excluded, chosen, groups)) return std::nullopt;
    return face;
}

template std::optional<kFace> TryRemoveOneDoF(const WalkCloud<float>&, kFace, const Vector&,
                                              std::optional<PositionRange>, CriticalPair*);

std::optional<kFace> TryRemoveOneDoF(const ProcessAg& engine, const kFace& face, const Vector& rotation,
                                     std::optional<PositionRange> excluded) {
    CheckFaceLayout(engine, face);
    return TryRemoveOneDoF(WalkCloud<float>(engine), face, rotation, excluded);
}

template <typename S>
FaceOf<S> RemoveOneDoF(const WalkCloud<S>& cloud, FaceOf<S> face, const VectorOf<S>& rotation) {
    std::optional<FaceOf<S>> turned = TryRemoveOneDoF(cloud, std::move(face), rotation);
    if (!turned) throw Error("the rotation step found no critical vector that stops the turn of the face's normal");
    return std::move(*turned);
}

template kFace RemoveOneDoF(const WalkCloud<float>&, kFace, const Vector&);

}  // namespace kelvani
