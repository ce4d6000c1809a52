#include "cli/LossRefusal.h"

#include <cstdio>

#include "common/Utf8.h"
#include "common/LostCharacters.h"

namespace {

// U+1F600 for an emoji, not its two surrogates: what a character table shows.
std::string CodePointName(const std::u16string& character) {
    char32_t c = character[0];
    if (character.size() == 2) c = 0x10000 + ((c - 0xD800) << 10) + (character[1] - 0xDC00);
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

}  // namespace

std::optional<std::string> LossRefusal(const std::u16string& input, LossyInput what) {
    const std::optional<LostCharacters> lost = FindLostCharacters(input);
    if (!lost) return std::nullopt;
    return LossRefusal(*lost, what);
}

std::string LossRefusal(const LostCharacters& lost, LossyInput what) {
    const bool key = what == LossyInput::Key;
    const bool one = lost.count == 1;
    std::string text = key ? "the key" : "the text";
    text += one ? " has a character" : " has " + std::to_string(lost.count) + " characters";
    text += " that code page 936 (GBK) cannot hold, ";
    text += one ? "" : "the first ";
    text += '\'';
    text += TextToUtf8(lost.first);
    text += "' (";
    text += CodePointName(lost.first);
    text += ") at character ";
    text += std::to_string(lost.firstPosition);
    text += ": ";
    text += one ? "it would become '?' or a look-alike" : "they would become '?' or look-alikes";
    if (key)
        text += ", and the key a different, weaker key";
    else
        text += one ? ", and decrypting would not give it back"
                    : ", and decrypting would not give them back";
    text += "; give --lossy to go on all the same";
    return text;
}
