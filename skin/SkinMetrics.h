#pragma once
// Small arithmetic the painters and input handlers share, kept apart from GDI so
// that it is the same everywhere and can be checked without a window.

#include <cstdint>

#include "common/Rounding.h"

namespace mSkinner {

// Bits 0-15 and 16-31 of a message parameter as signed 16-bit numbers: a mouse
// position left or above a window arrives as 0xFFFF... and must read as -1, not 65535.
constexpr int32_t LowWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}
constexpr int32_t HighWord(int32_t value) {
    return static_cast<int16_t>(static_cast<uint32_t>(value) >> 16);
}

// Widths of a window's left and top non-client borders. They are also where the
// client area starts inside the window rectangle.
struct BorderMetrics {
    int32_t bx = 0;
    int32_t by = 0;
};

// From the outer and client sizes. A scroll bar sits between the border and the
// client area, so its size is taken off before the remaining frame is halved:
// vScrollWidth is the vertical bar's width when the window shows one (else 0),
// hScrollHeight the horizontal bar's height likewise. An odd remainder is split
// by the one rounding rule every painter uses (halves to even).
inline BorderMetrics BorderMetricsFromSizes(int32_t outerWidth, int32_t outerHeight,
                                            int32_t clientWidth, int32_t clientHeight,
                                            int32_t vScrollWidth, int32_t hScrollHeight) {
    const int32_t dx = outerWidth - clientWidth - vScrollWidth;
    const int32_t dy = outerHeight - clientHeight - hScrollHeight;
    return {RoundHalfEven(dx / 2.0), RoundHalfEven(dy / 2.0)};
}

}  // namespace mSkinner
