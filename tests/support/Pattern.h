#pragma once
// The test files' contents: bytes of every value in an order that repeats only
// every 256 bytes, so a shift, a cut, a sign slip or a text-mode translation of
// the bytes shows in the result.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zelvora_test {

inline std::vector<uint8_t> Pattern(size_t size) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 37 + 11);
    return bytes;
}

}  // namespace zelvora_test
