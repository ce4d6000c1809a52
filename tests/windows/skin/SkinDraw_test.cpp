// The skin's drawing primitives on real GDI surfaces under Wine: surfaces,
// nine-slice scaling (with the push-button face the painters use), keyed copies,
// fill/frame/focus/text helpers, and the window readers.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/SkinDraw.h"
#include "skin/SkinSprites.h"
#include "windows/skin/SkinPixels.h"

namespace {

using mSkinner::DrawNineSlice;
using skin_test::At;
using skin_test::Canvas;
using skin_test::kKey;
using skin_test::ToColorRef;

// Fills a canvas before a draw, so that a pixel still holding this value afterwards counts as
// untouched.
constexpr uint32_t kSentinel = 0x010203;

// ---------------------------------------------------------------- surfaces

TEST(SkinSurface, HasTheSizeAndFormatAskedForAndKeepsExactColours) {
    // Width and height differ, so a surface made with the two swapped fails the size checks.
    HDC s = mSkinner::CreateMemSurface(37, 11);
    ASSERT_NE(s, nullptr);
    BITMAP bm{};
    ASSERT_NE(GetObjectW(GetCurrentObject(s, OBJ_BITMAP), sizeof bm, &bm), 0);
    EXPECT_EQ(bm.bmWidth, 37);
    EXPECT_EQ(bm.bmHeight, 11);
    // A new memory DC starts out with a 1 x 1 monochrome bitmap, and a bitmap made compatible with
    // such a DC has one bit per pixel too.
    EXPECT_GE(bm.bmBitsPixel, 24) << "not a monochrome placeholder";
    // 0xFE00FF and 0xFF00FF differ by one step of red. A 16-bit surface would round them to the
    // same value, and keyed drawing depends on telling them apart.
    for (uint32_t c : {0x123456u, 0xFE00FFu, 0xFF00FFu, 0x010101u}) {
        // (36, 10) is the last pixel of a 37 x 11 surface, so the colours are also checked at its
        // far corner.
        SetPixel(s, 36, 10, ToColorRef(c));
        EXPECT_EQ(At(s, 36, 10), c);
    }
    mSkinner::ReleaseMemSurface(s);
}

TEST(SkinSurface, ReleasingItReleasesItsBitmap) {
    HDC s = mSkinner::CreateMemSurface(4, 4);
    ASSERT_NE(s, nullptr);
    // The bitmap handle has to be fetched while the DC still exists; after the release there is
    // nothing left to ask for it.
    HGDIOBJ bitmap = GetCurrentObject(s, OBJ_BITMAP);
    ASSERT_EQ(GetObjectType(bitmap), static_cast<DWORD>(OBJ_BITMAP));
    mSkinner::ReleaseMemSurface(s);
    // GetObjectType returns 0 for a handle that no longer names a GDI object. The bitmap is
    // checked separately because deleting a DC does not delete the bitmap selected into it.
    EXPECT_EQ(GetObjectType(s), 0u);
    EXPECT_EQ(GetObjectType(bitmap), 0u);
    mSkinner::ReleaseMemSurface(nullptr);  // ignored
}

// ---------------------------------------------------------------- nine-slice

// dst is src scaled up: the same colours in the same order, each source value
// repeated once or twice. The values of src must differ from their neighbours.
::testing::AssertionResult IsStretchedCopy(const std::vector<uint32_t>& src,
                                           const std::vector<uint32_t>& dst) {
    // Walks dst once while j marks the current source value. With src {A, B, C}, dst {A, A, B, C}
    // passes, {A, A, A, B, C} fails at row 2 and {A, C} fails at row 1. src must hold at least one
    // value.
    size_t j = 0;
    int repeats = 0;  // how often src[j] has appeared so far
    for (size_t i = 0; i < dst.size(); ++i) {
        if (dst[i] == src[j] && repeats < 2) {
            ++repeats;
        } else if (repeats > 0 && j + 1 < src.size() && dst[i] == src[j + 1]) {
            // Moves on by exactly one source value. The test for repeats > 0 keeps the first value
            // from being skipped, and the new value has now been seen once.
            ++j;
            repeats = 1;
        } else {
            return ::testing::AssertionFailure() << "row " << i << " holds " << std::hex << dst[i];
        }
    }
    // Catches a dst that stops early: {A, B} against {A, B, C} ends with j at 1, and 2 is not 3.
    if (j + 1 != src.size()) return ::testing::AssertionFailure() << "source rows left out";
    return ::testing::AssertionSuccess();
}

// Builds the sprite sheets once for the whole suite and releases them after its last test. Tests
// here borrow the sheet DCs and must not release them.
class SkinNineSlice : public testing::Test {
protected:
    static void SetUpTestSuite() { mSkinner::BuildSkinSprites(); }
    static void TearDownTestSuite() { mSkinner::ReleaseSkinSprites(); }
};

// The normal push-button face on a 75 x 23 button, drawn at an offset into a
// larger surface: corners exact, one scaled column repeated across the middle.
TEST_F(SkinNineSlice, ButtonFaceOnSeventyFiveByTwentyThree) {
    HDC sheet = mSkinner::ButtonSheet();
    // The canvas is 10 pixels larger each way than the 75 x 23 target. At offset (5, 4) that
    // leaves 5 columns on either side, 4 rows above and 6 below to show stray drawing.
    Canvas c(85, 33, kSentinel);
    const int ox = 5, oy = 4;
    // With margins of 3, the 7 x 21 face has a middle of 1 column by 15 rows, which has to fill 69
    // columns by 17 rows of the target.
    EXPECT_NE(DrawNineSlice(c.dc(), ox, oy, 75, 23, sheet, 0, 0, 7, 21, 3, 3, 3, 3), 0);
    // Reads the result in button coordinates, so the expectations below don't carry the offset.
    auto R = [&](int x, int y) { return c.At(ox + x, oy + y); };

    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (x < ox || x >= ox + 75 || y < oy || y >= oy + 23) {
                // ASSERT ends the test at the first stray pixel instead of reporting hundreds of
                // them.
                ASSERT_EQ(c.At(x, y), kSentinel) << "outside the target at " << x << "," << y;
            }

    // The 3 x 3 corners, pixel for pixel.
    for (int j = 0; j < 3; ++j) {
        // The right corners start at 75 - 3 = 72 in the target and 7 - 3 = 4 in the sheet, the
        // bottom ones at 23 - 3 = 20 and 21 - 3 = 18.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(R(i, j), At(sheet, i, j)) << "top left " << i << "," << j;
            EXPECT_EQ(R(72 + i, j), At(sheet, 4 + i, j)) << "top right " << i << "," << j;
            EXPECT_EQ(R(i, 20 + j), At(sheet, i, 18 + j)) << "bottom left " << i << "," << j;
            EXPECT_EQ(R(72 + i, 20 + j), At(sheet, 4 + i, 18 + j))
                << "bottom right " << i << "," << j;
        }
    }

