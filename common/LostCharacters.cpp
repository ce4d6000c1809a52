#include "common/LostCharacters.h"

#include <cstdint>
#include <vector>

#include "common/AnsiText.h"

namespace {

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

bool ComesBack(const std::u16string& character) {
    return AnsiToText(TextToAnsi(character)) == character;
}

}  // namespace

std::optional<LostCharacters> FindLostCharacters(const std::u16string& text) {
    // Almost every key and text is whole: one round trip says so.
    if (AnsiToText(TextToAnsi(text)) == text) return std::nullopt;

    // Otherwise each character is taken there and back on its own. The answer
    // for a code unit never changes, so it is worked out once per unit: a text
    // of 100 MB costs at most 65,536 conversions of one character.
    enum : int8_t { Unknown, Kept, Lost };
    std::vector<int8_t> unitFate(0x10000, Unknown);
    LostCharacters lost;
    size_t position = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t length =
            IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]) ? 2 : 1;
        const std::u16string character = text.substr(i, length);
        ++position;
        bool kept;
        if (length == 1) {
            int8_t& fate = unitFate[character[0]];
            if (fate == Unknown) fate = ComesBack(character) ? Kept : Lost;
            kept = fate == Kept;
        } else {
            kept = ComesBack(character);
        }
        if (!kept) {
            if (lost.count == 0) {
                lost.first = character;
                lost.firstPosition = position;
            }
            ++lost.count;
        }
        i += length;
    }
    if (lost.count == 0) return std::nullopt;
    lost.firstBecomes = AnsiToText(TextToAnsi(lost.first));
    return lost;
}
