#pragma once
// The colour table the five sprite sheets are built from. It is data, emitted by
// tools/make-sprite-data.py into SpriteData.cpp: change the design there and
// re-emit, rather than editing numbers by hand.

#include <cstdint>

#include "skin/SpriteLayout.h"

namespace mSkinner {

struct SpriteSheetData {
    const char* name;  // "ButtonSheet", ...: also the file name of its exported picture
    int32_t width;
    int32_t height;
    const uint32_t* rgb;  // width * height colours, row by row, each 0xRRGGBB
};

// Indexed by SpriteSheetId, in building order.
extern const SpriteSheetData kSpriteSheets[kSpriteSheetCount];

inline const SpriteSheetData& SpriteSheet(SpriteSheetId id) {
    return kSpriteSheets[static_cast<int32_t>(id)];
}

// The colour of one pixel as 0xRRGGBB.
inline uint32_t SpriteRgb(const SpriteSheetData& sheet, int32_t x, int32_t y) {
    return sheet.rgb[y * sheet.width + x];
}

}  // namespace mSkinner