    // Column 3 of the result: the face's column 3, rows 0-2 and 18-20 kept and
    // rows 3-17 (all different) stretched to 17 rows.
    std::vector<uint32_t> middle, stretched;
    // Fifteen source rows against seventeen result rows: as each may appear once or twice, exactly
    // two of them must be doubled. Which two is left to the scaler.
    for (int y = 3; y <= 17; ++y) middle.push_back(At(sheet, 3, y));
    for (int y = 3; y <= 19; ++y) stretched.push_back(R(3, y));
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(R(3, y), At(sheet, 3, y)) << "row " << y;
        EXPECT_EQ(R(3, 20 + y), At(sheet, 3, 18 + y)) << "row " << 20 + y;
    }
    EXPECT_TRUE(IsStretchedCopy(middle, stretched));

    // Every column from 3 to 71 is that same column.
    for (int x = 4; x <= 71; ++x)
        for (int y = 0; y < 23; ++y) ASSERT_EQ(R(x, y), R(3, y)) << "column " << x << " row " << y;

    // The side edges follow the same row mapping as the middle.
    for (int y = 3; y <= 19; ++y) {
        // Finds the source row that the middle column shows at y. The rows differ from each other
        // in column 3, so the first match identifies it, and both edges must then come from that
        // same row; otherwise the shading would break between edge and middle.
        int source = 3;
        while (At(sheet, 3, source) != R(3, y)) ++source;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(R(i, y), At(sheet, i, source)) << "left edge " << i << "," << y;
            EXPECT_EQ(R(72 + i, y), At(sheet, 4 + i, source)) << "right edge " << i << "," << y;
        }
    }
}

