// Format 2 against other implementations on this machine: what this program
// writes, read by the Python reading of the format (tests/tools/
// format2_reference.py on Debian's python3-cryptography and python3-argon2),
// this program's Argon2id against the Python one (skipped, saying why, where
// /usr/bin/python3 lacks those modules), and the header's CRC-32 against zlib's.

#include "cipher/Format2.h"
#include "cipher/Format2Crypto.h"
#include "native/cipher/Format2TestSupport.h"

#include <sys/wait.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

using Outcome = cRijndael::FileOutcome;

const std::string kPython = "/usr/bin/python3";
const std::string kReference =
    std::string(ZELVORA_TEST_DATA_DIR) + "/../tools/format2_reference.py";

// A word for the shell, whatever bytes it holds.
std::string Quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool ReferenceCanRun() {
    static const bool can = std::system((kPython + " -c 'import argon2.low_level, "
                                                   "cryptography.hazmat.primitives.ciphers.aead'"
                                                   " >/dev/null 2>&1")
                                            .c_str()) == 0;
    return can;
}

#define SKIP_WITHOUT_REFERENCE()                                               \
    if (!ReferenceCanRun())                                                    \
    GTEST_SKIP() << kPython                                                    \
                 << " has no python3-argon2 or python3-cryptography (apt-get " \
                    "install python3-argon2 python3-cryptography, or make deps)"

// Runs the reference with its input from a file; its output into another.
int RunReference(const std::string& arguments, const fs::path& in, const fs::path& out,
                 const fs::path& errors) {
    const std::string command = kPython + " " + Quoted(kReference) + " " + arguments + " <" +
                                Quoted(in.string()) + " >" + Quoted(out.string()) + " 2>" +
                                Quoted(errors.string());
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Format2Reference : public Format2Files {
protected:
    // What the reference reads out of a file, or nothing when it refuses.
    std::optional<Bytes> ReferenceOpens(const std::string& key, const fs::path& sealed) {
        if (RunReference("open " + Quoted(key), sealed, dir / "ref.out", dir / "ref.err") != 0)
            return std::nullopt;
        return ReadBytes(dir / "ref.out");
    }
};

TEST_F(Format2Reference, ReadsWhatThisProgramWritesAsFilesAndTexts) {
    SKIP_WITHOUT_REFERENCE();
    const std::string key = "参考 reference ключ";
    // New salt and nonces, as a user's encryption makes them; the chunk size
    // of the known answers, so every ending against the chunks occurs.
    const format2::SealingKey sealing = format2::PrepareSealingKey(key, {64, 32, 2, 2});
    format2::Engine engine;
    for (size_t n : {0, 1, 15, 16, 63, 64, 65, 128, 1000}) {
        SCOPED_TRACE(n);
        const Bytes plain = Noise(n, n + 11);
        WriteBytes(dir / "plain", plain);
        ASSERT_EQ(engine.EncryptOutcome(sealing, dir / "plain", dir / "sealed"), Outcome::Written);
        EXPECT_EQ(ReferenceOpens(key, dir / "sealed"), plain)
            << AsString(ReadBytes(dir / "ref.err"));

        const std::string text = AsString(Noise(n, n + 12));
        WriteBytes(dir / "text", format2::SealText(sealing, text));
        EXPECT_EQ(ReferenceOpens(key, dir / "text"), AsBytes(text))
            << AsString(ReadBytes(dir / "ref.err"));
        EXPECT_EQ(ReadBytes(dir / "text").at(18), 1) << "the text flag";
    }
}

TEST_F(Format2Reference, ReadsAFileUnderTheWrittenSettings) {
    SKIP_WITHOUT_REFERENCE();
    const std::string key = "written settings";
    const format2::SealingKey sealing = format2::PrepareSealingKey(key);
    const Bytes plain = Noise(4'000'001, 3);
    WriteBytes(dir / "plain", plain);
    format2::Engine engine;
    ASSERT_EQ(engine.EncryptOutcome(sealing, dir / "plain", dir / "sealed"), Outcome::Written);
    EXPECT_TRUE(ReferenceOpens(key, dir / "sealed") == plain)
        << AsString(ReadBytes(dir / "ref.err"));
}

// The known answers under the written settings are short; these are files of
// several chunks of the written size, made by the reference with a random salt
// and nonce, which this program must read (and refuse once cut).
TEST_F(Format2Reference, ItsFilesOfSeveralWrittenChunksAreReadHere) {
    SKIP_WITHOUT_REFERENCE();
    const std::string key = "几个 chunks";
    const auto hex = [](const std::array<uint8_t, 16>& a) {
        std::string s;
        for (uint8_t b : a) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", b);
            s += pair;
        }
        return s;
    };
    std::array<uint8_t, 16> salt{}, nonce{};
    format2::crypto::Randomize(salt.data(), salt.size());
    format2::crypto::Randomize(nonce.data(), nonce.size());
    format2::DerivationCache cache;
    format2::Engine engine;
    engine.ShareCache(cache);
    for (size_t n : {8'000'000, 8'000'017}) {
        SCOPED_TRACE(n);
        const Bytes plain = Noise(n, 4);
        WriteBytes(dir / "plain", plain);
        ASSERT_EQ(RunReference("seal " + Quoted(key) + " " + hex(salt) + " " + hex(nonce) +
                                   " 4000000 65536 3 4 0",
                               dir / "plain", dir / "sealed", dir / "ref.err"),
                  0)
            << AsString(ReadBytes(dir / "ref.err"));
        ASSERT_EQ(engine.DecryptOutcome(key, dir / "out", dir / "sealed"), Outcome::Written);
        EXPECT_TRUE(ReadBytes(dir / "out") == plain);

        // Without its last chunk the one before stands last, and its tag says it was not.
        const size_t before = n == 8'000'000 ? 1 : 2;
        Bytes sealed = ReadBytes(dir / "sealed");
        sealed.resize(104 + before * (4'000'000 + 16));
        WriteBytes(dir / "sealed", sealed);
        EXPECT_EQ(engine.DecryptOutcome(key, dir / "out2", dir / "sealed"), Outcome::Damaged);
        EXPECT_EQ(engine.LastDamage().chunk, before - 1);
        EXPECT_FALSE(fs::exists(dir / "out2"));
    }
}

