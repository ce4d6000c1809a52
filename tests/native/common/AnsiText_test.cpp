// Text <-> ANSI bytes. These run natively against our code page 936 table and,
// built for Windows, under Wine against the real CP_ACP = 936: the key and data
// bytes of a ciphertext must come out the same on either. Each case is also held
// against the table itself, so under Wine it is checked there too.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AnsiText.h"
#include "common/CodePage936.h"

namespace {

using namespace std::string_literals;
using Bytes = std::vector<uint8_t>;

struct ToAnsiCase {
    const char* name;
    std::u16string text;
    Bytes ansi;
};

class TextToAnsiTest : public testing::TestWithParam<ToAnsiCase> {};

TEST_P(TextToAnsiTest, GivesTheCodePageBytes) {
    EXPECT_EQ(TextToAnsi(GetParam().text), GetParam().ansi);
    EXPECT_EQ(CodePage936::TextToBytes(GetParam().text), GetParam().ansi) << "the table";
}

// One byte per ASCII character, two per GBK character; what GBK lacks becomes '?'
// per UTF-16 code unit, and nothing after it is lost.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextToAnsiTest,
    testing::Values(ToAnsiCase{"Empty", u"", {}},
                    ToAnsiCase{"Ascii", u"Key 1!", {'K', 'e', 'y', ' ', '1', '!'}},
                    ToAnsiCase{"Chinese", u"中文", {0xD6, 0xD0, 0xCE, 0xC4}},
                    ToAnsiCase{"Mixed", u"a中b", {'a', 0xD6, 0xD0, 'b'}},
                    ToAnsiCase{"FullWidthPunctuation", u"，。", {0xA3, 0xAC, 0xA1, 0xA3}},
                    ToAnsiCase{"LineBreak", u"a\r\nb", {'a', '\r', '\n', 'b'}},
                    ToAnsiCase{"EmbeddedNul", u"a\0b\0"s, {'a', 0, 'b', 0}},
                    ToAnsiCase{"HangulNotInGbk", u"a\uD55Cb", {'a', '?', 'b'}},
                    ToAnsiCase{"EmojiIsTwoCodeUnits", u"a\U0001F600b", {'a', '?', '?', 'b'}},
                    ToAnsiCase{"LoneHighSurrogate",
                               u"a\xD83D"
                               u"b",
                               {'a', '?', 'b'}},
                    ToAnsiCase{"LoneLowSurrogate",
                               u"a\xDE00"
                               u"b",
                               {'a', '?', 'b'}},
                    ToAnsiCase{"HighSurrogateAtEnd", u"a\xD83D", {'a', '?'}},
                    ToAnsiCase{"UnmappableThenChinese", u"\uD55C中", {'?', 0xD6, 0xD0}},
                    // Where a plain GBK table would differ from Windows: Windows writes a
                    // look-alike (best fit) where it has one, and the private-use characters
                    // of GBK's user-defined areas as their bytes.
                    ToAnsiCase{"YenBestFitToFullWidthYen",
                               u"pass¥word",
                               {'p', 'a', 's', 's', 0xA3, 0xA4, 'w', 'o', 'r', 'd'}},
                    ToAnsiCase{"SuperscriptTwoBestFitToDigit", u"m²", {'m', '2'}},
                    ToAnsiCase{"PrivateUseE4C5", u"\uE4C5", {0xFE, 0xFE}},
                    ToAnsiCase{"PrivateUseF8F5IsByteFF", u"\uF8F5", {0xFF}},
                    ToAnsiCase{"EuroIsByte80", u"€", {0x80}},
                    ToAnsiCase{"EnyeHasNoLookAlike", u"ñ", {'?'}}),
    [](const testing::TestParamInfo<ToAnsiCase>& info) { return std::string(info.param.name); });

struct ToTextCase {
    const char* name;
    Bytes ansi;
    std::u16string text;
};

class AnsiToTextTest : public testing::TestWithParam<ToTextCase> {};

