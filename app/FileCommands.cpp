#include "app/TextCommands.h"

// The file commands ask for two names, then let the engine work from file to
// file. They never delete the output themselves: the engine writes beside it and
// replaces it only with a complete file, so a refused decryption or a failed
// read or write leaves whatever file the user had under that name.

#include <filesystem>
#include <string>

#include "common/FileError.h"

namespace {

const std::u16string kEncryptingFile = u"Encrypting File";
const std::u16string kDecryptingFile = u"Decrypting File";

const std::u16string kEncryptInputTitle = u"File to Encrypt";
const std::u16string kEncryptOutputTitle = u"Save Encrypted Data As ...";
const std::u16string kDecryptInputTitle = u"File to Decrypt";
const std::u16string kDecryptOutputTitle = u"Save Decrypted Data As ...";
const std::u16string kAllFiles = u"*.*|*.*";
const std::u16string kEncryptedFiles = u"*.dvp|*.dvp|*.*|*.*";
const std::u16string kExtension = u".dvp";

// What the user reads when a file cannot be used: which file, and the system's
// own reason, so they know whether to look at the name, the folder or the disk.
std::u16string FileFailureText(const FileError& error) {
    std::u16string text = error.GetAction() == FileError::Action::Read ? u"无法读取文件：\r\n"
                                                                       : u"无法写入文件：\r\n";
    text += error.Path().u16string();
    if (!error.Reason().empty()) text += u"\r\n\r\n原因：" + error.Reason();
    return text;
}

// Decrypting "x.txt.dvp" proposes "x.txt". Only a lower-case ".dvp" that ends
// the name counts; anything else proposes nothing rather than a wrong guess.
std::u16string DecryptedName(const std::u16string& encryptedPath) {
    const size_t at = encryptedPath.rfind(kExtension);
    if (at == std::u16string::npos || at + kExtension.size() != encryptedPath.size()) return {};
    return encryptedPath.substr(0, at);
}

}  // namespace

void ZelvoraCommands::cmdFileEncrypt_Click() {
    // The data box plays no part in a file command.
    if (window_.KeyText().empty()) {
        window_.ShowMessage(NoKeyText, MessageIcon::None);
        return;
    }
    const std::u16string input = window_.FileDialog(false, kEncryptInputTitle, kAllFiles, u"");
    if (input.empty()) return;
    const std::u16string output =
        window_.FileDialog(true, kEncryptOutputTitle, kEncryptedFiles, input + kExtension);
    if (output.empty()) return;

    const int32_t keyBits = window_.KeyBits();
    const std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
    if (!key) return;

    Status(window_, kEncryptingFile);
    cRijndael& cipher = Cipher();
    try {
        cipher.SetCipherKey(*key, keyBits);
        cipher.FileEncrypt(std::filesystem::path(input), std::filesystem::path(output));
    } catch (const FileError& error) {
        window_.ShowMessage(FileFailureText(error), MessageIcon::Critical);
    }
    Status(window_, u"");
}

void ZelvoraCommands::cmdFileDecrypt_Click() {
    if (window_.KeyText().empty()) {
        window_.ShowMessage(NoKeyText, MessageIcon::None);
        return;
    }
    const std::u16string input =
        window_.FileDialog(false, kDecryptInputTitle, kEncryptedFiles, u"");
    if (input.empty()) return;
    const std::u16string output =
        window_.FileDialog(true, kDecryptOutputTitle, kAllFiles, DecryptedName(input));
    if (output.empty()) return;

    const int32_t keyBits = window_.KeyBits();
    const std::optional<std::vector<uint8_t>> key = AgreedKeyBytes();
    if (!key) return;

    Status(window_, kDecryptingFile);
    cRijndael& cipher = Cipher();
    try {
        cipher.SetCipherKey(*key, keyBits);
        // The plaintext file comes first: here it is the output. A refusal (bad
        // length) has already been told by the engine; either way the status goes.
        cipher.FileDecrypt(std::filesystem::path(output), std::filesystem::path(input));
    } catch (const FileError& error) {
        window_.ShowMessage(FileFailureText(error), MessageIcon::Critical);
    }
    Status(window_, u"");
}