// The reference is not a reader that passes anything: it refuses what this
// program refuses, so its passes above mean something.
TEST_F(Format2Reference, RefusesAChangedFileAndAWrongKey) {
    SKIP_WITHOUT_REFERENCE();
    const format2::SealingKey sealing = format2::PrepareSealingKey("k", kSmallParams);
    Bytes sealed = Seal(sealing, Noise(100, 1));
    WriteBytes(dir / "sealed", sealed);
    EXPECT_EQ(ReferenceOpens("k", dir / "sealed"), Noise(100, 1));
    EXPECT_FALSE(ReferenceOpens("K", dir / "sealed"));
    sealed[150] ^= 1;
    WriteBytes(dir / "sealed", sealed);
    EXPECT_FALSE(ReferenceOpens("k", dir / "sealed"));
}

TEST_F(Format2Reference, Argon2idAgreesWithPythonsForKeysSaltsAndSettings) {
    SKIP_WITHOUT_REFERENCE();
    struct Case {
        std::string key;
        uint8_t salt;
        format2::Params params;
    };
    const Case cases[] = {
        {"password", 0x00, {64, 8, 1, 1}},
        {"中文密码，钥匙", 0x10, {64, 64, 3, 4}},
        {"a", 0x20, {64, 24, 2, 3}},
        {std::string(200, 'x') + "长", 0x30, {64, 1000, 1, 2}},
        {"emoji \xF0\x9F\x94\x91", 0x40, {64, 128, 16, 16}},
    };
    WriteBytes(dir / "empty", {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::array<uint8_t, 16> salt = Array16(c.salt);
        std::string saltHex;
        for (uint8_t b : salt) {
            char pair[3];
            std::snprintf(pair, sizeof pair, "%02x", b);
            saltHex += pair;
        }
        ASSERT_EQ(
            RunReference("argon2 " + Quoted(c.key) + " " + saltHex + " " +
                             std::to_string(c.params.memoryKiB) + " " +
                             std::to_string(c.params.passes) + " " + std::to_string(c.params.lanes),
                         dir / "empty", dir / "ref.out", dir / "ref.err"),
            0)
            << AsString(ReadBytes(dir / "ref.err"));
        const format2::SecretBytes ours = format2::DeriveArgon2id(c.key, salt, c.params);
        const std::string theirs = AsString(ReadBytes(dir / "ref.out"));
        EXPECT_EQ(Bytes(ours.data(), ours.data() + ours.size()), FromHex(theirs.substr(0, 64)));
    }
}

// The checked-in known answers are what the script makes now: nobody edited
// them by hand, and the reference did not drift from them.
TEST_F(Format2Reference, TheKnownAnswerFileIsWhatTheScriptMakes) {
    SKIP_WITHOUT_REFERENCE();
    WriteBytes(dir / "empty", {});
    ASSERT_EQ(RunReference("vectors", dir / "empty", dir / "made.vec", dir / "ref.err"), 0)
        << AsString(ReadBytes(dir / "ref.err"));
    EXPECT_TRUE(ReadBytes(dir / "made.vec") == ReadBytes(Format2VectorFile()))
        << "run tests/tools/make-format2-vectors.sh and look at the difference";
}

}  // namespace

TEST(Format2Crc32, GivesZlibsNumbers) {
    for (size_t n : {0, 1, 3, 100, 104, 4099}) {
        const Bytes b = Noise(n, n + 1);
        EXPECT_EQ(format2::crypto::Crc32(b.data(), b.size()),
                  crc32(0, b.data(), static_cast<uInt>(b.size())))
            << n;
    }
}
