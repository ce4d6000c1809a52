// How often a wrong key goes unnoticed. Decrypted under a wrong key, the last
// block of a .dvp file is 16 bytes of noise; it passes the key test when its
// last byte is some r from 0 to 15 and the 15 - r bytes before it are zero:
// a chance of sum over r of 2^-8 * 2^-8(15-r), about 1 in 255. The length byte
// alone would let 1 in 16 through. Counted here over many wrong keys, of every key
// size and many lengths, and the counts printed for the record.

#include "native/cipher/FileTestSupport.h"

#include <cmath>
#include <cstdio>
#include <random>

namespace {

using Outcome = cRijndael::FileOutcome;

// The chance that random bytes pass the key test.
double ChanceOfPassing() {
    double p = 0;
    for (int r = 0; r < 16; ++r) p += std::pow(2.0, -8.0 * (1 + 15 - r));
    return p;
}

double Percent(uint64_t part, uint64_t whole) {
    return 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// A count of n trials of chance p, within z standard deviations of its mean.
void ExpectBinomial(const char* what, uint64_t count, uint64_t n, double p, double z = 5) {
    const auto trials = static_cast<double>(n);
    const double mean = trials * p;
    const double spread = z * std::sqrt(trials * p * (1 - p));
    EXPECT_GE(static_cast<double>(count), mean - spread) << what;
    EXPECT_LE(static_cast<double>(count), mean + spread) << what;
}

Bytes RandomBytes(std::mt19937_64& random, size_t n) {
    Bytes b(n);
    for (uint8_t& byte : b) byte = static_cast<uint8_t>(random());
    return b;
}

// 120,000 wrong keys: for each, a random key and plaintext of 1 to 64 bytes
// in the file layout, then the last block decrypted under another random key
// of the same size. The rule the engine uses against the length byte alone.
TEST(WrongKeyRate, AboutOneIn255SlipsThroughInsteadOfOneIn16) {
    constexpr uint64_t kTrials = 40'000;  // per key size
    std::mt19937_64 random(20261215);
    cRijndael right, wrong;
    uint64_t total = 0, silentNow = 0, silentBefore = 0;
    std::printf("key bits  trials  silent (whole block)  silent (length byte only)\n");
    for (const int32_t keyBits : {128, 192, 256}) {
        uint64_t now = 0, before = 0;
        for (uint64_t i = 0; i < kTrials; ++i) {
            right.SetCipherKey(RandomBytes(random, 32), keyBits);
            wrong.SetCipherKey(RandomBytes(random, 32), keyBits);
            const Bytes plain = RandomBytes(random, 1 + random() % 64);
            Bytes encrypted;
            right.ArrayEncrypt(plain, encrypted, 1);
            Bytes last(16);
            wrong.BlockDecrypt(last, encrypted, 0, static_cast<int32_t>(encrypted.size() - 16));
            now += cRijndael::LastBlockIsPlausible(last.data());
            before += last[15] < 16;
        }
        std::printf("%8d  %6llu  %6llu (%.3f %%)       %6llu (%.3f %%)\n", keyBits,
                    static_cast<unsigned long long>(kTrials), static_cast<unsigned long long>(now),
                    Percent(now, kTrials), static_cast<unsigned long long>(before),
                    Percent(before, kTrials));
        total += kTrials;
        silentNow += now;
        silentBefore += before;
    }
    std::printf("all       %6llu  %6llu (%.3f %%)       %6llu (%.3f %%)\n",
                static_cast<unsigned long long>(total), static_cast<unsigned long long>(silentNow),
                Percent(silentNow, total), static_cast<unsigned long long>(silentBefore),
                Percent(silentBefore, total));
    ExpectBinomial("whole block", silentNow, total, ChanceOfPassing());
    ExpectBinomial("length byte only", silentBefore, total, 1.0 / 16);
}

// The same rule is what the file operation goes by: wrong keys through real
// files give Written exactly when the last block passes, WrongKeyNotWritten
// otherwise, and nothing is left behind for those.
class WrongKeyFiles : public FileCipher {};

TEST_F(WrongKeyFiles, TheFileOperationRefusesExactlyWhatTheRuleRefuses) {
    std::mt19937_64 random(7);
    cRijndael right;
    int passed = 0;
    for (int i = 0; i < 300; ++i) {
        right.SetCipherKey(RandomBytes(random, 32), 128);
        Bytes encrypted;
        right.ArrayEncrypt(RandomBytes(random, 1 + random() % 64), encrypted, 1);
        WriteBytes(dir / "in.dvp", encrypted);
        cipher.SetCipherKey(RandomBytes(random, 32), 128);
        Bytes last(16);
        cipher.BlockDecrypt(last, encrypted, 0, static_cast<int32_t>(encrypted.size() - 16));
        const bool plausible = cRijndael::LastBlockIsPlausible(last.data());
        passed += plausible;

        EXPECT_EQ(cipher.FileDecryptOutcome(dir / "out", dir / "in.dvp"),
                  plausible ? Outcome::Written : Outcome::WrongKeyNotWritten);
        EXPECT_EQ(fs::exists(dir / "out"), plausible);
        fs::remove(dir / "out");
    }
    EXPECT_EQ(Names(), std::set<std::string>{"in.dvp"});
    EXPECT_LT(passed, 10) << "about 1 in 255 of 300";
}

}  // namespace
