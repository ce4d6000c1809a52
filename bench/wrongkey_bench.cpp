// What a wrong key costs on a .dvp file: decryption decrypts the file's last
// block first and refuses before it creates an output, so the refusal should
// take the same few microseconds for a 1 MB file as for a 1 GB one. The files
// are sparse (all zero but their length), so the figures are the engine's and
// the file system's metadata, not the disk's.
//
// The right key's full decryption of the 1 MB file is timed beside it, for scale.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cipher/cRijndael.h"

namespace fs = std::filesystem;

namespace {

fs::path Folder() {
    static const fs::path folder = [] {
        fs::path f =
            fs::temp_directory_path() / ("zelvora-wrongkey-bench-" + std::to_string(getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

// A file of zeros of the given length, without writing them.
fs::path SparseFile(uint64_t bytes) {
    const fs::path path = Folder() / (std::to_string(bytes) + ".dvp");
    if (!fs::exists(path)) {
        std::ofstream(path, std::ios::binary).close();
        fs::resize_file(path, bytes);
    }
    return path;
}

// A key under which a block of zeros decrypts to a last block that fails the
// key test (all but about one key in 255 do).
void KeyRefusingZeros(cRijndael& cipher) {
    const std::vector<uint8_t> zeros(16, 0);
    for (uint8_t seed = 1;; ++seed) {
        cipher.SetCipherKey(std::vector<uint8_t>(32, seed), 128);
        std::vector<uint8_t> block;
        cipher.ArrayDecrypt(block, zeros, 0);
        if (!cRijndael::LastBlockIsPlausible(block.data())) return;
    }
}

void WrongKeyRefusal(benchmark::State& state) {
    const uint64_t bytes = static_cast<uint64_t>(state.range(0)) * 1'000'000;
    const fs::path input = SparseFile(bytes);
    const fs::path output = Folder() / "out";
    cRijndael cipher;
    cipher.SetNotifier([](const std::string&) {});
    KeyRefusingZeros(cipher);
    for (auto _ : state) {
        if (cipher.FileDecryptOutcome(output, input) !=
            cRijndael::FileOutcome::WrongKeyNotWritten) {
            state.SkipWithError("not refused");
            break;
        }
    }
    if (fs::exists(output)) state.SkipWithError("an output was created");
}

// For scale: a whole 1 MB file decrypted under a key that passes the test.
void RightKeyDecryption(benchmark::State& state) {
    const fs::path input = Folder() / "plain.dvp";
    const fs::path output = Folder() / "plain.out";
    cRijndael cipher;
    cipher.SetCipherKey(std::vector<uint8_t>(32, 7), 128);
    if (!fs::exists(input)) {
        std::ofstream(Folder() / "plain", std::ios::binary) << std::string(1'000'000, 'x');
        cipher.FileEncryptOutcome(Folder() / "plain", input);
    }
    for (auto _ : state) {
        if (cipher.FileDecryptOutcome(output, input) != cRijndael::FileOutcome::Written) {
            state.SkipWithError("not written");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 1'000'000);
}

}  // namespace

BENCHMARK(WrongKeyRefusal)->Arg(1)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(RightKeyDecryption)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(Folder(), ignored);
    return 0;
}
