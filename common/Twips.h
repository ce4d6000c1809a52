#pragma once
// The window's and the link panel's layouts are given in twips (1/1440 inch, 15
// to a pixel at 96 DPI); both turn them into pixels here, so that a control and the
// panel beside it land on the same pixel grid at any DPI.

#include <cstdint>

#include "common/Rounding.h"

inline constexpr int32_t kTwipsPerInch = 1440;

inline int32_t TwipsToPixels(int32_t twips, int32_t dpi) {
    return RoundHalfEven(static_cast<double>(twips) * dpi / kTwipsPerInch);
}
