// What only the iconv side promises: every byte that starts no GBK sequence gives
// one '?' and decoding resumes at the very next byte. (Windows may take a bad
// trail byte together with its lead byte, so this is not checked under Wine.)

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/AnsiText.h"

namespace {

using namespace std::string_literals;

struct InvalidCase {
    const char* name;
    std::vector<uint8_t> ansi;
    std::u16string text;
};

class AnsiToTextInvalidBytes : public testing::TestWithParam<InvalidCase> {};

TEST_P(AnsiToTextInvalidBytes, BecomeQuestionMarksAndLoseNothingAfter) {
    EXPECT_EQ(AnsiToText(GetParam().ansi), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsiToTextInvalidBytes,
    testing::Values(
        InvalidCase{"LeadByteBeforeLineBreak", {'A', 0x81, '\n', 'B'}, u"A?\nB"},
        InvalidCase{"LeadByteBeforeNul", {0x81, 0, 'B'}, u"?\0B"s},
        InvalidCase{"ByteFF", {'A', 0xFF, 'B'}, u"A?B"},
        InvalidCase{"BadBytesAroundChinese", {0xFF, 0xD6, 0xD0, 0xFF}, u"?中?"}),
    [](const testing::TestParamInfo<InvalidCase>& info) { return std::string(info.param.name); });

}  // namespace
