#pragma once
// Pixel helpers for the skin's tests: colours are written 0xRRGGBB, as designers
// quote them, and converted at the GDI boundary.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "skin/SkinDraw.h"
#include "skin/SkinSprites.h"
#include "windows/support/DibPixels.h"

namespace skin_test {

constexpr uint32_t kKey = 0xFF00FF;

// The skin's fixed colours, as the designer wrote them down: written out here
// rather than taken from the engine, so a wrong constant there shows.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBorder = 0x54A5D5;
constexpr uint32_t kBorderDisabled = 0xA4CFE9;
constexpr uint32_t kPressedBorder = 0x3986C4;
constexpr uint32_t kFill = 0x4CD6F6;
constexpr uint32_t kDisabledCaption = 0x798A96;
constexpr uint32_t kHeaderBottomLine = 0xC0DAF2;

constexpr COLORREF ToColorRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The pixel as 0xRRGGBB, or 0xFFFFFFFF where GetPixel fails (outside the bitmap).
inline uint32_t At(HDC dc, int x, int y) {
    const COLORREF c = GetPixel(dc, x, y);
    if (c == CLR_INVALID) return 0xFFFFFFFFu;
    return (uint32_t{GetRValue(c)} << 16) | (uint32_t{GetGValue(c)} << 8) | GetBValue(c);
}

inline double Luminance(uint32_t rgb) {
    return 0.299 * ((rgb >> 16) & 0xFF) + 0.587 * ((rgb >> 8) & 0xFF) + 0.114 * (rgb & 0xFF);
}

inline int Channel(uint32_t rgb, int k) { return static_cast<int>((rgb >> (16 - 8 * k)) & 0xFF); }

// An offscreen surface filled with one colour, to draw into and read back.
class Canvas {
public:
    Canvas(int w, int h, uint32_t fill) : surface_(w, h), w_(w), h_(h) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) Set(x, y, fill);
    }
    HDC dc() const { return surface_.dc(); }
    int width() const { return w_; }
    int height() const { return h_; }
    void Set(int x, int y, uint32_t rgb) { SetPixel(dc(), x, y, ToColorRef(rgb)); }
    uint32_t At(int x, int y) const { return skin_test::At(dc(), x, y); }

private:
    mSkinner::MemSurface surface_;
    int w_;
    int h_;
};

// ---- grabbing whole areas

using test_pixels::Dib;
using test_pixels::Grab;
using test_pixels::kUnpainted;
using test_pixels::Pixels;

// An area of a window as the screen shows it, in window coordinates: (0, 0) is
// its outer top-left corner, where the painters draw from.
inline Pixels GrabWindow(HWND window, int x, int y, int w, int h) {
    HDC dc = GetWindowDC(window);
    Pixels out = Grab(dc, x, y, w, h);
    ReleaseDC(window, dc);
    return out;
}

// The whole window.
inline Pixels GrabWindow(HWND window) {
    const mSkinner::WindowBounds bounds = mSkinner::GetWindowBounds(window);
    return GrabWindow(window, 0, 0, bounds.width, bounds.height);
}

inline std::string Hex(uint32_t rgb) {
    char text[8];
    std::snprintf(text, sizeof text, "%06X", rgb);
    return text;
}

// Equal where `within` says so (everywhere without it); otherwise the first
// differing pixel and how many differ.
template <typename Within>
testing::AssertionResult SamePixels(const Pixels& got, const Pixels& want, Within within) {
    if (got.w != want.w || got.h != want.h)
        return testing::AssertionFailure()
               << "size " << got.w << " x " << got.h << ", wanted " << want.w << " x " << want.h;
    int differing = 0;
    std::ostringstream first;
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x)
            if (within(x, y) && got.At(x, y) != want.At(x, y) && differing++ == 0)
                first << " first at " << x << "," << y << ": " << Hex(got.At(x, y)) << " for "
                      << Hex(want.At(x, y));
    if (differing == 0) return testing::AssertionSuccess();
    return testing::AssertionFailure() << differing << " pixels differ;" << first.str();
}

