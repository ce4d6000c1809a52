// The key from a phrase, in a file of its own: the engine itself works on key
// bytes and needs none of the text rules; only this call does. The program and
// zelvora-cli make the key bytes themselves (KeyBytesFromText) and call
// SetCipherKey.

#include "cipher/cRijndael.h"

#include "common/TextForms.h"

int32_t cRijndael::SetCipherKeyString(const std::u16string& PassPhrase, int32_t KeyBits) {
    // The window's key rule for key text, so a phrase keys identically whichever
    // way it was entered.
    return SetCipherKey(AnsiKeyBytes(PassPhrase), KeyBits);
}
