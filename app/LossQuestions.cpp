#include "app/LossQuestions.h"

#include <optional>

#include "common/AnsiText.h"
#include "common/LostCharacters.h"
#include "app/WindowTexts.h"

namespace {

bool Agreed(MainWindowPort& window, const std::u16string& question) {
    return window.AskYesNo(question, MessageIcon::Exclamation, Answer::No) == Answer::Yes;
}

}  // namespace

bool ConfirmKeyText(MainWindowPort& window, const std::u16string& keyText) {
    const std::optional<LostCharacters> lost = FindLostCharacters(keyText);
    return !lost || Agreed(window, KeyLossQuestion(lost->first, lost->firstBecomes));
}

bool ConfirmDataText(MainWindowPort& window, const std::u16string& dataText) {
    const std::optional<LostCharacters> lost = FindLostCharacters(dataText);
    return !lost || Agreed(window, DataLossQuestion(lost->count, lost->first, lost->firstBecomes));
}

bool ConfirmKeyLength(MainWindowPort& window, const std::u16string& keyText, int32_t keyBits) {
    const size_t used = static_cast<size_t>(keyBits / 8);
    const size_t bytes = TextToAnsi(keyText).size();
    if (bytes <= used) return true;
    // The characters whose bytes all count; one cut in two by the limit does
    // not belong to them.
    std::u16string counted;
    size_t taken = 0;
    for (size_t i = 0; i < keyText.size();) {
        const size_t length = i + 1 < keyText.size() && keyText[i] >= 0xD800 &&
                                      keyText[i] <= 0xDBFF && keyText[i + 1] >= 0xDC00 &&
                                      keyText[i + 1] <= 0xDFFF
                                  ? 2
                                  : 1;
        const std::u16string character = keyText.substr(i, length);
        taken += TextToAnsi(character).size();
        if (taken > used) break;
        counted += character;
        i += length;
    }
    return Agreed(window, LongKeyQuestion(bytes, keyBits, counted));
}
