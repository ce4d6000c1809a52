// The questions before a key or a data text loses characters to the code page,
// as event sequences through the recording window: the texts word for word, the
// exclamation icon, 是/否 with 否 the default; 否 ends the command with the data
// box and the files as they were, 是 goes on with the text the code page makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "app/WindowTexts.h"
#include "native/app/FileCommandsFixture.h"
#include "native/app/RecordingWindow.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<WindowEvent>;
using Bytes = std::vector<uint8_t>;

// The questions as the user reads them, written out here rather than taken
// from the code under test.
const std::u16string kKeyQuestionHan =
    u"密钥中有字符不能用 GBK 编码表示（例如“한”会变成“?”），密钥因此变弱。\r\n"
    u"是否继续？";
const std::u16string kKeyQuestionYen =
    u"密钥中有字符不能用 GBK 编码表示（例如“¥”会变成“￥”），密钥因此变弱。\r\n"
    u"是否继续？";
const std::u16string kDataQuestionFiveHan =
    u"数据中有 5 个字符不能用 GBK 编码保存（例如“한”加密后会变成“?”），无法还原。\r\n"
    u"是否继续加密？";
const std::u16string kDataQuestionTwelveEmoji =
    u"数据中有 12 个字符不能用 GBK 编码保存（例如“😀”加密后会变成“??”），无法还原。\r\n"
    u"是否继续加密？";

WindowEvent Asked(const std::u16string& question) {
    return QuestionEvent(question, MessageIcon::Exclamation, Answer::No);
}

// ---- The text commands ----

class TextQuestionsTest : public testing::Test {
protected:
    Events RunOn(Command command, const std::u16string& data, const std::u16string& key,
                 std::vector<Answer> answers = {}) {
        window.dataText = data;
        window.keyText = key;
        window.questionAnswers.assign(answers.begin(), answers.end());
        window.events.clear();
        if (command == Command::Encrypt) {
            commands.cmdEncrypt_Click();
        } else {
            commands.cmdDecrypt_Click();
        }
        EXPECT_TRUE(window.questionAnswers.empty()) << "an answer was not asked for";
        return window.events;
    }
    // What a run with texts the code page holds whole shows: no question.
    Events PlainRun(Command command, const std::u16string& data, const std::u16string& key) {
        const Events events = RunOn(command, data, key);
        for (const WindowEvent& e : events) EXPECT_NE(e.kind, EventKind::Question) << e;
        return events;
    }
    static Events Then(Events first, const Events& more) {
        first.insert(first.end(), more.begin(), more.end());
        return first;
    }

    RecordingWindow window;
    ZelvoraCommands commands{window};
};

const std::u16string kMixed = u"かな 한국어 😀 ñ";  // 한 국 어 😀 ñ are lost: five

std::u16string Repeated(const std::u16string& text, int times) {
    std::u16string out;
    for (int i = 0; i < times; ++i) out += text;
    return out;
}
const std::u16string kCipherOfAbc = u"F203B7E8CC037B0201B1CCDCDB8EF870";  // "abc", key "abc"

struct NoCase {
    const char* name;
    Command command;
    std::u16string data;
    std::u16string key;
    std::vector<Answer> answers;
    Events expected;  // nothing after the last question: no status, no data box
};

class AnsweredNoTest : public TextQuestionsTest, public testing::WithParamInterface<NoCase> {};

