/*
 * Turns a sprite sheet into an enlarged RGB image, and an RGB image into the bytes of a PNG file.
 * EncodePng puts a filter byte before each row, wraps the rows in a zlib stream and frames every
 * part as a chunk with its own CRC. Two checksums are involved: Adler-32 over the unpacked rows
 * inside the stream, CRC-32 over each chunk outside it.
 */
#include "skin/SpritePng.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace mSkinner {

RgbImage EnlargeSheet(const SpriteSheetData& sheet, int32_t factor) {
    RgbImage image;
    image.width = sheet.width * factor;
    image.height = sheet.height * factor;
    image.rgb.reserve(static_cast<size_t>(image.width) * image.height * 3);
    for (int32_t y = 0; y < image.height; ++y) {
        for (int32_t x = 0; x < image.width; ++x) {
            // Integer division picks the source pixel: with factor 3, x 0 to 2 read column 0 and x
            // 3 to 5 column 1.
            const uint32_t c = SpriteRgb(sheet, x / factor, y / factor);
            image.rgb.push_back(static_cast<uint8_t>(c >> 16));
            image.rgb.push_back(static_cast<uint8_t>(c >> 8));
            image.rgb.push_back(static_cast<uint8_t>(c));
        }
    }
    return image;
}

namespace {

const std::array<uint32_t, 256>& CrcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // The reflected polynomial, matching the low-bit-first shift to the right in Crc32.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) c = CrcTable()[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

uint32_t Adler32(const std::vector<uint8_t>& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        // Reducing at every byte keeps both sums below 65521, so neither can overflow.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void PutBigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, std::string_view type, const std::vector<uint8_t>& data) {
    PutBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // The CRC covers type and data but not the length, hence the start at typeAt.
    PutBigEndian(out, Crc32(out.data() + typeAt, out.size() - typeAt));
}

// A zlib stream of stored deflate blocks (at most 65,535 bytes each).
std::vector<uint8_t> StoredZlib(const std::vector<uint8_t>& raw) {
    std::vector<uint8_t> z{0x78, 0x01};
    size_t at = 0;
    // The body runs once even for empty input, since a deflate stream needs a final block. 70,000
    // bytes give blocks of 65,535 and 4,465, only the second marked last.
    do {
        const size_t len = std::min<size_t>(raw.size() - at, 65535);
        const bool last = at + len == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(len));
        z.push_back(static_cast<uint8_t>(len >> 8));
        // The length's complement follows it, low byte first: 5 is written 05 00 FA FF.
        z.push_back(static_cast<uint8_t>(~len));
        z.push_back(static_cast<uint8_t>(~len >> 8));
        z.insert(z.end(), raw.begin() + at, raw.begin() + at + len);
        at += len;
    } while (at < raw.size());
    PutBigEndian(z, Adler32(raw));
    return z;
}

}  // namespace

std::vector<uint8_t> EncodePng(const RgbImage& image) {
    std::vector<uint8_t> png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    std::vector<uint8_t> header;
    PutBigEndian(header, static_cast<uint32_t>(image.width));
    PutBigEndian(header, static_cast<uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace
    PutChunk(png, "IHDR", header);

    const size_t stride = static_cast<size_t>(image.width) * 3;
    std::vector<uint8_t> raw;
    raw.reserve((stride + 1) * image.height);
    for (int32_t y = 0; y < image.height; ++y) {
        raw.push_back(0);  // filter type None
        // Relies on rgb holding height * stride bytes; nothing here checks it.
        const auto row = image.rgb.begin() + static_cast<ptrdiff_t>(y * stride);
        raw.insert(raw.end(), row, row + static_cast<ptrdiff_t>(stride));
    }
    PutChunk(png, "IDAT", StoredZlib(raw));
    PutChunk(png, "IEND", {});
    return png;
}

}  // namespace mSkinner
