// Format 2's promises about what gets written: a wrong key is found with
// certainty before any output exists; an older reader (format 1's) refuses a
// format 2 file by its length; a stop leaves nothing; a file is never decrypted
// onto itself; and the derivation kept for the next file is the right one.

#include "cipher/CipherTestHooks.h"
#include "cipher/Format2.h"
#include "native/cipher/Format2TestSupport.h"

#include <atomic>
#include <random>

namespace {

using Outcome = cRijndael::FileOutcome;

const std::string kKey = "Zelvora 的钥匙";

// Keys of 1 to 24 characters, ASCII and Chinese mixed, as UTF-8.
std::string RandomKey(std::mt19937& random) {
    static const char* const kPieces[] = {
        "a", "Z", "7", " ", "~", "密", "钥", "é", "\xF0\x9F\x94\x91"};
    std::string key;
    const size_t length = 1 + random() % 24;
    for (size_t i = 0; i < length; ++i) key += kPieces[random() % std::size(kPieces)];
    return key;
}

class Format2Keys : public Format2Files {
protected:
    Format2Keys() {
        WriteBytes(dir / "in", Seal(key, plain));
        WriteBytes(dir / "out", old);
        before = IdentityOfName(dir / "out");
    }

    // The old output as it was, by bytes and identity, and nothing else in the folder.
    void ExpectNothingMade() {
        EXPECT_EQ(ReadBytes(dir / "out"), old);
        EXPECT_TRUE(IdentityOfName(dir / "out").IsSameFileAs(before));
        EXPECT_EQ(Names(), (std::set<std::string>{"in", "out"}));
    }