// Without margins there are no corners or edges, and the middle piece is the whole source region.
TEST_F(SkinNineSlice, ZeroMarginsStretchTheWholeRegion) {
    // The 2 x 2 region sits at (1, 1) inside a ring of sentinel pixels, so a draw that samples
    // outside the region brings the sentinel into the result.
    Canvas src(4, 4, kSentinel);
    const uint32_t quad[2][2] = {{0xAA0000, 0x00BB00}, {0x0000CC, 0xDDDD00}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) src.Set(1 + x, 1 + y, quad[y][x]);
    Canvas dst(6, 4, kSentinel);
    EXPECT_NE(DrawNineSlice(dst.dc(), 0, 0, 6, 4, src.dc(), 1, 1, 2, 2, 0, 0, 0, 0), 0);
    // Each source pixel becomes a block 3 wide and 2 high. Target (4, 1), for example, maps to
    // quad[0][1], which is 0x00BB00.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(dst.At(x, y), quad[y / 2][x / 3]) << x << "," << y;
}

// ---------------------------------------------------------------- scaled copies

// Painters reduce regions too (a header lower than its 20-pixel faces): the
// colours of the pixels that fall together are ANDed, as StretchBlt's default
// mode does on Windows; enlarging repeats pixels.
TEST(SkinStretch, ReductionAndsThePixelsThatFallTogether) {
    Canvas src(4, 4, 0);
    const uint32_t colours[4][4] = {{0xF0CC0F, 0x3CAAFF, 0xFFFFFF, 0x0F0F0F},
                                    {0x3CAAFF, 0x77FF77, 0x123456, 0xFF00FF},
                                    {0xFFFFFF, 0x00FFFF, 0xFE00FF, 0xFFFFFF},
                                    {0x808080, 0xFFFFFF, 0xFFFFFF, 0x7F7F7F}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) src.Set(x, y, colours[y][x]);
    // Works out the expected colour of a w x h source block. White has all bits set, so it is the
    // neutral start for ANDing.
    auto And = [&](int x0, int y0, int w, int h) {
        uint32_t v = 0xFFFFFF;
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) v &= colours[y][x];
        return v;
    };

    Canvas one(1, 1, kSentinel);
    EXPECT_NE(mSkinner::StretchCopy(one.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1), 0);
    // The AND is 0x30880F, which equals neither input, so a copy that merely picks one of the two
    // pixels fails. The pixel below the first has the same colour as the one beside it, hence the
    // same result for rows.
    EXPECT_EQ(one.At(0, 0), 0xF0CC0Fu & 0x3CAAFFu) << "two columns into one";
    mSkinner::StretchCopy(one.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 1, 2);
    EXPECT_EQ(one.At(0, 0), 0xF0CC0Fu & 0x3CAAFFu) << "two rows into one";

    Canvas half(2, 2, kSentinel);
    // Each target pixel covers a 2 x 2 block. The top left one is 0xF0CC0F & 0x3CAAFF & 0x3CAAFF &
    // 0x77FF77 = 0x308807.
    mSkinner::StretchCopy(half.dc(), 0, 0, 2, 2, src.dc(), 0, 0, 4, 4);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(half.At(x, y), And(2 * x, 2 * y, 2, 2)) << "2 x 2 block " << x << "," << y;

    // Narrower but taller: columns ANDed, rows repeated.
    Canvas mixed(3, 4, kSentinel);
    // The source is columns 1 and 2 of rows 0 and 1. Target rows 0 and 1 become 0x3CAAFF &
    // 0xFFFFFF = 0x3CAAFF, rows 2 and 3 become 0x77FF77 & 0x123456 = 0x123456.
    mSkinner::StretchCopy(mixed.dc(), 0, 0, 1, 4, src.dc(), 1, 0, 2, 2);
    for (int y = 0; y < 4; ++y) EXPECT_EQ(mixed.At(0, y), And(1, y / 2, 2, 1)) << "row " << y;
    EXPECT_EQ(mixed.At(1, 0), kSentinel) << "drawn outside the target rectangle";
}

// An empty target or an empty source must give 0 and leave the target as it was.
TEST(SkinStretch, EmptyRegionsDrawNothing) {
    Canvas src(2, 2, 0x00FF00);
    Canvas dst(3, 3, kSentinel);
    EXPECT_EQ(mSkinner::StretchCopy(dst.dc(), 0, 0, 0, 3, src.dc(), 0, 0, 2, 2), 0);
    EXPECT_EQ(mSkinner::StretchCopy(dst.dc(), 0, 0, 3, 3, src.dc(), 0, 0, 2, 0), 0);
    // StretchBlt mirrors the image when source and target extents have opposite signs. Starting at
    // (3, 3) with -3 each way, such a copy would land on this canvas and show in the check below.
    EXPECT_EQ(mSkinner::StretchCopy(dst.dc(), 3, 3, -3, -3, src.dc(), 0, 0, 2, 2), 0)
        << "no mirrored copy";
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_EQ(dst.At(x, y), kSentinel);
}

