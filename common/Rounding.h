#pragma once
// Halves go to the even neighbour (10.5 -> 10, 11.5 -> 12), as the old runtime's
// rounding did; font sizes and skin positions both depend on it, so there is one
// helper for all of them.

#include <cmath>
#include <cstdint>

inline int32_t RoundHalfEven(double value) {
    return static_cast<int32_t>(std::nearbyint(value));  // the default mode is to-nearest-even
}
