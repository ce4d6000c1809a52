// cRijndael: whole buffers in memory, block by block (electronic codebook).
//
// Stored ciphertext depends on this layout, so it never changes: the plaintext,
// zero bytes up to a whole block, and with appendsize != 0 one more block whose
// last byte is the plaintext length mod 16.
//
// Each operation writes straight into the output vector, resized to the result's
// length: a caller that keeps its output vector between calls pays for no new
// allocation and no fresh pages, which at these speeds cost more than the
// encryption itself. Blocks are independent, so the caller may also pass one
// vector as both input and output. A refused input is refused before anything is
// written, and leaves the output alone.

#include "cipher/cRijndael.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr size_t kBlockSize = 16;
}

int32_t cRijndael::ArrayEncrypt(const std::vector<uint8_t>& plaintext,
                                std::vector<uint8_t>& ciphertext, int32_t appendsize) {
    const size_t n = plaintext.size();
    const size_t r = n % kBlockSize;
    const size_t whole = n - r;

    size_t size = whole;
    if (appendsize != 0 || r > 0) size = whole + kBlockSize;

    // The last, padded block is put together apart: the tail in front of the
    // zeros, and r <= 15 keeps it off the length byte. Taken before the resize,
    // which may move the plaintext when both are one vector.
    uint8_t last[kBlockSize] = {};
    if (r > 0) std::memcpy(last, plaintext.data() + whole, r);
    if (appendsize != 0) last[kBlockSize - 1] = static_cast<uint8_t>(r);

    ciphertext.resize(size);
    // With one vector for both, the resize kept the plaintext bytes in place.
    const uint8_t* in = &ciphertext == &plaintext ? ciphertext.data() : plaintext.data();
    EncryptBlocks(in, ciphertext.data(), whole / kBlockSize);
    if (size != whole) EncryptBlocks(last, ciphertext.data() + whole, 1);
    return 0;
}

int32_t cRijndael::ArrayDecrypt(std::vector<uint8_t>& plaintext,
                                const std::vector<uint8_t>& ciphertext, int32_t appendsize) {
    const size_t m = ciphertext.size();
    if (m % kBlockSize != 0) {
        Notify("ciphertext size not a multiple of block size");
        return -1;
    }

    if (&plaintext != &ciphertext) plaintext.resize(m);
    DecryptBlocks(ciphertext.data(), plaintext.data(), m / kBlockSize);

    if (appendsize == 0 || m == 0) return 0;

    // The length byte is the only sign of a wrong key: above 15 it cannot be a
    // length, and the caller gets every decrypted byte to judge for itself.
    const uint8_t length = plaintext[m - 1];
    if (length > 15) {
        Notify("warning - incorrect length field");
        return 1;
    }

    // A single block recording length 0 is the encryption of an empty buffer,
    // and comes back empty.
    plaintext.resize(m - kBlockSize + length);
    return 0;
}