// With zero margins the 2 x 1 region goes through the middle piece alone, so the nine-slice must
// give the same ANDed 0x30880F as a direct scaled copy.
TEST_F(SkinNineSlice, ReductionCombinesPixelsByAnd) {
    Canvas src(2, 1, 0);
    src.Set(0, 0, 0xF0CC0F);
    src.Set(1, 0, 0x3CAAFF);
    Canvas dst(1, 1, kSentinel);
    DrawNineSlice(dst.dc(), 0, 0, 1, 1, src.dc(), 0, 0, 2, 1, 0, 0, 0, 0);
    EXPECT_EQ(dst.At(0, 0), 0xF0CC0Fu & 0x3CAAFFu);
}

TEST_F(SkinNineSlice, ZeroSizesDrawNothing) {
    Canvas src(3, 3, 0x00FF00);
    struct Case {
        int w, h, sw, sh;
    };
    // Each case has exactly one zero size while the margins stay at 1, so corners must not be
    // drawn either when the target or the source is empty.
    for (const Case& k : {Case{0, 5, 3, 3}, Case{5, 0, 3, 3}, Case{5, 5, 0, 3}, Case{5, 5, 3, 0}}) {
        Canvas dst(6, 6, kSentinel);
        EXPECT_EQ(DrawNineSlice(dst.dc(), 0, 0, k.w, k.h, src.dc(), 0, 0, k.sw, k.sh, 1, 1, 1, 1),
                  0);
        // The keyed draw goes to the same canvas as the plain one, so the single pixel check below
        // covers both.
        EXPECT_EQ(DrawNineSlice(dst.dc(), 0, 0, k.w, k.h, src.dc(), 0, 0, k.sw, k.sh, 1, 1, 1, 1,
                                mSkinner::SpriteKeyColor),
                  0);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x) ASSERT_EQ(dst.At(x, y), kSentinel);
    }
}

// Keyed: only the exact key colour is left out, also after scaling; a colour one
// step away from it is drawn.
TEST_F(SkinNineSlice, KeyColourStaysTransparent) {
    Canvas src(4, 1, 0);
    // 0xFE00FF is the colour next to the key. The row has the key in both end columns, which the
    // margins turn into the left and right edges.
    const uint32_t row[] = {kKey, 0xFE00FF, 0x00FF00, kKey};
    for (int x = 0; x < 4; ++x) src.Set(x, 0, row[x]);
    Canvas dst(8, 2, 0x123456);
    // The first and third margins keep one column at the left and right. The two middle columns
    // share the remaining six, three each, and the single row is stretched to two.
    EXPECT_EQ(DrawNineSlice(dst.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 4, 1, 1, 0, 1, 0,
                            mSkinner::SpriteKeyColor),
              1);
    // The end columns keep the background 0x123456 because their source is the key; the near-key
    // colour and the green fill three columns each.
    const uint32_t want[] = {0x123456, 0xFE00FF, 0xFE00FF, 0xFE00FF,
                             0x00FF00, 0x00FF00, 0x00FF00, 0x123456};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(dst.At(x, y), want[x]) << x << "," << y;

    // Without a key the same draw covers everything, the key colour included.
    Canvas plain(8, 2, 0x123456);
    DrawNineSlice(plain.dc(), 0, 0, 8, 2, src.dc(), 0, 0, 4, 1, 1, 0, 1, 0);
    EXPECT_EQ(plain.At(0, 0), kKey);
}

// The option circle as its painter draws it: keyed over the control's background.
TEST_F(SkinNineSlice, OptionCircleKeepsTheBackgroundAroundIt) {
    // Target and source are both 13 x 13, so nothing is scaled. The two corners tested must keep
    // the control's colour, while the centre and the top of the ring are drawn.
    Canvas dst(13, 13, 0xD4D0C8);
    DrawNineSlice(dst.dc(), 0, 0, 13, 13, mSkinner::OptionSheet(), 0, 0, 13, 13, 5, 5, 5, 5,
                  mSkinner::SpriteKeyColor);
    EXPECT_EQ(dst.At(0, 0), 0xD4D0C8u);
    EXPECT_EQ(dst.At(12, 12), 0xD4D0C8u);
    EXPECT_EQ(dst.At(6, 6), 0xFFFFFFu);
    EXPECT_EQ(dst.At(6, 0), 0x83A6D2u);
}