TEST_P(AnsweredNoTest, EndsWithTheBoxUntouched) {
    const NoCase& c = GetParam();
    EXPECT_EQ(RunOn(c.command, c.data, c.key, c.answers), c.expected);
    EXPECT_EQ(window.dataText, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnsweredNoTest,
    testing::Values(
        NoCase{"EncryptLossyData",
               Command::Encrypt,
               kMixed,
               u"abc",
               {Answer::No},
               {Asked(kDataQuestionFiveHan)}},
        NoCase{"EncryptLossyKey",
               Command::Encrypt,
               u"abc",
               u"pass¥word",
               {Answer::No},
               {Asked(kKeyQuestionYen)}},
        NoCase{"DecryptLossyKey",
               Command::Decrypt,
               kCipherOfAbc,
               u"한국",
               {Answer::No},
               {Asked(kKeyQuestionHan)}},
        // The key is asked about first; agreeing to it still leaves the data.
        NoCase{"EncryptBothKeyAgreedDataNot",
               Command::Encrypt,
               kMixed,
               u"한",
               {Answer::Yes, Answer::No},
               {Asked(kKeyQuestionHan), Asked(kDataQuestionFiveHan)}},
        NoCase{"EncryptBothKeyRefused",
               Command::Encrypt,
               kMixed,
               u"한",
               {Answer::No},
               {Asked(kKeyQuestionHan)}},
        // Enter on the question is 否.
        NoCase{"DefaultIsNo", Command::Encrypt, kMixed, u"abc", {}, {Asked(kDataQuestionFiveHan)}},
        // Twelve emoji, each two code units, are twelve characters; the example
        // is the whole emoji.
        NoCase{"EmojiCountOnce",
               Command::Encrypt,
               u"ok " + Repeated(u"😀", 12),
               u"abc",
               {Answer::No},
               {Asked(kDataQuestionTwelveEmoji)}}),
    [](const testing::TestParamInfo<NoCase>& info) { return std::string(info.param.name); });

// The question says what the conversion really makes of the first lost
// character, for each kind of character the code page cannot hold. Run natively
// (the measured table) and under Wine (the system's conversion), both must agree.
TEST_F(TextQuestionsTest, TheQuestionSaysWhatEachKindOfCharacterBecomes) {
    struct Kind {
        const char* name;
        std::u16string character;
        std::u16string becomes;
    };
    const Kind kinds[] = {
        {"a pair of surrogates (an emoji)", u"😀", u"??"},
        {"a lone high surrogate", std::u16string(1, char16_t(0xD800)), u"?"},
        {"a lone low surrogate", std::u16string(1, char16_t(0xDC00)), u"?"},
        {"a private-use character outside GBK's", std::u16string(1, char16_t(0xF8FF)), u"?"},
        {"a letter GBK lacks", u"한", u"?"},
        {"a best-fit look-alike", u"¥", u"￥"},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(
            RunOn(Command::Encrypt, u"ab" + k.character, u"abc", {Answer::No}),
            Events{Asked(u"数据中有 1 个字符不能用 GBK 编码保存（例如“" + k.character +
                         u"”加密后会变成“" + k.becomes + u"”），无法还原。\r\n是否继续加密？")});
        EXPECT_EQ(RunOn(Command::Encrypt, u"abc", u"k" + k.character, {Answer::No}),
                  Events{Asked(u"密钥中有字符不能用 GBK 编码表示（例如“" + k.character +
                               u"”会变成“" + k.becomes + u"”），密钥因此变弱。\r\n是否继续？")});
    }
}

// A key whose GBK bytes run past the key size: only the first keyBits / 8 bytes
// count, so keys that differ only after them are one key. Asked once per key
// and size; 否 ends the command; a size that holds the whole key asks nothing.
TEST_F(TextQuestionsTest, AKeyLongerThanTheKeySizeIsAskedAboutOnce) {
    const std::u16string key = u"一二三四五六七八九十百千";  // 24 bytes in GBK
    const std::u16string question =
        u"密钥有 24 个字节（GBK 编码），128 位密钥只用前 16 个字节（“一二三四五六七八”），"
        u"其后的字符不起作用：只在其后不同的密钥是同一个密钥。\r\n是否继续？";
    EXPECT_EQ(RunOn(Command::Encrypt, u"abc", key, {Answer::No}), Events{Asked(question)});
    const Events agreed = RunOn(Command::Encrypt, u"abc", key, {Answer::Yes});
    ASSERT_GT(agreed.size(), 1u);
    EXPECT_EQ(agreed.front(), Asked(question));
    EXPECT_EQ(window.dataText.size(), 32u) << "encrypted";
    EXPECT_EQ(RunOn(Command::Encrypt, u"abc", key), Events(agreed.begin() + 1, agreed.end()))
        << "agreed once, not asked again";
    // The same key in 256 bits holds every byte: nothing to ask.
    window.keyBits = 256;
    PlainRun(Command::Encrypt, u"abc", key);
    // Back at 128 bits with another key that is too long: asked again. A
    // character cut in two by the limit does not count among those shown.
    window.keyBits = 128;
    const std::u16string odd = u"a一二三四五六七八九";  // 19 bytes; 八 straddles byte 16
    EXPECT_EQ(RunOn(Command::Encrypt, u"abc", odd, {Answer::No}),
              Events{Asked(
                  u"密钥有 19 个字节（GBK 编码），128 位密钥只用前 16 个字节（“a一二三四五六七”），"
                  u"其后的字符不起作用：只在其后不同的密钥是同一个密钥。\r\n是否继续？")});
}

// The empty boxes are told about before anything is asked.
TEST_F(TextQuestionsTest, EmptyBoxesComeFirst) {
    EXPECT_EQ(RunOn(Command::Encrypt, u"", u"한"),
              (Events{MessageEvent(u"请输入要加密数据"), FocusDataBoxEvent()}));
    EXPECT_EQ(RunOn(Command::Encrypt, kMixed, u""),
              (Events{MessageEvent(kNoKeyText), FocusKeyBoxEvent()}));
    EXPECT_EQ(RunOn(Command::Decrypt, u"", u"한"),
              (Events{MessageEvent(u"请输入要解密数据"), FocusDataBoxEvent()}));
}

// 是 goes on with what the code page makes of the text: the unmappable
// characters as '?', the best-fit ones as their look-alikes.
TEST_F(TextQuestionsTest, YesEncryptsWhatTheCodePageMakesOfTheData) {
    const Events plain = PlainRun(Command::Encrypt, u"か?? ?? ?", u"abc");
    EXPECT_EQ(RunOn(Command::Encrypt, u"か한국 😀 ñ", u"abc", {Answer::Yes}),
              Then({Asked(u"数据中有 4 个字符不能用 GBK 编码保存（例如“한”加密后会变成“?”），"
                          u"无法还原。\r\n是否继续加密？")},
                   plain))
        << "the emoji is two '?'";
}

TEST_F(TextQuestionsTest, YesUsesTheBestFitKey) {
    // "¥" is written as the bytes of "￥": the two keys are one.
    const Events plain = PlainRun(Command::Encrypt, u"abc", u"pass￥word");
    EXPECT_EQ(RunOn(Command::Encrypt, u"abc", u"pass¥word", {Answer::Yes}),
              Then({Asked(kKeyQuestionYen)}, plain));

    const std::u16string hex = plain[3].text;
    EXPECT_EQ(RunOn(Command::Decrypt, hex, u"pass¥word", {Answer::Yes}),
              Then({Asked(kKeyQuestionYen)}, PlainRun(Command::Decrypt, hex, u"pass￥word")));
}

// Hex mode takes digits as bytes: neither the digits of a key that gives
// exactly the key bytes nor hex data are converted, so nothing is asked.
TEST_F(TextQuestionsTest, HexModeAsksNothingOfWhatItReadsAsDigits) {
    window.hexMode = true;
    const std::u16string fipsKey = u"000102030405060708090a0b0c0d0e0f";
    const Events events =
        RunOn(Command::Encrypt, u"00112233445566778899aabbccddeeff 한", fipsKey + u" 한");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3], DataTextEvent(u"69C4E0D86A7B0430D8CDB78070B4C55A"));

    // A key of the wrong number of digits is text again, and asked about.
    EXPECT_EQ(RunOn(Command::Encrypt, u"0011", u"00 한", {Answer::No}),
              Events{Asked(kKeyQuestionHan)});
}

