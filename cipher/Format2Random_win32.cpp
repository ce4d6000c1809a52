// Format 2's salts and nonces from the system's generator (BCryptGenRandom). The
// library's own generator on Windows first gathers entropy from performance
// counters and process lists, which takes a second and prints a note about disk
// statistics to the console; the system's needs neither.

#include <windows.h>

#include <bcrypt.h>

#include "cipher/Format2Crypto.h"
#include "common/ZelvoraError.h"

namespace format2::crypto {

void Randomize(uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ULONG part = count > 0x10000000 ? 0x10000000 : static_cast<ULONG>(count);
        if (!BCRYPT_SUCCESS(BCryptGenRandom(nullptr, bytes, part, BCRYPT_USE_SYSTEM_PREFERRED_RNG)))
            throw ZelvoraError(ZelvoraError::kMisuseNumber, "BCryptGenRandom failed");
        bytes += part;
        count -= part;
    }
}

}  // namespace format2::crypto
