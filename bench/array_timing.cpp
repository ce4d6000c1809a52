// ArrayEncrypt/ArrayDecrypt in memory, timed by the program itself, built both
// natively and for Windows: the same code measured on both sides is what
// tools/bench-windows.sh sets side by side (`make bench`). Google Benchmark,
// which array_bench uses, is not there for mingw-w64, so this keeps to the
// standard clock.
//
//   array_timing [seconds per case (default 0.5)]
//
// One line per case: "ArrayEncrypt/<path>/aes<bits>/<bytes> <bytes per second>".
// Each case is timed in batches of about 20 ms; the figure is the fastest batch,
// which on a shared machine is the one the least disturbed by other work.
// The data, the key and the cases are array_bench's (bench/ArrayCases.h).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/ArrayCases.h"

namespace {

using Clock = std::chrono::steady_clock;

// Keeps the compiler from dropping work whose result nobody reads.
volatile uint8_t sink;

double BytesPerSecond(Path path, bool encrypt, int32_t keyBits, size_t size, double seconds) {
    ArrayCase work(path, encrypt, keyBits, size);
    auto once = [&] {
        work.Once();
        const std::vector<uint8_t>& out = work.Output();
        sink = out.empty() ? 0 : out[out.size() / 2];
    };

    // Calls per batch: enough for about 20 ms, found by doubling.
    once();
    size_t calls = 1;
    for (;;) {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < calls; ++i) once();
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        if (t >= 0.02) break;
        calls *= 2;
    }

    double best = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        const auto t0 = Clock::now();
        for (size_t i = 0; i < calls; ++i) once();
        const double t = std::chrono::duration<double>(Clock::now() - t0).count();
        const double rate = static_cast<double>(calls) * static_cast<double>(size) / t;
        if (rate > best) best = rate;
    } while (Clock::now() < end);
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0.5;

    ForEachCase({65536, 4u << 20},
                [seconds](bool encrypt, Path path, int32_t keyBits, size_t size) {
                    const double rate = BytesPerSecond(path, encrypt, keyBits, size, seconds);
                    std::printf("%s %.0f\n", CaseName(encrypt, path, keyBits, size).c_str(), rate);
                    std::fflush(stdout);
                });
    return 0;
}
