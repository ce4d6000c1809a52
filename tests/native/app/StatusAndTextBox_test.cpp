// The status caption and the guarded write into the data box, checked as the
// sequence of what happens to the window.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/StatusAndTextBox.h"
#include "app/WindowTexts.h"
#include "native/app/RecordingWindow.h"

namespace {

using namespace std::string_literals;
using Events = std::vector<WindowEvent>;

TEST(Status, SetsTheCaption) {
    RecordingWindow window;
    Status(window, u"Encrypting Data");
    Status(window, u"Converting Text");
    Status(window, u"");
    const Events expected = {
        StatusEvent(kEncryptingDataStatus),
        StatusEvent(kConvertingTextStatus),
        CaptionEvent(kAppTitle),
    };
    EXPECT_EQ(window.events, expected);
}

struct TextBoxCase {
    const char* name;
    std::u16string text;
    Events expected;
};

class SetTextBoxTextTest : public testing::TestWithParam<TextBoxCase> {};

TEST_P(SetTextBoxTextTest, WritesOrRefuses) {
    RecordingWindow window;
    SetTextBoxText(window, GetParam().text);
    EXPECT_EQ(window.events, GetParam().expected);
}

const std::u16string k65535(65535, u'x');

// Every character counts against the limit, NULs too; below it the box gets the
// text up to its first NUL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetTextBoxTextTest,
    testing::Values(TextBoxCase{"Plain", u"abc", {DataTextEvent(u"abc")}},
                    TextBoxCase{"Empty", u"", {DataTextEvent(u"")}},
                    TextBoxCase{"CutAtFirstNul", u"ab\0cd\0"s, {DataTextEvent(u"ab")}},
                    TextBoxCase{"LeadingNul", u"\0abc"s, {DataTextEvent(u"")}},
                    TextBoxCase{"JustBelowTheLimit", k65535, {DataTextEvent(k65535)}},
                    TextBoxCase{"AtTheLimit",
                                k65535 + u"x",
                                {MessageEvent(kSizeMessage, MessageIcon::Information)}},
                    TextBoxCase{"NulsBelowTheLimit",
                                u"a" + std::u16string(65534, u'\0'),
                                {DataTextEvent(u"a")}},
                    TextBoxCase{"NulsReachTheLimit",
                                u"a" + std::u16string(65535, u'\0'),
                                {MessageEvent(kSizeMessage, MessageIcon::Information)}}),
    [](const testing::TestParamInfo<TextBoxCase>& info) { return std::string(info.param.name); });

// A command's result: the status goes once the box has it; too long for the
// box, the size message stays word for word and the status that follows it
// says what takes a result that long, for each direction.
struct ResultCase {
    const char* name;
    size_t length;
    TextResult what;
    Events expected;
};

class ShowTextResultTest : public testing::TestWithParam<ResultCase> {};

TEST_P(ShowTextResultTest, EndsTheStatus) {
    RecordingWindow window;
    ShowTextResult(window, std::u16string(GetParam().length, u'x'), GetParam().what);
    EXPECT_EQ(window.events, GetParam().expected);
}

const Events kEncryptedTooLong = {MessageEvent(kSizeMessage, MessageIcon::Information),
                                  StatusEvent(kEncryptedTooLongStatus)};
const Events kDecryptedTooLong = {MessageEvent(kSizeMessage, MessageIcon::Information),
                                  StatusEvent(kDecryptedTooLongStatus)};

INSTANTIATE_TEST_SUITE_P(
    Cases, ShowTextResultTest,
    testing::Values(ResultCase{"EncryptedFits",
                               65535,
                               TextResult::Encrypted,
                               {DataTextEvent(k65535), CaptionEvent(kAppTitle)}},
                    ResultCase{"DecryptedFits",
                               65535,
                               TextResult::Decrypted,
                               {DataTextEvent(k65535), CaptionEvent(kAppTitle)}},
                    ResultCase{"EncryptedTooLong", 65536, TextResult::Encrypted, kEncryptedTooLong},
                    ResultCase{"DecryptedTooLong", 65536, TextResult::Decrypted,
                               kDecryptedTooLong}),
    [](const testing::TestParamInfo<ResultCase>& info) { return std::string(info.param.name); });

}  // namespace