// ---------------------------------------------------------------- keyed copies

class SkinBlitKeyed : public testing::Test {
protected:
    // A 6 x 5 target with a different colour in every pixel, so that a pixel
    // copied from the wrong place shows.
    static uint32_t Background(int x, int y) { return 0x204060u + 0x010000u * x + 0x000100u * y; }
    // GoogleTest makes a new fixture object for each test, so no test sees another's target. SetUp
    // repaints every pixel, which also lets a test call it again to start over.
    Canvas target_{6, 5, 0};
    void SetUp() override {
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x) target_.Set(x, y, Background(x, y));
    }
};

TEST_F(SkinBlitKeyed, AllKeyRegionLeavesTheTargetUnchanged) {
    // The target rectangle from (1, 1) lies inside the 6 x 5 canvas, so an unchanged target is due
    // to the key and not to clipping.
    Canvas src(4, 3, kKey);
    mSkinner::BlitKeyed(target_.dc(), 1, 1, 4, 3, src.dc(), 0, 0, mSkinner::SpriteKeyColor);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) EXPECT_EQ(target_.At(x, y), Background(x, y)) << x << "," << y;
}

TEST_F(SkinBlitKeyed, RegionWithoutKeyIsAPlainCopy) {
    // Every source pixel has its own colour, with red at 0x80, while the background's red stays
    // within 0x20 to 0x25. A wrong offset or a missed pixel therefore can't match by chance.
    Canvas src(7, 6, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 7; ++x) src.Set(x, y, 0x800000u + 0x0100u * x + y);
    mSkinner::BlitKeyed(target_.dc(), 2, 1, 4, 3, src.dc(), 3, 2, mSkinner::SpriteKeyColor);
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 6; ++x) {
            // No right limit is needed: the target starts at column 2 and is 4 wide, which ends at
            // the canvas edge.
            const bool inside = x >= 2 && y >= 1 && y < 4;
            // Target (2, 1) takes source (3, 2), whose colour is 0x800302.
            const uint32_t want = inside ? src.At(x - 2 + 3, y - 1 + 2) : Background(x, y);
            EXPECT_EQ(target_.At(x, y), want) << x << "," << y;
        }
    }
}

// The two colour fields differ in byte order: RGB(0x10, 0x20, 0x30) is 0x302010 as a COLORREF but
// 0x102030 on a canvas. A key may also be a system colour index with the top bit set, which has to
// be looked up before it is compared.
struct KeyCase {
    const char* what;
    COLORREF key;    // as the caller passes it
    uint32_t keyed;  // the colour it stands for, 0xRRGGBB
};

TEST_F(SkinBlitKeyed, OnlyTheExactKeyIsLeftOut) {
    // The window colour depends on the user's settings, so the expected value is read at run time
    // rather than written down.
    const COLORREF window = GetSysColor(COLOR_WINDOW);
    const uint32_t windowRgb = (uint32_t{GetRValue(window)} << 16) |
                               (uint32_t{GetGValue(window)} << 8) | GetBValue(window);
    const KeyCase cases[] = {
        {"sprite key", mSkinner::SpriteKeyColor, kKey},
        {"system colour by index", 0x80000000u | COLOR_WINDOW, windowRgb},
        {"plain colour", RGB(0x10, 0x20, 0x30), 0x102030},
    };
    for (const KeyCase& k : cases) {
        // Restores the background that the previous case drew over.
        SetUp();
        // The key, its neighbours one step away in each channel, and other colours.
        const uint32_t r = k.keyed >> 16, g = (k.keyed >> 8) & 0xFF, b = k.keyed & 0xFF;
        // Flipping the lowest bit moves a channel by one without overflow: 0xFF becomes 0xFE and
        // 0x00 becomes 0x01.
        const uint32_t neighbours[] = {((r ^ 1) << 16) | (g << 8) | b,
                                       (r << 16) | ((g ^ 1) << 8) | b,
                                       (r << 16) | (g << 8) | (b ^ 1)};
        Canvas src(4, 3, 0);
        // A checkerboard: even sums of x and y hold the key, odd ones a neighbour. The odd sums 1,
        // 3 and 5 pick neighbours 1, 0 and 2. Sum 5 occurs only at (3, 2), so a smaller source
        // would leave the blue neighbour untested.
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 4; ++x)
                src.Set(x, y, (x + y) % 2 == 0 ? k.keyed : neighbours[(x + y) % 3]);
        mSkinner::BlitKeyed(target_.dc(), 1, 1, 4, 3, src.dc(), 0, 0, k.key);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 4; ++x) {
                // Key pixels must show the background at the shifted target position; neighbours
                // must arrive unaltered.
                const uint32_t want = (x + y) % 2 == 0 ? Background(1 + x, 1 + y) : src.At(x, y);
                EXPECT_EQ(target_.At(1 + x, 1 + y), want) << k.what << " at " << x << "," << y;
            }
        }
    }
}

