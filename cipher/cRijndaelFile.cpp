#include "cipher/cRijndael.h"
// placeholder, to be written
int32_t cRijndael::FileEncrypt(const std::filesystem::path&, const std::filesystem::path&) { return 0; }
int32_t cRijndael::FileDecrypt(const std::filesystem::path&, const std::filesystem::path&) { return 0; }
