// Figures for ArrayEncrypt/ArrayDecrypt in memory, per path (tables, AES-NI,
// VAES where the processor has it), key size and buffer size. Google Benchmark
// prints bytes per second; tools/bench-compare.sh sets them beside OpenSSL's.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "bench/ArrayCases.h"

namespace {

void Run(benchmark::State& state, Path path, bool encrypt, int32_t keyBits, size_t size) {
    ArrayCase work(path, encrypt, keyBits, size);
    for (auto _ : state) {
        work.Once();
        benchmark::DoNotOptimize(work.Output().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}

}  // namespace

int main(int argc, char** argv) {
    ForEachCase({16, 4096, 65536, 4u << 20},
                [](bool encrypt, Path path, int32_t keyBits, size_t size) {
                    benchmark::RegisterBenchmark(CaseName(encrypt, path, keyBits, size).c_str(),
                                                 Run, path, encrypt, keyBits, size);
                });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
