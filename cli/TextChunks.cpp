#include "cli/TextChunks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>

#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

namespace {

// The stretch of input the table conversions make room for at a time.
constexpr size_t kStretchBytes = 4096;

constexpr uint64_t kHighBits = 0x8080808080808080u;
// Subtracted from a word of bytes below 0x80, sets the high bit of each zero byte.
constexpr uint64_t kLowBits = 0x0101010101010101u;

bool IsUtf8Continuation(uint8_t byte) { return (byte & 0xC0) == 0x80; }

// How many bytes a UTF-8 character starting with lead has; 1 for a byte that
// starts none (Utf8ToText will refuse it where it stands).
size_t Utf8Length(uint8_t lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Where bytes stop being whole characters: before a last character whose
// continuation bytes have not all come. A cut before a byte that is no
// continuation never changes what the strict reading accepts or gives, since
// no character can go on across such a byte.
size_t WholeUtf8Prefix(const std::string& bytes) {
    const size_t n = bytes.size();
    for (size_t back = 1; back <= std::min<size_t>(n, 4); ++back) {
        const uint8_t byte = static_cast<uint8_t>(bytes[n - back]);
        if (IsUtf8Continuation(byte)) continue;
        return Utf8Length(byte) > back ? n - back : n;
    }
    return n;
}

// Each low byte's value as a hex digit, -1 for none: whatever HexToBytes takes
// as digits. It judges a code unit by its low byte, so 256 questions to it give
// the whole rule, kept in one place.
const std::array<int8_t, 256>& HexDigitValues() {
    static const std::array<int8_t, 256> values = [] {
        std::array<int8_t, 256> table{};
        std::vector<uint8_t> pair;
        for (unsigned low = 0; low < 256; ++low) {
            const std::u16string digits = {u'0', static_cast<char16_t>(low)};
            table[low] = HexToBytes(digits, pair) == 1 ? static_cast<int8_t>(pair[0]) : -1;
        }
        return table;
    }();
    return values;
}

// Each pair of low bytes' value as two hex digits (first digit high), -1
// where either is none: a group of digits then costs one look-up per byte.
const std::vector<int16_t>& HexPairValues() {
    static const std::vector<int16_t> values = [] {
        const std::array<int8_t, 256>& digit = HexDigitValues();
        std::vector<int16_t> table(0x10000);
        for (size_t pair = 0; pair < table.size(); ++pair) {
            const int first = digit[pair >> 8];
            const int second = digit[pair & 0xFF];
            table[pair] = static_cast<int16_t>(first < 0 || second < 0 ? -1 : first << 4 | second);
        }
        return table;
    }();
    return values;
}

// Lead bytes of the code page, asked of the conversion itself (a lead byte and
// 'A' read as one character), so that this follows the system's code page on
// Windows and our table elsewhere.
const std::array<bool, 256>& LeadBytes() {
    static const std::array<bool, 256> leads = [] {
        std::array<bool, 256> table{};
        for (unsigned b = 0; b < 256; ++b)
            table[b] = AnsiToText({static_cast<uint8_t>(b), 'A'}).size() == 1;
        return table;
    }();
    return leads;
}

bool IsLeadByte(uint8_t byte) { return LeadBytes()[byte]; }

}  // namespace

std::optional<std::u16string> Utf8Chunks::Next(std::string& bytes) {
    std::u16string text;
    if (!Next(bytes, text)) return std::nullopt;
    return text;
}

bool Utf8Chunks::Next(std::string& bytes, std::u16string& text) {
    Join(bytes);
    return Utf8ToText(bytes, text);
}

void Utf8Chunks::Join(std::string& bytes) {
    if (!kept_.empty()) bytes.insert(0, kept_);
    const size_t whole = WholeUtf8Prefix(bytes);
    kept_.assign(bytes, whole);
    bytes.resize(whole);
}

bool Utf8Chunks::AllAscii(const std::string& bytes) const {
    if (!kept_.empty()) return false;
    size_t i = 0;
    uint64_t high = 0;
    for (; bytes.size() - i >= 8; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        high |= word;
    }
    for (; i < bytes.size(); ++i) high |= static_cast<uint8_t>(bytes[i]);
    return (high & kHighBits) == 0;
}

std::optional<std::u16string> Utf8Chunks::End() {
    std::string rest;
    rest.swap(kept_);
    return Utf8ToText(rest);
}

namespace {

// The 16 bytes of the 32 digits at units into out; false, out then
// unspecified, when they are not all digits.
template <typename Unit>
bool ReadGroup(const Unit* units, const int16_t* pairValue, uint8_t* out) {
    // Into a local block first: a store into out could be into units as far
    // as the compiler knows, and would hold up every later load.
    uint8_t group[16];
    int all = 0;
#pragma GCC unroll 16
    for (size_t k = 0; k < 16; ++k) {
        const int byte = pairValue[static_cast<size_t>(static_cast<uint8_t>(units[2 * k])) << 8 |
                                   static_cast<uint8_t>(units[2 * k + 1])];
        all |= byte;
        group[k] = static_cast<uint8_t>(byte);
    }
    std::memcpy(out, group, 16);
    return all >= 0;
}

#if defined(__SSE2__)
// The same for ASCII digits, sixteen at a time with SSE2 (which every x86-64
// processor has): digits 0-9, A-F and a-f. Used only where it agrees with
// HexToBytes' rule on every ASCII byte (Sse2ReadsAsTable).
inline bool ReadGroupSse2(const char* units, uint8_t* out) {
    const auto values = [](__m128i text, __m128i& valid) {
        const __m128i digit = _mm_and_si128(_mm_cmpgt_epi8(text, _mm_set1_epi8('0' - 1)),
                                            _mm_cmplt_epi8(text, _mm_set1_epi8('9' + 1)));
        const __m128i lower = _mm_or_si128(text, _mm_set1_epi8(0x20));
        const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                             _mm_cmplt_epi8(lower, _mm_set1_epi8('f' + 1)));
        valid = _mm_or_si128(digit, letter);
        return _mm_or_si128(_mm_and_si128(digit, _mm_sub_epi8(text, _mm_set1_epi8('0'))),
                            _mm_and_si128(letter, _mm_sub_epi8(lower, _mm_set1_epi8('a' - 10))));
    };
    __m128i validFirst;
    __m128i validSecond;
    const __m128i first =
        values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units)), validFirst);
    const __m128i second =
        values(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + 16)), validSecond);
    if ((_mm_movemask_epi8(validFirst) & _mm_movemask_epi8(validSecond)) != 0xFFFF) return false;
    // Each 16-bit lane holds a pair: the first digit in its low byte.
    const auto pairs = [](__m128i digits) {
        return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(digits, _mm_set1_epi16(0x0F)), 4),
                            _mm_srli_epi16(digits, 8));
    };
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_packus_epi16(pairs(first), pairs(second)));
    return true;
}

