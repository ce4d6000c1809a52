#pragma once
// The window's, the link panel's and the progress window's layouts are given in
// twips (1/1440 inch, 15 to a pixel at 96 DPI); all of them turn into pixels
// here, so that a control and the panel beside it land on the same pixel grid at
// any DPI.

#include <cstdint>

#include "common/Rounding.h"

inline constexpr int32_t kTwipsPerInch = 1440;

inline int32_t TwipsToPixels(int32_t twips, int32_t dpi) {
    return RoundHalfEven(static_cast<double>(twips) * dpi / kTwipsPerInch);
}

// A control's place and size as the layout gives it, in twips.
struct TwipsBox {
    int32_t left, top, width, height;
};

// The same in pixels, edges as a window rectangle has them.
struct PixelBox {
    int32_t left, top, right, bottom;
};

// The corner and the size are rounded each on their own, not the far edge: two
// controls of one size stay of one size wherever the rounding puts them.
inline PixelBox TwipsToPixels(const TwipsBox& box, int32_t dpi) {
    const int32_t left = TwipsToPixels(box.left, dpi);
    const int32_t top = TwipsToPixels(box.top, dpi);
    return {left, top, left + TwipsToPixels(box.width, dpi), top + TwipsToPixels(box.height, dpi)};
}
