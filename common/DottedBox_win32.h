#pragma once
// The focus mark that the skinned push buttons and the link panel draw: a
// dotted rectangle in ink, every other pixel of the one-pixel ring, as the
// system's focus rectangle looks. That one is drawn by inverting, which on some
// system colours comes out faint; this one has the caption's colour.

#include <windows.h>

#include <cstdint>

// The ring of the w by h box whose top left pixel is (x, y); nothing when the
// box is empty. Walked round, so the dots keep their rhythm at the corners.
inline void DrawDottedBox(HDC dc, int32_t x, int32_t y, int32_t w, int32_t h, COLORREF ink) {
    if (w <= 0 || h <= 0) return;
    int32_t step = 0;
    const auto dot = [&](int32_t px, int32_t py) {
        if (step++ % 2 == 0) SetPixelV(dc, px, py, ink);
    };
    for (int32_t i = 0; i < w; ++i) dot(x + i, y);
    for (int32_t i = 1; i < h; ++i) dot(x + w - 1, y + i);
    for (int32_t i = w - 2; i >= 0 && h > 1; --i) dot(x + i, y + h - 1);
    for (int32_t i = h - 2; i >= 1 && w > 1; --i) dot(x, y + i);
}
