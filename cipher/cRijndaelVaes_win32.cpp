// The Windows build leaves the 512-bit VAES path out: GCC for Windows does not
// align the stack for the 512-bit values it may spill there (its bug 54412), so
// such code can fault. AES-NI, on 128-bit registers, is not affected and is what
// the Windows build uses.

#include "cipher/AesInstructions.h"

namespace aes_instructions {

bool VaesPresent()
{
    return false;
}

void VaesEncrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks)
{
    AesniEncrypt(keys, rounds, in, out, blocks);
}

void VaesDecrypt(const uint32_t* keys, int32_t rounds, const uint8_t* in, uint8_t* out,
                 size_t blocks)
{
    AesniDecrypt(keys, rounds, in, out, blocks);
}

} // namespace aes_instructions
