// Format 2's salts and nonces from the system's generator (getrandom), as every
// tool of this kind takes them: nothing to seed, nothing to gather.

#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "cipher/Format2Crypto.h"
#include "common/ZelvoraError.h"

namespace format2::crypto {

void Randomize(uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t got = getrandom(bytes, count, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw ZelvoraError(ZelvoraError::kMisuseNumber,
                               std::string("getrandom: ") + std::strerror(errno));
        }
        bytes += got;
        count -= static_cast<size_t>(got);
    }
}

}  // namespace format2::crypto
