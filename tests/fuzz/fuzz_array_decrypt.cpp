// Ciphertext comes from outside (pasted hexadecimal), so ArrayDecrypt must take
// any length and any bytes under any key: no crash, no out-of-bounds read, the
// results it promises, and a plaintext that encrypts back to the same ciphertext.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "cipher/cRijndael.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 33) return 0;
    static const int32_t kKeyBits[] = {128, 192, 256};
    const int32_t keyBits = kKeyBits[data[0] % 3];
    const int32_t appendsize = (data[0] >> 2) & 1;
    const std::vector<uint8_t> key(data + 1, data + 33);
    const std::vector<uint8_t> ciphertext(data + 33, data + size);

    // One engine for the whole run, keyed anew for every input, as the program does.
    static cRijndael cipher;
    static int messages;
    messages = 0;
    cipher.SetNotifier([](const std::string&) { ++messages; });
    cipher.SetCipherKey(key, keyBits);

    const std::vector<uint8_t> untouched = {1, 2, 3};
    std::vector<uint8_t> plaintext = untouched;
    const int32_t result = cipher.ArrayDecrypt(plaintext, ciphertext, appendsize);

    const size_t m = ciphertext.size();
    switch (result) {
    case -1:
        if (m % 16 == 0 || plaintext != untouched || messages != 1) std::abort();
        break;
    case 1:
        if (appendsize == 0 || plaintext.size() != m || messages != 1) std::abort();
        break;
    case 0: {
        if (m % 16 != 0 || messages != 0) std::abort();
        if (appendsize == 0) {
            if (plaintext.size() != m) std::abort();
            // Without a length field nothing is dropped, so the plaintext
            // encrypts back to the very same bytes.
            std::vector<uint8_t> back;
            cipher.ArrayEncrypt(plaintext, back, 0);
            if (back != ciphertext) std::abort();
        } else if (m > 0 && (plaintext.size() + 16 < m || plaintext.size() >= m)) {
            // The length byte cuts the last block to 0..15 of its bytes.
            std::abort();
        }
        break;
    }
    default:
        std::abort();
    }
    return 0;
}
