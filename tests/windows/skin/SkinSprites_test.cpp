// The five sprite sheets as GDI holds them after BuildSkinSprites, read back with
// GetPixel: the sizes and regions the painters cut from, every colour the design
// fixes, and the rules the rest of the pixels keep (no key inside a face, smooth
// gradients, symmetric corners and circles, paler disabled variants).

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "skin/SkinSprites.h"
#include "skin/SpriteLayout.h"
#include "windows/skin/SkinPixels.h"

namespace {

using mSkinner::SpriteSheetId;
using skin_test::At;
using skin_test::Channel;
using skin_test::kKey;
using skin_test::Luminance;

// The sheets by their bare names, as the tables below read best.
using enum SpriteSheetId;

const char* SheetName(SpriteSheetId id) {
    static const char* names[] = {"ButtonSheet", "ComboSheet", "GlyphSheet", "OptionSheet",
                                  "HeaderSheet"};
    return names[static_cast<int>(id)];
}

class SkinSprites : public testing::Test {
protected:
    static void SetUpTestSuite() { mSkinner::BuildSkinSprites(); }
    static void TearDownTestSuite() { mSkinner::ReleaseSkinSprites(); }

    static uint32_t Px(SpriteSheetId id, int x, int y) {
        return At(mSkinner::SpriteSurface(id), x, y);
    }
};

std::string Where(SpriteSheetId id, int x, int y) {
    return std::string(SheetName(id)) + " (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// A sheet's size as the layout gives it.
mSkinner::SpriteSheetSize SizeOf(SpriteSheetId id) {
    return mSkinner::kSpriteSheetSizes[static_cast<int>(id)];
}

TEST_F(SkinSprites, SheetsHaveTheSizesThePaintersCutFrom) {
    HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
    const int displayBits = GetDeviceCaps(display, BITSPIXEL);
    DeleteDC(display);
    for (SpriteSheetId id : {Button, Combo, Glyph, Option, Header}) {
        HDC sheet = mSkinner::SpriteSurface(id);
        ASSERT_NE(sheet, nullptr) << SheetName(id);
        BITMAP bm{};
        ASSERT_NE(GetObjectW(GetCurrentObject(sheet, OBJ_BITMAP), sizeof bm, &bm), 0);
        EXPECT_EQ(bm.bmWidth, SizeOf(id).width) << SheetName(id);
        EXPECT_EQ(bm.bmHeight, SizeOf(id).height) << SheetName(id);
        EXPECT_EQ(bm.bmBitsPixel, displayBits) << SheetName(id) << ": the display's format";
    }
}

TEST_F(SkinSprites, TellingPixels) {
    EXPECT_EQ(Px(Button, 3, 0), 0x1B8FD5u);
    EXPECT_EQ(Px(Glyph, 0, 0), kKey);
    EXPECT_EQ(Px(Glyph, 8, 0), 0x54B71Du);
    EXPECT_EQ(Px(Header, 4, 19), 0xC0DAF2u);
}

struct Quoted {
    SpriteSheetId sheet;
    int x, y;
    uint32_t rgb;
};

// Single pixels the design fixes; whole rows, columns and shapes follow below.
const Quoted kQuoted[] = {
    // ButtonSheet, normal face: outer rows, white highlight, gradient ends
    {Button, 0, 0, 0xBFE1F9},
    {Button, 1, 0, 0x6BB3E3},
    {Button, 2, 0, 0x2C97D8},
    {Button, 3, 0, 0x1B8FD5},
    {Button, 4, 0, 0x2C97D8},
    {Button, 5, 0, 0x6BB3E3},
    {Button, 6, 0, 0xBFE1F9},
    {Button, 0, 20, 0xCAE7FB},
    {Button, 1, 20, 0x60AEE1},
    {Button, 2, 20, 0x2A96D8},
    {Button, 3, 20, 0x1B8FD5},
    {Button, 4, 20, 0x2A96D8},
    {Button, 5, 20, 0x60AEE1},
    {Button, 6, 20, 0xCAE7FB},
    {Button, 3, 1, 0xFFFFFF},
    {Button, 3, 2, 0xFFFFFF},
    {Button, 3, 3, 0xF1F8FC},
    {Button, 3, 17, 0xB1D0EA},
    // hover: centre and the bright inner edge columns
    {Button, 3, 21 + 3, 0xD2EEFC},
    {Button, 3, 21 + 17, 0xA7D4F2},
    {Button, 1, 21 + 3, 0x46C1FB},
    {Button, 5, 21 + 3, 0x46C1FB},
    {Button, 1, 21 + 17, 0x39BAF8},
    {Button, 5, 21 + 17, 0x39BAF8},
    // pressed
    {Button, 3, 42 + 3, 0x9FD4F3},
    {Button, 3, 42 + 17, 0xC3EAFD},
    {Button, 1, 42 + 3, 0x31B7F9},
    {Button, 5, 42 + 3, 0x31B7F9},
    {Button, 1, 42 + 17, 0x3EBFFC},
    {Button, 5, 42 + 17, 0x3EBFFC},
    // disabled
    {Button, 3, 63 + 3, 0xF2F7FB},
    {Button, 3, 63 + 17, 0xD2E3F3},

    // ComboSheet, hover face: centre and its neighbours, flat top and bottom rows
    {Combo, 2, 1, 0xC1EEFD},
    {Combo, 2, 16, 0x65B8E3},
    {Combo, 1, 1, 0xE6F8FE},
    {Combo, 3, 1, 0xE6F8FE},
    {Combo, 1, 16, 0xC1E3F4},
    {Combo, 3, 16, 0xC1E3F4},
    {Combo, 1, 0, 0xE8F9FF},
    {Combo, 2, 0, 0xE8F9FF},
    {Combo, 3, 0, 0xE8F9FF},
    {Combo, 1, 17, 0xC0E1F3},
    {Combo, 2, 17, 0xC0E1F3},
    {Combo, 3, 17, 0xC0E1F3},
    // pressed face
    {Combo, 6, 1, 0x61B5E2},
    {Combo, 6, 16, 0xBCEBFC},
    {Combo, 5, 0, 0xBEE1F3},
    {Combo, 6, 0, 0xBEE1F3},
    {Combo, 7, 0, 0xBEE1F3},
    {Combo, 5, 17, 0xE6F8FE},
    {Combo, 6, 17, 0xE6F8FE},
    {Combo, 7, 17, 0xE6F8FE},

    // HeaderSheet, normal face
    {Header, 0, 0, 0xEAF5FE},
    {Header, 1, 0, 0xEAF5FE},
    {Header, 0, 18, 0xD3E5F6},
    {Header, 1, 18, 0xD3E5F6},
    {Header, 2, 9, 0x7AB0D9},
    // hot face
    {Header, 5, 9, 0x4BA2DB},
    {Header, 3, 18, 0x73CCFB},
    {Header, 5, 18, 0x73CCFB},
    {Header, 4, 0, 0xD3EEFE},
    {Header, 4, 18, 0xA8DDFC},
    // pressed face
    {Header, 6, 0, 0x97D7FB},
    {Header, 7, 0, 0x97D7FB},
    {Header, 8, 0, 0x97D7FB},
    {Header, 7, 1, 0x9FDCFF},
    {Header, 7, 18, 0xC8F2FF},

    // OptionSheet: row 1 of the normal circle
    {Option, 0, 1, kKey},
    {Option, 1, 1, kKey},
    {Option, 2, 1, 0x9DB8DB},
    {Option, 3, 1, 0xA9C2DF},
    {Option, 4, 1, 0xD1DFEC},
    {Option, 5, 1, 0xDDE7F0},
    {Option, 6, 1, 0xDFE9F1},
    {Option, 7, 1, 0xDDE7F0},
    {Option, 8, 1, 0xD1DFEC},
    {Option, 9, 1, 0xA9C2DF},
    {Option, 10, 1, 0x9DB8DB},
    {Option, 11, 1, kKey},
    {Option, 12, 1, kKey},
    // the rings' ends, at the top and bottom of each circle
    {Option, 6, 0, 0x83A6D2},
    {Option, 6, 12, 0xBCCFE7},
    {Option, 6, 13, 0x83A6D2},
    {Option, 6, 25, 0xBCCFE7},
    {Option, 6, 26, 0x6489C1},
    {Option, 6, 38, 0xA4BCDD},
    {Option, 6, 39, 0xC1D2E8},
    {Option, 6, 51, 0xDDE7F3},
    // interiors: white, or cyan from the upper left to the lower right
    {Option, 6, 6, 0xFFFFFF},
    {Option, 3, 13 + 4, 0xC3EAF8},
    {Option, 9, 13 + 8, 0xE1F5FD},
    {Option, 3, 26 + 4, 0xADE1F5},
    {Option, 9, 26 + 8, 0xD5F1FD},
    {Option, 6, 39 + 6, 0xFFFFFF},

    // GlyphSheet: the disabled option dot's ends, centre and edges
    {Glyph, 13, 18, 0xADDC93},
    {Glyph, 12, 18, 0xC3E5AF},
    {Glyph, 14, 18, 0xC3E5AF},
    {Glyph, 13, 22, 0x9FCC87},
    {Glyph, 12, 22, 0xB9D9A7},
    {Glyph, 14, 22, 0xB9D9A7},
};

TEST_F(SkinSprites, QuotedColoursAreExact) {
    for (const Quoted& q : kQuoted)
        EXPECT_EQ(Px(q.sheet, q.x, q.y), q.rgb) << Where(q.sheet, q.x, q.y);
}

TEST_F(SkinSprites, OutlinesAndLinesAreUnbroken) {
    // Button outlines: the straight runs between the rounded corners.
    const uint32_t outline[] = {0x1B8FD5, 0x1B8FD5, 0x1B8FD5, 0x87C3E8};
    for (int face = 0; face < 4; ++face) {
        const int top = 21 * face;
        for (int y = top + 3; y <= top + 17; ++y) {
            EXPECT_EQ(Px(Button, 0, y), outline[face]) << Where(Button, 0, y);
            EXPECT_EQ(Px(Button, 6, y), outline[face]) << Where(Button, 6, y);
        }
        EXPECT_EQ(Px(Button, 3, top), outline[face]) << Where(Button, 3, top);
        EXPECT_EQ(Px(Button, 3, top + 20), outline[face]) << Where(Button, 3, top + 20);
    }
    // The combo faces' left border, the header faces' bottom line.
    for (int y = 0; y < 18; ++y) {
        EXPECT_EQ(Px(Combo, 0, y), 0x4EA0D1u) << Where(Combo, 0, y);
        EXPECT_EQ(Px(Combo, 4, y), 0x4EA0D1u) << Where(Combo, 4, y);
    }
    for (int x = 0; x < 9; ++x) EXPECT_EQ(Px(Header, x, 19), 0xC0DAF2u) << Where(Header, x, 19);
    // The hot header face's left column holds its colour over most of its height.
    for (int y = 1; y <= 16; ++y) EXPECT_EQ(Px(Header, 3, y), 0x5EC2FAu) << Where(Header, 3, y);
}

// The glyphs as the design draws them: X is a glyph pixel, with one colour per
// row; everything else on the sheet is key colour.
struct Shape {
    int x, y;
    std::vector<std::string> rows;
    std::vector<uint32_t> colours;  // per row; empty: any colour but the key
};

const std::vector<std::string> kCheck = {"........X", ".......XX", "......XXX", "XX...XXX.",
                                         "XXX.XXX..", ".XXXXX...", "..XXX....", "...X....."};
const std::vector<std::string> kSquare(7, "XXXXXXX");
const std::vector<std::string> kDot = {".XXX.", "XXXXX", "XXXXX", "XXXXX", ".XXX."};
const std::vector<std::string> kArrow = {"XXXXXXX", ".XXXXX.", "..XXX..", "...X..."};

// Checks a whole sheet against shapes, with the key colour everywhere else except
// inside the rectangles in `faces`.
void ExpectShapesOnKey(SpriteSheetId id, const std::vector<Shape>& shapes,
                       const std::vector<RECT>& faces) {
    const int w = SizeOf(id).width, h = SizeOf(id).height;
    std::vector<std::vector<int>> owner(h, std::vector<int>(w, -1));  // -1 key, -2 face
    for (const RECT& r : faces)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) owner[y][x] = -2;
    for (size_t i = 0; i < shapes.size(); ++i)
        for (size_t row = 0; row < shapes[i].rows.size(); ++row)
            for (size_t col = 0; col < shapes[i].rows[row].size(); ++col)
                if (shapes[i].rows[row][col] == 'X')
                    owner[shapes[i].y + row][shapes[i].x + col] = static_cast<int>(i);
    HDC sheet = mSkinner::SpriteSurface(id);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t got = At(sheet, x, y);
            const int o = owner[y][x];
            if (o == -1) {
                EXPECT_EQ(got, kKey) << Where(id, x, y) << " lies outside every shape";
            } else if (o == -2) {
                EXPECT_NE(got, kKey) << Where(id, x, y) << " lies inside a face";
            } else if (shapes[o].colours.empty()) {
                EXPECT_NE(got, kKey) << Where(id, x, y);
            } else {
                EXPECT_EQ(got, shapes[o].colours[y - shapes[o].y]) << Where(id, x, y);
            }
        }
    }
}

