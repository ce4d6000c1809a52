// UTF-8 as key files, terminals and the engine's messages carry it: strict
// where a wrong guess would change a key, replacing where a message must be
// shown whatever it holds.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/Utf8.h"

namespace {

struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::u16string> strict;  // nullopt: refused
    std::u16string replacing;
};

const Case kCases[] = {
    {"Ascii", "abc", u"abc", u"abc"},
    {"ChineseAndEmoji", "\xE5\xAF\x86\xE9\x92\xA5 \xF0\x9F\x98\x80", u"密钥 😀", u"密钥 😀"},
    {"StrayContinuation", "a\x80z", std::nullopt, u"a\uFFFDz"},
    {"CutShort", "\xE5\xAF", std::nullopt, u"\uFFFD\uFFFD"},
    {"Overlong", "\xC0\xAF", std::nullopt, u"\uFFFD\uFFFD"},
    {"SurrogateHalf", "\xED\xA0\x80", std::nullopt, u"\uFFFD\uFFFD\uFFFD"},
    {"Latin1FileName", "r\xE9sum\xE9.txt", std::nullopt, u"r\uFFFDsum\uFFFD.txt"},
};

class Utf8Test : public testing::TestWithParam<Case> {};

TEST_P(Utf8Test, StrictRefusesWhatReplacingMarks) {
    const Case& c = GetParam();
    EXPECT_EQ(Utf8ToText(c.bytes), c.strict);
    EXPECT_EQ(Utf8ToTextReplacing(c.bytes), c.replacing);
    if (c.strict) {
        EXPECT_EQ(TextToUtf8(*c.strict), c.bytes) << "well-formed text goes back unchanged";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Utf8Test, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
