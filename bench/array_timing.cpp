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
// The output vector is kept between calls, as array_bench keeps it.

#include "cipher/cRijndael.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Path = cRijndael::AesPath;
using Clock = std::chrono::steady_clock;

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

// Keeps the compiler from dropping work whose result nobody reads.
volatile uint8_t sink;

double BytesPerSecond(Path path, bool encrypt, int32_t keyBits, size_t size, double seconds) {
    cRijndael::SetWidestPath(path);
    cRijndael cipher;
    cipher.SetCipherKey(std::vector<uint8_t>(32, 0x5A), keyBits);
    std::vector<uint8_t> in(size);
    for (size_t i = 0; i < size; ++i) in[i] = static_cast<uint8_t>(i * 131 + 7);
    std::vector<uint8_t> out;
    out.reserve(size + 32);
    auto once = [&] {
        if (encrypt)
            cipher.ArrayEncrypt(in, out, 0);
        else
            cipher.ArrayDecrypt(out, in, 0);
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

    // Only the paths this processor has, as in array_bench.
    std::vector<Path> paths;
    for (Path path : {Path::Table, Path::Aesni, Path::Vaes}) {
        cRijndael::SetWidestPath(path);
        if (cRijndael::ActivePath() == path) paths.push_back(path);
    }

    for (Path path : paths)
        for (bool encrypt : {true, false})
            for (int32_t keyBits : {128, 256})
                for (size_t size : {size_t{65536}, size_t{4u << 20}}) {
                    const double rate = BytesPerSecond(path, encrypt, keyBits, size, seconds);
                    const std::string name =
                        std::string(encrypt ? "ArrayEncrypt" : "ArrayDecrypt") + "/" +
                        PathName(path) + "/aes" + std::to_string(keyBits) + "/" +
                        std::to_string(size);
                    std::printf("%s %.0f\n", name.c_str(), rate);
                    std::fflush(stdout);
                }
    cRijndael::SetWidestPath(Path::Vaes);
    return 0;
}
