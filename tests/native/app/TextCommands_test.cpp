// The two text commands driven through a recording window: every row compares
// the whole sequence of captions, messages and data-box writes with its table.
// Expected ciphertexts are plain AES-128-ECB over the zero-padded ANSI bytes,
// computed apart from this program.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ZelvoraCommands.h"
#include "app/WindowTexts.h"
#include "native/app/RecordingWindow.h"

namespace {

using namespace std::string_literals;
using Events = std::vector<WindowEvent>;

const std::u16string kNotMultipleOfBlock = u"ciphertext size not a multiple of block size";

// Key text "abc", hex mode off: key 61 62 63 and thirteen zero bytes.
const std::u16string kText16 = u"Zelvora AES test";
const std::u16string kCipher16 = u"390B1448744F2B40A0FACA94A42749CD";
const std::u16string kText17 = u"Zelvora AES test!";
const std::u16string kCipher17 =
    u"390B1448744F2B40A0FACA94A42749CD  16FC8DAEE28C505290C550ABEEF05B95";
// Twenty characters, forty GBK bytes, three blocks.
const std::u16string kChinese20 = u"数据加密解密文件密钥长度十六进制终端字体";
const std::u16string kCipherChinese20 =
    u"E7E1EB6C71712B3DED2FC87EF09C90D0  81AA2B6DC4C05A8B95EA6071C5D45EF2  "
    u"DB9EB53C79DB03334374A29980593C99";

enum class Command { Encrypt, Decrypt };

Events SuccessfulEncrypt(const std::u16string& shown) {
    return {
        StatusEvent(kConvertingTextStatus),
        StatusEvent(kEncryptingDataStatus),
        StatusEvent(kConvertingTextStatus),
        DataTextEvent(shown),
        CaptionEvent(kAppTitle),
    };
}

Events SuccessfulDecrypt(const std::u16string& shown) {
    return {
        StatusEvent(kConvertingTextStatus),
        StatusEvent(kDecryptingDataStatus),
        StatusEvent(kConvertingTextStatus),
        DataTextEvent(shown),
        CaptionEvent(kAppTitle),
    };
}

class TextCommandsTest : public testing::Test {
protected:
    // Runs one command on a fresh event list and returns what it did.
    Events RunOn(Command command, const std::u16string& data, const std::u16string& key) {
        window.dataText = data;
        window.keyText = key;
        window.events.clear();
        if (command == Command::Encrypt) {
            commands.cmdEncrypt_Click();
        } else {
            commands.cmdDecrypt_Click();
        }
        return window.events;
    }

