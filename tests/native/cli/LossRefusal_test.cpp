// zelvora-cli and the characters code page 936 cannot hold: a key (for every
// command) or a text to encrypt with such characters is refused with exit 3, the
// first of them named with its position, and nothing written; --lossy goes on
// with what the code page makes of them.

#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "cli/CliOptions.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CliLoss : public CliTest {
protected:
    CliLoss() : CliTest("zelvora-cli-loss-") {
        Write("plain.txt", "some plain text");
        Write("key.txt", "plain key\n");
        Write("yen-key.txt", "pass\xC2\xA5word\n");  // pass¥word
    }

    void Write(const std::string& name, const std::string& bytes) { WriteFile(dir / name, bytes); }
    std::string Read(const std::string& name) const { return ReadFile(dir / name); }

    // The grouped hex of text encrypted under the key bytes of keyText, by the
    // engine directly.
    static std::string EncryptedText(const std::u16string& text, const std::u16string& keyText) {
        cRijndael engine = Keyed(keyText, 128);
        std::vector<uint8_t> ciphertext;
        engine.ArrayEncrypt(TextToAnsi(text), ciphertext, 0);
        const std::u16string hex =
            BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), 16);
        return std::string(hex.begin(), hex.end()) + "\n";
    }
};

TEST_F(CliLoss, KeyIsRefusedByEveryCommand) {
    Write("out.bin", "old contents");
    Write("c.dvp", std::string(32, 'x'));
    const std::vector<std::vector<std::string>> commands = {
        {"encrypt-file", P("plain.txt"), P("out.bin")},
        {"decrypt-file", P("c.dvp"), P("out.bin")},
        {"encrypt-text"},
        {"decrypt-text"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0]);
        args.insert(args.end(), {"--key-file", P("yen-key.txt")});
        const Result r = Run(args, "00112233445566778899AABBCCDDEEFF");
        EXPECT_EQ(r.code, CliExit::kRefused);
        EXPECT_EQ(r.err,
                  "zelvora-cli: the key has a character that code page 936 (GBK) cannot hold, "
                  "'\xC2\xA5' (U+00A5) at character 5: it would become '?' or a look-alike, and "
                  "the key a different, weaker key; give --lossy to go on all the same\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(Read("out.bin"), "old contents");
    }
}

// With --lossy the key is what the code page makes of it: "¥" is written as "￥".
TEST_F(CliLoss, LossyKeyIsTheBestFitKey) {
    Write("full-width-key.txt", "pass\xEF\xBF\xA5word\n");  // pass￥word: GBK holds it
    const Result lossy = Run(
        {"encrypt-file", "--lossy", P("plain.txt"), P("a.dvp"), "--key-file", P("yen-key.txt")});
    ASSERT_EQ(lossy.code, CliExit::kOk) << lossy.err;
    const Result whole =
        Run({"encrypt-file", P("plain.txt"), P("b.dvp"), "--key-file", P("full-width-key.txt")});
    ASSERT_EQ(whole.code, CliExit::kOk) << whole.err;
    EXPECT_EQ(Read("a.dvp"), Read("b.dvp"));
}

TEST_F(CliLoss, TextToEncryptIsRefusedWithItsFirstLostCharacter) {
    struct Case {
        std::string text;
        std::string says;
    } cases[] = {
        // かな 한국어 😀 ñ: five lost, 한 the first, fourth character.
        {"\xE3\x81\x8B\xE3\x81\xAA \xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4 \xF0\x9F\x98\x80 \xC3\xB1",
         "the text has 5 characters that code page 936 (GBK) cannot hold, the first "
         "'\xED\x95\x9C' (U+D55C) at character 4: they would become '?' or look-alikes, and "
         "decrypting would not give them back"},
        // The emoji counts as one character and is named by its code point.
        {"a\xF0\x9F\x98\x80"
         "b",
         "the text has a character that code page 936 (GBK) cannot hold, '\xF0\x9F\x98\x80' "
         "(U+1F600) at character 2: it would become '?' or a look-alike, and decrypting would "
         "not give it back"},
    };
    for (const Case& c : cases) {
        const Result r = Run({"encrypt-text", "--key-file", P("key.txt")}, c.text);
        EXPECT_EQ(r.code, CliExit::kRefused);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--lossy"), std::string::npos);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(CliLoss, LossyTextIsEncryptedAsTheCodePageMakesIt) {
    const Result r = Run({"encrypt-text", "--lossy", "--key-file", P("key.txt")},
                         "\xE4\xB8\xAD \xED\x95\x9C \xF0\x9F\x98\x80 \xC2\xB2");  // 中 한 😀 ²
    ASSERT_EQ(r.code, CliExit::kOk) << r.err;
    EXPECT_EQ(r.out, EncryptedText(u"中 ? ?? 2", u"plain key"));
}

// Text the code page holds, private use of GBK's user-defined areas included,
// and a hex key used as bytes, are never refused.
TEST_F(CliLoss, WholeTextAndHexKeysAreNotRefused) {
    const Result text = Run({"encrypt-text", "--key-file", P("key.txt")},
                            "\xE4\xB8\xAD\xE6\x96\x87 \xEE\x93\x85 \xE2\x82\xAC");  // 中文  €
    ASSERT_EQ(text.code, CliExit::kOk) << text.err;
    EXPECT_EQ(text.out, EncryptedText(u"中文 \uE4C5 €", u"plain key"));

    // A hex key is its digits and never converted: a character among them that
    // is no digit is refused as such, not for the code page.
    Write("hex-key.txt", "00:01:02:03:04:05:06:07:08:09 0a0b0c0d0e0f \xC2\xA5\n");
    const Result hex = Run(
        {"encrypt-file", "--hex-key", P("plain.txt"), P("h.dvp"), "--key-file", P("hex-key.txt")});
    EXPECT_EQ(hex.code, CliExit::kRefused);
    EXPECT_NE(hex.err.find("no hexadecimal digit"), std::string::npos) << hex.err;
    Write("hex-key.txt", "00:01:02:03:04:05:06:07:08:09 0a0b0c0d0e0f\n");
    const Result whole = Run(
        {"encrypt-file", "--hex-key", P("plain.txt"), P("h.dvp"), "--key-file", P("hex-key.txt")});
    EXPECT_EQ(whole.code, CliExit::kOk) << whole.err;
}

TEST_F(CliLoss, HelpTellsOfTheRefusalAndLossy) {
    const Result help = Run({"--help"});
    EXPECT_EQ(help.code, CliExit::kOk);
    EXPECT_NE(help.out.find("--lossy"), std::string::npos);
    EXPECT_NE(help.out.find("code page 936 (GBK)\ncannot hold"), std::string::npos);
    EXPECT_EQ(help.out.find("This Windows is set to"), std::string::npos);
}

// On a Windows set to another code page, --help names that one, as the
// refusals do, and says what it means for keys made elsewhere.
TEST(CliHelpCodePage, NamesTheCodePageReallyUsed) {
    const std::string help = CliHelp(1252);
    EXPECT_NE(help.find("code page 1252 (Western European)\ncannot hold"), std::string::npos);
    EXPECT_NE(help.find("This Windows is set to code page 1252 (Western European)"),
              std::string::npos);
    EXPECT_EQ(help.find("CODE-PAGE"), std::string::npos) << "a mark left in the text";
    EXPECT_EQ(help.find("936 (GBK)\ncannot hold"), std::string::npos);
    EXPECT_EQ(help.find("936 (GBK) cannot"), std::string::npos);
}

}  // namespace
