#include "app/TextCommands.h"

// The text commands read the window only through MainWindowPort, so the whole flow
// (which checks come first, which status shows while which step runs, what the
// user is told) is the same code in the program and in the tests.

#include <cstddef>
#include <optional>
#include <utility>

#include "app/LossQuestions.h"
#include "common/AnsiText.h"
#include "common/Utf8.h"

const char16_t AppTitle[] = u"Zelvora";
const char16_t NoKeyText[] = u"请输入密码";

namespace {

const std::u16string kConvertingText = u"Converting Text";
const std::u16string kEncryptingData = u"Encrypting Data";
const std::u16string kDecryptingData = u"Decrypting Data";

const std::u16string kNoDataToEncrypt = u"请输入要加密数据";
const std::u16string kNoDataToDecrypt = u"请输入要解密数据";
const std::u16string kNotHex = u"Text not Hex data";

// The text box's own refusal, as users have always read it: kept word for word,
// the space at the end of the first line included.
const std::u16string kTooLargeForTextBox =
    u"Can not assign a String larger than 64k \r\n"
    u"to the Text property of a TextBox control.\r\n"
    u"If you need to support Strings longer than 64k,\r\n"
    u"you can use a RichTextBox control instead.";

constexpr size_t kTextBoxLimit = 65536;

// -1 for anything that is not a hex digit. Only the low byte of a code unit is
// looked at: that is how ciphertext pasted from anywhere has always been read, so
// a text that decrypted before still decrypts.
int HexDigitValue(char16_t unit) {
    const unsigned low = unit & 0xFFu;
    if (low >= '0' && low <= '9') return static_cast<int>(low - '0');
    if (low >= 'A' && low <= 'F') return static_cast<int>(low - 'A' + 10);
    if (low >= 'a' && low <= 'f') return static_cast<int>(low - 'a' + 10);
    return -1;
}

}  // namespace

void Status(MainWindowPort& window, const std::u16string& TheStatus) {
    if (TheStatus.empty()) {
        window.SetCaption(AppTitle);
    } else {
        window.SetCaption(std::u16string(AppTitle) + u" - " + TheStatus);
    }
}

std::u16string BytesToHex(const std::vector<uint8_t>& bytes, int32_t count, int32_t group) {
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Callers pass the whole array and a block size; never read past the array,
    // and a group below 1 just means no spaces rather than a division by zero.
    size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    if (n > bytes.size()) n = bytes.size();
    if (n == 0) return {};
    const size_t g = group > 0 ? static_cast<size_t>(group) : n;

    std::u16string text(2 * n + 2 * ((n - 1) / g), u' ');
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i != 0 && i % g == 0) at += 2;  // the two spaces are already there
        text[at++] = kDigits[bytes[i] >> 4];
        text[at++] = kDigits[bytes[i] & 0x0F];
    }
    return text;
}

int32_t HexToBytes(const std::u16string& text, std::vector<uint8_t>& bytes) {
    // Anything but a digit is skipped wherever it stands, also inside a pair, so
    // line breaks and spaces a mail program or editor put in do not matter.
    bytes.assign(text.size() / 2, 0);
    size_t count = 0;
    int high = -1;
    for (char16_t unit : text) {
        const int digit = HexDigitValue(unit);
        if (digit < 0) continue;
        if (high < 0) {
            high = digit;
        } else {
            bytes[count++] = static_cast<uint8_t>((high << 4) | digit);
            high = -1;
        }
    }
    // A lone last digit is dropped.
    bytes.resize(count);
    return static_cast<int32_t>(count);
}

void SetTextBoxText(MainWindowPort& window, const std::u16string& text) {
    // The limit counts every character, NULs included: decrypted text carries the
    // zero padding of its last block, and a text that long is refused even if
    // the part before its first NUL would fit.
    if (text.size() >= kTextBoxLimit) {
        window.ShowMessage(kTooLargeForTextBox, MessageIcon::Information);
        return;
    }
    // The data box keeps text only up to its first NUL; cutting here gives every
    // window the same rule and drops the padding of decrypted text.
    window.SetDataText(text.substr(0, text.find(u'\0')));
}

ZelvoraCommands::ZelvoraCommands(MainWindowPort& window) : window_(window) {}

std::vector<uint8_t> ZelvoraCommands::GetKeyBytes() const {
    return KeyBytesFromText(window_.KeyText(), window_.HexMode(), window_.KeyBits());
}

std::optional<std::vector<uint8_t>> ZelvoraCommands::AgreedKeyBytes() const {
    const std::u16string keyText = window_.KeyText();
    if (!KeyIsHexDigits(keyText, window_.HexMode(), window_.KeyBits()) &&
        !ConfirmKeyText(window_, keyText))
        return std::nullopt;
    return GetKeyBytes();
}

bool KeyIsHexDigits(const std::u16string& keyText, bool hexMode, int32_t keyBits) {
    if (!hexMode) return false;
    const int32_t keyBytes = keyBits / 8;
    std::vector<uint8_t> hexKey;
    return keyBytes > 0 && HexToBytes(keyText, hexKey) == keyBytes;
}

std::vector<uint8_t> KeyBytesFromText(const std::u16string& keyText, bool hexMode,
                                      int32_t keyBits) {
    if (KeyIsHexDigits(keyText, hexMode, keyBits)) {
        std::vector<uint8_t> hexKey;
        HexToBytes(keyText, hexKey);
        return hexKey;
    }
    // A hex key of the wrong length counts as text, like any other key. The engine
    // takes only the first KeyBits/8 of these 32 bytes, so keys that agree that far
    // are the same key.
    std::vector<uint8_t> key = TextToAnsi(keyText);
    key.resize(32, 0);
    return key;
}

std::optional<ZelvoraCommands::TextRun> ZelvoraCommands::StartTextRun(
    const std::u16string& noDataMessage) const {
    // Both emptiness tests come before anything else, and end the run without
    // touching the status.
    TextRun run;
    run.data = window_.DataText();
    if (run.data.empty()) {
        window_.ShowMessage(noDataMessage, MessageIcon::None);
        return std::nullopt;
    }
    if (window_.KeyText().empty()) {
        window_.ShowMessage(NoKeyText, MessageIcon::None);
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
    // "00" pairs, as text they become NULs that the data box drops.
    Status(window_, kConvertingText);
    const std::u16string text =
        window_.HexMode()
            ? BytesToHex(plaintext, static_cast<int32_t>(plaintext.size()), groupBytes)
            : AnsiToText(plaintext);
    SetTextBoxText(window_, text);
    Status(window_, u"");
}

cRijndael& ZelvoraCommands::Cipher() {
    if (!cipher_) {
        cipher_ = std::make_unique<cRijndael>();
        InstallNotifier();
    }
    return *cipher_;
}

void ZelvoraCommands::InstallNotifier() {
    // The engine's messages appear in a box without an icon, like every input
    // problem. While several dropped files are worked through, they are kept for
    // the closing list instead, so that one message tells about every file. The
    // window is captured, not this, which stays right if the commands object is
    // moved.
    MainWindowPort* const window = &window_;
    cipher_->SetNotifier([window, collecting = collecting_](const std::string& message) {
        // The engine's messages are UTF-8: its old English texts, and Chinese
        // lines and file names in the newer ones.
        std::u16string text = Utf8ToTextReplacing(message);
        if (*collecting) {
            (*collecting)->push_back(std::move(text));
        } else {
            window->ShowMessage(text, MessageIcon::None);
        }
    });
}
