// cRijndael's widest path: VAES runs the AES round on four blocks in one 512-bit
// register. Four registers (sixteen blocks) go through each round together, for
// the same reason the AES-NI path keeps eight in flight; the last fifteen blocks
// or fewer go through AES-NI. Compiled for VAES and AVX-512F by target attribute
// only, and called only after VaesPresent() has said yes.
//
// For Windows this file is assembled with -muse-unaligned-vector-move (see
// cipher/CMakeLists.txt): GCC there cannot align the stack for the 512-bit
// values it may spill (its bug 54412), and an unaligned move cannot fault.

#include "cipher/AesInstructions.h"

#include <cpuid.h>
#include <cstring>
#include <immintrin.h>

#define ZELVORA_VAES ZELVORA_TARGET("vaes,avx512f")

namespace aes_instructions {

namespace {

constexpr size_t kRegisters = 4;
constexpr size_t kBlocksPerRegister = 4;
constexpr size_t kGroup = kRegisters * kBlocksPerRegister;

template <int Rounds, bool Encrypt>
ZELVORA_VAES size_t Run(const uint32_t* keys, const uint8_t* in, uint8_t* out, size_t blocks) {
    // Each round key repeated in all four lanes of a register. (Copied out four
    // times rather than broadcast: GCC 12's broadcast intrinsic trips its own
    // uninitialized-value warning.)
    __m512i k[Rounds + 1];
    for (int r = 0; r <= Rounds; ++r) {
        uint32_t lanes[16];
        for (size_t lane = 0; lane < kBlocksPerRegister; ++lane)
            std::memcpy(lanes + 4 * lane, keys + 4 * r, 16);
        k[r] = _mm512_loadu_si512(lanes);
    }

    size_t i = 0;
    for (; i + kGroup <= blocks; i += kGroup) {
        __m512i b[kRegisters];
#pragma GCC unroll 4
        for (size_t j = 0; j < kRegisters; ++j)
            b[j] = _mm512_xor_si512(_mm512_loadu_si512(in + 16 * i + 64 * j), k[0]);
#pragma GCC unroll 13
        for (int r = 1; r < Rounds; ++r) {
#pragma GCC unroll 4
            for (size_t j = 0; j < kRegisters; ++j)
                b[j] =
                    Encrypt ? _mm512_aesenc_epi128(b[j], k[r]) : _mm512_aesdec_epi128(b[j], k[r]);
        }
#pragma GCC unroll 4
        for (size_t j = 0; j < kRegisters; ++j) {
            b[j] = Encrypt ? _mm512_aesenclast_epi128(b[j], k[Rounds])
                           : _mm512_aesdeclast_epi128(b[j], k[Rounds]);
            _mm512_storeu_si512(out + 16 * i + 64 * j, b[j]);
        }
    }
    return i;
}

template <bool Encrypt>
void Dispatch(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
              size_t blocks) {
    // Fewer than sixteen blocks would pay for filling the wide key registers
    // and gain nothing: straight to AES-NI.
    size_t done = 0;
    switch (blocks < kGroup ? 0 : rounds) {
    case 0:
        break;
    case 10:
        done = Run<10, Encrypt>(keys, in, out, blocks);
        break;
    case 12:
        done = Run<12, Encrypt>(keys, in, out, blocks);
        break;
    default:
        done = Run<14, Encrypt>(keys, in, out, blocks);
        break;
    }
    if (done < blocks) {
        if (Encrypt)
            AesniEncrypt(keys, rounds, in + 16 * done, out + 16 * done, blocks - done);
        else
            AesniDecrypt(keys, rounds, in + 16 * done, out + 16 * done, blocks - done);
    }
}

uint64_t EnabledStateComponents() {
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (static_cast<uint64_t>(high) << 32) | low;
}

}  // namespace

bool VaesPresent() {
    // The leftover blocks go through AES-NI, so VAES is used only beside it.
    if (!AesniPresent()) return false;
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d) || (c & bit_OSXSAVE) == 0) return false;
    // The system must save XMM, YMM, the mask registers and both halves of the
    // upper ZMM state (XCR0 bits 1, 2, 5, 6, 7), or the registers would be lost
    // at the next task switch.
    constexpr uint64_t wide = 0x2 | 0x4 | 0x20 | 0x40 | 0x80;
    if ((EnabledStateComponents() & wide) != wide) return false;
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return (b & bit_AVX512F) != 0 && (c & bit_VAES) != 0;
}

void VaesEncrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks) {
    Dispatch<true>(keys, rounds, in, out, blocks);
}

void VaesDecrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks) {
    Dispatch<false>(keys, rounds, in, out, blocks);
}

}  // namespace aes_instructions