// Whether ReadGroupSse2 reads each ASCII byte, as either digit of a pair, as
// the table from HexToBytes does.
bool Sse2ReadsAsTable() {
    static const bool agrees = [] {
        const std::array<int8_t, 256>& value = HexDigitValues();
        for (int byte = 0; byte < 0x80; ++byte) {
            for (int at = 0; at < 2; ++at) {
                char text[32];
                std::memset(text, '0', sizeof text);
                text[at] = static_cast<char>(byte);
                uint8_t group[16];
                const bool read = ReadGroupSse2(text, group);
                if (read != (value[byte] >= 0)) return false;
                if (read && group[0] != (at == 0 ? value[byte] << 4 : value[byte])) return false;
            }
        }
        return true;
    }();
    return agrees;
}
#endif

}  // namespace

template <typename Unit>
void HexChunks::Read(const Unit* units, size_t size, std::vector<uint8_t>& bytes) {
    const std::array<int8_t, 256>& value = HexDigitValues();
    const int16_t* const pairValue = HexPairValues().data();
    // Sized for the most the text can give and cut to what it gave: a
    // push_back per byte was a good part of the time decryption took.
    size_t count = bytes.size();
    bytes.resize(count + (size + 1) / 2);
    // Plain pointers: a store through uint8_t could be to anything, and would
    // make the compiler read the vector's place anew at every byte.
    uint8_t* const out = bytes.data();
    int high = high_;
    size_t i = 0;
#if defined(__SSE2__)
    const bool sse2 = std::is_same_v<Unit, char> && Sse2ReadsAsTable();
#endif
    const auto readGroup = [&](const Unit* group, uint8_t* bytesOfGroup) {
#if defined(__SSE2__)
        if constexpr (std::is_same_v<Unit, char>) {
            if (sse2) return ReadGroupSse2(group, bytesOfGroup);
        }
#endif
        return ReadGroup(group, pairValue, bytesOfGroup);
    };
    while (i < size) {
        // Most of a ciphertext is groups of 32 digits: such a group in one go.
        if (high < 0 && size - i >= 32 && value[static_cast<uint8_t>(units[i])] >= 0) {
            if (readGroup(units + i, out + count)) {
                count += 16;
                i += 32;
                continue;
            }
        }
        // Else pairs side by side in one step.
        if (high < 0 && size - i >= 2) {
            const int first = value[static_cast<uint8_t>(units[i])];
            const int second = value[static_cast<uint8_t>(units[i + 1])];
            if ((first | second) >= 0) {
                out[count++] = static_cast<uint8_t>((first << 4) | second);
                i += 2;
                continue;
            }
        }
        const int digit = value[static_cast<uint8_t>(units[i++])];
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            out[count++] = static_cast<uint8_t>((high << 4) | digit);
            high = -1;
        }
    }
    high_ = high;
    bytes.resize(count);
}