// ---------------------------------------------------------------- fill, frame, focus

TEST(SkinFill, FillsTheRectangleRightAndBottomExclusive) {
    Canvas c(12, 12, 0xFFFFFF);
    // The last two numbers are a width and a height, so the fill covers columns 2 to 5 and rows 3
    // to 7. Read as right and bottom edges, they would give a 2 x 2 block.
    EXPECT_NE(mSkinner::FillRectColor(c.dc(), 2, 3, 4, 5, ToColorRef(0x4CD6F6)), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 6 && y >= 3 && y < 8;
            EXPECT_EQ(c.At(x, y), inside ? 0x4CD6F6u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST(SkinFrame, DrawsOnlyTheOutermostRing) {
    Canvas c(12, 12, 0xFFFFFF);
    EXPECT_NE(mSkinner::FrameRectColor(c.dc(), 2, 3, 5, 4, mSkinner::SkinBorderColor), 0);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool inside = x >= 2 && x < 7 && y >= 3 && y < 7;
            // The 5 x 4 frame covers columns 2 to 6 and rows 3 to 6: 14 ring pixels around a 3 x 2
            // interior that must stay white.
            const bool ring = inside && (x == 2 || x == 6 || y == 3 || y == 6);
            EXPECT_EQ(c.At(x, y), ring ? 0x54A5D5u : 0xFFFFFFu) << x << "," << y;
        }
}

TEST(SkinFocus, DottedRingThatASecondCallRemoves) {
    Canvas c(20, 14, 0xF1F8FC);
    mSkinner::DrawFocusBox(c.dc(), 2, 2, 16, 10);
    int changed = 0;
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) {
            // The box is 16 x 10 from (2, 2), so its last column is 17 and its last row 11.
            const bool ring = (x == 2 || x == 17) && y >= 2 && y < 12;
            const bool ring2 = (y == 2 || y == 11) && x >= 2 && x < 18;
            if (c.At(x, y) != 0xF1F8FCu) {
                ++changed;
                EXPECT_TRUE(ring || ring2) << "changed off the ring at " << x << "," << y;
            }
        }
    EXPECT_GT(changed, 10);
    EXPECT_LT(changed, 2 * (16 + 10)) << "dotted, not solid";
    // The second call must use the same rectangle, since the ring is removed by inverting the very
    // pixels the first call inverted.
    mSkinner::DrawFocusBox(c.dc(), 2, 2, 16, 10);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 20; ++x) EXPECT_EQ(c.At(x, y), 0xF1F8FCu) << x << "," << y;
}

// ---------------------------------------------------------------- text

// Dark pixels of a canvas drawn with black text on white.
struct Ink {
    // Number of dark pixels. When it is 0 the box keeps its starting values and means nothing, so
    // tests check the count before they use the box.
    int count = 0;
    // Right and bottom are exclusive. The box starts inside out, so the first dark pixel sets all
    // four sides.
    RECT box{1 << 30, 1 << 30, -1, -1};
    // One entry per pixel, row by row. Two maps can be compared only when their canvases have the
    // same size.
    std::vector<bool> map;
};

Ink InkOf(const Canvas& c) {
    Ink ink;
    ink.map.assign(c.width() * c.height(), false);
    for (int y = 0; y < c.height(); ++y)
        for (int x = 0; x < c.width(); ++x)
            if (skin_test::Luminance(c.At(x, y)) < 128) {
                ++ink.count;
                ink.map[y * c.width() + x] = true;
                ink.box.left = std::min<LONG>(ink.box.left, x);
                ink.box.top = std::min<LONG>(ink.box.top, y);
                ink.box.right = std::max<LONG>(ink.box.right, x + 1);
                ink.box.bottom = std::max<LONG>(ink.box.bottom, y + 1);
            }
    return ink;
}

