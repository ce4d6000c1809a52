#include "app/StatusAndTextBox.h"

#include <cstddef>

#include "app/WindowTexts.h"
#include "common/TextForms.h"

namespace {

constexpr size_t kTextBoxLimit = 65536;

}  // namespace

void Status(MainWindowPort& window, const std::u16string& TheStatus) {
    if (TheStatus.empty()) {
        window.SetCaption(kAppTitle);
    } else {
        window.SetCaption(std::u16string(kAppTitle) + u" - " + TheStatus);
    }
}

bool SetTextBoxText(MainWindowPort& window, const std::u16string& text) {
    // The limit counts every character, NULs included: decrypted text carries the
    // zero padding of its last block, and a text that long is refused even if
    // the part before its first NUL would fit.
    if (text.size() >= kTextBoxLimit) {
        window.ShowMessage(kTooLargeForTextBox, MessageIcon::Information);
        return false;
    }
    // Cutting here rather than leaving it to the control gives every window the
    // same rule, and zelvora-cli ends a decrypted text by the same one.
    window.SetDataText(TextBeforeFirstNul(text));
    return true;
}

void ShowTextResult(MainWindowPort& window, const std::u16string& text, TextResult what) {
    if (SetTextBoxText(window, text)) {
        Status(window, u"");
        return;
    }
    // The caption keeps this until the next command sets its own.
    Status(window,
           what == TextResult::Encrypted ? kEncryptedTooLongStatus : kDecryptedTooLongStatus);
}