TEST_F(SkinSprites, GlyphSheetHoldsTheGlyphsOnKeyColour) {
    const std::vector<Shape> shapes = {
        {0,
         0,
         kCheck,
         {0x54B71D, 0x51B41B, 0x4DAF17, 0x48A913, 0x43A20F, 0x3E9C0A, 0x399606, 0x359102}},
        {9,
         0,
         kCheck,
         {0xA8DA8C, 0xA6D98B, 0xA4D689, 0xA2D387, 0x9FD085, 0x9DCD82, 0x9AC980, 0x98C77E}},
        {1, 9, kSquare, {0x51B41B, 0x4EB018, 0x49AB14, 0x45A410, 0x409E0C, 0x3B9807, 0x399606}},
        {10, 9, kSquare, {0xA6D98B, 0xA4D689, 0xA3D487, 0xA0D186, 0x9ECE83, 0x9BCA81, 0x9AC980}},
        {2, 18, kDot, {}},
        {11, 18, kDot, {}},
    };
    ExpectShapesOnKey(Glyph, shapes, {});

    // The enabled dot: each row has its centre colour and a lighter edge colour
    // on its outermost pixels.
    const uint32_t centre[] = {0x5CBA28, 0x4FB119, 0x47A812, 0x3F9D0B, 0x409910};
    const uint32_t edge[] = {0x87CC60, 0x83C85E, 0x50AC1D, 0x78BA54, 0x73B44F};
    for (int row = 0; row < 5; ++row) {
        const std::string& r = kDot[row];
        const int first = static_cast<int>(r.find('X')), last = static_cast<int>(r.rfind('X'));
        for (int col = first; col <= last; ++col) {
            const uint32_t want = (col == first || col == last) ? edge[row] : centre[row];
            EXPECT_EQ(Px(Glyph, 2 + col, 18 + row), want) << Where(Glyph, 2 + col, 18 + row);
        }
    }
}