// Draws text on a fresh canvas and returns its ink. With ours set it goes through DrawTextInRect,
// otherwise straight through DrawTextA as a reference. Canvas size, font, mode and colour are the
// same for both, so differing maps come from the text, the rectangle, the flags or the call.
Ink Text(const std::string& text, int x, int y, int w, int h, bool ours = true,
         UINT flags = mSkinner::kSkinTextFlags) {
    Canvas c(160, 40, 0xFFFFFF);
    SelectObject(c.dc(), GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(c.dc(), TRANSPARENT);
    SetTextColor(c.dc(), RGB(0, 0, 0));
    if (ours) {
        // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
        // function that returns an Ink.
        EXPECT_GT(mSkinner::DrawTextInRect(c.dc(), text, x, y, w, h, flags), 0) << text;
    } else {
        // DrawTextA takes edges, not sizes, so width and height are added to the origin.
        RECT rc{x, y, x + w, y + h};
        DrawTextA(c.dc(), text.c_str(), -1, &rc, flags);
    }
    return InkOf(c);
}

TEST(SkinText, CentredInTheRectangleOnOneLine) {
    const Ink ink = Text("Zelvora", 20, 6, 120, 28);
    // Stops here when nothing was drawn, as the centre of an empty box would be meaningless.
    ASSERT_GT(ink.count, 0);
    const double cx = (ink.box.left + ink.box.right) / 2.0,
                 cy = (ink.box.top + ink.box.bottom) / 2.0;
    EXPECT_NEAR(cx, 20 + 120 / 2.0, 1.5);
    // More slack than across: the line is centred by its full height, and this word has no
    // descenders, so its ink lies off the middle of the line.
    EXPECT_NEAR(cy, 6 + 28 / 2.0, 3.0);
    // "&" is a prefix: "&&" draws one ampersand, "&x" underlines x.
    EXPECT_EQ(Text("A&&B", 20, 6, 120, 28).map,
              Text("A&B", 20, 6, 120, 28, false, mSkinner::kSkinTextFlags | DT_NOPREFIX).map);
    // The underline adds dark pixels to the same letter.
    EXPECT_GT(Text("&A", 20, 6, 120, 28).count, Text("A", 20, 6, 120, 28).count);
}

TEST(SkinText, TooLongEndsInAnEllipsisInsideTheRectangle) {
    const std::string caption = "Decrypt every file of the folder";
    const Ink ellipsis = Text(caption, 10, 6, 60, 28);
    // The reference uses the same flags without the ellipsis, so the text is simply cut off. Equal
    // maps would mean that no dots were drawn.
    const Ink clipped = Text(caption, 10, 6, 60, 28, false,
                             mSkinner::kSkinTextFlags & ~static_cast<UINT>(DT_END_ELLIPSIS));
    ASSERT_GT(ellipsis.count, 0);
    EXPECT_GE(ellipsis.box.left, 10);
    // The rectangle ends at 10 + 60 = 70, and the ink box's right side is exclusive, so 70 itself
    // is still inside.
    EXPECT_LE(ellipsis.box.right, 70);
    EXPECT_NE(ellipsis.map, clipped.map);
}

// ---------------------------------------------------------------- windows

class SkinWindows : public testing::Test {
protected:
    // Registers both window classes once for the suite. DefWindowProcA handles all their messages,
    // so the windows have only standard behaviour.
    static void SetUpTestSuite() {
        WNDCLASSA wc{};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "ZelvoraSkinHost";
        RegisterClassA(&wc);
        // Only the name changes for the second class. It gives the tests a window with this
        // mixed-case class name without the runtime that normally registers it.
        wc.lpszClassName = "ThunderRT6CommandButton";
        RegisterClassA(&wc);
    }
    void SetUp() override {
        // A popup without caption or border gets exactly the position and size given here, which
        // the bounds test relies on. It is never shown.
        host_ = CreateWindowExA(0, "ZelvoraSkinHost", "host", WS_POPUP, 30, 40, 400, 300, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
        ASSERT_NE(host_, nullptr);
    }
    // Destroying the host destroys its children too, so a child left behind by a failed ASSERT
    // goes with it.
    void TearDown() override { DestroyWindow(host_); }

    // Creates a child of the host at (10, 10). The handle is null on failure, which callers check
    // where it matters. Note that style comes before exStyle here, the reverse of their order in
    // CreateWindowExA.
    HWND Child(const char* cls, DWORD style, DWORD exStyle, int w = 104, int h = 44) {
        return CreateWindowExA(exStyle, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, w, h, host_,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
    }
    HWND host_ = nullptr;
};

TEST_F(SkinWindows, BoundsAreTheOuterRectangle) {
    const mSkinner::WindowBounds b = mSkinner::GetWindowBounds(host_);
    EXPECT_EQ(b.left, 30);
    EXPECT_EQ(b.top, 40);
    // Right and bottom are exclusive edges: 30 + 400 and 40 + 300.
    EXPECT_EQ(b.right, 430);
    EXPECT_EQ(b.bottom, 340);
    EXPECT_EQ(b.width, 400);
    EXPECT_EQ(b.height, 300);
}

TEST_F(SkinWindows, BorderMetricsSeeThroughScrollBars) {
    struct Case {
        const char* what;
        DWORD style, exStyle;
        int bx, by;
    };
    // Halving the difference between window and client width would be wrong with a scroll bar: a
    // 16-pixel bar and two 2-pixel edges leave 84 of 104, which would give a border of 10. The
    // expected border stays 2.
    const Case cases[] = {
        {"2-pixel sunken edge", 0, WS_EX_CLIENTEDGE, 2, 2},
        {"sunken edge, vertical scroll bar", WS_VSCROLL, WS_EX_CLIENTEDGE, 2, 2},
        {"sunken edge, horizontal scroll bar", WS_HSCROLL, WS_EX_CLIENTEDGE, 2, 2},
        {"sunken edge, both scroll bars", WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE, 2, 2},
        {"one-pixel border", WS_BORDER, 0, 1, 1},
        {"no border", 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        HWND w = Child("ZelvoraSkinHost", c.style, c.exStyle);
        ASSERT_NE(w, nullptr) << c.what;
        RECT client{};
        GetClientRect(w, &client);
        if (c.style & WS_VSCROLL) {
            // The two sunken edges take 4 pixels together; only a larger difference proves that
            // the bar takes up room and that the case tests what it says.
            ASSERT_GT(104 - client.right, 4) << c.what << ": the scroll bar is not there";
        }
        const mSkinner::BorderMetrics m = mSkinner::GetBorderMetrics(w);
        EXPECT_EQ(m.bx, c.bx) << c.what;
        EXPECT_EQ(m.by, c.by) << c.what;
        DestroyWindow(w);
    }
}

TEST_F(SkinWindows, ClassNameKeepsItsCase) {
    HWND thunder = Child("ThunderRT6CommandButton", 0, 0);
    HWND button = Child("BUTTON", 0, 0);
    EXPECT_EQ(mSkinner::GetWindowClassName(thunder), "ThunderRT6CommandButton");
    // Class lookup ignores case, so "BUTTON" finds the system class, but the name read back has
    // the registered spelling.
    EXPECT_EQ(mSkinner::GetWindowClassName(button), "Button");  // the name it was registered by
    DestroyWindow(button);
    // The handle is now stale; reading it must give an empty string, as for a null handle.
    EXPECT_EQ(mSkinner::GetWindowClassName(button), "") << "a window that no longer exists";
    EXPECT_EQ(mSkinner::GetWindowClassName(nullptr), "");
    DestroyWindow(thunder);
}

TEST_F(SkinWindows, CaptionIsTheAnsiTextAtItsFullLength) {
    HWND w = Child("ZelvoraSkinHost", 0, 0);
    EXPECT_EQ(mSkinner::GetWindowCaption(w), "");

    // GBK, the code page the program runs under: 加密文件
    SetWindowTextW(w, L"\x52A0\x5BC6\x6587\x4EF6 & more");
    // Each of the four characters takes two bytes, so the caption is 15 bytes long but only 11
    // characters; a length counted in characters would cut it short. The space after \xFE also
    // ends the hex escape. The "&" comes back as it is, since prefixes matter only when text is
    // drawn.
    EXPECT_EQ(mSkinner::GetWindowCaption(w), "\xBC\xD3\xC3\xDC\xCE\xC4\xBC\xFE & more");

    // Longer than a fixed buffer of 256 or 512 bytes, so a reader that uses one would return a
    // shortened caption.
    const std::string longCaption(700, 'z');
    SetWindowTextA(w, longCaption.c_str());
    EXPECT_EQ(mSkinner::GetWindowCaption(w), longCaption);
    DestroyWindow(w);
}

}  // namespace
