// The word split of message parameters, the border metrics' arithmetic and the
// rounding rule the painters share.

#include <gtest/gtest.h>

#include <cstdint>

#include "common/Rounding.h"
#include "skin/SkinMetrics.h"

namespace {

using mSkinner::BorderMetricsFromSizes;
using mSkinner::HighWord;
using mSkinner::LowWord;

struct WordCase {
    uint32_t value;
    int32_t low;
    int32_t high;
};

// A mouse position left of or above a window arrives with the sign in bit 15 of
// its half: it must come back negative, and each half independently of the other.
TEST(SkinWords, SplitIntoSignedHalves) {
    const WordCase cases[] = {
        {0x00000000u, 0, 0},          {0x0000FFFFu, -1, 0},  {0xFFFF0000u, 0, -1},
        {0xFFFF1234u, 0x1234, -1},    {0xFFFFFFFFu, -1, -1}, {0x7FFF8000u, -32768, 32767},
        {0x80007FFFu, 32767, -32768}, {0x0014000Au, 10, 20}, {0xFFF6FFECu, -20, -10},
    };
    for (const WordCase& c : cases) {
        const auto v = static_cast<int32_t>(c.value);
        EXPECT_EQ(LowWord(v), c.low) << std::hex << c.value;
        EXPECT_EQ(HighWord(v), c.high) << std::hex << c.value;
    }
}

TEST(SkinRounding, HalvesGoToTheEvenNeighbour) {
    EXPECT_EQ(RoundHalfEven(2.5), 2);
    EXPECT_EQ(RoundHalfEven(3.5), 4);
    EXPECT_EQ(RoundHalfEven(5.5), 6);
    EXPECT_EQ(RoundHalfEven(-2.5), -2);
    EXPECT_EQ(RoundHalfEven(2.4999), 2);
    EXPECT_EQ(RoundHalfEven(2.5001), 3);
    // A sum is rounded after adding: a glyph at yTop + 2.5 depends on yTop's parity.
    EXPECT_EQ(RoundHalfEven(3 + 2.5), 6);
    EXPECT_EQ(RoundHalfEven(4 + 2.5), 6);
}

struct BorderCase {
    const char* what;
    int32_t outerW, outerH, clientW, clientH, vScroll, hScroll;
    int32_t bx, by;
};

TEST(SkinBorderMetrics, FrameIsHalvedAfterTheScrollBars) {
    const BorderCase cases[] = {
        {"2-pixel sunken edge", 104, 24, 100, 20, 0, 0, 2, 2},
        {"no border", 100, 20, 100, 20, 0, 0, 0, 0},
        {"one-pixel border", 102, 22, 100, 20, 0, 0, 1, 1},
        {"vertical bar of 17 inside the edge", 121, 24, 100, 20, 17, 0, 2, 2},
        {"horizontal bar of 17 inside the edge", 104, 41, 100, 20, 0, 17, 2, 2},
        {"both bars", 121, 41, 100, 20, 17, 17, 2, 2},
        // odd remainders are split by the rounding rule, ties to even
        {"5 -> 2.5", 105, 25, 100, 20, 0, 0, 2, 2},
        {"7 -> 3.5", 107, 27, 100, 20, 0, 0, 4, 4},
        {"11 -> 5.5", 111, 31, 100, 20, 0, 0, 6, 6},
    };
    for (const BorderCase& c : cases) {
        const auto m =
            BorderMetricsFromSizes(c.outerW, c.outerH, c.clientW, c.clientH, c.vScroll, c.hScroll);
        EXPECT_EQ(m.bx, c.bx) << c.what;
        EXPECT_EQ(m.by, c.by) << c.what;
    }
}

}  // namespace
