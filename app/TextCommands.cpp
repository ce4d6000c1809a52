#include "app/ZelvoraCommands.h"

// The text commands read the window only through MainWindowPort, so the whole flow
// (which checks come first, which status shows while which step runs, what the
// user is told) is the same code in the program and in the tests.

#include <optional>
#include <utility>

#include "app/LossQuestions.h"
#include "app/StatusAndTextBox.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"

namespace {

const std::u16string kConvertingText = u"Converting Text";
const std::u16string kEncryptingData = u"Encrypting Data";
const std::u16string kDecryptingData = u"Decrypting Data";

const std::u16string kNoDataToEncrypt = u"请输入要加密数据";
const std::u16string kNoDataToDecrypt = u"请输入要解密数据";
const std::u16string kNotHex = u"Text not Hex data";

}  // namespace

std::optional<ZelvoraCommands::TextRun> ZelvoraCommands::StartTextRun(
    const std::u16string& noDataMessage) const {
    // Both emptiness tests come before anything else, and end the run without
    // touching the status.
    TextRun run;
    run.data = window_.DataText();
    // After each message the keyboard goes to the empty box it asks for.
    if (run.data.empty()) {
        window_.ShowMessage(noDataMessage, MessageIcon::None);
        window_.FocusDataBox();
        return std::nullopt;
    }
    if (window_.KeyText().empty()) {
        window_.ShowMessage(kNoKeyText, MessageIcon::None);
        window_.FocusKeyBox();
        return std::nullopt;
    }
    run.keyBits = window_.KeyBits();
    run.groupBytes = window_.BlockBits() / 8;
    std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
    if (!key) return std::nullopt;
    run.key = std::move(*key);
    return run;
}

void ZelvoraCommands::cmdEncrypt_Click() {
    const std::optional<TextRun> run = StartTextRun(kNoDataToEncrypt);
    if (!run) return;
    const auto& [data, key, keyBits, groupBytes] = *run;
    // Hex mode takes the digits as bytes: only a text that is converted can lose
    // characters.
    if (!window_.HexMode() && !ConfirmDataText(window_, data)) return;

    Status(window_, kConvertingText);
    std::vector<uint8_t> plaintext;
    if (window_.HexMode()) {
        if (HexToBytes(data, plaintext) == 0) {
            window_.ShowMessage(kNotHex, MessageIcon::None);
            Status(window_, u"");
            return;
        }
    } else {
        plaintext = TextToAnsi(data);
    }

    Status(window_, kEncryptingData);
    cRijndael& cipher = Cipher();
    // Set on every run: nothing of an earlier command's key may carry over.
    cipher.SetCipherKey(key, keyBits);
    std::vector<uint8_t> ciphertext;
    cipher.ArrayEncrypt(plaintext, ciphertext, 0);

    Status(window_, kConvertingText);
    SetTextBoxText(window_,
                   BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), groupBytes));
    Status(window_, u"");
}

void ZelvoraCommands::cmdDecrypt_Click() {
    const std::optional<TextRun> run = StartTextRun(kNoDataToDecrypt);
    if (!run) return;
    const auto& [data, key, keyBits, groupBytes] = *run;

    // Ciphertext is always hexadecimal, whatever the hex mode says.
    Status(window_, kConvertingText);
    std::vector<uint8_t> ciphertext;
    if (HexToBytes(data, ciphertext) == 0) {
        window_.ShowMessage(kNotHex, MessageIcon::None);
        Status(window_, u"");
        return;
    }

    Status(window_, kDecryptingData);
    cRijndael& cipher = Cipher();
    cipher.SetCipherKey(key, keyBits);
    std::vector<uint8_t> plaintext;
    if (cipher.ArrayDecrypt(plaintext, ciphertext, 0) != 0) {
        // The engine has told the user why; the box keeps the hexadecimal text.
        Status(window_, u"");
        return;
    }

    // The zero bytes that filled the last block stay on: in hex mode they show as
    // "00" pairs, as text they become NULs, and the text ends before the first.
    Status(window_, kConvertingText);
    const std::u16string text =
        window_.HexMode()
            ? BytesToHex(plaintext, static_cast<int32_t>(plaintext.size()), groupBytes)
            : AnsiToText(plaintext);
    SetTextBoxText(window_, text);
    Status(window_, u"");
}