void HexChunks::Next(const std::u16string& text, std::vector<uint8_t>& bytes) {
    Read(text.data(), text.size(), bytes);
}

void HexChunks::Next(std::string_view ascii, std::vector<uint8_t>& bytes) {
    Read(ascii.data(), ascii.size(), bytes);
}

void AnsiChunks::Next(std::vector<uint8_t>& bytes, std::string& utf8) {
    if (ended_) return;
    bytes.insert(bytes.begin(), kept_.begin(), kept_.end());
    kept_.clear();
    // A byte that is no lead byte ends a character (single, trail or NUL), so
    // the lead bytes after the last such byte pair up from the first: an odd
    // one out at the end waits for its trail byte. A lead byte before a NUL is
    // read alone, but then the NUL is last and nothing waits.
    size_t leads = 0;
    while (leads < bytes.size() && IsLeadByte(bytes[bytes.size() - 1 - leads])) ++leads;
    if (leads % 2 != 0) {
        kept_.push_back(bytes.back());
        bytes.pop_back();
    }
    if (!ByTable(bytes, utf8)) UpToNul(AnsiToText(bytes), utf8);
}

void AnsiChunks::End(std::string& utf8) {
    if (ended_ || kept_.empty()) return;
    std::vector<uint8_t> rest;
    rest.swap(kept_);
    UpToNul(AnsiToText(rest), utf8);
}

void AnsiChunks::UpToNul(const std::u16string& text, std::string& utf8) {
    const size_t nul = text.find(u'\0');
    if (nul == std::u16string::npos) return AppendUtf8(text, utf8);
    ended_ = true;
    kept_.clear();
    AppendUtf8(TextBeforeFirstNul(text), utf8);
}

