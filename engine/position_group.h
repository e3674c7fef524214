// A step of a face's ordering, as the critical pairs see it.
#pragma once

namespace kelvani {

// Positions first ... last that count as one step of the ordering: a block of the face, represented
// by its first position alone (first == last), or a tie group of free positions.
struct PositionGroup {
    int first;
    int last;
    bool is_block;
};

}  // namespace kelvani
