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
// ends the reading (strict: false) or becomes U+FFFD and the reading goes on.
bool ReadUtf8(const std::string& bytes, bool strict, std::u16string& text) {
    // Never more code units than bytes; written in place, since a push_back
    // per unit was most of the time a large text took.
    text.resize(bytes.size());
    size_t units = 0;
    size_t i = 0;
    const char* in = bytes.data();
    const size_t size = bytes.size();
    while (i < size) {
        const size_t asciiEnd = AsciiRunEnd(in, i, size);
        for (; i < asciiEnd; ++i) text[units++] = static_cast<uint8_t>(in[i]);
        if (i == size) break;
        const uint8_t lead = static_cast<uint8_t>(in[i]);
        // Three bytes, the Chinese characters, taken straight when well-formed;
        // anything else about them is left to the whole rule below.
        if ((lead & 0xF0) == 0xE0 && size - i >= 3) {
            const uint8_t second = static_cast<uint8_t>(in[i + 1]);
            const uint8_t third = static_cast<uint8_t>(in[i + 2]);
            const char32_t c = (lead & 0x0Fu) << 12 | (second & 0x3Fu) << 6 | (third & 0x3Fu);
            if ((second & 0xC0) == 0x80 && (third & 0xC0) == 0x80 && c >= 0x800 &&
                (c < 0xD800 || c > 0xDFFF)) {
                text[units++] = static_cast<char16_t>(c);
                i += 3;
                continue;
            }
        }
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
            if (strict) return false;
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
    return true;
}

}  // namespace

std::optional<std::u16string> Utf8ToText(const std::string& bytes) {
    std::u16string text;
    if (!ReadUtf8(bytes, true, text)) return std::nullopt;
    return text;
}

bool Utf8ToText(const std::string& bytes, std::u16string& text) {
    return ReadUtf8(bytes, true, text);
}

std::u16string Utf8ToTextReplacing(const std::string& bytes) {
    std::u16string text;
    ReadUtf8(bytes, false, text);
    return text;
}

std::string TextToUtf8(const std::u16string& text) {
    std::string bytes;
    AppendUtf8(text, bytes);
    return bytes;
}

void AppendUtf8(const std::u16string& text, std::string& bytes) {
    // At most three bytes per code unit (a pair, two units, takes four).
    size_t count = bytes.size();
    bytes.resize(count + 3 * text.size());
    // Through plain pointers: a store through the string's own char would
    // otherwise make the compiler read both strings' places anew at every unit.
    char* const out = bytes.data();
    const char16_t* const units = text.data();
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
        if (units[i] < 0x80) {
            out[count++] = static_cast<char>(units[i]);
            continue;
        }
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && units[i + 1] >= 0xDC00 &&
            units[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // a lone half cannot be written as UTF-8
        }
        if (c < 0x80) {
            out[count++] = static_cast<char>(c);
        } else if (c < 0x800) {
            out[count++] = static_cast<char>(0xC0 | (c >> 6));
            out[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out[count++] = static_cast<char>(0xE0 | (c >> 12));
            out[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[count++] = static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out[count++] = static_cast<char>(0xF0 | (c >> 18));
            out[count++] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out[count++] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out[count++] = static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    bytes.resize(count);
}
