#include "app/TextCommands.h"
// placeholder, to be written
const char16_t AppTitle[] = u"Zelvora";
void Status(MainWindowPort&, const std::u16string&) {}
std::u16string BytesToHex(const std::vector<uint8_t>&, int32_t, int32_t) { return {}; }
int32_t HexToBytes(const std::u16string&, std::vector<uint8_t>&) { return 0; }
void SetTextBoxText(MainWindowPort&, const std::u16string&) {}
ZelvoraCommands::ZelvoraCommands(MainWindowPort& w) : window_(w) {}
std::vector<uint8_t> ZelvoraCommands::GetKeyBytes() const { return {}; }
void ZelvoraCommands::cmdEncrypt_Click() {}
void ZelvoraCommands::cmdDecrypt_Click() {}
cRijndael& ZelvoraCommands::Cipher() { if (!cipher_) cipher_ = std::make_unique<cRijndael>(); return *cipher_; }
