#include "app/StatusAndTextBox.h"

#include <cstddef>

#include "common/TextForms.h"

const char16_t kAppTitle[] = u"Zelvora";
const char16_t kEncryptedTooLongStatus[] = u"结果太长：请用 加密文件 或 zelvora-cli encrypt-text";
const char16_t kDecryptedTooLongStatus[] = u"结果太长：请用 解密文件 或 zelvora-cli decrypt-text";

namespace {

// The text box's own refusal, word for word as users know it, the space at the
// end of the first line included.
const std::u16string kTooLargeForTextBox =
    u"Can not assign a String larger than 64k \r\n"
    u"to the Text property of a TextBox control.\r\n"
    u"If you need to support Strings longer than 64k,\r\n"
    u"you can use a RichTextBox control instead.";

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
