#pragma once
// What array_bench (Google Benchmark) and array_timing (the standard clock, for
// the Windows build too) both measure: ArrayEncrypt or ArrayDecrypt on one
// path, key size and buffer size, over the same data under the same key, named
// alike, so that their figures can be set side by side.
//
// The output vector is kept across calls, as a program that encrypts buffer
// after buffer would keep it: a fresh vector each time would measure the
// allocator and the first touch of its pages rather than the cipher.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cipher/CipherTestHooks.h"
#include "cipher/cRijndael.h"

using Path = cRijndael::AesPath;

inline const char* PathName(Path path) {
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

// "ArrayEncrypt/<path>/aes<bits>/<bytes>": the names tools/bench-compare.sh and
// tools/bench-windows.sh look for.
inline std::string CaseName(bool encrypt, Path path, int32_t keyBits, size_t size) {
    return std::string(encrypt ? "ArrayEncrypt" : "ArrayDecrypt") + "/" + PathName(path) + "/aes" +
           std::to_string(keyBits) + "/" + std::to_string(size);
}

// Every case over the given buffer sizes, on the paths this processor has (a
// limit above them would measure the same path twice under two names), in the
// order the programs list them: fn(encrypt, path, keyBits, size).
template <typename Fn>
void ForEachCase(const std::vector<size_t>& sizes, Fn fn) {
    std::vector<Path> paths;
    for (Path path : {Path::Table, Path::Aesni, Path::Vaes}) {
        cipher_test_hooks::SetWidestPath(path);
        if (cRijndael::ActivePath() == path) paths.push_back(path);
    }
    cipher_test_hooks::SetWidestPath(Path::Vaes);

    for (Path path : paths)
        for (bool encrypt : {true, false})
            for (int32_t keyBits : {128, 256})
                for (size_t size : sizes) fn(encrypt, path, keyBits, size);
}

// One case, ready to be called again and again: the path limited to its own for
// as long as the case lives.
class ArrayCase {
public:
    ArrayCase(Path path, bool encrypt, int32_t keyBits, size_t size)
        : encrypt_(encrypt), in_(size) {
        cipher_test_hooks::SetWidestPath(path);
        cipher_.SetCipherKey(std::vector<uint8_t>(32, 0x5A), keyBits);
        for (size_t i = 0; i < size; ++i) in_[i] = static_cast<uint8_t>(i * 131 + 7);
        out_.reserve(size + 32);
    }
    ~ArrayCase() { cipher_test_hooks::SetWidestPath(Path::Vaes); }
    ArrayCase(const ArrayCase&) = delete;
    ArrayCase& operator=(const ArrayCase&) = delete;

    // What is timed: one call on the whole buffer.
    void Once() {
        if (encrypt_)
            cipher_.ArrayEncrypt(in_, out_, 0);
        else
            cipher_.ArrayDecrypt(out_, in_, 0);
    }
    const std::vector<uint8_t>& Output() const { return out_; }

private:
    bool encrypt_;
    cRijndael cipher_;
    std::vector<uint8_t> in_;
    std::vector<uint8_t> out_;
};
