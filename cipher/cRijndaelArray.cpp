// cRijndael: whole buffers in memory, block by block (electronic codebook).
//
// Stored ciphertext depends on this layout, so it never changes: the plaintext,
// zero bytes up to a whole block, and with appendsize != 0 one more block whose
// last byte is the plaintext length mod 16.
//
// Each operation builds its result in a local buffer, allocated once at its final
// size, and moves it into the output only at the end: the caller may pass one
// vector as both input and output, and a refused input leaves the output alone.

#include "cipher/cRijndael.h"

#include <algorithm>
#include <utility>

namespace {
constexpr size_t BlockSize = 16;
}

int32_t cRijndael::ArrayEncrypt(const std::vector<uint8_t>& plaintext,
                                std::vector<uint8_t>& ciphertext, int32_t appendsize)
{
    const size_t n = plaintext.size();
    const size_t r = n % BlockSize;
    const size_t whole = n - r;

    size_t size = whole;
    if (appendsize != 0)
        size = whole + BlockSize;
    else if (r > 0)
        size = whole + BlockSize;

    std::vector<uint8_t> out(size, 0);
    if (appendsize != 0)
        out[size - 1] = static_cast<uint8_t>(r);

    for (size_t i = 0; i < whole; i += BlockSize)
        EncryptBlock(plaintext.data() + i, out.data() + i);

    // The tail goes in front of the zeros; r <= 15 keeps it off the length byte.
    std::copy(plaintext.begin() + static_cast<std::ptrdiff_t>(whole), plaintext.end(),
              out.begin() + static_cast<std::ptrdiff_t>(whole));
    if (size != whole)
        EncryptBlock(out.data() + whole, out.data() + whole);

    ciphertext = std::move(out);
    return 0;
}

int32_t cRijndael::ArrayDecrypt(std::vector<uint8_t>& plaintext,
                                const std::vector<uint8_t>& ciphertext, int32_t appendsize)
{
    const size_t m = ciphertext.size();
    if (m % BlockSize != 0) {
        Notify("ciphertext size not a multiple of block size");
        return -1;
    }

    std::vector<uint8_t> out(m);
    for (size_t i = 0; i < m; i += BlockSize)
        DecryptBlock(ciphertext.data() + i, out.data() + i);

    if (appendsize == 0 || m == 0) {
        plaintext = std::move(out);
        return 0;
    }

    // The length byte is the only sign of a wrong key: above 15 it cannot be a
    // length, and the caller gets every decrypted byte to judge for itself.
    const uint8_t length = out[m - 1];
    if (length > 15) {
        plaintext = std::move(out);
        Notify("warning - incorrect length field");
        return 1;
    }

    // A single block recording length 0 is the encryption of an empty buffer,
    // and comes back empty.
    out.resize(m - BlockSize + length);
    plaintext = std::move(out);
    return 0;
}
