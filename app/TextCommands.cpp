#include "app/ZelvoraCommands.h"

// The text commands read the window only through MainWindowPort, so the whole flow
// (which checks come first, which status shows while which step runs, what the
// user is told) is the same code in the program and in the tests.

#include <exception>
#include <optional>
#include <utility>

#include "app/LossQuestions.h"
#include "app/StatusAndTextBox.h"
#include "app/WindowTexts.h"
#include "cipher/Format2.h"
#include "common/AnsiText.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

namespace {

// The second format's hexadecimal form groups 16 bytes, whatever the block
// size list says: that list belongs to the first format.
constexpr int32_t kFormat2Group = 16;

}  // namespace

void ZelvoraCommands::OffTheWindowThread(const std::function<void()>& step) {
    // The derivation takes about half a second: run on the file work's
    // worker, the window goes on painting (and its caption says why it waits).
    // No progress window: the step never says it has begun.
    FileWorkLink link;
    std::exception_ptr failure;
    window_.RunFileWork(
        u"",
        [&] {
            try {
                step();
            } catch (...) {
                failure = std::current_exception();
            }
        },
        link);
    if (failure) std::rethrow_exception(failure);
}

std::optional<ZelvoraCommands::TextRun> ZelvoraCommands::StartTextRun(
    const std::u16string& noDataMessage, bool format1Key) {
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
    if (KeyMissingTold()) return std::nullopt;
    run.keyBits = window_.KeyBits();
    run.groupBytes = window_.BlockBits() / 8;
    // The second format takes the key text as UTF-8, whole: neither the code
    // page's questions nor the key size's apply to it.
    if (!format1Key) return run;
    std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
    if (!key) return std::nullopt;
    run.key = std::move(*key);
    return run;
}

void ZelvoraCommands::cmdEncrypt_Click() {
    if (window_.WritesFormat2()) {
        EncryptTextFormat2();
        return;
    }
    const std::optional<TextRun> run = StartTextRun(kNoDataToEncrypt, true);
    if (!run) return;
    const auto& [data, key, keyBits, groupBytes] = *run;
    // Hex mode takes the digits as bytes: only a text that is converted can lose
    // characters.
    if (!window_.HexMode() && !ConfirmDataText(window_, data)) return;

    Status(window_, kConvertingTextStatus);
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

    Status(window_, kEncryptingDataStatus);
    cRijndael& cipher = Cipher();
    // Set on every run: nothing of an earlier command's key may carry over.
    cipher.SetCipherKey(key, keyBits);
    std::vector<uint8_t> ciphertext;
    cipher.ArrayEncrypt(plaintext, ciphertext, 0);

    Status(window_, kConvertingTextStatus);
    ShowTextResult(window_,
                   BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), groupBytes),
                   TextResult::Encrypted);
}

void ZelvoraCommands::cmdDecrypt_Click() {
    std::optional<TextRun> run = StartTextRun(kNoDataToDecrypt, false);
    if (!run) return;
    // Ciphertext is always hexadecimal, whatever the hex mode says. Its bytes
    // tell the format, before the first format's questions about the key.
    std::vector<uint8_t> ciphertext;
    const int32_t count = HexToBytes(run->data, ciphertext);
    if (format2::StartsWithMagic(ciphertext)) {
        DecryptTextFormat2(ciphertext);
        return;
    }
    std::optional<std::vector<uint8_t>> agreed = AgreedKeyBytes();
    if (!agreed) return;
    run->key = std::move(*agreed);
    const auto& [data, key, keyBits, groupBytes] = *run;

    Status(window_, kConvertingTextStatus);
    if (count == 0) {
        window_.ShowMessage(kNotHex, MessageIcon::None);
        Status(window_, u"");
        return;
    }

    Status(window_, kDecryptingDataStatus);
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
    Status(window_, kConvertingTextStatus);
    const std::u16string text =
        window_.HexMode()
            ? BytesToHex(plaintext, static_cast<int32_t>(plaintext.size()), groupBytes)
            : AnsiToText(plaintext);
    ShowTextResult(window_, text, TextResult::Decrypted);
}

void ZelvoraCommands::EncryptTextFormat2() {
    const std::optional<TextRun> run = StartTextRun(kNoDataToEncrypt, false);
    if (!run) return;
    // The text goes as UTF-8 and keeps every character: nothing to ask about.
    Status(window_, kConvertingTextStatus);
    const bool text = !window_.HexMode();
    std::vector<uint8_t> plaintext;
    if (!text) {
        if (HexToBytes(run->data, plaintext) == 0) {
            window_.ShowMessage(kNotHex, MessageIcon::None);
            Status(window_, u"");
            return;
        }
    } else {
        const std::string utf8 = TextToUtf8(run->data);
        plaintext.assign(utf8.begin(), utf8.end());
    }

    Status(window_, kDerivingKeyStatus);
    const std::string keyUtf8 = TextToUtf8(window_.KeyText());
    std::vector<uint8_t> ciphertext;
    OffTheWindowThread([&] {
        const format2::SealingKey key = format2::PrepareSealingKey(keyUtf8, format2Params_);
        ciphertext = format2::SealBytes(key, plaintext.data(), plaintext.size(), text);
    });
    if (window_.Closing()) return;

    Status(window_, kConvertingTextStatus);
    ShowTextResult(window_,
                   BytesToHex(ciphertext, static_cast<int32_t>(ciphertext.size()), kFormat2Group),
                   TextResult::Encrypted);
}

void ZelvoraCommands::DecryptTextFormat2(const std::vector<uint8_t>& ciphertext) {
    Status(window_, kDerivingKeyStatus);
    const std::string keyUtf8 = TextToUtf8(window_.KeyText());
    format2::OpenedText opened;
    // The cache makes a second look at the same text (as hex, say) cost nothing.
    OffTheWindowThread([&] { opened = format2::OpenText(keyUtf8, ciphertext, &textDerivations_); });
    if (window_.Closing()) return;
    if (opened.outcome != cRijndael::FileOutcome::Written) {
        // The box keeps the ciphertext: nothing of a refused text is shown.
        window_.ShowMessage(Format2RefusalText(opened.outcome, opened.damage, u""),
                            MessageIcon::Exclamation);
        Status(window_, u"");
        return;
    }
    Status(window_, kConvertingTextStatus);
    // A text comes back as it was typed, every character; bytes (or a text
    // hex mode asks to see as bytes) as digits.
    const std::vector<uint8_t> bytes(opened.plaintext.begin(), opened.plaintext.end());
    const std::u16string shown =
        opened.isText && !window_.HexMode()
            ? Utf8ToTextReplacing(opened.plaintext)
            : BytesToHex(bytes, static_cast<int32_t>(bytes.size()), kFormat2Group);
    ShowTextResult(window_, shown, TextResult::Decrypted);
}