// Characters GBK holds, private use of its user-defined areas and the euro
// included, are never asked about.
TEST_F(TextQuestionsTest, WholeTextsAreNotAskedAbout) {
    const Events events =
        PlainRun(Command::Encrypt, u"中文 \uE4C5\uF8F5€ かな\r\n", u"密钥\uE4C5€");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(RunOn(Command::Decrypt, events[3].text, u"密钥\uE4C5€")[3],
              DataTextEvent(u"中文 \uE4C5\uF8F5€ かな\r\n"));
}

// ---- The file commands ----

class FileQuestionsTest : public FileCommandsFixture {
protected:
    using FileCommandsFixture::Run;
    // The command under key, its dialogs answered with in and out, then each
    // question with answers in turn.
    Events Run(Command command, const std::u16string& key, const fs::path& in, const fs::path& out,
               std::vector<Answer> answers) {
        window.keyText = key;
        window.questionAnswers.assign(answers.begin(), answers.end());
        return Run(command, {in.u16string(), out.u16string()});
    }
};

// 否 after both dialogs: the output the user already had stays as it was, and
// no other file appears.
TEST_F(FileQuestionsTest, NoLeavesTheFilesAsTheyWere) {
    const fs::path plain = folder / "report.txt";
    const fs::path encrypted = folder / "report.txt.dvp";
    const Bytes plainBytes{'r', 'e', 'p', 'o', 'r', 't'};
    const Bytes oldOutput{'o', 'l', 'd'};
    Write(plain, plainBytes);
    Write(encrypted, oldOutput);

    for (Command command : {Command::Encrypt, Command::Decrypt}) {
        const fs::path in = command == Command::Encrypt ? plain : encrypted;
        const fs::path out = command == Command::Encrypt ? encrypted : plain;
        const Events events = Run(command, u"한", in, out, {Answer::No});
        ASSERT_EQ(events.size(), 3u);
        EXPECT_EQ(events[0].kind, EventKind::Dialog);
        EXPECT_EQ(events[1].kind, EventKind::Dialog);
        EXPECT_EQ(events[2], Asked(kKeyQuestionHan));
        EXPECT_EQ(Read(plain), plainBytes);
        EXPECT_EQ(Read(encrypted), oldOutput);
        EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
    }
}