inline testing::AssertionResult SamePixels(const Pixels& got, const Pixels& want) {
    return SamePixels(got, want, [](int, int) { return true; });
}

inline int Count(const Pixels& got, uint32_t rgb) {
    return static_cast<int>(std::count(got.p.begin(), got.p.end(), rgb));
}

// Whether (x, y) lies on ring `inset` of a w x h area (0: the outermost pixels).
inline bool OnRing(int x, int y, int w, int h, int inset) {
    if (x < inset || y < inset || x >= w - inset || y >= h - inset) return false;
    return x == inset || y == inset || x == w - 1 - inset || y == h - 1 - inset;
}

// Every pixel of ring `inset` of the area, or of its part that `within` keeps.
template <typename Within>
testing::AssertionResult RingIs(const Pixels& got, int inset, uint32_t rgb, Within within) {
    for (int y = 0; y < got.h; ++y)
        for (int x = 0; x < got.w; ++x)
            if (OnRing(x, y, got.w, got.h, inset) && within(x, y) && got.At(x, y) != rgb)
                return testing::AssertionFailure()
                       << "ring " << inset << " at " << x << "," << y << " is " << Hex(got.At(x, y))
                       << ", not " << Hex(rgb);
    return testing::AssertionSuccess();
}

inline testing::AssertionResult RingIs(const Pixels& got, int inset, uint32_t rgb) {
    return RingIs(got, inset, rgb, [](int, int) { return true; });
}

// The window's region, in window coordinates; null when it has none.
class WindowRegion {
public:
    explicit WindowRegion(HWND window) : region_(CreateRectRgn(0, 0, 0, 0)) {
        if (GetWindowRgn(window, region_) == ERROR) {
            DeleteObject(region_);
            region_ = nullptr;
        }
    }
    ~WindowRegion() {
        if (region_) DeleteObject(region_);
    }
    WindowRegion(const WindowRegion&) = delete;
    WindowRegion& operator=(const WindowRegion&) = delete;
    HRGN get() const { return region_; }
    // Where the region lets the window show: everywhere when it has none.
    bool Contains(int x, int y) const { return !region_ || PtInRegion(region_, x, y); }

private:
    HRGN region_;
};

// Face `state` of the button sheet on a w x h image, cut and scaled piece by
// piece with the system's own copies: the 3-pixel corners pixel for pixel, only
// the edges and the middle repeated (the sizes used here only enlarge).
inline void DrawButtonFaceByHand(HDC dc, int state, int w, int h) {
    HDC sheet = mSkinner::ButtonSheet();
    const int sy = 21 * state;
    BitBlt(dc, 0, 0, 3, 3, sheet, 0, sy, SRCCOPY);
    BitBlt(dc, w - 3, 0, 3, 3, sheet, 4, sy, SRCCOPY);
    BitBlt(dc, 0, h - 3, 3, 3, sheet, 0, sy + 18, SRCCOPY);
    BitBlt(dc, w - 3, h - 3, 3, 3, sheet, 4, sy + 18, SRCCOPY);
    StretchBlt(dc, 0, 3, 3, h - 6, sheet, 0, sy + 3, 3, 15, SRCCOPY);
    StretchBlt(dc, w - 3, 3, 3, h - 6, sheet, 4, sy + 3, 3, 15, SRCCOPY);
    StretchBlt(dc, 3, 0, w - 6, 3, sheet, 3, sy, 1, 3, SRCCOPY);
    StretchBlt(dc, 3, h - 3, w - 6, 3, sheet, 3, sy + 18, 1, 3, SRCCOPY);
    StretchBlt(dc, 3, 3, w - 6, h - 6, sheet, 3, sy + 3, 1, 15, SRCCOPY);
}

}  // namespace skin_test
