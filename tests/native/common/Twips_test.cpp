// A layout's twips as pixels at the DPIs of the usual scales (100, 125, 150 and
// 200 %). Halves go to the even pixel, and the far edge is the rounded corner plus
// the rounded size: a naive rounding of each edge would give controls of one size
// different widths at 125 %.

#include <gtest/gtest.h>

#include <string>

#include "common/Twips.h"

namespace {

struct BoxCase {
    const char* what;
    TwipsBox twips;
    int32_t dpi;
    PixelBox pixels;
};

std::string Show(const PixelBox& b) {
    return "(" + std::to_string(b.left) + "," + std::to_string(b.top) + ")-(" +
           std::to_string(b.right) + "," + std::to_string(b.bottom) + ")";
}

// clang-format off
const BoxCase kBoxCases[] = {
    // The progress window's bar: 47.5 and 22.5 pixels at 125 %.
    {"bar",            {180, 570, 5040, 270},   96, {12, 38, 348, 56}},
    {"bar",            {180, 570, 5040, 270},  120, {15, 48, 435, 70}},
    {"bar",            {180, 570, 5040, 270},  144, {18, 57, 522, 84}},
    {"bar",            {180, 570, 5040, 270},  192, {24, 76, 696, 112}},
    // 11.5 pixels at 125 % go up to the even 12.
    {"half up",        {138, 138, 138, 138},    96, {9, 9, 18, 18}},
    {"half up",        {138, 138, 138, 138},   120, {12, 12, 24, 24}},
    {"half up",        {138, 138, 138, 138},   144, {14, 14, 28, 28}},
    {"half up",        {138, 138, 138, 138},   192, {18, 18, 36, 36}},
    // 2.5 and 2.5 at 125 %: the far edge is 2 + 2, not the 5 of 60 twips.
    {"size on its own", {30, 30, 30, 30},       96, {2, 2, 4, 4}},
    {"size on its own", {30, 30, 30, 30},      120, {2, 2, 4, 4}},
    {"size on its own", {30, 30, 30, 30},      144, {3, 3, 6, 6}},
    {"size on its own", {30, 30, 30, 30},      192, {4, 4, 8, 8}},
    // The link panel's search label.
    {"search label",   {2640, 120, 1575, 270},  96, {176, 8, 281, 26}},
    {"search label",   {2640, 120, 1575, 270}, 120, {220, 10, 351, 32}},
    {"search label",   {2640, 120, 1575, 270}, 144, {264, 12, 422, 39}},
    {"search label",   {2640, 120, 1575, 270}, 192, {352, 16, 562, 52}},
};
// clang-format on

TEST(Twips, BoxToPixelsAtTheUsualScales) {
    for (const BoxCase& c : kBoxCases) {
        SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.dpi) + " DPI");
        EXPECT_EQ(Show(TwipsToPixels(c.twips, c.dpi)), Show(c.pixels));
    }
}

}  // namespace