bool AnsiChunks::ByTable(const std::vector<uint8_t>& bytes, std::string& utf8) {
    // An entry is the character's UTF-8 bytes, first in the low byte, and
    // their count in the top byte, so that a character is written without a
    // branch on its length. A pair or byte whose character is a NUL or a surrogate, or
    // more or less than one character, is left to the whole conversion.
    constexpr uint32_t kUnknown = 0;
    constexpr uint32_t kNul = 0xFFFFFFFE;
    constexpr uint32_t kNotAlone = 0xFFFFFFFF;
    const auto ask = [](const std::vector<uint8_t>& sequence) {
        const std::u16string text = AnsiToText(sequence);
        if (text.size() != 1 || text[0] == u'\0' || (text[0] >= 0xD800 && text[0] <= 0xDFFF))
            return kNotAlone;
        std::string character;
        AppendUtf8(text, character);
        uint32_t entry = static_cast<uint32_t>(character.size()) << 24;
        for (size_t k = 0; k < character.size(); ++k)
            entry |= static_cast<uint32_t>(static_cast<uint8_t>(character[k])) << (8 * k);
        return entry;
    };
    if (utf8Of_.empty()) {
        utf8Of_.assign(0x10000 + 0x100, kUnknown);
        utf8Of_[0x10000] = kNul;  // the zero byte, where the text ends
        asciiAsIs_ = true;
        for (uint8_t byte = 1; byte < 0x80; ++byte)
            asciiAsIs_ &= !IsLeadByte(byte) && ask({byte}) == (1u << 24 | byte);
    }
    uint32_t* const table = utf8Of_.data();  // the pairs, then the single bytes
    const size_t start = utf8.size();
    char* out = utf8.data();
    size_t count = start;
    const uint8_t* const in = bytes.data();
    const size_t size = bytes.size();
    const std::array<bool, 256>& leads = LeadBytes();
    size_t roomUntil = 0;
    for (size_t i = 0; i < size;) {
        // Room for a stretch at a time, at most three UTF-8 bytes per byte read
        // and eight over for the last store; cut to what was written at the
        // end. Sized for a whole chunk at once, the string was filled with
        // three times its bytes of zeros first.
        if (i >= roomUntil) {
            roomUntil = std::min(size, i + kStretchBytes);
            const size_t room = count + 3 * (roomUntil - i) + 8;
            if (utf8.size() < room) {
                utf8.resize(room);
                out = utf8.data();
            }
        }
        // Eight ASCII bytes, none of them zero, are their own UTF-8 when the
        // code page reads ASCII as ASCII (GBK does).
        if (asciiAsIs_ && size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, in + i, 8);
            if (((word | (word - kLowBits)) & kHighBits) == 0) {
                std::memcpy(out + count, &word, 8);
                count += 8;
                i += 8;
                continue;
            }
        }
        // A lead byte takes the next with it; one that is last, or before a
        // zero byte, stands alone, which the pair (lead, 0) leaves to the whole
        // conversion. (A branch here lets the processor run ahead; worked out
        // without one, each step waited for the last.)
        const uint8_t byte = in[i];
        size_t index;
        if (!leads[byte]) {
            index = 0x10000 + byte;
            i += 1;
        } else {
            index = static_cast<size_t>(byte) << 8 | (i + 1 < size ? in[i + 1] : 0);
            i += 2;
        }
        uint32_t entry = table[index];
        if ((entry >> 24) - 1 >= 3) {  // not a character of one to three UTF-8 bytes
            if (entry == kUnknown)
                entry = table[index] =
                    index < 0x10000 ? ask({byte, static_cast<uint8_t>(index)}) : ask({byte});
            if (entry == kNul) {
                ended_ = true;
                kept_.clear();
                break;
            }
            if (entry == kNotAlone) {
                utf8.resize(start);
                return false;
            }
        }
        out[count] = static_cast<char>(entry);
        out[count + 1] = static_cast<char>(entry >> 8);
        out[count + 2] = static_cast<char>(entry >> 16);
        count += entry >> 24;
    }
    utf8.resize(count);
    return true;
}

namespace {

// The entries of AnsiOfChunks' table: never codes, which are below 0x20000.
constexpr uint32_t kUnknownUnit = 0xFFFFFFFF;
constexpr uint32_t kNotAlone = 0xFFFFFFFE;  // a surrogate, or more than two bytes
constexpr uint32_t kLostUnit = 0x10000;

}  // namespace

uint32_t AnsiOfChunks::Ask(char16_t unit) {
    if (unit >= 0xD800 && unit <= 0xDFFF) return kNotAlone;
    const std::u16string alone(1, unit);
    const std::vector<uint8_t> bytes = TextToAnsi(alone);
    uint32_t code;
    if (bytes.size() == 1)
        code = bytes[0];
    else if (bytes.size() == 2 && bytes[0] != 0)
        code = static_cast<uint32_t>(bytes[0] << 8 | bytes[1]);
    else
        return kNotAlone;
    return AnsiToText(bytes) == alone ? code : code | kLostUnit;
}

void AnsiOfChunks::Append(const std::u16string& text, std::vector<uint8_t>& bytes) {
    if (codes_.empty()) codes_.assign(0x10000, kUnknownUnit);
    const size_t start = bytes.size();
    // Never more than two bytes per unit: sized once, cut to what was written.
    bytes.resize(start + 2 * text.size());
    // Plain pointers, so that a store of a byte does not make the compiler read
    // the vectors' places anew.
    uint8_t* const out = bytes.data();
    uint32_t* const codes = codes_.data();
    size_t count = start;
    for (const char16_t unit : text) {
        uint32_t code = codes[unit];
        if (code == kUnknownUnit) code = codes[unit] = Ask(unit);
        if (code == kNotAlone) {
            const std::vector<uint8_t> whole = TextToAnsi(text);
            bytes.resize(start);
            bytes.insert(bytes.end(), whole.begin(), whole.end());
            return;
        }
        if (code & 0xFF00) out[count++] = static_cast<uint8_t>(code >> 8);
        out[count++] = static_cast<uint8_t>(code);
    }
    bytes.resize(count);
}

