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

// A colour no painter uses: what a grab shows where nothing was copied.
constexpr uint32_t kUnpainted = 0x010203;

// An area read back, 0xRRGGBB row by row.
struct Pixels {
    int w = 0;
    int h = 0;
    std::vector<uint32_t> p;
    uint32_t At(int x, int y) const { return p[static_cast<size_t>(y) * w + x]; }
    bool operator==(const Pixels&) const = default;
};

// A 32-bit top-down DIB section in a memory context: drawn on with GDI like any
// surface, read back without a GetPixel per pixel.
class Dib {
public:
    Dib(int w, int h, uint32_t fill = kUnpainted) : w_(w), h_(h) {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_),
                                   nullptr, 0);
        placeholder_ = SelectObject(dc_, bitmap_);
        std::fill(bits_, bits_ + static_cast<size_t>(w) * h, fill);
    }
    ~Dib() {
        SelectObject(dc_, placeholder_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    Dib(const Dib&) = delete;
    Dib& operator=(const Dib&) = delete;

    HDC dc() const { return dc_; }
    Pixels Read() const {
        GdiFlush();
        Pixels out{w_, h_, std::vector<uint32_t>(bits_, bits_ + static_cast<size_t>(w_) * h_)};
        for (uint32_t& v : out.p) v &= 0xFFFFFF;  // memory order B, G, R, unused
        return out;
    }

private:
    int w_;
    int h_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ placeholder_ = nullptr;
    uint32_t* bits_ = nullptr;
};

// The w x h area at (x, y) of any surface.
inline Pixels Grab(HDC source, int x, int y, int w, int h) {
    Dib copy(w, h);
    BitBlt(copy.dc(), 0, 0, w, h, source, x, y, SRCCOPY);
    return copy.Read();
}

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

}  // namespace skin_test
