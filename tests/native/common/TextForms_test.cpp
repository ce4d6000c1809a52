// The text forms the window and zelvora-cli share. The hexadecimal form of
// ciphertext is the only way encrypted text leaves the program, so what
// BytesToHex writes, HexToBytes must read back, whatever a mail program or editor
// did to the spacing and case on the way. A decrypted text ends before its first
// NUL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TextForms.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

Bytes Sequence(size_t n) {
    Bytes bytes(n);
    for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i);
    return bytes;
}

struct ToHexCase {
    const char* name;
    Bytes bytes;
    int32_t count;
    int32_t group;
    std::u16string hex;
};

class BytesToHexTest : public testing::TestWithParam<ToHexCase> {};

TEST_P(BytesToHexTest, WritesGroupedUpperCasePairs) {
    const ToHexCase& c = GetParam();
    EXPECT_EQ(BytesToHex(c.bytes, c.count, c.group), c.hex);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BytesToHexTest,
    testing::Values(ToHexCase{"OneByte", {0x00}, 1, 16, u"00"},
                    ToHexCase{"HighNibbleFirstUpperCase", {0x0F, 0xA0, 0xFF}, 3, 16, u"0FA0FF"},
                    ToHexCase{"OneWholeGroupHasNoSpace", Sequence(16), 16, 16,
                              u"000102030405060708090A0B0C0D0E0F"},
                    ToHexCase{"SeventeenBytes", Sequence(17), 17, 16,
                              u"000102030405060708090A0B0C0D0E0F  10"},
                    ToHexCase{"TwentyBytes", Sequence(20), 20, 16,
                              u"000102030405060708090A0B0C0D0E0F  10111213"},
                    ToHexCase{"SmallGroups", Sequence(9), 9, 4, u"00010203  04050607  08"},
                    ToHexCase{"GroupOfOne", {0x0F, 0xA0, 0xFF}, 3, 1, u"0F  A0  FF"},
                    ToHexCase{"OnlyTheFirstCountBytes", {0x0F, 0xA0, 0xFF}, 2, 16, u"0FA0"}),
    [](const testing::TestParamInfo<ToHexCase>& info) { return std::string(info.param.name); });

struct FromHexCase {
    const char* name;
    std::u16string text;
    Bytes bytes;
};

class HexToBytesTest : public testing::TestWithParam<FromHexCase> {};

TEST_P(HexToBytesTest, ReadsDigitPairsSkippingAllElse) {
    const FromHexCase& c = GetParam();
    // The output array held something before: it must come back holding the
    // result only, also when that is nothing.
    Bytes bytes = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const int32_t count = HexToBytes(c.text, bytes);
    EXPECT_EQ(bytes, c.bytes);
    EXPECT_EQ(count, static_cast<int32_t>(c.bytes.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HexToBytesTest,
    testing::Values(FromHexCase{"UpperCase", u"0FA0FF", {0x0F, 0xA0, 0xFF}},
                    FromHexCase{"LowerCase", u"0fa0ff", {0x0F, 0xA0, 0xFF}},
                    FromHexCase{"GroupSpaces", u"0F  A0  FF", {0x0F, 0xA0, 0xFF}},
                    FromHexCase{"SpaceInsidePair", u"A B", {0xAB}},
                    FromHexCase{"LineBreakInsidePair", u"a\r\nb", {0xAB}},
                    FromHexCase{"AnySeparators", u"<0f-a0:FF>", {0x0F, 0xA0, 0xFF}},
                    FromHexCase{"OddLastDigitDropped", u"ABC", {0xAB}},
                    FromHexCase{"OneDigit", u"7", {}}, FromHexCase{"Empty", u"", {}},
                    FromHexCase{"NoDigits", u"xyz ghij", {}},
                    FromHexCase{"NulIsSkipped", u"A\0B"s, {0xAB}},
                    // Judged by the low byte only: U+0141 and U+0142 read as "A" and "B",
                    // and 丰 (U+4E30) and 丹 (U+4E39) as "0" and "9"; 中文 has no digit.
                    FromHexCase{"LowByteLatin", u"\u0141\u0142", {0xAB}},
                    FromHexCase{"LowByteChinese", u"丰丹", {0x09}},
                    FromHexCase{"ChineseWithoutDigitLowBytes", u"中文", {}},
                    // Neighbours of the digit ranges are not digits.
                    FromHexCase{"RangeEdges", u"/0 9: @A F G `a f g", {0x09, 0xAF, 0xAF}}),
    [](const testing::TestParamInfo<FromHexCase>& info) { return std::string(info.param.name); });

// Every length, in the program's groups of 16 bytes and in groups of one (two
// spaces after every byte, the most spacing there can be): the length follows
// 2n + 2 * floor((n - 1) / G), and reading gives the bytes back.
TEST(HexTextRoundTrip, EveryLengthComesBack) {
    for (int32_t group : {1, 16}) {
        for (size_t n = 1; n <= 100; ++n) {
            Bytes bytes(n);
            for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + n);
            const std::u16string hex = BytesToHex(bytes, static_cast<int32_t>(n), group);
            EXPECT_EQ(hex.size(), 2 * n + 2 * ((n - 1) / static_cast<size_t>(group)))
                << "n = " << n << ", group = " << group;
            Bytes back;
            EXPECT_EQ(HexToBytes(hex, back), static_cast<int32_t>(n));
            EXPECT_EQ(back, bytes) << "n = " << n << ", group = " << group;
        }
    }
}

// ---- Where a decrypted text ends ----

struct EndCase {
    const char* name;
    std::u16string decrypted;
    std::u16string text;
};

class TextBeforeFirstNulTest : public testing::TestWithParam<EndCase> {};

TEST_P(TextBeforeFirstNulTest, EndsBeforeTheFirstNul) {
    EXPECT_EQ(TextBeforeFirstNul(GetParam().decrypted), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextBeforeFirstNulTest,
    testing::Values(EndCase{"NoNul", u"中文 text", u"中文 text"}, EndCase{"Empty", u"", u""},
                    EndCase{"Padding", u"abc\0\0\0"s, u"abc"},
                    // What follows a NUL inside the text goes with the padding.
                    EndCase{"NulInside", u"ab\0cd\0\0"s, u"ab"},
                    EndCase{"LeadingNul", u"\0abc"s, u""}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