TEST_F(SkinSprites, ComboSheetHoldsFacesAndArrowsOnKeyColour) {
    const std::vector<Shape> arrows = {{8, 0, kArrow, std::vector<uint32_t>(4, 0x19555F)},
                                       {8, 4, kArrow, std::vector<uint32_t>(4, 0x84A5AC)}};
    ExpectShapesOnKey(Combo, arrows, {RECT{0, 0, 8, 18}});
}

TEST_F(SkinSprites, ButtonAndHeaderSheetsHaveNoKeyColour) {
    for (SpriteSheetId id : {Button, Header})
        for (int y = 0; y < SizeOf(id).height; ++y)
            for (int x = 0; x < SizeOf(id).width; ++x)
                EXPECT_NE(Px(id, x, y), kKey) << Where(id, x, y);
}

TEST_F(SkinSprites, OptionCirclesAreSolidDiscsOnKeyColour) {
    for (int k = 0; k < 4; ++k) {
        const int top = 13 * k;
        for (int y = 0; y < 13; ++y) {
            for (int x = 0; x < 13; ++x) {
                const double r = std::hypot(x + 0.5 - 6.5, y + 0.5 - 6.5);
                if (r < 5.5) {
                    EXPECT_NE(Px(Option, x, top + y), kKey) << Where(Option, x, top + y);
                }
                if (r > 7.0) {
                    EXPECT_EQ(Px(Option, x, top + y), kKey) << Where(Option, x, top + y);
                }
            }
        }
    }
}

