#include "cipher/cRijndael.h"
// placeholder, to be written
cRijndael::cRijndael() {}
void cRijndael::SetNotifier(Notifier n) { notifier_ = std::move(n); }
int32_t cRijndael::SetCipherKey(const std::vector<uint8_t>&, int32_t) { return 0; }
int32_t cRijndael::SetCipherKeyString(const std::u16string&, int32_t) { return 0; }
void cRijndael::BlockEncrypt(const std::vector<uint8_t>&, std::vector<uint8_t>&, int32_t, int32_t) {}
void cRijndael::BlockDecrypt(std::vector<uint8_t>&, const std::vector<uint8_t>&, int32_t, int32_t) {}
void cRijndael::InvertKeySchedule(int32_t) {}
void cRijndael::Notify(const std::string&) const {}
