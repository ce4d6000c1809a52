// cRijndael's path through the AES-NI instructions (AESENC, AESDEC and their
// last-round forms), beside the table implementation in cRijndael.cpp, which
// stays the reference and the fallback.
//
// Only the functions below are compiled for AES-NI, through target attributes:
// the rest of the program stays runnable on any x86-64, and cRijndael calls in
// here only after the CPUID check has found the instructions.
//
// AESENC takes about four cycles to finish but a new one can start every cycle
// or two, so a single block leaves the unit mostly idle. Eight independent
// blocks go through each round together, which keeps it busy; ECB has no chaining
// to stop that.

#include "cipher/AesInstructions.h"

#include <cpuid.h>
#include <immintrin.h>

#define ZELVORA_AESNI ZELVORA_TARGET("aes,sse2")

namespace aes_instructions {

namespace {

constexpr size_t kLanes = 8;

ZELVORA_AESNI inline __m128i LoadKey(const uint32_t* keys, int round) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + 4 * round));
}

ZELVORA_AESNI inline __m128i LoadBlock(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

ZELVORA_AESNI inline void StoreBlock(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// Rounds as a template argument: the key schedule then sits in registers for
// the whole run and every loop below has a fixed length to unroll.
template <int Rounds, bool Encrypt>
ZELVORA_AESNI void Run(const uint32_t* keys, const uint8_t* in, uint8_t* out, size_t blocks) {
    __m128i k[Rounds + 1];
#pragma GCC unroll 15
    for (int r = 0; r <= Rounds; ++r) k[r] = LoadKey(keys, r);

    size_t i = 0;
    for (; i + kLanes <= blocks; i += kLanes) {
        __m128i b[kLanes];
#pragma GCC unroll 8
        for (size_t j = 0; j < kLanes; ++j)
            b[j] = _mm_xor_si128(LoadBlock(in + 16 * (i + j)), k[0]);
#pragma GCC unroll 13
        for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 8
            for (size_t j = 0; j < kLanes; ++j)
                b[j] = Encrypt ? _mm_aesenc_si128(b[j], k[r]) : _mm_aesdec_si128(b[j], k[r]);
        }
#pragma GCC unroll 8
        for (size_t j = 0; j < kLanes; ++j) {
            b[j] = Encrypt ? _mm_aesenclast_si128(b[j], k[Rounds])
                           : _mm_aesdeclast_si128(b[j], k[Rounds]);
            StoreBlock(out + 16 * (i + j), b[j]);
        }
    }

    // Fewer than eight left: one at a time.
    for (; i < blocks; ++i) {
        __m128i b = _mm_xor_si128(LoadBlock(in + 16 * i), k[0]);
#pragma GCC unroll 13
        for (int r = 1; r < Rounds; ++r)
            b = Encrypt ? _mm_aesenc_si128(b, k[r]) : _mm_aesdec_si128(b, k[r]);
        b = Encrypt ? _mm_aesenclast_si128(b, k[Rounds]) : _mm_aesdeclast_si128(b, k[Rounds]);
        StoreBlock(out + 16 * i, b);
    }
}

template <bool Encrypt>
void Dispatch(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
              size_t blocks) {
    switch (rounds) {
    case 10:
        Run<10, Encrypt>(keys, in, out, blocks);
        break;
    case 12:
        Run<12, Encrypt>(keys, in, out, blocks);
        break;
    default:
        Run<14, Encrypt>(keys, in, out, blocks);
        break;
    }
}

}  // namespace

bool AesniPresent() {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    // AESENC works on XMM registers, which every x86-64 system saves.
    return (c & bit_AES) != 0;
}

void AesniEncrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                  size_t blocks) {
    Dispatch<true>(keys, rounds, in, out, blocks);
}

void AesniDecrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                  size_t blocks) {
    Dispatch<false>(keys, rounds, in, out, blocks);
}

}  // namespace aes_instructions