// A run of pixels goes from its first colour to its last with every channel
// moving one way only: no band or stray pixel in between.
struct GradientRun {
    SpriteSheetId sheet;
    int x, y0, y1;
    const char* what;
};

TEST_F(SkinSprites, GradientsAreMonotonic) {
    const GradientRun runs[] = {
        {Button, 3, 3, 17, "normal centre"},
        {Button, 3, 24, 38, "hover centre"},
        {Button, 1, 24, 38, "hover edge"},
        {Button, 3, 45, 59, "pressed centre"},
        {Button, 1, 45, 59, "pressed edge"},
        {Button, 3, 66, 80, "disabled centre"},
        {Combo, 2, 1, 16, "hover centre"},
        {Combo, 1, 1, 16, "hover side"},
        {Combo, 6, 1, 16, "pressed centre"},
        {Combo, 5, 1, 16, "pressed side"},
        {Header, 1, 0, 18, "normal centre"},
        {Header, 0, 0, 18, "normal left"},
        {Header, 4, 0, 18, "hot centre"},
        {Header, 7, 1, 18, "pressed centre"},
        {Option, 6, 13 + 2, 13 + 10, "hover interior"},
        {Option, 6, 26 + 2, 26 + 10, "pressed interior"},
    };
    for (const GradientRun& run : runs) {
        for (int k = 0; k < 3; ++k) {
            const int first = Channel(Px(run.sheet, run.x, run.y0), k);
            const int last = Channel(Px(run.sheet, run.x, run.y1), k);
            int previous = first;
            for (int y = run.y0 + 1; y <= run.y1; ++y) {
                const int c = Channel(Px(run.sheet, run.x, y), k);
                if (last >= first) {
                    EXPECT_GE(c, previous)
                        << SheetName(run.sheet) << " " << run.what << " row " << y;
                } else {
                    EXPECT_LE(c, previous)
                        << SheetName(run.sheet) << " " << run.what << " row " << y;
                }
                previous = c;
            }
        }
    }
}

