#pragma once
// The primitives format 2 takes from libgcrypt, behind calls that say what the
// format does with them. Nothing here is written by hand but the HKDF steps,
// which are two HMAC calls.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "cipher/Format2.h"

namespace format2::crypto {

// libgcrypt made ready once per process; every call below does it first.
void EnsureLibrary();

// Random bytes from the system's generator, for salts and nonces
// (Format2Random_posix.cpp, Format2Random_win32.cpp).
void Randomize(uint8_t* bytes, size_t count);

// The CRC-32 of zlib (and of PNG), as a number.
uint32_t Crc32(const uint8_t* bytes, size_t count);

// HMAC-SHA-256 of message under key, 32 bytes into out.
void HmacSha256(const uint8_t* key, size_t keySize, const uint8_t* message, size_t messageSize,
                uint8_t* out);
// Whether mac is the HMAC-SHA-256 of message under key, compared in constant time.
bool HmacSha256Matches(const uint8_t* key, size_t keySize, const uint8_t* message,
                       size_t messageSize, const uint8_t* mac);

// HKDF-Expand (RFC 5869) to 32 bytes: one HMAC of info ‖ 0x01 under prk.
SecretBytes HkdfExpand32(const SecretBytes& prk, const std::string& info);

// The header key and the data key of a file from the Argon2 result and the
// header's first 68 bytes (HKDF-Extract with those bytes as its salt).
struct FileKeys {
    SecretBytes header{32};
    SecretBytes data{32};
};
FileKeys KeysForHeader(const SecretBytes& ikm, const uint8_t* headerStart68);

// AES-256-GCM under one data key, one chunk at a time, in place.
class ChunkCipher {
public:
    explicit ChunkCipher(const SecretBytes& dataKey);
    ~ChunkCipher();
    ChunkCipher(const ChunkCipher&) = delete;
    ChunkCipher& operator=(const ChunkCipher&) = delete;

    // Encrypts count bytes (a multiple of 16) of chunk index in place and puts
    // the 16-byte tag into tag.
    void Seal(uint64_t index, bool last, uint8_t* bytes, size_t count, uint8_t* tag);
    // Decrypts in place; false when the tag does not match (the bytes are then
    // not to be used).
    bool Open(uint64_t index, bool last, uint8_t* bytes, size_t count, const uint8_t* tag);

private:
    void SetNonce(uint64_t index, bool last);
    void* handle_ = nullptr;
};

}  // namespace format2::crypto
