// The instruction paths against the table path: the same bytes for every key
// size, every length (the eight- and sixteen-block groups, what is left over,
// the padded tail, the length block), for decryption of any bytes (not only of
// ciphertext), for re-keyed instances and for files over several chunks. The
// table path is the reference the FIPS-197 vectors pin down.

#include "native/cipher/CipherTestSupport.h"
#include "native/cipher/FileTestSupport.h"

#include <cpuid.h>
#include <random>

namespace {

using Path = cRijndael::AesPath;

struct PathResult {
    int32_t encryptResult = 0;
    Bytes encrypted;
    int32_t decryptResult = 0;
    Bytes decrypted;
    int32_t rawResult = 0;
    Bytes rawDecrypted;
    std::vector<std::string> messages;

    bool operator==(const PathResult&) const = default;
};

// Everything one path makes of a key and a buffer. One instance is keyed again
// for each call, as the program does, so a round key left from a longer key
// would show.
PathResult Through(Path path, cRijndael& c, const Bytes& key, int32_t keyBits, const Bytes& data,
                   int32_t appendsize, std::vector<std::string>& messages) {
    AesPathLimit limit(path);
    messages.clear();
    PathResult r;
    c.SetCipherKey(key, keyBits);
    r.encryptResult = c.ArrayEncrypt(data, r.encrypted, appendsize);
    r.decryptResult = c.ArrayDecrypt(r.decrypted, r.encrypted, appendsize);
    // The data itself as ciphertext: any length byte, any length.
    r.rawResult = c.ArrayDecrypt(r.rawDecrypted, data, appendsize);
    r.messages = messages;
    return r;
}

// A fixture that knows the hardware paths this processor has, and skips the
// test when there are none to compare with the tables.
template <typename Base>
class WithHardwarePaths : public Base {
protected:
    void SetUp() override {
        hardware = HardwarePaths();
        if (hardware.empty())
            GTEST_SKIP() << "this processor has no AES instructions: the table path is all";
    }

