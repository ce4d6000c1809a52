#pragma once
// The skin's named colours. They cross into GDI as COLORREF values, 0x00BBGGRR
// with red in the low byte, so they are kept in that layout here too and can be
// handed to any GDI call as they are.

#include <cstdint>

namespace mSkinner {

constexpr uint32_t SkinRgb(uint8_t r, uint8_t g, uint8_t b) {
    return uint32_t{r} | (uint32_t{g} << 8) | (uint32_t{b} << 16);
}

// One-pixel frames and borders of enabled controls, and of disabled ones.
constexpr uint32_t SkinBorderColor = SkinRgb(84, 165, 213);
constexpr uint32_t SkinBorderDisabledColor = SkinRgb(164, 207, 233);
// Frame of a check box while the mouse holds it down.
constexpr uint32_t CheckPressedBorderColor = SkinRgb(57, 134, 196);
// Filled part of a progress bar.
constexpr uint32_t ProgressFillColor = SkinRgb(76, 214, 246);
// Caption of a disabled push button.
constexpr uint32_t DisabledCaptionColor = SkinRgb(121, 138, 150);
// Sprite pixels of this exact colour are transparent in keyed copies.
constexpr uint32_t SpriteKeyColor = SkinRgb(255, 0, 255);
constexpr uint32_t kSkinWhite = SkinRgb(255, 255, 255);

}  // namespace mSkinner
