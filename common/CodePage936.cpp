#include "common/CodePage936.h"

// The generated data holds only the reading of every byte sequence and the
// best-fit list; the writing is the reading turned round, made once on first use.

#include <array>
#include <cstddef>

#include "common/CodePage936Data.h"

namespace CodePage936 {

namespace {

// A code below 0x100 is one byte; 0xFFFF is never a code (FF is no lead byte)
// and marks a unit not yet given a code while the table is built.
constexpr uint16_t kNoCode = 0xFFFF;

bool IsLead(uint8_t byte) { return byte >= kFirstLead && byte <= kLastLead; }

std::array<uint16_t, 0x10000> MakeCodes() {
    std::array<uint16_t, 0x10000> codes;
    codes.fill(kNoCode);
    // A character that some byte sequence gives is written as the first such
    // sequence, single bytes before pairs. Only the first counts, which also
    // keeps the meaningless pairs (read as '?') from standing for '?'.
    for (unsigned byte = 0; byte < 0x100; ++byte) {
        uint16_t& code = codes[kSingleByte[byte]];
        if (!IsLead(static_cast<uint8_t>(byte)) && code == kNoCode)
            code = static_cast<uint16_t>(byte);
    }
    for (size_t row = 0; row < kLeadRows.size(); ++row) {
        const std::u16string_view units = kLeadRows[row];
        for (size_t i = 0; i < units.size(); ++i) {
            uint16_t& code = codes[units[i]];
            if (code == kNoCode)
                code = static_cast<uint16_t>(((kFirstLead + row) << 8) | (kFirstSecond + i));
        }
    }
    for (const BestFit& fit : kBestFit) codes[fit.unit] = fit.code;
    for (uint16_t& code : codes) {
        if (code == kNoCode) code = kDefaultByte;
    }
    return codes;
}

const std::array<uint16_t, 0x10000>& Codes() {
    static const std::array<uint16_t, 0x10000> codes = MakeCodes();
    return codes;
}

}  // namespace

std::vector<uint8_t> TextToBytes(const std::u16string& text) {
    const std::array<uint16_t, 0x10000>& codes = Codes();
    // Written in place: a push_back per byte was most of the time a large
    // text took.
    std::vector<uint8_t> bytes(text.size() * 2);
    size_t count = 0;
    for (char16_t unit : text) {
        const uint16_t code = codes[unit];
        if (code > 0xFF) bytes[count++] = static_cast<uint8_t>(code >> 8);
        bytes[count++] = static_cast<uint8_t>(code & 0xFF);
    }
    bytes.resize(count);
    return bytes;
}

std::u16string BytesToText(const std::vector<uint8_t>& bytes) {
    std::u16string text(bytes.size(), u'\0');
    size_t units = 0;
    // The lead bytes' range in locals: read from the generated data at every
    // byte, it was a good part of the time a large text took.
    const uint8_t firstLead = kFirstLead;
    const uint8_t lastLead = kLastLead;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t byte = bytes[i];
        if (byte < firstLead || byte > lastLead) {
            text[units++] = kSingleByte[byte];
            continue;
        }
        // Windows never takes a zero byte as the second byte of a pair: the
        // lead byte is read alone and the zero stays a NUL.
        if (i + 1 < bytes.size() && bytes[i + 1] != 0) {
            const uint8_t second = bytes[++i];
            text[units++] = (second >= kFirstSecond && second <= kLastSecond
                                 ? kLeadRows[byte - kFirstLead][second - kFirstSecond]
                                 : kDefaultUnit);
        } else {
            text[units++] = kSingleByte[byte];
        }
    }
    text.resize(units);
    return text;
}

}  // namespace CodePage936