TEST_F(SkinSprites, HeaderSeparatorsAreDarkestAtMidHeight) {
    for (int x : {2, 5, 8}) {
        for (int y = 1; y <= 9; ++y)
            EXPECT_LE(Luminance(Px(Header, x, y)), Luminance(Px(Header, x, y - 1)))
                << x << "," << y;
        for (int y = 10; y <= 18; ++y)
            EXPECT_GE(Luminance(Px(Header, x, y)), Luminance(Px(Header, x, y - 1)))
                << x << "," << y;
    }
}

// Faces and circles are mirror images left to right, so a nine-slice looks the
// same at both ends and the rounded corners match. (The hover and pressed circles
// are lit from the upper left, so only their outline is.)
TEST_F(SkinSprites, FacesAndCirclesAreSymmetric) {
    for (int y = 0; y < 84; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Px(Button, x, y), Px(Button, 6 - x, y)) << Where(Button, x, y);
    for (int top : {0, 39})
        for (int y = top; y < top + 13; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(Px(Option, x, y), Px(Option, 12 - x, y)) << Where(Option, x, y);
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(Px(Option, x, y) == kKey, Px(Option, 12 - x, y) == kKey)
                << Where(Option, x, y);
}

TEST_F(SkinSprites, DisabledVariantsArePaler) {
    // Every glyph pixel against the same pixel of its enabled twin, 9 to the left.
    const RECT glyphs[] = {{9, 0, 18, 8}, {10, 9, 17, 16}, {11, 18, 16, 23}};
    for (const RECT& r : glyphs)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (Px(Glyph, x, y) != kKey) {
                    EXPECT_GT(Luminance(Px(Glyph, x, y)), Luminance(Px(Glyph, x - 9, y)))
                        << Where(Glyph, x, y);
                }
    EXPECT_GT(Luminance(Px(Combo, 11, 4)), Luminance(Px(Combo, 11, 0))) << "arrow";
    EXPECT_GT(Luminance(Px(Button, 0, 63 + 10)), Luminance(Px(Button, 0, 10))) << "outline";
    for (int y = 0; y < 13; ++y)
        EXPECT_GE(Luminance(Px(Option, 0, 39 + y)), Luminance(Px(Option, 0, y)))
            << "ring row " << y;
}

TEST(SkinSpritesLifeCycle, ReleaseFreesTheSurfacesAndBuildingAgainWorks) {
    mSkinner::BuildSkinSprites();
    std::vector<HDC> sheets;
    std::vector<HGDIOBJ> bitmaps;
    for (int i = 0; i < mSkinner::kSpriteSheetCount; ++i) {
        HDC sheet = mSkinner::SpriteSurface(static_cast<SpriteSheetId>(i));
        ASSERT_NE(sheet, nullptr);
        sheets.push_back(sheet);
        bitmaps.push_back(GetCurrentObject(sheet, OBJ_BITMAP));
    }
    mSkinner::ReleaseSkinSprites();
    for (int i = 0; i < mSkinner::kSpriteSheetCount; ++i) {
        EXPECT_EQ(mSkinner::SpriteSurface(static_cast<SpriteSheetId>(i)), nullptr);
        EXPECT_EQ(GetObjectType(sheets[i]), 0u) << "sheet " << i << " still exists";
        EXPECT_EQ(GetObjectType(bitmaps[i]), 0u) << "bitmap of sheet " << i << " still exists";
    }
    mSkinner::ReleaseSkinSprites();  // nothing built: harmless

    mSkinner::BuildSkinSprites();
    EXPECT_EQ(At(mSkinner::ButtonSheet(), 3, 0), 0x1B8FD5u);
    mSkinner::ReleaseSkinSprites();
}

}  // namespace
