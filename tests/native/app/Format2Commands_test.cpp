// The window's commands in the second format, through the recording window:
// with the format box ticked, texts and files are written in it; decryption
// tells the format from the data whatever the box says; a wrong key, a changed
// chunk or a header this program cannot read is told, with nothing written.
// Small Argon2 parameters keep each derivation to milliseconds (the header
// carries them, so decryption follows); one test checks what the product writes.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "app/WindowTexts.h"
#include "app/ZelvoraCommands.h"
#include "cipher/Format2.h"
#include "common/TextForms.h"
#include "common/Utf8.h"
#include "native/app/FileCommandEvents.h"
#include "native/app/FileCommandsFixture.h"
#include "native/app/RecordingWindow.h"
#include "support/Pattern.h"

namespace {

namespace fs = std::filesystem;
using Events = std::vector<WindowEvent>;
using Bytes = std::vector<uint8_t>;
using namespace file_command_events;
using zelvora_test::Pattern;

// 64-byte chunks: a file of a few hundred bytes has several, so a change in one
// of them can be placed.
constexpr format2::Params kSmall{64, 8, 1, 1};

// Neither character is in GBK, and the key is longer than any key size of the
// first format: either would make that format ask.
const std::u16string kAwkwardKey = u"密钥😀€ with more than thirty-two bytes";
const std::u16string kAwkwardText = u"数据 😀 €¥ 머리 — every character kept";
// The same two as UTF-8 bytes, written out here: the password is the key text's
// UTF-8, whatever the code page or the hex mode.
const std::string kAwkwardKeyUtf8 =
    "\xE5\xAF\x86\xE9\x92\xA5\xF0\x9F\x98\x80\xE2\x82\xAC with more than thirty-two bytes";
const std::string kAwkwardTextUtf8 =
    "\xE6\x95\xB0\xE6\x8D\xAE \xF0\x9F\x98\x80 \xE2\x82\xAC\xC2\xA5 \xEB\xA8\xB8\xEB\xA6\xAC "
    "\xE2\x80\x94 every character kept";

const std::u16string kDeriving = u"Zelvora - 正在由密码生成密钥…";

format2::Header HeaderOf(const Bytes& bytes) {
    format2::Header header;
    EXPECT_EQ(format2::ParseHeader(bytes.data(), bytes.size(), header),
              format2::HeaderProblem::None);
    return header;
}

Bytes BytesOfHex(const std::u16string& hex) {
    Bytes bytes;
    HexToBytes(hex, bytes);
    return bytes;
}

Bytes SaltOf(const Bytes& file) { return Bytes(file.begin() + 36, file.begin() + 52); }

bool HasQuestion(const Events& events) {
    for (const WindowEvent& e : events)
        if (e.kind == EventKind::Question) return true;
    return false;
}

// ---- Texts ----

class Format2TextTest : public testing::Test {
protected:
    void SetUp() override {
        window.format2 = true;
        window.keyText = kAwkwardKey;
        commands.SetFormat2Params(kSmall);
    }

    Events Encrypt(const std::u16string& data) {
        window.dataText = data;
        window.events.clear();
        commands.cmdEncrypt_Click();
        return window.events;
    }
    Events Decrypt(const std::u16string& data) {
        window.dataText = data;
        window.events.clear();
        commands.cmdDecrypt_Click();
        return window.events;
    }

