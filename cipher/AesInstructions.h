#pragma once
// The processor's AES instructions, for cRijndael's bulk work. Only the engine
// includes this: everything outside sees the same cRijndael whichever path runs.
//
// The round keys are the instance's own EncKey/DecKey words. They hold their
// bytes least significant first, which on x86 puts every round key in memory in
// exactly the byte order AESENC and AESDEC take; DecKey is the schedule of the
// equivalent inverse cipher, which is what AESDEC expects between the first and
// the last round.

#include <cstddef>
#include <cstdint>

// Compiles one function for the instructions named, whatever the build's own
// target, so the program still starts on a processor without them.
#define ZELVORA_TARGET(features) __attribute__((target(features)))

namespace aes_instructions {

// AES-NI: the processor has it (CPUID), nothing more is needed from the system.
bool AesniPresent();
// VAES on 512-bit registers: the processor has VAES and AVX-512F, and the system
// saves the wide registers (XGETBV).
bool VaesPresent();

// Whole blocks, in == out allowed (each group of blocks is loaded before any of
// it is stored). rounds is 10, 12 or 14; keys hold 4 * (rounds + 1) words.
void AesniEncrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                  size_t blocks);
void AesniDecrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                  size_t blocks);
// Sixteen blocks at a time on four 512-bit registers; what is left over goes
// through the AES-NI functions above.
void VaesEncrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks);
void VaesDecrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks);

}  // namespace aes_instructions
