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

}  // namespace