    std::vector<Path> hardware;
};

using AesPaths = WithHardwarePaths<NotifiedCipher>;

TEST_F(AesPaths, BuffersComeOutTheSameForEveryKeySizeAndLength) {
    // Around one block, the 8- and 16-block groups, and larger buffers.
    const size_t lengths[] = {0,   1,   15,  16,  17,  31,  32,  33,   127,  128,   129,  143,
                              255, 256, 257, 271, 383, 400, 511, 4096, 4103, 65536, 65543};
    std::mt19937_64 random(20240611);
    for (int32_t keyBits : {128, 192, 256}) {
        for (size_t length : lengths) {
            for (int32_t appendsize : {0, 1}) {
                Bytes key(32);
                for (auto& b : key) b = static_cast<uint8_t>(random());
                const Bytes data = Noise(length, random());

                const PathResult reference =
                    Through(Path::Table, cipher, key, keyBits, data, appendsize, messages);
                for (Path path : hardware) {
                    SCOPED_TRACE(std::string(PathName(path)) + ", " + std::to_string(keyBits) +
                                 " bits, " + std::to_string(length) + " bytes, appendsize " +
                                 std::to_string(appendsize));
                    EXPECT_EQ(Through(path, cipher, key, keyBits, data, appendsize, messages),
                              reference);
                }
            }
        }
    }
}

TEST_F(AesPaths, SingleBlocksInPlaceAndOverlappingComeOutTheSame) {
    const Bytes key = Counting(32, 3);
    const Bytes start = Noise(40, 5);
    for (int32_t keyBits : {128, 192, 256}) {
        // Destination 7 bytes after the source inside one vector: every input
        // byte must be read before any output byte is written.
        auto run = [&](Path path) {
            AesPathLimit limit(path);
            cipher.SetCipherKey(key, keyBits);
            Bytes a = start;
            cipher.BlockEncrypt(a, a, 0, 7);
            cipher.BlockEncrypt(a, a, 20, 20);
            Bytes b = a;
            cipher.BlockDecrypt(b, b, 3, 10);
            return std::pair(a, b);
        };
        const auto reference = run(Path::Table);
        for (Path path : hardware) {
            SCOPED_TRACE(std::string(PathName(path)) + ", " + std::to_string(keyBits) + " bits");
            EXPECT_EQ(run(path), reference);
        }
    }
}

using AesPathFiles = WithHardwarePaths<FileCipher>;

TEST_F(AesPathFiles, FilesOverSeveralChunksComeOutTheSame) {
    // Two full 4,000,000-byte chunks and a short last one with a tail.
    const Bytes data = Noise(8'000'000 + 4'097 * 16 + 9, 77);
    const fs::path plain = dir / "plain.bin";
    WriteBytes(plain, data);

    for (int32_t keyBits : {128, 256}) {
        cipher.SetCipherKey(Counting(32, 11), keyBits);
        Bytes reference;
        {
            AesPathLimit limit(Path::Table);
            cipher.FileEncrypt(plain, dir / "table.dvp");
            reference = ReadBytes(dir / "table.dvp");
        }
        for (Path path : hardware) {
            SCOPED_TRACE(std::string(PathName(path)) + ", " + std::to_string(keyBits) + " bits");
            AesPathLimit limit(path);
            cipher.FileEncrypt(plain, dir / "fast.dvp");
            EXPECT_TRUE(ReadBytes(dir / "fast.dvp") == reference);

            // Decrypted by the other path than the one that encrypted.
            cipher.FileDecrypt(dir / "back.bin", dir / "table.dvp");
            EXPECT_TRUE(ReadBytes(dir / "back.bin") == data);
        }
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AesPathFiles, WrongKeyWarningAndKeptBytesAreTheSame) {
    // Decrypting under another key, written all the same: the last block fails
    // the key test and every decrypted byte is kept, so the bytes and the warning
    // must agree.
    const fs::path plain = dir / "plain.bin";
    WriteBytes(plain, Noise(1'000'003, 8));
    cipher.SetCipherKey(Counting(32, 1), 192);
    cipher.FileEncrypt(plain, dir / "c.dvp");
    cipher.SetCipherKey(Counting(32, 2), 192);

    std::vector<std::pair<Bytes, std::vector<std::string>>> results;
    for (Path path : {Path::Table, hardware.back()}) {
        AesPathLimit limit(path);
        messages.clear();
        EXPECT_EQ(cipher.FileDecryptOutcome(dir / "wrong.bin", dir / "c.dvp",
                                            cRijndael::SuspectResult::Write),
                  cRijndael::FileOutcome::WrongKeyWritten);
        results.emplace_back(ReadBytes(dir / "wrong.bin"), messages);
    }
    EXPECT_TRUE(results[0] == results[1]);
}

// Every instruction path the processor offers is taken, so that the tests above
// compare it with the tables: a build that left a path out, or a detection that
// missed one, would otherwise make them skip it without a word. The processor
// is read here through the compiler's runtime, which also asks the system
// whether it saves the 512-bit registers, and for VAES through CPUID leaf 7
// itself, a name clang's runtime check lacks.
TEST(AesPathChoice, TheWidestPathTheProcessorOffersIsTaken) {
    __builtin_cpu_init();
    const bool aes = __builtin_cpu_supports("aes");
    unsigned a = 0, b = 0, c = 0, d = 0;
    const bool vaesBit = __get_cpuid_count(7, 0, &a, &b, &c, &d) && (c & bit_VAES) != 0;
    const bool vaes = aes && vaesBit && __builtin_cpu_supports("avx512f");
    const Path expected = vaes ? Path::Vaes : aes ? Path::Aesni : Path::Table;

    AesPathLimit limit(Path::Vaes);
    EXPECT_STREQ(PathName(cRijndael::ActivePath()), PathName(expected));
}

}  // namespace
