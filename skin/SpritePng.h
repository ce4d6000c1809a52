#pragma once
// Pictures of the sprite sheets for people to look at (`make sprites`): a sheet
// enlarged by whole pixels, and a plain PNG encoder for it. Nothing in the
// program itself reads or writes pictures.

#include <cstdint>
#include <vector>

#include "skin/SpriteData.h"

namespace mSkinner {

struct RgbImage {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, row by row, red first
};

// Every sheet pixel becomes a factor x factor block of the same colour: no
// smoothing, so each sprite pixel stays visible as it is.
RgbImage EnlargeSheet(const SpriteSheetData& sheet, int32_t factor);

// A complete PNG file: 8-bit RGB, no interlace, every row unfiltered, the image
// data in stored (uncompressed) deflate blocks, so no compression library is needed.
std::vector<uint8_t> EncodePng(const RgbImage& image);

}  // namespace mSkinner
