// Bytes read as code page 936 come from files and pasted text, and any text
// may be typed: both directions must take every input, and a text must line
// up unit for unit with its round trip, which the loss question relies on to
// name the right character at the right place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/CodePage936.h"
#include "common/LostCharacters.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    const std::u16string read = CodePage936::BytesToText(bytes);
    // Every character comes from one or two bytes.
    if (read.size() > bytes.size() || 2 * read.size() < bytes.size()) std::abort();

    std::u16string text(size / 2, u'\0');
    for (size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char16_t>(data[2 * i] | (data[2 * i + 1] << 8));
    const std::vector<uint8_t> written = CodePage936::TextToBytes(text);
    const std::u16string back = CodePage936::BytesToText(written);
    if (back.size() != text.size()) std::abort();

    // A text with no lost character is its own round trip; one with a lost
    // character names one that really changed, where it stands.
    const auto lost = FindLostCharacters(text);
    if (!lost) {
        if (back != text) std::abort();
    } else if (lost->count == 0 || lost->first.empty() || lost->firstPosition == 0 ||
               lost->firstPosition > text.size() || lost->first == lost->firstBecomes) {
        std::abort();
    }
    return 0;
}
