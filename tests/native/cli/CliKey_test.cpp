// zelvora-cli's key where it is not what the person thinks: a key longer than
// the key size (only its first bytes count), a --hex-key pasted with 0x or
// separators or the wrong number of digits, a UTF-16 key file with half a
// character, and what the terminal prompt gives back when no key was typed.

#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "cli/LossRefusal.h"
#include "common/LostCharacters.h"
#include "common/TextForms.h"
#include "common/Utf8.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

class CliKey : public CliTest {
protected:
    CliKey() : CliTest("zelvora-cli-key-") { WriteFile(dir / "plain.txt", "some plain text"); }

    // encrypt-file under the key file's bytes, with extra options.
    Result EncryptWith(const std::string& keyFileBytes, std::vector<std::string> options = {}) {
        WriteFile(dir / "k", keyFileBytes);
        fs::remove(dir / "c.dvp");
        options.insert(options.end(),
                       {"encrypt-file", P("plain.txt"), P("c.dvp"), "--key-file", P("k")});
        return Run(options);
    }

    // What the engine makes of plain.txt under these key bytes.
    std::string EncryptedUnder(const std::vector<uint8_t>& key, int32_t keyBits) {
        cRijndael engine;
        engine.SetCipherKey(key, keyBits);
        engine.FileEncrypt(dir / "plain.txt", dir / "expected.dvp");
        return ReadFile(dir / "expected.dvp");
    }
};

// The tester's pair: two keys alike in their first 16 bytes open each other's
// files at 128 bits. That stays (stored files depend on the rule), but each
// use says so; a key within the size says nothing.
TEST_F(CliKey, AKeyPastTheKeySizeIsNotedEachTime) {
    const std::string kNote =
        "zelvora-cli: note: the key is 32 bytes in code page 936 (GBK), and at 128 bits only the "
        "first 16 count (its first 16 characters): keys that differ only after them are the same "
        "key\n";
    const Result alpha = EncryptWith("my-company-shared-key-2024-alpha\n");
    ASSERT_EQ(alpha.code, CliExit::kOk);
    EXPECT_EQ(alpha.err, kNote);
    const std::string made = ReadFile(dir / "c.dvp");
    // The other key opens it, and is told the same.
    WriteFile(dir / "beta", "my-company-shared-key-2025-beta!\n");
    const Result beta = Run({"decrypt-file", P("c.dvp"), P("back.txt"), "--key-file", P("beta")});
    EXPECT_EQ(beta.code, CliExit::kOk);
    EXPECT_EQ(beta.err, kNote);
    EXPECT_EQ(ReadFile(dir / "back.txt"), "some plain text");

    struct Case {
        const char* name;
        std::string key;  // UTF-8 key file line
        const char* bits;
        std::string note;  // empty: none
    } cases[] = {
        {"16 bytes at 128", "0123456789abcdef", "128", ""},
        {"24 bytes at 192", "0123456789abcdef01234567", "192", ""},
        {"25 bytes at 192", "0123456789abcdef012345678", "192",
         "the key is 25 bytes in code page 936 (GBK), and at 192 bits only the first 24 count "
         "(its first 24 characters)"},
        {"32 bytes at 256", "0123456789abcdef0123456789abcdef", "256", ""},
        {"33 bytes at 256", "0123456789abcdef0123456789abcdef!", "256",
         "the key is 33 bytes in code page 936 (GBK), and at 256 bits only the first 32 count "
         "(its first 32 characters)"},
        // Eight Chinese characters are 16 bytes; a ninth is past them.
        {"eight Chinese characters", "密码密码密码密码", "128", ""},
        {"nine Chinese characters", "密码密码密码密码密", "128",
         "the key is 18 bytes in code page 936 (GBK), and at 128 bits only the first 16 count "
         "(its first 8 characters)"},
        // The cut in the middle of a character's two bytes.
        {"cut inside a character", "abc密码密码密码密码", "128",
         "the key is 19 bytes in code page 936 (GBK), and at 128 bits only the first 16 count "
         "(its first 9 characters and the first byte of the 10th)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = EncryptWith(c.key + "\n", {"--key-bits", c.bits});
        ASSERT_EQ(r.code, CliExit::kOk) << r.err;
        if (c.note.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.rfind("zelvora-cli: note: " + c.note + ": keys that differ", 0), 0u)
                << r.err;
        }
        // The key rule is the window's, note or none.
        const int32_t bits = std::stoi(c.bits);
        EXPECT_EQ(ReadFile(dir / "c.dvp"), EncryptedUnder(AnsiKeyBytes(*Utf8ToText(c.key)), bits));
    }

    // Text commands say it too, on standard error only.
    WriteFile(dir / "k", "my-company-shared-key-2024-alpha\n");
    const Result text = Run({"encrypt-text", "--key-file", P("k")}, "x");
    EXPECT_EQ(text.code, CliExit::kOk);
    EXPECT_EQ(text.err, kNote);
    EXPECT_EQ(text.out.find("note"), std::string::npos);
}

