// zelvora-cli through RunZelvoraCli, the function its main calls: files and text
// in the program's formats under the program's key rule, the command line in any
// order, and each kind of failure with its message and exit code.

#include "app/ZelvoraCommands.h"
#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "common/Utf8.h"
#include "native/app/RecordingWindow.h"
#include "native/cli/CliTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

class Cli : public CliTest {
protected:
    Cli() : CliTest("zelvora-cli-test-") { WriteFile(dir / "key.txt", "correct horse\n"); }
};

TEST_F(Cli, FileRoundTripIsTheProgramsFormatWithOptionsAnywhere) {
    std::string data(4'000'000 + 1234, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7919) >> 5);
    WriteFile(dir / "plain.bin", data);

    const Result enc = Run({"--key-bits", "256", "encrypt-file", P("plain.bin"), "--key-file",
                            P("key.txt"), P("c.dvp")});
    ASSERT_EQ(enc.code, CliExit::kOk) << enc.err;
    EXPECT_EQ(enc.err, "");

    // The same bytes as the engine makes under the program's key for that text.
    cRijndael engine = Keyed(u"correct horse", 256);
    engine.FileEncrypt(dir / "plain.bin", dir / "engine.dvp");
    EXPECT_TRUE(ReadFile(dir / "c.dvp") == ReadFile(dir / "engine.dvp"));
    engine.FileDecrypt(dir / "engine-back.bin", dir / "c.dvp");
    EXPECT_TRUE(ReadFile(dir / "engine-back.bin") == data);

    const Result dec = Run({"decrypt-file", "--key-file=" + P("key.txt"), P("c.dvp"), P("back.bin"),
                            "--key-bits=256"});
    ASSERT_EQ(dec.code, CliExit::kOk) << dec.err;
    EXPECT_TRUE(ReadFile(dir / "back.bin") == data);
}

TEST_F(Cli, KeyFileGivesItsFirstLineInTheProgramsCodePage) {
    WriteFile(dir / "plain.txt", "some text to keep safe");
    cRijndael engine = Keyed(u"密码 key", 128);
    engine.FileEncrypt(dir / "plain.txt", dir / "expected.dvp");
    const std::string expected = ReadFile(dir / "expected.dvp");

    // UTF-8 on disk, with and without a byte-order mark, LF or CRLF, more lines after.
    for (const std::string keyFile :
         {"\xE5\xAF\x86\xE7\xA0\x81 key\n", "\xE5\xAF\x86\xE7\xA0\x81 key\r\nsecond line\n",
          "\xEF\xBB\xBF\xE5\xAF\x86\xE7\xA0\x81 key", "\xE5\xAF\x86\xE7\xA0\x81 key\n\n"}) {
        SCOPED_TRACE(keyFile);
        WriteFile(dir / "k.txt", keyFile);
        const Result r =
            Run({"encrypt-file", P("plain.txt"), P("c.dvp"), "--key-file", P("k.txt")});
        ASSERT_EQ(r.code, CliExit::kOk) << r.err;
        EXPECT_TRUE(ReadFile(dir / "c.dvp") == expected);
    }

    // Typed on the terminal, the same text is the same key.
    const Result typed = Run({"encrypt-file", P("plain.txt"), P("t.dvp")}, "", u"密码 key");
    ASSERT_EQ(typed.code, CliExit::kOk) << typed.err;
    EXPECT_TRUE(ReadFile(dir / "t.dvp") == expected);
}

// The digits are the key bytes, as in the program's hex mode; any other count
// of them is refused (CliKey_test.cpp), not taken as text.
TEST_F(Cli, HexKeyDigitsAreTheKeyBytes) {
    WriteFile(dir / "plain.txt", "hex keyed");
    const std::u16string digits = u"000102030405060708090a0b0c0d0e0f";
    WriteFile(dir / "hex.txt", "000102030405060708090a0b0c0d0e0f\n");
    cRijndael engine = Keyed(digits, 128, true);
    engine.FileEncrypt(dir / "plain.txt", dir / "expected.dvp");
    const Result r =
        Run({"encrypt-file", "--hex-key", "--key-file", P("hex.txt"), P("plain.txt"), P("c.dvp")});
    ASSERT_EQ(r.code, CliExit::kOk) << r.err;
    EXPECT_TRUE(ReadFile(dir / "c.dvp") == ReadFile(dir / "expected.dvp"));
    // The digits really are the key bytes, not the text's bytes.
    cRijndael asText = Keyed(digits, 128, false);
    asText.FileEncrypt(dir / "plain.txt", dir / "text.dvp");
    EXPECT_FALSE(ReadFile(dir / "c.dvp") == ReadFile(dir / "text.dvp"));
}

