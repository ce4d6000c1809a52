// zelvora-cli with format 2, the real program run by a shell as a script runs
// it: both formats through files, pipes, redirections and texts, the format
// told by the input's first bytes; a wrong key, a changed chunk, a cut file and
// a damaged or unknown header, each with its exit code and nothing written;
// the options format 2 has no use for; and info. The program writes small
// Argon2 and chunk settings here through its test seam
// (ZELVORA_TEST_FORMAT2_PARAMS), so a derivation takes milliseconds and a few
// hundred bytes make several chunks.

#include "cipher/Format2.h"
#include "cipher/cRijndael.h"
#include "cli/CliMain.h"
#include "common/TextForms.h"
#include "native/cli/CliProgramTest_posix.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kChunk = 64;
constexpr size_t kSealedChunk = kChunk + format2::kTagSize;
constexpr char kSmallParams[] = "export ZELVORA_TEST_FORMAT2_PARAMS=64,8,1,1 && ";

const std::string kPython = "/usr/bin/python3";
const std::string kReference =
    std::string(ZELVORA_TEST_DATA_DIR) + "/../tools/format2_reference.py";

std::string Noise(size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    uint32_t x = seed * 2654435761u + 1;
    for (char& b : bytes) {
        x = x * 1103515245u + 12345u;
        b = static_cast<char>(x >> 24);
    }
    return bytes;
}

bool IsFormat2(const std::string& bytes) {
    return format2::StartsWithMagic(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// The bytes of a text in the grouped hexadecimal form.
std::string BytesOfHex(const std::string& hex) {
    Bytes bytes;
    HexToBytes(std::u16string(hex.begin(), hex.end()), bytes);
    return std::string(bytes.begin(), bytes.end());
}

std::string HexOf(const std::string& bytes) {
    const Bytes b(bytes.begin(), bytes.end());
    const std::u16string hex = BytesToHex(b, static_cast<int32_t>(b.size()), 16);
    return std::string(hex.begin(), hex.end());
}

class CliFormat2 : public CliProgramTest {
protected:
    CliFormat2() : CliProgramTest("zelvora-cli-format2-") { WriteFile(dir / "kw", "wrong\n"); }

    // Shell with the small settings in the environment.
    int Run(const std::string& script) { return Shell(kSmallParams + script); }

    // What format 1 makes of plain under the key "correct horse" at 128 bits.
    static std::string Format1(const std::string& plain) {
        cRijndael engine = Keyed(u"correct horse", 128);
        Bytes out;
        engine.ArrayEncrypt(Bytes(plain.begin(), plain.end()), out, 1);
        return std::string(out.begin(), out.end());
    }

    // A format 2 file of plain (the small settings), and its bytes.
    std::string Sealed(const std::string& plain, const std::string& name = "c") {
        WriteFile(dir / "plain", plain);
        EXPECT_EQ(Run("$Z encrypt-file --format 2 --key-file key plain " + name), 0) << Err();
        return ReadFile(dir / name);
    }

    // Standard output of a script (into the file "out").
    std::string Out() const { return ReadFile(dir / "out"); }

    bool Exists(const std::string& name) const { return fs::exists(dir / name); }
};

// Every way in and out, for format 1 by default and by --format 1, and for
// format 2: decryption finds the format itself, from a file, a redirected file,
// a pipe and a named pipe, and gives the bytes back. Format 1 stays the engine's
// bytes exactly; the 16 bytes read to tell the format come back in front of a
// stream, also when they are all it has and across the engine's 4 MB chunk.
TEST_F(CliFormat2, BothFormatsRoundTripThroughFilesAndStreams) {
    struct Route {
        const char* name;
        const char* encrypt;  // FORMAT stands for the format option
        const char* decrypt;
    } routes[] = {
        {"Files", "$Z encrypt-file FORMAT --key-file key plain c",
         "$Z decrypt-file --key-file key c back"},
        {"Pipes", "cat plain | $Z encrypt-file FORMAT --key-file key - - | cat > c",
         "cat c | $Z decrypt-file --key-file key - - | cat > back"},
        {"Redirections", "$Z encrypt-file FORMAT --key-file key - c < plain",
         "$Z decrypt-file --key-file key - back < c"},
        {"ToStandardOutput", "$Z encrypt-file FORMAT --key-file key plain - > c",
         "$Z decrypt-file --key-file key c - > back"},
        {"NamedPipe",
         "rm -f p && mkfifo p && { cat plain > p & } && $Z encrypt-file FORMAT --key-file key p c",
         "rm -f p && mkfifo p && { cat c > p & } && $Z decrypt-file --key-file key p back"},
    };
    const char* formats[] = {"", "--format 1", "--format 2"};
    for (const Route& route : routes) {
        for (const std::string format : formats) {
            const bool two = format == "--format 2";
            std::vector<size_t> sizes = {1, 15, 16, 17, 3 * kChunk + 5};
            const std::string name = route.name;
            if (!two && (name == "Pipes" || name == "Redirections"))
                sizes.push_back(4'000'000 + 33);
            for (const size_t size : sizes) {
                SCOPED_TRACE(std::string(route.name) + " " + format + " " + std::to_string(size));
                const std::string plain = Noise(size, static_cast<unsigned>(size));
                WriteFile(dir / "plain", plain);
                std::string encrypt = route.encrypt;
                encrypt.replace(encrypt.find("FORMAT"), 6, format);
                ASSERT_EQ(Run(encrypt), 0) << Err();
                const std::string sealed = ReadFile(dir / "c");
                EXPECT_EQ(IsFormat2(sealed), two);
                if (!two) {
                    EXPECT_TRUE(sealed == Format1(plain)) << "format 1 byte for byte";
                }
                ASSERT_EQ(Run(route.decrypt), 0) << Err();
                EXPECT_TRUE(ReadFile(dir / "back") == plain);
                EXPECT_EQ(Err(), "");
            }
        }
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"key", "kw", "plain", "c", "back", "err", "p"}))
        << "no temporary file left";
}

