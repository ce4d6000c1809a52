// Figures for ArrayEncrypt/ArrayDecrypt in memory, per path (tables, AES-NI,
// VAES where the processor has it), key size and buffer size. Google Benchmark
// prints bytes per second; tools/bench-compare.sh sets them beside OpenSSL's.
//
// The output vector is kept across iterations, as a program that encrypts
// buffer after buffer would keep it: a fresh vector each time would measure the
// allocator and the first touch of its pages rather than the cipher.

#include "cipher/cRijndael.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using Path = cRijndael::AesPath;

const char* PathName(Path path) {
    switch (path) {
    case Path::Table:
        return "table";
    case Path::Aesni:
        return "aesni";
    case Path::Vaes:
        return "vaes";
    }
    return "?";
}

void Run(benchmark::State& state, Path path, bool encrypt, int32_t keyBits, size_t size) {
    cRijndael::SetWidestPath(path);
    cRijndael cipher;
    cipher.SetCipherKey(std::vector<uint8_t>(32, 0x5A), keyBits);
    std::vector<uint8_t> in(size);
    for (size_t i = 0; i < size; ++i) in[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> out;
    out.reserve(size);

    for (auto _ : state) {
        if (encrypt)
            cipher.ArrayEncrypt(in, out, 0);
        else
            cipher.ArrayDecrypt(out, in, 0);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    cRijndael::SetWidestPath(Path::Vaes);
}

void Register() {
    // Only the paths this processor has: a limit above it would measure the same
    // path twice under two names.
    std::vector<Path> paths;
    for (Path path : {Path::Table, Path::Aesni, Path::Vaes}) {
        cRijndael::SetWidestPath(path);
        if (cRijndael::ActivePath() == path) paths.push_back(path);
    }
    cRijndael::SetWidestPath(Path::Vaes);

    for (Path path : paths)
        for (bool encrypt : {true, false})
            for (int32_t keyBits : {128, 256})
                for (size_t size : {size_t{16}, size_t{4096}, size_t{65536}, size_t{4u << 20}}) {
                    const std::string name =
                        std::string(encrypt ? "ArrayEncrypt" : "ArrayDecrypt") + "/" +
                        PathName(path) + "/aes" + std::to_string(keyBits) + "/" +
                        std::to_string(size);
                    benchmark::RegisterBenchmark(name.c_str(), Run, path, encrypt, keyBits, size);
                }
}

}  // namespace

int main(int argc, char** argv) {
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
