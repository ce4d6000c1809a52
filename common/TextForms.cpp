#include "common/TextForms.h"

#include <array>
#include <cstddef>
#include <optional>
#include <utility>

#include "common/AnsiText.h"

namespace {

// -1 for anything that is not a hex digit. Only the low byte of a code unit is
// looked at: stored ciphertext texts are read by that rule, and a stricter one
// would refuse some of them.
constexpr int HexDigitValue(unsigned low) {
    if (low >= '0' && low <= '9') return static_cast<int>(low - '0');
    if (low >= 'A' && low <= 'F') return static_cast<int>(low - 'A' + 10);
    if (low >= 'a' && low <= 'f') return static_cast<int>(low - 'a' + 10);
    return -1;
}

// Looked up rather than worked out per code unit: ciphertext texts run to
// hundreds of megabytes through zelvora-cli.
constexpr std::array<int8_t, 256> kHexDigitValues = [] {
    std::array<int8_t, 256> values{};
    for (unsigned low = 0; low < 256; ++low) values[low] = static_cast<int8_t>(HexDigitValue(low));
    return values;
}();

// Each byte's two upper-case digits, so a byte is written with one look-up.
constexpr std::array<std::array<char16_t, 2>, 256> kHexPairs = [] {
    constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::array<std::array<char16_t, 2>, 256> pairs{};
    for (unsigned byte = 0; byte < 256; ++byte)
        pairs[byte] = {kDigits[byte >> 4], kDigits[byte & 0x0F]};
    return pairs;
}();

}  // namespace

std::u16string BytesToHex(const std::vector<uint8_t>& bytes, int32_t count, int32_t group) {
    // Callers pass the whole array and a block size; never read past the array,
    // and a group below 1 just means no spaces rather than a division by zero.
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (n > bytes.size()) n = bytes.size();
    if (n == 0) return {};
    const size_t g = group > 0 ? static_cast<size_t>(group) : n;

    std::u16string text(2 * n + 2 * ((n - 1) / g), u' ');
    char16_t* at = text.data();
    // A group at a time, counted, not divided: a division per byte was most of
    // the time this took. The two spaces between groups are already there.
    for (size_t start = 0; start < n; start += g) {
        if (start > 0) at += 2;
        const size_t end = n - start < g ? n : start + g;
        for (size_t i = start; i < end; ++i) {
            const std::array<char16_t, 2>& pair = kHexPairs[bytes[i]];
            *at++ = pair[0];
            *at++ = pair[1];
        }
    }
    return text;
}

int32_t HexToBytes(const std::u16string& text, std::vector<uint8_t>& bytes) {
    // Anything but a digit is skipped wherever it stands, also inside a pair, so
    // line breaks and spaces a mail program or editor put in do not matter.
    bytes.assign(text.size() / 2, 0);
    size_t count = 0;
    int high = -1;
    for (char16_t unit : text) {
        const int digit = kHexDigitValues[unit & 0xFFu];
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes[count++] = static_cast<uint8_t>((high << 4) | digit);
            high = -1;
        }
    }
    // A lone last digit is dropped.
    bytes.resize(count);
    return static_cast<int32_t>(count);
}

std::vector<uint8_t> AnsiKeyBytes(const std::u16string& keyText) {
    // The same code page as every other text, so a key keys identically whether
    // it was typed into the window, read from a key file or handed to the engine
    // as a phrase. Keys that agree in their first KeyBits/8 bytes are one key.
    std::vector<uint8_t> key = TextToAnsi(keyText);
    key.resize(32, 0);
    return key;
}

namespace {

// The key text's digits, when the key rule takes them as the key bytes.
std::optional<std::vector<uint8_t>> HexKeyBytes(const std::u16string& keyText, bool hexMode,
                                                int32_t keyBits) {
    if (!hexMode) return std::nullopt;
    const int32_t keyBytes = keyBits / 8;
    std::vector<uint8_t> hexKey;
    if (keyBytes <= 0 || HexToBytes(keyText, hexKey) != keyBytes) return std::nullopt;
    return hexKey;
}

}  // namespace

bool KeyIsHexDigits(const std::u16string& keyText, bool hexMode, int32_t keyBits) {
    return HexKeyBytes(keyText, hexMode, keyBits).has_value();
}

std::vector<uint8_t> KeyBytesFromText(const std::u16string& keyText, bool hexMode,
                                      int32_t keyBits) {
    if (std::optional<std::vector<uint8_t>> hexKey = HexKeyBytes(keyText, hexMode, keyBits))
        return *std::move(hexKey);
    // A hex key of the wrong length counts as text, like any other key.
    return AnsiKeyBytes(keyText);
}

std::u16string TextBeforeFirstNul(const std::u16string& text) {
    return text.substr(0, text.find(u'\0'));
}

std::u16string DecimalText(uint64_t value) {
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}
