#pragma once
// Reading back what was painted: a 32-bit DIB section to paint into, and the
// pixels it holds as 0xRRGGBB, for any window test that checks pixels.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace test_pixels {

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

}  // namespace test_pixels
