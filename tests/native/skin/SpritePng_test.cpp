// `make sprites` pictures: each sheet enlarged without smoothing and encoded as a
// PNG that an independent decoder (zlib) reads back to the very same pixels.

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

#include "skin/SpriteData.h"
#include "skin/SpritePng.h"

namespace {

using mSkinner::EncodePng;
using mSkinner::EnlargeSheet;
using mSkinner::RgbImage;

uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
    return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) |
           b[at + 3];
}

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// Splits a PNG into chunks, checking the signature and every chunk's CRC.
std::vector<Chunk> ReadChunks(const std::vector<uint8_t>& png) {
    const std::vector<uint8_t> signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), png.begin()));
    std::vector<Chunk> chunks;
    size_t at = 8;
    while (at + 12 <= png.size()) {
        const uint32_t length = BigEndian(png, at);
        const uint8_t* typeAndData = png.data() + at + 4;
        const uint32_t crc = BigEndian(png, at + 8 + length);
        EXPECT_EQ(crc, crc32(0, typeAndData, 4 + length)) << "chunk at " << at;
        chunks.push_back({std::string(typeAndData, typeAndData + 4),
                          std::vector<uint8_t>(typeAndData + 4, typeAndData + 4 + length)});
        at += 12 + length;
    }
    EXPECT_EQ(at, png.size());
    return chunks;
}

// Decodes an 8-bit RGB PNG whose rows are unfiltered (all our writer produces).
RgbImage Decode(const std::vector<uint8_t>& png) {
    const auto chunks = ReadChunks(png);
    RgbImage image;
    std::vector<uint8_t> z;
    for (const Chunk& c : chunks) {
        if (c.type == "IHDR") {
            image.width = static_cast<int32_t>(BigEndian(c.data, 0));
            image.height = static_cast<int32_t>(BigEndian(c.data, 4));
            EXPECT_EQ(c.data[8], 8);   // bit depth
            EXPECT_EQ(c.data[9], 2);   // truecolour
            EXPECT_EQ(c.data[12], 0);  // not interlaced
        } else if (c.type == "IDAT") {
            z.insert(z.end(), c.data.begin(), c.data.end());
        }
    }
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.back().type, "IEND");
    const size_t stride = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> raw((stride + 1) * image.height);
    uLongf rawSize = raw.size();
    EXPECT_EQ(uncompress(raw.data(), &rawSize, z.data(), z.size()), Z_OK);
    EXPECT_EQ(rawSize, raw.size());
    for (int32_t y = 0; y < image.height; ++y) {
        EXPECT_EQ(raw[y * (stride + 1)], 0) << "filter of row " << y;
        const auto row = raw.begin() + static_cast<ptrdiff_t>(y * (stride + 1) + 1);
        image.rgb.insert(image.rgb.end(), row, row + static_cast<ptrdiff_t>(stride));
    }
    return image;
}

uint32_t Pixel(const RgbImage& image, int32_t x, int32_t y) {
    const size_t at = (static_cast<size_t>(y) * image.width + x) * 3;
    return (uint32_t{image.rgb[at]} << 16) | (uint32_t{image.rgb[at + 1]} << 8) | image.rgb[at + 2];
}

// Every sheet pixel becomes an 8 x 8 block of its own colour, with no blending at
// block borders.
TEST(SpritePictures, EverySheetPixelBecomesABlock) {
    for (const auto& sheet : mSkinner::kSpriteSheets) {
        const RgbImage big = EnlargeSheet(sheet, 8);
        ASSERT_EQ(big.width, sheet.width * 8) << sheet.name;
        ASSERT_EQ(big.height, sheet.height * 8) << sheet.name;
        for (int32_t y = 0; y < big.height; ++y)
            for (int32_t x = 0; x < big.width; ++x)
                ASSERT_EQ(Pixel(big, x, y), mSkinner::SpriteRgb(sheet, x / 8, y / 8))
                    << sheet.name << " at " << x << "," << y;
    }
}

// ButtonSheet at 8x is 56 x 672, over 100 kB of image data: more than one
// stored deflate block, so the block boundaries are exercised as well.
TEST(SpritePictures, PngDecodesToTheSamePixels) {
    for (const auto& sheet : mSkinner::kSpriteSheets) {
        const RgbImage big = EnlargeSheet(sheet, 8);
        const RgbImage back = Decode(EncodePng(big));
        EXPECT_EQ(back.width, big.width) << sheet.name;
        EXPECT_EQ(back.height, big.height) << sheet.name;
        EXPECT_TRUE(back.rgb == big.rgb) << sheet.name;
    }
}

TEST(SpritePictures, TinyImagesEncodeToo) {
    const RgbImage one{1, 1, {0x12, 0x34, 0x56}};
    const RgbImage back = Decode(EncodePng(one));
    ASSERT_EQ(back.rgb.size(), 3u);
    EXPECT_EQ(Pixel(back, 0, 0), 0x123456u);
}

}  // namespace