    RecordingWindow window;
    ZelvoraCommands commands{window};
};

// ---- Successful runs, the whole sequence each time ----

struct RunCase {
    const char* name;
    Command command;
    std::u16string data;
    std::u16string key;
    bool hexMode;
    int32_t keyBits;
    std::u16string shown;
    // The question about a key longer than the key size, answered 是.
    std::u16string asked = {};
};

class CommandResultTest : public TextCommandsTest, public testing::WithParamInterface<RunCase> {};

TEST_P(CommandResultTest, ShowsTheResult) {
    const RunCase& c = GetParam();
    window.hexMode = c.hexMode;
    window.keyBits = c.keyBits;
    Events expected =
        c.command == Command::Encrypt ? SuccessfulEncrypt(c.shown) : SuccessfulDecrypt(c.shown);
    if (!c.asked.empty()) {
        window.questionAnswers.push_back(Answer::Yes);
        expected.insert(expected.begin(),
                        QuestionEvent(c.asked, MessageIcon::Exclamation, Answer::No));
    }
    EXPECT_EQ(RunOn(c.command, c.data, c.key), expected);
}

// Hex digits that give no whole key are the key's text, and their first 16 count.
std::u16string LongHexKeyQuestion(int digits) {
    const std::string n = std::to_string(digits);
    return u"密钥有 " + std::u16string(n.begin(), n.end()) +
           u" 个字节（GBK 编码），128 位密钥只用前 16 个字节（“0001020304050607”），"
           u"其后的字符不起作用：只在其后不同的密钥是同一个密钥。\r\n是否继续？";
}

const std::u16string kFipsPlain = u"00112233445566778899aabbccddeeff";
const std::u16string kFipsKey128 = u"000102030405060708090a0b0c0d0e0f";

INSTANTIATE_TEST_SUITE_P(
    Encrypt, CommandResultTest,
    testing::Values(
        RunCase{"Ascii16IsOneGroup", Command::Encrypt, kText16, u"abc", false, 128, kCipher16},
        RunCase{"Ascii17IsTwoGroups", Command::Encrypt, kText17, u"abc", false, 128, kCipher17},
        RunCase{"Chinese20IsThreeGroups", Command::Encrypt, kChinese20, u"abc", false, 128,
                kCipherChinese20},
        RunCase{"ShortTextIsZeroFilled", Command::Encrypt, u"abc", u"abc", false, 128,
                u"F203B7E8CC037B0201B1CCDCDB8EF870"},
        // Key "中文" is D6 D0 CE C4 and twelve zero bytes.
        RunCase{"KeyOfTwoChineseCharacters", Command::Encrypt, kText16, u"中文", false, 128,
                u"CD6AA0BA47C1FFF1C33854C7E24ACE7E"},
        // Only the first 16 key bytes count at 128 bits.
        RunCase{"KeyBeyond16BytesIgnored", Command::Encrypt, kText16,
                u"abc" + std::u16string(13, u'\0') + u"tail", false, 128, kCipher16,
                u"密钥有 20 个字节（GBK 编码），128 位密钥只用前 16 个字节（“abc" +
                    std::u16string(13, u'\0') +
                    u"”），其后的字符不起作用：只在其后不同的密钥是同一个密钥。\r\n是否继续？"},
        // Hex mode reads the data as hex; FIPS-197 C.1 to C.3 then hold exactly,
        // which shows the key bits reach the engine.
        RunCase{"HexModeFips128", Command::Encrypt, kFipsPlain, kFipsKey128, true, 128,
                u"69C4E0D86A7B0430D8CDB78070B4C55A"},
        RunCase{"HexModeFips192", Command::Encrypt, kFipsPlain, kFipsKey128 + u"1011121314151617",
                true, 192, u"DDA97CA4864CDFE06EAF70A0EC0D7191"},
        RunCase{"HexModeFips256", Command::Encrypt, kFipsPlain,
                kFipsKey128 + u"101112131415161718191a1b1c1d1e1f", true, 256,
                u"8EA2B7CA516745BFEAFC49904B496089"},
        RunCase{"HexModeDataWithSeparators", Command::Encrypt,
                u"00 11 22 33\r\n44 55 66 77 88 99 AA BB CC DD EE FF", kFipsKey128, true, 128,
                u"69C4E0D86A7B0430D8CDB78070B4C55A"},
        RunCase{"HexModeKey33DigitsUsedAsBytes", Command::Encrypt, kFipsPlain, kFipsKey128 + u"F",
                true, 128, u"69C4E0D86A7B0430D8CDB78070B4C55A"},
        // 31 or 34 digits are taken as text: both start "0001020304050607".
        RunCase{"HexModeKey31DigitsTakenAsText", Command::Encrypt, kFipsPlain,
                kFipsKey128.substr(0, 31), true, 128, u"ED77B5C98DBB2BDE01BE20887EB63C3C",
                LongHexKeyQuestion(31)},
        RunCase{"HexModeKey34DigitsTakenAsText", Command::Encrypt, kFipsPlain, kFipsKey128 + u"10",
                true, 128, u"ED77B5C98DBB2BDE01BE20887EB63C3C", LongHexKeyQuestion(34)}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Decrypt, CommandResultTest,
    testing::Values(
        RunCase{"OneGroup", Command::Decrypt, kCipher16, u"abc", false, 128, kText16},
        // The fifteen zero bytes of padding do not show.
        RunCase{"TwoGroupsPaddingDropped", Command::Decrypt, kCipher17, u"abc", false, 128,
                kText17},
        RunCase{"ChineseThreeGroups", Command::Decrypt, kCipherChinese20, u"abc", false, 128,
                kChinese20},
        RunCase{"LowerCaseWithLineBreaks", Command::Decrypt,
                u"390b1448744f2b40a0faca94a42749cd\r\n16fc8daee28c505290c550abeef05b95\r\n", u"abc",
                false, 128, kText17},
        RunCase{"SeparatorsInsidePairs", Command::Decrypt,
                u"3 90B1448744F2B40A0FACA94A42749C\r\nD-16FC8DAEE28C505290C550ABEEF05B9 5", u"abc",
                false, 128, kText17},
        RunCase{"OddLastDigitDropped", Command::Decrypt, kCipher16 + u"7", u"abc", false, 128,
                kText16},
        // Hex mode shows the decrypted bytes, padding zeros included.
        RunCase{"HexModeShowsPadding", Command::Decrypt, u"F203B7E8CC037B0201B1CCDCDB8EF870",
                u"abc", true, 128, u"61626300000000000000000000000000"},
        RunCase{"HexModeTwoGroups", Command::Decrypt, kCipher17, u"abc", true, 128,
                u"5A656C766F7261204145532074657374  21000000000000000000000000000000"},
        RunCase{"HexModeFips128", Command::Decrypt, u"69C4E0D86A7B0430D8CDB78070B4C55A",
                kFipsKey128, true, 128, u"00112233445566778899AABBCCDDEEFF"}),
    [](const testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

// ---- Round trips ----

class RoundTripTest : public TextCommandsTest,
                      public testing::WithParamInterface<std::u16string> {};

TEST_P(RoundTripTest, DecryptShowsTheTextAgain) {
    const std::u16string text = GetParam();
    const Events encrypted = RunOn(Command::Encrypt, text, u"密钥 key");
    ASSERT_EQ(encrypted.size(), 5u);
    const std::u16string hex = encrypted[3].text;
    EXPECT_EQ(RunOn(Command::Decrypt, hex, u"密钥 key"), SuccessfulDecrypt(text));
}

INSTANTIATE_TEST_SUITE_P(Texts, RoundTripTest,
                         testing::Values(u"a", u"abc", kText16, kText17, kChinese20,
                                         u"第一行\r\nline 2\r\n", u"ends in spaces  ",
                                         std::u16string(1000, u'数')));

// ---- Runs that stop early ----

struct StopCase {
    const char* name;
    Command command;
    std::u16string data;
    std::u16string key;
    bool hexMode;
    Events expected;
};

class StopTest : public TextCommandsTest, public testing::WithParamInterface<StopCase> {};

TEST_P(StopTest, TellsTheUserAndLeavesTheBox) {
    const StopCase& c = GetParam();
    window.hexMode = c.hexMode;
    // No data-text event in any row: the box keeps what it had.
    EXPECT_EQ(RunOn(c.command, c.data, c.key), c.expected);
}

const Events kNotHexEvents = {
    StatusEvent(kConvertingTextStatus),
    MessageEvent(u"Text not Hex data"),
    CaptionEvent(kAppTitle),
};
const Events kEngineRefusesEvents = {
    StatusEvent(kConvertingTextStatus),
    StatusEvent(kDecryptingDataStatus),
    MessageEvent(kNotMultipleOfBlock),
    CaptionEvent(kAppTitle),
};

INSTANTIATE_TEST_SUITE_P(
    Cases, StopTest,
    testing::Values(
        // Empty inputs: the message alone; the status is not touched.
        StopCase{"EncryptNoData",
                 Command::Encrypt,
                 u"",
                 u"abc",
                 false,
                 {MessageEvent(u"请输入要加密数据"), FocusDataBoxEvent()}},
        StopCase{"DecryptNoData",
                 Command::Decrypt,
                 u"",
                 u"abc",
                 false,
                 {MessageEvent(u"请输入要解密数据"), FocusDataBoxEvent()}},
        StopCase{"EncryptNoKey",
                 Command::Encrypt,
                 u"text",
                 u"",
                 false,
                 {MessageEvent(kNoKeyText), FocusKeyBoxEvent()}},
        StopCase{"DecryptNoKey",
                 Command::Decrypt,
                 kCipher16,
                 u"",
                 false,
                 {MessageEvent(kNoKeyText), FocusKeyBoxEvent()}},
        StopCase{"EncryptNeitherDataFirst",
                 Command::Encrypt,
                 u"",
                 u"",
                 false,
                 {MessageEvent(u"请输入要加密数据"), FocusDataBoxEvent()}},
        StopCase{"DecryptNeitherDataFirst",
                 Command::Decrypt,
                 u"",
                 u"",
                 true,
                 {MessageEvent(u"请输入要解密数据"), FocusDataBoxEvent()}},
        // No byte from the hex reading.
        StopCase{"DecryptNoDigit", Command::Decrypt, u"xyz 中文", u"abc", false, kNotHexEvents},
        StopCase{"DecryptOneCharacter", Command::Decrypt, u"A", u"abc", false, kNotHexEvents},
        StopCase{"DecryptNoDigitInHexMode", Command::Decrypt, u"xyz", u"abc", true, kNotHexEvents},
        StopCase{"EncryptHexModeNoDigit", Command::Encrypt, u"xyz", u"abc", true, kNotHexEvents},
        // Bytes, but not whole blocks: the engine says so itself.
        StopCase{"DecryptFourBytes", Command::Decrypt, u"00112233", u"abc", false,
                 kEngineRefusesEvents},
        StopCase{"DecryptSeventeenBytes", Command::Decrypt, kCipher16 + u"  00", u"abc", false,
                 kEngineRefusesEvents}),
    [](const testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

// ---- The 64k limit of the data box ----

// Identical plaintext blocks give identical ciphertext blocks (no chaining), so
// the expected text is one block's hex repeated.
std::u16string RepeatedBlocks(const std::u16string& blockHex, size_t blocks) {
    std::u16string hex;
    for (size_t i = 0; i < blocks; ++i) {
        if (i != 0) hex += u"  ";
        hex += blockHex;
    }
    return hex;
}

struct LimitCase {
    const char* name;
    std::u16string data;
    Events expected;
};

class SizeLimitTest : public TextCommandsTest, public testing::WithParamInterface<LimitCase> {};

// A refused text leaves the plaintext in the box: no data-text event. The
// status then says what takes a text that long.
TEST_P(SizeLimitTest, CountsAnsiBytes) {
    EXPECT_EQ(RunOn(Command::Encrypt, GetParam().data, u"abc"), GetParam().expected);
}

const Events kTooLarge = {
    StatusEvent(kConvertingTextStatus),   StatusEvent(kEncryptingDataStatus),
    StatusEvent(kConvertingTextStatus),   MessageEvent(kSizeMessage, MessageIcon::Information),
    StatusEvent(kEncryptedTooLongStatus),
};

// 30832 bytes are 1927 blocks, 65516 characters of hex; one byte more makes 1928
// blocks and 65550 characters. Chinese characters count two bytes each.
INSTANTIATE_TEST_SUITE_P(
    Cases, SizeLimitTest,
    testing::Values(
        LimitCase{"Ascii30832Shown", std::u16string(30832, u'a'),
                  SuccessfulEncrypt(RepeatedBlocks(u"AFE89B9A37748223D12CD1EB1D35C3DD", 1927))},
        LimitCase{"Ascii30833Refused", std::u16string(30833, u'a'), kTooLarge},
        // 数 is CA FD in GBK.
        LimitCase{"Chinese30832Shown", std::u16string(15416, u'数'),
                  SuccessfulEncrypt(RepeatedBlocks(u"47FE7E479E7C75D9A7F23568550BCEEF", 1927))},
        LimitCase{"Chinese30833Refused", std::u16string(15416, u'数') + u"a", kTooLarge}),
    [](const testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// ---- The one cipher object ----

TEST_F(TextCommandsTest, KeyIsSetAnewForEveryRun) {
    cRijndael* const first = &commands.Cipher();
    EXPECT_EQ(RunOn(Command::Encrypt, kText16, u"abc"), SuccessfulEncrypt(kCipher16));
    EXPECT_EQ(RunOn(Command::Encrypt, kText16, u"中文"),
              SuccessfulEncrypt(u"CD6AA0BA47C1FFF1C33854C7E24ACE7E"));
    EXPECT_EQ(RunOn(Command::Decrypt, kCipher16, u"abc"), SuccessfulDecrypt(kText16));
    EXPECT_EQ(&commands.Cipher(), first);
}

// A wrong key is not detected: other bytes come out and are shown as text.
TEST_F(TextCommandsTest, WrongKeyShowsOtherText) {
    const Events events = RunOn(Command::Decrypt, kCipher16, u"abd");
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[3].kind, EventKind::DataText);
    EXPECT_NE(events[3].text, kText16);
    EXPECT_EQ(events[4], CaptionEvent(kAppTitle));
}

}  // namespace