// --hex-key takes exactly key-bits/4 digits, after one leading 0x and the
// separators people paste (spaces, ':', '-' between bytes), or refuses with
// the count found and the count needed. The window's hex mode would read the
// 0 of 0x as a digit, shifting every byte by half, or take a wrong count as
// text: the CLI does neither.
TEST_F(CliKey, HexKeyIsExactlyItsDigitsOrRefused) {
    std::vector<uint8_t> key16(16), key32(32);
    for (size_t i = 0; i < key32.size(); ++i) key32[i] = static_cast<uint8_t>(i * 0x11);
    std::copy(key32.begin(), key32.begin() + 16, key16.begin());
    const std::string digits16 = "00112233445566778899aabbccddeeff";
    const std::string digits32 = digits16 + "102132435465768798a9bacbdcedfe0f";
    for (size_t i = 16; i < 32; ++i)
        key32[i] = static_cast<uint8_t>(std::stoi(digits32.substr(2 * i, 2), nullptr, 16));

    struct Case {
        const char* name;
        std::string line;
        const char* bits;
        std::string says;  // empty: accepted, as these key bytes
    } cases[] = {
        {"plain", digits16, "128", ""},
        {"0x", "0x" + digits16, "128", ""},
        {"0X and spaces around", "  0X" + digits16 + " ", "128", ""},
        {"colons", "00:11:22:33:44:55:66:77:88:99:AA:BB:CC:DD:EE:FF", "128", ""},
        {"dashes and spaces", "0011-2233 4455-6677 8899-aabb ccdd-eeff", "128", ""},
        {"256 bits", "0x" + digits32, "256", ""},
        {"0x counted as digits in the window: one too many", "0x0" + digits16, "128",
         "--hex-key at 128 bits takes 32 hexadecimal digits (16 bytes), and the key has 33 "
         "after its leading 0x"},
        {"one short", digits16.substr(1), "128",
         "--hex-key at 128 bits takes 32 hexadecimal digits (16 bytes), and the key has 31"},
        {"128-bit digits at 256", digits16, "256",
         "--hex-key at 256 bits takes 64 hexadecimal digits (32 bytes), and the key has 32"},
        {"256-bit digits at 192", digits32, "192",
         "--hex-key at 192 bits takes 48 hexadecimal digits (24 bytes), and the key has 64"},
        {"text", "correct horse battery staple", "128",
         "--hex-key: the key has 'o' at character 2, which is no hexadecimal digit"},
        {"0x inside", digits16.substr(0, 8) + "0x" + digits16.substr(8), "128",
         "--hex-key: the key has 'x' at character 10, which is no hexadecimal digit"},
        {"C array", "0x00, 0x11", "128",
         "--hex-key: the key has ',' at character 5, which is no hexadecimal digit"},
        {"separator inside a byte", "001 12233445566778899aabbccddeeff", "128",
         "--hex-key: the separator at character 4 stands inside a byte"},
        {"a character the window judges by its low byte",
         "00112233445566778899aabbccddee\xC4\xB0"
         "f",
         "128", "--hex-key: the key has '\xC4\xB0' at character 31, which is no hexadecimal digit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result r = EncryptWith(c.line + "\n", {"--hex-key", "--key-bits", c.bits});
        if (c.says.empty()) {
            ASSERT_EQ(r.code, CliExit::kOk) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(
                ReadFile(dir / "c.dvp"),
                EncryptedUnder(std::string(c.bits) == "128" ? key16 : key32, std::stoi(c.bits)));
        } else {
            EXPECT_EQ(r.code, CliExit::kRefused);
            EXPECT_EQ(r.err.rfind("zelvora-cli: " + c.says, 0), 0u) << r.err;
            EXPECT_FALSE(fs::exists(dir / "c.dvp"));
        }
    }
}

// UTF-16 key files with half a character: refused, naming the code unit,
// rather than read as U+FFFD (a '?' in the key under --lossy) or cut short.
TEST_F(CliKey, UTF16KeyFileWithHalfACharacterIsRefused) {
    struct Case {
        const char* name;
        std::string bytes;
        const char* says;  // empty: accepted as the key "a😀b"
    } cases[] = {
        {"whole pair, little-endian",
         std::string("\xFF\xFE"
                     "a\0"
                     "\x3D\xD8\x00\xDE"
                     "b\0\n\0",
                     12),
         ""},
        {"whole pair, big-endian",
         std::string("\xFE\xFF"
                     "\0a"
                     "\xD8\x3D\xDE\x00"
                     "\0b",
                     10),
         ""},
        {"lone high surrogate",
         std::string("\xFF\xFE"
                     "a\0"
                     "\x00\xD8"
                     "b\0",
                     8),
         "the key file's first line (UTF-16) holds an unpaired surrogate U+D800 at character 2"},
        {"lone low surrogate, big-endian",
         std::string("\xFE\xFF"
                     "\0a\0b"
                     "\xDC\x01",
                     8),
         "the key file's first line (UTF-16) holds an unpaired surrogate U+DC01 at character 3"},
        {"high surrogate last",
         std::string("\xFF\xFE"
                     "a\0"
                     "\x3D\xD8"
                     "\r\0\n\0",
                     10),
         "the key file's first line (UTF-16) holds an unpaired surrogate U+D83D at character 2"},
        {"high surrogate before a pair",
         std::string("\xFF\xFE"
                     "\x3D\xD8\x3D\xD8\x00\xDE",
                     8),
         "the key file's first line (UTF-16) holds an unpaired surrogate U+D83D at character 1"},
        {"odd byte at the end",
         std::string("\xFF\xFE"
                     "a\0 \0b\0"
                     "c",
                     9),
         "is UTF-16 (its byte-order mark says so), but has an odd byte at the end of its first "
         "line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool lossy : {false, true}) {
            const Result r = EncryptWith(
                c.bytes, lossy ? std::vector<std::string>{"--lossy"} : std::vector<std::string>{});
            if (std::string(c.says).empty()) {
                EXPECT_EQ(r.code, lossy ? CliExit::kOk : CliExit::kRefused) << r.err;
                continue;
            }
            EXPECT_EQ(r.code, CliExit::kRefused);
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
            EXPECT_FALSE(fs::exists(dir / "c.dvp"));
        }
    }
    // The whole pair is the emoji, as the same key from UTF-8 (under --lossy: GBK lacks it).
    EncryptWith(std::string("\xFF\xFE"
                            "a\0"
                            "\x3D\xD8\x00\xDE"
                            "b\0",
                            10),
                {"--lossy"});
    const std::string fromUtf16 = ReadFile(dir / "c.dvp");
    ASSERT_EQ(EncryptWith("a\xF0\x9F\x98\x80"
                          "b\n",
                          {"--lossy"})
                  .code,
              CliExit::kOk);
    EXPECT_EQ(ReadFile(dir / "c.dvp"), fromUtf16);
}

// What the prompt gives back, each said as what happened; a stop ends with
// 128 + the signal, as a stopped file command does.
TEST_F(CliKey, EachPromptOutcomeIsSaidAsItHappened) {
    using Outcome = TypedKey::Outcome;
    struct Case {
        const char* name;
        TypedKey typed;
        int code;
        const char* says;
    } cases[] = {
        {"no terminal",
         {Outcome::NoTerminal, u"", "", 0},
         CliExit::kUsage,
         "zelvora-cli: no key: give --key-file PATH, or run on a terminal to be asked\n"},
        {"Ctrl+D",
         {Outcome::Ended, u"", "", 0},
         CliExit::kRefused,
         "zelvora-cli: no key: the input ended before a key was typed; nothing was done\n"},
        {"GBK bytes on a UTF-8 terminal",
         {Outcome::NotText, u"", "UTF-8", 0},
         CliExit::kRefused,
         "zelvora-cli: the key typed is not UTF-8 text, which the terminal's locale (LANG) says "
         "it sends: is the terminal set to another character set?\n"},
        {"Ctrl+C",
         {Outcome::Stopped, u"", "UTF-8", SIGINT},
         128 + SIGINT,
         "zelvora-cli: stopped at the key prompt: nothing was done\n"},
        {"SIGTERM",
         {Outcome::Stopped, u"", "UTF-8", SIGTERM},
         128 + SIGTERM,
         "zelvora-cli: stopped at the key prompt: nothing was done\n"},
        {"Enter alone",
         {Outcome::Typed, u"", "", 0},
         CliExit::kRefused,
         "zelvora-cli: the key is empty\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::istringstream in("text");
        std::ostringstream out, err;
        CliContext context{in, out, err, [&] { return c.typed; }, false};
        EXPECT_EQ(RunZelvoraCli({"encrypt-file", P("plain.txt"), P("c.dvp")}, context), c.code);
        EXPECT_EQ(err.str(), c.says);
        EXPECT_FALSE(fs::exists(dir / "c.dvp"));
    }
}

// The code page named is the one that lost the characters: 936 here, the
// system's own on a Windows set to another.
TEST(CliCodePage, RefusalNamesTheCodePageThatLostTheCharacters) {
    LostCharacters two;
    two.count = 2;
    two.first = u"密";
    two.firstPosition = 1;
    EXPECT_EQ(LossRefusal(two, LossyInput::Key, 1252),
              "the key has 2 characters that code page 1252 (Western European), the code page "
              "this Windows is set to, cannot hold, the first '\xE5\xAF\x86' (U+5BC6) at "
              "character 1: they would become '?' or look-alikes, and the key a different, weaker "
              "key; give --lossy to go on all the same");
    EXPECT_NE(LossRefusal(two, LossyInput::Text, 936).find(" that code page 936 (GBK) cannot hold"),
              std::string::npos);
    EXPECT_EQ(CodePageName(65001), "code page 65001 (UTF-8)");
    EXPECT_EQ(CodePageName(12345), "code page 12345");
}

}  // namespace