    const format2::SealingKey key = format2::SealingKeyWithSalt(kKey, Array16(0x21), kSmallParams);
    const Bytes plain = Noise(150, 2);
    const Bytes old = Counting(40, 8);
    FileIdentity before;
};

TEST_F(Format2Keys, HundredsOfWrongKeysAreEachCertainlyWrongAndMakeNothing) {
    std::mt19937 random(20'261'218);
    format2::Engine engine;
    bool progressed = false;
    engine.SetProgressObserver([&](uint64_t, uint64_t) { progressed = true; });
    for (int i = 0; i < 300; ++i) {
        const std::string wrong = RandomKey(random);
        if (wrong == kKey) continue;
        SCOPED_TRACE(wrong);
        ASSERT_EQ(engine.DecryptOutcome(wrong, dir / "out", dir / "in"), Outcome::WrongKeyCertain);
        // Into a name where nothing is, too: no file appears.
        ASSERT_EQ(engine.DecryptOutcome(wrong, dir / "new", dir / "in"), Outcome::WrongKeyCertain);
        ASSERT_FALSE(fs::exists(dir / "new"));
        EXPECT_EQ(format2::OpenText(wrong, ReadBytes(dir / "in")).outcome,
                  Outcome::WrongKeyCertain);
    }
    EXPECT_FALSE(progressed);
    ExpectNothingMade();
    // The file itself is good.
    EXPECT_EQ(engine.DecryptOutcome(kKey, dir / "out", dir / "in"), Outcome::Written);
    EXPECT_EQ(ReadBytes(dir / "out"), plain);
}

// P is the key text's bytes exactly as typed: nothing trimmed, nothing
// normalised, nothing cut to a key size.
TEST_F(Format2Keys, AKeyThatOnlyLooksTheSameIsWrong) {
    const std::string nfc = "caf\xC3\xA9 密钥";   // é as one character
    const std::string nfd = "cafe\xCC\x81 密钥";  // e and a combining acute accent
    const std::string longKey(100, 'k');
    for (const std::string& right : {nfc, longKey}) {
        const format2::SealingKey k =
            format2::SealingKeyWithSalt(right, Array16(0x22), kSmallParams);
        const Bytes sealed = Seal(k, plain);
        EXPECT_EQ(format2::OpenText(right, sealed).outcome, Outcome::Written);
        for (const std::string& lookAlike :
             {right + " ", " " + right, right + "\n", right + "\r\n",
              right.substr(0, right.size() - 1), right == nfc ? nfd : longKey + "k",
              right == nfc ? std::string("CAF\xC3\x89 密钥") : longKey.substr(0, 32)}) {
            SCOPED_TRACE(lookAlike);
            EXPECT_EQ(format2::OpenText(lookAlike, sealed).outcome, Outcome::WrongKeyCertain);
        }
    }
}

// Format 1's reader, as an older copy of the program has it: every format 2
// file is 8 more than a multiple of 16 long, so it is refused by its size
// with the size message, and nothing is written.
TEST_F(Format2Keys, AnOlderReaderRefusesEveryFormat2FileByItsSize) {
    cRijndael older;
    older.SetCipherKey(Counting(32, 5), 128);
    std::vector<std::string> messages;
    older.SetNotifier([&](const std::string& m) { messages.push_back(m); });
    for (size_t n = 0; n <= 2 * 64 + 17; ++n) {
        SCOPED_TRACE(n);
        const Bytes sealed = Seal(key, Noise(n, n), n % 2 == 1);
        ASSERT_EQ(sealed.size() % 16, 8u);
        WriteBytes(dir / "in", sealed);
        messages.clear();
        EXPECT_EQ(older.FileDecryptOutcome(dir / "out", dir / "in"), Outcome::SizeError);
        EXPECT_EQ(
            older.FileDecryptOutcome(dir / "new", dir / "in", cRijndael::SuspectResult::Write),
            Outcome::SizeError);
        EXPECT_EQ(messages,
                  std::vector<std::string>(
                      2, "File Size Error - ciphertext file not a multiple of block size"));
    }
    ExpectNothingMade();
}

// The progress a window shows: decryption begins past the header only once the
// key is known right, encryption at nothing; each chunk moves it, and it ends
// at the whole, never beyond.
TEST_F(Format2Keys, ProgressStartsAfterTheKeyCheckAndEndsAtTheWhole) {
    std::vector<std::pair<uint64_t, uint64_t>> progress;
    format2::Engine engine;
    engine.SetProgressObserver(
        [&](uint64_t done, uint64_t total) { progress.emplace_back(done, total); });
    const uint64_t size = 104 + 2 * 80 + 48;
    ASSERT_EQ(engine.DecryptOutcome(kKey, dir / "out", dir / "in"), Outcome::Written);
    EXPECT_EQ(progress, (std::vector<std::pair<uint64_t, uint64_t>>{
                            {104, size}, {184, size}, {264, size}, {size, size}}));

    progress.clear();
    WriteBytes(dir / "plain", plain);
    ASSERT_EQ(engine.EncryptOutcome(key, dir / "plain", dir / "sealed"), Outcome::Written);
    EXPECT_EQ(progress, (std::vector<std::pair<uint64_t, uint64_t>>{
                            {0, 150}, {64, 150}, {128, 150}, {150, 150}}));
}

struct StopCase {
    bool encrypt;
    uint64_t atChunk;  // 3 is after the last chunk, while the result waits for its place
};

std::ostream& operator<<(std::ostream& os, const StopCase& c) {
    return os << (c.encrypt ? "encrypt" : "decrypt") << " at chunk " << c.atChunk;
}

class Format2Stop : public Format2Keys, public ::testing::WithParamInterface<StopCase> {};

TEST_P(Format2Stop, LeavesNothingAndKeepsTheOldOutput) {
    std::atomic<bool> stop{false};
    format2::Engine engine;
    engine.SetStopFlag(&stop);
    uint64_t chunksSeen = 0;
    cipher_test_hooks::SetFormat2ChunkHook([&](uint64_t chunks) {
        chunksSeen = chunks;
        if (chunks == GetParam().atChunk) stop = true;
    });
    if (GetParam().encrypt) {
        WriteBytes(dir / "in", plain);
        EXPECT_EQ(engine.EncryptOutcome(key, dir / "in", dir / "out"), Outcome::Cancelled);
    } else {
        EXPECT_EQ(engine.DecryptOutcome(kKey, dir / "out", dir / "in"), Outcome::Cancelled);
    }
    // The stop is honoured at the next chunk, not at the end.
    EXPECT_EQ(chunksSeen, GetParam().atChunk);
    ExpectNothingMade();
}

// 150 bytes: chunks of 64, 64 and 22.
INSTANTIATE_TEST_SUITE_P(Chunks, Format2Stop,
                         ::testing::Values(StopCase{true, 1}, StopCase{true, 2}, StopCase{true, 3},
                                           StopCase{false, 1}, StopCase{false, 2},
                                           StopCase{false, 3}));

TEST_F(Format2Keys, DecryptingOntoTheInputItselfIsRefusedAndTheFileKept) {
    const Bytes sealed = ReadBytes(dir / "in");
    format2::Engine engine;
    EXPECT_EQ(engine.DecryptOutcome(kKey, dir / "in", dir / "in"), Outcome::OutputIsInput);
    // Another spelling of the same name.
    EXPECT_EQ(engine.DecryptOutcome(kKey, dir / "." / "in", dir / "in"), Outcome::OutputIsInput);
    {
        InputFile in(dir / "in");
        ReplacingFile out(dir / "in");
        EXPECT_EQ(engine.DecryptOutcome(kKey, out, in), Outcome::OutputIsInput);
    }
    EXPECT_EQ(ReadBytes(dir / "in"), sealed);
    ExpectNothingMade();
}

// Encryption may replace its own input: the result takes the file's place whole.
TEST_F(Format2Keys, EncryptingAFileInPlaceReplacesItWhole) {
    WriteBytes(dir / "in", plain);
    format2::Engine engine;
    ASSERT_EQ(engine.EncryptOutcome(key, dir / "in", dir / "in"), Outcome::Written);
    const Bytes sealed = ReadBytes(dir / "in");
    EXPECT_EQ(sealed.size(), 104 + 2 * 80 + 48u);
    const format2::OpenedText opened = format2::OpenText(kKey, sealed);
    ASSERT_EQ(opened.outcome, Outcome::Written);
    EXPECT_EQ(AsBytes(opened.plaintext), plain);
    EXPECT_FALSE(opened.isText);
    ExpectNothingMade();
}

// Standard input to standard output, as `encrypt-file - -` does: no length in
// advance, so a plaintext that is a whole number of chunks must still end in
// a full last chunk, and the text flag goes where asked.
TEST_F(Format2Keys, EncryptingFromAPipeToAStreamGivesWhatOpens) {
    format2::Engine engine;
    // Plaintext and file lengths: 15 chunks of 80 bytes and a last one of 40
    // padded to 48, with its tag, for 1000.
    for (const auto& [n, size] : {std::pair<size_t, size_t>{0, 136},
                                  {63, 184},
                                  {64, 200},
                                  {128, 280},
                                  {1000, 104 + 15 * 80 + 64}}) {
        SCOPED_TRACE(n);
        const Bytes data = Noise(n, n + 7);
        PipedStandardInput piped(data);
        CollectingOutput out;
        {
            InputFile in(kStandardStream, "standard input");
            ASSERT_EQ(engine.EncryptOutcome(key, in, out, n % 2 == 0), Outcome::Written);
        }
        EXPECT_TRUE(out.committed);
        EXPECT_EQ(out.bytes.size(), size);
        const format2::OpenedText opened = format2::OpenText(kKey, out.bytes);
        ASSERT_EQ(opened.outcome, Outcome::Written);
        EXPECT_EQ(AsBytes(opened.plaintext), data);
        EXPECT_EQ(opened.isText, n % 2 == 0);
    }
    ExpectNothingMade();
}

// One salt, one derivation: the files of a batch share the sealing key but
// each has its own nonce, so their bytes differ while one engine reads them all.
TEST_F(Format2Keys, TheFilesOfABatchDifferAndOneEngineReadsThemAll) {
    format2::Engine writer;
    const Bytes second = Noise(150, 3);
    WriteBytes(dir / "b", second);
    ASSERT_EQ(writer.EncryptOutcome(key, dir / "b", dir / "b.f2"), Outcome::Written);
    WriteBytes(dir / "a", plain);
    ASSERT_EQ(writer.EncryptOutcome(key, dir / "a", dir / "a.f2"), Outcome::Written);
    const Bytes a = ReadBytes(dir / "a.f2"), b = ReadBytes(dir / "b.f2");
    EXPECT_TRUE(std::equal(a.begin() + 36, a.begin() + 52, b.begin() + 36)) << "one salt";
    EXPECT_FALSE(std::equal(a.begin() + 52, a.begin() + 68, b.begin() + 52)) << "two nonces";

    format2::Engine reader;
    ASSERT_EQ(reader.DecryptOutcome(kKey, dir / "a.out", dir / "a.f2"), Outcome::Written);
    ASSERT_EQ(reader.DecryptOutcome(kKey, dir / "b.out", dir / "b.f2"), Outcome::Written);
    EXPECT_EQ(ReadBytes(dir / "a.out"), plain);
    EXPECT_EQ(ReadBytes(dir / "b.out"), second);
}

// What the cache keeps must never answer for another P, salt or setting: a
// file of the same salt under another key, or under the same key with other
// settings, must be judged by its own derivation.
TEST_F(Format2Keys, AKeptDerivationNeverAnswersForAnotherKeySaltOrSetting) {
    const std::string otherKey = kKey + "!";
    const format2::SealingKey sameSaltOtherKey =
        format2::SealingKeyWithSalt(otherKey, key.salt, kSmallParams);
    format2::Params morePasses = kSmallParams;
    morePasses.passes = 2;
    const format2::SealingKey sameSaltOtherParams =
        format2::SealingKeyWithSalt(kKey, key.salt, morePasses);
    const Bytes first = ReadBytes(dir / "in");
    const Bytes byOtherKey = Seal(sameSaltOtherKey, plain);
    const Bytes byOtherParams = Seal(sameSaltOtherParams, plain);

    format2::DerivationCache cache;
    EXPECT_EQ(format2::OpenText(kKey, first, &cache).outcome, Outcome::Written);
    EXPECT_EQ(format2::OpenText(kKey, byOtherKey, &cache).outcome, Outcome::WrongKeyCertain);
    EXPECT_EQ(format2::OpenText(otherKey, byOtherKey, &cache).outcome, Outcome::Written);
    EXPECT_EQ(format2::OpenText(otherKey, first, &cache).outcome, Outcome::WrongKeyCertain);
    const format2::OpenedText opened = format2::OpenText(kKey, byOtherParams, &cache);
    EXPECT_EQ(opened.outcome, Outcome::Written);
    EXPECT_EQ(AsBytes(opened.plaintext), plain);
    EXPECT_EQ(format2::OpenText(kKey, first, &cache).outcome, Outcome::Written);

    // The cache's answers are the derivations themselves.
    const auto derive = [](const std::string& p, const std::array<uint8_t, 16>& salt,
                           const format2::Params& params) {
        return format2::DeriveArgon2id(p, salt, params);
    };
    format2::Params moreMemory = kSmallParams;
    moreMemory.memoryKiB = 16;
    format2::Params twoLanes = moreMemory;
    twoLanes.lanes = 2;
    const std::array<uint8_t, 16> otherSalt = Array16(0x99);
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(cache.Get(kKey, key.salt, kSmallParams) == key.ikm);
        EXPECT_TRUE(cache.Get(kKey, key.salt, kSmallParams) == key.ikm);
        EXPECT_TRUE(cache.Get(otherKey, key.salt, kSmallParams) == sameSaltOtherKey.ikm);
        EXPECT_TRUE(cache.Get(kKey, key.salt, morePasses) == sameSaltOtherParams.ikm);
        EXPECT_TRUE(cache.Get(kKey, otherSalt, kSmallParams) ==
                    derive(kKey, otherSalt, kSmallParams));
        EXPECT_TRUE(cache.Get(kKey, key.salt, moreMemory) == derive(kKey, key.salt, moreMemory));
        EXPECT_TRUE(cache.Get(kKey, key.salt, twoLanes) == derive(kKey, key.salt, twoLanes));
    }
    cache.Clear();
    EXPECT_TRUE(cache.Get(kKey, key.salt, kSmallParams) == key.ikm);
}

}  // namespace
