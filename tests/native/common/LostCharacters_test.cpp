// Which characters the code page loses: natively with our table, under Wine with
// the system's conversion. The count is of characters as the user sees them (a
// surrogate pair is one), and best-fit look-alikes count as lost.

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>

#include "common/AnsiText.h"
#include "common/LostCharacters.h"

namespace {

using namespace std::string_literals;

struct LossCase {
    const char* name;
    std::u16string text;
    size_t count;  // 0: nothing is lost
    std::u16string first = u"";
    size_t firstPosition = 0;
};

class LostCharactersTest : public testing::TestWithParam<LossCase> {};

TEST_P(LostCharactersTest, CountsAndNamesTheFirst) {
    const LossCase& c = GetParam();
    const std::optional<LostCharacters> lost = FindLostCharacters(c.text);
    if (c.count == 0) {
        EXPECT_FALSE(lost.has_value());
        return;
    }
    ASSERT_TRUE(lost.has_value());
    EXPECT_EQ(lost->count, c.count);
    EXPECT_TRUE(lost->first == c.first) << "first lost has " << lost->first.size() << " units";
    EXPECT_EQ(lost->firstPosition, c.firstPosition);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostCharactersTest,
    testing::Values(LossCase{"Empty", u"", 0}, LossCase{"AsciiAndChinese", u"Key 密钥，。\r\n", 0},
                    LossCase{"NulsComeBack", u"a\0b\0"s, 0},
                    // Kana are in GBK; Hangul, the emoji and ñ are not.
                    LossCase{"MixedScripts", u"かな 한국어 😀 ñ", 5, u"한", 4},
                    LossCase{"BestFitYenCounts", u"pass¥word", 1, u"¥", 5},
                    LossCase{"BestFitDigitCounts", u"m²", 1, u"²", 2},
                    LossCase{"EmojiIsOneCharacter", u"a😀b😀", 2, u"😀", 2},
                    LossCase{"LoneHighSurrogate", u"ab\xD83D", 1, u"\xD83D", 3},
                    LossCase{"LoneLowSurrogateBeforeEmoji", u"\xDE00😀", 2, u"\xDE00", 1},
                    LossCase{"PairAfterLoneHigh", u"\xD83D\xD83D\xDE00", 2, u"\xD83D", 1},
                    // Private use of GBK's user-defined areas, and the euro, come back.
                    LossCase{"PrivateUseAndEuroKept", u"\uE4C5\uF8F5€", 0},
                    LossCase{"PositionCountsPairsOnce", u"😀😀x한", 3, u"😀", 1}),
    [](const testing::TestParamInfo<LossCase>& info) { return std::string(info.param.name); });

// Nothing found exactly when the round trip gives the text back, on texts that
// mix what GBK holds with what it does not, surrogates and pairs included.
TEST(LostCharacters, NoneFoundExactlyWhenTheRoundTripGivesTheTextBack) {
    std::mt19937 random(936);
    const char16_t pool[] = {u'a',   u'?',   u'中',  0x00A5, 0xD55C, 0xE4C5,
                             0xF8F5, 0x20AC, 0xD83D, 0xDE00, 0x00F1, 0x0000};
    std::uniform_int_distribution<size_t> pick(0, std::size(pool) - 1);
    std::uniform_int_distribution<size_t> length(1, 6);
    for (int round = 0; round < 2000; ++round) {
        std::u16string text;
        for (size_t n = length(random); n > 0; --n) text.push_back(pool[pick(random)]);
        const bool whole = AnsiToText(TextToAnsi(text)) == text;
        const std::optional<LostCharacters> lost = FindLostCharacters(text);
        ASSERT_EQ(!lost.has_value(), whole) << "round " << round;
        if (lost) {
            ASSERT_GE(lost->count, 1u);
        }
    }
}

}  // namespace
