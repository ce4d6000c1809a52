// One step of the format 2 benchmark per run, so that each run's peak memory is
// its own (tools/bench-format2.sh runs this under /usr/bin/time -v, in turns
// with format 1 and age, and takes medians):
//
//   format2_bench derive                  the Argon2id derivation alone
//   format2_bench f1-encrypt IN OUT       format 1 (.dvp), AES-128, as zelvora-cli
//   format2_bench f1-decrypt IN OUT
//   format2_bench f2-encrypt IN OUT       format 2 at the written parameters
//   format2_bench f2-decrypt IN OUT
//   format2_bench memory MIB              the two ciphers alone, no files
//
// Each file step prints "seconds S derive D": the whole step by the wall clock,
// and the part of it spent deriving (format 2; 0 for format 1). memory prints
// the seconds format 1 (AES-128, ArrayEncrypt/ArrayDecrypt) and format 2
// (AES-256-GCM, a chunk's seal and open) take for MIB MiB in chunks of
// 4,000,000 bytes held in memory: what the cipher costs apart from the disk. The engine is called
// as the program calls it, through the files' layer, so a result is flushed to
// the disk before it takes its place, for both formats alike. Built natively
// and for Windows, so the same steps can be timed under Wine.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cipher/Format2.h"
#include "cipher/Format2Crypto.h"
#include "cipher/cRijndael.h"

namespace {

// The key of every run: typed text, so format 1 takes its code page bytes and
// format 2 its UTF-8, as each would from a user.
const std::string kKeyUtf8 = "zelvora bench key";

double Seconds(const std::function<void()>& step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool Check(cRijndael::FileOutcome outcome, const char* step) {
    if (outcome == cRijndael::FileOutcome::Written) return true;
    std::fprintf(stderr, "format2_bench: %s did not write its output (outcome %d)\n", step,
                 static_cast<int>(outcome));
    return false;
}

// The ciphers' own cost on chunks in memory, each direction timed apart.
void MemoryStep(double mebibytes) {
    const size_t chunk = format2::kWrittenParams.chunkSize;
    const auto chunks = static_cast<uint64_t>(mebibytes * 1048576 / chunk + 0.5);
    std::vector<uint8_t> plain(chunk), sealed, back;
    for (size_t i = 0; i < chunk; ++i) plain[i] = static_cast<uint8_t>(i * 131 + 7);

    cRijndael cipher;
    cipher.SetCipherKey(std::vector<uint8_t>(kKeyUtf8.begin(), kKeyUtf8.end()), 128);
    double f1Encrypt = 0, f1Decrypt = 0;
    for (uint64_t i = 0; i < chunks; ++i) {
        f1Encrypt += Seconds([&] { cipher.ArrayEncrypt(plain, sealed, 0); });
        f1Decrypt += Seconds([&] { cipher.ArrayDecrypt(back, sealed, 0); });
    }

    const format2::SealingKey key = format2::SealingKeyWithSalt(kKeyUtf8, {}, {chunk, 8, 1, 1});
    format2::crypto::ChunkCipher gcm(key.ikm);
    std::vector<uint8_t> bytes = plain;
    uint8_t tag[format2::kTagSize];
    double f2Encrypt = 0, f2Decrypt = 0;
    bool opened = true;
    for (uint64_t i = 0; i < chunks; ++i) {
        f2Encrypt += Seconds([&] { gcm.Seal(i, false, bytes.data(), bytes.size(), tag); });
        f2Decrypt +=
            Seconds([&] { opened &= gcm.Open(i, false, bytes.data(), bytes.size(), tag); });
    }
    if (!opened || bytes != plain || back != plain) {
        std::fprintf(stderr, "format2_bench: memory: a chunk did not come back as it was\n");
        std::exit(1);
    }
    std::printf(
        "memory %.0f MiB in %llu chunks: f1-encrypt %.4f f1-decrypt %.4f "
        "f2-encrypt %.4f f2-decrypt %.4f seconds\n",
        mebibytes, static_cast<unsigned long long>(chunks), f1Encrypt, f1Decrypt, f2Encrypt,
        f2Decrypt);
}

int Usage() {
    std::fprintf(stderr,
                 "usage: format2_bench derive\n"
                 "       format2_bench f1-encrypt|f1-decrypt|f2-encrypt|f2-decrypt IN OUT\n"
                 "       format2_bench memory MIB\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    const std::string step = argv[1];
    try {
        double derive = 0;
        double total = 0;
        bool ok = true;
        if (step == "memory") {
            if (argc != 3) return Usage();
            MemoryStep(std::strtod(argv[2], nullptr));
            return 0;
        }
        if (step == "derive") {
            if (argc != 2) return Usage();
            total = derive = Seconds([] { format2::PrepareSealingKey(kKeyUtf8); });
        } else {
            if (argc != 4) return Usage();
            const std::filesystem::path in = argv[2], out = argv[3];
            if (step == "f1-encrypt" || step == "f1-decrypt") {
                total = Seconds([&] {
                    cRijndael cipher;
                    cipher.SetCipherKey(std::vector<uint8_t>(kKeyUtf8.begin(), kKeyUtf8.end()),
                                        128);
                    ok = Check(step == "f1-encrypt" ? cipher.FileEncryptOutcome(in, out)
                                                    : cipher.FileDecryptOutcome(out, in),
                               argv[1]);
                });
            } else if (step == "f2-encrypt") {
                total = Seconds([&] {
                    format2::SealingKey key;
                    derive = Seconds([&] { key = format2::PrepareSealingKey(kKeyUtf8); });
                    format2::Engine engine;
                    ok = Check(engine.EncryptOutcome(key, in, out), argv[1]);
                });
            } else if (step == "f2-decrypt") {
                total = Seconds([&] {
                    format2::Engine engine;
                    // The derivation happens inside the decryption, between the
                    // header and the first chunk: the observer's first call comes
                    // right after the key check, so everything before it is the
                    // header, the derivation and the MAC.
                    const auto start = std::chrono::steady_clock::now();
                    bool first = true;
                    engine.SetProgressObserver([&](uint64_t, uint64_t) {
                        if (!first) return;
                        first = false;
                        derive =
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
                                .count();
                    });
                    ok = Check(engine.DecryptOutcome(kKeyUtf8, out, in), argv[1]);
                });
            } else {
                return Usage();
            }
        }
        std::printf("seconds %.4f derive %.4f\n", total, derive);
        return ok ? 0 : 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "format2_bench: %s: %s\n", step.c_str(), error.what());
        return 1;
    }
}
