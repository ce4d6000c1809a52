#include "app/ZelvoraCommands.h"

// What the text and the file commands share: the key made from the key box, and
// the one cipher object with the notifier that brings its messages to the user.

#include <utility>

#include "app/LossQuestions.h"
#include "common/TextForms.h"
#include "common/Utf8.h"

ZelvoraCommands::ZelvoraCommands(MainWindowPort& window) : window_(window) {}

std::vector<uint8_t> ZelvoraCommands::GetKeyBytes() const {
    return KeyBytesFromText(window_.KeyText(), window_.HexMode(), window_.KeyBits());
}

std::optional<std::vector<uint8_t>> ZelvoraCommands::AgreedKeyBytes() const {
    const std::u16string keyText = window_.KeyText();
    const int32_t keyBits = window_.KeyBits();
    if (!KeyIsHexDigits(keyText, window_.HexMode(), keyBits)) {
        if (!ConfirmKeyText(window_, keyText)) return std::nullopt;
        // Asked once per key and size: the answer holds until either changes.
        const std::pair<std::u16string, int32_t> key{keyText, keyBits};
        if (agreedLongKey_ != key) {
            if (!ConfirmKeyLength(window_, keyText, keyBits)) return std::nullopt;
            agreedLongKey_ = key;
        }
    }
    return GetKeyBytes();
}

bool ZelvoraCommands::KeyMissingTold(const std::function<void()>& meanwhile) {
    if (!window_.KeyText().empty()) return false;
    window_.ShowMessage(kNoKeyText, MessageIcon::None);
    if (meanwhile) meanwhile();
    window_.FocusKeyBox();
    return true;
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
    // the closing list instead, so that one message tells about every file.
    cipher_->SetNotifier([this](const std::string& message) {
        // The engine's messages are UTF-8: English texts, and some with Chinese
        // lines and file names.
        std::u16string text = Utf8ToTextReplacing(message);
        if (collecting_) {
            collecting_->push_back(std::move(text));
        } else {
            window_.ShowMessage(text, MessageIcon::None);
        }
    });
}
