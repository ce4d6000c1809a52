#include "common/Utf8.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080u;

// Where the run of ASCII bytes from at ends: most text is mostly ASCII (and
// hexadecimal ciphertext is all of it), and such bytes are their own code
// units, so they are looked at eight at a time and copied without decoding.
size_t AsciiRunEnd(const char* bytes, size_t at, size_t size) {
    while (size - at >= 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        if (word & kHighBits) break;
        at += 8;
    }
    while (at < size && static_cast<uint8_t>(bytes[at]) < 0x80) ++at;
    return at;
}

// Reads UTF-8 into text. A byte that does not start a well-formed character
// ends the reading (strict) or becomes U+FFFD and the reading goes on.
std::optional<std::u16string> ReadUtf8(const std::string& bytes, bool strict) {
    // Never more code units than bytes; written in place, since a push_back
    // per unit was most of the time a large text took.
    std::u16string text(bytes.size(), u'\0');
    size_t units = 0;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t asciiEnd = AsciiRunEnd(bytes.data(), i, bytes.size());
        for (; i < asciiEnd; ++i) text[units++] = static_cast<uint8_t>(bytes[i]);
        if (i == bytes.size()) break;
        const uint8_t lead = static_cast<uint8_t>(bytes[i]);
        size_t extra = 0;
        char32_t c = 0;
        char32_t least = 0;
        bool wellFormed = true;
        if (lead < 0x80) {
            c = lead;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1, c = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2, c = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3, c = lead & 0x07, least = 0x10000;
        } else {
            wellFormed = false;
        }
        if (wellFormed && bytes.size() - i - 1 < extra) wellFormed = false;
        for (size_t k = 1; wellFormed && k <= extra; ++k) {
            const uint8_t next = static_cast<uint8_t>(bytes[i + k]);
            wellFormed = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogate halves and values past U+10FFFF are not text.
        if (wellFormed && (c < least || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF))
            wellFormed = false;
        if (!wellFormed) {
            if (strict) return std::nullopt;
            text[units++] = u'\uFFFD';
            ++i;
            continue;
        }
        if (c >= 0x10000) {
            c -= 0x10000;
            text[units++] = static_cast<char16_t>(0xD800 + (c >> 10));
            text[units++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            text[units++] = static_cast<char16_t>(c);
        }
        i += extra + 1;
    }
    text.resize(units);
    return text;
}

}  // namespace

std::optional<std::u16string> Utf8ToText(const std::string& bytes) { return ReadUtf8(bytes, true); }

std::u16string Utf8ToTextReplacing(const std::string& bytes) { return *ReadUtf8(bytes, false); }

std::string TextToUtf8(const std::u16string& text) {
    // At most three bytes per code unit (a pair, two units, takes four).
    std::string bytes(3 * text.size(), '\0');
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x80) {
            bytes[count++] = static_cast<char>(text[i]);
            continue;
        }
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone half cannot be written as UTF-8
        }
        if (c < 0x80) {
            bytes[count++] = static_cast<char>(c);
        } else if (c < 0x800) {
            bytes[count++] = static_cast<char>(0xC0 | (c >> 6));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            bytes[count++] = static_cast<char>(0xE0 | (c >> 12));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            bytes[count++] = static_cast<char>(0xF0 | (c >> 18));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            bytes[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bytes.resize(count);
    return bytes;
}