TEST_F(Cli, TextIsTheDataBoxsGroupedHexAndComesBack) {
    const std::string text = "\xE4\xB8\xAD\xE6\x96\x87 and more than sixteen bytes of text\n";
    const Result enc = Run({"encrypt-text", "--key-file", P("key.txt")}, text);
    ASSERT_EQ(enc.code, CliExit::kOk) << enc.err;

    cRijndael engine = Keyed(u"correct horse", 128);
    Bytes ciphertext;
    engine.ArrayEncrypt(TextToAnsi(u"中文 and more than sixteen bytes of text\n"), ciphertext, 0);
    const std::u16string hex = BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), 16);
    EXPECT_EQ(enc.out, std::string(hex.begin(), hex.end()) + "\n");

    const Result dec = Run({"--key-file", P("key.txt"), "decrypt-text"}, enc.out);
    ASSERT_EQ(dec.code, CliExit::kOk) << dec.err;
    EXPECT_EQ(dec.out, text);  // the padding's NULs are gone, nothing added
}

// A decrypted text ends before its first NUL, in the window and here alike: a
// stored text reads the same in both, also when a NUL stands inside it.
TEST_F(Cli, DecryptedTextEndsAtTheFirstNulLikeTheDataBox) {
    struct Case {
        const char* name;
        std::string text;  // UTF-8, as standard input gives it
        std::string shown;
    } cases[] = {
        {"NulInTheMiddle", std::string("before\0after", 12), "before"},
        {"SeveralNuls", std::string("\xE4\xB8\xAD\xE6\x96\x87\0\0 tail\0", 13),
         "\xE4\xB8\xAD\xE6\x96\x87"},
        {"LeadingNul", std::string("\0hidden", 7), ""},
        {"NulOpensTheSecondBlock", "sixteen bytes..." + std::string(1, '\0') + "more",
         "sixteen bytes..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result enc = Run({"encrypt-text", "--key-file", P("key.txt")}, c.text);
        ASSERT_EQ(enc.code, CliExit::kOk) << enc.err;

        const Result dec = Run({"decrypt-text", "--key-file", P("key.txt")}, enc.out);
        ASSERT_EQ(dec.code, CliExit::kOk) << dec.err;
        EXPECT_EQ(dec.out, c.shown);

        // The window's data box, given the same ciphertext and key.
        RecordingWindow window;
        window.dataText = *Utf8ToText(enc.out);
        window.keyText = u"correct horse";
        ZelvoraCommands(window).cmdDecrypt_Click();
        EXPECT_EQ(TextToUtf8(window.dataText), dec.out);
    }
}

TEST_F(Cli, UsageErrorsSayWhatIsWrong) {
    WriteFile(dir / "plain.txt", "x");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command 'frobnicate'"},
        {{"encrypt-file", P("plain.txt")}, "needs two file names"},
        {{"encrypt-file", "a", "b", "c"}, "needs two file names"},
        {{"encrypt-text", "a"}, "takes no file names"},
        {{"encrypt-text", "--key-bits", "100"}, "must be 128, 192 or 256"},
        {{"encrypt-text", "--key-bits"}, "needs a value"},
        {{"encrypt-text", "--key"}, "unknown option '--key'"},
        {{"encrypt-text", "--key-file"}, "needs a file name"},
        // Near misses of the option table: an empty value, a switch given one.
        {{"encrypt-text", "--key-bits="}, "not ''"},
        {{"encrypt-text", "--key-file="}, "needs a file name"},
        {{"encrypt-text", "--lossy=yes"}, "unknown option '--lossy=yes'"},
        {{"encrypt-text", "-x"}, "unknown option '-x'"},
        {{"encrypt-file", "a", "b", "--force"}, "--force is for decrypt-file only"},
        // No key file and no terminal to ask on: a script must say where the key is.
        {{"encrypt-file", P("plain.txt"), P("c.dvp")}, "no key"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        const Result r = Run(c.args, "data");
        EXPECT_EQ(r.code, CliExit::kUsage);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_FALSE(fs::exists(dir / "c.dvp"));

    const Result help = Run({"encrypt-file", "--help"});
    EXPECT_EQ(help.code, CliExit::kOk);
    EXPECT_NE(help.out.find("exit codes"), std::string::npos);
}

TEST_F(Cli, RefusedInputWritesNothing) {
    WriteFile(dir / "odd.dvp", std::string(17, 'x'));
    WriteFile(dir / "out.bin", "old contents");
    WriteFile(dir / "empty-key.txt", "\nsecond line is not the key\n");
    WriteFile(dir / "latin1-key.txt", "caf\xE9\n");
    struct Case {
        std::vector<std::string> args;
        std::string input;
        const char* says;
    } cases[] = {
        {{"decrypt-file", P("odd.dvp"), P("out.bin")},
         "",
         "File Size Error - ciphertext file not a multiple of block size"},
        {{"decrypt-text"}, "xyz, qrs!", "Text not Hex data"},
        {{"decrypt-text"},
         "00112233445566778899AABBCCDDEE",
         "ciphertext size not a multiple of block size"},
        {{"decrypt-text"}, "", "no data to decrypt"},
        {{"encrypt-text"}, "", "no data to encrypt"},
        {{"encrypt-text"}, "\xFF\xFE", "not UTF-8"},
        {{"encrypt-text", "--key-file", P("empty-key.txt")}, "x", "first line is empty"},
        {{"encrypt-text", "--key-file", P("latin1-key.txt")}, "x", "not UTF-8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        std::vector<std::string> args = c.args;
        if (args.size() < 3 || args[1] != "--key-file") {
            args.push_back("--key-file");
            args.push_back(P("key.txt"));
        }
        const Result r = Run(args, c.input);
        EXPECT_EQ(r.code, CliExit::kRefused);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(ReadFile(dir / "out.bin"), "old contents");

    const Result typedEmpty = Run({"encrypt-text"}, "x", u"");
    EXPECT_EQ(typedEmpty.code, CliExit::kRefused);
    EXPECT_NE(typedEmpty.err.find("the key is empty"), std::string::npos);
}

TEST_F(Cli, FileFailuresNameTheFileAndKeepTheOldOutput) {
    WriteFile(dir / "out.bin", "old contents");
    for (const char* command : {"encrypt-file", "decrypt-file"}) {
        SCOPED_TRACE(command);
        const Result r = Run({command, P("missing"), P("out.bin"), "--key-file", P("key.txt")});
        EXPECT_EQ(r.code, CliExit::kFileFailure);
        EXPECT_NE(r.err.find("cannot read " + P("missing")), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir / "out.bin"), "old contents");
    }
}

// A folder as OUT can never be replaced by a file: refused with its reason,
// asking nothing even where a terminal could answer, and left as it was.
TEST_F(Cli, AFolderAsOutIsRefusedWithoutAQuestion) {
    WriteFile(dir / "plain.txt", "some text");
    ASSERT_EQ(Run({"encrypt-file", P("plain.txt"), P("c.dvp"), "--key-file", P("key.txt")}).code,
              CliExit::kOk);
    fs::create_directory(dir / "folder");
    WriteFile(dir / "folder" / "inside", "kept");
    for (const char* command : {"encrypt-file", "decrypt-file"}) {
        SCOPED_TRACE(command);
        const std::string in = std::string(command) == "encrypt-file" ? P("plain.txt") : P("c.dvp");
        const Result r = Run({command, in, P("folder"), "--key-file", P("key.txt")}, "", u"y\n");
        EXPECT_EQ(r.code, CliExit::kFileFailure);
        EXPECT_EQ(r.err, "zelvora-cli: cannot write " + P("folder") +
                             ": this name is a folder, not a file\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(ReadFile(dir / "folder" / "inside"), "kept");
    }
}

// A key file that cannot be used says why, in the file layer's words or the system's.
TEST_F(Cli, KeyFileFailuresSayWhy) {
    fs::create_directory(dir / "folder");
    struct Case {
        std::string keyFile;
        std::string says;  // empty: the system's own reason, whatever its language
    } cases[] = {
        {P("no-such-key"), ""},
        {P("folder"), "this name is a folder, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keyFile);
        const Result r = Run({"encrypt-text", "--key-file", c.keyFile}, "x");
        EXPECT_EQ(r.code, CliExit::kFileFailure);
        const std::string start = "zelvora-cli: cannot read the key file " + c.keyFile + ": ";
        ASSERT_EQ(r.err.rfind(start, 0), 0u) << r.err;
        EXPECT_GT(r.err.size(), start.size() + 1) << "no reason given";
        if (!c.says.empty()) {
            EXPECT_EQ(r.err, start + c.says + "\n");
        }
    }
}

// A wrong key is told with its own exit code, and costs no file: without
// --force nothing is written; with it the suspect bytes go only to a new name.
TEST_F(Cli, WrongKeyWritesNothingOrOnlyANewFileOnForce) {
    WriteFile(dir / "plain.txt", "a text of some length, more than a block");
    ASSERT_EQ(Run({"encrypt-file", P("plain.txt"), P("c.dvp"), "--key-file", P("key.txt")}).code,
              CliExit::kOk);
    const std::string c = ReadFile(dir / "c.dvp");
    {
        cRijndael wrong = Keyed(u"wrong", 128);
        Bytes last(c.end() - 16, c.end()), lastPlain(16);
        wrong.BlockDecrypt(lastPlain, last, 0, 0);
        ASSERT_FALSE(cRijndael::LastBlockIsPlausible(lastPlain.data()))
            << "pick another wrong key for this test";
    }
    const std::string warning =
        "zelvora-cli: warning - incorrect length field in decrypted file.\nWrong key or keysize?\n";

    struct Case {
        const char* name;
        bool force;
        bool exists;
        std::string says;  // after the warning; OUT stands for the output's path
        bool written;
    };
    const Case cases[] = {
        {"new", false, false,
         "zelvora-cli: nothing was written (--force writes the decrypted bytes all the same, to a "
         "name where no file exists yet)\n",
         false},
        {"existing", false, true,
         "zelvora-cli: nothing was written (--force writes the decrypted bytes all the same, to a "
         "name where no file exists yet)\n",
         false},
        {"new-force", true, false,
         "zelvora-cli: written all the same (--force), padding block included: OUT\n", true},
        {"existing-force", true, true,
         "zelvora-cli: OUT exists and was kept: a result under a suspect key never replaces a "
         "file\n",
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::string out = P(std::string(k.name) + ".txt");
        if (k.exists) WriteFile(out, "keep me");
        std::vector<std::string> args = {"decrypt-file", P("c.dvp"), out};
        if (k.force) args.push_back("--force");
        const Result r = Run(args, "", u"wrong");
        EXPECT_EQ(r.code, CliExit::kWrongKey);
        std::string says = k.says;
        if (const size_t at = says.find("OUT"); at != std::string::npos) says.replace(at, 3, out);
        EXPECT_EQ(r.err, warning + says);
        if (k.written) {
            // Every decrypted byte, the padding block included, for the user to judge.
            EXPECT_EQ(ReadFile(out).size(), c.size());
        } else if (k.exists) {
            EXPECT_EQ(ReadFile(out), "keep me");
        } else {
            EXPECT_FALSE(fs::exists(out));
        }
    }
    // No temporary file left anywhere.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) ++entries;
    EXPECT_EQ(entries, 6u) << "key.txt, plain.txt, c.dvp, existing, new-force, existing-force";

    // --force belongs to the one command that can have a suspect result.
    EXPECT_EQ(Run({"encrypt-file", P("plain.txt"), P("x.dvp"), "--force"}, "", u"k").code,
              CliExit::kUsage);
}

TEST_F(Cli, DecryptingAFileOntoItselfIsRefused) {
    WriteFile(dir / "plain.txt", "a text to keep");
    ASSERT_EQ(Run({"encrypt-file", P("plain.txt"), P("c.dvp"), "--key-file", P("key.txt")}).code,
              CliExit::kOk);
    const std::string encrypted = ReadFile(dir / "c.dvp");
    for (const std::string& output : {P("c.dvp"), (dir / "." / "c.dvp").string()}) {
        SCOPED_TRACE(output);
        const Result r = Run({"decrypt-file", P("c.dvp"), output, "--key-file", P("key.txt")});
        EXPECT_EQ(r.code, CliExit::kRefused);
        EXPECT_NE(r.err.find(P("c.dvp")), std::string::npos) << r.err;
        EXPECT_EQ(ReadFile(dir / "c.dvp"), encrypted);
    }
}

}  // namespace