TEST_P(AnsiToTextTest, GivesTheText) {
    EXPECT_EQ(AnsiToText(GetParam().ansi), GetParam().text);
    EXPECT_EQ(CodePage936::BytesToText(GetParam().ansi), GetParam().text) << "the table";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiToTextTest,
    testing::Values(ToTextCase{"Empty", {}, u""}, ToTextCase{"Ascii", {'K', 'e', 'y'}, u"Key"},
                    ToTextCase{"Chinese", {0xD6, 0xD0, 0xCE, 0xC4}, u"中文"},
                    ToTextCase{"Mixed", {'a', 0xD6, 0xD0, 'b'}, u"a中b"},
                    // Decrypted text ends in the zero bytes that filled its last block: they
                    // must arrive as NUL characters, for the data box to drop them.
                    ToTextCase{"TrailingNuls", {'a', 'b', 0, 0, 0}, u"ab\0\0\0"s},
                    ToTextCase{"NulBetweenChinese", {0xD6, 0xD0, 0, 0xCE, 0xC4}, u"中\0文"s},
                    // A wrong key gives arbitrary bytes; a lead byte cut off at the end is one
                    // of them and must not swallow what came before.
                    ToTextCase{"LeadByteAtEnd", {'A', 0x81}, u"A?"},
                    // A lead byte takes whatever byte follows with it, but a zero byte: a
                    // pair that means nothing is one '?', and the byte after it is gone.
                    ToTextCase{"LeadByteBeforeSpace", {0x81, 0x20}, u"?"},
                    ToTextCase{"LeadByteBeforeLineBreak", {'A', 0x81, '\n', 'B'}, u"A?B"},
                    ToTextCase{"LeadByteBeforeNul", {0x81, 0, 'B'}, u"?\0B"s},
                    ToTextCase{"LeadByteBeforeLeadByte", {0x81, 0x81, 'B'}, u"\u4E96B"},
                    ToTextCase{"LeadByteBeforeFF", {0x81, 0xFF, 'B'}, u"?B"},
                    ToTextCase{"ByteFF", {'A', 0xFF, 'B'}, u"A\uF8F5B"},
                    ToTextCase{"Byte80", {0x80, 'B'}, u"€B"},
                    ToTextCase{"PrivateUseFEFE", {0xFE, 0xFE}, u"\uE4C5"},
                    ToTextCase{"FullWidthYen", {0xA3, 0xA4}, u"￥"},
                    ToTextCase{
                        "BadBytesAroundChinese", {0xFF, 0xD6, 0xD0, 0xFF}, u"\uF8F5中\uF8F5"}),
    [](const testing::TestParamInfo<ToTextCase>& info) { return std::string(info.param.name); });

TEST(AnsiTextRoundTrip, EveryAsciiCodeComesBackAsItself) {
    std::u16string text;
    for (char16_t c = 0; c < 0x80; ++c) text.push_back(c);
    const Bytes ansi = TextToAnsi(text);
    ASSERT_EQ(ansi.size(), text.size());
    for (size_t i = 0; i < ansi.size(); ++i) EXPECT_EQ(ansi[i], text[i]) << "code " << i;
    EXPECT_EQ(AnsiToText(ansi), text);
}

TEST(AnsiTextRoundTrip, MixedTextComesBackWhole) {
    const std::u16string text = u"Zelvora 加密，解密。\r\n第二行\0after NUL 中文"s;
    ASSERT_EQ(text.size(), 32u);
    EXPECT_EQ(AnsiToText(TextToAnsi(text)), text);
}

// Well past any first guess at the output size, in both directions.
TEST(AnsiTextRoundTrip, LongTextKeepsItsLength) {
    std::u16string text;
    size_t expectedBytes = 0;
    for (int i = 0; i < 50000; ++i) {
        const bool ascii = i % 3 == 0;
        text += ascii ? u"x" : u"数";
        expectedBytes += ascii ? 1 : 2;
    }
    const Bytes ansi = TextToAnsi(text);
    EXPECT_EQ(ansi.size(), expectedBytes);
    EXPECT_EQ(AnsiToText(ansi), text);
}

}  // namespace
