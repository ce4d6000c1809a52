// The emitted colour table against the layout the painters cut from: a design
// re-emitted with a sheet of the wrong size or in the wrong order would have
// every painter draw the wrong pieces.

#include <gtest/gtest.h>

#include <string>

#include "skin/SpriteData.h"
#include "skin/SpriteLayout.h"

namespace {

TEST(SpriteTable, SheetsComeInBuildingOrderWithTheirSizes) {
    const char* names[] = {"ButtonSheet", "ComboSheet", "GlyphSheet", "OptionSheet", "HeaderSheet"};
    int32_t pixels = 0;
    for (int32_t i = 0; i < mSkinner::kSpriteSheetCount; ++i) {
        const mSkinner::SpriteSheetData& sheet = mSkinner::kSpriteSheets[i];
        EXPECT_EQ(std::string(sheet.name), names[i]);
        EXPECT_EQ(sheet.width, mSkinner::kSpriteSheetSizes[i].width) << names[i];
        EXPECT_EQ(sheet.height, mSkinner::kSpriteSheetSizes[i].height) << names[i];
        pixels += sheet.width * sheet.height;
    }
    EXPECT_EQ(pixels, 2146);
}

// Every region a painter cuts lies inside its sheet: a sheet emitted smaller than
// the layout would have the painters read past its edge.
TEST(SpriteTable, EveryRegionLiesInsideItsSheet) {
    using mSkinner::SpriteRect;
    using mSkinner::SpriteSheetId;
    struct Region {
        const char* name;
        SpriteSheetId sheet;
        SpriteRect rect;
    };
    const Region regions[] = {
        {"button face 3", SpriteSheetId::Button, mSkinner::ButtonFace(mSkinner::kStateDisabled)},
        {"combo hover face", SpriteSheetId::Combo, mSkinner::kComboHoverFace},
        {"combo pressed face", SpriteSheetId::Combo, mSkinner::kComboPressedFace},
        {"combo arrow", SpriteSheetId::Combo, mSkinner::kComboArrow},
        {"combo arrow, disabled", SpriteSheetId::Combo, mSkinner::kComboArrowDisabled},
        {"check mark", SpriteSheetId::Glyph, mSkinner::kCheckMark},
        {"check mark, disabled", SpriteSheetId::Glyph, mSkinner::kCheckMarkDisabled},
        {"square", SpriteSheetId::Glyph, mSkinner::kIndeterminateSquare},
        {"square, disabled", SpriteSheetId::Glyph, mSkinner::kIndeterminateSquareDisabled},
        {"dot", SpriteSheetId::Glyph, mSkinner::kOptionDot},
        {"dot, disabled", SpriteSheetId::Glyph, mSkinner::kOptionDotDisabled},
        {"option circle 3", SpriteSheetId::Option,
         mSkinner::OptionCircle(mSkinner::kStateDisabled)},
        {"check hover strip", SpriteSheetId::Option, mSkinner::kCheckHoverStrip},
        {"check pressed strip", SpriteSheetId::Option, mSkinner::kCheckPressedStrip},
        {"header normal face", SpriteSheetId::Header, mSkinner::kHeaderNormalFace},
        {"header hot face", SpriteSheetId::Header, mSkinner::kHeaderHotFace},
        {"header pressed face", SpriteSheetId::Header, mSkinner::kHeaderPressedFace},
        {"header background", SpriteSheetId::Header, mSkinner::kHeaderBackground},
    };
    for (const Region& r : regions) {
        const mSkinner::SpriteSheetData& sheet = mSkinner::SpriteSheet(r.sheet);
        EXPECT_GE(r.rect.x, 0) << r.name;
        EXPECT_GE(r.rect.y, 0) << r.name;
        EXPECT_LE(r.rect.x + r.rect.width, sheet.width) << r.name;
        EXPECT_LE(r.rect.y + r.rect.height, sheet.height) << r.name;
    }
}

}  // namespace