bool AnsiOfChunks::AppendUtf8(const std::string& utf8, std::vector<uint8_t>& bytes,
                              size_t& characters, bool& anyLost) {
    if (codes_.empty()) {
        codes_.assign(0x10000, kUnknownUnit);
        asciiAsIs_ = true;
        for (char16_t unit = 0; unit < 0x80; ++unit)
            asciiAsIs_ &= (codes_[unit] = Ask(unit)) == unit;
    }
    const size_t start = bytes.size();
    uint8_t* out = bytes.data();
    uint32_t* const codes = codes_.data();
    const uint8_t* const in = reinterpret_cast<const uint8_t*>(utf8.data());
    const size_t size = utf8.size();
    size_t count = start;
    size_t units = 0;
    uint32_t seen = 0;
    const auto isContinuation = [](uint8_t byte) { return (byte & 0xC0) == 0x80; };
    size_t roomUntil = 0;
    for (size_t i = 0; i < size; ++units) {
        // Room for a stretch at a time (at most two bytes per UTF-8 byte, and
        // eight over for the last store), as in AnsiChunks::ByTable.
        if (i >= roomUntil) {
            roomUntil = std::min(size, i + kStretchBytes);
            const size_t room = count + 2 * (roomUntil - i) + 8;
            if (bytes.size() < room) {
                bytes.resize(room);
                out = bytes.data();
            }
        }
        // Eight ASCII characters are their own code page bytes when the code
        // page keeps ASCII as it is (GBK does).
        if (asciiAsIs_ && size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, in + i, 8);
            if ((word & kHighBits) == 0) {
                std::memcpy(out + count, &word, 8);
                count += 8;
                i += 8;
                units += 7;
                continue;
            }
        }
        const uint8_t lead = in[i];
        char16_t unit;
        if (lead < 0x80) {
            unit = lead;
            i += 1;
        } else if (lead >= 0xC2 && lead <= 0xDF && size - i >= 2 && isContinuation(in[i + 1])) {
            unit = static_cast<char16_t>((lead & 0x1F) << 6 | (in[i + 1] & 0x3F));
            i += 2;
        } else if ((lead & 0xF0) == 0xE0 && size - i >= 3 && isContinuation(in[i + 1]) &&
                   isContinuation(in[i + 2])) {
            unit = static_cast<char16_t>((lead & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 |
                                         (in[i + 2] & 0x3F));
            // Overlong, or a surrogate half: for the strict reading to refuse.
            if (unit < 0x800 || (unit >= 0xD800 && unit <= 0xDFFF)) unit = 0xD800;
            i += 3;
        } else {
            unit = 0xD800;  // four bytes, or no UTF-8: for the strict reading
        }
        uint32_t code = codes[unit];
        if (code == kUnknownUnit) code = codes[unit] = Ask(unit);
        if (code == kNotAlone) {
            bytes.resize(start);
            return false;
        }
        seen |= code;
        if (code & 0xFF00) out[count++] = static_cast<uint8_t>(code >> 8);
        out[count++] = static_cast<uint8_t>(code);
    }
    bytes.resize(count);
    characters = units;
    anyLost = (seen & kLostUnit) != 0;
    return true;
}

void LostInChunks::Next(const std::u16string& text) {
    enum : int8_t { kUnknown, kKept, kLost };
    if (unitFate_.empty()) unitFate_.assign(0x10000, kUnknown);
    bool anyLost = false;
    size_t lowSurrogates = 0;
    for (const char16_t unit : text) {
        // From well-formed text every low surrogate follows a high one.
        lowSurrogates += static_cast<char16_t>(unit - 0xDC00) < 0x400;
        const int8_t fate = unitFate_[unit];
        if (fate == kKept) continue;
        if (fate == kUnknown) {
            const std::u16string alone(1, unit);
            unitFate_[unit] = AnsiToText(TextToAnsi(alone)) == alone ? kKept : kLost;
        }
        anyLost |= unitFate_[unit] == kLost;
    }
    if (anyLost) {
        if (const std::optional<LostCharacters> found = FindLostCharacters(text)) {
            if (lost_.count == 0) {
                lost_ = *found;
                lost_.firstPosition += characters_;
            } else {
                lost_.count += found->count;
            }
        }
    }
    characters_ += text.size() - lowSurrogates;
}