// 是: the file is encrypted under the key the code page makes, "?" for "한",
// and decrypts with it.
TEST_F(FileQuestionsTest, YesUsesTheKeyTheCodePageMakes) {
    const fs::path plain = folder / "data.bin";
    const Bytes plainBytes{0x00, 0x81, 0xFF, 'x'};
    Write(plain, plainBytes);

    const Events encrypted = Run(Command::Encrypt, u"k한", plain, folder / "a.dvp", {Answer::Yes});
    ASSERT_EQ(encrypted.size(), 5u);
    EXPECT_EQ(encrypted[2], Asked(kKeyQuestionHan));
    EXPECT_EQ(encrypted[3], StatusEvent(kEncryptingFileStatus));

    EXPECT_EQ(Run(Command::Encrypt, u"k?", plain, folder / "b.dvp", {}).size(), 4u)
        << "no question for a key the code page holds";
    EXPECT_EQ(Read(folder / "a.dvp"), Read(folder / "b.dvp"));

    const Events decrypted =
        Run(Command::Decrypt, u"k한", folder / "a.dvp", folder / "back.bin", {Answer::Yes});
    ASSERT_EQ(decrypted.size(), 5u);
    EXPECT_EQ(decrypted[2], Asked(kKeyQuestionHan));
    EXPECT_EQ(Read(folder / "back.bin"), plainBytes);
}

}  // namespace
