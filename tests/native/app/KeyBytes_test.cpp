// The key rule: 32 ANSI bytes of the key text, or in hex mode the key text's
// digits when they make exactly KeyBits/8 bytes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "native/app/RecordingWindow.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Fills a shorter key with zeros up to 32 bytes: 'a', 'b', 'c' becomes those three bytes and 29
// zeros. Longer input would be cut to 32.
Bytes ZeroFilled(Bytes bytes) {
    bytes.resize(32, 0);
    return bytes;
}

// Takes one byte per char with no code page conversion, so Chinese characters in the cases are
// spelled out as byte values instead.
Bytes AsciiBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The bytes 0, 1, ... n-1, which is what kHex32 and its continuations spell as digit pairs.
Bytes Sequence(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

const std::u16string kHex32 = u"000102030405060708090a0b0c0d0e0f";

struct KeyCase {
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* name;
    std::u16string keyText;
    bool hexMode;
    int32_t keyBits;
    // Its length shows which reading applied: 32 bytes for text at any key size, keyBits / 8 for
    // digits.
    Bytes key;
};

class GetKeyBytesTest : public testing::TestWithParam<KeyCase> {};

TEST_P(GetKeyBytesTest, FollowsTheKeyRule) {
    const KeyCase& c = GetParam();
    RecordingWindow window;
    window.keyText = c.keyText;
    window.hexMode = c.hexMode;
    window.keyBits = c.keyBits;
    ZelvoraCommands commands(window);

    // Vector equality compares lengths too, so missing zero fill fails as well as wrong bytes.
    EXPECT_EQ(commands.GetKeyBytes(), c.key);
    // Making the key shows nothing.
    EXPECT_TRUE(window.events.empty());
}

// At 128 bits, 33 digits still make 16 bytes because the odd last digit is dropped; 31 make 15 and
// 34 make 17, so both are read as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, GetKeyBytesTest,
    testing::Values(
        KeyCase{"ShortText", u"abc", false, 128, ZeroFilled({'a', 'b', 'c'})},
        KeyCase{"TwoChineseCharacters", u"中文", false, 128, ZeroFilled({0xD6, 0xD0, 0xCE, 0xC4})},
        KeyCase{"LongTextIsCut", u"0123456789abcdefghijklmnopqrstuvwxyz", false, 128,
                AsciiBytes("0123456789abcdefghijklmnopqrstuv")},
        KeyCase{"CutInsideAChineseCharacter", u"0123456789abcdefghijklmnopqrstu中", false, 128,
                [] {
                    // These 31 bytes leave room for only the first of the character's two bytes,
                    // D6 D0.
                    Bytes b = AsciiBytes("0123456789abcdefghijklmnopqrstu");
                    b.push_back(0xD6);
                    return b;
                }()},
        KeyCase{"HexDigitsAreTextWhenHexModeIsOff", kHex32, false, 128,
                AsciiBytes("000102030405060708090a0b0c0d0e0f")},
        KeyCase{"Hex32Digits", kHex32, true, 128, Sequence(16)},
        KeyCase{"Hex33DigitsLastDropped", kHex32 + u"F", true, 128, Sequence(16)},
        KeyCase{"HexWithSeparators", u"00 01 02 03\r\n04 05 06 07 08 09 0A 0B 0C 0D 0E 0F", true,
                128, Sequence(16)},
        KeyCase{"Hex31DigitsIsText", kHex32.substr(0, 31), true, 128,
                ZeroFilled(AsciiBytes("000102030405060708090a0b0c0d0e0"))},
        KeyCase{"Hex34DigitsIsText", kHex32 + u"10", true, 128,
                AsciiBytes("000102030405060708090a0b0c0d0e0f")},
        KeyCase{"HexTextWithoutDigits", u"zz", true, 128, ZeroFilled({'z', 'z'})},
        KeyCase{"Hex48DigitsAt192Bits", kHex32 + u"1011121314151617", true, 192, Sequence(24)},
        KeyCase{"Hex64DigitsAt256Bits", kHex32 + u"101112131415161718191a1b1c1d1e1f", true, 256,
                Sequence(32)},
        KeyCase{"Hex32DigitsAt256BitsIsText", kHex32, true, 256,
                AsciiBytes("000102030405060708090a0b0c0d0e0f")}),
    [](const testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

}  // namespace
