#pragma once
// Files for the tests that write, drop or pick them: the byte pattern of
// support/Pattern.h, and the .dvp bytes the engine makes of it under a typed
// key (its ANSI bytes zero-filled, 128 bits).

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "cipher/cRijndael.h"
#include "support/Pattern.h"

namespace zelvora_test {

using Bytes = std::vector<uint8_t>;

inline Bytes EncryptedWith(const char* key, const Bytes& plain) {
    Bytes keyBytes(32, 0);
    for (size_t i = 0; key[i]; ++i) keyBytes[i] = static_cast<uint8_t>(key[i]);
    cRijndael cipher;
    cipher.SetCipherKey(keyBytes, 128);
    Bytes out;
    cipher.ArrayEncrypt(plain, out, 1);
    return out;
}

inline void WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace zelvora_test