    RecordingWindow window;
    ZelvoraCommands commands{window};
};

TEST_F(Format2TextTest, TextRoundTripKeepsEveryCharacterAndAsksNothing) {
    const Events encrypted = Encrypt(kAwkwardText);
    ASSERT_EQ(encrypted.size(), 5u);
    const std::u16string hex = window.dataText;
    EXPECT_EQ(encrypted, (Events{StatusEvent(kConvertingTextStatus), CaptionEvent(kDeriving),
                                 StatusEvent(kConvertingTextStatus), DataTextEvent(hex),
                                 CaptionEvent(kAppTitle)}));
    const Bytes bytes = BytesOfHex(hex);
    // The format 1 hexadecimal form of the bytes, with 16-byte groups.
    EXPECT_EQ(hex, BytesToHex(bytes, static_cast<int32_t>(bytes.size()), 16));
    const format2::Header header = HeaderOf(bytes);
    EXPECT_TRUE(header.text);
    EXPECT_EQ(header.params, kSmall);
    const format2::OpenedText opened = format2::OpenText(kAwkwardKeyUtf8, bytes);
    EXPECT_EQ(opened.outcome, cRijndael::FileOutcome::Written);
    EXPECT_EQ(opened.plaintext, kAwkwardTextUtf8);
    // The derivation ran as file work (off the window's thread) and never said
    // it had begun: no progress window for a text.
    ASSERT_EQ(window.workRuns.size(), 1u);
    EXPECT_FALSE(window.workRuns[0].begun);
    EXPECT_EQ(window.touchedDuringWork, 0);

    // Decryption needs no box: the bytes say which format they are.
    window.format2 = false;
    EXPECT_EQ(Decrypt(hex), (Events{CaptionEvent(kDeriving), StatusEvent(kConvertingTextStatus),
                                    DataTextEvent(kAwkwardText), CaptionEvent(kAppTitle)}));
}

struct HexCase {
    const char* name;
    bool hexWhenEncrypting;
    std::u16string data;
    bool textFlag;
    bool hexWhenDecrypting;
    std::u16string shown;
};

class Format2HexModeTest : public Format2TextTest, public testing::WithParamInterface<HexCase> {};

TEST_P(Format2HexModeTest, FlagFollowsHexModeAndBytesShowAsHex) {
    const HexCase& c = GetParam();
    window.hexMode = c.hexWhenEncrypting;
    Encrypt(c.data);
    EXPECT_EQ(HeaderOf(BytesOfHex(window.dataText)).text, c.textFlag);
    window.hexMode = c.hexWhenDecrypting;
    Decrypt(window.dataText);
    EXPECT_EQ(window.dataText, c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format2HexModeTest,
    testing::Values(
        // Hex mode's digits are bytes, not text: no flag, and shown as digits
        // even with hex mode off.
        HexCase{"DigitsAreBytes", true, u"00 ff 10", false, false, u"00FF10"},
        HexCase{"DigitsStayBytesInHexMode", true, u"00ff10", false, true, u"00FF10"},
        // A text asked for as hex shows its UTF-8 bytes, 16 to a group.
        HexCase{"TextAsHexShowsUtf8", false, u"€ab", true, true, u"E282AC6162"},
        HexCase{"TextAsText", false, u"€ab", true, false, u"€ab"}),
    [](const testing::TestParamInfo<HexCase>& info) { return info.param.name; });

TEST_F(Format2TextTest, HexModeWithoutDigitsIsRefusedBeforeAnyDerivation) {
    window.hexMode = true;
    EXPECT_EQ(Encrypt(u"xyz, no digit"),
              (Events{StatusEvent(kConvertingTextStatus), MessageEvent(u"Text not Hex data"),
                      CaptionEvent(kAppTitle)}));
    EXPECT_TRUE(window.workRuns.empty());
}

// A text that cannot be opened: the box keeps the ciphertext, nothing is asked.
struct RefusedTextCase {
    const char* name;
    // What is done to the ciphertext's bytes (the key box may change too).
    void (*spoil)(Bytes& bytes, RecordingWindow& window);
    std::u16string message;
};

class Format2RefusedTextTest : public Format2TextTest,
                               public testing::WithParamInterface<RefusedTextCase> {};

TEST_P(Format2RefusedTextTest, SaysWhyAndLeavesTheBox) {
    const RefusedTextCase& c = GetParam();
    Encrypt(std::u16string(100, u'字'));  // 300 bytes: five chunks of 64
    Bytes bytes = BytesOfHex(window.dataText);
    c.spoil(bytes, window);
    const std::u16string spoiled = BytesToHex(bytes, static_cast<int32_t>(bytes.size()), 16);
    EXPECT_EQ(Decrypt(spoiled),
              (Events{CaptionEvent(kDeriving), MessageEvent(c.message, MessageIcon::Exclamation),
                      CaptionEvent(kAppTitle)}));
    EXPECT_EQ(window.dataText, spoiled);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format2RefusedTextTest,
    testing::Values(
        RefusedTextCase{
            "WrongKey", [](Bytes&, RecordingWindow& w) { w.keyText += u"x"; },
            u"密钥不对：这段密文不是用这个密钥加密的（这一点是确定的）。数据区保持不变。"},
        // The third chunk (bytes 104 + 2 * 80 on) has one bit changed.
        RefusedTextCase{"ChangedThirdChunk",
                        [](Bytes& b, RecordingWindow&) { b[104 + 2 * 80 + 5] ^= 0x01; },
                        u"这段密文已被改动或已损坏：第 3 块数据没有通过校验（或在那里被截断），"
                        u"无法解密。数据区保持不变。"},
        // The last chunk's tag gone: the cut falls in the fifth chunk.
        RefusedTextCase{"CutInFifthChunk",
                        [](Bytes& b, RecordingWindow&) { b.resize(b.size() - 16); },
                        u"这段密文已被改动或已损坏：第 5 块数据没有通过校验（或在那里被截断），"
                        u"无法解密。数据区保持不变。"},
        RefusedTextCase{"HeaderCut", [](Bytes& b, RecordingWindow&) { b.resize(60); },
                        u"这段密文开头的格式信息已损坏（或不完整），无法解密。数据区保持不变。"}),
    [](const testing::TestParamInfo<RefusedTextCase>& info) { return info.param.name; });

TEST_F(Format2TextTest, FirstFormatStillAsksAboutItsKeyAndReadsItsOwnTexts) {
    // The same awkward key: with the box off, encryption is the first format's
    // and asks; its ciphertext decrypts with the box on (the box only writes).
    window.format2 = false;
    window.questionAnswers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(HasQuestion(Encrypt(u"abc")));
    const std::u16string hex = window.dataText;
    EXPECT_FALSE(format2::StartsWithMagic(BytesOfHex(hex)));
    window.format2 = true;
    window.questionAnswers = {Answer::Yes, Answer::Yes};
    Decrypt(hex);
    EXPECT_EQ(window.dataText, u"abc");
    EXPECT_TRUE(window.workRuns.empty()) << "the first format derives nothing";
}

TEST(Format2WrittenParams, TheProgramWritesItsOwnParams) {
    // The one full-cost derivation of these tests: without a test's params the
    // header says kWrittenParams.
    RecordingWindow window;
    ZelvoraCommands commands{window};
    window.format2 = true;
    window.keyText = u"abc";
    window.dataText = u"x";
    commands.cmdEncrypt_Click();
    EXPECT_EQ(HeaderOf(BytesOfHex(window.dataText)).params, format2::kWrittenParams);
}

// ---- Files ----

class Format2FileTest : public FileCommandsFixture {
protected:
    void SetUp() override {
        FileCommandsFixture::SetUp();
        window.format2 = true;
        window.keyText = kAwkwardKey;
        commands.SetFormat2Params(kSmall);
    }

    // Files dropped together on the window, the questions answered in turn.
    Events Drop(const std::vector<fs::path>& files) {
        std::vector<std::u16string> paths;
        for (const fs::path& file : files) paths.push_back(Name(file));
        window.events.clear();
        window.workRuns.clear();
        commands.FilesArrived(paths);
        return window.events;
    }
};

TEST_F(Format2FileTest, RoundTripWithoutQuestionsAndProgressOnlyOnceUnderWay) {
    const Bytes plain = Pattern(1000);
    Write(At(u"报告.txt"), plain);
    EXPECT_EQ(Run(Command::Encrypt, {Name(At(u"报告.txt")), Name(At(u"报告.txt.dvp"))}),
              Then(EncryptDialogs(Name(At(u"报告.txt"))), kEncrypting));
    const Bytes sealed = Read(At(u"报告.txt.dvp"));
    EXPECT_FALSE(HeaderOf(sealed).text);
    EXPECT_EQ(format2::OpenText(kAwkwardKeyUtf8, sealed).plaintext,
              std::string(plain.begin(), plain.end()));
    EXPECT_EQ(HeaderOf(sealed).params, kSmall);
    ASSERT_EQ(window.workRuns.size(), 1u);
    EXPECT_TRUE(window.workRuns[0].begun);
    EXPECT_EQ(window.workRuns[0].done, plain.size());  // the input's bytes, all of them
    window.format2 = false;                            // decryption reads the file's own format
    EXPECT_EQ(Run(Command::Decrypt, {Name(At(u"报告.txt.dvp")), Name(At(u"back.txt"))}),
              Then(DecryptDialogs(Name(At(u"报告.txt"))), kDecrypting));
    EXPECT_EQ(Read(At(u"back.txt")), plain);
    EXPECT_EQ(window.workRuns.back().done, sealed.size());
}

struct RefusedFileCase {
    const char* name;
    void (*spoil)(Bytes& bytes, RecordingWindow& window);
    // Which refusal the message tells (its words are checked below, once).
    cRijndael::FileOutcome outcome;
    format2::Damage damage;
    // Whether the work said it had begun: only once the key had proved right.
    bool begun;
};

class Format2RefusedFileTest : public Format2FileTest,
                               public testing::WithParamInterface<RefusedFileCase> {};

TEST_P(Format2RefusedFileTest, SaysWhyAndWritesNothing) {
    const RefusedFileCase& c = GetParam();
    Write(At(u"a.txt"), Pattern(300));
    Run(Command::Encrypt, {Name(At(u"a.txt")), Name(At(u"a.txt.dvp"))});
    Bytes bytes = Read(At(u"a.txt.dvp"));
    c.spoil(bytes, window);
    Write(At(u"a.txt.dvp"), bytes);
    // The user's own file under the output's name stays as it was.
    Write(At(u"out.txt"), Pattern(7));
    window.workRuns.clear();

    const Events events = Run(Command::Decrypt, {Name(At(u"a.txt.dvp")), Name(At(u"out.txt"))});
    EXPECT_EQ(events,
              Then(DecryptDialogs(Name(At(u"a.txt"))),
                   {StatusEvent(kDecryptingFileStatus),
                    MessageEvent(Format2RefusalText(c.outcome, c.damage, Name(At(u"a.txt.dvp"))),
                                 MessageIcon::Exclamation),
                    CaptionEvent(kAppTitle)}));
    EXPECT_FALSE(HasQuestion(events)) << "a wrong key in this format is certain";
    EXPECT_EQ(Read(At(u"out.txt")), Pattern(7));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.txt", "a.txt.dvp", "out.txt"}));
    ASSERT_EQ(window.workRuns.size(), 1u);
    EXPECT_TRUE(window.workRuns[0].failed);
    EXPECT_EQ(window.workRuns[0].begun, c.begun);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Format2RefusedFileTest,
    testing::Values(RefusedFileCase{"WrongKey",
                                    [](Bytes&, RecordingWindow& w) { w.keyText = u"abc"; },
                                    cRijndael::FileOutcome::WrongKeyCertain,
                                    {},
                                    false},
                    RefusedFileCase{"ChangedThirdChunk",
                                    [](Bytes& b, RecordingWindow&) { b[104 + 2 * 80] ^= 0x80; },
                                    cRijndael::FileOutcome::Damaged,
                                    {.chunk = 2},
                                    true},
                    // The chunk size changed: the header's CRC no longer holds.
                    RefusedFileCase{"HeaderDamaged",
                                    [](Bytes& b, RecordingWindow&) { b[20] ^= 0x01; },
                                    cRijndael::FileOutcome::HeaderRefused,
                                    {.header = format2::HeaderProblem::Damaged},
                                    false}),
    [](const testing::TestParamInfo<RefusedFileCase>& info) { return info.param.name; });

TEST_F(Format2FileTest, DecryptingOntoItselfIsRefusedAndTheFileKept) {
    Write(At(u"a.txt"), Pattern(100));
    Run(Command::Encrypt, {Name(At(u"a.txt")), Name(At(u"a.txt.dvp"))});
    const Bytes sealed = Read(At(u"a.txt.dvp"));
    EXPECT_EQ(Run(Command::Decrypt, {Name(At(u"a.txt.dvp")), Name(At(u"a.txt.dvp"))}),
              Then(DecryptDialogs(Name(At(u"a.txt"))),
                   {StatusEvent(kDecryptingFileStatus),
                    MessageEvent(u"解密后的文件不能保存为被解密的文件本身：\r\n" +
                                 Name(At(u"a.txt.dvp")) + u"\r\n请另选一个文件名。"),
                    CaptionEvent(kAppTitle)}));
    EXPECT_EQ(Read(At(u"a.txt.dvp")), sealed);
}

TEST_F(Format2FileTest, RefusalMessagesNameTheFileAndCountChunksFromOne) {
    // The words themselves, once: the tables above take them from here.
    const std::u16string file = u"C:\\x.dvp";
    EXPECT_EQ(Format2RefusalText(cRijndael::FileOutcome::WrongKeyCertain, {}, file),
              u"密钥不对：“C:\\x.dvp”不是用这个密钥加密的（这一点是确定的）。没有写入任何文件。");
    EXPECT_EQ(Format2RefusalText(cRijndael::FileOutcome::Damaged, {.chunk = 0}, file),
              u"“C:\\x.dvp”已被改动或已损坏：第 1 块数据没有通过校验（或在那里被截断），"
              u"无法解密。没有写入任何文件。");
    EXPECT_EQ(Format2RefusalText(cRijndael::FileOutcome::HeaderRefused,
                                 {.header = format2::HeaderProblem::Unknown}, file),
              u"“C:\\x.dvp”是由更新版本的 Zelvora 加密的，这个版本读不懂它的格式，无法解密。"
              u"没有写入任何文件。");
}

TEST_F(Format2FileTest, BatchDerivesOnceOneSaltForAllItsFiles) {
    for (const char16_t* name : {u"1.txt", u"2.txt", u"3.txt"}) Write(At(name), Pattern(100));
    const Events events = Drop({At(u"1.txt"), At(u"2.txt"), At(u"3.txt")});
    EXPECT_FALSE(HasQuestion(events));
    const Bytes first = Read(At(u"1.txt.dvp"));
    EXPECT_EQ(SaltOf(Read(At(u"2.txt.dvp"))), SaltOf(first));
    EXPECT_EQ(SaltOf(Read(At(u"3.txt.dvp"))), SaltOf(first));
    // Each file its own nonce (bytes 52..67), so each its own keys.
    const Bytes second = Read(At(u"2.txt.dvp"));
    EXPECT_NE(Bytes(first.begin() + 52, first.begin() + 68),
              Bytes(second.begin() + 52, second.begin() + 68));
    // A second batch: a new salt.
    Write(At(u"4.txt"), Pattern(10));
    Write(At(u"5.txt"), Pattern(10));
    Drop({At(u"4.txt"), At(u"5.txt")});
    EXPECT_NE(SaltOf(Read(At(u"4.txt.dvp"))), SaltOf(first));
}

TEST_F(Format2FileTest, BatchDecryptionListsEachRefusalAndWritesTheRest) {
    for (const char16_t* name : {u"good.txt", u"changed.txt", u"cut.txt"})
        Write(At(name), Pattern(300));
    Drop({At(u"good.txt"), At(u"changed.txt"), At(u"cut.txt")});
    for (const char16_t* name : {u"good.txt", u"changed.txt", u"cut.txt"}) fs::remove(At(name));
    Bytes changed = Read(At(u"changed.txt.dvp"));
    changed[104 + 80 + 3] ^= 0x04;  // the second chunk
    Write(At(u"changed.txt.dvp"), changed);
    Bytes cut = Read(At(u"cut.txt.dvp"));
    cut.resize(cut.size() - 1);  // a length no whole file has
    Write(At(u"cut.txt.dvp"), cut);

    window.format2 = false;  // decryption goes by the files, not the box
    const Events events = Drop({At(u"good.txt.dvp"), At(u"changed.txt.dvp"), At(u"cut.txt.dvp")});
    EXPECT_EQ(
        events.back(),
        MessageEvent(u"已写入 1 个文件：\r\n" + Name(At(u"good.txt")) +
                         u"\r\n\r\n未写入或有问题的 2 个文件：\r\n" + Name(At(u"changed.txt.dvp")) +
                         u"：文件已被改动或已损坏：第 2 块数据没有通过校验（或在那里被截断）"
                         u"，无法解密。未写入。\r\n" +
                         Name(At(u"cut.txt.dvp")) +
                         u"：文件已被改动或已损坏：第 5 块数据没有通过校验（或在那里被截断）"
                         u"，无法解密。未写入。",
                     MessageIcon::Exclamation));
    EXPECT_FALSE(HasQuestion(events)) << "no key question: every file is in the second format";
    EXPECT_EQ(Read(At(u"good.txt")), Pattern(300));
    EXPECT_FALSE(fs::exists(At(u"changed.txt")));
    EXPECT_FALSE(fs::exists(At(u"cut.txt")));

    // Under a wrong key, every file says so.
    window.keyText = u"abc";
    fs::remove(At(u"good.txt"));
    const Events wrong = Drop({At(u"good.txt.dvp"), At(u"changed.txt.dvp")});
    EXPECT_EQ(
        wrong.back(),
        MessageEvent(u"未写入或有问题的 2 个文件：\r\n" + Name(At(u"good.txt.dvp")) +
                         u"：密钥不对：文件不是用这个密钥加密的（这一点是确定的）。未写入。\r\n" +
                         Name(At(u"changed.txt.dvp")) +
                         u"：密钥不对：文件不是用这个密钥加密的（这一点是确定的）。未写入。",
                     MessageIcon::Exclamation));
    EXPECT_FALSE(fs::exists(At(u"good.txt")));
}

TEST_F(Format2FileTest, MixedBatchAsksTheFirstFormatsQuestionOnceForItsFiles) {
    // A file of the first format among the second's: its key questions come,
    // once, before any file.
    Write(At(u"old.txt"), Pattern(20));
    window.format2 = false;
    window.keyText = u"abc";
    Run(Command::Encrypt, {Name(At(u"old.txt")), Name(At(u"old.txt.dvp"))});
    fs::remove(At(u"old.txt"));
    Write(At(u"new.txt"), Pattern(20));
    window.format2 = true;
    window.keyText = u"abcdefghijklmnopqrstuvwxyz";  // longer than 128 bits
    window.questionAnswers = {Answer::No};
    const Events declined = Drop({At(u"old.txt.dvp"), At(u"new.txt")});
    ASSERT_EQ(declined.size(), 1u);
    EXPECT_EQ(declined[0].kind, EventKind::Question);
    EXPECT_FALSE(fs::exists(At(u"new.txt.dvp")));
    // Without the first format's file: nothing to ask.
    Write(At(u"other.txt"), Pattern(20));
    EXPECT_FALSE(HasQuestion(Drop({At(u"new.txt"), At(u"other.txt")})));
    EXPECT_TRUE(fs::exists(At(u"new.txt.dvp")));
}

}  // namespace