// Texts: format 2 keeps every character (a NUL, an emoji, line ends) and is
// the same bytes with the text flag in the grouped form; format 1 stays the
// data box's form by default, also for a text longer than a chunk, whose first
// digits were read to tell the format. Format 2 bytes not marked as text come
// out as digits, with a note.
TEST_F(CliFormat2, TextsOfBothFormats) {
    const std::string text = std::string("中文 😀 line\r\nNUL\0inside", 27) + " and after";
    WriteFile(dir / "text", text);
    ASSERT_EQ(Run("$Z encrypt-text --format 2 --key-file key < text > hex"), 0) << Err();
    const std::string hex = ReadFile(dir / "hex");
    const std::string sealed = BytesOfHex(hex);
    ASSERT_TRUE(IsFormat2(sealed));
    EXPECT_EQ(sealed[18], '\x01') << "the text flag";
    EXPECT_EQ(hex, HexOf(sealed) + "\n");
    ASSERT_EQ(Run("$Z decrypt-text --key-file key < hex > out"), 0) << Err();
    EXPECT_TRUE(Out() == text);

    // Format 1 by default, byte for byte the window's; several chunks of digits.
    const std::string ascii = std::string(300'000, 'z') + "end";
    WriteFile(dir / "ascii", ascii);
    ASSERT_EQ(Run("$Z encrypt-text --key-file key < ascii > hex1"), 0) << Err();
    cRijndael engine = Keyed(u"correct horse", 128);
    Bytes expected;
    engine.ArrayEncrypt(Bytes(ascii.begin(), ascii.end()), expected, 0);
    EXPECT_TRUE(ReadFile(dir / "hex1") ==
                HexOf(std::string(expected.begin(), expected.end())) + "\n");
    ASSERT_EQ(Run("$Z decrypt-text --key-file key < hex1 > out"), 0) << Err();
    EXPECT_TRUE(Out() == ascii);

    // A format 2 file's bytes as digits: no text flag. Every byte comes back as
    // digits, as the window's hex mode shows them, not as text cut at a NUL.
    const std::string bytes = Noise(40, 10) + std::string("\0after", 6);
    WriteFile(dir / "binhex", HexOf(Sealed(bytes)));
    ASSERT_EQ(Run("$Z decrypt-text --key-file key < binhex > out"), 0) << Err();
    EXPECT_EQ(Out(), HexOf(bytes) + "\n");
    EXPECT_NE(Err().find("note: the text is format 2 and holds bytes, not marked as text"),
              std::string::npos)
        << Err();
}

// A wrong key is certain in format 2: exit 5, nothing written anywhere, an
// existing OUT as it was, no temporary file, nothing on standard output.
TEST_F(CliFormat2, WrongKeyWritesNothing) {
    Sealed(Noise(5 * kChunk, 9));
    WriteFile(dir / "text", "a text");
    ASSERT_EQ(Run("$Z encrypt-text --format 2 --key-file key < text > hex"), 0) << Err();
    const char* scripts[] = {
        "$Z decrypt-file --key-file kw c back",
        "cat c | $Z decrypt-file --key-file kw - back",
        "$Z decrypt-file --key-file kw - back < c",
        "$Z decrypt-file --key-file kw c - > out",
        "cat c | $Z decrypt-file --key-file kw - - > out",
        "$Z decrypt-text --key-file kw < hex > out",
    };
    for (const bool outputExists : {false, true}) {
        for (const char* script : scripts) {
            SCOPED_TRACE(std::string(script) + (outputExists ? " over a file" : ""));
            std::error_code ignored;
            fs::remove(dir / "back", ignored);
            fs::remove(dir / "out", ignored);
            if (outputExists) WriteFile(dir / "back", "old");
            EXPECT_EQ(Run(script), CliExit::kWrongKey);
            EXPECT_NE(Err().find("wrong key: "), std::string::npos) << Err();
            EXPECT_NE(Err().find("nothing was written"), std::string::npos) << Err();
            EXPECT_EQ(Exists("back") ? ReadFile(dir / "back") : "none",
                      outputExists ? "old" : "none");
            EXPECT_EQ(Exists("out") ? Out() : "", "");
            std::set<std::string> others = Names();
            for (const char* name :
                 {"key", "kw", "plain", "c", "text", "hex", "err", "out", "back"})
                others.erase(name);
            EXPECT_TRUE(others.empty()) << "a temporary file: " << *others.begin();
        }
    }
}

// A change anywhere in the data is refused at the chunk it falls in, counted
// from 1 for people, with exit 6: to a file nothing is written (an existing
// OUT kept), to standard output exactly the chunks before it have gone out,
// and the message says how many bytes.
TEST_F(CliFormat2, DamagedDataIsNamedByChunkAndNothingIsWritten) {
    // 9 whole chunks and a last one of 24 bytes.
    const std::string plain = Noise(9 * kChunk + 24, 4);
    const std::string sealed = Sealed(plain);
    const auto chunkAt = [](size_t i) { return format2::kHeaderSize + i * kSealedChunk; };
    struct Damage {
        const char* name;
        std::string bytes;
        size_t chunk;  // counting from 1
    };
    std::string flipped3 = sealed, flippedLast = sealed, swapped = sealed;
    flipped3[chunkAt(2) + 5] ^= 0x01;
    flippedLast[sealed.size() - 1] = static_cast<char>(flippedLast[sealed.size() - 1] ^ 0x80);
    swapped.replace(chunkAt(0), kSealedChunk, sealed.substr(chunkAt(1), kSealedChunk));
    swapped.replace(chunkAt(1), kSealedChunk, sealed.substr(chunkAt(0), kSealedChunk));
    const Damage damages[] = {
        {"ByteOfChunk3", flipped3, 3},
        {"LastTag", flippedLast, 10},
        {"ChunksSwapped", swapped, 1},
        {"LastChunkRemoved", sealed.substr(0, chunkAt(9)), 9},
        {"BytesAppended", sealed + std::string(32, '\0'), 10},
    };
    struct Route {
        const char* script;
        bool toStandardOutput;
    } routes[] = {
        {"$Z decrypt-file --key-file key d back", false},
        {"cat d | $Z decrypt-file --key-file key - back", false},
        {"$Z decrypt-file --key-file key d - > out", true},
        {"cat d | $Z decrypt-file --key-file key - - > out", true},
    };
    for (const Damage& damage : damages) {
        WriteFile(dir / "d", damage.bytes);
        for (const Route& route : routes) {
            SCOPED_TRACE(std::string(damage.name) + ": " + route.script);
            WriteFile(dir / "back", "old");
            EXPECT_EQ(Run(route.script), CliExit::kDamaged);
            const std::string chunk =
                "changed or damaged: chunk " + std::to_string(damage.chunk) + " of the data";
            EXPECT_NE(Err().find(chunk), std::string::npos) << Err();
            EXPECT_EQ(ReadFile(dir / "back"), "old");
            if (route.toStandardOutput) {
                const size_t out = (damage.chunk - 1) * kChunk;
                EXPECT_TRUE(Out() == plain.substr(0, out));
                EXPECT_NE(Err().find(out == 0 ? "nothing was written to standard output"
                                              : "the " + std::to_string(out) +
                                                    " bytes before it had already gone"),
                          std::string::npos)
                    << Err();
            } else {
                EXPECT_NE(Err().find("nothing was written"), std::string::npos) << Err();
            }
        }
    }
    // A length no whole file can have is told as a cut, before any key work.
    WriteFile(dir / "d", sealed.substr(0, sealed.size() - 1));
    EXPECT_EQ(Run("$Z decrypt-file --key-file key d back"), CliExit::kDamaged);
    EXPECT_NE(Err().find("d was cut short or lengthened: " + std::to_string(sealed.size() - 1) +
                         " bytes is no length a whole format 2 file can have"),
              std::string::npos)
        << Err();
    // A text is the same bytes: a changed digit names its chunk, and nothing
    // of the text goes out.
    WriteFile(dir / "hex", HexOf(flipped3));
    EXPECT_EQ(Run("$Z decrypt-text --key-file key < hex > out"), CliExit::kDamaged);
    EXPECT_EQ(Err(),
              "zelvora-cli: the text on standard input was changed or damaged: chunk 3 of "
              "the data (counting from 1) fails its check; nothing was written\n");
    EXPECT_EQ(Out(), "");
    EXPECT_EQ(Names(),
              (std::set<std::string>{"key", "kw", "plain", "c", "d", "back", "out", "hex", "err"}));
}

// The header's CRC over a changed byte is damage; a good CRC over a version
// this program does not know is a newer program's file. Both exit 6 before any
// key work, and info tells them apart.
TEST_F(CliFormat2, DamagedOrUnknownHeader) {
    const std::string sealed = Sealed(Noise(100, 5));
    std::string damaged = sealed;
    damaged[40] ^= 0x01;  // in the salt
    WriteFile(dir / "damaged", damaged);
    // Version 3, the CRC made good again.
    WriteFile(dir / "newer", sealed);
    ASSERT_EQ(Shell(kPython +
                    " -c 'import sys, zlib, struct; b = bytearray(open(\"newer\", \"rb\").read()); "
                    "b[16] = 3; b[100:104] = struct.pack(\"<I\", zlib.crc32(bytes(b[:100]))); "
                    "open(\"newer\", \"wb\").write(b)'"),
              0)
        << Err();
    struct Case {
        const char* file;
        const char* says;
        const char* header;
    } cases[] = {
        {"damaged", "the format 2 header of damaged is damaged (its check sum does not match",
         "header: damaged (its check sum does not match, or it is cut short)\n"},
        {"newer", "newer was made by a newer program, or its header was altered",
         "header: unknown (a version, suite, flag or setting this program does not know: made "
         "by a newer program, or altered)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Run(std::string("$Z decrypt-file --key-file key ") + c.file + " back"),
                  CliExit::kDamaged);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        EXPECT_FALSE(Exists("back"));
        EXPECT_EQ(Run(std::string("cat ") + c.file + " | $Z decrypt-file --key-file key - - > out"),
                  CliExit::kDamaged);
        EXPECT_NE(Err().find("nothing was written to standard output"), std::string::npos) << Err();
        EXPECT_EQ(Shell(std::string("$Z info ") + c.file + " > out"), 0) << Err();
        EXPECT_NE(Out().find(std::string("format: 2\n") + c.header), std::string::npos) << Out();
    }
}

// What format 2 has no use for is refused with its reason (exit 2) before any
// work: nothing is written. --force is found out once IN shows format 2.
TEST_F(CliFormat2, OptionsFormat2HasNoUseForAreRefused) {
    Sealed("sealed");
    ASSERT_EQ(Run("$Z encrypt-text --format 2 --key-file key < plain > hex"), 0) << Err();
    struct Case {
        const char* script;
        const char* says;
    } cases[] = {
        {"$Z encrypt-file --format 2 --key-bits 256 --key-file key plain out",
         "--key-bits has no meaning for format 2"},
        {"$Z encrypt-file --hex-key --format=2 --key-file key plain out",
         "--hex-key has no meaning for format 2"},
        {"$Z encrypt-text --format 2 --lossy --key-file key < plain > out",
         "--lossy has no meaning for format 2"},
        {"$Z decrypt-file --format 2 --key-file key c out",
         "--format is for encrypting: decrypt-file tells the format by the first 16 bytes"},
        {"$Z decrypt-text --format 1 --key-file key < hex > out",
         "--format is for encrypting: decrypt-text tells"},
        {"$Z encrypt-file --format 3 --key-file key plain out", "--format must be 1 or 2, not '3'"},
        {"$Z decrypt-file --force --key-file key c out",
         "c is format 2. --force has no meaning for format 2"},
        {"cat c | $Z decrypt-file --force --key-file key - - > out",
         "standard input is format 2. --force has no meaning"},
        {"$Z decrypt-file --key-bits 192 --key-file key c out",
         "c is format 2. --key-bits has no meaning"},
        {"$Z decrypt-text --hex-key --key-file key < hex > out",
         "the text is format 2. --hex-key has no meaning"},
        {"$Z info --key-file key c > out", "info takes no key and no options"},
        {"ZELVORA_TEST_FORMAT2_PARAMS=64,8,1 $Z encrypt-file --format 2 --key-file key plain out",
         "ZELVORA_TEST_FORMAT2_PARAMS is '64,8,1', not C,m,t,p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        std::error_code ignored;
        fs::remove(dir / "out", ignored);
        EXPECT_EQ(Run(c.script), CliExit::kUsage);
        EXPECT_NE(Err().find(c.says), std::string::npos) << Err();
        EXPECT_EQ(Exists("out") ? Out() : "", "");
    }
    // The same options with format 1 still do what they did.
    ASSERT_EQ(Shell("$Z encrypt-file --key-bits 256 --key-file key plain c1"), 0) << Err();
    EXPECT_EQ(Shell("$Z decrypt-file --key-bits 256 --force --key-file key c1 back"), 0) << Err();
    EXPECT_EQ(ReadFile(dir / "back"), "sealed");
}

// info without a key: every line of a format 2 file, format 1, standard input,
// a file cut to a length no whole file has, and a missing file.
TEST_F(CliFormat2, InfoTellsTheFormatAndSettings) {
    const std::string sealed = Sealed(Noise(3 * kChunk + 10, 6));
    std::string salt;
    char pair[3];
    for (size_t i = 36; i < 52; ++i) {
        std::snprintf(pair, sizeof pair, "%02x", static_cast<uint8_t>(sealed[i]));
        salt += pair;
    }
    const std::string settings =
        "format: 2\nheader: good\nversion: 2\n"
        "suite: 1 (Argon2id, HKDF-SHA-256, HMAC-SHA-256, AES-256-GCM)\ncontent: binary\n"
        "chunk-size: 64\nargon2-memory-kib: 8\nargon2-passes: 1\nargon2-lanes: 1\nsalt: " +
        salt + "\n";
    const std::string size = std::to_string(sealed.size());
    ASSERT_EQ(Shell("$Z info c > out"), 0) << Err();
    EXPECT_EQ(Out(), "file: c\nsize: " + size + "\n" + settings +
                         "chunks: 4\nplaintext-size: 192 to 207\n");
    ASSERT_EQ(Shell("cat c | $Z info - > out"), 0) << Err();
    EXPECT_EQ(Out(), "file: -\nsize: " + size + "\n" + settings +
                         "chunks: 4\nplaintext-size: 192 to 207\n");

    WriteFile(dir / "cut", sealed.substr(0, sealed.size() - 3));
    ASSERT_EQ(Shell("$Z info cut > out"), 0) << Err();
    EXPECT_EQ(Out(), "file: cut\nsize: " + std::to_string(sealed.size() - 3) + "\n" + settings +
                         "chunks: unknown (the size is not that of a whole format 2 file: cut "
                         "short or lengthened)\n");

    WriteFile(dir / "c1", Format1("format one"));
    ASSERT_EQ(Shell("$Z info c1 > out"), 0) << Err();
    EXPECT_EQ(Out(),
              "file: c1\nsize: 16\nformat: 1\n"
              "description: not a Zelvora format 2 file; read as format 1 (.dvp)\n");

    EXPECT_EQ(Shell("$Z info missing > out"), CliExit::kFileFailure);
    EXPECT_EQ(Err(), "zelvora-cli: cannot read missing: No such file or directory\n");
}

// Whether a process waits in ppoll: how the file layer waits on a pipe.
bool WaitsOnItsInput(pid_t pid) {
    const std::string call = ReadFile("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind(std::to_string(SYS_ppoll) + " ", 0) == 0;
}

// A signal while format 2 works on a pipe: exit 128 + the signal, the old
// output as it was, no temporary file. The pipe is filled with far more than
// a chunk and held open, so the program is mid-way whenever the signal comes;
// or it has a few bytes, fewer than tell the format, and the signal comes once
// the program waits for the rest.
TEST_F(CliFormat2, SignalMidWayStopsCleanly) {
    const std::string sealed = Sealed(Noise(2'000'000, 8));
    struct Case {
        const char* command;
        std::string feed;
    } cases[] = {
        {"encrypt-file", Noise(1'000'000, 9)},
        {"decrypt-file", sealed.substr(0, 1'000'000)},
        {"decrypt-file", sealed.substr(0, 5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " of " + std::to_string(c.feed.size()) + " bytes");
        WriteFile(dir / "out", "old output");
        int feed[2];
        ASSERT_EQ(pipe(feed), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            dup2(feed[0], STDIN_FILENO);
            close(feed[0]);
            close(feed[1]);
            const int err = open((dir / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(err, STDERR_FILENO);
            if (chdir(dir.c_str()) != 0) _exit(99);
            std::signal(SIGTERM, SIG_DFL);
            setenv("ZELVORA_TEST_FORMAT2_PARAMS", "64,8,1,1", 1);
            // Decryption takes no --format: it reads the format.
            const bool encrypt = std::string(c.command) == "encrypt-file";
            execl(ZELVORA_CLI_PATH, "zelvora-cli", c.command, "--key-file", "key", "-", "out",
                  encrypt ? "--format=2" : static_cast<char*>(nullptr),
                  static_cast<char*>(nullptr));
            _exit(98);
        }
        close(feed[0]);
        // Returns once the program has taken all but what the pipe holds.
        ASSERT_EQ(write(feed[1], c.feed.data(), c.feed.size()),
                  static_cast<ssize_t>(c.feed.size()));
        if (c.feed.size() < format2::kMagicSize) {
            for (int i = 0; i < 10'000 && !WaitsOnItsInput(pid); ++i) usleep(1000);
            ASSERT_TRUE(WaitsOnItsInput(pid)) << "the program never waited for its input";
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        close(feed[1]);
        ASSERT_TRUE(WIFEXITED(status))
            << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
        EXPECT_EQ(WEXITSTATUS(status), 128 + SIGTERM) << Err();
        EXPECT_EQ(Err(), "zelvora-cli: stopped: out was not written\n");
        EXPECT_EQ(ReadFile(dir / "out"), "old output");
        EXPECT_EQ(Names(), (std::set<std::string>{"key", "kw", "plain", "c", "out", "err"}));
    }
}

// The key is the key text as typed, as UTF-8: no code page (format 1 refuses
// this key without --lossy), no cut at a key size, the key file's line end not
// counted. An independent reading of the format opens what the program seals,
// and the program opens what it seals, as a file and as a text.
TEST_F(CliFormat2, KeyIsTheTextAsUtf8BothWaysWithTheReference) {
    const std::string key = "密码😀 a key far longer than thirty-two bytes";
    WriteFile(dir / "k", key + "\r\nsecond line\n");
    const std::string plain = Noise(2 * kChunk + 7, 7);
    WriteFile(dir / "plain", plain);
    EXPECT_EQ(Shell("$Z encrypt-file --key-file k plain c1"), CliExit::kRefused);
    ASSERT_EQ(Run("$Z encrypt-file --format 2 --key-file k plain c"), 0) << Err();
    EXPECT_EQ(Err(), "") << "no note about the code page or the key's length";

    if (std::system((kPython + " -c 'import argon2.low_level, "
                               "cryptography.hazmat.primitives.ciphers.aead' 2>/dev/null")
                        .c_str()) != 0)
        GTEST_SKIP() << kPython << " has no python3-argon2 or python3-cryptography (make deps)";
    const std::string reference = kPython + " '" + kReference + "' ";
    ASSERT_EQ(Shell(reference + "open '" + key + "' < c > back"), 0) << Err();
    EXPECT_TRUE(ReadFile(dir / "back") == plain);

    // Sealed by the reference, as a text (flag 1) with another salt and nonce.
    const std::string text = "参考 text 😀";
    WriteFile(dir / "text", text);
    ASSERT_EQ(Shell(reference + "seal '" + key +
                    "' 000102030405060708090a0b0c0d0e0f f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff 32 16 "
                    "2 2 1 < text > sealed"),
              0)
        << Err();
    WriteFile(dir / "hex", HexOf(ReadFile(dir / "sealed")));
    ASSERT_EQ(Shell("$Z decrypt-text --key-file k < hex > out"), 0) << Err();
    EXPECT_EQ(Out(), text);
    ASSERT_EQ(Shell("$Z decrypt-file --key-file k sealed out"), 0) << Err();
    EXPECT_EQ(Out(), text);
}

}  // namespace
