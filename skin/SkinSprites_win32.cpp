/*
 * Fills one module-wide array of surfaces pixel by pixel from the colour table; lookups by id read
 * that array until a release nulls it.
 */
#include "skin/SkinSprites.h"

#include <array>

#include "skin/SkinDraw.h"
#include "skin/SpriteData.h"

namespace mSkinner {

namespace {

// Module state: the engine's five shared sheets, null while not built.
std::array<HDC, kSpriteSheetCount> g_sheets{};

}  // namespace

void BuildSkinSprites() {
    ReleaseSkinSprites();
    for (int32_t i = 0; i < kSpriteSheetCount; ++i) {
        const SpriteSheetData& data = kSpriteSheets[i];
        HDC surface = CreateMemSurface(data.width, data.height);
        g_sheets[i] = surface;
        if (!surface) continue;
        for (int32_t y = 0; y < data.height; ++y) {
            for (int32_t x = 0; x < data.width; ++x) {
                const uint32_t c = SpriteRgb(data, x, y);
                // COLORREF keeps red in its low byte, so 0xRRGGBB is taken apart first: 0xFF8000
                // becomes RGB(255, 128, 0).
                SetPixel(surface, x, y, RGB(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
            }
        }
    }
}

void ReleaseSkinSprites() {
    for (HDC& sheet : g_sheets) {
        ReleaseMemSurface(sheet);
        // Cleared so that a repeated release, such as the one that opens every build, cannot free
        // a surface twice.
        sheet = nullptr;
    }
}

HDC SpriteSurface(SpriteSheetId id) { return g_sheets[static_cast<int32_t>(id)]; }

}  // namespace mSkinner
