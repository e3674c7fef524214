// Loops over the d coordinates of a point run fastest with d known at compile time: the running sums
// then stay in registers. The walk's dimensions are mostly small, so those get instances of their own.
#pragma once

#include <type_traits>

namespace kelvani {

// Calls `f(std::integral_constant<int, D>{})` with D = d for d from 2 to 6, and with D = 0 (the
// dimension known only at run time) for every other d.
template <typename F>
decltype(auto) WithFixedDimension(int d, F&& f) {
    switch (d) {
        case 2: return f(std::integral_constant<int, 2>{});
        case 3: return f(std::integral_constant<int, 3>{});
        case 4: return f(std::integral_constant<int, 4>{});
        case 5: return f(std::integral_constant<int, 5>{});
        case 6: return f(std::integral_constant<int, 6>{});
        default: return f(std::integral_constant<int, 0>{});
    }
}

}  // namespace kelvani
