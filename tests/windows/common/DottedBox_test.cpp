// The focus mark the push buttons and the link panel share: every other pixel
// of the ring, alternating all the way round, corners included, as the system's
// focus rectangle does. At an even width or height a mark that restarts its
// dots on each side puts two dots side by side at a corner.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "common/DottedBox_win32.h"

namespace {

constexpr COLORREF kInk = RGB(10, 20, 30);
constexpr COLORREF kPaper = RGB(255, 255, 255);

struct Box {
    int32_t w, h;
};

class DottedBoxTest : public testing::TestWithParam<Box> {};

TEST_P(DottedBoxTest, DotsAlternateRoundTheWholeRing) {
    const Box box = GetParam();
    constexpr int32_t kX = 3, kY = 2, kSize = 128;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kSize, kSize);
    ReleaseDC(nullptr, screen);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    const RECT all = {0, 0, kSize, kSize};
    HBRUSH paper = CreateSolidBrush(kPaper);
    FillRect(dc, &all, paper);
    DeleteObject(paper);

    DrawDottedBox(dc, kX, kY, box.w, box.h, kInk);

    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            const int32_t dx = x - kX, dy = y - kY;
            const bool inside = dx >= 0 && dy >= 0 && dx < box.w && dy < box.h;
            const bool onRing =
                inside && (dx == 0 || dy == 0 || dx == box.w - 1 || dy == box.h - 1);
            const bool dotted = onRing && (dx + dy) % 2 == 0;
            ASSERT_EQ(GetPixel(dc, x, y), dotted ? kInk : kPaper) << "at " << dx << "," << dy;
        }
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Sizes, DottedBoxTest, testing::Values(
    Box{1, 1}, Box{2, 1}, Box{1, 6}, Box{7, 7}, Box{8, 8},
    Box{9, 4},     // an even height: the bottom row keeps the rhythm of the right side
    Box{6, 5},     // an even width
    Box{101, 14},  // the link panel's search button at 96 DPI
    Box{0, 5}, Box{5, 0}));
// clang-format on

}  // namespace
